// Convex hull, enclosing circle, polygon distance and smallest rectangle: fixed cases and
// seeded random point sets against brute force.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <random>
#include <vector>

#include "nestengine/foundation/convex_hull.h"
#include "nestengine/foundation/polygon_distance.h"
#include "nestengine/foundation/polygon_measure.h"
#include "poly_fixtures.h"

namespace {

using polyfix::count;
using polyfix::rect;

std::vector<double> hull_of(const std::vector<double> &p) {
  double *h = nullptr;
  int32_t n = 0;
  EXPECT_EQ(convex_hull(p.data(), count(p), &h, &n), 0);
  std::vector<double> out(h, h + 2 * n);
  free(h);
  return out;
}

double area_of(const std::vector<double> &p) {
  double a = 0;
  polygon_signed_area(p.data(), count(p), &a);
  return a;
}

// Brute-force hull area: the monotone chain, written independently.
double brute_hull_area(std::vector<std::pair<double, double>> pts) {
  std::sort(pts.begin(), pts.end());
  auto cross = [](std::pair<double, double> o, std::pair<double, double> a,
                  std::pair<double, double> b) {
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
  };
  std::vector<std::pair<double, double>> h(2 * pts.size());
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); i++) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], pts[i]) <= 0) k--;
    h[k++] = pts[i];
  }
  for (size_t i = pts.size() - 1, t = k + 1; i > 0; i--) {
    while (k >= t && cross(h[k - 2], h[k - 1], pts[i - 1]) <= 0) k--;
    h[k++] = pts[i - 1];
  }
  double a = 0;
  for (size_t i = 0; i + 1 < k; i++) a += h[i].first * h[i + 1].second - h[i + 1].first * h[i].second;
  return fabs(a) / 2;
}

TEST(EngineConvexHull, FixedCases) {
  // A square with a point at its centre and one on an edge: the square, from its lowest (then
  // first) corner, positively oriented.
  std::vector<double> h = hull_of({10, 0, 10, 10, 5, 5, 0, 10, 0, 0, 5, 0});
  ASSERT_EQ(count(h), 4);
  EXPECT_EQ(h[0], 10.0);
  EXPECT_EQ(h[1], 0.0);
  EXPECT_DOUBLE_EQ(area_of(h), 100.0);
  // Three collinear points come back as they are.
  std::vector<double> line = {0, 0, 5, 5, 2, 2};
  EXPECT_EQ(hull_of(line), line);
}

TEST(EngineConvexHull, RandomSetsAgreeWithBruteForce) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(-50, 50);
  for (int t = 0; t < 200; t++) {
    int n = 4 + t % 40;
    std::vector<double> p;
    std::vector<std::pair<double, double>> q;
    for (int i = 0; i < n; i++) {
      double x = coord(rng), y = coord(rng);
      p.push_back(x);
      p.push_back(y);
      q.push_back({x, y});
    }
    std::vector<double> h = hull_of(p);
    EXPECT_NEAR(area_of(h), brute_hull_area(q), 1e-6 * brute_hull_area(q)) << "set " << t;
    // Convex, positively oriented: every point on the inner (right) side of every hull edge.
    for (int e = 0; e < count(h); e++) {
      const double *a = &h[2 * e], *b = &h[2 * ((e + 1) % count(h))];
      for (int i = 0; i < n; i++) {
        double c = (b[0] - a[0]) * (p[2 * i + 1] - a[1]) - (b[1] - a[1]) * (p[2 * i] - a[0]);
        EXPECT_LE(c, 1e-6) << "set " << t << " edge " << e << " point " << i;
      }
    }
  }
}

TEST(EngineEnclosingCircle, FixedCasesAndRandomSetsAgainstBruteForce) {
  double c[2], r2;
  const double two[] = {0, 0, 4, 0};
  min_enclosing_circle_of_hull(two, 2, c, &r2);
  EXPECT_DOUBLE_EQ(c[0], 2.0);
  EXPECT_DOUBLE_EQ(r2, 4.0);
  const double equi[] = {0, 0, 1, sqrt(3.0), 2, 0};
  min_enclosing_circle(equi, 3, c, &r2);
  EXPECT_NEAR(c[0], 1.0, 1e-12);
  EXPECT_NEAR(c[1], 1 / sqrt(3.0), 1e-12);
  const double obtuse[] = {0, 0, 5, 1, 10, 0};
  min_enclosing_circle(obtuse, 3, c, &r2);
  EXPECT_NEAR(c[0], 5.0, 1e-12);
  EXPECT_NEAR(r2, 25.0, 1e-12);
  // A point within 1e-7 (squared) outside the pair circle does not enlarge it.
  const double near[] = {0, 0, 2, 0, 1, 1 + 4e-8};
  min_enclosing_circle_of_hull(near, 3, c, &r2);
  EXPECT_EQ(r2, 1.0);

  std::mt19937 rng(11);
  std::uniform_real_distribution<double> coord(-20, 20);
  for (int t = 0; t < 150; t++) {
    int n = 2 + t % 11;
    std::vector<double> p;
    for (int i = 0; i < 2 * n; i++) p.push_back(coord(rng));
    ASSERT_EQ(min_enclosing_circle(p.data(), n, c, &r2), 0);
    // Brute force: the smallest circle on two or three of the points that holds them all.
    auto holds = [&](double cx, double cy, double rr) {
      for (int i = 0; i < n; i++)
        if (hypot(p[2 * i] - cx, p[2 * i + 1] - cy) > sqrt(rr) + 1e-9) return false;
      return true;
    };
    double best = 1e99;
    for (int i = 0; i < n; i++)
      for (int j = i + 1; j < n; j++) {
        double cx = (p[2 * i] + p[2 * j]) / 2, cy = (p[2 * i + 1] + p[2 * j + 1]) / 2;
        double rr = (p[2 * i] - cx) * (p[2 * i] - cx) + (p[2 * i + 1] - cy) * (p[2 * i + 1] - cy);
        if (holds(cx, cy, rr)) best = std::min(best, rr);
        for (int k = j + 1; k < n; k++) {
          double cc[2], r3;
          if (circle_through_points(p[2 * i], p[2 * i + 1], p[2 * j], p[2 * j + 1], p[2 * k],
                                    p[2 * k + 1], cc, &r3) &&
              holds(cc[0], cc[1], r3))
            best = std::min(best, r3);
        }
      }
    EXPECT_NEAR(r2, best, 1e-7 * best) << "set " << t;
    EXPECT_TRUE(holds(c[0], c[1], r2 + 1e-6)) << "set " << t;
  }
}

TEST(EnginePolygonDistance, FixedCasesAndRandomPairsAgainstBruteForce) {
  double d = -1, dir = -1;
  std::vector<double> a = rect(0, 0, 2, 2), b = rect(4, 0, 6, 2);
  polygon_distance(a.data(), 4, b.data(), 4, &d, &dir);
  EXPECT_DOUBLE_EQ(d, 2.0);
  EXPECT_NEAR(dir, 0.0, 1e-12);
  polygon_distance(b.data(), 4, a.data(), 4, &d, &dir);
  EXPECT_NEAR(dir, M_PI, 1e-12);  // from the first polygon towards the second
  // B's corner (3, 5) nearest to the inside of A's top edge: perpendicular, pointing up.
  std::vector<double> tri = {3, 5, 2, 7, 4, 7};
  polygon_distance(rect(0, 0, 10, 2).data(), 4, tri.data(), 3, &d, &dir);
  EXPECT_DOUBLE_EQ(d, 3.0);
  EXPECT_NEAR(dir, M_PI / 2, 1e-12);
  // Overlapping outlines still have a positive nearest vertex-edge distance.
  polygon_distance(rect(0, 0, 10, 10).data(), 4, rect(4, 4, 5, 5).data(), 4, &d, nullptr);
  EXPECT_DOUBLE_EQ(d, 4.0);

  std::mt19937 rng(3);
  std::uniform_int_distribution<int> off(150, 400);
  for (int t = 0; t < 200; t++) {
    std::vector<double> p = polyfix::random_star(rng, 0, 0, 30, 100, 3, 9);
    std::vector<double> q = polyfix::random_star(rng, off(rng), off(rng) - 275, 30, 100, 3, 9);
    polygon_distance(p.data(), count(p), q.data(), count(q), &d, &dir);
    // Brute force: clamped projections both ways.
    auto seg = [](const double *v, const double *s, const double *e) {
      double dx = e[0] - s[0], dy = e[1] - s[1];
      double u = std::clamp(((v[0] - s[0]) * dx + (v[1] - s[1]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
      return hypot(v[0] - s[0] - u * dx, v[1] - s[1] - u * dy);
    };
    double best = 1e99;
    for (int pass = 0; pass < 2; pass++) {
      const std::vector<double> &v = pass ? q : p, &e = pass ? p : q;
      for (int i = 0; i < count(v); i++)
        for (int j = 0; j < count(e); j++)
          best = std::min(best, seg(&v[2 * i], &e[2 * j], &e[2 * ((j + 1) % count(e))]));
    }
    EXPECT_NEAR(d, best, 1e-9) << "pair " << t;
    // The direction points from P towards Q: moving P that far along it makes them meet.
    std::vector<double> moved = p;
    for (size_t i = 0; i < moved.size(); i += 2) {
      moved[i] += d * cos(dir);
      moved[i + 1] += d * sin(dir);
    }
    double after = -1;
    polygon_distance(moved.data(), count(moved), q.data(), count(q), &after, nullptr);
    EXPECT_NEAR(after, 0.0, 1e-9) << "pair " << t;
  }
}

TEST(EngineMinRectangle, AxisParallelTiesAndRandomSets) {
  double *r = nullptr;
  std::vector<double> box = rect(0, 0, 4, 2);
  ASSERT_EQ(min_area_bounding_rectangle(box.data(), 4, nullptr, 0, &r), 0);
  // Found at the first hull edge (from (4, 0), the lowest first vertex), corners turned back.
  std::vector<double> got(r, r + 8);
  free(r);
  double area = fabs(area_of(got));
  EXPECT_NEAR(area, 8.0, 1e-9);
  for (double v : got) EXPECT_NEAR(v, round(v), 1e-9);

  std::mt19937 rng(5);
  std::uniform_real_distribution<double> coord(-30, 30);
  for (int t = 0; t < 100; t++) {
    int n = 4 + t % 20;
    std::vector<double> p;
    for (int i = 0; i < 2 * n; i++) p.push_back(coord(rng));
    ASSERT_EQ(min_area_bounding_rectangle(p.data(), n, nullptr, 0, &r), 0);
    std::vector<double> rc(r, r + 8);
    free(r);
    // Brute force: over every pair of points as a side direction, the box area.
    double best = 1e99;
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) {
        if (i == j) continue;
        double a = atan2(p[2 * j + 1] - p[2 * i + 1], p[2 * j] - p[2 * i]);
        double lo[2] = {1e99, 1e99}, hi[2] = {-1e99, -1e99};
        for (int k = 0; k < n; k++) {
          double u = p[2 * k] * cos(a) + p[2 * k + 1] * sin(a);
          double v = -p[2 * k] * sin(a) + p[2 * k + 1] * cos(a);
          lo[0] = std::min(lo[0], u), hi[0] = std::max(hi[0], u);
          lo[1] = std::min(lo[1], v), hi[1] = std::max(hi[1], v);
        }
        best = std::min(best, (hi[0] - lo[0]) * (hi[1] - lo[1]));
      }
    EXPECT_NEAR(fabs(area_of(rc)), best, 1e-6 * best) << "set " << t;
    // Every point inside the rectangle.
    for (int e = 0; e < 4; e++) {
      const double *a = &rc[2 * e], *b = &rc[2 * ((e + 1) % 4)];
      for (int i = 0; i < n; i++) {
        double c = (b[0] - a[0]) * (p[2 * i + 1] - a[1]) - (b[1] - a[1]) * (p[2 * i] - a[0]);
        EXPECT_LE(c, 1e-6) << "set " << t;
      }
    }
  }
}

}  // namespace
