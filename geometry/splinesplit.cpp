/*
 * splinesplit.cpp: splitting a spline by knot insertion to full multiplicity.
 *
 * The refined arrays are made in a temporary record, the pieces are copied out of it and the
 * temporary is freed; a failure frees whatever this call made. Leaves knot insertion itself to
 * bspline.cpp.
 */
#include "geometry/splinesplit.h"

#include <math.h>
#include <string.h>

#include "geometry/bspline.h"
#include "geometry/edge.h"
#include "geometry/splineedit.h"
#include "geometry/tolerances.h"

int32_t gSplitAtEnd = 0;

static const int K = kSplineOrder;

int splitSpline(const SplineRec *rec, long i, double t, SplineRec *a, SplineRec *b) {
  long n = rec->count, m;
  const double *knots = (const double *)*rec->knots;
  initSpline(a, 0);
  initSpline(b, 0);
  a->resolution = b->resolution = rec->resolution;
  /* The domain runs from knots[K - 1] to knots[n + 1]; only on a clamped spline are those the
     first and last knots, and a split at a domain end of an unclamped one would make a piece
     of fewer than four control points, evaluated past its arrays. */
  if (fabs(t - knots[i]) < kSplitKnotSnap) {
    t = knots[i];
    if (t <= knots[K - 1]) {  /* the first piece would be empty */
      b->count = (int32_t)n;
      return 0;
    }
    m = 3;
  } else if (fabs(t - knots[i + 1]) < kSplitKnotSnap) {
    t = knots[i + 1];
    if (t >= knots[n + 1]) {  /* the second piece would be empty */
      a->count = (int32_t)n;
      return 0;
    }
    m = 3;
    i = i + 1;
  } else {
    m = 4;
  }
  SplineRec refined;
  initSpline(&refined, (int32_t)(n + m));
  if (!allocSplineArraysPts(&refined, 1)) {
    a->count = b->count = (int32_t)n;  /* neither piece is empty: the split itself failed */
    return 0;
  }
  double *rk = (double *)*refined.knots;
  DPoint *rc = (DPoint *)*refined.ctrlPts;
  insertKnotRun(K, n, knots, t, i, m, rk);
  int ok = osloRefine(K, n, (const DPoint *)*rec->ctrlPts, knots, m, rk, rc);
  if (ok) {
    a->count = (int32_t)(m == 4 ? i : i - 1);
    b->count = (int32_t)(n - i + 3);
    ok = allocSplineArrays(a);
    if (ok && !allocSplineArrays(b)) {
      freeSplineArrays(a);
      ok = 0;
    }
  }
  if (ok) {
    rk = (double *)*refined.knots;
    rc = (DPoint *)*refined.ctrlPts;
    memcpy(*a->knots, rk, (size_t)(a->count + 5) * sizeof(double));
    memcpy(*a->ctrlPts, rc, (size_t)(a->count + 1) * sizeof(DPoint));
    long f = a->count + 1;
    double *bk = (double *)*b->knots;
    for (long j = 0; j <= b->count + 4; j++) bk[j] = rk[f + j] - rk[f];
    memcpy(*b->ctrlPts, rc + f, (size_t)(b->count + 1) * sizeof(DPoint));
  } else {
    a->count = b->count = (int32_t)n;  /* neither piece is empty: the split itself failed */
  }
  freeSplineArrays(&refined);
  return ok;
}

int splitSplineMid(const SplineRec *rec, SplineRec *a, SplineRec *b) {
  const double *knots = (const double *)*rec->knots;
  double t = (knots[3] + knots[rec->count + 1]) / 2;
  long i;
  findInterval(K, rec->count, t, knots, &i);
  return splitSpline(rec, i, t, a, b);
}

int splitEdgeSpline(EdgeRec *edge, DPoint *point, double t, long interval, EdgeRec *edgeA,
                    EdgeRec *edgeB) {
  gSplitAtEnd = 0;
  if (edge->curveType != kCurveSpline) return 1;
  const SplineRec *rec = edge->spline;
  if (t < 0 && !nearestSplineParam(rec, *point, &t, &interval)) return 0;
  SplineRec a, b;
  if (!splitSpline(rec, interval, t, &a, &b)) {
    if (a.count == 0) gSplitAtEnd = 1;
    else if (b.count == 0) gSplitAtEnd = 2;
    return 0;
  }
  if (!refreshNewSpline(&a) || !refreshNewSpline(&b) || !setEdgeSpline(edgeA, &a)) {
    freeSplineArrays(&a);
    freeSplineArrays(&b);
    return 0;
  }
  if (!setEdgeSpline(edgeB, &b)) {
    freeSplineArrays(&b);  /* edgeA owns its piece; the caller disposes both edges */
    return 0;
  }
  *point = ((const DPoint *)*a.ctrlPts)[a.count];
  return 1;
}
