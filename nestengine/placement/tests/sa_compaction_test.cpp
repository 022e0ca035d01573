// The annealing: move-kind set-up and stages, acceptance, level ends and cooling, the
// incremental cost, and the compaction of markers checked by the legality test and by Clipper.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/intervals.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/simultaneous_rotation.h"
#include "nestengine/foundation/stencil_analysis.h"
#include "nestengine/foundation/stencil_outlines.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tests/strip_packing_outlines.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/timers.h"
#include "nestengine/hodographs/alignment.h"
#include "nestengine/hodographs/hodo_cache.h"
#include "nestengine/hodographs/tests/clipper_oracle.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/hodo_acquisition.h"
#include "nestengine/placement/marker_legality.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/sa_anneal.h"
#include "nestengine/placement/sa_anneal_internal.h"
#include "nestengine/placement/sa_compaction.h"
#include "nestengine/placement/tests/placed_outline.h"
#include "nestengine/placement/tests/strategy_fixtures.h"

namespace {

using plazfix::rect;

int g_polls = 0;
int32_t g_poll_step = 0;
int32_t stop_at_first_poll() {
  g_polls++;
  g_poll_step = g_sa.step;
  return 1;
}

// A processor clock that moves on by 1 ms at every reading, so that time runs out after a
// known number of readings.
int64_t g_fake_ms = 0;
int32_t ticking_clock(int64_t *pMs) {
  *pMs = ++g_fake_ms;
  return 0;
}

// Answers 0 until the given poll, then 1; the marker's positions at that poll are kept.
int g_polls_until_stop = 0;
const PlacementRec *g_watched = nullptr;
std::vector<double> g_positions_at_stop;
int32_t stop_at_given_poll() {
  if (++g_polls < g_polls_until_stop) return 0;
  if (g_watched)
    g_positions_at_stop.assign(g_watched->position,
                               g_watched->position + 2 * (g_watched->count + 1));
  return 1;
}

// Stops at the first poll of the second pass (a pass's first poll comes at step 1050), keeping
// the marker's positions the pass started from.
int32_t stop_at_second_pass() {
  if (g_sa.step != 1050 || ++g_polls < 2) return 0;
  if (g_watched)
    g_positions_at_stop.assign(g_watched->position,
                               g_watched->position + 2 * (g_watched->count + 1));
  return 1;
}

class Anneal : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_error_list();
    spacefix::plain_fabric();
    g_surface_width = 100.0;
    g_surface_box = SurfaceBox{0.0, 0.0, 1000.0, 100.0, 100000.0};
    manual_interrupt_callback = nullptr;
    rand_seed(4711);
    // the pair hodographs of the exact line moves, none left from another test's stencils
    hodo_acquisition_install();
    hodo_cache_free();
  }
  void TearDown() override {
    timers_set_clocks(nullptr, nullptr);
    g_watched = nullptr;
    legality_pair_cache_free(&g_pair_cache);
    hodo_cache_free();
    plaz_free(&plaz);
    sa_free_configuration(&g_sa_conf);
    manual_interrupt_callback = nullptr;
    sa_restore_fold_width();
    layer_type = 0;
    surface_pattern = 0;
    g_rapport_x = g_rapport_y = g_rapport_offset_x = g_rapport_offset_y = 0.0;
    compaction_copy_access = CompactionCopyAccess{nullptr, nullptr};
    for (double &v : run_geometry) v = 0.0;
    set_run_distance();
    free_all_stencils();
    clear_error_list();
  }
  // The stencils of the outlines, one copy each; with their working outline (arcs replaced),
  // which the hodographs of the exact line moves and the frames of a minimum distance are made
  // of, unless working is false.
  void make(const std::vector<std::vector<double>> &o, bool working = true) {
    outlines = o;
    plazfix::table((int32_t)o.size());
    g_total_net_area = 0.0;
    for (size_t k = 0; k < o.size(); k++) {
      plazfix::stencil((int32_t)k + 1, o[k], 1);
      if (working) {
        ASSERT_EQ(erzeuge_kbf_umrisse(0, (int32_t)k + 1), 0);
      }
      g_total_net_area += fabs(stencil_table[k + 1].area);
    }
    ASSERT_EQ(plaz_alloc(&plaz), 0);
    ASSERT_EQ(plaz_reset_entries(&plaz), 0);
  }
  void put(int32_t e, double x, double y, double angle = 0.0, int32_t flip = 0) {
    plaz.placed[e] = 1;
    plaz.position[2 * e] = x;
    plaz.position[2 * e + 1] = y;
    plaz.angle[e] = angle;
    plaz.flip[e] = flip;
  }
  std::vector<double> shape(int32_t e) const {
    return placed(outlines[plaz.stencil[e] - 1], plaz.position[2 * e], plaz.position[2 * e + 1],
                plaz.angle[e], plaz.flip[e]);
  }
  double length() const {
    double l = -1e99;
    for (int32_t e = 1; e <= plaz.count; e++) {
      if (!plaz.placed[e]) continue;
      std::vector<double> p = shape(e);
      for (size_t i = 0; i < p.size(); i += 2) l = std::max(l, p[i]);
    }
    return l;
  }
  // What the overlapping pairs of instance i add to the weighted overlap beyond their common
  // areas at weight 1: a tenth of the smaller piece's area each.
  static double pair_charges(int32_t i) {
    const AnnealConfRec *c = &g_sa_conf;
    double s = 0.0;
    for (int32_t q = 0; q < c->pair_count[i]; q++)
      s += 0.1 * std::min(c->area[i], c->area[c->pair_partner[i][q]]);
    return s;
  }
  // Largest common area of two placed pieces, by Clipper.
  double worst_overlap() const {
    double worst = 0.0;
    for (int32_t a = 1; a <= plaz.count; a++)
      for (int32_t b = a + 1; b <= plaz.count; b++) {
        if (!plaz.placed[a] || !plaz.placed[b]) continue;
        std::vector<double> pa = shape(a), pb = shape(b);
        ClipperLib::Paths out = clipper_op(ClipperLib::ctIntersection,
                                           {clipper_path(pa.data(), (int32_t)pa.size() / 2)},
                                           {clipper_path(pb.data(), (int32_t)pb.size() / 2)});
        worst = std::max(worst, clipper_paths_area(out));
      }
    return worst;
  }
  // How far the furthest placed vertex lies beyond the strip's start, bottom or top.
  double strip_excess() const {
    double worst = 0.0;
    for (int32_t e = 1; e <= plaz.count; e++) {
      if (!plaz.placed[e]) continue;
      std::vector<double> p = shape(e);
      for (size_t i = 0; i + 1 < p.size(); i += 2)
        worst = std::max({worst, g_surface_box.min_x - p[i], g_surface_box.min_y - p[i + 1],
                          p[i + 1] - g_surface_box.max_y});
    }
    return worst;
  }
  // Lays the pieces in two rows of square cells of side `cell`, each turned by a quarter turn
  // and flipped as rng draws, compacts, and checks the result; true when it got shorter.
  bool compact_grid(std::mt19937 &rng, const std::vector<std::vector<double>> &o, double cell,
                    int trial, bool shrink = false) {
    plaz_free(&plaz);
    free_all_stencils();
    g_surface_width = 2.0 * cell;
    g_surface_box = SurfaceBox{0.0, 0.0, 1e6, 2.0 * cell, 2e6 * cell};
    make(o);
    for (int32_t e = 1; e <= plaz.count; e++) {
      double ang = 0.5 * M_PI * (double)(rng() % 4);
      int32_t flip = (int32_t)(rng() % 4);
      put(e, 0, 0, ang, flip);
      std::vector<double> p = shape(e);
      double x0 = 1e99, y0 = 1e99;
      for (size_t i = 0; i < p.size(); i += 2) {
        x0 = std::min(x0, p[i]);
        y0 = std::min(y0, p[i + 1]);
      }
      int cellNo = e - 1;
      put(e, cell * (cellNo / 2) + 0.02 * cell - x0, cell * (cellNo % 2) + 0.02 * cell - y0, ang,
          flip);
    }
    EXPECT_EQ(hg_teste_plaz_auf_legalitaet(&plaz, nullptr), 0) << trial;
    double l0 = length(), l1 = l0, l2 = l0;
    g_sa_compaction_minutes = 1.0;
    if (shrink) {
      // every clock reading is a millisecond: a few thousand steps of overlap removal
      timers_set_clocks(ticking_clock, nullptr);
      EXPECT_EQ(sa_shrink_in_time(&plaz, &l1, &l2, 3000.0 / 60000.0, nullptr), 0);
      timers_set_clocks(nullptr, nullptr);
    } else {
      EXPECT_EQ(sa_compaction_main(&plaz, &l1, &l2, 10, 0), 0);
    }
    EXPECT_EQ(hg_teste_plaz_auf_legalitaet(&plaz, nullptr), 0) << trial;
    EXPECT_LT(worst_overlap(), 1e-6 * cell * cell) << trial;
    EXPECT_LE(strip_excess(), 1e-9 * g_surface_width) << trial;  // the driver's own bound
    EXPECT_LE(l1, l0 + 1e-9) << trial;
    EXPECT_LE(length(), l1 + 1e-6 * cell) << trial;
    return l1 < l0 - 0.01 * cell;
  }
  // Eight pieces drawn from `all`, and a grid cell that holds each of them at any turn.
  static std::vector<std::vector<double>> draw_pieces(std::mt19937 &rng,
                                                      const std::vector<std::vector<double>> &all,
                                                      double *pCell) {
    std::vector<std::vector<double>> o;
    *pCell = 0.0;
    for (int k = 0; k < 8; k++) {
      o.push_back(all[rng() % all.size()]);
      double b[4] = {1e99, -1e99, 1e99, -1e99};
      for (size_t i = 0; i < o.back().size(); i += 2) {
        b[0] = std::min(b[0], o.back()[i]); b[1] = std::max(b[1], o.back()[i]);
        b[2] = std::min(b[2], o.back()[i + 1]); b[3] = std::max(b[3], o.back()[i + 1]);
      }
      *pCell = std::max(*pCell, 1.1 * std::hypot(b[1] - b[0], b[3] - b[2]));
    }
    return o;
  }
  // Frees the last configuration, its stencils and their hodographs, and opens a strip `width`
  // high.
  void fresh_strip(double width) {
    plaz_free(&plaz);
    sa_free_configuration(&g_sa_conf);
    free_all_stencils();
    hodo_cache_free();
    g_surface_width = width;
    g_surface_box = SurfaceBox{0.0, 0.0, 1000.0, width, 1000.0 * width};
  }
  // A fresh configuration of `count` pieces drawn from a rectangle, an L, a triangle and a U,
  // on a strip 16 high: each turned by a quarter turn (and flipped, with flips) as rng draws
  // and put at a random place with its box inside [0, L] x [0, 16], the box ending at L; with
  // turns the pieces may take any quarter turn. The cost is computed.
  void lay_random(std::mt19937 &rng, int count, double L, bool flips, bool turns) {
    static const std::vector<std::vector<double>> shapes = {
        rect(0, 0, 6, 3),
        {0, 0, 0, 6, 2, 6, 2, 2, 5, 2, 5, 0},  // an L
        {0, 0, 2, 5, 4, 0},                    // a triangle
        {0, 0, 0, 4, 5, 4, 5, 0, 3.5, 0, 3.5, 2.5, 1.5, 2.5, 1.5, 0},  // a U
    };
    fresh_strip(16.0);
    std::vector<std::vector<double>> o;
    for (int k = 0; k < count; k++) o.push_back(shapes[rng() % shapes.size()]);
    make(o);
    for (int32_t s = 1; turns && s <= count; s++)
      intervals_set_single(&stencil_table[s], 0.0, 1.5 * M_PI, M_PI / 2);
    ASSERT_EQ(sa_init_run(), 0);
    AnnealConfRec *c = &g_sa_conf;
    for (int32_t i = 1; i <= c->n; i++) {
      c->angle[i] = 0.5 * M_PI * (double)(rng() % 4);
      if (flips) c->flip[i] = (int32_t)(rng() % 4);
      c->pos_x[i] = 0.0;
      c->pos_y[i] = 0.0;
      ASSERT_EQ(sa_load_outlines(i, i), 0);
      double bx = c->max_x[i] - c->min_x[i], by = c->max_y[i] - c->min_y[i];
      c->pos_x[i] = -c->min_x[i] + std::uniform_real_distribution<double>(0.0, L - bx)(rng);
      c->pos_y[i] = -c->min_y[i] + std::uniform_real_distribution<double>(0.0, 16.0 - by)(rng);
      ASSERT_EQ(sa_load_outlines(i, i), 0);
    }
    sa_set_box(0.0, 0.0, L, 16.0);
    sa_compute_cost(c, &g_sa.cost, 0);
  }
  // Six rectangles 10 wide on a strip 40 high, 20 apart and alternating between the rows.
  void lay_six_loose_rectangles() {
    std::vector<std::vector<double>> o;
    for (int k = 0; k < 6; k++) o.push_back(rect(0, 0, 10, 10 + k));
    g_surface_width = 40.0;
    g_surface_box = SurfaceBox{0.0, 0.0, 1000.0, 40.0, 40000.0};
    make(o);
    for (int32_t e = 1; e <= 6; e++) put(e, 30.0 * (e - 1), (e % 2) * 20.0);
  }
  std::vector<std::vector<double>> outlines;
  PlacementRec plaz = {};
};

TEST_F(Anneal, MoveKindsAndStageTwoStart) {
  g_surface_box.max_x = 20000.0;
  make({rect(0, 0, 10, 10)});
  ASSERT_EQ(sa_init_run(), 0);
  EXPECT_EQ(g_sa.stage, 1);
  int32_t translations = 0;
  for (int32_t j = 0; j < g_sa_kind_count; j++) translations += g_sa_kinds[j].kind == SA_MOVE_TRANSLATION;
  EXPECT_EQ(translations, 18);
  EXPECT_NEAR(g_sa_kinds[0].x_range[1], 0.2, 1e-12);
  EXPECT_NEAR(g_sa_kinds[16].x_range[1], 13107.2, 1e-9);
  EXPECT_EQ(g_sa_kinds[17].x_range[1], 20000.0);
  EXPECT_EQ(g_sa_kinds[18].kind, SA_MOVE_ROTATION);
  EXPECT_EQ(g_sa_kinds[19].kind, SA_MOVE_EXCHANGE);
  ASSERT_EQ(sa_next_stage(), 0);
  EXPECT_EQ(g_sa.stage, 2);
  ASSERT_EQ(g_sa_kind_count, 22);
  for (int32_t j = 0; j <= 22; j++) EXPECT_NEAR(g_sa_kinds[j].lower, j / 22.0, 1e-12) << j;
  EXPECT_NEAR(g_sa.temperature, 217.14724095162591, 1e-9);
  EXPECT_EQ(g_sa.min_accepted, 10);
  EXPECT_GE(g_sa.lambda, 0.5);
  EXPECT_LE(g_sa.min_cooling, 0.5);
  // Stage II weights: the cost does not see the length.
  EXPECT_EQ(sa_weighted_cost(2.0, 500.0, 0.0), 2000.0);
  EXPECT_EQ(sa_stage_finished(), 0);  // T > 50: the stage goes on whatever the overlap
}

// A run takes its cooling and level settings from the request's presets, and every request's
// presets start from the same values whatever the request before it set.
TEST_F(Anneal, RunTakesThePresetSettings) {
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
  sa_rate = 0.01;
  sa_cooling = 0.8;
  sa_steps_per_stencil = 7.0;
  sa_step_limit = 300;
  ASSERT_EQ(sa_init_run(), 0);
  EXPECT_EQ(g_sa.lambda, 0.01);
  EXPECT_EQ(g_sa.min_cooling, 0.8);
  EXPECT_EQ(g_sa.level_factor, 7.0);
  EXPECT_EQ(g_sa.max_level_steps, 300);
  // The compaction runs its levels with 5.0 and 100 and gives the run's own values back.
  put(1, 0, 0);
  put(2, 40, 30);
  double l1 = 50.0, l2 = 50.0;
  ASSERT_EQ(sa_compaction_main(&plaz, &l1, &l2, 10, 0), 0);
  EXPECT_EQ(g_sa.level_factor, 7.0);
  EXPECT_EQ(g_sa.max_level_steps, 300);
  ASSERT_EQ(apply_product_presets(), 0);
  free_named_param_registry();
  ASSERT_EQ(sa_init_run(), 0);
  EXPECT_EQ(g_sa.lambda, 0.002);
  EXPECT_EQ(g_sa.min_cooling, 0.9);
  EXPECT_EQ(g_sa.level_factor, 15.0);
  EXPECT_EQ(g_sa.max_level_steps, 1500);
}

TEST_F(Anneal, AcceptanceAtZeroAndPositiveTemperature) {
  make({rect(0, 0, 10, 10)});
  ASSERT_EQ(sa_init_run(), 0);
  g_sa.stage = 4;
  g_sa.temperature = 0.0;
  EXPECT_EQ(sa_accept_move(100.0005, 100.0, 0.0, 0.0), 1);
  EXPECT_EQ(sa_accept_move(100.002, 100.0, 0.0, 0.0), 0);
  EXPECT_EQ(sa_accept_move(99.0, 100.0, 0.5, 0.0), 0);  // more overlap in stage IV
  g_sa.stage = 3;
  EXPECT_EQ(sa_accept_move(99.0, 100.0, 0.5, 0.0), 1);
  // Metropolis: a worsening of delta is kept with probability exp(-delta / T).
  g_sa.stage = 2;
  g_sa.temperature = 10.0;
  for (double delta : {1.0, 5.0, 20.0}) {
    int kept = 0;
    const int draws = 10000;
    for (int k = 0; k < draws; k++) kept += sa_accept_move(100.0 + delta, 100.0, 0.0, 0.0);
    double p = exp(-delta / 10.0), sd = sqrt(p * (1 - p) / draws);
    EXPECT_NEAR(kept / (double)draws, p, 5 * sd + 1e-4) << delta;
  }
  EXPECT_EQ(sa_accept_move(100.0 + 7001.0 * 10.0, 100.0, 0.0, 0.0), 0);
}

TEST_F(Anneal, LevelEndsAndCooling) {
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
  ASSERT_EQ(sa_init_run(), 0);
  g_sa.stage = 4;
  sa_set_min_acceptances();
  EXPECT_EQ(g_sa.min_accepted, 100);
  g_sa.max_level_steps = 100;
  g_sa.level_factor = 5.0;
  g_sa.level_steps = 0;
  StatSlot st;
  stat_reset(&st);
  int steps = 0;
  while (!sa_level_finished(0.0, 1.0, 1, &st) && steps < 1000) {
    steps++;
    g_sa.accepted_in_level++;
    stat_add(&st, 1.0);
  }
  EXPECT_EQ(steps, 100);  // the 101st step ends the level: the step limit, not equilibrium
  // sigma 0 cools by the previous factor, from then on by min_cooling once 10001 steps pile up
  g_sa.lambda = 0.002;
  g_sa.min_cooling = 0.5;
  double T = 100.0;
  g_sa.step = g_sa.step_at_last_cooling = 0;
  sa_cool(&T, 4.0);
  EXPECT_NEAR(T, 100.0 * exp(-0.002 * 100.0 / 4.0), 1e-12);
  double f = g_sa.prev_cool_factor, T1 = T;
  g_sa.step += 500;
  sa_cool(&T, 0.0);
  EXPECT_NEAR(T, T1 * f, 1e-12);
  g_sa.step += 20000;
  sa_cool(&T, 0.0);
  EXPECT_NEAR(T, T1 * f * 0.5, 1e-12);
}

TEST_F(Anneal, IncrementalCostMatchesFullRecomputation) {
  make({rect(0, 0, 10, 10), rect(0, 0, 4, 4), rect(0, 0, 10, 10), rect(0, 0, 6, 8)});
  ASSERT_EQ(sa_init_run(), 0);
  AnnealConfRec *c = &g_sa_conf;
  double xs[] = {0, 3, 10, 8}, ys[] = {0, 3, 0, 5};  // 2 inside 1, 3 touches 1, 4 crosses 3
  for (int32_t i = 1; i <= 4; i++) {
    c->pos_x[i] = xs[i - 1];
    c->pos_y[i] = ys[i - 1];
    ASSERT_EQ(sa_load_outlines(i, i), 0);
  }
  double cost = 0.0;
  sa_compute_cost(c, &cost, 0);
  EXPECT_NEAR(g_sa.overlap, 16.0 + 2.0 * 5.0 + 4.0 * 5.0, 1e-9);  // 2 in 1; 4 with 1 and 3
  EXPECT_EQ(c->pair_count[3], 1);
  double before = g_sa.overlap;
  sa_update_cost(&cost, 2, 1, 0);
  EXPECT_NEAR(g_sa.overlap, before - 16.0, 1e-9);
  sa_update_cost(&cost, 2, 0, 0);
  EXPECT_NEAR(g_sa.overlap, before, 1e-9);
  EXPECT_EQ(c->pair_count[1], 2);
  // random moves and undos keep the incremental state equal to a recomputation
  g_sa.stage = 3;
  sa_move_probabilities(c, nullptr, nullptr, 0.0, SA_PROB_SETUP);
  sa_set_box(-20, -20, 40, 40);
  g_sa.prev_cost = g_sa.cost = cost;
  for (int k = 0; k < 300; k++) {
    ASSERT_EQ(sa_do_move(c, &g_sa, SA_MAKE_MOVE), 0);
    if (k % 3 == 0) sa_do_move(c, &g_sa, SA_UNDO_MOVE);
    double inc = g_sa.overlap, incLen = g_sa.length, full = 0.0;
    sa_compute_cost(c, &full, 0);
    ASSERT_NEAR(inc, g_sa.overlap, 1e-6) << k;
    ASSERT_NEAR(incLen, g_sa.length, 1e-9) << k;
  }
}

// On a long marker (150 pieces over 600 units, many times a piece's width) a step measures only
// the pieces near the moved one: the kept overlap and length still equal what measuring every
// pair and every piece gives, through moves that carry pieces across the marker, turns, and
// undos.
TEST_F(Anneal, IncrementalCostMatchesFullRecomputationOnALongMarker) {
  std::mt19937 rng(4242);
  const double L = 600.0;
  lay_random(rng, 150, L, true, true);
  ASSERT_FALSE(HasFatalFailure());
  AnnealConfRec *c = &g_sa_conf;
  g_sa.stage = 3;
  sa_move_probabilities(c, nullptr, nullptr, 0.0, SA_PROB_SETUP);
  double cost = 0.0;
  sa_compute_cost(c, &cost, 0);
  g_sa.prev_cost = g_sa.cost = cost;
  for (int k = 0; k < 300; k++) {
    ASSERT_EQ(sa_do_move(c, &g_sa, SA_MAKE_MOVE), 0);
    if (k % 3 == 0) sa_do_move(c, &g_sa, SA_UNDO_MOVE);
    if (k % 7 == 0) {
      // now and then a piece jumps to the other end of the marker
      const int32_t i = 1 + (int32_t)(rng() % (uint32_t)c->n);
      sa_update_cost(&cost, i, 1, 0);
      c->pos_x[i] += (c->min_x[i] < L / 2 ? 1.0 : -1.0) * (L / 2 - 20.0);
      ASSERT_EQ(sa_load_outlines(i, i), 0);
      sa_update_cost(&cost, i, 0, 0);
      sa_update_cost(&cost, i, 0, 1);
      g_sa.prev_cost = g_sa.cost = cost;
    }
    const double inc = g_sa.overlap, incLen = g_sa.length;
    double overlap = 0.0, length = -1e99;
    for (int32_t i = 1; i <= c->n; i++) {
      if (c->flags[i] != 0 || c->vcount[i] == 0) continue;
      length = std::max(length, c->max_x[i]);
      for (int32_t j = i + 1; j <= c->n; j++) {
        if (c->flags[j] != 0) continue;
        double bi[4] = {c->min_x[i], c->max_x[i], c->min_y[i], c->max_y[i]};
        double bj[4] = {c->min_x[j], c->max_x[j], c->min_y[j], c->max_y[j]};
        overlap += sa_overlap_area(c->outline[i], c->area[i], c->vcount[i], bi, c->outline[j],
                                   c->area[j], c->vcount[j], bj);
      }
    }
    ASSERT_NEAR(inc, overlap, 1e-6) << k;
    ASSERT_EQ(incLen, length) << k;
  }
}

// A move saves only the pair lists it changes; an undone move gives every list back as it was,
// its entries in their order and bit for bit, over runs of moves of overlapping pieces with
// undos among them (most moves change the lists of several partners).
TEST_F(Anneal, UndoneMovesGiveEveryPairListBack) {
  std::vector<std::vector<double>> o;
  for (int32_t k = 0; k < 10; k++) o.push_back(rect(0, 0, 4 + k % 4, 3 + k % 3));
  make(o);
  ASSERT_EQ(sa_init_run(), 0);
  AnnealConfRec *c = &g_sa_conf;
  for (int32_t i = 1; i <= c->n; i++) {
    c->pos_x[i] = 2.0 * (i % 4);
    c->pos_y[i] = 1.5 * (i % 3);
    ASSERT_EQ(sa_load_outlines(i, i), 0);
  }
  double cost = 0.0;
  sa_compute_cost(c, &cost, 0);
  g_sa.stage = 3;
  sa_move_probabilities(c, nullptr, nullptr, 0.0, SA_PROB_SETUP);
  sa_set_box(-5, -5, 20, 15);
  g_sa.prev_cost = g_sa.cost = cost;
  struct Lists {
    std::vector<std::vector<int32_t>> partner;
    std::vector<std::vector<double>> overlap, weighted;
    double overlap_sum, cost;
  };
  auto take = [&]() {
    Lists l;
    for (int32_t i = 1; i <= c->n; i++) {
      int32_t n = c->pair_count[i];
      l.partner.emplace_back(c->pair_partner[i], c->pair_partner[i] + n);
      l.overlap.emplace_back(c->pair_overlap[i], c->pair_overlap[i] + n);
      l.weighted.emplace_back(c->pair_weighted[i], c->pair_weighted[i] + n);
    }
    l.overlap_sum = g_sa.overlap;
    l.cost = g_sa.cost;
    return l;
  };
  int32_t changed = 0;
  for (int k = 0; k < 400; k++) {
    Lists before = take();
    ASSERT_EQ(sa_do_move(c, &g_sa, SA_MAKE_MOVE), 0);
    Lists moved = take();
    changed += moved.partner != before.partner || moved.overlap != before.overlap;
    if (k % 2 == 1) continue;  // kept: the next move starts from it
    sa_do_move(c, &g_sa, SA_UNDO_MOVE);
    Lists after = take();
    ASSERT_EQ(after.partner, before.partner) << k;
    ASSERT_EQ(after.overlap, before.overlap) << k;
    ASSERT_EQ(after.weighted, before.weighted) << k;
    ASSERT_EQ(after.overlap_sum, before.overlap_sum) << k;
    ASSERT_EQ(after.cost, before.cost) << k;
  }
  EXPECT_GT(changed, 100) << "the moves changed the pair lists";
}

TEST_F(Anneal, NoFreeInstanceDrawsNoMove) {
  make({rect(0, 0, 10, 10)});
  ASSERT_EQ(sa_init_run(), 0);
  sa_set_flags(&g_sa_conf, 1, SA_FLAG_VARIANT_HEAD);
  g_sa.length = 5.0;
  EXPECT_EQ(sa_do_move(&g_sa_conf, &g_sa, SA_MAKE_MOVE), 1);
  sa_set_step(-1);
  EXPECT_EQ(sa_anneal(), 0);
  EXPECT_EQ(g_sa.stopped, 1);
  EXPECT_EQ(g_sa.length, 1e99);
}

// Stencil k gets the relation (type, partner, partner's entry, point, direction).
void add_relation(int32_t k, int32_t type, int32_t partner, int32_t reverse, double x, double y,
                  double direction) {
  StencilRec *s = &stencil_table[k];
  StencilRelation *p = (StencilRelation *)ne_realloc(
      s->relations, ((size_t)s->relation_count + 1) * sizeof(StencilRelation));
  ASSERT_NE(p, nullptr);
  s->relations = p;
  s->relations[s->relation_count++] =
      StencilRelation{type, nullptr, partner, 0, reverse, x, y, direction, -1, 0.0, 1};
}

// A piece that turns with a simultaneous-rotation partner takes every copy of the partner
// stencil along, turned by the same angle about their own positions and not moved; a turn that
// would carry a partner out of the box is not drawn.
TEST_F(Anneal, SimultaneousRotationPartnersTurnTogether) {
  make({rect(0, 0, 10, 10), rect(0, 0, 6, 4), rect(0, 0, 4, 4)});
  stencil_table[2].copies = 2;
  for (int32_t s = 1; s <= 3; s++) intervals_set_single(&stencil_table[s], 0.0, 2 * M_PI, 0.0);
  add_relation(1, RELATION_SIMULTANEOUS_ROTATION, 2, 0, 0, 0, 0);
  add_relation(2, RELATION_SIMULTANEOUS_ROTATION, 1, 0, 0, 0, 0);
  ASSERT_EQ(sa_init_run(), 0);
  AnnealConfRec *c = &g_sa_conf;
  ASSERT_EQ(c->n, 4);  // 1: stencil 1; 2, 3: stencil 2; 4: stencil 3
  double xs[] = {20, 50, 80, 120}, ys[] = {20, 20, 20, 20};
  for (int32_t i = 1; i <= 4; i++) {
    c->pos_x[i] = xs[i - 1];
    c->pos_y[i] = ys[i - 1];
    ASSERT_EQ(sa_load_outlines(i, i), 0);
  }
  g_sa.stage = 3;
  sa_move_probabilities(c, nullptr, nullptr, 0.0, SA_PROB_SETUP);
  sa_set_box(0, 0, 200, 100);
  MoveRec moves[8];
  int turns1 = 0, turns2 = 0;
  for (int k = 0; k < 2000; k++) {
    int32_t count = 0, kind = 0, cls = 0;
    ASSERT_EQ(sa_generate_move(c, moves, &count, &kind, &cls), 0);
    if (g_sa_kinds[kind].kind != SA_MOVE_ROTATION) continue;
    int32_t first = moves[0].instance;
    std::vector<int32_t> along;
    for (int32_t r = 1; r < count; r++) {
      along.push_back(moves[r].instance);
      EXPECT_EQ(moves[r].dangle, moves[0].dangle);
      EXPECT_EQ(moves[r].dx, 0.0);
      EXPECT_EQ(moves[r].dy, 0.0);
    }
    if (first == 1) {
      turns1++;
      EXPECT_EQ(along, (std::vector<int32_t>{2, 3}));
    } else if (first == 2 || first == 3) {
      turns2++;
      EXPECT_EQ(along, (std::vector<int32_t>{1}));
    } else {
      EXPECT_TRUE(along.empty());
    }
  }
  EXPECT_GT(turns1, 10);
  EXPECT_GT(turns2, 10);
  // Instance 3 sits at the box's top edge: no turn of instance 1 may carry it out.
  c->pos_y[3] = 100.0 - 4.0;
  ASSERT_EQ(sa_load_outlines(3, 3), 0);
  for (int k = 0; k < 2000; k++) {
    int32_t count = 0, kind = 0, cls = 0;
    ASSERT_EQ(sa_generate_move(c, moves, &count, &kind, &cls), 0);
    if (g_sa_kinds[kind].kind != SA_MOVE_ROTATION || moves[0].instance != 1) continue;
    double a = moves[0].dangle, ca = cos(a), sn = sin(a);
    for (int32_t v = 0; v < c->vcount[3]; v++) {
      double x = c->outline[3][2 * v] - c->pos_x[3], y = c->outline[3][2 * v + 1] - c->pos_y[3];
      ASSERT_LE(c->pos_y[3] + sn * x + ca * y, 100.0 + 1e-9) << a;
    }
  }
}

// On stripes every move ends where the piece's pattern point has its partner's phase in the
// repeat, and stays in the box.
TEST_F(Anneal, MovesOnStripesMeetThePattern) {
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
  // Stencil 2's point (5, 5) takes the phase of stencil 1's point (5, 5) across the stripes.
  add_relation(1, 8, 2, 0, 5, 5, 0.0);
  add_relation(2, 8, 1, 0, 5, 5, 0.0);
  surface_pattern = 1;
  g_rapport_y = 7.0;
  g_rapport_offset_y = 2.0;
  ASSERT_EQ(sa_init_run(), 0);
  AnnealConfRec *c = &g_sa_conf;
  c->pos_x[1] = 10; c->pos_y[1] = 30;
  c->pos_x[2] = 60; c->pos_y[2] = 30;
  ASSERT_EQ(sa_load_outlines(1, 2), 0);
  g_sa.stage = 3;
  sa_move_probabilities(c, nullptr, nullptr, 0.0, SA_PROB_SETUP);
  sa_set_box(0, 0, 200, 100);
  g_sa.cost = g_sa.prev_cost = 0.0;
  sa_compute_cost(c, &g_sa.cost, 0);
  auto phase = [](double v) {
    double r = fmod(v - 2.0, 7.0);
    return r < 0 ? r + 7.0 : r;
  };
  int moved = 0;
  for (int k = 0; k < 500; k++) {
    ASSERT_EQ(sa_do_move(c, &g_sa, SA_MAKE_MOVE), 0);
    // Both pieces are unturned squares here: their pattern points are (x + 5, y + 5).
    if (fabs(c->angle[1]) < 1e-12 && fabs(c->angle[2]) < 1e-12) {
      moved++;
      double d = fabs(phase(c->pos_y[1] + 5.0) - phase(c->pos_y[2] + 5.0));
      ASSERT_LT(std::min(d, 7.0 - d), 1e-9) << k;
    }
    for (int32_t i = 1; i <= 2; i++) {
      ASSERT_GE(c->min_y[i], -0.1 - 1e-9);
      ASSERT_LE(c->max_y[i], 100.1 + 1e-9);
    }
    if (k % 2) sa_do_move(c, &g_sa, SA_UNDO_MOVE);
  }
  EXPECT_GT(moved, 100);
}

// Folded fabric: the run anneals on the half below the fold line y = W; a piece beyond it is
// folded back onto the fabric, a piece across it keeps the part below and the mirrored rest.
TEST_F(Anneal, FoldedFabricFoldsPiecesBackAtTheFold) {
  layer_type = 1;
  g_surface_width = 100.0;
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
  ASSERT_EQ(sa_init_run(), 0);
  EXPECT_EQ(g_surface_width, 50.0);
  EXPECT_EQ(g_sa.width, 50.0);
  AnnealConfRec *c = &g_sa_conf;
  double ys[] = {60, 45, 10};  // beyond, across, below
  for (int32_t i = 1; i <= 3; i++) {
    c->pos_x[i] = 20.0 * i;
    c->pos_y[i] = ys[i - 1];
    ASSERT_EQ(sa_load_outlines(i, i), 0);
  }
  struct Want {
    int32_t side;
    double min_y, max_y, area;
  } want[] = {{1, 30, 40, 100}, {0, 45, 50, 50}, {-1, 10, 20, 100}};
  for (int32_t i = 1; i <= 3; i++) {
    EXPECT_EQ(c->fold_side[i], want[i - 1].side) << i;
    EXPECT_NEAR(c->min_y[i], want[i - 1].min_y, 1e-9) << i;
    EXPECT_NEAR(c->max_y[i], want[i - 1].max_y, 1e-9) << i;
    EXPECT_NEAR(c->area[i], want[i - 1].area, 1e-6) << i;
    for (int32_t v = 0; v < c->vcount[i]; v++) EXPECT_LE(c->outline[i][2 * v + 1], 50.0 + 1e-9);
  }
  // Random moves fold anew after every move, keep every piece on the fabric and keep the
  // incremental cost equal to a recomputation; an undo gives the whole outline back.
  g_sa.stage = 3;
  sa_move_probabilities(c, nullptr, nullptr, 0.0, SA_PROB_SETUP);
  sa_set_box(0, 0, 200, 50);
  sa_compute_cost(c, &g_sa.cost, 0);
  for (int k = 0; k < 400; k++) {
    std::vector<double> y3(c->outline[3], c->outline[3] + 2 * c->vcount[3]);
    ASSERT_EQ(sa_do_move(c, &g_sa, SA_MAKE_MOVE), 0);
    for (int32_t i = 1; i <= 3; i++) {
      ASSERT_LE(c->max_y[i], 50.0 + 1e-6) << k;
      ASSERT_GE(c->min_y[i], -0.1 - 1e-9) << k;
      ASSERT_EQ(c->saved_outline[i] != nullptr, c->fold_side[i] != -1) << k;
    }
    double inc = g_sa.overlap, full = 0.0;
    sa_compute_cost(c, &full, 0);
    ASSERT_NEAR(inc, g_sa.overlap, 1e-6) << k;
    if (k % 2) {
      sa_do_move(c, &g_sa, SA_UNDO_MOVE);
      ASSERT_EQ((size_t)c->vcount[3] * 2, y3.size()) << k;
      for (size_t v = 0; v < y3.size(); v++) ASSERT_NEAR(c->outline[3][v], y3[v], 1e-9) << k;
    }
  }
  sa_restore_fold_width();
  EXPECT_EQ(g_surface_width, 100.0);
  layer_type = 0;
}

// A vertical move that would end across the fold either carries the piece wholly over it or
// stops it at the fold.
TEST_F(Anneal, VerticalMovesStopAtOrCrossTheFold) {
  layer_type = 2;
  g_surface_width = 50.0;
  make({rect(0, 0, 10, 10)});
  ASSERT_EQ(sa_init_run(), 0);
  AnnealConfRec *c = &g_sa_conf;
  struct Case {
    double y;
    int32_t dir;
    double l, want_s, want_l;
  } cases[] = {
      {10, 2, 100, 40, 100},  // up, room to go over: at least 40
      {10, 2, 35, 0, 30},     // up, not enough: stop at the fold
      {10, 2, 20, 0, 20},     // does not reach the fold
      {60, 1, 100, 20, 100},  // down from above: at least 20
      {60, 1, 15, 0, 10},     // stop at the fold
  };
  for (const Case &t : cases) {
    c->pos_x[1] = 0;
    c->pos_y[1] = t.y;
    ASSERT_EQ(sa_load_outlines(1, 1), 0);
    if (c->fold_side[1] != -1) {  // on layer type 2 the box is that of the whole outline
      c->min_y[1] = c->smin_y[1];
      c->max_y[1] = c->smax_y[1];
    }
    double sv = 0.0, lv = t.l;
    sa_limit_move_at_fold(c, 1, t.dir, &sv, &lv);
    EXPECT_NEAR(sv, t.want_s, 1e-9) << t.y << " " << t.dir << " " << t.l;
    EXPECT_NEAR(lv, t.want_l, 1e-9) << t.y << " " << t.dir << " " << t.l;
  }
  layer_type = 0;
}

// A surface-position constraint of mode 1 fixes the vertical move: the piece lands with its
// centre, upper or lower extreme on the middle line (the fold on folded fabric), from above or
// below; a translation keeps that displacement whatever direction it drew, and no exchange
// moves such a piece.
TEST_F(Anneal, SurfacePositionFixesTheVerticalMove) {
  g_surface_width = 60.0;
  make({rect(0, 0, 10, 8), rect(0, 0, 10, 8)});
  struct Case {
    int32_t layer, kind;
    double y, want;  // reference point's y, the displacement
  } cases[] = {
      {0, 0, 5, 21},    // centre 9 to the middle 30
      {0, 3, 5, 17},    // upper extreme 13 to 30
      {0, 4, 40, -10},  // lower extreme 40 down to 30
      {1, 3, 5, 17},    // folded: the fold at the half width, 30
      {1, 4, 2, 28},
  };
  for (const Case &t : cases) {
    layer_type = t.layer;
    stencil_table[1].surface_pos_mode = 1;
    stencil_table[1].surface_pos_kind = t.kind;
    ASSERT_EQ(sa_init_run(), 0);
    AnnealConfRec *c = &g_sa_conf;
    c->pos_x[1] = 0;
    c->pos_y[1] = t.y;
    ASSERT_EQ(sa_load_outlines(1, 1), 0);
    for (int32_t dir : {1, 2}) {
      double sv = 0.0, lv = 100.0;
      EXPECT_EQ(sa_limit_move_at_fold(c, 1, dir, &sv, &lv), 1);
      EXPECT_NEAR(sv, t.want, 1e-9) << t.layer << " " << t.kind << " " << dir;
      EXPECT_NEAR(lv, t.want, 1e-9) << t.layer << " " << t.kind << " " << dir;
    }
    sa_restore_fold_width();
    layer_type = 0;
  }
  // Drawn moves of the constrained piece: translations land it, exchanges never take it.
  stencil_table[1].surface_pos_kind = 0;
  ASSERT_EQ(sa_init_run(), 0);
  AnnealConfRec *c = &g_sa_conf;
  c->pos_x[1] = 100;
  c->pos_y[1] = 5;
  c->pos_x[2] = 300;
  c->pos_y[2] = 40;
  ASSERT_EQ(sa_load_outlines(1, 2), 0);
  sa_set_box(0.0, 0.0, 1000.0, 60.0);
  int32_t translations = 0;
  for (int k = 0; k < 3000; k++) {
    MoveRec moves[4];
    int32_t count = 0, kind = 0, cls = 0;
    ASSERT_EQ(sa_generate_move(c, moves, &count, &kind, &cls), 0);
    if (g_sa_kinds[kind].kind == SA_MOVE_EXCHANGE) {
      ADD_FAILURE() << "an exchange drawn with a constrained piece";
      break;
    }
    if (g_sa_kinds[kind].kind == SA_MOVE_TRANSLATION && moves[0].instance == 1) {
      translations++;
      EXPECT_NEAR(moves[0].dy, 21.0, 1e-9);
    }
  }
  EXPECT_GT(translations, 100);
  stencil_table[1].surface_pos_mode = 0;
}

// A double-layer upper piece carries its lower piece as its mirror image at the fold.
TEST_F(Anneal, LowerPieceFollowsItsUpperPiece) {
  layer_type = 1;
  g_surface_width = 100.0;
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
  stencil_table[1].dl_role = 1;
  stencil_table[1].dl_partner = 2;
  stencil_table[2].dl_role = 2;
  ASSERT_EQ(sa_init_run(), 0);
  AnnealConfRec *c = &g_sa_conf;
  EXPECT_EQ(c->flags[2], SA_FLAG_LOWER_PIECE);
  c->pos_x[1] = 20;
  c->pos_y[1] = 5;
  ASSERT_EQ(sa_load_outlines(1, 1), 0);
  g_sa.stage = 3;
  sa_move_probabilities(c, nullptr, nullptr, 0.0, SA_PROB_SETUP);
  sa_set_box(0, 0, 200, 50);
  sa_compute_cost(c, &g_sa.cost, 0);
  for (int k = 0; k < 50; k++) {
    ASSERT_EQ(sa_do_move(c, &g_sa, SA_MAKE_MOVE), 0);
    EXPECT_EQ(c->pos_x[2], c->pos_x[1]);
    EXPECT_NEAR(c->pos_y[2], 100.0 - c->pos_y[1], 1e-9);
    EXPECT_EQ(c->min_x[2], c->min_x[1]);
    EXPECT_NEAR(c->min_y[2], 100.0 - c->max_y[1], 1e-9);
    EXPECT_NEAR(c->max_y[2], 100.0 - c->min_y[1], 1e-9);
  }
  sa_restore_fold_width();
  layer_type = 0;
}

// Seeded hand-made legal markers: pieces in grid cells with gaps, turned by quarter turns and
// flipped. After compaction the layout passes the legality test and Clipper, and is never
// longer than it was.
TEST_F(Anneal, CompactionNeverIllegalNeverLonger) {
  std::mt19937 rng(64);
  int improved = 0;
  for (int trial = 0; trial < 6 && !HasFailure(); trial++) {
    std::vector<std::vector<double>> o;
    for (int k = 0; k < 6; k++) {
      double w = 5 + rng() % 20, h = 5 + rng() % 20;
      if (k % 2) o.push_back(rect(0, 0, w, h));
      else o.push_back({0, 0, 0, h, w / 2, h, w / 2, h / 2, w, h / 2, w, 0});  // an L, clockwise
    }
    improved += compact_grid(rng, o, 30.0, trial);
  }
  EXPECT_GE(improved, 4);  // gaps of several units are closed on most markers
}

// The same on pieces of the strip-packing instances.
TEST_F(Anneal, CompactionOfStripPackingPiecesNeverIllegalNeverLonger) {
  std::vector<std::vector<double>> all = polyfix::load_strip_packing_outlines();
  if (all.empty()) GTEST_SKIP() << "no strip-packing instances";
  std::mt19937 rng(6464);
  for (int trial = 0; trial < 4 && !HasFailure(); trial++) {
    double cell = 0.0;
    std::vector<std::vector<double>> o = draw_pieces(rng, all, &cell);
    compact_grid(rng, o, cell, trial);
  }
}

// Strip shrinking on the same markers of strip-packing pieces: each layout it takes passed
// the legality test, and the result is legal by Clipper too and never longer.
TEST_F(Anneal, StripShrinkingOfStripPackingPiecesNeverIllegalNeverLonger) {
  std::vector<std::vector<double>> all = polyfix::load_strip_packing_outlines();
  if (all.empty()) GTEST_SKIP() << "no strip-packing instances";
  std::mt19937 rng(6464);
  int improved = 0;
  for (int trial = 0; trial < 3 && !HasFailure(); trial++) {
    double cell = 0.0;
    std::vector<std::vector<double>> o = draw_pieces(rng, all, &cell);
    improved += compact_grid(rng, o, cell, trial, true);
  }
  EXPECT_GE(improved, 2);  // loose grids get shorter
}

// A marker laid bottom-left that no single move shortens: P and Q (4 x 6) and S (8 x 4) on a
// strip 10 high, P at the left, S beside it at the bottom and Q on S, 12 long, where P and Q
// side by side with S on top need only 8. S cannot move left or up without overlap, and the
// passes at temperature 0 give the marker back as it was; strip shrinking presses the strip
// shorter, lets S overlap and moves the pieces apart again, and ends shorter and legal.
TEST_F(Anneal, StripShrinkingLoosensAMarkerThePassesCannot) {
  g_surface_width = 10.0;
  g_surface_box = SurfaceBox{0.0, 0.0, 1000.0, 10.0, 10000.0};
  make({rect(0, 0, 4, 6), rect(0, 0, 4, 6), rect(0, 0, 8, 4)});
  auto lay = [&] {
    put(1, 0, 0);
    put(2, 4, 4);
    put(3, 4, 0);
  };
  lay();
  ASSERT_EQ(hg_teste_plaz_auf_legalitaet(&plaz, nullptr), 0);
  std::vector<double> pos(plaz.position, plaz.position + 2 * (plaz.count + 1));
  timers_set_clocks(ticking_clock, nullptr);
  double l1 = 12.0, l2 = 12.0;
  int32_t changed = -1;
  ASSERT_EQ(sa_compaction_in_time(&plaz, &l1, &l2, 400.0 / 60000.0, nullptr, &changed), 0);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(l1, 12.0);
  EXPECT_EQ(memcmp(pos.data(), plaz.position, pos.size() * sizeof(double)), 0);

  rand_seed(4711);
  ASSERT_EQ(sa_shrink_in_time(&plaz, &l1, &l2, 500.0 / 60000.0, &changed), 0);
  EXPECT_EQ(changed, 1);
  EXPECT_LT(l1, 11.0);
  EXPECT_EQ(l1, l2);
  EXPECT_EQ(hg_teste_plaz_auf_legalitaet(&plaz, nullptr), 0);
  EXPECT_LT(worst_overlap(), 1e-9);
  EXPECT_LE(length(), l1 + 1e-9);
}

// The relocation of the overlap removal puts a piece where it overlaps nothing, also where that
// is a hole of exactly its size (a single place of its reference point, which places drawn at
// random never hit), and where no such place exists, where it overlaps least. On a strip 20
// high: squares of 10, one missing from the top row, the last one lying on its neighbour at
// the end; a 20 x 10 bar on two columns of squares with a hole 10 wide and 20 high between
// them, which it fits only turned upright; and squares whose hole is half filled by a 10 x 5
// piece, where the last square is best half over the rest of the hole; of two holes the
// square takes the nearer one (10 away, not the other 20 away), and along a marker of 80
// squares the one hole far from the piece. The places come from
// the pair hodographs of the stencils' outlines, or, for stencils without an arc-free
// outline, from the rectangles where the boxes overlap; either way the piece ends where it
// should, at an allowed angle, and the kept cost equals a full recomputation.
TEST_F(Anneal, RelocationFindsAHoleOfThePiecesSize) {
  using Shapes = std::vector<std::vector<double>>;
  const Shapes squares{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {0, 10}, {20, 10}, {30, 10}};
  struct Case {
    const char *name;
    Shapes at;          // lower left corners, the relocated piece last
    double last_w, last_h, filler_h;  // the last piece's size; a piece of 10 x filler_h at (10, 10)
    bool hodographs;
    double right;       // the box's right end
    double box[4];      // where the last piece ends
    double overlap;     // the overlap left
  };
  Shapes hole = squares, bar = {{0, 0}, {0, 10}, {20, 0}, {20, 10}, {30, 0}, {30, 10}, {20, 5}},
         half = squares,
         two = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {0, 10}, {20, 10}, {30, 10}, {30, 10}};
  hole.push_back({30, 10});
  half.push_back({10, 10});
  half.push_back({30, 10});
  // A long marker: two rows of 40 squares with one missing from the top row at 250, the last
  // square lying on the first: every place between lies in some neighbour's hodograph, and
  // the hole is found among the rings of the places near it.
  Shapes far;
  for (int32_t col = 0; col < 40; col++) far.push_back({10.0 * col, 0});
  for (int32_t col = 0; col < 40; col++)
    if (col != 25) far.push_back({10.0 * col, 10});
  far.push_back({0, 10});
  const Case cases[] = {
      {"square, pair hodographs", hole, 10, 10, 0, true, 40, {10, 20, 10, 20}, 0.0},
      {"square, boxes", hole, 10, 10, 0, false, 40, {10, 20, 10, 20}, 0.0},
      {"bar turned, pair hodographs", bar, 20, 10, 0, true, 40, {10, 20, 0, 20}, 0.0},
      {"bar turned, boxes", bar, 20, 10, 0, false, 40, {10, 20, 0, 20}, 0.0},
      {"no free place", half, 10, 10, 5, true, 40, {10, 20, 10, 20}, 50.0},
      {"nearer of two holes", two, 10, 10, 0, true, 50, {40, 50, 10, 20}, 0.0},
      {"hole far along a long marker", far, 10, 10, 0, true, 400, {250, 260, 10, 20}, 0.0},
  };
  for (const Case &k : cases) {
    fresh_strip(20.0);
    const int32_t n = (int32_t)k.at.size();
    Shapes o(n, rect(0, 0, 10, 10));
    o.back() = rect(0, 0, k.last_w, k.last_h);
    if (k.filler_h > 0) o[n - 2] = rect(0, 0, 10, k.filler_h);
    make(o);
    for (int32_t s = 1; k.hodographs && s <= n; s++) {
      StencilRec *st = &stencil_table[s];
      ASSERT_EQ(stencil_new_outlines(st, STENCIL_KIND_KBF, STENCIL_SLOT_OUTER, 1), 0);
      plazfix::fill_outline(st->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0], o[s - 1]);
    }
    for (int32_t s = 1; s <= n; s++)
      intervals_set_single(&stencil_table[s], 0.0, M_PI / 2, M_PI / 2);
    ASSERT_EQ(sa_init_run(), 0) << k.name;
    AnnealConfRec *c = &g_sa_conf;
    for (int32_t i = 1; i <= n; i++) {
      c->pos_x[i] = k.at[i - 1][0];
      c->pos_y[i] = k.at[i - 1][1];
      ASSERT_EQ(sa_load_outlines(i, i), 0);
    }
    sa_set_box(0.0, 0.0, k.right, 20.0);
    sa_compute_cost(c, &g_sa.cost, 0);
    const double before = g_sa.overlap, charged_before = pair_charges(n);
    ASSERT_GT(before, k.overlap + 10.0) << k.name;
    double delta = 0.0;
    ASSERT_EQ(sa_relocate_instance(n, &delta), 0) << k.name;
    EXPECT_NEAR(c->min_x[n], k.box[0], 1e-9) << k.name;
    EXPECT_NEAR(c->max_x[n], k.box[1], 1e-9) << k.name;
    EXPECT_NEAR(c->min_y[n], k.box[2], 1e-9) << k.name;
    EXPECT_NEAR(c->max_y[n], k.box[3], 1e-9) << k.name;
    double a = fmod(c->angle[n] + 4 * M_PI, M_PI / 2);
    EXPECT_LT(std::min(a, M_PI / 2 - a), 1e-9) << k.name;
    EXPECT_NEAR(g_sa.overlap, k.overlap, 1e-9) << k.name;
    // the change counts the pairs ended and begun, not only the area
    EXPECT_NEAR(delta, k.overlap + pair_charges(n) - before - charged_before, 1e-9) << k.name;
    double kept = g_sa.cost, full = 0.0;
    sa_compute_cost(c, &full, 0);
    EXPECT_NEAR(g_sa.overlap, k.overlap, 1e-9) << k.name;
    EXPECT_NEAR(kept, full, 1e-9) << k.name;
    // a piece with nowhere lower to go stays
    EXPECT_EQ(sa_relocate_instance(1, &delta), 1) << k.name;
    EXPECT_EQ(delta, 0.0) << k.name;
  }
}

// What the compaction with strip shrinking gives back when it takes nothing: a marker that
// cannot get shorter (four squares filling their strip) comes back bit for bit with its
// lengths, also when the host stops the run at the first poll (in the passes before the
// shrinking, which then does not start: no second poll) and on folded fabric (where the
// passes have all the time).
TEST_F(Anneal, StripShrinkingThatTakesNothingChangesNothing) {
  struct Case {
    const char *name;
    bool stop, folded;
  } cases[] = {
      {"tight", false, false},
      {"stopped", true, false},
      {"folded", false, true},
  };
  for (const Case &c : cases) {
    fresh_strip(20.0);
    layer_type = c.folded ? 1 : 0;
    make(std::vector<std::vector<double>>(4, rect(0, 0, 10, 10)));
    for (int32_t e = 1; e <= 4; e++) put(e, 10.0 * ((e - 1) / 2), 10.0 * ((e - 1) % 2));
    const double l0 = length();
    std::vector<double> pos(plaz.position, plaz.position + 2 * (plaz.count + 1));
    std::vector<double> ang(plaz.angle, plaz.angle + plaz.count + 1);
    manual_interrupt_callback = c.stop ? stop_at_first_poll : nullptr;
    g_polls = 0;
    timers_set_clocks(ticking_clock, nullptr);
    double l1 = l0, l2 = l0;
    int32_t changed = -1;
    ASSERT_EQ(sa_shrink_in_time(&plaz, &l1, &l2, 400.0 / 60000.0, &changed), 0) << c.name;
    timers_set_clocks(nullptr, nullptr);
    manual_interrupt_callback = nullptr;
    EXPECT_EQ(changed, 0) << c.name;
    EXPECT_EQ(g_polls, c.stop ? 1 : 0) << c.name;
    EXPECT_EQ(l1, l0) << c.name;
    EXPECT_EQ(l2, l0) << c.name;
    EXPECT_EQ(memcmp(pos.data(), plaz.position, pos.size() * sizeof(double)), 0) << c.name;
    EXPECT_EQ(memcmp(ang.data(), plaz.angle, ang.size() * sizeof(double)), 0) << c.name;
  }
  layer_type = 0;
}

// With a minimum distance the pieces anneal with frames widened by half of it: the compaction
// closes the gaps down to the distance and no further, and the result is legal.
TEST_F(Anneal, MinimumDistanceKeptThroughFrames) {
  g_surface_width = 40.0;
  g_surface_box = SurfaceBox{0.0, 0.0, 1000.0, 40.0, 10000.0};
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
  for (int32_t s = 1; s <= 3; s++) {
    StencilRec *st = &stencil_table[s];
    ASSERT_EQ(stencil_new_outlines(st, STENCIL_KIND_KBF, STENCIL_SLOT_OUTER, 1), 0);
    plazfix::fill_outline(st->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0], rect(0, 0, 10, 10));
  }
  run_geometry[RUN_DISTANCE_X] = 4.0;
  run_geometry[RUN_DISTANCE_Y] = 1e20;
  set_run_distance();
  put(1, 0, 0);
  put(2, 60, 20);
  put(3, 120, 5);
  ASSERT_EQ(hg_teste_plaz_auf_legalitaet(&plaz, nullptr), 0);
  double l1 = 130.0, l2 = 130.0;
  ASSERT_EQ(sa_compaction_main(&plaz, &l1, &l2, 10, 0), 0);
  EXPECT_LT(l1, 100.0);  // the long gaps close
  EXPECT_EQ(l1, l2);
  EXPECT_EQ(hg_teste_plaz_auf_legalitaet(&plaz, nullptr), 0);
  // Unturned squares: their distance is the gap between their boxes.
  for (int32_t a = 1; a <= 3; a++)
    for (int32_t b = a + 1; b <= 3; b++) {
      double ax = plaz.position[2 * a], ay = plaz.position[2 * a + 1];
      double bx = plaz.position[2 * b], by = plaz.position[2 * b + 1];
      double gx = std::max(0.0, std::max(bx - (ax + 10), ax - (bx + 10)));
      double gy = std::max(0.0, std::max(by - (ay + 10), ay - (by + 10)));
      EXPECT_GE(hypot(gx, gy), 0.99 * 4.0) << a << " " << b;
    }
  EXPECT_NE(stencil_table[1].outline_counts[STENCIL_KIND_FRAME_KBF][STENCIL_SLOT_OUTER], 0);
  EXPECT_EQ(run_geometry[RUN_STENCIL_SPACING], 0.0);  // the run's own spacing is kept
}

TEST_F(Anneal, IllegalResultComesBackByteIdentical) {
  // Minimum distance 50 with gaps of exactly 50 on a strip as high as the pieces: any
  // shortening breaks the distance, which the annealing does not see (these stencils have no
  // working outline to build a frame from) but the legality test does.
  g_surface_width = 10.0;
  g_surface_box = SurfaceBox{0.0, 0.0, 1000.0, 10.0, 10000.0};
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10), rect(0, 0, 10, 10)}, false);
  run_geometry[RUN_DISTANCE_X] = 50.0;
  run_geometry[RUN_DISTANCE_Y] = 1e20;
  set_run_distance();
  put(1, 0, 0);
  put(2, 60, 0);
  put(3, 120, 0);
  ASSERT_EQ(hg_teste_plaz_auf_legalitaet(&plaz, nullptr), 0);
  std::vector<double> pos(plaz.position, plaz.position + 2 * (plaz.count + 1));
  std::vector<double> ang(plaz.angle, plaz.angle + plaz.count + 1);
  std::vector<int32_t> placed(plaz.placed, plaz.placed + plaz.count + 1);
  double l1 = 130.0, l2 = 130.0;
  ASSERT_EQ(sa_compaction_main(&plaz, &l1, &l2, 10, 0), 0);
  EXPECT_LT(g_sa.length, 130.0);  // the annealing did shorten it
  EXPECT_EQ(l1, 130.0);
  EXPECT_EQ(l2, 130.0);
  EXPECT_EQ(memcmp(pos.data(), plaz.position, pos.size() * sizeof(double)), 0);
  EXPECT_EQ(memcmp(ang.data(), plaz.angle, ang.size() * sizeof(double)), 0);
  EXPECT_EQ(memcmp(placed.data(), plaz.placed, placed.size() * sizeof(int32_t)), 0);
}

TEST_F(Anneal, InterruptAtFirstPollChangesNothing) {
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
  put(1, 0, 0);
  put(2, 40, 30);
  std::vector<double> pos(plaz.position, plaz.position + 2 * (plaz.count + 1));
  manual_interrupt_callback = stop_at_first_poll;
  g_polls = 0;
  double l1 = 50.0, l2 = 50.0;
  ASSERT_EQ(sa_compaction_main(&plaz, &l1, &l2, 10, 0), 0);
  EXPECT_EQ(g_polls, 1);
  EXPECT_EQ(g_poll_step, 1050);
  EXPECT_EQ(l1, 50.0);
  EXPECT_EQ(l2, 50.0);
  EXPECT_EQ(memcmp(pos.data(), plaz.position, pos.size() * sizeof(double)), 0);
}

// Pieces that only touch have no overlap, though their intersection leaves a rounding sliver;
// a real overlap counts however small the legality test would find it.
TEST_F(Anneal, TouchingPiecesHaveNoOverlap) {
  struct Case {
    double bx;      // left edge of the second square; the first is [0, 10] x [0, 10]
    double turn;    // the second square turned by this about its lower left corner
    double want;    // expected overlap (negative: only "more than 1e-7")
  } cases[] = {
      {10.0, 0.0, 0.0},         // edge to edge
      {10.0 - 1e-9, 0.0, 0.0},  // a sliver of 1e-8
      {10.0 - 1e-6, 0.0, 1e-5}, // a thin overlap, above the legality test's limit
      {5.0, 0.0, 50.0},
      {10.0, 1e-3, -1.0},       // turned into the first along its edge: a thin wedge
  };
  for (const Case &c : cases) {
    std::vector<double> a = rect(0, 0, 10, 10);
    std::vector<double> b = rect(c.bx, 0, c.bx + 10, 10);
    for (size_t i = 0; i < b.size(); i += 2) {
      double x = b[i] - c.bx, y = b[i + 1];
      b[i] = c.bx + x * cos(c.turn) - y * sin(c.turn);
      b[i + 1] = x * sin(c.turn) + y * cos(c.turn);
    }
    double boxA[4] = {0, 10, 0, 10}, boxB[4] = {1e99, -1e99, 1e99, -1e99};
    for (size_t i = 0; i < b.size(); i += 2) {
      boxB[0] = std::min(boxB[0], b[i]); boxB[1] = std::max(boxB[1], b[i]);
      boxB[2] = std::min(boxB[2], b[i + 1]); boxB[3] = std::max(boxB[3], b[i + 1]);
    }
    double got = sa_overlap_area(a.data(), 100.0, 4, boxA, b.data(), 100.0, 4, boxB);
    if (c.want < 0.0)
      EXPECT_GT(got, 1e-7) << c.bx << " " << c.turn;
    else if (c.want == 0.0)
      EXPECT_EQ(got, 0.0) << c.bx << " " << c.turn;
    else
      EXPECT_NEAR(got, c.want, 1e-6 * std::max(1.0, c.want)) << c.bx << " " << c.turn;
  }
}

// Within a share of time the compaction runs pass after pass, each going on from the layout
// the one before left; an interrupted pass changes nothing, and what the passes before it made
// stays: legal by the legality test and by Clipper, and never longer.
TEST_F(Anneal, PassesGoOnFromTheLastAndAnInterruptKeepsTheirWork) {
  lay_six_loose_rectangles();
  ASSERT_EQ(hg_teste_plaz_auf_legalitaet(&plaz, nullptr), 0);
  double l0 = length();
  timers_set_clocks(ticking_clock, nullptr);

  // Time runs out: several passes, the last one ended by the share.
  double l1 = l0, l2 = l0;
  int32_t passes = 0, changed = 0;
  ASSERT_EQ(sa_compaction_in_time(&plaz, &l1, &l2, 2000.0 / 60000.0, &passes, &changed), 0);
  EXPECT_EQ(changed, 1);
  EXPECT_GE(passes, 3);
  EXPECT_LT(l1, l0 - 10.0);
  EXPECT_EQ(hg_teste_plaz_auf_legalitaet(&plaz, nullptr), 0);
  EXPECT_LT(worst_overlap(), 1e-6);
  EXPECT_LE(length(), l1 + 1e-9);
  EXPECT_EQ(g_sa_compaction_minutes, 1.0);  // the share is given back

  // From the same start, stopped in the third pass (a pass polls about 80 times).
  for (int32_t e = 1; e <= 6; e++) put(e, 30.0 * (e - 1), (e % 2) * 20.0);
  rand_seed(4711);
  g_polls = 0;
  g_polls_until_stop = 200;
  g_watched = &plaz;
  manual_interrupt_callback = stop_at_given_poll;
  l1 = l2 = l0;
  ASSERT_EQ(sa_compaction_in_time(&plaz, &l1, &l2, 1.0, &passes, nullptr), 0);
  EXPECT_EQ(passes, 3);
  ASSERT_EQ(g_positions_at_stop.size(), (size_t)(2 * (plaz.count + 1)));
  EXPECT_EQ(memcmp(g_positions_at_stop.data(), plaz.position,
                   g_positions_at_stop.size() * sizeof(double)), 0);
  EXPECT_LT(l1, l0 - 10.0);
  EXPECT_EQ(hg_teste_plaz_auf_legalitaet(&plaz, nullptr), 0);
  EXPECT_LT(worst_overlap(), 1e-6);
  EXPECT_LE(length(), l1 + 1e-9);
}

// Eight squares stacked at the right end of the strip: the marker gets shorter only when every
// one of them has moved left, more than a short pass does. A pass that moved some of them
// leaves the length as it was, but measured from outlines placed afresh it may come out a few
// units in the last place above the length the placement stores (given here a hair below the
// outlines' length); such a layout is still handed to the next pass, so the passes add up and
// the marker ends shorter. A marker that cannot get shorter comes back exactly as it was.
TEST_F(Anneal, PassesCarryALayoutOfTheSameLengthUpToRounding) {
  std::vector<std::vector<double>> o(8, rect(0, 0, 10, 10));
  g_surface_width = 80.0;
  g_surface_box = SurfaceBox{0.0, 0.0, 1000.0, 80.0, 80000.0};
  make(o);
  for (int32_t e = 1; e <= 8; e++) put(e, 100.0, 10.0 * (e - 1));
  ASSERT_EQ(hg_teste_plaz_auf_legalitaet(&plaz, nullptr), 0);
  timers_set_clocks(ticking_clock, nullptr);
  double l1 = 110.0 - 1e-12, l2 = l1;
  int32_t passes = 0, changed = 0;
  // Every clock reading is a millisecond: a pass ends by its time limit after a level or two.
  ASSERT_EQ(sa_compaction_in_time(&plaz, &l1, &l2, 400.0 / 60000.0, &passes, &changed), 0);
  EXPECT_GE(passes, 5);
  EXPECT_EQ(changed, 1);
  EXPECT_LT(l1, 109.0);
  EXPECT_EQ(l1, l2);
  EXPECT_EQ(hg_teste_plaz_auf_legalitaet(&plaz, nullptr), 0);
  EXPECT_LT(worst_overlap(), 1e-6);
  EXPECT_LE(length(), l1 + 1e-9);

  // Six squares in a column of room for eight, against the left edge: they can move up and
  // down but never get shorter. The second pass starts from where the first left them; in
  // the end the marker and its lengths come back exactly as given.
  plaz_free(&plaz);
  free_all_stencils();
  g_surface_box = SurfaceBox{0.0, 0.0, 10.0, 80.0, 80000.0};
  make(std::vector<std::vector<double>>(6, rect(0, 0, 10, 10)));
  for (int32_t e = 1; e <= 6; e++) put(e, 0.0, 10.0 * (e - 1));
  std::vector<double> pos(plaz.position, plaz.position + 2 * (plaz.count + 1));
  g_watched = &plaz;
  g_polls = 0;
  manual_interrupt_callback = stop_at_second_pass;
  l1 = l2 = 10.0 - 1e-12;
  ASSERT_EQ(sa_compaction_in_time(&plaz, &l1, &l2, 1.0, &passes, &changed), 0);
  EXPECT_EQ(passes, 2);
  ASSERT_EQ(g_positions_at_stop.size(), pos.size());
  EXPECT_NE(memcmp(pos.data(), g_positions_at_stop.data(), pos.size() * sizeof(double)), 0);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(l1, 10.0 - 1e-12);
  EXPECT_EQ(l2, 10.0 - 1e-12);
  EXPECT_EQ(memcmp(pos.data(), plaz.position, pos.size() * sizeof(double)), 0);
}

// A stored marker anneals from stage II, the overlap elimination at T = 217.147...: stopped at
// the first poll it is still there and leaves the marker as it was; run to its end it comes
// back legal by the legality test and by Clipper, and never longer.
TEST_F(Anneal, StoredMarkerAnnealsFromStageTwo) {
  lay_six_loose_rectangles();
  ASSERT_EQ(hg_teste_plaz_auf_legalitaet(&plaz, nullptr), 0);
  double l0 = length();
  std::vector<double> pos(plaz.position, plaz.position + 2 * (plaz.count + 1));
  manual_interrupt_callback = stop_at_first_poll;
  g_polls = 0;
  double l1 = l0, l2 = l0;
  ASSERT_EQ(sa_anneal_stored_marker(&plaz, &l1, &l2, 1.0), 0);
  EXPECT_EQ(g_polls, 1);
  EXPECT_EQ(g_sa.stage, 2);
  EXPECT_GT(g_sa.temperature, 50.0);
  EXPECT_LE(g_sa.temperature, 1000.0 / log(100.0) + 1e-9);
  EXPECT_EQ(l1, l0);
  EXPECT_EQ(memcmp(pos.data(), plaz.position, pos.size() * sizeof(double)), 0);

  manual_interrupt_callback = nullptr;
  ASSERT_EQ(sa_anneal_stored_marker(&plaz, &l1, &l2, 1.0), 0);
  EXPECT_EQ(g_sa.stage, 5);
  EXPECT_LE(l1, l0);
  EXPECT_EQ(hg_teste_plaz_auf_legalitaet(&plaz, nullptr), 0);
  EXPECT_LT(worst_overlap(), 1e-6);
  EXPECT_LE(length(), l1 + 1e-9);
}

}  // namespace

namespace {

// A marker whose stored lengths lie above its outlines' own extent (the placement measures
// them on approximated outlines): a compaction that cannot get the outlines any shorter must
// hand back the marker as it was, not a layout that is shorter than the stored lengths but
// longer than the outlines were. Six squares in a column against the left edge cannot get
// shorter; a single compaction and passes in time are both asked.
class AnnealStoredAboveExtent : public Anneal {};

TEST_F(AnnealStoredAboveExtent, CompactionNeverHandsBackALongerLayout) {
  g_surface_box = SurfaceBox{0.0, 0.0, 10.0, 80.0, 80000.0};
  g_surface_width = 80.0;
  make(std::vector<std::vector<double>>(6, rect(0, 0, 10, 10)));
  for (int32_t e = 1; e <= 6; e++) put(e, 0.0, 12.0 * (e - 1));
  ASSERT_EQ(hg_teste_plaz_auf_legalitaet(&plaz, nullptr), 0);
  const double extent = length();
  std::vector<double> pos(plaz.position, plaz.position + 2 * (plaz.count + 1));
  for (int32_t in_time = 0; in_time < 2; in_time++) {
    rand_seed(4711);
    double l1 = extent + 0.5, l2 = extent + 0.5;
    int32_t changed = -1;
    if (in_time) {
      timers_set_clocks(ticking_clock, nullptr);
      ASSERT_EQ(sa_compaction_in_time(&plaz, &l1, &l2, 400.0 / 60000.0, nullptr, &changed), 0);
      timers_set_clocks(nullptr, nullptr);
      EXPECT_EQ(changed, 0);
    } else {
      ASSERT_EQ(sa_compaction_main(&plaz, &l1, &l2, 10, 0), 0);
    }
    EXPECT_EQ(l1, extent + 0.5) << in_time;
    EXPECT_EQ(l2, extent + 0.5) << in_time;
    EXPECT_LE(length(), extent) << in_time;
    EXPECT_EQ(memcmp(pos.data(), plaz.position, pos.size() * sizeof(double)), 0) << in_time;
  }
}

// The named pieces of the move generator: one move-kind class, the axes a pattern-matching
// entry binds, and the cost state saved before a move and given back by its undo.
TEST_F(Anneal, MoveHelpersClassAxesAndCostState) {
  int32_t cls = -1;
  EXPECT_EQ(sa_instance_class(1, &cls), 0);
  EXPECT_EQ(cls, 0);

  struct Case {
    int32_t type;
    double direction;
    int32_t x, y;
  } cases[] = {
      {1, 0.0, 1, 0},         {2, M_PI, 1, 0},        {4, M_PI / 2, 0, 1},
      {8, 3 * M_PI / 2, 0, 1}, {1, 0.3, 1, 1},         {16, 0.3, 0, 0},
      {256, 0.0, 0, 0},        {512, M_PI / 2, 0, 0},
  };
  for (const Case &c : cases) {
    StencilRelation r = {};
    r.type = c.type;
    r.direction = c.direction;
    int32_t x = -1, y = -1;
    EXPECT_EQ(pattern_constraint_axes(&r, &x, &y), 0);
    EXPECT_EQ(x, c.x) << c.type << " " << c.direction;
    EXPECT_EQ(y, c.y) << c.type << " " << c.direction;
  }

  // Two overlapping squares: the saved state comes back whole after the pair lists changed.
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
  put(1, 0.0, 0.0);
  put(2, 5.0, 0.0);
  ASSERT_EQ(sa_init_run(), 0);
  AnnealConfRec *c = &g_sa_conf;
  for (int32_t i = 1; i <= 2; i++) {
    c->pos_x[i] = plaz.position[2 * i];
    c->pos_y[i] = plaz.position[2 * i + 1];
    ASSERT_EQ(sa_load_outlines(i, i), 0);
  }
  ASSERT_EQ(sa_compute_cost(c, &g_sa.cost, 0), 0);
  const double cost = g_sa.cost, overlap = g_sa.overlap;
  ASSERT_NEAR(overlap, 50.0, 1e-9);
  ASSERT_EQ(c->pair_count[1], 1);
  MoveRec m = {1, -20.0, 0.0, 0.0};
  EXPECT_EQ(sa_save_cost_state(g_sa.cost, &m, 1), 0);
  sa_update_cost(&g_sa.cost, 1, 1, 0);  // instance 1 taken out of the cost
  EXPECT_EQ(c->pair_count[1], 0);
  EXPECT_EQ(c->pair_count[2], 0);
  double restored = 0.0;
  EXPECT_EQ(sa_restore_cost_state(&restored, &m, 1), 0);
  EXPECT_EQ(restored, cost);
  EXPECT_EQ(g_sa.overlap, overlap);
  ASSERT_EQ(c->pair_count[1], 1);
  ASSERT_EQ(c->pair_count[2], 1);
  EXPECT_EQ(c->pair_partner[1][0], 2);
  EXPECT_EQ(c->pair_partner[2][0], 1);
  EXPECT_NEAR(c->pair_overlap[1][0], 50.0, 1e-9);
}

}  // namespace

namespace {

// The common area of instance i of the annealing moved by (dx, dy) with every other free
// instance, by Clipper.
double clipper_overlap_of(int32_t i, double dx, double dy) {
  const AnnealConfRec *c = &g_sa_conf;
  std::vector<double> p(c->outline[i], c->outline[i] + 2 * c->vcount[i]);
  for (size_t k = 0; k < p.size(); k += 2) {
    p[k] += dx;
    p[k + 1] += dy;
  }
  double sum = 0.0;
  for (int32_t j = 1; j <= c->n; j++) {
    if (j == i || c->flags[j] != 0) continue;
    if (c->max_x[j] <= c->min_x[i] + dx || c->min_x[j] >= c->max_x[i] + dx ||
        c->max_y[j] <= c->min_y[i] + dy || c->min_y[j] >= c->max_y[i] + dy)
      continue;
    ClipperLib::Paths out = clipper_op(ClipperLib::ctIntersection,
                                       {clipper_path(p.data(), (int32_t)p.size() / 2)},
                                       {clipper_path(c->outline[j], c->vcount[j])});
    sum += clipper_paths_area(out);
  }
  return sum;
}

}  // namespace

// A row of 29 touching pieces on a strip as high as they are, with one gap exactly one piece
// wide, and a 30th piece at the far end overlapping its two neighbours by half a piece each: the
// gap is the only place on its line where it overlaps nothing. The exact line move lands it
// there whatever the draw; the sampled one finds the gap only when its draw of pieces beside the
// line happens to take a neighbour of the gap (rectangles, whose boxes meet where they touch),
// and never for parallelograms, whose boxes give no place where they fit. Stacked on a full
// row of the same pieces, the line runs along the edges where the two rows touch, which do not
// count as overlap.
TEST_F(Anneal, ExactLineMoveFindsTheGapTheSampledOneMisses) {
  struct Case {
    const char *name;
    double slant;  // the top edge's shift against the bottom one
    bool stacked;  // the row lies on a full row of the same pieces
    int max_sampled_hits;
  } cases[] = {{"rectangles", 0.0, false, 10},
               {"parallelograms", 1.7, false, 0},
               {"stacked rectangles", 0.0, true, 10},
               {"stacked parallelograms", 1.7, true, 0}};
  const int kSeeds = 16;
  const double w = 4.3;
  for (const Case &k : cases) {
    const double h = 9.9, below = 2.3, y0 = k.stacked ? below + h : 0.0;
    fresh_strip(y0 + h);
    std::vector<double> piece = {0, 0, k.slant, h, k.slant + w, h, w, 0};
    make(std::vector<std::vector<double>>(k.stacked ? 60 : 30, piece));
    const int32_t gap = 7, mover = 30;
    const double length = 30 * w + k.slant;
    auto lay = [&] {
      AnnealConfRec *c = &g_sa_conf;
      for (int32_t i = 1; i < mover; i++) {
        c->pos_x[i] = w * (i - 1 < gap ? i - 1 : i);
        c->pos_y[i] = y0;
      }
      c->pos_x[mover] = w * 28.5;
      c->pos_y[mover] = y0;
      for (int32_t i = mover + 1; i <= c->n; i++) {
        c->pos_x[i] = w * (i - mover - 1);
        c->pos_y[i] = below;
      }
      ASSERT_EQ(sa_load_outlines(1, c->n), 0);
      sa_set_box(0.0, 0.0, length, y0 + h);
      sa_compute_cost(c, &g_sa.cost, 0);
      ASSERT_NEAR(g_sa.overlap, 2 * 0.5 * w * h, 1e-9);
    };
    int hits[2] = {0, 0};
    for (int exact = 0; exact <= 1; exact++) {
      for (int seed = 1; seed <= kSeeds; seed++) {
        ASSERT_EQ(sa_init_run(), 0);
        lay();
        rand_seed((uint32_t)seed);
        double delta = 0.0;
        const double charged = pair_charges(mover);
        ASSERT_GT(charged, 0.0) << k.name;
        ASSERT_EQ(sa_line_move(mover, 1, exact, &delta), 0) << k.name;
        const AnnealConfRec *c = &g_sa_conf;
        if (g_sa.overlap == 0.0) {
          hits[exact]++;
          EXPECT_NEAR(c->pos_x[mover], w * gap, 1e-9) << k.name;
          EXPECT_NEAR(delta, -w * h - charged, 1e-9) << k.name;
        }
        double full = 0.0, kept = g_sa.overlap;
        sa_compute_cost(&g_sa_conf, &full, 0);
        EXPECT_NEAR(kept, g_sa.overlap, 1e-9) << k.name;  // the bookkeeping stayed true
        if (!k.stacked) {
          EXPECT_EQ(sa_line_move(mover, 0, exact, &delta), 1) << k.name;  // no room up or down
        }
      }
    }
    EXPECT_EQ(hits[1], kSeeds) << k.name;
    EXPECT_LE(hits[0], k.max_sampled_hits) << k.name;
  }
}

// Where no place on its line is free, the exact line move takes the piece to where it lies least
// deep in its neighbours' stretches, however far along the line that is: a row of 30 squares of
// 10 on a strip 10 high, with a gap of 5 after the twentieth, and one more square lying half
// over the first two; it ends half over the gap, 190 or 195 further on, overlapping by half as
// much as before.
TEST_F(Anneal, ExactLineMoveFindsTheShallowestPlaceFarAlong) {
  fresh_strip(10.0);
  make(std::vector<std::vector<double>>(31, rect(0, 0, 10, 10)));
  ASSERT_EQ(sa_init_run(), 0);
  AnnealConfRec *c = &g_sa_conf;
  for (int32_t i = 1; i <= 30; i++) {
    c->pos_x[i] = 10.0 * (i - 1) + (i > 20 ? 5.0 : 0.0);
    c->pos_y[i] = 0.0;
  }
  const int32_t mover = 31;
  c->pos_x[mover] = 5.0;
  c->pos_y[mover] = 0.0;
  ASSERT_EQ(sa_load_outlines(1, c->n), 0);
  sa_set_box(0.0, 0.0, 305.0, 10.0);
  sa_compute_cost(c, &g_sa.cost, 0);
  ASSERT_NEAR(g_sa.overlap, 100.0, 1e-9);
  double delta = 0.0;
  ASSERT_EQ(sa_line_move(mover, 1, 1, &delta), 0);
  EXPECT_NEAR(g_sa.overlap, 50.0, 1e-9);
  EXPECT_TRUE(fabs(c->min_x[mover] - 195.0) < 1e-9 || fabs(c->min_x[mover] - 200.0) < 1e-9)
      << c->min_x[mover];
  double full = 0.0, kept = g_sa.overlap;
  sa_compute_cost(c, &full, 0);
  EXPECT_NEAR(kept, g_sa.overlap, 1e-9);
}

// Pieces of a few shapes at quarter turns and flips, laid at random on a strip, some of them
// overlapping: whenever a place along the horizontal or vertical line through a piece lets it
// overlap nothing (found by Clipper on a fine scan of the line), the exact line move leaves it
// overlapping nothing; it never raises the weighted overlap of its pairs, keeps the piece in the
// box, and the kept cost equals a recomputation.
TEST_F(Anneal, ExactLineMoveFreesThePieceWhenItsLineHasRoom) {
  std::mt19937 rng(9090);
  int free_lines = 0;
  for (int trial = 0; trial < 12 && !HasFailure(); trial++) {
    const double L = 30.0;
    lay_random(rng, 9, L, true, false);
    ASSERT_FALSE(HasFatalFailure());
    AnnealConfRec *c = &g_sa_conf;
    for (int32_t i = 1; i <= c->n; i++) {
      for (int32_t horizontal = 0; horizontal <= 1; horizontal++) {
        if (c->pair_count[i] == 0) continue;
        // the oracle: a scan of the line within the box
        double lo = horizontal ? -c->min_x[i] : -c->min_y[i];
        double hi = horizontal ? L - c->max_x[i] : 16.0 - c->max_y[i];
        bool room = false;
        for (int s = 0; s <= 600 && !room; s++) {
          double d = lo + (hi - lo) * s / 600.0;
          room = clipper_overlap_of(i, horizontal ? d : 0.0, horizontal ? 0.0 : d) < 1e-9;
        }
        double before = 0.0;
        for (int32_t q = 0; q < c->pair_count[i]; q++) before += c->pair_overlap[i][q];
        double delta = 0.0;
        ASSERT_EQ(sa_line_move(i, horizontal, 1, &delta), 0);
        EXPECT_LE(delta, 1e-9 * before) << trial << " " << i;
        EXPECT_GE(c->min_x[i], -1e-9);
        EXPECT_LE(c->max_x[i], L + 1e-9);
        EXPECT_GE(c->min_y[i], -1e-9);
        EXPECT_LE(c->max_y[i], 16.0 + 1e-9);
        if (room) {
          free_lines++;
          EXPECT_EQ(c->pair_count[i], 0) << trial << " " << i << " " << horizontal;
          EXPECT_LT(clipper_overlap_of(i, 0.0, 0.0), 1e-6) << trial << " " << i;
        }
        double kept = g_sa.overlap, full = 0.0;
        sa_compute_cost(c, &full, 0);
        ASSERT_NEAR(kept, g_sa.overlap, 1e-6) << trial << " " << i;
      }
    }
  }
  EXPECT_GE(free_lines, 20);  // the layouts give the property something to hold on
}

// The overlap removal on random crowded layouts, with every kind of move it draws (line
// moves along x and y, pushes, shifts, turns and exchanges, under pair weights that rise):
// the overlap it keeps equals a recomputation, every piece stays in the box, and a removal
// that reports the overlap gone leaves no two pieces overlapping by Clipper.
TEST_F(Anneal, OverlapRemovalKeepsItsCostAndEndsFree) {
  std::mt19937 rng(4242);
  int freed = 0;
  for (int trial = 0; trial < 8 && !HasFailure(); trial++) {
    // twelve pieces of about 20 square units on 16 x 24: crowded, with room for all of them
    const double L = 24.0;
    lay_random(rng, 12, L, false, true);
    ASSERT_FALSE(HasFatalFailure());
    AnnealConfRec *c = &g_sa_conf;
    g_sa.prev_cost = g_sa.cost;
    g_sa.prev_overlap = g_sa.overlap;
    ASSERT_GT(g_sa.overlap, 1.0) << trial;
    int32_t rc = sa_remove_overlaps(3000, INT64_MAX);
    ASSERT_TRUE(rc == 0 || rc == 1) << trial;
    double kept = g_sa.overlap, full = 0.0;
    sa_compute_cost(c, &full, 0);
    EXPECT_NEAR(kept, g_sa.overlap, 1e-6) << trial;
    for (int32_t i = 1; i <= c->n; i++) {
      EXPECT_GE(c->min_x[i], -1e-9) << trial << " " << i;
      EXPECT_LE(c->max_x[i], L + 1e-9) << trial << " " << i;
      EXPECT_GE(c->min_y[i], -1e-9) << trial << " " << i;
      EXPECT_LE(c->max_y[i], 16.0 + 1e-9) << trial << " " << i;
      if (rc == 0) {
        EXPECT_LT(clipper_overlap_of(i, 0.0, 0.0), 1e-6) << trial << " " << i;
      }
    }
    freed += rc == 0;
  }
  EXPECT_GE(freed, 4);  // most layouts come free: the checks of a free layout have work
}

// The overlap removal's pair weights: every pair weighs 1 after a reset; a raise doubles the
// weight of each listed pair (the ordered pairs of both lists), up to the most a weight may
// come to, and leaves the others at 1. 3,000 pieces in a ring of overlaps list 6,000 ordered
// pairs, more than the table first holds, so the weights must survive its growth.
TEST(AnnealPairWeights, RaisesOnlyListedPairsAndResets) {
  const int32_t n = 3000;
  std::vector<int32_t> counts(n + 1, 0), partners(2 * (size_t)(n + 1), 0);
  std::vector<int32_t *> lists(n + 1, nullptr);
  for (int32_t i = 1; i <= n; i++) {
    partners[2 * i] = i == 1 ? n : i - 1;
    partners[2 * i + 1] = i == n ? 1 : i + 1;
    lists[i] = &partners[2 * i];
    counts[i] = 2;
  }
  AnnealConfRec c{};
  c.n = n;
  c.pair_count = counts.data();
  c.pair_partner = lists.data();
  sa_reset_pair_weights();
  EXPECT_EQ(sa_pair_weight_count(), 0u);
  EXPECT_EQ(sa_pair_weight(1, 2), 1.0);
  for (int k = 0; k < 3; k++) sa_raise_pair_weights(&c);
  EXPECT_EQ(sa_pair_weight_count(), 2u * n);
  for (int32_t i = 1; i <= n; i++) {
    int32_t next = i == n ? 1 : i + 1;
    ASSERT_EQ(sa_pair_weight(i, next), 8.0) << i;
    ASSERT_EQ(sa_pair_weight(next, i), 8.0) << i;
    ASSERT_EQ(sa_pair_weight(i, next == n ? 1 : next + 1), 1.0) << i;
  }
  EXPECT_EQ(sa_pair_weight(0, 0), 1.0);
  // a pair left out of one of its two lists is raised only in the order of the other
  counts[1] = 1;
  sa_raise_pair_weights(&c);
  EXPECT_EQ(sa_pair_weight(1, n), 16.0);
  EXPECT_EQ(sa_pair_weight(1, 2), 8.0);
  EXPECT_EQ(sa_pair_weight(2, 1), 16.0);
  for (int k = 0; k < 40; k++) sa_raise_pair_weights(&c);
  EXPECT_EQ(sa_pair_weight(5, 6), 1e9);
  sa_reset_pair_weights();
  EXPECT_EQ(sa_pair_weight_count(), 0u);
  EXPECT_EQ(sa_pair_weight(5, 6), 1.0);
  EXPECT_EQ(sa_pair_weight(1, n), 1.0);
  sa_free_pair_weights();
  EXPECT_EQ(sa_pair_weight(5, 6), 1.0);
}

// A row of eight pieces across a strip they nearly fill (no room across the row), with a gap
// after the third, and the last piece pressed 0.6 into the seventh: no place along the line
// frees the last piece, since the gap is narrower than a piece. A push from it moves the
// seventh to the fourth on by the depth, which frees the row when the gap is wider than that
// and leaves the first three where they were; with a narrower gap the push closes it and
// passes the rest on to the wall, where the first piece stays: the overlap left is the depth
// less the gap. Along x and along y, of rectangles and of slanted pieces, pushed by the
// pass after a shortening or by a push of the overlap removal; the kept cost always equals a
// recomputation.
TEST_F(Anneal, PushPassesThePressAlongARowToItsGap) {
  struct Case {
    const char *name;
    bool horizontal;
    double slant, gap;
    bool pass;
  } cases[] = {{"rectangles along x", true, 0.0, 1.0, true},
               {"slanted pieces along x", true, 1.7, 1.0, false},
               {"rectangles along y", false, 0.0, 1.0, false},
               {"slanted pieces along y", false, 1.7, 1.0, true},
               {"narrow gap along x", true, 1.7, 0.25, false},
               {"narrow gap along y", false, 0.0, 0.25, true}};
  const double w = 4.0, h = 9.9, depth = 0.6;
  for (const Case &k : cases) {
    const double across = h;  // no room across the row
    const double length = 8 * w + k.gap - depth + k.slant;
    // clockwise from the reference point at the origin; along y mirrored about the diagonal
    std::vector<double> piece = {0, 0, k.slant, h, k.slant + w, h, w, 0};
    if (!k.horizontal) piece = {0, 0, 0, w, h, k.slant + w, h, k.slant};
    fresh_strip(k.horizontal ? across : length);
    make(std::vector<std::vector<double>>(8, piece));
    ASSERT_EQ(sa_init_run(), 0);
    AnnealConfRec *c = &g_sa_conf;
    std::vector<double> at(9);
    for (int32_t i = 1; i <= 8; i++) {
      at[i] = w * (i - 1) + (i > 3 ? k.gap : 0.0) - (i == 8 ? depth : 0.0);
      c->pos_x[i] = k.horizontal ? at[i] : 0.0;
      c->pos_y[i] = k.horizontal ? 0.0 : at[i];
    }
    ASSERT_EQ(sa_load_outlines(1, 8), 0);
    if (k.horizontal)
      sa_set_box(0.0, 0.0, length, across);
    else
      sa_set_box(0.0, 0.0, across, length);
    sa_compute_cost(c, &g_sa.cost, 0);
    const double pressed = depth * h;
    ASSERT_NEAR(g_sa.overlap, pressed, 1e-9) << k.name;
    double delta = 0.0;
    for (int32_t horizontal = 0; horizontal <= 1; horizontal++)
      ASSERT_EQ(sa_line_move(8, horizontal, 1, &delta), horizontal == k.horizontal ? 0 : 1)
          << k.name;
    ASSERT_NEAR(g_sa.overlap, pressed, 1e-9) << k.name << ": a line move freed the row";
    if (k.pass) {
      EXPECT_EQ(sa_push_pass(), k.horizontal ? 1 : 0) << k.name;
      if (!k.horizontal) {
        EXPECT_EQ(sa_push_instance(8, 0, 7, &delta), 1) << k.name;
      }
    } else {
      EXPECT_EQ(sa_push_instance(8, k.horizontal, 0, &delta), 1) << k.name;
      EXPECT_EQ(sa_push_instance(8, !k.horizontal, 0, &delta), 0) << k.name;  // across the row
    }
    const double short_by = std::max(0.0, depth - k.gap);
    EXPECT_NEAR(g_sa.overlap, short_by * h, 1e-9) << k.name;
    for (int32_t i = 1; i <= 8; i++) {
      double expected = at[i];
      if (i >= 4 && i <= 7) expected -= depth;
      if (i >= 2 && i <= 3) expected -= short_by;
      EXPECT_NEAR(k.horizontal ? c->pos_x[i] : c->pos_y[i], expected, 1e-9) << k.name << " " << i;
    }
    double kept = g_sa.overlap, full = 0.0;
    sa_compute_cost(c, &full, 0);
    EXPECT_NEAR(kept, g_sa.overlap, 1e-9) << k.name;
  }
}

// A U of 20 whose pocket (6 by 6) opens onto the strip's start, eight squares of 10 that fill
// the rest of a strip 20 high and 60 long, and a square of 5 on the last of them: the pocket
// is the only free place, too small for the squares to drift into. Neither line through the
// small square has room and a push passes the press to the wall or out of the box. The overlap
// removal, stuck within a few steps, relocates the small square into the pocket and ends free;
// the kept cost equals a recomputation. With the pair hodographs and with boxes alone, under
// several seeds.
TEST_F(Anneal, StuckOverlapRemovalRelocatesIntoAPocketNoLineReaches) {
  const std::vector<double> u = {0, 0, 0, 7, 6, 7, 6, 13, 0, 13, 0, 20, 20, 20, 20, 0};
  for (int hodographs = 0; hodographs <= 1; hodographs++)
    for (uint32_t seed = 1; seed <= 4; seed++) {
      fresh_strip(20.0);
      std::vector<std::vector<double>> o = {u}, at = {{0.0, 0.0}};
      for (int k = 0; k < 8; k++) {
        o.push_back(rect(0, 0, 10, 10));
        at.push_back({20.0 + 10.0 * (k / 2), 10.0 * (k % 2)});
      }
      o.push_back(rect(0, 0, 5, 5));
      at.push_back({55.0, 0.0});
      const int32_t n = (int32_t)o.size();
      make(o);
      for (int32_t s = 1; hodographs && s <= n; s++) {
        StencilRec *st = &stencil_table[s];
        ASSERT_EQ(stencil_new_outlines(st, STENCIL_KIND_KBF, STENCIL_SLOT_OUTER, 1), 0);
        plazfix::fill_outline(st->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0], o[s - 1]);
      }
      ASSERT_EQ(sa_init_run(), 0);
      AnnealConfRec *c = &g_sa_conf;
      for (int32_t i = 1; i <= n; i++) {
        c->pos_x[i] = at[i - 1][0];
        c->pos_y[i] = at[i - 1][1];
        ASSERT_EQ(sa_load_outlines(i, i), 0);
      }
      sa_set_box(0.0, 0.0, 60.0, 20.0);
      sa_compute_cost(c, &g_sa.cost, 0);
      g_sa.prev_cost = g_sa.cost;
      g_sa.prev_overlap = g_sa.overlap;
      ASSERT_NEAR(g_sa.overlap, 25.0, 1e-9);
      rand_seed(seed);
      EXPECT_EQ(sa_remove_overlaps(200, INT64_MAX), 0) << hodographs << " " << seed;
      EXPECT_NEAR(g_sa.overlap, 0.0, 1e-9) << hodographs << " " << seed;
      for (int32_t i = 1; i <= n; i++)
        EXPECT_LT(clipper_overlap_of(i, 0.0, 0.0), 1e-6) << hodographs << " " << seed << " " << i;
      EXPECT_GE(c->min_x[n], -1e-9) << hodographs << " " << seed;
      EXPECT_LE(c->max_x[n], 6.0 + 1e-9) << hodographs << " " << seed;
      EXPECT_GE(c->min_y[n], 7.0 - 1e-9) << hodographs << " " << seed;
      EXPECT_LE(c->max_y[n], 13.0 + 1e-9) << hodographs << " " << seed;
      double kept = g_sa.overlap, full = 0.0;
      sa_compute_cost(c, &full, 0);
      EXPECT_NEAR(kept, g_sa.overlap, 1e-9) << hodographs << " " << seed;
    }
}
