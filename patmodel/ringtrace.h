/*
 * ringtrace.h: tracing a ring as a plain path, so that a region or polygon can be recorded.
 *
 * Every path follows spline edges through their evaluated points (straight edges to their end
 * vertex), at the current zoom, so that a region or polygon of an outline holds the curve's
 * area. While gRegionTrace is set the pattern drawing traces rings through traceRing
 * instead of drawing their marks.
 *
 * The drawing calls gRegionTrace gTracingOutline and traceSplitPartPath its traceRingPart; the
 * pattern's own tracing (tracePatOutline: its outline or cut line, or the two parts of a split
 * outline) is makePatRgn's and getPatPolygon's.
 *
 * Owns gRegionTrace, traceRing, traceSplitPartPath and the run tracing.
 */
#ifndef VESTAMO_PATMODEL_RINGTRACE_H
#define VESTAMO_PATMODEL_RINGTRACE_H

#include <stdint.h>

struct VertexRec;
struct EdgeRec;

extern uint8_t gRegionTrace;           /* set: ring drawing traces plain paths without marks */
void traceRing(const VertexRec *first);  /* MoveTo the first vertex, LineTo round the ring */
/* One of the two parts a split line divides an outline into, as one closed path: along the
   outline from `from` to `to`, then back along the split line. The split line runs from its
   ring's first vertex (near from) to its last (near to) when splitFromTo is 0, and is then
   walked from last to first; with splitFromTo set it runs the other way round (first near to)
   and is walked from first to last. */
void traceSplitPartPath(const VertexRec *from, const VertexRec *to, const VertexRec *splitRing,
                        int splitFromTo);


/* ---- Runs of a ring ---- */
/* The edge's path from its start to its end: a spline through its evaluated points, any other
   edge straight. The pen is taken to stand at the start. */
void traceEdge(const EdgeRec *edge);
/* The same path from the edge's end back to its start, the pen standing at the end. */
void traceEdgePathBackward(const EdgeRec *edge);
/* MoveTo first, then every edge from first's outgoing one up to the one that ends at last
   (nothing more when first is last). The region builder's drawRingUpTo. */
void drawRunEdges(const VertexRec *first, const VertexRec *last);
/* A straight line from a to b (drawVertexPath2). */
void drawLineBetween(const VertexRec *a, const VertexRec *b);
/* Straight lines from a to via and on to b (drawVertexPath3). */
void drawLineVia(const VertexRec *a, const VertexRec *via, const VertexRec *b);

#endif
