/*
 * equidistant_outline.h: the outline at a distance from a polygon, and the splitting of a
 * closed polyline that crosses itself into simple polygons.
 *
 * offset_outline moves every edge of a clockwise polygon sideways by d and joins the moved
 * edges: by a circular arc (circumscribed, chord tolerance 0.01) where they separate, and by
 * their intersection where they overlap. The result may cross itself (at narrow notches);
 * split_self_intersections cuts it at its crossings and touch points into loops, keeps the loop
 * through the leftmost vertex as it is and the others reversed, and drops every loop that is
 * not a clean clockwise polygon then. The polygon sweep uses that splitting.
 *
 * eqd_outline offsets and splits, but sorts the loops by what they are in the offset: a loop
 * that comes closer to the polygon than d anywhere is an inverted loop left where moved edges
 * overlap (a notch narrower than 2d, the neck of an inward offset) and is dropped; a loop
 * traced against the polygon's direction is a hole and is turned clockwise; every other loop
 * is a part of the offset. Parts come first, in tracing order (the part through the leftmost
 * vertex first), then the holes.
 *
 * Polygon sets handed out: *pppPolys (count polygons of their own point arrays), *ppCounts and,
 * when asked for, *pppAngles (per polygon its inner angles) and *ppAreas; all malloc'ed, the
 * caller frees them (free_polygon_set).
 *
 * Owns nothing but call counters.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_EQUIDISTANT_OUTLINE_H
#define VESTAMO_NESTENGINE_FOUNDATION_EQUIDISTANT_OUTLINE_H

#include <stdint.h>

/* Chord tolerance of the arcs at separating vertices. */
#define EQD_ARC_CHORD_TOLERANCE 0.01
/* Points of a loop closer than this are one point when the splitting removes spikes. */
#define EQD_SPIKE_TOLERANCE 1e-6

/* The offset polyline of the polygon (n >= 3). aAngles: its inner angles or null (computed).
   mode 1 moves the edges to the left of their direction (outwards for a clockwise polygon),
   any other mode to the right. unused is not read. A new array of *pCount points goes to
   *ppOut. Returns 0; 1 when n < 3 or a coordinate or d is not a finite number; 99 when
   memory is short (on failure *ppOut is null). */
int32_t offset_outline(const double *aPts, const double *aAngles, int32_t n, double d,
                       double unused, int32_t mode, double **ppOut, int32_t *pCount);

/* offset_outline, then split_self_intersections, then the areas (ppAreas may be null, as may
   pppAngles). Every polygon handed out has three vertices and an area. Returns 0, or 1 when
   n < 3 or a step fails, with an entry in the error list; all outputs start null and 0. */
int32_t eqd_outline(const double *aPts, const double *aAngles, int32_t n, double d,
                    double unused, int32_t mode, double ***pppPolys, int32_t *pNumber,
                    int32_t **ppCounts, double ***pppAngles, double **ppAreas);

/* Splits the closed polyline into simple clockwise polygons (pppAngles may be null). Returns
   0; when memory is short the set is empty. */
int32_t split_self_intersections(const double *aPts, int32_t n, double ***pppPolys,
                                 int32_t *pNumber, double ***pppAngles, int32_t **ppCounts);

/* Frees a polygon set as the routines above hand it out; every pointer may be null. */
void free_polygon_set(double **aaPolys, double **aaAngles, int32_t *aCounts, double *aAreas,
                      int32_t number);

/* Sort comparator of crossing records by their distance from the edge start, ascending. */
int compare_doubles(const void *pA, const void *pB);

#endif
