/*
 * placement_pass.h: one run's pass over the laying order g_cur_order: every position gets its
 * entry laid into g_cur_plaz at a position found in the entry's solution space.
 *
 * At each position the pass may look ahead: it tries several of the following entries (each at
 * its allowed flip values and several rotation angles) at that position, asks the position
 * search (entry_position.h) for each trial, keeps the trial with the best evaluation and moves
 * its entry to the current position of the order. After an entry is laid the pass raises the
 * marker length, the running yield and the bookkeeping of the run; it ends the run early
 * (discarded) when no trial of a position found room, when the position search failed, or
 * when the run can no longer beat the best marker.
 *
 * The host's MANUAL_INTERRUPT is polled at most every 2 s of run time (the run timer paused
 * during the call); from an interrupt on every position tries only its first trial.
 *
 * Pattern-bound entries are laid with their pattern group (pattern_group_placement.h).
 *
 * Reads and writes the run state of run_state.h and the run loop's values of run_loop.h. Owns
 * nothing beyond the pass's per-run draws.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_PLACEMENT_PASS_H
#define VESTAMO_NESTENGINE_PLACEMENT_PLACEMENT_PASS_H

#include <stdint.h>

#include "nestengine/hodographs/run_placement.h"

/* The working values of one run's pass; the run loop allocates the two buffers (n elements,
   n the placement's entry count) and sets the rest at every run start. */
typedef struct PlacementPassState {
  double area_placed;      /* net area laid so far */
  double run_yield;        /* percent, from the current lengths and area_placed */
  int32_t discarded;       /* 1: the run is given up */
  int32_t unplaced;        /* entries left unplaced */
  int32_t stop_position;   /* the position at which the pass ended */
  int32_t lookahead_made;  /* 1 once a position looked ahead in this run */
  double *positions;       /* n points (x, y): the found position of each trial */
  int32_t *lookahead;      /* n entries: what the position laid */
  int32_t lookahead_count;
} PlacementPassState;

/* Lays the entries of g_cur_order from position 0 into g_cur_plaz. Returns 0, or 99 when
   memory is short (the run is then discarded as well). */
int32_t hg_placement_pass(PlacementPassState *pState);

/* Flip values tried for a stencil's flip mode (0, -1, -2, 1, 2, 3): up to three into aFlips;
   the count, or -1 for an unknown mode. */
int32_t pass_flip_values(int32_t flip_mode, int32_t *aFlips);

/* The look-ahead count K at position p of an order of `count` positions for entry e of the
   run's placement (the rules of the first trial's entry: fixed, long, area and the
   right-edge statistics). */
int32_t pass_lookahead_count(const PlacementRec *pPlaz, int32_t e, int32_t p, int32_t count,
                             int32_t lookahead_made, double angle);

/* The rotation attempt caps of the run's request: N1 by the piece count, N2 by the count of
   big pieces (2147483647 unlimited). */
void pass_attempt_caps(int32_t *pN1, int32_t *pN2);

#endif
