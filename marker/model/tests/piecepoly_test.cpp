/*
 * piecepoly_test.cpp: piece polygons made from rings: golden arrays of the point, mark,
 * vertex-number and notch blocks, the rounding rule, concavity and bump bits, copies, and the
 * area of flattened spline rings against the ring's own area.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry/tolerances.h"
#include "markertest.h"
#include "patmodel/ringutil.h"

namespace {

using PiecePolyTest = MarkerTest;

struct Golden {
  std::vector<DPoint> pts;
  // Expected mark bits, as the tables below use them: 1 for a notch, 2 for a vertex kept as a
  // point, 4 for a start mark and 0x10 for a marked edge leaving the point. They add up, so a kept
  // vertex with a notch is 3 and one with a start mark is 6.
  std::vector<int> marks;
  // Ring vertex numbers counted from 0. The closing point repeats vertex 0, so a closed outline
  // ends in 0 again.
  std::vector<int> nums;
};

// Compares the four parallel blocks slot by slot. The size check comes before the loop because the
// loop reads the marks and numbers by the index of the points.
void expectGolden(const PiecePolyRec *p, const Golden &g) {
  ASSERT_NE(p, nullptr);
  // count is the index of the last point, not the number of points. A closed rectangle has five
  // points and count 4; with the closing point dropped it has four points and count 3.
  ASSERT_EQ(p->count + 1, (int32_t)g.pts.size());
  EXPECT_EQ(GetHandleSize(p->points), (Size)(g.pts.size() * sizeof(DPoint)))
      << "shrunk to n + 1 points";
  for (size_t i = 0; i < g.pts.size(); i++) {
    SCOPED_TRACE("point " + std::to_string(i));
    EXPECT_DOUBLE_EQ(polyPoints(p)[i].x, g.pts[i].x);
    EXPECT_DOUBLE_EQ(polyPoints(p)[i].y, g.pts[i].y);
    EXPECT_EQ(polyMarks(p)[i], g.marks[i]);
    EXPECT_EQ(polyVertexNumbers(p)[i], g.nums[i]);
  }
}

const std::vector<DPoint> kRect = {{10, 20}, {40, 20}, {40, 60}, {10, 60}};

// The origin passed to the build is subtracted from the ring positions, so (40, 60) with origin
// (10, 20) becomes (30, 40). The first and closing points are the same corner, yet their marks
// differ: 0 at the start and 2 at the close.
TEST_F(PiecePolyTest, RectangleGivesItsCornersRelativeToTheFirstVertex) {
  VertexRec *r = makeRing(kRect);
  PiecePolyRec *p = patternToPoly(r, 10, 20, 0);
  expectGolden(p, {{{0, 0}, {30, 0}, {30, 40}, {0, 40}, {0, 0}}, {0, 2, 2, 2, 2}, {0, 1, 2, 3, 0}});
  EXPECT_EQ(p->vertexCount, 4);
  EXPECT_EQ(p->notchCount, 0);
  EXPECT_EQ(p->notchTips, nullptr);
  // Points 0 and 4 are one corner of the ring, so both copies must hold the same angle.
  EXPECT_DOUBLE_EQ(polyAngles(p)[0], polyAngles(p)[4]);
  updateIsConcave(p);
  // The flags cover count + 1 points, so the closing copy is checked as well.
  for (int i = 0; i <= 4; i++) EXPECT_EQ(p->isconcave[i], 0) << "counter-clockwise, y up";
  /* The ring is not changed by the build. */
  EXPECT_EQ(countVertices(r), 4);
  // The origin is taken off in the polygon's own points; the ring must still stand at x = 10.
  EXPECT_EQ(r->pos.x, 10);
  freePiecePoly(p);
  disposeBound(r);
  /* A triangle has no concave points, even running clockwise. */
  r = makeRing({{0, 0}, {0, 10}, {10, 0}});
  p = patternToPoly(r, 0, 0, 0);
  ASSERT_EQ(p->count, 3);
  updateIsConcave(p);
  for (int i = 0; i <= 3; i++) EXPECT_EQ(p->isconcave[i], 0);
  freePiecePoly(p);
  disposeBound(r);
}

/* The middle vertex of a straight run goes unless something protects it. */
TEST_F(PiecePolyTest, CollinearVertexIsDroppedUnlessProtected) {
  // Vertex 1 at (20, 0) lies on the straight line from (0, 0) to (40, 0), which makes it the one
  // candidate for dropping.
  const std::vector<DPoint> pts = {{0, 0}, {20, 0}, {40, 0}, {40, 30}, {0, 30}};
  // Each case marks a fresh ring through a lambda without captures, which converts to the plain
  // function pointer. A mark on the edge leaving vertex 0 shows on both copies of that vertex, as
  // 0x10 at the start and 0x12 at the close.
  struct Case {
    const char *what;
    void (*mark)(VertexRec *ring);
    Golden golden;
  } cases[] = {
      {"plain", [](VertexRec *) {},
       /* Vertex 2 takes slot 1; the slot keeps the number it had (1), and without a mark of
          its own it is no vertex kept as a point. */
       {{{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}}, {0, 0, 2, 2, 2}, {0, 1, 3, 4, 0}}},
      {"notch", [](VertexRec *r) { r->next->kind = kVertexCurve; },
       {{{0, 0}, {20, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}},
        {0, 3, 2, 2, 2, 2},
        {0, 1, 2, 3, 4, 0}}},
      {"start mark", [](VertexRec *r) { r->next->flags2 |= kVFlag2StartMark; },
       {{{0, 0}, {20, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}},
        {0, 6, 2, 2, 2, 2},
        {0, 1, 2, 3, 4, 0}}},
      {"marked edge before", [](VertexRec *r) { r->outEdge->flags |= kEFlagReverseMark; },
       {{{0, 0}, {20, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}},
        {0x10, 2, 2, 2, 2, 0x12},
        {0, 1, 2, 3, 4, 0}}},
      {"marked edge after", [](VertexRec *r) { r->next->outEdge->flags |= kEFlagReverseMark; },
       {{{0, 0}, {20, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}},
        {0, 0x12, 2, 2, 2, 2},
        {0, 1, 2, 3, 4, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The mark changes the ring itself, so a ring shared between the cases would carry one
    // protection into the next.
    VertexRec *r = makeRing(pts);
    c.mark(r);
    PiecePolyRec *p = patternToPoly(r, 0, 0, 0);
    expectGolden(p, c.golden);
    freePiecePoly(p);
    disposeBound(r);
  }
}

TEST_F(PiecePolyTest, CoincidentVerticesKeepTheLaterOne) {
  // Vertices 1 and 2 lie about 0.000085 apart, close enough to count as one point. The surviving
  // slot has the place of vertex 2 but the number 1, so the numbers run 0, 1, 3, 4, 0.
  const std::vector<DPoint> pts = {{0, 0}, {30, 0}, {30.00008, 0.00003}, {30, 20}, {0, 20}};
  VertexRec *r = makeRing(pts);
  PiecePolyRec *p = patternToPoly(r, 0, 0, 0);
  /* The later vertex takes the earlier one's slot; rounded to 4 decimals it is (30.0001, 0). */
  expectGolden(p, {{{0, 0}, {30.0001, 0}, {30, 20}, {0, 20}, {0, 0}},
                   {0, 0, 2, 2, 2},
                   {0, 1, 3, 4, 0}});
  freePiecePoly(p);
  disposeBound(r);
}

// The build passes vertex 0 once at the start and once more when it closes the outline, and it
// records a notch on both passes. Dropping the closing point leaves one record.
TEST_F(PiecePolyTest, NotchAtTheFirstVertexIsMetTwiceUnlessTheClosingPointIsDropped) {
  for (int drop = 0; drop <= 1; drop++) {
    SCOPED_TRACE(drop ? "open outline" : "closed outline");
    VertexRec *r = makeRing(kRect);
    r->kind = kVertexCurve;
    r->dirPoint = (DPoint *)NewPtr(sizeof(DPoint));
    *r->dirPoint = makeDPt(12, 23);
    r->curveKind = 3;
    r->curveParam = 0.75;
    // The last argument chooses the open outline, which ends at the last vertex instead of
    // repeating the first.
    PiecePolyRec *p = patternToPoly(r, 10, 20, (uint8_t)drop);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->notchCount, drop ? 1 : 2);
    // The tips block must be cut to the notches found, with no spare room left from the build.
    EXPECT_EQ(GetHandleSize(p->notchTips), (Size)(p->notchCount * sizeof(DPoint)));
    for (int k = 0; k < p->notchCount; k++) {
      // The tip is moved by the same origin as the points: (12, 23) less (10, 20) is (2, 3). The
      // kind and the width are taken over unchanged.
      EXPECT_EQ(polyNotchTips(p)[k].x, 2);
      EXPECT_EQ(polyNotchTips(p)[k].y, 3);
      EXPECT_EQ(p->notchKinds[k], 3);
      EXPECT_EQ(p->notchWidths[k], 0.75);
    }
    if (drop)
      expectGolden(p, {{{0, 0}, {30, 0}, {30, 40}, {0, 40}}, {1, 2, 2, 2}, {0, 1, 2, 3}});
    else
      expectGolden(p, {{{0, 0}, {30, 0}, {30, 40}, {0, 40}, {0, 0}}, {1, 2, 2, 2, 3},
                       {0, 1, 2, 3, 0}});
    freePiecePoly(p);
    disposeBound(r);
  }
}

// A marked edge is flagged on the point where it starts. The edge that closes the ring leaves
// vertex 3, so point 3 gets 0x12 while the closing point keeps a plain 2.
TEST_F(PiecePolyTest, MarkedVertexAndMarkedEdgesAreFlagged) {
  VertexRec *r = makeRing(kRect);
  nthVertex(r, 2)->flags2 |= kVFlag2StartMark;
  nthVertex(r, 3)->outEdge->flags |= kEFlagReverseMark;  /* the closing edge */
  PiecePolyRec *p = patternToPoly(r, 10, 20, 0);
  expectGolden(p, {{{0, 0}, {30, 0}, {30, 40}, {0, 40}, {0, 0}},
                   {0, 2, 6, 0x12, 2},
                   {0, 1, 2, 3, 0}});
  // The search answers with the point that carries the start mark, not with point 3, whose extra
  // bit belongs to its edge.
  EXPECT_EQ(findMarkedPolyVertex(p), 2);
  freePiecePoly(p);
  disposeBound(r);
  EXPECT_EQ(findMarkedPolyVertex(nullptr), -1);
}

TEST_F(PiecePolyTest, SplineEdgeIsFlattenedOnACopyAndItsEndsKeepTheirNumbers) {
  // The second argument gives edge 1, from (100, 0) to (100, 60), a spline through the control
  // point (130, 30).
  VertexRec *r = makeRing({{0, 0}, {100, 0}, {100, 60}, {0, 60}}, {{1, {{130, 30}}}});
  const long before = splinePtCount(r->next->outEdge->spline);
  PiecePolyRec *p = patternToPoly(r, 0, 0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(splinePtCount(r->next->outEdge->spline), before) << "the ring itself is unchanged";
  const DPoint *pt = polyPoints(p);
  const int16_t *num = polyVertexNumbers(p);
  // Without flattening, four corners would give a count of 4.
  EXPECT_GT(p->count, 6) << "the curve is flattened into points";
  /* Corners in order with their numbers; curve points between vertices 1 and 2 carry none. */
  EXPECT_EQ(num[1], 1);
  EXPECT_EQ(pt[1].x, 100);
  // -1 means that vertex 2 has not been met yet. Until then the points after index 1 must belong
  // to the curve.
  int32_t at2 = -1;
  for (int32_t i = 2; i < p->count; i++) {
    if (num[i] == 2) at2 = i;
    else if (at2 < 0) {
      EXPECT_EQ(num[i], -1);
      EXPECT_GT(pt[i].x, 100) << "curve points bulge out";
    }
  }
  // Index 2 would mean that vertex 2 follows vertex 1 directly, so a larger index proves at least
  // one curve point between them.
  ASSERT_GT(at2, 2);
  EXPECT_EQ(pt[at2].x, 100);
  EXPECT_EQ(pt[at2].y, 60);
  EXPECT_EQ(num[p->count], 0);
  for (int32_t i = 0; i <= p->count; i++) {
    // Rounding a value that is already rounded gives the same value, so equality shows that the
    // stored x was rounded, curve points included.
    EXPECT_EQ(pt[i].x, roundToDecimals(pt[i].x, 4));
  }
  freePiecePoly(p);
  disposeBound(r);
}

// 1.2345499 goes down because its fifth decimal is 4, whatever follows it. 7.99996 carries through
// the whole row of nines to 8, and negative values mirror the positive ones.
TEST(RoundToDecimals, TheDigitAfterTheLastDecidesHalvesAwayFromZero) {
  struct {
    double v, want;
  } cases[] = {{1.23455, 1.2346}, {-1.23455, -1.2346}, {1.2345499, 1.2345},
               {0.00015, 0.0001}, {0, 0},            {12345.5, 12345.5},
               {7.99996, 8.0}};
  for (auto c : cases) EXPECT_DOUBLE_EQ(roundToDecimals(c.v, 4), c.want) << c.v;
}

TEST_F(PiecePolyTest, ConcavityAndBumpBitsOfAnLShape) {
  /* Counter-clockwise with y up; the reflex corner is (20, 10). */
  VertexRec *r = makeRing({{0, 0}, {40, 0}, {40, 10}, {20, 10}, {20, 30}, {0, 30}});
  PiecePolyRec *p = patternToPoly(r, 0, 0, 0);
  ASSERT_EQ(p->count, 6);
  // The order of calls matters: the bump words are built from the concavity flags, so before
  // updateIsConcave there is no result.
  EXPECT_EQ(makeVertexBumpInfo(p), nullptr) << "needs the concavity flags";
  updateIsConcave(p);
  // At (20, 10) the outline turns from heading left to heading up, a right turn in a
  // counter-clockwise outline. The other corners turn left.
  const int want[7] = {0, 0, 0, 1, 0, 0, 0};
  for (int i = 0; i <= 6; i++) EXPECT_EQ(p->isconcave[i], want[i]) << i;
  Handle h = makeVertexBumpInfo(p);
  ASSERT_NE(h, nullptr);
  // The handle holds one 32-bit word per point, indexed like the points themselves.
  const uint32_t *w = (const uint32_t *)*h;
  /* Point 1 (40, 0): horizontal into it, the largest x and the smallest y of its neighbours. */
  EXPECT_EQ(w[1], (uint32_t)(kBumpSegHorizontal | kBumpMinY | kBumpSideRight | kBumpMaxX |
                             kBumpSideUp));
  /* Point 3 (20, 10) is reflex: its segment class alone. */
  EXPECT_EQ(w[3], (uint32_t)kBumpSegHorizontal);
  // Points 0 and 6 are the same corner and must be classed alike.
  EXPECT_EQ(w[0], w[6]);
  DisposeHandle(h);
  double x0, y0, x1, y1;
  polyBounds(p, &x0, &y0, &x1, &y1);
  EXPECT_EQ(x0, 0);
  EXPECT_EQ(y0, 0);
  EXPECT_EQ(x1, 40);
  EXPECT_EQ(y1, 30);
  RgnHandle rgn = polyToRegion(p);
  ASSERT_NE(rgn, nullptr);
  Rect b;
  GetRegionBounds(rgn, &b);
  EXPECT_EQ(b.right - b.left, 40);
  DisposeRgn(rgn);
  freePiecePoly(p);
  disposeBound(r);
}

TEST_F(PiecePolyTest, CopiesAreDeepAndReversedNumbersKeepVertexZero) {
  VertexRec *r = makeRing(kRect);
  r->next->kind = kVertexCurve;
  PiecePolyRec *p = patternToPoly(r, 10, 20, 0);
  updateIsConcave(p);
  PiecePolyRec *c = copyPiecePoly(p);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->points, p->points);
  EXPECT_EQ(c->notchCount, 1);
  EXPECT_EQ(memcmp(*c->points, *p->points, (size_t)GetHandleSize(p->points)), 0);
  // Five flags, one for each of the count + 1 points.
  EXPECT_EQ(memcmp(c->isconcave, p->isconcave, 5), 0);
  // Read backwards the numbers are 0, 3, 2, 1, 0. Taking each nonzero one from 4 gives 0, 1, 2, 3,
  // 0, and vertex 0 stays 0.
  copyReversedVertexNumbers(c, p);
  /* Numbers 0, 1, 2, 3, 0 read backwards from point 0 and renumbered from the other side. */
  const int want[5] = {0, 1, 2, 3, 0};
  for (int i = 0; i <= 4; i++) EXPECT_EQ(polyVertexNumbers(c)[i], want[i]) << i;
  int16_t src[5] = {0, -1, 2, 3, 0}, dst[5];
  // The -1 of a curve point is moved but not renumbered: 0, -1, 2, 3, 0 backwards is 0, 3, 2, -1,
  // 0, which becomes 0, 1, 2, -1, 0.
  reverseVertexNumbers(dst, src, 4, 4);
  const int want2[5] = {0, 1, 2, -1, 0};
  for (int i = 0; i <= 4; i++) EXPECT_EQ(dst[i], want2[i]) << i;
  freePiecePoly(c);
  freePiecePoly(p);
  disposeBound(r);
}

// Runs the same build again and again with the failure set one allocation later each time, and
// stops at the first run that finishes before the failure is reached. The spline and the notch
// bring their own blocks into the build.
TEST_F(PiecePolyTest, EveryAllocationFailureGivesNilAndLeaksNothing) {
  VertexRec *r = makeRing({{0, 0}, {100, 0}, {100, 60}, {0, 60}}, {{1, {{130, 30}}}});
  r->kind = kVertexCurve;
  long n = 1;
  for (;; n++) {
    tbMemFailAfter(n, 0);
    PiecePolyRec *p = patternToPoly(r, 0, 0, 0);
    // The outcome is read before the next line disarms the failure, so that the checks and the
    // freeing below run with normal memory.
    const bool fired = tbMemFaultFired();
    tbMemFailAfter(0, 0);
    if (!fired) {
      ASSERT_NE(p, nullptr);
      freePiecePoly(p);
      break;
    }
    /* A failed spline re-evaluation falls back on the ring itself; anything else is nil. */
    if (p) freePiecePoly(p);
  }
  // The loop ends at the first n that was not reached, so a value above 5 means that at least five
  // allocations were made to fail.
  EXPECT_GT(n, 5);
  disposeBound(r);
  // The flag is global and is cleared here so that the failures forced above do not show in a
  // later test.
  gMemFailed = 0;
}

/* Random star-shaped rings with spline edges: the polygon's area is the ring's area (its
   spline polylines at the standard flattening) within what the flattening may move. */
TEST_F(PiecePolyTest, AreaOfRandomSplinedRingsMatchesTheRingArea) {
  // A fixed seed makes the 40 rings the same on each run, so a trial number in a failure can be
  // reproduced.
  std::mt19937 rng(95);
  std::uniform_real_distribution<double> rad(60, 140), jitter(-0.3, 0.3);
  for (int trial = 0; trial < 40; trial++) {
    const int n = 5 + trial % 7;
    std::vector<DPoint> pts;
    for (int k = 0; k < n; k++) {
      // Equal steps of the angle around (200, 200) keep the corners in counter-clockwise order
      // whatever their radii are.
      const double a = 2 * M_PI * k / n;
      const double rr = rad(rng);
      pts.push_back(makeDPt(200 + rr * cos(a), 200 + rr * sin(a)));
    }
    std::map<int, std::vector<DPoint>> curves;
    for (int k = 0; k < n; k += 2) {
      // The control point lies between 0.2 and 0.8 of the way from corner k to the next, so it
      // stays inside the sector of its own edge.
      const double a = 2 * M_PI * (k + 0.5 + jitter(rng)) / n;
      const double rr = rad(rng);
      curves[k] = {makeDPt(200 + rr * cos(a), 200 + rr * sin(a))};
    }
    VertexRec *r = makeRing(pts, curves);
    // The ring's splines are brought to the flattening before the area is taken, so that both
    // areas come from comparable polylines.
    ASSERT_NE(adaptRingSplines(r), nullptr);
    const double ringArea = ringDoubleArea(r) / 2;
    long perimeterPts = countCurvePts(r);
    // The first corner serves as origin; shifting a polygon does not change its area.
    PiecePolyRec *p = patternToPoly(r, pts[0].x, pts[0].y, 0);
    ASSERT_NE(p, nullptr);
    const double polyArea = shoelace2(polyPoints(p), p->count) / 2;
    /* Rounding moves each point by at most 0.00005 per axis; dropped points lie on straight
       runs within the tolerance. */
    const double slack = 1e-3 * perimeterPts + 1e-6 * fabs(ringArea);
    EXPECT_NEAR(polyArea, ringArea, slack) << "trial " << trial;
    EXPECT_EQ(alertLogCount(), 0) << "no write passed the bound of the points";
    freePiecePoly(p);
    disposeBound(r);
  }
}

TEST_F(PiecePolyTest, MissingBlocksAreToldAndChangeNothing) {
  PiecePolyRec *p = newPiecePoly(4);
  ASSERT_NE(p, nullptr);
  // A new polygon has room for count + 1 numbers, preset to -1, the value for a point that is no
  // ring vertex.
  for (int i = 0; i <= 4; i++) EXPECT_EQ(polyVertexNumbers(p)[i], -1);
  EXPECT_EQ(makeVertexBumpInfo(p), nullptr);
  // The angles are taken away to provoke the second refusal. The field is cleared after the
  // disposal so that freePiecePoly does not meet a dead handle.
  DisposeHandle(p->angle);
  p->angle = nullptr;
  updateIsConcave(p);
  EXPECT_EQ(p->isconcave, nullptr);
  // Two calls were refused, the bump words without flags and the flags without angles, and at
  // least two alerts are expected for them.
  EXPECT_GE(alertLogCount(), 2);
  freePiecePoly(p);
  freePiecePoly(nullptr);
}

}  // namespace
