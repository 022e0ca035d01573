/*
 * patcolor_test.cpp: the colour of a pattern in the pattern record.
 */
#include "storage/patfile/patcolor.h"

#include <gtest/gtest.h>

#include "patmodel/current.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "services/prefs/newdocprefs.h"
#include "storage/files/fileheader.h"
#include "storage/files/tests/memfile.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Gives each test a new pattern in a zeroed document made current. The read version is set before
// and after each test because a test may lower it.
class PatColor : public ::testing::Test {
 protected:
  void SetUp() override {
    alertLogClear();
    gReadFileVersion = kCurFileVersion;
    doc = (PatDoc **)NewHandleClear((Size)sizeof(PatDoc));
    gCurPatDoc = doc;
    pat = newPat();
    ASSERT_NE(pat, nullptr);
  }
  void TearDown() override {
    disposePat(pat);
    gCurPatDoc = nullptr;
    DisposeHandle((Handle)doc);
    gReadFileVersion = kCurFileVersion;
  }
  PatDoc **doc = nullptr;
  PatRec **pat = nullptr;
};

TEST_F(PatColor, IndexAndColourRoundTripByteForByte) {
  RGBColor c{0xFFFF, 0x8000, 1};
  setPatColor(pat, 7, &c);
  MemFile f;
  ASSERT_EQ(writePatColor(pat, f.ref), 1);
  // The index takes two bytes and each colour component four, high byte first: 0x8000 is stored as
  // 0, 0, 0x80, 0.
  const Bytes expect{0, 7, 0, 0, 0xFF, 0xFF, 0, 0, 0x80, 0, 0, 0, 0, 1};
  EXPECT_EQ(f.bytes(), expect);
  // Different values go in first, so the checks below pass only if the read replaces them.
  RGBColor other{1, 2, 3};
  setPatColor(pat, 3, &other);
  MemFile in(expect);
  ASSERT_EQ(readPatColor(pat, in.ref), 1);
  EXPECT_EQ((*pat)->colorIndex, 7);
  EXPECT_EQ((*pat)->color.red, 0xFFFF);
  EXPECT_EQ((*pat)->color.green, 0x8000);
  EXPECT_EQ((*pat)->color.blue, 1);
}

TEST_F(PatColor, OlderFilesGetNoIndexAndTheNewPatternColourAndReadNothing) {
  RGBColor saved = gPatColor, c{1, 2, 3};
  gPatColor = RGBColor{0x1111, 0x2222, 0x3333};
  setPatColor(pat, 5, &c);
  // One version below the first that stores a colour; the bytes 0, 7 would give index 7 if they
  // were read.
  gReadFileVersion = kVerPatColor - 1;
  MemFile in(Bytes{0, 7});
  ASSERT_EQ(readPatColor(pat, in.ref), 1);
  EXPECT_EQ((*pat)->colorIndex, -1);
  EXPECT_EQ((*pat)->color.green, 0x2222);
  // Starts at -1 so that the 0 expected below can only come from the call.
  long pos = -1;
  getDocFilePos(in.ref, &pos);
  EXPECT_EQ(pos, 0);
  gPatColor = saved;
}

TEST_F(PatColor, ATruncatedColourFailsAndLeavesTheColourAsItWas) {
  RGBColor c{4, 5, 6};
  setPatColor(pat, 2, &c);
  const Bytes full{0, 7, 0, 0, 0xFF, 0xFF, 0, 0, 0x80, 0, 0, 0, 0, 1};
  // Cuts the record at each length from 0 to 13. From length 2 on the index is complete, yet it
  // must stay 2: nothing may be stored until the whole record is read.
  for (size_t len = 0; len < full.size(); len++) {
    alertLogClear();
    MemFile in(Bytes(full.begin(), full.begin() + len));
    EXPECT_EQ(readPatColor(pat, in.ref), 0) << len;
    EXPECT_GE(alertLogCount(), 1) << len;
    EXPECT_EQ((*pat)->colorIndex, 2) << len;
    EXPECT_EQ((*pat)->color.blue, 6) << len;
  }
}

}  // namespace
