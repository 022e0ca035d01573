/*
 * start_positions.h: the left and right start positions of a run's entries, and the yield
 * increment e above the best yield that the run aims at.
 *
 * Under "hglr" an entry may be laid from the left, starting at the surface's beginning, or
 * from the right, ending at the marker length at which the placement would reach the best
 * yield plus e. The list of such positions is rebuilt at every run start; the run loop asks
 * for one position per entry it places, by the entry's left/right choice. Before the warm-up
 * (g_lr_warmup fresh laying orders) every entry starts at the surface's beginning.
 *
 * Owns the position list (rebuilt per run) and e (kept across requests; the free-region
 * strategy reads it).
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_START_POSITIONS_H
#define VESTAMO_NESTENGINE_PLACEMENT_START_POSITIONS_H

#include <stdint.h>

#include "nestengine/hodographs/run_placement.h"

extern double g_yield_step;  /* the yield increment e, percent points; 0.1 initially */

/* Kinds of a listed position */
#define LR_POS_END 0    /* the entry ends at x */
#define LR_POS_START 1  /* the entry starts at x */

/* Modes of lr_start_positions */
#define LR_POS_RUN_START 0  /* rebuild the list */
#define LR_POS_CHOOSE 2     /* a position for the entry */

/* Mode 0 rebuilds the list for the run; mode 2 writes a position for entry e of pPlaz laid at
   the flip and angle to *pX, and to *pFlag 1 for a start position or 0 for an end position
   (on entry: 1 asks for a start, 0 for an end position). The side argument is not read;
   gain_slot is the statistics slot of the runs' yield gains. Other modes do nothing. 0. */
int32_t lr_start_positions(const PlacementRec *pPlaz, int32_t e, int32_t flip, double angle,
                           int32_t side, double *pX, int32_t *pFlag, int32_t mode,
                           int32_t gain_slot);

/* The list as the last run start built it, for inspection: its length, and position i. */
int32_t lr_start_position_count(void);
int32_t lr_start_position_at(int32_t i, double *pX, int32_t *pKind);

#endif
