/*
 * splinecompat.cpp: rescaling knot vectors, merging them and the difference of two splines.
 *
 * Both knot vectors are sorted, so the knots one spline lacks are found by one merge, counting
 * multiplicities. A refined record gets its new blocks before the old ones are released, so a
 * failed allocation leaves it as it was. Leaves knot insertion itself to bspline.cpp.
 */
#include "geometry/splinecompat.h"

#include <math.h>
#include <string.h>

#include "geometry/bspline.h"
#include "geometry/tolerances.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

static const int K = kSplineOrder;

static const unsigned char kIncompatible[] = "\x18" "Splines are incompatible";
static_assert(sizeof kIncompatible == 0x18 + 2, "length byte of kIncompatible");

void rescaleKnots(double *knots, int k, long count, double lo, double hi) {
  double a = knots[k - 1], b = knots[count - k];
  double f = b > a ? (hi - lo) / (b - a) : 0.0;
  for (long i = 0; i < count; i++) knots[i] = lo + (knots[i] - a) * f;
}

double *knotsOnlyInFirst(const double *a, long nA, const double *b, long nB, long *count) {
  double *out = (double *)NewPtr((Size)((nA > 0 ? nA : 1) * (long)sizeof(double)));
  if (allocFailed(out)) return nullptr;
  long i = 0, j = 0, c = 0;
  while (i < nA) {
    if (j < nB && fabs(a[i] - b[j]) <= kFitKnotEq) {  /* both have it: one of each is used */
      i++;
      j++;
    } else if (j < nB && b[j] < a[i]) {
      j++;
    } else {
      out[c++] = a[i++];
    }
  }
  *count = c;
  return out;
}

/* Inserts the m sorted interior values into rec's knots; control points by Oslo refinement,
   nodes re-evaluated, the polyline (the same curve) kept at its point count. */
static int insertKnotValues(SplineRec *rec, const double *values, long m) {
  if (m == 0) return 1;
  long n = rec->count, nNew = n + m;
  const double *knots = (const double *)*rec->knots;
  Handle hKnots = NewHandle((Size)((nNew + 5) * (long)sizeof(double)));
  Handle hCtrl = nullptr, hNodes = nullptr;
  int ok = !allocFailed(hKnots);
  if (ok) ok = !allocFailed(hCtrl = NewHandle((Size)((nNew + 1) * (long)sizeof(DPoint))));
  if (ok) ok = !allocFailed(hNodes = NewHandle((Size)((nNew - 1) * (long)sizeof(DPoint))));
  if (ok) {
    double *nk = (double *)*hKnots;
    long i = 0, j = 0, o = 0;
    while (i <= n + 4 || j < m) {  /* a value goes after the knots equal to it */
      if (j < m && (i > n + 4 || knots[i] > values[j])) nk[o++] = values[j++];
      else nk[o++] = knots[i++];
    }
    ok = osloRefine(K, n, (const DPoint *)*rec->ctrlPts, knots, m, nk, (DPoint *)*hCtrl);
  }
  if (!ok) {
    DisposeHandle(hKnots);
    DisposeHandle(hCtrl);
    DisposeHandle(hNodes);
    return 0;
  }
  if (rec->fixedPtCount == 0) rec->fixedPtCount = (int32_t)splinePtCount(rec);
  DisposeHandle(rec->knots);
  DisposeHandle(rec->ctrlPts);
  DisposeHandle(rec->nodes);
  rec->knots = hKnots;
  rec->ctrlPts = hCtrl;
  rec->nodes = hNodes;
  rec->count = (int32_t)nNew;
  const double *nk = (const double *)*hKnots;
  for (long j = 0; j <= nNew - 2; j++)
    evalSplinePt(K, nNew, (const DPoint *)*hCtrl, nk, nk[j + 3], &((DPoint *)*hNodes)[j]);
  return 1;
}

int makeSplinesCompatible(SplineRec *a, SplineRec *b) {
  const double *ka = (const double *)*a->knots;
  rescaleKnots((double *)*b->knots, K, b->count + 5, ka[3], ka[a->count + 1]);
  const double *kb = (const double *)*b->knots;
  long nIntA = a->count - 3, nIntB = b->count - 3, forA, forB;  /* interior knots 4..count */
  double *toA = knotsOnlyInFirst(kb + 4, nIntB, ka + 4, nIntA, &forA);
  double *toB = toA != nullptr ? knotsOnlyInFirst(ka + 4, nIntA, kb + 4, nIntB, &forB) : nullptr;
  int ok = toB != nullptr && insertKnotValues(a, toA, forA) && insertKnotValues(b, toB, forB);
  DisposePtr((Ptr)toA);
  DisposePtr((Ptr)toB);
  return ok;
}

SplineRec *splineDifference(const SplineRec *a, const SplineRec *b) {
  const double *ka = (const double *)*a->knots, *kb = (const double *)*b->knots;
  if (fabs(ka[3] - kb[3]) >= kSplineRangeMatch ||
      fabs(ka[a->count + 1] - kb[b->count + 1]) >= kSplineRangeMatch) {
    internalMessage(kIncompatible);
    return nullptr;
  }
  SplineRec *ca = newSpline(0), *cb = ca != nullptr ? newSpline(0) : nullptr;
  int ok = cb != nullptr && copySpline(a, ca) && copySpline(b, cb) && makeSplinesCompatible(ca, cb);
  if (ok) {
    DPoint *pa = (DPoint *)*ca->ctrlPts;
    const DPoint *pb = (const DPoint *)*cb->ctrlPts;
    for (long i = 0; i <= ca->count; i++) pa[i] = makeDPt(pa[i].x - pb[i].x, pa[i].y - pb[i].y);
  }
  disposeSpline(cb);
  if (!ok) {
    disposeSpline(ca);
    return nullptr;
  }
  return ca;
}
