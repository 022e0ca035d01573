// Overlap, touch and containment of two outlines, against a table of contact configurations and
// against an exact oracle on seeded random integer outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>

#include "nestengine/foundation/polygon_relation.h"
#include "poly_fixtures.h"

namespace {

using polyfix::count;
using polyfix::rect;

int32_t meet(const std::vector<double> &a, const std::vector<double> &b, int32_t openA = 0,
             int32_t openB = 0) {
  int32_t r = -1;
  EXPECT_EQ(polygons_intersect(a.data(), nullptr, count(a), openA, b.data(), nullptr, count(b),
                               openB, &r),
            0);
  return r;
}

TEST(EnginePolygonsIntersect, ContactTable) {
  std::vector<double> sq = rect(0, 0, 10, 10);
  // A diamond whose lowest corner is at (mx, my): vertices below, left, top, right.
  auto diamond = [](double mx, double my) {
    return std::vector<double>{mx, my, mx - 2, my + 2, mx, my + 4, mx + 2, my + 2};
  };
  // A diamond whose top corner points down onto a point from above.
  auto diamond_top = [](double mx, double my) {
    return std::vector<double>{mx, my - 4, mx - 2, my - 2, mx, my, mx + 2, my - 2};
  };
  struct Case {
    const char *zName;
    std::vector<double> a, b;
    int32_t want;
  } cases[] = {
      {"side by side, a full shared edge", sq, rect(10, 0, 20, 10), POLYGONS_TOUCH},
      {"overlapping by half", sq, rect(5, 0, 15, 10), POLYGONS_OVERLAP},
      {"corner on the middle of an edge, from outside", sq, diamond(5, 10), POLYGONS_TOUCH},
      {"that corner pushed 0.01 inside", sq, diamond(5, 9.99), POLYGONS_OVERLAP},
      {"corner on an edge from inside", sq, diamond_top(5, 10), POLYGONS_TOUCH},
      {"equal squares on top of each other", sq, sq, POLYGONS_TOUCH},
      {"corner on corner from outside", sq, rect(10, 10, 20, 20), POLYGONS_TOUCH},
      {"small square inside touching with a corner", sq, rect(0, 0, 3, 3), POLYGONS_TOUCH},
      {"small square inside, no contact", sq, rect(2, 2, 4, 4), POLYGONS_APART},
      {"far apart", sq, rect(30, 30, 40, 40), POLYGONS_APART},
      {"a corner dipping into a corner", sq, {10, 10, 4, 9, 15, 15, 9, 4}, POLYGONS_OVERLAP},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(meet(c.a, c.b), c.want) << c.zName;
    EXPECT_EQ(meet(c.b, c.a), c.want) << c.zName << " (swapped)";
  }
  // Open outlines: the chain's first vertex has no neighbour before it, so a contact there adds
  // no evidence, while the same chain closed overlaps.
  std::vector<double> hook = {5, 10, 5, 5, 20, 5};
  EXPECT_EQ(meet(sq, hook, 0, 0), POLYGONS_OVERLAP);
  EXPECT_EQ(meet(sq, {5, 10, 5, 12, 20, 12}, 0, 1), POLYGONS_TOUCH);
}

TEST(EnginePolygonRelation, ContainmentTouchingAndAreas) {
  std::vector<double> big = rect(0, 0, 10, 10), small = rect(0, 0, 3, 3), inner = rect(2, 2, 4, 4);
  int32_t rel = -1, touch = -1;
  EXPECT_EQ(polygon_relation(small.data(), 4, big.data(), 4, nullptr, 0, &rel, &touch), 0);
  EXPECT_EQ(rel, 0);
  EXPECT_EQ(touch, 1);
  EXPECT_EQ(polygon_relation(inner.data(), 4, big.data(), 4, nullptr, 0, &rel, &touch), 0);
  EXPECT_EQ(rel, 0);
  EXPECT_EQ(touch, 0);
  EXPECT_EQ(polygon_relation(big.data(), 4, inner.data(), 4, nullptr, 0, &rel, &touch), 0);
  EXPECT_EQ(rel, 2);
  std::vector<double> half = rect(5, 0, 15, 10);
  EXPECT_EQ(polygon_relation(half.data(), 4, big.data(), 4, nullptr, 0, &rel, &touch), 0);
  EXPECT_EQ(rel, 1);
  EXPECT_EQ(polygon_relation(half.data(), 4, big.data(), 4, nullptr, 0, nullptr, &touch), 9);

  // By area: a smaller B cannot hold A, whatever the points say.
  EXPECT_EQ(polygon_relation_by_area(big.data(), -1, nullptr, nullptr, 4, inner.data(), -1,
                                     nullptr, 4, 1, 0, &rel, &touch),
            0);
  EXPECT_EQ(rel, 2);
  int32_t aExt[4] = {0, 2, 1, 0};
  EXPECT_EQ(polygon_relation_by_area(inner.data(), 4.0, aExt, nullptr, 4, big.data(), 100.0, aExt,
                                     4, 0, 1, &rel, &touch),
            0);
  EXPECT_EQ(rel, 0);
  std::vector<double> far = rect(30, 30, 31, 31);
  EXPECT_EQ(polygon_relation_by_area(far.data(), -1, nullptr, nullptr, 4, big.data(), -1, nullptr,
                                     4, 0, 1, &rel, &touch),
            0);
  EXPECT_EQ(rel, 2);
  EXPECT_EQ(polygon_relation_by_area(half.data(), -1, nullptr, nullptr, 4, big.data(), -1,
                                     nullptr, 4, 0, 1, &rel, &touch),
            0);
  EXPECT_EQ(rel, 1);
}

// An exact relation oracle for integer outlines (coordinates doubled, so that edge midpoints
// stay integers; products fit in 64 bits). Without a proper crossing of two edges, A's boundary,
// split at every vertex of B lying on it, has pieces strictly inside B, strictly outside or
// along B's boundary: inside and outside pieces both mean an overlap, no outside piece means A
// lies in B, no inside piece means A does not lie in B.
typedef long long Int;

Int orient(const Int *a, const Int *b, const Int *c) {
  return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

bool on_segment(const Int *a, const Int *b, const Int *p) {
  return orient(a, b, p) == 0 && std::min(a[0], b[0]) <= p[0] && p[0] <= std::max(a[0], b[0]) &&
         std::min(a[1], b[1]) <= p[1] && p[1] <= std::max(a[1], b[1]);
}

// -1 outside, 0 on the boundary, 1 inside (crossing number, exact).
int classify(const std::vector<Int> &poly, const Int *p) {
  size_t n = poly.size() / 2;
  bool bIn = false;
  for (size_t i = 0; i < n; i++) {
    const Int *a = &poly[2 * i], *b = &poly[2 * ((i + 1) % n)];
    if (on_segment(a, b, p)) return 0;
    if ((a[1] > p[1]) != (b[1] > p[1])) {
      Int o = orient(a, b, p);
      if ((o > 0) == (b[1] > a[1])) bIn = !bIn;
    }
  }
  return bIn ? 1 : -1;
}

int32_t exact_relation(const std::vector<double> &fa, const std::vector<double> &fb) {
  std::vector<Int> a, b;
  for (double v : fa) a.push_back((Int)v * 2);
  for (double v : fb) b.push_back((Int)v * 2);
  size_t na = a.size() / 2, nb = b.size() / 2;
  for (size_t i = 0; i < na; i++)
    for (size_t j = 0; j < nb; j++) {
      const Int *p1 = &a[2 * i], *p2 = &a[2 * ((i + 1) % na)];
      const Int *q1 = &b[2 * j], *q2 = &b[2 * ((j + 1) % nb)];
      if (orient(p1, p2, q1) * orient(p1, p2, q2) < 0 && orient(q1, q2, p1) * orient(q1, q2, p2) < 0)
        return 1;
    }
  bool bIn = false, bOut = false;
  for (size_t i = 0; i < na; i++) {
    const Int *p1 = &a[2 * i], *p2 = &a[2 * ((i + 1) % na)];
    // Split points along the edge: its ends and B's vertices on it, ordered by distance.
    std::vector<std::pair<Int, std::pair<Int, Int>>> cut = {{0, {p1[0], p1[1]}}};
    Int len2 = (p2[0] - p1[0]) * (p2[0] - p1[0]) + (p2[1] - p1[1]) * (p2[1] - p1[1]);
    cut.push_back({len2, {p2[0], p2[1]}});
    for (size_t j = 0; j < nb; j++)
      if (on_segment(p1, p2, &b[2 * j]))
        cut.push_back({(b[2 * j] - p1[0]) * (p2[0] - p1[0]) + (b[2 * j + 1] - p1[1]) * (p2[1] - p1[1]),
                       {b[2 * j], b[2 * j + 1]}});
    std::sort(cut.begin(), cut.end());
    for (size_t k = 0; k + 1 < cut.size(); k++) {
      Int s[2] = {cut[k].second.first, cut[k].second.second};
      Int e[2] = {cut[k + 1].second.first, cut[k + 1].second.second};
      if (s[0] == e[0] && s[1] == e[1]) continue;
      // Doubled coordinates are even, so the midpoint is an integer.
      Int m[2] = {(s[0] + e[0]) / 2, (s[1] + e[1]) / 2};
      int c = classify(b, m);
      if (c > 0) bIn = true;
      if (c < 0) bOut = true;
    }
  }
  if (bIn && bOut) return 1;
  return bOut ? 2 : 0;
}

std::string dump(const std::vector<double> &p) {
  std::string z;
  for (size_t i = 0; i < p.size(); i += 2)
    z += "(" + std::to_string((int)p[i]) + "," + std::to_string((int)p[i + 1]) + ")";
  return z;
}

// Random pairs in three kinds: anywhere, small inside large, and meeting vertex on vertex (B
// moved so that one of its vertices lands exactly on one of A's), checked against the exact
// oracle.
TEST(EnginePolygonRelation, AgreesWithExactOverlapOnRandomPairs) {
  std::mt19937 rng(20260115);
  std::uniform_int_distribution<int> offset(-150, 150), pick(0, 99);
  int nChecked = 0, aSeen[3] = {0, 0, 0};
  for (int t = 0; t < 600; t++) {
    std::vector<double> a = polyfix::random_star(rng, 0, 0, 30, 100, 3, 9);
    int kind = t % 3;
    std::vector<double> b;
    if (kind == 0) {
      b = polyfix::random_star(rng, offset(rng), offset(rng), 30, 100, 3, 9);
    } else if (kind == 1) {
      a = polyfix::random_star(rng, offset(rng) / 10, offset(rng) / 10, 30, 40, 3, 7);
      b = polyfix::random_star(rng, 0, 0, 80, 120, 5, 12);
    } else {
      b = polyfix::random_star(rng, 0, 0, 30, 100, 3, 9);
      int va = pick(rng) % count(a), vb = pick(rng) % count(b);
      double dx = a[2 * va] - b[2 * vb], dy = a[2 * va + 1] - b[2 * vb + 1];
      for (size_t i = 0; i < b.size(); i += 2) {
        b[i] += dx;
        b[i + 1] += dy;
      }
    }
    int32_t want = exact_relation(a, b);
    int32_t rel = -1, touch = -1;
    ASSERT_EQ(polygon_relation(a.data(), count(a), b.data(), count(b), nullptr, 0, &rel, &touch), 0);
    EXPECT_EQ(rel, want) << "pair " << t << " " << dump(a) << " / " << dump(b);
    // The edge test alone: boundaries that cross overlap; otherwise a shared vertex touches.
    int32_t r = meet(a, b);
    if (want == 1) {
      EXPECT_EQ(r, POLYGONS_OVERLAP) << "pair " << t;
    } else {
      EXPECT_EQ(r, kind == 2 ? POLYGONS_TOUCH : r == POLYGONS_TOUCH ? POLYGONS_TOUCH : POLYGONS_APART)
          << "pair " << t;
    }
    aSeen[want]++;
    nChecked++;
  }
  EXPECT_EQ(nChecked, 600);
  for (int w = 0; w < 3; w++) EXPECT_GT(aSeen[w], 30) << "relation " << w << " too rare";
}

}  // namespace
