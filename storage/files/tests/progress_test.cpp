/*
 * progress_test.cpp: the progress bar's arithmetic and the figures kept while a file is read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "memfile.h"
#include "storage/files/primitives.h"
#include "storage/files/progress.h"

namespace {

TEST(Progress, TheBarAdvancesOnePixelPerWholeShareOfTheWork) {
  const Rect bar = {38, 25, 50, 225};  /* 200 pixels wide */
  const float scale = 200.0f / 1000.0f;
  struct Case {
    long done;
    short right;
  };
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

}  // namespace
