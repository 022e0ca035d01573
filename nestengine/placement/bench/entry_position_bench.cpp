// The position of one entry against a grown placement:
//   BM_EntryPositionShirts/0: a shirt piece of the ESICUP instance against 40 laid shirt pieces,
//     the pair hodographs warm in their cache, every solution-space lookup missing, so each
//     call builds the space (regions, union, pockets) and searches it.
//   BM_EntryPositionShirts/1: the same with the solution-space cache, which gives back the space
//     stored by the first call, so that no pair hodograph is combined. The "hits" counter counts
//     the lookups that found it (one per iteration).
// Both use the solution-space search over the whole length, the strategy whose spaces are kept.
#include <benchmark/benchmark.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/tests/strip_packing_outlines.h"
#include "nestengine/hodographs/free_positions.h"
#include "nestengine/hodographs/hodo_cache.h"
#include "nestengine/hodographs/solution_space.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/entry_laying.h"
#include "nestengine/placement/entry_position.h"
#include "nestengine/placement/hodo_acquisition.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/shape_classes.h"
#include "nestengine/placement/solution_cache.h"
#include "nestengine/placement/strategy_choice.h"

#if VESTAMO_HAVE_STRIP_PACKING
namespace {

std::vector<std::vector<double>> shirts() {
  std::vector<std::vector<double>> out;
  std::ifstream in(std::string(VESTAMO_SHARED_DIR) + "/bench/strip-packing/shirts.json");
  if (!in) return out;
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.contains("items")) return out;
  for (const auto &item : doc["items"]) {
    std::vector<double> p = polyfix::item_outline(item);
    if (!p.empty()) out.push_back(p);
  }
  return out;
}

int32_t never_found(int32_t, int32_t, double, int32_t, const PlacementRec *, HgRegionSet *pSet,
                    int32_t **paContained) {
  memset(pSet, 0, sizeof *pSet);
  *paContained = nullptr;
  return 0;
}

HgRegionStoreFns g_real_store;
int32_t g_hits = 0;
int32_t counted(int32_t h, int32_t key, double angle, int32_t flip, const PlacementRec *p,
                HgRegionSet *pSet, int32_t **paContained) {
  int32_t r = g_real_store.lookup(h, key, angle, flip, p, pSet, paContained);
  g_hits += r;
  return r;
}

void BM_EntryPositionShirts(benchmark::State &state) {
  std::vector<std::vector<double>> s = shirts();
  if (s.size() < 2) {
    state.SkipWithError("no shirts instance");
    return;
  }
  const int32_t nPlaced = 40, n = nPlaced + 1;
  const double W = 40.0, L = 2000.0, kGap = 0.5;
  nest_request_number++;
  rand_seed(54);
  g_run_number = 1000;
  layer_type = 0;
  surface_pattern = 0;
  g_rapport_x = g_rapport_y = 0.0;
  g_grain_line_count = 0;
  strcpy(g_config_code, "XXX");
  plazfix::table(n);
  double maxArea = 0.0;
  for (int32_t k = 1; k <= n; k++) {
    const std::vector<double> &o = s[(k - 1) % s.size()];
    plazfix::stencil(k, o, 1);
    StencilRec *r = &stencil_table[k];
    stencil_new_outlines(r, STENCIL_KIND_KBF, STENCIL_SLOT_OUTER, 1);
    plazfix::fill_outline(r->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0], o);
    maxArea = std::max(maxArea, r->area);
  }
  g_surface_width = current_surface_width = W;
  max_surface_length = L;
  g_surface_box = SurfaceBox{0.0, 0.0, L, W, L * W};
  g_ref_length = g_ref_length2 = 1e9;
  g_hgas.value.i = 2;
  g_time_limit_min = 0.0;
  g_max_runs = 2147483647;
  g_product_class = 0;
  g_max_stencil_area = maxArea;
  g_base_stencil_count = n;
  sol_space_spread_x = 0.0;
  hodo_acquisition_install();
  // Nothing else in this program refers to the cache, so its object would not be linked and its
  // start-up installation would not run: install it here.
  solution_cache_install();
  PlacementRec *p = &g_cur_plaz;
  plaz_alloc(p);
  plaz_reset_entries(p);
  g_piece_count = g_piece_count2 = p->count;
  // the laid pieces in rows across the surface, each in a cell of its box
  double x = 0.0, y = 0.0, rowW = 0.0;
  for (int32_t k = 1; k <= nPlaced; k++) {
    const StencilRec *r = &stencil_table[k];
    double w = r->ext_xmax[0] - r->ext_xmin[0], h = r->ext_ymax[0] - r->ext_ymin[0];
    if (y + h > W) {
      y = 0.0;
      x += rowW + kGap;
      rowW = 0.0;
    }
    plaz_move_entry(p, k, x - r->ext_xmin[0] + r->ref_x, y - r->ext_ymin[0] + r->ref_y, 0, 0.0,
                    LAY_FROM_STENCIL, 1);
    y += h + 0.5;
    rowW = std::max(rowW, w);
  }
  HgRegionStoreFns saved = hg_region_store;
  g_real_store = saved;
  g_hits = 0;
  hg_region_store.lookup = state.range(0) == 0 ? never_found : counted;
  PlazCandidateRec c;
  plaz_candidate_init(&c);
  c.stencil = c.entry = n;
  c.x_side = 2;
  c.y_side = 2;
  int32_t rc = 0;
  double pos[2] = {0, 0};
  auto one_call = [&]() {
    StrategyOutcome *o = nullptr;
    rc = hg_find_entry_position(p, &c, pos, &o);
    ne_free(o);
    benchmark::DoNotOptimize(pos[0]);
  };
  one_call();  // fills the pair hodograph cache and stores the space
  if (rc != 0 || pos[0] >= NO_POSITION) {
    state.SkipWithError("no position");
    return;
  }
  for (auto _ : state) one_call();
  state.counters["x"] = pos[0];
  state.counters["hits"] = g_hits;
  hg_region_store = saved;
  free_run_state();
  hodo_cache_free();
  free_all_stencils();
  strategy_choice_free();
}
BENCHMARK(BM_EntryPositionShirts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
#endif
