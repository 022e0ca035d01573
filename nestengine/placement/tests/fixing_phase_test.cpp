// The fixing-phase controller on synthetic runs: the strip analysis and its cut, the reach of
// the fixed entries, the enable mask, big pieces and the neighbour search, the step-back rule,
// the threshold steps and the drop for product class 3; and the companion operations.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tests/error_list_aside.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/entry_laying.h"
#include "nestengine/placement/entry_position.h"
#include "nestengine/placement/fixing_phase.h"
#include "nestengine/placement/marker_length.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/shape_classes.h"
#include "nestengine/placement/tests/strategy_fixtures.h"

namespace {

using plazfix::rect;

// The probe's solution space: everything right of x 500 (or nothing).
bool g_space_empty = false;
int32_t g_space_calls = 0;
int32_t far_space(PlacementRec *, const PlazCandidateRec *, EntrySolutionSpace *p) {
  g_space_calls++;
  memset(p, 0, sizeof *p);
  if (g_space_empty) return 2;
  const double ring[8] = {500, 0, 500, 90, 900, 90, 900, 0};
  p->rings = (double **)ne_calloc(1, sizeof(double *));
  p->counts = (int32_t *)ne_calloc(1, sizeof(int32_t));
  p->areas = (double *)ne_calloc(1, sizeof(double));
  p->rings[0] = (double *)ne_malloc(sizeof ring);
  memcpy(p->rings[0], ring, sizeof ring);
  p->counts[0] = 4;
  p->areas[0] = 400 * 90;
  p->n = 1;
  return 0;
}

// Strips 20 wide on a surface 100 wide that starts at x 10. Stencils: 1 .. 8 full-width bars
// 20 x 100 (a strip each), 9 .. 12 small 10 x 10 squares, 13 a bar left to lay.
constexpr double kX0 = 10.0, kW = 20.0;

class FixingPhase : public ::testing::Test {
 protected:
  PlacementRec *p = &g_cur_plaz;
  ErrorListAside errs;
  void SetUp() override {
    errs.set_aside();
    nest_request_number++;
    g_run_number = 1;
    spacefix::plain_fabric();
    g_has_common_strip = 0;  // no stencil has a common strip
    g_surface_box = SurfaceBox{kX0, 0.0, 5000.0, 100.0, 5000.0 * 100.0};
    g_surface_width = 100.0;
    g_hgas.value.i = 3;
    g_product_class = 0;
    g_marker_combi = 0;
    plazfix::table(13);
    for (int32_t k = 1; k <= 8; k++) plazfix::stencil(k, rect(0, 0, kW, 100), 1);
    for (int32_t k = 9; k <= 12; k++) plazfix::stencil(k, rect(0, 0, 10, 10), 1);
    plazfix::stencil(13, rect(0, 0, kW, 100), 1);
    for (int32_t k = 1; k <= 13; k++) stencil_table[k].net_area = stencil_table[k].area;
    g_max_stencil_extent = kW;
    g_max_stencil_area = kW * 100;
    g_piece_count = 30;
    g_small_stencil_count = 13;
    g_total_net_area = 1e9;  // the probe's estimate always reaches the best yield
    g_best_yield = 78.0;
    ASSERT_EQ(plaz_alloc(p), 0);
    ASSERT_EQ(plaz_reset_entries(p), 0);
    entry_solution_space_fn = far_space;
    g_space_empty = false;
    g_space_calls = 0;
  }
  void TearDown() override {
    entry_solution_space_fn = entry_solution_space_default;
    free_run_state();
    free_all_stencils();
    g_piece_count = g_small_stencil_count = 0;
    g_best_yield = g_best_length = g_best_length2 = 0.0;
    g_product_class = 0;
    errs.give_back();
  }
  // Bars in strips 0 .. n - 1, a square in each strip of `squares`.
  void lay(int32_t bars, std::vector<int32_t> squares, double shift = 0.0) {
    for (int32_t e = 1; e <= p->count; e++)
      if (p->placed[e]) plaz_entry_unlink(p, e, 1);
    for (int32_t k = 1; k <= bars; k++)
      ASSERT_EQ(plaz_move_entry(p, k, kX0 + (k - 1) * kW, 0, 0, 0.0, LAY_FROM_STENCIL, 1), 0);
    int32_t e = 9;
    for (int32_t s : squares) {
      ASSERT_EQ(plaz_move_entry(p, e, kX0 + s * kW + 5 + shift, 40, 0, 0.0, LAY_FROM_STENCIL, 1), 0);
      e++;
    }
  }
  double run_end() const {
    double x = -1e99;
    for (int32_t e = 1; e <= p->count; e++)
      if (p->placed[e])
        for (int32_t k = 0; k < p->outline_count[e]; k++) x = fmax(x, p->outline[e][2 * k]);
    return x;
  }
  // One run reported to the controller.
  double run(int32_t improved, uint32_t fixts, double yield = 80.0) {
    double reach = -1.0, end = run_end();
    EXPECT_EQ(fixing_phase_control(p, improved, yield, end, 0.0, 0, fixts, &reach), 0);
    if (improved) {
      g_best_yield = yield;
      g_best_length = end;
    }
    g_run_number++;
    return reach;
  }
  int32_t fixed_entries() const {
    int32_t n = 0;
    for (int32_t e = 1; e <= p->count; e++) n += p->fixed[e];
    return n;
  }
};

TEST_F(FixingPhase, SparseStripsFixNothing) {
  lay(0, {0, 1, 2, 3});  // 5 % in every strip
  EXPECT_EQ(run(1, 2), FIX_NO_REACH);
  EXPECT_EQ(g_fix_phase, FIX_PHASE_FREE);
  EXPECT_EQ(fix_phase_query(), FIX_PHASE_FREE);
  EXPECT_EQ(fixed_entries(), 0);
  EXPECT_EQ(fixed_count_query(), 0);
  EXPECT_EQ(g_fix_trace.strip_count, 4);
  EXPECT_NEAR(g_fix_trace.occupancy[2], 5.0, 1e-9);
  EXPECT_EQ(g_fix_trace.enable_mask, 0xFFu);  // nothing left to try: all enabled again
  double end = -1.0, width = -1.0;
  EXPECT_EQ(fixed_region_query(&end, &width), 1);
}

TEST_F(FixingPhase, CutAtStripThreeReachesTwoStripsFurther) {
  lay(4, {4, 5});  // strips 0 .. 3 full, 4 at 5 %, 5 at 5 %
  double reach = run(1, 2);
  EXPECT_EQ(g_fix_phase, FIX_PHASE_FRONT_STRIPS);
  EXPECT_EQ(g_fix_cut_strip, 3);
  EXPECT_EQ(reach, kX0 + 5 * kW);
  double end = -1.0, width = -1.0;
  EXPECT_EQ(fixed_region_query(&end, &width), 0);
  EXPECT_EQ(end, kX0 + 4 * kW);  // the fixed strips themselves end a strip earlier
  EXPECT_EQ(width, kW);
  for (int32_t e = 1; e <= 4; e++) EXPECT_EQ(p->fixed[e], 1) << e;
  EXPECT_EQ(p->fixed[9] + p->fixed[10], 0);
  EXPECT_EQ(fixed_count_query(), 4);
  EXPECT_EQ(g_space_calls, 1);  // the probe laid the bar still to lay
  // The free placed entries are remembered with their poses.
  int32_t valid = -1, flip = -1, fold = -1;
  double angle = -1.0;
  remembered_entry_query(9, &valid, &flip, &angle, &fold);
  EXPECT_EQ(valid, 1);
  EXPECT_EQ(angle, 0.0);
  remembered_entry_query(1, &valid, &flip, &angle, &fold);
  EXPECT_EQ(valid, 0);
}

TEST_F(FixingPhase, FixedRequestEntriesStayFixed) {
  lay(4, {4, 5});
  p->fixed[10] = 1;  // fixed by the request
  run(1, 2);
  // The run loop's reset after a run it cannot use drops the controller's fixes only.
  ASSERT_EQ(fixed_entries(), 5);
  EXPECT_EQ(unfix_all_and_reset_phase(p), 0);
  EXPECT_EQ(fixed_entries(), 1);
  EXPECT_EQ(p->fixed[10], 1);
  EXPECT_EQ(g_fixed_count, 0);
  EXPECT_EQ(g_fix_cut_strip, -1);
  EXPECT_EQ(fix_phase_query(), FIX_PHASE_FREE);
  lay(4, {4, 5});
  run(1, 2);
  lay(1, {4, 5});
  run(0, 2);
  EXPECT_EQ(g_fix_phase, FIX_PHASE_FREE);
  EXPECT_EQ(p->fixed[10], 1);
  EXPECT_EQ(fixed_entries(), 1);
  EXPECT_EQ(g_fixed_count, 0);
}

TEST_F(FixingPhase, ProbeThatCannotLayStepsTheCutBack) {
  lay(4, {4, 5});
  g_space_empty = true;
  run(1, 2);
  EXPECT_GE(g_space_calls, 1);
  EXPECT_EQ(g_fix_cut_strip, 2);
  EXPECT_EQ(p->fixed[4], 0);  // the cut strip's bar lies after its start
  EXPECT_EQ(p->fixed[3], 1);
}

TEST_F(FixingPhase, ProbeEstimatesTheYieldAfterTheFixedEntries) {
  lay(4, {4, 5});
  for (int32_t e = 1; e <= 4; e++) p->fixed[e] = 1;
  std::vector<int32_t> placed(p->placed, p->placed + p->count + 1);
  g_cur_length = 123.0;
  g_cur_length2 = 45.0;
  int32_t reachable = -1;
  // The bar still to lay is the largest free entry (the placed squares count as free): it
  // goes to x 500 and ends at 520, so the length is 520.
  g_total_net_area = 0.8 * 100.0 * 520.0;
  g_best_yield = 80.0;
  EXPECT_EQ(probe_largest_unplaced(p, &reachable), 0);
  EXPECT_EQ(reachable, 1);
  g_best_yield = 80.01;
  EXPECT_EQ(probe_largest_unplaced(p, &reachable), 0);
  EXPECT_EQ(reachable, 0);
  EXPECT_EQ(std::vector<int32_t>(p->placed, p->placed + p->count + 1), placed);
  EXPECT_EQ(g_cur_length, 123.0);
  EXPECT_EQ(g_cur_length2, 45.0);
  EXPECT_EQ(g_run_number, 1);
  EXPECT_EQ(g_hgas.value.i, 3);
  g_space_empty = true;
  EXPECT_EQ(probe_largest_unplaced(p, &reachable), 9);
  EXPECT_EQ(reachable, 0);
  // Nothing left to lay.
  for (int32_t e = 1; e <= p->count; e++)
    if (!p->fixed[e]) p->status[e] = PLAZ_STATUS_INACTIVE_VARIANT;
  EXPECT_EQ(probe_largest_unplaced(p, &reachable), 1);
  EXPECT_EQ(reachable, 0);
}

TEST_F(FixingPhase, EnableMaskIsWholeWheneverTheCutMoves) {
  // No improvement and big bars still to lay: strategy A leaves the phase free and is
  // disabled; B finds a cut where there was none, which leaves the mask as it is.
  lay(4, {4, 5});
  run(0, 3);
  ASSERT_EQ(g_fix_phase, FIX_PHASE_FRONT_STRIPS);
  EXPECT_EQ(g_fix_cut_strip, 3);
  EXPECT_EQ(g_fix_trace.strategies, 3);
  EXPECT_EQ(g_fix_trace.enable_mask, 0xFAu);
  // The cut stays (only the marker's end changed).
  lay(4, {4, 5}, 1.0);
  run(0, 3);
  EXPECT_EQ(g_fix_cut_strip, 3);
  EXPECT_EQ(g_fix_trace.enable_mask, 0xFAu);
  // The cut moves back.
  lay(2, {2, 3, 5}, 2.0);
  run(0, 3);
  EXPECT_EQ(g_fix_cut_strip, 1);
  EXPECT_EQ(g_fix_trace.enable_mask, 0xFFu);
  // In a new request: a cut at strip 1 leaves A disabled, and the cut moving forward from it
  // enables everything again.
  nest_request_number++;
  lay(2, {2, 3, 5});
  run(0, 3);
  ASSERT_EQ(g_fix_cut_strip, 1);
  EXPECT_EQ(g_fix_trace.enable_mask, 0xFAu);
  lay(4, {4, 5}, 1.0);
  run(0, 3);
  EXPECT_EQ(g_fix_cut_strip, 3);
  EXPECT_EQ(g_fix_trace.enable_mask, 0xFFu);
}

TEST_F(FixingPhase, SameMarkerEndStepsTheCutBack) {
  lay(4, {4, 5});
  run(1, 2);
  ASSERT_EQ(g_fix_cut_strip, 3);
  lay(4, {4, 5});  // the same entry ends the marker at the same place
  run(0, 2);
  EXPECT_EQ(g_fix_cut_strip, 2);
}

TEST_F(FixingPhase, StepBackRuleDrawsTheNewCut) {
  lay(4, {4, 5});
  g_piece_count = 4;  // nothing free once the four bars are fixed
  rand_seed(11);
  int32_t r = rand_uniform_int(0, 3);
  rand_seed(11);
  run(1, 2);
  int32_t f = 3 - r;
  EXPECT_EQ(g_fix_cut_strip, f - 1);
  // Strips f + 1 .. 3 are freed, and strip f's bar (it lies after the strip's start).
  for (int32_t e = 1; e <= 4; e++) EXPECT_EQ(p->fixed[e], e <= f ? 1 : 0) << "f " << f << " e " << e;
  EXPECT_EQ(g_fix_phase, f - 1 >= 0 ? FIX_PHASE_FRONT_STRIPS : FIX_PHASE_FREE);
}

TEST_F(FixingPhase, StepsShrinkWithoutACutAndGrowWithOne) {
  lay(0, {0, 1});
  run(1, 2);
  EXPECT_DOUBLE_EQ(g_fix_trace.raise_step, 0.3 * 0.99);
  EXPECT_DOUBLE_EQ(g_fix_trace.keep_step, 0.15 * 0.99);
  for (int i = 0; i < 400; i++) run(0, 2);
  EXPECT_DOUBLE_EQ(g_fix_trace.raise_step, 0.05);
  EXPECT_DOUBLE_EQ(g_fix_trace.keep_step, 0.03);
  lay(4, {4, 5});
  run(1, 2);  // K = ceil(125 / 20) = 7: the run length counts from x 0
  ASSERT_EQ(g_fix_cut_strip, 3);
  EXPECT_DOUBLE_EQ(g_fix_trace.raise_step, 0.05 * (1 + 0.01 / 7));
  EXPECT_DOUBLE_EQ(g_fix_trace.keep_step, 0.03 * (1 + 0.01 / 7));
}

TEST_F(FixingPhase, ThresholdsFollowTheCut) {
  // Improvement of 2 points: g = 1, Y = 80; K = 7. Threshold B of strip i: 81 + 2 (1 - i / 7).
  lay(4, {4, 5});
  run(1, 2);
  for (int32_t i = 0; i < 6; i++)
    EXPECT_NEAR(g_fix_trace.threshold_b[i], 81.0 + 2.0 * (1.0 - i / 7.0), 1e-12) << i;
  // The cut stays: the fixed strips' thresholds rise by the keep step, the later bases fall.
  lay(4, {4, 5}, 1.0);
  run(0, 2);
  ASSERT_EQ(g_fix_cut_strip, 3);
  for (int32_t i = 0; i <= 3; i++)
    EXPECT_NEAR(g_fix_trace.threshold_b[i], 81.0 + 2.0 * (1.0 - i / 7.0) + 0.15, 1e-12) << i;
  // Next call: strip 4 (beyond the raw cut) takes its lowered base.
  lay(4, {4, 5}, 2.0);
  run(0, 2);
  EXPECT_NEAR(g_fix_trace.threshold_b[4], 81.0 + 2.0 * (1.0 - 4 / 7.0) - 0.025, 1e-12);
}

TEST_F(FixingPhase, ProductClassThreeDropsStripFixingAfterFiveRuns) {
  g_product_class = PRODUCT_CLASS_HELMETS;
  lay(4, {4, 5});
  run(1, 2);
  for (int i = 1; i <= 4; i++) {
    lay(4, {4, 5}, (double)i);
    run(0, 2);
    EXPECT_EQ(g_fix_phase, FIX_PHASE_FRONT_STRIPS) << i;
  }
  lay(4, {4, 5}, 5.0);
  run(0, 2);
  EXPECT_EQ(g_fix_phase, FIX_PHASE_FREE);
  EXPECT_EQ(fixed_entries(), 0);
  EXPECT_EQ(g_fixed_count, 0);
}

TEST_F(FixingPhase, BigPieceEndingTheMarkerPreventsPhasesOneAndFour) {
  // Bars are big (extent 20 of 20, area 2000 of 2000); squares are not.
  lay(2, {3});
  g_fix_active = 0;
  for (uint32_t fixts : {1u, 4u, 5u}) {
    SCOPED_TRACE(fixts);
    nest_request_number++;
    lay(3, {});  // a bar ends the marker
    run(1, fixts);
    EXPECT_EQ(g_fix_phase, FIX_PHASE_FREE);
    EXPECT_EQ(g_fix_active, 0);
    EXPECT_EQ(fixed_entries(), 0);
  }
  // With a square ending it: big pieces fixed (bit 0), or neighbours (bit 2 alone).
  nest_request_number++;
  lay(2, {3});
  g_run_number = 10;
  run(1, 1);
  EXPECT_EQ(g_fix_phase, FIX_PHASE_BIG_PIECES);
  EXPECT_EQ(p->fixed[1] + p->fixed[2], 2);
  EXPECT_EQ(p->fixed[9], 0);
  nest_request_number++;
  g_run_number = 10;
  run(1, 4);
  EXPECT_EQ(g_fix_phase, FIX_PHASE_NEIGHBOURS);
  // 10 of 13 entries are not big... bars 1 .. 8 and 13 are: k = 100 x 4 / 30 -> 30 (floor).
  EXPECT_EQ(g_first_variant_run, 10 + 30);
}

TEST_F(FixingPhase, BigPieceSubPhaseEndsAtItsEndRun) {
  lay(2, {3});
  g_run_number = 10;
  run(1, 1);
  ASSERT_EQ(g_fix_phase, FIX_PHASE_BIG_PIECES);
  g_run_number = 39;
  run(0, 1);
  EXPECT_EQ(g_fix_phase, FIX_PHASE_BIG_PIECES);  // run 39 < end run 40
  run(0, 1);  // run 40
  EXPECT_EQ(g_fix_phase, FIX_PHASE_FREE);
  EXPECT_EQ(fixed_entries(), 0);
}

TEST_F(FixingPhase, CompanionOperations) {
  lay(2, {3});
  EXPECT_EQ(is_big_stencil(1, 0.0), 1);
  EXPECT_EQ(is_big_stencil(9, 0.0), 0);
  EXPECT_EQ(only_small_unplaced(p), 0);  // bars 3 .. 8 and 13 are still to lay
  for (int32_t e : {3, 4, 5, 6, 7, 8, 13}) p->status[e] = PLAZ_STATUS_INACTIVE_VARIANT;
  EXPECT_EQ(only_small_unplaced(p), 1);
  // Unfixing an entry frees what lies in its holes.
  run(1, 2);  // a first call sets the request's state up
  p->fixed[9] = 0;
  int32_t *aList = nullptr, n = -1;
  EXPECT_EQ(unfix_entry(p, 9, &aList, &n), 0);
  EXPECT_EQ(n, 0);
  ne_free(aList);
}

}  // namespace
