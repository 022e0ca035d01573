/*
 * edgeproject.cpp: intersections with edges, projections onto edges and lines at edge ends
 * (see edgeproject.h).
 *
 * An edge is looked at as a polyline: a straight edge is the one segment between its
 * vertices, a spline edge the points of its flattened polyline. Leaves the segment and line
 * primitives to lines and intersect, and the curve routines to splinegeom and spline.
 */
#include "geometry/edgeproject.h"

#include <math.h>

#include "geometry/constrline.h"
#include "geometry/edge.h"
#include "geometry/intersect.h"
#include "geometry/lines.h"
#include "geometry/spline.h"
#include "geometry/splinegeom.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "patmodel/patview.h"
#include "platform/base/checks.h"
#include "services/ui/alerts.h"

/* A spline edge with a polyline to walk; every other edge is its end segment. */
static bool isPolyEdge(const EdgeRec *edge) {
  return edge->curveType == kCurveSpline && edge->spline != nullptr &&
         edge->spline->pts != nullptr && splinePtCount(edge->spline) >= 2;
}

/* The points of the edge seen as a polyline: the spline's polyline or the two end vertices
   (written to pair). */
static const DPoint *edgePolyPts(const EdgeRec *edge, DPoint pair[2], long *n) {
  if (isPolyEdge(edge)) {
    *n = splinePtCount(edge->spline);
    return (const DPoint *)*edge->spline->pts;
  }
  pair[0] = edge->start->pos;
  pair[1] = edge->end->pos;
  *n = 2;
  return pair;
}

static DPoint pendingOffsetOf(const EdgeRec *edge) {
  DPoint off;
  getPatPendingOffset(edge->owner, &off);
  return off;
}

static DPoint shifted(DPoint p, DPoint d) { return makeDPt(p.x + d.x, p.y + d.y); }

/* ---------------------------------------------------------------- intersections */

int intsctLineWithEdge(const EdgeRec *edge, long seg, double a, double b, double c, double *x,
                       double *y) {
  if (NEVER(edge == nullptr)) return 0;
  switch (edge->curveType) {
    case kCurveLine: {
      DPoint off = pendingOffsetOf(edge);
      return intsctLineEqSeg(a, b, c, shifted(edge->start->pos, off), shifted(edge->end->pos, off),
                             x, y);
    }
    case kCurveSpline:
      if (edge->spline == nullptr) return 0;
      return splineLineIntsct(edge, seg, a, b, c, x, y);
    default:
      return 0;
  }
}

int intsctConstrWithEdge(const EdgeRec *edge, long seg, const ConstrLineRec *line, double *x,
                         double *y) {
  return intsctLineWithEdge(edge, seg, line->a, line->b, line->c, x, y);
}

int intsctSegWithEdge(const EdgeRec *edge, DPoint p, DPoint q, int ray, int fromStart, double *x,
                      double *y) {
  if (NEVER(edge == nullptr)) return 0;
  DPoint second = q;
  /* In ray mode q is the line direction (a, b); the ray runs from p along (b, -a). */
  if (ray) ptAlongLineEq(p, q.x, q.y, kDirStep, &second.x, &second.y);
  if (edge->curveType == kCurveSpline && edge->spline != nullptr) {
    DPoint hit;
    if (!splineSegmentHit(edge->spline, p, second, ray, fromStart, &hit)) return 0;
    *x = hit.x;
    *y = hit.y;
    return 1;
  }
  double t;
  int code = ray ? intsctRaySegment(p, second, edge->start->pos, edge->end->pos, x, y, &t)
                 : intsctSegmentsCode(p, second, edge->start->pos, edge->end->pos, x, y);
  return code != kIsctNone;
}

long intsctEdges(const EdgeRec *e1, const EdgeRec *e2, double *x, double *y, DPoint *pts,
                 long capacity, int collect) {
  if (NEVER(e1 == nullptr || e2 == nullptr)) return 0;
  if (pts == nullptr || capacity < 1) return 0;  /* nowhere to put a point */
  DPoint off1 = pendingOffsetOf(e1), off2 = pendingOffsetOf(e2);
  DPoint d = makeDPt(off2.x - off1.x, off2.y - off1.y);
  DPoint pair1[2], pair2[2];
  long n1, n2, found = 0;
  const DPoint *p1 = edgePolyPts(e1, pair1, &n1);
  const DPoint *p2 = edgePolyPts(e2, pair2, &n2);
  for (long i = 0; i + 1 < n1; i++) {
    for (long j = 0; j + 1 < n2; j++) {
      double hx, hy;
      if (intsctSegmentsCode(p1[i], p1[i + 1], shifted(p2[j], d), shifted(p2[j + 1], d), &hx,
                             &hy) == kIsctNone)
        continue;
      pts[found++] = makeDPt(hx, hy);
      if (!collect || found >= capacity) goto done;
    }
  }
done:
  for (long k = 0; k < found; k++) pts[k] = shifted(pts[k], off1);
  if (found > 0) {
    *x = pts[0].x;
    *y = pts[0].y;
  }
  return found;
}

/* ---------------------------------------------------------------- projections */

/* A point within the general tolerance of a vertex in x and in y. */
static bool atVertex(DPoint p, const VertexRec *v) {
  return fabs(p.x - v->pos.x) < kGeomTol && fabs(p.y - v->pos.y) < kGeomTol;
}

/* Fraction given to a foot at the end vertex, so that the parameter still names the last
   segment. */
static const double kEndFraction = 0.99;

int projectPtOnEdge(DPoint p, const EdgeRec *edge, double *x, double *y, double *param) {
  if (NEVER(edge == nullptr)) return 0;
  if (!isPolyEdge(edge)) return projectPtOnLine(p, edge->start->pos, edge->end->pos, x, y, param);
  if (atVertex(p, edge->start)) {
    *x = edge->start->pos.x;
    *y = edge->start->pos.y;
    *param = 0;
    return 1;
  }
  if (atVertex(p, edge->end)) {
    *x = edge->end->pos.x;
    *y = edge->end->pos.y;
    *param = (double)(splinePtCount(edge->spline) - 1) + kEndFraction;
    return 1;
  }
  return projectPtOnPolyline(p, edge->spline, x, y, param);
}

static const unsigned char kBadSegment[] = "\x24" "projectPtOnEdgePoly: invalid segment";
static_assert(sizeof kBadSegment == 0x24 + 2, "length byte of kBadSegment");

int projectPtOnEdgePoly(DPoint p, const EdgeRec *edge, long seg, double *x, double *y,
                        double *param) {
  if (NEVER(edge == nullptr)) return 0;
  if (!isPolyEdge(edge)) return projectPtOnLine(p, edge->start->pos, edge->end->pos, x, y, param);
  long n = splinePtCount(edge->spline);
  if (seg < 0 || seg > n - 2) {
    internalMessage(kBadSegment);
    return 0;
  }
  if (atVertex(p, edge->start)) {
    *x = edge->start->pos.x;
    *y = edge->start->pos.y;
    *param = 0;
    return 1;
  }
  if (atVertex(p, edge->end)) {
    *x = edge->end->pos.x;
    *y = edge->end->pos.y;
    *param = (double)seg + kEndFraction;
    return 1;
  }
  const DPoint *pts = (const DPoint *)*edge->spline->pts;
  double t;
  int ok = projectPtOnLine(p, pts[seg], pts[seg + 1], x, y, &t);
  *param = t + (double)seg;
  return ok;
}

int nearestPtOnEdge(const EdgeRec *edge, DPoint p, DPoint *out) {
  if (NEVER(edge == nullptr)) return 0;
  if (edge->curveType == kCurveSpline && edge->spline != nullptr) {
    double t;
    long interval;
    return nearestSplinePt(edge->spline, p, kProjectDistSq, kProjectCos, &t, out, &interval);
  }
  double t;
  return projectPtOnLine(p, edge->start->pos, edge->end->pos, &out->x, &out->y, &t);
}

/* ---------------------------------------------------------------- lines at edges */

int edgePerpLineAt(DPoint p, const EdgeRec *edge, double *a, double *b, double *c, int mode) {
  if (NEVER(edge == nullptr)) return 0;
  if (edge->curveType == kCurveSpline && edge->spline != nullptr)
    return splinePerpLineAt(p, edge, a, b, c, mode);
  DPoint off = pendingOffsetOf(edge);
  DPoint s = shifted(edge->start->pos, off), e = shifted(edge->end->pos, off);
  return mode == 1 ? perpLineEqAtPt(p, s, e, a, b, c) : parallelLineEqAtPt(p, s, e, a, b, c);
}

int edgeEndDirPoint(const EdgeRec *edge, int atStart, int beyond, double *ex, double *ey,
                    double *px, double *py) {
  if (NEVER(edge == nullptr)) return 0;
  double a = 0, b = 0, c = 0;  /* no direction: both points are the end point */
  if (edge->curveType == kCurveSpline && edge->spline != nullptr)
    splineEndTangent(edge->spline, atStart, &a, &b, &c);
  else
    normLineFromPts(edge->start->pos, edge->end->pos, &a, &b, &c);
  DPoint end = atStart ? edge->start->pos : edge->end->pos;
  *ex = end.x;
  *ey = end.y;
  /* The line runs along (b, -a) from start to end: forward into the edge at the start, back
     into it at the end, forward again past the end. */
  double step = atStart || beyond ? kDirStep : -kDirStep;
  ptAlongLineEq(end, a, b, step, px, py);
  return 1;
}

int edgeLinesCosSin(const VertexRec *a0, const VertexRec *a1, const VertexRec *b0,
                    const VertexRec *b1, double *cosA, double *sinA) {
  double la, lb, lc, ma, mb, mc;
  if (!normLineFromPts(a0->pos, a1->pos, &la, &lb, &lc)) return 0;
  if (!normLineFromPts(b0->pos, b1->pos, &ma, &mb, &mc)) return 0;
  *cosA = cosBetweenDirs(la, lb, ma, mb);
  *sinA = sinBetweenDirs(la, lb, ma, mb);
  return 1;
}
