/*
 * run_state.cpp: the run state of a request, its release, and the queries around the run loop.
 */
#include "nestengine/placement/run_state.h"

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/statistics.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/hodographs/hodo_cache.h"
#include "nestengine/placement/fixing_phase.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/strategy_choice.h"
#include "nestengine/placement/strategy_free_region.h"
#include "nestengine/placement/xbound_cache.h"

// prepare_hodograph_run allocates these placements and orders and free_run_state releases them; in
// between they are shared by the routines of the runs. The queries further down only read the
// state of the request and of the fixing phase, while unfix_all_and_reset_phase and
// auto_strategy_record_run change it.
PlacementRec g_cur_plaz, g_run_plaz, g_best_plaz;
LayingOrderList g_cur_order, g_run_order, g_best_order, g_aux_order;
double g_best_yield = 0.0, g_best_score = 0.0;
double g_best_length = 0.0, g_best_length2 = 0.0;
double g_ref_length = 0.0, g_ref_length2 = 0.0, g_ref_yield = 0.0;
double g_abandon_score = 0.0;
// Being a reference, it has no storage of its own: each write, such as the annealing's step count,
// changes dl at once.
int32_t &g_run_number = dl;
double *g_group_right_edge = nullptr;
int32_t *g_rot_group_fixed = nullptr;
double *g_rot_group_angle = nullptr;
// The closed mark is -1 because 0 is a valid slot number.
int32_t g_stat_gain = -1, g_stat_4 = -1, g_stat_5 = -1, g_stat_small_x = -1,
        g_stat_large_x = -1;

static void close_slot(int32_t *pSlot) {
  if (*pSlot >= 0) stat_free(*pSlot);
  *pSlot = -1;
}

int32_t free_run_state(void) {
  NEST_COUNT_CALL();
  laying_order_free(&g_cur_order);
  laying_order_free(&g_best_order);
  laying_order_free(&g_run_order);
  laying_order_free(&g_aux_order);
  plaz_free(&g_cur_plaz);
  plaz_free(&g_run_plaz);
  plaz_free(&g_best_plaz);
  ne_free(g_group_right_edge);
  // The null matters: prepare_hodograph_run frees this pointer before it allocates, and a stale
  // one would be freed twice.
  g_group_right_edge = nullptr;
  hodo_cache_free();
  close_slot(&g_stat_gain);
  close_slot(&g_stat_4);
  close_slot(&g_stat_5);
  close_slot(&g_stat_small_x);
  close_slot(&g_stat_large_x);
  free_xbound_cache();
  fixing_phase_free();
  plaz_pos_edge_contact_free();
  return 0;
}

int32_t compaction_applicable(const PlacementRec *p) {
  NEST_COUNT_CALL();
  if (layer_type != 0) return 0;
  if (surface_pattern != 0) return 0;
  if (surface_obstacle_count != 0) return 0;
  // Group numbers 0 and 1 both pass; a higher one needs g_marker_combi 3.
  if (g_max_group > 1 && g_marker_combi != 3) return 0;
  if (g_grain_line_count != 0) return 0;
  // Without a placement or its stencil list the entry checks are skipped, and the answer rests on
  // the request-wide conditions alone.
  if (p && p->stencil) {
    for (int32_t e = 1; e <= p->count; e++) {
      int32_t k = p->stencil[e];
      // An entry whose stencil number is outside the table is passed over and does not forbid the
      // compaction.
      if (k < 1 || k > stencil_count) continue;
      if (stencil_table[k].fixed_position_count > 0) return 0;
      if (stencil_table[k].base_contour != nullptr) return 0;
    }
  }
  // This flag comes from measure_stencil_set, so the answer holds only once the current request
  // has been prepared.
  if (g_has_common_strip) return 0;
  return 1;
}

int32_t auto_strategy_record_run(int32_t no_gain) {
  NEST_COUNT_CALL();
  AutoStrategyStats *s = &g_auto_stats;
  if (!s->active) return 0;
  int32_t c = s->current;
  if (c < 0 || c >= s->entry_count || !s->use_count || !s->score_sum) return 0;
  if (no_gain == 0) {
    // The run number itself is the score: gains in runs 10 and 40 give a sum of 50 over 2 uses.
    // Values of no_gain other than 0 and 1 record nothing.
    s->score_sum[c] += (double)g_run_number;
    s->use_count[c] += 1;
    if (s->param_increment && s->param_sum && s->param_uses) {
      for (int32_t i = 0; i < s->param_count; i++) {
        s->param_sum[i] += s->param_increment[i];
        s->param_uses[i] += 1;
      }
    }
  } else if (no_gain == 1) {
    s->use_count[c] += 1;
  }
  return 0;
}

// The controller's state is stale when it was last set up for a lower request number, for instance
// 4 while request 5 runs.
static bool fix_state_stale(void) { return g_fix_request < nest_request_number; }

int32_t unfix_all_and_reset_phase(PlacementRec *p) {
  NEST_COUNT_CALL();
  /* Only the controller's fixes go: a piece the request fixes stays where the host put it in
     every later run, also in the runs that follow without a fresh entry preparation. */
  unfix_controller_entries(p);
  // With -1 the formula in fixed_region_query gives (-1 + 1) x width, so no strip counts as fixed.
  g_fix_cut_strip = -1;
  g_fix_phase = FIX_PHASE_FREE;
  g_fix_active = 0;
  return 0;
}

int32_t fix_phase_query(void) {
  NEST_COUNT_CALL();
  return fix_state_stale() ? 0 : g_fix_phase;
}

int32_t fixed_region_query(double *pEnd, double *pWidth) {
  NEST_COUNT_CALL();
  if (fix_state_stale()) {
    if (pEnd) *pEnd = 0.0;
    if (pWidth) *pWidth = 0.0;
    return 1;
  }
  // Strips count from 0: with the surface starting at 0, a cut strip of 2 and a width of 50, the
  // end is 150.
  if (g_fix_phase != FIX_PHASE_FRONT_STRIPS) return 1;
  /* The end of the fixed strips themselves; the controller's reach of the fixed entries runs
     one strip further. */
  if (pEnd) *pEnd = g_surface_box.min_x + (double)(g_fix_cut_strip + 1) * g_strip_width;
  if (pWidth) *pWidth = g_strip_width;
  return 0;
}

int32_t fixed_count_query(void) {
  NEST_COUNT_CALL();
  return fix_state_stale() ? 0 : g_fixed_count;
}

int32_t remembered_entry_query(int32_t e, int32_t *pValid, int32_t *pFlip, double *pAngle,
                               int32_t *pFoldClass) {
  NEST_COUNT_CALL();
  // Stays null when the state is stale, the array is missing, e is outside 1 to the remembered
  // count, or the record is not valid. The function returns 0 in either case, so a caller has to
  // look at *pValid or at the 1e99 angle.
  const FixRememberedEntry *r = nullptr;
  if (!fix_state_stale() && g_fix_remembered && e >= 1 && e <= g_fix_remembered_count &&
      g_fix_remembered[e].valid)
    r = &g_fix_remembered[e];
  if (!r) {
    if (pValid) *pValid = 0;
    if (pAngle) *pAngle = 1e99;
    return 0;
  }
  if (pValid) *pValid = 1;
  if (pFlip) *pFlip = r->flip;
  if (pAngle) *pAngle = r->angle;
  if (pFoldClass) *pFoldClass = r->fold_class;
  return 0;
}
