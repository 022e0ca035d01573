// The biased position draw: the truncated exponential's weights and inverse, interval merging
// against a sorting oracle, the distribution of the x draw (chi-square against the exact
// density), uniform choice at spread 0, the turned extents against a rotation oracle, and the
// position routine on random regions with holes: repeatable under a seed, always on a region's
// outline on the allowed side of the bound, the fallback when nothing is usable.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <random>
#include <vector>

#include "hg_test_shapes.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/hodographs/hg_tolerances.h"
#include "placement_fixtures.h"
#include "space_fixtures.h"

namespace {

using spacefix::Region;
using spacefix::RegionSet;
using spacefix::Space;
using spacefix::SurfaceGlobals;
using spacefix::box;
using spacefix::kL;
using spacefix::kW;
using spacefix::one_stencil;


TEST(SpacePosition, WeightsAndInverseOfTheTruncatedExponential) {
  struct WeightCase {
    double s, a, b, expected;
  } weights[] = {
      {0.0, 1.0, 3.0, 2.0},                                     /* uniform: the length */
      {2.0, 400.0, 500.0, 0.0},                                 /* |s a| > 700 */
      {2.0, -400.0, 1.0, 0.0},                                  /* |s a| > 700, a below 0 */
      {2.0, 1.0, 400.0, exp(-2.0) / 2.0},                       /* |s b| > 700: the tail */
      {1.0, 0.0, 1.0, 1.0 - exp(-1.0)},
      {0.5, 2.0, 5.0, (exp(-1.0) - exp(-2.5)) / 0.5},
  };
  for (const WeightCase &c : weights)
    EXPECT_NEAR(exp_interval_weight(c.s, c.a, c.b), c.expected, 1e-15)
        << c.s << " " << c.a << " " << c.b;

  /* u = 0 gives the end named by the side; s = 0 moves by u. */
  EXPECT_EQ(exp_interval_inverse(2.16, 0.0, 1.0, 4.0, 1), 1.0);
  EXPECT_EQ(exp_interval_inverse(2.16, 0.0, 1.0, 4.0, 0), 4.0);
  EXPECT_EQ(exp_interval_inverse(0.0, 0.75, 1.0, 4.0, 1), 1.75);
  /* The inverse undoes the weight, also far out and over the whole tail. */
  for (double s : {0.0, 0.5, 2.16, 10.0})
    for (double a : {0.0, 1.5, 30.0})
      for (double x : {a + 0.01, a + 0.7, a + 2.9}) {
        /* Far into the tail the weight no longer tells distances apart (its slope is
           exp(-s (x - a))), so the round trip is checked where it is well conditioned. */
        double u = exp_interval_weight(s, a, x);
        if (u == 0.0 || s * (x - a) > 20.0) continue;
        EXPECT_NEAR(exp_interval_inverse(s, u, a, a + 10.0, 1), x, 1e-6 * (1.0 + x))
            << s << " " << a << " " << x;
      }
  double tail = exp_interval_weight(2.0, 1.0, 400.0);
  EXPECT_NEAR(exp_interval_inverse(2.0, tail / 2.0, 1.0, 400.0, 1), 1.0 + log(2.0) / 2.0, 1e-12);
  EXPECT_EQ(exp_interval_inverse(2.0, tail, 1.0, 400.0, 1), 400.0);
}

TEST(SpacePosition, MergedIntervalsAreTheUnionOfTheValidOnes) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> pos(0.0, 100.0), len(0.0, 15.0);
  std::uniform_int_distribution<int> count(1, 12), invalid(0, 5);
  for (int round = 0; round < 300; round++) {
    std::vector<DrawInterval> in;
    int n = count(rng);
    for (int i = 0; i < n; i++) {
      if (invalid(rng) == 0) {
        in.push_back({HG_POS_INVALID, HG_POS_INVALID});
        continue;
      }
      double lo = round % 2 ? floor(pos(rng) / 10.0) * 10.0 : pos(rng); /* touching ends too */
      in.push_back({lo, lo + (round % 2 ? 10.0 : len(rng))});
    }
    /* The oracle: sort the valid intervals and sweep. */
    std::vector<DrawInterval> valid, expected;
    for (const DrawInterval &iv : in)
      if (iv.lo != HG_POS_INVALID) valid.push_back(iv);
    std::sort(valid.begin(), valid.end(),
              [](const DrawInterval &a, const DrawInterval &b) { return a.lo < b.lo; });
    for (const DrawInterval &iv : valid) {
      if (!expected.empty() && iv.lo <= expected.back().hi)
        expected.back().hi = std::max(expected.back().hi, iv.hi);
      else
        expected.push_back(iv);
    }
    DrawInterval *aOut = nullptr;
    int32_t m = -1;
    ASSERT_EQ(merge_intervals(in.data(), n, &aOut, &m), 0);
    std::vector<DrawInterval> got(aOut, aOut + m);
    ne_free(aOut);
    std::sort(got.begin(), got.end(),
              [](const DrawInterval &a, const DrawInterval &b) { return a.lo < b.lo; });
    ASSERT_EQ(got.size(), expected.size()) << "round " << round;
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_EQ(got[i].lo, expected[i].lo) << "round " << round;
      EXPECT_EQ(got[i].hi, expected[i].hi) << "round " << round;
    }
  }
}

TEST(SpacePosition, XDrawFollowsTheTruncatedExponential) {
  /* One range [10, 20], target 0: density proportional to exp(-2.16 (x - 10)). */
  rand_seed(11);
  const double s = 2.16, range[4] = {10.0, 0.0, 20.0, 0.0};
  auto cdf = [&](double x) { return (1.0 - exp(-s * (x - 10.0))) / (1.0 - exp(-10.0 * s)); };
  const int kDraws = 10000, kBins = 16;
  std::vector<double> edges;
  for (int b = 0; b < kBins; b++) edges.push_back(10.0 + 0.2 * b);
  edges.push_back(20.0);
  std::vector<int> observed(kBins, 0);
  int nearTarget = 0;
  for (int i = 0; i < kDraws; i++) {
    double x = 0.0;
    int32_t index = -1;
    ASSERT_EQ(draw_near_point(s, 0.0, range, 1, RANGE_X, &x, &index), 0);
    ASSERT_GE(x, 10.0);
    ASSERT_LE(x, 20.0);
    EXPECT_EQ(index, 0);
    nearTarget += x <= 11.0;
    int b = (int)(std::upper_bound(edges.begin(), edges.end(), x) - edges.begin()) - 1;
    observed[std::min(std::max(b, 0), kBins - 1)]++;
  }
  double chi2 = 0.0;
  for (int b = 0; b < kBins; b++) {
    double expected = kDraws * (cdf(edges[b + 1]) - cdf(edges[b]));
    ASSERT_GE(expected, 5.0);
    chi2 += (observed[b] - expected) * (observed[b] - expected) / expected;
  }
  EXPECT_LT(chi2, 37.70) << "chi-square over " << kBins << " bins (15 degrees, p = 0.001)";
  EXPECT_NEAR(nearTarget / (double)kDraws, 1.0 - exp(-2.16), 0.015);
}

TEST(SpacePosition, SpreadZeroPicksDisjointRangesEquallyAndDrawsUniformly) {
  rand_seed(3);
  const double ranges[12] = {0.0, 0, 1.0, 0, 5.0, 0, 15.0, 0, 30.0, 0, 30.5, 0};
  int counts[3] = {0, 0, 0};
  double sumMiddle = 0.0;
  const int kDraws = 9000;
  for (int i = 0; i < kDraws; i++) {
    double x = 0.0;
    int32_t index = -1;
    ASSERT_EQ(draw_near_point(0.0, 0.0, ranges, 3, RANGE_X, &x, &index), 0);
    int which = x <= 1.0 ? 0 : (x <= 15.0 ? 1 : 2);
    ASSERT_GE(x, ranges[4 * which]);
    ASSERT_LE(x, ranges[4 * which + 2]);
    counts[which]++;
    if (which == 1) sumMiddle += x;
  }
  double chi2 = 0.0;
  for (int c : counts) chi2 += (c - kDraws / 3.0) * (c - kDraws / 3.0) / (kDraws / 3.0);
  EXPECT_LT(chi2, 13.82) << counts[0] << " " << counts[1] << " " << counts[2];
  EXPECT_NEAR(sumMiddle / counts[1], 10.0, 0.25);
}

TEST(SpacePosition, OnePointRangeGivesThatValue) {
  const double one[4] = {7.25, 1.0, 7.25, 2.0};
  const double twice[8] = {7.25, 0, 7.25, 0, 7.25, 0, 7.25, 0};
  for (double s : {0.0, 2.16}) {
    double x = 0.0;
    int32_t index = -1;
    ASSERT_EQ(draw_near_point(s, 0.0, one, 1, RANGE_X, &x, &index), 0);
    EXPECT_EQ(x, 7.25);
    ASSERT_EQ(draw_near_point(s, 100.0, twice, 2, RANGE_X, &x, &index), 0);
    EXPECT_EQ(x, 7.25);
    /* The y range of the same record: elements 1 and 3. */
    ASSERT_EQ(draw_near_point(s, 0.0, one, 1, RANGE_Y, &x, &index), 0);
    EXPECT_GE(x, 1.0);
    EXPECT_LE(x, 2.0);
  }
}

TEST(SpacePosition, EdgeDrawStaysInTheBandAndTheRanges) {
  rand_seed(17);
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> pos(-20.0, 120.0), len(0.0, 30.0);
  for (int round = 0; round < 400; round++) {
    int n = 1 + round % 5;
    std::vector<double> recs;
    for (int i = 0; i < n; i++) {
      double lo = pos(rng);
      recs.insert(recs.end(), {0.0, lo, 0.0, lo + len(rng)});
    }
    double lo = 10.0, hi = 90.0;
    double s = round % 3 == 0 ? 0.0 : 2.16;
    double y = 0.0;
    int32_t index = -7;
    ASSERT_EQ(draw_near_edges(s, lo, hi, recs.data(), n, RANGE_Y, &y, &index), 0);
    bool bAnyInBand = false, bInRange = false;
    for (int i = 0; i < n; i++) {
      double p = recs[4 * i + 1], q = recs[4 * i + 3];
      bAnyInBand = bAnyInBand || (q >= lo && p <= hi);
      bInRange = bInRange || (p <= y && y <= q);
    }
    if (!bAnyInBand) {
      EXPECT_EQ(y, HG_POS_INVALID) << "round " << round;
      EXPECT_EQ(index, -7);
      continue;
    }
    EXPECT_GE(y, lo) << "round " << round;
    EXPECT_LE(y, hi) << "round " << round;
    EXPECT_TRUE(bInRange) << "round " << round << " y " << y;
    ASSERT_GE(index, 0);
    ASSERT_LT(index, n);
  }
}

TEST(SpacePosition, TurnedExtentsMatchTheTurnedOutline) {
  free_all_stencils();
  plazfix::table(1);
  Points outline = {2, 1, 2, 6, 5, 6, 5, 3, 9, 3, 9, 1}; /* an L, reference point (2, 1) */
  plazfix::stencil(1, outline, 1);
  const StencilRec *pS = &stencil_table[1];
  auto oracle = [&](double a, double *e) {
    e[0] = e[1] = e[2] = e[3] = -1e99;
    for (size_t i = 0; i < outline.size(); i += 2) {
      double dx = outline[i] - 2.0, dy = outline[i + 1] - 1.0;
      double x = dx * cos(a) - dy * sin(a), y = dx * sin(a) + dy * cos(a);
      e[0] = std::max(e[0], x);
      e[1] = std::max(e[1], -y);
      e[2] = std::max(e[2], y);
      e[3] = std::max(e[3], -x);
    }
  };
  for (double a : {0.0, M_PI / 2.0, M_PI, 3.0 * M_PI / 2.0, 0.3, 1.1, 2.5, 4.0, 5.9, -M_PI / 2.0,
                   -0.4, 2.0 * M_PI * (1.0 - 1e-7)}) {
    double got[4], want[4];
    stencil_turned_extents(pS, a, 0.0, &got[0], &got[1], &got[2], &got[3]);
    oracle(a, want);
    for (int t = 0; t < 4; t++) EXPECT_NEAR(got[t], want[t], 1e-5) << "angle " << a << " " << t;
  }
  /* The x allowance widens the right extent at 0 and pi only. */
  double r0, rPi, rHalf;
  stencil_turned_extents(pS, 0.0, 0.5, &r0, nullptr, nullptr, nullptr);
  stencil_turned_extents(pS, M_PI, 0.5, &rPi, nullptr, nullptr, nullptr);
  stencil_turned_extents(pS, M_PI / 2.0, 0.5, &rHalf, nullptr, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(r0, 7.5);
  EXPECT_DOUBLE_EQ(rPi, 0.5);
  EXPECT_DOUBLE_EQ(rHalf, 0.0);
  free_all_stencils();
}

struct Trial {
  int32_t rc;
  double x, y, c;
  Space space;
};

/* One position on the solution space of random regions. */
Trial random_trial(std::mt19937 &rng, int32_t sweep, double xLimit) {
  RegionSet regions = spacefix::random_regions(rng, kW);
  Trial t;
  t.space = spacefix::build_space(regions, 1, 0, 0.0);
  EXPECT_EQ(t.space.rc, 0);
  double pos[2] = {-1.0, -1.0};
  t.rc = spacefix::position_in(t.space, 1, 0.0, xLimit, sweep, pos);
  t.x = pos[0];
  t.y = pos[1];
  t.c = sweep == 1 ? xLimit - 6.0 : (sweep == 2 ? xLimit + 0.0 : 0.0);
  return t;
}

TEST(SpacePosition, PositionIsAlwaysOnARegionOutlineOnTheAllowedSide) {
  struct Setup {
    int32_t layer, lrRole;
  } setups[] = {{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 2}};
  int nOnBound = 0, nVertex = 0, nFallback = 0;
  for (const Setup &setup : setups) {
    SurfaceGlobals globals(kW, kL, setup.layer);
    one_stencil(setup.lrRole);
    std::mt19937 rng(100 + setup.layer * 10 + setup.lrRole);
    std::uniform_real_distribution<double> limit(0.0, 180.0);
    rand_seed(1 + setup.layer);
    for (int round = 0; round < 240; round++) {
      int32_t sweep = round % 4 == 3 ? 5 : round % 3;
      if (round % 5 == 4) sol_space_spread_x = sol_space_spread_y = 0.0;
      else sol_space_spread_x = sol_space_spread_y = 2.16;
      double xLimit = limit(rng);
      Trial t = random_trial(rng, sweep, xLimit);
      std::string what = "layer " + std::to_string(setup.layer) + " role " +
                         std::to_string(setup.lrRole) + " round " + std::to_string(round) +
                         " sweep " + std::to_string(sweep);
      ASSERT_TRUE(t.rc == 0 || t.rc == 1) << what << " rc " << t.rc;
      if (t.rc == 1) {
        EXPECT_EQ(t.x, kL) << what;
        EXPECT_EQ(t.y, HG_POS_FALLBACK_Y) << what;
        nFallback++;
        continue;
      }
      bool bVertex = spacefix::is_region_vertex(t.space.regions, t.x, t.y, 1e-9);
      bool bOnBound = sweep <= 2 && fabs(t.x - t.c) < 1e-6 &&
                      spacefix::is_on_region_outline(t.space.regions, t.x, t.y, 1e-6);
      EXPECT_TRUE(bVertex || bOnBound) << what << " at " << t.x << ", " << t.y;
      nVertex += bVertex;
      nOnBound += bOnBound && !bVertex;
      if (sweep == 1) {
        EXPECT_LE(t.x, t.c + 1e-9) << what;
      }
      if (sweep == 2) {
        EXPECT_GE(t.x, t.c - 1e-9) << what;
      }
      if (setup.layer == 2 && setup.lrRole == 0) {
        EXPECT_TRUE(t.y <= kW / 2.0 - 4.0 + 1e-6 || t.y >= kW / 2.0 - 1e-6) << what << " y " << t.y;
      }
    }
  }
  /* Each kind of result was seen. */
  EXPECT_GT(nVertex, 0);
  EXPECT_GT(nOnBound, 0);
  EXPECT_GT(nFallback, 0);
}

TEST(SpacePosition, SeedReproducesThePositions) {
  SurfaceGlobals globals(kW, kL, 0);
  one_stencil(0);
  auto run = [](uint32_t seed) {
    std::mt19937 rng(8);
    rand_seed(seed);
    std::vector<double> out;
    for (int i = 0; i < 60; i++) {
      Trial t = random_trial(rng, i % 3, 20.0 + i);
      out.insert(out.end(), {(double)t.rc, t.x, t.y});
    }
    return out;
  };
  std::vector<double> first = run(42), again = run(42), other = run(43);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
}

TEST(SpacePosition, SweepOneKeepsTheStencilLeftOfTheBound) {
  /* One rectangle of positions, bound 100: the reference x stays at or left of 100 - 6, and
     the snap takes the corners of the part left of it. */
  SurfaceGlobals globals(kW, kL, 0);
  one_stencil(0);
  Space space;
  space.regions.push_back({box(0, 0, 194, 144), {}});
  rand_seed(9);
  for (double spread : {2.16, 0.0}) {
    sol_space_spread_x = sol_space_spread_y = spread;
    for (int i = 0; i < 200; i++) {
      double pos[2];
      ASSERT_EQ(spacefix::position_in(space, 1, 0.0, 100.0, 1, pos), 0);
      if (spread > 0.0) {
        EXPECT_NEAR(pos[0], 94.0, 1e-9);
      }
      EXPECT_TRUE(fabs(pos[0]) < 1e-9 || fabs(pos[0] - 94.0) < 1e-9) << pos[0];
      EXPECT_TRUE(fabs(pos[1]) < 1e-9 || fabs(pos[1] - 144.0) < 1e-9) << pos[1];
    }
  }
  /* Turned: the bound moves by the turned right extent (the height at three quarter turns). */
  double pos[2];
  sol_space_spread_x = sol_space_spread_y = 2.16;
  ASSERT_EQ(spacefix::position_in(space, 1, 3.0 * M_PI / 2.0, 100.0, 1, pos), 0);
  EXPECT_NEAR(pos[0], 96.0, 1e-9);
}

TEST(SpacePosition, NothingUsableGivesTheFallback) {
  SurfaceGlobals globals(kW, kL, 1);
  one_stencil(1);
  double pos[2] = {0.0, 0.0};
  Space empty;
  EXPECT_EQ(spacefix::position_in(empty, 1, 0.0, 0.0, 2, pos), 1);
  EXPECT_EQ(pos[0], kL);
  EXPECT_EQ(pos[1], HG_POS_FALLBACK_Y);

  Space one;
  one.regions.push_back({box(10, 0, 60, 50), {}});
  pos[0] = pos[1] = 0.0;
  EXPECT_EQ(spacefix::position_in(one, 1, 0.0, -100.0, 1, pos), 1) << "every range left of 10";
  EXPECT_EQ(pos[0], kL);

  /* A left/right stencil on layer type 1 draws near the bottom outside the holes: a hole over
     the whole region ends the redraws with no position instead of hanging. */
  one.regions[0].holes.push_back(box(9, -1, 61, 51));
  pos[0] = pos[1] = 0.0;
  EXPECT_EQ(spacefix::position_in(one, 1, 0.0, 0.0, 2, pos), 1);
  EXPECT_EQ(pos[0], kL);
  EXPECT_EQ(pos[1], HG_POS_FALLBACK_Y);
  /* A hole over part of it: the position is a corner of the region. */
  one.regions[0].holes[0] = box(20, 0, 30, 30);
  rand_seed(4);
  for (int i = 0; i < 50; i++) {
    ASSERT_EQ(spacefix::position_in(one, 1, 0.0, 0.0, 2, pos), 0);
    EXPECT_TRUE(spacefix::is_region_vertex(one.regions, pos[0], pos[1], 1e-9));
  }
}

}  // namespace
