/*
 * request_validation.cpp: request validation and stencil building (see request_validation.h).
 */
#include "nestengine/placement/request_validation.h"
#include "nestengine/foundation/engine_alloc.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_analysis.h"
#include "nestengine/foundation/stencil_outlines.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/foundation/pass_number.h"

/* Reports a validation finding with one integer argument. */
static void report_with_int(int32_t code, int32_t level, int32_t value, int32_t pz) {
  error_details_begin(code, level);
  error_details_add_int(value);
  report_error_details("validate_request", dl, pz, error_details_get());
}

static void report_plain(int32_t code, int32_t level, int32_t pz) {
  error_details_begin(code, level);
  report_error_details("validate_request", dl, pz, error_details_get());
}

/* The enumerated request values: invalid ones are reported and replaced by the default. */
static void validate_enumerations(int32_t pz) {
  surface_pattern = nest_request.surface_pattern;
  if (surface_pattern != 0 && surface_pattern != 1 && surface_pattern != 2) {
    report_with_int(134, 1, surface_pattern, pz);
    surface_pattern = 0;
  }
  layer_type = nest_request.layer_type;
  if (layer_type < 0 || layer_type > 2) {
    report_with_int(135, 1, layer_type, pz);
    layer_type = 0;
  }
  int32_t combi = nest_request.marker_combi_type;
  if (combi == 0 && !nest_request.placement_groups) {
    report_plain(136, 1, pz);
    combi = 2;
  } else if (combi == 1 && !nest_request.placement_groups) {
    report_plain(137, 1, pz);
    combi = 2;
  } else if (combi != 0 && combi != 1 && combi != 2) {
    report_with_int(138, 1, combi, pz);
    combi = 2;
  }
  nest_request.surface_pattern = surface_pattern;
  nest_request.layer_type = layer_type;
  nest_request.marker_combi_type = combi;
}

/* Fills stencil k from request polygon k - 1. Returns 0, or 99 when memory is short (the
   stencil is then left with what it has, which the release frees). */
static int32_t fill_stencil(int32_t k) {
  StencilRec *p = &stencil_table[k];
  int32_t i = k - 1;
  int32_t n = nest_request.vertex_counts[i];
  const double *aSrc = nest_request.polygons[i];
  snprintf(p->name, sizeof p->name, "POLYGON%d", i);
  p->copies = 1;
  p->ref_x = aSrc[0];
  p->ref_y = aSrc[1];
  p->flip = nest_request.flips[i];
  p->rot_tolerance = nest_request.rotation_tolerances[i] * NEST_PI / 180.0;
  /* A step in (0, 360) degrees allows its multiples over the full turn; 360 or more (and no
     positive step) allows the angle 0 alone. */
  double step = nest_request.rotation_steps[i];
  if (step > 0.0 && step < 360.0) {
    if (intervals_set_single(p, 0.0, NEST_TWO_PI, step * NEST_PI / 180.0)) return 99;
  } else if (intervals_reset(p)) {
    return 99;
  }
  p->group = (int32_t *)ne_malloc(sizeof(int32_t));
  if (!p->group) return 99;
  *p->group = nest_request.placement_groups ? nest_request.placement_groups[i] : 0;
  if (nest_request.placement_groups && nest_request.placement_groups[i] >= 1)
    p->group_flag = nest_request.placement_groups[i];

  if (stencil_new_outlines(p, STENCIL_KIND_REQUEST, STENCIL_SLOT_OUTER, 1)) return 99;
  StencilOutlineRec *pOutline = p->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0];
  pOutline->pts = (double *)ne_malloc((size_t)n * 2 * sizeof(double));
  if (!pOutline->pts) return 99;
  memcpy(pOutline->pts, aSrc, (size_t)n * 2 * sizeof(double));
  pOutline->count = n;
  /* The engine keeps every outline clockwise; the area of that outline is the stencil's. */
  int32_t nCcw = 0;
  polygon_is_ccw_at_top(pOutline->pts, n, &nCcw);
  if (nCcw) reverse_polygon_order(pOutline->pts, nullptr, nullptr, n);
  polygon_signed_area(pOutline->pts, n, &pOutline->area);
  p->area = pOutline->area;
  return 0;
}

int32_t validate_request(int32_t adaption) {
  NEST_COUNT_CALL();
  (void)adaption;
  int32_t n = nest_request.polygon_count;
  grow_stencil_table(n);
  if (stencil_capacity_count < n) {
    report_plain(9, 9, nCallCount);
    return 0;
  }
  init_stencil_defaults(1, n);
  for (int32_t k = 1; k <= n; k++) {
    stencil_count = k;
    if (fill_stencil(k)) {
      report_plain(9, 9, nCallCount);
      return 0;
    }
  }
  for (int32_t k = 1; k <= n; k++) {
    if (erzeuge_kbf_umrisse(2, k) == 99 || erzeuge_gp_umriss(2, k) == 99) {
      report_plain(9, 9, nCallCount);
      return 0;
    }
  }
  compute_stencil_extremes();
  if (analyse_stencil_set() == 99) {
    report_plain(9, 9, nCallCount);
    return 0;
  }
  validate_enumerations(nCallCount);
  return 0;
}
