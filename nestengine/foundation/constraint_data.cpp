/*
 * constraint_data.cpp: the run-state values of the request's constraints (see
 * constraint_data.h).
 */
#include "nestengine/foundation/constraint_data.h"

#include "nestengine/foundation/array_growth.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/stencil_table.h"

// Holds the constraint values of the current request as globals, some of them heap lists with
// their counts, the others plain settings. Releasing the lists also clears their pointers and
// counts, so they can be filled again; the full reset does that first and then restores the
// settings. Obstacles are appended one at a time, and measuring is a separate step that works on
// an outline whose points are already set.
SurfaceObstacle *surface_obstacles = nullptr;
int32_t surface_obstacle_count = 0;
StencilOutlineRec *g_irregular_surfaces = nullptr;
int32_t g_irregular_surface_count = 0;
double **g_irregular_pattern = nullptr;
int32_t g_irregular_pattern_columns = 0;
int32_t g_irregular_pattern_rows = 0;
double *g_grain_line = nullptr;
int32_t g_grain_line_count = 0;
int32_t grain_partner_mode = 2;
double g_splice_max_length = 0.0;
double g_splice_max_distance = 0.0;
int32_t g_direction_bias_mode = 0;
double g_direction_bias_percent = 0.0;
int32_t g_use_db_algorithm = 0;
double g_reference_length = -1.0;
int32_t g_proximity_on = 0;
double g_proximity_max_strength = 0.0;
NestOverlapCallback g_overlap_callback = nullptr;

int32_t reset_request_constraint_data(void) {
  free_request_constraint_lists();
  // These values repeat the initialisers above, including the nonzero 2 and -1.0, so a changed
  // default has to be changed in both places.
  grain_partner_mode = 2;
  g_splice_max_length = 0.0;
  g_splice_max_distance = 0.0;
  g_direction_bias_mode = 0;
  g_direction_bias_percent = 0.0;
  g_use_db_algorithm = 0;
  g_reference_length = -1.0;
  g_proximity_on = 0;
  g_proximity_max_strength = 0.0;
  g_overlap_callback = nullptr;
  return 0;
}

int32_t free_request_constraint_lists(void) {
  for (int32_t i = 0; i < surface_obstacle_count; i++) free_outline(&surface_obstacles[i].outline);
  ne_free(surface_obstacles);
  surface_obstacles = nullptr;
  surface_obstacle_count = 0;
  for (int32_t i = 0; i < g_irregular_surface_count; i++) free_outline(&g_irregular_surfaces[i]);
  ne_free(g_irregular_surfaces);
  g_irregular_surfaces = nullptr;
  g_irregular_surface_count = 0;
  // The pattern is an array of separately allocated columns, so each column goes before the array
  // that points to them; a null array skips the loop whatever the count says.
  for (int32_t i = 0; g_irregular_pattern && i < g_irregular_pattern_columns; i++)
    ne_free(g_irregular_pattern[i]);
  ne_free(g_irregular_pattern);
  g_irregular_pattern = nullptr;
  g_irregular_pattern_columns = 0;
  g_irregular_pattern_rows = 0;
  ne_free(g_grain_line);
  g_grain_line = nullptr;
  g_grain_line_count = 0;
  /* The callback belongs to the request that brought it. */
  g_overlap_callback = nullptr;
  return 0;
}

// Takes over aPts in either case: the list keeps it, or it is freed here when memory is short and
// -1 comes back. Otherwise returns the new index: with 2 obstacles present it returns 2 and the
// count becomes 3.
int32_t surface_obstacle_append(double *aPts, int32_t n, int32_t unbounded) {
  SurfaceObstacle *aGrown = (SurfaceObstacle *)grow_or_alloc_array(
      surface_obstacles, surface_obstacle_count, surface_obstacle_count + 1, sizeof *aGrown);
  if (!aGrown) {
    ne_free(aPts);
    return -1;
  }
  // Growing may move the array, so pointers to earlier obstacles must not be kept across an
  // append.
  surface_obstacles = aGrown;
  SurfaceObstacle *pNew = &surface_obstacles[surface_obstacle_count];
  init_outline(&pNew->outline);
  pNew->outline.pts = aPts;
  pNew->outline.count = n;
  pNew->unbounded = unbounded;
  return surface_obstacle_count++;
}

int32_t measure_obstacle_outline(StencilOutlineRec *pOutline) {
  polygon_signed_area(pOutline->pts, pOutline->count, &pOutline->area);
  // An outline measured before keeps its four-entry buffer, which is overwritten.
  if (!pOutline->extra) {
    pOutline->extra = (int32_t *)ne_malloc(4 * sizeof(int32_t));
    if (!pOutline->extra) return 99;
  }
  polygon_extreme_vertices(pOutline->pts, pOutline->count, pOutline->extra);
  double aInner[2];
  int32_t rc = bestimme_inneren_punkt(pOutline->pts, pOutline->count, aInner);
  if (rc == 99) return 99;
  // Any other nonzero code leaves the inner point as it was, and the function still returns 0.
  if (rc == 0) {
    pOutline->inner_x = aInner[0];
    pOutline->inner_y = aInner[1];
  }
  return 0;
}
