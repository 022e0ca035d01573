// The lane filling position strategies: lanes of the laid entries, the lowest lane first, the
// third-of-height rule, the growing length limit and the band-search fallback.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tests/error_list_aside.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/entry_laying.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/strategy_lanes.h"
#include "nestengine/placement/tests/strategy_fixtures.h"

namespace {

using plazfix::rect;
using spacefix::Space;

class Lanes : public ::testing::Test {
 protected:
  PlacementRec *p = &g_cur_plaz;
  PlazCandidateRec c{};
  ErrorListAside errs;
  void SetUp() override {
    errs.set_aside();
    rand_seed(11);
    nest_request_number++;
    g_run_number = 100;
    g_best_yield = 0.0;
    g_ref_length = g_ref_length2 = 1e9;
    g_hgas3p1.value.d = 0.3;
    // Stencil 1: 10 x 5 with four copies, reference point at the lower left corner.
    plazfix::table(1);
    plazfix::stencil(1, rect(0, 0, 10, 5), 4);
    StencilRec *s = &stencil_table[1];
    stencil_new_outlines(s, STENCIL_KIND_KBF, STENCIL_SLOT_OUTER, 1);
    plazfix::fill_outline(s->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0], rect(0, 0, 10, 5));
    g_max_stencil_area = 50.0;
    ASSERT_EQ(plaz_alloc(p), 0);
    ASSERT_EQ(plaz_reset_entries(p), 0);
    plaz_candidate_init(&c);
    c.stencil = 1;
    c.entry = 4;
  }
  void TearDown() override {
    free_run_state();
    free_lane_state();
    free_all_stencils();
    errs.give_back();
  }
  void lay(int32_t e, double x, double y) {
    ASSERT_EQ(plaz_move_entry(p, e, x, y, 0, 0.0, LAY_FROM_STENCIL, 1), 0);
  }
};

TEST_F(Lanes, FindLaneAllowsAThirdOfTheBandOnEitherSide) {
  LaneRec lanes[2] = {{0, 10, 0, 6, 6, 1}, {0, 10, 10, 16, 6, 1}};
  struct Case {
    double lo, hi;
    int32_t want;
  } cases[] = {{-1.9, 7.9, 0}, {-2.1, 5.0, -1}, {0.0, 8.1, -1}, {8.5, 17.9, 1},
               {10.0, 18.1, -1}, {3.0, 12.0, -1}, {20.0, 25.0, -1}};
  for (const Case &k : cases) {
    int32_t i = -7;
    find_lane(k.lo, k.hi, lanes, 2, &i);
    EXPECT_EQ(i, k.want) << k.lo << ".." << k.hi;
  }
}

TEST_F(Lanes, LaidEntriesJoinOrOpenLanes) {
  lay(1, 0.0, 0.0);   // y 0..5: lane 0
  lay(2, 12.0, 1.0);  // y 1..6: within a third of the height (5/3) of lane 0: joins
  lay(3, 30.0, 3.0);  // y 3..8: 3 beyond lane 0's top: a new lane
  Space sp({rect(0, 0, 100, 15)});
  double pos[2];
  ASSERT_EQ(plaz_pos_lanes(p, &c, &sp.s, nullptr, pos, nullptr, LANES_HORIZONTAL), 0);
  int32_t n = 0;
  const LaneRec *l = lanes_of_run(&n, nullptr);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(l[0].count, 2);
  EXPECT_EQ(l[0].lo, 0.0);
  EXPECT_EQ(l[0].hi, 5.0);
  EXPECT_EQ(l[0].a_lo, 0.0);
  EXPECT_EQ(l[0].a_hi, 22.0);
  EXPECT_EQ(l[1].count, 1);
  EXPECT_EQ(l[1].lo, 3.0);
  EXPECT_EQ(l[1].a_hi, 40.0);
  // The next run starts without lanes.
  g_run_number++;
  p->placed[2] = p->placed[3] = 0;
  plaz_pos_lanes(p, &c, &sp.s, nullptr, pos, nullptr, LANES_HORIZONTAL);
  lanes_of_run(&n, nullptr);
  EXPECT_EQ(n, 1);
  // Vertical lanes group by x.
  g_run_number++;
  p->placed[2] = 1;
  plaz_pos_lanes(p, &c, &sp.s, nullptr, pos, nullptr, LANES_VERTICAL);
  l = lanes_of_run(&n, nullptr);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(l[0].lo, 0.0);
  EXPECT_EQ(l[1].lo, 12.0);
}

TEST_F(Lanes, FirstEntryOfARunOpensLaneZeroAtTheLowestStart) {
  // No lanes: every vertex opens one; the lowest leftmost corner scores best.
  Space sp({rect(30, 0, 50, 15), rect(0, 2, 20, 13)});
  double pos[2];
  int32_t poly = -1;
  StrategyOutcome o{0, 0.0};
  ASSERT_EQ(plaz_pos_lanes(p, &c, &sp.s, &poly, pos, &o, LANES_HORIZONTAL), 0);
  EXPECT_EQ(pos[0], 0.0);
  EXPECT_EQ(pos[1], 2.0);
  EXPECT_EQ(poly, 1);
  EXPECT_EQ(o.strategy, 100);
  EXPECT_GT(o.measure, 1.0);
  // s1 + 0.8 s2 + 0.5 s3 with s1 = 1 - 2/5, s2 = (1 - |0 - 5| / 10) U, s3 = 1.
  EXPECT_NEAR(o.measure, 0.6 + 0.8 * 0.5 + 0.5, 0.8 * 0.5 * 0.01 + 1e-12);
  // Laid there, it forms lane 0 for the next candidate of the run.
  lay(1, pos[0], pos[1]);
  plaz_pos_lanes(p, &c, &sp.s, &poly, pos, &o, LANES_HORIZONTAL);
  int32_t n = 0;
  lanes_of_run(&n, nullptr);
  EXPECT_EQ(n, 1);
}

TEST_F(Lanes, OnlyTheLowestReachableLaneIsTaken) {
  lay(1, 0.0, 0.0);   // lane 0: y 0..5
  lay(2, 0.0, 10.0);  // lane 1: y 10..15
  lay(3, 0.0, 20.0);  // lane 2: y 20..25
  // Vertices: (10, 20) in lane 2 right behind its entry, (40, 0.5) in lane 0 far along,
  // (60, 7.5) in no lane. Only lane 0 may be taken.
  Space sp({{10, 20, 10, 21, 12, 21, 12, 20}, {40, 0.5, 40, 1, 41, 1, 41, 0.5},
            {60, 7.5, 60, 8, 61, 8, 61, 7.5}});
  double pos[2];
  int32_t poly = -1;
  ASSERT_EQ(plaz_pos_lanes(p, &c, &sp.s, &poly, pos, nullptr, LANES_HORIZONTAL), 0);
  EXPECT_EQ(poly, 1);
  EXPECT_EQ(pos[0], 40.0);
  EXPECT_EQ(pos[1], 0.5);
  double s = 0.0;
  int32_t n = 0;
  const LaneRec *l = lanes_of_run(&n, nullptr);
  score_lane_position(10, 20, 20, 25, 2, 0, l, n, &s);
  EXPECT_EQ(s, -1e99);
}

TEST_F(Lanes, LengthLimitGrowsOverTheFirstRuns) {
  // Reference length 100 and an entry 10 long: a vertex at x counts when x + 10 is below
  // f x 100, f growing from 0.95 by 0.002 a run to 0.9975 after 20 runs.
  g_ref_length = g_ref_length2 = 100.0;
  Space at86({rect(86, 0, 20, 15)}), at89({rect(89, 0, 20, 15)});
  struct Case {
    int32_t run;
    const Space *sp;
    int32_t want_strategy;
  } cases[] = {{100, &at86, 3}, {104, &at86, 3}, {106, &at86, 100}, {119, &at89, 3},
               {120, &at89, 100}, {500, &at89, 100}};
  for (const Case &k : cases) {
    g_run_number = k.run;
    double pos[2], band[2];
    StrategyOutcome o{0, 0.0};
    EXPECT_EQ(plaz_pos_lanes(p, &c, &k.sp->s, nullptr, pos, &o, LANES_HORIZONTAL), 0);
    EXPECT_EQ(o.strategy, k.want_strategy) << k.run << " " << k.sp->rings[0][0];
    if (k.want_strategy == 3) {
      // Nothing collected: the band search's position, measure -1.
      EXPECT_EQ(o.measure, -1.0);
      plaz_pos_band(p, &c, &k.sp->s, nullptr, band);
      EXPECT_EQ(pos[0], band[0]);
      EXPECT_EQ(pos[1], band[1]);
    } else {
      EXPECT_EQ(pos[0], k.sp->rings[0][0]);
    }
  }
}

TEST_F(Lanes, LaneModeStartsAtOne) {
  // Without improvements the draw r in 0..0 is below 2: mode 1.0.
  Space sp({rect(0, 0, 100, 15)});
  double pos[2], mode = 0.0;
  plaz_pos_lanes(p, &c, &sp.s, nullptr, pos, nullptr, LANES_HORIZONTAL);
  lanes_of_run(nullptr, &mode);
  EXPECT_EQ(mode, 1.0);
  // A new request starts again from mode 1.0 whatever the last one drew.
  nest_request_number++;
  plaz_pos_lanes(p, &c, &sp.s, nullptr, pos, nullptr, LANES_HORIZONTAL);
  lanes_of_run(nullptr, &mode);
  EXPECT_EQ(mode, 1.0);
}

}  // namespace
