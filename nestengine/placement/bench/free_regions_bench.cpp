// Cutting the laid pieces out of the free regions:
//   BM_FreeRegionsShirts: the 99 pieces of the ESICUP shirts instance, laid once by the band
//     strategy on a surface 40 wide, are cut one by one out of the surface region (its right
//     edge at a 30 % yield), with the parameters of the free-region contact strategy: minimum
//     area the smallest piece, necks of 1 % of the width, reduction within 2 % and 1 % of each
//     piece's area. The counters give the regions and their vertices at the end.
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
#include "nestengine/hodographs/hodo_cache.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/entry_laying.h"
#include "nestengine/placement/entry_position.h"
#include "nestengine/placement/free_regions.h"
#include "nestengine/placement/hodo_acquisition.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/shape_classes.h"
#include "nestengine/placement/strategy_choice.h"

#if VESTAMO_HAVE_STRIP_PACKING
namespace {

// The shirts items with their demands, and the strip width.
bool shirt_items(std::vector<std::vector<double>> *pItems, std::vector<int32_t> *pDemand,
                 double *pWidth) {
  std::ifstream in(std::string(VESTAMO_SHARED_DIR) + "/bench/strip-packing/shirts.json");
  if (!in) return false;
  // With exceptions switched off, malformed text gives a discarded value instead of a throw, so a
  // damaged file ends like an absent one: the function returns false.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.contains("items")) return false;
  *pWidth = doc["strip_height"].get<double>();
  for (const auto &item : doc["items"]) {
    std::vector<double> p = polyfix::item_outline(item);
    // An item without an outline is dropped before either list grows, so that pItems and pDemand
    // stay parallel and one index serves both.
    if (p.empty()) continue;
    pItems->push_back(p);
    pDemand->push_back(item.contains("demand") ? item["demand"].get<int32_t>() : 1);
  }
  return !pItems->empty();
}

// The setup up to the timing loop is untimed and runs once: it fills the stencil table, sets the
// global surface and run parameters, and lays the pieces one after another. The loop only reads
// that placement. It starts each time from a fresh rectangle, so each iteration cuts the same
// pieces out of the same region.
void BM_FreeRegionsShirts(benchmark::State &state) {
  std::vector<std::vector<double>> items;
  std::vector<int32_t> demand;
  double W = 0.0;
  if (!shirt_items(&items, &demand, &W)) {
    state.SkipWithError("no shirts instance");
    return;
  }
  const double L = 1e5;
  nest_request_number++;
  rand_seed(54);
  g_run_number = 1000;
  layer_type = 0;
  surface_pattern = 0;
  g_rapport_x = g_rapport_y = 0.0;
  g_grain_line_count = 0;
  strcpy(g_config_code, "XXX");
  int32_t n = (int32_t)items.size();
  plazfix::table(n);
  double maxArea = 0.0, minArea = 1e99, netArea = 0.0;
  // Stencils are numbered from 1 while the items are numbered from 0, hence the k - 1. n counts
  // shapes; the pieces, with the demands multiplied out, are counted by p->count after the entries
  // are reset.
  for (int32_t k = 1; k <= n; k++) {
    plazfix::stencil(k, items[k - 1], demand[k - 1]);
    StencilRec *r = &stencil_table[k];
    stencil_new_outlines(r, STENCIL_KIND_KBF, STENCIL_SLOT_OUTER, 1);
    plazfix::fill_outline(r->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0], items[k - 1]);
    maxArea = std::max(maxArea, r->area);
    minArea = std::min(minArea, r->area);
    // Weighted by the demand, because the right edge of the surface is derived from the area of
    // all pieces, not of one piece per shape.
    netArea += r->area * demand[k - 1];
  }
  g_surface_width = current_surface_width = W;
  max_surface_length = L;
  g_surface_box = SurfaceBox{0.0, 0.0, L, W, L * W};
  g_ref_length = g_ref_length2 = 1e9;
  g_hgas.value.i = 3;
  g_hgas3p1.value.d = 0.3;
  g_time_limit_min = 0.0;
  g_max_runs = 2147483647;
  g_product_class = 0;
  g_max_stencil_area = maxArea;
  g_base_stencil_count = n;
  hodo_acquisition_install();
  PlacementRec *p = &g_cur_plaz;
  plaz_alloc(p);
  plaz_reset_entries(p);
  g_piece_count = g_piece_count2 = p->count;
  // The entries are laid in index order, and each search runs against the pieces that the earlier
  // rounds have already moved into place.
  for (int32_t e = 1; e <= p->count; e++) {
    PlazCandidateRec c;
    plaz_candidate_init(&c);
    c.stencil = p->stencil[e];
    c.entry = e;
    c.x_side = 2;
    c.y_side = 2;
    double pos[2] = {0, 0};
    StrategyOutcome *o = nullptr;
    int32_t rc = hg_find_entry_position(p, &c, pos, &o);
    // Released before the result is tested, so that the early return below does not leak the
    // outcome.
    ne_free(o);
    // The order of the tests matters: the entry is moved only when the search succeeded and gave a
    // real position.
    if (rc != 0 || pos[0] >= NO_POSITION ||
        plaz_move_entry(p, e, pos[0], pos[1], 0, 0.0, LAY_FROM_STENCIL, 1) != 0) {
      state.SkipWithError("the shirts could not be laid");
      return;
    }
  }
  // The length at which the pieces fill 30 % of the surface. For instance, a net area of 1200 on a
  // width of 40 gives 1200 / 12 = 100, and 100 x 40 x 0.3 is 1200 again.
  double right = netArea / (W * 0.3);
  int32_t regions = 0, vertices = 0;
  for (auto _ : state) {
    // The three arrays and the ring are separate heap blocks, since the update takes the arrays by
    // address and the list is released by free_region_list. Building them belongs to the timed
    // work.
    double **rings = (double **)ne_malloc(sizeof(double *));
    int32_t *counts = (int32_t *)ne_malloc(sizeof(int32_t));
    double *areas = (double *)ne_malloc(sizeof(double));
    rings[0] = (double *)ne_malloc(8 * sizeof(double));
    double surface[8] = {right, 0.0, 0.0, 0.0, 0.0, W, right, W};
    memcpy(rings[0], surface, sizeof surface);
    counts[0] = 4;
    areas[0] = right * W;
    int32_t nRegions = 1;
    for (int32_t e = 1; e <= p->count; e++) {
      // A negative area counts as 0, so that the two area tolerances derived from it below cannot
      // become negative.
      double a = p->area[e] > 0.0 ? p->area[e] : 0.0;
      int32_t changed = 0;
      double lost = 0.0;
      // The tolerances scale with the piece: an area of 30 gives 0.6 and 0.3. The neck width is
      // the same for all pieces, 0.4 on a surface 40 wide.
      update_free_regions(p->outline[e], -1.0, nullptr, p->outline_count[e], nullptr, nullptr,
                          nullptr, 0, &rings, &counts, &areas, &nRegions, minArea, W * 0.01, 1,
                          0.02 * a, 0.01 * a, 0, 500, 1, &changed, &lost);
    }
    // Copied out before the list is freed, because the counters are set after the loop. They show
    // the last iteration.
    regions = nRegions;
    vertices = 0;
    for (int32_t r = 0; r < nRegions; r++) vertices += counts[r];
    free_region_list(&rings, &counts, &areas, &nRegions);
  }
  state.counters["pieces"] = p->count;
  state.counters["regions"] = regions;
  state.counters["vertices"] = vertices;
  free_run_state();
  hodo_cache_free();
  free_all_stencils();
  strategy_choice_free();
}
BENCHMARK(BM_FreeRegionsShirts)->Unit(benchmark::kMillisecond);

}  // namespace
#endif
