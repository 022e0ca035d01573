// Timer slots against a fake process clock and a fake wall clock: stop and resume leave the
// stopped time out, a stopped timer stands still, slots are handed out in order, and the
// wall-clock source counts in 64-bit milliseconds.
#include <gtest/gtest.h>

#include <stdint.h>

#include "nestengine/foundation/timers.h"

namespace {

int64_t iFakeProcessMs = 0;    // what the fake process clock reads
int64_t iFakeWallSeconds = 0;  // what the fake wall clock reads
int32_t iFakeProcessResult = 0;

int32_t fake_process_clock(int64_t *pMs) {
  if (iFakeProcessResult != 0) return iFakeProcessResult;
  *pMs = iFakeProcessMs;
  return 0;
}

int64_t fake_wall_clock(void) { return iFakeWallSeconds; }

class Timers : public ::testing::Test {
 protected:
  void SetUp() override {
    iFakeProcessMs = 0;
    iFakeWallSeconds = 0;
    iFakeProcessResult = 0;
    timers_set_clocks(fake_process_clock, fake_wall_clock);
    timing_init();  // the base is taken once; the tests compare differences only
  }
  void TearDown() override { timers_set_clocks(nullptr, nullptr); }
};

TEST_F(Timers, StoppedTimeIsLeftOutAndAStoppedTimerStandsStill) {
  int32_t iTimer = -1;
  ASSERT_EQ(timer_start(TIMER_SOURCE_PROCESS, &iTimer), 0);
  iFakeProcessMs = 5000;
  EXPECT_EQ(timer_stop(iTimer), 0);
  EXPECT_EQ(timer_stop(iTimer), 1);  // already stopped: nothing changes
  iFakeProcessMs = 6500;
  int64_t iElapsed = 0;
  timer_elapsed_ms(iTimer, &iElapsed);
  EXPECT_EQ(iElapsed, 5000);
  iFakeProcessMs = 7000;
  EXPECT_EQ(timer_resume(iTimer), 0);
  EXPECT_EQ(timer_resume(iTimer), 1);
  iFakeProcessMs = 8000;
  timer_elapsed_ms(iTimer, &iElapsed);
  EXPECT_EQ(iElapsed, 6000);

  // A restart clears the paused time and counts from now.
  timer_restart(iTimer);
  iFakeProcessMs = 8250;
  timer_elapsed_ms(iTimer, &iElapsed);
  EXPECT_EQ(iElapsed, 250);
}

TEST_F(Timers, EachStartTakesTheNextSlotAndEarlierTimersKeepCounting) {
  int32_t iFirst = -1, iSecond = -1;
  timer_start(TIMER_SOURCE_PROCESS, &iFirst);
  iFakeProcessMs = 100;
  timer_start(TIMER_SOURCE_PROCESS, &iSecond);
  EXPECT_EQ(iSecond, iFirst + 1);
  iFakeProcessMs = 400;
  int64_t iA = 0, iB = 0;
  timer_elapsed_ms(iFirst, &iA);
  timer_elapsed_ms(iSecond, &iB);
  EXPECT_EQ(iA, 400);
  EXPECT_EQ(iB, 300);
}

TEST_F(Timers, WallClockTimersCountSixtyFourBitMilliseconds) {
  iFakeWallSeconds = 1700000000;  // seconds x 1000 is far beyond 32 bits
  int32_t iTimer = -1;
  timer_start(0, &iTimer);
  iFakeWallSeconds += 3;
  int64_t iElapsed = 0;
  timer_elapsed_ms(iTimer, &iElapsed);
  EXPECT_EQ(iElapsed, 3000);

  int64_t aWall[WALL_FIELD_COUNT];
  wall_clock_now(aWall);
  EXPECT_EQ(aWall[WALL_EPOCH_SECONDS], 1700000003);
  EXPECT_EQ(aWall[WALL_MILLISECONDS], 0);
  EXPECT_GE(aWall[WALL_YEAR], 2023);
}

TEST_F(Timers, ProcessClockFailureIsReported) {
  iFakeProcessResult = 9;
  int64_t iMs = -7;
  EXPECT_EQ(process_time_ms(&iMs), 9);
  EXPECT_EQ(iMs, -7);
}

TEST(TimerHooks, FixedValues) {
  void *pHandle = &pHandle;
  EXPECT_EQ(display_open(1, 2, 3, 4, "title", &pHandle), 0);
  EXPECT_EQ(pHandle, nullptr);
  int32_t iA = 5, iB = 6;
  EXPECT_EQ(display_size(1, &iA, &iB), 0);
  EXPECT_EQ(iA, 0);
  EXPECT_EQ(iB, 0);
  EXPECT_EQ(time_scale_factor(), 1.0);
}

}  // namespace
