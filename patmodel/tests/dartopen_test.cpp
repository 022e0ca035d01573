/*
 * dartopen_test.cpp: opening darts by width, moving part of a dart to another vertex and
 * closing darts, with the outline left as it was when memory runs out.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "geometry/dartgeom.h"
#include "geometry/dartopen.h"
#include "geometry/lines.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/innerpts.h"
#include "patmodel/patdoc.h"
#include "patmodel/ringutil.h"
#include "patmodel/tests/docfixture.h"
#include "patmodel/tests/ringtext.h"

namespace {

long visibleDarts(PatRec **pat) {
  long n = 0;
  for (const DartRec *d = (*pat)->darts; d; d = d->next)
    if (!(d->flags & kDartHidden)) n++;
  return n;
}

double openingAngle(const DartRec *d) {
  double c, s;
  EXPECT_EQ(dartOpening(d, &c, &s), 1);
  return acos(c);
}

class DartOpenTest : public DocTest {
 protected:
  /* Bottom (-20,0) (0,0) (10,0) (20,0) (30,0), top at y = 30; tip at (15, 10). With the cap,
     the bottom is v0 (-20,0), v1 (0,0), A (10,0), cap, B (20,0), (30,0). */
  void SetUp() override {
    DocTest::SetUp();
    pat = addPat({{-20, 0}, {0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 30}, {-20, 30}});
    tip = addPatPoint(15, 10, pat);
  }
  DartRec *withDart() {
    int code = 0;
    DartRec *d = addDartAtLegs(tip, node(2), node(3), 0, &code);
    EXPECT_NE(d, nullptr) << code;
    return d;
  }
  VertexRec *node(long i) { return getNthNode((*pat)->outline, i); }
  PatRec **pat = nullptr;
  VertexRec *tip = nullptr;
};

/* The run turns by the angle whose chord at the vertex's radius is 5w: acos(1 - (5w)^2/2r^2);
   the new dart has equal legs and its cap; a vertex on the tip refuses with -3. */
TEST_F(DartOpenTest, OpeningByWidthTurnsByTheChordAngle) {
  for (double w : {0.5, 1.0, 2.0}) {
    for (int side : {kRunSideAfter, kRunSideBefore}) {
      SCOPED_TRACE(w * 10 + side);
      PatRec **p = addPat({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 30}, {0, 30}});
      VertexRec *t = addPatPoint(20, 12, p);
      VertexRec *v = getNthNode((*p)->outline, 2);
      VertexRec *end = getNthNode((*p)->outline, side == kRunSideAfter ? 4 : 0);
      DPoint vWas = v->pos;
      ASSERT_EQ(openDartByWidth(t, v, end, w, side, 0), kDartOK);
      DartRec *d = (*p)->darts;
      ASSERT_NE(d, nullptr);
      VertexRec *moved = side == kRunSideAfter ? d->mid->next : d->mid->prev;
      VertexRec *fixed = side == kRunSideAfter ? d->mid->prev : d->mid->next;
      double r2 = distSqDPt(t->pos, vWas);
      int sd;
      double c = cosAngleAtPts(t->pos, fixed->pos, moved->pos, &sd);
      EXPECT_NEAR(acos(c), acos(1 - 25 * w * w / (2 * r2)), 1e-9);
      EXPECT_NEAR(sqrt(distSqDPt(fixed->pos, moved->pos)), 5 * w, 1e-9);
      EXPECT_EQ(fixed->pos.x, vWas.x);
      EXPECT_NEAR(distSqDPt(t->pos, moved->pos), r2, 1e-9);
      EXPECT_TRUE(checkPatDarts(p));
    }
  }
  VertexRec *onTip = node(3);
  VertexRec *t2 = addPatPoint(onTip->pos.x, onTip->pos.y, pat);
  std::string before = ringText((*pat)->outline);
  EXPECT_EQ(openDartByWidth(t2, onTip, node(0), 1, kRunSideAfter, 0), kDartZeroLeg);
  EXPECT_EQ(ringText((*pat)->outline), before);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

/* Moving the whole dart leaves a corner where its legs met and one dart at the new vertex;
   moving half leaves two darts of half the opening each. */
TEST_F(DartOpenTest, RotatingMovesTheOpening) {
  for (double fraction : {1.0, 0.5}) {
    SCOPED_TRACE(fraction);
    DocTest::TearDown();
    SetUp();
    DartRec *d = withDart();
    ASSERT_NE(d, nullptr);
    double whole = openingAngle(d);
    DPoint bWas = d->legEnd->pos;
    long count = countVertices((*pat)->outline);
    int code = 0;
    DartRec *rest = rotateDart(d, node(1), fraction, &code);
    EXPECT_EQ(code, kDartOK);
    EXPECT_EQ(visibleDarts(pat), fraction == 1.0 ? 1 : 2);
    DartRec *moved = nullptr;
    for (DartRec *x = (*pat)->darts; x; x = x->next)
      if (x != rest) moved = x;
    ASSERT_NE(moved, nullptr);
    EXPECT_NEAR(openingAngle(moved), whole * fraction, 1e-9);
    EXPECT_NEAR(sqrt(distSqDPt(tip->pos, moved->legStart->pos)),
                sqrt(distSqDPt(tip->pos, moved->legEnd->pos)), 1e-9);
    if (fraction == 1.0) {
      EXPECT_EQ(rest, nullptr);
      /* The vertex copy and the new cap come, the old cap and a leg go. */
      EXPECT_EQ(countVertices((*pat)->outline), count);
      VertexRec *corner = findNodeNearPt(bWas, (*pat)->outline, 1e-12);
      ASSERT_NE(corner, nullptr);
      EXPECT_EQ(corner->kind, kVertexCorner);
      EXPECT_EQ(corner->flags & kDartMarks, 0);
    } else {
      ASSERT_NE(rest, nullptr);
      EXPECT_NEAR(openingAngle(rest), whole / 2, 1e-9);
    }
    EXPECT_TRUE(checkPatDarts(pat));
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  }
}

/* Closing from one vertex turns the leg onto the other; from two vertices both legs turn half
   way and meet on the dart's centre line. The legs become one corner and the dart goes. */
TEST_F(DartOpenTest, ClosingMergesTheLegs) {
  struct Case {
    int v1, v2, side;  /* node indexes of v1 and v2 (-1: none) with the cap at index 3 */
    DPoint corner;
  } cases[] = {
      {1, -1, kRunSideAfter, {20, 0}},
      {5, -1, kRunSideBefore, {10, 0}},
      {5, 1, kRunSideAfter, {15, 10 - sqrt(125.0)}},
      {1, 5, kRunSideAfter, {15, 10 - sqrt(125.0)}},  /* given the other way round */
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.v1 * 10 + c.v2);
    DocTest::TearDown();
    SetUp();
    DartRec *d = withDart();
    ASSERT_NE(d, nullptr);
    long count = countVertices((*pat)->outline);
    int code = 0;
    ASSERT_EQ(closeDart(d, node(c.v1), c.v2 < 0 ? nullptr : node(c.v2), c.side, &code, 0), 1);
    EXPECT_EQ(code, kDartOK);
    EXPECT_EQ((*pat)->darts, nullptr);
    EXPECT_EQ(countVertices((*pat)->outline), count - 2);
    VertexRec *corner = findNodeNearPt(c.corner, (*pat)->outline, 1e-12);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->kind, kVertexCorner);
    EXPECT_EQ(tip->flags & kDartMarks, 0);
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  }
}

/* The same dart on an outline running the other way round, closed from a vertex two steps
   off: the run between turns so that the legs meet, carrying the vertex next to the turned
   leg with it ((30, 0) or (0, 0) turned about the tip by the dart's angle, 53.13 degrees, or
   (30, 0) by half of it when both sides turn). */
TEST_F(DartOpenTest, ClosingMergesTheLegsOnARingRunningTheOtherWay) {
  struct Case {
    int v1, v2, side;  /* node indexes with the cap at index 4 */
    DPoint corner, turned;
  } cases[] = {
      {1, -1, kRunSideAfter, {10, 0}, {16, -8}},
      {7, -1, kRunSideBefore, {20, 0}, {14, -8}},
      {7, 1, kRunSideAfter, {15, 10 - sqrt(125.0)}, {15 + 20 / sqrt(5.0), 10 - 35 / sqrt(5.0)}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.v1 * 10 + c.v2);
    DocTest::TearDown();
    DocTest::SetUp();
    pat = addPat({{-20, 30}, {30, 30}, {30, 0}, {20, 0}, {10, 0}, {0, 0}, {-20, 0}});
    tip = addPatPoint(15, 10, pat);
    int code = 0;
    DartRec *d = addDartAtLegs(tip, node(3), node(4), 0, &code);
    ASSERT_NE(d, nullptr) << code;
    long count = countVertices((*pat)->outline);
    ASSERT_EQ(closeDart(d, node(c.v1), c.v2 < 0 ? nullptr : node(c.v2), c.side, &code, 0), 1);
    EXPECT_EQ(code, kDartOK);
    EXPECT_EQ(countVertices((*pat)->outline), count - 2);
    EXPECT_NE(findNodeNearPt(c.corner, (*pat)->outline, 1e-9), nullptr) << ringText((*pat)->outline);
    EXPECT_NE(findNodeNearPt(c.turned, (*pat)->outline, 1e-9), nullptr) << ringText((*pat)->outline);
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  }
}

/* Building and closing under a failing n-th allocation, for every n: the outline and the dart
   list are as they were, and nothing leaks. */
TEST_F(DartOpenTest, FailedClosingAndOpeningLeaveThePatternAsItWas) {
  DartRec *d = withDart();
  ASSERT_NE(d, nullptr);
  std::string before = ringText((*pat)->outline);
  for (long n = 1;; n++) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 100);
    long live = tbMemLiveBlocks();
    tbMemFailAfter(n, 0);
    int code = 0;
    int r = closeDart(d, node(1), node(5), kRunSideAfter, &code, 1);
    tbMemFailAfter(0, 0);
    gMemFailed = 0;
    if (r == 1) break;
    EXPECT_EQ(ringText((*pat)->outline), before);
    EXPECT_EQ((*pat)->darts, d);
    EXPECT_EQ(tbMemLiveBlocks(), live);
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  }
  before = ringText((*pat)->outline);
  for (long n = 1;; n++) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 200);
    long live = tbMemLiveBlocks();
    tbMemFailAfter(n, 0);
    int r = openDartByWidth(tip, node(2), node(0), 1.0, kRunSideBefore, 1);
    tbMemFailAfter(0, 0);
    gMemFailed = 0;
    if (r == kDartOK) break;
    EXPECT_EQ(ringText((*pat)->outline), before);
    EXPECT_EQ((*pat)->darts, nullptr);
    EXPECT_EQ(tbMemLiveBlocks(), live);
  }
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

}  // namespace

namespace {

/* With the spline flag the fixed end of the turned run keeps its distance to the turned
   neighbour, on its own circle about the tip, and the curves at it end on its new place. */
TEST_F(DartOpenTest, SplineEndsAreRefittedAtTheRunEnd) {
  PatRec **p = addPat({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {40, 30}, {0, 30}});
  VertexRec *t = addPatPoint(20, 12, p);
  VertexRec *v = getNthNode((*p)->outline, 2), *end = getNthNode((*p)->outline, 4);
  giveEdgeSpline(end->inEdge, 9);
  giveEdgeSpline(end->outEdge, 9);
  double r2 = distSqDPt(t->pos, end->pos), len = sqrt(distSqDPt(end->pos, end->prev->pos));
  ASSERT_EQ(openDartByWidth(t, v, end, 1.0, kRunSideAfter, 1), kDartOK);
  EXPECT_NEAR(distSqDPt(t->pos, end->pos), r2, 1e-9);
  EXPECT_NEAR(sqrt(distSqDPt(end->pos, end->prev->pos)), len, 1e-9);
  for (EdgeRec *e : {end->inEdge, end->outEdge}) {
    ASSERT_EQ(e->curveType, kCurveSpline);
    const DPoint *c = (const DPoint *)*e->spline->ctrlPts;
    EXPECT_LT(distSqDPt(c[0], e->start->pos), 1e-12);
    EXPECT_LT(distSqDPt(c[e->spline->count], e->end->pos), 1e-12);
  }
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

}  // namespace
