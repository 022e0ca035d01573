/*
 * polygon_common_area.h: checks of set operation results that do not depend on the walk.
 *
 * polygon_common_area gives the area common to two outlines as the sum, over every pair of
 * non-vertical edges (one of each outline), of the signed overlap of the two trapezoids between
 * the edges and a common base line. The sum is a continuous function of the vertices, so
 * outlines that touch, share edges or nearly coincide give the right area without any decision
 * about which edge lies inside which: it is the reference the set operations check their
 * results against. Outlines in the engine's positive orientation give a positive area.
 *
 * outline_is_simple tells whether one outline may be handed out as a result: no two of its
 * non-adjacent edges cross, and no directed edge is run twice (an outline that goes round the
 * same loop twice). Touching at a vertex is allowed: a difference may pinch there.
 *
 * Both sort the edges by their x ranges and compare only edges whose ranges overlap, so they
 * take n log n plus the pairs that overlap in x. Computations without side effects; they
 * allocate with ne_malloc and return 99 when memory is short. The common area keeps its edge
 * storage from one call to the next (the engine serves one request at a time), and a copy of
 * the last pair with its area: the set operations check each result on a pair against it.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_POLYGON_COMMON_AREA_H
#define VESTAMO_NESTENGINE_FOUNDATION_POLYGON_COMMON_AREA_H

#include <stdint.h>

/* *pArea: the area common to A and B (signed by both orientations). 0, 9 for bad arguments,
   99 when memory is short. */
int32_t polygon_common_area(const double *aA, int32_t nA, const double *aB, int32_t nB,
                            double *pArea);

/* The same common area, measured after clipping both outlines to the band of heights they
   share (beyond it one of them is absent, so the product of their windings is 0 there): the
   parts of deep concave pieces above or below the other piece become one line each, and the
   sweep meets fewer edges. Equal to polygon_common_area but for rounding; keeps no copy of
   the pair (for callers whose pairs seldom repeat, as the annealing's cost, where each pair
   has moved since it was last measured). */
int32_t polygon_common_area_clipped(const double *aA, int32_t nA, const double *aB, int32_t nB,
                                    double *pArea);

/* *pSimple 1 when the closed outline neither crosses itself nor runs a directed edge twice,
   else 0. 0, 9 for bad arguments (fewer than 3 vertices, non-finite coordinates), 99 when
   memory is short. */
int32_t outline_is_simple(const double *aPts, int32_t n, int32_t *pSimple);

/* Frees the edge storage of polygon_common_area and its copy of the last pair, kept between
   calls; the next call makes them again. For release_set_operation_pool, never while a call runs. */
void release_common_area_storage(void);

#endif
