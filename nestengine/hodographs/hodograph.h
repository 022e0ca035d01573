/*
 * hodograph.h: the hodograph (no-fit polygon) of two polygons.
 *
 * A is fixed, B moves by translation; r is B's reference point in B's own coordinates (the
 * origin when none is given). The hodograph H(A, B, r) = { a - b + r : a in A, b in B }: with
 * B moved so that r lies at p, the interiors of A and B overlap exactly when p lies inside H,
 * touch when p lies on its boundary and are apart when p lies outside.
 *
 * A hodograph set is {npolys; polys; counts; optional angles; optional areas}: polygon 0 is the
 * outer boundary, polygons 1 .. npolys - 1 are holes, regions of free positions that the outer
 * boundary encloses. All polygons run clockwise (y up, the engine's positive orientation).
 * Every array is a block of its own that belongs to the caller: each point array, each angle
 * array and the four arrays themselves.
 *
 * The convolution method (two_polygons_hodograph_neu) cuts both polygons into star-shaped
 * pieces (star_pieces.h), takes the outer contour (outer_contour.h) of the edge convolution of
 * every pair of pieces and unites the pair hodographs. two_polygons_hodograph tries it first,
 * then the computation by convex pieces (hodograph_alt.h), then both again on vertex-reduced
 * copies, and as a last resort hands back the hodograph of the two bounding boxes, which can
 * only enlarge the forbidden area. An inner fit (method 0) has no such fallback: when its exact
 * attempts fail it hands back no free region.
 *
 * Not reentrant (the polygon set operations keep engine-wide state). Internal errors go to the
 * error list only.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_HODOGRAPH_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_HODOGRAPH_H

#include <stdint.h>

#include "nestengine/foundation/star_decomposition.h"
#include "nestengine/hodographs/hodograph_alt.h"

/* Method switch */

/* 1 at load: two_polygons_hodograph may use the convolution method in its first attempt. The
   coarse stencil hodograph sets it to 2 while it runs. */
extern int32_t hodo_method_switch;

/* Records of the convolution */

/* One edge, from vertex i to vertex i + 1 (cyclically). */
typedef struct HodoEdge {
  double x1, y1;  /* start point */
  double x2, y2;  /* end point */
  double dx, dy;  /* direction, end - start */
  double angle;   /* direction angle from +x, (-pi, pi] */
} HodoEdge;

/* One vertex with the directions of the edges that meet there. */
typedef struct HodoVertex {
  double x, y;
  double angle_in;   /* angle of the edge arriving (edge i - 1) */
  double angle_out;  /* angle of the edge leaving (edge i) */
  int32_t turn;      /* +1: the boundary turns clockwise here; -1 otherwise */
} HodoVertex;

/* A pair hodograph in the union, by its lower-left corner. */
typedef struct HodoPieceCorner {
  int32_t index;  /* the pair hodograph, or -1 once merged */
  double x;       /* smallest x of the pair hodograph */
  double y;       /* smallest y */
} HodoPieceCorner;

/* The hodograph */

/* The hodograph (method 1: the convolution method may be used; another nonzero method: only
   the computation by convex pieces) or the inner fit (method 0) of A and B. Per polygon:
   points, count, convex flag, placed flag, inner angles or null, convex decomposition or null,
   star decomposition or null, area (not above 0: computed). r or null; the outputs of the
   hodograph set (angles and areas may be null: not wanted). Always succeeds for a hodograph:
   returns 0, or 99 only when the inner angles of the bounding-box fallback fail. An inner fit
   whose attempts fail returns 0 with *pnPolys 0. */
int32_t two_polygons_hodograph(const double *aA, int32_t nA, int32_t convexA, int32_t placedA,
                               const double *aAnglesA, const ConvexPiecesRec *pPiecesA,
                               const StarDecomposition *pStarsA, double areaA, const double *aB,
                               int32_t nB, int32_t convexB, int32_t placedB,
                               const double *aAnglesB, const ConvexPiecesRec *pPiecesB,
                               const StarDecomposition *pStarsB, double areaB,
                               const double *pRef, double ***paaPolys, int32_t **paCounts,
                               double ***paaAngles, double **paAreas, int32_t *pnPolys,
                               int32_t method);

/* The convolution method. The decompositions (or null: built here) are read only. Returns 0,
   or 99 with every output null and *pnPolys 0 ("Interner Fehler" in the error list). */
int32_t two_polygons_hodograph_neu(const double *aA, int32_t nA, const StarDecomposition *pStarsA,
                                   const double *aB, int32_t nB, const StarDecomposition *pStarsB,
                                   const double *pRef, double ***paaPolys, int32_t **paCounts,
                                   double ***paaAngles, double **paAreas, int32_t *pnPolys);

/* The hodograph of two star-shaped polygons as one clockwise polygon: *ppOut, *pnOut, and
   optionally its inner angles (*ppAngles, n doubles) and area. Returns 0, or 99 (outputs null). */
int32_t star_pair_hodograph(const double *aA, int32_t nA, const double *aB, int32_t nB,
                            const double *pRef, double **ppOut, int32_t *pnOut, double **ppAngles,
                            double *pArea);

/* Steps of the convolution */

/* The directed segments of the convolution of A and M (both of the same orientation): a new
   array of *pnSegs segments (x1, y1, x2, y2). Returns 0, or 99 when memory is short (then
   *ppSegs is null and *pnSegs 0). */
int32_t convolution_segments(const double *aA, int32_t nA, const double *aM, int32_t nM,
                             double **ppSegs, int32_t *pnSegs);

/* Appends the edges whose angle lies in the vertex's range of directions, translated by the
   vertex (reversed at a vertex that turns counterclockwise), to the segment array *paSegs of
   *pnSegs segments and room for *pCapacity, which grows by nEdges when full. Returns 0, or 99
   when memory is short (the array is then as it was). */
int32_t emit_edges_in_angle_range(const HodoVertex *pVertex, const HodoEdge *aEdges,
                                  int32_t nEdges, double **paSegs, int32_t *pnSegs,
                                  int32_t *pCapacity);

/* The index of the first of the n edges (sorted by angle) whose angle is not below the given
   angle, or n. */
int32_t first_edge_at_angle(const HodoEdge *aEdges, int32_t n, double angle);

/* qsort comparators: HodoEdge by ascending angle; HodoPieceCorner by ascending x, then y. */
int compare_edge_angle(const void *pA, const void *pB);
int compare_piece_corner(const void *pA, const void *pB);

#endif
