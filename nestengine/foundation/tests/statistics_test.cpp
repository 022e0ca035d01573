// Statistics slots: mean, population variance and extremes of the running sums, the ring
// buffer's mean of the last values with its results, reset and reuse of freed slots.
#include <gtest/gtest.h>

#include <math.h>

#include "nestengine/foundation/statistics.h"

namespace {

TEST(Statistics, MeanVarianceAndExtremesOfOneTwoThree) {
  int32_t iSlot = -1;
  ASSERT_EQ(stat_create(&iSlot), 0);
  double value = 0.0;
  EXPECT_EQ(stat_mean(iSlot, &value), 1);  // empty
  for (double x : {1.0, 2.0, 3.0}) stat_add(iSlot, x);
  EXPECT_EQ(stat_mean(iSlot, &value), 0);
  EXPECT_DOUBLE_EQ(value, 2.0);
  EXPECT_EQ(stat_variance(iSlot, &value), 0);
  EXPECT_DOUBLE_EQ(value, 2.0 / 3.0);
  EXPECT_EQ(stat_stddev(iSlot, &value), 0);
  EXPECT_DOUBLE_EQ(value, sqrt(2.0 / 3.0));
  // No ring buffer: no single values to average.
  EXPECT_EQ(statistik_mivasta_amw_over_last_n(iSlot, 2, 1, &value), 2);
  EXPECT_EQ(value, 0.0);

  stat_reset(iSlot);
  EXPECT_EQ(stat_mean(iSlot, &value), 1);
  EXPECT_EQ(stat_variance(iSlot, &value), 1);
  EXPECT_EQ(value, 0.0);
  stat_free(iSlot);
}

TEST(Statistics, FreedSlotIsTakenAgainAndStartsEmpty) {
  int32_t iSlot = -1, iAgain = -1;
  stat_create(&iSlot);
  stat_keep_values(iSlot, 2);
  stat_add(iSlot, 7.0);
  stat_free(iSlot);
  ASSERT_EQ(stat_create(&iAgain), 0);
  EXPECT_EQ(iAgain, iSlot);  // the freed slot is taken again, initialised completely
  double value = 0.0;
  EXPECT_EQ(stat_mean(iAgain, &value), 1);
  EXPECT_EQ(statistik_mivasta_amw_over_last_n(iAgain, 1, 1, &value), 2);
  stat_free(iAgain);
}

TEST(Statistics, MeanOfTheLastValuesOfARing) {
  int32_t iSlot = -1;
  stat_create(&iSlot);
  ASSERT_EQ(stat_keep_values(iSlot, 3), 0);
  double value = -1.0;
  EXPECT_EQ(statistik_mivasta_amw_over_last_n(iSlot, 2, 1, &value), 3);  // nothing added yet
  for (double x : {1.0, 2.0, 3.0, 4.0}) stat_add(iSlot, x);  // 1 overwritten by 4

  struct Case {
    int32_t n, mode;
    double expected;
    int32_t result;
  } aCases[] = {
      {2, 1, 3.5, 0},        // 3 and 4
      {5, 1, 3.0, 1},        // 2, 3, 4; 5 exceeds the count of 4
      {4, 1, 3.0, 2},        // 4 values counted but only 3 kept
      {3, 0, 9.0, 0},        // the sum, not the mean
  };
  for (const Case &c : aCases) {
    EXPECT_EQ(statistik_mivasta_amw_over_last_n(iSlot, c.n, c.mode, &value), c.result) << c.n;
    EXPECT_DOUBLE_EQ(value, c.expected) << c.n;
  }

  // A reset keeps the ring and starts writing at its beginning again.
  stat_reset(iSlot);
  stat_add(iSlot, 10.0);
  EXPECT_EQ(statistik_mivasta_amw_over_last_n(iSlot, 1, 1, &value), 0);
  EXPECT_DOUBLE_EQ(value, 10.0);
  stat_free(iSlot);
}

}  // namespace
