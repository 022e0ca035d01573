/*
 * convex_decomposition.h: cutting a simple outline into convex pieces, and the vertices of an
 * outline that a point sees.
 *
 * decompose_concave_to_convex cuts at reflex vertices (inner angle above pi) along diagonals to
 * vertices the reflex vertex sees, preferring a diagonal that removes the reflex angle at both
 * ends, until every piece is convex. Pieces keep the input's orientation and vertex order. An
 * index map per piece names, for every vertex, the input vertex it copies: v >= 0 is input
 * vertex v; -1 - v is input vertex v where the edge to the piece's next vertex is a cut (a
 * diagonal, not an input edge).
 *
 * polygon_visible_segments finds what a point on or inside a simple outline sees of it: the
 * vertices (a vertex is visible when the segment to it runs inside the outline, its boundary
 * included) and the visible stretches of the boundary. Both walk the boundary from the edge
 * that the leftward horizontal ray from the point meets first.
 *
 * Polygons as in nestengine/foundation/angles.h (clockwise with y up, closed implicitly). Every
 * array handed out belongs to the caller. Failures go to the error list (append_error_entry)
 * with the routine's call count; the error callback is not called.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_CONVEX_DECOMPOSITION_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_CONVEX_DECOMPOSITION_H

#include <stdint.h>

/* The convex pieces of the outline aPts (n vertices) with inner angles aAngles (null: computed).
   *paaPieces, *paCounts and *pnPieces receive the pieces, their counts and their number;
   paaAngles and paaIndexMaps (or null) the pieces' inner angles and index maps. Returns 0, or
   99 (no pieces handed out) when the visibility walk fails, when no cut can be found (error
   entry "Sicherheitsabbruch da target-Var -1") or when memory is short. */
int32_t decompose_concave_to_convex(const double *aPts, int32_t n, const double *aAngles,
                                    double ***paaPieces, int32_t *pnPieces, int32_t **paCounts,
                                    double ***paaAngles, int32_t ***paaIndexMaps);

/* What the point (px, py) sees of the outline aPts (n vertices). Every output may be null (not
   produced):
     paaChains, paChainLengths, pnChains   the visible boundary as runs of the outline (points,
                                           lengths, number); a run ends where the sight line
                                           leaves the boundary, at a computed point
     paFlags                               n ints: 1 for a visible vertex, else 0
     paVisiblePoints, paVisibleVertices    the visible vertices' coordinates and indices in
                                           boundary order, their number in *pnVisible
   Returns 0, or 99 when the leftward ray from the point meets no edge (error entry "(PROBLEM)
   Keine Startloesung gefunden.") or when memory is short; nothing is handed out then. */
int32_t polygon_visible_segments(const double *aPts, int32_t n, double px, double py,
                                 double ***paaChains, int32_t **paChainLengths, int32_t *pnChains,
                                 int32_t **paFlags, double **paVisiblePoints,
                                 int32_t **paVisibleVertices, int32_t *pnVisible);

#endif
