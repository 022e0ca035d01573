/*
 * polygon_cleanup.h: small clean-ups after building or combining outlines.
 *
 * remove_duplicate_points drops vertices that repeat their predecessor, remove_reversing_spikes
 * the tips of spikes of no area, remove_straight_vertices drops vertices whose angle is
 * straight within a tolerance, find_duplicate_polygons marks the polygons of a set that repeat
 * an earlier one (same cyclic vertex order, exact coordinates; a mirror image is a different
 * polygon).
 *
 * The first three work in place on a closed polygon whose count the caller holds, shift the tail
 * down for every removal and allocate nothing. A polygon is never cleaned down to no vertices by
 * remove_duplicate_points: a last vertex stays, so callers may read vertex 0.
 *
 * Conventions as in angles.h. Owns nothing but call counters; find_duplicate_polygons hands its
 * flag array to the caller.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_POLYGON_CLEANUP_H
#define VESTAMO_NESTENGINE_FOUNDATION_POLYGON_CLEANUP_H

#include <stdint.h>

/* Removes vertex j when it lies within 10^-k (x and y, strictly) of its predecessor i, vertex 0
   included as the successor of the last. aExtra (or null) follows the points; *pChanged (or
   null) becomes 1 when anything was removed. k in 0..20. Returns 0. */
int32_t remove_duplicate_points(double *aPts, double *aExtra, int32_t *pN, int32_t k,
                                int32_t *pChanged);

/* Removes the tips where the outline runs out along a line and straight back (P -> T -> Q
   with T -> Q reversing P -> T within 1e-9 of the edge lengths: a spike of no area), until
   none is left or only nKeep vertices remain. A repeated vertex is no tip: remove those
   first (remove_duplicate_points). Returns 0. */
int32_t remove_reversing_spikes(double *aPts, int32_t *pN, int32_t nKeep);

/* Removes vertex i+1 when its angle (from aAngles, or else measured counterclockwise) lies
   within 10^-k1 of pi on the convex side (angle <= pi) or within 10^-k2 on the reflex side
   (angle >= pi). Negative exponents mean 4. aAngles is shifted in step, not recomputed.
   Returns 0. */
int32_t remove_straight_vertices(double *aPts, double *aAngles, int32_t *pN, int32_t k1,
                                 int32_t k2);

/* *paFlags: a new zeroed array of m ints (the caller frees it), 1 for every polygon that repeats
   an earlier unmarked one; *pNumber the number marked. Returns 0, or 99 when memory is short
   (then *paFlags is null). */
int32_t find_duplicate_polygons(double **aaPolygons, const int32_t *aCounts, int32_t m,
                                int32_t **paFlags, int32_t *pNumber);

#endif
