// The annealing compaction on a legal marker of a shared strip-packing instance, laid in
// columns of touching boxes with the gaps that leaves:
//   BM_CompactionStepsShirts: the shirts instance (99 pieces of 8 shapes, width 40);
//   BM_CompactionStepsSwim: swim (48 pieces of 10 shapes with 100 to 200 vertices and deep
//     concavities), where each step costs more;
// compaction steps per second ("items": moves drawn, made, costed incrementally and kept or
// undone). Each iteration compacts the same marker from scratch until its descent settles, or
// the interrupt stops it after 200 polls (10000 moves); the set-up (configuration, outlines,
// full cost recomputations) and the legality test of the result are included, putting the
// marker back is not.
#include <benchmark/benchmark.h>
#include <stdint.h>

#include <algorithm>
#include <vector>

#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/placement/bench/shirts_marker.h"
#include "nestengine/placement/marker_legality.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/placement/sa_anneal.h"
#include "nestengine/placement/sa_compaction.h"

#if VESTAMO_HAVE_STRIP_PACKING
namespace {

int32_t g_polls = 0;
int32_t stop_after_200_polls() { return ++g_polls >= 200 ? 1 : 0; }

void compaction_steps(benchmark::State &state, const char *zName, double L) {
  PlacementRec plaz = {};
  double length = 0.0;
  if (!benchfix::column_marker(zName, L, &plaz, &length)) {
    state.SkipWithError("no such instance");
    return;
  }
  if (hg_teste_plaz_auf_legalitaet(&plaz, nullptr) != 0) {
    state.SkipWithError("the marker is not legal");
  } else {
    manual_interrupt_callback = stop_after_200_polls;
    std::vector<double> pos(plaz.position, plaz.position + 2 * (plaz.count + 1));
    int64_t steps = 0;
    for (auto _ : state) {
      rand_seed(99);
      g_polls = 0;
      double l1 = length, l2 = length;
      sa_compaction_main(&plaz, &l1, &l2, 10, 0);
      steps += g_sa.step - 1001;
      benchmark::DoNotOptimize(l1);
      state.PauseTiming();
      std::copy(pos.begin(), pos.end(), plaz.position);
      state.ResumeTiming();
    }
    manual_interrupt_callback = nullptr;
    state.SetItemsProcessed(steps);
    state.counters["pieces"] = plaz.count;
  }
  sa_free_configuration(&g_sa_conf);
  plaz_free(&plaz);
  free_all_stencils();
  clear_error_list();
}
void BM_CompactionStepsShirts(benchmark::State &state) { compaction_steps(state, "shirts", 1000.0); }
BENCHMARK(BM_CompactionStepsShirts)->Unit(benchmark::kMillisecond);
void BM_CompactionStepsSwim(benchmark::State &state) { compaction_steps(state, "swim", 200000.0); }
BENCHMARK(BM_CompactionStepsSwim)->Unit(benchmark::kMillisecond);

}  // namespace
#endif
