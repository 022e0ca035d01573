/*
 * constraint_data.h: the run-state values that the request's constraints set, beside what they
 * leave on the stencils: the surface obstacles (holes of the request, and those made from
 * irregular surfaces and remnant sheets), the irregular surfaces, the irregular pattern, the
 * grain line, the splice limits, the direction bias, the database switch, the reference length,
 * the proximity values and the host's overlap callback.
 *
 * Every value is reset at the start of a request (reset_request_constraint_data) and every list
 * freed at its end (free_request_constraint_lists). The overlap callback is a host function
 * address valid for the one request; it is kept in memory only, never written anywhere.
 *
 * Owns the lists and their counts.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_CONSTRAINT_DATA_H
#define VESTAMO_NESTENGINE_FOUNDATION_CONSTRAINT_DATA_H

#include <stdint.h>

#include "nestengine/foundation/stencil.h"
#include "nestengine/foundation/nesting_constraints.h"

/* One unusable region of the surface. Its outline owns its points, inner angles (or null) and
   extreme-vertex block (`extra`: min x, max x, max y, min y); `inner_x`, `inner_y` hold its
   inner point. */
typedef struct SurfaceObstacle {
  StencilOutlineRec outline;
  int32_t unbounded;       /* 1: a coordinate reaches 1e20 or beyond */
} SurfaceObstacle;

/* The run state's g_surface_holes and g_surface_hole_count. */
extern SurfaceObstacle *surface_obstacles;   /* those of constraints first, then the request's */
extern int32_t surface_obstacle_count;

extern StencilOutlineRec *g_irregular_surfaces; /* accepted boundaries, with their areas */
extern int32_t g_irregular_surface_count;

extern double **g_irregular_pattern;          /* g_irregular_pattern_columns arrays of
                                                 g_irregular_pattern_rows points */
extern int32_t g_irregular_pattern_columns;
extern int32_t g_irregular_pattern_rows;

extern double *g_grain_line;                  /* g_grain_line_count points; the last has x 1e20 */
extern int32_t g_grain_line_count;
extern int32_t grain_partner_mode;            /* the grain line's priority; 2 after reset */

extern double g_splice_max_length;            /* 0.0 after reset */
extern double g_splice_max_distance;          /* 0.0 after reset */
extern int32_t g_direction_bias_mode;         /* 0 none, 1 or 2 */
extern double g_direction_bias_percent;
extern int32_t g_use_db_algorithm;            /* nonzero: serve the request from stored markers */
extern double g_reference_length;             /* -1.0 after reset */
extern int32_t g_proximity_on;
extern double g_proximity_max_strength;
extern NestOverlapCallback g_overlap_callback; /* null after reset */

int32_t reset_request_constraint_data(void); /* counts, flags and pointers 0; returns 0 */
int32_t free_request_constraint_lists(void); /* frees the lists, counts 0; returns 0 */

/* Appends a surface obstacle that takes over the n points of aPts (ne_malloc'd); returns its
   index, or -1 when memory is short (aPts is then freed). */
int32_t surface_obstacle_append(double *aPts, int32_t n, int32_t unbounded);

/* The outline's area, extreme-vertex block (`extra`) and inner point (left not computed when
   none is found). Returns 0, or 99 when memory is short. */
int32_t measure_obstacle_outline(StencilOutlineRec *pOutline);

#endif
