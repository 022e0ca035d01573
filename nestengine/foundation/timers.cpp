/*
 * timers.cpp: the engine's clocks and timer slots (see timers.h).
 *
 * The process clock is the process's CPU time from CLOCK_PROCESS_CPUTIME_ID, the Linux
 * counterpart of kernel plus user time of the whole process. The wall clock is time(2) with the
 * local time broken down.
 */
#include "nestengine/foundation/timers.h"

#include <stdlib.h>
#include <time.h>

#include "nestengine/foundation/slot_table.h"

/* Clock state */
static int32_t bStarted = 0;     /* timing_init has run */
static int64_t iClockBase = 0;   /* ms of CPU time at timing_init */

/* Timer slots */
static TimerSlot *aTimers = nullptr;   /* nTimers slots */
static int32_t *aTimerInUse = nullptr; /* per slot 1 = taken */
static int32_t nTimers = 0;

static int32_t system_process_clock(int64_t *pMs) {
  struct timespec sNow;
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &sNow) != 0) return 9;
  *pMs = (int64_t)sNow.tv_sec * 1000 + sNow.tv_nsec / 1000000;
  return 0;
}

static int64_t system_wall_clock(void) { return (int64_t)time(nullptr); }

static TimerProcessClock xProcessClock = system_process_clock;
static TimerWallClock xWallClock = system_wall_clock;

void timers_set_clocks(TimerProcessClock xProcess, TimerWallClock xWall) {
  xProcessClock = xProcess != nullptr ? xProcess : system_process_clock;
  xWallClock = xWall != nullptr ? xWall : system_wall_clock;
}

int32_t timing_init(void) {
  if (bStarted) return 0;
  bStarted = 1;
  int64_t iNow = 0;
  /* A failed reading leaves the base at 0, so later readings count from process start. */
  if (xProcessClock(&iNow) != 0) return 9;
  iClockBase = iNow;
  return 0;
}

int32_t timing_started(void) { return bStarted; }

int32_t process_time_ms(int64_t *pMs) {
  if (!bStarted) return 1;
  int64_t iNow = 0;
  if (xProcessClock(&iNow) != 0) return 9;
  *pMs = iNow - iClockBase;
  return 0;
}

int32_t wall_clock_now(int64_t *aValues) {
  time_t iSeconds = (time_t)xWallClock();
  struct tm sLocal = {};
  localtime_r(&iSeconds, &sLocal);
  aValues[WALL_YEAR] = sLocal.tm_year + 1900;
  aValues[WALL_MONTH] = sLocal.tm_mon + 1;
  aValues[WALL_DAY] = sLocal.tm_mday;
  aValues[WALL_HOUR] = sLocal.tm_hour;
  aValues[WALL_MINUTE] = sLocal.tm_min;
  aValues[WALL_SECOND] = sLocal.tm_sec;
  aValues[WALL_EPOCH_SECONDS] = (int64_t)iSeconds;
  aValues[WALL_MILLISECONDS] = 0;
  return 0;
}

/* The slot's clock. A failed reading keeps *pNow as it was, so the caller goes on with the
   value it holds (the last reading of that slot field). */
static void timer_now(int32_t source, int64_t *pNow) {
  if (source == TIMER_SOURCE_PROCESS) {
    process_time_ms(pNow);
    return;
  }
  int64_t aWall[WALL_FIELD_COUNT];
  wall_clock_now(aWall);
  *pNow = aWall[WALL_EPOCH_SECONDS] * 1000 + aWall[WALL_MILLISECONDS];
}

int32_t timer_start(int32_t source, int32_t *pIndex) {
  timing_init();
  int32_t iSlot = 0;
  void *pSlots = aTimers;
  int32_t result = slot_table_take(&pSlots, &aTimerInUse, &nTimers, sizeof(TimerSlot), &iSlot);
  aTimers = (TimerSlot *)pSlots;
  if (result != 0) return result;
  TimerSlot *p = &aTimers[iSlot];
  p->start = 0;
  timer_now(source, &p->start);
  p->stop_time = 0;
  p->paused = 0;
  p->source = source;
  p->running = 1;
  *pIndex = iSlot;
  return 0;
}

int32_t timer_restart(int32_t index) {
  TimerSlot *p = &aTimers[index];
  timer_now(p->source, &p->start);
  p->paused = 0;
  p->running = 1;
  return 0;
}

int32_t timer_stop(int32_t index) {
  TimerSlot *p = &aTimers[index];
  if (!p->running) return 1;
  timer_now(p->source, &p->stop_time);
  p->running = 0;
  return 0;
}

int32_t timer_resume(int32_t index) {
  TimerSlot *p = &aTimers[index];
  if (p->running) return 1;
  int64_t iNow = p->stop_time;
  timer_now(p->source, &iNow);
  p->paused += iNow - p->stop_time;
  p->running = 1;
  return 0;
}

int32_t timer_elapsed_ms(int32_t index, int64_t *pMs) {
  const TimerSlot *p = &aTimers[index];
  int64_t iEnd = p->stop_time;
  if (p->running) timer_now(p->source, &iEnd);
  *pMs = iEnd - p->start - p->paused;
  return 0;
}

double time_scale_factor(void) { return 1.0; }

int32_t display_open(int32_t a, int32_t b, int32_t c, int32_t d, const char *zTitle,
                     void **pHandle) {
  (void)a; (void)b; (void)c; (void)d; (void)zTitle;
  *pHandle = nullptr;
  return 0;
}

int32_t display_size(int32_t value, int32_t *pA, int32_t *pB) {
  (void)value;
  *pA = 0;
  *pB = 0;
  return 0;
}
