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

/* *pIndex: the first relation entry of stencil k whose type is not 512, or -1. Returns 0 when
   found, 1 when there is none. */
int32_t first_pattern_relation(int32_t k, int32_t *pIndex);

/* Stencil k's pattern point moved to the pose (x, y, angle): *pEntry its relation entry (or
   -1), pPoint[2] the moved point, (*pI, *pJ) the nearest grid cell (rounded half up). Returns
   0 when the cell lies inside the irregular grid; 1 when the stencil has no pattern point,
   there is no grid (or a repeat is 0), or the cell lies outside. */
int32_t irregular_pattern_cell(int32_t k, double x, double y, double angle, int32_t *pEntry,
                               double *pPoint, int32_t *pI, int32_t *pJ);

/* Installs the hooks of this file in the hodograph layer. Returns 0. */
int32_t install_pattern_snapping_hooks(void);

#endif
