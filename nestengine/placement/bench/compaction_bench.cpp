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
//   BM_OverlapRemovalSteps{Swim,Shapes0}: the strip shrinking's work on the same kind of
//     marker, where the many-vertex pieces spend a shrinking's time: the strip cut to 60 % of
//     the marker's length (its columns leave gaps a smaller cut closes without overlap), the
//     pressed pieces pushed and relocated, then the overlap removal (line moves, pushes,
//     relocations under rising pair weights) until the interrupt stops it after 40 polls;
//     "items": the removal's steps (2000 an iteration; "stopped" counts the iterations the
//     interrupt ended, all of them unless the overlap went first). Only the removal is timed.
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
#include "nestengine/foundation/stencil_table.h"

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

int32_t stop_after_40_polls() { return ++g_polls >= 40 ? 1 : 0; }

void overlap_removal_steps(benchmark::State &state, const char *zName, double L) {
  PlacementRec plaz = {};
  double length = 0.0;
  if (!benchfix::column_marker(zName, L, &plaz, &length)) {
    state.SkipWithError("no such instance");
    return;
  }
  manual_interrupt_callback = stop_after_40_polls;
  int64_t steps = 0;
  int32_t left_overlap = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rand_seed(99);
    g_polls = 0;
    if (sa_init_run() != 0) {
      state.SkipWithError("out of memory");
      break;
    }
    AnnealConfRec *c = &g_sa_conf;
    for (int32_t s = 1; s <= stencil_count; s++)
      for (int32_t k = 0; k < stencil_table[s].copies && k < plaz.stencil_entry_counts[s]; k++) {
        const int32_t i = c->stencil_instances[s][k], e = plaz.stencil_entries[s][k];
        sa_clear_flags(c, i, 0x7f);  /* laid and free, as the marker's entries are */
        c->pos_x[i] = plaz.position[2 * e];
        c->pos_y[i] = plaz.position[2 * e + 1];
        c->flip[i] = plaz.flip[e];
        c->angle[i] = plaz.angle[e];
        sa_load_outlines(i, i);
      }
    for (int32_t k = 0; k < 3; k++) sa_next_stage();
    g_sa.temperature = 0.0;
    sa_shrink_strip(c->box_left + (length - c->box_left) * 0.6);
    sa_push_pass();
    for (int32_t i = 1; i <= c->n; i++) {
      double delta = 0.0;
      if (c->flags[i] == 0 && c->pair_count[i] > 0) sa_relocate_instance(i, &delta);
    }
    state.ResumeTiming();
    const int32_t rc = sa_remove_overlaps(200 * (int64_t)c->n, INT64_MAX);
    state.PauseTiming();
    steps += 50 * (int64_t)g_polls;
    left_overlap += rc == 2;
    sa_release_timer();
    sa_free_configuration(&g_sa_conf);
    state.ResumeTiming();
  }
  manual_interrupt_callback = nullptr;
  state.SetItemsProcessed(steps);
  state.counters["pieces"] = plaz.count;
  state.counters["stopped"] = left_overlap;
  plaz_free(&plaz);
  free_all_stencils();
  clear_error_list();
}
void BM_OverlapRemovalStepsSwim(benchmark::State &state) {
  overlap_removal_steps(state, "swim", 200000.0);
}
BENCHMARK(BM_OverlapRemovalStepsSwim)->Unit(benchmark::kMillisecond);
void BM_OverlapRemovalStepsShapes0(benchmark::State &state) {
  overlap_removal_steps(state, "shapes0", 2000.0);
}
BENCHMARK(BM_OverlapRemovalStepsShapes0)->Unit(benchmark::kMillisecond);

}  // namespace
#endif
