/*
 * hodograph_test.cpp: the hodograph of two polygons by both methods, and the inner fit.
 *
 * Spot cases pin the shapes of known results; the property tests judge random and real pairs
 * against Clipper alone (hodograph_oracle.h): membership of sampled positions, the Minkowski
 * oracle, and agreement of the convolution method (method 1) with the computation by convex
 * pieces (method 2). No test may see the bounding-box fallback's warning.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <random>
#include <string>
#include <vector>

#include "clipper_oracle.h"
#include "hg_test_shapes.h"
#include "hg_test_support.h"
#include "hodograph_oracle.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/tests/strip_packing_outlines.h"
#include "nestengine/hodographs/hodograph.h"
#include "nestengine/hodographs/hodograph_alt.h"
#include "nestengine/hodographs/star_pieces.h"

namespace {

Points rect(double x0, double y0, double x1, double y1) { return {x0, y0, x0, y1, x1, y1, x1, y0}; }

/* An L: [0, 4] x [0, 1] with [0, 1] x [1, 4] on top. */
Points l_shape() { return {0, 0, 0, 4, 1, 4, 1, 1, 4, 1, 4, 0}; }

/* A C (U open upward) of width 10 and height 10 whose slot [4, 6] x [2, 10] narrows to
   [4.5, 5.5] at the top: a B of width 1.5 fits into the slot but cannot leave it upward. */
Points notch() {
  return {0, 0, 0, 10, 4.5, 10, 4.5, 9, 4, 9, 4, 2, 6, 2, 6, 9, 5.5, 9, 5.5, 10, 10, 10, 10, 0};
}

/* A regular m-gon, clockwise. */
Points regular(double cx, double cy, double r, int m, double turn = 0.0) {
  Points p;
  for (int i = 0; i < m; i++) {
    double a = turn - 2.0 * M_PI * i / m;
    p.insert(p.end(), {cx + r * cos(a), cy + r * sin(a)});
  }
  return p;
}

/* A random convex polygon: random angles on an ellipse. */
Points random_convex(std::mt19937 &rng) {
  std::uniform_real_distribution<double> u(0.0, 2.0 * M_PI), s(1.0, 6.0);
  std::vector<double> t(3 + rng() % 8);
  for (double &v : t) v = u(rng);
  std::sort(t.begin(), t.end(), std::greater<double>());
  double rx = s(rng), ry = s(rng);
  Points p;
  for (double v : t) p.insert(p.end(), {rx * cos(v), ry * sin(v)});
  return reversed_if_ccw(p);
}

/* The outline rotated by angle about the origin. */
Points rotated(const Points &p, double angle) {
  Points q;
  for (size_t i = 0; i < p.size(); i += 2)
    q.insert(q.end(), {p[i] * cos(angle) - p[i + 1] * sin(angle),
                       p[i] * sin(angle) + p[i + 1] * cos(angle)});
  return q;
}

/* Spot cases */

TEST(Hodograph, UnitSquaresByBothMethods) {
  const double r[2] = {0.5, 0.5};
  for (int32_t method : {1, 2}) {
    for (const double *pRef : {(const double *)nullptr, r}) {
      SCOPED_TRACE("method " + std::to_string(method) + (pRef ? " with r" : ""));
      HodoResult h = run_hodograph(rect(0, 0, 1, 1), rect(0, 0, 1, 1), pRef, method, true);
      ASSERT_EQ(h.rc, 0);
      ASSERT_EQ(h.polys.size(), 1u);
      double s = pRef ? 0.5 : 0.0;
      expect_same_cycle(h.polys[0], rect(-1 + s, -1 + s, 1 + s, 1 + s), 1e-12);
      EXPECT_NEAR(h.areas[0], 4.0, 1e-12);
      ASSERT_EQ(h.angles[0].size(), 4u);
      for (double v : h.angles[0]) EXPECT_NEAR(v, M_PI / 2, 1e-9);
    }
  }
}

TEST(Hodograph, TableOfShapes) {
  struct Case {
    const char *name;
    Points a, b;
    size_t polys;   /* outer boundary plus free holes */
  };
  const Case cases[] = {
      {"L against a square", l_shape(), rect(0, 0, 1, 1), 1},
      {"notch with a small B", notch(), rect(0, 0, 1.5, 1), 2},
      {"notch with a B too wide for the slot", notch(), rect(0, 0, 2.5, 1), 1},
      {"parallel-edged hexagons", regular(0, 0, 2, 6), regular(0, 0, 1, 6), 1},
      {"comb against a tooth", comb(4), rect(0, 0, 0.5, 0.5), 1},
  };
  std::mt19937 rng(1);
  for (const Case &c : cases) {
    for (int32_t method : {1, 2}) {
      SCOPED_TRACE(std::string(c.name) + " method " + std::to_string(method));
      HodoResult h = check_pair(c.a, c.b, nullptr, method, rng, c.name, 200);
      EXPECT_EQ(h.polys.size(), c.polys);
    }
  }
}

TEST(Hodograph, ParallelEdgesAreMergedInOneStep) {
  /* An octagon with exactly parallel edges against itself: the octagon of twice the size, with
     no doubled vertex where two edges run in the same direction. */
  Points oct = {0, 1, 0, 2, 1, 3, 2, 3, 3, 2, 3, 1, 2, 0, 1, 0};
  double *aOut = nullptr;
  int32_t nOut = 0;
  ASSERT_EQ(convex_pair_hodograph(oct.data(), 8, nullptr, oct.data(), 8, nullptr, &aOut, &nOut,
                                  nullptr),
            0);
  Points expected = {-3, -1, -3, 1, -1, 3, 1, 3, 3, 1, 3, -1, 1, -3, -1, -3};
  expect_same_cycle(points_of(aOut, nOut), expected, 0.0);
  ne_free(aOut);
}

TEST(Hodograph, MergeThatDoesNotCloseFails) {
  /* A "convex" piece that winds twice around never brings the merge back to its start. */
  Points twice;
  for (int i = 0; i < 10; i++) {
    double a = -4.0 * M_PI * i / 10 + 0.1;
    twice.insert(twice.end(), {cos(a), sin(a)});
  }
  Points b = rect(0, 0, 1, 1);
  double *aOut = (double *)1;
  int32_t nOut = -1;
  EXPECT_EQ(convex_pair_hodograph(twice.data(), 10, nullptr, b.data(), 4, nullptr, &aOut, &nOut,
                                  nullptr),
            1);
  EXPECT_EQ(aOut, nullptr);
  EXPECT_EQ(nOut, 0);
}

TEST(Hodograph, ShiftToOrigin) {
  Points p = {3, -2, 5, 4, 7, -1};
  double dx = 0, dy = 0;
  EXPECT_EQ(shift_to_origin(p.data(), 3, &dx, &dy), 0);
  EXPECT_EQ(dx, -3.0);
  EXPECT_EQ(dy, 2.0);
  expect_same_points(p, {0, 0, 2, 6, 4, 1}, 0.0);
}

TEST(InnerFit, SquareInSquare) {
  HodoResult h = run_hodograph(rect(0, 0, 10, 10), rect(0, 0, 2, 2), nullptr, 0, true);
  ASSERT_EQ(h.rc, 0);
  ASSERT_GE(h.polys.size(), 1u);
  EXPECT_EQ(h.polys.size(), 1u);
  expect_same_cycle(h.polys[0], rect(0, 0, 8, 8), 1e-9);
  EXPECT_NEAR(h.areas[0], 64.0, 1e-9);
}

TEST(InnerFit, BNotSmallerThanAGivesNoRegion) {
  for (const Points &b : {rect(0, 0, 10, 10), rect(0, 0, 11, 12)}) {
    int32_t from = error_list.count;
    HodoResult h = run_hodograph(rect(0, 0, 10, 10), b, nullptr, 0);
    EXPECT_EQ(h.rc, 0);
    EXPECT_TRUE(h.polys.empty());
    EXPECT_EQ(count_error_entries(from, kWarning), 0);
  }
}

TEST(InnerFit, FailedInnerFitGivesNoRegionAndKeepsTheWarning) {
  /* Whichever allocation fails, the inner fit is exact or empty: an enlarged container or a
     box would report positions where B sticks out of A as free. */
  int failed = 0;
  for (int64_t nth = 1;; nth++) {
    int32_t from = error_list.count;
    ne_alloc_fail_after(nth, 0);
    HodoResult h = run_hodograph(rect(0, 0, 10, 10), rect(0, 0, 2, 2), nullptr, 0);
    bool bFired = ne_alloc_fault_fired();
    ne_alloc_fail_after(0, 0);
    EXPECT_EQ(h.rc, 0);
    if (h.polys.empty()) {
      failed++;
      EXPECT_EQ(count_error_entries(from, kWarning), 1) << "fault " << nth;
    } else {
      ASSERT_EQ(h.polys.size(), 1u) << "fault " << nth;
      expect_same_cycle(h.polys[0], rect(0, 0, 8, 8), 1e-9);
    }
    if (!bFired || ::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(failed, 0);
}

TEST(Hodograph, FallbackBoxHoldsTheTrueHodograph) {
  /* The same crossing outline: every exact attempt fails and the boxes' hodograph comes
     back, with the warning. */
  Points bowtie = {0, 0, 0, 10, 10, 0, 10, 10, 5, 12, -2, 12, -2, -2};
  const double r[2] = {1, 2};
  for (int32_t method : {1, 2}) {
    int32_t from = error_list.count;
    HodoResult h = run_hodograph(bowtie, rect(0, 0, 1, 1), r, method, true);
    EXPECT_EQ(h.rc, 0);
    ASSERT_EQ(h.polys.size(), 1u);
    EXPECT_EQ(count_error_entries(from, kWarning), 1);
    /* x from -2 - 1 + 1 to 10 - 0 + 1, y from -2 - 1 + 2 to 12 - 0 + 2 */
    expect_same_points(h.polys[0], rect(-2, -1, 11, 14), 1e-12);
    EXPECT_NEAR(h.areas[0], 13.0 * 15.0, 1e-9);
  }
}

TEST(Hodograph, MethodSwitchKeepsTheConvolutionOutOfTheFirstAttempt) {
  /* With the switch at 2 a pair that only the convolution's union cannot express succeeds
     all the same, through the convex pieces, and nothing is recorded. */
  hodo_method_switch = 2;
  int32_t from = error_list.count;
  HodoResult h = run_hodograph(notch(), rect(0, 0, 1.5, 1), nullptr, 1);
  hodo_method_switch = 1;
  EXPECT_EQ(h.rc, 0);
  EXPECT_EQ(h.polys.size(), 2u);
  EXPECT_EQ(error_list.count, from);
}

TEST(Hodograph, FailedAllocationsHandNothingOut) {
  /* What the engine keeps between calls is freed on both sides of the count: only leaks count. */
  Points a = l_shape(), b = rect(0, 0, 1, 1);
  for (int32_t method : {1, 2, 0}) {
    for (int64_t nth = 1;; nth++) {
      release_kept_storage();
      int64_t live = ne_alloc_live_blocks();
      double **aaPolys = nullptr, **aaAngles = nullptr, *aAreas = nullptr;
      int32_t *aCounts = nullptr, n = 0;
      ne_alloc_fail_after(nth, 0);
      int32_t rc = two_polygons_hodograph(a.data(), point_count(a), 0, 0, nullptr, nullptr,
                                          nullptr, 0.0, b.data(), 4, 0, 0, nullptr, nullptr,
                                          nullptr, 0.0, nullptr, &aaPolys, &aCounts, &aaAngles,
                                          &aAreas, &n, method == 0 ? 0 : method);
      bool bFired = ne_alloc_fault_fired();
      ne_alloc_fail_after(0, 0);
      if (rc == 0) free_hodograph_set(aaPolys, aCounts, aaAngles, aAreas, n);
      else EXPECT_EQ(n, 0);
      release_kept_storage();
      EXPECT_EQ(ne_alloc_live_blocks(), live) << "method " << method << " fault " << nth;
      if (!bFired || ::testing::Test::HasFailure()) break;
    }
  }
}

/* Property tests */

TEST(HodographProperty, RandomPairs) {
  std::mt19937 rng(32);
  std::vector<Points> shapes = {l_shape(), notch(), comb(3), spiral(), rect(0, 0, 3, 1)};
  for (int i = 0; i < 6; i++) shapes.push_back(random_convex(rng));
  for (int i = 0; i < 6; i++) shapes.push_back(random_simple_polygon(rng, 6 + (int)(rng() % 10)));
  std::uniform_real_distribution<double> turn(0.0, 2.0 * M_PI), coord(-3.0, 3.0);
  for (int trial = 0; trial < 40; trial++) {
    Points a = shapes[rng() % shapes.size()];
    Points b = rotated(shapes[rng() % shapes.size()], turn(rng));
    double r[2] = {coord(rng), coord(rng)};
    check_pair_both(a, b, trial % 2 ? r : nullptr, rng, "pair " + std::to_string(trial));
    if (::testing::Test::HasFailure()) {
      for (const Points *p : {&a, &b}) {
        std::string z;
        for (double v : *p) z += std::to_string(v) + ", ";
        ADD_FAILURE() << "polygon: " << z;
      }
      break;
    }
  }
}

TEST(HodographProperty, PairsWithHoles) {
  std::mt19937 rng(33);
  struct Case {
    const char *name;
    Points a, b;
  } cases[] = {
      {"notch, small square", notch(), rect(0, 0, 1.5, 1)},
      {"notch, small hexagon", notch(), regular(0, 0, 0.7, 6, 0.3)},
      {"C with a narrowed mouth", {0, 0, 0, 6, 2.5, 6, 2.5, 5, 1, 5, 1, 1, 5, 1, 5, 5, 3.5, 5, 3.5, 6, 6, 6, 6, 0},
       rect(0, 0, 2, 2)},
  };
  for (const Case &c : cases) {
    check_pair_both(c.a, c.b, nullptr, rng, c.name, 300);
    HodoResult h = run_hodograph(c.a, c.b, nullptr, 2);
    EXPECT_GE(h.polys.size(), 2u) << c.name << ": a free hole";
  }
}

/* A with holes, combined as the stencil hodograph combines them: the hodograph of the outer
   contour, with the inner fits of the holes as further free regions. */
TEST(HodographProperty, PolygonWithHoles) {
  std::mt19937 rng(34);
  Points outer = rect(0, 0, 20, 12);
  std::vector<Points> holes = {rect(2, 2, 8, 10), regular(14, 6, 4, 7, 0.2)};
  std::vector<Points> bs = {rect(0, 0, 2, 1.5), regular(0, 0, 1, 5), l_shape()};
  ClipperLib::Paths solid = clipper_op(ClipperLib::ctDifference, paths_of({outer}), paths_of(holes));
  for (size_t ib = 0; ib < bs.size(); ib++) {
    for (int32_t method : {1, 2}) {
      SCOPED_TRACE("B " + std::to_string(ib) + " method " + std::to_string(method));
      int32_t from = error_list.count;
      HodoResult h = run_hodograph(outer, bs[ib], nullptr, method);
      ASSERT_EQ(h.rc, 0);
      std::vector<Points> free_regions(h.polys.begin() + 1, h.polys.end());
      for (const Points &hole : holes) {
        HodoResult fit = run_hodograph(hole, bs[ib], nullptr, 0);
        ASSERT_EQ(fit.rc, 0);
        free_regions.insert(free_regions.end(), fit.polys.begin(), fit.polys.end());
      }
      EXPECT_EQ(count_error_entries(from, kWarning), 0);
      std::vector<Points> all = free_regions;
      all.push_back(h.polys[0]);
      check_membership(
          solid, bs[ib], nullptr, all,
          [&](double px, double py) {
            if (!inside_polygon(px, py, h.polys[0])) return false;
            for (const Points &f : free_regions)
              if (inside_polygon(px, py, f)) return false;
            return true;
          },
          1e-3 * pair_size(outer, bs[ib]), rng, 400, "polygon with holes");
    }
  }
}

TEST(InnerFitProperty, KeepsBInsideExactly) {
  std::mt19937 rng(35);
  std::vector<Points> containers = {rect(0, 0, 10, 10), notch(), regular(0, 0, 6, 9, 0.1),
                                    comb(3)};
  std::vector<Points> bs = {rect(0, 0, 2, 1), regular(0, 0, 0.8, 5), rect(0, 0, 0.4, 0.4)};
  for (size_t ia = 0; ia < containers.size(); ia++) {
    for (size_t ib = 0; ib < bs.size(); ib++) {
      const Points &a = containers[ia], &b = bs[ib];
      SCOPED_TRACE("container " + std::to_string(ia) + " B " + std::to_string(ib));
      int32_t from = error_list.count;
      HodoResult fit = run_hodograph(a, b, nullptr, 0);
      ASSERT_EQ(fit.rc, 0);
      EXPECT_EQ(count_error_entries(from, kWarning), 0);
      /* Inside a region: B lies inside A (nothing of B outside A); elsewhere it sticks out. */
      ClipperLib::Paths outside = clipper_op(ClipperLib::ctDifference,
                                             paths_of({rect(-100, -100, 100, 100)}), paths_of({a}));
      check_membership(
          outside, b, nullptr, fit.polys.empty() ? std::vector<Points>{a} : fit.polys,
          [&](double px, double py) {
            for (const Points &f : fit.polys)
              if (inside_polygon(px, py, f)) return false;
            return true;
          },
          1e-3 * pair_size(a, b), rng, 200, "inner fit");
    }
  }
}

TEST(HodographProperty, StripPackingPairs) {
#if VESTAMO_HAVE_STRIP_PACKING
  std::vector<std::vector<double>> outlines = polyfix::load_strip_packing_outlines();
  if (outlines.empty()) GTEST_SKIP() << "no strip-packing instances";
  std::mt19937 rng(36);
  for (int trial = 0; trial < 24; trial++) {
    const Points &a = outlines[rng() % outlines.size()];
    /* The instances allow 0 and 180 degrees, some also 90 and 270. */
    Points b = rotated(outlines[rng() % outlines.size()], (rng() % 4) * M_PI / 2);
    check_pair_both(a, b, nullptr, rng, "outline pair " + std::to_string(trial), 40);
    if (::testing::Test::HasFailure()) break;
  }
#else
  GTEST_SKIP() << "nlohmann-json is not installed";
#endif
}

}  // namespace
