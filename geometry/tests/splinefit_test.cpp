// Least-squares solvers, knot vectors, spline fitting and reduction, compatibility and the
// difference of two splines.
#include <math.h>

#include <random>
#include <string>
#include <vector>

#include "geometry/bspline.h"
#include "geometry/lsqsolve.h"
#include "geometry/splinecompat.h"
#include "geometry/splinefit.h"
#include "splinetest.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

class SplineFitTest : public LeakCheckTest {};

std::string lastMessage() {
  AlertLogRec log;
  if (alertLogCount() == 0 || !alertLogGet(alertLogCount() - 1, &log)) return "";
  return std::string((const char *)log.text + 1, log.text[0]);
}

std::vector<double> randomMatrix(std::mt19937 &rng, long m, long n) {
  std::uniform_real_distribution<double> d(-1.0, 1.0);
  std::vector<double> a((size_t)(m * n));
  for (double &v : a) v = d(rng);
  for (long i = 0; i < m && i < n; i++) a[(size_t)(i * n + i)] += 3.0;  // well conditioned
  return a;
}

std::vector<double> matVec(const std::vector<double> &a, long m, long n, const std::vector<double> &x) {
  std::vector<double> b((size_t)m, 0.0);
  for (long i = 0; i < m; i++)
    for (long j = 0; j < n; j++) b[(size_t)i] += a[(size_t)(i * n + j)] * x[(size_t)j];
  return b;
}

TEST_F(SplineFitTest, SvdSolvesRandomSystemsToAKnownAnswer) {
  std::mt19937 rng(7);
  struct { long m, n; } shapes[] = {{1, 1}, {4, 4}, {9, 5}, {30, 12}, {60, 60}};
  for (auto s : shapes) {
    std::vector<double> a = randomMatrix(rng, s.m, s.n), x0((size_t)s.n), x((size_t)s.n);
    for (long j = 0; j < s.n; j++) x0[(size_t)j] = sin(1.0 + j) * 10.0;
    std::vector<double> b = matVec(a, s.m, s.n, x0);  // consistent: the least-squares answer is x0
    double ratio = svdSolve(a.data(), nullptr, nullptr, s.m, s.n);
    EXPECT_GT(ratio, 1e-3) << s.m << "x" << s.n;
    EXPECT_LE(ratio, 1.0);
    svdSolve(nullptr, x.data(), b.data(), s.m, s.n);
    svdSolve(nullptr, nullptr, nullptr, s.m, s.n);
    for (long j = 0; j < s.n; j++) EXPECT_NEAR(x[(size_t)j], x0[(size_t)j], 1e-9) << s.m << "x" << s.n;
  }
}

TEST_F(SplineFitTest, SvdOfAnOverdeterminedSystemIsTheLeastSquaresSolution) {
  // Fitting a line y = p + q t to four points: the normal equations give p = 0.3, q = 1.3.
  double a[] = {1, 0, 1, 1, 1, 2, 1, 3}, b[] = {0, 2, 3, 4}, x[2];
  ASSERT_GT(svdSolve(a, nullptr, nullptr, 4, 2), 0.0);
  svdSolve(nullptr, x, b, 4, 2);
  svdSolve(nullptr, nullptr, nullptr, 4, 2);
  EXPECT_NEAR(x[0], 0.3, 1e-12);
  EXPECT_NEAR(x[1], 1.3, 1e-12);
}

TEST_F(SplineFitTest, SvdReportsSingularAndFailedDecompositions) {
  // Two equal columns: the smallest singular value vanishes.
  double a[] = {1, 2, 2, 3, 1, 1, 4, 0, 0, 5, 2, 2};
  EXPECT_LT(svdSolve(a, nullptr, nullptr, 4, 3), 1e-14);
  svdSolve(nullptr, nullptr, nullptr, 4, 3);
  // A decomposition that cannot converge (NaN input) is refused, not used half done.
  double bad[] = {1, NAN, 2, 3, 4, 5};
  EXPECT_EQ(svdSolve(bad, nullptr, nullptr, 3, 2), 0.0);
  EXPECT_EQ(lastMessage(), "No convergence in 30 SVDCMP iterations");
  double x[2] = {7, 7}, b[3] = {1, 1, 1};
  EXPECT_EQ(svdSolve(nullptr, x, b, 3, 2), 0.0);  // nothing stored to solve with
  EXPECT_EQ(x[0], 7.0);
  // Fewer rows than columns is refused with its own message.
  double u[3 * 4] = {0}, w[4], v[4 * 4], rv1[4];
  EXPECT_EQ(SVDCMP(u, 2, 3, w, v, rv1), 0);
  EXPECT_EQ(lastMessage(), "SVDCMP: You must augment A with extra zero rows");
  svdSolve(nullptr, nullptr, nullptr, 0, 0);
}

TEST_F(SplineFitTest, MinNormSolveGivesTheSmallestSolution) {
  std::mt19937 rng(11);
  struct { long m, n; } shapes[] = {{1, 2}, {3, 7}, {10, 24}};
  for (auto s : shapes) {
    std::vector<double> a = randomMatrix(rng, s.m, s.n), y0((size_t)s.m), x0((size_t)s.n, 0.0);
    for (long i = 0; i < s.m; i++) y0[(size_t)i] = cos(0.3 * i) * 4.0;
    // x0 = A^T y0 lies in the row space, so it is the solution of least norm of A x = A x0.
    for (long j = 0; j < s.n; j++)
      for (long i = 0; i < s.m; i++) x0[(size_t)j] += a[(size_t)(i * s.n + j)] * y0[(size_t)i];
    std::vector<double> b = matVec(a, s.m, s.n, x0), x((size_t)s.n);
    EXPECT_EQ(minNormSolve(a.data(), nullptr, nullptr, s.m, s.n), 0);
    EXPECT_EQ(minNormSolve(nullptr, x.data(), b.data(), s.m, s.n), 0);
    minNormSolve(nullptr, nullptr, nullptr, s.m, s.n);
    for (long j = 0; j < s.n; j++) EXPECT_NEAR(x[(size_t)j], x0[(size_t)j], 1e-9) << s.m << "x" << s.n;
  }
  // A zero row of A is a zero column of A^T: R has a zero on its diagonal.
  double z[] = {1, 2, 3, 0, 0, 0};
  EXPECT_EQ(minNormSolve(z, nullptr, nullptr, 2, 3), 1);
  minNormSolve(nullptr, nullptr, nullptr, 2, 3);
}

TEST_F(SplineFitTest, QrFactorsReproduceTheMatrix) {
  double m[] = {4, 1, -2, 3, 0.5, 2, 1, 1, 7, -1, 2, 0};  // 4 x 3
  double Q[16], R[12];
  EXPECT_EQ(qrDecomp(m, 4, 3, Q, R), 0);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 3; j++) {
      double s = 0;
      for (int r = 0; r < 4; r++) s += Q[i * 4 + r] * R[r * 3 + j];
      EXPECT_NEAR(s, m[i * 3 + j], 1e-12);
      if (i > j) {
        EXPECT_EQ(R[i * 3 + j], 0.0);
      }
    }
  for (int i = 0; i < 4; i++)  // Q is orthogonal
    for (int j = 0; j < 4; j++) {
      double s = 0;
      for (int r = 0; r < 4; r++) s += Q[r * 4 + i] * Q[r * 4 + j];
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12);
    }
}

TEST_F(SplineFitTest, KnotVectorsAndBasis) {
  double u[] = {0, 0.1, 0.15, 0.4, 0.5, 0.8, 0.9, 1.0};
  double *k = averagedKnots(u, 8, 4, 6);
  ASSERT_NE(k, nullptr);
  for (int i = 0; i < 4; i++) {
    EXPECT_DOUBLE_EQ(k[i], 0.0);
    EXPECT_DOUBLE_EQ(k[6 + i], 1.0);
  }
  EXPECT_GT(k[4], 0.0);
  EXPECT_LT(k[4], k[5]);
  EXPECT_LT(k[5], 1.0);
  DisposePtr((Ptr)k);
  double uni[9];
  uniformKnots(5, 4, uni);
  double want[] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  for (int i = 0; i < 9; i++) EXPECT_DOUBLE_EQ(uni[i], want[i]);
  EXPECT_EQ(findKnotIndex(uni, 9, 0.5 - 1e-15), 4);  // within 1e-14 counts as the knot
  EXPECT_EQ(findKnotIndex(uni, 9, 0.2), 3);
  EXPECT_EQ(findKnotIndex(uni, 9, -1), -1);
  // The basis sums to 1 everywhere, also at the very top of the range.
  for (double t : {0.0, 0.3, 0.5, 0.77, 1.0}) {
    long f;
    const double *N = bsplineBasisAt(uni, 4, 5, 0, t, &f);
    ASSERT_NE(N, nullptr) << t;
    EXPECT_NEAR(N[0] + N[1] + N[2] + N[3], 1.0, 1e-12) << t;
    EXPECT_GE(f, 0);
    EXPECT_LE(f, 1);
  }
  long f;
  EXPECT_EQ(bsplineBasisAt(uni, 4, 5, 0, 1.01, &f), nullptr);
  // More control points than samples: knots interpolated in the parameters, clamped.
  double *params, *knots;
  DPoint pts[] = {{0, 0}, {3, 4}, {6, 0}};
  ASSERT_TRUE(fitParamsAndKnots(pts, 3, 4, 5, kParamChordLength, 0, &params, &knots));
  EXPECT_DOUBLE_EQ(params[1], 0.5);
  EXPECT_DOUBLE_EQ(knots[4], 0.5);
  EXPECT_DOUBLE_EQ(knots[8], 1.0);
  DisposePtr((Ptr)params);
  DisposePtr((Ptr)knots);
}

// The Schoenberg-Whitney condition, checked from the knots and parameters alone: the samples
// can be matched in order to the control points so that each one lies where its basis function
// is non-zero (inside its knot span, or at the clamped end for the first and last).
bool schoenbergWhitney(const double *t, long nCtrl, int k, const double *u, long m) {
  long j = 0;
  for (long i = 0; i < nCtrl; i++) {
    auto inSupport = [&](double x) {
      return (t[i] < x && x < t[i + k]) || (i == 0 && x == t[0]) ||
             (i == nCtrl - 1 && x == t[nCtrl + k - 1]);
    };
    while (j < m && !inSupport(u[j])) j++;
    if (j == m) return false;
    j++;
  }
  return true;
}

// Random sample runs (uneven steps, as chord lengths give) with as many samples as control
// points or a few more: the knots keep the condition, and the fit through them succeeds.
TEST_F(SplineFitTest, FitKnotsKeepTheSchoenbergWhitneyCondition) {
  std::mt19937 rng(1000);
  std::uniform_real_distribution<double> step(0.05, 20.0), turn(-3.0, 3.0);
  int broken = 0, failedFits = 0;
  for (int trial = 0; trial < 2000; trial++) {
    long nCtrl = 4 + (long)(rng() % 12), m = nCtrl + (long)(rng() % 4);
    std::vector<DPoint> pts((size_t)m);
    double dir = 0;
    for (long j = 1; j < m; j++) {
      double len = step(rng) * (rng() % 5 == 0 ? 10.0 : 1.0);
      dir += turn(rng);
      DPoint prev = pts[(size_t)j - 1];
      pts[(size_t)j] = makeDPt(prev.x + len * cos(dir), prev.y + len * sin(dir));
    }
    double *params, *knots;
    ASSERT_TRUE(fitParamsAndKnots(pts.data(), m, 4, nCtrl, kParamChordLength, 0, &params, &knots));
    if (!schoenbergWhitney(knots, nCtrl, 4, params, m)) broken++;
    SplineRec *fit = fitSplineLSQ(pts.data(), m, params, knots, nCtrl, 4, 0);
    if (fit == nullptr) failedFits++;
    disposeSpline(fit);
    DisposePtr((Ptr)params);
    DisposePtr((Ptr)knots);
  }
  EXPECT_EQ(broken, 0);
  EXPECT_EQ(failedFits, 0);
}

// Samples of rec at m parameters: spread evenly (the top one exactly at the end) when there are
// many, else at the Greville abscissae (which keep a square system regular), one dropped when
// m is below the control point count.
void sampleSpline(const SplineRec *rec, long m, std::vector<DPoint> &pts, std::vector<double> &t) {
  double lo, hi;
  splineParamRange(rec, &lo, &hi);
  pts.resize((size_t)m);
  t.resize((size_t)m);
  double *g = grevilleParams(rec);
  for (long j = 0; j < m; j++) {
    if (m > rec->count + 1) t[(size_t)j] = lo + (hi - lo) * j / (m - 1);
    else t[(size_t)j] = g[j < 2 ? j : j + rec->count + 1 - m];
    pts[(size_t)j] = refEval(rec, t[(size_t)j]);
  }
  DisposePtr((Ptr)g);
}

TEST_F(SplineFitTest, FitOnTheSplinesOwnKnotsGivesItBack) {
  SplineRec *rec = fitNodes(wavyNodes(6));
  ASSERT_NE(rec, nullptr);
  long nCtrl = rec->count + 1;
  // Many samples (SVD, over-determined), exactly nCtrl (SVD, square), one fewer (QR).
  for (long m : {5 * nCtrl, nCtrl, nCtrl - 1}) {
    std::vector<DPoint> pts;
    std::vector<double> t;
    sampleSpline(rec, m, pts, t);
    double hi = t.back();
    SplineRec *fit = fitSplineLSQ(pts.data(), m, t.data(), knotsOf(rec), nCtrl, 4, 0);
    ASSERT_NE(fit, nullptr) << m;
    EXPECT_EQ(fit->count, rec->count);
    EXPECT_LT(t.back(), hi);  // the top parameter was moved just inside the range
    EXPECT_GT(t.back(), hi - 1e-9);
    for (long j = 0; j < m; j++) EXPECT_LT(distDPt(refEval(fit, t[(size_t)j]), pts[(size_t)j]), 1e-6) << m;
    if (m >= nCtrl) {
      for (long i = 0; i < nCtrl; i++) EXPECT_LT(distDPt(ctrlPtsOf(fit)[i], ctrlPtsOf(rec)[i]), 1e-6);
    }
    disposeSpline(fit);
  }
  // All samples at one parameter: rank 4 for more control points, the fit refuses.
  std::vector<DPoint> same(20, makeDPt(1, 1));
  std::vector<double> ts(20, knotsOf(rec)[4]);
  EXPECT_EQ(fitSplineLSQ(same.data(), 20, ts.data(), knotsOf(rec), nCtrl, 4, 0), nullptr);
  disposeSpline(rec);
}

TEST_F(SplineFitTest, ReduceSplineBoundsItsDeviation) {
  std::vector<std::vector<DPoint>> curves = {
      wavyNodes(12), wavyNodes(25, 8.0),
      {{0, 0}, {10, 30}, {12, 31}, {40, -5}, {41, -5.5}, {80, 20}, {100, 0}},
      {{0, 0}, {-20, 10}, {-30, 40}, {0, 60}, {40, 50}, {50, 10}},
      // digitised traces: dense, unevenly spaced and jittered
      digitisedNodes(40, 1), digitisedNodes(90, 2, 0.4), digitisedNodes(150, 3, 0.1)};
  for (size_t c = 0; c < curves.size(); c++) {
    SplineRec *rec = fitNodes(curves[c]);
    ASSERT_NE(rec, nullptr);
    double lo, hi, prev = INFINITY;
    splineParamRange(rec, &lo, &hi);
    for (long N : {4L, 6L, (long)rec->count / 3 + 4, (long)rec->count - 1}) {
      double dev = -1;
      SplineRec *fit = reduceSpline(rec, 4, N, &dev);
      ASSERT_NE(fit, nullptr) << c << " " << N;
      EXPECT_EQ(fit->count, N);
      EXPECT_DOUBLE_EQ(knotsOf(fit)[3], lo);
      EXPECT_DOUBLE_EQ(knotsOf(fit)[N + 1], hi);
      double worst = 0;
      for (int s = 0; s <= 500; s++) {
        double u = lo + (hi - lo) * s / 500;
        worst = fmax(worst, distDPt(refEval(rec, u), refEval(fit, u)));
      }
      EXPECT_LE(worst, dev + 1e-9) << c << " " << N;
      EXPECT_LE(dev, prev * 1.5 + 1e-9) << c << " " << N;  // more control points do not fit worse
      prev = dev;
      disposeSpline(fit);
    }
    disposeSpline(rec);
  }
}

TEST_F(SplineFitTest, ReduceSplineUnderMemoryFailure) {
  SplineRec *rec = fitNodes(wavyNodes(9));
  ASSERT_NE(rec, nullptr);
  long live = tbMemLiveBlocks();
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    const long nth = sweep.n();
    double dev;
    SplineRec *fit = sweep.run([&] { return reduceSpline(rec, 4, 5, &dev); });
    bool fired = sweep.fired();
    if (!fired) {
      ASSERT_NE(fit, nullptr);
      disposeSpline(fit);
      return;
    }
    EXPECT_EQ(fit, nullptr) << nth;
    EXPECT_EQ(gMemFailed, 1) << nth;
    gMemFailed = 0;
    disposeSpline(fit);
    EXPECT_EQ(tbMemLiveBlocks(), live) << nth;
  });
  disposeSpline(rec);
}

TEST_F(SplineFitTest, CompatibilityAndDifference) {
  SplineRec *a = fitNodes(wavyNodes(5)), *b = fitNodes({{0, 5}, {30, 0}, {55, 9}, {90, 2}});
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  SplineRec *self = splineDifference(a, a);
  ASSERT_NE(self, nullptr);
  for (long i = 0; i <= self->count; i++) EXPECT_TRUE(equalDPt(ctrlPtsOf(self)[i], makeDPt(0, 0)));
  disposeSpline(self);
  // Compatible splines share knots and count, and keep their curves.
  SplineRec ca, cb;
  initSpline(&ca, 0);
  initSpline(&cb, 0);
  ASSERT_TRUE(copySpline(a, &ca));
  ASSERT_TRUE(copySpline(b, &cb));
  EXPECT_TRUE(makeSplinesCompatible(&ca, &cb));
  ASSERT_EQ(ca.count, cb.count);
  for (long i = 0; i <= ca.count + 4; i++) EXPECT_NEAR(knotsOf(&ca)[i], knotsOf(&cb)[i], 1e-12);
  double lo, hi, blo, bhi;
  splineParamRange(a, &lo, &hi);
  splineParamRange(b, &blo, &bhi);
  for (int s = 0; s <= 40; s++) {
    double f = s / 40.0;
    EXPECT_LT(distDPt(refEval(&ca, lo + f * (hi - lo)), refEval(a, lo + f * (hi - lo))), 1e-9);
    EXPECT_LT(distDPt(refEval(&cb, lo + f * (hi - lo)), refEval(b, blo + f * (bhi - blo))), 1e-9);
  }
  freeSplineArrays(&ca);
  freeSplineArrays(&cb);
  // Ranges 0.0002 apart at one end are refused.
  double *kb = (double *)*b->knots;
  rescaleKnots(kb, 4, b->count + 5, lo, hi + 0.0002);
  EXPECT_EQ(splineDifference(a, b), nullptr);
  EXPECT_EQ(lastMessage(), "Splines are incompatible");
  disposeSpline(a);
  disposeSpline(b);
}

TEST_F(SplineFitTest, Measures) {
  SplineRec *rec = fitNodes(wavyNodes(7));
  ASSERT_NE(rec, nullptr);
  double *g = grevilleParams(rec), lo, hi;
  ASSERT_NE(g, nullptr);
  splineParamRange(rec, &lo, &hi);
  EXPECT_DOUBLE_EQ(g[0], lo);
  EXPECT_DOUBLE_EQ(g[rec->count], hi);
  for (long i = 1; i <= rec->count; i++) EXPECT_GE(g[i], g[i - 1]);
  DisposePtr((Ptr)g);
  EXPECT_EQ(grevilleParams(nullptr), nullptr);
  double len = 0;
  for (long i = 1; i <= rec->count; i++) len += distDPt(ctrlPtsOf(rec)[i - 1], ctrlPtsOf(rec)[i]);
  EXPECT_DOUBLE_EQ(ctrlPolygonLength(rec), len);
  disposeSpline(rec);
}

}  // namespace
