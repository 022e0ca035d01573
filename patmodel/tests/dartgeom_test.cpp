/*
 * dartgeom_test.cpp: dart caps (result codes, the fold of the cap onto the neighbouring edge),
 * truing, rebuilding and flipping caps, opening a dart into the outline, and the dart lists.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "geometry/dartgeom.h"
#include "geometry/dirpoint.h"
#include "geometry/lines.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/innerpts.h"
#include "patmodel/patdoc.h"
#include "patmodel/ringutil.h"
#include "patmodel/tests/docfixture.h"
#include "patmodel/tests/ringtext.h"

namespace {

/* Everything of a ring a failed operation must leave as it was. */
long dartCount(const DartRec *d) {
  long n = 0;
  for (; d; d = d->next) n++;
  return n;
}

/* The point p turned about c by the angle that takes `from` onto `to` (same distance). */
DPoint turnLike(DPoint c, DPoint from, DPoint to, DPoint p) {
  double a = atan2(to.y - c.y, to.x - c.x) - atan2(from.y - c.y, from.x - c.x);
  double x, y;
  rotateDPtAbout(c, p, cos(a), sin(a), &x, &y);
  return makeDPt(x, y);
}

class DartGeomTest : public DocTest {
 protected:
  /* A pattern whose bottom runs (x0,y0) -> (10,0) -> (20,0) -> (30,0), closed over the top,
     with an inner point as tip. */
  PatRec **bottomPat(DPoint start, DPoint tipPos, DPoint b = {20, 0}) {
    PatRec **pat = addPat({start, {10, 0}, b, {30, 0}, {30, 30}, {0, 30}});
    tip = addPatPoint(tipPos.x, tipPos.y, pat);
    return pat;
  }
  VertexRec *node(PatRec **pat, long i) { return getNthNode((*pat)->outline, i); }
  VertexRec *tip = nullptr;
};

/* The legs must agree within 0.075 cm (0.375 units): 10 and 10.3 units pass, 10 and 10.4 do
   not. Each case builds the cap on a pattern of its own and nothing changes on a refusal. */
TEST_F(DartGeomTest, CapResultCodes) {
  struct Case {
    const char *what;
    DPoint start, tip, b;
    int code;
  } cases[] = {
      {"legs 10 and 10.3", {0, 0}, {13, sqrt(91.0)}, {13 + sqrt(10.3 * 10.3 - 91), 0}, kDartOK},
      {"legs 10 and 10.4", {0, 0}, {13, sqrt(91.0)}, {13 + sqrt(10.4 * 10.4 - 91), 0},
       kDartLegsDiffer},
      {"edge beyond A too short", {8, 0}, {15, 10}, {20, 0}, kDartCapMissesEdge},
      {"legs ends coincide", {0, 0}, {10, 10}, {10, 0}, kDartDegenerate},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PatRec **pat = bottomPat(c.start, c.tip, c.b);
    std::string before = ringText((*pat)->outline);
    int code = 99;
    DartRec *d = addDartAtLegs(tip, node(pat, 1), node(pat, 2), 0, &code);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(d != nullptr, c.code == kDartOK);
    if (!d) {
      EXPECT_EQ(ringText((*pat)->outline), before);
      EXPECT_EQ((*pat)->darts, nullptr);
    } else {
      EXPECT_EQ((*pat)->darts, d);
      EXPECT_EQ(d->mid, node(pat, 2));
      EXPECT_TRUE(checkPatDarts(pat));
    }
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  }
}

/* P1 on the far end of the edge beyond A is refused with -4. */
TEST_F(DartGeomTest, CapPointOnTheFarVertexGivesMinus4) {
  PatRec **probe = bottomPat({0, 0}, {15, 10});
  DPoint p1, p2;
  ASSERT_EQ(dartCapPoints(tip, node(probe, 1), node(probe, 2), 0, &p1, &p2), kDartOK);
  PatRec **pat = bottomPat(p1, {15, 10});
  std::string before = ringText((*pat)->outline);
  int code = 0;
  EXPECT_EQ(makeDartCap(tip, node(pat, 1), node(pat, 2), nullptr, &code), nullptr);
  EXPECT_EQ(code, kDartCapAtFarEnd);
  EXPECT_EQ(ringText((*pat)->outline), before);
}

/* The fold check: turning the second leg onto the first about the tip brings the cap vertex
   onto the edge beyond the first leg, so the folded outline continues without a step. On both
   sides (the cap after A and before A) and for slanted neighbouring edges. */
TEST_F(DartGeomTest, FoldedCapContinuesTheOutline) {
  struct Case {
    DPoint start, tip;
    int swap;  /* build at the ring's second bottom vertex, the cap lying before it */
  } cases[] = {
      {{0, 0}, {15, 10}, 0}, {{0, 4}, {15, 10}, 0}, {{-5, -6}, {15, 12}, 0},
      {{0, 0}, {15, 10}, 1}, {{0, 4}, {15, 12}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.start.y + 100 * c.swap);
    PatRec **pat = bottomPat(c.start, c.tip);
    if (c.swap) {  /* the far edge is then (20,0) -> (30,0); slant it by moving (30,0) */
      node(pat, 3)->pos.y = c.start.y;
    }
    VertexRec *a = node(pat, c.swap ? 2 : 1), *b = node(pat, c.swap ? 1 : 2);
    EdgeRec *e1 = c.swap ? a->outEdge : a->inEdge;
    DPoint e1s = e1->start->pos, e1e = e1->end->pos;
    int code = 0;
    DartRec *d = addDartAtLegs(tip, a, b, 0, &code);
    ASSERT_NE(d, nullptr) << code;
    DPoint m = d->mid->pos;
    DPoint folded = turnLike(tip->pos, b->pos, a->pos, m);
    EXPECT_LT(distSqPtToSegment(folded, e1s, e1e), 1e-18);
    EXPECT_GT(distSqDPt(folded, a->pos), 1.0);  /* a real cap, not the leg end itself */
    /* The cap lies outside the outline's straight run, on the far side from the tip. */
    EXPECT_LT(crossAtPts(a->pos, b->pos, m) * crossAtPts(a->pos, b->pos, tip->pos), 0);
    /* Both legs became curve points whose direction points lie on the leg lines. */
    for (VertexRec *leg : {a, b}) {
      ASSERT_EQ(leg->kind, kVertexCurve);
      EXPECT_NEAR(crossAtPts(leg->pos, tip->pos, *leg->dirPoint), 0, 1e-9);
    }
    EXPECT_TRUE(checkPatDarts(pat));
  }
}

/* With a spline beyond the first leg, the cap edges get mirrored curves: the cap edge at A,
   mirrored back in the leg line, lies on that spline. */
TEST_F(DartGeomTest, SplineCapMirrorsTheNeighbouringCurve) {
  PatRec **pat = bottomPat({0, 0}, {15, 10});
  VertexRec *a = node(pat, 1), *b = node(pat, 2);
  giveEdgeSpline(a->inEdge, 11);
  int code = 0;
  DartRec *d = addDartAtLegs(tip, a, b, 0, &code);
  ASSERT_NE(d, nullptr) << code;
  EdgeRec *capA = a->outEdge, *capB = d->mid->outEdge;
  ASSERT_EQ(capA->curveType, kCurveSpline);
  ASSERT_EQ(capB->curveType, kCurveSpline);
  double la, lb, lc;
  ASSERT_TRUE(normLineFromPts(tip->pos, a->pos, &la, &lb, &lc));
  const DPoint *pts = (const DPoint *)*capA->spline->pts;
  long n = splinePtCount(capA->spline);
  for (long i = 0; i < n; i++) {
    double x, y;
    reflectPtInLineEq(pts[i].x, pts[i].y, la, lb, lc, &x, &y);
    EXPECT_NEAR(y, 0, 1e-6) << i;
  }
  DPoint end = ((const DPoint *)*capB->spline->ctrlPts)[capB->spline->count];
  EXPECT_LT(distSqDPt(end, b->pos), 1e-12);
}

/* Every allocation of the build may fail: the outline, its curve points and the dart list are
   then exactly as before and nothing leaks. */
TEST_F(DartGeomTest, AFailedCapLeavesThePatternAsItWas) {
  PatRec **pat = bottomPat({0, 0}, {15, 10});
  giveEdgeSpline(node(pat, 1)->inEdge, 11);
  makeNotchVertex(node(pat, 2), 1);
  std::string before = ringText((*pat)->outline);
  bool done = false;
  for (long n = 1; n < 200 && !done; n++) {
    SCOPED_TRACE(n);
    long live = tbMemLiveBlocks();
    tbMemFailAfter(n, 0);
    int code = 0;
    DartRec *d = addDartAtLegs(tip, node(pat, 1), node(pat, 2), 0, &code);
    bool fired = tbMemFaultFired();
    tbMemFailAfter(0, 0);
    gMemFailed = 0;
    (void)fired;  /* a failed refresh of a curve's polyline keeps the old one and goes on */
    if (d) {
      EXPECT_TRUE(checkPatDarts(pat));
      done = true;
    } else {
      EXPECT_NE(code, kDartOK);
      EXPECT_EQ(ringText((*pat)->outline), before);
      EXPECT_EQ((*pat)->darts, nullptr);
      EXPECT_EQ(tbMemLiveBlocks(), live);
    }
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  }
  EXPECT_TRUE(done);
}

/* A leg that drifted is trued when the cap is rebuilt; the flip builds the cap at the other
   leg; both keep the dart's marks right. */
TEST_F(DartGeomTest, RebuildTruesTheSecondLegAndFlipExchangesTheLegs) {
  PatRec **pat = bottomPat({0, 0}, {15, 10});
  VertexRec *a = node(pat, 1), *b = node(pat, 2);
  int code = 0;
  DartRec *d = addDartAtLegs(tip, a, b, 0, &code);
  ASSERT_NE(d, nullptr);
  /* Lengthen the second leg by 0.2 units, within the cap tolerance. */
  b->pos.x += 0.2;
  double ab = sqrt(distSqDPt(a->pos, b->pos));
  ASSERT_EQ(rebuildDartCap(d, 0), 1);
  EXPECT_NEAR(sqrt(distSqDPt(tip->pos, b->pos)), sqrt(distSqDPt(tip->pos, a->pos)), 1e-9);
  EXPECT_NEAR(sqrt(distSqDPt(a->pos, b->pos)), ab, 1e-9);
  EXPECT_EQ(a->next, d->mid);
  EXPECT_EQ(d->mid->next, b);
  EXPECT_EQ(countVertices((*pat)->outline), 7);
  EXPECT_TRUE(checkPatDarts(pat));

  DartRec *f = flipDartCap(d, &code);
  ASSERT_EQ(f, d) << code;
  EXPECT_EQ(d->legStart, b);
  EXPECT_EQ(d->legEnd, a);
  EXPECT_EQ(countVertices((*pat)->outline), 7);
  EXPECT_EQ(a->flags & kDartMarks, kDartLegEndMark);
  EXPECT_EQ(b->flags & kDartMarks, kDartLegStartMark);
  DPoint folded = turnLike(tip->pos, a->pos, b->pos, d->mid->pos);
  EXPECT_LT(distSqPtToSegment(folded, b->pos, b->next->pos), 1e-12);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

/* Opening the dart into the outline puts a vertex at the tip in place of the cap, with the
   tip's rules; the legs become corners and the dart and its cut-line partner are hidden, then
   purged. */
TEST_F(DartGeomTest, OpeningIntoTheOutlineFollowsTheLegs) {
  PatRec **pat = bottomPat({0, 0}, {15, 10});
  int code = 0;
  DartRec *d = addDartAtLegs(tip, node(pat, 1), node(pat, 2), 0, &code);
  ASSERT_NE(d, nullptr);
  DartRec *partner = newDart(nullptr, nullptr, nullptr, nullptr);
  (*pat)->cutDarts = partner;
  tip->gRule = newGRule(0, 3);
  (*tip->gRule)->deltas[1] = makeDPt(0.5, -1);
  VertexRec *m = d->mid;
  ASSERT_EQ(openDartIntoOutline(d), 1);
  EXPECT_EQ(m->pos.x, 15);
  EXPECT_EQ(m->pos.y, 10);
  EXPECT_EQ(m->kind, kVertexCorner);
  ASSERT_NE(m->gRule, nullptr);
  EXPECT_EQ((*m->gRule)->deltas[1].x, 0.5);
  EXPECT_EQ(m->inEdge->curveType, kCurveLine);
  EXPECT_EQ(node(pat, 1)->kind, kVertexCorner);
  EXPECT_EQ(node(pat, 3)->kind, kVertexCorner);
  EXPECT_TRUE(d->flags & kDartHidden);
  EXPECT_TRUE(partner->flags & kDartHidden);
  purgeHiddenDartsInList(pat);
  purgeHiddenCutDarts(pat);
  EXPECT_EQ((*pat)->darts, nullptr);
  EXPECT_EQ((*pat)->cutDarts, nullptr);
  EXPECT_EQ(tip->flags & kDartMarks, 0);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

/* Lists: indexes, lookups, purges from the front and the middle, incomplete darts and the
   reference checks. */
TEST_F(DartGeomTest, ListServices) {
  PatRec **pat = addPat({{0, 0}, {10, 0}, {15, -5}, {20, 0}, {30, 0}, {40, -5}, {50, 0},
                         {50, 30}, {0, 30}});
  VertexRec *v[9];
  for (int i = 0; i < 9; i++) v[i] = node(pat, i);
  VertexRec *t1 = addPatPoint(15, 10, pat), *t2 = addPatPoint(40, 10, pat);
  ASSERT_EQ(addDart(t1, v[2], v[1], v[3], pat), 1);
  ASSERT_EQ(addDart(t2, v[5], v[4], v[6], pat), 1);
  DartRec *second = (*pat)->darts, *first = second->next;  /* pushed at the head */
  markDartVertices(first);
  markDartVertices(second);
  EXPECT_EQ(dartIndex(first, pat, 0), 1);
  EXPECT_EQ(dartIndex(first, pat, 1), -1);
  EXPECT_EQ(dartAtIndex(0, pat, 0), second);
  EXPECT_EQ(dartAtIndex(2, pat, 0), nullptr);
  EXPECT_EQ(dartAtIndex(0, pat, 1), nullptr);
  EXPECT_EQ(findDartAtVertex(v[4], pat), second);
  EXPECT_EQ(findDartAtVertex(t1, pat), first);
  EXPECT_EQ(findDartAtVertex(v[0], pat), nullptr);
  EXPECT_FALSE(isDartIncomplete(nullptr));
  EXPECT_FALSE(isDartIncomplete(first));

  EXPECT_FALSE(validateDartRefs(first, (*pat)->outline, (*pat)->innerPoints));
  /* A leg without its mark and a tip not among the inner points are cleared. */
  v[3]->flags &= (uint16_t)~kDartLegEndMark;
  VertexRec *stray = newVertex(makeDPt(1, 1), kVertexInner);
  stray->flags |= kDartMarks;
  first->tip = stray;
  EXPECT_TRUE(validateDartRefs(first, (*pat)->outline, (*pat)->innerPoints));
  EXPECT_EQ(first->legEnd, nullptr);
  EXPECT_EQ(first->tip, nullptr);
  EXPECT_EQ(first->legStart, v[1]);
  EXPECT_TRUE(isDartIncomplete(first));
  /* Without rings only missing references count. */
  EXPECT_TRUE(validateDartRefs(first, nullptr, nullptr));
  EXPECT_FALSE(validateDartRefs(second, nullptr, nullptr));
  disposeVertex(stray);
  first->tip = t1;
  first->legEnd = v[3];

  /* Purging: the hidden head goes and the list starts at the next visible dart. */
  hideDart(second);
  purgeHiddenDarts(pat);
  EXPECT_EQ((*pat)->darts, first);
  EXPECT_EQ(dartCount((*pat)->darts), 1);
  EXPECT_EQ(v[4]->flags & kDartMarks, 0);
  ASSERT_EQ(addDart(t2, v[5], v[4], v[6], pat), 1);
  markDartVertices((*pat)->darts);
  hideDart(first);
  purgeHiddenDarts(pat);
  EXPECT_EQ(dartCount((*pat)->darts), 1);
  EXPECT_EQ(v[2]->flags & kDartMarks, 0);
  EXPECT_TRUE(checkPatDarts(pat));
}

}  // namespace
