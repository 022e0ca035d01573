/*
 * strategy_free_region.h: position strategy 5, the free-region contact search.
 *
 * The strategy keeps a model of the free surface: the regions that no laid entry covers. At the
 * first call of a run the model is restored from the region history at the state after the
 * last entry that the run kept unchanged from the previous one, or reset to the surface with
 * its right edge at an estimated marker length. Every entry laid since the last call is cut
 * out of the regions (left end first) and recorded in the history.
 *
 * The position is a vertex of the candidate's solution space: sharp corners first (by inner
 * angle), each scored by how closely the entry's EQD outline hugs the edges of the free region
 * it would lie in (eqd_contact_score). A better score wins; a nearly equal one wins when it
 * lies far enough towards the laying end (four stencil widths per unit of relative score).
 * Without any candidate the band search gives the position.
 *
 * Owns the free-region set and the history handle of the current request.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_STRATEGY_FREE_REGION_H
#define VESTAMO_NESTENGINE_PLACEMENT_STRATEGY_FREE_REGION_H

#include <stdint.h>

#include "nestengine/placement/entry_position.h"

/* Tuning constants of the search */
#define EDGE_CONTACT_MIN_SCORE 0.25     /* a candidate scoring below this is never taken */
#define EDGE_CONTACT_CLEAR_GAIN 1.2     /* at least this times the best: always taken */
#define EDGE_CONTACT_NEAR_SHARE 0.9     /* above this times the best: taken by its place */
#define EDGE_CONTACT_WIDTHS 4.0         /* stencil widths per unit of relative score */
#define EDGE_CONTACT_SPLIT_VERTICES 500 /* regions of this many vertices are split at necks */
#define EDGE_CONTACT_NO_MARKER_YIELD 0.3 /* the estimated length before any marker */

/* Strategy 5 on the candidate's solution space: *pPoly the space polygon that holds the
   position; pOutcome (or null) gets strategy 5 with the score taken, or strategy 3 and -1.0
   when the band search stood in. 0, or 1 when no position results (position (1e99, 1e99)). */
int32_t plaz_pos_edge_contact(PlacementRec *pPlaz, PlazCandidateRec *pCand,
                              const EntrySolutionSpace *pSpace, int32_t *pPoly, double *aPos,
                              StrategyOutcome *pOutcome);

/* The contact score the search rates candidates with: eqd_contact_score (free_regions.h);
   tests put scripted scores in its place. */
typedef int32_t (*EdgeContactScoreFn)(int32_t stencil, double x, double y, int32_t flip,
                                      double angle, const double *aBoundary, int32_t nBoundary,
                                      int32_t vertex_number, double *pScore);
extern EdgeContactScoreFn edge_contact_score_fn;

/* The free-region set as it stands (for tests and diagnostics): the arrays stay owned here. */
void edge_contact_regions(double ***paaRings, int32_t **paCounts, double **paAreas,
                          int32_t *pnRegions);
/* The history handle of the current request, -1 none. */
int32_t edge_contact_history(void);

/* Frees the free-region set, the accounted flags and the history of the request (at the end of
   a request, or to start afresh). */
void plaz_pos_edge_contact_free(void);

#endif
