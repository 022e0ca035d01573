/*
 * self_intersection.h: does a closed outline cross or touch itself, and its repair.
 *
 * Both routines test every pair of non-adjacent edges (the closing edge takes part; edges 0 and
 * n - 1 share vertex 0 and are left out) with segment_intersection. A crossing is a proper
 * crossing of two edges; a touch is an edge end lying on another edge (details 1 to 8).
 *
 * A touch through which the outline passes to the other side (a vertex on an edge whose
 * neighbours lie on both sides of it, or two vertices meeting where the outline runs through
 * itself) is a crossing.
 *
 * The repair cuts off the smaller side of each crossing and pulls each touching vertex 0.01
 * along its own edge. It works in place; the array keeps its size, only the count drops.
 *
 * Conventions as in angles.h. Owns nothing but call counters.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_SELF_INTERSECTION_H
#define VESTAMO_NESTENGINE_FOUNDATION_SELF_INTERSECTION_H

#include <stdint.h>

/* *pResult 0 simple, 1 touching, 2 crossing; *pFirst and *pSecond (or null) the edges of the
   first crossing, or else of the last touch. Returns 0. */
int32_t polygon_self_intersection(const double *aPts, int32_t n, int32_t *pResult,
                                  int32_t *pFirst, int32_t *pSecond);

/* *pResult 0 nothing found, 1 touches moved apart, 2 at least one loop cut off. Exact repeats
   of a vertex are dropped first. The outline is scanned again after every change until a scan
   finds nothing. Returns 0 when it is clean, 99 when it is still not clean after 4n + 8 scans,
   9 without points or with a coordinate that is not a finite number (nothing changed). */
int32_t repair_self_intersections(double **paPts, int32_t *pN, int32_t *pResult);

#endif
