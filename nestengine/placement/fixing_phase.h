/*
 * fixing_phase.h: the state of the fixing-phase controller, which after every run may fix the
 * front of the placement, the big pieces, or start a neighbour search, and what the run loop's
 * queries read of it (run_state.h).
 *
 * The controller comes with its own routine; until then nothing writes this state, so the
 * state stays stale (g_fix_request 0 is below every request number) and the queries answer
 * "nothing".
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_FIXING_PHASE_H
#define VESTAMO_NESTENGINE_PLACEMENT_FIXING_PHASE_H

#include <stdint.h>

#include "nestengine/hodographs/run_placement.h"

/* Phases */
#define FIX_PHASE_FREE 0
#define FIX_PHASE_BIG_PIECES 1
#define FIX_PHASE_FRONT_STRIPS 2
#define FIX_PHASE_NEIGHBOURS 4

/* A free placed entry of the last analysed run, as the controller remembers it. */
typedef struct FixRememberedEntry {
  double angle;
  int32_t valid;
  int32_t fold_class;
  int32_t flip;
} FixRememberedEntry;

extern int32_t g_fix_request;      /* the request number the state belongs to */
extern int32_t g_fix_phase;        /* FIX_PHASE_* */
extern int32_t g_fix_active;       /* the big-piece sub-phase is active */
extern int32_t g_fix_cut_strip;    /* the last fixed front strip, -1 none */
extern double g_strip_width;       /* the strips' width */
extern int32_t g_fixed_count;      /* entries fixed by the controller */
extern FixRememberedEntry *g_fix_remembered; /* per entry 1 .. g_fix_remembered_count */
extern int32_t g_fix_remembered_count;

/* After a run the run loop reports: improved 1 for a new best with nothing left unplaced,
   run_yield in percent, the run's two lengths, the unplaced count (not read), the option mask
   ("fixts": bit 0 big pieces, bit 1 front strips, bit 2 neighbour search). *pOutX (may be
   null) receives the reach of the fixed entries, 1e99 when no strip is fixed. 0. */
int32_t fixing_phase_control(PlacementRec *pPlaz, int32_t improved, double run_yield,
                             double length, double length2, int32_t unplaced,
                             uint32_t option_mask, double *pOutX);

#endif
