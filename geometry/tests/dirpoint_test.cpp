// Curve points and direction points, tangents at vertices, and curves fitted to new ends.
#include <math.h>

#include "geomtest.h"
#include "patmodel/tracking.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "patmodel/pattern.h"
#include "services/prefs/shapeprefs.h"

namespace {

using DirPointTest = LeakCheckTest;

constexpr double kEps = 1e-9;

void expectPt(DPoint p, double x, double y, double eps = kEps) {
  EXPECT_NEAR(p.x, x, eps);
  EXPECT_NEAR(p.y, y, eps);
}

}  // namespace

// The corner of the straight edges (0,0)-(10,0) and (10,0)-(10,10): the two normal points
// are (10, 5) and (5, 0), and the direction point lies 5 units from the corner towards their
// midpoint (7.5, 2.5).
TEST_F(DirPointTest, CornerBisectsTheTwoNormals) {
  VertexRec *r = makeRing({{0, 0}, {10, 0}, {10, 10}});
  VertexRec *v = r->next;
  ASSERT_EQ(makeNotchVertex(v, 1), 1);
  double h = 5.0 / sqrt(2.0);
  expectPt(*v->dirPoint, 10 - h, h);
  gFlipNotchDir = 1;  // the other side: 5 units the opposite way
  setDefaultNotchDir(v, v->inEdge);
  gFlipNotchDir = 0;
  expectPt(*v->dirPoint, 10 + h, -h);
  gNotchLength = 2.0;
  setDefaultNotchDir(v, v->inEdge);
  gNotchLength = 1.0;
  expectPt(*v->dirPoint, 10 - 2 * h, 2 * h);
  disposeBound(r);
}

// At the last vertex of an open outline only the incoming edge counts: (10, 5).
TEST_F(DirPointTest, OpenOutlineEndUsesTheOneEdge) {
  PatRec **pat = (PatRec **)NewHandleClear(sizeof(PatRec));
  VertexRec *r = makeRing({{0, 0}, {10, 0}, {10, 10}}, pat);
  (*pat)->outline = r->next->next;  // the first vertex follows the gap: (10,0) is the last
  (*pat)->attrs |= kAttrOpen;
  VertexRec *v = r->next;
  ASSERT_EQ(makeNotchVertex(v, 0), 1);
  setDefaultNotchDir(v, v->inEdge);
  expectPt(*v->dirPoint, 10, 5);
  disposeBound(r);
  DisposeHandle((Handle)pat);
}

TEST_F(DirPointTest, StraightRunAndOppositeNormals) {
  VertexRec *r = makeRing({{0, 0}, {10, 0}, {20, 0}, {10, 10}});
  VertexRec *v = r->next;  // straight through: both normals agree
  ASSERT_EQ(makeNotchVertex(v, 1), 1);
  expectPt(*v->dirPoint, 10, 5);
  EXPECT_EQ(makeNotchVertex(v, 1), 0);  // already a curve point
  disposeBound(r);
  // a spike: the ring turns back on itself, the normals cancel and R1 is kept
  VertexRec *s = makeRing({{0, 0}, {10, 0}, {0, 0.0}, {0, 10}});
  VertexRec *tip = s->next;
  ASSERT_EQ(makeNotchVertex(tip, 1), 1);
  expectPt(*tip->dirPoint, 10, 5);
  disposeBound(s);
}

TEST_F(DirPointTest, FlipSetAndCorner) {
  VertexRec *r = makeRing({{0, 0}, {10, 0}, {10, 10}});
  VertexRec *v = r->next;
  EXPECT_EQ(makeCornerVertex(v), 0);  // a corner already: nothing changes
  EXPECT_EQ(turnNotchDirection(v), 0);
  ASSERT_EQ(makeNotchVertex(v, 0), 1);
  *v->dirPoint = makeDPt(12, 3);
  turnNotchDirection(v);
  expectPt(*v->dirPoint, 8, -3);
  EXPECT_EQ(turnNotchDirection(v), 1);
  expectPt(*v->dirPoint, 12, 3, 1e-12);
  setDirPointDist(v, sqrt(13.0) * 2);
  expectPt(*v->dirPoint, 14, 6, 1e-12);
  setNotchDirToward(v, makeDPt(0, 0), makeDPt(0, 4), 3);
  expectPt(*v->dirPoint, 10, 3);
  EXPECT_EQ(v->dirMode, 1);
  v->flags |= kVFlagDirStale;
  refreshDirPoint(v);
  EXPECT_FALSE(v->flags & kVFlagDirStale);
  EXPECT_EQ(makeCornerVertex(v), 1);
  EXPECT_EQ(v->kind, kVertexCorner);
  EXPECT_EQ(v->dirPoint, nullptr);
  EXPECT_EQ(v->dirMode, 0);
  disposeBound(r);
}

TEST_F(DirPointTest, CornerMeasures) {
  struct Case { DPoint next; bool left; bool flatOrSharp; } cases[] = {
      {{10, 10}, true, false},   // right angle, turning left
      {{10, -10}, false, false}, // right angle, turning right
      {{20, 0}, true, true},     // straight on
      {{0, 0.5}, true, true},    // nearly back on itself
  };
  for (const Case &c : cases) {
    VertexRec *r = makeRing({{0, 0}, {10, 0}, c.next});
    VertexRec *v = r->next;
    EXPECT_EQ(isLeftTurnAtVertex(v), c.left ? 1 : 0) << c.next.x << "," << c.next.y;
    EXPECT_EQ(isCornerFlatOrSharp(v, 0.99), c.flatOrSharp ? 1 : 0) << c.next.x << "," << c.next.y;
    disposeBound(r);
  }
  VertexRec *r = makeRing({{0, 0}, {10, 0}, {10, 10}});
  double cs, sn;
  cornerCosSin(r->next, &cs, &sn);
  EXPECT_NEAR(cs, 0, kEps);
  EXPECT_NEAR(sn, 1, kEps);
  disposeBound(r);
}

TEST_F(DirPointTest, FitCurveToNewEnds) {
  // straight to straight: nothing to fit
  VertexRec *a = makeRing({{0, 0}, {10, 0}, {5, 8}});
  VertexRec *b = makeRing({{5, 5}, {5, 15}, {0, 8}});
  EXPECT_EQ(fitEdgeCurveToEnds(a->outEdge, a->pos, a->next->pos, b->outEdge, b, b->next, kFitSameDir, 0), 1);
  EXPECT_EQ(b->outEdge->curveType, kCurveLine);
  EXPECT_EQ(b->outEdge->spline, nullptr);
  // a spline moved onto new ends a quarter turn away: its ends follow
  giveEdgeSpline(a->outEdge, 7);
  ASSERT_EQ(fitEdgeCurveToEnds(a->outEdge, a->pos, a->next->pos, b->outEdge, b, b->next, kFitSameDir, 0), 1);
  ASSERT_EQ(b->outEdge->curveType, kCurveSpline);
  const SplineRec *s = b->outEdge->spline;
  const DPoint *ctrl = (const DPoint *)*s->ctrlPts;
  expectPt(ctrl[0], 5, 5, 1e-9);
  expectPt(ctrl[s->count], 5, 15, 1e-9);
  disposeBound(a);
  disposeBound(b);
}

// At an end of the mirror line the direction point lies on the line, pointing inwards.
TEST_F(DirPointTest, MirrorLineEndsPointAlongTheLine) {
  PatRec **pat = (PatRec **)NewHandleClear(sizeof(PatRec));
  VertexRec *r = makeRing({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, pat);
  (*pat)->outline = r;
  r->flags2 |= kVFlag2MirrorEnd;
  r->next->flags2 |= kVFlag2MirrorEnd;
  for (VertexRec *v : {r, r->next}) ASSERT_EQ(makeNotchVertex(v, 1), 1);
  expectPt(*r->dirPoint, 5, 0);
  expectPt(*r->next->dirPoint, 5, 0);
  disposeBound(r);
  DisposeHandle((Handle)pat);
}
