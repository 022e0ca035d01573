/*
 * request_validation.cpp: request validation and stencil building (see request_validation.h).
 */
#include "nestengine/placement/request_validation.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/clean_polygon.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/polygon_cleanup.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/self_intersection.h"
#include "nestengine/foundation/stencil_analysis.h"
#include "nestengine/foundation/stencil_outlines.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/foundation/vertex_reduction.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/placement/constraint_translation.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/placement/pattern_groups.h"
#include "nestengine/foundation/pass_number.h"

int32_t g_max_group = 1;
int32_t g_product_pieces = 0;
char g_config_code[8] = "XXX";
int32_t g_length_max_of_layers = 1;
int32_t g_marker_combi = 3;

/* The validation's own call count, the pz of its findings. */
static int32_t nValidationCalls = 0;

/* Cleaning of a self-intersecting polygon or hole before its repair. */
#define REPAIR_CLEAN_OPTIONS (CLEAN_COINCIDENT | CLEAN_CORNERS | CLEAN_CROSSINGS | CLEAN_STRAIGHT)
#define REPAIR_CLEAN_SPIKE_AREA 5.0
#define REPAIR_CLEAN_SPIKE_ANGLE 0.087266
#define REPAIR_CLEAN_CORNER_AREA 1.0
/* Consecutive vertices this close (10^-k, x and y) are one vertex. */
#define REPEAT_TOLERANCE_EXPONENT 9
/* An outline whose area is this share of its box's squared diagonal or less has none. */
#define ZERO_AREA_SHARE 1e-12
/* A surface hole keeps at most this many vertices. */
#define HOLE_VERTEX_LIMIT 100
/* Coordinates at or beyond this make a hole unbounded. */
#define UNBOUNDED 1e20
/* Allowed times (seconds) below which the vertex targets are lowered. */
#define TARGET_SHORT_TIME 180.0
#define TARGET_MEDIUM_TIME 300.0
/* The allowance of the second reduction pass, as a share of the polygon's area. */
#define REDUCTION_AREA_SHARE 0.001
/* Without an allowed time the run is limited to this (seconds). */
#define DEFAULT_TIME_LIMIT 15.0
/* Below this allowed time (seconds) there is no room for compaction. */
#define COMPACTION_MIN_TIME 4.0
/* vbt: every kind of step. */
#define VBT_ALL_STEPS (VBT_REMOVAL | VBT_EXTENSION | VBT_SLIDE)
/* vbt mode that only adds area: the result encloses the outline. */
#define VBT_ENLARGE 1

int32_t validation_report(int32_t code, int32_t level, const char *zTypes, ...) {
  va_list args;
  va_start(args, zTypes);
  report_error_args("textile_nesting_api", dl, nValidationCalls, code, level, zTypes, args);
  va_end(args);
  return 0;
}

static int32_t report_memory_short(void) {
  report_out_of_memory("textile_nesting_api", dl, nValidationCalls);
  return VALIDATION_STOPPED;
}

int32_t vertex_target(int32_t polygon_count, double allowed_time) {
  double target = polygon_count <= 50 ? 200.0 : polygon_count <= 100 ? 150.0
                  : polygon_count <= 200 ? 100.0 : 75.0;
  if (allowed_time < TARGET_SHORT_TIME) target *= 0.4;
  else if (allowed_time < TARGET_MEDIUM_TIME) target *= 0.6666666666666666;
  return (int32_t)target;
}

/* Tests *paPts (n in *pN) for self-intersections and repairs them. The report codes are those
   of a remaining contact, a remaining crossing, a repaired contact and a repaired crossing;
   index is the polygon's or hole's number in them. Returns 0 (clean or repaired), 1 after a
   finding that cannot be corrected. */
static int32_t repair_outline(double **paPts, int32_t *pN, int32_t index, const int32_t aCodes[4],
                              const int32_t aLevels[4]) {
  int32_t kind = 0, e1 = 0, e2 = 0;
  polygon_self_intersection(*paPts, *pN, &kind, &e1, &e2);
  if (kind == 0) return 0;
  clean_polygon(*paPts, nullptr, pN, REPAIR_CLEAN_OPTIONS, 1, REPAIR_CLEAN_SPIKE_AREA,
                REPAIR_CLEAN_SPIKE_ANGLE, REPAIR_CLEAN_CORNER_AREA);
  int32_t repaired = 0;
  repair_self_intersections(paPts, pN, &repaired);
  int32_t after = 0, a1 = 0, a2 = 0;
  polygon_self_intersection(*paPts, *pN, &after, &a1, &a2);
  if (after == 1 || after == 2) {
    int32_t i = after == 1 ? 0 : 1;
    validation_report(aCodes[i], aLevels[i], "iii", index, a1, a2);
    return 1;
  }
  int32_t i = kind == 1 ? 2 : 3;
  validation_report(aCodes[i], aLevels[i], "iii", index, e1, e2);
  return 0;
}

/* Reduces the outline's n vertices to at most target by steps that only add area, then, while
   a thousandth of its area is not used up, further towards target / 2. *paPts is replaced when
   a reduction was made. Returns 0, or 99 when memory is short. */
static int32_t reduce_vertices(double **paPts, int32_t *pN, int32_t target) {
  double area = 0.0;
  polygon_signed_area(*paPts, *pN, &area);
  double allowance = REDUCTION_AREA_SHARE * area;
  double *aFirst = nullptr;
  int32_t nFirst = 0;
  double changed = 0.0;
  int32_t rc = vbt(*paPts, nullptr, *pN, 0, 0, 0, NEST_INFINITY, NEST_INFINITY, NEST_INFINITY,
                   &aFirst, nullptr, &nFirst, &changed, VBT_ENLARGE, target, 0, NEST_INFINITY,
                   VBT_ALL_STEPS);
  if (rc == 99) return 99;
  if (rc != 0 || !aFirst) return 0;
  allowance -= fabs(changed);
  if (allowance > 0.0 && nFirst > target / 2) {
    double *aSecond = nullptr;
    int32_t nSecond = 0;
    rc = vbt(aFirst, nullptr, nFirst, 0, 0, 0, allowance, allowance, NEST_INFINITY, &aSecond,
             nullptr, &nSecond, nullptr, VBT_ENLARGE, 0, target / 2, NEST_INFINITY,
             VBT_ALL_STEPS);
    if (rc == 99) {
      ne_free(aFirst);
      return 99;
    }
    if (rc == 0 && aSecond) {
      ne_free(aFirst);
      aFirst = aSecond;
      nFirst = nSecond;
    }
  }
  ne_free(*paPts);
  *paPts = aFirst;
  *pN = nFirst;
  return 0;
}

/* Drops repeated consecutive vertices and the tips of zero-area spikes (the outline runs out
   along a line and straight back) until none is left; a repeat can hide a spike and the
   reverse. Returns how many vertices went. */
static int32_t drop_degenerate_vertices(double *aPts, int32_t *pN) {
  const int32_t nBefore = *pN;
  for (int32_t nLast = -1; *pN != nLast && *pN >= 2;) {
    nLast = *pN;
    remove_duplicate_points(aPts, nullptr, pN, REPEAT_TOLERANCE_EXPONENT, nullptr);
    remove_reversing_spikes(aPts, pN, 2);
  }
  return nBefore - *pN;
}

/* Whether an outline of n vertices has fewer than three distinct ones or no area. */
static bool outline_degenerate(const double *aPts, int32_t n) {
  if (n < 3) return true;
  int32_t aExtremes[4];
  polygon_extreme_vertices(aPts, n, aExtremes);
  const double width = aPts[2 * aExtremes[EXTREME_MAX_X]] - aPts[2 * aExtremes[EXTREME_MIN_X]];
  const double height =
      aPts[2 * aExtremes[EXTREME_MAX_Y] + 1] - aPts[2 * aExtremes[EXTREME_MIN_Y] + 1];
  double area = 0.0;
  polygon_signed_area(aPts, n, &area);
  return !(fabs(area) > ZERO_AREA_SHARE * (width * width + height * height));
}

static const int32_t aPolygonCodes[4] = {98, 100, 99, 101};
static const int32_t aPolygonLevels[4] = {9, 9, 1, 5};
static const int32_t aHoleCodes[4] = {148, 150, 149, 151};
static const int32_t aHoleLevels[4] = {9, 9, 1, 5};

/* Stencil k from request polygon k - 1. Returns 0, 1 after a finding that stops the
   validation, 99 when memory is short (the stencil keeps what it has, which the release
   frees). */
static int32_t fill_stencil(int32_t k, const char *const *polygon_names,
                            const int32_t *group_numbers, int32_t adaption, int32_t target) {
  StencilRec *p = &stencil_table[k];
  int32_t i = k - 1;
  int32_t n = nest_request.vertex_counts[i];
  const double *aSrc = nest_request.polygons[i];
  if (polygon_names && polygon_names[i]) snprintf(p->name, sizeof p->name, "%s", polygon_names[i]);
  else snprintf(p->name, sizeof p->name, "POLYGON%d", i);

  double *aPts = (double *)ne_malloc((size_t)n * 2 * sizeof(double));
  if (!aPts) return 99;
  memcpy(aPts, aSrc, (size_t)n * 2 * sizeof(double));
  /* Repeated vertices (zero-length edges) and zero-area spikes go before anything else sees
     the outline: the self-intersection test takes them for contacts, the placement for edges
     without a direction. What is left must be a piece, or nothing runs on it. */
  int32_t nDropped = drop_degenerate_vertices(aPts, &n);
  if (n < 3) {
    validation_report(157, 9, "i", i);
    ne_free(aPts);
    return 1;
  }
  if (repair_outline(&aPts, &n, i, aPolygonCodes, aPolygonLevels)) {
    ne_free(aPts);
    return 1;
  }
  /* A crossing outline's signed area is no measure before its repair; after it, no area
     means no piece. */
  if (outline_degenerate(aPts, n)) {
    validation_report(157, 9, "i", i);
    ne_free(aPts);
    return 1;
  }
  /* The engine keeps every outline clockwise; the reversal keeps the first vertex first. */
  int32_t nCcw = 0;
  polygon_is_ccw_at_top(aPts, n, &nCcw);
  if (nCcw) reverse_polygon_order(aPts, nullptr, nullptr, n);
  if (adaption == 1 && n > target) {
    if (reduce_vertices(&aPts, &n, target)) {
      ne_free(aPts);
      return 99;
    }
    /* The reduction may bring vertices together; the reduced outline encloses the copy, so
       it keeps three of them. */
    nDropped += drop_degenerate_vertices(aPts, &n);
  }
  if (nDropped > 0) validation_report(156, 1, "ii", i, nDropped);
  if (stencil_new_outlines(p, STENCIL_KIND_REQUEST, STENCIL_SLOT_OUTER, 1)) {
    ne_free(aPts);
    return 99;
  }
  StencilOutlineRec *pOutline = p->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0];
  pOutline->pts = aPts;
  pOutline->count = n;
  polygon_signed_area(pOutline->pts, n, &pOutline->area);
  p->area = pOutline->area;
  p->copies = 1;

  /* 360 (and beyond) fixes the angle at 0; from 0 below 360 every multiple of the step over
     the full turn (0: every angle); a negative value fixes the angle at its size. */
  double a = nest_request.rotation_steps[i];
  int32_t rc = 0;
  if (a >= 360.0) rc = intervals_reset(p);
  else if (a >= 0.0)
    rc = intervals_set_single(p, 0.0, NEST_TWO_PI, fmod(a, 360.0) * NEST_PI / 180.0);
  else rc = intervals_set_single(p, -a * NEST_PI / 180.0, -a * NEST_PI / 180.0, 0.0);
  if (rc) return 99;
  p->flip = nest_request.flips[i];
  p->rot_tolerance = nest_request.rotation_tolerances[i] * NEST_PI / 180.0;

  p->group = (int32_t *)ne_malloc(sizeof(int32_t));
  if (!p->group) return 99;
  const int32_t *aGroups = nest_request.placement_groups;
  *p->group = aGroups ? aGroups[i] : 0;
  if (aGroups && aGroups[i] > g_max_group) g_max_group = aGroups[i];
  if (group_numbers) p->group_flag = group_numbers[i];
  else if (aGroups && aGroups[i] >= 1) p->group_flag = aGroups[i];

  p->ref_x = aSrc[0];
  p->ref_y = aSrc[1];
  return 0;
}

/* The surface obstacle i tested as a polygon is, made clockwise, reduced and measured. Returns
   0, 1 after a finding that stops the validation, 99 when memory is short. */
static int32_t check_obstacle(int32_t i) {
  StencilOutlineRec *pOutline = &surface_obstacles[i].outline;
  if (repair_outline(&pOutline->pts, &pOutline->count, i, aHoleCodes, aHoleLevels)) return 1;
  int32_t nCcw = 0;
  polygon_is_ccw_at_top(pOutline->pts, pOutline->count, &nCcw);
  if (nCcw) reverse_polygon_order(pOutline->pts, nullptr, nullptr, pOutline->count);
  if (pOutline->count > HOLE_VERTEX_LIMIT) {
    double *aReduced = nullptr;
    int32_t nReduced = 0;
    int32_t rc = vbt(pOutline->pts, nullptr, pOutline->count, 0, 0, 0, NEST_INFINITY,
                     NEST_INFINITY, NEST_INFINITY, &aReduced, nullptr, &nReduced, nullptr,
                     VBT_ENLARGE, HOLE_VERTEX_LIMIT, 0, NEST_INFINITY, VBT_ALL_STEPS);
    if (rc == 99) return 99;
    if (rc == 0 && aReduced) {
      ne_free(pOutline->pts);
      pOutline->pts = aReduced;
      pOutline->count = nReduced;
    }
  }
  return measure_obstacle_outline(pOutline);
}

/* Product types, their names (as the order dump prints them) and the configuration codes
   they set */
static const struct {
  int32_t code;
  const char *zName;
  const char *zConfig;
} aProducts[] = {
    {0, "OTHER", "XXX"},
    {1, "TROUSERS_LONG_MAN", "HHL"},
    {2, "SHORTS_MAN", "HHK"},
    {3, "TROUSERS_LONG_WOMAN", "DHL"},
    {4, "SHORTS_WOMAN", "DHK"},
    {5, "SKIRT_WOMAN", "DR"},
    {6, "SPORTS_JACKET_MAN", "HS"},
    {7, "OVERALL_MAN", "HO"},
    {8, "OVERALL_WOMAN", "DO"},
    {9, "COAT_MAN", "HM"},
    {10, "COAT_WOMAN", "DM"},
    {11, "VEST_MAN", "HW"},
    {12, "VEST_WOMAN", "DW"},
    {13, "SPORTS_JACKET_WOMAN", "DS"},
    {15, "JACKET_MAN", "HJ"},
    {16, "JACKET_WOMAN", "DJ"},
    {17, "DRESS_WOMAN", "DK"},
    {18, "SUIT_MAN", "HA"},
    {19, "SUIT_WOMAN", "DA"},
    {20, "AUTO", "AUTO"},
    {7839, "PUZZLE", "PUZZLE"},
};

const char *product_type_name(int32_t product_type) {
  for (const auto &product : aProducts)
    if (product.code == product_type) return product.zName;
  return nullptr;
}

/* The offset reduced into [0, repeat); 0 without a repeat. */
static double reduce_offset(double offset, double repeat) {
  if (repeat == 0.0) return 0.0;
  return fmod(fmod(offset, repeat) + repeat, repeat);
}

void set_run_limits(void) {
  if (nest_request.allowed_time > 0.0) {
    nest_time_limit = nest_request.allowed_time;
    if (nest_request.allowed_time < COMPACTION_MIN_TIME) compaction = 0;
  } else {
    nest_time_limit = DEFAULT_TIME_LIMIT;
  }
  nest_iteration_limit = 2147483647;
  if (nest_request.termination_yield > 0.0) {
    nest_stop_yield = nest_request.termination_yield;
    nest_target_length[0] = nest_target_length[1] = 0.0;
  } else {
    nest_stop_yield = 101.0;
    nest_target_length[0] = nest_target_length[1] = -nest_request.termination_yield;
  }
}

/* The surface steps: width, repeats, offsets, pattern and layer type, length option. */
static int32_t validate_surface(double x_offset, double y_offset) {
  int32_t result = VALIDATION_OK;
  double width = nest_request.surface_width;
  current_surface_width = width;
  max_surface_length =
      requested_surface_length > 0.0 ? requested_surface_length : SURFACE_LENGTH_AT_LOAD;
  if (width <= 0.0) {
    validation_report(131, 9, "d", width);
    result = VALIDATION_BAD_SURFACE;
  }
  double xr = nest_request.x_rapport, yr = nest_request.y_rapport;
  if (xr < 0.0) {
    validation_report(132, 5, "d", xr);
    xr = 1.0;
    if (result == VALIDATION_OK) result = VALIDATION_CORRECTED;
  }
  if (yr < 0.0 || yr >= width) {
    validation_report(133, 5, "d", yr);
    yr = width <= 1.0 ? width : 1.0;
    if (result == VALIDATION_OK) result = VALIDATION_CORRECTED;
  }
  g_rapport_offset_x = reduce_offset(x_offset, xr);
  g_rapport_offset_y = reduce_offset(y_offset, yr);
  surface_pattern = nest_request.surface_pattern;
  if (surface_pattern < 0 || surface_pattern > 2) {
    validation_report(134, 5, "i", surface_pattern);
    surface_pattern = 0;
  }
  g_rapport_x = surface_pattern == 2 ? xr : 0.0;
  g_rapport_y = surface_pattern >= 1 ? yr : 0.0;
  layer_type = nest_request.layer_type;
  if (layer_type < 0 || layer_type > 2) {
    validation_report(135, 5, "i", layer_type);
    layer_type = 0;
  }
  g_length_max_of_layers = nest_request.length_option == 0 ? 1 : 0;
  return result;
}

/* The pieces' area against the surface: pieces that cover more than the width times the
   longest length (on a double layer, both layers) cannot be laid, and such a request is
   refused before a run spends its time on it. Stencils are measured as the runs lay them
   (after their vertex reduction), variants once. */
static int32_t check_surface_length(void) {
  double area = 0.0;
  for (int32_t k = 1; k <= stencil_count; k++) {
    const StencilRec *p = &stencil_table[k];
    if (p->variant_role != 1 || p->composite) continue;
    area += (p->copies > 0 ? p->copies : 0) * fabs(p->area);
  }
  double width = nest_request.surface_width * (layer_type == 2 ? 2.0 : 1.0);
  if (!(width > 0.0)) return VALIDATION_OK;
  double needed = area / width;
  if (needed <= max_surface_length) return VALIDATION_OK;
  validation_report(158, 9, "dddd", area, needed, nest_request.surface_width,
                    max_surface_length);
  return VALIDATION_STOPPED;
}

static void validate_marker_combination(void) {
  int32_t combi = nest_request.marker_combi_type;
  int32_t bGroups = nest_request.placement_groups != nullptr;
  if (combi == 0 || combi == 1) {
    g_marker_combi = combi;
    if (!bGroups) {
      validation_report(combi == 0 ? 136 : 137, 5, "");
      g_marker_combi = 3;
    }
  } else {
    if (combi != 2) validation_report(138, 5, "i", combi);
    g_marker_combi = 3;
  }
}

int32_t validate_request(const char *const *polygon_names, const int32_t *group_numbers,
                         double x_rapport_offset, double y_rapport_offset, int32_t adaption) {
  NEST_COUNT_CALL();
  nValidationCalls = nCallCount;
  int32_t n = nest_request.polygon_count;
  g_max_group = 1;

  /* The stencils. */
  grow_stencil_table(n);
  if (stencil_capacity_count < n) return report_memory_short();
  init_stencil_defaults(1, n);
  /* The defaults leave an array null when memory is short; nothing may read such a stencil. */
  for (int32_t k = 1; k <= n; k++) {
    const StencilRec *p = &stencil_table[k];
    if (!p->ext_xmin || !p->ext_ymin || !p->ext_xmax || !p->ext_ymax || !p->config_code)
      return report_memory_short();
  }
  int32_t target = vertex_target(n, nest_request.allowed_time);
  for (int32_t k = 1; k <= n; k++) {
    stencil_count = k;
    int32_t rc = fill_stencil(k, polygon_names, group_numbers, adaption, target);
    if (rc == 1) return VALIDATION_STOPPED;
    if (rc) return report_memory_short();
  }

  /* The constraints, on the engine's copy of the rotation arguments. */
  double *aRotation = (double *)ne_malloc((size_t)n * sizeof(double));
  if (!aRotation) return report_memory_short();
  memcpy(aRotation, nest_request.rotation_steps, (size_t)n * sizeof(double));
  int32_t rc = translate_constraints(aRotation);
  ne_free(aRotation);
  if (rc == 1) return VALIDATION_STOPPED;
  if (rc) return report_memory_short();
  if (nest_request.layer_type == 2 && g_irregular_surface_count == 1) {
    /* The hole made from the surface stays. */
    validation_report(130, 9, "");
    free_outline(&g_irregular_surfaces[0]);
    g_irregular_surface_count = 0;
  }

  /* The derived outlines and the analysis of the whole set. */
  for (int32_t k = 1; k <= n; k++) {
    if (erzeuge_kbf_umrisse(2, k) == 99 || erzeuge_gp_umriss(2, k) == 99)
      return report_memory_short();
  }
  compute_stencil_extremes();
  if (analyse_stencil_set() == 99) return report_memory_short();

  g_product_pieces = nest_request.product_pieces;
  /* An unknown product type gets the neutral code, not the code of the request before. */
  snprintf(g_config_code, sizeof g_config_code, "%s", "XXX");
  for (const auto &product : aProducts) {
    if (product.code == nest_request.product_type)
      snprintf(g_config_code, sizeof g_config_code, "%s", product.zConfig);
  }

  int32_t result = validate_surface(x_rapport_offset, y_rapport_offset);

  /* The request's holes join those of the constraints; then every hole is checked. */
  for (int32_t h = 0; h < nest_request.surface_hole_count; h++) {
    int32_t nHole = nest_request.surface_hole_counts[h];
    const double *aHole = nest_request.surface_holes[h];
    int32_t bUnbounded = 0;
    for (int32_t j = 0; j < nHole; j++)
      if (aHole[2 * j] <= -UNBOUNDED || aHole[2 * j] >= UNBOUNDED) bUnbounded = 1;
    double *aCopy = (double *)ne_malloc((size_t)nHole * 2 * sizeof(double));
    if (!aCopy) return report_memory_short();
    memcpy(aCopy, aHole, (size_t)nHole * 2 * sizeof(double));
    if (surface_obstacle_append(aCopy, nHole, bUnbounded) < 0) return report_memory_short();
  }
  for (int32_t h = 0; h < surface_obstacle_count; h++) {
    rc = check_obstacle(h);
    if (rc == 1) return VALIDATION_STOPPED;
    if (rc) return report_memory_short();
  }

  /* The pattern-matching groups need only the relations and the pattern type; they are
     numbered before the last steps so that the findings of those already see them. */
  group_pattern_partners();
  validate_marker_combination();
  if (check_surface_length() == VALIDATION_STOPPED) return VALIDATION_STOPPED;
  set_run_limits();
  return result;
}
