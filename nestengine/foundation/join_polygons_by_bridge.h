/*
 * join_polygons_by_bridge.h: one outline from a polygon A and a polygon B inside it, joined
 * through a narrow channel along their shortest connection (A with the hole B).
 *
 * The channel is a band at most 1.0 wide on one side of the connection, so the result is a
 * simple outline of A's area minus B's area minus the band: it runs around A, through the
 * channel, around B in the opposite sense and back. The band loses at most the connection's
 * length of area: where a band of 1.0 would lose more (outlines that run apart from the
 * connection) it is narrowed, and a join that no band fits fails. Nothing goes to the error
 * list; callers turn a failure into their own.
 *
 * Owns nothing; the outline handed out belongs to the caller. The difference with an inner
 * polygon that uses the join is difference_with_inner_polygon.h.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_JOIN_POLYGONS_BY_BRIDGE_H
#define VESTAMO_NESTENGINE_FOUNDATION_JOIN_POLYGONS_BY_BRIDGE_H

#include <stdint.h>

/* A and B are turned in place during the call and turned back before it returns. outAngles
   may be null and is only ever set to null. max_distance: the longest connection that is
   joined (1e99: any); *pJoined 1 when the outline was built, 0 when the outlines are farther
   apart (no outline, count 0). The reserved arguments are not read. Returns 0, 9 for bad
   arguments (nothing changed), 99 when no band can be cut or none fits or memory is short
   (no outline, *pJoined 0, A and B turned back). */
int32_t join_polygons_by_bridge(double *aPointsA, int32_t reservedA, int32_t nCountA,
                                double *aPointsB, int32_t reservedB, int32_t nCountB,
                                int32_t reservedFlag, double **paOutPoints, double **paOutAngles,
                                int32_t *pnOutCount, double max_distance, int32_t *pJoined);

/* The same join at any distance, telling where the band is: the outline starts with the band's
   two lower corners (on A, then on B) and *pHighCorner is the index of its upper corner on B,
   followed by the one on A. *pBandLoss: the most area the band may take, the connection's
   length (0.01 at least) with a rounding allowance; the outline's area is A's less B's less at
   most that. Returns 0, 9 for bad arguments, 99 when no band fits or memory is short (no
   outline). */
int32_t join_polygons_by_bridge_band(double *aPointsA, int32_t nCountA, double *aPointsB,
                                     int32_t nCountB, double **paOutPoints, int32_t *pnOutCount,
                                     int32_t *pHighCorner, double *pBandLoss);

#endif
