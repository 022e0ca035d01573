// The grain line of a pattern and the line-against-outline intersections: the line of a
// rectangle in both grain directions, fixed grain lines setting the rotation, lines through
// vertices, hits at the start point, the cap on recorded hits and extended edges.
#include <math.h>
#include <stdlib.h>

#include <vector>

#include "docfixture.h"
#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/vertex.h"
#include "patmodel/grainline.h"
#include "patmodel/patxform.h"

namespace {

class Grain : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    (*(*gCurPatDoc)->state)->dispC |= kDispCGrainLines;
  }
  void TearDown() override {
    (*gCurPatDoc)->grainDir = kGrainHorizontal;
    DocTest::TearDown();
  }
};

TEST_F(Grain, ARectanglesLineRunsThroughItsMiddleAnEighthShortAtEachEnd) {
  const struct {
    uint8_t dir;
    double x0, y0, x1, y1;
  } cases[] = {{kGrainHorizontal, 5, 10, 35, 10}, {kGrainVertical, 20, 2.5, 20, 17.5}};
  for (const auto &c : cases) {
    SCOPED_TRACE((int)c.dir);
    (*gCurPatDoc)->grainDir = c.dir;
    PatRec **pat = addPat({{0, 0}, {40, 0}, {40, 20}, {0, 20}});
    calcPatGrainLine(gCurPatDoc, pat);
    EXPECT_NEAR((*pat)->grainStart.x, c.x0, 1e-9);
    EXPECT_NEAR((*pat)->grainStart.y, c.y0, 1e-9);
    EXPECT_NEAR((*pat)->grainEnd.x, c.x1, 1e-9);
    EXPECT_NEAR((*pat)->grainEnd.y, c.y1, 1e-9);
    // The arrow point lies 5 units beside the end, at right angles to the line.
    DPoint d = makeDPt((*pat)->grainArrow.x - (*pat)->grainEnd.x,
                       (*pat)->grainArrow.y - (*pat)->grainEnd.y);
    EXPECT_NEAR(hypot(d.x, d.y), 5, 1e-9);
    EXPECT_NEAR(d.x * (c.x1 - c.x0) + d.y * (c.y1 - c.y0), 0, 1e-9);
    EXPECT_TRUE(grainInsidePat(pat));
    // A mirrored pattern has its arrow on the other side.
    DPoint before = (*pat)->grainArrow;
    (*pat)->upkeep |= kUpkeepMirrored;
    calcGrainArrow(pat);
    EXPECT_NEAR((*pat)->grainArrow.x - (*pat)->grainEnd.x, -(before.x - (*pat)->grainEnd.x), 1e-9);
    EXPECT_NEAR((*pat)->grainArrow.y - (*pat)->grainEnd.y, -(before.y - (*pat)->grainEnd.y), 1e-9);
  }
}

TEST_F(Grain, NotShownOrFixedTheLineStaysAndAFixedOneSetsTheRotation) {
  PatRec **pat = addPat({{0, 0}, {40, 0}, {40, 20}, {0, 20}});
  (*(*gCurPatDoc)->state)->dispC &= (uint8_t)~kDispCGrainLines;
  (*pat)->grainStart = makeDPt(1, 1);
  (*pat)->grainEnd = makeDPt(1, 11);
  calcPatGrainLine(gCurPatDoc, pat);
  EXPECT_EQ((*pat)->grainEnd.y, 11);
  calcPatGrainLineNow(gCurPatDoc, pat);
  EXPECT_NEAR((*pat)->grainEnd.x, 35, 1e-9);
  EXPECT_FALSE((*(*gCurPatDoc)->state)->dispC & kDispCGrainLines);
  // A fixed line pointing along +y in a horizontal-grain document: a quarter turn.
  (*pat)->options |= kOptGrainFixed;
  (*pat)->grainStart = makeDPt(1, 1);
  (*pat)->grainEnd = makeDPt(1, 11);
  calcPatGrainLineNow(gCurPatDoc, pat);
  EXPECT_EQ((*pat)->grainEnd.y, 11);
  EXPECT_NEAR((*pat)->rotCos, 0, 1e-12);
  EXPECT_NEAR((*pat)->rotSin, 1, 1e-12);
}

// The rotation that takes the grain axis onto start -> end, for both grain directions.
TEST_F(Grain, TheRotationFromAGrainLine) {
  const double r = sqrt(0.5);
  const struct {
    uint8_t dir;
    DPoint s, e;
    double c, sn;
  } cases[] = {
      {kGrainHorizontal, {0, 0}, {10, 0}, 1, 0},  {kGrainHorizontal, {10, 0}, {0, 0}, -1, 0},
      {kGrainHorizontal, {0, 0}, {0, -10}, 0, -1}, {kGrainHorizontal, {0, 0}, {5, 5}, r, r},
      {kGrainHorizontal, {0, 0}, {5, -5}, r, -r}, {kGrainVertical, {0, 0}, {0, 10}, 1, 0},
      {kGrainVertical, {0, 10}, {0, 0}, -1, 0},    {kGrainVertical, {0, 0}, {10, 0}, 0, -1},
      {kGrainVertical, {10, 0}, {0, 0}, 0, 1},
  };
  PatRec **pat = square();
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << (int)c.dir << ": " << c.e.x << ", " << c.e.y);
    (*gCurPatDoc)->grainDir = c.dir;
    EXPECT_EQ(setRotationFromGrain(pat, c.s, c.e), 1);
    EXPECT_NEAR((*pat)->rotCos, c.c, 1e-9);
    EXPECT_NEAR((*pat)->rotSin, c.sn, 1e-9);
  }
}

TEST_F(Grain, ALineThroughAVertexDoesNotCrossThere) {
  PatRec **tri = addPat({{0, 0}, {20, 10}, {0, 20}});
  DPoint a, b;
  // y = 10 meets the left side at (0, 10) and passes the tip (20, 10) exactly.
  EXPECT_EQ(clipLineToOutline(makeDPt(-10, 10), makeDPt(0, 10), tri, &a, &b), 0);
  // y = 9 crosses both sides: the nearer first.
  ASSERT_EQ(clipLineToOutline(makeDPt(-10, 9), makeDPt(0, 9), tri, &a, &b), 1);
  EXPECT_NEAR(a.x, 0, 1e-9);
  EXPECT_NEAR(b.x, 18, 1e-9);
  // Crossings behind the start do not count.
  EXPECT_EQ(clipLineToOutline(makeDPt(10, 9), makeDPt(11, 9), tri, &a, &b), 0);
}

TEST_F(Grain, AHitAtTheStartCountsOnlyInItsMode) {
  PatRec **sq = square(10);
  VertexRec *ring = (*sq)->outline;
  const struct {
    int mode;
    double x;
  } cases[] = {{0, 10}, {kLineHitAtStart, 0}};
  for (const auto &c : cases) {
    DPoint hit;
    EdgeRec *edge = nullptr;
    VertexRec *vertex = nullptr;
    ASSERT_EQ(lineBoundIntsct(makeDPt(0, 5), makeDPt(5, 5), ring, c.mode, 0.25, &hit, &edge,
                              &vertex), 1);
    EXPECT_NEAR(hit.x, c.x, 1e-9) << c.mode;
    EXPECT_EQ(vertex, nullptr);
  }
  // Near a vertex the vertex is given.
  DPoint hit;
  EdgeRec *edge = nullptr;
  VertexRec *vertex = nullptr;
  ASSERT_EQ(lineBoundIntsct(makeDPt(5, 0.1), makeDPt(6, 0.1), ring, 0, 0.25, &hit, &edge, &vertex),
            1);
  EXPECT_EQ(vertex, ring->next);
  EXPECT_EQ(lineBoundIntsct(makeDPt(1, 1), makeDPt(1, 1), ring, 0, 0.25, &hit, &edge, &vertex), 0);
}

TEST_F(Grain, AnEdgeExtendedBeyondItsVertexMeetsTheOutline) {
  // An L: the bottom edge of the upper arm, extended left from its inner corner, meets the
  // left side at (0, 10).
  PatRec **l = addPat({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}});
  VertexRec *ring = (*l)->outline;
  VertexRec *inner = ring->next->next->next;  // (10, 10)
  DPoint hit;
  EdgeRec *edge = nullptr;
  VertexRec *vertex = nullptr;
  ASSERT_EQ(extendEdgeToBound(inner, ring, 1, 0, 0.25, &hit, &edge, &vertex), 1);
  EXPECT_NEAR(hit.x, 0, 1e-9);
  EXPECT_NEAR(hit.y, 10, 1e-9);
  EXPECT_EQ(edge, ring->prev->outEdge);
  // Forwards: the edge (10, 10) -> (10, 20) extended down from (10, 10) meets the bottom.
  ASSERT_EQ(extendEdgeToBound(inner, ring, 0, 0, 0.25, &hit, &edge, &vertex), 1);
  EXPECT_NEAR(hit.x, 10, 1e-9);
  EXPECT_NEAR(hit.y, 0, 1e-9);
}

TEST_F(Grain, RingHitsStopAtTheCapAndAnEdgeOnTheLineGivesBothEnds) {
  // A comb of 60 teeth: the line y = 5 crosses each tooth twice, 120 crossings in all.
  std::vector<DPoint> pts;
  for (int i = 0; i < 60; i++) {
    pts.push_back(makeDPt(2 * i, 0));
    pts.push_back(makeDPt(2 * i, 10));
    pts.push_back(makeDPt(2 * i + 1, 10));
    pts.push_back(makeDPt(2 * i + 1, 0));
  }
  pts.push_back(makeDPt(120, -5));
  pts.push_back(makeDPt(0, -5));
  PatRec **comb = addPat(pts);
  DPoint hits[kMaxLineHits];
  EdgeRec *edges[kMaxLineHits];
  EXPECT_EQ(ringLineHits((*comb)->outline, 0, 1, -5, hits, edges), kMaxLineHits);
  EXPECT_NEAR(hits[0].y, 5, 1e-9);
  // The line y = 10 holds the tops of the teeth: each gives its two ends, and the cap stops
  // before an edge whose hits would not fit.
  long n = ringLineHits((*comb)->outline, 0, 1, -10, hits, edges);
  EXPECT_LE(n, kMaxLineHits);
  EXPECT_GE(n, kMaxLineHits - 1);
  PatRec **sq = square(10);
  n = ringLineHits((*sq)->outline, 0, 1, 0, hits, edges);  // y = 0: the bottom edge
  ASSERT_GE(n, 2);
  EXPECT_EQ(edges[0], (*sq)->outline->outEdge);
  EXPECT_EQ(hits[0].x, 0);
  EXPECT_EQ(hits[1].x, 10);
}

TEST_F(Grain, ARotatedRectangleIsBoundedByItsTurnedCorners) {
  Rect r = {0, 0, 20, 10};  // top, left, bottom, right
  rotateRectBounds(&r, makeDPt(0, 0), 0, 1);
  EXPECT_EQ(r.left, -20);
  EXPECT_EQ(r.right, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, 10);
  Rect s = {0, 0, 2, 2};
  rotateRectBounds(&s, makeDPt(1, 1), sqrt(0.5), sqrt(0.5));  // corners 1.414 from the centre
  EXPECT_EQ(s.left, -0);
  EXPECT_EQ(s.right, 2);
  EXPECT_EQ(s.top, -0);
  EXPECT_EQ(s.bottom, 2);
  // Corners turned past the 16-bit plane stop at its edge.
  Rect far = {30000, 30000, 32000, 32000};
  rotateRectBounds(&far, makeDPt(0, 0), sqrt(0.5), sqrt(0.5));
  EXPECT_EQ(abs(far.top), 32767);
  EXPECT_EQ(far.bottom, far.top);
  EXPECT_LE(abs(far.left), 1415);
  EXPECT_LE(abs(far.right), 1415);
}

// A rotated piece is measured unrotated: its line is the unrotated one turned with it, and its
// geometry and region are as they were.
TEST_F(Grain, ARotatedPiecesLineTurnsWithIt) {
  PatRec **pat = addPat({{0, 0}, {40, 0}, {40, 20}, {0, 20}});
  rotatePatGeometry(pat, makeDPt(20, 10), 0, 1);
  addPatRotation(pat, 0, 1);
  ASSERT_EQ(makePatRgn(pat), 1);
  RgnHandle region = (*pat)->region;
  DPoint first = (*pat)->outline->pos;
  calcPatGrainLine(gCurPatDoc, pat);
  EXPECT_NEAR((*pat)->grainStart.x, 20, 1e-9);
  EXPECT_NEAR((*pat)->grainStart.y, -5, 1e-9);
  EXPECT_NEAR((*pat)->grainEnd.x, 20, 1e-9);
  EXPECT_NEAR((*pat)->grainEnd.y, 25, 1e-9);
  EXPECT_NEAR((*pat)->outline->pos.x, first.x, 1e-9);
  EXPECT_NEAR((*pat)->outline->pos.y, first.y, 1e-9);
  EXPECT_EQ((*pat)->region, region);
  EXPECT_FALSE((*pat)->status & kStatusRgnStale);
}

}  // namespace
