// The engine's array growth routine: new blocks, growth that keeps contents, refused sizes.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>

#include "nestengine/foundation/array_growth.h"

namespace {

TEST(EngineArrayGrowth, NewBlockIsZeroedAndIgnoresTheGivenBlock) {
  int32_t aStale[3] = {7, 7, 7};
  int32_t *aNew = (int32_t *)grow_or_alloc_array(aStale, 0, 5, sizeof(int32_t));
  ASSERT_NE(aNew, nullptr);
  EXPECT_NE(aNew, aStale);
  for (int i = 0; i < 5; i++) EXPECT_EQ(aNew[i], 0);
  EXPECT_EQ(aStale[0], 7);
  free(aNew);
}

TEST(EngineArrayGrowth, GrowthKeepsTheContents) {
  int32_t *aBlock = (int32_t *)grow_or_alloc_array(nullptr, 0, 1, sizeof(int32_t));
  ASSERT_NE(aBlock, nullptr);
  aBlock[0] = 11;
  // Element by element, as the engine's lists grow.
  for (int32_t n = 1; n < 200; n++) {
    int32_t *aGrown = (int32_t *)grow_or_alloc_array(aBlock, n, n + 1, sizeof(int32_t));
    ASSERT_NE(aGrown, nullptr);
    aBlock = aGrown;
    aBlock[n] = 11 + n;
  }
  for (int32_t i = 0; i < 200; i++) EXPECT_EQ(aBlock[i], 11 + i);
  free(aBlock);
}

// A refused growth hands back null and leaves the caller's block alive and unchanged (under
// ASan a lost or freed block would show as a leak or a use after free).
TEST(EngineArrayGrowth, RefusedGrowthKeepsTheOldBlock) {
  struct Case {
    int32_t new_count;
    size_t elem_size;
  } const aCases[] = {
      {0, 8},                                  // no elements
      {-3, 8},                                 // negative count
      {4, 0},                                  // no element size
      {INT32_MAX, SIZE_MAX / 2},               // product does not fit a size_t
  };
  for (const Case &c : aCases) {
    double *aBlock = (double *)grow_or_alloc_array(nullptr, 0, 2, sizeof(double));
    ASSERT_NE(aBlock, nullptr);
    aBlock[1] = 2.5;
    EXPECT_EQ(grow_or_alloc_array(aBlock, 2, c.new_count, c.elem_size), nullptr)
        << c.new_count << " x " << c.elem_size;
    EXPECT_EQ(grow_or_alloc_array(nullptr, 0, c.new_count, c.elem_size), nullptr);
    EXPECT_EQ(aBlock[1], 2.5);
    free(aBlock);
  }
}

}  // namespace
