/*
 * convex_hull.h: convex hull and smallest enclosing circle of a point set.
 *
 * convex_hull sorts the points by their direction from the lowest point (the pivot) and keeps
 * the convex turns; the result is positively oriented (see angles.h), starts at the pivot and
 * has no nearly straight vertices. Fewer than four points come back as they are.
 *
 * The enclosing circle starts from the farthest pair of hull points and grows through the
 * points still outside, keeping a triangle of defining points.
 *
 * NOT RE-ENTRANT: the sort comparator reads the pivot from a process-wide variable (the engine
 * serves one request at a time on its caller's thread).
 *
 * Owns the pivot variable and call counters; the hull array goes to the caller.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_CONVEX_HULL_H
#define VESTAMO_NESTENGINE_FOUNDATION_CONVEX_HULL_H

#include <stdint.h>

/* A point to sort around the pivot. */
typedef struct HullCandidate {
  double x;      /* the point */
  double y;
  double angle;  /* direction from the pivot, [0, 2pi) */
} HullCandidate;

/* *ppOut: a new array of *pCount points (the caller frees it). Returns 0, or 99 when memory is
   short (then *ppOut is null and *pCount 0). */
int32_t convex_hull(const double *aPts, int32_t n, double **ppOut, int32_t *pCount);

/* qsort comparator of HullCandidate: ascending angle (within 1e-6 equal), the point farther
   from the pivot first; never 0, so hand it to qsort only. */
int compare_hull_candidates(const void *pA, const void *pB);

/* The circle through three points: returns 1 with centre and squared radius, or 0 (nothing
   written) when the points are collinear. */
int32_t circle_through_points(double x1, double y1, double x2, double y2, double x3, double y3,
                              double *pCentre, double *pR2);

/* Smallest circle around a convex point set (a hull). Returns 0; for a single point the circle
   of radius 0 about it; 9 for no points. */
int32_t min_enclosing_circle_of_hull(const double *aPts, int32_t n, double *pCentre, double *pR2);

/* The same for any point set, through its hull. Returns 0, 9 for no points, 99 when memory is
   short. */
int32_t min_enclosing_circle(const double *aPts, int32_t n, double *pCentre, double *pR2);

#endif
