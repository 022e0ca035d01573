// Laying the pieces of the ESICUP strip-packing instances one after another through the
// position search of one entry, with the real hodographs and solution space: every position
// must keep the piece inside the strip and clear of every piece laid before it (judged by
// Clipper, independent of the engine's own polygon code). The solution-space cache must not
// change a single position: laying with it and with every lookup forced to miss agree.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/tests/error_list_aside.h"
#include "nestengine/foundation/tests/strip_packing_outlines.h"
#include "nestengine/hodographs/free_positions.h"
#include "nestengine/hodographs/hodo_cache.h"
#include "nestengine/hodographs/solution_space.h"
#include "nestengine/hodographs/tests/clipper_oracle.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/tests/strategy_fixtures.h"
#include "nestengine/placement/entry_laying.h"
#include "nestengine/placement/entry_position.h"
#include "nestengine/placement/hodo_acquisition.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/region_history.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/shape_classes.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/strategy_choice.h"
#include "nestengine/placement/strategy_free_region.h"

#if VESTAMO_HAVE_STRIP_PACKING

namespace {

struct Instance {
  std::string name;
  double width = 0.0;
  std::vector<std::vector<double>> pieces;  // one outline per stencil
  std::vector<int32_t> copies;              // its demand
};

// The instance's items in the engine's orientation, one stencil each with its demand as
// copies, at most `cap` entries.
Instance load(const std::string &name, size_t cap, int32_t times = 1) {
  Instance r;
  r.name = name;
  std::ifstream in(std::string(VESTAMO_SHARED_DIR) + "/bench/strip-packing/" + name + ".json");
  if (!in) return r;
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.contains("items")) return r;
  r.width = doc["strip_height"].get<double>();
  int32_t entries = 0;
  for (const auto &item : doc["items"]) {
    std::vector<double> p = polyfix::item_outline(item);
    if (p.empty()) continue;
    int32_t demand = (item.contains("demand") ? item["demand"].get<int32_t>() : 1) * times;
    if (demand > (int32_t)cap - entries) demand = (int32_t)cap - entries;
    if (demand < 1) break;
    entries += demand;
    r.pieces.push_back(p);
    r.copies.push_back(demand);
  }
  return r;
}

// Clipper works on integers: a grid of 1e-6 units keeps the rounding of two pieces
// that touch along an edge far below the overlap tolerance.
const double kScale = 1e6;
ClipperLib::Path path(const double *pts, int32_t n) {
  ClipperLib::Path out;
  for (int32_t i = 0; i < n; i++)
    out.push_back(ClipperLib::IntPoint((ClipperLib::cInt)llround(pts[2 * i] * kScale),
                                       (ClipperLib::cInt)llround(pts[2 * i + 1] * kScale)));
  return out;
}
double area_of(const ClipperLib::Paths &ps) {
  double a = 0;
  for (const auto &p : ps) a += ClipperLib::Area(p);
  return fabs(a) / (kScale * kScale);
}
double overlap_area(const ClipperLib::Path &a, const ClipperLib::Path &b) {
  ClipperLib::Clipper c;
  c.AddPath(a, ClipperLib::ptSubject, true);
  c.AddPath(b, ClipperLib::ptClip, true);
  ClipperLib::Paths out;
  c.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return area_of(out);
}

// The free regions of strategy 5 as Clipper paths.
ClipperLib::Paths free_regions_now() {
  double **rings = nullptr, *areas = nullptr;
  int32_t *counts = nullptr, n = 0;
  edge_contact_regions(&rings, &counts, &areas, &n);
  ClipperLib::Paths out;
  for (int32_t r = 0; r < n; r++) out.push_back(path(rings[r], counts[r]));
  return clipper_op(ClipperLib::ctUnion, out, {});
}

// The installed lookup, counting what it finds.
HgRegionStoreFns g_real_store;
int32_t g_hits = 0;
int32_t counted(int32_t h, int32_t key, double angle, int32_t flip, const PlacementRec *p,
                HgRegionSet *pSet, int32_t **paContained) {
  int32_t r = g_real_store.lookup(h, key, angle, flip, p, pSet, paContained);
  g_hits += r;
  return r;
}

int32_t g_records = 0, g_creates = 0;
int32_t counted_create(void) {
  int32_t h = g_real_store.create();
  g_creates += h != -1;
  return h;
}
int32_t counted_record(int32_t h, int32_t key, double angle, int32_t flip, const PlacementRec *p,
                const HgRegionSet *pSet, int32_t pass) {
  g_records++;
  return g_real_store.record(h, key, angle, flip, p, pSet, pass);
}
// A lookup that never finds anything: the cache still records, but every space is computed.
int32_t never_found(int32_t, int32_t, double, int32_t, const PlacementRec *, HgRegionSet *pSet,
                    int32_t **paContained) {
  memset(pSet, 0, sizeof *pSet);
  *paContained = nullptr;
  return 0;
}

// Run values without a window for small pieces (no largest stencil given), no spacing.
void whole_length_values(HgRunValues *v) {
  v->marker_combi = 0;
  v->hgas3p1 = 0.3;
  v->max_stencil_extent = 0.0;
  v->max_stencil_area = 0.0;
  v->distance_x = v->distance_y = 0.0;
  v->run = g_run_number;
}

class StripLaying : public ::testing::Test {
 protected:
  PlacementRec *p = &g_cur_plaz;
  ErrorListAside errs;
  HgRegionStoreFns saved_store{};
  void (*saved_run_values)(HgRunValues *) = nullptr;
  double saved_spread = 0.0, saved_length = 0.0, saved_width = 0.0, saved_g_width = 0.0;
  SurfaceBox saved_box{};
  int32_t saved_base = 0;
  double saved_best = 0.0, saved_net = 0.0, saved_min_area = 0.0;
  void SetUp() override {
    saved_best = g_best_length;
    saved_net = g_total_net_area;
    saved_min_area = g_min_stencil_area;
    errs.set_aside();
    saved_length = max_surface_length;
    saved_width = current_surface_width;
    saved_g_width = g_surface_width;
    saved_box = g_surface_box;
    saved_base = g_base_stencil_count;
    saved_store = hg_region_store;
    saved_spread = sol_space_spread_x;
    saved_run_values = hg_run_values_hook;
  }
  void TearDown() override {
    plaz_pos_edge_contact_free();
    g_best_length = saved_best;
    g_total_net_area = saved_net;
    g_min_stencil_area = saved_min_area;
    hg_region_store = saved_store;
    hg_run_values_hook = saved_run_values;
    sol_space_spread_x = saved_spread;
    max_surface_length = saved_length;
    current_surface_width = saved_width;
    g_surface_width = saved_g_width;
    g_surface_box = saved_box;
    g_base_stencil_count = saved_base;
    free_run_state();
    hodo_cache_free();
    free_all_stencils();
    strategy_choice_free();
    g_strategy_switched = 0;
    errs.give_back();
  }

  // The candidate of entry e, laid towards the start of the strip.
  PlazCandidateRec candidate(int32_t e) {
    PlazCandidateRec c;
    plaz_candidate_init(&c);
    c.stencil = p->stencil[e];
    c.entry = e;
    c.x_side = 2;
    c.y_side = 2;
    return c;
  }

  // Pieces first..last-1 of `laid` against the free regions of strategy 5.
  void no_region_covers(const std::vector<ClipperLib::Path> &laid, size_t first, size_t last,
                        const std::string &what) {
    ClipperLib::Paths regions = free_regions_now();
    ASSERT_FALSE(regions.empty()) << what;
    for (size_t j = first; j < last; j++) {
      double a = fabs(ClipperLib::Area(laid[j])) / (kScale * kScale);
      double got = area_of(clipper_op(ClipperLib::ctIntersection, regions, {laid[j]}));
      // The cleaning of the regions merges points within 1e-3 of each other, so a region may
      // reach over a piece's edge by that much: a sliver along the outline, not a cover.
      double perimeter = 0.0;
      for (size_t i = 0; i < laid[j].size(); i++) {
        const ClipperLib::IntPoint &u = laid[j][i], &v = laid[j][(i + 1) % laid[j].size()];
        perimeter += hypot((double)(u.X - v.X), (double)(u.Y - v.Y)) / kScale;
      }
      ASSERT_LE(got, 1e-6 * a + 1e-3 * perimeter) << what << ": a free region covers entry " << j + 1;
    }
  }

  // Sets up the instance as a request of one stencil per item, laid with run strategy
  // `strategy`, and allocates the run's placement.
  void prepare(const Instance &in, int32_t strategy) {
    nest_request_number++;
    rand_seed(54);  // the solution-space search draws; both layings start alike
    g_run_number = 1000;  // past the schedule's first phase: the run strategy is "hgas"
    spacefix::plain_fabric();
    const double L = 1e5;
    g_surface_width = current_surface_width = in.width;
    max_surface_length = L;
    g_surface_box = SurfaceBox{0.0, 0.0, L, in.width, L * in.width};
    g_ref_length = g_ref_length2 = 1e9;
    g_hgas.value.i = strategy;
    g_hgas3p1.value.d = 0.3;
    g_time_limit_min = 0.0;
    g_max_runs = 2147483647;
    g_product_class = 0;
    int32_t n = (int32_t)in.pieces.size();
    plazfix::table(n);
    double maxArea = 0.0;
    for (int32_t k = 1; k <= n; k++) {
      plazfix::stencil(k, in.pieces[k - 1], in.copies[k - 1]);
      StencilRec *s = &stencil_table[k];
      stencil_new_outlines(s, STENCIL_KIND_KBF, STENCIL_SLOT_OUTER, 1);
      plazfix::fill_outline(s->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0], in.pieces[k - 1]);
      maxArea = s->area > maxArea ? s->area : maxArea;
    }
    g_max_stencil_area = maxArea;
    g_base_stencil_count = n;
    // what the free-region strategy reads of the run preparation: no marker yet
    g_best_length = 1e99;
    g_total_net_area = 0.0;
    g_min_stencil_area = 1e99;
    for (int32_t k = 1; k <= n; k++) {
      g_total_net_area += stencil_table[k].area * in.copies[k - 1];
      if (stencil_table[k].area < g_min_stencil_area) g_min_stencil_area = stencil_table[k].area;
    }
    hodo_acquisition_install();
    // The free-position search over the whole length for every piece, whatever an earlier
    // request left installed; the parameters the search reads at fixed values.
    hg_run_values_hook = whole_length_values;
    g_elapsed_s = 0.0;
    g_hgas5eqd.value.i = 0;
    g_fixts.value.i = 0;
    ASSERT_EQ(plaz_alloc(p), 0);
    ASSERT_EQ(plaz_reset_entries(p), 0);
    g_piece_count = g_piece_count2 = p->count;
  }

  // Sets up the instance as a request of one stencil per item and lays every entry in turn
  // with run strategy `strategy`; the positions go to *pOut.
  void lay(const Instance &in, int32_t strategy, std::vector<double> *pOut) {
    prepare(in, strategy);
    if (HasFatalFailure()) return;
    std::vector<ClipperLib::Path> laid;
    pOut->clear();
    for (int32_t e = 1; e <= p->count; e++) {
      PlazCandidateRec c = candidate(e);
      double pos[2] = {0, 0};
      StrategyOutcome *o = nullptr;
      int32_t rc = hg_find_entry_position(p, &c, pos, &o);
      ne_free(o);
      std::string what = in.name + " strategy " + std::to_string(strategy) + " entry " +
                         std::to_string(e);
      ASSERT_EQ(rc, 0) << what;
      ASSERT_LT(pos[0], NO_POSITION) << what;
      ASSERT_EQ(plaz_move_entry(p, e, pos[0], pos[1], 0, 0.0, LAY_FROM_STENCIL, 1), 0) << what;
      pOut->push_back(pos[0]);
      pOut->push_back(pos[1]);
      const double *q = p->outline[e];
      int32_t m = p->outline_count[e];
      for (int32_t i = 0; i < m; i++) {
        ASSERT_GE(q[2 * i], -1e-6) << what;
        ASSERT_GE(q[2 * i + 1], -1e-6) << what;
        ASSERT_LE(q[2 * i + 1], in.width + 1e-6) << what;
      }
      ClipperLib::Path mine = path(q, m);
      double a = fabs(ClipperLib::Area(mine)) / (kScale * kScale);
      for (size_t j = 0; j < laid.size(); j++) {
        double b = fabs(ClipperLib::Area(laid[j])) / (kScale * kScale);
        ASSERT_LE(overlap_area(mine, laid[j]), 1e-6 * (a < b ? a : b))
            << what << " overlaps entry " << j + 1;
      }
      laid.push_back(mine);
      // the free regions hold the pieces cut out so far: none of them may lie under a region
      if (strategy == 5 && e >= 2) {
        ASSERT_NO_FATAL_FAILURE(no_region_covers(laid, laid.size() - 2, laid.size() - 1, what));
      }
    }
    if (strategy == 5) {
      ASSERT_NO_FATAL_FAILURE(no_region_covers(laid, 0, laid.size() - 1, in.name + " at the end"));
    }
    plaz_pos_edge_contact_free();
    free_run_state();
    hodo_cache_free();
    free_all_stencils();
  }
};

TEST_F(StripLaying, EveryPieceLiesInTheStripClearOfThoseBefore) {
  // every piece of every instance, its whole demand
  const char *names[] = {"jakobs1", "jakobs2", "shapes0", "shapes1", "dagli",  "fu",      "albano",
                         "blaz1",   "mao",     "marques", "swim",    "shirts", "trousers"};
  int32_t loaded = 0;
  for (const char *z : names) {
    Instance in = load(z, 1000);
    if (in.pieces.empty()) continue;
    loaded++;
    for (int32_t strategy : {1, 3, 5}) {
      std::vector<double> pos;
      lay(in, strategy, &pos);
      if (HasFatalFailure()) return;
    }
  }
  if (loaded == 0) GTEST_SKIP() << "no strip-packing instances";
}

TEST_F(StripLaying, CacheHitsGiveTheSamePositionsAsComputedSpaces) {
  // Two copies of every piece, so that each second copy can find the space stored for its
  // first against fewer laid pieces. Only a space over the whole length is stored, which the
  // solution-space search (strategy 2) asks for when it draws over the whole length (spread
  // 0); the windowed strategies never hit.
  Instance in = load("jakobs1", 1000, 2);
  if (in.pieces.empty()) GTEST_SKIP() << "no jakobs1 instance";
  sol_space_spread_x = 0.0;
  for (int32_t strategy : {2}) {
    std::vector<double> cached, computed;
    g_real_store = saved_store;
    hg_region_store = saved_store;
    hg_region_store.lookup = counted;
    hg_region_store.record = counted_record;
    hg_region_store.create = counted_create;
    g_hits = 0;
    lay(in, strategy, &cached);
    if (HasFatalFailure()) return;
    EXPECT_GT(g_hits, 0) << "strategy " << strategy << " records " << g_records << " creates " << g_creates;
    hg_region_store.lookup = never_found;
    lay(in, strategy, &computed);
    if (HasFatalFailure()) return;
    hg_region_store = saved_store;
    ASSERT_EQ(cached.size(), computed.size());
    for (size_t i = 0; i < cached.size(); i++)
      EXPECT_EQ(cached[i], computed[i]) << "strategy " << strategy << " value " << i;
  }
}


TEST_F(StripLaying, AKeptPrefixResumesFromTheRegionsRecordedAfterIt) {
  Instance in = load("jakobs1", 1000);
  if (in.pieces.empty()) GTEST_SKIP() << "no jakobs1 instance";
  std::mt19937 gen(5);
  // The strategy asked about an entry that is not laid, on a space far from everything: it
  // brings the regions up to date and nothing else.
  std::vector<double> far_away = {1e4, 1e4 + 30, 1e4 + 10, 1e4, 1e4, 1e4};
  double *ring = far_away.data();
  int32_t ring_count = 3;
  double ring_area = 150.0;
  EntrySolutionSpace tiny{};
  tiny.rings = &ring;
  tiny.counts = &ring_count;
  tiny.areas = &ring_area;
  tiny.n = 1;
  auto ask = [&](int32_t e) {
    PlazCandidateRec c = candidate(e);
    double pos[2];
    plaz_pos_edge_contact(p, &c, &tiny, nullptr, pos, nullptr);
  };
  for (int32_t trial = 0; trial < 4; trial++) {
    prepare(in, 5);
    if (HasFatalFailure()) return;
    int32_t n = p->count;
    std::vector<int32_t> order(n);
    for (int32_t i = 0; i < n; i++) order[i] = i + 1;
    std::shuffle(order.begin(), order.end(), gen);
    std::string what = "trial " + std::to_string(trial);
    // run 1: every entry in the drawn order
    g_run_number = 1000;
    for (int32_t e : order) {
      PlazCandidateRec c = candidate(e);
      double pos[2];
      StrategyOutcome *o = nullptr;
      ASSERT_EQ(hg_find_entry_position(p, &c, pos, &o), 0) << what;
      ne_free(o);
      ASSERT_EQ(plaz_move_entry(p, e, pos[0], pos[1], 0, 0.0, LAY_FROM_STENCIL, 1), 0) << what;
    }
    // run 2 keeps the first k entries: the regions after the k-th come back
    int32_t k = 1 + (int32_t)(gen() % (uint32_t)(n - 2));
    for (int32_t j = k; j < n; j++) plaz_entry_unlink(p, order[j], 1);
    g_run_number = 1001;
    ASSERT_EQ(region_history_matched(edge_contact_history(), p->placed, p->position, p->angle,
                                     p->flip),
              k)
        << what;
    ask(order[k]);
    EXPECT_EQ(region_history_level_count(edge_contact_history()), k) << what;
    ClipperLib::Paths restored = free_regions_now();
    // the same k entries cut afresh in a new request
    std::vector<double> poses;
    for (int32_t j = 0; j < k; j++) {
      poses.push_back(p->position[2 * order[j]]);
      poses.push_back(p->position[2 * order[j] + 1]);
    }
    for (int32_t j = 0; j < k; j++) plaz_entry_unlink(p, order[j], 1);
    nest_request_number++;
    for (int32_t j = 0; j < k; j++) {
      ASSERT_EQ(plaz_move_entry(p, order[j], poses[2 * j], poses[2 * j + 1], 0, 0.0,
                                LAY_FROM_STENCIL, 1),
                0);
      ask(order[k]);
    }
    ClipperLib::Paths fresh = free_regions_now();
    EXPECT_LE(area_of(clipper_op(ClipperLib::ctXor, restored, fresh)), 1e-6 * area_of(fresh))
        << what << " k " << k;
    // a kept entry moved by 1e-6, or turned, ends the matched prefix there
    // (the entries cut again after a change are recorded by their left ends, so the second
    // change picks one before the first)
    int32_t bound = k;
    for (int32_t change = 0; change < 2; change++) {
      int32_t j = bound > 0 ? (int32_t)(gen() % (uint32_t)bound) : 0, e = order[j];
      bound = j;
      double x = p->position[2 * e], y = p->position[2 * e + 1], angle = p->angle[e];
      double nx = x + 1e-6;
      while (fabs(nx - x) < 1e-6) nx = nextafter(nx, 1e300);
      if (change == 0)
        ASSERT_EQ(plaz_move_entry(p, e, nx, y, 0, angle, LAY_FROM_STENCIL, 1), 0);
      else
        ASSERT_EQ(plaz_move_entry(p, e, x, y, 0, angle + M_PI / 2, LAY_FROM_STENCIL, 1), 0);
      g_run_number++;
      EXPECT_EQ(region_history_matched(edge_contact_history(), p->placed, p->position, p->angle,
                                       p->flip),
                j)
          << what << (change ? " turned " : " moved ") << j;
      ask(order[k]);
      // the entries from there on are cut again, one level each
      EXPECT_EQ(region_history_level_count(edge_contact_history()), k) << what;
      std::vector<ClipperLib::Path> laid;
      for (int32_t i = 0; i < k; i++)
        laid.push_back(path(p->outline[order[i]], p->outline_count[order[i]]));
      ASSERT_NO_FATAL_FAILURE(no_region_covers(laid, 0, (size_t)k, what));
    }
    plaz_pos_edge_contact_free();
    free_run_state();
    hodo_cache_free();
    free_all_stencils();
  }
}

}  // namespace
#endif
