// B-spline core: intervals, evaluation against an independent evaluator, Taylor form,
// polylines, interpolation and Oslo refinement.
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "geometry/bspline.h"
#include "geometry/lines.h"
#include "geometry/tolerances.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "splinetest.h"

namespace {

class BSplineTest : public LeakCheckTest {};

TEST_F(BSplineTest, FindIntervalInsideAtEndsAndClampedOutside) {
  const double t[] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};  // n = 5
  struct {
    double u;
    int ok;
    long i;
  } cases[] = {{0, 1, 3},      {0.5, 1, 3},  {1, 1, 4},   {2.99, 1, 5}, {3, 1, 5},
               {3.00009, 1, 5}, {2.99991, 1, 5}, {3.5, 0, 5}, {-0.1, 0, 3}, {NAN, 0, 3}};
  for (const auto &c : cases) {
    long i = -1;
    EXPECT_EQ(findInterval(4, 5, c.u, t, &i), c.ok) << c.u;
    EXPECT_EQ(i, c.i) << c.u;
  }
  // Out-of-domain calls in a loop are reported once at most, never per call.
  long before = alertLogCount();
  for (int j = 0; j < 50; j++) {
    long i;
    findInterval(4, 5, 10.0 + j, t, &i);
  }
  EXPECT_LE(alertLogCount() - before, 1);
  // A clamped parameter evaluates the end of the curve, not an extrapolated span.
  SplineRec *rec = fitNodes(wavyNodes(6));
  ASSERT_NE(rec, nullptr);
  DPoint past, end;
  evalSplinePt(4, rec->count, ctrlPtsOf(rec), knotsOf(rec), knotsOf(rec)[rec->count + 1] + 5, &past);
  end = ctrlPtsOf(rec)[rec->count];
  EXPECT_NEAR(past.x, end.x, 1e-9);
  EXPECT_NEAR(past.y, end.y, 1e-9);
  disposeSpline(rec);
}

TEST_F(BSplineTest, EvaluationAgreesWithIndependentDeBoorAndDerivatives) {
  SplineRec *rec = fitNodes(wavyNodes(9));
  ASSERT_NE(rec, nullptr);
  long n = rec->count;
  const double *t = knotsOf(rec);
  const DPoint *c = ctrlPtsOf(rec);
  DPoint *coeffs = splineCoeffBlock(4, n, c, t);
  ASSERT_NE(coeffs, nullptr);
  for (int s = 0; s <= 200; s++) {
    double u = t[3] + (t[n + 1] - t[3]) * s / 200.0;
    DPoint ref = refEval(rec, u), p, q, d1, d1s, d2;
    evalSplinePt(4, n, c, t, u, &p);
    evalSpanPt(4, n, t, coeffs, u, &q);
    EXPECT_LT(distDPt(p, ref), 1e-9) << u;
    EXPECT_LT(distDPt(q, ref), 1e-9) << u;
    // Derivatives against central differences of the reference.
    double h = 1e-5;
    double ua = fmax(t[3], u - h), ub = fmin(t[n + 1], u + h);
    DPoint ra = refEval(rec, ua), rb = refEval(rec, ub);
    DPoint fd = makeDPt((rb.x - ra.x) / (ub - ua), (rb.y - ra.y) / (ub - ua));
    ASSERT_TRUE(evalSplineDeriv(4, n, c, t, u, 1, &d1));
    evalSpanDeriv(4, n, t, coeffs, u, &d1s);
    EXPECT_LT(distDPt(d1, fd), 1e-3 * (1 + hypot(fd.x, fd.y))) << u;
    EXPECT_LT(distDPt(d1, d1s), 1e-7) << u;
    ASSERT_TRUE(evalSplineDeriv(4, n, c, t, u, 2, &d2));
    long i;
    findInterval(4, n, u, t, &i);
    const DPoint *a = &coeffs[4 * (i - 3)];
    double hh = u - t[i];
    EXPECT_NEAR(d2.x, 2 * a[2].x + 6 * a[3].x * hh, 1e-6);
  }
  DisposePtr((Ptr)coeffs);
  disposeSpline(rec);
}

// Random B-splines for the differential checks: control points over several scales and knot
// vectors with repeated (empty) intervals, clamped or not.
struct RandomSpline {
  int k;
  long n;
  std::vector<DPoint> ctrl;
  std::vector<double> knots;
};

RandomSpline randomSpline(std::mt19937 &rng, int k) {
  std::uniform_real_distribution<double> unit(0, 1);
  RandomSpline r;
  r.k = k;
  r.n = k - 1 + (long)(rng() % 12);
  double scale = pow(10.0, (double)(rng() % 7) - 2);
  for (long j = 0; j <= r.n; j++)
    r.ctrl.push_back(makeDPt(scale * (unit(rng) - 0.5), scale * (unit(rng) - 0.5)));
  double u = unit(rng) * 5 - 2;
  for (long j = 0; j <= r.n + k; j++) {
    bool clamped = (rng() % 2) == 0 && (j < k || j > r.n);
    if (j > 0 && !clamped && rng() % 4 != 0) u += unit(rng) * (rng() % 3 == 0 ? 1e-6 : 2);
    r.knots.push_back(u);
  }
  return r;
}

bool sameBits(DPoint a, DPoint b) { return memcmp(&a, &b, sizeof a) == 0; }

// The cubic Taylor form divides each de Boor ratio out once for all derivatives; it must give
// what reducing each derivative on its own gives (differencing, de Boor at the interval's
// start, times 1/d!), to the last bit, empty intervals (NaN ratios) included.
TEST_F(BSplineTest, TaylorCoefficientsEqualThePerDerivativeReductionToTheBit) {
  std::mt19937 rng(9301);
  long compared = 0;
  for (int trial = 0; trial < 3000; trial++) {
    int k = trial % 10 == 0 ? 3 + trial / 10 % 3 : 4;  // mostly cubic; the general path too
    RandomSpline r = randomSpline(rng, k);
    for (long i = k - 1; i <= r.n; i++) {
      std::vector<DPoint> g(k), a(k);
      for (int j = 0; j < k; j++) g[j] = r.ctrl[i - j];
      ASSERT_EQ(taylorCoeffsAt(k, r.knots.data(), i, g.data(), a.data()), 1);
      for (int d = 0; d < k; d++) {
        std::vector<DPoint> w(g);
        diffCtrlPts(k, r.knots.data(), i, w.data(), d);
        deBoorPoint(k - d, r.knots.data(), r.knots[i], i, w.data());
        double f = 1.0 / (double)factorialInt(d);
        DPoint want = makeDPt(w[0].x * f, w[0].y * f);
        ASSERT_TRUE(sameBits(a[d], want))
            << "trial " << trial << " k " << k << " interval " << i << " d " << d << ": "
            << a[d].x << "," << a[d].y << " against " << want.x << "," << want.y;
        compared++;
      }
    }
    if (k != 4) continue;
    // The block made from the knot ratios worked out beforehand (shared by curves on the same
    // knots) is the block made from the knots, to the bit.
    std::vector<CubicSpanRatios> ratios((size_t)r.n - 2);
    std::vector<DPoint> want(4 * ((size_t)r.n - 2)), got(want.size());
    cubicSplineRatios(r.n, r.knots.data(), ratios.data());
    ASSERT_EQ(fillSplineCoeffs(4, r.n, r.ctrl.data(), r.knots.data(), want.data()), 1);
    fillCubicCoeffsWith(r.n, r.ctrl.data(), ratios.data(), got.data());
    ASSERT_EQ(memcmp(want.data(), got.data(), want.size() * sizeof(DPoint)), 0) << trial;
  }
  EXPECT_GT(compared, 50000);
}

// The span walk's evaluation skips the interval search only where the search would find the
// hinted interval; everywhere else (wrong hint, knots out of order, the band at the domain's
// end, outside the domain, NaN) it gives the searching evaluation's point, to the bit.
TEST_F(BSplineTest, HintedSpanEvaluationEqualsTheSearchingOneToTheBit) {
  const double unsortedKnots[] = {0, 0, 0, 0, 2, 1, 3, 3, 3, 3};
  EXPECT_EQ(knotsSorted(4, 5, unsortedKnots), 0);
  const double nanKnots[] = {0, 0, 0, 0, 1, NAN, 3, 3, 3, 3};
  EXPECT_EQ(knotsSorted(4, 5, nanKnots), 0);
  const double flatKnots[] = {0, 0, 0, 0, 1, 1, 3, 3, 3, 3};
  EXPECT_EQ(knotsSorted(4, 5, flatKnots), 1);

  std::mt19937 rng(9302);
  std::uniform_real_distribution<double> unit(0, 1);
  long skipped = 0;
  for (int trial = 0; trial < 1500; trial++) {
    RandomSpline r = randomSpline(rng, 4);
    if (trial % 5 == 0 && r.n > 4) std::swap(r.knots[4], r.knots[r.n]);  // out of order
    const double *t = r.knots.data();
    std::vector<DPoint> coeffs(4 * (r.n - 2));
    for (long i = 3; i <= r.n; i++)
      ASSERT_EQ(spanTaylorCoeffs(4, r.n, r.ctrl.data(), t, i, &coeffs[4 * (i - 3)]), 1);
    int sorted = knotsSorted(4, r.n, t);
    double lo = t[3], hi = t[r.n + 1];
    std::vector<double> us = {lo, hi, hi - 0.5 * kGeomTol, hi - 2 * kGeomTol, hi + 1, lo - 1,
                              NAN};
    for (long j = 3; j <= r.n + 1; j++) {
      us.push_back(t[j]);
      us.push_back(nextafter(t[j], -INFINITY));
      us.push_back(nextafter(t[j], INFINITY));
    }
    for (int q = 0; q < 20; q++) us.push_back(lo + (hi - lo) * unit(rng));
    for (double u : us) {
      long found;
      findInterval(4, r.n, u, t, &found);
      for (long hint : {found, found - 1, found + 1, 3L, r.n, 0L, r.n + 1}) {
        DPoint want, got;
        evalSpanPt(4, r.n, t, coeffs.data(), u, &want);
        evalSpanPtIn(4, r.n, t, coeffs.data(), u, hint, sorted, &got);
        ASSERT_TRUE(sameBits(got, want)) << "trial " << trial << " u " << u << " hint " << hint;
        if (sorted && hint == found) skipped++;
      }
    }
  }
  EXPECT_GT(skipped, 10000);
}

TEST_F(BSplineTest, InterpolationReproducesItsNodesUnderBothEndConditions) {
  for (int bessel = 0; bessel <= 1; bessel++) {
    gSplineBesselEnds = bessel;
    for (int nNodes : {2, 3, 4, 5, 12, 40}) {
      std::vector<DPoint> nodes = wavyNodes(nNodes);
      SplineRec *rec = fitNodes(nodes);
      ASSERT_NE(rec, nullptr);
      long n = rec->count;
      const double *t = knotsOf(rec);
      for (int j = 0; j <= 3; j++) EXPECT_EQ(t[j], 0);
      for (long j = n + 1; j <= n + 4; j++) EXPECT_EQ(t[j], t[n + 1]);
      for (int j = 0; j < nNodes; j++) {
        DPoint p;
        evalSplinePt(4, n, ctrlPtsOf(rec), t, t[j + 3], &p);
        EXPECT_LT(distDPt(p, nodes[j]), 1e-9) << nNodes << " node " << j;
      }
      EXPECT_TRUE(equalDPt(ctrlPtsOf(rec)[0], nodes[0]));
      EXPECT_TRUE(equalDPt(ctrlPtsOf(rec)[n], nodes.back()));
      if (!bessel) {  // plain ends double the end control points
        EXPECT_TRUE(equalDPt(ctrlPtsOf(rec)[1], nodes[0]));
        EXPECT_TRUE(equalDPt(ctrlPtsOf(rec)[n - 1], nodes.back()));
      }
      disposeSpline(rec);
    }
  }
  gSplineBesselEnds = 0;
}

TEST_F(BSplineTest, SingularSystemFailsAndLeavesTheControlPointsAlone) {
  // Diagonal 0.00005 in the first row: below the pivot tolerance whichever row leads.
  double a[] = {0, 0.00001}, b[] = {0.00005, 0.00002}, c[] = {0.00001, 0};
  DPoint r[] = {{1, 1}, {2, 2}}, x[2];
  EXPECT_EQ(solveTridiagonal(2, a, b, c, r, x), 0);
  // A well-posed system with a row exchange solves exactly.
  double a2[] = {0, 2, 1}, b2[] = {1, 1, 3}, c2[] = {0.5, 1, 0};
  DPoint r2[] = {{2, 0}, {5, 1}, {7, 2}}, x2[3];
  ASSERT_EQ(solveTridiagonal(3, a2, b2, c2, r2, x2), 1);
  // x solves [1 .5 0; 2 1 1; 0 1 3] x = r
  EXPECT_NEAR(x2[0].x + 0.5 * x2[1].x, 2, 1e-12);
  EXPECT_NEAR(2 * x2[0].x + x2[1].x + x2[2].x, 5, 1e-12);
  EXPECT_NEAR(x2[1].x + 3 * x2[2].x, 7, 1e-12);
}

TEST_F(BSplineTest, UniformPolylineOfResolutionOneIsTheNodes) {
  std::vector<DPoint> nodes = wavyNodes(8);
  SplineRec *rec = fitNodes(nodes);
  ASSERT_NE(rec, nullptr);
  std::vector<DPoint> out(nodes.size());
  ASSERT_TRUE(evalSplineUniform(4, rec->count, ctrlPtsOf(rec), knotsOf(rec), 1, out.data()));
  for (size_t j = 0; j < nodes.size(); j++) EXPECT_LT(distDPt(out[j], nodes[j]), 1e-9);
  // With r = 7 every point lies on the curve at its uniform parameter.
  std::vector<DPoint> dense((size_t)(rec->count - 2) * 7 + 1);
  ASSERT_TRUE(evalSplineUniform(4, rec->count, ctrlPtsOf(rec), knotsOf(rec), 7, dense.data()));
  const double *t = knotsOf(rec);
  for (long i = 3; i <= rec->count; i++)
    for (int j = 0; j < 7; j++) {
      double u = t[i] + (t[i + 1] - t[i]) * j / 7.0;
      EXPECT_LT(distDPt(dense[(size_t)(i - 3) * 7 + j], refEval(rec, u)), 1e-8);
    }
  disposeSpline(rec);
}

TEST_F(BSplineTest, AdaptivePolylineMeetsItsBoundsAndGrowsItsBlock) {
  SplineRec *rec = fitNodes(wavyNodes(10));
  ASSERT_NE(rec, nullptr);
  Handle h = NewHandle(2 * sizeof(DPoint));  // far too small: must double
  long count = 0;
  ASSERT_NE(flattenSpline(4, rec->count, ctrlPtsOf(rec), knotsOf(rec), 7, h, 2, &count, 1.5, 0.5),
            nullptr);
  const DPoint *p = (const DPoint *)*h;
  EXPECT_TRUE(equalDPt(p[0], ctrlPtsOf(rec)[0]));
  EXPECT_TRUE(equalDPt(p[count - 1], ctrlPtsOf(rec)[rec->count]));
  // Every node is a polyline point (spans end exactly at them) and every point is on the curve.
  for (long j = 0; j < rec->count - 1; j++) {
    bool found = false;
    for (long q = 0; q < count && !found; q++) found = distDPt(p[q], nodesOf(rec)[j]) < 1e-9;
    EXPECT_TRUE(found) << j;
  }
  DisposeHandle(h);
  // Nodes closer than sqrt(1.5) give the nodes only.
  std::vector<DPoint> close;
  for (int j = 0; j < 6; j++) close.push_back(makeDPt(j * 1.0, 0.2 * (j % 2)));
  SplineRec *small = fitNodes(close);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(splinePtCount(small), 6);
  disposeSpline(small);
  disposeSpline(rec);
}

// The adaptive polyline into a caller's block: the points of the handle form to the bit,
// whether they fit the block, outgrow it once or many times; a growth that fails ends with
// nil and count 0, and the block grown until then is the caller's to free.
TEST_F(BSplineTest, AdaptivePolylineIntoACallersBlockIsTheHandleFormsToTheBit) {
  SplineRec *rec = fitNodes(wavyNodes(80, 30.0));
  ASSERT_NE(rec, nullptr);
  const DPoint *ctrl = ctrlPtsOf(rec);
  const double *knots = knotsOf(rec);
  Handle h = NewHandle(sizeof(DPoint));
  long want = 0;
  ASSERT_NE(flattenSpline(4, rec->count, ctrl, knots, 7, h, 1, &want, 1.5, 0.5), nullptr);
  ASSERT_GT(want, 300);
  DPoint *coeffs = splineCoeffBlock(4, rec->count, ctrl, knots);
  ASSERT_NE(coeffs, nullptr);
  for (long capacity : {0L, 1L, 3L, 256L, want - 1, want, 4 * want}) {
    SCOPED_TRACE(capacity);
    std::vector<DPoint> buf((size_t)(capacity > 0 ? capacity : 1));
    DPoint *grown = nullptr;
    long count = -1;
    std::vector<DPoint> starts((size_t)rec->count - 3);
    const DPoint *got = flattenSplineCoeffsInto(4, rec->count, ctrl, knots, 1, coeffs,
                                                buf.data(), capacity, &grown, &count, 1.5, 0.5,
                                                starts.data());
    ASSERT_EQ(count, want);
    EXPECT_EQ(grown == nullptr, capacity >= want);
    EXPECT_EQ(got, grown != nullptr ? grown : buf.data());
    EXPECT_EQ(memcmp(got, *h, (size_t)want * sizeof(DPoint)), 0);
    // The spans' starts are the hinted evaluations at their knots, to the bit.
    for (long s = 0; s < rec->count - 3; s++) {
      DPoint at;
      evalSpanPtIn(4, rec->count, knots, coeffs, knots[s + 4], s + 4, 1, &at);
      EXPECT_EQ(memcmp(&starts[(size_t)s], &at, sizeof at), 0) << s;
    }
    DisposePtr((Ptr)grown);
  }
  for (int nth = 1; nth <= 3; nth++) {
    SCOPED_TRACE(nth);
    DPoint buf[4];
    DPoint *grown = nullptr;
    long count = -1;
    tbMemFailAfter(nth, 0);
    EXPECT_EQ(flattenSplineCoeffsInto(4, rec->count, ctrl, knots, 1, coeffs, buf, 4, &grown,
                                      &count, 1.5, 0.5, nullptr),
              nullptr);
    tbMemFailAfter(0, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(grown != nullptr, nth > 1);  // the blocks grown before the failing one
    DisposePtr((Ptr)grown);
  }
  EXPECT_EQ(gMemFailed, 1);
  gMemFailed = 0;
  DisposePtr((Ptr)coeffs);
  DisposeHandle(h);
  disposeSpline(rec);
}

// A span whose S bend is symmetric about its middle has its midpoint exactly on the chord; the
// polyline must still follow the bend instead of taking the chord.
TEST_F(BSplineTest, AdaptivePolylineFollowsAnSBendSymmetricAboutItsMiddle) {
  struct { DPoint c1, c2, end; } bends[] = {
      {{10, 10}, {20, -10}, {30, 0}},  // wide S, 2.8 units off the chord at the quarter points
      {{10, 3}, {20, -3}, {30, 0}},    // shallow S
      {{10, 10}, {-10, 20}, {0, 30}},  // S along y
  };
  for (auto &bend : bends) {
    DPoint end = bend.end;
    DPoint ctrl[4] = {makeDPt(0, 0), bend.c1, bend.c2, end};
    double knots[8] = {0, 0, 0, 0, 6, 6, 6, 6};
    Handle h = NewHandle(4 * sizeof(DPoint));
    long count = 0;
    ASSERT_NE(flattenSpline(4, 3, ctrl, knots, 7, h, 4, &count, 1.5, 0.5), nullptr);
    const DPoint *p = (const DPoint *)*h;
    ASSERT_GE(count, 2);
    EXPECT_TRUE(equalDPt(p[count - 1], end));
    double worst = 0;
    for (int s = 0; s <= 400; s++) {
      DPoint q;
      evalSplinePt(4, 3, ctrl, knots, 6.0 * s / 400.0, &q);
      double best = 1e300;
      for (long j = 0; j + 1 < count; j++) best = fmin(best, distSqPtToSegment(q, p[j], p[j + 1]));
      worst = fmax(worst, sqrt(best));
    }
    EXPECT_LT(worst, 0.5) << bend.c1.x << "," << bend.c1.y << ": " << count << " points";
    DisposeHandle(h);
  }
}

TEST_F(BSplineTest, OsloRefinementLeavesTheCurveUnchanged) {
  SplineRec *rec = fitNodes(wavyNodes(7));
  ASSERT_NE(rec, nullptr);
  long n = rec->count;
  const double *t = knotsOf(rec);
  // Insert three knots: one mid-span, one twice in another span.
  double u1 = (t[4] + t[5]) / 2, u2 = t[6] + 0.3 * (t[7] - t[6]);
  std::vector<double> k1(n + 6), k2(n + 8);
  long i1, i2;
  findInterval(4, n, u1, t, &i1);
  insertKnotRun(4, n, t, u1, i1, 1, k1.data());
  findInterval(4, n + 1, u2, k1.data(), &i2);
  insertKnotRun(4, n + 1, k1.data(), u2, i2, 2, k2.data());
  std::vector<DPoint> c2(n + 4);
  ASSERT_TRUE(osloRefine(4, n, ctrlPtsOf(rec), t, 3, k2.data(), c2.data()));
  for (int s = 0; s <= 300; s++) {
    double u = t[3] + (t[n + 1] - t[3]) * s / 300.0;
    DPoint p, q;
    evalSplinePt(4, n, ctrlPtsOf(rec), t, u, &p);
    evalSplinePt(4, n + 3, c2.data(), k2.data(), u, &q);
    EXPECT_LT(distDPt(p, q), 1e-9) << u;
  }
  disposeSpline(rec);
}

TEST_F(BSplineTest, WorkingBlockFailuresEndWithZero) {
  SplineRec *rec = fitNodes(wavyNodes(5));
  ASSERT_NE(rec, nullptr);
  DPoint v, a[4], want[4];
  /* The cubic span routines work on the stack: memory running out does not fail them. */
  ASSERT_EQ(spanTaylorCoeffs(4, rec->count, ctrlPtsOf(rec), knotsOf(rec), 3, want), 1);
  tbMemFailAfter(1, 1);
  EXPECT_EQ(evalSplineDeriv(4, rec->count, ctrlPtsOf(rec), knotsOf(rec), 1.0, 1, &v), 1);
  EXPECT_EQ(spanTaylorCoeffs(4, rec->count, ctrlPtsOf(rec), knotsOf(rec), 3, a), 1);
  tbMemFailAfter(0, 0);
  for (int d = 0; d < 4; d++) EXPECT_TRUE(equalDPt(a[d], want[d])) << d;
  std::vector<DPoint> ctrl(ctrlPtsOf(rec), ctrlPtsOf(rec) + rec->count + 1);
  for (int nth = 1; nth <= 2; nth++) {
    tbMemFailAfter(nth, 0);
    std::vector<DPoint> out(ctrl);
    out[2] = makeDPt(999, 999);
    EXPECT_EQ(interpolateCtrlPts(rec->count, nodesOf(rec), knotsOf(rec), out.data()), 0);
    EXPECT_EQ(out[2].x, 999);  // untouched on failure
  }
  tbMemFailAfter(0, 0);
  EXPECT_EQ(gMemFailed, 1);
  disposeSpline(rec);
}

}  // namespace
