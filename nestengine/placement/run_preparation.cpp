/*
 * run_preparation.cpp: the preparation of a request's hodograph runs (see run_preparation.h).
 */
#include "nestengine/placement/run_preparation.h"

#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/dyn_para_tune.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/statistics.h"
#include "nestengine/foundation/stencil_analysis.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/foundation/trace.h"
#include "nestengine/hodographs/star_pieces.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/run_behaviour.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/shape_classes.h"
#include "nestengine/placement/free_position_values.h"
#include "nestengine/placement/xbound_cache.h"

// These values are filled by one call of prepare_hodograph_run per request and read afterwards.
// The surface comes first, then the stencil statistics, then the placements and laying orders,
// whose size is the entry count of g_cur_plaz, and last the statistics slots. A step that runs
// short of memory ends the preparation with 99 and leaves what was already allocated for
// free_run_state.
double g_surface_width = 0.0;
double g_total_area = 0.0, g_total_net_area = 0.0;
double g_max_stencil_area = 0.0, g_min_stencil_area = 0.0;
double g_max_stencil_extent = 0.0, g_max_straight_length = 0.0;
int32_t g_has_common_strip = 0;
int32_t g_base_stencil_count = 0, g_group_count = 0;
int32_t g_single_run = 0;
double g_small_area = 0.0, g_small_net_area = 0.0;
int32_t g_small_stencil_count = 0;
int32_t g_piece_count = 0;
int32_t g_fresh_order_count = 0;
int32_t g_interrupted = 0;
int32_t g_group_angle_bad = 0, g_group_angle_good = 0;
int32_t g_yield_check = 0, g_yield_from_plaz_mode = 0;
int32_t g_trace_level = -1;
int32_t g_geometry_prepared = 0;

/* The request whose width the preparation doubled (0: none). */
static int32_t nWidthScaledRequest = 0;

/* A small stencil has at most this share of the largest area. */
#define SMALL_AREA_SHARE 0.25
/* The surface borders lie this far outside the surface box. */
#define BORDER_MARGIN 1.0
/* The first values of the run loop's statistics slots and the values they keep. */
#define STAT_GAIN_KEEP 1000
#define STAT_4_KEEP 20
#define STAT_4_FIRST 0.01
#define STAT_X_KEEP 10
#define STAT_X_FIRST 1.5

/* 1 when no stencil before k has k's second group. */
static int32_t heads_second_group(int32_t k) {
  // Group number 0 means no second group and is not counted. Second groups 0, 5, 5, 7 give a
  // g_group_count of 2, since the third stencil finds its number already at the second.
  int32_t g = stencil_table[k].group2;
  if (g == 0) return 0;
  for (int32_t j = 1; j < k; j++)
    if (stencil_table[j].group2 == g) return 0;
  return 1;
}

/* The surface box, the bands stretched along it, the holes measured, the grain line's
   end. 99 when memory is short. */
static int32_t prepare_surface(void) {
  // The stored request number keeps a repeated preparation from doubling twice: a width of 150
  // becomes 300 on the first call and stays 300 on the next one for the same request.
  if (layer_type == 2 && nWidthScaledRequest != nest_request_number) {
    current_surface_width *= 2.0;
    nWidthScaledRequest = nest_request_number;
  }
  g_surface_width = current_surface_width;
  double L = max_surface_length;
  g_surface_box = SurfaceBox{0.0, 0.0, L, g_surface_width, L * g_surface_width};
  for (int32_t h = 0; h < surface_obstacle_count; h++) {
    StencilOutlineRec *o = &surface_obstacles[h].outline;
    if (!o->pts || o->count < 1) continue;
    if (surface_obstacles[h].unbounded && o->count == 4) {
      /* A band across the surface: it runs the whole length. Its measures were taken at the
         open coordinates and are taken again. */
      o->pts[0] = o->pts[6] = L;
      // Points are stored as x, y pairs, so indices 0 and 6 are the x of corners 0 and 3, and 2
      // and 4 the x of corners 1 and 2. The y values stay, and with them the position and height
      // of the band.
      o->pts[2] = o->pts[4] = g_surface_box.min_x;
      if (measure_obstacle_outline(o) == 99) return 99;
    }
    // An area above NEST_NO_LIMIT counts as not measured yet and is computed from the points; any
    // other value is kept.
    if (o->area > NEST_NO_LIMIT) polygon_signed_area(o->pts, o->count, &o->area);
    if (!o->inner_angles) {
      int32_t nFlag = 0;
      if (compute_inner_angles(o->pts, o->count, &o->inner_angles, &nFlag) == 99) return 99;
    }
    if (!o->extra) {
      o->extra = (int32_t *)ne_malloc(4 * sizeof(int32_t));
      if (!o->extra) return 99;
      polygon_extreme_vertices(o->pts, o->count, o->extra);
    }
  }
  // The grain line is a list of x, y pairs too: with 3 points, index 4 is the x of the last one.
  // Its y is left as it was.
  if (g_grain_line && g_grain_line_count > 0) g_grain_line[2 * (g_grain_line_count - 1)] = L;
  /* The two surface borders of the hodograph routines. */
  for (int32_t r = 1; r <= 2; r++) {
    // The order here is max x, max y, min x, min y, with the maxima first. A surface of 500 by 150
    // gives 501, 151, -1, -1 for both borders.
    double *a = surface_records[r].range;
    a[0] = g_surface_box.max_x + BORDER_MARGIN;
    a[1] = g_surface_box.max_y + BORDER_MARGIN;
    a[2] = g_surface_box.min_x - BORDER_MARGIN;
    a[3] = g_surface_box.min_y - BORDER_MARGIN;
  }
  g_surface_border_count = 2;
  return 0;
}

int32_t restore_run_surface_width(void) {
  // The stored number is nonzero only while a doubling is in force, so a call without one, or a
  // second call, changes nothing. Only the two width variables go back; the surface box and the
  // borders keep the doubled width until the next preparation.
  if (nWidthScaledRequest != 0) {
    current_surface_width *= 0.5;
    g_surface_width = current_surface_width;
    nWidthScaledRequest = 0;
  }
  return 0;
}

/* The statistics of the stencil set. */
static void measure_stencil_set(void) {
  g_total_area = g_total_net_area = 0.0;
  g_max_stencil_area = g_max_stencil_extent = g_max_straight_length = 0.0;
  // The minimum starts at infinity so that the first stencil replaces it; with an empty stencil
  // table it stays there.
  g_min_stencil_area = NEST_INFINITY;
  g_has_common_strip = 0;
  g_base_stencil_count = g_group_count = 0;
  // Starts at 1 and is cleared by the first stencil that has no fixed position or has one of
  // another kind than FIXED_KIND_POINT.
  g_single_run = 1;
  for (int32_t k = 1; k <= stencil_count; k++) {
    const StencilRec *p = &stencil_table[k];
    // A negative copy count is taken as 0, so it cannot lower the totals.
    int32_t copies = p->copies > 0 ? p->copies : 0;
    if (p->variant_role == 1 && !p->composite) {
      g_total_area += copies * p->area;
      g_total_net_area += copies * p->net_area;
    }
    // The extremes cover alternatives, composites and stencils without copies as well, unlike the
    // totals above.
    if (p->area > g_max_stencil_area) g_max_stencil_area = p->area;
    if (p->area < g_min_stencil_area) g_min_stencil_area = p->area;
    double extent = max_width_over_rotations(k, EXTREMES_REQUEST);
    if (extent > g_max_stencil_extent) g_max_stencil_extent = extent;
    int32_t scheme = intervals_classify(p);
    // A half turn leaves the x length of a piece unchanged, so for these two schemes the extent at
    // index 0 holds at every allowed angle.
    if ((scheme == ROTATION_NONE || scheme == ROTATION_HALF_TURNS) && p->ext_xmax) {
      double length = p->ext_xmax[0] - p->ext_xmin[0];
      if (length > g_max_straight_length) g_max_straight_length = length;
    }
    if (p->strip_count > 0) g_has_common_strip = 1;
    if (stencil_group_head(k) == k) g_base_stencil_count++;
    if (heads_second_group(k)) g_group_count++;
    if (p->fixed_position_count < 1) g_single_run = 0;
    for (int32_t i = 0; i < p->fixed_position_count; i++)
      if (p->fixed_positions[i].kind != FIXED_KIND_POINT) g_single_run = 0;
  }
  g_small_area = g_small_net_area = 0.0;
  g_small_stencil_count = 0;
  // This needs a second pass because the limit depends on the largest area, known only after the
  // first. With a largest area of 400, a stencil of 100 still counts and one of 101 does not.
  // Composites are included here, although g_total_area leaves them out.
  for (int32_t k = 1; k <= stencil_count; k++) {
    const StencilRec *p = &stencil_table[k];
    if (p->variant_role != 1 || p->area > SMALL_AREA_SHARE * g_max_stencil_area) continue;
    int32_t copies = p->copies > 0 ? p->copies : 0;
    g_small_area += copies * p->area;
    g_small_net_area += copies * p->net_area;
    g_small_stencil_count++;
  }
}

// One stencil with a pair fit is enough. A table that was built but found no fit looks like a
// missing one, so the next preparation builds it again.
static int32_t pair_table_exists(void) {
  for (int32_t k = 1; k <= stencil_count; k++)
    if (stencil_table[k].pair_fit_count > 0) return 1;
  return 0;
}

/* Registers one parameter with the dynamic tuning when it is tuned. 99 when memory is
   short. */
static int32_t register_tuned(const NamedParam *pParam, const char *zName, int32_t a, int32_t b,
                              int32_t c, int32_t d, int32_t bLeftRight) {
  if (pParam->dyn_kind != NAMED_PARAM_DYNAMIC) return 0;
  // Four ranges whose lower and upper ends are equal, so each stands for exactly one of the values
  // 1 to 4.
  static const double aSides[8] = {1, 1, 2, 2, 3, 3, 4, 4};
  int32_t n = pParam->dyn_count > 0 ? pParam->dyn_count : 0;
  int32_t rc = 0;
  if (n == 0 && bLeftRight) {
    rc = dyn_para_tune_init_para(zName, aSides, 4, TUNE_UPDATE_ON_REQUEST, a, b, c, d, nullptr);
  } else {
    // Without ranges one element is still requested, so that a null result can only mean that
    // memory is short, not that the size was zero.
    double *aRanges = (double *)ne_malloc((size_t)(n > 0 ? 2 * n : 1) * sizeof(double));
    if (!aRanges) return 99;
    for (int32_t k = 0; k < n; k++) {
      if (pParam->type == NAMED_PARAM_INT || pParam->type == NAMED_PARAM_INT2 ||
          pParam->type == NAMED_PARAM_DOUBLE) {
        named_param_range(pParam, k, &aRanges[2 * k], &aRanges[2 * k + 1]);
      } else if (pParam->type == NAMED_PARAM_CHAR) {
        // For a character parameter the lower end comes from dyn_values and the upper from
        // dyn_aux, both as character codes.
        aRanges[2 * k] = (double)pParam->dyn_values[k].c;
        aRanges[2 * k + 1] = (double)pParam->dyn_aux[k].c;
      } else {
        aRanges[2 * k] = aRanges[2 * k + 1] = NEST_INFINITY;
      }
    }
    rc = dyn_para_tune_init_para(zName, aRanges, n, TUNE_UPDATE_ON_REQUEST, a, b, c, d, nullptr);
    ne_free(aRanges);
  }
  if (bLeftRight) g_lr_warmup = LR_TUNED_WARMUP;
  // Only 99 is passed on; any other code of the tuning counts as success here.
  return rc == 99 ? 99 : 0;
}

static void close_slot(int32_t *pSlot) {
  if (*pSlot >= 0) stat_free(*pSlot);
  *pSlot = -1;
}

/* Opens a statistics slot keeping `keep` values (0: none) with a first value. 99 when memory
   is short. */
static int32_t open_slot(int32_t *pSlot, int32_t keep, int32_t bFirst, double first) {
  // A slot left open by an earlier request is released first, otherwise its number would be
  // overwritten and the slot lost.
  close_slot(pSlot);
  if (stat_create(pSlot) != 0) {
    *pSlot = -1;
    return 99;
  }
  // If this or the next step fails, the slot stays open under its number, so free_run_state can
  // still close it.
  if (keep > 0 && stat_keep_values(*pSlot, keep) != 0) return 99;
  if (bFirst && stat_add(*pSlot, first) != 0) return 99;
  return 0;
}

/* The identity order: position i lays entry i + 1 at angle 0 without flip. */
static void identity_order(LayingOrderList *pOrder) {
  // Positions count from 0 but entries from 1, hence the i + 1.
  for (int32_t i = 0; i < pOrder->count; i++) {
    pOrder->entry[i] = i + 1;
    pOrder->angle[i] = 0.0;
    pOrder->flip[i] = 0;
    pOrder->lr_choice[i] = -1;
    pOrder->y_choice[i] = -1;
  }
}

int32_t prepare_hodograph_run(int32_t trace_level) {
  NEST_COUNT_CALL();
  g_trace_level = trace_level;
  if (trace_level >= 0) trace_message("prepare_hodograph_run", trace_level, 0);
  g_yield_check = 0;
  g_yield_from_plaz_mode = 0;
  install_xbound_cache();
  install_free_position_values();

  g_group_head_count = 0;
  for (int32_t k = 1; k <= stencil_count; k++)
    if (stencil_group_head(k) == k) g_group_head_count++;
  adjust_run_behaviour();

  if (prepare_surface() == 99) return 99;
  /* A stencil that cannot be cut into star-shaped pieces keeps none; its hodographs are then
     computed without them. */
  if (stencil_count >= 1 && !stencil_table[1].star_decomposition && !g_geometry_prepared)
    build_stencil_star_decompositions();

  measure_stencil_set();
  // The pair fits are built only when neither an earlier preparation nor work done ahead of the
  // run has provided them.
  if (!pair_table_exists() && !g_geometry_prepared && build_pair_fits() == 99) return 99;
  if (classify_stencil_set() == 99) return 99;

  if (plaz_alloc(&g_cur_plaz) != 0 || plaz_alloc(&g_run_plaz) != 0 ||
      plaz_alloc(&g_best_plaz) != 0 || plaz_reset_entries(&g_cur_plaz) != 0)
    return 99;
  g_cur_plaz.penalty_count = g_run_plaz.penalty_count = g_best_plaz.penalty_count = 0;
  // The array of the previous request goes first. The new one has a place for group 0 as well: a
  // highest group of 3 gives 4 values, all 0.0, and a negative one still gives 1.
  ne_free(g_group_right_edge);
  int32_t nGroups = g_max_group > 0 ? g_max_group : 0;
  g_group_right_edge = (double *)ne_calloc((size_t)nGroups + 1, sizeof(double));
  if (!g_group_right_edge) return 99;

  if (register_tuned(&g_arf_exp, TUNE_NAME_LAYING_EXP, 765, 187, 370, 130, 0) == 99 ||
      register_tuned(&g_hglr, TUNE_NAME_LEFT_RIGHT, 765, 344, 370, 130, 1) == 99 ||
      register_tuned(&g_hgas5eqd, TUNE_NAME_STRAT5_EQD, -1, -1, -1, -1, 0) == 99)
    return 99;

  // All four orders get the size of the current placement, so this must follow plaz_reset_entries.
  // Only the current and the run order are filled with the identity.
  int32_t n = g_cur_plaz.count;
  if (laying_order_alloc(&g_cur_order, n) != 0 || laying_order_alloc(&g_best_order, n) != 0 ||
      laying_order_alloc(&g_run_order, n) != 0 || laying_order_alloc(&g_aux_order, n) != 0)
    return 99;
  identity_order(&g_cur_order);
  identity_order(&g_run_order);

  // g_run_number is a reference to dl, so this resets the engine's pass number too.
  g_run_number = 0;
  g_fresh_order_count = 0;
  g_interrupted = 0;
  g_group_angle_bad = g_group_angle_good = 0;

  // A tenth of the entry count, but at least 1: 35 entries give 3.5, 6 entries give 1.0.
  double first5 = 0.1 * n > 1.0 ? 0.1 * n : 1.0;
  if (open_slot(&g_stat_gain, STAT_GAIN_KEEP, 0, 0.0) == 99 ||
      open_slot(&g_stat_4, STAT_4_KEEP, 1, STAT_4_FIRST) == 99 ||
      open_slot(&g_stat_5, 0, 1, first5) == 99 ||
      open_slot(&g_stat_small_x, STAT_X_KEEP, 1, STAT_X_FIRST) == 99 ||
      open_slot(&g_stat_large_x, STAT_X_KEEP, 1, STAT_X_FIRST) == 99)
    return 99;
  return 0;
}
