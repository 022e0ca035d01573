/*
 * polygon_sweep.h: the region a polygon covers while it moves along a segment (the Minkowski
 * sum of the polygon with the segment), and several such sweeps one after the other.
 *
 * The sweep works in a frame turned so that it runs along +x. A polygon that is y-monotone
 * there is swept directly (its left chain stays, its right chain moves); any other polygon is
 * swept by shifting its falling edges and splitting the resulting polyline at its crossings
 * (equidistant_outline.h), which may give more than one polygon.
 *
 * Outputs are polygon sets as equidistant_outline.h describes them (free_polygon_set).
 *
 * Owns nothing but call counters.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_POLYGON_SWEEP_H
#define VESTAMO_NESTENGINE_FOUNDATION_POLYGON_SWEEP_H

#include <stdint.h>

/* Sweeps the clockwise polygon by d along the direction (radians; a negative d sweeps the
   other way). aAngles and a non-negative area are used when given (area < 0: computed).
   mode 1 takes the polygon as y-monotone in the turned frame without testing. pppAngles and
   ppAreas may be null. Returns 0, or 1 for n < 1 or a failed angle or area computation. */
int32_t sweep_polygon(const double *aPts, const double *aAngles, double area, int32_t n,
                      double ***pppPolys, int32_t *pNumber, double ***pppAngles,
                      double **ppAreas, int32_t **ppCounts, double d, double direction,
                      int32_t mode);

/* The sweeps one after the other; each further sweep takes the first polygon of the one
   before. Returns 1 for n < 1 or no sweep, else the result of the last sweep made. */
int32_t sweep_polygon_multi(const double *aPts, const double *aAngles, double area, int32_t n,
                            double ***pppPolys, int32_t *pNumber, double ***pppAngles,
                            double **ppAreas, int32_t **ppCounts, const double *aDistances,
                            const double *aDirections, int32_t nSweeps, int32_t mode);

/* 1 when y rises from the bottom vertex forwards to the top vertex and falls from there back
   (never the other way); the first vertices of minimum and maximum y. */
int32_t is_y_monotone(const double *aPts, int32_t n, int32_t *pTop, int32_t *pBottom);

/* The angle at P1 of P0, P1, P2 (counterclockwise, snapped within 10^-6) goes to *pAngle; 1
   when it lies within 10^-k of pi (k < 0: 4). */
int32_t is_straight_vertex(const double *aThree, int32_t k, double *pAngle);

#endif
