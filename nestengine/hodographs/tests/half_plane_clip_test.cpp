/*
 * half_plane_clip_test.cpp: a convex polygon cut by the half-plane right of a directed line.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <polyclipping/clipper.hpp>
#include <random>
#include <utility>
#include <vector>

#include "hg_test_support.h"
#include "nestengine/foundation/engine_alloc.h"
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
  ne_free(aOut);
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

/* A line through a vertex with the rest of the polygon on its left, so steep that an extended
   segment would put the vertex on its right by rounding: only that vertex stays. */
TEST(HalfPlaneClip, SidesAreTakenAgainstTheExactLine) {
  const Points triangle = {0, 0, 0, 10, 10, 0};
  Points out;
  EXPECT_EQ(clip(triangle, 0, 10, -0.3, 0, &out), 0);
  expect_same_cycle(out, {0, 10}, 0.0);
  for (double bad : {NAN, INFINITY}) {
    EXPECT_EQ(clip(triangle, 0, bad, 1, 1, &out), 99);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(clip({0, 0, 0, bad, 10, 0}, 0, 0, 1, 1, &out), 99);
    EXPECT_TRUE(out.empty());
  }
}

namespace {

const double kScale = 1e9;

ClipperLib::Path scaled_path(const Points &pts) {
  ClipperLib::Path path;
  for (size_t i = 0; i < pts.size(); i += 2) {
    path.push_back(ClipperLib::IntPoint((ClipperLib::cInt)llround(pts[i] * kScale),
                                        (ClipperLib::cInt)llround(pts[i + 1] * kScale)));
  }
  return path;
}

/* Clipper's area of the polygon within the half-plane right of a -> b (a large quadrilateral
   on that side of the line). */
double clipper_half_plane_area(const Points &polygon, const double *a, const double *b) {
  double dx = b[0] - a[0], dy = b[1] - a[1], len = hypot(dx, dy);
  dx *= 1000.0 / len;
  dy *= 1000.0 / len;
  /* Right of the direction (dx, dy) is (dy, -dx). */
  const Points half = {a[0] - dx, a[1] - dy, a[0] + dx, a[1] + dy,
                       a[0] + dx + dy, a[1] + dy - dx, a[0] - dx + dy, a[1] - dy - dx};
  ClipperLib::Clipper c;
  c.AddPath(scaled_path(polygon), ClipperLib::ptSubject, true);
  c.AddPath(scaled_path(half), ClipperLib::ptClip, true);
  ClipperLib::Paths out;
  c.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double area = 0.0;
  for (const ClipperLib::Path &p : out) area += ClipperLib::Area(p);
  return fabs(area) / (kScale * kScale);
}

/* A random convex polygon: points on a circle at sorted random angles, clockwise. */
Points random_convex(std::mt19937 &rng) {
  std::uniform_real_distribution<double> angle(0.0, 2 * M_PI), radius(1.0, 5.0);
  std::uniform_int_distribution<int32_t> count(3, 12);
  std::vector<double> angles(count(rng));
  for (double &a : angles) a = angle(rng);
  std::sort(angles.begin(), angles.end(), std::greater<double>());
  const double r = radius(rng);
  Points p;
  for (double a : angles) {
    p.push_back(r * cos(a));
    p.push_back(r * sin(a));
  }
  return p;
}

}  // namespace

/* Random convex polygons cut by random lines, many of them through a vertex or along an edge:
   the result has Clipper's area and is a clockwise polygon, a point, an edge or nothing. */
TEST(HalfPlaneClip, RandomCutsAgreeWithClipper) {
  std::mt19937 rng(14103);
  std::uniform_real_distribution<double> coord(-6.0, 6.0), unit(0.0, 1.0);
  std::uniform_int_distribution<int32_t> kind(0, 2);
  for (int32_t round = 0; round < 5000; round++) {
    Points polygon = random_convex(rng);
    const int32_t n = point_count(polygon);
    double a[2] = {coord(rng), coord(rng)}, b[2] = {coord(rng), coord(rng)};
    std::uniform_int_distribution<int32_t> vertex(0, n - 1);
    const int32_t v = vertex(rng), w = (v + 1) % n;
    switch (kind(rng)) {
      case 1:  /* through a vertex */
        a[0] = polygon[2 * v];
        a[1] = polygon[2 * v + 1];
        break;
      case 2:  /* along an edge, either way */
        a[0] = polygon[2 * v];
        a[1] = polygon[2 * v + 1];
        b[0] = polygon[2 * w];
        b[1] = polygon[2 * w + 1];
        if (unit(rng) < 0.5) std::swap(a, b);
        break;
      default:
        break;
    }
    if (a[0] == b[0] && a[1] == b[1]) continue;
    Points out;
    ASSERT_EQ(clip(polygon, a[0], a[1], b[0], b[1], &out), 0) << "round " << round;
    const double want = clipper_half_plane_area(polygon, a, b);
    const double got = point_count(out) >= 3 ? signed_area(out) : 0.0;
    EXPECT_NEAR(got, want, 1e-7) << "round " << round;
    if (point_count(out) >= 3) {
      EXPECT_GT(got, 0.0) << "round " << round;
    }
    if (HasFailure()) break;
  }
}
