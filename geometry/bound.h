/*
 * bound.h: boundary rings, the circular doubly linked rings of vertices and edges that every
 * outline is made of.
 *
 * Ring invariants, kept by every operation that makes or edits a ring (checkBound in
 * boundcheck.h verifies them):
 *   1. A ring has at least two vertices.
 *   2. For every vertex v: v.next.prev is v; v.outEdge.start is v and v.outEdge.end is v.next;
 *      v.next.inEdge is v.outEdge.
 *   3. For every edge e: e.next is e.end.outEdge and e.prev is e.start.inEdge.
 *   4. All vertices and edges of a ring carry the same owner.
 *   5. An open outline is still a closed ring: its closing edge carries kEdgeGap.
 *   6. The ring owns its vertices and edges (and through them their blocks).
 *
 * Owns whole-ring construction, copying, measuring and freeing. Editing a ring in place is
 * left to the ring-editing module; single records are in vertex.h and edge.h.
 */
#ifndef VESTAMO_GEOMETRY_BOUND_H
#define VESTAMO_GEOMETRY_BOUND_H

#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "platform/toolbox/types.h"

/* ---- Making, copying and freeing rings ---- */
/* A ring of n kind-1 vertices at the n DPoints of the block, joined by n straight edges, every
   record carrying owner; the first vertex. Nil when n < 2 or an allocation fails (what was
   made is freed again and gMemFailed is set). */
VertexRec *makeBoundFromPts(PatRec **owner, long n, Handle pts);
/* A deep copy without grade rules (each spline edge gets its own spline); nil, with nothing
   left allocated and gMemFailed set, on failure. */
VertexRec *copyBound(const VertexRec *first, PatRec **owner);
/* As copyBound, but a spline edge's copy gets the curve type alone, with no spline: the caller
   gives each such edge its spline before the ring is used (a graded outline re-shapes most of
   its curves, so copying them first would be wasted). */
VertexRec *copyBoundShape(const VertexRec *first, PatRec **owner);
void disposeBound(VertexRec *first);         /* edges, then vertices; nil does nothing */
/* Rings of vertices linked only through next/prev (no edges); one vertex is allowed. */
void disposeVertexRing(VertexRec *first);
VertexRec *duplicateVertexRing(const VertexRec *first, PatRec **owner); /* nil on failure */

/* ---- Counting and gathering positions ---- */
long countVertices(const VertexRec *first);
/* Vertices plus, for each spline edge, its polyline points between the two vertices. */
long countCurvePts(const VertexRec *first);
/* Resizes h to the count of DPoints and fills it in ring order; h, or nil when the resize
   failed (see MemError). A nil ring gives count 0 and leaves h unchanged. */
Handle boundToPts(const VertexRec *first, long *count, Handle h);
/* As boundToPts with each spline edge's inner polyline points after its start vertex. */
Handle boundToCurvePts(const VertexRec *first, long *count, Handle h);
/* A new zero-filled handle with the positions; nil ring gives count 0 and nil. */
Handle newPtsFromBound(const VertexRec *first, long *count);

/* ---- Extents ---- */
void boundCurveExtent(const VertexRec *first, double *minX, double *minY, double *maxX,
                      double *maxY);
void boundToRect(const VertexRec *first, Rect *out);  /* truncated extent widened by one */

#endif
