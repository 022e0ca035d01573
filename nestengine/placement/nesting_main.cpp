/*
 * nesting_main.cpp: the placement entries and the progress report (see nesting_main.h).
 */
#include "nestengine/placement/nesting_main.h"

#include <math.h>
#include <stdio.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/timers.h"
#include "nestengine/placement/entry_laying.h"
#include "nestengine/placement/hodo_acquisition.h"
#include "nestengine/placement/marker_legality.h"
#include "nestengine/placement/marker_length.h"
#include "nestengine/placement/marker_yield.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/placement/run_loop.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/sa_anneal.h"
#include "nestengine/placement/sa_compaction.h"
#include "nestengine/placement/solution_cache.h"
#include "nestengine/placement/stencil_preparation.h"
#include "nestengine/placement/strategy_choice.h"
#include "nestengine/placement/template_list.h"

double loop_marker_length[2] = {0.0, 0.0};
double loop_yield = 0.0;
int32_t loop_stop_iteration = -1;

int32_t report_intermediate_solution(void) {
  NEST_COUNT_CALL();
  if (!intermediate_solution_callback) return 0;
  timer_stop(g_run_timer);
  int32_t n = stencil_count > 0 ? stencil_count : 1;
  double *aX = (double *)ne_calloc((size_t)n, sizeof(double));
  double *aY = (double *)ne_calloc((size_t)n, sizeof(double));
  double *aAngle = (double *)ne_calloc((size_t)n, sizeof(double));
  int32_t *aFlip = (int32_t *)ne_calloc((size_t)n, sizeof(int32_t));
  int32_t *aPlaced = (int32_t *)ne_calloc((size_t)n, sizeof(int32_t));
  int32_t rc = 0;
  if (aX && aY && aAngle && aFlip && aPlaced) {
    const PlacementRec *p = &g_best_plaz;
    for (int32_t s = 1; s <= stencil_count && s <= p->stencil_count; s++) {
      const StencilRec *k = &stencil_table[s];
      if (k->composite || k->copies <= 0) continue;
      for (int32_t c = 0; c < p->stencil_entry_counts[s]; c++) {
        int32_t e = p->stencil_entries[s][c];
        if (e < 1 || e > p->count) continue;
        if (p->placed[e]) {
          aX[s - 1] = p->position[2 * e] - k->ref_x;
          aY[s - 1] = p->position[2 * e + 1] - k->ref_y;
          aAngle[s - 1] = p->angle[e] * (1.0 / M_PI) * 180.0;
          aFlip[s - 1] = p->flip[e];
          aPlaced[s - 1] = 1;
        } else {
          aPlaced[s - 1] = 0;
        }
      }
    }
    double L1 = g_best_length, L2 = g_best_length2, Y = g_best_yield;
    int32_t bMeasure = g_reference_length > 0.0;
    for (int32_t s = 1; s <= stencil_count && !bMeasure; s++)
      if (stencil_table[s].base_contour) bMeasure = 1;
    if (bMeasure) compute_marker_result(aX, aY, aAngle, aFlip, aPlaced, &L1, &L2, &Y);
    intermediate_solution_callback(aPlaced, aX, aY, aAngle, aFlip, L1, L2, Y);
  } else {
    append_error_entry("report_intermediate_solution", dl, nCallCount,
                       "not enough memory to report the marker");
    rc = 99;
  }
  ne_free(aX);
  ne_free(aY);
  ne_free(aAngle);
  ne_free(aFlip);
  ne_free(aPlaced);
  timer_resume(g_run_timer);
  return rc;
}

/* The best marker into the result placement (record 1), and the lengths and yield the result
   transfer reports with it. 0, or 99 when memory is short. */
static int32_t insert_best_marker(void) {
  plaz_free_record_one();
  const PlacementRec *p = &g_best_plaz;
  for (int32_t e = 1; e <= p->count; e++) {
    if (!p->placed[e]) continue;
    int32_t h = 0;
    if (insert_schabl_in_plaz(p->stencil[e], 1, p->position[2 * e], p->position[2 * e + 1],
                              p->flip[e], p->angle[e], &h, PLAZ_OPTIONS_AFTER_RUN) != 0)
      return 99;
    if (position_plaz_outlines(1, h, PLAZ_OPTIONS_AFTER_RUN) != 0) return 99;
  }
  loop_marker_length[0] = g_best_length;
  loop_marker_length[1] = g_best_length2;
  loop_yield = g_best_yield;
  return 0;
}

/* The services the runs reach through hooks: installed here as well as at load, so that an
   executable linked with the engine's static libraries has them too. */
static void install_run_services(void) {
  hodo_acquisition_install();
  solution_cache_install();
  strategy_choice_install();
}

/* A failure of a placement algorithm, told to the host (error 1, level 9). */
static int32_t report_placement_failure(const char *zFunction, const char *zText, int32_t pz) {
  error_details_begin(1, 9);
  error_details_add_string(zText);
  report_error_details(zFunction, dl, pz, error_details_get());
  return 1;
}

static int32_t report_db_failure(const char *zText, int32_t pz) {
  return report_placement_failure("textil_db_main", zText, pz);
}

int32_t run_hodograph_placement(int32_t trace_level) {
  NEST_COUNT_CALL();
  int32_t result = 1;
  install_run_services();
  if (prepare_hodograph_run(trace_level) == 0) {
    run_loop_start_request();
    /* The runs found a marker that could not be copied out: the host is told why. */
    if (hodograph_main() == 0) {
      result = 0;
      if (insert_best_marker() != 0) {
        report_out_of_memory("run_hodograph_placement", dl, nCallCount);
        result = 1;
      }
    }
  } else {
    append_error_entry("run_hodograph_placement", dl, nCallCount,
                       "not enough memory to prepare the runs");
    report_out_of_memory("run_hodograph_placement", dl, nCallCount);
  }
  restore_run_surface_width();
  free_run_state();
  return result;
}

/* The run of a stored marker prepared: the copies in state 0 excluded, those in state 1 fixed
   at their pose, the others left to the runs, at most max_runs runs and no compaction. 0, or
   99 when memory is short (the run state is then freed). */
static int32_t start_template_run(double **aaPositions, double **aaAngles, int32_t **aaStates,
                                  int32_t max_runs, int32_t trace_level) {
  install_run_services();
  if (prepare_hodograph_run(trace_level) != 0) {
    restore_run_surface_width();
    free_run_state();
    return 99;
  }
  run_loop_start_request();
  PlacementRec *p = &g_cur_plaz;
  for (int32_t s = 1; s <= stencil_count && s <= p->stencil_count; s++) {
    for (int32_t k = 0; k < p->stencil_entry_counts[s]; k++) {
      int32_t e = p->stencil_entries[s][k];
      if (aaStates[s][k] == 0) {
        plaz_set_flags(p, e, PLAZ_STATUS_TEMPLATE_EXCLUDED);
      } else if (aaStates[s][k] == 1) {
        p->position[2 * e] = aaPositions[s][2 * k];
        p->position[2 * e + 1] = aaPositions[s][2 * k + 1];
        p->angle[e] = aaAngles[s][k];
        p->fixed[e] = 1;
      }
    }
  }
  compaction = 0;
  g_max_runs = max_runs;
  define_named_param(&g_fixts, "fixts", "0", NAMED_PARAM_INT);
  return 0;
}

int32_t run_placement_from_templates(double **aaPositions, double **aaAngles,
                                     int32_t **aaStates, int32_t max_runs,
                                     int32_t trace_level) {
  NEST_COUNT_CALL();
  if (start_template_run(aaPositions, aaAngles, aaStates, max_runs, trace_level) != 0) {
    append_error_entry("run_placement_from_templates", dl, nCallCount,
                       "not enough memory to prepare the runs");
    return 0;
  }
  hodograph_main();
  const PlacementRec *p = &g_cur_plaz;
  const PlacementRec *b = &g_best_plaz;
  for (int32_t s = 1; s <= stencil_count && s <= p->stencil_count; s++) {
    for (int32_t k = 0; k < p->stencil_entry_counts[s]; k++) {
      int32_t e = p->stencil_entries[s][k];
      if (aaStates[s][k] == 0) {
        aaPositions[s][2 * k] = aaPositions[s][2 * k + 1] = 1e99;
        aaAngles[s][k] = 0.0;
      } else if (aaStates[s][k] == 2 && b->position) {
        aaPositions[s][2 * k] = b->position[2 * e];
        aaPositions[s][2 * k + 1] = b->position[2 * e + 1];
        aaAngles[s][k] = b->angle[e];
        aaStates[s][k] = 1;
      }
    }
  }
  restore_run_surface_width();
  free_run_state();
  return 0;
}


double g_db_template_yield[TEMPLATE_COUNT + 1];
double g_db_template_minutes[TEMPLATE_COUNT + 1];

static int64_t process_ms(void) {
  int64_t ms = 0;
  return process_time_ms(&ms) == 0 ? ms : 0;
}

/* Lays the template's copies in the best placement at their stored poses, overlaps and all:
   a copy the template has no place for (and a composite, whose members carry its piece) is
   left out; the lengths the laid copies reach go to g_best_length and g_best_length2. 0, or
   99 when memory is short. */
static int32_t lay_template(double **aaPositions, double **aaAngles, int32_t **aaMissing) {
  PlacementRec *p = &g_best_plaz;
  if (plaz_reset_entries(p) != 0) return 99;
  g_cur_length = g_cur_length2 = g_surface_box.min_x;
  for (int32_t s = 1; s <= stencil_count && s <= p->stencil_count; s++) {
    for (int32_t k = 0; k < p->stencil_entry_counts[s]; k++) {
      int32_t e = p->stencil_entries[s][k];
      int32_t bPresent = aaMissing[s] && aaMissing[s][k] == 0 && !stencil_table[s].composite;
      if (!bPresent) {
        plaz_set_flags(p, e, PLAZ_STATUS_TEMPLATE_EXCLUDED);
        continue;
      }
      plaz_clear_flags(p, e, 0x7f);
      if ((layer_type == 1 || layer_type == 2) && p->dl_role[e] == PLAZ_ROLE_LOWER)
        plaz_set_flags(p, e, PLAZ_STATUS_LOWER_PIECE);
      int32_t rc = plaz_move_entry(p, e, aaPositions[s][2 * k], aaPositions[s][2 * k + 1], 0,
                                   aaAngles[s][k], LAY_FROM_STENCIL, 1);
      if (rc == 99) return 99;
      if (rc == 0 && update_marker_length(p, e) == 99) return 99;
    }
  }
  g_best_length = g_cur_length;
  g_best_length2 = g_cur_length2;
  return 0;
}

int32_t textil_db_main(void) {
  NEST_COUNT_CALL();
  g_run_number = 0;
  timing_init();
  int64_t start_ms = process_ms();
  g_db_template_yield[0] = -1e99;
  for (int32_t t = 1; t <= TEMPLATE_COUNT; t++) g_db_template_yield[t] = 0.0;
  for (int32_t t = 0; t <= TEMPLATE_COUNT; t++) g_db_template_minutes[t] = 0.0;
  double **aaPositions = nullptr, **aaAngles = nullptr;
  int32_t **aaMissing = nullptr;
  for (int32_t t = 1; t <= TEMPLATE_COUNT; t++) {
    g_run_number = t;
    if (template_list_next(&aaPositions, &aaAngles, &aaMissing, TEMPLATE_COUNT, t > 1) != 0) {
      char zText[120];
      snprintf(zText, sizeof zText, "%d (von %d) Schnittbildvorlagen nicht mehr in DB vorhanden.",
               TEMPLATE_COUNT + 1 - t, TEMPLATE_COUNT);
      return report_db_failure(zText, nCallCount);
    }
  }
  install_run_services();
  int32_t bMemory = prepare_hodograph_run(0) == 0;
  if (bMemory) {
    run_loop_start_request();
    if (g_run_timer < 0) timer_start(TIMER_SOURCE_PROCESS, &g_run_timer);
    else timer_restart(g_run_timer);
    g_best_yield = g_best_score = 0.0;
    bMemory = lay_template(aaPositions, aaAngles, aaMissing) == 0;
  }
  if (!bMemory) {
    append_error_entry("textil_db_main", dl, nCallCount, "not enough memory");
    restore_run_surface_width();
    free_run_state();
    report_out_of_memory("textil_db_main", dl, nCallCount);
    return 1;
  }
  /* The laid template is where the annealing starts: from the overlap elimination, which pulls
     overlapping copies apart, through the fine stages, in half the time the request has left
     (without a time limit in its own 30 minutes). A template that is legal as laid only takes
     a legal and shorter layout; any other takes the first legal one the annealing reaches. The
     rest of the time compacts the result in passes, each going on from the last. */
  int32_t bLegal = hg_teste_plaz_auf_legalitaet(&g_best_plaz, &g_pair_cache) == 0;
  double length = bLegal ? g_best_length : 1e99, length2 = bLegal ? g_best_length2 : 1e99;
  double left = g_time_limit_min > 0.0 ? g_time_limit_min - (double)run_time_ms() / 60000.0
                                       : 0.0;
  int32_t bTime = !(g_time_limit_min > 0.0) || left > 0.0;
  if (bTime && compaction_applicable(&g_best_plaz)) {
    sa_anneal_stored_marker(&g_best_plaz, &length, &length2, left / 2.0);
    /* an interrupted annealing ends the request's annealing */
    if (length < 1e99 && !g_sa.stopped) {
      if (g_time_limit_min > 0.0) {
        left = g_time_limit_min - (double)run_time_ms() / 60000.0;
        if (left > 0.0)
          sa_compaction_in_time(&g_best_plaz, &length, &length2, left, NULL, NULL);
      } else {
        sa_compaction_main(&g_best_plaz, &length, &length2, 10, 0);
      }
    }
  }
  int32_t result = 0;
  /* What goes back is legal by the engine's own test, whatever the annealing did. */
  bLegal = length < 1e99 && hg_teste_plaz_auf_legalitaet(&g_best_plaz, &g_pair_cache) == 0;
  if (!bLegal) {
    result = report_db_failure("The stored marker gives no legal marker for this request.",
                               nCallCount);
  } else {
    g_best_length = length;
    g_best_length2 = length2;
    marker_yield(g_best_length, g_best_length2, g_total_net_area, g_surface_width,
                 &g_best_yield);
    g_db_template_yield[TEMPLATE_COUNT] = g_best_yield;
    if (g_best_yield > g_db_template_yield[0]) g_db_template_yield[0] = g_best_yield;
    if (insert_best_marker() != 0) {
      report_out_of_memory("textil_db_main", dl, nCallCount);
      result = 1;
    } else {
      report_intermediate_solution();
    }
  }
  g_db_template_minutes[TEMPLATE_COUNT] = (double)(process_ms() - start_ms) / 60000.0;
  restore_run_surface_width();
  free_run_state();
  return result;
}
