// A fake process clock for the tests of the engine's timed runs: every reading moves it on by
// a fixed step, so that a run's course depends on what the run does, never on the machine.
#ifndef VESTAMO_NESTENGINE_FOUNDATION_TESTS_STEPPING_CLOCK_H
#define VESTAMO_NESTENGINE_FOUNDATION_TESTS_STEPPING_CLOCK_H

#include <stdint.h>

#include "nestengine/foundation/timers.h"

namespace steppingclock {

inline int64_t now = 0;   // ms; a test may move it on itself (time spent in a callback)
inline int64_t step = 1;  // ms per reading

inline int32_t read(int64_t *pMs) {
  now += step;
  *pMs = now;
  return 0;
}

// Starts the clock at 0 with the step as the engine's process clock.
inline void install(int64_t step_ms) {
  now = 0;
  step = step_ms;
  timers_set_clocks(read, nullptr);
}

// The system clocks again.
inline void remove() { timers_set_clocks(nullptr, nullptr); }

}  // namespace steppingclock

#endif
