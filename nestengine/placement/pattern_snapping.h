/*
 * pattern_snapping.h: the pattern point of a stencil and the cell of the irregular pattern grid
 * it falls in, as the pattern snapping and the alignment grid read them.
 *
 * The pattern point of a stencil is the point of its first relation entry that is not a
 * simultaneous-rotation entry, in stencil coordinates. The irregular grid holds the measured
 * corners of the repeat: corner (i, j), regularly at (i * x repeat + x offset, j * y repeat +
 * y offset), with i below the row count and j below the column count.
 *
 * Owns nothing; install_pattern_snapping_hooks hands irregular_pattern_cell to the alignment of
 * the hodograph layer, which cannot call up into this layer.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_PATTERN_SNAPPING_H
#define VESTAMO_NESTENGINE_PLACEMENT_PATTERN_SNAPPING_H

#include <stdint.h>

#include "nestengine/hodographs/run_placement.h"

/* *pIndex: the first relation entry of stencil k whose type is not 512, or -1. Returns 0 when
   found, 1 when there is none. */
int32_t first_pattern_relation(int32_t k, int32_t *pIndex);

/* Stencil k's pattern point moved to the pose (x, y, angle): *pEntry its relation entry (or
   -1), pPoint[2] the moved point, (*pI, *pJ) the nearest grid cell (rounded half up). Returns
   0 when the cell lies inside the irregular grid; 1 when the stencil has no pattern point,
   there is no grid (or a repeat is 0), or the cell lies outside. */
int32_t irregular_pattern_cell(int32_t k, double x, double y, double angle, int32_t *pEntry,
                               double *pPoint, int32_t *pI, int32_t *pJ);

/* Snaps stencil k, proposed with its reference point at pPosition[2], flip and *pAngle, to the
   pattern repeat: the nearest legal position on the alignment grid of its first entry in pPlaz,
   searched in a square spiral around the repeat line nearest to the proposal (half a period
   rounds forwards). A candidate is moved to the measured corner of an irregular grid and
   turned about the pattern point with the grain line under it. Unturned, it must lie in the
   band and in one of the free regions (aRegions, with their holes: aHoles[r] has
   aHolesPerRegion[r] outlines of aHoleCounts[r][h] points) and slides to its region's left
   edge where the x repeat is 0 (and down where the y repeat is 0); turned, it must lie inside
   the band and clear of the placed entries and the surface obstacles. The best candidate is
   taken one spiral revolution after it was found: *pFound 1 and the position and angle
   written. Returns 0 (also when there is nothing to snap: *pFound 0), 1 when no candidate was
   legal after a million moves, 99 when memory is short. */
int32_t snap_stencil_to_pattern(const PlacementRec *pPlaz, int32_t k, double **aRegions,
                                const int32_t *aRegionCounts, int32_t nRegions,
                                double ***aHoles, int32_t **aHoleCounts,
                                const int32_t *aHolesPerRegion, double *pPosition, int32_t flip,
                                double *pAngle, int32_t *pFound);

/* Installs the hooks of this file in the hodograph layer. Returns 0. */
int32_t install_pattern_snapping_hooks(void);

#endif
