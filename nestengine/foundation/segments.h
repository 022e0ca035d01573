/*
 * segments.h: how two segments meet, and how far a point is from a segment or an outline.
 *
 * segment_intersection is the edge test under every overlap, self-intersection, clipping and
 * inner-point routine of the engine; its result and detail codes are read by all of them:
 *
 *   result 3  parallel: the sine of the angle between the segments is below 10^-k_par; S and
 *             detail are not written
 *   result 2  a proper crossing inside both segments
 *   result 1  the crossing lies at an end of at least one segment (within 10^-k_len along it);
 *             detail tells which end and where it lies on the other segment:
 *                        B inside  B at Q1  B at Q2  B outside
 *               A at P1     1         5        7        9
 *               A at P2     2         6        8       10
 *               A inside    -         3        4        -
 *               A outside   -        11       12        -
 *             (9 to 12: the end lies on the other segment's line but beyond that segment, so
 *             callers that want a real contact accept only 1 to 8)
 *   result 0  no intersection
 * S, the crossing of the two lines, is written for every non-parallel pair, also for result 0.
 *
 * Conventions as in angles.h. Owns nothing but call counters.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_SEGMENTS_H
#define VESTAMO_NESTENGINE_FOUNDATION_SEGMENTS_H

#include <stdint.h>

/* segment_intersection is the engine's line_intersection. */
int32_t segment_intersection(double p1x, double p1y, double p2x, double p2y,   /* segment A */
                             double q1x, double q1y, double q2x, double q2y,   /* segment B */
                             double *pS,            /* out: crossing of the lines (two doubles) */
                             int32_t *pResult,      /* out: 0 to 3 as above */
                             int32_t *pDetail,      /* out or null: 0, or 1 to 12 as above */
                             int32_t k_len,         /* length tolerance exponent */
                             int32_t k_par);        /* parallelism (sine) tolerance exponent */

/* Squared distance from P to F, the foot of the perpendicular on the line AB (A != B).
   pOutside (or null): 1 when F lies more than 1e-6 beyond A or B along the dominant axis.
   This is point_line_distance_sq. */
double point_line_foot(double px, double py, double ax, double ay, double bx, double by,
                       int32_t *pOutside, double *pFoot);

/* Squared distance from P to the segment AB; code 0 the foot, 1 A, 2 B (B on a tie);
   point_segment_distance_sq. */
double point_segment_distance2(double px, double py, double ax, double ay, double bx, double by,
                               int32_t *pCode, double *pNearest);

/* Distance from P to the polygon's edges (closing edge absent when open != 0): the first edge
   reaching the minimum wins; code 1 when the nearest point is that edge's start vertex, 2 its
   end vertex, 0 inside the edge. Every output may be null; the distance is 1e99 without edges.
   Returns 0. This is nearest_point_on_polygon. */
int32_t point_polygon_distance(double px, double py, const double *aPts, int32_t n, int32_t open,
                               double *pDist, int32_t *pEdge, double *pNearest, int32_t *pCode);

/* Q against the segment P1P2, with the tolerance 10^-k measured horizontally for a vertical
   segment and vertically otherwise: code 0 off the line, 1 on the segment, 2 on the line beyond
   its ends. Returns 0. */
int32_t point_on_segment(const double *pP1, const double *pP2, const double *pQ, int32_t *pCode,
                         int32_t k);

#endif
