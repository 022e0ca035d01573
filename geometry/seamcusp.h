/*
 * seamcusp.h: removing the runs of the offset ring that run backwards against the sew line
 * (cusps) and cutting the ring at its self-crossings, keeping its outer loop.
 *
 * Where an edge is shorter than its offset allows (a tight concave curve, a narrow notch) its
 * offset runs backwards and the ring forms a swallow-tail; where two parts of the outline come
 * closer than twice the seam width the ring crosses itself. The builder marks the reversed
 * edges, removes every marked run at the crossing of the edges around it, and after the curve
 * points are carried over cuts the ring at its crossings and keeps the loop with the largest
 * positive area.
 *
 * The mark is the edge flag kEFlagSeamInvalid: set on an offset edge that runs against its sew
 * edge and on edges that run into a part to be cut away; an edge without a sew edge (a corner
 * edge) carries it when the check starts. The final ring carries no mark.
 *
 * Owns the crossing table and the loop list of one call.
 */
#ifndef VESTAMO_GEOMETRY_SEAMCUSP_H
#define VESTAMO_GEOMETRY_SEAMCUSP_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct VertexRec;
struct EdgeRec;

enum { kSeamCrossingCap = 100 };  /* crossings used by one self-intersection removal */

/* One self-crossing of the offset ring. An end code is 0 inside the edge, 1 at its start
   vertex, 2 at its end vertex. */
struct SeamCrossing {
  EdgeRec *e1;      /* the earlier edge (nil once split, until repointed) */
  EdgeRec *e2;      /* the later edge */
  DPoint pt;
  VertexRec *v1;    /* the vertex at the crossing on e1, once made */
  VertexRec *v2;    /* the same on e2 */
  uint8_t done;     /* needs no cut, or was cut */
  uint8_t used;     /* the ring was split here */
  int32_t end1;
  int32_t end2;
};

/* A growing list of loops. */
struct SeamLoopList {
  VertexRec **loops;
  long count;
  long capacity;
};

/* 1 when no offset edge runs against its sew edge; else 0 with those edges marked. Offset
   edges that already carry the mark (no sew edge) are skipped and unmarked. */
int markReversedOffsetEdges(VertexRec *sew, VertexRec *offset);
/* The ring without its marked runs (possibly starting at another vertex); nil, the ring freed,
   when a run would leave one valid edge or every edge is marked. */
VertexRec *removeCusp(VertexRec *ring);
void clearEdgeMarksBetween(EdgeRec *a, EdgeRec *b);  /* after a up to, not including, b */
void clearRingEdgeMarks(VertexRec *first);
/* The end vertex of a moved to the crossing of a and b (each trimmed there) and made a corner;
   nil when they do not cross. */
VertexRec *joinLinesAtCrossing(EdgeRec *a, EdgeRec *b);
VertexRec *joinLineSplineAtCrossing(EdgeRec *a, EdgeRec *b);
VertexRec *joinSplinesAtCrossing(EdgeRec *a, EdgeRec *b);
/* Fallback for the run between a and *b: the vertex that now closes it, or nil. */
VertexRec *joinAroundCusp(EdgeRec *a, EdgeRec **b);
VertexRec *joinAcrossSingleEdge(EdgeRec *a, EdgeRec **b);
/* Extends the edge at v beyond v (backwards: the edge entering v) until it meets the ring of
   `ring`; the vertex met or a corner made on the edge met; nil when the turn at v does not
   allow it or nothing is met. */
VertexRec *extendEdgeToCrossing(VertexRec *v, VertexRec *ring, int backwards);

/* The outer loop of ring, or nil (everything freed) when the ring is degenerate or no loop
   may become the cut line. */
VertexRec *removeSelfIntersections(VertexRec *sew, VertexRec *ring);
/* Appends the crossings of e with the edges from `from` up to `to`; 1, or 0 when the point
   buffer cannot be allocated. */
int findEdgeCrossings(EdgeRec *e, EdgeRec *from, EdgeRec *to, SeamCrossing *table, long cap,
                      long *count);
void placeCrossingVertex(SeamCrossing *table, long i, long count, int side);
void markInwardEdgesAtCrossing(SeamCrossing *table, long i, long count, int orientation, int side);
/* pt strictly on the side of the directed line that the flag selects (left when set), outside
   the band of the line. */
bool isDirInsideAngle(DPoint pt, DPoint start, DPoint end, double tol, int orientation);
void splitRingAtCrossing(VertexRec *u, VertexRec *v, int32_t code);
/* 1, or 0 when the loop list cannot grow (the loops made so far stay in it). */
int splitRingIntoLoops(VertexRec *ring, SeamCrossing *table, long count, SeamLoopList *loops);
bool isKeepableLoop(VertexRec *loop, double *area, int strict);
VertexRec *pickOuterLoop(VertexRec *ring, SeamLoopList *loops, int strict);

#endif
