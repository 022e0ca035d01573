/*
 * timers.h: the engine's clocks and numbered timer slots.
 *
 * A timer counts milliseconds of processor time of the process (source 1, what every engine
 * timer uses) or of wall-clock time (any other source). It can be stopped and resumed, so that
 * time spent inside the caller's callbacks is left out of a run's measured time. All counts are
 * 64-bit milliseconds: the wall clock in ms since 1970 does not fit 32 bits, and a 32-bit
 * process clock would wrap after about 24.8 days of CPU time.
 *
 * The clock base is taken once per loaded library by timing_init. Slots are never released:
 * every timer_start takes the first free slot, and nothing frees one.
 *
 * Tests replace both clocks with timers_set_clocks, so no test has to wait for time to pass.
 *
 * Owns the timer slots, the clock base and the clock hooks. The two display hooks and the time
 * scale factor live here only because the engine's callers expect them beside the clocks.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_TIMERS_H
#define VESTAMO_NESTENGINE_FOUNDATION_TIMERS_H

#include <stdint.h>

/* Clock sources of timer_start */
#define TIMER_SOURCE_PROCESS 1   /* processor time of the process; any other value: wall clock */

typedef struct TimerSlot {
  int64_t start;      /* ms: clock value at the start or last restart */
  int64_t stop_time;  /* ms: clock value at the last stop */
  int64_t paused;     /* ms: total time stopped, up to the last resume */
  int32_t source;     /* TIMER_SOURCE_PROCESS or the wall clock */
  int32_t running;    /* 1 running, 0 stopped */
} TimerSlot;

/* Fields of wall_clock_now's output */
enum WallClockField {
  WALL_YEAR = 0, WALL_MONTH = 1, WALL_DAY = 2, WALL_HOUR = 3, WALL_MINUTE = 4, WALL_SECOND = 5,
  WALL_EPOCH_SECONDS = 6,  /* seconds since 1970-01-01 UTC */
  WALL_MILLISECONDS = 7,   /* always 0 */
  WALL_FIELD_COUNT = 8
};

/* Clock hooks: a raw process clock (ms of CPU time, before the base is taken off; returns 0, or
   9 when it cannot be read) and the calendar time in seconds since 1970. */
typedef int32_t (*TimerProcessClock)(int64_t *pMs);
typedef int64_t (*TimerWallClock)(void);

/* Clocks */
int32_t timing_init(void);      /* once per loaded library: the clock base; 9 when the process
                                   clock can't be read, else 0 */
int32_t timing_started(void);   /* 1 after the first timing_init */
int32_t process_time_ms(int64_t *pMs);  /* 1 before timing_init (nothing written), 9 when the
                                           clock fails, else 0 */
int32_t wall_clock_now(int64_t *aValues);  /* WALL_FIELD_COUNT values, local time; returns 0 */
/* Replaces the clocks (null restores the system clock of that kind). */
void timers_set_clocks(TimerProcessClock xProcess, TimerWallClock xWall);

/* Timer slots; all return 0 unless noted */
int32_t timer_start(int32_t source, int32_t *pIndex);
int32_t timer_restart(int32_t index);   /* start = now, paused = 0, running; stop time stays */
int32_t timer_stop(int32_t index);      /* 1 when already stopped */
int32_t timer_resume(int32_t index);    /* 1 when already running */
int32_t timer_elapsed_ms(int32_t index, int64_t *pMs);

/* Fixed hooks */
double time_scale_factor(void);  /* 1.0 */
int32_t display_open(int32_t a, int32_t b, int32_t c, int32_t d, const char *zTitle,
                     void **pHandle);                  /* stores null; returns 0 */
int32_t display_size(int32_t value, int32_t *pA, int32_t *pB); /* stores 0, 0; returns 0 */

#endif
