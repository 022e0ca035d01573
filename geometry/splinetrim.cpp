/*
 * splinetrim.cpp: cuts of spline edges, each reduced to a parameter and then to one split.
 *
 * A geometric condition (a point, a crossing, a length) is first turned into a point on the
 * curve and that point into an exact parameter by point inversion, so the cut lies on the
 * curve itself and not on its polyline. Leaves the crossings to splinegeom.cpp and splitting to
 * splinesplit.cpp.
 */
#include "geometry/splinetrim.h"

#include <math.h>

#include "geometry/bspline.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/spline.h"
#include "geometry/splinegeom.h"
#include "geometry/splinesplit.h"
#include "geometry/tolerances.h"
#include "services/ui/memfail.h"
#include "geometry/pickradius.h"

static const int K = kSplineOrder;

/* The most crossings of two curves looked at when they are cut at one of them. */
enum { kMaxCurveCrossings = 100 };

static const DPoint *nodesOf(const SplineRec *rec) { return (const DPoint *)*rec->nodes; }

int trimSplineAt(EdgeRec *edge, double t, long interval, int keepEnd, DPoint *point) {
  if (edge->curveType != kCurveSpline) return 1;
  SplineRec *rec = edge->spline;
  const double *knots = (const double *)*rec->knots;
  if (fabs(t - knots[0]) < kGeomTol) {
    *point = nodesOf(rec)[0];
    return 1;
  }
  if (fabs(t - knots[rec->count + 4]) < kGeomTol) {
    *point = nodesOf(rec)[rec->count - 2];
    return 1;
  }
  if (interval < 0) findInterval(K, rec->count, t, knots, &interval);
  SplineRec a, b;
  if (!splitSpline(rec, interval, t, &a, &b)) {
    if (a.count == 0) return setSplineEndPt(edge, *point, 1);
    if (b.count == 0) return setSplineEndPt(edge, *point, 0);
    return 0;
  }
  SplineRec *keep = keepEnd ? &b : &a;
  freeSplineArrays(keepEnd ? &a : &b);
  if (!refreshNewSpline(keep)) {
    freeSplineArrays(keep);
    return 0;
  }
  freeSplineArrays(rec);
  *rec = *keep;  /* the edge's own block takes the kept piece */
  *point = keepEnd ? nodesOf(rec)[0] : nodesOf(rec)[rec->count - 2];
  return 1;
}

/* Cuts at the parameter of the curve point nearest to pt; (x, y) the new end. */
static int trimAtProjection(EdgeRec *edge, DPoint pt, int keepEnd, double *x, double *y) {
  double t;
  DPoint cp;
  long i;
  if (!nearestSplinePt(edge->spline, pt, kProjectDistSq, kProjectCos, &t, &cp, &i)) return 0;
  if (!trimSplineAt(edge, t, i, keepEnd, &pt)) return 0;
  *x = pt.x;
  *y = pt.y;
  return 1;
}

int trimSplineToPt(EdgeRec *edge, DPoint pt, int keepEnd, double *x, double *y) {
  if (edge->curveType != kCurveSpline) return 1;
  return trimAtProjection(edge, pt, keepEnd, x, y);
}

int trimSplineToLine(EdgeRec *edge, double a, double b, double c, int keepEnd, double *x,
                     double *y) {
  if (edge->curveType != kCurveSpline) return 1;
  DPoint hit;
  if (!splineLineHit(edge->spline, a, b, c, keepEnd, &hit)) return 0;
  return trimAtProjection(edge, hit, keepEnd, x, y);
}

int trimSplineToSegment(EdgeRec *edge, DPoint p, DPoint q, int rayFlag, int keepEnd, double *x,
                        double *y) {
  if (edge->curveType != kCurveSpline) return 1;
  DPoint hit;
  if (!splineSegmentHit(edge->spline, p, q, rayFlag, keepEnd, &hit)) return 0;
  return trimAtProjection(edge, hit, keepEnd, x, y);
}

int trimSplinesAtCrossing(EdgeRec *edgeA, EdgeRec *edgeB, double *x, double *y, int firstFlag) {
  if (edgeA->curveType != kCurveSpline || edgeB->curveType != kCurveSpline) return 1;
  EdgeRec *first = firstFlag ? edgeA : edgeB, *second = firstFlag ? edgeB : edgeA;
  DPoint hits[kMaxCurveCrossings];
  long nHits = 0;
  splineSplineHits(first->spline, second->spline, hits, kMaxCurveCrossings, &nHits);
  if (nHits == 0) return 0;
  DPoint hit = hits[firstFlag ? 0 : nHits - 1];
  /* The first edge is cut before the second is tried; a copy lets a failure of the second cut
     put the first back. */
  SplineRec saved;
  initSpline(&saved, 0);
  if (!copySpline(first->spline, &saved)) return 0;
  double ax, ay, bx, by;
  if (!trimAtProjection(first, hit, 0, &ax, &ay)) {
    freeSplineArrays(&saved);
    return 0;
  }
  if (!trimAtProjection(second, makeDPt(ax, ay), 1, &bx, &by)) {
    freeSplineArrays(first->spline);
    *first->spline = saved;
    return 0;
  }
  freeSplineArrays(&saved);
  DPoint meet = makeDPt(bx, by);
  setSplineEndPt(first, meet, 0);
  *x = meet.x;
  *y = meet.y;
  return 1;
}

int trimSplineByLength(EdgeRec *edge, double length, int keepEnd, double *x, double *y) {
  if (edge->curveType != kCurveSpline) return 1;
  /* edgeLength answers in centimetres; the cut works in model units. */
  double total = edgeLength(edge) * gPickRadius;
  if (total <= length + kGeomTol) return 0;
  double f = length / total;
  if (!keepEnd) f = 1 - f;
  DPoint pt;
  if (!ptAtLengthOnEdge(edge, f, &pt.x, &pt.y)) return 0;
  return trimAtProjection(edge, pt, keepEnd, x, y);
}
