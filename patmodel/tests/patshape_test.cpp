/*
 * patshape_test.cpp: patterns made from points, homing, moving spline data with a pattern,
 * flattening spline edges and the shape tests.
 */
#include <gtest/gtest.h>

#include "geometry/boundcheck.h"
#include "geometry/ringedit.h"
#include "geometry/spline.h"
#include "patmodel/grule.h"
#include "patmodel/innerpts.h"
#include "patmodel/ringutil.h"
#include "patmodel/tests/docfixture.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

/* Makes the outgoing edge of v a spline edge whose polyline runs through the given points
   (the first and last the edge's own vertices). */
static void makeSplineEdge(VertexRec *v, std::initializer_list<DPoint> pts) {
  EdgeRec *e = v->outEdge;
  e->curveType = kCurveSpline;
  e->spline = newEdgeSpline();
  e->spline->count = 3;
  ASSERT_EQ(allocSplineArraysPts(e->spline, (long)pts.size()), 1);
  DPoint *p = (DPoint *)*e->spline->pts;
  for (DPoint q : pts) *p++ = q;
  DPoint *c = (DPoint *)*e->spline->ctrlPts;
  for (int i = 0; i <= e->spline->count; i++) c[i] = makeDPt(i, i);
}

TEST_F(DocTest, MadeFromPointsSelectedWithReferencePoint) {
  DPoint pts[3] = {{0, 0}, {10, 0}, {0, 10}};
  Handle h = NewHandle(sizeof pts);
  memcpy(*h, pts, sizeof pts);
  ASSERT_EQ(makePatFromPoints(gCurPatDoc, 3, h, 1), 1);
  PatRec **p = (*gCurPatDoc)->firstPat;
  EXPECT_TRUE((*p)->status & kStatusSel1);
  EXPECT_TRUE((*p)->attrs & kAttrOpen);
  EXPECT_TRUE((*p)->outline->inEdge->edgeFlags & kEdgeGap);
  ASSERT_NE((*p)->refPoint, nullptr);
  EXPECT_EQ((*p)->refPoint, (*p)->innerPoints);
  EXPECT_EQ((*p)->refPoint->pos.x, kRefPointPos);
  EXPECT_FALSE((*p)->refPoint->flags & kVFlagSel1);
  EXPECT_EQ(makePatFromPoints(gCurPatDoc, 1, h, 0), 0);  /* no ring from one point */
  EXPECT_EQ((*gCurPatDoc)->firstPat, p);
  /* Every failing allocation is a refusal: no fatal alert (which would end the program), the
     list as it was and nothing behind. */
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    const long n = sweep.n();
    long live = tbMemLiveBlocks();
    alertLogClear();
    int ok = sweep.run([&] { return makePatFromPoints(gCurPatDoc, 3, h, 0); });
    bool fired = sweep.fired();
    for (long i = 0; i < alertLogCount(); i++) {
      AlertLogRec rec;
      if (alertLogGet(i, &rec)) {
        EXPECT_NE(rec.kind, kAlertLogFatal) << "allocation " << n;
      }
    }
    alertLogClear();
    if (!fired) {
      EXPECT_EQ(ok, 1);
      return;
    }
    if (ok) {  /* only the name failed: still a pattern */
      deletePat((*gCurPatDoc)->firstPat, 1);
      return;
    }
    EXPECT_EQ((*gCurPatDoc)->firstPat, p) << n;
    EXPECT_EQ(tbMemLiveBlocks(), live) << n;
  });
  gMemFailed = 0;
  DisposeHandle(h);
}

TEST_F(DocTest, HomingKeepsTheScreenPlaceOfTheFamilyAndMovesSplines) {
  PatRec **a = addPat({{20, 30}, {40, 30}, {40, 50}});
  makeSplineEdge((*a)->outline, {{20, 30}, {30, 25}, {40, 30}});
  PatRec **locked = addPat({{5, 5}, {9, 5}, {9, 9}});
  (*locked)->attrs |= kAttrLocked;
  (*a)->pendingOffset = makeDPt(3, 4);
  homePats(1);
  EXPECT_TRUE(equalDPt((*a)->outline->pos, makeDPt(0, 0)));
  EXPECT_TRUE(equalDPt((*a)->pendingOffset, makeDPt(0, 0)));
  const DPoint *sp = (const DPoint *)*(*a)->outline->outEdge->spline->pts;
  EXPECT_TRUE(equalDPt(sp[1], makeDPt(10, -5)));
  const DPoint *cp = (const DPoint *)*(*a)->outline->outEdge->spline->ctrlPts;
  EXPECT_TRUE(equalDPt(cp[2], makeDPt(2 - 20, 2 - 30)));
  EXPECT_TRUE(equalDPt((*locked)->outline->pos, makeDPt(5, 5)));  /* locked stays */
  homePats(0);
  EXPECT_TRUE(equalDPt((*locked)->outline->pos, makeDPt(0, 0)));
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
}

TEST_F(DocTest, FlatteningReplacesSplineEdgesByTheirPolyline) {
  PatRec **p = addPat({{0, 0}, {10, 0}, {10, 10}});
  makeSplineEdge((*p)->outline, {{0, 0}, {3, -2}, {7, -2}, {10, 0}});
  makeSplineEdge((*p)->outline->next, {{10, 0}, {10, 10}});  /* no inner points */
  VertexRec *copy = copyBound((*p)->outline, p);
  ASSERT_EQ(flattenSplineEdges(copy), copy);
  EXPECT_EQ(countVertices(copy), 5);
  EXPECT_TRUE(checkBound(copy));
  for (VertexRec *v = copy;;) {
    EXPECT_EQ(v->outEdge->curveType, kCurveLine);
    if ((v = v->next) == copy) break;
  }
  EXPECT_TRUE(equalDPt(copy->next->pos, makeDPt(3, -2)));
  disposeBound(copy);

  /* A failed allocation leaves the ring whole. */
  for (long n = 1; n <= 5; n++) {
    VertexRec *c = copyBound((*p)->outline, p);
    tbMemFailAfter(n, 0);
    VertexRec *r = flattenSplineEdges(c);
    tbMemFailAfter(0, 0);
    EXPECT_EQ(r, nullptr) << n;
    EXPECT_TRUE(checkBound(c)) << n;
    disposeBound(c);
  }
  gMemFailed = 0;
}

TEST_F(DocTest, ShapeTests) {
  struct Case {
    std::initializer_list<DPoint> pts;
    int crosses, flat;
  } cases[] = {
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, 0},          /* square */
      {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 1, 0},          /* bow tie */
      {{{0, 0}, {5, 0.04}, {10, 0}, {5, -0.04}}, 0, 1},      /* a sliver within 0.5 */
      {{{0, 0}, {10, 0}, {10, 10}}, 0, 0},                   /* three edges never cross */
  };
  for (const Case &c : cases) {
    PatRec **p = addPat(c.pts);
    EXPECT_EQ(ringCrossesItself((*p)->outline), c.crosses);
    EXPECT_EQ(isPatOutlineFlat(p), c.flat);
  }
  /* A spline edge that bulges makes a flat-looking vertex polygon a real piece. */
  PatRec **s = addPat({{0, 0}, {10, 0}});
  EXPECT_EQ(isPatOutlineFlat(s), 1);
  makeSplineEdge((*s)->outline, {{0, 0}, {5, 8}, {10, 0}});
  EXPECT_EQ(isPatOutlineFlat(s), 0);
}

TEST_F(DocTest, GradedOutlinesCrossInSomeSize) {
  struct Case {
    const char *what;
    DPoint delta;  /* of vertex 1 in size 2, grade units */
    int crosses;
  } cases[] = {
      {"every size a plain quadrilateral", {1, 1}, 0},
      {"size 2 folds over the left side", {-3, 1}, 1},  /* (10,0) to (-5,5) */
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PatRec **p = square();
    GRuleRec **rule = newGRule(0, 3);
    ASSERT_NE(rule, nullptr);
    for (int i = 0; i < 3; i++) (*rule)->isExplicit[i] = 1;
    (*rule)->deltas[2] = c.delta;
    (*p)->outline->next->gRule = rule;
    EXPECT_EQ(gradedOutlinesCross(p), c.crosses);
    EXPECT_TRUE(equalDPt((*p)->outline->next->pos, makeDPt(10, 0)));  /* outline untouched */
    EXPECT_EQ(countVertices((*p)->outline), 4);
    deletePat(p, 0);
  }
  /* A two-edge outline ends the test: nothing to cross. */
  PatRec **line = addPat({{0, 0}, {10, 0}});
  EXPECT_EQ(gradedOutlinesCross(line), 0);
  /* With the cut line shown as the outline and following it, each size is tested with its own
     cut line, built from the applied widths without a report. */
  PatRec **p = square();
  for (VertexRec *v = (*p)->outline;;) {
    v->outEdge->seamWidth = v->outEdge->ringSeamWidth = 2;
    if ((v = v->next) == (*p)->outline) break;
  }
  (*p)->cutLine = copyBound((*p)->outline, p);
  (*p)->seamMode |= kSeamExchanged | kSeamFollows;
  GRuleRec **rule = newGRule(0, 2);
  (*p)->outline->next->gRule = rule;
  alertLogClear();
  EXPECT_EQ(gradedOutlinesCross(p), 0);
  EXPECT_EQ(alertLogCount(), 0);
  /* Not following: the rings are exchanged for the test and back afterwards. */
  VertexRec *o = (*p)->outline, *cut = (*p)->cutLine;
  (*p)->seamMode &= (uint8_t)~kSeamFollows;
  cut->gRule = nullptr;
  EXPECT_EQ(gradedOutlinesCross(p), 0);
  EXPECT_EQ((*p)->outline, o);
  EXPECT_EQ((*p)->cutLine, cut);
}

}  // namespace
