/*
 * polygon_difference.h: p1 minus p2 for a p2 inside p1 that touches p1's outline at known
 * contact points, by walking both outlines from contact point to contact point.
 *
 * Between two consecutive contact points the two outlines enclose one piece of p1 - p2, so the
 * difference needs no general clipping: each piece is a stretch of p1 followed by the matching
 * stretch of p2 walked backwards. p1 and p2 must run in the same sense. With a single contact
 * point the one piece is the whole of p1 and the whole of p2, joined at the contact point.
 *
 * Owns nothing; the pieces handed out belong to the caller. The general set operations are
 * nestengine/foundation/polygon_set_operations.h.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_POLYGON_DIFFERENCE_H
#define VESTAMO_NESTENGINE_FOUNDATION_POLYGON_DIFFERENCE_H

#include <stdint.h>

/* Makes every contact point a vertex of the polygon: a vertex near the point moves onto it, or
   the point is inserted into the edge it lies on. The tolerances 10^-k, 10^-(k-1), ...,
   10^-(k-5) are tried in turn, finest first; a point that none places is left out. Hands out a
   new array (room for n + m points) and its count; on a failed allocation null and 0. */
void insert_touch_points(const double *aPoints, int32_t n, const double *aContacts, int32_t m,
                         double **paOut, int32_t *pnOut, int32_t k);

/* The pieces of p1 - p2, one per contact point (m of them). The contact array is reordered in
   place (into p1's outline order). An area below 0 is not given; with both areas given the
   largest piece takes the rest of area1 - area2, else every piece gets its own area. paAngles
   and paAreas may be null. Returns 0; 1 when a contact point is missing from an outline (error
   entry written); 99 when memory is short. On failure every output is null and *pnOut 0. */
int32_t polygon_difference(const double *aPoints1, const double *aUnused1, int32_t n1,
                           double area1, const double *aPoints2, const double *aUnused2,
                           int32_t n2, double area2, double *aContacts, int32_t m,
                           double ***paPieces, double ***paAngles, int32_t **paCounts,
                           double **paAreas, int32_t *pnOut);

#endif
