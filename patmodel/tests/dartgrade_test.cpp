/*
 * dartgrade_test.cpp: leg rules that keep dart legs equal, and graded outlines of a pattern
 * with darts: caps and leg directions in every size.
 */
#include <gtest/gtest.h>

#include <math.h>

#include "geometry/dartgeom.h"
#include "geometry/dartgrade.h"
#include "geometry/lines.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/innerpts.h"
#include "patmodel/nodegrules.h"
#include "patmodel/patdoc.h"
#include "patmodel/ringutil.h"
#include "patmodel/tests/docfixture.h"

namespace {

double dist(DPoint a, DPoint b) { return sqrt(distSqDPt(a, b)); }

/* A rule of five sizes with base 2 whose size i has the delta f(i - 2). */
GRuleRec **rule5(DPoint (*f)(int)) {
  GRuleRec **r = newGRule(2, 5);
  for (int i = 0; i < 5; i++) {
    (*r)->deltas[i] = i == 2 ? makeDPt(0, 0) : f(i - 2);
    (*r)->isExplicit[i] = 1;
  }
  return r;
}

class DartGradeTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    gGradeWarning = 0;
  }
  VertexRec *node(long i) { return getNthNode((*pat)->outline, i); }
  PatRec **pat = nullptr;
};

/* The leg rule solves for one component so that the graded legs are equal; the root that keeps
   the dart turning as in the base is taken. Without rules on the tip and the other leg the
   leg's rule goes. */
TEST_F(DartGradeTest, LegRuleKeepsTheLegsEqual) {
  pat = addPat({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 30}, {0, 30}});
  VertexRec *tip = addPatPoint(15, 10, pat);
  VertexRec *a = node(1), *b = node(2);
  DartRec *d = newDart(tip, nullptr, a, b);
  (*pat)->darts = d;
  tip->gRule = rule5([](int s) { return makeDPt(0.1 * s, 0.6 * s); });
  a->gRule = rule5([](int s) { return makeDPt(-0.3 * s, 0.05 * s); });
  for (int component : {1, 2}) {
    SCOPED_TRACE(component);
    removeVertexGRules(b);
    b->gRule = rule5([](int s) { return makeDPt(0.2 * s, -0.1 * s); });
    ASSERT_EQ(gradeDartPoint(b, d, component), 1);
    for (int k = 0; k < 5; k++) {
      DPoint t = gradedVertexPos(tip, k), pa = gradedVertexPos(a, k), pb = gradedVertexPos(b, k);
      EXPECT_NEAR(dist(t, pa), dist(t, pb), 1e-9) << k;
      /* The kept component is untouched, and b stays on its own side of the dart. */
      DPoint kept = (*b->gRule)->deltas[k];
      EXPECT_DOUBLE_EQ(component == 1 ? kept.y : kept.x, k == 2 ? 0 : (component == 1 ? -0.1 : 0.2) * (k - 2));
      EXPECT_GT(pb.x, t.x - 1) << k;
    }
  }
  removeVertexGRules(tip);
  removeVertexGRules(a);
  EXPECT_EQ(gradeDartPoint(b, d, 1), 1);
  EXPECT_EQ(b->gRule, nullptr);
  EXPECT_EQ(gradeDartPoint(b, d, 1), 0);
  disposeDart(d);
  (*pat)->darts = nullptr;
}

/* A graded pattern with two darts builds its graded outlines without a warning; in every size
   the legs are equal, the cap folds onto the edge beyond the first leg and the leg direction
   points lie on the graded legs. */
TEST_F(DartGradeTest, TwoDartsGradeInEverySize) {
 for (bool spline : {false, true}) {
  SCOPED_TRACE(spline ? "spline beyond the first leg" : "straight");
  if (spline) {
    DocTest::TearDown();
    SetUp();
  }
  pat = addPat({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {60, 0}, {60, 40}, {0, 40}});
  VertexRec *t1 = addPatPoint(15, 12, pat), *t2 = addPatPoint(35, 12, pat);
  VertexRec *a1 = node(1), *b1 = node(2), *a2 = node(3), *b2 = node(4);
  node(5)->gRule = rule5([](int s) { return makeDPt(1.0 * s, 0); });
  node(6)->gRule = rule5([](int s) { return makeDPt(1.0 * s, 0.8 * s); });
  node(7)->gRule = rule5([](int s) { return makeDPt(0, 0.8 * s); });
  t1->gRule = rule5([](int s) { return makeDPt(0.1 * s, 0.3 * s); });
  t2->gRule = rule5([](int s) { return makeDPt(0.6 * s, 0.3 * s); });
  a1->gRule = rule5([](int s) { return makeDPt(0.05 * s, 0); });
  a2->gRule = rule5([](int s) { return makeDPt(0.5 * s, 0); });
  if (spline) giveEdgeSpline(a1->inEdge, 11);
  int code = 0;
  DartRec *d1 = addDartAtLegs(t1, a1, b1, 0, &code);
  ASSERT_NE(d1, nullptr) << code;
  DartRec *d2 = addDartAtLegs(t2, a2, b2, 0, &code);
  ASSERT_NE(d2, nullptr) << code;
  ASSERT_EQ(gradeDartPoint(b1, d1, 1), 1);
  ASSERT_EQ(gradeDartPoint(b2, d2, 1), 1);
  ASSERT_EQ((*b1->gRule)->sizeCount, 5);

  ASSERT_EQ(buildGradedBounds(pat), 1);
  EXPECT_EQ(gGradeWarning, 0);
  EXPECT_EQ(alertLogCount(), 0);
  const int order[] = {4, 3, 1, 0};
  GradedBoundRec **g = (*pat)->gradedBounds;
  for (int s : order) {
    SCOPED_TRACE(s);
    ASSERT_NE(g, nullptr);
    for (DartRec *d : {d1, d2}) {
      VertexRec *gt = getNthNode((*g)->innerPoints, getNodeIndex(d->tip, (*pat)->innerPoints));
      auto graded = [&](VertexRec *v) {
        return getNthNode((*g)->outline, getNodeIndex(v, (*pat)->outline));
      };
      VertexRec *ga = graded(d->legStart), *gb = graded(d->legEnd), *gm = graded(d->mid);
      EXPECT_NEAR(dist(gt->pos, ga->pos), dist(gt->pos, gb->pos), 1e-9);
      if (spline && d == d1) {  /* the graded cap edges are the mirrored curve again */
        ASSERT_EQ(ga->outEdge->curveType, kCurveSpline);
        const DPoint *c = (const DPoint *)*gm->outEdge->spline->ctrlPts;
        EXPECT_LT(distSqDPt(c[gm->outEdge->spline->count], gb->pos), 1e-12);
      }
      double ang = atan2(ga->pos.y - gt->pos.y, ga->pos.x - gt->pos.x) -
                   atan2(gb->pos.y - gt->pos.y, gb->pos.x - gt->pos.x);
      double x, y;
      rotateDPtAbout(gt->pos, gm->pos, cos(ang), sin(ang), &x, &y);
      EXPECT_LT(distSqPtToSegment(makeDPt(x, y), ga->prev->pos, ga->pos), 1e-12);
      /* The cap's delta is recorded on the base cap vertex. */
      ASSERT_NE(d->mid->gRule, nullptr);
      DPoint dm = (*d->mid->gRule)->deltas[s];
      EXPECT_NEAR(d->mid->pos.x + 5 * dm.x, gm->pos.x, 1e-9);
      EXPECT_NEAR(d->mid->pos.y + 5 * dm.y, gm->pos.y, 1e-9);
      for (VertexRec *leg : {ga, gb}) {
        ASSERT_NE(leg->dirPoint, nullptr);
        EXPECT_NEAR(crossAtPts(leg->pos, gt->pos, *leg->dirPoint), 0, 1e-9);
        EXPECT_NEAR(dist(leg->pos, *leg->dirPoint), 5.0, 1e-9);
      }
    }
    g = (*g)->next;
  }
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
 }
}

}  // namespace
