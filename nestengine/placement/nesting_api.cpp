/*
 * nesting_api.cpp: the request export textile_nesting_api and the switch exports: the order of
 * the steps of one request, the entry checks, the tuning rules and the request state.
 *
 * The engine writes the caller's output arrays only after a successful placement. Every
 * result is what the engine computed: there is no special-cased input with fixed answers.
 */
#include "nestengine/placement/nesting_api.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/timers.h"
#include "nestengine/placement/master_settings.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/nesting_main.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/placement/order_dump.h"
#include "nestengine/placement/pattern_snapping.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/stencil_preparation.h"

NestRequestState nest_request;
NestManualInterrupt manual_interrupt_callback = nullptr;
NestIntermediateSolution intermediate_solution_callback = nullptr;
int32_t nest_run_mode = 1;
int32_t vertex_number_adaption = 1;
double nest_time_limit = 15.0;
int32_t nest_iteration_limit = 2147483647;
double nest_stop_yield = 101.0;
double nest_target_length[2] = {0.0, 0.0};

/* Reports an entry-check failure (error 1, level 9, the reason as its text). */
static int32_t report_bad_request(const char *zReason, int32_t pz) {
  char zText[160];
  snprintf(zText, sizeof zText, "Invalid request: %s.", zReason);
  error_details_begin(1, 9);
  error_details_add_string(zText);
  report_error_details("textile_nesting_api", dl, pz, error_details_get());
  return 1;
}

/* The end of every request: one that fails after an allocation gave null on its way ends with
   the engine's out-of-memory error, wherever the shortage was met and whatever the routine that
   met it made of it (a run discarded, a hodograph left out, a marker not taken), unless that
   error was reported already. A request that succeeds is left as it is. */
static int32_t end_request(int32_t result, int64_t failures_at_start, int32_t pz) {
  if (result != 0 && ne_alloc_failures() != failures_at_start)
    report_out_of_memory("textile_nesting_api", dl, pz);
  return result;
}

/* Checks the polygon-shaped arrays (pointers and counts) that the engine will read; 0 when
   usable, else the reason through *pzReason. */
static int32_t check_polygon_arrays(const double *const *aPolys, const int32_t *aCounts,
                                    int32_t n, int32_t min_vertices, const char **pzReason) {
  if (n < 1) return 0;
  if (!aPolys || !aCounts) {
    *pzReason = "a polygon array or its vertex counts are missing";
    return 1;
  }
  for (int32_t i = 0; i < n; i++) {
    if (aCounts[i] < min_vertices || !aPolys[i]) {
      *pzReason = min_vertices > 1 ? "a surface hole of fewer than three vertices"
                                   : "a polygon without vertices";
      return 1;
    }
    for (int32_t j = 0; j < 2 * aCounts[i]; j++) {
      if (!isfinite(aPolys[i][j])) {
        *pzReason = "a coordinate that is not a finite number";
        return 1;
      }
    }
  }
  return 0;
}

/* The entry checks of a request: everything the engine will read or write must be there.
   Returns 0 when the request may go on, else 1 after reporting why. A request of fewer than
   one polygon passes here: the request road reports it as error 20. */
static int32_t check_request(const NestRequestState *pReq, int32_t *const aOutInt[2],
                             double *const aOutDouble[3], int32_t dump, int32_t pz) {
  const char *zReason = nullptr;
  if (dump < 0 || dump > 3) return report_bad_request("DUMP must be 0 to 3", pz);
  if (pReq->surface_hole_count < 0 || pReq->constraint_count < 0)
    return report_bad_request("a negative count of holes or constraints", pz);
  if (pReq->constraint_count > 0 && !pReq->constraints)
    return report_bad_request("the constraint array is missing", pz);
  if (check_polygon_arrays(pReq->surface_holes, pReq->surface_hole_counts,
                           pReq->surface_hole_count, 3, &zReason))
    return report_bad_request(zReason, pz);
  if (pReq->polygon_count < 1) return 0;
  if (check_polygon_arrays(pReq->polygons, pReq->vertex_counts, pReq->polygon_count, 1,
                           &zReason))
    return report_bad_request(zReason, pz);
  if (!pReq->rotation_steps || !pReq->flips || !pReq->rotation_tolerances)
    return report_bad_request("a per-polygon input array is missing", pz);
  if (!aOutInt[0] || !aOutInt[1] || !aOutDouble[0] || !aOutDouble[1] || !aOutDouble[2])
    return report_bad_request("a per-polygon output array is missing", pz);
  if (!isfinite(pReq->surface_width) || !isfinite(pReq->allowed_time) ||
      !isfinite(pReq->termination_yield) || !isfinite(pReq->x_rapport) ||
      !isfinite(pReq->y_rapport))
    return report_bad_request("a request value that is not a finite number", pz);
  return 0;
}

/* Step 8: the tuning of a full run, after the presets. */
static void tune_run(void) {
  apply_product_presets();
  int32_t nSmallSteps = 0;
  for (int32_t i = 0; i < nest_request.polygon_count; i++) {
    double step = nest_request.rotation_steps[i];
    if (step >= 0.0 && step <= 45.0) nSmallSteps++;
  }
  if (nSmallSteps > 0.75 * nest_request.polygon_count)
    define_named_param(&g_arf_exp, "arf_exp", "15.0", NAMED_PARAM_DOUBLE);
  read_master_file();
  apply_pending_master_settings();
  /* The request's own limits hold over the master settings. */
  set_run_limits();
}

int32_t textile_nesting_api(
    const double *const *polygons, const int32_t *vertex_counts, const double *rotation_steps,
    const int32_t *flips, const double *rotation_tolerances, const int32_t *placement_groups,
    int32_t polygon_count, double surface_width, int32_t surface_pattern_arg, double x_rapport,
    double y_rapport, double x_rapport_offset, double y_rapport_offset, int32_t layer_type_arg,
    int32_t length_option, const double *const *surface_holes,
    const int32_t *surface_hole_counts, int32_t surface_hole_count, int32_t product_type,
    int32_t product_pieces, int32_t marker_combi_type, double allowed_time,
    double termination_yield, NestManualInterrupt MANUAL_INTERRUPT,
    NestIntermediateSolution INTERMEDIATE_SOLUTION, NestErrorMessageCallback ERROR_MESSAGE,
    const NestConstraint *constraints, int32_t constraint_count, int32_t *POLYGON_PLACED,
    double *X_TRANSLATION, double *Y_TRANSLATION, double *ROTATION, int32_t *FLIP,
    double *MARKER_LENGTH1, double *MARKER_LENGTH2, double *MARKER_YIELD, int32_t DUMP) {
  NEST_COUNT_CALL();

  /* Step 1: the request state and the callback slots; the errors of earlier requests go. */
  clear_error_list();
  const int64_t nFailures = ne_alloc_failures();
  nest_request = NestRequestState{polygons, vertex_counts, rotation_steps, flips,
                                  rotation_tolerances, placement_groups, polygon_count,
                                  surface_width, surface_pattern_arg, x_rapport, y_rapport,
                                  layer_type_arg, length_option, surface_holes,
                                  surface_hole_counts, surface_hole_count, product_type,
                                  product_pieces, marker_combi_type, allowed_time,
                                  termination_yield, constraints, constraint_count};
  nest_request_number++;
  install_pattern_snapping_hooks();
  manual_interrupt_callback = MANUAL_INTERRUPT;
  intermediate_solution_callback = INTERMEDIATE_SOLUTION;
  error_message_callback = ERROR_MESSAGE;

  int32_t *const aOutInt[2] = {POLYGON_PLACED, FLIP};
  double *const aOutDouble[3] = {X_TRANSLATION, Y_TRANSLATION, ROTATION};
  if (check_request(&nest_request, aOutInt, aOutDouble, DUMP, nCallCount))
    return end_request(1, nFailures, nCallCount);

  /* The order dump writes the request as the caller passed it, offsets and outputs too. */
  auto dump_request = [&](char **pzName) {
    return api_dump_call_data(
        polygons, vertex_counts, rotation_steps, flips, rotation_tolerances, placement_groups,
        polygon_count, surface_width, surface_pattern_arg, x_rapport, y_rapport,
        x_rapport_offset, y_rapport_offset, layer_type_arg, length_option, surface_holes,
        surface_hole_counts, surface_hole_count, product_type, product_pieces,
        marker_combi_type, allowed_time, termination_yield, MANUAL_INTERRUPT,
        INTERMEDIATE_SOLUTION, ERROR_MESSAGE, constraints, constraint_count, POLYGON_PLACED,
        X_TRANSLATION, Y_TRANSLATION, ROTATION, FLIP, MARKER_LENGTH1, MARKER_LENGTH2,
        MARKER_YIELD, DUMP, pzName);
  };
  /* After a failed request with DUMP 1: the order dump and the error file. */
  auto dump_failure = [&]() {
    char *zFailureName = nullptr;
    if (dump_request(&zFailureName) == 0) write_error_file(zFailureName);
    ne_free(zFailureName);
  };

  /* Step 2: the order dump; with DUMP 3 the request ends here, failed when nothing was
     written. */
  char *zDumpName = nullptr;
  if (DUMP == NESTING_DUMP_THEN_RUN || DUMP == NESTING_DUMP_ONLY) {
    int32_t nDump = dump_request(&zDumpName);
    if (DUMP == NESTING_DUMP_ONLY) {
      ne_free(zDumpName);
      return end_request(nDump == 0 ? 0 : 1, nFailures, nCallCount);
    }
  }

  /* Step 3. */
  if (polygon_count < 1) {
    error_details_begin(20, 9);
    error_details_add_int(polygon_count);
    report_error_details("textile_nesting_api", dl, nCallCount,
                         error_details_get());
    ne_free(zDumpName);
    return end_request(1, nFailures, nCallCount);
  }

  /* Steps 4 to 7: clocks, a fresh engine state, base values, validation. */
  timing_init();
  reset_engine_globals(0);
  if (nest_run_mode == 1) set_named_param_base_values();
  /* A validation that stopped early leaves an incomplete stencil table, and a surface without
     width has no room: neither request is served. Corrected findings let it go on. */
  int32_t nValidation = validate_request(nullptr, nullptr, x_rapport_offset, y_rapport_offset,
                                         vertex_number_adaption);
  if (nValidation == VALIDATION_STOPPED || nValidation == VALIDATION_BAD_SURFACE) {
    if (nest_run_mode == 1 && DUMP == NESTING_DUMP_ON_FAILURE) dump_failure();
    free_engine_data();
    ne_free(zDumpName);
    return end_request(1, nFailures, nCallCount);
  }

  /* Steps 8 to 12. */
  if (nest_run_mode == 1) tune_run();
  int32_t result = 0;
  int32_t bPrepared = prepare_stencils() != 9;
  if (!bPrepared) result = 1;
  if (nest_run_mode == 1 && bPrepared) {
    int32_t rc = g_use_db_algorithm ? textil_db_main() : run_hodograph_placement(0);
    if (rc != 0) {
      result = 1;
    } else {
      transfer_results(POLYGON_PLACED, X_TRANSLATION, Y_TRANSLATION, ROTATION, FLIP,
                       MARKER_LENGTH1, MARKER_LENGTH2, MARKER_YIELD);
    }
  }

  /* Step 13, then the clean-up. */
  if (nest_run_mode == 1 && DUMP == NESTING_DUMP_ON_FAILURE && result == 1) dump_failure();
  free_engine_data();
  ne_free(zDumpName);
  return end_request(result, nFailures, nCallCount);
}

int32_t textile_nesting_api_set_mode(int32_t mode) {
  nest_run_mode = mode;
  return 0;
}

int32_t textile_nesting_enable_compaction(int32_t on) {
  return queue_master_setting(7, on ? 1.0 : 0.0);
}

int32_t textile_nesting_set_surface_length(double length) {
  if (!isfinite(length) || length < 0.0) return 1;
  requested_surface_length = length;
  return 0;
}

int32_t textile_nesting_enable_vertex_number_adaption(int32_t on) {
  vertex_number_adaption = on ? 1 : 0;
  return 0;
}
