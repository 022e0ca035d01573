/*
 * run_preparation.cpp: the values the run preparation fixes for a request.
 */
#include "nestengine/placement/run_preparation.h"

double g_surface_width = 0.0;
double g_max_stencil_area = 0.0;
int32_t g_has_common_strip = 0;
int32_t g_piece_count = 0;
double g_total_net_area = 0.0;
double g_max_stencil_extent = 0.0;
int32_t g_base_stencil_count = 0;
int32_t g_fresh_order_count = 0;
