/*
 * progress_test.cpp: the progress bar's arithmetic and the figures kept while a file is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "memfile.h"
#include "platform/toolbox/memory.h"
#include "storage/files/fileheader.h"
#include "storage/files/primitives.h"
#include "storage/files/progress.h"

namespace {

// Checks the conversion of a byte count into the bar's right edge, first as a pure calculation and
// then through the globals that a progress session shares. The session tests open a dialog with a
// null first argument, read from an in-memory file and compare gProgressDone and gProgressFilled
// with the expected values. Counting depends on the session being open, so each of these tests
// closes what it opened.
TEST(Progress, TheBarAdvancesOnePixelPerWholeShareOfTheWork) {
  const Rect bar = {38, 25, 50, 225};  /* 200 pixels wide */
  const float scale = 200.0f / 1000.0f;
  struct Case {
    long done;
    short right;
  };
  // The product is cut down to whole pixels and held within the bar: 9 bytes give 1.8, so the edge
  // is 25 + 1 = 26, while 5000 stops at 225 and -3 at 25.
  for (const Case &c : std::vector<Case>{{0, 25}, {4, 25}, {5, 26}, {9, 26}, {10, 27},
                                         {999, 224}, {1000, 225}, {5000, 225}, {-3, 25}})
    EXPECT_EQ(progressRightEdge(&bar, scale, c.done), c.right) << c.done << " bytes";
  /* Reads of 4 bytes reach a new pixel only at whole shares of 5 bytes. */
  long changes = 0;
  short last = bar.left;
  for (long done = 4; done <= 1000; done += 4) {
    short r = progressRightEdge(&bar, scale, done);
    if (r != last) changes++;
    last = r;
  }
  // Each 4-byte step is worth 0.8 pixel, so no step can skip a pixel, and the 250 steps change the
  // edge once for each of the 200 pixels.
  EXPECT_EQ(changes, 200);
  EXPECT_EQ(progressRightEdge(&bar, 0.0f, 123456), bar.left) << "a scale of 0 leaves it empty";
}

TEST(Progress, ATotalOfZeroLeavesTheBarEmptyAndReadsAreCounted) {
  openProgressDlog(nullptr, 0, 0);
  EXPECT_TRUE(gProgressOpen);
  EXPECT_EQ(gProgressScale, 0.0f) << "no division by zero";
  advanceProgress(50);
  EXPECT_EQ(gProgressFilled.right, gProgressFilled.left);
  closeProgressDlog();
  EXPECT_FALSE(gProgressOpen);

  MemFile f(std::vector<unsigned char>(1000, 7));
  openProgressDlog(nullptr, f.ref, 0);
  EXPECT_EQ(gProgressTotal, 1000) << "the total is the open file's length";
  int32_t v;
  for (int i = 0; i < 10; i++) ASSERT_EQ(readBELong(&v, f.ref), 1);
  EXPECT_EQ(gProgressDone, 40);
  closeProgressDlog();
  advanceProgress(8);
  EXPECT_EQ(gProgressDone, 40) << "nothing is counted once closed";
}

TEST(Progress, EveryKindOfFieldReadFromMemoryCountsItsBytesAndMovesTheBar) {
  /* Fields of a memory stream are taken from its bytes without the stream's read function:
     each kind still counts what it read and moves the bar exactly as advanceProgress does. */
  std::vector<unsigned char> bytes(1000, 0);
  const unsigned char aName[] = {3, 'a', 'b', 'c', 0};
  // Offset 52 is where the name read begins, after 4 + 8 + 2 + 1 + 5 + 32 bytes; changing the
  // reads before it means moving these bytes too.
  std::copy(aName, aName + 5, bytes.begin() + 52);
  MemFile f(bytes);
  openProgressDlog(nullptr, f.ref, 0);
  // The bar's geometry is set by hand after opening, since no dialog supplies one here.
  gProgressBar = Rect{38, 25, 50, 225};  /* as a dialog would have it: 200 pixels */
  gProgressScale = 200.0f / 1000.0f;
  gProgressFilled = gProgressBar;
  gProgressFilled.right = gProgressFilled.left;
  long savedVersion = gReadFileVersion;
  gReadFileVersion = 3040;
  int16_t s;
  int32_t l;
  double d;
  uint8_t b;
  unsigned char block[5];
  DPoint pts[2];
  char *name = nullptr;
  struct Case {
    const char *what;
    std::function<int()> read;
    long bytes;
  };
  // The order matters, because each read continues at the mark the previous one left.
  const std::vector<Case> cases = {
      {"long", [&] { return readBELong(&l, f.ref); }, 4},
      {"double", [&] { return readBEDouble(&d, f.ref); }, 8},
      {"short", [&] { return readBEShort(&s, f.ref); }, 2},
      {"byte", [&] { return readFileByte(&b, f.ref); }, 1},
      {"block", [&] { return readFileBlock(block, 5, f.ref); }, 5},
      {"point array", [&] { return readBEDPointArray(pts, 2, f.ref); }, 32},
      {"name", [&] { return (name = readName(f.ref)) != kReadNameFailed && name; }, 5},
      {"the rest", [&] {
         // 943 is what remains of the 1000 bytes after the 57 read so far.
         std::vector<unsigned char> rest(943);
         return readFileBlock(rest.data(), 943, f.ref);
       }, 943},
  };
  long done = 0;
  for (const Case &c : cases) {
    ASSERT_EQ(c.read(), 1) << c.what;
    done += c.bytes;
    EXPECT_EQ(gProgressDone, done) << c.what;
    // The edge is worked out from the running total, not added up per read: after 4 + 8 bytes it
    // is 25 + 2 = 27.
    EXPECT_EQ(gProgressFilled.right, progressRightEdge(&gProgressBar, gProgressScale, done))
        << c.what;
  }
  EXPECT_EQ(gProgressFilled.right, gProgressBar.right) << "the whole file fills the bar";
  EXPECT_STREQ(name, "abc");
  DisposePtr(name);
  gReadFileVersion = savedVersion;
  closeProgressDlog();
}

}  // namespace
