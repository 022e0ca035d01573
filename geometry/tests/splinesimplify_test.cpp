// Making splines lighter: refitting through the polyline, thinning nodes, simplifying.
#include <math.h>

#include <vector>

#include "geometry/edge.h"
#include "geometry/splinesimplify.h"
#include "splinetest.h"

namespace {

class SplineSimplifyTest : public LeakCheckTest {};

// Largest distance from sampled points of `from` to the curve `to`.
double curveGap(const SplineRec *from, const SplineRec *to, int samples = 120) {
  const double *t = knotsOf(from);
  double lo = t[3], hi = t[from->count + 1], worst = 0;
  for (int s = 0; s <= samples; s++)
    worst = fmax(worst, refDistToCurve(to, refEval(from, lo + (hi - lo) * s / samples)));
  return worst;
}

TEST_F(SplineSimplifyTest, DigitisedCurvesSimplifyWithinTheTolerance) {
  // The refits' deviation bound compares the curves at equal parameters, so it also counts how
  // differently the two are parametrised: traces with uneven steps simplify less for a given
  // tolerance. maxCount is what each case must at least come down to.
  struct {
    int n;
    unsigned seed;
    double amp, uneven, tol;
    int maxCount;
  } cases[] = {{40, 1, 0.2, 0.1, 1.0, 38},  {70, 2, 0.4, 0.1, 1.0, 66}, {90, 2, 0.4, 0.1, 3.0, 10},
               {60, 3, 0.1, 0.05, 0.5, 45}, {90, 4, 0.1, 0.4, 3.0, 20}};
  for (const auto &c : cases) {
    EdgeRec *e = splineEdgeThrough(digitisedNodes(c.n, c.seed, c.amp, c.uneven));
    ASSERT_NE(e->spline, nullptr);
    SplineRec old;
    initSpline(&old, 0);
    ASSERT_TRUE(copySpline(e->spline, &old));
    int removed = reduceSplineNodes(e, c.tol);
    const SplineRec *r = e->spline;
    EXPECT_GT(removed, 0);
    EXPECT_EQ(r->count, old.count - removed);
    EXPECT_GE(r->count, 4);
    EXPECT_LE(r->count, c.maxCount) << c.n << " " << c.tol;
    EXPECT_TRUE(equalDPt(ctrlPtsOf(r)[0], ctrlPtsOf(&old)[0]));
    EXPECT_TRUE(equalDPt(ctrlPtsOf(r)[r->count], ctrlPtsOf(&old)[old.count]));
    // Each refit stays within tol of the spline it started from; the knot removals before the
    // refits may add 0.25 at the nodes.
    double gap = fmax(curveGap(&old, r), curveGap(r, &old));
    EXPECT_LT(gap, c.tol + 0.25) << c.n << " " << c.tol;
    // Nodes and polyline belong to the new curve.
    for (long j = 0; j <= r->count - 2; j++)
      EXPECT_LT(distDPt(nodesOf(r)[j], refEval(r, knotsOf(r)[j + 3])), 1e-9);
    EXPECT_LT(distDPt(polyOf(r)[splinePtCount(r) - 1], ctrlPtsOf(r)[r->count]), 1e-9);
    freeSplineArrays(&old);
    disposeEdge(e);
  }
}

TEST_F(SplineSimplifyTest, SmallSplinesStraightEdgesAndAFailedCopyAreLeftAlone) {
  EdgeRec *e = splineEdgeThrough({{0, 0}, {10, 4}, {20, 0}});  // count 4
  ASSERT_NE(e->spline, nullptr);
  Handle ctrl = e->spline->ctrlPts;
  EXPECT_EQ(reduceSplineNodes(e, 50.0), 0);
  EXPECT_EQ(e->spline->ctrlPts, ctrl);
  long removed = 7;
  EXPECT_EQ(simplifySplineStep(e->spline, 50.0, &removed), 0);
  EXPECT_EQ(removed, 0);
  disposeEdge(e);
  EdgeRec *straight = newEdge();
  EXPECT_EQ(reduceSplineNodes(straight, 1.0), 0);
  disposeEdge(straight);
  e = splineEdgeThrough(digitisedNodes(20, 5));
  ASSERT_NE(e->spline, nullptr);
  ctrl = e->spline->ctrlPts;
  tbMemFailAfter(1, 0);
  EXPECT_EQ(reduceSplineNodes(e, 1.0), -1);
  tbMemFailAfter(0, 0);
  EXPECT_EQ(gMemFailed, 1);
  EXPECT_EQ(e->spline->ctrlPts, ctrl);
  gMemFailed = 0;
  // Later failures end the simplification early; the edge keeps a complete spline either way.
  for (long nth : {5L, 6L, 9L, 17L, 60L, 200L}) {  // the copy takes the first four
    long count = e->spline->count;
    tbMemFailAfter(nth, 0);
    int r = reduceSplineNodes(e, 1.0);
    tbMemFailAfter(0, 0);
    gMemFailed = 0;
    ASSERT_GE(r, 0) << nth;
    EXPECT_EQ(e->spline->count, count - r) << nth;
    const SplineRec *s = e->spline;
    for (long j = 0; j <= s->count - 2; j++)
      EXPECT_LT(distDPt(nodesOf(s)[j], refEval(s, knotsOf(s)[j + 3])), 1e-9) << nth;
  }
  disposeEdge(e);
}

TEST_F(SplineSimplifyTest, RefitThroughThePolylineKeepsTheEndsAndTheShape) {
  SplineRec *rec = fitNodes(wavyNodes(8));
  ASSERT_NE(rec, nullptr);
  rec->resolution = 12;
  SplineRec old;
  initSpline(&old, 0);
  ASSERT_TRUE(copySpline(rec, &old));
  ASSERT_EQ(refitSplineFromPts(rec, 0.25), 1);
  EXPECT_EQ(rec->resolution, 7);
  EXPECT_TRUE(equalDPt(nodesOf(rec)[0], nodesOf(&old)[0]));
  EXPECT_LT(distDPt(nodesOf(rec)[rec->count - 2], nodesOf(&old)[old.count - 2]), 1e-9);
  EXPECT_LT(fmax(curveGap(&old, rec), curveGap(rec, &old)), 0.5);
  freeSplineArrays(&old);
  disposeSpline(rec);
  // A polyline that stays within the tolerance of its start gives no span: refused.
  rec = fitNodes({{0, 0}, {0.2, 0.1}, {0.4, 0}});
  ASSERT_NE(rec, nullptr);
  Handle ctrl = rec->ctrlPts;
  EXPECT_EQ(refitSplineFromPts(rec, 1.0), 0);
  EXPECT_EQ(rec->ctrlPts, ctrl);
  disposeSpline(rec);
}

TEST_F(SplineSimplifyTest, DroppingNearNodesRefitsOnTheKeptKnotsOrNewOnes) {
  std::vector<DPoint> nodes = {{0, 0}, {10, 0}, {10.3, 0.1}, {20, 5}, {20.2, 5.1}, {30, 0}};
  for (int newKnots = 0; newKnots <= 1; newKnots++) {
    SplineRec *rec = fitNodes(nodes);
    ASSERT_NE(rec, nullptr);
    std::vector<double> oldKnots(knotsOf(rec), knotsOf(rec) + rec->count + 5);
    ASSERT_TRUE(dropNearNodes(rec, 0.25, newKnots));
    ASSERT_EQ(rec->count, 5);
    const std::vector<DPoint> kept = {{0, 0}, {10, 0}, {20, 5}, {30, 0}};
    const double *t = knotsOf(rec);
    for (long j = 0; j < 4; j++) {
      EXPECT_TRUE(equalDPt(nodesOf(rec)[j], kept[(size_t)j])) << j;
      EXPECT_LT(distDPt(refEval(rec, t[j + 3]), kept[(size_t)j]), 1e-9) << j;
    }
    if (!newKnots) {
      // The parameters of the nodes that stay, clamped at both ends.
      const double want[] = {0, 0, 0, 0, oldKnots[4], oldKnots[6], oldKnots[8], oldKnots[8],
                             oldKnots[8], oldKnots[8]};
      for (int j = 0; j < 10; j++) EXPECT_EQ(t[j], want[j]) << j;
    } else {
      EXPECT_NE(t[5], oldKnots[6]);
    }
    disposeSpline(rec);
  }
  // Nothing near, or a two-node spline: false and unchanged. All near: the first two stay.
  SplineRec *rec = fitNodes({{0, 0}, {10, 0}, {20, 5}});
  Handle ctrl = rec->ctrlPts;
  EXPECT_FALSE(dropNearNodes(rec, 0.25, 0));
  EXPECT_EQ(rec->ctrlPts, ctrl);
  disposeSpline(rec);
  rec = fitNodes({{0, 0}, {0.1, 0}});
  EXPECT_FALSE(dropNearNodes(rec, 1.0, 1));
  disposeSpline(rec);
  rec = fitNodes({{0, 0}, {0.1, 0}, {0.2, 0.1}, {0.3, 0}});
  ASSERT_TRUE(dropNearNodes(rec, 1.0, 1));
  ASSERT_EQ(rec->count, 3);
  EXPECT_TRUE(equalDPt(nodesOf(rec)[1], makeDPt(0.1, 0)));
  disposeSpline(rec);
}

}  // namespace
