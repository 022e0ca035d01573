/*
 * polygon_transform.h: moving, turning, mirroring and reordering engine polygons, in place.
 *
 * A placement of an outline is a reference point R, a flip value and a rotation angle:
 *   flip 0 none, 1 mirror about the horizontal line through R (y -> 2 cy - y), 2 mirror about
 *   the vertical line through R (x -> 2 cx - x), 3 both (a half turn about R).
 * The placed outline is the base outline mirrored by the flip about R, then turned
 * counterclockwise by the angle about R, then moved so that R lands on the target point.
 *
 * Mirroring reverses the orientation, so the mirroring routines also reverse the vertex order
 * (keeping vertex 0 first, except mirror_polygon_about_line): a positively oriented outline
 * stays positive. Per-vertex companion arrays (may be null) follow their vertices; a per-edge
 * array is negated, since its edges now run the other way.
 *
 * Conventions as in angles.h. Owns nothing but call counters; mirror_polygon_about_line hands
 * its new arrays to the caller.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_POLYGON_TRANSFORM_H
#define VESTAMO_NESTENGINE_FOUNDATION_POLYGON_TRANSFORM_H

#include <stdint.h>

/* Translation and rotation; all return 0 */
int32_t translate_polygon(double *aPts, int32_t n, double dx, double dy);
int32_t translate_polygon_polar(double *aPts, int32_t n, double distance, double angle);
int32_t rotate_polygon_about(double *aPts, int32_t n, double cx, double cy, double angle,
                             int32_t mode);  /* mode 0 clockwise, 1 counterclockwise */
/* The smallest x of the n points as rotate_polygon_about would turn them (1e99 for none);
   the points stay. */
double turned_polygon_min_x(const double *aPts, int32_t n, double cx, double cy, double angle,
                            int32_t mode);

/* Order and mirroring; all return 0 */
int32_t reverse_polygon_order(double *aPts, double *aVertexVals, double *aEdgeVals, int32_t n);
int32_t flip_polygon(double *aPts, double *aVertexVals, int32_t n, double cx, double cy,
                     int32_t mode);  /* the flip values above; 0 and others: nothing */

/* From one placement to another; all return 0 */
int32_t move_polygon(double *aPts, int32_t n, double rx, double ry, double angle_from, double tx,
                     double ty, double angle_to);  /* no flip */
/* The engine's move_polygon_to_pose. */
int32_t place_polygon(double *aPts, double *aVertexVals, int32_t n, double rx, double ry,
                      int32_t flip_from, double angle_from, double tx, double ty, int32_t flip_to,
                      double angle_to);

/* Mirror image at the line L1L2, in fully reversed order (vertex 0 moves to the end), which
   keeps the orientation. With ppOutPts null the polygon is mirrored in place; otherwise new
   arrays of n points (and n per-vertex values when aVertexVals is given) are returned through
   ppOutPts and ppOutVals and the count through pOutN. Returns 0, or 99 when an allocation
   fails (then nothing is allocated, *ppOutPts is null and *pOutN 0). */
int32_t mirror_polygon_about_line(double *aPts, double *aVertexVals, int32_t n, double **ppOutPts,
                                  double **ppOutVals, int32_t *pOutN, const double *pL1,
                                  const double *pL2);

/* Removes every point that coincides (x and y each within 10^-k) with a later point. The earlier
   one is removed, unless flags are given and only the later one is flagged 1: then the flagged
   point goes and the unflagged one survives at the later position. The flags and the n_extra
   further int arrays of aaExtra follow the points. *pN is lowered. */
void merge_coincident_points(double *aPts, int32_t *pN, int32_t *aFlags, int32_t k,
                             int32_t **aaExtra, int32_t n_extra);

#endif
