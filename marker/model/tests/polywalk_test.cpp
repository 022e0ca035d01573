/*
 * polywalk_test.cpp: walking a distance along a polygon from a vertex, forwards and backwards:
 * inside a segment, across vertices, ending on a vertex, and refusing to run past either end.
 */
#include <gtest/gtest.h>

#include "marker/model/polywalk.h"

namespace {

/* An L-shaped run: 10 along x, then 5 up, then 10 back. */
const DPoint kPts[] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
const int32_t kLast = 3;

struct WalkCase {
  const char *name;
  bool forward;
  int32_t from;
  double d;
  bool ok;
  DPoint pt;
  int32_t index;   /* the vertex after (forward) or before (backward) the point */
};

TEST(PolyWalk, PointsAlongThePolygon) {
  const WalkCase cases[] = {
      {"inside the first segment", true, 0, 4, true, {4, 0}, 1},
      {"across a vertex", true, 0, 12, true, {10, 2}, 2},
      {"ends on a vertex", true, 0, 10, true, {10, 0}, 1},
      {"ends on a vertex within the tolerance", true, 1, 5.00001, true, {10, 5}, 2},
      {"zero distance is the vertex itself", true, 2, 0, true, {10, 5}, 2},
      {"reaches the last vertex exactly", true, 1, 15, true, {0, 5}, 3},
      {"runs past the last vertex", true, 1, 15.5, false, {0, 0}, -1},
      {"from the last vertex", true, 3, 1, false, {0, 0}, -1},
      {"backwards inside a segment", false, 3, 3, true, {3, 5}, 2},
      {"backwards across a vertex", false, 3, 13, true, {10, 2}, 1},
      {"backwards onto vertex 0", false, 2, 15, true, {0, 0}, 0},
      {"backwards past vertex 0", false, 2, 15.2, false, {0, 0}, -1},
      {"backwards from vertex 0", false, 0, 0.5, false, {0, 0}, -1},
      {"negative distance", true, 0, -1, false, {0, 0}, -1},
  };
  for (const WalkCase &c : cases) {
    SCOPED_TRACE(c.name);
    DPoint pt = {-99, -99};
    int32_t index = -1;
    const bool ok = c.forward ? pointForwardAlongPoly(kPts, kLast, c.from, c.d, &pt, &index)
                              : pointBackAlongPoly(kPts, c.from, c.d, &pt, &index);
    ASSERT_EQ(ok, c.ok);
    if (!ok) {
      EXPECT_EQ(index, -1);   /* outputs untouched */
      continue;
    }
    EXPECT_NEAR(pt.x, c.pt.x, 1e-3);
    EXPECT_NEAR(pt.y, c.pt.y, 1e-3);
    EXPECT_EQ(index, c.index);
  }
}

TEST(PolyWalk, ZeroLengthSegmentsAreSteppedOver) {
  const DPoint pts[] = {{0, 0}, {0, 0}, {3, 0}, {3, 0}, {3, 4}};
  DPoint pt;
  int32_t index;
  ASSERT_TRUE(pointForwardAlongPoly(pts, 4, 0, 5, &pt, &index));
  EXPECT_NEAR(pt.x, 3, 1e-9);
  EXPECT_NEAR(pt.y, 2, 1e-9);
  EXPECT_EQ(index, 4);
  ASSERT_TRUE(pointBackAlongPoly(pts, 4, 5, &pt, &index));
  EXPECT_NEAR(pt.x, 2, 1e-9);
  EXPECT_EQ(index, 1);
}

}  // namespace
