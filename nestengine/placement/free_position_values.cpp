/*
 * free_position_values.cpp: the placement layer's values for the free-position search.
 */
#include "nestengine/placement/free_position_values.h"

#include "nestengine/placement/named_params.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"

void placement_free_position_values(HgRunValues *p) {
  p->marker_combi = g_marker_combi;
  /* an unset parameter keeps its default share */
  p->hgas3p1 = g_hgas3p1.value.d >= 1e98 ? 0.3 : g_hgas3p1.value.d;
  p->max_stencil_extent = g_max_stencil_extent;
  p->max_stencil_area = g_max_stencil_area;
  /* no request input sets a spacing between stencils */
  p->distance_x = p->distance_y = 0.0;
  p->run = g_run_number;
}

int32_t install_free_position_values(void) {
  hg_run_values_hook = placement_free_position_values;
  return 0;
}
