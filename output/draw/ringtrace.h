/*
 * ringtrace.h: tracing a ring as a plain path, so that a region or polygon can be recorded.
 *
 * PROVISIONAL. The drawing of patterns comes with the drawing module; until then traceRingPath
 * draws the straight path through the ring's vertices at the current zoom (spline edges as
 * their chords) and gRegionTrace is only set and cleared by its callers.
 *
 * Owns gRegionTrace and traceRingPath.
 */
#ifndef VESTAMO_OUTPUT_DRAW_RINGTRACE_H
#define VESTAMO_OUTPUT_DRAW_RINGTRACE_H

#include <stdint.h>

struct VertexRec;

extern uint8_t gRegionTrace;           /* set: ring drawing traces plain paths without marks */
void traceRingPath(const VertexRec *first);  /* MoveTo the first vertex, LineTo round the ring */

#endif
