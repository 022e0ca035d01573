// The legality test of a legal marker of the ESICUP shirts instance (99 pieces of 8 shapes,
// width 40), laid in columns of touching boxes so that neighbouring boxes meet and their pairs
// are tested in full:
//   BM_MarkerLegalityShirts/0: cold, without a pair cache: every surface and pair test runs.
//   BM_MarkerLegalityShirts/1: with the pair cache warm: a repeated test of the unchanged
//     marker skips every surface and pair test ("pairs" counts the pair tests of a call).
#include <benchmark/benchmark.h>
#include <stdint.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/tests/strip_packing_outlines.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/marker_legality.h"
#include "nestengine/placement/run_preparation.h"

#if VESTAMO_HAVE_STRIP_PACKING
namespace {

void BM_MarkerLegalityShirts(benchmark::State &state) {
  std::ifstream in(std::string(VESTAMO_SHARED_DIR) + "/bench/strip-packing/shirts.json");
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (!in || doc.is_discarded() || !doc.contains("items")) {
    state.SkipWithError("no shirts instance");
    return;
  }
  std::vector<std::vector<double>> shapes;
  std::vector<int32_t> demand;
  for (const auto &item : doc["items"]) {
    shapes.push_back(polyfix::item_outline(item));
    demand.push_back(item.value("demand", 1));
  }
  const double W = 40.0, L = 1000.0;
  layer_type = 0;
  plazfix::table((int32_t)shapes.size());
  for (size_t k = 0; k < shapes.size(); k++)
    plazfix::stencil((int32_t)k + 1, shapes[k], demand[k]);
  g_surface_width = W;
  g_surface_box = SurfaceBox{0.0, 0.0, L, W, L * W};
  PlacementRec plaz = {};
  plaz_alloc(&plaz);
  plaz_reset_entries(&plaz);
  double x = 0.0, y = 0.0, colW = 0.0;
  for (int32_t e = 1; e <= plaz.count; e++) {
    const StencilRec *r = &stencil_table[plaz.stencil[e]];
    double w = r->ext_xmax[0] - r->ext_xmin[0], h = r->ext_ymax[0] - r->ext_ymin[0];
    if (y + h > W) {
      y = 0.0;
      x += colW;
      colW = 0.0;
    }
    plaz.placed[e] = 1;
    plaz.position[2 * e] = x - r->ext_xmin[0] + r->ref_x;
    plaz.position[2 * e + 1] = y - r->ext_ymin[0] + r->ref_y;
    y += h;
    colW = std::max(colW, w);
  }
  LegalityPairCache cache = {};
  bool bCache = state.range(0) == 1;
  if (bCache) legality_pair_cache_alloc(&cache, plaz.count);
  int32_t rc = hg_teste_plaz_auf_legalitaet(&plaz, bCache ? &cache : nullptr);
  int32_t nColdPairs = g_legality_pair_tests;
  if (rc != 0) {
    state.SkipWithError("the marker is not legal");
  } else {
    for (auto _ : state) {
      rc = hg_teste_plaz_auf_legalitaet(&plaz, bCache ? &cache : nullptr);
      benchmark::DoNotOptimize(rc);
    }
  }
  state.counters["entries"] = plaz.count;
  state.counters["pairs"] = g_legality_pair_tests;
  state.counters["cold_pairs"] = nColdPairs;
  legality_pair_cache_free(&cache);
  plaz_free(&plaz);
  free_all_stencils();
  clear_error_list();
}
BENCHMARK(BM_MarkerLegalityShirts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
#endif
