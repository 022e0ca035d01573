// Spline geometry: polyline questions, crossings against dense sampling, splitting, point
// inversion and knot removal within its bound.
#include <math.h>

#include <vector>

#include "geometry/bspline.h"
#include "geometry/edge.h"
#include "geometry/intersect.h"
#include "geometry/knotremoval.h"
#include "geometry/lines.h"
#include "geometry/ptinversion.h"
#include "geometry/splinegeom.h"
#include "geometry/splinesplit.h"
#include "geometry/tolerances.h"
#include "splinetest.h"

namespace {

class SplineGeomTest : public LeakCheckTest {};

// Crossings of the curve with the line by dense sampling of the reference evaluator.
std::vector<DPoint> sampledLineCrossings(const SplineRec *r, double a, double b, double c) {
  std::vector<DPoint> out;
  const double *t = knotsOf(r);
  const int kSamples = 20000;
  DPoint prev = refEval(r, t[3]);
  for (int s = 1; s <= kSamples; s++) {
    DPoint p = refEval(r, t[3] + (t[r->count + 1] - t[3]) * s / kSamples);
    double v0 = a * prev.x + b * prev.y + c, v1 = a * p.x + b * p.y + c;
    if ((v0 < 0) != (v1 < 0)) out.push_back(makeDPt((prev.x + p.x) / 2, (prev.y + p.y) / 2));
    prev = p;
  }
  return out;
}

double nearestOf(const std::vector<DPoint> &set, DPoint p) {
  double best = INFINITY;
  for (DPoint q : set) best = fmin(best, distDPt(p, q));
  return best;
}

TEST_F(SplineGeomTest, LineCrossingsAgreeWithDenseSampling) {
  SplineRec *rec = fitNodes(wavyNodes(12));
  ASSERT_NE(rec, nullptr);
  // Horizontal lines across the wave, and a slanted one.
  struct { double a, b, c; } lines[] = {{0, 1, -5}, {0, 1, 0}, {0, 1, 12}, {0.2, 0.98, -10}};
  for (const auto &L : lines) {
    double len = hypot(L.a, L.b);
    std::vector<DPoint> want = sampledLineCrossings(rec, L.a / len, L.b / len, L.c / len);
    DPoint got[64];
    long n = 0;
    int any = splineLineHits(rec, L.a / len, L.b / len, L.c / len, got, 64, &n);
    EXPECT_EQ(any, want.empty() ? 0 : 1);
    EXPECT_EQ((size_t)n, want.size()) << L.c;
    for (long j = 0; j < n; j++) EXPECT_LT(nearestOf(want, got[j]), 0.5) << L.c;
    // The first crossing from either end is the sampled one nearest that end.
    if (!want.empty()) {
      DPoint first, last;
      ASSERT_EQ(splineLineHit(rec, L.a / len, L.b / len, L.c / len, 1, &first), 1);
      ASSERT_EQ(splineLineHit(rec, L.a / len, L.b / len, L.c / len, 0, &last), 1);
      EXPECT_LT(distDPt(first, want.front()), 0.5);
      EXPECT_LT(distDPt(last, want.back()), 0.5);
    }
    // A small capacity is never overrun.
    DPoint two[2];
    long k = 0;
    splineLineHits(rec, L.a / len, L.b / len, L.c / len, two, 2, &k);
    EXPECT_LE(k, 2);
  }
  disposeSpline(rec);
}

TEST_F(SplineGeomTest, SegmentRayAndSplineSplineCrossingsAgreeWithSampling) {
  SplineRec *rec = fitNodes(wavyNodes(10));
  ASSERT_NE(rec, nullptr);
  const double *t = knotsOf(rec);
  DPoint mid = refEval(rec, (t[3] + t[rec->count + 1]) / 2);
  // A vertical segment through a curve point, and the ray from above through it.
  DPoint p = makeDPt(mid.x, mid.y + 60), q = makeDPt(mid.x, mid.y - 60), hit;
  ASSERT_EQ(splineSegmentHit(rec, p, q, 0, 1, &hit), 1);
  std::vector<DPoint> want = sampledLineCrossings(rec, 1, 0, -mid.x);
  EXPECT_LT(nearestOf(want, hit), 0.5);
  ASSERT_EQ(splineSegmentHit(rec, p, makeDPt(mid.x, mid.y + 59), 1, 1, &hit), 1);
  EXPECT_LT(nearestOf(want, hit), 0.5);
  EXPECT_EQ(splineSegmentHit(rec, p, makeDPt(mid.x, mid.y + 61), 1, 1, &hit), 0);  // away
  // Ray hits: only those ahead of the origin, nearest first.
  double a, b, c;
  ASSERT_TRUE(normLineFromPts(makeDPt(-10, 1), makeDPt(0, 1), &a, &b, &c));  // runs to +x
  DPoint origin = makeDPt(mid.x, 1), rays[32];
  long n = 0;
  EXPECT_EQ(splineRayHits(rec, origin, a, b, c, rays, 32, &n), 1);
  std::vector<DPoint> all = sampledLineCrossings(rec, a, b, c);
  long ahead = 0;
  for (DPoint h : all) ahead += h.x >= origin.x;
  EXPECT_EQ(n, ahead);
  for (long j = 1; j < n; j++) EXPECT_GE(rays[j].x, rays[j - 1].x);
  // Two splines: the wave against a steep wave across it.
  std::vector<DPoint> other;
  for (int j = 0; j < 8; j++) other.push_back(makeDPt(40 + 25 * j, (j % 2 ? 40 : -40)));
  SplineRec *rec2 = fitNodes(other);
  ASSERT_NE(rec2, nullptr);
  DPoint got[100];
  long k = 0;
  EXPECT_EQ(splineSplineHits(rec, rec2, got, 100, &k), 1);
  // Sample both curves densely; a crossing lies within 0.5 of both.
  std::vector<DPoint> sa, sb;
  for (int s = 0; s <= 3000; s++) {
    sa.push_back(refEval(rec, t[3] + (t[rec->count + 1] - t[3]) * s / 3000.0));
    const double *t2 = knotsOf(rec2);
    sb.push_back(refEval(rec2, t2[3] + (t2[rec2->count + 1] - t2[3]) * s / 3000.0));
  }
  long sampled = 0;
  for (size_t s = 1; s < sa.size(); s++)
    for (size_t r = 1; r < sb.size(); r += 1) {
      double x, y;
      if (distSqDPt(sa[s], sb[r]) > 100) continue;  // cheap pre-filter
      if (intsctSegSeg(sa[s - 1], sa[s], sb[r - 1], sb[r], &x, &y)) sampled++;
    }
  EXPECT_GT(k, 0);
  EXPECT_EQ(k, sampled);
  for (long j = 0; j < k; j++) {
    EXPECT_LT(refDistToCurve(rec, got[j]), 0.5);
    EXPECT_LT(refDistToCurve(rec2, got[j]), 0.5);
  }
  disposeSpline(rec2);
  disposeSpline(rec);
}

// A hit tree keeps the halves of one spline for many rays (the samples along an offset): each
// answer is the one-off search's, in any order of questions and after the halves were kept.
TEST_F(SplineGeomTest, AHitTreeAnswersEachRayAsTheOneOffSearchDoes) {
  SplineRec *rec = fitNodes(wavyNodes(300));
  ASSERT_NE(rec, nullptr);
  SplineHitTree *tree = newSplineHitTree(rec);
  ASSERT_NE(tree, nullptr);
  const double *t = knotsOf(rec);
  long asked = 0, crossed = 0;
  for (int round = 0; round < 2; round++)
    for (int k = 0; k < 60; k++) {
      // Origins along the curve, from the far end in the second round, rays at many angles.
      int i = round == 0 ? k : 59 - k;
      DPoint o = refEval(rec, t[3] + (t[rec->count + 1] - t[3]) * (i + 0.5) / 60.0);
      o.y += 7.0 * sin(1.7 * i);
      double angle = 0.37 * i + round;
      double a = -sin(angle), b = cos(angle), c = -(a * o.x + b * o.y);
      DPoint want[16], got[16];
      long nWant = 0, nGot = 0;
      EXPECT_EQ(splineRayHits(rec, o, a, b, c, want, 16, &nWant), 1);
      EXPECT_EQ(splineTreeRayHits(tree, o, a, b, c, got, 16, &nGot), 1);
      ASSERT_EQ(nGot, nWant) << round << " " << i;
      for (long j = 0; j < nGot; j++) {
        EXPECT_EQ(got[j].x, want[j].x) << round << " " << i << " " << j;
        EXPECT_EQ(got[j].y, want[j].y) << round << " " << i << " " << j;
      }
      asked++;
      if (nGot > 0) crossed++;
    }
  EXPECT_GT(crossed, asked / 2);  // the rays do meet the curve
  disposeSplineHitTree(tree);
  disposeSpline(rec);
}

TEST_F(SplineGeomTest, PolylineQuestionsAndTheirMessages) {
  VertexRec *v = makeRing({{0, 0}, {10, 0}});
  ASSERT_NE(v, nullptr);
  giveEdgeSpline(v->outEdge, 11);  // straight polyline, points 1 apart
  EdgeRec *e = v->outEdge;
  long idx = -1;
  EXPECT_EQ(nearPolylineSegment(makeDPt(3.5, 0.9), e, 1.0, &idx), 1);
  EXPECT_EQ(idx, 3);
  EXPECT_EQ(nearPolylineSegment(makeDPt(3.5, 1.0), e, 1.0, &idx), 0);  // strict
  double x, y, param;
  projectPtOnPolyline(makeDPt(20, 3), e->spline, &x, &y, &param);
  EXPECT_NEAR(param, 9.9999, 1e-12);
  projectPtOnPolyline(makeDPt(4.25, -2), e->spline, &x, &y, &param);
  EXPECT_NEAR(param, 4.25, 1e-12);
  EXPECT_NEAR(x, 4.25, 1e-12);
  alertLogClear();
  EXPECT_EQ(splineLineIntsct(e, 10, 1, 0, -5, &x, &y), 0);
  AlertLogRec log;
  ASSERT_TRUE(alertLogGet(0, &log));
  EXPECT_EQ(std::string((const char *)log.text + 1, log.text[0]),
            "splineLineIntsct: invalid whichseg ");
  ASSERT_EQ(splineLineIntsct(e, 5, 1, 0, -5.5, &x, &y), 1);
  EXPECT_NEAR(x, 5.5, 1e-12);
  // Touching the line at point 4 (value 0 counts) reports the segment that ends there.
  EXPECT_EQ(findLineCrossSegment(e, 1, 0, -4, 1, &idx), 1);
  EXPECT_EQ(idx, 3);
  EXPECT_EQ(findLineCrossSegment(e, 1, 0, -4, 0, &idx), 1);
  EXPECT_EQ(idx, 4);
  EXPECT_EQ(findLineCrossSegment(e, 0, 1, -1, 1, &idx), 0);  // every point on one side
  ASSERT_EQ(splinePerpLineAt(makeDPt(2, 3), e, &x, &y, &param, 1), 1);
  EXPECT_NEAR(fabs(x), 1, 1e-12);  // perpendicular to the x axis: a vertical line
  disposeBound(v);
}

TEST_F(SplineGeomTest, SplitPiecesMeetAndKeepTheCurve) {
  SplineRec *rec = fitNodes(wavyNodes(8));
  ASSERT_NE(rec, nullptr);
  const double *t = knotsOf(rec);
  long n = rec->count;
  struct { double u; bool ok; } cases[] = {
      {(t[4] + t[5]) / 2, true}, {t[5] + 0.005, true}, {t[3] + 0.005, false}, {t[n + 1] - 0.005, false}};
  for (const auto &cs : cases) {
    long i;
    findInterval(4, n, cs.u, t, &i);
    SplineRec a, b;
    int ok = splitSpline(rec, i, cs.u, &a, &b);
    EXPECT_EQ(ok, cs.ok ? 1 : 0);
    if (!ok) {
      EXPECT_TRUE(a.count == 0 || b.count == 0);
      continue;
    }
    EXPECT_TRUE(equalDPt(ctrlPtsOf(&a)[a.count], ctrlPtsOf(&b)[0]));
    double cut = knotsOf(&a)[a.count + 4];
    EXPECT_EQ(knotsOf(&b)[0], 0);
    for (int s = 0; s <= 50; s++) {
      double u = t[3] + (cut - t[3]) * s / 50.0;
      EXPECT_LT(distDPt(refEval(&a, u), refEval(rec, u)), 1e-9);
      double w = cut + (t[n + 1] - cut) * s / 50.0;
      EXPECT_LT(distDPt(refEval(&b, w - cut), refEval(rec, w)), 1e-9);
    }
    freeSplineArrays(&a);
    freeSplineArrays(&b);
  }
  disposeSpline(rec);
}

TEST_F(SplineGeomTest, PointInversionFindsParametersOfCurvePoints) {
  SplineRec *rec = fitNodes(wavyNodes(10));
  ASSERT_NE(rec, nullptr);
  const double *t = knotsOf(rec);
  long n = rec->count;
  for (int s = 0; s <= 37; s++) {
    double u0 = t[3] + (t[n + 1] - t[3]) * s / 37.0;
    DPoint p = refEval(rec, u0), pt;
    double u;
    long iv;
    ASSERT_EQ(nearestSplinePt(rec, p, kProjectDistSq, kProjectCos, &u, &pt, &iv), 1);
    EXPECT_LT(distDPt(pt, p), 0.25) << s;
    EXPECT_LT(distDPt(pt, refEval(rec, u)), 1e-9);  // the point belongs to the parameter
    EXPECT_TRUE(t[iv] <= u && (u < t[iv + 1] || iv == n));
  }
  // Off the curve, the foot is where the difference is perpendicular to the curve.
  DPoint p = refEval(rec, (t[5] + t[6]) / 2);
  p.y += 4;
  double u;
  DPoint pt, d;
  ASSERT_EQ(projectPtOnSpline(4, n, ctrlPtsOf(rec), t, p, 1e-8, 1e-6, &u, &pt), 1);
  evalSplineDeriv(4, n, ctrlPtsOf(rec), t, u, 1, &d);
  double cosA = fabs((pt.x - p.x) * d.x + (pt.y - p.y) * d.y) / (distDPt(pt, p) * hypot(d.x, d.y));
  EXPECT_LT(cosA, 1e-5);
  // Beyond an end: that end's parameter and point.
  DPoint beyond = makeDPt(ctrlPtsOf(rec)[n].x + 30, ctrlPtsOf(rec)[n].y);
  ASSERT_EQ(projectPtOnSpline(4, n, ctrlPtsOf(rec), t, beyond, kProjectDistSq, kProjectCos, &u, &pt), 1);
  EXPECT_EQ(u, t[n + 4]);
  EXPECT_LT(distDPt(pt, ctrlPtsOf(rec)[n]), 1e-9);
  tbMemFailAfter(1, 0);
  EXPECT_EQ(projectPtOnSpline(4, n, ctrlPtsOf(rec), t, beyond, kProjectDistSq, kProjectCos, &u, &pt), 0);
  tbMemFailAfter(0, 0);
  disposeSpline(rec);
}

TEST_F(SplineGeomTest, PointInversionStaysInTheDomainOfUnclampedKnots) {
  // Uniform knots 0..9 over 6 control points: the curve lives on [t[3], t[6]] = [3, 6], and
  // knots outside it only shape the ends. The parameter found lies in the domain and the point
  // is the curve's at it, for points before, on and beyond the curve.
  const long n = 5;
  const DPoint ctrl[n + 1] = {{0, 0}, {2, 3}, {4, -1}, {6, 2}, {8, 0}, {10, 3}};
  double t[n + 5];
  for (long j = 0; j < n + 5; j++) t[j] = (double)j;
  const struct {
    const char *what;
    DPoint p;
  } cases[] = {
      {"before the start", {-20, -5}},
      {"beyond the end", {30, 8}},
      {"near the middle", {5, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    double u;
    DPoint pt, at;
    ASSERT_EQ(projectPtOnSpline(4, n, ctrl, t, c.p, kProjectDistSq, kProjectCos, &u, &pt), 1);
    EXPECT_GE(u, t[3]);
    EXPECT_LE(u, t[n + 1]);
    evalSplinePt(4, n, ctrl, t, u, &at);
    EXPECT_LT(distDPt(pt, at), 1e-9);
  }
}

TEST_F(SplineGeomTest, KnotRemovalStaysWithinItsBound) {
  // A dense run on a smooth arc: many knots can go.
  std::vector<DPoint> nodes;
  for (int j = 0; j < 30; j++) nodes.push_back(makeDPt(200 * cos(j * 0.05), 200 * sin(j * 0.05)));
  for (double tol : {0.01, 0.1, 0.5}) {
    SplineRec *rec = fitNodes(nodes);
    ASSERT_NE(rec, nullptr);
    SplineRec before;
    ASSERT_EQ(copySpline(rec, &before), 1);
    long removed = reduceKnotsWithin(rec, tol);
    EXPECT_GT(removed, 0) << tol;
    EXPECT_EQ(rec->count, before.count - removed);
    EXPECT_GE(rec->count, 4);  // the last distinct interior knot stays
    EXPECT_EQ(GetHandleSize(rec->knots), (Size)(rec->count + 5) * (Size)sizeof(double));
    // The deviation at the node parameters (and, as the bound is a bound, everywhere).
    const double *t0 = knotsOf(&before);
    for (int s = 0; s <= 400; s++) {
      double u = t0[3] + (t0[before.count + 1] - t0[3]) * s / 400.0;
      EXPECT_LE(distDPt(refEval(&before, u), refEval(rec, u)), tol + 1e-9) << tol << " " << u;
    }
    freeSplineArrays(&before);
    disposeSpline(rec);
  }
  // A wavy spline with one interior knot value is left alone.
  SplineRec *three = fitNodes({{0, 0}, {10, 30}, {20, 0}});
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(reduceKnotsWithin(three, 1e9), 0);
  disposeSpline(three);
  // Removing a knot that was inserted (exact) succeeds at a zero tolerance... almost.
  SplineRec *rec = fitNodes(wavyNodes(6));
  ASSERT_NE(rec, nullptr);
  long n = rec->count;
  const double *t = knotsOf(rec);
  double u = (t[5] + t[6]) / 2;
  long i;
  findInterval(4, n, u, t, &i);
  std::vector<double> k2(n + 6);
  std::vector<DPoint> c2(n + 2);
  insertKnotRun(4, n, t, u, i, 1, k2.data());
  ASSERT_TRUE(osloRefine(4, n, ctrlPtsOf(rec), t, 1, k2.data(), c2.data()));
  EXPECT_LT(knotRemovalError(4, n + 1, c2.data(), k2.data(), u, i + 1, 1), 1e-9);
  EXPECT_EQ(removeKnot(4, n + 1, c2.data(), k2.data(), u, i + 1, 1, 1, 1e-12), 1);
  for (long j = 0; j <= n; j++) EXPECT_LT(distDPt(c2[j], ctrlPtsOf(rec)[j]), 1e-9);
  for (long j = 0; j <= n + 4; j++) EXPECT_NEAR(k2[j], t[j], 1e-12);
  disposeSpline(rec);
}

}  // namespace
