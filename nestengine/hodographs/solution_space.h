/*
 * solution_space.h: the solution space of a stencil and the position that placement through
 * it picks.
 *
 * The solution space is the set of reference-point positions at which the stencil overlaps
 * nothing placed: the hodograph regions of the stencil against the placed stencils and the
 * surface border (outer polygons with holes of forbidden positions). On layer types 0 and 1,
 * and for the members of a left/right pair, it is a copy of the regions. On a double layer
 * (layer type 2) a stencil without a left/right role must not cross the middle line y = W/2:
 * its space is the part of the regions below the highest reference y that keeps the stencil
 * below the line, followed by the part above the lowest reference y that keeps it above. Both
 * limits come from the stencil's extremes at the flip and angle it is placed at, so a turned
 * stencil keeps its turned height off the line.
 *
 * A solution space is seven arrays (SolutionSpace below); every region it holds has kind
 * SPACE_KIND_AREA. solution_space_position builds one, picks a position in it (space_position.h)
 * and frees it again: nothing outlives the call.
 *
 * Polygons as in nestengine/foundation/angles.h. Every array handed out belongs to the caller.
 * Owns the spread parameters of the position draw and the length limits that the placement
 * loop sets before each step; the draw itself is space_position.h.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_SOLUTION_SPACE_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_SOLUTION_SPACE_H

#include <stdint.h>

#include "nestengine/foundation/stencil.h"
#include "nestengine/hodographs/run_placement.h"

/* Spreads of the biased position draw (2.16 at load). An annealing move sets the x and y
   spreads to 0 and nothing sets them back; the middle-line spread never changes. */
extern double sol_space_spread_x;
extern double sol_space_spread_y;
extern double sol_space_spread_mid;

/* The x up to which a stencil may reach in the current placement step, for layer type 2 in
   the lower and the upper half of the band. The placement loop sets both before each step;
   1e99 (no limit) at load. */
extern double plaz_length_limit_1;
extern double plaz_length_limit_2;

/* Kind code of a region of the solution space: an area bounded by its polygon. */
#define SPACE_KIND_AREA 3

/* The seven arrays of a solution space, for callers that keep them together. */
typedef struct SolutionSpace {
  double **polys;        /* outer polygon of each region (each owned) */
  int32_t *counts;       /* its vertex count */
  int32_t n;             /* regions */
  double ***holes;       /* per region its hole polygons (each owned), or null */
  int32_t **hole_counts; /* per region the vertex count of each hole, or null */
  int32_t *hole_numbers; /* holes of each region */
  int32_t *kinds;        /* SPACE_KIND_AREA for every region */
} SolutionSpace;

/*
 * The position of the candidate's reference point through its solution space. The hodograph
 * regions (ten inputs, all read only): per region its outer polygon, vertex count, inner angles
 * (array may be null), area (negative: not given); the region count; per region its hole
 * polygons, their counts, their inner angles (array may be null), their areas (negative: not
 * given) and the hole number. The candidate supplies the stencil, flip and angle, its left
 * edge as the x bound and its x side as the sweep (1 stay left of the bound, 2 right of it).
 * pFlag (or null) becomes -1. Returns 0 with the position in pPosition (x, y); 1 when no region
 * is usable (the fallback position of space_position.h is written); 99 when a geometric step
 * or an allocation failed; 9 for a missing candidate or position or an unknown stencil.
 */
int32_t solution_space_position(const PlacementRec *pState, const PlazCandidateRec *pCand,
                                const double *const *aaPolys, const int32_t *aCounts,
                                const double *const *aaAngles, const double *aAreas, int32_t n,
                                const double *const *const *aaaHoles,
                                const int32_t *const *aaHoleCounts,
                                const double *const *const *aaaHoleAngles,
                                const double *const *aaHoleAreas, const int32_t *aHoleNumbers,
                                int32_t *pFlag, double *pPosition);

/*
 * The solution space of stencil k (pStencil its record) placed at flip and angle, from the ten
 * region inputs as above, into the seven outputs (all required). The two last outputs belong
 * to no behaviour; pass null. Returns 0; 99 when the cut at a band limit, a hole's difference
 * or an allocation fails (nothing is handed out then: n 0 and null arrays); 9 for a missing
 * output.
 */
int32_t hg_bestimme_loesungsraum(const PlacementRec *pState, const StencilRec *pStencil,
                                 int32_t k, int32_t flip, double angle,
                                 const double *const *aaPolys, const int32_t *aCounts,
                                 const double *const *aaAngles, const double *aAreas, int32_t n,
                                 const double *const *const *aaaHoles,
                                 const int32_t *const *aaHoleCounts,
                                 const double *const *const *aaaHoleAngles,
                                 const double *const *aaHoleAreas, const int32_t *aHoleNumbers,
                                 double ***paaSpace, int32_t **paCounts, int32_t *pnSpace,
                                 double ****paaaHoles, int32_t ***paaHoleCounts,
                                 int32_t **paHoleNumbers, int32_t **paKinds, void **ppUnused1,
                                 void **ppUnused2);

/* Frees every polygon, hole and array of a solution space of n regions; any array may be
   null. */
void solution_space_free(double **aaPolys, int32_t *aCounts, int32_t n, double ***aaaHoles,
                         int32_t **aaHoleCounts, int32_t *aHoleNumbers, int32_t *aKinds);

#endif
