/*
 * request_validation.h: request validation: every polygon becomes a stencil (named, cleaned of
 * self-intersections, turned clockwise, reduced in vertex count when asked, with its rotation
 * range, flip, tolerance, groups and reference point); the constraints are translated
 * (constraint_translation.h); the stencils get their derived outlines and the stencil analysis
 * runs; the surface (width, repeats and their offsets, pattern type, layer type, holes), the
 * product type, the marker combination, the time and the yield become the run state.
 *
 * Findings are reported as they are met, in that order, through the error details under the
 * function name "textile_nesting_api", with the pass number as dl and the validation's own call
 * count as pz; levels 1 note, 5 corrected, 9 error.
 *
 * Last, the pattern-matching groups of the relations are numbered (pattern_groups.h).
 *
 * Owns the validated request values below; the table is stencil_table.h, the request state
 * nesting_request.h, the constraint values constraint_data.h.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_REQUEST_VALIDATION_H
#define VESTAMO_NESTENGINE_PLACEMENT_REQUEST_VALIDATION_H

#include <stdint.h>

#include "nestengine/foundation/fabric_layout.h"

/* Results of validate_request */
enum ValidationResult {
  VALIDATION_OK = 0,        /* nothing found, or notes and corrections that need no more */
  VALIDATION_CORRECTED = 1, /* a repeat was wrong and has been corrected; the request goes on */
  VALIDATION_STOPPED = 2,   /* stopped early (an index or count error, an unrepairable polygon
                               or hole, an impossible variant, memory short): the stencil table
                               is incomplete and the request must not be placed */
  VALIDATION_BAD_SURFACE = 3 /* the surface width is not above 0: nothing can be placed */
};

/* Validated request values (set by every validation) */
extern int32_t g_max_group;            /* the largest placement group; 1 at every request start */
extern int32_t g_product_pieces;
extern char g_config_code[8];          /* from the product type; "XXX" at load and for an
                                          unknown product type */
/* g_rapport_x, g_rapport_y and their offsets: fabric_layout.h */
extern int32_t g_length_max_of_layers; /* 1: the longer of two layers counts */
extern int32_t g_marker_combi;         /* 0 chain, 1 gear, 3 mix */

/* The name of a product type code ("OTHER", "TROUSERS_LONG_MAN", ...); null for a code
   without one. */
const char *product_type_name(int32_t product_type);

/* Vertex target of the reduction for a request of polygon_count polygons and an allowed time in
   seconds. */
int32_t vertex_target(int32_t polygon_count, double allowed_time);

/* Validates the request held in nest_request and builds its stencils. polygon_names and
   group_numbers may be null (the request export passes null); the two offsets are the
   request's; adaption 1 reduces vertex counts. Returns a ValidationResult. */
int32_t validate_request(const char *const *polygon_names, const int32_t *group_numbers,
                         double x_rapport_offset, double y_rapport_offset, int32_t adaption);

/* The time and yield limits of the run from the request (allowed time in seconds). The request
   export applies them again after the master settings so that they hold over them. */
void set_run_limits(void);

/* Reports one validation finding under "textile_nesting_api": zTypes names the arguments that
   follow, 'i' an int32_t, 'd' a double, 's' a string. Returns 0. */
int32_t validation_report(int32_t code, int32_t level, const char *zTypes, ...);

#endif
