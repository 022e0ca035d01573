/*
 * polygon_inside.h: the inside of one polygon: point in polygon, inner angles, an inner point.
 *
 * point_in_polygon counts a winding number with a half-open rule in x, so a point level with a
 * vertex counts the two edges meeting there once. It returns 1 inside a positively oriented
 * outline (clockwise with x right and y up, see angles.h), -1 inside a negatively oriented one
 * and 0 outside; callers that only ask "inside?" test for nonzero. With a precision exponent k
 * other than NEST_NO_BOUNDARY, a point within 10^-k of an edge is on the boundary (result 1,
 * flag 0). point_in_polygon_distance gives the same answer and the distance to the nearest
 * edge besides.
 *
 * inner_angles measures the angle at every vertex, and from their sum tells the orientation
 * (result 0 positive, 1 negative with the angles turned into inner ones) or that the outline
 * crosses itself (result 2). Failures go to the error list with this routine's call count.
 *
 * Owns nothing but call counters; compute_inner_angles hands its array to the caller.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_POLYGON_INSIDE_H
#define VESTAMO_NESTENGINE_FOUNDATION_POLYGON_INSIDE_H

#include <stdint.h>

/* The precision exponent of point_in_polygon that turns its boundary tolerance off. */
#define NEST_NO_BOUNDARY 2147483647

/* Winding test of (px, py). pFlag (or null): 0 when the point was found on the boundary, else 1.
   Returns 1 or -1 inside (by orientation), 0 outside. */
int32_t point_in_polygon(double px, double py, const double *aPts, int32_t n, int32_t k,
                         int32_t *pFlag);

/* point_in_polygon with a tolerance (k other than NEST_NO_BOUNDARY) and the distance from
   (px, py) to the nearest edge, as point_polygon_distance gives it, in one pass over the edges:
   where a caller needs both for many points, an edge whose box lies farther than the nearest
   edge found so far costs a few comparisons instead of a square root and a division. Returns
   and flags as point_in_polygon; *pDist gets the distance (1e99 without edges). */
int32_t point_in_polygon_distance(double px, double py, const double *aPts, int32_t n, int32_t k,
                                  int32_t *pFlag, double *pDist);

/* Angles at every vertex into aAngles (n entries, the angle of vertex i at index i). pFlag (or
   null): 1 when the outline was negatively oriented and the angles were converted. Returns 0
   positive, 1 negative, 2 self-intersecting (angles as measured, error entry "Selbstueb. %2dE."),
   9 below three vertices (error entry "Poly < 3 Ecken"). */
int32_t inner_angles(const double *aPts, int32_t n, double *aAngles, int32_t *pFlag);

/* inner_angles into a new array of n doubles that *ppAngles receives (the caller frees it).
   Returns 99 with *ppAngles null when memory is short. */
int32_t compute_inner_angles(const double *aPts, int32_t n, double **ppAngles, int32_t *pFlag);

/* A point inside the outline, on a horizontal scan line a little below mid height: the middle of
   the widest stretch between crossings whose middle tests inside. Returns 0 found, 1 not found
   (error entry "(FEHLER): Keinen inneren Punkt gefunden.", the point then holds the scan height
   and no usable x), 99 when memory is short. */
int32_t bestimme_inneren_punkt(const double *aPts, int32_t n, double *pResult);

#endif
