/*
 * fixing_phase.h: the fixing-phase controller. After every run the run loop evaluates, it
 * decides how the next runs search: free (phase 0), with the big pieces fixed (phase 1), with
 * the front strips of the marker fixed so that later runs lay only the rest anew (phase 2), or
 * as a neighbour search around the current laying order (phase 4). The run loop's queries
 * (run_state.h) read its state, which belongs to one request: g_fix_request below the current
 * request number marks it stale, and the queries then answer "nothing".
 *
 * A strip is a band across the full width, as long as the largest stencil extent. The
 * controller measures how well each strip of a run is filled, keeps adaptive thresholds per
 * strip, and moves its cut (the last fixed strip) back or forward with the results.
 *
 * The controller fixes and unfixes only entries it fixed itself: entries that the request
 * fixes keep their fixed flag whatever it decides.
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

/* Option bits of "fixts" */
#define FIX_OPTION_BIG_PIECES 1u
#define FIX_OPTION_FRONT_STRIPS 2u
#define FIX_OPTION_NEIGHBOURS 4u

/* The reach of the fixed entries when no strip is fixed */
#define FIX_NO_REACH 1e99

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
/* The run up to which the run loop asks for neighbours of g_aux_order (phase 4). */
extern int32_t g_first_variant_run;

/* What the controller did in its last call, for traces and tests. */
typedef struct FixTrace {
  int32_t phase;            /* the phase it left */
  int32_t cut;              /* the cut it left, -1 none */
  int32_t raw_cut;          /* the cut the strip analysis chose before unfixing */
  int32_t strip_count;      /* strips of the last analysis */
  uint32_t enable_mask;     /* strategies still enabled */
  double occupancy[8];      /* the first strips' occupancy, percent */
  double threshold_b[8];    /* and their current thresholds B */
  double raise_step, keep_step;
  int32_t strategies;       /* strategies run: bit 0 A, bit 1 B */
} FixTrace;
extern FixTrace g_fix_trace;

/* After a run the run loop reports: improved 1 for a new best with nothing left unplaced,
   run_yield in percent, the run's two lengths, the unplaced count (not read), the option mask
   ("fixts"). *pFixedReach (may be null) receives the x up to which the fixed entries reach,
   x0 + (cut + 2) x strip width, FIX_NO_REACH when no strip is fixed. 0. */
int32_t fixing_phase_control(PlacementRec *pPlaz, int32_t improved, double run_yield,
                             double length, double length2, int32_t unplaced,
                             uint32_t option_mask, double *pFixedReach);

/* 1 when the stencil at the angle (radians) is a big piece: its extent along the length at
   least 0.2 x the largest stencil extent and its area at least a quarter of the largest. */
int32_t is_big_stencil(int32_t stencil, double angle);
/* 1 when no entry that is still to be laid (not placed, no status bit) is big at its angle. */
int32_t only_small_unplaced(const PlacementRec *pPlaz);
/* Clears the fixed flag of entry e and of the entries lying in its holes, lowering
   g_fixed_count by the entries the controller had fixed. ppList (may be null) receives a new
   list of the unfixed entries (the caller frees it with ne_free), *pCount their number. 0, 99
   when memory is short (the entries are unfixed, the list is null). */
int32_t unfix_entry(PlacementRec *pPlaz, int32_t e, int32_t **ppList, int32_t *pCount);
/* Clears the fixed flag of every entry the controller fixed (the request's fixed entries keep
   theirs); g_fixed_count becomes 0. */
void unfix_controller_entries(PlacementRec *pPlaz);
/* Whether the best yield can still be reached with the fixed entries where they are: lays the
   largest unplaced entry tentatively after them and estimates the yield of the length they
   reach. *pReachable 1 when the estimate reaches g_best_yield. 0; 1 when nothing is left to
   lay; 9 when it cannot be laid (then *pReachable 0). The placement and the run values are
   as before. */
int32_t probe_largest_unplaced(PlacementRec *pPlaz, int32_t *pReachable);

/* Frees the controller's per-request arrays; the state becomes stale. */
void fixing_phase_free(void);

#endif
