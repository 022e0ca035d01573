// Editing the nodes of a spline edge: inserting (shape kept) and deleting (refit) nodes.
#include <math.h>

#include <vector>

#include "geometry/edge.h"
#include "geometry/splineedit.h"
#include "splinetest.h"

namespace {

class SplineEditTest : public LeakCheckTest {};

EdgeRec *splineEdge(const std::vector<DPoint> &nodes) {
  EdgeRec *e = newEdge();
  e->curveType = kCurveSpline;
  e->spline = fitNodes(nodes);
  return e;
}

TEST_F(SplineEditTest, InsertingANodeKeepsTheCurve) {
  EdgeRec *e = splineEdge(wavyNodes(6));
  ASSERT_NE(e->spline, nullptr);
  SplineRec old;
  initSpline(&old, 0);
  ASSERT_TRUE(copySpline(e->spline, &old));
  DPoint mid = refEval(&old, (knotsOf(&old)[5] + knotsOf(&old)[6]) / 2);
  long interval;
  ASSERT_EQ(insertSplineNodeNear(makeDPt(mid.x + 0.3, mid.y), e, &interval), 1);
  EXPECT_EQ(e->spline->count, old.count + 1);
  EXPECT_LT(distDPt(nodesOf(e->spline)[interval - 2], mid), 0.5);
  for (long q = 0; q < splinePtCount(e->spline); q++)
    EXPECT_LT(refDistToCurve(&old, polyOf(e->spline)[q]), 1e-6) << q;
  // At an existing node nothing is inserted.
  DPoint node = nodesOf(e->spline)[2];
  EXPECT_TRUE(splineNodeNear(e->spline, makeDPt(node.x + 0.4, node.y), 0.25));
  EXPECT_EQ(insertSplineNodeNear(makeDPt(node.x + 0.4, node.y), e, &interval), 0);
  EXPECT_EQ(e->spline->count, old.count + 1);
  freeSplineArrays(&old);
  disposeEdge(e);
}

TEST_F(SplineEditTest, DeletingANodeRefitsAndATwoNodeSplineIsRefused) {
  EdgeRec *e = splineEdge({{0, 0}, {20, 10}, {40, 0}});
  ASSERT_NE(e->spline, nullptr);
  EXPECT_EQ(deleteSplineNode(e, 1), 1);
  ASSERT_EQ(e->spline->count, 3);
  EXPECT_TRUE(equalDPt(nodesOf(e->spline)[0], makeDPt(0, 0)));
  EXPECT_TRUE(equalDPt(nodesOf(e->spline)[1], makeDPt(40, 0)));
  Handle ctrl = e->spline->ctrlPts;
  EXPECT_EQ(deleteSplineNode(e, 0), 0);  // two nodes stay two nodes
  EXPECT_EQ(e->spline->count, 3);
  EXPECT_EQ(e->spline->ctrlPts, ctrl);
  disposeEdge(e);
}

TEST_F(SplineEditTest, FailedDeletionLeavesTheSpline) {
  EdgeRec *e = splineEdge(wavyNodes(5));
  ASSERT_NE(e->spline, nullptr);
  for (long nth = 1; nth <= 3; nth++) {
    tbMemFailAfter(nth, 0);
    EXPECT_EQ(deleteSplineNode(e, 2), 0) << nth;
    tbMemFailAfter(0, 0);
    EXPECT_EQ(e->spline->count, 6);
    EXPECT_EQ(gMemFailed, 1);
    gMemFailed = 0;
  }
  disposeEdge(e);
}

}  // namespace
