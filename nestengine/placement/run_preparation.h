/*
 * run_preparation.h: the surface and stencil-set values of a hodograph run that the run
 * preparation fixes once per request, before the run loop starts, and every routine of the run
 * reads.
 *
 * The preparation itself comes with the run loop; until then these keep their load values,
 * which the tests set as a run would.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_RUN_PREPARATION_H
#define VESTAMO_NESTENGINE_PLACEMENT_RUN_PREPARATION_H

#include <stdint.h>

#include "nestengine/foundation/surface_limits.h"  /* g_surface_box, read below placement too */

extern double g_surface_width;     /* the usable width: doubled for layer type 2 */
extern double g_max_stencil_area;  /* the largest stencil area */
extern int32_t g_has_common_strip; /* 1: some stencil shares a common strip */
extern int32_t g_piece_count;      /* pieces to cut: the stencils' copies summed */
extern double g_total_net_area;    /* net areas (holes taken off) of the copies to cut */
extern double g_max_stencil_extent; /* largest extent of a stencil over its allowed angles */
extern int32_t g_base_stencil_count; /* stencils that head their variant group */
/* Fresh laying orders built in phase state 0 during this request: the laying-order builder
   counts them, the preparation sets 0. */
extern int32_t g_fresh_order_count;

#endif
