// The free-region contact strategy: the region set at the start of a request and of a run, the
// cut of each entry laid, the acceptance rules on scripted scores, the number of candidates
// scored, the band search standing in; and the region history on its own.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/tests/error_list_aside.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/entry_laying.h"
#include "nestengine/placement/entry_position.h"
#include "nestengine/placement/free_regions.h"
#include "nestengine/placement/marker_length.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/region_history.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/strategy_free_region.h"
#include "nestengine/placement/tests/entry_space_fixture.h"

namespace {

using plazfix::rect;
using Ring = std::vector<double>;

using entryfix::Space;

// Scripted scores by vertex; every other point scores 0. Counts the calls.
std::map<std::pair<double, double>, double> g_scores;
int32_t g_score_calls = 0;
int32_t scripted(int32_t, double x, double y, int32_t, double, const double *, int32_t, int32_t,
                 double *pScore) {
  g_score_calls++;
  auto it = g_scores.find({x, y});
  *pScore = it == g_scores.end() ? 0.0 : it->second;
  return 0;
}

class EdgeContact : public ::testing::Test {
 protected:
  ErrorListAside errs;
  PlacementRec *p = &g_cur_plaz;
  SurfaceBox saved_box{};
  double saved[12]{};
  int32_t saved_i[8]{};
  void SetUp() override {
    errs.set_aside();
    saved_box = g_surface_box;
    double *d[] = {&g_surface_width, &g_best_length, &g_total_net_area, &g_ref_length,
                   &g_ref_length2, &g_min_stencil_area, &g_max_stencil_area, &g_best_yield};
    for (int32_t i = 0; i < 8; i++) saved[i] = *d[i];
    int32_t *k[] = {&g_run_number, &g_piece_count, &g_max_group, &g_marker_combi,
                    &g_hglr.value.i, &layer_type, &g_has_common_strip, &g_hgas5eqd.value.i};
    for (int32_t i = 0; i < 8; i++) saved_i[i] = *k[i];
    nest_request_number++;
    g_run_number = 1;
    rand_seed(3);
    layer_type = 0;
    g_surface_width = 2000.0;
    g_surface_box = SurfaceBox{0.0, 0.0, 1e5, 2000.0, 1e5 * 2000.0};
    g_best_length = 1e99;     // no marker yet
    g_total_net_area = 6e5;   // the estimated length: 6e5 / (2000 x 0.3) = 1000
    g_ref_length = g_ref_length2 = 1e9;
    g_min_stencil_area = 1.0;
    g_max_stencil_area = 50.0;
    g_piece_count = 10;
    g_max_group = 1;
    g_marker_combi = 0;
    g_hglr.value.i = 1;
    g_has_common_strip = 0;
    g_hgas5eqd.value.i = 18;
    // stencil 1: a 10 x 5 rectangle, three copies
    plazfix::table(1);
    plazfix::stencil(1, rect(0, 0, 10, 5), 3);
    StencilRec *s = &stencil_table[1];
    stencil_new_outlines(s, STENCIL_KIND_KBF, STENCIL_SLOT_OUTER, 1);
    plazfix::fill_outline(s->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0], rect(0, 0, 10, 5));
    ASSERT_EQ(plaz_alloc(p), 0);
    ASSERT_EQ(plaz_reset_entries(p), 0);
    g_scores.clear();
    g_score_calls = 0;
  }
  void TearDown() override {
    edge_contact_score_fn = eqd_contact_score;
    plaz_pos_edge_contact_free();
    free_run_state();
    free_all_stencils();
    g_surface_box = saved_box;
    double *d[] = {&g_surface_width, &g_best_length, &g_total_net_area, &g_ref_length,
                   &g_ref_length2, &g_min_stencil_area, &g_max_stencil_area, &g_best_yield};
    for (int32_t i = 0; i < 8; i++) *d[i] = saved[i];
    int32_t *k[] = {&g_run_number, &g_piece_count, &g_max_group, &g_marker_combi,
                    &g_hglr.value.i, &layer_type, &g_has_common_strip, &g_hgas5eqd.value.i};
    for (int32_t i = 0; i < 8; i++) *k[i] = saved_i[i];
    errs.give_back();
  }
  PlazCandidateRec cand(int32_t e, int32_t x_side) {
    PlazCandidateRec c;
    plaz_candidate_init(&c);
    c.stencil = 1;
    c.entry = e;
    c.x_side = x_side;
    c.y_side = 2;
    return c;
  }
  double region_total() {
    double **r;
    int32_t *c, n;
    double *a;
    edge_contact_regions(&r, &c, &a, &n);
    double t = 0;
    for (int32_t i = 0; i < n; i++) t += a[i];
    return t;
  }
};

TEST_F(EdgeContact, TheFirstRunStartsFromTheSurfaceAndCutsEachEntryLaid) {
  Space sp({{0, 1000, 400, 0, 0, 0}});
  PlazCandidateRec c = cand(1, 2);
  double pos[2];
  int32_t poly = -1;
  StrategyOutcome out{0, -1.0};
  ASSERT_EQ(plaz_pos_edge_contact(p, &c, &sp.s, &poly, pos, &out), 0);
  double **r;
  int32_t *cnt, n;
  double *a;
  edge_contact_regions(&r, &cnt, &a, &n);
  ASSERT_EQ(n, 1);
  ASSERT_EQ(cnt[0], 4);
  // the surface up to the estimated length, clockwise from its lower right corner
  EXPECT_EQ(Ring(r[0], r[0] + 8), (Ring{1000, 0, 0, 0, 0, 2000, 1000, 2000}));
  EXPECT_NEAR(a[0], 1000.0 * 2000.0, 1e-6);
  EXPECT_EQ(out.strategy, 5);
  EXPECT_GE(out.measure, 0.25);
  EXPECT_EQ(poly, 0);
  // laid there, the entry is cut out at the next call, before its candidates are scored
  ASSERT_EQ(plaz_move_entry(p, 1, pos[0], pos[1], 0, 0.0, LAY_FROM_STENCIL, 1), 0);
  PlazCandidateRec c2 = cand(2, 2);
  ASSERT_EQ(plaz_pos_edge_contact(p, &c2, &sp.s, &poly, pos, &out), 0);
  EXPECT_NEAR(region_total(), 1000.0 * 2000.0 - 50.0, 1e-6);
  EXPECT_EQ(region_history_level_count(edge_contact_history()), 1);
}

// The end of a request (free_run_state) gives back the region set and closes the history:
// nothing of the strategy's is left for the next request.
TEST_F(EdgeContact, TheEndOfTheRequestReleasesTheRegionsAndTheHistory) {
  Space sp({{0, 1000, 400, 0, 0, 0}});
  PlazCandidateRec c = cand(1, 2);
  double pos[2];
  ASSERT_EQ(plaz_pos_edge_contact(p, &c, &sp.s, nullptr, pos, nullptr), 0);
  ASSERT_GE(edge_contact_history(), 0);
  free_run_state();
  double **r;
  int32_t *cnt, n;
  double *a;
  edge_contact_regions(&r, &cnt, &a, &n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(edge_contact_history(), -1);
  int64_t blocks = ne_alloc_live_blocks();
  plaz_pos_edge_contact_free();
  EXPECT_EQ(ne_alloc_live_blocks(), blocks) << "the strategy still held blocks";
}

TEST_F(EdgeContact, TheEstimatedLengthFollowsTheBestMarker) {
  struct Case {
    double best_length, best_yield;
    int32_t hglr;
    double expect_right;
  } cases[] = {
      {1e99, 0.0, 1, 1000.0},  // no marker yet: 30 % yield
      {500.0, 80.0, 1, 777.0}, // "hglr" 1: the reference length
      {500.0, 75.0, 9, -1.0},  // else: the length at the best yield plus a step
  };
  Space sp({{0, 1000, 400, 0, 0, 0}});
  for (const Case &k : cases) {
    nest_request_number++;
    g_best_length = k.best_length;
    g_best_yield = k.best_yield;
    g_hglr.value.i = k.hglr;
    g_ref_length = g_ref_length2 = 777.0;
    PlazCandidateRec c = cand(1, 2);
    double pos[2];
    plaz_pos_edge_contact(p, &c, &sp.s, nullptr, pos, nullptr);
    double **r;
    int32_t *cnt, n;
    double *a;
    edge_contact_regions(&r, &cnt, &a, &n);
    ASSERT_EQ(n, 1);
    double want = k.expect_right >= 0.0
                      ? k.expect_right
                      : (1.0 / ((k.best_yield + current_yield_step()) * 0.01)) * (6e5 / 2000.0);
    EXPECT_NEAR(r[0][0], want, 1e-9);
    EXPECT_NEAR(r[0][6], want, 1e-9);
  }
}

// The solution space of the acceptance cases: a triangle whose candidates come in the order T
// (sharpest, scored 0), S, F; S lies at x = L, F at x = 0. The stencil is 10 wide.
TEST_F(EdgeContact, AcceptanceByScoreAndPlace) {
  edge_contact_score_fn = scripted;
  struct Case {
    const char *what;
    double sS, sF, L;
    int32_t x_side;
    char expect;  // 'S', 'F' or 'B' (band search)
  } cases[] = {
      {"below 0.25 never", 0.2, 0.24, 50, 2, 'B'},
      {"the first above 0.25 is taken", 0.3, 0.0, 50, 2, 'S'},
      {"below 0.25 never, wherever it lies", 0.5, 0.24, 50, 2, 'S'},
      {"1.2 x the best always, at the wrong end too", 0.5, 0.6, 50, 1, 'F'},
      {"not above 0.9 x the best", 0.5, 0.45, 50, 2, 'S'},
      {"lower, far enough towards the end", 0.5, 0.46, 4, 2, 'F'},
      {"lower, not far enough", 0.5, 0.46, 3, 2, 'S'},
      {"lower, at the other end", 0.5, 0.46, 50, 1, 'S'},
      {"higher, within its allowance behind", 0.5, 0.55, 3, 1, 'F'},
      {"higher, too far behind", 0.5, 0.55, 4, 1, 'S'},
      {"higher, towards the end", 0.5, 0.55, 50, 2, 'F'},
      {"x side 0 takes only clear gains", 0.5, 0.59, 50, 0, 'S'},
  };
  for (const Case &k : cases) {
    Space sp({{0, 1000, k.L, 0, 0, 0}});
    g_scores.clear();
    g_scores[{0.0, 1000.0}] = 0.0;
    g_scores[{k.L, 0.0}] = k.sS;
    g_scores[{0.0, 0.0}] = k.sF;
    nest_request_number++;
    PlazCandidateRec c = cand(1, k.x_side);
    double pos[2] = {0, 0};
    StrategyOutcome out{0, 7.0};
    int32_t rc = plaz_pos_edge_contact(p, &c, &sp.s, nullptr, pos, &out);
    if (k.expect == 'B') {
      double band[2];
      PlazCandidateRec c2 = cand(1, k.x_side);
      plaz_pos_band(p, &c2, &sp.s, nullptr, band);
      EXPECT_EQ(rc, 0) << k.what;
      EXPECT_EQ(pos[0], band[0]) << k.what;
      EXPECT_EQ(pos[1], band[1]) << k.what;
      EXPECT_EQ(out.strategy, 3) << k.what;
      EXPECT_EQ(out.measure, -1.0) << k.what;
      continue;
    }
    ASSERT_EQ(rc, 0) << k.what;
    EXPECT_EQ(out.strategy, 5) << k.what;
    double wx = k.expect == 'S' ? k.L : 0.0;
    EXPECT_EQ(pos[0], wx) << k.what;
    EXPECT_EQ(pos[1], 0.0) << k.what;
    EXPECT_EQ(out.measure, k.expect == 'S' ? k.sS : k.sF) << k.what;
  }
}

TEST_F(EdgeContact, AtMostFifteenTwentyOrTwentyFiveCandidatesAreScored) {
  edge_contact_score_fn = scripted;
  // a convex 40-gon: every vertex is a candidate
  Ring ring;
  for (int32_t i = 0; i < 40; i++) {
    double a = -2 * M_PI * i / 40;
    ring.push_back(500 + 100 * cos(a));
    ring.push_back(1000 + 100 * sin(a));
  }
  struct Case {
    int32_t pieces, scored;
  } cases[] = {{10, 15}, {49, 15}, {50, 20}, {60, 20}, {299, 20}, {300, 25}};
  for (const Case &k : cases) {
    Space sp({ring});
    g_piece_count = k.pieces;
    g_score_calls = 0;
    nest_request_number++;
    PlazCandidateRec c = cand(1, 2);
    double pos[2];
    plaz_pos_edge_contact(p, &c, &sp.s, nullptr, pos, nullptr);
    EXPECT_EQ(g_score_calls, k.scored) << k.pieces << " pieces";
  }
}

TEST_F(EdgeContact, NoCandidateGivesTheBandPositionAndOutcomeThree) {
  // every vertex beyond the length limit: nothing qualifies
  g_ref_length = g_ref_length2 = 100.0;
  Space sp({{200, 1000, 600, 0, 200, 0}});
  PlazCandidateRec c = cand(1, 2);
  double pos[2], band[2];
  StrategyOutcome out{0, 0.5};
  int32_t poly = -1;
  EXPECT_EQ(ausfuehrung_strategie_fuer_ermittlung_plaz_pos_aus_hodo(5, p, &c, &sp.s, &poly, pos,
                                                                    &out),
            0);
  PlazCandidateRec c2 = cand(1, 2);
  plaz_pos_band(p, &c2, &sp.s, nullptr, band);
  EXPECT_EQ(pos[0], band[0]);
  EXPECT_EQ(pos[1], band[1]);
  EXPECT_EQ(out.strategy, 3);
  EXPECT_EQ(out.measure, -1.0);
  // an empty space leaves the band search without a position: the strategy fails
  Space none({});
  EXPECT_EQ(ausfuehrung_strategie_fuer_ermittlung_plaz_pos_aus_hodo(5, p, &c, &none.s, &poly, pos,
                                                                    &out),
            ENTRY_POS_STRATEGY_FAILED);
  EXPECT_EQ(pos[0], NO_POSITION);
}

// ---- The region history on its own ----

TEST(RegionHistory, LevelsMatchByPoseAndHandlesAreReused) {
  int32_t h = -1, h2 = -1;
  ASSERT_EQ(region_history_open(3, &h), 0);
  ASSERT_EQ(region_history_open(3, &h2), 0);
  EXPECT_NE(h, h2);
  Ring r1 = rect(0, 0, 10, 10), r2 = rect(20, 0, 5, 5);
  double *rings[2] = {r1.data(), r2.data()};
  int32_t counts[2] = {4, 4};
  double areas[2] = {100, 25};
  double pos[8] = {0, 0, 1, 2, 3, 4, 5, 6};  // entries 1..3 at (1,2), (3,4), (5,6)
  double ang[4] = {0, 0.5, 1.0, 1.5};
  int32_t flip[4] = {0, 0, 1, 2}, placed[4] = {0, 1, 1, 1};
  for (int32_t e = 1; e <= 3; e++)
    ASSERT_EQ(region_history_push(h, e, &pos[2 * e], ang[e], flip[e], rings, counts, areas,
                                  nullptr, nullptr, nullptr, nullptr, e == 1 ? 1 : 2, 0),
              0);
  r1[0] = -5;  // levels hold copies
  EXPECT_EQ(region_history_matched(h, placed, pos, ang, flip), 3);
  struct Case {
    const char *what;
    int32_t entry;      // the entry changed
    double dx, da;
    int32_t dflip, unplace;
    int32_t matched;
  } cases[] = {
      {"unchanged", 0, 0, 0, 0, 0, 3},
      {"moved by a hair", 2, 0.5e-6, 0, 0, 0, 3},
      {"moved by 1e-6", 2, 1e-6, 0, 0, 0, 1},
      {"turned", 3, 0, 1e-9, 0, 0, 2},
      {"flipped", 1, 0, 0, 1, 0, 0},
      {"lifted", 2, 0, 0, 0, 1, 1},
  };
  for (const Case &k : cases) {
    double q[8];
    memcpy(q, pos, sizeof q);
    double a[4];
    memcpy(a, ang, sizeof a);
    int32_t f[4], pl[4];
    memcpy(f, flip, sizeof f);
    memcpy(pl, placed, sizeof pl);
    if (k.entry) {
      q[2 * k.entry] += k.dx;
      // a move of 1e-6 must show as at least that much in the stored coordinate
      if (k.dx >= 1e-6 && fabs(q[2 * k.entry] - pos[2 * k.entry]) < 1e-6)
        q[2 * k.entry] = nextafter(q[2 * k.entry], 1e9);
      a[k.entry] += k.da;
      f[k.entry] += k.dflip;
      if (k.unplace) pl[k.entry] = 0;
    }
    EXPECT_EQ(region_history_matched(h, pl, q, a, f), k.matched) << k.what;
    int32_t acc[4] = {7, 7, 7, 7}, n = -1;
    double **rr = nullptr, *ra = nullptr;
    int32_t *rc = nullptr;
    int32_t res = region_history_restore(h, pl, q, a, f, acc, &rr, &rc, &ra, nullptr, nullptr,
                                         nullptr, nullptr, &n, 0);
    if (k.matched == 0) {
      EXPECT_EQ(res, 1) << k.what;
      EXPECT_EQ(acc[1], 7) << k.what;
      continue;
    }
    ASSERT_EQ(res, 0) << k.what;
    EXPECT_EQ(n, k.matched == 1 ? 1 : 2) << k.what;
    EXPECT_EQ(rr[0][0], 0.0) << k.what;
    for (int32_t e = 1; e <= 3; e++) EXPECT_EQ(acc[e], e <= k.matched ? 1 : 0) << k.what;
    for (int32_t i = 0; i < n; i++) ne_free(rr[i]);
    ne_free(rr);
    ne_free(rc);
    ne_free(ra);
  }
  // trim keeps the matched prefix; drop and close free the rest
  double q[8];
  memcpy(q, pos, sizeof q);
  q[6] += 1.0;
  EXPECT_EQ(region_history_trim(h, placed, q, ang, flip, 0), 0);
  EXPECT_EQ(region_history_level_count(h), 2);
  EXPECT_EQ(region_history_drop(h, 0, 0), 0);
  EXPECT_EQ(region_history_level_count(h), 0);
  EXPECT_EQ(region_history_matched(h, placed, pos, ang, flip), 0);
  EXPECT_EQ(region_history_close(h, 0), 0);
  EXPECT_EQ(region_history_level_count(h), -1);
  int32_t h3 = -1;
  ASSERT_EQ(region_history_open(5, &h3), 0);
  EXPECT_EQ(h3, h);  // the freed handle is taken again
  EXPECT_EQ(region_history_close(h3, 0), 0);
  EXPECT_EQ(region_history_close(h2, 0), 0);
  EXPECT_EQ(region_history_close(h2, 0), 9);
}

// Levels keep one copy of a ring that stays the same from cut to cut; a ring the caller
// changed in place (same address, other content) is another ring, and each level hands back
// the content it was given.
TEST(RegionHistory, EachLevelRestoresItsOwnRingsWhenTheCallerChangesThemInPlace) {
  int32_t h = -1;
  ASSERT_EQ(region_history_open(3, &h), 0);
  Ring r1 = rect(0, 0, 10, 10), r2 = rect(20, 0, 5, 5);
  double *rings[2] = {r1.data(), r2.data()};
  int32_t counts[2] = {4, 4};
  double areas[2] = {100, 25};
  double pos[8] = {0, 0, 1, 2, 3, 4, 5, 6};
  double ang[4] = {0, 0, 0, 0};
  int32_t flip[4] = {0, 0, 0, 0}, placed[4] = {0, 1, 1, 1};
  // level 0: both rings; level 1: r1 unchanged, r2 moved in place; level 2: r1's area changed
  ASSERT_EQ(region_history_push(h, 1, &pos[2], 0.0, 0, rings, counts, areas, nullptr, nullptr,
                                nullptr, nullptr, 2, 0),
            0);
  r2[0] = 21.0;
  ASSERT_EQ(region_history_push(h, 2, &pos[4], 0.0, 0, rings, counts, areas, nullptr, nullptr,
                                nullptr, nullptr, 2, 0),
            0);
  areas[0] = 90.0;
  ASSERT_EQ(region_history_push(h, 3, &pos[6], 0.0, 0, rings, counts, areas, nullptr, nullptr,
                                nullptr, nullptr, 2, 0),
            0);
  struct Case {
    int32_t lifted;  // the entry lifted: the matched prefix ends before it
    double r2x, a1;  // ring 2's first x and ring 1's area as restored
  } cases[] = {{2, 20.0, 100.0}, {3, 21.0, 100.0}, {0, 21.0, 90.0}};
  for (const Case &k : cases) {
    int32_t pl[4];
    memcpy(pl, placed, sizeof pl);
    if (k.lifted) pl[k.lifted] = 0;
    double **rr = nullptr, *ra = nullptr;
    int32_t *rc = nullptr, n = 0;
    ASSERT_EQ(region_history_restore(h, pl, pos, ang, flip, nullptr, &rr, &rc, &ra, nullptr,
                                     nullptr, nullptr, nullptr, &n, 0),
              0)
        << k.lifted;
    ASSERT_EQ(n, 2);
    EXPECT_EQ(rr[0][0], 0.0) << k.lifted;
    EXPECT_EQ(rr[1][0], k.r2x) << k.lifted;
    EXPECT_EQ(ra[0], k.a1) << k.lifted;
    EXPECT_EQ(ra[1], 25.0) << k.lifted;
    for (int32_t i = 0; i < n; i++) ne_free(rr[i]);
    ne_free(rr);
    ne_free(rc);
    ne_free(ra);
  }
  // Dropping the upper levels leaves the lower ones whole.
  EXPECT_EQ(region_history_drop(h, 1, 0), 0);
  int32_t pl[4] = {0, 1, 0, 0};
  double **rr = nullptr, *ra = nullptr;
  int32_t *rc = nullptr, n = 0;
  ASSERT_EQ(region_history_restore(h, pl, pos, ang, flip, nullptr, &rr, &rc, &ra, nullptr,
                                   nullptr, nullptr, nullptr, &n, 0),
            0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(rr[1][0], 20.0);
  for (int32_t i = 0; i < n; i++) ne_free(rr[i]);
  ne_free(rr);
  ne_free(rc);
  ne_free(ra);
  EXPECT_EQ(region_history_close(h, 0), 0);
}

// A long history: 120 cuts, each changing a ring in place, dropping one, adding one at some
// place in the list and now and then turning the list round; most levels keep only how they
// differ from the level below. Every level restores exactly the set it was given, also after
// the upper levels are dropped and others pushed on the ones left.
TEST(RegionHistory, EveryLevelOfALongHistoryRestoresItsSet) {
  const int32_t kEntries = 120;
  int32_t h = -1;
  ASSERT_EQ(region_history_open(kEntries, &h), 0);
  std::vector<Ring> live;
  std::vector<double> liveAreas;
  for (int32_t r = 0; r < 40; r++) {
    live.push_back(rect(10.0 * r, 0, 5, 5));
    liveAreas.push_back(25.0 + r);
  }
  std::vector<double> pos(2 * (kEntries + 1), 0.0), ang(kEntries + 1, 0.0);
  std::vector<int32_t> flip(kEntries + 1, 0), placed(kEntries + 1, 1);
  placed[0] = 0;
  std::vector<std::vector<Ring>> sets;  // per level what it was given
  std::vector<std::vector<double>> setAreas;
  uint32_t draw = 12345;
  auto next = [&draw](uint32_t n) {
    draw = draw * 1103515245u + 12345u;
    return (draw >> 8) % n;
  };
  auto push = [&](int32_t e) {
    std::vector<double *> rings;
    std::vector<int32_t> counts;
    for (Ring &r : live) {
      rings.push_back(r.data());
      counts.push_back((int32_t)(r.size() / 2));
    }
    pos[2 * e] = e;
    ASSERT_EQ(region_history_push(h, e, &pos[2 * e], 0.0, 0, rings.data(), counts.data(),
                                  liveAreas.data(), nullptr, nullptr, nullptr, nullptr,
                                  (int32_t)live.size(), 0),
              0);
    sets.push_back(live);
    setAreas.push_back(liveAreas);
  };
  auto cut = [&](int32_t e) {
    live[next((uint32_t)live.size())][0] += 0.5;  // changed in place
    const uint32_t gone = next((uint32_t)live.size());
    live.erase(live.begin() + gone);
    liveAreas.erase(liveAreas.begin() + gone);
    const uint32_t at = next((uint32_t)live.size() + 1);
    live.insert(live.begin() + at, rect(1000.0 + e, 0, 1, 1 + e));
    liveAreas.insert(liveAreas.begin() + at, 1.0 + e);
    if (e % 17 == 0) {
      std::reverse(live.begin(), live.end());
      std::reverse(liveAreas.begin(), liveAreas.end());
    }
  };
  auto expect_level = [&](int32_t lifted) {
    std::vector<int32_t> pl = placed;
    pl[lifted] = 0;
    double **rr = nullptr, *ra = nullptr;
    int32_t *rc = nullptr, n = 0;
    ASSERT_EQ(region_history_restore(h, pl.data(), pos.data(), ang.data(), flip.data(), nullptr,
                                     &rr, &rc, &ra, nullptr, nullptr, nullptr, nullptr, &n, 0),
              0)
        << lifted;
    const std::vector<Ring> &want = sets[lifted - 2];
    ASSERT_EQ(n, (int32_t)want.size()) << lifted;
    for (int32_t i = 0; i < n; i++) {
      EXPECT_EQ(Ring(rr[i], rr[i] + 2 * rc[i]), want[i]) << lifted << " ring " << i;
      EXPECT_EQ(ra[i], setAreas[lifted - 2][i]) << lifted << " ring " << i;
      ne_free(rr[i]);
    }
    ne_free(rr);
    ne_free(rc);
    ne_free(ra);
  };
  for (int32_t e = 1; e <= 100 && !HasFatalFailure(); e++) {
    push(e);
    cut(e);
  }
  for (int32_t lifted : {2, 3, 33, 34, 35, 64, 65, 66, 90, 100}) expect_level(lifted);
  // The levels from 70 up go; new cuts follow level 69.
  ASSERT_EQ(region_history_drop(h, 70, 0), 0);
  sets.resize(70);
  setAreas.resize(70);
  live = sets.back();
  liveAreas = setAreas.back();
  cut(70);
  for (int32_t e = 71; e <= kEntries && !HasFatalFailure(); e++) {
    push(e);
    cut(e);
  }
  for (int32_t lifted : {2, 40, 70, 71, 72, 97, 98, 120}) expect_level(lifted);
  EXPECT_EQ(region_history_level_count(h), kEntries);
  EXPECT_EQ(region_history_close(h, 0), 0);
}

TEST(RegionHistory, SharedLevelsKeepTheCallersArraysAndGrowPastTheEntryCount) {
  int32_t h = -1;
  ASSERT_EQ(region_history_open(2, &h), 0);
  Ring r1 = rect(0, 0, 10, 10);
  double *rings[1] = {r1.data()};
  int32_t counts[1] = {4}, placed[3] = {0, 1, 1}, flip[3] = {0, 0, 0};
  double areas[1] = {100}, pos[6] = {0, 0, 1, 1, 2, 2}, ang[3] = {0, 0, 0};
  // an entry recorded again (after being lifted) takes its new level; the capacity grows
  for (int32_t i = 0; i < 5; i++)
    ASSERT_EQ(region_history_push(h, 1 + i % 2, &pos[2 * (1 + i % 2)], 0.0, 0, rings, counts,
                                  areas, nullptr, nullptr, nullptr, nullptr, 1, 1),
              0);
  EXPECT_EQ(region_history_level_count(h), 5);
  // levels 0..2 hold entries 1, 2, 1: entry 1 now sits at level 4, so the walk stops at 0
  EXPECT_EQ(region_history_matched(h, placed, pos, ang, flip), 0);
  double **rr = nullptr, *ra = nullptr;
  int32_t *rc = nullptr, n = 0;
  EXPECT_EQ(region_history_restore(h, placed, pos, ang, flip, nullptr, &rr, &rc, &ra, nullptr,
                                   nullptr, nullptr, nullptr, &n, 1),
            1);
  EXPECT_EQ(region_history_drop(h, 3, 1), 0);
  EXPECT_EQ(region_history_close(h, 1), 0);
  EXPECT_EQ(r1[0], 0.0);  // shared: the caller's arrays were never freed
}

}  // namespace
