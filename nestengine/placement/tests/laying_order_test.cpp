// Laying orders: fresh orders and neighbour steps (reproducible under a seed, and the
// structural rules of every order over random requests), the checkpoint schedule, the number
// of changes of a neighbour step, the order checks, the candidate rotation angles and their
// draws, and the left and right start positions.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/dyn_para_tune.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/intervals.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/simultaneous_rotation.h"
#include "nestengine/foundation/statistics.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/fixing_phase.h"
#include "nestengine/placement/laying_order.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/neighbour_conf.h"
#include "nestengine/placement/rotation_angles.h"
#include "nestengine/placement/run_behaviour.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/start_positions.h"

namespace {

const double kDeg = M_PI / 180.0;

// One stencil of a test request.
struct Piece {
  double w = 10.0, h = 10.0;  // a rectangle at the origin, w along the length
  int32_t copies = 1;
  int32_t group = 1;
  int32_t flip = 0;
  double rot_lo = 0.0, rot_hi = 0.0, rot_step = 0.0;  // allowed angles, radians
  int32_t dl_role = 0;        // 1 upper, 2 lower piece of a double-layer pair
  int32_t lr_partner = 0;
  std::vector<int32_t> overlap;
};

Piece piece(double w, double h, int32_t copies = 1, int32_t group = 1, int32_t flip = 0,
            double lo = 0.0, double hi = 0.0, double step = 0.0) {
  Piece p;
  p.w = w;
  p.h = h;
  p.copies = copies;
  p.group = group;
  p.flip = flip;
  p.rot_lo = lo;
  p.rot_hi = hi;
  p.rot_step = step;
  return p;
}

std::vector<double> rect_outline(double w, double h) { return plazfix::rect(0.0, 0.0, w, h); }

class LayingOrders : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_arf_ = g_arf_exp;
    saved_hglr_ = g_hglr;
    saved_eqd_ = g_hgas5eqd;
    nest_request_number += 1;  // each test is a request of its own
    clear_error_list();
    layer_type = 0;
    g_run_number = 1;
    g_fresh_order_count = 0;
    g_base_stencil_count = 1;
    g_surface_width = 100.0;
    g_surface_box = SurfaceBox{0.0, 0.0, 20000.0, 100.0, 20000.0 * 100.0};
    g_arf_exp.value.d = 3.5;
    g_arf_exp.dyn_kind = NAMED_PARAM_FIXED;
    g_hglr.value.i = 9;
    g_hglr.dyn_kind = NAMED_PARAM_FIXED;
    g_hgas5eqd.dyn_kind = NAMED_PARAM_FIXED;
    g_lr_warmup = 75;
    g_direction_bias_mode = 0;
    g_splice_max_distance = 0.0;
    rand_seed(7);
  }
  void TearDown() override {
    free_run_state();
    rotation_angles_free();
    laying_order_forget_request();
    free_all_stencils();
    layer_type = 0;
    g_run_number = 0;
    g_fresh_order_count = 0;
    g_fix_request = 0;
    g_max_stencil_area = 0.0;
    g_max_stencil_extent = 0.0;
    g_total_net_area = 0.0;
    g_best_yield = 0.0;
    g_ref_length = 0.0;
    g_arf_exp.value = saved_arf_.value;
    g_arf_exp.dyn_kind = saved_arf_.dyn_kind;
    g_hglr.value = saved_hglr_.value;
    g_hglr.dyn_kind = saved_hglr_.dyn_kind;
    g_hgas5eqd.dyn_kind = saved_eqd_.dyn_kind;
    g_surface_width = 0.0;
    g_surface_box = SurfaceBox{0.0, 0.0, 0.0, 0.0, 0.0};
    g_base_stencil_count = 0;
    g_lr_warmup = 75;
    g_yield_step = 0.1;
    clear_error_list();
  }

  // The stencil table of the pieces and the run's placement with its start values.
  void build(const std::vector<Piece> &pieces) {
    free_run_state();
    rotation_angles_free();
    free_all_stencils();
    int32_t n = (int32_t)pieces.size();
    plazfix::table(n);
    g_max_stencil_area = 0.0;
    g_max_stencil_extent = 0.0;
    for (int32_t k = 1; k <= n; k++) {
      const Piece &pc = pieces[k - 1];
      std::vector<double> outline = rect_outline(pc.w, pc.h);
      plazfix::stencil(k, outline, pc.copies);
      StencilRec *s = &stencil_table[k];
      for (int32_t kind : {STENCIL_KIND_KBF, STENCIL_KIND_GP}) {
        stencil_new_outlines(s, kind, STENCIL_SLOT_OUTER, 1);
        plazfix::fill_outline(s->outlines[kind][STENCIL_SLOT_OUTER][0], outline);
      }
      s->ext_xmin[2] = 0.0;
      s->ext_xmax[2] = pc.w;
      s->ext_ymin[2] = 0.0;
      s->ext_ymax[2] = pc.h;
      s->group = (int32_t *)ne_malloc(sizeof(int32_t));
      *s->group = pc.group;
      s->flip = pc.flip;
      intervals_set_single(s, pc.rot_lo, pc.rot_hi, pc.rot_step);
      s->dl_role = pc.dl_role;
      s->lr_partner = pc.lr_partner;
      if (!pc.overlap.empty()) {
        s->overlap_partners = (int32_t *)ne_malloc(pc.overlap.size() * sizeof(int32_t));
        for (size_t j = 0; j < pc.overlap.size(); j++) s->overlap_partners[j] = pc.overlap[j];
        s->overlap_count = (int32_t)pc.overlap.size();
      }
      g_max_stencil_area = std::max(g_max_stencil_area, pc.w * pc.h);
      g_max_stencil_extent = std::max(g_max_stencil_extent, std::max(pc.w, pc.h));
    }
    ASSERT_EQ(plaz_alloc(&g_cur_plaz), 0);
    ASSERT_EQ(plaz_reset_entries(&g_cur_plaz), 0);
    ASSERT_EQ(laying_order_alloc(&g_cur_order, g_cur_plaz.count), 0);
    ASSERT_EQ(laying_order_alloc(&g_aux_order, g_cur_plaz.count), 0);
  }

  int32_t fresh() {
    int32_t restart = -1;
    return hg_neighbour_conf(NEIGHBOUR_FRESH, &g_run_order, &g_cur_order, &restart);
  }
  int32_t neighbour() {
    int32_t restart = -1;
    return hg_neighbour_conf(NEIGHBOUR_STEP, &g_run_order, &g_cur_order, &restart);
  }

  NamedParam saved_arf_ = {}, saved_hglr_ = {}, saved_eqd_ = {};

  std::vector<int32_t> entries() const {
    return std::vector<int32_t>(g_cur_order.entry, g_cur_order.entry + g_cur_order.count);
  }
  std::vector<std::string> messages(const char *zFunction) const {
    std::vector<std::string> v;
    for (int32_t i = 0; i < error_list.count; i++)
      if (strcmp(error_list.entries[i]->function_name, zFunction) == 0)
        v.push_back(error_list.entries[i]->text);
    return v;
  }
};

// ---- reproducibility -------------------------------------------------------------------

// The pieces of the reproducibility and property tests: three groups, free rotation in
// quarter turns, free flips, one long rectangle per group.
std::vector<Piece> mixed_pieces() {
  std::vector<Piece> v;
  for (int32_t g = 1; g <= 3; g++) {
    Piece big = piece(40.0, 30.0, 2, g, 3, 0.0, 2.0 * M_PI, M_PI / 2.0);
    Piece small = piece(8.0, 6.0, 3, g, 1, 0.0, 2.0 * M_PI, M_PI);
    Piece odd = piece(15.0, 12.0, 1, g, 2, 0.0, 2.0 * M_PI, 10.0 * kDeg);
    Piece strip = piece(20.0, 80.0, 1, g, 0);
    v.insert(v.end(), {big, small, odd, strip});
  }
  return v;
}

// 50 fresh orders, each followed by 20 neighbour steps of it: every position's entry, angle,
// flip and both side choices, as text.
std::string order_trace(uint32_t seed) {
  rand_seed(seed);
  std::string trace;
  char z[96];
  for (int32_t run = 1; run <= 50; run++) {
    g_run_number = run;
    int32_t restart = -1;
    EXPECT_EQ(hg_neighbour_conf(NEIGHBOUR_FRESH, &g_run_order, &g_cur_order, &restart), 0);
    laying_order_copy(&g_aux_order, &g_cur_order);
    for (int32_t step = 0; step <= 20; step++) {
      if (step > 0) {
        EXPECT_EQ(hg_neighbour_conf(NEIGHBOUR_STEP, &g_run_order, &g_cur_order, &restart), 0);
      }
      for (int32_t i = 0; i < g_cur_order.count; i++) {
        snprintf(z, sizeof z, "%d:%.9f:%d:%d:%d ", (int)g_cur_order.entry[i],
                 g_cur_order.angle[i], (int)g_cur_order.flip[i], (int)g_cur_order.lr_choice[i],
                 (int)g_cur_order.y_choice[i]);
        trace += z;
      }
      trace += "\n";
    }
  }
  return trace;
}

uint64_t fnv1a(const std::string &s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

TEST_F(LayingOrders, OneSeedGivesTheSameOrdersAnotherSeedOthers) {
  build(mixed_pieces());
  std::string a = order_trace(12345);
  laying_order_forget_request();
  rotation_angles_free();
  nest_request_number += 1;
  g_fresh_order_count = 0;
  std::string b = order_trace(12345);
  laying_order_forget_request();
  rotation_angles_free();
  nest_request_number += 1;
  g_fresh_order_count = 0;
  std::string c = order_trace(54321);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // The draws are part of the behaviour: every build of the engine must make this trace of
  // 50 fresh orders and 1,000 neighbour steps.
  EXPECT_EQ(fnv1a(a), 11891923597576853802ull) << "trace hash";
}


// ---- the rules every order keeps, over random requests ---------------------------------

struct RandomRequest {
  std::vector<Piece> pieces;
  std::set<int32_t> fixed_stencils;  // stencils whose first copy is fixed
  std::set<int32_t> excluded;        // entries marked as inactive variants
};

// A random request: 1 to 3 groups, normal pieces, long rectangles, double-layer pairs (layer
// type 2), mutual overlap partners of equal copies in one group, then some fixed first copies
// and excluded entries among the normal pieces.
RandomRequest random_request(std::mt19937 &rng, int32_t layer) {
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  auto pick = [&](int32_t a, int32_t b) { return std::uniform_int_distribution<int32_t>(a, b)(rng); };
  RandomRequest r;
  int32_t nGroups = pick(1, 3);
  int32_t nItems = pick(3, 8);
  std::vector<int32_t> normal;
  for (int32_t it = 0; it < nItems; it++) {
    int32_t kind = pick(0, layer == 2 ? 3 : 2);
    int32_t group = pick(1, nGroups);
    int32_t rot = pick(0, 2);
    double hi = rot == 0 ? 0.0 : 2.0 * M_PI, step = rot == 1 ? M_PI : M_PI / 2.0;
    if (kind == 0 || kind == 1) {
      Piece p = kind == 0 ? piece(uni(5, 40), uni(5, 40), pick(1, 3), group, pick(0, 3), 0.0, hi,
                                  rot == 0 ? 0.0 : step)
                          : piece(uni(10, 30), uni(55, 90), pick(1, 2), group, 0);
      r.pieces.push_back(p);
      if (kind == 0) normal.push_back((int32_t)r.pieces.size());
    } else if (kind == 2) {
      int32_t copies = pick(1, 2);
      int32_t a = (int32_t)r.pieces.size() + 1;
      Piece pa = piece(uni(3, 8), uni(3, 8), copies, group, 0);
      Piece pb = piece(uni(3, 8), uni(3, 8), copies, group, 0);
      pa.overlap = {a + 1};
      pb.overlap = {a};
      r.pieces.push_back(pa);
      r.pieces.push_back(pb);
    } else {
      int32_t copies = pick(1, 3);
      int32_t u = (int32_t)r.pieces.size() + 1;
      Piece pu = piece(uni(5, 30), uni(5, 30), copies, group, 0, 0.0, hi, rot == 0 ? 0.0 : step);
      Piece pl = pu;
      pl.flip = -2;
      pu.dl_role = 1;
      pu.lr_partner = u + 1;
      pl.dl_role = 2;
      pl.lr_partner = u;
      r.pieces.push_back(pu);
      r.pieces.push_back(pl);
    }
  }
  for (int32_t s : normal)
    if (pick(0, 5) == 0) r.fixed_stencils.insert(s);
  int32_t e = 0;
  for (size_t k = 0; k < r.pieces.size(); k++) {
    for (int32_t c = 0; c < r.pieces[k].copies; c++) {
      e++;
      bool bNormal = std::find(normal.begin(), normal.end(), (int32_t)k + 1) != normal.end();
      bool bFixed = c == 0 && r.fixed_stencils.count((int32_t)k + 1);
      if (bNormal && !bFixed && pick(0, 9) == 0) r.excluded.insert(e);
    }
  }
  return r;
}

bool is_long_at(int32_t e, double angle) {
  int32_t flag = 0;
  is_long_rect_stencil(g_cur_plaz.stencil[e], angle, g_surface_width, nullptr, nullptr, &flag);
  return flag && (layer_type == 0 || g_cur_plaz.dl_role[e] == 0);
}

// The rules of every laying order: each entry once, double-layer pairs adjacent with one
// angle, overlap partners adjacent.
void expect_pairs_and_partners(const LayingOrderList &o, const std::string &what) {
  std::map<int32_t, int32_t> seen;
  for (int32_t i = 0; i < o.count; i++) seen[o.entry[i]]++;
  for (auto [e, n] : seen) EXPECT_EQ(n, 1) << what << ": entry " << e;
  for (int32_t i = 0; i < o.count; i++) {
    int32_t e = o.entry[i];
    if (g_cur_plaz.dl_role[e] == 1) {
      ASSERT_LT(i + 1, o.count) << what;
      int32_t l = o.entry[i + 1];
      int32_t lowerStencil = stencil_table[g_cur_plaz.stencil[e]].lr_partner;
      EXPECT_EQ(g_cur_plaz.stencil[l], lowerStencil) << what << " at " << i;
      EXPECT_EQ(g_cur_plaz.copy[l], g_cur_plaz.copy[e]) << what << " at " << i;
      EXPECT_EQ(o.angle[i + 1], o.angle[i]) << what << " at " << i;
    }
    if (g_cur_plaz.dl_role[e] == 2) {
      ASSERT_GE(i, 1) << what;
      EXPECT_EQ(g_cur_plaz.dl_role[o.entry[i - 1]], 1) << what << " at " << i;
    }
  }
  // Overlap partners: each member of a couple stands right before or right after a copy of
  // its partner.
  for (int32_t i = 0; i < o.count; i++) {
    const StencilRec *s = &stencil_table[g_cur_plaz.stencil[o.entry[i]]];
    if (s->overlap_count == 0) continue;
    bool bBefore = i > 0 && g_cur_plaz.stencil[o.entry[i - 1]] == s->overlap_partners[0];
    bool bAfter = i + 1 < o.count && g_cur_plaz.stencil[o.entry[i + 1]] == s->overlap_partners[0];
    EXPECT_TRUE(bBefore || bAfter) << what << ": overlap member at " << i;
  }
}

TEST_F(LayingOrders, FreshAndNeighbourOrdersKeepTheirRulesOverRandomRequests) {
  std::mt19937 rng(2026);
  for (int32_t trial = 0; trial < 300; trial++) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    nest_request_number += 1;
    int32_t layer = trial % 2 == 0 ? 0 : 2;
    layer_type = layer;
    RandomRequest req = random_request(rng, layer);
    build(req.pieces);
    for (int32_t s : req.fixed_stencils) {
      int32_t e = g_cur_plaz.stencil_entries[s][0];
      g_cur_plaz.fixed[e] = 1;
      g_cur_plaz.angle[e] = M_PI;
      g_cur_plaz.lr_side[e] = 1;
      g_cur_plaz.y_side[e] = -1;
    }
    for (int32_t e : req.excluded) g_cur_plaz.status[e] |= PLAZ_STATUS_INACTIVE_VARIANT;
    g_run_number = trial + 1;
    clear_error_list();
    // The second build of a request is checked: nothing of the first may linger.
    ASSERT_EQ(fresh(), 0) << (error_list.count ? error_list.entries[0]->text : "");
    ASSERT_EQ(fresh(), 0) << (error_list.count ? error_list.entries[0]->text : "");
    EXPECT_EQ(error_list.count, 0);
    const LayingOrderList &o = g_cur_order;

    // Every entry not excluded once; excluded ones (not lower pieces) never.
    std::multiset<int32_t> inOrder(o.entry, o.entry + o.count);
    for (int32_t e = 1; e <= g_cur_plaz.count; e++) {
      bool bExcluded = (g_cur_plaz.status[e] & PLAZ_STATUS_NOT_LAID) != 0 &&
                       g_cur_plaz.dl_role[e] != 2;
      EXPECT_EQ(inOrder.count(e), bExcluded ? 0u : 1u) << "entry " << e;
    }
    // Fixed entries first, in group order, with their placement values.
    int32_t nFixed = (int32_t)req.fixed_stencils.size();
    for (int32_t i = 0; i < o.count; i++) {
      int32_t e = o.entry[i];
      EXPECT_EQ(g_cur_plaz.fixed[e] == 1, i < nFixed) << "position " << i;
      if (i < nFixed) {
        EXPECT_EQ(o.angle[i], M_PI);
        EXPECT_EQ(o.lr_choice[i], 1);
        if (i > 0) {
          EXPECT_LE(g_cur_plaz.group[o.entry[i - 1]], g_cur_plaz.group[e]);
        }
      }
    }
    expect_pairs_and_partners(o, "fresh");
    // After the fixed entries the groups follow one another, and in each group's block the
    // long rectangles stand at its ends: long, others, long.
    for (int32_t i = nFixed + 1; i < o.count; i++)
      EXPECT_LE(g_cur_plaz.group[o.entry[i - 1]], g_cur_plaz.group[o.entry[i]]) << i;
    for (int32_t bs = nFixed; bs < o.count;) {
      int32_t be = bs;
      while (be < o.count && g_cur_plaz.group[o.entry[be]] == g_cur_plaz.group[o.entry[bs]]) be++;
      std::string pattern;
      for (int32_t i = bs; i < be; i++) pattern += is_long_at(o.entry[i], o.angle[i]) ? 'L' : 'n';
      size_t firstN = pattern.find('n'), lastN = pattern.rfind('n');
      if (firstN != std::string::npos) {
        EXPECT_EQ(pattern.substr(firstN, lastN - firstN + 1).find('L'), std::string::npos)
            << "block " << pattern;
      }
      bs = be;
    }
    // Neighbour steps of this order keep the pairs and partners together.
    laying_order_copy(&g_aux_order, &g_cur_order);
    for (int32_t step = 0; step < 30; step++) {
      EXPECT_EQ(neighbour(), 0) << (error_list.count ? error_list.entries[0]->text : "");
      expect_pairs_and_partners(o, "neighbour " + std::to_string(step));
      EXPECT_EQ(o.count, g_aux_order.count);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// The first entry of a group is drawn by the weights (w + 0.5 h)^"arf_exp": with the exponent 0
// every entry is equally likely; with 3.5 the shares are those of the keys 15, 30 and 60. An
// entry without extent (weight 0) keeps a tiny share: it is still drawn, and no message.
TEST_F(LayingOrders, FirstEntryFollowsTheWeights) {
  struct Case {
    double exponent;
    std::vector<double> expected;  // share of each entry at the first position
  } aCases[] = {
      {0.0, {1.0 / 3, 1.0 / 3, 1.0 / 3, 0.0}},
      {3.5, {pow(15, 3.5), pow(30, 3.5), pow(60, 3.5), 0.0}},
  };
  build({piece(10, 10), piece(20, 20), piece(40, 40), piece(0, 0)});
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.exponent);
    g_arf_exp.value.d = c.exponent;
    std::vector<double> share = c.expected;
    double sum = 0;
    for (double v : share) sum += v;
    for (double &v : share) v /= sum;
    const int32_t nBuilds = 4000;
    std::vector<int32_t> first(4, 0);
    for (int32_t b = 0; b < nBuilds; b++) {
      ASSERT_EQ(fresh(), 0);
      ASSERT_EQ(g_cur_order.count, 4);
      ASSERT_EQ(std::set<int32_t>(g_cur_order.entry, g_cur_order.entry + 4).size(), 4u);
      first[g_cur_order.entry[0] - 1]++;
    }
    for (int32_t k = 0; k < 4; k++) {
      double sigma = sqrt(nBuilds * share[k] * (1 - share[k]));
      EXPECT_NEAR(first[k], nBuilds * share[k], 4 * sigma + 1) << "entry " << k + 1;
    }
  }
  // The piece without extent was in every order, and no draw failed.
  EXPECT_TRUE(messages("hg_neighbour_conf").empty());
}


// ---- neighbour steps -------------------------------------------------------------------

TEST_F(LayingOrders, CheckpointRunsFollowTheGeometricSchedule) {
  build({piece(10, 10, 3)});
  std::vector<int32_t> checkpoints;
  for (int32_t run = 1; run <= 40; run++) {
    g_run_number = run;
    if (run == 1) {
      ASSERT_EQ(fresh(), 0);  // the first call of a request builds a fresh order
      laying_order_copy(&g_aux_order, &g_cur_order);
    } else {
      ASSERT_EQ(neighbour(), 0);
    }
    if (neighbour_checkpoint_flag()) checkpoints.push_back(run);
  }
  EXPECT_EQ(checkpoints, (std::vector<int32_t>{1, 2, 3, 4, 6, 8, 11, 15, 20, 26, 34}));
  nest_request_number += 1;  // a new request starts the schedule again
  g_run_number = 1;
  neighbour();
  EXPECT_EQ(neighbour_checkpoint_flag(), 1);
}

TEST_F(LayingOrders, ChangesPerNeighbourAreGeometric) {
  const int32_t nDraws = 10000;
  std::vector<int32_t> counts(12, 0);
  for (int32_t i = 0; i < nDraws; i++) {
    int32_t K = neighbour_change_count(10);
    ASSERT_GE(K, 1);
    ASSERT_LE(K, 10);
    counts[K]++;
  }
  for (int32_t K = 1; K <= 6; K++) {
    double p = (1.0 / 3.0) * pow(2.0 / 3.0, K - 1);
    double sigma = sqrt(nDraws * p * (1 - p));
    EXPECT_NEAR(counts[K], nDraws * p, 4 * sigma) << "K = " << K;
  }
  // An order of one position takes one change at most.
  for (int32_t i = 0; i < 100; i++) EXPECT_EQ(neighbour_change_count(1), 1);
}

TEST_F(LayingOrders, SingleEntryStaysAndSmallEntriesAloneMove) {
  build({piece(10, 10)});
  ASSERT_EQ(fresh(), 0);
  laying_order_copy(&g_aux_order, &g_cur_order);
  for (int32_t i = 0; i < 50; i++) {
    ASSERT_EQ(neighbour(), 0);
    EXPECT_EQ(entries(), (std::vector<int32_t>{1}));
  }
  // One large piece among small ones: a move never takes the large piece out of its place,
  // so it only leaves its position through swaps.
  nest_request_number += 1;
  build({piece(100, 90), piece(5, 5, 6)});
  ASSERT_EQ(fresh(), 0);
  laying_order_copy(&g_aux_order, &g_cur_order);
  int32_t iLarge = 0;
  while (g_aux_order.entry[iLarge] != 1) iLarge++;
  int32_t nMoved = 0;
  for (int32_t i = 0; i < 2000; i++) {
    ASSERT_EQ(neighbour(), 0);
    if (g_cur_order.entry[iLarge] != 1) nMoved++;
  }
  EXPECT_GT(nMoved, 0);  // swaps take the large entry at a
  EXPECT_LT(nMoved, 2000);
}

TEST_F(LayingOrders, MissingOverlapPartnerFailsTheCheck) {
  Piece a = piece(5, 5), b = piece(6, 6), c = piece(30, 30);
  a.overlap = {2};
  b.overlap = {1};
  build({a, b, c});
  ASSERT_EQ(fresh(), 0);
  EXPECT_TRUE(messages("hg_neighbour_conf").empty());
  // b leaves the order (an inactive variant): a's partner is missing behind it.
  g_cur_plaz.status[2] |= PLAZ_STATUS_INACTIVE_VARIANT;
  EXPECT_EQ(fresh(), 1);
  std::vector<std::string> m = messages("hg_neighbour_conf");
  ASSERT_EQ(m.size(), 1u);
  int32_t p = 0;
  while (g_cur_order.entry[p] != 1) p++;
  char z[200];
  snprintf(z, sizeof z,
           "Element '%d' in Plazreihenfolge kann ueberlappt gelegt werden, aber Element '%d' "
           "ist nicht Ueberlappartner",
           (int)p, (int)(p + 1));
  EXPECT_EQ(m[0], z);
}

TEST_F(LayingOrders, LowerPieceWithoutItsUpperPieceFailsTheCheck) {
  layer_type = 2;
  Piece u = piece(10, 10, 1), l = piece(10, 10, 1), x = piece(20, 20);
  u.dl_role = 1;
  u.lr_partner = 2;
  l.dl_role = 2;
  l.lr_partner = 1;
  l.flip = -2;
  build({u, l, x});
  ASSERT_EQ(fresh(), 0);
  ASSERT_EQ(g_cur_order.count, 3);
  int32_t p = 0;
  while (g_cur_order.entry[p] != 1) p++;
  EXPECT_EQ(g_cur_order.entry[p + 1], 2);
  EXPECT_EQ(g_cur_order.flip[p + 1], 2);  // the lower piece's own flip mode
  // A base order with the pair parted, in which no change can be made (the only other
  // position holds the lower piece): the neighbour step reports it.
  g_aux_order.count = 2;
  g_aux_order.entry[0] = 3;
  g_aux_order.entry[1] = 2;
  clear_error_list();
  EXPECT_EQ(neighbour(), 1);
  ASSERT_EQ(messages("hg_neighbour_conf").size(), 1u);
  EXPECT_NE(messages("hg_neighbour_conf")[0].find("ist dubliert unten zu plazieren"),
            std::string::npos);
}

// ---- rotation angles -------------------------------------------------------------------

TEST_F(LayingOrders, CandidateAnglesRunCoarseToFine) {
  build({piece(20, 10, 1, 1, 0, 0.0, 2.0 * M_PI, M_PI / 2.0)});
  double angle = -1.0;
  ASSERT_EQ(hg_bestimme_sinnvollen_drehwinkel(1, 0, ROT_DRAW_WEIGHTED, -1.0, &angle), 0);
  const double *aAngles = nullptr;
  int32_t total = 0, active = 0;
  rotation_candidates(1, 0, &aAngles, &total, &active);
  ASSERT_EQ(total, 4);
  std::vector<double> got(aAngles, aAngles + 4);
  std::vector<double> want = {0.0, M_PI, M_PI / 2.0, 3.0 * M_PI / 2.0};
  for (int32_t i = 0; i < 4; i++) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
}

TEST_F(LayingOrders, ActivePrefixGrowsWithFreshOrders) {
  // One-degree steps: 360 candidates, all fitting (a small piece on a wide surface).
  struct Case {
    int32_t base_stencils, fresh_orders, active;
  } aCases[] = {{1, 0, 10}, {1, 100, 40}, {1, 200, 80}, {1, 5000, 80}, {150, 0, 2},
                {7, 0, 7}, {7, 150, 45}};
  build({piece(10, 8, 1, 1, 0, 0.0, 2.0 * M_PI, kDeg)});
  for (const Case &c : aCases) {
    g_base_stencil_count = c.base_stencils;
    g_fresh_order_count = c.fresh_orders;
    double angle = 0.0;
    ASSERT_NE(hg_bestimme_sinnvollen_drehwinkel(1, 0, ROT_DRAW_WEIGHTED, -1.0, &angle), 9);
    const double *aAngles = nullptr;
    int32_t total = 0, active = 0;
    rotation_candidates(1, 0, &aAngles, &total, &active);
    EXPECT_EQ(total, 360);
    EXPECT_EQ(active, c.active) << c.base_stencils << " stencils, " << c.fresh_orders;
  }
}

TEST_F(LayingOrders, ReferenceAngleIsComparedOnTheCircle) {
  // One fixed angle of 6.27 rad and a tolerance of 0.05.
  Piece p = piece(10, 8, 1, 1, 0, 6.27, 6.27, 0.0);
  build({p});
  stencil_table[1].rot_tolerance = 0.05;
  struct Case {
    double reference;
    int32_t result;
    double angle;
  } aCases[] = {{0.01, 0, 6.27}, {6.30, 0, 6.27}, {6.2, 9, 0.0}, {3.0, 9, 0.0},
                {-1.0, 0, 6.27}};
  for (const Case &c : aCases) {
    double angle = -5.0;
    EXPECT_EQ(hg_bestimme_sinnvollen_drehwinkel(1, 0, ROT_DRAW_WEIGHTED, c.reference, &angle),
              c.result)
        << c.reference;
    EXPECT_NEAR(angle, c.angle, 1e-12) << c.reference;
  }
}

TEST_F(LayingOrders, HalfTurnRunKeepsToHalfTurnsOfItsFirstAngle) {
  build({piece(20, 10, 1, 1, 0, 0.0, 2.0 * M_PI, M_PI / 2.0)});
  int32_t nRuns = 0;
  for (int32_t run = 1; run < 5000 && nRuns < 5; run++) {
    g_run_number = run;
    double first = 0.0;
    hg_bestimme_sinnvollen_drehwinkel(1, 0, ROT_DRAW_WEIGHTED, -1.0, &first);
    if (rotation_run_mode() != 1 || fabs(first - M_PI / 2.0) > 1e-9) continue;
    nRuns++;
    std::set<int64_t> seen;
    for (int32_t i = 0; i < 200; i++) {
      double a = 0.0;
      ASSERT_EQ(hg_bestimme_sinnvollen_drehwinkel(1, 0, ROT_DRAW_WEIGHTED, -1.0, &a), 0);
      seen.insert(llround(a / kDeg));
    }
    EXPECT_EQ(seen, (std::set<int64_t>{90, 270}));
  }
  EXPECT_EQ(nRuns, 5);
}

TEST_F(LayingOrders, NoRepeatModeUsesEveryCandidateBeforeWrapping) {
  build({piece(20, 10, 1, 1, 0, 0.0, 2.0 * M_PI, M_PI / 2.0)});
  // A run without a run-angle mode, so no candidate is refused.
  int32_t run = 1;
  for (;; run++) {
    g_run_number = run;
    double a = 0.0;
    hg_bestimme_sinnvollen_drehwinkel(1, 0, ROT_DRAW_RESET, -1.0, &a);
    if (rotation_run_mode() == 0) break;
  }
  for (int32_t round = 0; round < 3; round++) {
    std::set<int64_t> seen;
    for (int32_t i = 0; i < 4; i++) {
      double a = 0.0;
      int32_t result = hg_bestimme_sinnvollen_drehwinkel(1, 0, ROT_DRAW_NO_REPEAT, -1.0, &a);
      EXPECT_EQ(result, round > 0 && i == 0 ? 1 : 0) << round << "/" << i;
      seen.insert(llround(a / kDeg));
    }
    EXPECT_EQ(seen.size(), 4u) << "round " << round;
  }
  // The cycling mode takes the candidates in list order and reports the wrap.
  double a = 0.0;
  std::vector<int64_t> cycle;
  std::vector<int32_t> results;
  for (int32_t i = 0; i < 5; i++) {
    results.push_back(hg_bestimme_sinnvollen_drehwinkel(1, 0, ROT_DRAW_CYCLE, -1.0, &a));
    cycle.push_back(llround(a / kDeg));
  }
  EXPECT_EQ(cycle, (std::vector<int64_t>{0, 180, 90, 270, 0}));
  EXPECT_EQ(results, (std::vector<int32_t>{0, 0, 0, 0, 1}));
}

TEST_F(LayingOrders, StencilTooWideAtEveryAngleFallsBackToItsFirstBound) {
  g_surface_width = 50.0;
  build({piece(120, 110, 1, 1, 0, 0.5, 2.0 * M_PI, M_PI / 2.0)});
  double angle = 0.0;
  EXPECT_EQ(hg_bestimme_sinnvollen_drehwinkel(1, 2, ROT_DRAW_WEIGHTED, -1.0, &angle), 0);
  EXPECT_DOUBLE_EQ(angle, 0.5);
  std::vector<std::string> m = messages("hg_bestimme_sinnvollen_drehwinkel");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0], "Keinen sinnvollen Drehwinkel gefunden fuer Flipwert 2.");
  // Only the angles at which the piece fits across the width stay candidates.
  clear_error_list();
  build({piece(80, 40, 1, 1, 0, 0.0, 2.0 * M_PI, M_PI / 2.0)});
  nest_request_number += 1;
  hg_bestimme_sinnvollen_drehwinkel(1, 0, ROT_DRAW_WEIGHTED, -1.0, &angle);
  const double *aAngles = nullptr;
  int32_t total = 0, active = 0;
  rotation_candidates(1, 0, &aAngles, &total, &active);
  ASSERT_EQ(total, 2);
  EXPECT_NEAR(aAngles[0], 0.0, 1e-9);
  EXPECT_NEAR(aAngles[1], M_PI, 1e-9);
}

TEST_F(LayingOrders, LimitedAngleListAddsRemovesAndStaysWithinItsMaximum) {
  build({piece(10, 10)});
  int32_t saved = g_max_limited_angles;
  g_max_limited_angles = 2;
  PlacementRec p = {};
  double aStore[2] = {0.0, 0.0};
  p.limited_angles = aStore;
  p.limited_angle_capacity = 2;
  hg_verwalte_begrenzte_drehwinkel(&p, 1.0, 1);
  hg_verwalte_begrenzte_drehwinkel(&p, 1.0 + 1e-8, 1);  // the same angle
  hg_verwalte_begrenzte_drehwinkel(&p, 2.0, 1);
  EXPECT_EQ(p.limited_angle_count, 2);
  hg_verwalte_begrenzte_drehwinkel(&p, 3.0, 1);
  EXPECT_EQ(p.limited_angle_count, 2);
  EXPECT_EQ(messages("hg_verwalte_begrenzte_drehwinkel"),
            (std::vector<std::string>{"Max rot angle num exceeded. Error."}));
  hg_verwalte_begrenzte_drehwinkel(&p, 1.0, 2);
  ASSERT_EQ(p.limited_angle_count, 1);
  EXPECT_EQ(aStore[0], 2.0);
  hg_verwalte_begrenzte_drehwinkel(&p, 0.0, 3);
  EXPECT_EQ(p.limited_angle_count, 0);
  g_max_limited_angles = saved;
}

// ---- left and right start positions ----------------------------------------------------

TEST_F(LayingOrders, StartPositionsFollowHglrAndTheWarmUp) {
  build({piece(30, 20), piece(700, 20)});
  g_surface_box.min_x = 5.0;
  g_ref_length = 400.0;
  struct Case {
    int32_t hglr, fresh, wanted;
    int32_t entry;
    double x;
    int32_t flag;
  } aCases[] = {
      {1, 500, 1, 1, 5.0, 1},  // "hglr" 1: the surface's start, always
      {1, 500, 0, 1, 5.0, 1},
      {9, 10, 0, 1, 5.0, 1},   // before the warm-up: the start with the flag 1
      {2, 10, 0, 1, 5.0, 1},
  };
  for (const Case &c : aCases) {
    g_hglr.value.i = c.hglr;
    g_fresh_order_count = c.fresh;
    double x = 0.0;
    int32_t flag = 0;
    lr_start_positions(&g_cur_plaz, 0, 0, 0.0, 0, &x, &flag, LR_POS_RUN_START, -1);
    for (int32_t i = 0; i < 20; i++) {
      flag = c.wanted;
      lr_start_positions(&g_cur_plaz, c.entry, 0, 0.0, 0, &x, &flag, LR_POS_CHOOSE, -1);
      EXPECT_EQ(x, c.x) << c.hglr << "/" << c.fresh;
      EXPECT_EQ(flag, c.flag);
    }
  }
  // After the warm-up, in a run that keeps e: the end position at which the best yield grows
  // by e, 100 / 80.5 x 81000 / 150 = 670.81.
  g_hglr.value.i = 9;
  g_fresh_order_count = 100;
  g_run_number = 2001;
  g_yield_step = 0.5;
  g_best_yield = 80.0;
  g_total_net_area = 81000.0;
  g_surface_width = 150.0;
  double x = 0.0;
  int32_t flag = 0, kind = -1;
  lr_start_positions(&g_cur_plaz, 0, 0, 0.0, 0, &x, &flag, LR_POS_RUN_START, -1);
  ASSERT_EQ(lr_start_position_count(), 2);
  lr_start_position_at(1, &x, &kind);
  EXPECT_NEAR(x, 670.81, 0.005);
  EXPECT_EQ(kind, LR_POS_END);
  EXPECT_EQ(g_yield_step, 0.5);
  // An entry that wants the end: it ends there; one longer than the room gets the first entry.
  struct Pick {
    int32_t entry, wanted;
    double x;
    int32_t flag;
  } aPicks[] = {{1, 0, 100.0 / 80.5 * 540.0, 0}, {1, 1, 5.0, 1}, {2, 0, 5.0, 1}};
  for (const Pick &pk : aPicks) {
    flag = pk.wanted;
    lr_start_positions(&g_cur_plaz, pk.entry, 0, 0.0, 0, &x, &flag, LR_POS_CHOOSE, -1);
    EXPECT_NEAR(x, pk.x, 1e-9) << pk.entry << "/" << pk.wanted;
    EXPECT_EQ(flag, pk.flag);
  }
}

TEST_F(LayingOrders, YieldStepIsRenewedFromTheRecentGains) {
  build({piece(10, 10)});
  g_hglr.value.i = 9;
  g_fresh_order_count = 100;
  int32_t slot = -1;
  ASSERT_EQ(stat_create(&slot), 0);
  ASSERT_EQ(stat_keep_values(slot, 1000), 0);
  double x = 0.0;
  int32_t flag = 0;
  // Early runs draw e from [0.1, 20 - 15 run / 2000] (fewer than 20 stencils).
  for (int32_t run : {0, 1000, 1999}) {
    g_run_number = run;
    lr_start_positions(&g_cur_plaz, 0, 0, 0.0, 0, &x, &flag, LR_POS_RUN_START, slot);
    EXPECT_GE(g_yield_step, 0.1);
    EXPECT_LE(g_yield_step, 20.0 - 15.0 * run / 2000.0);
  }
  // Later, at run 2200: gains summing to 2 or more give 2.0; small gains give [0.1, 0.5].
  for (int32_t i = 0; i < 10; i++) stat_add(slot, 0.3);
  g_run_number = 2200;
  lr_start_positions(&g_cur_plaz, 0, 0, 0.0, 0, &x, &flag, LR_POS_RUN_START, slot);
  EXPECT_EQ(g_yield_step, 2.0);
  stat_free(slot);
  ASSERT_EQ(stat_create(&slot), 0);
  ASSERT_EQ(stat_keep_values(slot, 1000), 0);
  stat_add(slot, 0.05);
  lr_start_positions(&g_cur_plaz, 0, 0, 0.0, 0, &x, &flag, LR_POS_RUN_START, slot);
  EXPECT_GE(g_yield_step, 0.1);
  EXPECT_LE(g_yield_step, 0.5);
  // Runs past 2000 that are no multiple of 200 keep it.
  double kept = g_yield_step;
  g_run_number = 2201;
  lr_start_positions(&g_cur_plaz, 0, 0, 0.0, 0, &x, &flag, LR_POS_RUN_START, slot);
  EXPECT_EQ(g_yield_step, kept);
  stat_free(slot);
}


// ---- side choices, tuning and rotation groups -------------------------------------------

TEST_F(LayingOrders, SideChoicesFollowHglrAndTheDirectionBias) {
  build({piece(10, 10)});
  // Per run: 20 left/right choices; count the runs that were all right or all left.
  struct Case {
    int32_t hglr;
    double all_right, all_left;  // expected shares of such runs
  } aCases[] = {{1, 0.0, 1.0}, {2, 1.0, 0.0}, {9, 0.05, 0.10}};
  const int32_t nRuns = 4000;
  for (const Case &c : aCases) {
    g_hglr.value.i = c.hglr;
    int32_t nRight = 0, nLeft = 0;
    for (int32_t run = 1; run <= nRuns; run++) {
      g_run_number = run;
      int32_t sum = 0;
      for (int32_t i = 0; i < 20; i++) {
        int32_t side = 0;
        choose_lr_side(&side);
        ASSERT_TRUE(side == 1 || side == -1);
        sum += side;
      }
      nRight += sum == 20;
      nLeft += sum == -20;
    }
    for (auto [got, p] : {std::pair{nRight, c.all_right}, std::pair{nLeft, c.all_left}}) {
      double sigma = sqrt(nRuns * p * (1 - p));
      EXPECT_NEAR(got, nRuns * p, 4 * sigma + 2) << "hglr " << c.hglr;
    }
  }
  // Across the width: a bias of 70 % for side 1 (0.3 + 0.7) always gives -1, for side 2 +1.
  for (int32_t mode : {1, 2}) {
    g_direction_bias_mode = mode;
    g_direction_bias_percent = 70.0;
    for (int32_t run = 1; run <= 50; run++) {
      g_run_number = run;
      int32_t side = 0;
      choose_y_side(&side);
      EXPECT_EQ(side, mode == 1 ? -1 : 1);
    }
  }
}

TEST_F(LayingOrders, TunedParametersAreDrawnAtEveryCall) {
  build({piece(10, 10, 2)});
  double aExp[] = {2.0, 2.0}, aLr[] = {2.0, 2.0}, aEqd[] = {14.0, 14.0};
  ASSERT_EQ(dyn_para_tune_init_para("hg_auslege_reihenfolge_exp", aExp, 1, 10, 0, 0, 0, 0,
                                    nullptr), 0);
  ASSERT_EQ(dyn_para_tune_init_para("hg_links_rechts_plazieren", aLr, 1, 10, 0, 0, 0, 0,
                                    nullptr), 0);
  ASSERT_EQ(dyn_para_tune_init_para("hg_auslege_strat5_eqd_vertex_num", aEqd, 1, 10, 0, 0, 0,
                                    0, nullptr), 0);
  g_arf_exp.dyn_kind = NAMED_PARAM_DYNAMIC;
  g_hglr.dyn_kind = NAMED_PARAM_DYNAMIC;
  g_hgas5eqd.dyn_kind = NAMED_PARAM_DYNAMIC;
  g_hglr.value.i = 9;
  g_hgas5eqd.value.i = 18;
  g_fresh_order_count = 75;  // not beyond the warm-up yet: "hglr" stays
  ASSERT_EQ(fresh(), 0);
  EXPECT_EQ(g_arf_exp.value.d, 2.0);
  EXPECT_EQ(g_hgas5eqd.value.i, 14);
  EXPECT_EQ(g_hglr.value.i, 9);
  ASSERT_EQ(fresh(), 0);  // the count is now 77
  EXPECT_EQ(g_hglr.value.i, 2);
  dyn_para_tune_free();
}

TEST_F(LayingOrders, HalfTurnGroupsShareZeroAndPiEvenly) {
  // Four stencils, each its own rotation group that allows 0 and pi.
  std::vector<Piece> v(4, piece(12, 10, 1, 1, 0, 0.0, 2.0 * M_PI, M_PI));
  v.push_back(piece(30, 20));
  build(v);
  std::vector<const IntervalList *> ranges(5, nullptr);
  for (int32_t k = 1; k <= 4; k++) {
    stencil_table[k].simrot_groups = (int32_t *)ne_malloc(sizeof(int32_t));
    stencil_table[k].simrot_groups[0] = k;
    ranges[k] = &stencil_table[k].rot_intervals;
  }
  const IntervalList **savedRanges = g_rot_group_ranges;
  int32_t savedCount = g_rot_group_count;
  g_rot_group_ranges = ranges.data();
  g_rot_group_count = 4;
  nest_request_number += 1;
  for (int32_t b = 0; b < 30; b++) {
    ASSERT_EQ(fresh(), 0);
    int32_t nZero = 0, nPi = 0;
    for (int32_t i = 0; i < g_cur_order.count; i++) {
      if (g_cur_order.entry[i] > 4) continue;
      nZero += fabs(g_cur_order.angle[i]) < 1e-9;
      nPi += fabs(g_cur_order.angle[i] - M_PI) < 1e-9;
    }
    EXPECT_EQ(nZero, 2);
    EXPECT_EQ(nPi, 2);
  }
  // A fixed entry gives its group the allowed angle nearest to its own.
  g_cur_plaz.fixed[1] = 1;
  g_cur_plaz.angle[1] = 3.0;
  ASSERT_EQ(fresh(), 0);
  EXPECT_EQ(g_cur_order.entry[0], 1);
  EXPECT_EQ(g_cur_order.angle[0], 3.0);
  g_rot_group_ranges = savedRanges;
  g_rot_group_count = savedCount;
}

}  // namespace
