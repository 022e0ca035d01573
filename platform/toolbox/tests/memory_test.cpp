// Memory manager: handle semantics, result codes and the injected-failure hook.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/toolbox/memory.h"

namespace {

class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { baseline = tbMemLiveBlocks(); }
  void TearDown() override {
    tbMemFailAfter(0, 0);
    EXPECT_EQ(tbMemLiveBlocks(), baseline) << "a block leaked";
  }
  long baseline = 0;
};

TEST_F(MemoryTest, ResizedHandleKeepsItsBytesAndMasterPointerFollows) {
  // A new handle's data lies in its master record's allocation; the first growth past it moves
  // the data into a block of its own, later ones resize that block. Each step keeps the bytes
  // the smaller of the two sizes covers.
  const Size steps[] = {1 << 20, 4, 3 << 20, 0, 64, 1 << 16};
  Handle h = NewHandle(16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(MemError(), noErr);
  for (int i = 0; i < 16; i++) (*h)[i] = static_cast<char>(i + 1);
  Size kept = 16;
  for (Size size : steps) {
    SCOPED_TRACE(size);
    SetHandleSize(h, size);
    ASSERT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), size);
    EXPECT_TRUE(IsHandleValid(h));
    if (size < kept) kept = size;
    for (Size i = 0; i < kept; i++) EXPECT_EQ((*h)[i], i + 1);
    if (size > 16) (*h)[size - 1] = 'z';  // the whole size is there to write
  }
  DisposeHandle(h);
}

TEST_F(MemoryTest, ClearedBlocksAreZero) {
  Handle h = NewHandleClear(100);
  Ptr p = NewPtrClear(100);
  ASSERT_TRUE(h && p);
  for (int i = 0; i < 100; i++) {
    EXPECT_EQ((*h)[i], 0);
    EXPECT_EQ(p[i], 0);
  }
  EXPECT_EQ(GetPtrSize(p), 100);
  DisposeHandle(h);
  DisposePtr(p);
}

TEST_F(MemoryTest, InjectedFailureGivesNilAndMemFullAndChangesNothingElse) {
  Handle keep = NewHandle(8);
  std::memcpy(*keep, "ABCDEFGH", 8);
  tbMemFailAfter(2, 0);
  Ptr first = NewPtr(10);  // first allocation succeeds
  ASSERT_NE(first, nullptr);
  long live = tbMemLiveBlocks();
  Handle second = NewHandle(10);  // second fails
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_TRUE(tbMemFaultFired());
  EXPECT_EQ(tbMemLiveBlocks(), live);
  Handle third = NewHandle(10);  // once only
  EXPECT_NE(third, nullptr);
  EXPECT_EQ(MemError(), noErr);

  tbMemFailAfter(1, 0);
  SetHandleSize(keep, 4096);  // a failed grow leaves the handle as it was
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(GetHandleSize(keep), 8);
  EXPECT_EQ(std::memcmp(*keep, "ABCDEFGH", 8), 0);

  tbMemFailAfter(1, 1);  // persistent
  EXPECT_EQ(NewPtr(1), nullptr);
  EXPECT_EQ(NewPtrClear(1), nullptr);
  Handle copy = keep;
  EXPECT_EQ(HandToHand(&copy), memFullErr);
  EXPECT_EQ(copy, keep);
  tbMemFailAfter(0, 0);

  DisposePtr(first);
  DisposeHandle(third);
  DisposeHandle(keep);
}

TEST_F(MemoryTest, HandToHandMakesAnIndependentCopy) {
  Handle h = NewHandle(3);
  std::memcpy(*h, "xyz", 3);
  Handle c = h;
  ASSERT_EQ(HandToHand(&c), noErr);
  ASSERT_NE(c, h);
  (*h)[0] = 'X';
  EXPECT_EQ(GetHandleSize(c), 3);
  EXPECT_EQ(std::memcmp(*c, "xyz", 3), 0);
  DisposeHandle(h);
  DisposeHandle(c);
}

TEST_F(MemoryTest, BadArgumentsReportCodesWithoutCrashing) {
  EXPECT_EQ(GetHandleSize(nullptr), 0);
  EXPECT_EQ(MemError(), nilHandleErr);
  EXPECT_EQ(NewHandle(-1), nullptr);
  EXPECT_EQ(MemError(), paramErr);
  DisposeHandle(nullptr);
  DisposePtr(nullptr);
  EXPECT_EQ(MemError(), noErr);
  Ptr p = NewPtr(8);
  SetPtrSize(p, 4);
  EXPECT_EQ(MemError(), noErr);
  SetPtrSize(p, 64);  // a pointer block cannot grow in place
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(GetPtrSize(p), 4);
  DisposePtr(p);
  Handle h = NewHandle(1);
  EXPECT_TRUE(IsHandleValid(h));
  DisposeHandle(h);
}

TEST_F(MemoryTest, FreeMemCanBeSetForTests) {
  EXPECT_GT(FreeMem(), 50 * 1024);
  tbMemSetFreeMem(1000);
  EXPECT_EQ(FreeMem(), 1000);
  tbMemSetFreeMem(-1);
  EXPECT_GT(FreeMem(), 1000);
}

}  // namespace
