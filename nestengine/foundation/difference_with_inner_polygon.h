/*
 * difference_with_inner_polygon.h: A minus a polygon B that lies inside A.
 *
 * Where B touches A's outline in fewer than two points, the difference is A with the hole B,
 * bridged into one outline (join_polygons_by_bridge.h); where it touches in two or more, the
 * contact points split A - B into separate pieces (nestengine/foundation/polygon_difference.h).
 *
 * Owns nothing; the outlines handed out belong to the caller.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_DIFFERENCE_WITH_INNER_POLYGON_H
#define VESTAMO_NESTENGINE_FOUNDATION_DIFFERENCE_WITH_INNER_POLYGON_H

#include <stdint.h>

/* The outputs are a PolygonSetResult without angle arrays (polygon_set_operations.h); all must
   be given. A and B are turned in place during a bridge join and turned back. Pieces with
   fewer than three vertices or an area below 10.0 are dropped. Returns 0 (number 0 when
   nothing of A is left), 1 when the bridge cannot be built or the contact-point difference
   fails (nothing handed out), 99 when memory is short. */
int32_t difference_with_inner_polygon(double *aPointsA, int32_t nCountA, double areaA,
                                      double *aPointsB, int32_t nCountB, double areaB,
                                      double ***paPolygons, int32_t **paCounts, double **paAreas,
                                      int32_t *pnNumber);

#endif
