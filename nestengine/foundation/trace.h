/*
 * trace.h: the engine's trace channel.
 *
 * Geometry routines send diagnostic texts here (for example a parameter fault found by
 * wo_liegt_p_bzgl_p1p2_auf_g). The channel has no output: a message goes nowhere and the routine
 * returns 0 at once. PROVISIONAL until the placement interface is built: for now the channel
 * also keeps a count and the last message, so that tests can see what was sent.
 *
 * Owns the channel's record of messages; what a message means belongs to its sender.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_TRACE_H
#define VESTAMO_NESTENGINE_FOUNDATION_TRACE_H

#include <stdint.h>

/* Takes a message text and two integers (callers pass 1 and 1); returns 0. */
int32_t trace_message(const char *zText, int32_t iArg1, int32_t iArg2);

/* Provisional test view of the channel. */
int32_t trace_message_count(void);      /* messages sent since the library was loaded */
const char *trace_message_last(void);   /* the last message ("" before the first) */

#endif
