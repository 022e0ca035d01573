/*
 * polygon_measure.h: extreme vertices, perimeter, signed area and orientation of a polygon.
 *
 * Conventions as in angles.h: the signed area is positive for outlines running clockwise with
 * x right and y up (the engine's positive orientation). Every extreme search keeps the first
 * vertex that reaches the extreme: later vertices win only when strictly better.
 *
 * Owns nothing but call counters; moving polygons is polygon_transform.h.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_POLYGON_MEASURE_H
#define VESTAMO_NESTENGINE_FOUNDATION_POLYGON_MEASURE_H

#include <stdint.h>

/* Which extreme, also the order of the four entries of an extremes record. */
enum PolygonExtreme { EXTREME_MIN_X = 0, EXTREME_MAX_X = 1, EXTREME_MAX_Y = 2, EXTREME_MIN_Y = 3 };

int32_t polygon_extreme_vertices(const double *aPts, int32_t n, int32_t *aExtremes); /* four
                                                   indices: min x, max x, max y, min y; all 0
                                                   below two points; returns 0 */
int32_t polygon_extreme_vertex(const double *aPts, int32_t n, int32_t which); /* index; 0 for
                                                   another `which` or an empty polygon */
int32_t farthest_vertex_in_direction(const double *aPts, int32_t n, double angle); /* index
                                                   maximising x cos a + y sin a */
double polygon_max_y(const double *aPts, int32_t n);  /* -1e99 when empty */
double polygon_min_y(const double *aPts, int32_t n);  /* 1e99 when empty */

int32_t polygon_perimeter(const double *aPts, int32_t n, int32_t open, double *pLength);
int32_t points_are_finite(const double *aPts, int32_t n);  /* 1 when every coordinate is
                                                            finite, else 0 */
int32_t polygon_signed_area(const double *aPts, int32_t n, double *pArea); /* 0 below three
                                                                              points */
int32_t polygon_is_ccw_at_top(const double *aPts, int32_t n, int32_t *pFlag); /* 1 when the
                                                   outline turns left (or runs straight) at its
                                                   top vertex: the engine's negative
                                                   orientation; returns 0 */

#endif
