/*
 * timers.cpp: the engine's clocks (provisional, see timers.h).
 */
#include "nestengine/foundation/timers.h"

static int32_t bStarted = 0;

int32_t timing_init(void) {
  if (!bStarted) bStarted = 1;
  return 0;
}

int32_t timing_started(void) { return bStarted; }
