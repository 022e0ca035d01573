/*
 * strategy_fixed_height.h: three position strategies for entries whose place is bound to
 * another: a fixed height, the overlap of a mirrored partner, and a common strip.
 *
 * - Fixed height (-1): the entry's height is fixed by a tight stripe at its flip and angle or by
 *   its fold (the piece lies on the fold line of folded fabric); it goes to the furthest-left
 *   allowed position on that horizontal line.
 * - Overlap (-2): on a folded or double layer the entry may overlap its overlap partners; it is
 *   centred over the mirror image (across the layer's middle) of a partner already laid, or as
 *   near to it as the solution space allows.
 * - Common strip (-3): the entry shares a common strip with a stencil already laid and goes
 *   inside that strip (a band of the strip's width around the partner's strip line), or exactly
 *   on the line when the strip has no width.
 *
 * Each takes the solution space of the candidate (entry_position.h) and only reads the
 * placement. Findings go to the engine's error list; a strategy that finds nothing leaves the
 * position (1e99, 1e99).
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_STRATEGY_FIXED_HEIGHT_H
#define VESTAMO_NESTENGINE_PLACEMENT_STRATEGY_FIXED_HEIGHT_H

#include <stdint.h>

#include "nestengine/placement/entry_position.h"

/* The furthest-left position of the solution space on the entry's fixed horizontal line. 0
   (the position may be none), or 1 for a fold on a layer type other than folded. pPoly may be
   null. */
int32_t hg_bestimme_plaz_pos_aus_hodo_an_fester_ypos(const PlacementRec *pPlaz,
                                                     const PlazCandidateRec *pCand,
                                                     const EntrySolutionSpace *pSpace,
                                                     int32_t *pPoly, double *aPos);

/* The entry's box centred on the mirrored box of its first laid overlap partner: that place
   when the solution space holds it, else the nearest point of the space's boundary; the
   extreme vertex when no partner lies or the position would pass the reference length. 0.
   pPoly may be null. */
int32_t hg_bestimme_plaz_pos_aus_hodo_bei_erlaubter_ueberlappung(const PlacementRec *pPlaz,
                                                                 PlazCandidateRec *pCand,
                                                                 const EntrySolutionSpace *pSpace,
                                                                 int32_t *pPoly, double *aPos);

/* A position inside the common strips with the laid partners (or on a strip line of no
   width). 0 with a position; 1 none; 9 the strip region could not be built or the follow-up
   strategy failed. pOutcome (or null) gets strategy -3 and measure -1.0 unless the follow-up
   strategy writes its own. pPoly may be null. */
int32_t plaz_pos_common_strip(PlacementRec *pPlaz, PlazCandidateRec *pCand,
                              const EntrySolutionSpace *pSpace, int32_t *pPoly, double *aPos,
                              StrategyOutcome *pOutcome);

/* The whole line through (x1, y1) and (x2, y2), horizontal or vertical, cut at the ring: the
   inside pieces (four doubles each, start and end, ordered from the (x1, y1) side) in a new
   array *ppPieces (null when none) that the caller frees. 0, or 99 when memory is short. */
int32_t clip_axis_line_to_ring(const double *aRing, int32_t n, double x1, double y1, double x2,
                               double y2, double **ppPieces, int32_t *pCount);

#endif
