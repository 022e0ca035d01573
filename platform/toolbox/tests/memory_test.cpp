// Memory manager: handle semantics, result codes and the injected-failure hook.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/toolbox/memory.h"

namespace {

// Every case runs with small blocks from the pool and from the C library (the parameter).
class MemoryTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    wasPooling = tbMemSetPooling(GetParam());
    baseline = tbMemLiveBlocks();
  }
  void TearDown() override {
    tbMemFailAfter(0, 0);
    tbMemFailPoolChunks(0);
    EXPECT_EQ(tbMemLiveBlocks(), baseline) << "a block leaked";
    tbMemSetPooling(wasPooling);
  }
  long baseline = 0;
  Boolean wasPooling = 0;
};

INSTANTIATE_TEST_SUITE_P(Pooling, MemoryTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? "Pooled" : "Malloc";
                         });

TEST_P(MemoryTest, ResizedHandleKeepsItsBytesAndMasterPointerFollows) {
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

TEST_P(MemoryTest, ClearedBlocksAreZero) {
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

TEST_P(MemoryTest, InjectedFailureGivesNilAndMemFullAndChangesNothingElse) {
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

TEST_P(MemoryTest, HandToHandMakesAnIndependentCopy) {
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

TEST_P(MemoryTest, BadArgumentsReportCodesWithoutCrashing) {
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

TEST_P(MemoryTest, FreeMemCanBeSetForTests) {
  EXPECT_GT(FreeMem(), 50 * 1024);
  tbMemSetFreeMem(1000);
  EXPECT_EQ(FreeMem(), 1000);
  tbMemSetFreeMem(-1);
  EXPECT_GT(FreeMem(), 1000);
}

// Blocks of every size the pool serves and just past it, pointer blocks and handles (one grown
// out of its master record), freed in an interleaved order and made again: each keeps its own
// bytes and size throughout, and a second round of the same blocks takes no new memory.
TEST_P(MemoryTest, SmallBlocksKeepTheirBytesThroughInterleavedFrees) {
  constexpr int kCount = 600;
  Ptr ptrs[kCount] = {};
  Handle handles[kCount] = {};
  auto sizeOf = [](int i) { return static_cast<Size>((i * 7) % 520); };
  auto fill = [](char *p, Size n, int i) {
    for (Size j = 0; j < n; j++) p[j] = static_cast<char>(i * 31 + j);
  };
  auto check = [&](int i) {
    SCOPED_TRACE(i);
    Size n = sizeOf(i);
    ASSERT_EQ(GetPtrSize(ptrs[i]), n);
    ASSERT_TRUE(IsHandleValid(handles[i]));
    Size hn = i % 50 == 0 ? 5000 : n;
    ASSERT_EQ(GetHandleSize(handles[i]), hn);
    for (Size j = 0; j < n; j++) {
      ASSERT_EQ(ptrs[i][j], static_cast<char>(i * 31 + j));
      ASSERT_EQ((*handles[i])[j], static_cast<char>(i * 31 + j));
    }
  };
  auto make = [&](int i) {
    Size n = sizeOf(i);
    ptrs[i] = i % 3 == 0 ? NewPtrClear(n) : NewPtr(n);
    handles[i] = i % 3 == 1 ? NewHandleClear(n) : NewHandle(n);
    ASSERT_TRUE(ptrs[i] && handles[i]);
    if (i % 3 == 0) {
      for (Size j = 0; j < n; j++) ASSERT_EQ(ptrs[i][j], 0);
    }
    fill(ptrs[i], n, i);
    fill(*handles[i], n, i);
    if (i % 50 == 0) {
      SetHandleSize(handles[i], 5000);  // the data leaves its master record's allocation
      ASSERT_EQ(MemError(), noErr);
    }
  };
  for (int i = 0; i < kCount; i++) make(i);
  for (int round = 0; round < 2; round++) {
    long chunks = tbMemPoolChunks();
    for (int i = round; i < kCount; i += 2) {
      DisposePtr(ptrs[i]);
      DisposeHandle(handles[i]);
    }
    for (int i = 0; i < kCount; i++)
      if (i % 2 != round) check(i);
    for (int i = round; i < kCount; i += 2) make(i);
    for (int i = 0; i < kCount; i++) check(i);
    EXPECT_EQ(tbMemPoolChunks(), chunks) << "freed slots are used again";
  }
  for (int i = kCount - 1; i >= 0; i--) {
    DisposePtr(ptrs[i]);
    DisposeHandle(handles[i]);
  }
}

// A block keeps the capacity it was made with, wherever it lies (a pool slot holds it in the
// header, a C library block in front of it), and goes back where it came from when the pool
// was switched on or off after it was made: pointer blocks and handles of sizes in the pool,
// at its limit and past it, shrunk, grown back to their capacity in place, refused or moved
// past it, then freed.
TEST_P(MemoryTest, BlocksKeepTheirCapacityAndGoBackWhereTheyCameFrom) {
  const Size sizes[] = {0, 24, 4000, 4080, 5000};
  std::vector<Ptr> ptrs;
  std::vector<Handle> handles;
  for (Size n : sizes) {
    ptrs.push_back(NewPtrClear(n));
    handles.push_back(NewHandleClear(n));
    ASSERT_TRUE(ptrs.back() && handles.back()) << n;
  }
  tbMemSetPooling(!GetParam());
  for (size_t i = 0; i < ptrs.size(); i++) {
    Size n = sizes[i];
    SCOPED_TRACE(n);
    Ptr p = ptrs[i];
    SetPtrSize(p, n / 2);
    EXPECT_EQ(MemError(), noErr);
    SetPtrSize(p, n);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetPtrSize(p), n);
    SetPtrSize(p, n + 1);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(GetPtrSize(p), n);

    Handle h = handles[i];
    for (Size j = 0; j < n; j++) (*h)[j] = static_cast<char>(j * 7 + 1);
    Ptr was = *h;
    SetHandleSize(h, n / 2);
    SetHandleSize(h, n);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(*h, was) << "grown back to its capacity in place";
    SetHandleSize(h, n + 6000);
    ASSERT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), n + 6000);
    EXPECT_TRUE(IsHandleValid(h));
    for (Size j = 0; j < n; j++) ASSERT_EQ((*h)[j], static_cast<char>(j * 7 + 1));
    (*h)[n + 5999] = 'z';
  }
  for (Ptr p : ptrs) DisposePtr(p);
  for (Handle h : handles) DisposeHandle(h);
  EXPECT_EQ(MemError(), noErr);
}

// When the pool can get no chunk the allocation fails as any other does: nil, memFullErr,
// nothing counted, and the program's reserve block given up first. Blocks made before stay
// whole, and once chunks come again so do new blocks.
TEST_P(MemoryTest, PoolWithoutChunksFailsLikeAnyShortage) {
  if (!GetParam()) GTEST_SKIP() << "the C library's blocks take no chunks";
  constexpr Size kSize = 200;  // well inside the pool
  std::vector<Ptr> made;
  Ptr reserve = NewPtr(100000);  // past the pool: a C library block
  ASSERT_NE(reserve, nullptr);
  SetMemReserve(reserve);
  long withReserve = tbMemLiveBlocks();
  tbMemFailPoolChunks(1);
  Ptr p = nullptr;
  for (int i = 0; i < 5000 && (p = NewPtr(kSize)) != nullptr; i++) {
    std::memset(p, i & 0x7f, kSize);
    made.push_back(p);
  }
  ASSERT_EQ(p, nullptr) << "the chunks with room fill up";
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(tbMemLiveBlocks(), withReserve - 1 + static_cast<long>(made.size()))
      << "the reserve is given up, the failed block not counted";
  EXPECT_EQ(NewHandle(kSize), nullptr);
  EXPECT_EQ(MemError(), memFullErr);
  tbMemFailPoolChunks(0);
  p = NewPtr(kSize);
  ASSERT_NE(p, nullptr);
  made.push_back(p);
  for (size_t i = 0; i + 1 < made.size(); i++)
    for (Size j = 0; j < kSize; j++) ASSERT_EQ(made[i][j], static_cast<char>(i & 0x7f));
  for (Ptr q : made) DisposePtr(q);
}

}  // namespace
