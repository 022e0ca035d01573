/*
 * polygon_distance.h: distance between two outlines, and the smallest rectangle around one.
 *
 * polygon_distance takes every vertex of each outline against every edge of the other; it makes
 * no containment test, so overlapping outlines still get the distance of their nearest
 * vertex-edge pair. Its direction points from A towards B.
 *
 * min_area_bounding_rectangle lays each hull edge along +x in turn and keeps the smallest box.
 *
 * Conventions as in angles.h. Owns nothing but call counters; the rectangle goes to the caller.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_POLYGON_DISTANCE_H
#define VESTAMO_NESTENGINE_FOUNDATION_POLYGON_DISTANCE_H

#include <stdint.h>

/* *pDistance: the smallest vertex-edge distance (1e99 without edges); *pDirection (or null):
   the direction angle of the shortest connection, from A to B. Returns 0. */
int32_t polygon_distance(const double *aPtsA, int32_t nA, const double *aPtsB, int32_t nB,
                         double *pDistance, double *pDirection);

/* *ppRect: a new array of four points (the caller frees it), the corners of the least-area
   rectangle with a side along a hull edge. nHull 0: the hull of the points is computed;
   otherwise aHull is used as it is. Returns 0, 9 without points, 99 when memory is short (then
   *ppRect is null). */
int32_t min_area_bounding_rectangle(const double *aPts, int32_t n, const double *aHull,
                                    int32_t nHull, double **ppRect);

#endif
