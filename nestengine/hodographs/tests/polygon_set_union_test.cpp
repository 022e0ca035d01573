/*
 * polygon_set_union_test.cpp: the union of polygon sets with holes.
 *
 * The table cases check the shape of each result (how many polygons, how many holes) and, with
 * Clipper as an independent oracle, its point set: (union of the outer contours) minus (union of
 * the holes), compared by the area of the symmetric difference. The property test does the same
 * for random sets and also checks that the result polygons are pairwise disjoint.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "clipper_oracle.h"
#include "hg_test_support.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/hodographs/polygon_set_union.h"
#include "nestengine/hodographs/polygon_set_union_int.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {


/* One polygon with holes, as the tests build and read them. */
struct Region {
  Points outer;               /* empty: no outer contour */
  std::vector<Points> holes;
};
typedef std::vector<Region> RegionSet;

Points rect(double x0, double y0, double x1, double y1) {  /* clockwise with y up */
  return {x0, y0, x0, y1, x1, y1, x1, y0};
}

Points regular(double cx, double cy, double r, int m, double turn = 0.0) {
  Points p;
  for (int i = 0; i < m; i++) {
    double a = turn - 2.0 * M_PI * i / m;  /* clockwise */
    p.push_back(cx + r * cos(a));
    p.push_back(cy + r * sin(a));
  }
  return p;
}

/* Eight squares of side 2.5 around the square [x + 2.5, x + 4] x [y + 2.5, y + 4], which they
   enclose. */
std::vector<Points> ring_of_squares(double x, double y) {
  const double at[8][2] = {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {2, 4}, {0, 4}, {0, 2}};
  std::vector<Points> ring;
  for (const auto &p : at) ring.push_back(rect(x + p[0], y + p[1], x + p[0] + 2.5, y + p[1] + 2.5));
  return ring;
}

/* The set operations vullc runs, counted; fail_at makes the n-th one fail. */
int32_t g_operations = 0;
int32_t g_fail_at = 0;
int32_t counting_operation(const double *pointsA, int32_t reservedA, double areaA,
                           int32_t countA, const double *pointsB, int32_t reservedB, double areaB,
                           int32_t countB, int32_t *relation, int32_t reserved1,
                           int32_t reserved2, double ***polygons, double ***angleArrays,
                           double **areas, int32_t **counts, int32_t *number, int32_t reserved3,
                           int32_t operation) {
  if (++g_operations == g_fail_at) {
    *number = 0;
    return 99;
  }
  return npolygon_udi(pointsA, reservedA, areaA, countA, pointsB, reservedB, areaB, countB,
                      relation, reserved1, reserved2, polygons, angleArrays, areas, counts,
                      number, reserved3, operation);
}

/* Every output of one call, freed by the destructor. */
struct UnionResult {
  int32_t rc = -1;
  int32_t n = 0;
  double **aaPolys = nullptr, **aaAngles = nullptr, *aAreas = nullptr;
  int32_t **aaExtremes = nullptr, *aCounts = nullptr;
  double ***aaaHolePts = nullptr, ***aaaHoleAngles = nullptr, **aaHoleAreas = nullptr;
  int32_t ***aaaHoleExtremes = nullptr, **aaHoleCounts = nullptr, *aHoleNumbers = nullptr;
  int32_t ***aaaTouched = nullptr, **aaTouchedLengths = nullptr;

  ~UnionResult() {
    for (int32_t i = 0; i < n; i++) {
      int32_t nh = aHoleNumbers[i];
      for (int32_t h = 0; h < nh; h++) {
        ne_free(aaaHolePts[i][h]);
        if (aaaHoleAngles) ne_free(aaaHoleAngles[i][h]);
        if (aaaHoleExtremes) ne_free(aaaHoleExtremes[i][h]);
        if (aaaTouched) ne_free(aaaTouched[i][h]);
      }
      ne_free(aaaHolePts[i]);
      ne_free(aaHoleCounts[i]);
      if (aaaHoleAngles) ne_free(aaaHoleAngles[i]);
      if (aaaHoleExtremes) ne_free(aaaHoleExtremes[i]);
      if (aaHoleAreas) ne_free(aaHoleAreas[i]);
      if (aaaTouched) ne_free(aaaTouched[i]);
      if (aaTouchedLengths) ne_free(aaTouchedLengths[i]);
      ne_free(aaPolys[i]);
      if (aaAngles) ne_free(aaAngles[i]);
      if (aaExtremes) ne_free(aaExtremes[i]);
    }
    ne_free(aaPolys);
    ne_free(aaAngles);
    ne_free(aAreas);
    ne_free(aaExtremes);
    ne_free(aCounts);
    ne_free(aaaHolePts);
    ne_free(aaaHoleAngles);
    ne_free(aaHoleAreas);
    ne_free(aaaHoleExtremes);
    ne_free(aaHoleCounts);
    ne_free(aHoleNumbers);
    ne_free(aaaTouched);
    ne_free(aaTouchedLengths);
  }

  bool all_null() const {
    return !aaPolys && !aaAngles && !aAreas && !aaExtremes && !aCounts && !aaaHolePts &&
           !aaaHoleAngles && !aaHoleAreas && !aaaHoleExtremes && !aaHoleCounts &&
           !aHoleNumbers && !aaaTouched && !aaTouchedLengths;
  }

  RegionSet regions() const {
    RegionSet out;
    for (int32_t i = 0; i < n; i++) {
      Region r;
      r.outer = points_of(aaPolys[i], aCounts[i]);
      for (int32_t h = 0; h < aHoleNumbers[i]; h++)
        r.holes.push_back(points_of(aaaHolePts[i][h], aaHoleCounts[i][h]));
      out.push_back(r);
    }
    return out;
  }
};

struct CallOptions {
  const int32_t *pStartCount = nullptr;
  int32_t direction = 1;
  double distance = -1.0;
  bool bAllOutputs = true;
};

/* Runs vullc on the set, with every output requested (or only the required ones). */
void run_union(const RegionSet &set, const CallOptions &opt, UnionResult *pR) {
  int32_t n = (int32_t)set.size();
  std::vector<const double *> polys(n);
  std::vector<int32_t> counts(n), holeNumbers(n);
  std::vector<std::vector<const double *>> holePts(n);
  std::vector<std::vector<int32_t>> holeCounts(n);
  std::vector<const double *const *> holePtsRows(n);
  std::vector<const int32_t *> holeCountRows(n);
  bool bHoles = false;
  for (int32_t i = 0; i < n; i++) {
    polys[i] = set[i].outer.empty() ? nullptr : set[i].outer.data();
    counts[i] = point_count(set[i].outer);
    holeNumbers[i] = (int32_t)set[i].holes.size();
    for (const Points &h : set[i].holes) {
      holePts[i].push_back(h.data());
      holeCounts[i].push_back(point_count(h));
    }
    holePtsRows[i] = holePts[i].data();
    holeCountRows[i] = holeCounts[i].data();
    bHoles = bHoles || holeNumbers[i] > 0;
  }
  UnionResult &r = *pR;
  bool a = opt.bAllOutputs;
  r.rc = vullc(polys.data(), nullptr, 0, nullptr, counts.data(), n, holePtsRows.data(), nullptr,
               nullptr, nullptr, nullptr, holeCountRows.data(), bHoles ? holeNumbers.data() : nullptr,
               &r.aaPolys, a ? &r.aaAngles : nullptr, a ? &r.aaExtremes : nullptr,
               a ? &r.aAreas : nullptr, &r.aCounts, &r.n, &r.aaaHolePts,
               a ? &r.aaaHoleAngles : nullptr, a ? &r.aaaHoleExtremes : nullptr,
               a ? &r.aaHoleAreas : nullptr, &r.aaHoleCounts, &r.aHoleNumbers,
               a ? &r.aaaTouched : nullptr, a ? &r.aaTouchedLengths : nullptr, opt.pStartCount,
               0, opt.direction, opt.distance);
}

ClipperLib::Path clip_path(const Points &p) { return clipper_path(p.data(), point_count(p)); }

/* The point set of a region set: its own region (outer minus holes) united over the set. */
ClipperLib::Paths region_paths(const Region &r) {
  ClipperLib::Paths outer = {clip_path(r.outer)}, holes;
  for (const Points &h : r.holes) holes.push_back(clip_path(h));
  return clipper_op(ClipperLib::ctDifference, outer, holes);
}

/* What the union should be: (union of all outer contours) minus (union of all holes). */
ClipperLib::Paths expected_paths(const RegionSet &set) {
  ClipperLib::Paths outers, holes;
  for (const Region &r : set) {
    if (!r.outer.empty()) outers.push_back(clip_path(r.outer));
    for (const Points &h : r.holes) holes.push_back(clip_path(h));
  }
  return clipper_op(ClipperLib::ctDifference, clipper_op(ClipperLib::ctUnion, outers, {}), holes);
}

ClipperLib::Paths result_paths(const RegionSet &result) {
  ClipperLib::Paths all;
  for (const Region &r : result) {
    ClipperLib::Paths p = region_paths(r);
    all.insert(all.end(), p.begin(), p.end());
  }
  return clipper_op(ClipperLib::ctUnion, all, {});
}

/* The result's point set equals the oracle's (symmetric difference of no area), and no two
   result polygons overlap. */
void expect_point_set(const RegionSet &result, const ClipperLib::Paths &expected,
                      const std::string &what) {
  ClipperLib::Paths got = result_paths(result);
  double sym = clipper_paths_area(clipper_op(ClipperLib::ctXor, got, expected));
  double ref = clipper_paths_area(expected);
  EXPECT_LE(sym, 1e-4 * (1.0 + ref)) << what << ": symmetric difference " << sym << " of "
                                     << ref;
  for (size_t i = 0; i < result.size(); i++) {
    for (size_t j = i + 1; j < result.size(); j++) {
      double common = clipper_paths_area(clipper_op(ClipperLib::ctIntersection, region_paths(result[i]),
                                         region_paths(result[j])));
      EXPECT_LE(common, 1e-6 * (1.0 + ref)) << what << ": polygons " << i << " and " << j;
    }
  }
}

class PolygonSetUnion : public ::testing::Test {
 protected:
  void SetUp() override {
    vullc_set_operation = counting_operation;
    g_operations = 0;
    g_fail_at = 0;
  }
  void TearDown() override {
    vullc_set_operation = npolygon_udi;
    ne_alloc_fail_after(0, 0);
  }
};

/* ------------------------------------------------------------------------------------------ */

TEST_F(PolygonSetUnion, SinglePolygonIsCopiedWithItsHoles) {
  Region r{rect(0, 0, 10, 10), {rect(2, 2, 4, 4), rect(6, 6, 8, 8)}};
  UnionResult res;
  run_union({r}, CallOptions(), &res);
  ASSERT_EQ(res.rc, 0);
  ASSERT_EQ(res.n, 1);
  expect_same_points(points_of(res.aaPolys[0], res.aCounts[0]), r.outer, 0.0);
  EXPECT_DOUBLE_EQ(res.aAreas[0], 100.0);
  ASSERT_EQ(res.aHoleNumbers[0], 2);
  expect_same_points(points_of(res.aaaHolePts[0][1], res.aaHoleCounts[0][1]), r.holes[1], 0.0);
  EXPECT_DOUBLE_EQ(res.aaHoleAreas[0][0], 4.0);
  EXPECT_NEAR(res.aaAngles[0][0], M_PI / 2, 1e-12);
  EXPECT_EQ(res.aaExtremes[0][1], 0);
  EXPECT_EQ(res.aaaTouched[0][0], nullptr);
  EXPECT_EQ(g_operations, 0);

  UnionResult none;
  run_union({Region{}}, CallOptions(), &none);
  EXPECT_EQ(none.rc, 0);
  EXPECT_EQ(none.n, 0);
  EXPECT_TRUE(none.all_null());
}

/* The table: each case with the expected number of polygons and of holes in all. */
TEST_F(PolygonSetUnion, TableOfSetsAgreesWithClipper) {
  struct Case {
    const char *what;
    RegionSet set;
    int32_t polygons, holes;
    int32_t maxOperations;  /* -1: any */
  };
  const Case cases[] = {
      {"overlapping squares", {{rect(0, 0, 2, 2), {}}, {rect(1, 1, 3, 3), {}}}, 1, 0, -1},
      {"squares 0.02 apart", {{rect(0, 0, 2, 2), {}}, {rect(2.02, 0, 4, 2), {}}}, 2, 0, 0},
      {"frame of four rectangles",
       {{rect(0, 0, 10, 2), {}}, {rect(8, 0, 10, 10), {}}, {rect(0, 8, 10, 10), {}},
        {rect(0, 0, 2, 10), {}}},
       1, 1, -1},
      {"contour reaching into the opening a union encloses",
       {{rect(0, 0, 10, 2), {}}, {rect(8, 0, 10, 10), {}}, {rect(0, 8, 10, 10), {}},
        {rect(0, 0, 2, 10), {}}, {rect(1, 4, 5, 6), {}}},
       1, 1, -1},
      {"polygon inside another's hole",
       {{rect(0, 0, 10, 10), {rect(2, 2, 8, 8)}}, {rect(4, 4, 6, 6), {}}}, 1, 1, -1},
      {"polygon reaching into another's hole",
       {{rect(0, 0, 10, 10), {rect(2, 2, 8, 8)}}, {rect(5, 4, 14, 6), {}}}, 1, 1, -1},
      {"hole outside every contour",
       {{rect(0, 0, 4, 4), {}}, {rect(10, 0, 14, 4), {}}, {Points(), {rect(20, 0, 22, 2)}}}, 2,
       0, -1},
      {"hole cutting two polygons",
       {{rect(0, 0, 4, 4), {}}, {rect(5, 0, 9, 4), {}}, {Points(), {rect(3, 1, 6, 3)}}}, 2, 0,
       -1},
      {"overlapping holes of one polygon",
       {{rect(0, 0, 10, 10), {rect(2, 2, 5, 5), rect(4, 4, 7, 7), rect(8, 8, 9, 9)}},
        {rect(20, 0, 22, 2), {}}},
       2, 2, -1},
      {"ring of holes of one polygon", {{rect(0, 0, 20, 20), ring_of_squares(4, 4)}, {rect(30, 0, 32, 2), {}}},
       3, 1, -1},
      {"polygon with a hole splits into two",
       {{rect(0, 0, 10, 4), {rect(1, 1, 2, 2), rect(8, 1, 9, 2)}},
        {Points(), {rect(4, -1, 6, 5)}}},
       2, 2, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    g_operations = 0;
    UnionResult res;
    run_union(c.set, CallOptions(), &res);
    ASSERT_EQ(res.rc, 0);
    RegionSet out = res.regions();
    EXPECT_EQ(res.n, c.polygons);
    int32_t holes = 0;
    for (const Region &r : out) holes += (int32_t)r.holes.size();
    EXPECT_EQ(holes, c.holes);
    if (c.maxOperations >= 0) {
      EXPECT_LE(g_operations, c.maxOperations);
    }
    expect_point_set(out, expected_paths(c.set), c.what);
    for (int32_t i = 0; i < res.n; i++) {
      EXPECT_NEAR(res.aAreas[i], signed_area(out[i].outer), 1e-9);
      EXPECT_GT(res.aAreas[i], 0.0);
      for (int32_t h = 0; h < res.aHoleNumbers[i]; h++)
        EXPECT_GT(res.aaHoleAreas[i][h], 0.0) << "holes run clockwise too";
    }
  }
}

/* Squares closer than the box gap reach the set operation, which finds them apart. */
TEST_F(PolygonSetUnion, NearSquaresReachTheUnionAndStayApart) {
  UnionResult res;
  run_union({{rect(0, 0, 2, 2), {}}, {rect(2.005, 0, 4, 2), {}}}, CallOptions(), &res);
  ASSERT_EQ(res.rc, 0);
  EXPECT_EQ(res.n, 2);
  EXPECT_GE(g_operations, 1);
}

/* The huge rectangle with convex holes in otherwise empty slots, as the alternative hodograph
   builds it: one hole per connected group, and a region that a group encloses comes back as a
   polygon of its own. */
TEST_F(PolygonSetUnion, HugeRectangleTakesOneHolePerGroup) {
  RegionSet set = {{rect(-1e50, -1e50, 1e50, 1e50), {}}};
  /* Group 1: a ring of eight squares around [2.5, 4]^2, enclosing it. */
  for (const Points &sq : ring_of_squares(0, 0)) set.push_back({Points(), {sq}});
  /* Group 2: two overlapping hexagons; group 3: a lone triangle. */
  set.push_back({Points(), {regular(20, 0, 2, 6)}});
  set.push_back({Points(), {regular(22, 1, 2, 6, 0.3)}});
  set.push_back({Points(), {regular(40, 40, 1, 3)}});
  UnionResult res;
  CallOptions opt;
  opt.bAllOutputs = false;
  run_union(set, opt, &res);
  ASSERT_EQ(res.rc, 0);
  ASSERT_EQ(res.n, 2);
  ASSERT_EQ(res.aHoleNumbers[0], 3);
  /* The holes are the Clipper unions of the groups. */
  ClipperLib::Paths holes, got;
  for (size_t i = 1; i < set.size(); i++) holes.push_back(clip_path(set[i].holes[0]));
  ClipperLib::Paths united = clipper_op(ClipperLib::ctUnion, holes, {});
  for (int32_t h = 0; h < 3; h++)
    got.push_back(clip_path(points_of(res.aaaHolePts[0][h], res.aaHoleCounts[0][h])));
  /* The enclosed opening of the ring is a hole of Clipper's union, and our second polygon. */
  ClipperLib::Paths opening = {clip_path(points_of(res.aaPolys[1], res.aCounts[1]))};
  ClipperLib::Paths ours = clipper_op(ClipperLib::ctDifference, got, opening);
  EXPECT_LE(clipper_paths_area(clipper_op(ClipperLib::ctXor, ours, united)), 1e-6);
  EXPECT_NEAR(signed_area(points_of(res.aaPolys[1], res.aCounts[1])), 1.5 * 1.5, 1e-9);
}

TEST_F(PolygonSetUnion, StartCountKeepsTheStartingSlotsApart) {
  /* Slots 0 and 1 overlap but are the starting set of k = 1. */
  RegionSet apart = {{rect(0, 0, 4, 4), {}}, {rect(2, 2, 6, 6), {}}, {rect(20, 0, 22, 2), {}}};
  int32_t k = 1;
  CallOptions opt;
  opt.pStartCount = &k;
  UnionResult res;
  run_union(apart, opt, &res);
  ASSERT_EQ(res.rc, 0);
  EXPECT_EQ(res.n, 3);
  /* Without a start count they merge. */
  UnionResult merged;
  run_union(apart, CallOptions(), &merged);
  EXPECT_EQ(merged.n, 2);
  /* A third polygon that merges with slot 0 and then reaches slot 1 unites all three. */
  RegionSet bridged = {{rect(0, 0, 4, 4), {}}, {rect(10, 0, 14, 4), {}}, {rect(3, 1, 11, 3), {}}};
  int32_t k1 = 1;
  opt.pStartCount = &k1;
  UnionResult all;
  run_union(bridged, opt, &all);
  ASSERT_EQ(all.rc, 0);
  EXPECT_EQ(all.n, 1);
  expect_point_set(all.regions(), expected_paths(bridged), "bridged");
}

/* A band of width d: once a hole has set the band's origin (the set's extreme x in the band's
   direction), nothing is left beyond origin + d (direction 2, from the left) or before
   origin - d (direction 1, from the right), within the clip's y range; without holes the
   origin is never set and the band does nothing. */
TEST_F(PolygonSetUnion, BandCutsBeyondItsWidth) {
  const double d = 15.0;
  struct Case {
    int32_t direction;
    RegionSet set;
    double x0, x1;  /* what is kept */
  } cases[] = {
      {2,
       {{rect(0, 0, 100, 40), {}}, {rect(120, 0, 130, 40), {}}, {Points(), {rect(5, 5, 8, 8)}},
        {Points(), {rect(60, 5, 70, 8)}}},
       -250.0, 0.0 + d},
      {1,
       {{rect(0, 0, 100, 40), {}}, {rect(-30, 0, -20, 40), {}}, {Points(), {rect(92, 5, 95, 8)}},
        {Points(), {rect(30, 5, 40, 8)}}},
       100.0 - d, 1e6},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("direction " + std::to_string(c.direction));
    CallOptions opt;
    opt.direction = c.direction;
    opt.distance = d;
    UnionResult res;
    run_union(c.set, opt, &res);
    ASSERT_EQ(res.rc, 0);
    ASSERT_GE(res.n, 1);
    for (int32_t i = 0; i < res.n; i++) {
      for (int32_t v = 0; v < res.aCounts[i]; v++) {
        EXPECT_GE(res.aaPolys[i][2 * v], c.x0 - 1e-9) << "polygon " << i;
        EXPECT_LE(res.aaPolys[i][2 * v], c.x1 + 1e-9) << "polygon " << i;
      }
    }
    ClipperLib::Paths band = {clip_path(rect(c.x0, -50, c.x1, current_surface_width + 50))};
    expect_point_set(res.regions(),
                     clipper_op(ClipperLib::ctIntersection, expected_paths(c.set), band), "band");

    RegionSet noHoles = {c.set[0], c.set[1]};
    UnionResult plain;
    run_union(noHoles, opt, &plain);
    EXPECT_EQ(plain.n, 2);
  }
}

double min_x(const Points &p) {
  double x = 1e99;
  for (size_t i = 0; i < p.size(); i += 2) x = std::min(x, p[i]);
  return x;
}

/* vullc_union over the set: 0 with the result (contours and holes in order) and where the band
   closed, else vullc's code. */
int32_t run_union_band(const RegionSet &set, int32_t direction, double distance,
                       std::vector<Points> *pOut, double *pBandEnd) {
  int32_t n = (int32_t)set.size();
  VullcInput in;
  if (vullc_input_alloc(&in, n, 0) != 0) return 99;
  std::vector<std::vector<const double *>> holePts(n);
  std::vector<std::vector<int32_t>> holeCounts(n);
  for (int32_t i = 0; i < n; i++) {
    in.polys[i] = set[i].outer.empty() ? nullptr : set[i].outer.data();
    in.counts[i] = point_count(set[i].outer);
    for (const Points &h : set[i].holes) {
      holePts[i].push_back(h.data());
      holeCounts[i].push_back(point_count(h));
    }
    in.holes[i] = holePts[i].data();
    in.hole_counts[i] = holeCounts[i].data();
    in.hole_n[i] = (int32_t)set[i].holes.size();
  }
  VullcOutput out;
  int32_t rc = vullc_union(&in, 0, direction, distance, &out);
  vullc_input_free(&in);
  pOut->clear();
  *pBandEnd = out.band_end;
  for (int32_t i = 0; i < out.n; i++) {
    pOut->push_back(points_of(out.polys[i], out.counts[i]));
    for (int32_t h = 0; h < out.hole_n[i]; h++)
      pOut->push_back(points_of(out.holes[i][h], out.hole_counts[i][h]));
  }
  vullc_output_free(&out);
  return rc;
}

/* Along rising x the band closes at the first hole beyond it: band_end is that hole's xmin, and
   the holes (each the only one of a polygon without a contour) whose xmin lies beyond it can
   go without changing a coordinate of the result; without a band, or with one that never
   closes, it is 1e99. */
TEST_F(PolygonSetUnion, BandEndNamesTheFirstHoleLeftOut) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int trial = 0; trial < 6; trial++) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    RegionSet set = {{rect(0, 0, 300, 40), {}}};
    std::vector<double> xmins;
    for (int k = 0; k < 60; k++) {  /* a strip of holes, a gap left open here and there */
      double x = 5.0 * k + 3.0 * u(rng), y = 40.0 * u(rng) - 5.0;
      double w = 4.0 + 4.0 * u(rng), h = 10.0 + 20.0 * u(rng);
      if (u(rng) < 0.15) continue;
      set.push_back({Points(), {rect(x, y, x + w, y + h)}});
      xmins.push_back(x);
    }
    std::shuffle(set.begin() + 1, set.end(), rng);
    double d = trial < 3 ? 0.1 : 12.0;
    std::vector<Points> all, kept, noBand;
    double end = 0.0, endKept = 0.0, endNone = 0.0;
    ASSERT_EQ(run_union_band(set, 2, d, &all, &end), 0);
    ASSERT_LT(end, 1e98);
    EXPECT_NE(std::find(xmins.begin(), xmins.end(), end), xmins.end());
    RegionSet fewer;
    for (const Region &r : set)
      if (!r.outer.empty() || min_x(r.holes[0]) <= end) fewer.push_back(r);
    ASSERT_LT(fewer.size(), set.size());
    ASSERT_EQ(run_union_band(fewer, 2, d, &kept, &endKept), 0);
    EXPECT_EQ(kept, all);
    ASSERT_EQ(run_union_band(set, 2, -1.0, &noBand, &endNone), 0);
    EXPECT_EQ(endNone, 1e99);
    ASSERT_EQ(run_union_band(set, 2, 1000.0, &noBand, &endNone), 0);
    EXPECT_EQ(endNone, 1e99);
  }
}

/* A failed set operation or a failed allocation anywhere gives 99, no result and no leak (the
   sanitizer checks the last). */
TEST_F(PolygonSetUnion, FailuresReturn99AndHandNothingOut) {
  RegionSet set = {{rect(0, 0, 10, 10), {rect(1, 1, 3, 3), rect(2, 2, 4, 4)}},
                   {rect(8, 0, 20, 5), {}},
                   {Points(), {rect(6, 6, 12, 12)}},
                   {Points(), {regular(15, 2, 1, 5)}}};
  UnionResult ok;
  run_union(set, CallOptions(), &ok);
  ASSERT_EQ(ok.rc, 0);
  int32_t operations = g_operations;
  ASSERT_GT(operations, 3);
  for (int32_t at = 1; at <= operations; at++) {
    g_operations = 0;
    g_fail_at = at;
    UnionResult res;
    run_union(set, CallOptions(), &res);
    EXPECT_EQ(res.rc, 99) << "operation " << at;
    EXPECT_EQ(res.n, 0);
    EXPECT_TRUE(res.all_null());
  }
  g_fail_at = 0;
  sweepAllocationFailures(ne_alloc_fail_after, ne_alloc_fault_fired, [&](AllocationSweep &sweep) {
    UnionResult res;
    sweep.run([&] { run_union(set, CallOptions(), &res); });
    bool bFired = sweep.fired();
    if (!bFired) {
      EXPECT_EQ(res.rc, 0);
      return;
    }
    EXPECT_EQ(res.rc, 99);
    EXPECT_EQ(res.n, 0);
    EXPECT_TRUE(res.all_null());
  });
  /* The copy of a single polygon too. */
  for (int64_t at = 1; at < 40; at++) {
    UnionResult res;
    ne_alloc_fail_after(at, 0);
    run_union({set[0]}, CallOptions(), &res);
    bool bFired = ne_alloc_fault_fired();
    ne_alloc_fail_after(0, 0);
    if (!bFired) break;
    EXPECT_EQ(res.rc, 99);
    EXPECT_TRUE(res.all_null());
  }
}

/* ------------------------------------------------------------------------------------------ */
/* Property test on random sets                                                               */
/* ------------------------------------------------------------------------------------------ */

/* A star-shaped simple polygon around (cx, cy), clockwise, radii in [r0, r1]. */
Points random_star(std::mt19937 &rng, double cx, double cy, double r0, double r1, int m) {
  std::uniform_real_distribution<double> radius(r0, r1), jitter(-0.3, 0.3);
  Points p;
  for (int i = 0; i < m; i++) {
    double a = -2.0 * M_PI * (i + 0.5 + jitter(rng)) / m;
    double r = radius(rng);
    p.push_back(cx + r * cos(a));
    p.push_back(cy + r * sin(a));
  }
  return p;
}

bool inside_paths(const ClipperLib::Paths &paths, double x, double y) {
  ClipperLib::IntPoint pt((ClipperLib::cInt)llround(x * kClipperScale), (ClipperLib::cInt)llround(y * kClipperScale));
  int inside = 0;
  for (const ClipperLib::Path &p : paths) inside ^= ClipperLib::PointInPolygon(pt, p) != 0;
  return inside != 0;
}

double distance_to_edges(const Points &p, double x, double y) {
  double best = 1e99;
  size_t n = p.size() / 2;
  for (size_t i = 0; i < n; i++) {
    double ax = p[2 * i], ay = p[2 * i + 1], bx = p[(2 * i + 2) % (2 * n)],
           by = p[(2 * i + 3) % (2 * n)];
    double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / l2 : 0.0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    best = fmin(best, hypot(x - ax - t * dx, y - ay - t * dy));
  }
  return best;
}

/* A contour wholly inside the holes, or inside an opening that the union of the contours
   encloses, vanishes by design; such sets are left to the table. */
bool has_contour_in_hole_or_opening(const RegionSet &set) {
  ClipperLib::Paths outers, holes;
  for (const Region &r : set) {
    if (!r.outer.empty()) outers.push_back(clip_path(r.outer));
    for (const Points &h : r.holes) holes.push_back(clip_path(h));
  }
  ClipperLib::Paths united = clipper_op(ClipperLib::ctUnion, outers, {}), openings;
  for (const ClipperLib::Path &p : united)
    if (!ClipperLib::Orientation(p)) openings.push_back(p);
  ClipperLib::Paths blocked = clipper_op(ClipperLib::ctUnion, holes, {});
  ClipperLib::Paths openingAreas;
  for (ClipperLib::Path p : openings) {
    ClipperLib::ReversePath(p);
    openingAreas.push_back(p);
  }
  for (const Region &r : set) {
    if (r.outer.empty()) continue;
    ClipperLib::Paths contour = {clip_path(r.outer)};
    double area = clipper_paths_area(contour);
    if (clipper_paths_area(clipper_op(ClipperLib::ctDifference, contour, blocked)) < 1e-6 * area) return true;
    for (const ClipperLib::Path &o : openingAreas) {
      if (clipper_paths_area(clipper_op(ClipperLib::ctDifference, contour, {o})) < 1e-6 * area) return true;
    }
  }
  return false;
}

TEST_F(PolygonSetUnion, RandomSetsGiveDisjointPolygonsOfTheExpectedPointSet) {
  std::mt19937 rng(2026);
  std::uniform_real_distribution<double> centre(0.0, 30.0), unit(0.0, 1.0);
  std::uniform_int_distribution<int> polygons(2, 6), vertices(5, 14), holeCount(0, 2);
  int32_t checked = 0;
  for (int trial = 0; trial < 300; trial++) {
    RegionSet set;
    int k = polygons(rng);
    for (int i = 0; i < k; i++) {
      Region r;
      double cx = centre(rng), cy = centre(rng), r0 = 3.0 + 3.0 * unit(rng);
      r.outer = random_star(rng, cx, cy, r0, r0 + 4.0, vertices(rng));
      int nh = holeCount(rng);
      for (int h = 0; h < nh; h++) {
        /* A small star within the outer star's inner radius. */
        double a = 2.0 * M_PI * unit(rng), off = 0.5 * r0 * unit(rng);
        double rh = 0.4 * (r0 - off);
        r.holes.push_back(random_star(rng, cx + off * cos(a), cy + off * sin(a), 0.5 * rh, rh,
                                      vertices(rng)));
      }
      set.push_back(r);
    }
    /* A few holes of slots without a contour, as the hodograph code passes them. */
    int loose = holeCount(rng);
    for (int h = 0; h < loose; h++)
      set.push_back({Points(), {random_star(rng, centre(rng), centre(rng), 1.0, 3.0, vertices(rng))}});
    if (has_contour_in_hole_or_opening(set)) continue;
    checked++;
    SCOPED_TRACE("trial " + std::to_string(trial));
    UnionResult res;
    CallOptions opt;
    opt.direction = trial % 2 == 0 ? 1 : 2;  /* holes by falling xmax, or by rising xmin */
    run_union(set, opt, &res);
    ASSERT_EQ(res.rc, 0);
    RegionSet out = res.regions();
    ClipperLib::Paths expected = expected_paths(set);
    expect_point_set(out, expected, "random set");
    /* Point sampling away from every boundary. */
    int32_t wrong = 0;
    for (int s = 0; s < 300; s++) {
      double x = -10.0 + 50.0 * unit(rng), y = -10.0 + 50.0 * unit(rng);
      double near = 1e99;
      for (const Region &r : set) {
        if (!r.outer.empty()) near = fmin(near, distance_to_edges(r.outer, x, y));
        for (const Points &h : r.holes) near = fmin(near, distance_to_edges(h, x, y));
      }
      for (const Region &r : out) {
        near = fmin(near, distance_to_edges(r.outer, x, y));
        for (const Points &h : r.holes) near = fmin(near, distance_to_edges(h, x, y));
      }
      if (near < 1e-3) continue;
      bool bGot = false;
      for (const Region &r : out) {
        bool bIn = point_in_polygon(x, y, r.outer.data(), point_count(r.outer), NEST_NO_BOUNDARY,
                                    nullptr) != 0;
        for (const Points &h : r.holes)
          bIn = bIn && point_in_polygon(x, y, h.data(), point_count(h), NEST_NO_BOUNDARY,
                                        nullptr) == 0;
        bGot = bGot || bIn;
      }
      wrong += bGot != inside_paths(expected, x, y);
    }
    EXPECT_EQ(wrong, 0);
    if (HasFailure()) break;
  }
  EXPECT_GT(checked, 100);
}

/* ------------------------------------------------------------------------------------------ */
/* Holes of the huge rectangle                                                                */
/* ------------------------------------------------------------------------------------------ */

/* The rectangle of the alternative hodograph, with one hole per slot. */
RegionSet frame_with_holes(const std::vector<Points> &holes) {
  RegionSet set = {{rect(-1e50, -1e50, 1e50, 1e50), {}}};
  if (!holes.empty()) set[0].holes.push_back(holes[0]);
  for (size_t i = 1; i < holes.size(); i++) set.push_back({Points(), {holes[i]}});
  return set;
}

/* Free regions smaller than this are slivers of the oracle's integer grid, not regions. */
const double kSliverArea = 1e-6;

/* The result of uniting the holes of the rectangle agrees with Clipper's union U of the holes:
   the rectangle's holes cover the outer boundaries of U, and the other result polygons are the
   free regions that U encloses, as many as Clipper finds and of the same point set. *pFree: the
   number of free regions. */
void expect_free_regions_as_clipper(const std::vector<Points> &holes, const UnionResult &res,
                                    const std::string &what, int32_t *pFree = nullptr) {
  ClipperLib::Paths all, outers;
  for (const Points &h : holes) all.push_back(clip_path(h));
  ClipperLib::Paths united = clipper_op(ClipperLib::ctUnion, all, {});
  for (const ClipperLib::Path &p : united)
    if (ClipperLib::Orientation(p)) outers.push_back(p);
  ClipperLib::Paths filled = clipper_op(ClipperLib::ctUnion, outers, {});
  ClipperLib::Paths free = clipper_op(ClipperLib::ctDifference, filled, united);
  int32_t expectedFree = 0;
  for (const ClipperLib::Path &p : free)
    expectedFree += ClipperLib::Orientation(p) && clipper_paths_area({p}) > kSliverArea;
  if (pFree) *pFree = expectedFree;
  double tol = 1e-4 * (1.0 + clipper_paths_area(filled));

  RegionSet out = res.regions();
  int32_t frames = 0, gotFree = 0;
  ClipperLib::Paths frameHoles, regions;
  double regionAreaSum = 0.0;
  for (const Region &r : out) {
    if (fabs(signed_area(r.outer)) > 1e90) {
      frames++;
      for (const Points &h : r.holes) frameHoles.push_back(clip_path(h));
      continue;
    }
    ClipperLib::Paths own = region_paths(r);
    double a = clipper_paths_area(own);
    regionAreaSum += a;
    gotFree += a > kSliverArea;
    regions.insert(regions.end(), own.begin(), own.end());
  }
  ASSERT_EQ(frames, 1) << what;
  double frameSym = clipper_paths_area(
      clipper_op(ClipperLib::ctXor, clipper_op(ClipperLib::ctUnion, frameHoles, {}), filled));
  EXPECT_LE(frameSym, tol) << what << ": holes of the rectangle";
  ClipperLib::Paths regionUnion = clipper_op(ClipperLib::ctUnion, regions, {});
  double freeSym = clipper_paths_area(clipper_op(ClipperLib::ctXor, regionUnion, free));
  EXPECT_LE(freeSym, tol) << what << ": free regions, Clipper's cover "
                          << clipper_paths_area(free);
  EXPECT_EQ(gotFree, expectedFree) << what << ": number of free regions";
  EXPECT_LE(regionAreaSum - clipper_paths_area(regionUnion), tol) << what << ": regions overlap";
}

/* Seven convex polygons (pair hodographs of a hexagon and the convex pieces of a spiral) whose
   union encloses two regions. The last hole to arrive cuts the region that the earlier ones
   enclosed in two; both halves must stay free regions. */
TEST_F(PolygonSetUnion, RegionsEnclosedByGrowingHolesSurvive) {
  const std::vector<Points> polys = {
      {-2.8219349999999999, -7.7693690000000002, -4.6944730000000003, -7.6315580000000001, -5.101769, -7.4477220000000006, -5.8344810000000003, -6.2984010000000001, -5.907597, 0.11002500000000026, -4.3801019999999999, 2.8397800000000002, -2.4794849999999999, 3.266912, 0.60363900000000026, 0.66710900000000006, 0.54108000000000001, -0.088887999999999856, -0.19114399999999998, -3.2119670000000005},
      {5.7458480000000005, -8.3989130000000003, 3.87331, -8.2611020000000011, 0.17894999999999994, -7.7007460000000005, -0.22834599999999994, -7.5169099999999993, -0.3014619999999999, -1.1084839999999998, 1.5991550000000001, -0.68135199999999996, 2.7508779999999997, -0.42634499999999997, 6.5547839999999997, 0.03386599999999973, 9.6379079999999995, -2.5659369999999999, 7.007117, -7.1233389999999996},
      {6.2334380000000005, -0.63785299999999978, 4.3609, -0.5000420000000001, 3.9536040000000003, -0.31620599999999977, 3.2477840000000002, 1.1295410000000001, 1.3958659999999998, 5.2699800000000003, 1.3227499999999999, 11.678405999999999, 3.2233669999999996, 12.105537999999999, 5.0939769999999998, 10.897394999999999, 8.1771010000000004, 8.2975919999999999, 8.8642289999999999, 3.9195489999999999},
      {-2.4105150000000002, 3.5519470000000002, -4.2830529999999998, 3.6897579999999999, -7.3274920000000003, 4.4723559999999996, -7.734788, 4.6561920000000008, -7.8079039999999997, 11.064617999999999, -5.9072870000000002, 11.49175, -0.9694600000000001, 11.011668, 2.113664, 8.4118650000000006, -0.51712700000000011, 3.854463},
      {-10.251905000000001, -4.5605519999999995, -12.124442999999999, -4.4227410000000003, -12.531739, -4.2389049999999999, -12.604855000000001, 2.169521, -12.268472000000001, 4.8716609999999996, -9.455286000000001, 6.5538430000000005, -7.5546690000000005, 6.9809749999999999, -4.4715450000000008, 4.3811720000000003, -5.309527000000001, 2.3850350000000002, -7.9403180000000004, -2.1723669999999999},
      {-9.8958659999999998, -7.3227820000000001, -11.768403999999999, -7.184971, -12.175699999999999, -7.0011349999999997, -12.531739, -4.2389049999999999, -12.604855000000001, 2.169521, -10.293268000000001, 4.5577059999999996, -8.3926510000000007, 4.9848379999999999, -5.309527000000001, 2.3850350000000002, -5.6296400000000002, 0.18132800000000004, -7.2650749999999995, -2.7653799999999995},
      {-4.8233869999999994, -14.19857, -6.6959249999999999, -14.060759000000001, -7.1032209999999996, -13.876923, -9.4005580000000002, -11.992396999999999, -9.4600179999999998, -8.5284010000000006, -9.5331340000000004, -2.1199750000000002, -7.632517, -1.6928430000000003, -4.5493930000000002, -4.2926460000000004, -3.1585420000000002, -6.2641960000000001, -2.1925959999999995, -9.6411680000000004}};
  UnionResult res;
  CallOptions opt;
  opt.bAllOutputs = false;
  run_union(frame_with_holes(polys), opt, &res);
  ASSERT_EQ(res.rc, 0);
  /* The rectangle with the union as its hole, and the two enclosed regions. */
  EXPECT_EQ(res.n, 3);
  expect_free_regions_as_clipper(polys, res, "hexagon against spiral");
}

/* A convex polygon around (cx, cy): vertices at sorted random angles on a circle. */
Points random_convex(std::mt19937 &rng, double cx, double cy, double r, int m) {
  std::uniform_real_distribution<double> turn(0.0, 2.0 * M_PI);
  std::vector<double> angles(m);
  for (double &a : angles) a = turn(rng);
  std::sort(angles.begin(), angles.end(), std::greater<double>());  /* clockwise */
  Points p;
  for (double a : angles) {
    p.push_back(cx + r * cos(a));
    p.push_back(cy + r * sin(a));
  }
  return p;
}

/* Random convex and star polygons as holes of the rectangle, laid out along a ring (so that
   they often enclose regions, and the holes grow into each other in many orders) or scattered
   in a cluster. */
TEST_F(PolygonSetUnion, RandomHolesOfTheRectangleEncloseTheFreeRegionsClipperFinds) {
  std::mt19937 rng(3031);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> holeCount(4, 14), vertices(3, 10);
  int32_t withFree = 0;
  for (int trial = 0; trial < 400; trial++) {
    std::vector<Points> holes;
    int k = holeCount(rng);
    bool bRing = trial % 2 == 0;
    for (int i = 0; i < k; i++) {
      double cx, cy;
      if (bRing) {
        double a = 2.0 * M_PI * (i + 0.4 * unit(rng)) / k, rr = 4.5 + 1.5 * unit(rng);
        cx = rr * cos(a);
        cy = rr * sin(a);
      } else {
        cx = 12.0 * unit(rng);
        cy = 12.0 * unit(rng);
      }
      double r = bRing ? 2.0 + 2.0 * unit(rng) : 1.5 + 2.5 * unit(rng);
      if (unit(rng) < 0.5)
        holes.push_back(random_convex(rng, cx, cy, r, vertices(rng)));
      else
        holes.push_back(random_star(rng, cx, cy, 0.5 * r, r, vertices(rng) + 3));
    }
    SCOPED_TRACE("trial " + std::to_string(trial));
    UnionResult res;
    CallOptions opt;
    opt.bAllOutputs = false;
    opt.direction = trial % 4 < 2 ? 1 : 2;
    run_union(frame_with_holes(holes), opt, &res);
    ASSERT_EQ(res.rc, 0);
    int32_t nFree = 0;
    expect_free_regions_as_clipper(holes, res, "random holes", &nFree);
    withFree += nFree > 0;
    if (HasFailure()) break;
  }
  /* The sets must reach the enclosed regions often enough to test them. */
  EXPECT_GT(withFree, 60);
}

}  // namespace
