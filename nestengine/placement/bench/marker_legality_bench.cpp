// The legality test of a legal marker of the ESICUP shirts instance (99 pieces of 8 shapes,
// width 40), laid in columns of touching boxes so that neighbouring boxes meet and their pairs
// are tested in full:
//   BM_MarkerLegalityShirts/0: cold, without a pair cache: every surface and pair test runs.
//   BM_MarkerLegalityShirts/1: with the pair cache warm: a repeated test of the unchanged
//     marker skips every surface and pair test ("pairs" counts the pair tests of a call).
#include <benchmark/benchmark.h>
#include <stdint.h>

#include "nestengine/foundation/error_details.h"
#include "nestengine/placement/bench/shirts_marker.h"
#include "nestengine/placement/marker_legality.h"

#if VESTAMO_HAVE_STRIP_PACKING
namespace {

void BM_MarkerLegalityShirts(benchmark::State &state) {
  PlacementRec plaz = {};
  double length = 0.0;
  if (!benchfix::shirts_column_marker(&plaz, &length)) {
    state.SkipWithError("no shirts instance");
    return;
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
