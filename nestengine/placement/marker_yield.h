/*
 * marker_yield.h: the yield of a marker (the share of the used fabric that the stencils cover,
 * in percent) and the rotation angles at which a stencil fits across the surface width.
 *
 * The used fabric of an open or folded marker is its length times the width; a double-layer
 * marker (layer type 2, its two lanes side by side across the doubled width) counts as long as
 * its longer lane when the request's length option is 0, else as the mean of its two lanes.
 * Surface obstacles before the marker's end are not fabric that could be used and come off the
 * used area. A yield whose used area is not above 0 (nothing placed) is 0, never inf or NaN.
 *
 * Reads the validated request values, the surface box and obstacles, the stencil table and the
 * placement it is given. Owns nothing; the angle list of fitting_rotation_angles is the
 * caller's (ne_free).
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_MARKER_YIELD_H
#define VESTAMO_NESTENGINE_PLACEMENT_MARKER_YIELD_H

#include <stdint.h>

#include "nestengine/hodographs/run_placement.h"

/* Modes of placement_yield */
#define YIELD_PLACED 0  /* the placed stencils */
#define YIELD_ALL 1     /* every base stencil, as if the rest fitted into the current length */

/* yield_from_length: *pYield from the lane lengths, the covered area and the width.
   Returns 0. */
int32_t marker_yield(double length1, double length2, double area, double width, double *pYield);

/* *pYield of the placement: aPlaced (per entry), aPositions (x, y per entry), aFlips and
   aAngles may each be null to read the placement's own arrays. Returns 0. */
int32_t placement_yield(const PlacementRec *pPlaz, const int32_t *aPlaced,
                        const double *aPositions, const int32_t *aFlips, const double *aAngles,
                        int32_t mode, double *pYield);

/* The allowed angles (radians, in enumeration order, one degree apart at the finest) at which
   stencil k's vertical extent at flip 0 is at most width. ppAngles and pCount may be null
   (then only the answer is wanted); the list is newly allocated. Returns 0 when some angle
   fits, 1 when none does (or memory is short: then no list is handed out). This is
   stencil_fitting_angles. */
int32_t fitting_rotation_angles(int32_t k, double width, double **ppAngles, int32_t *pCount);

#endif
