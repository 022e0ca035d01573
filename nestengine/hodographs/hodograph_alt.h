/*
 * hodograph_alt.h: the hodograph of two polygons by convex pieces, and the inner fit of one
 * polygon inside another.
 *
 * The hodograph H(A, B, r) = { a - b + r : a in A, b in B } tells where B's reference point r
 * (in B's own coordinates) may not go while A stays fixed: B placed with r at p overlaps A
 * exactly when p lies inside H. two_polygons_hodograph_alt cuts both polygons into convex
 * pieces (convex_decomposition.h), merges the edges of every pair of pieces into a pair
 * hodograph (convex_pair_hodograph) and unites the pair hodographs with vullc.
 *
 * The inner fit replaces A by a frame: A's box enlarged on every side, with A cut out along a
 * slit. The united pair hodographs of the frame and B then enclose the reference positions that
 * keep B inside A, and those enclosed regions are the result.
 *
 * The result is a hodograph set (hodograph.h): polygon 0 the outer boundary, the others holes of
 * free positions; in the inner fit every polygon is a region of free positions, the largest
 * first. Polygons as in nestengine/foundation/angles.h (clockwise with y up). Every array handed
 * out belongs to the caller. Internal errors go to the error list only.
 *
 * Owns nothing but its call counter; the convolution method is hodograph.h.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_HODOGRAPH_ALT_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_HODOGRAPH_ALT_H

#include <stdint.h>

/* A convex decomposition kept by its caller, so that a polygon is not cut again for every
   hodograph. The pieces were made from the polygon moved by (dx, dy) (shift_to_origin). */
typedef struct ConvexPiecesRec {
  double **pieces;  /* count point arrays, clockwise convex pieces */
  int32_t count;    /* pieces */
  int32_t *counts;  /* vertex count of each piece */
  double dx;        /* x offset by which the pieces were shifted */
  double dy;        /* y offset */
} ConvexPiecesRec;

/* The mode of two_polygons_hodograph_alt that asks for the inner fit. */
#define HODOGRAPH_MODE_INNER_FIT 0

/* The hodograph (mode other than 0) or the inner fit (mode 0) of A and B.
     convex     nonzero: the polygon is convex and is used as one piece
     placed     nonzero: the polygon is used where it lies (not shifted to the origin)
     angles     inner angle per vertex, or null (computed where needed)
     pieces     the caller's convex decomposition, or null
     area       not above 0 (-1.0) asks for it to be computed (read only in the inner fit)
   r is B's reference point or null for (0, 0). The outputs receive the hodograph set; angles
   and areas may be null (not produced). Returns 0 (in the inner fit possibly with *pnPolys 0:
   no position keeps B inside A), or 99 with every output null and *pnPolys 0. */
int32_t two_polygons_hodograph_alt(const double *aA, int32_t nA, int32_t convexA, int32_t placedA,
                                   const double *aAnglesA, const ConvexPiecesRec *pPiecesA,
                                   double areaA, const double *aB, int32_t nB, int32_t convexB,
                                   int32_t placedB, const double *aAnglesB,
                                   const ConvexPiecesRec *pPiecesB, double areaB,
                                   const double *pRef, double ***paaPolys, int32_t **paCounts,
                                   double ***paaAngles, double **paAreas, int32_t *pnPolys,
                                   int32_t mode);

/* A (+) (-B) of two convex polygons of the same orientation, as one polygon in *ppOut (a new
   array of *pnOut points). The three unused slots are not read. Returns 0, or 1 when the edge
   merge does not close within nA + nB + 4 vertices (or memory is short); *ppOut is then null
   and *pnOut 0. */
int32_t convex_pair_hodograph(const double *aA, int32_t nA, const void *pUnusedA,
                              const double *aB, int32_t nB, const void *pUnusedB, double **ppOut,
                              int32_t *pnOut, const void *pUnused);

/* Moves the n points in place so that their smallest x and smallest y become 0; *pDx, *pDy (or
   null) receive the shift, -(smallest x) and -(smallest y). Returns 0. */
int32_t shift_to_origin(double *aPts, int32_t n, double *pDx, double *pDy);

#endif
