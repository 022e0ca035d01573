// The intersection search between two outlines (cross references, touches, collinear overlaps,
// touch filters per operation) and the bridge join of an inner polygon.
#include <math.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "nestengine/foundation/difference_with_inner_polygon.h"
#include "nestengine/foundation/join_polygons_by_bridge.h"
#include "nestengine/foundation/polygon_intersection_points.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/self_intersection.h"
#include "set_operation_fixtures.h"

namespace {

using Outline = std::vector<double>;

int32_t count_of(const Outline &o) { return (int32_t)(o.size() / 2); }

// Clockwise with y up: the engine's positive orientation.
Outline square(double x0, double y0, double side) {
  return {x0, y0, x0, y0 + side, x0 + side, y0 + side, x0 + side, y0};
}

struct Search {
  IntersectionData d = {};
  int32_t rc = -1;
  Search(const Outline &a, const Outline &b, int32_t options) {
    rc = polygon_intersection_points(a.data(), count_of(a), b.data(), count_of(b), options,
                                     &d.aA, &d.aAMap, &d.nA, &d.aB, &d.aBMap, &d.nB, &d.aX,
                                     &d.aXToA, &d.aXToB, &d.k);
  }
  ~Search() { intersection_data_release(&d); }
};

// The invariant of the record, and every intersection index marked exactly once per list.
void expect_consistent(const IntersectionData &d, const std::string &what) {
  for (int32_t x = 0; x < d.k; x++) {
    ASSERT_GE(d.aXToA[x], 0) << what;
    ASSERT_LT(d.aXToA[x], d.nA) << what;
    ASSERT_GE(d.aXToB[x], 0) << what;
    ASSERT_LT(d.aXToB[x], d.nB) << what;
    EXPECT_EQ(d.aAMap[d.aXToA[x]], x) << what;
    EXPECT_EQ(d.aBMap[d.aXToB[x]], x) << what;
    for (int32_t c = 0; c < 2; c++) {
      EXPECT_EQ(d.aA[2 * d.aXToA[x] + c], d.aX[2 * x + c]) << what << " point " << x;
      EXPECT_EQ(d.aB[2 * d.aXToB[x] + c], d.aX[2 * x + c]) << what << " point " << x;
    }
  }
  int32_t nMarkedA = 0, nMarkedB = 0;
  for (int32_t i = 0; i < d.nA; i++) nMarkedA += d.aAMap[i] != -1;
  for (int32_t i = 0; i < d.nB; i++) nMarkedB += d.aBMap[i] != -1;
  EXPECT_EQ(nMarkedA, d.k) << what;
  EXPECT_EQ(nMarkedB, d.k) << what;
  if (d.k == 0) {
    EXPECT_EQ(d.aX, nullptr) << what;
    EXPECT_EQ(d.aXToA, nullptr) << what;
  }
}

bool has_point(const IntersectionData &d, double x, double y) {
  for (int32_t i = 0; i < d.k; i++) {
    if (fabs(d.aX[2 * i] - x) < 1e-9 && fabs(d.aX[2 * i + 1] - y) < 1e-9) return true;
  }
  return false;
}

// Without touch filters: the points found, and how much each list grew.
TEST(IntersectionPoints, MeetingsOfEveryKindAreRecordedOnce) {
  struct Case {
    const char *zWhat;
    Outline b;
    int32_t k, nA, nB;
    std::vector<double> aPoints;  // some of the expected points
  };
  const Outline a = square(0, 0, 10);
  const std::vector<Case> aCases = {
      {"crossing squares", square(5, 5, 10), 2, 6, 6, {10, 5, 5, 10}},
      {"A's vertex on B's edge", {8, 12, 12, 8, 14, 14}, 1, 4, 4, {10, 10}},
      {"B's vertex on A's edge", {10, 5, 15, 8, 15, 2}, 1, 5, 3, {10, 5}},
      {"coincident vertices", square(10, 10, 5), 1, 4, 4, {10, 10}},
      {"collinear overlaps", square(5, 0, 10), 4, 6, 6, {5, 10, 10, 10, 10, 0, 5, 0}},
      {"apart", square(20, 0, 5), 0, 4, 4, {}},
  };
  for (const Case &c : aCases) {
    Search s(a, c.b, 0);
    ASSERT_EQ(s.rc, 0) << c.zWhat;
    EXPECT_EQ(s.d.k, c.k) << c.zWhat;
    EXPECT_EQ(s.d.nA, c.nA) << c.zWhat;
    EXPECT_EQ(s.d.nB, c.nB) << c.zWhat;
    expect_consistent(s.d, c.zWhat);
    for (size_t p = 0; p + 1 < c.aPoints.size(); p += 2) {
      EXPECT_TRUE(has_point(s.d, c.aPoints[p], c.aPoints[p + 1])) << c.zWhat << " point " << p / 2;
    }
  }
}

// A vertex of A a hair off B's edge is snapped onto the recorded point.
TEST(IntersectionPoints, VertexOnEdgeIsSnappedToThePoint) {
  const Outline a = {0, 0, 0, 10, 10 + 1e-8, 5, 10, 0};
  const Outline b = {10, 0, 10, 10, 20, 10, 20, 0};
  Search s(a, b, 0);
  ASSERT_EQ(s.rc, 0);
  ASSERT_GE(s.d.k, 1);
  expect_consistent(s.d, "snapped");
  const int32_t iA = s.d.aXToA[0];
  EXPECT_EQ(s.d.aA[2 * iA], 10.0);
  EXPECT_NEAR(s.d.aA[2 * iA + 1], 5.0, 1e-7);
}

// Touching points stay or go by the option mask of each operation (9 difference, 15
// intersection, 5 union); a real crossing stays for every mask.
TEST(IntersectionPoints, TouchFiltersFollowTheOptionMask) {
  struct Case {
    const char *zWhat;
    Outline b;
    int32_t kDifference, kIntersection, kUnion;
  };
  const Outline a = square(0, 0, 10);
  const std::vector<Case> aCases = {
      {"corners touch from outside", square(10, 10, 5), 0, 0, 1},
      {"vertex touches from outside", {10, 5, 15, 8, 15, 2}, 0, 0, 1},
      {"vertex touches from inside", {0, 5, 3, 7, 3, 3}, 1, 0, 0},
      {"crossing squares", square(5, 5, 10), 2, 2, 2},
  };
  for (const Case &c : aCases) {
    const int32_t aOptions[3] = {9, 15, 5};
    const int32_t aWant[3] = {c.kDifference, c.kIntersection, c.kUnion};
    for (int32_t o = 0; o < 3; o++) {
      Search s(a, c.b, aOptions[o]);
      std::string what = std::string(c.zWhat) + " options " + std::to_string(aOptions[o]);
      ASSERT_EQ(s.rc, 0) << what;
      EXPECT_EQ(s.d.k, aWant[o]) << what;
      expect_consistent(s.d, what);
    }
  }
}

// Identical outlines run together everywhere: every point lies inside a shared stretch.
TEST(IntersectionPoints, SharedStretchesLeaveNoPoint) {
  const Outline a = square(0, 0, 10);
  Search s(a, a, 0);
  ASSERT_EQ(s.rc, 0);
  EXPECT_EQ(s.d.k, 0);
  EXPECT_EQ(s.d.nA, 4);
  EXPECT_EQ(s.d.nB, 4);
}

// Many crossings on few edges: the lists grow past their first capacity.
TEST(IntersectionPoints, ListsGrowForManyCrossings) {
  const Outline a = {0, 0, 0, 1, 40, 1, 40, 0};
  Outline b;  // a comb of 20 teeth through A's two long edges
  for (int32_t t = 0; t < 20; t++) {
    double x = 2.0 * t + 0.5;
    b.insert(b.end(), {x, -1, x, 2, x + 1, 2, x + 1, -1});
  }
  b.insert(b.end(), {40.5, -1, 40.5, -2, 0.25, -2, 0.25, -1});
  Search s(a, b, 0);
  ASSERT_EQ(s.rc, 0);
  EXPECT_EQ(s.d.k, 80);
  expect_consistent(s.d, "comb");
}

// Outputs that are not wanted are released (the sanitizer sees a leak otherwise).
TEST(IntersectionPoints, UnwantedOutputsAreReleased) {
  const Outline a = square(0, 0, 10), b = square(5, 5, 10);
  int32_t k = 0;
  EXPECT_EQ(polygon_intersection_points(a.data(), 4, b.data(), 4, 0, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &k),
            0);
  EXPECT_EQ(k, 2);
}

// ---- The bridge join ----

struct Joined {
  double *aOut = nullptr;
  int32_t n = -1, joined = -1, rc = -1;
  ~Joined() { free(aOut); }
};

void join(Outline *pA, Outline *pB, double max_distance, Joined *pOut) {
  double notAnArray = 0.0;
  double *aAngles = &notAnArray;  // must be cleared to null
  pOut->rc = join_polygons_by_bridge(pA->data(), 0, count_of(*pA), pB->data(), 0, count_of(*pB), 1,
                                     &pOut->aOut, &aAngles, &pOut->n, max_distance, &pOut->joined);
  EXPECT_EQ(aAngles, nullptr);
}

void expect_near_outline(const Outline &got, const Outline &want, const char *zWhat) {
  ASSERT_EQ(got.size(), want.size()) << zWhat;
  for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], want[i], 1e-9) << zWhat << " " << i;
}

// A hole in many positions and turns: one simple outline of A - B - band (the band at most 1.0
// wide along the connection), starting on A and then on B; A and B come back unchanged.
TEST(BridgeJoin, HoleJoinsIntoOneSimpleOutline) {
  for (double turn : {0.0, 0.3, 1.2, 2.5, 4.0}) {
    for (double dx : {0.0, 2.5, -3.0}) {
      Outline a = square(-5, -5, 10), b = square(-1 + dx, -1 + 0.5 * dx, 2);
      for (Outline *p : {&a, &b}) {
        for (size_t i = 0; i < p->size(); i += 2) {
          double x = (*p)[i], y = (*p)[i + 1];
          (*p)[i] = x * cos(turn) - y * sin(turn) + 7.0;
          (*p)[i + 1] = x * sin(turn) + y * cos(turn) - 3.0;
        }
      }
      const Outline a0 = a, b0 = b;
      Joined j;
      join(&a, &b, 1e99, &j);
      std::string what = "turn " + std::to_string(turn) + " dx " + std::to_string(dx);
      ASSERT_EQ(j.rc, 0) << what;
      ASSERT_EQ(j.joined, 1) << what;
      ASSERT_GE(j.n, 11) << what;
      expect_near_outline(a, a0, what.c_str());
      expect_near_outline(b, b0, what.c_str());
      double area = 0.0;
      polygon_signed_area(j.aOut, j.n, &area);
      // The gap from the hole to the wall is the connection: at most 1.0 wide by that long.
      const double gap = 4.0 - fabs(dx);
      EXPECT_LT(area, 96.0) << what;
      EXPECT_GE(area, 96.0 - gap - 1e-9) << what;
      int32_t crossing = -1;
      polygon_self_intersection(j.aOut, j.n, &crossing, nullptr, nullptr);
      EXPECT_EQ(crossing, 0) << what;
      // A_bot on A's outline, B_bot on B's: their distances to the outlines vanish.
      double dA = 1e99, dB = 1e99;
      for (int32_t e = 0; e < 4; e++) {
        auto seg = [&](const Outline &o, const double *p) {
          const double *p0 = &o[2 * e], *p1 = &o[2 * ((e + 1) % 4)];
          double vx = p1[0] - p0[0], vy = p1[1] - p0[1];
          double t = ((p[0] - p0[0]) * vx + (p[1] - p0[1]) * vy) / (vx * vx + vy * vy);
          t = fmax(0.0, fmin(1.0, t));
          return hypot(p0[0] + t * vx - p[0], p0[1] + t * vy - p[1]);
        };
        dA = fmin(dA, seg(a0, j.aOut));
        dB = fmin(dB, seg(b0, j.aOut + 2));
      }
      EXPECT_LT(dA, 1e-6) << what;
      EXPECT_LT(dB, 1e-6) << what;
    }
  }
}

// The 10 x 10 square with the 2 x 2 hole in its middle: the band is 1.0 high along the gap of 4.
TEST(BridgeJoin, CentredHoleLosesABandOfOneByTheGap) {
  Outline a = square(0, 0, 10), b = square(4, 4, 2);
  Joined j;
  join(&a, &b, 1e99, &j);
  ASSERT_EQ(j.rc, 0);
  double area = 0.0;
  polygon_signed_area(j.aOut, j.n, &area);
  EXPECT_NEAR(area, 100.0 - 4.0 - 4.0, 1e-9);
  // Turned and turned back: equal up to rounding.
  expect_near_outline(a, square(0, 0, 10), "A");
  expect_near_outline(b, square(4, 4, 2), "B");
}

double point_segment_distance(const double *p, const double *a, const double *b) {
  double vx = b[0] - a[0], vy = b[1] - a[1];
  double t = ((p[0] - a[0]) * vx + (p[1] - a[1]) * vy) / (vx * vx + vy * vy);
  t = fmax(0.0, fmin(1.0, t));
  return hypot(a[0] + t * vx - p[0], a[1] + t * vy - p[1]);
}

// The shortest distance between two outlines (vertex to edge, both ways).
double outline_gap(const Outline &a, const Outline &b) {
  double best = 1e99;
  for (int32_t pass = 0; pass < 2; pass++) {
    const Outline &p = pass ? b : a, &q = pass ? a : b;
    for (int32_t i = 0; i < count_of(p); i++) {
      for (int32_t e = 0; e < count_of(q); e++) {
        best = fmin(best, point_segment_distance(&p[2 * i], &q[2 * e],
                                                 &q[2 * ((e + 1) % count_of(q))]));
      }
    }
  }
  return best;
}

// A comb: a base of the given height under teeth of random heights, listed clockwise.
Outline random_comb(std::mt19937 &rng, double x0, double y0, double width, double base,
                    int32_t teeth, double tooth) {
  std::uniform_real_distribution<double> height(0.3 * tooth, tooth);
  const double step = width / (2 * teeth - 1);
  Outline o = {x0, y0};
  for (int32_t t = 0; t < teeth; t++) {
    const double xl = x0 + 2 * t * step, xr = xl + step, top = y0 + base + height(rng);
    if (t > 0) o.insert(o.end(), {xl, y0 + base});
    o.insert(o.end(), {xl, top, xr, top});
    if (t + 1 < teeth) o.insert(o.end(), {xr, y0 + base});
  }
  o.insert(o.end(), {x0 + width, y0});
  return o;
}

// The area of what Clipper leaves of P after the operation with Q (non-zero filling).
double clipper_left(const Outline &p, const Outline &q, ClipperLib::ClipType type) {
  ClipperLib::Clipper c;
  c.AddPath(setops::to_path(p), ClipperLib::ptSubject, true);
  c.AddPath(setops::to_path(q), ClipperLib::ptClip, true);
  ClipperLib::Paths out;
  c.Execute(type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double area = 0.0;
  for (const ClipperLib::Path &path : out) area += ClipperLib::Area(path);
  return fabs(area) / (setops::kClipperScale * setops::kClipperScale);
}

// Random B strictly inside random A (convex, star and comb shapes of both, fixed seeds),
// against Clipper's A - B: a join lies inside A and outside B, is simple, and loses at most
// the connection's length of area (the band is at most 1.0 wide); a join that cannot keep to
// that fails with 99. The first pair anchors the bridge at B's lowest vertex; the squares are
// the small cases that once lost more.
TEST(BridgeJoin, BandLosesAtMostTheConnectionLengthOrTheJoinFails) {
  std::vector<std::pair<Outline, Outline>> pairs = {
      {{5, -5, 4, -4, 6, -7, -9, -5, -10, 4, -2, 4, -4, 10}, {0, 0, -2, 3, -1, 3}},
      {square(0, 0, 10), square(3, 3, 4)},
      {square(0, 0, 10), square(1, 2, 4)},
      {square(0, 0, 10), {1, 1, 2, 3, 3, 1}},
  };
  std::mt19937 rng(1117);
  std::uniform_real_distribution<double> offset(-3.0, 3.0), unit(0.0, 1.0);
  std::uniform_int_distribution<int32_t> vertices(3, 14), teeth(2, 6), shape(0, 2);
  // Shape 0 convex (a star of one radius), 1 star, 2 comb; B is smaller and near the middle.
  auto make = [&](int32_t kind, bool bOuter) {
    const double cx = bOuter ? 0.0 : offset(rng), cy = bOuter ? 0.0 : offset(rng);
    const double r = bOuter ? 6.0 + 6.0 * unit(rng) : 0.5 + 2.0 * unit(rng);
    if (kind == 0) return setops::random_star(rng, cx, cy, r, r, vertices(rng));
    if (kind == 1) return setops::random_star(rng, cx, cy, 0.4 * r, r, vertices(rng));
    return random_comb(rng, cx - r, cy - 0.5 * r, 2 * r, 0.5 * r, teeth(rng), r);
  };
  while (pairs.size() < 3000) {
    Outline a = make(shape(rng), true), b = make(shape(rng), false);
    // B strictly inside A: nothing of B outside A, and apart from A's outline.
    if (setops::clipper_area(b, a, BOOLEAN_DIFFERENCE) > 0.0 || outline_gap(a, b) < 0.05) continue;
    pairs.push_back({a, b});
  }
  int32_t nFailed = 0;
  for (size_t i = 0; i < pairs.size(); i++) {
    Outline a = pairs[i].first, b = pairs[i].second;
    const double want = setops::clipper_area(a, b, BOOLEAN_DIFFERENCE);
    const double length = outline_gap(a, b);
    Joined j;
    join(&a, &b, 1e99, &j);
    if (j.rc != 0) {
      EXPECT_EQ(j.rc, 99);
      EXPECT_EQ(j.aOut, nullptr);
      nFailed++;
      continue;
    }
    std::string what = "pair " + std::to_string(i);
    ASSERT_EQ(j.joined, 1) << what;
    double area = 0.0;
    polygon_signed_area(j.aOut, j.n, &area);
    const double tol = 1e-6 * (1.0 + want);
    EXPECT_LE(area, want + tol) << what;
    EXPECT_LE(want - area, length + tol) << what << " connection " << length;
    const Outline joined(j.aOut, j.aOut + 2 * j.n);
    EXPECT_LT(clipper_left(joined, pairs[i].first, ClipperLib::ctDifference), tol) << what;
    EXPECT_LT(clipper_left(joined, pairs[i].second, ClipperLib::ctIntersection), tol) << what;
    int32_t crossing = -1;
    polygon_self_intersection(j.aOut, j.n, &crossing, nullptr, nullptr);
    EXPECT_NE(crossing, 2) << what;
    if (HasFailure()) break;
  }
  printf("[          ] %d of %d joins failed with 99\n", nFailed, (int)pairs.size());
  EXPECT_LT(nFailed, 60);
}

TEST(BridgeJoin, RefusalsAndDistanceLimit) {
  Outline a = square(0, 0, 10), b = square(4, 4, 2);
  Joined far;
  join(&a, &b, 3.0, &far);  // the gap is 4
  EXPECT_EQ(far.rc, 0);
  EXPECT_EQ(far.joined, 0);
  EXPECT_EQ(far.aOut, nullptr);
  EXPECT_EQ(far.n, 0);
  EXPECT_EQ(a, square(0, 0, 10));
  EXPECT_EQ(b, square(4, 4, 2));

  double *aOut = nullptr;
  int32_t n = 0, joined = 0;
  EXPECT_EQ(join_polygons_by_bridge(a.data(), 0, 2, b.data(), 0, 4, 1, &aOut, nullptr, &n, 1e99,
                                    &joined), 9);
  EXPECT_EQ(join_polygons_by_bridge(a.data(), 0, 4, nullptr, 0, 4, 1, &aOut, nullptr, &n, 1e99,
                                    &joined), 9);
  EXPECT_EQ(join_polygons_by_bridge(a.data(), 0, 4, b.data(), 0, 4, 1, &aOut, nullptr, &n, 1e99,
                                    nullptr), 9);
}

// B touching A's outline once: bridged and cleaned into one outline; twice: split at the
// contacts into two pieces.
TEST(BridgeJoin, DifferenceWithInnerPolygon) {
  struct Case {
    const char *zWhat;
    Outline b;
    int32_t number;
    double area;  // of all pieces together
  };
  const std::vector<Case> aCases = {
      {"free hole", square(4, 4, 2), 1, 92.0},
      {"touching twice", {0, 5, 5, 8, 10, 5, 5, 2}, 2, 70.0},
  };
  for (const Case &c : aCases) {
    Outline a = square(0, 0, 10), b = c.b;
    double areaB = 0.0;
    polygon_signed_area(b.data(), count_of(b), &areaB);
    double **aPolygons = nullptr, *aAreas = nullptr;
    int32_t *aCounts = nullptr, number = -1;
    ASSERT_EQ(difference_with_inner_polygon(a.data(), 4, 100.0, b.data(), count_of(b), areaB,
                                            &aPolygons, &aCounts, &aAreas, &number),
              0)
        << c.zWhat;
    EXPECT_EQ(number, c.number) << c.zWhat;
    double sum = 0.0;
    for (int32_t j = 0; j < number; j++) {
      sum += aAreas[j];
      free(aPolygons[j]);
    }
    EXPECT_NEAR(sum, c.area, 1e-9) << c.zWhat;
    free(aPolygons);
    free(aCounts);
    free(aAreas);
  }
}

}  // namespace
