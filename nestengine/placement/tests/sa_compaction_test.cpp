// The annealing: move-kind set-up and stages, acceptance, level ends and cooling, the
// incremental cost, and the compaction of markers checked by the legality test and by Clipper.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/stencil_analysis.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/hodographs/tests/clipper_oracle.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/marker_legality.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/sa_anneal.h"
#include "nestengine/placement/sa_compaction.h"
#include "nestengine/placement/tests/placed_outline.h"

namespace {

using plazfix::rect;

int g_polls = 0;
int32_t g_poll_step = 0;
int32_t stop_at_first_poll() {
  g_polls++;
  g_poll_step = g_sa.step;
  return 1;
}

class Anneal : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_error_list();
    layer_type = 0;
    g_surface_width = 100.0;
    g_surface_box = SurfaceBox{0.0, 0.0, 1000.0, 100.0, 100000.0};
    manual_interrupt_callback = nullptr;
    rand_seed(4711);
  }
  void TearDown() override {
    legality_pair_cache_free(&g_pair_cache);
    plaz_free(&plaz);
    sa_free_configuration(&g_sa_conf);
    manual_interrupt_callback = nullptr;
    for (double &v : run_geometry) v = 0.0;
    set_run_distance();
    free_all_stencils();
    clear_error_list();
  }
  void make(const std::vector<std::vector<double>> &o) {
    outlines = o;
    plazfix::table((int32_t)o.size());
    g_total_net_area = 0.0;
    for (size_t k = 0; k < o.size(); k++) {
      plazfix::stencil((int32_t)k + 1, o[k], 1);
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
    plaz_free(&plaz);
    free_all_stencils();
    make(o);
    for (int32_t e = 1; e <= plaz.count; e++) {
      double ang = 0.5 * M_PI * (double)(rng() % 4);
      int32_t flip = (int32_t)(rng() % 4);
      put(e, 0, 0, ang, flip);
      std::vector<double> p = shape(e);
      double x0 = 1e99, y0 = 1e99;
      for (size_t i = 0; i < p.size(); i += 2) { x0 = std::min(x0, p[i]); y0 = std::min(y0, p[i + 1]); }
      int cell = e - 1;
      put(e, 35.0 * (cell / 2) + 3.0 - x0, 40.0 * (cell % 2) + 5.0 - y0, ang, flip);
    }
    ASSERT_EQ(hg_teste_plaz_auf_legalitaet(&plaz, nullptr), 0);
    double l0 = length(), l1 = l0, l2 = l0;
    g_sa_compaction_minutes = 1.0;
    ASSERT_EQ(sa_compaction_main(&plaz, &l1, &l2, 10, 0), 0);
    EXPECT_EQ(hg_teste_plaz_auf_legalitaet(&plaz, nullptr), 0) << trial;
    EXPECT_LT(worst_overlap(), 1e-3) << trial;
    EXPECT_LE(l1, l0 + 1e-9) << trial;
    EXPECT_LE(length(), l1 + 1e-6) << trial;
    improved += l1 < l0 - 1.0;
  }
  EXPECT_GE(improved, 4);  // gaps of several units are closed on most markers
}

TEST_F(Anneal, IllegalResultComesBackByteIdentical) {
  // Minimum distance 50 with gaps of exactly 50 on a strip as high as the pieces: any
  // shortening breaks the distance, which the annealing does not see but the legality test does.
  g_surface_width = 10.0;
  g_surface_box = SurfaceBox{0.0, 0.0, 1000.0, 10.0, 10000.0};
  make({rect(0, 0, 10, 10), rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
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

}  // namespace
