// Self-intersection test and repair, and the vertex and polygon clean-up routines.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

#include "nestengine/foundation/polygon_cleanup.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/self_intersection.h"
#include "poly_fixtures.h"

namespace {

using polyfix::count;

// A regular 20-gon of radius 10, clockwise.
std::vector<double> ring20() {
  std::vector<double> p;
  for (int i = 0; i < 20; i++) {
    p.push_back(10 * cos(-2 * M_PI * i / 20));
    p.push_back(10 * sin(-2 * M_PI * i / 20));
  }
  return p;
}

TEST(EngineSelfIntersection, FigureOfEightIsFoundAndCut) {
  std::vector<double> eight = {0, 0, 1, 1, 1, 0, 0, 1};
  int32_t result = -1, first = -1, second = -1;
  polygon_self_intersection(eight.data(), 4, &result, &first, &second);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 2);
  // Repaired: the loop P1..P2 (half the outline, not less) is kept, crossing point first.
  double *p = eight.data();
  int32_t n = 4;
  repair_self_intersections(&p, &n, &result);
  EXPECT_EQ(result, 2);
  ASSERT_EQ(n, 3);
  EXPECT_DOUBLE_EQ(p[0], 0.5);
  EXPECT_DOUBLE_EQ(p[1], 0.5);
  EXPECT_EQ(p[2], 1.0);
  EXPECT_EQ(p[3], 1.0);
  EXPECT_EQ(p[4], 1.0);
  EXPECT_EQ(p[5], 0.0);
  polygon_self_intersection(p, n, &result, nullptr, nullptr);
  EXPECT_EQ(result, 0);
}

TEST(EngineSelfIntersection, SmallLoopsTouchesAndTriangles) {
  // Swap vertices 5 and 6 of the 20-gon: edges 4 and 6 cross in a two-vertex loop.
  std::vector<double> p = ring20();
  std::swap(p[10], p[12]);
  std::swap(p[11], p[13]);
  int32_t result = -1, first = -1, second = -1;
  polygon_self_intersection(p.data(), 20, &result, &first, &second);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(second, 6);
  double *pp = p.data();
  int32_t n = 20;
  repair_self_intersections(&pp, &n, &result);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(n, 19);
  polygon_self_intersection(pp, n, &result, nullptr, nullptr);
  EXPECT_EQ(result, 0);
  double ang[19];
  EXPECT_EQ(inner_angles(pp, n, ang, nullptr), 0);  // simple again, positively oriented

  // Vertex 3 (5, 0) lies exactly on edge 0: touches of edges 2 and 3, the later one reported;
  // the vertex is pulled 0.01 along its own edge.
  std::vector<double> t = {0, 0, 10, 0, 10, 10, 5, 0, 0, 10};
  polygon_self_intersection(t.data(), 5, &result, &first, &second);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 3);
  pp = t.data();
  n = 5;
  repair_self_intersections(&pp, &n, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(n, 5);
  double d = hypot(t[6] - 5.0, t[7]);
  EXPECT_NEAR(d, 0.01, 1e-12);
  EXPECT_GT(t[7], 0.0);  // moved towards (10, 10) or (0, 10): off the edge

  std::vector<double> tri = {0, 0, 5, 5, 10, 0};
  polygon_self_intersection(tri.data(), 3, &result, nullptr, nullptr);
  EXPECT_EQ(result, 0);
}

// The outline runs through edge 1 at its vertex (2, 2): a crossing, not a touch.
TEST(EngineSelfIntersection, CrossingThroughAVertexIsACrossing) {
  struct Case {
    std::vector<double> p;
    int32_t result;
  } const aCases[] = {
      {{0, 0, 0, 4, 4, 0, 4, 4, 3, 4, 2, 2, 1, 0}, 2},  // passes through edge 1 at (2, 2)
      {{0, 0, 0, 4, 4, 4, 4, 0, 2, 0, 2, 2, 3, 0}, 1},   // (2, 2) ... only reaches edge 3
      {{0, 0, 0, 4, 2, 2, 4, 0, 4, 4, 2, 2}, 2},         // meets itself at (2, 2) and crosses
      {{0, 0, 0, 4, 2, 2, 4, 4, 4, 0, 2, 2}, 1},         // two triangles pinched at (2, 2)
  };
  for (const Case &c : aCases) {
    int32_t result = -1;
    polygon_self_intersection(c.p.data(), count(c.p), &result, nullptr, nullptr);
    EXPECT_EQ(result, c.result) << c.p[8] << " " << c.p[9];
  }
}

// Sign of the turn a -> b -> c.
int turn(const double *a, const double *b, const double *c) {
  double v = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Whether two non-adjacent edges of the outline pass through each other, every pair tested.
bool crosses_itself(const double *p, int32_t n) {
  for (int32_t i = 0; i < n; i++) {
    for (int32_t j = i + 2; j < n; j++) {
      if (i == 0 && j == n - 1) continue;
      const double *a = p + 2 * i, *b = p + 2 * ((i + 1) % n);
      const double *c = p + 2 * j, *d = p + 2 * ((j + 1) % n);
      if (turn(a, b, c) * turn(a, b, d) < 0 && turn(c, d, a) * turn(c, d, b) < 0) return true;
    }
  }
  return false;
}

// After a repair that reports success the outline neither crosses nor touches itself, also
// where a moved vertex makes a new crossing and where vertices repeat.
TEST(EngineSelfIntersection, RepairScansUntilClean) {
  std::vector<double> p = {8, 5, 10, 0, 8, 5, 5, 2, 1, 8, 3, 9, 5, 7};
  double *pp = p.data();
  int32_t n = count(p), result = -1;
  ASSERT_EQ(repair_self_intersections(&pp, &n, &result), 0);
  EXPECT_EQ(result, 2);
  int32_t after = -1;
  polygon_self_intersection(pp, n, &after, nullptr, nullptr);
  EXPECT_EQ(after, 0);

  // Random outlines on a small grid: many repeats, touches and crossings.
  std::mt19937 rng(1106);
  std::uniform_int_distribution<int32_t> coord(0, 10), vertices(4, 12);
  int32_t nFailed = 0;
  for (int32_t round = 0; round < 3000; round++) {
    std::vector<double> q(2 * vertices(rng));
    for (double &v : q) v = coord(rng);
    if (round % 3 == 0) {  // an exact repeat of an earlier vertex
      q[q.size() - 2] = q[0];
      q[q.size() - 1] = q[1];
    }
    double *pq = q.data();
    int32_t m = count(q);
    int32_t rc = repair_self_intersections(&pq, &m, &result);
    if (rc != 0) {
      EXPECT_EQ(rc, 99);
      nFailed++;
      continue;
    }
    polygon_self_intersection(pq, m, &after, nullptr, nullptr);
    EXPECT_EQ(after, 0) << "round " << round;
    EXPECT_FALSE(crosses_itself(pq, m)) << "round " << round;
    if (HasFailure()) break;
  }
  EXPECT_LT(nFailed, 300);
}

TEST(EngineCleanup, DuplicatePointsKeepTheLastVertex) {
  // The last vertex repeats the first: met at i = n - 1, vertex 0 goes.
  std::vector<double> p = {0, 0, 0, 1, 1, 1, 1e-9, 0};
  std::vector<double> extra = {10, 11, 12, 13};
  int32_t n = 4, changed = -1;
  remove_duplicate_points(p.data(), extra.data(), &n, 6, &changed);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(p[0], 0.0);
  EXPECT_EQ(p[1], 1.0);
  EXPECT_EQ(p[4], 1e-9);
  EXPECT_EQ(extra[0], 11.0);
  EXPECT_EQ(extra[2], 13.0);

  // Runs of repeats anywhere, and the tolerance is strict.
  std::vector<double> q = {0, 0, 0, 0, 0, 0, 5, 5, 5, 5 + 1e-6, 9, 9};
  n = 6;
  remove_duplicate_points(q.data(), nullptr, &n, 6, &changed);
  EXPECT_EQ(n, 4);

  // All points on one spot: one vertex stays (never an empty polygon).
  std::vector<double> r = {3, 3, 3, 3, 3, 3};
  n = 3;
  remove_duplicate_points(r.data(), nullptr, &n, 6, &changed);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(r[0], 3.0);
  n = 1;
  remove_duplicate_points(r.data(), nullptr, &n, 6, &changed);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(changed, 0);
}

TEST(EngineCleanup, StraightVerticesBySide) {
  // Vertex 2 on the top edge bends 1e-5 rad from straight, outwards (convex) or inwards.
  double e = 1e-5;
  std::vector<double> p = {0, 0, 0, 10, 5, 10 + 5 * tan(e), 10, 10, 10, 0};
  double a[5];
  inner_angles(p.data(), 5, a, nullptr);
  ASSERT_LT(a[2], M_PI);  // a bump outwards: convex side
  int32_t n = 5;
  remove_straight_vertices(p.data(), nullptr, &n, 9, 3);
  EXPECT_EQ(n, 5);  // 1e-5 short of straight, convex tolerance 1e-9: kept
  p = {0, 0, 0, 10, 5, 10 - 5 * tan(e), 10, 10, 10, 0};
  n = 5;
  remove_straight_vertices(p.data(), nullptr, &n, 9, 3);
  EXPECT_EQ(n, 4);  // 1e-5 beyond straight on the reflex side, tolerance 1e-3: removed
  // Exactly straight goes with either condition, and a given angle array is shifted in step.
  p = {0, 0, 0, 5, 0, 10, 10, 10, 10, 0};
  std::vector<double> ang = {M_PI / 2, M_PI, M_PI / 2, M_PI / 2, M_PI / 2};
  n = 5;
  remove_straight_vertices(p.data(), ang.data(), &n, 9, 9);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(p[2], 0.0);
  EXPECT_EQ(p[3], 10.0);
  EXPECT_EQ(ang[1], M_PI / 2);
}

TEST(EngineCleanup, DuplicatePolygonsByCyclicOrder) {
  std::vector<double> a = {0, 0, 0, 1, 1, 1, 1, 0};
  std::vector<double> b = {1, 1, 1, 0, 0, 0, 0, 1};  // same, starting at vertex 2
  std::vector<double> c = a;
  std::vector<double> mirror = {0, 0, 1, 0, 1, 1, 0, 1};  // reversed order
  std::vector<double> other = {0, 0, 0, 2, 2, 2, 2, 0};
  double *polys[] = {a.data(), b.data(), mirror.data(), c.data(), other.data()};
  int32_t counts[] = {4, 4, 4, 4, 4};
  int32_t *flags = nullptr, number = -1;
  ASSERT_EQ(find_duplicate_polygons(polys, counts, 5, &flags, &number), 0);
  EXPECT_EQ(number, 2);
  int32_t want[] = {0, 1, 0, 1, 0};
  for (int i = 0; i < 5; i++) EXPECT_EQ(flags[i], want[i]) << i;
  free(flags);
}

// Random sets of small polygons, many of them rotated copies of one another or equal but for
// one vertex, and some revisiting a vertex: the marks are those of comparing every pair by
// cyclic order.
TEST(EngineCleanup, DuplicatePolygonsAgreeWithComparingEveryPair) {
  std::mt19937 rng(1112);
  std::uniform_int_distribution<int32_t> coord(0, 2), vertices(1, 5), number(1, 40);
  for (int32_t round = 0; round < 300; round++) {
    std::vector<std::vector<double>> polys;
    const int32_t m = number(rng);
    for (int32_t i = 0; i < m; i++) {
      std::uniform_int_distribution<int32_t> earlier(0, i > 0 ? i - 1 : 0);
      if (i > 0 && coord(rng) > 0) {
        std::vector<double> p = polys[earlier(rng)];  // a copy, rotated, maybe changed
        const int32_t c = count(p);
        std::rotate(p.begin(), p.begin() + 2 * (coord(rng) % c), p.end());
        if (coord(rng) == 0) p[0] += 1;
        polys.push_back(p);
        continue;
      }
      std::vector<double> p(2 * vertices(rng));
      for (double &v : p) v = coord(rng);
      polys.push_back(p);
    }
    std::vector<double *> aPolys;
    std::vector<int32_t> aCounts;
    for (std::vector<double> &p : polys) {
      aPolys.push_back(p.data());
      aCounts.push_back(count(p));
    }
    // Every pair: j repeats an earlier unmarked i when some rotation of j reads as i.
    std::vector<int32_t> want(m, 0);
    for (int32_t i = 0; i < m; i++) {
      if (want[i]) continue;
      for (int32_t j = i + 1; j < m; j++) {
        if (want[j] || aCounts[j] != aCounts[i]) continue;
        const int32_t c = aCounts[i];
        for (int32_t r = 0; r < c && !want[j]; r++) {
          bool bSame = true;
          for (int32_t t = 0; t < 2 * c && bSame; t++) {
            bSame = polys[j][(2 * r + t) % (2 * c)] == polys[i][t];
          }
          want[j] = bSame;
        }
      }
    }
    int32_t *flags = nullptr, marked = -1;
    ASSERT_EQ(find_duplicate_polygons(aPolys.data(), aCounts.data(), m, &flags, &marked), 0);
    int32_t nWant = 0;
    for (int32_t i = 0; i < m; i++) {
      EXPECT_EQ(flags[i], want[i]) << "round " << round << " polygon " << i;
      nWant += want[i];
    }
    EXPECT_EQ(marked, nWant);
    free(flags);
    if (HasFailure()) break;
  }
}

}  // namespace
