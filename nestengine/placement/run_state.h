/*
 * run_state.h: the run state of one request of the hodograph placement: the three placements,
 * the four laying orders, the best marker and its reference values, the run number, the
 * per-group right edges and the run loop's statistics slots; its release at the end of the
 * request; and the small queries around the run loop: whether the compaction may run, the
 * AUTO record of a run, and what the fixing-phase controller holds for this request.
 *
 * The run loop owns the life of these values within a request; free_run_state ends it.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_RUN_STATE_H
#define VESTAMO_NESTENGINE_PLACEMENT_RUN_STATE_H

#include <stdint.h>

#include "nestengine/hodographs/run_placement.h"
#include "nestengine/placement/laying_order.h"

extern PlacementRec g_cur_plaz;   /* the run being laid */
extern PlacementRec g_run_plaz;   /* the last kept run */
extern PlacementRec g_best_plaz;  /* the best run so far */
extern LayingOrderList g_cur_order, g_run_order, g_best_order, g_aux_order;

extern double g_best_yield;       /* percent */
extern double g_best_score;       /* the adjusted yield of the best run */
extern double g_best_length, g_best_length2;
extern double g_ref_length, g_ref_length2; /* reference lengths the runs are measured by */
extern double g_ref_yield;
extern double g_abandon_score;    /* a run scoring below (a factor of) it is given up */
/* The runs done in this request: the engine's pass number dl (pass_number.h) under the name
   the run loop uses; one variable. */
extern int32_t &g_run_number;
extern double *g_group_right_edge; /* per placement group 0 .. g_max_group */
/* Per rotation group 1 .. g_rot_group_count of the request: 1 once a copy of the group lies
   in the run's placement, and the angle it was laid at (-1.0 while free). The run loop
   allocates both per request; null (no group fixed) until then. */
extern int32_t *g_rot_group_fixed;
extern double *g_rot_group_angle;

/* The run loop's statistics slots; -1 when not open. */
extern int32_t g_stat_gain, g_stat_4, g_stat_5, g_stat_small_x, g_stat_large_x;

/* Frees the four laying orders, the three placements, the group right edges, the kept
   hodographs, the five statistics slots, the x-bounds cache with the partner-activity save
   area and the fixing-phase controller's arrays. 0. */
int32_t free_run_state(void);

/* 1 when the annealing compaction may run on pPlaz (the best placement), else 0: only on an
   open layer, without a pattern, surface holes, groups (unless mixed), grain line or common
   strip, and when no entry's stencil has a fixed position or a substitute outline. */
int32_t compaction_applicable(const PlacementRec *pPlaz);

/* Records the run in the AUTO statistics when they are active: no_gain 0 adds the run number
   to the current strategy's score and counts its use and every tuned parameter's increment;
   no_gain 1 only counts the use. 0. */
int32_t auto_strategy_record_run(int32_t no_gain);

/* Queries of the fixing-phase controller's state, which is stale while it belongs to an
   earlier request. */
int32_t unfix_all_and_reset_phase(PlacementRec *pPlaz); /* unfixes every entry; phase 0; 0 */
int32_t fix_phase_query(void);                          /* 0 when stale */
/* The x end (surface start + (cut + 1) x width) and width of the fixed front strips: 0 in
   phase 2; 1 otherwise (stale: both 0.0,
   else the outputs unchanged). */
int32_t fixed_region_query(double *pEnd, double *pWidth);
int32_t fixed_count_query(void);                        /* 0 when stale */
/* The remembered pose of entry e: *pValid 0 and *pAngle 1e99 when stale or not remembered
   (flip and fold class unchanged). 0. */
int32_t remembered_entry_query(int32_t e, int32_t *pValid, int32_t *pFlip, double *pAngle,
                               int32_t *pFoldClass);

#endif
