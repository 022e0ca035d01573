/*
 * free_intervals.h: the displacements along a direction at which a moving polygon M is free of
 * a fixed polygon S.
 *
 * Mode 1 (S an obstacle) asks where M lies outside S, mode 0 (S a container such as the
 * surface) where M lies inside S. Each edge of S gives one limit: an upper limit (displacements
 * above it collide) or a lower one (displacements below it collide), from the gaps between M's
 * edges and that edge. Two sentinels at -1e99 and 1e99 close the list; the limits are sorted,
 * each lower limit directly followed by an upper one is a candidate interval, and every finite
 * limit of a candidate is confirmed by moving M 0.001 inside the interval and asking
 * polygon_relation. Intervals of several obstacles are combined with intersect_interval_lists.
 *
 * An interval is two doubles (lower, upper); its contact record four (the contact point of the
 * lower limit, then that of the upper limit; (0, 0) for a sentinel).
 *
 * Conventions as in angles.h. Owns nothing but call counters; the output arrays go to the
 * caller.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_FREE_INTERVALS_H
#define VESTAMO_NESTENGINE_FOUNDATION_FREE_INTERVALS_H

#include <stdint.h>

/* Kinds of a limit. */
enum LimitKind { LIMIT_UPPER = 0, LIMIT_LOWER = 2 };

/* Modes of free_intervals_along_direction. */
enum FreeMode { FREE_INSIDE = 0, FREE_OUTSIDE = 1 };

/* One limit per edge of S, and the sentinels. */
typedef struct LimitRec {
  double point[2];  /* the contact point at this displacement */
  double value;     /* the displacement along the direction */
  int32_t kind;     /* a LimitKind */
} LimitRec;

/* *ppIntervals and *ppContacts: new arrays of *pCount records (the caller frees them; null when
   the count is 0). reserved is not read; openS: S is an open chain without its closing edge.
   Returns 0, or 99 when memory is short or M has no inner point (then the outputs are null and
   the count 0). This is translation_intervals. */
int32_t free_intervals_along_direction(const double *aPtsM, int32_t nM, const double *reserved,
                                       const double *aPtsS, int32_t nS, int32_t openS,
                                       double direction, int32_t mode, double **ppIntervals,
                                       double **ppContacts, int32_t *pCount);

/* The intersection of two interval lists, each sorted by lower limit and free of overlaps.
   Intervals that only touch give a zero-length interval. Outputs as above; null and 0 when
   either list is empty. Returns 0, or 99 when memory is short. */
int32_t intersect_interval_lists(const double *aIntervalsA, const double *aContactsA,
                                 int32_t nA, const double *aIntervalsB,
                                 const double *aContactsB, int32_t nB, double **ppIntervals,
                                 double **ppContacts, int32_t *pCount);

/* Indices of every LIMIT_LOWER directly followed by a LIMIT_UPPER, two per pair, into a new
   array (*ppPairs, null when none; the caller frees it); *pPairCount counts indices. The values
   are not read. Returns 0, or 99 when memory is short. */
int32_t pair_interval_limits(const double *aValues, const int32_t *aKinds, int32_t count,
                             int32_t **ppPairs, int32_t *pPairCount);

/* qsort comparator of LimitRec by value, ascending. */
int compare_limits_by_distance(const void *pA, const void *pB);

#endif
