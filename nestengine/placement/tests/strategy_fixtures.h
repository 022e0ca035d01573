// Solution spaces made by hand for the tests of the position strategies: outer rings with
// their holes, owned by the test, and the texts of the engine's error list.
#ifndef VESTAMO_NESTENGINE_PLACEMENT_TESTS_STRATEGY_FIXTURES_H
#define VESTAMO_NESTENGINE_PLACEMENT_TESTS_STRATEGY_FIXTURES_H

#include <string>
#include <vector>

#include <string.h>

#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/placement/entry_position.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/shape_classes.h"
#include "nestengine/placement/strategy_choice.h"

namespace spacefix {

using Ring = std::vector<double>;

// A solution space of outer rings, each with its holes (areas 0.0: not given).
struct Space {
  std::vector<Ring> rings;
  std::vector<std::vector<Ring>> holes;
  std::vector<double *> ptrs;
  std::vector<int32_t> counts;
  std::vector<double> areas;
  std::vector<std::vector<double *>> hole_ptrs;
  std::vector<std::vector<int32_t>> hole_cnts;
  std::vector<double **> hp;
  std::vector<int32_t *> hc;
  std::vector<int32_t> hn;
  EntrySolutionSpace s{};
  explicit Space(std::vector<Ring> r, std::vector<std::vector<Ring>> h = {})
      : rings(std::move(r)), holes(std::move(h)) {
    holes.resize(rings.size());
    hole_ptrs.resize(rings.size());
    hole_cnts.resize(rings.size());
    for (size_t i = 0; i < rings.size(); i++) {
      ptrs.push_back(rings[i].data());
      counts.push_back((int32_t)(rings[i].size() / 2));
      areas.push_back(0.0);
      for (auto &x : holes[i]) {
        hole_ptrs[i].push_back(x.data());
        hole_cnts[i].push_back((int32_t)(x.size() / 2));
      }
      hp.push_back(hole_ptrs[i].data());
      hc.push_back(hole_cnts[i].data());
      hn.push_back((int32_t)holes[i].size());
    }
    s.rings = ptrs.data();
    s.counts = counts.data();
    s.areas = areas.data();
    s.holes = hp.data();
    s.hole_counts = hc.data();
    s.hole_n = hn.data();
    s.n = (int32_t)rings.size();
  }
};

inline std::vector<std::string> error_texts() {
  std::vector<std::string> v;
  for (int32_t i = 0; i < error_list.count; i++) v.push_back(error_list.entries[i]->text);
  return v;
}

// Stencil k's one common-strip record (made on first use, then rewritten): shared with
// `partner` at the offsets (ox, oy), the widths, directions and mirror mode.
inline StencilStrip *set_strip(int32_t k, int32_t partner, double ox, double oy, double v,
                               double h, int32_t dirs, int32_t mirror) {
  StencilRec *st = &stencil_table[k];
  if (!st->strips) {
    st->strips = (StencilStrip **)ne_calloc(1, sizeof(StencilStrip *));
    st->strips[0] = (StencilStrip *)ne_calloc(1, sizeof(StencilStrip));
    st->strips[0]->partners = (int32_t *)ne_malloc(sizeof(int32_t));
    st->strips[0]->partner_rec = (int32_t *)ne_calloc(1, sizeof(int32_t));
    st->strips[0]->offsets = (double *)ne_malloc(2 * sizeof(double));
  }
  StencilStrip *r = st->strips[0];
  r->partners[0] = partner;
  r->offsets[0] = ox;
  r->offsets[1] = oy;
  r->partner_count = 1;
  r->width_v = v;
  r->width_h = h;
  r->dirs = dirs;
  r->mirror = mirror;
  st->strip_count = 1;
  return r;
}

// What a request's validation sets for open fabric without pattern or grain line and a fixed
// laying configuration, whatever the requests of earlier tests left.
inline void plain_fabric() {
  layer_type = 0;
  surface_pattern = 0;
  g_rapport_x = g_rapport_y = 0.0;
  g_grain_line_count = 0;
  strcpy(g_config_code, "XXX");
}

// The run values the strategies read, for a fresh request past the schedule's first phase
// (the run strategy is hgas): an open surface length x width without pattern or grain line,
// unbounded reference lengths, no marker yet.
inline void run_defaults(double length, double width, int32_t hgas) {
  nest_request_number++;
  g_run_number = 1000;
  plain_fabric();
  g_surface_box = SurfaceBox{0.0, 0.0, length, width, length * width};
  g_surface_width = width;
  g_ref_length = g_ref_length2 = 1e9;
  g_best_length = g_best_length2 = length;
  g_best_yield = 0.0;
  g_hgas.value.i = hgas;
  g_hgas3p1.value.d = 0.3;
  g_time_limit_min = 0.0;
  g_max_runs = 2147483647;
  g_product_class = 0;
}

}  // namespace spacefix

#endif
