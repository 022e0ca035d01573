/*
 * splinefit.cpp: collocation matrices, knot vectors and the least-squares spline fit.
 *
 * The fit clamps each parameter just inside the top of the range: at the very end every basis
 * function of a half-open interval is zero, and a zero row would make the system singular.
 * Leaves the solvers to lsqsolve.cpp and the comparison of two splines to splinecompat.cpp.
 */
#include "geometry/splinefit.h"

#include <math.h>
#include <string.h>

#include "geometry/bspline.h"
#include "geometry/lsqsolve.h"
#include "geometry/splinecompat.h"
#include "geometry/tolerances.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

enum { kMaxBasisOrder = 8 };  /* capacity of the basis buffer; every caller uses order 4 */

static double gBasisBuf[kMaxBasisOrder];  /* the values bsplineBasisAt returns */

static double *newDoubles(long count) {
  double *p = (double *)NewPtrClear((Size)((count > 0 ? count : 1) * (long)sizeof(double)));
  return allocFailed(p) ? nullptr : p;
}

/* ---------------------------------------------------------------- measures */

double ctrlPolygonLength(const SplineRec *rec) {
  const DPoint *c = (const DPoint *)*rec->ctrlPts;
  double len = 0.0;
  for (long i = 1; i <= rec->count; i++) len += sqrt(distSqDPt(c[i - 1], c[i]));
  return len;
}

void splineParamRange(const SplineRec *rec, double *lo, double *hi) {
  const double *t = (const double *)*rec->knots;
  *lo = t[3];
  *hi = t[rec->count + 1];
}

double *grevilleParams(const SplineRec *rec) {
  if (rec == nullptr) return nullptr;
  double lo, hi;
  splineParamRange(rec, &lo, &hi);
  double *g = newDoubles(rec->count + 1);
  if (g == nullptr) return nullptr;
  const double *t = (const double *)*rec->knots;
  for (long i = 0; i <= rec->count; i++) {
    double s = 0.0;
    for (long j = i + 1; j <= i + 3; j++) s += fmin(fmax(t[j], lo), hi);
    g[i] = fmin(fmax(s / 3.0, lo), hi);
  }
  return g;
}

/* ---------------------------------------------------------------- knot vectors and basis */

long findKnotIndex(const double *knots, long count, double t) {
  long lo = 0, hi = count;  /* the answer is the last index below hi whose knot is <= t */
  while (lo < hi) {
    long mid = (lo + hi) / 2;
    if (knots[mid] <= t + kFitKnotEq) lo = mid + 1;
    else hi = mid;
  }
  return lo - 1;
}

const double *bsplineBasisAt(const double *knots, int k, long nCtrl, int closed, double t,
                             long *first) {
  if (k < 1 || k > kMaxBasisOrder) return nullptr;
  long top = closed ? nCtrl + k - 1 : nCtrl;
  if (t < knots[k - 1] - kFitKnotEq || t > knots[top] + kFitKnotEq) return nullptr;
  double e = fmax(t * kFitRangeEps, kFitRangeEps);
  if (t >= knots[top] - e) t -= e;
  if (t < knots[k - 1]) t = knots[k - 1];
  long i = findKnotIndex(knots, top + k, t);
  if (i >= top + k - 1) {
    for (int j = 0; j < k; j++) gBasisBuf[j] = 0.0;
    gBasisBuf[k - 1] = 1.0;
    *first = top - k;
    return gBasisBuf;
  }
  /* Cox-de Boor on the k-long buffer: N[j] weighs control point i - k + 1 + j */
  double left[kMaxBasisOrder], right[kMaxBasisOrder];
  gBasisBuf[0] = 1.0;
  for (int j = 1; j < k; j++) {
    left[j] = t - knots[i + 1 - j];
    right[j] = knots[i + j] - t;
    double saved = 0.0;
    for (int r = 0; r < j; r++) {
      double d = right[r + 1] + left[j - r];
      double temp = fabs(d) < kFitKnotDiffMin ? 0.0 : gBasisBuf[r] / d;
      gBasisBuf[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    gBasisBuf[j] = saved;
  }
  long f = i - k + 1;
  if (closed && f >= nCtrl) f -= nCtrl;
  *first = f;
  return gBasisBuf;
}

double *uniformKnots(long nCtrl, int k, double *out) {
  if (out == nullptr && (out = newDoubles(nCtrl + k)) == nullptr) return nullptr;
  double d = (double)(nCtrl + 1 - k);
  long j = 0;
  for (int i = 0; i < k; i++) out[j++] = 0.0;
  for (long i = 1; i <= nCtrl - k; i++) out[j++] = (double)i / d;
  for (int i = 0; i < k; i++) out[j++] = (double)(nCtrl - k + 1) / d;
  return out;
}

double *averagedKnots(const double *u, long m, int k, long nCtrl) {
  if (m < nCtrl) return uniformKnots(nCtrl, k, nullptr);
  double *knots = newDoubles(nCtrl + k);
  if (knots == nullptr) return nullptr;
  /* The fit is only regular when the samples can be matched in order to the control points
     with each one where its basis function is non-zero (Schoenberg-Whitney). Stretching
     averaged knots to the ends of the range can leave a basis function without a sample, so
     the interior knots are chosen to keep that condition outright: with as many samples as
     control points, the means of k - 1 consecutive parameters; with more, points placed at
     even steps through the parameters, so that every knot span holds a parameter. */
  long idx = 0;
  for (int r = 0; r < k; r++) knots[idx++] = u[0];
  if (m == nCtrl) {
    for (long j = 1; j <= nCtrl - k; j++) {
      double s = 0.0;
      for (long r = j; r < j + k - 1; r++) s += u[r];
      knots[idx++] = s / (double)(k - 1);
    }
  } else if (nCtrl > k) {
    double d = (double)m / (double)(nCtrl - k + 1);
    for (long j = 1; j <= nCtrl - k; j++) {
      long i = (long)floor((double)j * d);
      double a = (double)j * d - (double)i;
      knots[idx++] = (1.0 - a) * u[i - 1] + a * u[i];
    }
  }
  for (int r = 0; r < k; r++) knots[idx++] = u[m - 1];
  return knots;
}

static void fitParams(const DPoint *pts, long m, int method, int closed, double *u) {
  if (!closed && m > 1 && (method == kParamChordLength || method == kParamCentripetal)) {
    u[0] = 0.0;
    for (long j = 1; j < m; j++) {
      double d = sqrt(distSqDPt(pts[j], pts[j - 1]));
      u[j] = u[j - 1] + (method == kParamCentripetal ? sqrt(d) : d) + kFitChordMin;
    }
    for (long j = 1; j < m; j++) u[j] /= u[m - 1];
    return;
  }
  for (long j = 0; j < m; j++)
    u[j] = closed ? (double)j / (double)m : (m > 1 ? (double)j / (double)(m - 1) : 0.0);
}

/* More control points than samples: interior knots interpolated in the parameter array at
   evenly spaced positions. */
static void sparseKnots(const double *u, long m, int k, long nCtrl, double *knots) {
  long idx = 0;
  for (int r = 0; r < k; r++) knots[idx++] = u[0];
  double d = (double)(m - 1) / (double)(nCtrl + 1 - k);
  for (long j = 1; j <= nCtrl - k; j++) {
    double pos = fmin(fmax(j * d, 0.0), (double)(m - 1) - kFitKnotEq);
    long lo = (long)floor(pos);
    double f = pos - (double)lo;
    knots[idx++] = lo + 1 < m ? u[lo] + f * (u[lo + 1] - u[lo]) : u[lo];
  }
  double last = m == 1 ? u[0] + 1.0 : u[m - 1];
  for (int r = 0; r < k; r++) knots[idx++] = last;
}

int fitParamsAndKnots(const DPoint *pts, long m, int k, long nCtrl, int method, int closed,
                      double **params, double **knots) {
  double *u = newDoubles(m), *t = nullptr;
  if (u == nullptr) return 0;
  fitParams(pts, m, method, closed, u);
  if (closed) {
    long count = nCtrl + 2 * (k - 1) + 1;
    if ((t = newDoubles(count)) != nullptr)
      for (long i = 0; i < count; i++) t[i] = (double)(i - (k - 1)) / (double)nCtrl;
  } else if (nCtrl > m) {
    if ((t = newDoubles(nCtrl + k)) != nullptr) sparseKnots(u, m, k, nCtrl, t);
  } else {
    t = averagedKnots(u, m, k, nCtrl);
  }
  if (t == nullptr) {
    DisposePtr((Ptr)u);
    return 0;
  }
  *params = u;
  *knots = t;
  return 1;
}

/* ---------------------------------------------------------------- fitting */

/* Solves the collocation system A (m by nCtrl) for both coordinates of the samples. 1, or 0
   when it is singular or a block cannot be made. */
static int solveCollocation(const double *A, const DPoint *samples, long m, long nCtrl,
                            DPoint *ctrl) {
  double *b = newDoubles(m), *x = newDoubles(nCtrl), *y = newDoubles(nCtrl);
  int ok = b != nullptr && x != nullptr && y != nullptr;
  if (ok && m >= nCtrl) {
    ok = fabs(svdSolve(A, nullptr, nullptr, m, nCtrl)) >= kFitSingularRatio;
    for (long j = 0; ok && j < m; j++) b[j] = samples[j].x;
    if (ok) svdSolve(nullptr, x, b, m, nCtrl);
    for (long j = 0; ok && j < m; j++) b[j] = samples[j].y;
    if (ok) svdSolve(nullptr, y, b, m, nCtrl);
    svdSolve(nullptr, nullptr, nullptr, m, nCtrl);
  } else if (ok) {
    ok = !minNormSolve(A, nullptr, nullptr, m, nCtrl);
    for (long j = 0; ok && j < m; j++) b[j] = samples[j].x;
    ok = ok && !minNormSolve(nullptr, x, b, m, nCtrl);
    for (long j = 0; ok && j < m; j++) b[j] = samples[j].y;
    ok = ok && !minNormSolve(nullptr, y, b, m, nCtrl);
    minNormSolve(nullptr, nullptr, nullptr, m, nCtrl);
  }
  for (long i = 0; ok && i < nCtrl; i++) ctrl[i] = makeDPt(x[i], y[i]);
  DisposePtr((Ptr)b);
  DisposePtr((Ptr)x);
  DisposePtr((Ptr)y);
  return ok;
}

SplineRec *fitSplineLSQ(const DPoint *samples, long m, double *params, const double *knots,
                        long nCtrl, int k, int closed) {
  SplineRec *rec = newSpline((int32_t)(nCtrl - 1));
  if (rec == nullptr) return nullptr;
  if (!allocSplineArrays(rec)) {
    disposeSpline(rec);
    return nullptr;
  }
  memcpy(*rec->knots, knots, (size_t)(nCtrl + k) * sizeof(double));
  double *A = newDoubles(m * nCtrl);
  int ok = A != nullptr;
  double lo, hi;
  splineParamRange(rec, &lo, &hi);
  double e = fmax(hi * kFitRangeEps, kFitRangeEps), hiIn = hi - e < lo ? lo : hi - e;
  for (long j = 0; ok && j < m; j++) {
    params[j] = fmin(fmax(params[j], lo), hiIn);
    long f;
    const double *N = bsplineBasisAt(knots, k, nCtrl, closed, params[j], &f);
    if (N == nullptr) ok = 0;  /* a parameter outside the knots */
    for (int i = 0; ok && i < k; i++) A[j * nCtrl + (f + i) % nCtrl] = N[i];
  }
  ok = ok && solveCollocation(A, samples, m, nCtrl, (DPoint *)*rec->ctrlPts);
  DisposePtr((Ptr)A);
  if (!ok) {
    disposeSpline(rec);
    return nullptr;
  }
  return rec;
}

SplineRec *reduceSpline(const SplineRec *rec, int k, long N, double *deviation) {
  long nCtrl = N + 1, c = 20 * nCtrl + k, m = 0;
  double lo, hi;
  splineParamRange(rec, &lo, &hi);
  double dt = (hi - lo - kFitKnotEq) / (double)(c - 1);
  DPoint *samples = (DPoint *)NewPtr((Size)(c * (long)sizeof(DPoint)));
  if (allocFailed(samples)) return nullptr;
  for (double t = lo; t <= hi && m < c; t = lo + (double)m * dt)
    evalSplinePt(k, rec->count, (const DPoint *)*rec->ctrlPts, (const double *)*rec->knots, t,
                 &samples[m++]);
  double *params, *knots;
  SplineRec *fit = nullptr;
  if (fitParamsAndKnots(samples, m, k, nCtrl, kParamChordLength, 0, &params, &knots)) {
    fit = fitSplineLSQ(samples, m, params, knots, nCtrl, k, 0);
    DisposePtr((Ptr)params);
    DisposePtr((Ptr)knots);
  }
  DisposePtr((Ptr)samples);
  if (fit == nullptr) return nullptr;
  rescaleKnots((double *)*fit->knots, k, fit->count + 5, lo, hi);
  SplineRec *diff = splineDifference(rec, fit);
  if (diff == nullptr) {
    disposeSpline(fit);
    return nullptr;
  }
  /* The difference curve lies in the box of its control points, so no point of it is farther
     from the origin than the box's farthest corner. */
  double x0, y0, x1, y1;
  ptsExtent((const DPoint *)*diff->ctrlPts, diff->count + 1, &x0, &y0, &x1, &y1);
  *deviation = sqrt(fmax(x0 * x0, x1 * x1) + fmax(y0 * y0, y1 * y1));
  disposeSpline(diff);
  return fit;
}
