/*
 * narrow_places.h: cutting a polygon at the places where it is narrower than a width.
 *
 * At a neck a vertex V comes closer than the width w to an edge that is not next to it, across
 * the polygon's inside: the point F of that edge nearest to V lies strictly inside the angle at
 * V, the segment V F meets no other edge, and the way around the outline from V to either end
 * of the edge is at least four times the gap, so that the gap is narrow against the shape.
 * cut_at_narrowest_place cuts along the narrowest such gap; cut_at_narrow_places cuts again and
 * again until no piece has a neck. Pieces whose area is below a minimum area are dropped and
 * their area is added to a total the caller keeps.
 *
 * Polygons as in nestengine/foundation/angles.h (clockwise, positive area). Every array handed
 * out belongs to the caller: each piece's points and the arrays of pieces, counts and areas.
 * Owns nothing.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_NARROW_PLACES_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_NARROW_PLACES_H

#include <stdint.h>

/*
 * At most one cut. aPts: n points; unused: not read; area: the polygon's area (-1.0: computed);
 * range_start, range_end: the vertices and edges searched (both 0: all of them). w: the width;
 * min_area: pieces below it are dropped. Outputs: the pieces (0, 1 or 2 after a cut), their
 * counts, their areas (or null: not wanted; -1.0 for a piece of fewer than three vertices),
 * the number, the dropped area, the range values of every piece (always 0; null: not wanted),
 * and the flag: 1 when it cut, 0 when there is no neck narrower than w. *ppAngles (or null)
 * becomes null. Returns 0; 9 when aPts, ppPieces, pCounts, pnPieces, pDropped or pFlag is
 * missing; 99 when memory is short (nothing handed out).
 */
int32_t cut_at_narrowest_place(const double *aPts, const void *unused, int32_t n, double area,
                               int32_t range_start, int32_t range_end, double w, double min_area,
                               double ***ppPieces, double ***ppAngles, int32_t **pCounts,
                               double **pAreas, int32_t *pnPieces, double *pDropped,
                               int32_t **pRangeStarts, int32_t **pRangeEnds, int32_t *pFlag);

/*
 * Every cut. w -1.0 means 1.0; a polygon whose area is at most min_area is dropped whole. The
 * outputs as above; the pieces are those no neck is left in. Returns 0; 9 when aPts, ppPieces,
 * pCounts, pnPieces or pDropped is missing; 99 when memory is short (nothing handed out).
 */
int32_t cut_at_narrow_places(const double *aPts, const void *unused, int32_t n, double area,
                             int32_t range_start, int32_t range_end, double w, double min_area,
                             double ***ppPieces, double ***ppAngles, int32_t **pCounts,
                             double **pAreas, int32_t *pnPieces, double *pDropped);

#endif
