/*
 * hg_segments.h: how two directed segments meet, as the hodograph geometry sees it.
 *
 * The contour walk, the half-plane clip and the diagonal test of the star-shaped decomposition
 * need the meeting point together with its parameters along both segments, with parameters near
 * a segment end snapped onto that end. The polygon library's segment_intersection
 * (nestengine/foundation/segments.h) answers a different question (position codes, tolerance
 * exponents), so this one carries the hg_ prefix.
 *
 * A segment is four doubles x1, y1, x2, y2, from (x1, y1) to (x2, y2).
 *
 * Owns nothing but its call counter.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_HG_SEGMENTS_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_HG_SEGMENTS_H

#include <stdint.h>

/* How two segments meet (the kind written by hg_segment_intersection). */
enum HgMeetKind {
  HG_MEET_NONE = 0,      /* no meeting point */
  HG_MEET_TOUCH = 1,     /* the meeting point is an end point of at least one segment */
  HG_MEET_CROSS = 2,     /* a crossing inside both segments */
  HG_MEET_PARALLEL = 3   /* parallel (sine of the angle below 1e-10), also for a zero-length
                            segment; point and parameters are not written */
};

/* 1 when the segments meet, else 0. Parallel segments meet when an end of one lies within
   1e-10 of the other. For other pairs the point (two doubles) and the parameters s along S and
   t along T are always written; a parameter within 1e-10 (measured along its segment) of 0 or 1
   is snapped to it. Outputs may not be null. */
int32_t hg_segment_intersection(const double *pS, const double *pT, double *pPoint,
                                int32_t *pKind, double *pParamS, double *pParamT);

#endif
