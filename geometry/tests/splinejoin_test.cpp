// Joining splines (knot removal at a smooth joint, refit at a corner) and carrying an end.
#include <math.h>

#include <vector>

#include "geometry/bspline.h"
#include "geometry/edge.h"
#include "geometry/splinejoin.h"
#include "geometry/splinesplit.h"
#include "splinetest.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

class SplineJoinTest : public LeakCheckTest {};

// Largest distance from sampled points of `from` to the curve `to`.
double curveGap(const SplineRec *from, const SplineRec *to) {
  const double *t = knotsOf(from);
  double lo = t[3], hi = t[from->count + 1], worst = 0;
  for (int s = 0; s <= 60; s++) {
    worst = fmax(worst, refDistToCurve(to, refEval(from, lo + (hi - lo) * s / 60)));
  }
  return worst;
}

// The two pieces of a split meet with continuous second derivatives: the joint knot goes three
// times and the joined curve is the original one.
TEST_F(SplineJoinTest, SmoothJointLosesThreeKnotsAndKeepsTheCurve) {
  for (int nNodes : {3, 5, 9}) {
    SplineRec *rec = fitNodes(wavyNodes(nNodes));
    ASSERT_NE(rec, nullptr);
    const double *t = knotsOf(rec);
    for (double f : {0.3, 0.5, 0.77}) {
      double u = t[3] + (t[rec->count + 1] - t[3]) * f;
      long i;
      findInterval(4, rec->count, u, t, &i);
      SplineRec a, b, joined;
      ASSERT_EQ(splitSpline(rec, i, u, &a, &b), 1);
      ASSERT_TRUE(refreshNewSpline(&a) && refreshNewSpline(&b));
      ASSERT_EQ(joinSplines(&a, &b, &joined), 1);
      EXPECT_EQ(joined.count, a.count + b.count - 2) << nNodes << " " << f;
      for (int s = 0; s <= 80; s++) {
        double v = t[3] + (t[rec->count + 1] - t[3]) * s / 80;
        EXPECT_LT(distDPt(refEval(&joined, v), refEval(rec, v)), 1e-6) << s;
      }
      EXPECT_LT(distDPt(polyOf(&joined)[splinePtCount(&joined) - 1], nodesOf(rec)[rec->count - 2]), 1e-9);
      freeSplineArrays(&a);
      freeSplineArrays(&b);
      freeSplineArrays(&joined);
    }
    disposeSpline(rec);
  }
}

// A corner at the joint cannot be smoothed by knot removal: the joined spline is refitted
// through its polyline, from the first start to the second end and close to both curves.
TEST_F(SplineJoinTest, CornerJointIsRefitted) {
  SplineRec *a = fitNodes({{0, 0}, {25, 2}, {50, 0}});
  SplineRec *b = fitNodes({{50, 0}, {52, 25}, {50, 50}});
  ASSERT_NE(b, nullptr);
  SplineRec joined;
  ASSERT_EQ(joinSplines(a, b, &joined), 1);
  EXPECT_NE(joined.count, a->count + b->count - 2);
  EXPECT_EQ(joined.resolution, 7);
  EXPECT_LT(distDPt(nodesOf(&joined)[0], makeDPt(0, 0)), 1e-9);
  EXPECT_LT(distDPt(nodesOf(&joined)[joined.count - 2], makeDPt(50, 50)), 1e-9);
  for (long q = 0; q < splinePtCount(&joined); q++) {
    DPoint p = polyOf(&joined)[q];
    EXPECT_LT(fmin(refDistToCurve(a, p), refDistToCurve(b, p)), 1.0) << q;
  }
  freeSplineArrays(&joined);
  disposeSpline(a);
  disposeSpline(b);
}

// A straight edge joins as a two-node spline; the target edge becomes the joined spline.
TEST_F(SplineJoinTest, EdgeJoinTakesStraightEdgesAndFillsTheTarget) {
  VertexRec *v = makeRing({{0, 0}, {40, 0}, {80, 20}, {40, 60}});
  ASSERT_NE(v, nullptr);
  EdgeRec *straight = v->outEdge, *curved = v->next->outEdge;
  curved->curveType = kCurveSpline;
  curved->spline = fitNodes({{40, 0}, {65, 5}, {80, 20}});
  ASSERT_NE(curved->spline, nullptr);
  EdgeRec *target = newEdge();
  ASSERT_EQ(joinEdgeSplines(straight, curved, target), 1);
  ASSERT_EQ(target->curveType, kCurveSpline);
  const SplineRec *j = target->spline;
  EXPECT_LT(distDPt(nodesOf(j)[0], makeDPt(0, 0)), 1e-9);
  EXPECT_LT(distDPt(nodesOf(j)[j->count - 2], makeDPt(80, 20)), 1e-9);
  EXPECT_LT(refDistToCurve(j, makeDPt(20, 0)), 1.0);
  EXPECT_LT(refDistToCurve(j, makeDPt(65, 5)), 1.0);
  // Joining into one of the two edges replaces its spline.
  ASSERT_EQ(joinEdgeSplines(curved, v->next->next->outEdge, curved), 1);
  EXPECT_LT(distDPt(nodesOf(curved->spline)[curved->spline->count - 2], makeDPt(40, 60)), 1e-9);
  disposeEdge(target);
  disposeBound(v);
}

TEST_F(SplineJoinTest, ExtendingAnEndRefitsCloseAndAppendsFar) {
  struct {
    int atStart;
    double along;  // how far beyond the end, along the curve's direction there
    double across;
    int how;       // 0 nothing, 1 the node moves, 2 a piece is joined on
    double gap;    // how far the joined curve may leave the old one
  } cases[] = {{0, 0.00005, 0, 0, 0},  {0, 0.6, 0.5, 1, 0},  {1, 0.5, -0.7, 1, 0},
               {0, 10, 0, 2, 0.3},     {1, 12, 0, 2, 0.3},   {0, 8, 5, 2, 0.7}};
  // The second curve is point-symmetric about its middle, so its middle span is an S whose
  // midpoint lies on its chord: the refit of a join goes through the adaptive polyline and
  // must not take that span for a straight chord.
  std::vector<DPoint> curves[] = {{{0, 0}, {30, 10}, {62, -4}, {100, 3}},
                                  {{0, 0}, {30, 10}, {60, -10}, {90, 0}}};
  for (const auto &nodes : curves) for (const auto &c : cases) {
    EdgeRec *e = splineEdgeThrough(nodes);
    ASSERT_NE(e->spline, nullptr);
    SplineRec old;
    initSpline(&old, 0);
    ASSERT_TRUE(copySpline(e->spline, &old));
    const double *t = knotsOf(&old);
    double u0 = c.atStart ? t[3] : t[old.count + 1], h = c.atStart ? -0.001 : 0.001;
    DPoint e0 = refEval(&old, u0), e1 = refEval(&old, u0 - h);
    double len = distDPt(e0, e1), dx = (e0.x - e1.x) / len, dy = (e0.y - e1.y) / len;
    DPoint pt = makeDPt(e0.x + c.along * dx - c.across * dy, e0.y + c.along * dy + c.across * dx);
    if (c.how == 0) pt = makeDPt(e0.x + 0.00005, e0.y - 0.00005);
    Handle ctrl = e->spline->ctrlPts;
    ASSERT_EQ(extendSplineEnd(e, pt, c.atStart), 1);
    const SplineRec *r = e->spline;
    DPoint end = c.atStart ? nodesOf(r)[0] : nodesOf(r)[r->count - 2];
    DPoint other = c.atStart ? nodesOf(r)[r->count - 2] : nodesOf(r)[0];
    DPoint oldOther = c.atStart ? nodesOf(&old)[old.count - 2] : nodesOf(&old)[0];
    if (c.how == 0) {
      EXPECT_EQ(r->ctrlPts, ctrl);
    } else {
      EXPECT_LT(distDPt(end, pt), 1e-9);
      EXPECT_LT(distDPt(other, oldOther), 1e-9);
    }
    if (c.how == 1) {
      // Refitted in place: the same nodes and knots, one node moved.
      EXPECT_EQ(r->count, old.count);
      EXPECT_EQ(memcmp(*r->knots, *old.knots, (size_t)(old.count + 5) * sizeof(double)), 0);
    }
    if (c.how == 2) {
      // The old curve is still there (within the join's refit; a corner is rounded) and the
      // straight piece runs on to pt.
      EXPECT_GT(r->count, 3);
      EXPECT_LT(curveGap(&old, r), c.gap) << nodes[2].x << ": " << c.along << " " << c.across;
      DPoint mid = makeDPt((e0.x + pt.x) / 2, (e0.y + pt.y) / 2);
      EXPECT_LT(refDistToCurve(r, mid), c.gap);
    }
    freeSplineArrays(&old);
    disposeEdge(e);
  }
}

TEST_F(SplineJoinTest, FailedJoinsAndExtensionsChangeNothing) {
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    const long nth = sweep.n();
    EdgeRec *e = splineEdgeThrough({{0, 0}, {30, 10}, {70, -10}, {100, 0}});
    EdgeRec *f = splineEdgeThrough({{100, 0}, {120, 30}, {100, 60}});
    EdgeRec *target = newEdge();
    ASSERT_NE(f->spline, nullptr);
    SplineRec old;
    initSpline(&old, 0);
    ASSERT_TRUE(copySpline(e->spline, &old));
    int okExtend = 0, okJoin = 0;
    sweep.run([&] {
      okExtend = extendSplineEnd(e, makeDPt(115, 5), 0);
      okJoin = joinEdgeSplines(f, e, target);
    });
    bool fired = sweep.fired();
    if (!okExtend) {
      EXPECT_EQ(e->spline->count, old.count) << nth;
      EXPECT_EQ(memcmp(*e->spline->ctrlPts, *old.ctrlPts, (size_t)(old.count + 1) * sizeof(DPoint)), 0);
    }
    if (!okJoin) {
      EXPECT_EQ(target->curveType, kCurveLine) << nth;
      EXPECT_EQ(target->spline, nullptr) << nth;
    }
    if (!fired) {
      EXPECT_TRUE(okExtend && okJoin);  // (a failure may also just skip an optimisation)
    }
    gMemFailed = 0;
    freeSplineArrays(&old);
    disposeEdge(e);
    disposeEdge(f);
    disposeEdge(target);
    if (!fired) return;
  });
}

}  // namespace
