/*
 * ringtrace.cpp: provisional plain tracing of rings (see ringtrace.h).
 */
#include "patmodel/ringtrace.h"

#include "geometry/edge.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"

// Sends rings, runs of edges and single edges to the drawing pen as joined LineTo calls, with
// model points taken through the current view transform. The public routines fetch that transform
// and hand it to the static helpers, which carry on from wherever the pen stands. traceEdge and
// traceEdgePathBackward therefore rely on the caller's pen position, while the other public
// routines start with their own MoveTo. The flag is only defined here; no routine below reads it.
uint8_t gRegionTrace = 0;

/* Every routine reads the zoom once and converts the points it traces with it. */
static void lineToPos(const ViewXform &xf, DPoint pos) {
  Point pt = viewXformPt(&xf, pos);
  LineTo(pt.h, pt.v);
}

static void lineToVertex(const ViewXform &xf, const VertexRec *v) { lineToPos(xf, v->pos); }

static void moveToVertex(const ViewXform &xf, const VertexRec *v) {
  Point pt = viewXformPt(&xf, v->pos);
  MoveTo(pt.h, pt.v);
}

static void traceEdgeWith(const ViewXform &xf, const EdgeRec *edge);
static void traceEdgeBackWith(const ViewXform &xf, const EdgeRec *edge);

void traceRing(const VertexRec *first) {
  if (!first) return;
  const ViewXform xf = curViewXform();
  moveToVertex(xf, first);
  const VertexRec *v = first;
  do {
    // A vertex without an outgoing edge gets a straight line to its successor, so the path still
    // closes at first.
    if (v->outEdge) traceEdgeWith(xf, v->outEdge);
    else lineToVertex(xf, v->next);
    v = v->next;
  } while (v != first);
}

void traceSplitPartPath(const VertexRec *from, const VertexRec *to, const VertexRec *splitRing,
                        int splitFromTo) {
  if (!from || !to || !splitRing) return;
  const ViewXform xf = curViewXform();
  moveToVertex(xf, from);
  // When from and to are the same vertex this loop does nothing, and the path consists of the
  // split line alone.
  for (const VertexRec *v = from; v != to;) {
    if (v->outEdge) traceEdgeWith(xf, v->outEdge);
    else lineToVertex(xf, v->next);
    v = v->next;
    if (v == from) break;  /* to is not on this ring: stop after one round */
  }
  /* The split line: forward along its edges, or backward through its edges' points. */
  const VertexRec *last = splitRing->prev;
  // The first LineTo of either branch bridges the gap between to and the near end of the split
  // line. Both walks leave out last's outgoing edge, which only closes the split ring and is not
  // part of the line.
  if (splitFromTo) {
    lineToVertex(xf, splitRing);
    for (const VertexRec *v = splitRing; v != last; v = v->next) {
      if (v->outEdge) traceEdgeWith(xf, v->outEdge);
      else lineToVertex(xf, v->next);
    }
  } else {
    lineToVertex(xf, last);
    for (const VertexRec *v = last; v != splitRing; v = v->prev) {
      if (v->inEdge) traceEdgeBackWith(xf, v->inEdge);
      else lineToVertex(xf, v->prev);
    }
  }
  lineToVertex(xf, from);
}

/* ---- Runs of a ring ---- */

static void traceEdgeWith(const ViewXform &xf, const EdgeRec *edge) {
  const SplineRec *rec = edge->curveType == kCurveSpline ? edge->spline : nullptr;
  if (rec && rec->pts) {
    const DPoint *pts = (const DPoint *)*rec->pts;
    long n = splinePtCount(rec);
    // Point 0 is skipped because the pen already stands at the edge's start. With n = 4 the lines
    // go to points 1, 2 and 3, then to the end vertex.
    for (long i = 1; i < n; i++) lineToPos(xf, pts[i]);
  }
  lineToVertex(xf, edge->end);
}

static void traceEdgeBackWith(const ViewXform &xf, const EdgeRec *edge) {
  const SplineRec *rec = edge->curveType == kCurveSpline ? edge->spline : nullptr;
  if (rec && rec->pts) {
    const DPoint *pts = (const DPoint *)*rec->pts;
    long n = splinePtCount(rec);
    // Both end points are left out: the pen stands at the last one and the start vertex stands for
    // the first. With n = 4 the lines go to points 2 and 1, then to the start vertex.
    for (long i = n - 2; i >= 1; i--) lineToPos(xf, pts[i]);
  }
  lineToVertex(xf, edge->start);
}

void traceEdge(const EdgeRec *edge) {
  if (edge) traceEdgeWith(curViewXform(), edge);
}

void traceEdgePathBackward(const EdgeRec *edge) {
  if (edge) traceEdgeBackWith(curViewXform(), edge);
}

void drawRunEdges(const VertexRec *first, const VertexRec *last) {
  if (!first) return;
  const ViewXform xf = curViewXform();
  moveToVertex(xf, first);
  // Unlike traceRing, a missing outgoing edge ends the run here instead of being bridged by a
  // straight line.
  for (const VertexRec *v = first; v != last && v->outEdge;) {
    traceEdgeWith(xf, v->outEdge);
    v = v->next;
    if (v == first) break;  /* last is not on this ring: stop after one round */
  }
}

void drawLineBetween(const VertexRec *a, const VertexRec *b) {
  if (!a || !b) return;
  const ViewXform xf = curViewXform();
  moveToVertex(xf, a);
  lineToVertex(xf, b);
}

void drawLineVia(const VertexRec *a, const VertexRec *via, const VertexRec *b) {
  // Checked before the MoveTo, so a nil vertex leaves the pen where it was.
  if (!a || !via || !b) return;
  const ViewXform xf = curViewXform();
  moveToVertex(xf, a);
  lineToVertex(xf, via);
  lineToVertex(xf, b);
}
