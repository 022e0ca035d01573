/*
 * stencil_table.h: the table of stencils of one nesting request and the run-level values that
 * live and die with it.
 *
 * Stencils are numbered from 1: entry k of the table is request polygon k - 1, and entry 0
 * exists but is never used. Beside the table the order array holds one stencil number per
 * place (index 0 unused). Life of the table within one request:
 *   reset_engine_globals(0); grow_stencil_table(n); init_stencil_defaults(1, n); validation
 *   fills the entries; ... ; free_all_stencils().
 * The table never outlives the request. Beside it the engine keeps 200 surface records.
 *
 * Allocation failures: the table routines keep their status results (0) as their callers rely
 * on them, and leave the table in a state the release routines can free: a failed growth keeps
 * the old table and capacity, and a failed default allocation leaves that array null.
 *
 * Owns the table, the order array, the surface records and the run-level values. The record
 * layouts are stencil.h; the derived outlines are stencil_outlines.h.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_STENCIL_TABLE_H
#define VESTAMO_NESTENGINE_FOUNDATION_STENCIL_TABLE_H

#include <stdint.h>

#include "nestengine/foundation/stencil.h"

#define SURFACE_RECORD_COUNT 200

typedef struct SurfaceRec {
  int32_t nr;             /* its own number, 1 to 200 */
  double range[4];        /* -1e99, -1e99, 1e99, 1e99 after a reset */
  double further[2];      /* 0.0 after a reset */
  StencilOutlineRec **outlines[STENCIL_KIND_COUNT]; /* never filled by this engine */
  int32_t outline_counts[STENCIL_KIND_COUNT];
} SurfaceRec;

/* Run-level geometry values (reset to 0.0 at the start of a request) */
enum RunGeometryValue {
  RUN_STENCIL_SPACING = 0,  /* spacing between stencils; half of it is the frame distance */
  RUN_GEOMETRY_VALUE_COUNT = 7
};

/* Globals (the run state's g_stencils and g_stencil_count) */
extern StencilRec *stencil_table;        /* entries 0 to stencil_capacity_count */
extern int32_t stencil_count;            /* stencils filled so far */
extern int32_t stencil_capacity_count;   /* entries requested from grow_stencil_table */
extern int32_t *stencil_order;           /* per place a stencil number; kept until the next
                                            request's growth replaces it */
extern SurfaceRec surface_records[SURFACE_RECORD_COUNT + 1]; /* 1 to 200; 0 unused */
extern double placement_reference_values[21]; /* -1e98 after every reset */
extern double run_geometry[RUN_GEOMETRY_VALUE_COUNT];
extern double placement_run_values[2];   /* two further doubles of the placement, 0.0 */
extern double run_result_values[2];      /* read by the result transfer; -1.0 after a reset */
extern int32_t pair_class_count;         /* classes of pair fits of the stencil analysis */
extern int32_t g_group_head_count;       /* stencils that head their variant group; counted
                                            by the run preparation, 0 without a run */

/* The table */
int32_t reset_engine_globals(int32_t mode);        /* mode 0 also resets the surface and
                                                      placement records; returns 0 */
int32_t grow_stencil_table(int32_t n);             /* returns 0 */
int32_t init_stencil_defaults(int32_t first, int32_t last); /* returns 0 */
int32_t release_stencil(int32_t k);                /* returns 0 */
/* Called by free_all_stencils to free the request's named-parameter registry, which lives in
   the placement layer; installed there. Null: nothing to free. */
extern void (*free_request_params_hook)(void);
int32_t free_all_stencils(void);                   /* returns 0 */
int32_t free_engine_data(void);                    /* forwards to free_all_stencils */

/* Outlines; all return 0 */
int32_t init_outline(StencilOutlineRec *pOutline);
int32_t free_outline(StencilOutlineRec *pOutline); /* frees the owned arrays (also `extra`,
                                                      whatever the count); the record stays */
int32_t copy_outline(const StencilOutlineRec *pSrc, StencilOutlineRec *pDst); /* deep copy; 0,
                                                      or 99 when memory is short: the arrays
                                                      that could not be allocated are null and
                                                      the count is then 0 */
/* A new outline list of n fresh records in slot (kind, slot) of stencil pStencil; returns 0,
   or 99 when memory is short (the slot is then empty). */
int32_t stencil_new_outlines(StencilRec *pStencil, int32_t kind, int32_t slot, int32_t n);
/* Frees the outline list of one slot and empties it. */
void stencil_free_outlines(StencilRec *pStencil, int32_t kind, int32_t slot);
/* Drops stencil k's star decomposition. The lowest-numbered holder of a shared record owns it:
   it frees the record and clears it in every other holder; any other holder only clears its
   own pointer. Returns 0. */
int32_t stencil_release_star_decomposition(int32_t k);

/* Small helpers */
void swap_doubles(double *pA, double *pB);
void swap_words(int32_t *pA, int32_t *pB);
int32_t option_bit_set(int32_t mask, int32_t k);   /* 1 when bit k of mask is set */
int32_t is_overlap_partner(int32_t s, int32_t t, int32_t *pOut); /* returns 0 */
/* The first (lowest-numbered) member of stencil k's equal group: the head whose shape, pieces
   and hodographs the group shares; k itself without a group. */
int32_t stencil_group_head(int32_t k);

#endif
