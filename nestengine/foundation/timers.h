/*
 * timers.h: the engine's clocks.
 *
 * PROVISIONAL: only the start-up call of a request. The timer slots and the processor and wall
 * clocks come with their own file; until then timing_init just notes that the clocks were
 * started, once per loaded library.
 *
 * Owns the clocks' started flag.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_TIMERS_H
#define VESTAMO_NESTENGINE_FOUNDATION_TIMERS_H

#include <stdint.h>

int32_t timing_init(void);      /* returns 0; does its work once per loaded library */
int32_t timing_started(void);   /* 1 after the first timing_init */

#endif
