// Properties of the bound, corner and lane strategies over the shapes of the ESICUP
// strip-packing instances:
// - on random solution spaces (ESICUP outlines as rings, rectangles as holes) every position a
//   strategy returns lies in the space, or on its boundary within 1e-6, or is none; judged by
//   Clipper and by a distance of our own, not by the engine's polygon code;
// - laid one after another through the position search with the real solution spaces, no two
//   pieces overlap (Clipper) and every piece stays inside the strip.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <polyclipping/clipper.hpp>

#include <random>
#include <string>
#include <vector>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/tests/error_list_aside.h"
#include "nestengine/foundation/tests/strip_packing_outlines.h"
#include "nestengine/hodographs/hodo_cache.h"
#include "nestengine/hodographs/tests/clipper_oracle.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/entry_laying.h"
#include "nestengine/placement/hodo_acquisition.h"
#include "nestengine/placement/strategy_lanes.h"
#include "nestengine/placement/strategy_sharp_corner.h"
#include "nestengine/placement/tests/strategy_fixtures.h"

#if VESTAMO_HAVE_STRIP_PACKING

namespace {

using spacefix::Ring;
using spacefix::Space;

const double kScale = kClipperScale;
ClipperLib::Path path(const double *pts, int32_t n) { return clipper_path(pts, n); }
double overlap_area(const ClipperLib::Path &a, const ClipperLib::Path &b) {
  return clipper_paths_area(clipper_op(ClipperLib::ctIntersection, {a}, {b}));
}

// Distance from (x, y) to the closed ring, by our own segment distance.
double ring_distance(const Ring &r, double x, double y) {
  double best = 1e99;
  size_t n = r.size() / 2;
  for (size_t i = 0; i < n; i++) {
    double ax = r[2 * i], ay = r[2 * i + 1];
    double bx = r[2 * ((i + 1) % n)], by = r[2 * ((i + 1) % n) + 1];
    double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / l2 : 0.0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    double d = hypot(x - (ax + t * dx), y - (ay + t * dy));
    best = d < best ? d : best;
  }
  return best;
}

// 1 strictly inside the ring (Clipper), 0 outside, -1 on it.
int inside(const Ring &r, double x, double y) {
  ClipperLib::IntPoint p((ClipperLib::cInt)llround(x * kScale), (ClipperLib::cInt)llround(y * kScale));
  return ClipperLib::PointInPolygon(p, path(r.data(), (int32_t)(r.size() / 2)));
}

// The position lies in the space: inside an outer ring and not inside any of its holes, each
// within 1e-6 of the boundary.
bool in_space(const Space &sp, double x, double y) {
  for (size_t i = 0; i < sp.rings.size(); i++) {
    const Ring &r = sp.rings[i];
    if (inside(r, x, y) == 0 && ring_distance(r, x, y) > 1e-6) continue;
    bool bHole = false;
    for (const Ring &h : sp.holes[i])
      if (inside(h, x, y) == 1 && ring_distance(h, x, y) > 1e-6) bHole = true;
    if (!bHole) return true;
  }
  return false;
}

// The outline moved and scaled so that its box is at most w wide and h high, its lower left
// corner at (x, y).
Ring fit(const std::vector<double> &o, double x, double y, double w, double h = 1e99) {
  double xmin = 1e99, xmax = -1e99, ymin = 1e99, ymax = -1e99;
  for (size_t i = 0; i < o.size(); i += 2) {
    xmin = o[i] < xmin ? o[i] : xmin;
    xmax = o[i] > xmax ? o[i] : xmax;
    ymin = o[i + 1] < ymin ? o[i + 1] : ymin;
    ymax = o[i + 1] > ymax ? o[i + 1] : ymax;
  }
  double s = w / (xmax - xmin);
  if ((ymax - ymin) * s > h) s = h / (ymax - ymin);
  Ring r;
  for (size_t i = 0; i < o.size(); i += 2) {
    r.push_back(x + (o[i] - xmin) * s);
    r.push_back(y + (o[i + 1] - ymin) * s);
  }
  return r;
}

class StrategyProperties : public ::testing::Test {
 protected:
  PlacementRec *p = &g_cur_plaz;
  ErrorListAside errs;
  std::vector<std::vector<double>> shapes;
  // The surface the strip layings set, given back afterwards.
  double saved_length = max_surface_length, saved_width = current_surface_width;
  double saved_g_width = g_surface_width;
  SurfaceBox saved_box = g_surface_box;
  void SetUp() override {
    errs.set_aside();
    shapes = polyfix::load_strip_packing_outlines();
  }
  void TearDown() override {
    max_surface_length = saved_length;
    current_surface_width = saved_width;
    g_surface_width = saved_g_width;
    g_surface_box = saved_box;
    free_run_state();
    hodo_cache_free();
    free_lane_state();
    free_all_stencils();
    strategy_choice_free();
    layer_type = 0;
    errs.give_back();
  }
  // A stencil of the given outline with copies and a straight-edge outline.
  void stencil(int32_t k, const Ring &outline, int32_t copies) {
    plazfix::stencil(k, outline, copies);
    StencilRec *s = &stencil_table[k];
    stencil_new_outlines(s, STENCIL_KIND_KBF, STENCIL_SLOT_OUTER, 1);
    plazfix::fill_outline(s->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0], outline);
  }
};

TEST_F(StrategyProperties, PositionsLieInTheirSolutionSpaces) {
  if (shapes.empty()) GTEST_SKIP() << "no strip-packing instances";
  std::mt19937 gen(20261215);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(gen); };
  auto pick = [&]() -> const std::vector<double> & {
    return shapes[std::uniform_int_distribution<size_t>(0, shapes.size() - 1)(gen)];
  };
  const double W = 40.0;
  int32_t found = 0, checked = 0;
  for (int32_t trial = 0; trial < 120; trial++) {
    rand_seed((uint32_t)trial + 1);
    spacefix::run_defaults(600.0, W, 3);
    g_best_length = g_best_length2 = 600.0;
    // Stencils 1 (the candidate, two copies: entries 1 and 2) and 2 (a partner, entry 3).
    plazfix::table(2);
    stencil(1, fit(pick(), 0, 0, uni(4, 12)), 2);
    stencil(2, fit(pick(), 0, 0, uni(4, 12)), 1);
    g_max_stencil_area = stencil_table[1].area > stencil_table[2].area ? stencil_table[1].area
                                                                       : stencil_table[2].area;
    ASSERT_EQ(plaz_alloc(p), 0);
    ASSERT_EQ(plaz_reset_entries(p), 0);
    // One to three polygons in bands of x, each an ESICUP outline with up to two
    // rectangular holes whose corners lie inside it.
    std::vector<Ring> rings;
    std::vector<std::vector<Ring>> holes;
    int32_t nPoly = std::uniform_int_distribution<int32_t>(1, 3)(gen);
    for (int32_t i = 0; i < nPoly; i++) {
      double y0 = uni(0, 10);
      Ring r = fit(pick(), 150.0 * i + uni(0, 20), y0, uni(20, 120), W - y0);
      std::vector<Ring> hs;
      for (int32_t t = 0; t < 20 && hs.size() < 2; t++) {
        double hx = uni(150.0 * i, 150.0 * i + 140), hy = uni(0, W), hw = uni(1, 8), hh = uni(1, 6);
        Ring h = plazfix::rect(hx, hy, hw, hh);
        bool ok = true;
        for (size_t k = 0; k < 8; k += 2) ok = ok && inside(r, h[k], h[k + 1]) == 1;
        for (const Ring &o : hs)
          ok = ok && (hx + hw < o[0] || o[4] < hx || hy + hh < o[1] || o[3] < hy);
        if (ok) hs.push_back(h);
      }
      rings.push_back(r);
      holes.push_back(hs);
    }
    Space sp(rings, holes);
    // The pieces laid: the partner somewhere, for the lanes two more copies.
    ASSERT_EQ(plaz_move_entry(p, 3, uni(0, 300), uni(0, W - 10), 0, 0.0, LAY_FROM_STENCIL, 1), 0);
    ASSERT_EQ(plaz_move_entry(p, 1, uni(0, 300), uni(0, W - 10), 0, 0.0, LAY_FROM_STENCIL, 1), 0);
    // The constraints each strategy goes by.
    StencilRec *st = &stencil_table[1];
    st->overlap_partners = (int32_t *)ne_malloc(sizeof(int32_t));
    st->overlap_partners[0] = 2;
    st->overlap_count = 1;
    st->fold = (StencilFold *)ne_calloc(1, sizeof(StencilFold));
    int32_t wheres[4] = {0, 1, 3, 4};
    st->fold->where = wheres[trial % 4];
    st->fold->y = uni(0, 5);
    p->fold_side_class[2] = 2;
    layer_type = 1;
    double widths[3] = {0.0, uni(0.5, 6.0), uni(5, 20)};
    spacefix::set_strip(1, 2, uni(-20, 20), uni(-10, 10), widths[trial % 3], widths[(trial / 3) % 3],
          1 + trial % 3, (trial / 9) % 3);
    g_hgas.value.i = (trial % 2) ? 3 : 4;
    g_hgas4_max_angle = (trial % 3) ? 360.0 : 180.0;
    g_hgas4_vertex_target = (trial % 5) ? 20 : 6;
    PlazCandidateRec c;
    plaz_candidate_init(&c);
    c.stencil = 1;
    c.entry = 2;
    c.x_side = (trial % 4) < 2 ? 2 : 1;
    c.y_side = (trial % 2) ? 1 : -1;
    for (int32_t s : {-1, -2, -3, 4, 100, 101}) {
      double pos[2] = {0, 0};
      int32_t poly = -1;
      StrategyOutcome o{0, 0.0};
      int32_t rc = ausfuehrung_strategie_fuer_ermittlung_plaz_pos_aus_hodo(s, p, &c, &sp.s,
                                                                           &poly, pos, &o);
      checked++;
      if (rc != 0 || pos[0] >= 1e98) {
        EXPECT_EQ(pos[0], 1e99) << "trial " << trial << " strategy " << s;
        continue;
      }
      found++;
      EXPECT_TRUE(in_space(sp, pos[0], pos[1]))
          << "trial " << trial << " strategy " << s << " at " << pos[0] << ", " << pos[1];
    }
    free_lane_state();
    plaz_free(p);
    free_all_stencils();
  }
  EXPECT_GT(found, checked / 2);
}

// Laying the first pieces of instances through the position search with run strategy
// `strategy`; strips 1 (vertical of half-width v, 0 none) tie every stencil to the one
// before it, so that its entries go by the common-strip strategy once that one lies.
struct LayResult {
  int32_t laid = 0, refused = 0;
};

class StripLayingStrategies : public StrategyProperties {
 protected:
  LayResult lay(const std::string &name, int32_t strategy, double v, double h, int32_t dirs) {
    LayResult res;
    std::ifstream in(std::string(VESTAMO_SHARED_DIR) + "/bench/strip-packing/" + name + ".json");
    if (!in) return res;
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.contains("items")) return res;
    double width = doc["strip_height"].get<double>();
    std::vector<std::vector<double>> pieces;
    for (const auto &item : doc["items"]) {
      std::vector<double> q = polyfix::item_outline(item);
      if (!q.empty() && pieces.size() < 24) pieces.push_back(q);
    }
    rand_seed(56);
    const double L = 1e5;
    spacefix::run_defaults(L, width, strategy);
    g_surface_width = current_surface_width = width;
    max_surface_length = L;
    int32_t n = (int32_t)pieces.size();
    plazfix::table(n);
    double maxArea = 0.0;
    for (int32_t k = 1; k <= n; k++) {
      stencil(k, pieces[k - 1], 1);
      maxArea = stencil_table[k].area > maxArea ? stencil_table[k].area : maxArea;
      if (dirs && k > 1) spacefix::set_strip(k, k - 1, 0.0, 0.0, v, h, dirs, 0);
    }
    g_max_stencil_area = maxArea;
    g_base_stencil_count = n;
    hodo_acquisition_install();
    EXPECT_EQ(plaz_alloc(p), 0);
    EXPECT_EQ(plaz_reset_entries(p), 0);
    g_piece_count = g_piece_count2 = p->count;
    std::vector<ClipperLib::Path> laid;
    for (int32_t e = 1; e <= p->count; e++) {
      PlazCandidateRec c;
      plaz_candidate_init(&c);
      c.stencil = p->stencil[e];
      c.entry = e;
      c.y_side = 2;
      double pos[2] = {0, 0};
      StrategyOutcome *o = nullptr;
      int32_t rc = hg_find_entry_position(p, &c, pos, &o);
      ne_free(o);
      std::string what = name + " strategy " + std::to_string(strategy) + " entry " +
                         std::to_string(e);
      if (rc != 0 || pos[0] >= 1e98) {
        res.refused++;
        continue;
      }
      EXPECT_EQ(plaz_move_entry(p, e, pos[0], pos[1], 0, 0.0, LAY_FROM_STENCIL, 1), 0) << what;
      res.laid++;
      const double *q = p->outline[e];
      int32_t m = p->outline_count[e];
      for (int32_t i = 0; i < m; i++) {
        EXPECT_GE(q[2 * i], -1e-6) << what;
        EXPECT_GE(q[2 * i + 1], -1e-6) << what;
        EXPECT_LE(q[2 * i + 1], width + 1e-6) << what;
      }
      ClipperLib::Path mine = path(q, m);
      double a = fabs(ClipperLib::Area(mine)) / (kScale * kScale);
      for (size_t j = 0; j < laid.size(); j++) {
        double b = fabs(ClipperLib::Area(laid[j])) / (kScale * kScale);
        EXPECT_LE(overlap_area(mine, laid[j]), 1e-6 * (a < b ? a : b))
            << what << " overlaps an earlier piece";
      }
      laid.push_back(mine);
    }
    free_run_state();
    hodo_cache_free();
    free_all_stencils();
    return res;
  }
};

TEST_F(StripLayingStrategies, CornerAndLanePiecesNeverOverlap) {
  int32_t loaded = 0;
  for (const char *z : {"jakobs1", "shapes0", "fu", "dagli"}) {
    for (int32_t strategy : {4, 100, 101}) {
      LayResult r = lay(z, strategy, 0, 0, 0);
      if (r.laid + r.refused == 0) continue;
      loaded++;
      EXPECT_EQ(r.refused, 0) << z << " strategy " << strategy;
      if (HasFailure()) return;
    }
  }
  if (loaded == 0) GTEST_SKIP() << "no strip-packing instances";
}

TEST_F(StripLayingStrategies, CommonStripPiecesNeverOverlap) {
  int32_t loaded = 0;
  struct Case {
    double v, h;
    int32_t dirs, hgas;
  } cases[] = {{0.0, 0.0, STRIP_VERTICAL, 3},      {4.0, 0.0, STRIP_VERTICAL, 3},
               {4.0, 0.0, STRIP_VERTICAL, 4},      {0.0, 3.0, STRIP_HORIZONTAL, 1},
               {6.0, 6.0, STRIP_VERTICAL | STRIP_HORIZONTAL, 3}};
  for (const char *z : {"jakobs1", "shapes0"}) {
    for (const Case &k : cases) {
      LayResult r = lay(z, k.hgas, k.v, k.h, k.dirs);
      if (r.laid + r.refused == 0) continue;
      loaded++;
      EXPECT_GT(r.laid, 1) << z;
      if (HasFailure()) return;
    }
  }
  if (loaded == 0) GTEST_SKIP() << "no strip-packing instances";
}

}  // namespace
#endif
