// Segment intersection codes and point distances of the engine.
#include <gtest/gtest.h>

#include <math.h>

#include "nestengine/foundation/segments.h"

namespace {

// Segment A runs from P1 to P2 and B from Q1 to Q2. Expected results: 2 is a proper crossing, 1 an
// endpoint on the other segment or its line, 0 neither, 3 parallel or zero length. Result 1 alone
// does not mean that the segments meet: details 9 to 12 mark an endpoint on the other's line but
// beyond its ends.
struct IntersectionCase {
  const char *zWhat;
  double p1x, p1y, p2x, p2y, q1x, q1y, q2x, q2y;
  int result, detail;
};

// Segment A along the x axis from (0, 0) to (4, 0) unless a case says otherwise; k_len 3,
// k_par 6.
const IntersectionCase kIntersections[] = {
    {"proper crossing", 0, 0, 4, 0, 2, -1, 2, 1, 2, 0},
    {"apart, lines cross far away", 0, 0, 4, 0, 10, -1, 10, 1, 0, 0},
    {"A inside, B outside", 0, 0, 4, 0, 2, 1, 2, 3, 0, 0},
    {"collinear overlap", 0, 0, 4, 0, 1, 0, 6, 0, 3, 0},
    {"zero length", 0, 0, 0, 0, 2, -1, 2, 1, 3, 0},
    {"P1 on B", 0, 0, 4, 0, 0, -1, 0, 1, 1, 1},
    {"P2 on B", 0, 0, 4, 0, 4, -1, 4, 1, 1, 2},
    {"Q1 on A", 0, 0, 4, 0, 2, 0, 2, 1, 1, 3},
    {"Q2 on A", 0, 0, 4, 0, 2, 1, 2, 0, 1, 4},
    {"P1 = Q1", 0, 0, 4, 0, 0, 0, 0, 1, 1, 5},
    {"P2 = Q1", 0, 0, 4, 0, 4, 0, 4, 1, 1, 6},
    {"P1 = Q2", 0, 0, 4, 0, 0, 1, 0, 0, 1, 7},
    {"P2 = Q2", 0, 0, 4, 0, 4, 1, 4, 0, 1, 8},
    {"P1 on B's line beyond B", 0, 0, 4, 0, 0, 1, 0, 2, 1, 9},
    {"P2 on B's line beyond B", 0, 0, 4, 0, 4, 1, 4, 2, 1, 10},
    {"Q1 on A's line beyond A", 0, 0, 4, 0, 6, 0, 6, 1, 1, 11},
    {"Q2 on A's line beyond A", 0, 0, 4, 0, 6, 1, 6, 0, 1, 12},
    {"A stops short of B within the tolerance", 0, -5, 0, -0.0005, -1, 0, 1, 0, 1, 2},
    {"A stops short of B beyond the tolerance", 0, -5, 0, -0.002, -1, 0, 1, 0, 0, 0},
};

TEST(EngineSegments, IntersectionResultsAndEveryDetailCode) {
  for (const IntersectionCase &c : kIntersections) {
    // Marker values that no case produces as a crossing, so an untouched S can be recognised.
    double s[2] = {-7, -7};
    int32_t result = -1, detail = -1;
    // The return value is 0 even for parallel input; the outcome is in result. With k_len 3, a gap
    // of 0.0005 still counts as touching, while 0.002 does not.
    EXPECT_EQ(segment_intersection(c.p1x, c.p1y, c.p2x, c.p2y, c.q1x, c.q1y, c.q2x, c.q2y, s,
                                   &result, &detail, 3, 6),
              0);
    EXPECT_EQ(result, c.result) << c.zWhat;
    EXPECT_EQ(detail, c.detail) << c.zWhat;
    if (c.result == 3) {
      EXPECT_EQ(s[0], -7) << c.zWhat << ": S is not written for parallel segments";
    } else {
      // S is the crossing of the lines, for result 0 too: it lies on both lines.
      double cross = (c.p2x - c.p1x) * (s[1] - c.p1y) - (c.p2y - c.p1y) * (s[0] - c.p1x);
      // The cross product vanishes when S is on A's line, even outside A: in the far-apart case S
      // is (10, 0) while A ends at x = 4.
      EXPECT_NEAR(cross, 0.0, 1e-9) << c.zWhat;
      cross = (c.q2x - c.q1x) * (s[1] - c.q1y) - (c.q2y - c.q1y) * (s[0] - c.q1x);
      EXPECT_NEAR(cross, 0.0, 1e-9) << c.zWhat;
    }
    // Without a detail pointer only the result comes back.
    int32_t result2 = -1;
    segment_intersection(c.p1x, c.p1y, c.p2x, c.p2y, c.q1x, c.q1y, c.q2x, c.q2y, s, &result2,
                         nullptr, 3, 6);
    EXPECT_EQ(result2, c.result) << c.zWhat;
  }
  double s[2];
  int32_t result, detail;
  segment_intersection(0, 0, 4, 0, 2, -1, 2, 1, s, &result, &detail, 3, 6);
  EXPECT_DOUBLE_EQ(s[0], 2.0);
  EXPECT_DOUBLE_EQ(s[1], 0.0);
}

TEST(EngineSegments, PointToSegmentAndPolygonDistances) {
  int32_t outside = -1, code = -1;
  double f[2], nearest[2];
  // The distance comes back squared: a height of 3 gives 9.
  EXPECT_DOUBLE_EQ(point_line_foot(2, 3, 0, 0, 4, 0, &outside, f), 9.0);
  EXPECT_EQ(outside, 0);
  EXPECT_DOUBLE_EQ(f[0], 2.0);
  // The foot (6, 0) is past the end at x = 4, which sets the flag. The foot output may be null.
  point_line_foot(6, 3, 0, 0, 4, 0, &outside, nullptr);
  EXPECT_EQ(outside, 1);

  // Code 0 means the nearest point is the foot on the segment, 1 the first end, 2 the second. From
  // (7, 4) the nearest is (4, 0), so 3 * 3 + 4 * 4 = 25. A point exactly on an end still has code
  // 0.
  struct Case { double px, py; double d2; int code; double nx, ny; } cases[] = {
      {2, 3, 9, 0, 2, 0}, {7, 4, 25, 2, 4, 0}, {-3, 4, 25, 1, 0, 0}, {4, 0, 0, 0, 4, 0},
  };
  for (const Case &c : cases) {
    EXPECT_DOUBLE_EQ(point_segment_distance2(c.px, c.py, 0, 0, 4, 0, &code, nearest), c.d2);
    EXPECT_EQ(code, c.code);
    EXPECT_DOUBLE_EQ(nearest[0], c.nx);
    EXPECT_DOUBLE_EQ(nearest[1], c.ny);
  }

  const double square[] = {0, 0, 0, 4, 4, 4, 4, 0};
  double dist = -1;
  int32_t edge = -1;
  point_polygon_distance(0, 4, square, 4, 0, &dist, &edge, nearest, &code);
  EXPECT_EQ(dist, 0.0);
  EXPECT_EQ(edge, 0);  // vertex 1 is shared by edges 0 and 1: the first edge wins
  EXPECT_EQ(code, 2);
  point_polygon_distance(2, 1, square, 4, 0, &dist, &edge, nearest, &code);
  EXPECT_DOUBLE_EQ(dist, 1.0);
  EXPECT_EQ(edge, 3);  // the closing edge (4,0) -> (0,0)
  EXPECT_EQ(code, 0);
  // Without edge 3 the nearest sides are x = 0 and x = 4, both 2 away. The result is the plain
  // distance, not squared as in the segment function.
  point_polygon_distance(2, 1, square, 4, 1, &dist, &edge, nearest, &code);
  EXPECT_DOUBLE_EQ(dist, 2.0);  // open: no closing edge
  // With no vertices there is no edge to measure, and the distance is a huge value instead of 0.
  point_polygon_distance(2, 1, square, 0, 0, &dist, &edge, nearest, &code);
  EXPECT_EQ(dist, 1e99);
}

TEST(EngineSegments, PointOnSegment) {
  double a[2] = {0, 0}, b[2] = {10, 0}, va[2] = {3, 0}, vb[2] = {3, 10};
  // Code 1 is on the segment, ends included, 2 on its line but beyond the ends, 0 off the line. An
  // offset of 0.5e-6 still counts as on it. The vertical segment covers the case without x extent.
  struct Case { const double *p1, *p2; double qx, qy; int code; } cases[] = {
      {a, b, 5, 0.5e-6, 1}, {a, b, 20, 0, 2}, {a, b, 5, 1, 0}, {a, b, 10, 0, 1},
      {va, vb, 3, 5, 1},     {va, vb, 3, 11, 2}, {va, vb, 3.5, 5, 0},
  };
  for (const Case &c : cases) {
    double q[2] = {c.qx, c.qy};
    int32_t code = -1;
    EXPECT_EQ(point_on_segment(c.p1, c.p2, q, &code, 6), 0);
    EXPECT_EQ(code, c.code) << c.qx << "," << c.qy;
  }
}

}  // namespace
