/*
 * half_plane_clip_test.cpp: a convex polygon cut by the half-plane right of a directed line.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include "hg_test_support.h"
#include "nestengine/hodographs/half_plane_clip.h"

namespace {

const Points kUnitSquare = {0, 0, 0, 1, 1, 1, 1, 0};  /* clockwise */

int32_t clip(const Points &polygon, double ax, double ay, double bx, double by, Points *pOut) {
  double *aOut = nullptr;
  int32_t n = -1;
  int32_t rc = convex_polygon_schnitt_mit_halbebene(polygon.data(), point_count(polygon), ax, ay,
                                                    bx, by, -1.0, &aOut, &n);
  *pOut = points_of(aOut, n);
  if (n == 0) {
    EXPECT_EQ(aOut, nullptr);
  }
  free(aOut);
  return rc;
}

}  // namespace

TEST(HalfPlaneClip, ResultsByHowTheLineMeetsTheSquare) {
  struct Case {
    const char *zWhat;
    double a[2], b[2];
    Points expected;
  } aCases[] = {
      {"x = 0.5 upwards keeps 0.5 <= x <= 1", {0.5, 0}, {0.5, 1},
       {0.5, 0, 0.5, 1, 1, 1, 1, 0}},
      {"x = 0.5 downwards keeps 0 <= x <= 0.5", {0.5, 1}, {0.5, 0},
       {0.5, 1, 0.5, 0, 0, 0, 0, 1}},
      {"miss with the square on the left: nothing", {2, 0}, {2, 1}, {}},
      {"miss with the square on the right: all of it", {2, 1}, {2, 0}, kUnitSquare},
      {"through vertex (1, 1) only, square on the left: that vertex", {2, 0}, {0, 2}, {1, 1}},
      {"through vertex (1, 1) only, square on the right: all of it", {0, 2}, {2, 0}, kUnitSquare},
      {"along the edge x = 0, square on the right: all of it", {0, 0}, {0, 1}, kUnitSquare},
      {"along the edge x = 0, square on the left: its two ends", {0, 1}, {0, 0}, {0, 0, 0, 1}},
      {"diagonal through two vertices: each reported once", {0, 0}, {1, 1}, {0, 0, 1, 1, 1, 0}},
      {"diagonal reversed", {1, 1}, {0, 0}, {1, 1, 0, 0, 0, 1}},
      {"through a vertex and an edge interior", {0, 0}, {1, 0.5}, {0, 0, 1, 0.5, 1, 0}},
  };
  for (const Case &c : aCases) {
    Points out;
    EXPECT_EQ(clip(kUnitSquare, c.a[0], c.a[1], c.b[0], c.b[1], &out), 0) << c.zWhat;
    SCOPED_TRACE(c.zWhat);
    expect_same_cycle(out, c.expected, 1e-12);
  }
}

TEST(HalfPlaneClip, CutsThatWrapPastVertexZeroStayClockwise) {
  /* A hexagon cut by lines at many angles through its centre: every result is a clockwise
     convex polygon holding half the area, whichever edges the crossings fall on. */
  const Points hexagon = {0, 2, 1, 4, 3, 4, 4, 2, 3, 0, 1, 0};
  double area = signed_area(hexagon);
  for (int k = 0; k < 24; k++) {
    double a = k * 3.14159265358979323846 / 12.0 + 0.01;
    Points out;
    ASSERT_EQ(clip(hexagon, 2 - cos(a), 2 - sin(a), 2 + cos(a), 2 + sin(a), &out), 0) << k;
    EXPECT_NEAR(signed_area(out), area / 2, 1e-9) << k;
  }
}

TEST(HalfPlaneClip, EqualLinePointsFailWithoutAnEntry) {
  int32_t nBefore = error_list.count;
  Points out;
  EXPECT_EQ(clip(kUnitSquare, 0.5, 0.5, 0.5, 0.5, &out), 99);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(error_list.count, nBefore);
}
