/*
 * geommove.cpp: moving spline data with their vertices (see geommove.h).
 */
#include "patmodel/geommove.h"

#include "geometry/edge.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"

static void offsetPts(Handle h, long n, double dx, double dy) {
  if (!h) return;
  DPoint *p = (DPoint *)*h;
  for (long i = 0; i < n; i++) {
    p[i].x += dx;
    p[i].y += dy;
  }
}

void offsetSpline(EdgeRec *edge, double dx, double dy) {
  SplineRec *s = edge->spline;
  if (!s) return;
  offsetPts(s->nodes, s->count - 1, dx, dy);
  offsetPts(s->ctrlPts, s->count + 1, dx, dy);
  offsetPts(s->pts, splinePtCount(s), dx, dy);
}

void moveSplineEdge(EdgeRec *edge, double dx, double dy) {
  if (edge && edge->curveType == kCurveSpline) offsetSpline(edge, dx, dy);
}

void moveRingSplines(VertexRec *ring, double dx, double dy) {
  if (!ring) return;
  VertexRec *v = ring;
  do {
    moveSplineEdge(v->outEdge, dx, dy);
    v = v->next;
  } while (v && v != ring);
}
