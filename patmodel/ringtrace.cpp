/*
 * ringtrace.cpp: provisional plain tracing of rings (see ringtrace.h).
 */
#include "patmodel/ringtrace.h"

#include "geometry/edge.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"

uint8_t gRegionTrace = 0;

static void lineToVertex(const VertexRec *v) {
  Point pt;
  modelToViewPt(v->pos, &pt);
  LineTo(pt.h, pt.v);
}

static void lineToPos(DPoint pos);

static void moveToVertex(const VertexRec *v) {
  Point pt;
  modelToViewPt(v->pos, &pt);
  MoveTo(pt.h, pt.v);
}

void traceRingPath(const VertexRec *first) {
  if (!first) return;
  moveToVertex(first);
  const VertexRec *v = first;
  do {
    if (v->outEdge) traceEdgePath(v->outEdge);
    else lineToVertex(v->next);
    v = v->next;
  } while (v != first);
}

void traceSplitPartPath(const VertexRec *from, const VertexRec *to, const VertexRec *splitRing,
                        int splitFromTo) {
  if (!from || !to || !splitRing) return;
  moveToVertex(from);
  for (const VertexRec *v = from; v != to;) {
    if (v->outEdge) traceEdgePath(v->outEdge);
    else lineToVertex(v->next);
    v = v->next;
    if (v == from) break;  /* to is not on this ring: stop after one round */
  }
  /* The split line: forward along its edges, or backward through its edges' points. */
  const VertexRec *last = splitRing->prev;
  if (splitFromTo) {
    lineToVertex(splitRing);
    for (const VertexRec *v = splitRing; v != last; v = v->next) {
      if (v->outEdge) traceEdgePath(v->outEdge);
      else lineToVertex(v->next);
    }
  } else {
    lineToVertex(last);
    for (const VertexRec *v = last; v != splitRing; v = v->prev) {
      if (v->inEdge) traceEdgePathBackward(v->inEdge);
      else lineToVertex(v->prev);
    }
  }
  lineToVertex(from);
}

/* ---- Runs of a ring ---- */

static void lineToPos(DPoint pos) {
  Point pt;
  modelToViewPt(pos, &pt);
  LineTo(pt.h, pt.v);
}

void traceEdgePath(const EdgeRec *edge) {
  if (!edge) return;
  const SplineRec *rec = edge->curveType == kCurveSpline ? edge->spline : nullptr;
  if (rec && rec->pts) {
    const DPoint *pts = (const DPoint *)*rec->pts;
    long n = splinePtCount(rec);
    for (long i = 1; i < n; i++) lineToPos(pts[i]);
  }
  lineToVertex(edge->end);
}

void traceEdgePathBackward(const EdgeRec *edge) {
  if (!edge) return;
  const SplineRec *rec = edge->curveType == kCurveSpline ? edge->spline : nullptr;
  if (rec && rec->pts) {
    const DPoint *pts = (const DPoint *)*rec->pts;
    long n = splinePtCount(rec);
    for (long i = n - 2; i >= 1; i--) lineToPos(pts[i]);
  }
  lineToVertex(edge->start);
}

void drawRunEdges(const VertexRec *first, const VertexRec *last) {
  if (!first) return;
  moveToVertex(first);
  for (const VertexRec *v = first; v != last && v->outEdge;) {
    traceEdgePath(v->outEdge);
    v = v->next;
    if (v == first) break;  /* last is not on this ring: stop after one round */
  }
}

void drawLineBetween(const VertexRec *a, const VertexRec *b) {
  if (!a || !b) return;
  moveToVertex(a);
  lineToVertex(b);
}

void drawLineVia(const VertexRec *a, const VertexRec *via, const VertexRec *b) {
  if (!a || !via || !b) return;
  moveToVertex(a);
  lineToVertex(via);
  lineToVertex(b);
}
