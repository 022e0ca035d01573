/*
 * star_pieces.h: cutting a polygon into star-shaped pieces.
 *
 * The hodograph of two star-shaped polygons comes straight from the convolution of their
 * edges; general polygons are cut into star-shaped pieces first and the pair hodographs of the
 * pieces are united. A polygon whose kernel (the region from which the whole polygon is
 * visible) is not empty is one piece. Otherwise a piece is cut off along a diagonal from a
 * reflex vertex, choosing the cut that resolves the most reflex vertices, and the rest is
 * treated the same way.
 *
 * Polygons are clockwise (the engine's positive orientation, y up), as n points of two doubles.
 *
 * Owns nothing but call counters; every array handed out goes to the caller (free). The
 * stencils' decompositions (star_decomposition.h) are held by the stencil table
 * (stencil_table.h), which releases them through free_star_pieces.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_STAR_PIECES_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_STAR_PIECES_H

#include <stdint.h>

#include "nestengine/foundation/star_decomposition.h"

/* The decomposition */

/* The pieces of the polygon: new arrays *paaPieces (count point arrays) and *paCounts. Returns
   0, or 99 (all three outputs null or 0) when the inner angles of a polygon on the way cannot
   be computed (too few vertices, wrong orientation, self-intersection, short memory) or no
   reflex vertex offers a diagonal that cuts off a star-shaped piece. */
int32_t decompose_into_star_pieces(const double *aPts, int32_t n, double ***paaPieces,
                                   int32_t **paCounts, int32_t *pCount);

/* The stencils */

/* Fills star_decomposition and star_shaped of stencils 1 .. stencil_count from their KBF
   outlines. A member of an equal group other than its first (lowest-numbered) one shares the
   first member's record: the same record, owned by the first member, or none when it has none.
   A stencil whose outline cannot be decomposed gets none and the loop goes on. Records left
   from an earlier call are released first. Returns 0, or 99 when at least one stencil failed. */
int32_t build_stencil_star_decompositions(void);

/* The steps */

/* The kernel: the enlarged bounding box clipped by the right half-plane of every edge in turn.
   aExtremes (or null) gives the polygon's extreme vertices (polygon_measure.h). *ppKernel is
   null when the kernel is empty; *pFailingEdge names the edge whose half-plane emptied it or
   whose clip failed, -1 when the kernel is not empty. Returns the clip's result: 0, or 99. */
int32_t polygon_kernel(const double *aPts, int32_t n, const int32_t *aExtremes,
                       double **ppKernel, int32_t *pKernelCount, int32_t *pFailingEdge);

/* 1 when the diagonal from vertex a to vertex b runs inside the polygon (neither neighbours
   nor crossing an edge, and both chains it closes off running clockwise), else 0. */
int32_t diagonal_inside(const double *aPts, int32_t n, int32_t a, int32_t b);

/* For a <= b: *ppPiece the vertices a .. b (b - a + 1 points) and *ppRest the vertices b, b + 1,
   ... wrapping, up to a (n - (b - a + 1) + 2 points), both new. Returns 0, or 99 when memory is
   short (both outputs then null). */
int32_t split_at_diagonal(const double *aPts, int32_t n, int32_t a, int32_t b, double **ppPiece,
                          int32_t *pPieceCount, double **ppRest, int32_t *pRestCount);

#endif
