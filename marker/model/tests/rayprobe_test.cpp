/*
 * rayprobe_test.cpp: the ray probes against outlines, the segment solver they share, the inside
 * test against an even-odd oracle and the polyline walkers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "marker/model/rayprobe.h"

namespace {

/* 1-based point arrays: slot 0 is never read, so it holds a point far away. */
std::vector<DPoint> oneBased(std::vector<DPoint> pts) {
  pts.insert(pts.begin(), makeDPt(1e9, -1e9));
  return pts;
}

const std::vector<DPoint> kSquare = oneBased({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
const std::vector<DPoint> kDiamond = oneBased({{5, 0}, {10, 5}, {5, 10}, {0, 5}});

TEST(RaySegmentHit, CasesOfTheSolver) {
  double x, y, t;
  bool side;
  /* Diagonal edge of a counter-clockwise outline, entered from outside. */
  EXPECT_TRUE(raySegmentHit({0, 5}, {10, 0}, {10, 10}, {20, 0}, &x, &y, &t, false, &side));
  EXPECT_DOUBLE_EQ(x, 15);
  EXPECT_DOUBLE_EQ(t, 1.5);
  /* A crossing behind the origin is computed but not a hit. */
  EXPECT_FALSE(raySegmentHit({30, 5}, {10, 0}, {10, 10}, {20, 0}, &x, &y, &t, false, &side));
  EXPECT_DOUBLE_EQ(t, -1.5);
  /* Vertical ray against a horizontal segment, and one that misses its ends by the tolerance. */
  EXPECT_TRUE(raySegmentHit({5, -5}, {0, 10}, {10, 0}, {0, 0}, &x, &y, &t, true, &side));
  EXPECT_DOUBLE_EQ(y, 0);
  EXPECT_DOUBLE_EQ(t, 0.5);
  EXPECT_FALSE(raySegmentHit({10, -5}, {0, 10}, {10, 0}, {0, 0}, &x, &y, &t, true, &side));
  /* Parallel to the ray: never crossed. */
  EXPECT_FALSE(raySegmentHit({0, 0}, {10, 0}, {1, 1}, {5, 1}, &x, &y, &t, false, &side));
}

struct ProbeCase {
  const char *what;
  const std::vector<DPoint> *poly;
  DPoint p;
  int member;  /* 0 left, 1 right, 2 up, 3 down: the reporting probes */
  bool found;
  DPoint hit;
  int32_t edge;
  bool atVertex;
  bool side;
};

TEST(RayProbes, ReportingProbesTable) {
  const ProbeCase cases[] = {
      {"through a vertex: answered by it, once", &kDiamond, {-5, 5}, 1, true, {0, 5}, 4, true, true},
      {"from inside to the right: leaving", &kSquare, {5, 5}, 1, true, {10, 5}, 2, false, false},
      {"from outside to the left: entering", &kSquare, {15, 5}, 0, true, {10, 5}, 2, false, true},
      {"at the origin, to the right: side one step on", &kSquare, {10, 5}, 1, true, {10, 5}, 2,
       false, false},
      {"at the origin, to the left", &kSquare, {10, 5}, 0, true, {10, 5}, 2, false, true},
      {"up from inside (y falls)", &kSquare, {5, 5}, 2, true, {5, 0}, 1, false, false},
      {"down from outside", &kSquare, {5, -5}, 3, true, {5, 0}, 1, false, true},
      {"along an edge: the vertices answer, not the edge", &kSquare, {-5, 0}, 1, true, {0, 0}, 1,
       true, true},
      {"away from the outline", &kSquare, {15, 5}, 1, false, {0, 0}, 0, false, false},
  };
  for (const ProbeCase &c : cases) {
    SCOPED_TRACE(c.what);
    DPoint hit{};
    int32_t edge = -1;
    bool atVertex = false, side = false, found;
    const DPoint *pts = c.poly->data();
    switch (c.member) {
      case 0: found = rayEdgeLeft(c.p, 1, 4, pts, &hit, &edge, &atVertex, &side); break;
      case 1: found = rayEdgeRight(c.p, 1, 4, pts, &hit, &edge, &atVertex, &side); break;
      case 2: found = rayEdgeUp(c.p, 1, 4, pts, &hit, &edge, &atVertex, &side); break;
      default: found = rayEdgeDown(c.p, 1, 4, pts, &hit, &edge, &atVertex, &side); break;
    }
    ASSERT_EQ(found, c.found);
    if (!found) continue;
    EXPECT_NEAR(hit.x, c.hit.x, 1e-12);
    EXPECT_NEAR(hit.y, c.hit.y, 1e-12);
    EXPECT_EQ(edge, c.edge);
    EXPECT_EQ(atVertex, c.atVertex);
    EXPECT_EQ(side, c.side);
  }
}

TEST(RayProbes, FilteredProbesChooseBySideAndGrazePastOppositeExtremes) {
  DPoint hit;
  bool side;
  const DPoint *sq = kSquare.data();
  /* Entering and leaving crossings of one ray through the square. */
  ASSERT_TRUE(rayEntryRight({-5, 5}, 1, 4, sq, 0xFFFF, nullptr, &hit, &side));
  EXPECT_EQ(hit.x, 0);
  EXPECT_TRUE(side);
  ASSERT_TRUE(rayExitRight({-5, 5}, 1, 4, sq, 0xFFFF, nullptr, &hit, &side));
  EXPECT_EQ(hit.x, 10);
  EXPECT_FALSE(side);
  ASSERT_TRUE(rayAnyDir(kDirRight, {-5, 5}, 4, sq, 0xFFFF, nullptr, &hit, &side));
  EXPECT_EQ(hit.x, 0);
  EXPECT_FALSE(rayEntryDir(3, {-5, 5}, 4, sq, 0, nullptr, &hit, &side)) << "no such direction";
  ASSERT_TRUE(rayExitDir(kDirUp, {5, 5}, 4, sq, 0, nullptr, &hit, &side));
  EXPECT_EQ(hit.y, 0);

  /* A diamond whose lowest-y vertex (index 1) lies on the ray. */
  const std::vector<DPoint> d = oneBased({{20, 5}, {25, 10}, {20, 15}, {15, 10}});
  uint32_t flags[5] = {0, 128, 0, 0, 0};
  ASSERT_TRUE(rayEntryRight({0, 5}, 1, 4, d.data(), 0, flags, &hit, &side));
  EXPECT_EQ(hit.x, 20);
  EXPECT_TRUE(side) << "an entry probe's vertex side";
  ASSERT_TRUE(rayAnyRight({0, 5}, 1, 4, d.data(), 0, flags, &hit, &side));
  EXPECT_FALSE(side) << "an any-hit probe's vertex side";
  /* The mover's vertex is a local maximum in y, the other's a local minimum: slide past. */
  EXPECT_FALSE(rayEntryRight({0, 5}, 1, 4, d.data(), 64, flags, &hit, &side));
  EXPECT_FALSE(rayAnyRight({0, 5}, 1, 4, d.data(), 0xFFFF, flags, &hit, &side));
  /* The same extremes do not filter rays along y. */
  EXPECT_TRUE(rayAnyDown({20, 0}, 1, 4, d.data(), 0xFFFF, flags, &hit, &side));
}

TEST(PtInPolyRay, OutlineAndOutsideAreNotInside) {
  const DPoint *sq = kSquare.data();
  EXPECT_TRUE(ptInPolyRay({5, 5}, 4, sq));
  EXPECT_TRUE(ptInPolyRay({9.99, 0.01}, 4, sq));
  EXPECT_FALSE(ptInPolyRay({10, 5}, 4, sq)) << "on the right edge";
  EXPECT_FALSE(ptInPolyRay({0, 5}, 4, sq)) << "on the left edge";
  EXPECT_FALSE(ptInPolyRay({5, 0}, 4, sq)) << "on the bottom edge";
  EXPECT_FALSE(ptInPolyRay({10, 10}, 4, sq)) << "a corner";
  EXPECT_FALSE(ptInPolyRay({15, 5}, 4, sq)) << "no crossing to its right";
  EXPECT_FALSE(ptInPolyRay({-5, 5}, 4, sq));
  EXPECT_TRUE(ptInPolyRay({3, 5}, 4, kDiamond.data())) << "the ray meets vertex (10, 5)";
  EXPECT_FALSE(ptInPolyRay({-3, 5}, 4, kDiamond.data()));
  /* The ray runs along a horizontal edge where the outline crosses its line: one crossing. */
  const std::vector<DPoint> ell = oneBased({{0, 0}, {40, 0}, {40, 10}, {20, 10}, {20, 30}, {0, 30}});
  EXPECT_TRUE(ptInPolyRay({10, 10}, 6, ell.data()));
  EXPECT_FALSE(ptInPolyRay({30, 10}, 6, ell.data())) << "on that edge";
  EXPECT_TRUE(ptInPolyRay({10, 0.5}, 6, ell.data()));
}

/* Even-odd rule on the half-open edges, an independent oracle for points off the outline. */
bool evenOdd(DPoint p, const std::vector<DPoint> &pts) {
  bool in = false;
  const size_t n = pts.size() - 1;
  for (size_t i = 1; i <= n; i++) {
    DPoint a = pts[i], b = pts[i == n ? 1 : i + 1];
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
      in = !in;
  }
  return in;
}

double distToOutline(DPoint p, const std::vector<DPoint> &pts) {
  double best = 1e300;
  const size_t n = pts.size() - 1;
  for (size_t i = 1; i <= n; i++) {
    DPoint a = pts[i], b = pts[i == n ? 1 : i + 1];
    double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double u = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    u = u < 0 ? 0 : u > 1 ? 1 : u;
    double ex = a.x + u * dx - p.x, ey = a.y + u * dy - p.y;
    best = std::min(best, sqrt(ex * ex + ey * ey));
  }
  return best;
}

/* Random star polygons on a coarse grid (so vertices often share a y with the test point, the
   case the vertex rule exists for), counter-clockwise with y up. */
TEST(PtInPolyRay, AgreesWithEvenOddOnRandomPolygons) {
  std::mt19937 rng(1995);
  std::uniform_int_distribution<int> rad(3, 20), coord(-22, 22);
  int checked = 0;
  for (int trial = 0; trial < 300; trial++) {
    const int n = 3 + trial % 12;
    std::vector<DPoint> pts;
    for (int k = 0; k < n; k++) {
      const double a = 2 * M_PI * k / n;
      const int r = rad(rng);
      pts.push_back(makeDPt(std::round(r * cos(a)), std::round(r * sin(a))));
    }
    pts = oneBased(pts);
    for (int q = 0; q < 30; q++) {
      DPoint p = makeDPt(coord(rng) + 0.5 * (q % 2), coord(rng));
      if (distToOutline(p, pts) < 1e-3) continue;
      EXPECT_EQ(ptInPolyRay(p, n, pts.data()), evenOdd(p, pts))
          << "trial " << trial << " point (" << p.x << ", " << p.y << ")";
      checked++;
    }
  }
  EXPECT_GT(checked, 5000);
}

TEST(PolylineWalkers, ExactLengthsEndOnTheVertex) {
  const DPoint pts[] = {{0, 0}, {3, 4}, {3, 10}, {0, 14}};
  int32_t index = -1;
  DPoint pt{};
  ASSERT_TRUE(ptForwardAlongPolyline(pts, 3, 0, 5.0, &index, &pt));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(pt.x, 3);
  EXPECT_EQ(pt.y, 4) << "the vertex itself, not a ratio";
  ASSERT_TRUE(ptForwardAlongPolyline(pts, 3, 0, 7.5, &index, &pt));
  EXPECT_EQ(index, 2);
  EXPECT_DOUBLE_EQ(pt.y, 6.5);
  ASSERT_TRUE(ptBackAlongPolyline(pts, 3, 2, 6.0, &index, &pt));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(pt.y, 4);
  ASSERT_TRUE(ptBackAlongPolyline(pts, 3, 3, 5.0 + 6.0 + 0.00005, &index, &pt));
  EXPECT_EQ(index, 1) << "within the tolerance of a vertex";
  EXPECT_EQ(pt.x, 3);
  EXPECT_FALSE(ptBackAlongPolyline(pts, 3, 2, 11.5, &index, &pt)) << "past point 0";
  EXPECT_FALSE(ptForwardAlongPolyline(pts, 3, 1, 20, &index, &pt)) << "past point n";
}

}  // namespace
