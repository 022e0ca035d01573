// Spline edges from runs of selected points, and spline edges back to points.
#include <math.h>

#include <initializer_list>
#include <vector>

#include "docfixture.h"
#include "geometry/boundcheck.h"
#include "geometry/spline.h"
#include "patmodel/grule.h"
#include "patmodel/splinegrules.h"
#include "patmodel/splineruns.h"

namespace {

class SplineRunsTest : public DocTest {
 protected:
  // A pattern through the points; the listed indexes are selected, edge i gets width i+1.
  PatRec **runPat(std::initializer_list<DPoint> pts, std::initializer_list<int> selected) {
    PatRec **pat = addPat(pts);
    VertexRec *v = (*pat)->outline;
    for (int i = 0; i < (int)pts.size(); i++, v = v->next) {
      v->outEdge->seamWidth = i + 1;
      v->outEdge->ringSeamWidth = 2 * (i + 1);
      for (int s : selected)
        if (s == i) v->flags |= kVFlagSel1;
    }
    return pat;
  }
  static bool noneSelected(VertexRec *first) {
    VertexRec *v = first;
    do {
      if (v->flags & kVFlagSel1) return false;
      v = v->next;
    } while (v != first);
    return true;
  }
  // The spline of e passes through every point (within tol).
  static void expectThrough(const EdgeRec *e, std::initializer_list<DPoint> pts, double tol) {
    ASSERT_EQ(e->curveType, kCurveSpline);
    const DPoint *poly = (const DPoint *)*e->spline->pts;
    long n = splinePtCount(e->spline);
    for (DPoint p : pts) {
      double best = 1e300;
      for (long i = 0; i < n; i++) best = fmin(best, distSqDPt(poly[i], p));
      EXPECT_LT(best, tol * tol) << p.x << "," << p.y;
    }
  }
};

}  // namespace

// A run of four selected vertices between two unselected ones becomes one spline edge
// through all of them, with the mean seam widths of the five edges it replaces.
TEST_F(SplineRunsTest, SelectedRunBecomesOneSplineEdge) {
  for (uint8_t refine : {0, 1}) {
    PatRec **pat = runPat({{0, 0}, {10, 5}, {20, 8}, {30, 8}, {40, 5}, {50, 0}, {25, -20}},
                          {1, 2, 3, 4});
    VertexRec *first = (*pat)->outline;
    VertexRec *start = selVerticesToCurvePoints(first, refine);
    ASSERT_EQ(start, first);
    EXPECT_EQ(countVertices(start), 3);
    EdgeRec *e = start->outEdge;
    EXPECT_EQ(e->end->pos.x, 50);
    EXPECT_EQ(e->seamWidth, 3.0);      // (1 + 2 + 3 + 4 + 5) / 5
    EXPECT_EQ(e->ringSeamWidth, 6.0);
    expectThrough(e, {{10, 5}, {20, 8}, {30, 8}, {40, 5}}, refine ? 1.0 : 0.01);
    EXPECT_EQ(start->next->outEdge->curveType, kCurveLine);
    EXPECT_TRUE(noneSelected(start));
    EXPECT_TRUE(checkBound(start));
    EXPECT_TRUE((*pat)->status & kStatusRgnStale);
  }
}

// A ring selected all round becomes two curves, first to third and third back to first.
TEST_F(SplineRunsTest, ClosedRunBecomesTwoCurves) {
  PatRec **pat = runPat({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {0, 1, 2, 3});
  VertexRec *first = (*pat)->outline;
  DPoint third = first->next->next->pos;
  VertexRec *start = selVerticesToCurvePoints(first, 0);
  ASSERT_EQ(start, first);
  EXPECT_EQ(countVertices(start), 2);
  EXPECT_TRUE(equalDPt(start->next->pos, third));
  EXPECT_EQ(start->outEdge->curveType, kCurveSpline);
  EXPECT_EQ(start->inEdge->curveType, kCurveSpline);
  EXPECT_EQ(start->outEdge->seamWidth, 1.5);
  EXPECT_EQ(start->inEdge->seamWidth, 3.5);
  EXPECT_TRUE(checkBound(start));
}

TEST_F(SplineRunsTest, NothingToConvert) {
  // two vertices, one of them selected: only deselected
  PatRec **two = runPat({{0, 0}, {10, 0}}, {1});
  VertexRec *f = (*two)->outline;
  EXPECT_EQ(selVerticesToCurvePoints(f, 0), f);
  EXPECT_EQ(countVertices(f), 2);
  EXPECT_TRUE(noneSelected(f));
  // no selected vertex lies between two unselected ones: unchanged, the first unselected back
  PatRec **plain = runPat({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {});
  VertexRec *g = (*plain)->outline;
  EXPECT_EQ(selVerticesToCurvePoints(g, 0), g);
  EXPECT_EQ(countVertices(g), 4);
  EXPECT_EQ(g->outEdge->curveType, kCurveLine);
  EXPECT_EQ(selVerticesToCurvePoints(nullptr, 0), nullptr);
}

// When first lies inside a run it goes: the result is where the conversion started, and the
// pattern's outline moved to the run's start, a vertex that stays.
TEST_F(SplineRunsTest, FirstVertexInsideARun) {
  PatRec **pat = runPat({{0, 0}, {10, 5}, {20, 0}, {20, -20}, {0, -20}}, {0, 1});
  VertexRec *first = (*pat)->outline;
  VertexRec *start = selVerticesToCurvePoints(first, 0);
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(equalDPt(start->pos, makeDPt(20, 0)));
  EXPECT_TRUE(equalDPt((*pat)->outline->pos, makeDPt(0, -20)));
  EXPECT_EQ(start->prev->outEdge->curveType, kCurveSpline);
  EXPECT_EQ(countVertices(start), 3);
  EXPECT_TRUE(checkBound(start));
}

// Out of memory at any point: the ring stays whole and every block is accounted for.
TEST_F(SplineRunsTest, FailuresLeaveTheRingWhole) {
  long failed = 0;
  for (long k = 1; k < 400; k++) {
    PatRec **pat = runPat({{0, 0}, {10, 5}, {20, 8}, {30, 5}, {40, 0}, {20, -20}}, {1, 2, 3});
    tbMemFailAfter(k, 0);
    VertexRec *start = selVerticesToCurvePoints((*pat)->outline, 1);
    bool fired = tbMemFaultFired();
    tbMemFailAfter(0, 0);
    EXPECT_EQ(gSplineBesselEnds, 0);
    EXPECT_TRUE(checkBound((*pat)->outline)) << "k " << k;
    if (start) {
      EXPECT_EQ((*pat)->outline, start);
    } else {
      failed++;
    }
    if (!fired) break;
  }
  EXPECT_GT(failed, 3);
  gMemFailed = 0;
}

// Turning a spline edge back into points drops its per-node rules without leaking them, and
// a failure keeps them on the edge.
TEST_F(SplineRunsTest, SplineEdgeToPointsFreesItsRules) {
  PatRec **pat = runPat({{0, 0}, {10, 5}, {20, 8}, {30, 5}, {40, 0}, {20, -20}}, {1, 2, 3});
  VertexRec *start = selVerticesToCurvePoints((*pat)->outline, 0);
  ASSERT_NE(start, nullptr);
  EdgeRec *e = start->outEdge;
  long count = e->spline->count;
  Handle rules = newSplineGRuleArray(e->spline);
  for (long i = 0; i < splineGRuleCount(rules); i++) splineGRuleEntries(rules)[i] = newGRule(0, 4);
  setSplineGRules(e, rules);
  tbMemFailAfter(1, 0);
  EXPECT_EQ(splineEdgeToPoints(e), 0);
  tbMemFailAfter(0, 0);
  EXPECT_EQ(getSplineGRules(e), rules);
  ASSERT_EQ(splineEdgeToPoints(e), 1);
  EXPECT_EQ(countVertices(start), 3 + (count - 3));
  EXPECT_EQ(start->outEdge->curveType, kCurveLine);
  EXPECT_TRUE(checkBound(start));
  gMemFailed = 0;
}

TEST_F(SplineRunsTest, AverageSeamWidths) {
  PatRec **pat = runPat({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {0, 10}}, {});
  VertexRec *a = (*pat)->outline;
  double sw = 0, rsw = 0;
  averageSeamWidths(a, a->next->next->next, &sw, &rsw);
  EXPECT_EQ(sw, 2.0);  // 1, 2 and 3
  EXPECT_EQ(rsw, 4.0);
  double same = 7;
  averageSeamWidths(a, a, &same, &same);
  EXPECT_EQ(same, 7);
}
