/*
 * polygon_intersection_points.h: the points where two outlines meet, inserted into enlarged
 * copies of both vertex lists (the first step of the polygon set operations).
 *
 * Crossings are inserted into both lists; touches at a vertex snap that vertex onto the point;
 * collinear overlaps insert the end points of each edge that lie inside the other. Points where
 * one outline only touches the other are removed again by the option mask, and so are points
 * inside a stretch where both outlines run together, so that a walk over the lists switches
 * outlines only where they really cross.
 *
 * Owns only the working storage of the search, kept from one call to the next (one request at
 * a time); every array handed out belongs to the caller. The walk over the lists is the
 * set operations' (polygon_set_operations.cpp).
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_POLYGON_INTERSECTION_POINTS_H
#define VESTAMO_NESTENGINE_FOUNDATION_POLYGON_INTERSECTION_POINTS_H

#include <stdint.h>

/* The outputs of one search, each array a heap block of the caller.
   Invariant: for every intersection index x, aAMap[aXToA[x]] == x and aBMap[aXToB[x]] == x, and
   aA[aXToA[x]], aB[aXToB[x]] and aX[x] hold the same coordinates. */
typedef struct IntersectionData {
  double *aA;       /* A' : A's vertices with the intersection points inserted (2 per point) */
  int32_t *aAMap;   /* per vertex of A': its intersection index, -1 for an ordinary vertex */
  int32_t nA;       /* nA' : vertices of A' */
  double *aB;       /* B', as A' */
  int32_t *aBMap;   /* per vertex of B', as aAMap */
  int32_t nB;       /* nB' */
  double *aX;       /* the k intersection points */
  int32_t *aXToA;   /* per intersection point: its position in A' */
  int32_t *aXToB;   /* per intersection point: its position in B' */
  int32_t k;        /* number of intersection points */
} IntersectionData;

/* Option bits: which touching points are removed again (for positively oriented outlines). */
#define INTERSECT_DROP_A_TOUCHES_FROM_INSIDE  1  /* bit 0: A touches B from inside B */
#define INTERSECT_DROP_A_TOUCHES_FROM_OUTSIDE 2  /* bit 1 */
#define INTERSECT_DROP_B_TOUCHES_FROM_INSIDE  4  /* bit 2: B touches A from inside A */
#define INTERSECT_DROP_B_TOUCHES_FROM_OUTSIDE 8  /* bit 3 */

/* The search: the ten outputs of IntersectionData through optional pointers (null: released,
   not handed out); with k = 0 the three arrays of the points are null. The inputs are read only.
   Returns 0, or 99 when memory is short (then every output is null or 0). */
int32_t polygon_intersection_points(const double *aPointsA, int32_t nCountA,
                                    const double *aPointsB, int32_t nCountB, int32_t options,
                                    double **paA, int32_t **paAMap, int32_t *pnA, double **paB,
                                    int32_t **paBMap, int32_t *pnB, double **paX,
                                    int32_t **paXToA, int32_t **paXToB, int32_t *pk);

/* Whether the intersection at position iP of P' (position iQ of Q') is only a touch of the
   two outlines on side 0 (inner) or 1 (outer); *pTouch 1 or 0. aPMap is not read. Returns 0. */
int32_t intersection_is_touch(const double *aP, int32_t nP, const int32_t *aPMap, int32_t iP,
                              const double *aQ, const int32_t *aQMap, int32_t nQ, int32_t iQ,
                              int32_t side, int32_t *pTouch);

/* Frees every array of the record and sets it to empty (fields null, counts 0). */
void intersection_data_release(IntersectionData *pData);

#endif
