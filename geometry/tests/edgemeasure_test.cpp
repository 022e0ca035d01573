// Edge and ring lengths, points at a fraction of an edge's length, lengths to a projection.
#include <math.h>

#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/spline.h"
#include "geomtest.h"

namespace {

class EdgeMeasureTest : public LeakCheckTest {};

// Gives edge e a spline whose polyline is the given points (an L-shaped or other bent path), so
// that lengths along the polyline differ from the chord.
void setPolyline(EdgeRec *e, std::initializer_list<DPoint> pts) {
  giveEdgeSpline(e, (long)pts.size());
  DPoint *p = (DPoint *)*e->spline->pts;
  long k = 0;
  for (DPoint q : pts) p[k++] = q;
}

TEST_F(EdgeMeasureTest, StraightEdgesMeasureInCentimetres) {
  VertexRec *r = makeRing({{0, 0}, {10, 0}, {10, 30}, {0, 30}});
  ASSERT_NE(r, nullptr);
  EXPECT_DOUBLE_EQ(edgeLength(r->outEdge), 2.0);          // 10 units = 2 cm
  EXPECT_DOUBLE_EQ(pathLengthBetween(r, r), 0.0);
  EXPECT_DOUBLE_EQ(pathLengthBetween(r, r->next), 2.0);   // just v's outgoing edge
  EXPECT_DOUBLE_EQ(boundLengthBetween(r, r->prev), 2.0 + 6.0 + 2.0);
  EXPECT_DOUBLE_EQ(pathLengthBetween(r->prev, r->next), 6.0 + 2.0);  // wraps past the first
  double x = -1, y = -1;
  EXPECT_TRUE(edgeMidPt(r->next->outEdge, &x, &y));
  EXPECT_DOUBLE_EQ(x, 10.0);
  EXPECT_DOUBLE_EQ(y, 15.0);
  disposeBound(r);
}

TEST_F(EdgeMeasureTest, VertexOfAnotherRingIsReportedNotWalkedForEver) {
  VertexRec *a = makeRing({{0, 0}, {10, 0}, {10, 10}});
  VertexRec *b = makeRing({{0, 0}, {10, 0}, {10, 10}});
  ASSERT_TRUE(a && b);
  EXPECT_DOUBLE_EQ(pathLengthBetween(a, b->next), 0.0);
  EXPECT_EQ(alertLogCount(), 1);
  disposeBound(a);
  disposeBound(b);
}

TEST_F(EdgeMeasureTest, SplineEdgesMeasureAlongTheirPolyline) {
  VertexRec *r = makeRing({{0, 0}, {10, 10}, {0, 20}});
  ASSERT_NE(r, nullptr);
  EdgeRec *e = r->outEdge;
  setPolyline(e, {{0, 0}, {10, 0}, {10, 10}});  // 20 units along, 14.1 as the chord
  EXPECT_DOUBLE_EQ(edgeLength(e), 4.0);

  struct {
    double t;
    int ok;
    double x, y;
  } cases[] = {
      {0.0, 1, 0, 0},       {0.25, 1, 5, 0},     {0.5, 1, 10, 0},  // the corner of the L
      {0.75, 1, 10, 5},     {1.0, 1, 10, 10},    // t = 1: the last polyline point
      {1.0001, 0, -7, -7},  {-0.0001, 0, -7, -7},
  };
  for (auto &c : cases) {
    double x = -7, y = -7;
    EXPECT_EQ(ptAtLengthOnEdge(e, c.t, &x, &y), c.ok) << "t=" << c.t;
    EXPECT_NEAR(x, c.x, 1e-9) << "t=" << c.t;
    EXPECT_NEAR(y, c.y, 1e-9) << "t=" << c.t;
  }
  double x, y;
  EXPECT_TRUE(edgeMidPt(e, &x, &y));  // halfway along the curve, not the chord's midpoint
  EXPECT_NEAR(x, 10.0, 1e-9);
  EXPECT_NEAR(y, 0.0, 1e-9);
  disposeBound(r);
}

TEST_F(EdgeMeasureTest, LengthToProjectionFromEitherEnd) {
  VertexRec *r = makeRing({{0, 0}, {20, 0}, {10, 10}});
  ASSERT_NE(r, nullptr);
  // Straight: the foot of (5, 7) is (5, 0); the foot is on the infinite line, not clamped.
  EXPECT_DOUBLE_EQ(lengthToProjection(r->outEdge, makeDPt(5, 7), 1), 1.0);
  EXPECT_DOUBLE_EQ(lengthToProjection(r->outEdge, makeDPt(5, 7), 2), 3.0);
  EXPECT_DOUBLE_EQ(lengthToProjection(r->outEdge, makeDPt(-5, 7), 1), 1.0);
  // Spline: polyline (0,0) (10,0) (10,10) (20,10) (20,0); P near the middle segment.
  setPolyline(r->outEdge, {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 0}});
  EXPECT_NEAR(lengthToProjection(r->outEdge, makeDPt(11, 4), 1), (10 + 4) / 5.0, 1e-9);
  EXPECT_NEAR(lengthToProjection(r->outEdge, makeDPt(11, 4), 2), (6 + 10 + 10) / 5.0, 1e-9);
  disposeBound(r);
}

}  // namespace
