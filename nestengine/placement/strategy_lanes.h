/*
 * strategy_lanes.h: the lane filling position strategies, 100 (horizontal lanes: rows along
 * the surface's length, each covering a band of y) and 101 (vertical lanes: columns, each
 * covering a band of x).
 *
 * The entries laid in the run are grouped into lanes; every vertex of the candidate's solution
 * space is scored by how well the entry at that position would continue a lane or open the
 * next one, and the best is taken. The lowest lane the candidate can reach is filled first.
 * When no vertex qualifies the band search decides.
 *
 * "Along" names the lane direction and "across" the other one: x and y for strategy 100, y and
 * x for 101.
 *
 * Owns the lanes of the current run, the entries registered in them, and the lane mode, which
 * is drawn at the start of every run from how often the runs with either mode improved the
 * marker. Everything is reset when a new request begins.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_STRATEGY_LANES_H
#define VESTAMO_NESTENGINE_PLACEMENT_STRATEGY_LANES_H

#include <stdint.h>

#include "nestengine/placement/entry_position.h"

/* Lane directions of plaz_pos_lanes */
#define LANES_HORIZONTAL 1  /* strategy 100 */
#define LANES_VERTICAL 2    /* strategy 101 */

typedef struct LaneRec {
  double a_lo, a_hi;  /* smallest and largest along-coordinate of the lane's entries */
  double lo, hi;      /* the across-band of the entry that opened the lane */
  double width;       /* largest across-extent of the lane's entries */
  int32_t count;      /* entries in the lane */
} LaneRec;

/* Strategy 100 (mode LANES_HORIZONTAL) or 101 (LANES_VERTICAL). pPoly and pOutcome may be
   null; the outcome gets the strategy and the score of the position, or strategy 3 and -1.0
   when the band search decided. 0, or 1 when the band search failed. */
int32_t plaz_pos_lanes(PlacementRec *pPlaz, PlazCandidateRec *pCand,
                       const EntrySolutionSpace *pSpace, int32_t *pPoly, double *aPos,
                       StrategyOutcome *pOutcome, int32_t mode);

/* The first lane (in list order) that the across-span [lo, hi] joins: it may pass the lane's
   band by less than a third of the band's height on either side. *pIndex -1 when none. 0. */
int32_t find_lane(double lo, double hi, const LaneRec *aLanes, int32_t count, int32_t *pIndex);

/* The score of an entry with along-span [a0, a1] and across-span [b0, b1] in lane k (-1: a new
   lane); m is the lowest lane any of the candidate's vertices reaches (-1: none). A lane other
   than m scores -1e99. Draws from the engine's generator for lane 0 and for the first lane.
   0. */
int32_t score_lane_position(double a0, double a1, double b0, double b1, int32_t k, int32_t m,
                            const LaneRec *aLanes, int32_t count, double *pScore);

/* The lanes of the current run and the lane mode (1.0 or 0.0), for diagnostics and tests. */
const LaneRec *lanes_of_run(int32_t *pCount, double *pMode);
/* Frees the lanes and the registrations (the end of the library, and leak checks). */
void free_lane_state(void);

#endif
