/*
 * call_counter.h: the per-routine call counters of the engine.
 *
 * Every routine of the polygon library counts its own calls. A routine that records an error
 * entry passes its count as the entry's pz, so an entry can be matched with the call that made
 * it (the n-th call of that routine in this process); nothing else reads the counters.
 *
 * The count is a 32-bit signed value as the error entries carry it. The hot routines are called
 * billions of times in a long run, so the increment wraps around (through unsigned arithmetic)
 * instead of overflowing.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_CALL_COUNTER_H
#define VESTAMO_NESTENGINE_FOUNDATION_CALL_COUNTER_H

#include <stdint.h>

static inline int32_t nest_count_call(int32_t *pCounter) {
  *pCounter = (int32_t)((uint32_t)*pCounter + 1u);
  return *pCounter;
}

/* Opens a routine: declares its counter nCallCount and raises it. */
#define NEST_COUNT_CALL()          \
  static int32_t nCallCount = 0;   \
  nest_count_call(&nCallCount)

#endif
