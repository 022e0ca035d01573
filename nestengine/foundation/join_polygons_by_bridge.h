/*
 * join_polygons_by_bridge.h: one outline from a polygon A and a polygon B inside it, joined
 * through a narrow channel along their shortest connection (A with the hole B).
 *
 * PROVISIONAL: the join comes later. Until then it records an error entry saying so and fails
 * with 99, handing out no outline; it never makes up a result.
 *
 * Owns nothing; the outline handed out belongs to the caller.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_JOIN_POLYGONS_BY_BRIDGE_H
#define VESTAMO_NESTENGINE_FOUNDATION_JOIN_POLYGONS_BY_BRIDGE_H

#include <stdint.h>

/* A and B are turned in place during the call and turned back before it returns. outAngles
   may be null and is only ever set to null. max_distance: the longest connection that is
   joined (1e99: any); *pJoined 1 when the outline was built. Returns 0, 9 for bad arguments,
   99 on failure (provisional: always 99, no outline, *pJoined 0). */
int32_t join_polygons_by_bridge(double *aPointsA, int32_t reservedA, int32_t nCountA,
                                double *aPointsB, int32_t reservedB, int32_t nCountB,
                                int32_t reservedFlag, double **paOutPoints, double **paOutAngles,
                                int32_t *pnOutCount, double max_distance, int32_t *pJoined);

#endif
