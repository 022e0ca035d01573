/*
 * segment_clip.h: a segment (or the whole line through it) cut at a polygon's outline, and the
 * gap between two segments along a direction.
 *
 * clip_segment_by_polygon collects where the outline meets the line, sorts the crossings from
 * Q1 towards Q2 and hands out the pieces between them, alternately inside and outside. A vertex
 * where the outline only touches the line counts twice, so the alternation stays right beyond
 * it; a vertex where the outline crosses the line counts once. Vertex 0 is handled like every
 * other vertex. In segment mode, when Q1 lies on the outline, the piece that starts there
 * takes the side of a point inside it (for a piece of no length, the opposite of the next
 * piece's side), since Q1 itself always tests inside.
 *
 * A piece is four doubles (start point, end point).
 *
 * Conventions as in angles.h. Owns nothing but call counters; the piece arrays go to the caller.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_SEGMENT_CLIP_H
#define VESTAMO_NESTENGINE_FOUNDATION_SEGMENT_CLIP_H

#include <stdint.h>

/* Modes of clip_segment_by_polygon. */
enum ClipMode { CLIP_LINE = 1, CLIP_SEGMENT = 2 };

/* aSeg: Q1, Q2 (four doubles). Each requested output (pointer and count, both or neither) gets
   a new array of its pieces, or null when it has none; the caller frees it. Returns 0, or 99
   when memory is short (then every output is null with count 0). In CLIP_LINE mode this is
   clip_line_to_polygon and line_polygon_intersections: the whole line cut by the ring. */
int32_t clip_segment_by_polygon(const double *aPts, int32_t n, const double *aSeg, int32_t mode,
                                double **ppInside, int32_t *pInsideCount, double **ppOutside,
                                int32_t *pOutsideCount);

/* How far segment A can move along the direction angle before it meets segment B (mode 0 the
   smallest gap over the end-to-segment pairs, mode 2 the largest), and where. Gap and point
   keep their start values (1e99 in mode 0, -1e99 otherwise) when no end of one segment lies
   level with the other. Returns 0. */
int32_t segment_gap_along_direction(const double *aSegA, const double *aSegB, double angle,
                                    int32_t mode, double *pGap, double *pPoint);

#endif
