/*
 * half_plane_clip.h: a convex polygon cut by the half-plane to the right of a directed line.
 *
 * With the engine's clockwise polygons (y up) the right side of a directed edge is the
 * polygon's inner side, so clipping a region by the right half-planes of all edges of a polygon
 * leaves the polygon's kernel (star_pieces.h).
 *
 * Owns nothing but its call counter; the result array goes to the caller (free).
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_HALF_PLANE_CLIP_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_HALF_PLANE_CLIP_H

#include <stdint.h>

/* Side of a point against the directed line through a segment (four doubles). */
enum HgLineSide {
  HG_SIDE_LEFT = 1,   /* cross product of the direction with P - start above 0 */
  HG_SIDE_RIGHT = 2,  /* below 0 */
  HG_SIDE_ON = 3      /* exactly 0 */
};
int32_t point_line_side(const double *pP, const double *pSeg);

/* The part of the convex polygon (n points, not changed) right of the line from a to b.
   Every side test is made against that exact line; L, the length by which callers ask the
   line to be extended past the polygon, is not needed for that and is not read. The result in *ppOut (null on entry) and *pOutCount is the
   clipped polygon (clockwise like the input), the whole polygon, a single touching vertex, the
   two end points of an edge that the line runs along with the polygon on its left, or nothing
   (null and 0: no failure). Returns 0, or 99 when a equals b or a coordinate is not finite (nothing recorded), when memory
   is short, or when the crossings found are inconsistent ("Interner Fehler1"). */
int32_t convex_polygon_schnitt_mit_halbebene(const double *aPts, int32_t n, double ax, double ay,
                                             double bx, double by, double L, double **ppOut,
                                             int32_t *pOutCount);

#endif
