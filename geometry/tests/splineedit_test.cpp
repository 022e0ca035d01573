// Editing the nodes of a spline edge: inserting one or several (shape kept) and deleting (refit).
#include <math.h>

#include <vector>

#include "geometry/edge.h"
#include "geometry/splineedit.h"
#include "splinetest.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

// Edits the nodes of spline edges and checks the resulting curve, node order and node count.
// Insertion is compared with the curve before the edit, point by point, because it must not change
// the shape; deletion refits, so only nodes and counts are compared. Both are also run with
// allocations made to fail, where the call must return 0. Each test builds its own spline and
// frees it at the end.
class SplineEditTest : public LeakCheckTest {};

TEST_F(SplineEditTest, InsertingANodeKeepsTheCurve) {
  EdgeRec *e = splineEdgeThrough(wavyNodes(6));
  ASSERT_NE(e->spline, nullptr);
  SplineRec old;
  initSpline(&old, 0);
  ASSERT_TRUE(copySpline(e->spline, &old));
  // Knots 5 and 6 belong to nodes 2 and 3, so this point lies between them. Inserting there
  // reports interval 5, and the new node gets index 5 - 2 = 3.
  DPoint mid = refEval(&old, (knotsOf(&old)[5] + knotsOf(&old)[6]) / 2);
  long interval;
  ASSERT_EQ(insertSplineNodeNear(makeDPt(mid.x + 0.3, mid.y), e, &interval), 1);
  EXPECT_EQ(e->spline->count, old.count + 1);
  EXPECT_LT(distDPt(nodesOf(e->spline)[interval - 2], mid), 0.5);
  for (long q = 0; q < splinePtCount(e->spline); q++)
    EXPECT_LT(refDistToCurve(&old, polyOf(e->spline)[q]), 1e-6) << q;
  // At an existing node nothing is inserted.
  DPoint node = nodesOf(e->spline)[2];
  // A node 0.4 away is found with a limit of 0.25, so the limit is not a plain distance; 0.4
  // squared is 0.16.
  EXPECT_TRUE(splineNodeNear(e->spline, makeDPt(node.x + 0.4, node.y), 0.25));
  EXPECT_EQ(insertSplineNodeNear(makeDPt(node.x + 0.4, node.y), e, &interval), 0);
  EXPECT_EQ(e->spline->count, old.count + 1);
  freeSplineArrays(&old);
  disposeEdge(e);
}

TEST_F(SplineEditTest, DeletingANodeRefitsAndATwoNodeSplineIsRefused) {
  EdgeRec *e = splineEdgeThrough({{0, 0}, {20, 10}, {40, 0}});
  ASSERT_NE(e->spline, nullptr);
  EXPECT_EQ(deleteSplineNode(e, 1), 1);
  ASSERT_EQ(e->spline->count, 3);
  EXPECT_TRUE(equalDPt(nodesOf(e->spline)[0], makeDPt(0, 0)));
  EXPECT_TRUE(equalDPt(nodesOf(e->spline)[1], makeDPt(40, 0)));
  // Kept to show that the refused deletion leaves the same handle in place, not merely equal
  // points.
  Handle ctrl = e->spline->ctrlPts;
  EXPECT_EQ(deleteSplineNode(e, 0), 0);  // two nodes stay two nodes
  EXPECT_EQ(e->spline->count, 3);
  EXPECT_EQ(e->spline->ctrlPts, ctrl);
  disposeEdge(e);
}

TEST_F(SplineEditTest, FailedDeletionLeavesTheSpline) {
  EdgeRec *e = splineEdgeThrough(wavyNodes(5));
  ASSERT_NE(e->spline, nullptr);
  for (long nth = 1; nth <= 3; nth++) {
    tbMemFailAfter(nth, 0);
    EXPECT_EQ(deleteSplineNode(e, 2), 0) << nth;
    tbMemFailAfter(0, 0);
    // Five nodes give a count of 6. The record must stay intact, since the next pass deletes from
    // the same edge.
    EXPECT_EQ(e->spline->count, 6);
    EXPECT_EQ(gMemFailed, 1);
    gMemFailed = 0;
  }
  disposeEdge(e);
}

TEST_F(SplineEditTest, InsertingSeveralNodesKeepsTheCurveAndOrdersTheNodes) {
  SplineRec *rec = fitNodes(wavyNodes(6));
  ASSERT_NE(rec, nullptr);
  const double *t = knotsOf(rec);
  // Two parameters in one interval, one in a later one.
  std::vector<double> params = {t[4] + 0.2 * (t[5] - t[4]), t[4] + 0.7 * (t[5] - t[4]),
                                (t[6] + t[7]) / 2};
  std::vector<long> intervals = {4, 4, 6};
  // With null the function has to find the intervals itself, and the result must meet the same
  // checks.
  for (const long *given : {(const long *)nullptr, (const long *)intervals.data()}) {
    SplineRec out;
    ASSERT_EQ(insertSplineNodes(rec, 3, params.data(), given, &out), 1);
    ASSERT_EQ(out.count, rec->count + 3);
    for (int s = 0; s <= 200; s++) {
      double u = t[3] + (t[rec->count + 1] - t[3]) * s / 200.0;
      EXPECT_LT(distDPt(refEval(&out, u), refEval(rec, u)), 1e-9) << s;
    }
    // Node j is the curve point at knot j + 3, old nodes and new ones alike.
    for (long j = 0; j <= out.count - 2; j++)
      EXPECT_LT(distDPt(nodesOf(&out)[j], refEval(&out, knotsOf(&out)[j + 3])), 1e-9) << j;
    // The first parameter lies just past knot 4, which is node 1, so its node comes at index 2.
    EXPECT_TRUE(equalDPt(nodesOf(&out)[2], refEval(rec, params[0])));
    freeSplineArrays(&out);
  }
  SplineRec untouched;
  initSpline(&untouched, 42);
  // Inserting nothing succeeds without writing the output, so there are no arrays to free here.
  EXPECT_EQ(insertSplineNodes(rec, 0, params.data(), nullptr, &untouched), 1);
  EXPECT_EQ(untouched.count, 42);
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    const long nth = sweep.n();
    SplineRec out;
    int ok = sweep.run([&] { return insertSplineNodes(rec, 3, params.data(), nullptr, &out); });
    bool fired = sweep.fired();
    if (!fired) {
      EXPECT_EQ(ok, 1);
      freeSplineArrays(&out);
      return;
    }
    EXPECT_EQ(ok, 0) << nth;
    EXPECT_EQ(out.knots, nullptr) << nth;
    gMemFailed = 0;
  });
  disposeSpline(rec);
}

}  // namespace
