// The position of one entry: the extreme-vertex and band strategies, the fixed entry, the
// pattern and grain-line corrections, the surface-border hodograph with its rotation fix, and
// the run and per-candidate strategy choice.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/intervals.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tests/error_list_aside.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/entry_position.h"
#include "nestengine/placement/hodo_acquisition.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/shape_classes.h"
#include "nestengine/placement/strategy_choice.h"
#include "nestengine/placement/tests/entry_space_fixture.h"
#include "nestengine/placement/tests/strategy_fixtures.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

using plazfix::rect;
using Ring = std::vector<double>;

using entryfix::Space;

// The space handed out by the fake solution-space service: a deep copy of `rings`.
std::vector<Ring> g_fake_rings;
int32_t g_space_calls = 0;
int32_t fake_space(PlacementRec *, const PlazCandidateRec *, EntrySolutionSpace *p) {
  g_space_calls++;
  memset(p, 0, sizeof *p);
  int32_t n = (int32_t)g_fake_rings.size();
  if (n == 0) return 2;
  p->rings = (double **)ne_calloc((size_t)n, sizeof(double *));
  p->counts = (int32_t *)ne_calloc((size_t)n, sizeof(int32_t));
  p->areas = (double *)ne_calloc((size_t)n, sizeof(double));
  for (int32_t i = 0; i < n; i++) {
    p->rings[i] = (double *)ne_malloc(g_fake_rings[i].size() * sizeof(double));
    memcpy(p->rings[i], g_fake_rings[i].data(), g_fake_rings[i].size() * sizeof(double));
    p->counts[i] = (int32_t)(g_fake_rings[i].size() / 2);
  }
  p->n = n;
  return 0;
}

int32_t g_pattern_calls = 0, g_grain_calls = 0, g_pattern_handles = 0;
int32_t fake_pattern(PlacementRec *, int32_t, const EntrySolutionSpace *, double *aPos,
                     int32_t *, double *, int32_t *pHandled) {
  g_pattern_calls++;
  aPos[0] += 1.0;
  *pHandled = g_pattern_handles;
  return 0;
}
int32_t fake_grain(PlacementRec *, int32_t, const EntrySolutionSpace *, double *aPos, double *) {
  g_grain_calls++;
  aPos[1] += 1.0;
  return 0;
}

std::vector<double> g_fitting;
int32_t fake_fitting(int32_t, double, double **pa, int32_t *pn) {
  *pa = nullptr;
  *pn = 0;
  if (g_fitting.empty()) return 1;
  *pa = (double *)ne_malloc(g_fitting.size() * sizeof(double));
  memcpy(*pa, g_fitting.data(), g_fitting.size() * sizeof(double));
  *pn = (int32_t)g_fitting.size();
  return 0;
}

std::vector<std::string> error_texts() {
  std::vector<std::string> v;
  for (int32_t i = 0; i < error_list.count; i++) v.push_back(error_list.entries[i]->text);
  return v;
}

class EntryPosition : public ::testing::Test {
 protected:
  PlacementRec *p = &g_cur_plaz;
  PlazCandidateRec c{};
  ErrorListAside errs;
  PatternAlignFn saved_pattern = align_position_to_pattern_fn;
  GrainAlignFn saved_grain = align_position_to_grain_line_fn;
  StencilFittingAnglesFn saved_fitting = stencil_fitting_angles_fn;
  void SetUp() override {
    errs.set_aside();
    nest_request_number++;
    g_run_number = 0;
    spacefix::plain_fabric();
    g_surface_box = SurfaceBox{0.0, 0.0, 100.0, 20.0, 2000.0};
    g_surface_width = 20.0;
    g_ref_length = g_ref_length2 = 1e9;
    g_hgas.value.i = 3;
    g_hgas3p1.value.d = 0.3;
    g_time_limit_min = 0.0;
    g_max_runs = 2147483647;
    g_piece_count = g_piece_count2 = 3;
    g_product_class = 0;
    // Stencil 1: 10 x 5 (entries 1, 2); stencil 2: 5 wide and 10 tall (entry 3), with a
    // straight-edge outline for turned extremes. Reference points at the lower left corners.
    plazfix::table(2);
    plazfix::stencil(1, rect(0, 0, 10, 5), 2);
    plazfix::stencil(2, rect(0, 0, 5, 10), 1);
    StencilRec *s2 = &stencil_table[2];
    stencil_new_outlines(s2, STENCIL_KIND_KBF, STENCIL_SLOT_OUTER, 1);
    plazfix::fill_outline(s2->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0],
                          rect(0, 0, 5, 10));
    g_max_stencil_area = 50.0;
    ASSERT_EQ(plaz_alloc(p), 0);
    ASSERT_EQ(plaz_reset_entries(p), 0);
    plaz_candidate_init(&c);
    c.stencil = 1;
    c.entry = 2;
    c.x_side = 2;
    c.y_side = 2;
    entry_solution_space_fn = fake_space;
    align_position_to_pattern_fn = fake_pattern;
    align_position_to_grain_line_fn = fake_grain;
    stencil_fitting_angles_fn = fake_fitting;
    g_space_calls = g_pattern_calls = g_grain_calls = g_pattern_handles = 0;
    g_fake_rings.clear();
    g_fitting.clear();
  }
  void TearDown() override {
    entry_solution_space_fn = entry_solution_space_default;
    align_position_to_pattern_fn = saved_pattern;
    align_position_to_grain_line_fn = saved_grain;
    stencil_fitting_angles_fn = saved_fitting;
    free_run_state();
    free_all_stencils();
    strategy_choice_free();
    g_strategy_switched = 0;
    errs.give_back();
  }
};

// ---- Extreme vertex ----

TEST_F(EntryPosition, ExtremeVertexTakesTheCornerTowardsTheLayingEnd) {
  Space sp({{0, 0, 10, 0, 10, 5, 0, 5}});
  struct Case {
    int32_t xs, ys;
    double x, y;
  } cases[] = {{2, -1, 0, 0}, {2, 1, 0, 5}, {1, -1, 10, 0}, {1, 1, 10, 5}};
  for (const Case &k : cases) {
    c.x_side = k.xs;
    c.y_side = k.ys;
    double pos[2];
    int32_t poly = -7;
    EXPECT_EQ(plaz_pos_extreme_vertex(p, &c, &sp.s, &poly, pos), 0);
    EXPECT_EQ(pos[0], k.x) << k.xs << "/" << k.ys;
    EXPECT_EQ(pos[1], k.y) << k.xs << "/" << k.ys;
    EXPECT_EQ(poly, 0);
  }
}

TEST_F(EntryPosition, ExtremeVertexToleranceIsMeasuredFromTheCurrentBest) {
  double pos[2];
  // (0.9995, 1.0) lies within 0.001 of (1.0, 2.0) and is lower: taken for y side -1 only.
  Space chain({{1.0, 2.0, 0.9995, 1.0, 5.0, 5.0}});
  c.y_side = -1;
  plaz_pos_extreme_vertex(p, &c, &chain.s, nullptr, pos);
  EXPECT_EQ(pos[0], 0.9995);
  EXPECT_EQ(pos[1], 1.0);
  c.y_side = 1;
  plaz_pos_extreme_vertex(p, &c, &chain.s, nullptr, pos);
  EXPECT_EQ(pos[0], 1.0);
  EXPECT_EQ(pos[1], 2.0);
  // A chain of steps of 0.0008 walks the choice on; 0.002 further always replaces, whatever
  // the height; the second ring's vertex gives the polygon index.
  Space walk({{1.0, 1.0, 0.9992, 2.0, 0.9984, 3.0}, {0.997, -50.0}});
  int32_t poly = -1;
  plaz_pos_extreme_vertex(p, &c, &walk.s, &poly, pos);
  EXPECT_EQ(pos[0], 0.997);
  EXPECT_EQ(poly, 1);
  Space walk2({{1.0, 1.0, 0.9992, 2.0, 0.9984, 3.0}});
  plaz_pos_extreme_vertex(p, &c, &walk2.s, &poly, pos);
  EXPECT_EQ(pos[0], 0.9984);
  EXPECT_EQ(pos[1], 3.0);
}

// ---- Band ----

TEST_F(EntryPosition, BandTakesTheVertexFurtherOnWhenHighAndLowAreFarApart) {
  // Stencil 1 is 10 wide: band 3.0, far apart = 1.0 or more in x.
  Space sp({{0, 0, 2, 10, 30, 10, 30, 0}});  // L (0,0), H (2,10)
  for (int32_t ys : {1, 2}) {
    c.y_side = ys;
    double pos[2];
    int32_t poly = -1;
    EXPECT_EQ(plaz_pos_band(p, &c, &sp.s, &poly, pos), 0);
    EXPECT_EQ(pos[0], 0.0) << ys;
    EXPECT_EQ(pos[1], 0.0) << ys;
    EXPECT_EQ(poly, 0);
  }
  // Close together in x: the y side decides.
  Space near_({{0, 0, 0.5, 10, 30, 10, 30, 0}});
  double pos[2];
  c.y_side = 1;
  plaz_pos_band(p, &c, &near_.s, nullptr, pos);
  EXPECT_EQ(pos[0], 0.5);
  EXPECT_EQ(pos[1], 10.0);
  c.y_side = 2;
  plaz_pos_band(p, &c, &near_.s, nullptr, pos);
  EXPECT_EQ(pos[0], 0.0);
  EXPECT_EQ(pos[1], 0.0);
}

TEST_F(EntryPosition, BandSlidesAlongItsRingAndFallsBackPastTheReferenceLength) {
  // From the low vertex (5, 0) the ring goes on to (4, 0.5): 1 further on, 0.5 higher
  // (within a fifth of the height 5): the band result slides there.
  Space slide({{5, 0, 4, 0.5, 4.2, 3.0, 20, 3}});
  c.y_side = 2;
  double pos[2];
  g_hgas3p1.value.d = 0.05;  // band 0.5: (4, 0.5) becomes the clearly better start
  plaz_pos_band(p, &c, &slide.s, nullptr, pos);
  EXPECT_EQ(pos[0], 4.0);
  EXPECT_EQ(pos[1], 0.5);
  // Laid from the right, the band picks (50, 0); its right edge 60 passes the reference
  // length 40: the leftmost vertex is taken instead, and the x side is restored.
  Space wide({{0, 3, 50, 0, 50, 3}});
  g_ref_length = 40.0;
  g_ref_length2 = 10.0;
  c.x_side = 1;
  plaz_pos_band(p, &c, &wide.s, nullptr, pos);
  EXPECT_EQ(pos[0], 0.0);
  EXPECT_EQ(c.x_side, 1);
  g_ref_length = 70.0;
  plaz_pos_band(p, &c, &wide.s, nullptr, pos);
  EXPECT_EQ(pos[0], 50.0);
}

// ---- Position of one entry ----

TEST_F(EntryPosition, FixedEntryKeepsItsStoredPositionWithoutAHodograph) {
  p->fixed[2] = 1;
  p->position[4] = 33.0;
  p->position[5] = 7.0;
  double pos[2] = {0, 0};
  StrategyOutcome *o = nullptr;
  EXPECT_EQ(hg_find_entry_position(p, &c, pos, &o), 0);
  EXPECT_EQ(pos[0], 33.0);
  EXPECT_EQ(pos[1], 7.0);
  EXPECT_EQ(g_space_calls, 0);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->strategy, 0);
  ne_free(o);
}

TEST_F(EntryPosition, TwoLaidEntriesGiveTheStrategiesPositions) {
  // The free positions beside two laid entries: the space right of them and a pocket above.
  g_fake_rings = {{20, 0, 90, 0, 90, 15, 20, 15}, {0, 12, 10, 12, 10, 15, 0, 15}};
  struct Case {
    int32_t run_strategy, xs, ys;
    double x, y;
  } cases[] = {{1, 2, 2, 0, 12}, {1, 2, 1, 0, 15}, {1, 1, 2, 90, 0}, {3, 2, 2, 0, 12}};
  for (const Case &k : cases) {
    g_hgas.value.i = k.run_strategy;
    g_run_number = 1000;  // past the schedule's first phase: the run strategy is "hgas"
    c.x_side = k.xs;
    c.y_side = k.ys;
    double pos[2] = {0, 0};
    StrategyOutcome *o = nullptr;
    EXPECT_EQ(hg_find_entry_position(p, &c, pos, &o), 0);
    EXPECT_EQ(pos[0], k.x) << k.run_strategy << " " << k.xs << k.ys;
    EXPECT_EQ(pos[1], k.y) << k.run_strategy << " " << k.xs << k.ys;
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->strategy, k.run_strategy);
    ne_free(o);
  }
  // No room: the code of the space is passed up with no position.
  g_fake_rings.clear();
  double pos[2] = {0, 0};
  EXPECT_EQ(hg_find_entry_position(p, &c, pos, nullptr), 2);
  EXPECT_EQ(pos[0], NO_POSITION);
}

TEST_F(EntryPosition, PatternCorrectionThatHandlesTheGrainLineSkipsIt) {
  g_fake_rings = {{0, 0, 10, 0, 10, 5, 0, 5}};
  g_run_number = 1000;
  g_hgas.value.i = 1;
  g_grain_line_count = 2;
  struct Case {
    int32_t pattern, rapport_x, handles;
    int32_t pattern_calls, grain_calls;
  } cases[] = {{0, 1, 0, 0, 1}, {1, 0, 1, 0, 1}, {1, 1, 0, 1, 1}, {1, 1, 1, 1, 0}};
  for (const Case &k : cases) {
    surface_pattern = k.pattern;
    g_rapport_x = k.rapport_x ? 20.0 : 0.0;
    g_pattern_handles = k.handles;
    g_pattern_calls = g_grain_calls = 0;
    double pos[2];
    EXPECT_EQ(hg_find_entry_position(p, &c, pos, nullptr), 0);
    EXPECT_EQ(g_pattern_calls, k.pattern_calls) << k.pattern << k.rapport_x << k.handles;
    EXPECT_EQ(g_grain_calls, k.grain_calls) << k.pattern << k.rapport_x << k.handles;
    EXPECT_EQ(pos[0], 0.0 + k.pattern_calls);
    EXPECT_EQ(pos[1], 0.0 + k.grain_calls);
  }
}

TEST_F(EntryPosition, UnknownStrategiesAreReported) {
  Space sp({{0, 0, 10, 0, 10, 5, 0, 5}});
  double pos[2] = {1, 2};
  EXPECT_EQ(ausfuehrung_strategie_fuer_ermittlung_plaz_pos_aus_hodo(7, p, &c, &sp.s, nullptr,
                                                                   pos, nullptr),
            0);
  EXPECT_EQ(pos[0], 1.0);
  EXPECT_EQ(pos[1], 2.0);
  EXPECT_EQ(error_texts().back(), "(ERROR) Selected placement strategy is not legal.");
}

// ---- Surface-border hodograph ----

class SurfaceBorder : public EntryPosition {
 protected:
  int32_t border(double W, double angle, std::vector<Ring> *pRings) {
    double corners[8] = {100.0, 0.0, 0.0, 0.0, 0.0, W, 100.0, W};
    StencilOutlineRec **a = nullptr;
    int32_t **ext = nullptr, n = 0;
    int32_t rc = placement_surface_hodograph(corners, 4, 2, 0, angle, 1.0, 0.0, 0.0, &a, &ext,
                                             &n);
    pRings->clear();
    for (int32_t i = 0; i < n; i++) {
      pRings->push_back(Ring(a[i]->pts, a[i]->pts + 8));
      EXPECT_EQ(ext[i][0], 1);
      EXPECT_EQ(ext[i][1], 0);
      free_outline(a[i]);
      ne_free(a[i]);
      ne_free(ext[i]);
    }
    ne_free(a);
    ne_free(ext);
    return rc;
  }
};

// Memory short at each allocation of the border hodograph in turn (two lanes on a double
// layer): 99 with nothing handed out and nothing left behind, never a stray record freed.
TEST_F(SurfaceBorder, ShortMemoryAtEachAllocationLeavesNothing) {
  layer_type = 2;
  g_surface_width = 30.0;
  clear_error_list();  // entries earlier tests left would be freed inside the loop
  int64_t before = ne_alloc_live_blocks();
  int32_t failed = 0;
  for (int64_t nth = 1; nth <= 12; nth++) {
    ne_alloc_fail_after(nth, 0);
    std::vector<Ring> r;
    int32_t rc = border(30.0, 0.0, &r);
    bool fired = ne_alloc_fault_fired() != 0;
    ne_alloc_fail_after(0, 0);
    if (fired) {
      failed++;
      EXPECT_EQ(rc, 99) << nth;
      EXPECT_TRUE(r.empty()) << nth;
    } else {
      EXPECT_EQ(rc, 0) << nth;
      EXPECT_EQ(r.size(), 2u) << nth;
    }
    clear_error_list();
    EXPECT_EQ(ne_alloc_live_blocks(), before) << nth;
  }
  EXPECT_GE(failed, 6);
  layer_type = 0;
}

TEST_F(SurfaceBorder, TooTallStencilIsTurnedOnceThenFitsOrEndsTheRequest) {
  g_surface_width = 7.0;
  g_fitting = {M_PI / 2};
  std::vector<Ring> r;
  EXPECT_EQ(border(7.0, 0.0, &r), 1);
  EXPECT_TRUE(r.empty());
  auto t = error_texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0],
            "Polygon 1 has vertical width 10.00 for allowed rotation angle 0. It does not fit "
            "onto the surface of width 7.00.");
  EXPECT_EQ(t[1], "Fixing rotation angle of polygon 1 always to -90.00.");
  const IntervalList *rot = &stencil_table[2].rot_intervals;
  ASSERT_EQ(rot->count, 1);
  EXPECT_EQ(rot->lower[0], -M_PI / 2);
  EXPECT_EQ(rot->upper[0], -M_PI / 2);
  // The retry at the fixed angle fits: the stencil lies 10 long and 5 high below its
  // reference point.
  EXPECT_EQ(border(7.0, -M_PI / 2, &r), 0);
  ASSERT_EQ(r.size(), 1u);
  Ring want = {90, 5, 0, 5, 0, 7, 90, 7};
  for (int32_t i = 0; i < 8; i++) EXPECT_NEAR(r[0][i], want[i], 1e-9) << i;
  EXPECT_EQ(error_texts().size(), 2u);  // no 95
  // Fixed to that angle and still too tall (the width shrank): no alternative, 95 and 99.
  g_surface_width = 4.0;
  EXPECT_EQ(border(4.0, -M_PI / 2, &r), 99);
  t = error_texts();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[3],
            "Polygon 1 does not fit onto the surface of width 4.00 in any of its allowed "
            "rotation angles. Terminating nesting process.");
}

TEST_F(SurfaceBorder, FirstFittingAngleZeroTurnsByHalfOrFullTurn) {
  g_surface_width = 7.0;
  struct Case {
    std::vector<double> fitting;
    double angle;
  } cases[] = {{{0.0, M_PI}, M_PI}, {{0.0, 1.0}, 2 * M_PI}};
  for (const Case &k : cases) {
    intervals_reset(&stencil_table[2]);
    g_fitting = k.fitting;
    std::vector<Ring> r;
    EXPECT_EQ(border(7.0, 0.0, &r), 1);
    EXPECT_EQ(stencil_table[2].rot_intervals.lower[0], k.angle);
  }
  // No answer at all: 95.
  g_fitting.clear();
  std::vector<Ring> r;
  EXPECT_EQ(border(7.0, 0.0, &r), 99);
}

TEST_F(SurfaceBorder, ExactlyAsTallIsAFlatRectangleAndDoubleLayerChecksRingZero) {
  g_surface_width = 10.0;
  std::vector<Ring> r;
  EXPECT_EQ(border(10.0, 0.0, &r), 0);
  ASSERT_EQ(r.size(), 1u);
  for (int32_t i = 1; i < 8; i += 2) EXPECT_EQ(r[0][i], 0.0);
  EXPECT_EQ(r[0][0], 95.0);
  EXPECT_EQ(r[0][2], 0.0);
  EXPECT_EQ(error_list.count, 0);
  // Double layer of doubled width 30: two lanes of 15, each with room for 5 of height.
  layer_type = 2;
  g_surface_width = 30.0;
  EXPECT_EQ(border(30.0, 0.0, &r), 0);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0][1], 0.0);
  EXPECT_EQ(r[0][5], 5.0);
  EXPECT_EQ(r[1][1], 15.0);
  EXPECT_EQ(r[1][5], 20.0);
  // Width 14: 7 per lane, too low for 10.
  g_surface_width = 14.0;
  EXPECT_EQ(border(14.0, 0.0, &r), 99);
  EXPECT_EQ(error_texts()[0].rfind("Polygon 1 has vertical width 10.00", 0), 0u);
  layer_type = 0;
}

// ---- Strategy choice ----

TEST_F(EntryPosition, PhasedScheduleGivesStrategyOneFirstThenSwitchesOnce) {
  g_time_limit_min = 10.0;
  const int32_t nEntries = p->count;
  p->count = 100;  // the schedule reads only the entry count
  g_elapsed_s = 10.0;
  g_hgas.value.i = 3;
  for (int32_t pc : {0, 1}) {
    nest_request_number++;
    g_product_class = pc;
    g_strategy_switched = 0;
    int32_t s = 0;
    for (g_run_number = 0; g_run_number < 100; g_run_number++) {
      hg_choose_run_strategy(&s);
      ASSERT_EQ(s, 1) << g_run_number;
    }
    EXPECT_EQ(g_strategy_switched, 0);
    hg_choose_run_strategy(&s);
    EXPECT_EQ(s, pc == 1 ? 100 : 3);
    EXPECT_EQ(g_strategy_switched, 1);
    g_strategy_switched = 0;
    g_run_number++;
    hg_choose_run_strategy(&s);
    EXPECT_EQ(g_strategy_switched, 0);
    if (pc == 1) {
      g_elapsed_s = 500.0;  // past 7 minutes: phase 3
      hg_choose_run_strategy(&s);
      EXPECT_EQ(s, 3);
      EXPECT_EQ(g_strategy_switched, 1);
    }
  }
  // A minute gone ends the first phase early.
  nest_request_number++;
  g_product_class = 0;
  g_elapsed_s = 60.0;
  g_run_number = 0;
  int32_t s = 0;
  hg_choose_run_strategy(&s);
  EXPECT_EQ(s, 3);
  p->count = nEntries;
}

TEST_F(EntryPosition, AutoWithoutAMarkerDrawsEntryOne) {
  strcpy(g_config_code, "AUTO");
  g_best_yield = 0.0;
  g_hgas.value.i = 3;
  g_hglr.value.i = 2;
  rand_seed(7);
  for (g_run_number = 0; g_run_number < 30; g_run_number++) {
    int32_t s = 0;
    hg_choose_run_strategy(&g_hgas.value.i);
    s = g_hgas.value.i;
    EXPECT_EQ(s, 1);
    EXPECT_EQ(g_hglr.value.i, 1);
    EXPECT_EQ(g_auto_stats.current, 1);
    g_hgas.value.i = 3;
  }
  // The portfolio by size: 3 pieces, none small, class 0: entries 0, 1, the hglr 3 twin and
  // the band setting.
  EXPECT_EQ(g_strategy_portfolio_count, 4);
  strcpy(g_config_code, "XXX");
}

TEST_F(EntryPosition, CandidateOverridesOfTheRunStrategy) {
  g_run_number = 1000;
  g_hgas.value.i = 3;
  int32_t s = 0;
  // Small entries: stencil 2 (area 50) against a largest area of 5000 is exactly 0.01.
  c.stencil = 2;
  c.entry = 3;
  g_max_stencil_area = 5000.0;
  plaz_candidate_strategy(p, &c, &s);
  EXPECT_EQ(s, 3);
  g_max_stencil_area = 5000.5;
  plaz_candidate_strategy(p, &c, &s);
  EXPECT_EQ(s, 1);
  g_max_stencil_area = 50.0;
  // Overlap partners on a folded layer: stencil 1 may overlap stencil 2 (and itself); the
  // count of placed partners decides.
  c.stencil = 1;
  c.entry = 2;
  StencilRec *st = &stencil_table[1];
  st->overlap_partners = (int32_t *)ne_malloc(3 * sizeof(int32_t));
  st->overlap_partners[0] = 2;
  st->overlap_partners[1] = 1;
  st->overlap_partners[2] = 2;
  st->overlap_count = 3;
  layer_type = 1;
  struct Case {
    int32_t placed_1, placed_3, want;
  } cases[] = {{0, 0, 3}, {1, 0, -2}, {0, 1, 3}, {1, 1, -2}};
  for (const Case &k : cases) {
    p->placed[1] = k.placed_1;
    p->placed[3] = k.placed_3;
    plaz_candidate_strategy(p, &c, &s);
    EXPECT_EQ(s, k.want) << k.placed_1 << k.placed_3;
  }
  layer_type = 0;
  plaz_candidate_strategy(p, &c, &s);
  EXPECT_EQ(s, 3);
  // A tight stripe at the candidate's angle and flip gives -1, before a placed strip partner.
  st->strips = (StencilStrip **)ne_calloc(1, sizeof(StencilStrip *));
  st->strips[0] = (StencilStrip *)ne_calloc(1, sizeof(StencilStrip));
  st->strips[0]->partners = (int32_t *)ne_malloc(sizeof(int32_t));
  st->strips[0]->partners[0] = 2;
  st->strips[0]->partner_count = 1;
  st->strip_count = 1;
  plaz_candidate_strategy(p, &c, &s);
  EXPECT_EQ(s, -3);
  st->fixed_positions = (StencilFixedPosition *)ne_calloc(1, sizeof(StencilFixedPosition));
  st->fixed_positions[0].height_class = FIXED_Y_TIGHT;
  st->fixed_position_count = 1;
  plaz_candidate_strategy(p, &c, &s);
  EXPECT_EQ(s, -1);
  c.flip = 1;
  plaz_candidate_strategy(p, &c, &s);
  EXPECT_EQ(s, -3);
  p->placed[3] = 0;
  // Fold side class 2 goes on to -1; an unknown class is reported.
  p->fold_side_class[2] = 2;
  plaz_candidate_strategy(p, &c, &s);
  EXPECT_EQ(s, -1);
  p->fold_side_class[2] = 7;
  plaz_candidate_strategy(p, &c, &s);
  EXPECT_EQ(s, 3);
  EXPECT_EQ(error_texts().back(), "fold_placement_info==7 nicht bekannt");
}

TEST_F(EntryPosition, WideSmallEntryFlagDoesNotOutliveItsRequest) {
  // Stencil 2 (area 50) is 2.5 % of the largest area: small only under the wide threshold.
  c.stencil = 2;
  c.entry = 3;
  g_max_stencil_area = 2000.0;
  g_hgas.value.i = 3;
  g_piece_count = 400;  // a threshold draw per run
  int32_t s = 0, bRaised = 0;
  for (int32_t seed = 1; seed < 20 && !bRaised; seed++) {
    rand_seed((uint32_t)seed);
    g_run_number = 1000 + seed;
    plaz_candidate_strategy(p, &c, &s);
    bRaised = s == 1;
  }
  ASSERT_TRUE(bRaised);
  // The next request draws nothing (few pieces): the run strategy holds again.
  nest_request_number++;
  g_piece_count = 10;
  g_run_number = 1000;
  plaz_candidate_strategy(p, &c, &s);
  EXPECT_EQ(s, 3);
}

TEST_F(EntryPosition, PortfolioBySizeAndClass) {
  g_hgas.value.i = 3;
  struct Case {
    int32_t pieces, small, product_class, count;
    double share2;  // max share of the hglr 3 twin, or -1 when it is missing
  } cases[] = {{10, 0, 0, 4, 1.0},   {30, 0, 0, 3, 0.8},   {50, 0, 0, 3, 0.5},
               {70, 0, 0, 3, 0.3},   {90, 0, 0, 3, 0.1},   {150, 60, 0, 3, 0.1},
               {150, 0, 0, 2, -1.0}, {700, 650, 0, 2, -1.0}, {10, 0, 2, 5, 1.0}};
  for (const Case &k : cases) {
    g_piece_count2 = k.pieces;
    g_small_stencil_count = k.small;
    g_product_class = k.product_class;
    ASSERT_EQ(hg_build_strategy_portfolio(), 0);
    ASSERT_EQ(g_strategy_portfolio_count, k.count) << k.pieces << " " << k.small;
    EXPECT_EQ(g_strategy_portfolio[1].strategy, 1);
    EXPECT_EQ(g_strategy_portfolio[1].max_share, 0.1);
    if (k.share2 >= 0.0) {
      EXPECT_EQ(g_strategy_portfolio[2].hglr, 3);
      EXPECT_EQ(g_strategy_portfolio[2].max_share, k.share2) << k.pieces;
    }
    if (k.product_class == 2) {
      EXPECT_EQ(g_strategy_portfolio[k.count - 1].strategy, 100);
      EXPECT_EQ(g_strategy_portfolio[k.count - 1].fixts, 0);
    }
  }
  g_small_stencil_count = 0;
  g_product_class = 0;
}

TEST_F(EntryPosition, AutoWithAMarkerKeepsEntryZeroEarlyAndRaisesTheSwitchOnce) {
  strcpy(g_config_code, "AUTO");
  g_best_yield = 80.0;
  g_fresh_order_count = 2;
  g_strategy_switched = 0;
  rand_seed(11);
  g_hgas.value.i = 3;
  int32_t nRaised = 0;
  for (g_run_number = 0; g_run_number < 10; g_run_number++) {
    int32_t s = 0;
    hg_choose_run_strategy(&s);
    EXPECT_EQ(g_auto_stats.current, 0);
    EXPECT_EQ(s, 3);
    nRaised += g_strategy_switched;
    g_strategy_switched = 0;
    // The same run asks again: the same entry, no new draw.
    int32_t s2 = 0;
    hg_choose_run_strategy(&s2);
    EXPECT_EQ(s2, s);
  }
  EXPECT_EQ(nRaised, 1);
  EXPECT_EQ(g_auto_stats.active, 0);
  g_best_yield = 0.0;
  g_fresh_order_count = 0;
  strcpy(g_config_code, "XXX");
}

TEST_F(EntryPosition, ScaledExtremesGrowAboutTheReferencePoint) {
  // Stencil 1 is the box (0, 0)-(10, 5) with its reference point at (0, 0).
  struct Case {
    int32_t flip;
    double angle, scale;
    double xmin, xmax, ymin, ymax;
  } cases[] = {{0, 0.0, 1.0, 0, 10, 0, 5},
               {0, 0.0, 2.0, 0, 20, 0, 10},
               {1, 0.0, 0.5, 0, 5, -2.5, 0},
               {0, M_PI, 1.0, -10, 0, -5, 0}};
  for (const Case &k : cases) {
    double e[4] = {-1, -1, -1, -1};
    EXPECT_EQ(stencil_extremes_scaled(1, k.flip, k.angle, k.scale, 0.0, 0.0, &e[0], &e[1],
                                      &e[2], &e[3]),
              0);
    EXPECT_NEAR(e[0], k.xmin, 1e-9) << k.flip << " " << k.angle << " " << k.scale;
    EXPECT_NEAR(e[1], k.xmax, 1e-9) << k.flip << " " << k.angle << " " << k.scale;
    EXPECT_NEAR(e[2], k.ymin, 1e-9) << k.flip << " " << k.angle << " " << k.scale;
    EXPECT_NEAR(e[3], k.ymax, 1e-9) << k.flip << " " << k.angle << " " << k.scale;
  }
}

TEST_F(EntryPosition, PairHodographIsComputedEveryTimeIntoOutlineRecords) {
  // Stencil 2 (5 x 10) moving against stencil 1 (10 x 5) fixed at its place: the reference
  // positions at which the two touch form the box (-5, -10)-(10, 5).
  StencilRec *s1 = &stencil_table[1];
  stencil_new_outlines(s1, STENCIL_KIND_KBF, STENCIL_SLOT_OUTER, 1);
  plazfix::fill_outline(s1->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0],
                        rect(0, 0, 10, 5));
  for (int32_t round = 0; round < 2; round++) {
    StencilOutlineRec **a = nullptr;
    int32_t **ext = nullptr, n = 0;
    ASSERT_EQ(placement_pair_hodograph(1, 0, 0.0, 0.0, 0.0, 0, 2, 0, 0.0, 0.0, 0.0, 1.0, 0.0,
                                       0.0, &a, &ext, &n, 0, 0, 0),
              0);
    ASSERT_GE(n, 1);
    double xmin = 1e99, xmax = -1e99, ymin = 1e99, ymax = -1e99;
    for (int32_t i = 0; i < a[0]->count; i++) {
      xmin = fmin(xmin, a[0]->pts[2 * i]);
      xmax = fmax(xmax, a[0]->pts[2 * i]);
      ymin = fmin(ymin, a[0]->pts[2 * i + 1]);
      ymax = fmax(ymax, a[0]->pts[2 * i + 1]);
    }
    EXPECT_NEAR(xmin, -5.0, 1e-6);
    EXPECT_NEAR(xmax, 10.0, 1e-6);
    EXPECT_NEAR(ymin, -10.0, 1e-6);
    EXPECT_NEAR(ymax, 5.0, 1e-6);
    EXPECT_NEAR(fabs(a[0]->area), 225.0, 1e-6);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(a[0]->pts[2 * ext[0][0]], xmin);
    for (int32_t i = 0; i < n; i++) {
      free_outline(a[i]);
      ne_free(a[i]);
      ne_free(ext[i]);
    }
    ne_free(a);
    ne_free(ext);
  }
  EXPECT_EQ(error_list.count, 0);
  // No hodograph results (an unknown moving stencil): 99, nothing handed out, and the count
  // reported as 0.
  StencilOutlineRec **a = nullptr;
  int32_t **ext = nullptr, n = -1;
  EXPECT_EQ(placement_pair_hodograph(1, 0, 0.0, 0.0, 0.0, 0, 9, 0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0,
                                     &a, &ext, &n, 0, 0, 0),
            99);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(error_texts().back(), "Hodographenanzahl ist 0");
}

int32_t g_mirror_partner = 0;
int32_t fake_mirror(int32_t partner, const SurfaceBox *, const double *aPos, int32_t, double,
                    double *aOut, int32_t, double, int32_t) {
  g_mirror_partner = partner;
  aOut[0] = aPos[0];
  aOut[1] = 20.0 - aPos[1];
  return 0;
}

TEST_F(EntryPosition, LowerPieceIsTheMirrorOfItsUpperPieceOnFoldedLayersOnly) {
  // Entry 3 (stencil 2, copy 0) is the lower piece; its upper piece is the entry of stencil
  // 1 with the same copy index, entry 1.
  MirrorPartnerFn saved = mirror_partner_position_fn;
  mirror_partner_position_fn = fake_mirror;
  stencil_table[2].dl_partner = 1;
  p->dl_role[3] = PLAZ_ROLE_LOWER;
  p->position[2] = 12.0;
  p->position[3] = 4.0;
  c.stencil = 2;
  c.entry = 3;
  g_fake_rings = {{30, 0, 40, 0, 40, 5}};
  g_run_number = 1000;
  g_hgas.value.i = 1;
  struct Case {
    int32_t layer;
    double x, y;
    int32_t space_calls;
  } cases[] = {{1, 12.0, 16.0, 0}, {2, 12.0, 16.0, 0}, {0, 30.0, 0.0, 1}};
  for (const Case &k : cases) {
    layer_type = k.layer;
    g_space_calls = 0;
    g_mirror_partner = 0;
    double pos[2];
    EXPECT_EQ(hg_find_entry_position(p, &c, pos, nullptr), 0);
    EXPECT_EQ(pos[0], k.x) << k.layer;
    EXPECT_EQ(pos[1], k.y) << k.layer;
    EXPECT_EQ(g_space_calls, k.space_calls);
    EXPECT_EQ(g_mirror_partner, k.space_calls ? 0 : 1);
  }
  layer_type = 0;
  mirror_partner_position_fn = saved;
}

// ---- Copy of a solution space ----

// Polygon 0 with a square hole and a triangular one, each with a value per vertex; polygon 1
// without holes. The copy is deep: every ring and every per-vertex value, in arrays of its own.
TEST(EntrySpaceCopy, CopiesEveryPerVertexValueOfEveryHole) {
  std::vector<double> outer0 = {0, 0, 10, 0, 10, 10, 0, 10}, outer1 = {20, 0, 30, 0, 25, 5};
  std::vector<double> sq = {2, 2, 2, 4, 4, 4, 4, 2}, tri = {6, 6, 6, 8, 8, 6};
  std::vector<double> sqValues = {1.5, 1.6, 1.7, 1.8}, triValues = {0.4, 0.5, 0.6};
  double *rings[2] = {outer0.data(), outer1.data()};
  int32_t counts[2] = {4, 3};
  double areas[2] = {100.0, 25.0};
  double *holes0[2] = {sq.data(), tri.data()};
  double **holes[2] = {holes0, nullptr};
  int32_t holeCounts0[2] = {4, 3};
  int32_t *holeCounts[2] = {holeCounts0, nullptr};
  double *values0[2] = {sqValues.data(), triValues.data()};
  double **values[2] = {values0, nullptr};
  double holeAreas0[2] = {4.0, 2.0};
  double *holeAreas[2] = {holeAreas0, nullptr};
  int32_t holeN[2] = {2, 0};
  EntrySolutionSpace src{};
  src.rings = rings;
  src.counts = counts;
  src.areas = areas;
  src.n = 2;
  src.holes = holes;
  src.hole_counts = holeCounts;
  src.hole_values = values;
  src.hole_areas = holeAreas;
  src.hole_n = holeN;

  int64_t before = ne_alloc_live_blocks();
  EntrySolutionSpace d;
  ASSERT_EQ(entry_space_copy(&d, &src, 0, 1), 0);
  ASSERT_EQ(d.n, 2);
  ASSERT_NE(d.hole_values, nullptr);
  ASSERT_NE(d.hole_values[0], nullptr);
  EXPECT_EQ(d.hole_values[1], nullptr);
  EXPECT_EQ(d.hole_n[0], 2);
  EXPECT_EQ(d.hole_n[1], 0);
  for (int32_t j = 0; j < 2; j++) {
    SCOPED_TRACE("hole " + std::to_string(j));
    ASSERT_EQ(d.hole_counts[0][j], holeCounts0[j]);
    EXPECT_NE(d.hole_values[0][j], values0[j]);
    EXPECT_NE(d.holes[0][j], holes0[j]);
    EXPECT_EQ(std::vector<double>(d.hole_values[0][j], d.hole_values[0][j] + holeCounts0[j]),
              std::vector<double>(values0[j], values0[j] + holeCounts0[j]));
    EXPECT_EQ(std::vector<double>(d.holes[0][j], d.holes[0][j] + 2 * holeCounts0[j]),
              std::vector<double>(holes0[j], holes0[j] + 2 * holeCounts0[j]));
    EXPECT_EQ(d.hole_areas[0][j], holeAreas0[j]);
  }
  EXPECT_EQ(std::vector<double>(d.rings[1], d.rings[1] + 6), outer1);
  entry_space_free(&d);
  EXPECT_EQ(ne_alloc_live_blocks(), before);

  // Short of memory at any step: 99, an empty record, nothing left behind.
  sweepAllocationFailures(ne_alloc_fail_after, ne_alloc_fault_fired, [&](AllocationSweep &sweep) {
    EntrySolutionSpace c;
    int32_t rc = sweep.run([&] { return entry_space_copy(&c, &src, 0, 1); });
    if (sweep.fired()) {
      EXPECT_EQ(rc, 99);
      EXPECT_EQ(c.n, 0);
      EXPECT_EQ(c.rings, nullptr);
    } else {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(c.hole_values[0][1][2], 0.6);
    }
    entry_space_free(&c);
    EXPECT_EQ(ne_alloc_live_blocks(), before);
  });
}

}  // namespace
