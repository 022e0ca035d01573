/*
 * run_preparation.h: the preparation of a request's hodograph runs, and the surface and
 * stencil-set values it fixes once per request, before the run loop starts, for every routine
 * of the runs to read.
 *
 * prepare_hodograph_run fixes the surface box (the width doubled on a double layer) and the two
 * surface borders of the hodograph routines, prepares the star-shaped pieces and the pair table
 * of the stencils when nothing has yet, derives the statistics of the stencil set, classifies
 * it (shape_classes.h), allocates the three placements and the four laying orders of the run
 * state (run_state.h; the orders hold the identity order), registers the tuned parameters of
 * the laying order, the left/right choice and strategy 5 with the dynamic tuning, and opens
 * the run loop's statistics slots.
 *
 * A stencil is active when its variant role is 1 (it is no alternative variant).
 *
 * Owns the values below; the run loop owns the run state it allocates.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_RUN_PREPARATION_H
#define VESTAMO_NESTENGINE_PLACEMENT_RUN_PREPARATION_H

#include <stdint.h>

#include "nestengine/foundation/surface_limits.h"  /* g_surface_box, read below placement too */

extern double g_surface_width;     /* the usable width: doubled for layer type 2 */
extern double g_total_area;        /* active stencils that are not composite: copies x area */
extern double g_total_net_area;    /* the same with the net areas */
extern double g_max_stencil_area;  /* the largest stencil area (every stencil) */
extern double g_min_stencil_area;  /* the smallest */
extern double g_max_stencil_extent;   /* the largest x extent of a stencil over its angles */
extern double g_max_straight_length;  /* the largest x extent at angle 0 of the stencils that
                                         turn by half turns at most */
extern int32_t g_has_common_strip; /* 1: some stencil shares a common strip */
extern int32_t g_base_stencil_count; /* stencils that head their equal group */
extern int32_t g_group_count;      /* stencils that head their second placement group */
extern int32_t g_single_run;       /* 1: every stencil has only fixed positions of kind 1 */
extern double g_small_area;        /* active stencils of at most a quarter of the largest area:
                                      copies x area */
extern double g_small_net_area;    /* the same with the net areas */
extern int32_t g_small_stencil_count; /* how many such stencils */
extern int32_t g_piece_count;      /* pieces to cut: the stencils' copies summed */
/* Fresh laying orders built in phase state 0 during this request: the laying-order builder
   counts them, the preparation sets 0. */
extern int32_t g_fresh_order_count;
extern int32_t g_interrupted;      /* 1: the host interrupted the runs */
extern int32_t g_group_angle_bad, g_group_angle_good;
extern int32_t g_yield_check, g_yield_from_plaz_mode;
extern int32_t g_trace_level;
/* 1: the stencils' star-shaped pieces and the pair table were prepared ahead of the run, so
   the preparation leaves them alone. 0 at load; nothing in the engine sets it. */
extern int32_t g_geometry_prepared;

/* Names and the four further values under which the tuned parameters are registered. */
#define TUNE_NAME_LAYING_EXP "hg_auslege_reihenfolge_exp"
#define TUNE_NAME_LEFT_RIGHT "hg_links_rechts_plazieren"
#define TUNE_NAME_STRAT5_EQD "hg_auslege_strat5_eqd_vertex_num"
#define TUNE_UPDATE_ON_REQUEST 2147483647  /* re-weighting only when a draw asks for it */
#define LR_TUNED_WARMUP 100                /* g_lr_warmup while "hglr" is tuned */

/* Prepares the runs of the request. Returns 0, or 99 when memory is short (the run state is
   then freeable by free_run_state). */
int32_t prepare_hodograph_run(int32_t trace_level);

/* The width scaling of the preparation undone (a double layer's width halved again), for the
   end of the runs. Returns 0. */
int32_t restore_run_surface_width(void);

#endif
