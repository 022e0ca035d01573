/*
 * polygon_set_operations.h: difference, intersection and union of two simple polygons, and the
 * area two polygons have in common.
 *
 * npolygon_udi walks both outlines between their intersection points and returns the result as
 * a set of simple outlines (the engine has no polygons with holes: a difference with B inside A
 * is bridged into one outline; a union returns its holes as extra outlines after the outer
 * one, turned to the positive orientation). Results whose areas are implausible are repaired by
 * repeating the operation with B moved 0.01 away from A, at most three times; only a failed
 * repair writes an entry to the error list.
 *
 * Result arrays (a PolygonSetResult, handed out through the out-pointers):
 *     polygons[m]     one heap block of counts[j] points per outline
 *     angleArrays[m]  optional: one block of counts[j] inner angles per outline
 *     areas[m]        optional: the signed areas (all positive on success)
 *     counts[m]       vertex counts
 *     number          m; with m = 0 no arrays are handed out
 * Every block is zero-initialised and belongs to the caller, who frees the per-outline blocks
 * and then the arrays.
 *
 * Repeated points and spikes of no width (an outline that runs out along a line and straight
 * back) bound no area: they are taken off copies of A and B first, and every result and the
 * bound below are those of the outlines without them.
 *
 * A bridged difference (B inside A, not touching) loses only the bridge band: its area is A's
 * less B's less at most g, g the shortest distance between the outlines (0.01 at least), as the
 * band is at most 1.0 wide along that connection. The clean-up after the join removes nothing
 * but coincident points and spikes where the band cut into A and B, and is undone where it
 * would take more than the band allows; A's and B's own corners stay as they are. Rings
 * narrower than the narrowest band may fail with 99.
 *
 * Not reentrant: the operation keeps an engine-wide working pool, a retry depth and a call
 * counter (the engine serves one request at a time on the caller's thread).
 *
 * Leaves the intersection search, the bridge join, the relation tests and the outline cleaning
 * to their own files.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_POLYGON_SET_OPERATIONS_H
#define VESTAMO_NESTENGINE_FOUNDATION_POLYGON_SET_OPERATIONS_H

#include <stdint.h>

/* The operation codes. */
enum BooleanOperation {
  BOOLEAN_DIFFERENCE = 0,         /* A minus B; B inside A gives A with B as a bridged hole */
  BOOLEAN_INTERSECTION = 1,
  BOOLEAN_UNION = 2,
  BOOLEAN_DIFFERENCE_NO_HOLE = 3  /* A minus B; B inside A gives no outline */
};

/* Where the two polygons lie, written through the optional relation pointer. */
enum PolygonRelation {
  POLYGON_RELATION_B_IN_A = 2,    /* no crossing, B inside A */
  POLYGON_RELATION_DISJOINT = 3,
  POLYGON_RELATION_A_IN_B = 4,
  POLYGON_RELATION_CROSSING = 5   /* at least two intersection points */
};

/* The outputs of one set operation, for callers that keep them together. */
typedef struct PolygonSetResult {
  double **polygons;      /* number vertex arrays */
  double **angleArrays;   /* number inner-angle arrays, or null when not wanted */
  double *areas;          /* number signed areas, or null when not wanted */
  int32_t *counts;        /* number vertex counts */
  int32_t number;         /* outlines in the set */
} PolygonSetResult;

/* The set operation. pointsA and pointsB are read only; an area below 0 asks for it to be
   computed. relation, angleArrays and areas may be null; polygons, counts and number must be
   given. The five reserved arguments are not used (callers pass 0). Returns 0, or 99 when the
   operation fails (no inner point, failed bridge, failed inner angles, failed repair, short
   memory); number is 0 and no arrays are handed out after a failure. */
int32_t npolygon_udi(const double *pointsA, int32_t reservedA, double areaA, int32_t countA,
                     const double *pointsB, int32_t reservedB, double areaB, int32_t countB,
                     int32_t *relation, int32_t reserved1, int32_t reserved2, double ***polygons,
                     double ***angleArrays, double **areas, int32_t **counts, int32_t *number,
                     int32_t reserved3, int32_t operation);

/* The repair: releases the outputs an earlier attempt handed out (number above 0), moves a copy
   of B 0.01 away from A (from A's inner point towards B's) and runs npolygon_udi again with it.
   Same arguments; returns 0, or 99 with number 0 and the array pointers null. */
int32_t npolygon_udi_shifted_retry(const double *pointsA, int32_t reservedA, double areaA,
                                   int32_t countA, const double *pointsB, int32_t reservedB,
                                   double areaB, int32_t countB, int32_t *relation,
                                   int32_t reserved1, int32_t reserved2, double ***polygons,
                                   double ***angleArrays, double **areas, int32_t **counts,
                                   int32_t *number, int32_t reserved3, int32_t operation);

/* How the common area was found. */
enum OverlapAreaCode {
  OVERLAP_A_IN_B = 0,       /* the common area is A's */
  OVERLAP_B_IN_A = 1,       /* the common area is B's */
  OVERLAP_DISJOINT = 2,     /* nothing in common */
  OVERLAP_COMPUTED = 3      /* A minus the difference A - B */
};

/* The area common to A and B. innerA, innerB: inner points (two doubles) or null; an area below
   0 is computed; force_full skips the containment shortcuts. *pArea the common area, *pCode
   (may be null) an OverlapAreaCode. Returns 0, or 99 when the difference fails (the area is
   then min(areaA, areaB)). */
int32_t polygon_overlap_area(const double *pointsA, double areaA, int32_t countA,
                             const double *innerA, const double *pointsB, double areaB,
                             int32_t countB, const double *innerB, int32_t force_full,
                             double *pArea, int32_t *pCode);

/* Frees the outputs of a set operation (each outline's arrays, then the arrays themselves) and
   sets the pointers to null and the number to 0. angleArrays and areas may be null. */
void release_polygon_set(double ***polygons, double ***angleArrays, double **areas,
                         int32_t **counts, int32_t *number);
/* Frees the engine-wide working pool of the set operations and the storage of their
   intersection search and area check (kept between calls so that they allocate only their outputs); the next
   operation makes them again. For unloading the library
   and for leak checks, never while an operation runs. */
void release_set_operation_pool(void);

#endif
