/*
 * ringtrace.h: tracing a ring as a plain path, so that a region or polygon can be recorded.
 *
 * PROVISIONAL. The drawing of patterns comes with the drawing module; until then traceRingPath
 * draws the straight path through the ring's vertices at the current zoom (spline edges as
 * their chords) and gRegionTrace is only set and cleared by its callers.
 *
 * Owns gRegionTrace, traceRingPath and traceSplitPartPath.
 */
#ifndef VESTAMO_PATMODEL_RINGTRACE_H
#define VESTAMO_PATMODEL_RINGTRACE_H

#include <stdint.h>

struct VertexRec;

extern uint8_t gRegionTrace;           /* set: ring drawing traces plain paths without marks */
void traceRingPath(const VertexRec *first);  /* MoveTo the first vertex, LineTo round the ring */
/* One of the two parts a split line divides an outline into, as one closed path: along the
   outline from `from` to `to`, then back along the split line. The split line runs from its
   ring's first vertex (near from) to its last (near to) when splitFromTo is 0, and is then
   walked from last to first; with splitFromTo set it runs the other way round (first near to)
   and is walked from first to last. */
void traceSplitPartPath(const VertexRec *from, const VertexRec *to, const VertexRec *splitRing,
                        int splitFromTo);

#endif
