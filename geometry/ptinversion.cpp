/*
 * ptinversion.cpp: point inversion by coarse sampling and Newton iteration.
 *
 * The iteration never fails, it only ends: a step that would leave the domain is clamped to
 * its end, and the loop is bounded by 300 steps. Leaves evaluation to bspline.cpp.
 */
#include "geometry/ptinversion.h"

#include <math.h>

#include "geometry/bspline.h"
#include "geometry/tolerances.h"
#include "platform/toolbox/memory.h"

/* Newton steps at most; the coarse search starts close, so a handful is the rule. */
static const int kMaxNewtonSteps = 300;

static double dotDPt(DPoint a, DPoint b) { return a.x * b.x + a.y * b.y; }

int projectPtOnSpline(int k, long n, const DPoint *ctrl, const double *knots, DPoint p,
                      double eps1, double eps2, double *u, DPoint *pt) {
  DPoint *coeffs = splineCoeffBlock(k, n, ctrl, knots);
  if (coeffs == nullptr) return 0;
  double lo = knots[k - 1], hi = knots[n + 1];  /* the domain, also for unclamped knots */
  long M = 10 * n;
  double step = (hi - lo) / (double)M;
  double bestSq = INFINITY;
  for (long j = 0; j <= M; j++) {
    double t = j == M ? hi : lo + (double)j * step;
    DPoint c;
    evalSpanPt(k, n, knots, coeffs, t, &c);
    double dSq = distSqDPt(c, p);
    if (dSq < bestSq) {
      bestSq = dSq;
      *u = t;
      *pt = c;
    }
  }
  if (bestSq >= eps1) {
    for (int s = 0; s < kMaxNewtonSteps; s++) {
      DPoint d = makeDPt(pt->x - p.x, pt->y - p.y);
      double dSq = dotDPt(d, d);
      if (dSq < eps1) break;
      DPoint d1, d2;
      evalSpanDeriv(k, n, knots, coeffs, *u, &d1);
      double lenProd = sqrt(dotDPt(d1, d1)) * sqrt(dSq);
      if (lenProd < kGeomTol) break;
      if (fabs(dotDPt(d1, d)) / lenProd < eps2) break;
      if (!evalSplineDeriv(k, n, ctrl, knots, *u, 2, &d2)) break;
      double denom = dotDPt(d1, d1) + dotDPt(d2, d);
      if (fabs(denom) < kGeomTol) break;
      double delta = dotDPt(d1, d) / denom;
      *u -= delta;
      bool inside = true;
      if (*u < lo) {
        *u = lo;
        inside = false;
      } else if (*u > hi) {
        *u = hi;
        inside = false;
      }
      /* The point always follows the last parameter, also when the step ends the search. */
      evalSpanPt(k, n, knots, coeffs, *u, pt);
      if (inside && delta * delta * dotDPt(d1, d1) < eps1) break;
    }
  }
  DisposePtr((Ptr)coeffs);
  return 1;
}
