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
    v = v->next;
    lineToVertex(v);
  } while (v != first);
}

void traceSplitPartPath(const VertexRec *from, const VertexRec *to, const VertexRec *splitRing,
                        int splitFromTo) {
  if (!from || !to || !splitRing) return;
  moveToVertex(from);
  for (const VertexRec *v = from; v != to;) {
    v = v->next;
    lineToVertex(v);
    if (v == from) break;  /* to is not on this ring: stop after one round */
  }
  const VertexRec *last = splitRing->prev;
  if (splitFromTo) {
    for (const VertexRec *v = splitRing;; v = v->next) {
      lineToVertex(v);
      if (v == last) break;
    }
  } else {
    for (const VertexRec *v = last;; v = v->prev) {
      lineToVertex(v);
      if (v == splitRing) break;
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
