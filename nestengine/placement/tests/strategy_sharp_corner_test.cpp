// The sharp-corner position strategy on hand-made solution spaces.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tests/error_list_aside.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/strategy_sharp_corner.h"
#include "nestengine/placement/tests/strategy_fixtures.h"

namespace {

using plazfix::rect;
using spacefix::Ring;
using spacefix::Space;

// A clockwise L: the square 0..20 without its upper right quarter 10..20 x 10..20.
Ring ell(double x, double y) {
  return {x, y, x, y + 20, x + 10, y + 20, x + 10, y + 10, x + 20, y + 10, x + 20, y};
}

// A clockwise regular n-gon of radius r about (cx, cy).
Ring ngon(double cx, double cy, double r, int32_t n) {
  Ring p;
  for (int32_t i = 0; i < n; i++) {
    double a = -2.0 * M_PI * i / n;
    p.push_back(cx + r * cos(a));
    p.push_back(cy + r * sin(a));
  }
  return p;
}

class SharpCorner : public ::testing::Test {
 protected:
  PlacementRec *p = &g_cur_plaz;
  PlazCandidateRec c{};
  ErrorListAside errs;
  void SetUp() override {
    errs.set_aside();
    rand_seed(7);
    g_ref_length = g_ref_length2 = 1e9;
    g_best_length = g_best_length2 = 1e9;
    g_hgas3p1.value.d = 0.3;
    g_hgas4_max_angle = 360.0;
    g_hgas4_vertex_target = 20;
    // Stencil 1: 10 x 5, area 50, reference point at its lower left corner.
    plazfix::table(1);
    plazfix::stencil(1, rect(0, 0, 10, 5), 1);
    ASSERT_EQ(plaz_alloc(p), 0);
    ASSERT_EQ(plaz_reset_entries(p), 0);
    plaz_candidate_init(&c);
    c.stencil = 1;
    c.entry = 1;
  }
  void TearDown() override {
    free_run_state();
    free_all_stencils();
    g_hgas4_max_angle = 360.0;
    g_hgas4_vertex_target = 20;
    errs.give_back();
  }
  int32_t corners(const Space &sp, std::vector<CornerCandidate> *pOut) {
    std::vector<double> areas;
    for (int32_t k = 0; k < sp.s.n; k++) {
      double a = 0.0;
      polygon_signed_area(sp.s.rings[k], sp.s.counts[k], &a);
      areas.push_back(a);
    }
    double **rings = nullptr, **angles = nullptr;
    int32_t *counts = nullptr, m = 0;
    CornerCandidate *cs = nullptr;
    int32_t rc = sharp_corner_candidates(&c, &sp.s, areas.data(), &rings, &counts, &angles, &cs, &m);
    pOut->assign(cs, cs + m);
    sharp_corner_free(sp.s.n, rings, counts, angles, cs);
    return rc;
  }
};

TEST_F(SharpCorner, CandidatesSortByWeightThenAngle) {
  CornerCandidate a{1.0, 0.0, 0, 0}, b{0.5, 1.0, 0, 1}, d{0.5, 0.0, 1, 0};
  EXPECT_EQ(compare_corner_candidates(&a, &b), -1);  // lighter first, however blunt
  EXPECT_EQ(compare_corner_candidates(&b, &a), 1);
  EXPECT_EQ(compare_corner_candidates(&d, &a), -1);  // equal weight: sharper first
  EXPECT_EQ(compare_corner_candidates(&a, &a), 0);
}

TEST_F(SharpCorner, MaximumAngleDecidesWhichCornersCount) {
  Space sp({ell(0, 0)});
  std::vector<CornerCandidate> v;
  ASSERT_EQ(corners(sp, &v), 0);
  ASSERT_EQ(v.size(), 6u);  // 360 degrees: every corner, the re-entrant one last
  EXPECT_NEAR(v.back().angle, 1.5 * M_PI, 1e-9);
  g_hgas4_max_angle = 180.0;
  ASSERT_EQ(corners(sp, &v), 0);
  ASSERT_EQ(v.size(), 5u);  // only the convex ones
  for (const CornerCandidate &k : v) EXPECT_LT(k.angle, M_PI);
  // Corners whose entry would reach past the reference length do not count: E = 10.
  g_ref_length = g_ref_length2 = 19.0;
  ASSERT_EQ(corners(sp, &v), 0);
  for (const CornerCandidate &k : v) EXPECT_LT(sp.rings[0][2 * k.vertex], 9.0);
  EXPECT_EQ(v.size(), 2u);
}

TEST_F(SharpCorner, SmallPocketIsFilledFirst) {
  // A pocket of area 9 (below a quarter of 50) beside a large open region.
  Space sp({rect(0, 0, 50, 15), rect(60, 2, 3, 3)});
  for (uint32_t seed = 1; seed <= 5; seed++) {
    rand_seed(seed);
    double pos[2];
    int32_t poly = -1;
    EXPECT_EQ(plaz_pos_sharp_corner(p, &c, &sp.s, &poly, pos), 0);
    EXPECT_EQ(poly, 1) << seed;
    EXPECT_GE(pos[0], 60.0 - 1e-9);
    EXPECT_LE(pos[0], 63.0 + 1e-9);
    EXPECT_GE(pos[1], 2.0 - 1e-9);
    EXPECT_LE(pos[1], 5.0 + 1e-9);
  }
  // Past the reference length (10 + 60 >= 65) the pocket's corners do not count: a corner of
  // the open region is taken.
  g_ref_length = g_ref_length2 = 65.0;
  double pos[2];
  int32_t poly = -1;
  plaz_pos_sharp_corner(p, &c, &sp.s, &poly, pos);
  EXPECT_EQ(poly, 0);
  EXPECT_TRUE(pos[0] == 0.0 || pos[0] == 50.0) << pos[0];
  EXPECT_TRUE(pos[1] == 0.0 || pos[1] == 15.0) << pos[1];
}

TEST_F(SharpCorner, EveryCornerPastTheReferenceLengthLeavesItToTheBandSearch) {
  Space sp({rect(20, 0, 50, 15), ell(80, 0)});
  g_ref_length = g_ref_length2 = 25.0;  // 10 + 20 is past it
  double pos[2], band[2];
  int32_t poly = -1, bandPoly = -1;
  EXPECT_EQ(plaz_pos_sharp_corner(p, &c, &sp.s, &poly, pos), 0);
  plaz_pos_band(p, &c, &sp.s, &bandPoly, band);
  EXPECT_EQ(pos[0], band[0]);
  EXPECT_EQ(pos[1], band[1]);
  EXPECT_EQ(poly, bandPoly);
}

TEST_F(SharpCorner, ManyVerticedRingsAreSimplifiedAndTheCornerLiesOnTheExactRing) {
  // A 60-gon pocket: the simplification keeps at most the target's vertices, and the position
  // is a point of the exact ring.
  Space sp({ngon(30, 10, 8, 60)});
  std::vector<CornerCandidate> v;
  g_hgas4_vertex_target = 6;
  ASSERT_EQ(corners(sp, &v), 0);
  EXPECT_LE(v.size(), 6u);
  EXPECT_GE(v.size(), 3u);
  for (uint32_t seed = 1; seed <= 5; seed++) {
    rand_seed(seed);
    double pos[2];
    plaz_pos_sharp_corner(p, &c, &sp.s, nullptr, pos);
    double d = 1e99;
    point_polygon_distance(pos[0], pos[1], sp.s.rings[0], sp.s.counts[0], 0, &d, nullptr,
                           nullptr, nullptr);
    EXPECT_LT(d, 1e-6) << seed;
  }
}

}  // namespace
