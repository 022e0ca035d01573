/*
 * outer_contour.h: the outer boundary of a set of directed segments.
 *
 * The convolution of two polygons is a set of directed segments whose outer boundary is their
 * hodograph. ermittle_aussenumriss_aus_kanten walks that boundary: from the leftmost segment
 * start (the lowest of them when several share the smallest x) it follows segments in their
 * own direction and, wherever other segments cross or continue the current one, turns onto the
 * one that keeps it outermost. The result is one clockwise polygon (the engine's positive
 * orientation, y up) without repeated or collinear vertices.
 *
 * A segment is four doubles x1, y1, x2, y2 (hg_segments.h); a direction is two doubles.
 *
 * Owns nothing but call counters; the contour's point array goes to the caller (free).
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_OUTER_CONTOUR_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_OUTER_CONTOUR_H

#include <stdint.h>

/* The walk */

/* 0 with a new array of *pCount points in *ppPts, or 99 on failure ("Interner Fehler" in the
   error list; the outputs are then untouched). aSegs holds n segments and is not changed. */
int32_t ermittle_aussenumriss_aus_kanten(const double *aSegs, int32_t n, double **ppPts,
                                         int32_t *pCount);

/* Orientation tests of the walk */

/* How direction v lies against direction u. */
enum HgDirectionOrientation {
  HG_TURNS_LEFT = 1,      /* u.x v.y - u.y v.x > 0 */
  HG_TURNS_RIGHT = 2,     /* < 0 */
  HG_SAME_DIRECTION = 3,  /* parallel with u . v > 0 */
  HG_OPPOSITE = 4         /* parallel otherwise: opposite, or a zero vector */
};
int32_t direction_orientation(const double *pU, const double *pV);

/* Whether P lies left of the wedge formed where segment i runs into segment j (aDirs holds
   each segment's direction): left of both when j turns left of (or runs on with) i, left of
   either when j turns right. 1 or 0. */
int32_t point_left_of_wedge(const double *pP, const double *aSegs, const double *aDirs,
                            int32_t i, int32_t j);

/* Whether the walk may turn from its current segment c onto segment j at a meeting point of
   the given kind, found at parameter s along the current piece of c and t along j. prev is the
   segment the walk came from (-1 at the start, when no segment ends at the start point);
   best_s is the parameter of the best meeting point so far (1.0 when none lies before the end
   of the piece). 1 or 0. */
int32_t is_outward_candidate(const double *aSegs, const double *aDirs, int32_t kind, int32_t c,
                             int32_t j, int32_t prev, double s, double best_s, double t);

#endif
