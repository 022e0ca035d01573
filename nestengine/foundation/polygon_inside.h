/*
 * polygon_inside.h: the inside of one polygon: point in polygon, inner angles, an inner point.
 *
 * point_in_polygon counts a winding number with a half-open rule in x, so a point level with a
 * vertex counts the two edges meeting there once. It returns 1 inside a positively oriented
 * outline (clockwise with x right and y up, see angles.h), -1 inside a negatively oriented one
 * and 0 outside; callers that only ask "inside?" test for nonzero. With a precision exponent k
 * other than NEST_NO_BOUNDARY, a point within 10^-k of an edge is on the boundary (result 1,
 * flag 0). point_in_polygon_distance gives the same answer and the distance to the nearest
 * edge besides.
 *
 * inner_angles measures the angle at every vertex, and from their sum tells the orientation
 * (result 0 positive, 1 negative with the angles turned into inner ones) or that the outline
 * crosses itself (result 2). Failures go to the error list with this routine's call count.
 *
 * PolygonSlabs sorts one outline's edges into vertical slabs for many point_in_polygon_distance
 * queries against it (the relocation of the overlap removal asks thousands per hodograph).
 *
 * Owns nothing but call counters and a slab index's two arrays (polygon_slabs_free releases
 * them); compute_inner_angles hands its array to the caller.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_POLYGON_INSIDE_H
#define VESTAMO_NESTENGINE_FOUNDATION_POLYGON_INSIDE_H

#include <stdint.h>

/* The precision exponent of point_in_polygon that turns its boundary tolerance off. */
#define NEST_NO_BOUNDARY 2147483647

/* Winding test of (px, py). pFlag (or null): 0 when the point was found on the boundary, else 1.
   Returns 1 or -1 inside (by orientation), 0 outside. */
int32_t point_in_polygon(double px, double py, const double *aPts, int32_t n, int32_t k,
                         int32_t *pFlag);

/* point_in_polygon with a tolerance (k other than NEST_NO_BOUNDARY) and the distance from
   (px, py) to the nearest edge, as point_polygon_distance gives it, in one pass over the edges:
   where a caller needs both for many points, an edge whose box lies farther than the nearest
   edge found so far costs a few comparisons instead of a square root and a division. Returns
   and flags as point_in_polygon; *pDist gets the distance (1e99 without edges). */
int32_t point_in_polygon_distance(double px, double py, const double *aPts, int32_t n, int32_t k,
                                  int32_t *pFlag, double *pDist);

/* The edges of one outline sorted into vertical slabs, for many point_in_polygon_distance
   queries against the same outline: a query tests the edges of the slab its point lies in for
   the winding number (only edges whose x range holds the point count) and goes out slab by slab
   for the nearest edge until the next slab lies farther than the nearest edge found, so that it
   reads a few slabs' edges instead of every edge. The outline's points are not copied: they
   must stay in place while the index is used. */
typedef struct PolygonSlabs {
  const double *pts;
  int32_t n;        /* edges (the outline's vertices) */
  int32_t slabs;    /* 0: no index, every query reads all edges */
  double x0, width; /* the first slab's left side and the slabs' width */
  int32_t *start;   /* slabs + 1 offsets into seg (in edges) */
  double *seg;      /* per slab the edges whose x range meets it, rising, each as its two ends
                       (ax, ay, bx, by): a query reads them one after another */
} PolygonSlabs;

/* Builds the index of the n-vertex outline aPts into *pSlabs. 0, or 99 when memory is short
   (*pSlabs then has no index and its queries still answer, reading every edge). */
int32_t polygon_slabs_build(PolygonSlabs *pSlabs, const double *aPts, int32_t n);
void polygon_slabs_free(PolygonSlabs *pSlabs);

/* point_in_polygon_distance against the indexed outline: the same result, flag and distance,
   bit for bit, for a distance below `within`; at or beyond it (INFINITY: never) *pDist gets
   NEST_INFINITY, and the search ends as soon as no nearer edge can be left (a caller that only
   needs the distances below a bound reads fewer edges). */
int32_t point_in_slabs_distance(const PolygonSlabs *pSlabs, double px, double py, int32_t k,
                                double within, int32_t *pFlag, double *pDist);

/* point_in_slabs_distance for a caller that needs the distance only inside: the home slab is
   read once for the winding number and the nearest edges together, and where the winding number
   says outside the query ends there and returns 0 (*pFlag and *pDist untouched); elsewhere the
   same result, flag and distance as point_in_slabs_distance. */
int32_t point_in_slabs_inside_distance(const PolygonSlabs *pSlabs, double px, double py,
                                       int32_t k, double within, int32_t *pFlag, double *pDist);

/* The winding test alone against the indexed outline (the edges of the point's slab): 1 or -1
   inside by orientation, 0 outside. It has no boundary tolerance, so it agrees with
   point_in_polygon_distance wherever that routine's flag is 1; where it says 0, that routine
   answers 0 or finds the point on the boundary. */
int32_t point_in_slabs_winding(const PolygonSlabs *pSlabs, double px, double py);

/* Angles at every vertex into aAngles (n entries, the angle of vertex i at index i). pFlag (or
   null): 1 when the outline was negatively oriented and the angles were converted. Returns 0
   positive, 1 negative, 2 self-intersecting (angles as measured, error entry "Selbstueb. %2dE."),
   9 below three vertices (error entry "Poly < 3 Ecken"). */
int32_t inner_angles(const double *aPts, int32_t n, double *aAngles, int32_t *pFlag);

/* inner_angles into a new array of n doubles that *ppAngles receives (the caller frees it).
   Returns 99 with *ppAngles null when memory is short. */
int32_t compute_inner_angles(const double *aPts, int32_t n, double **ppAngles, int32_t *pFlag);

/* A point inside the outline, on a horizontal scan line a little below mid height: the middle of
   the widest stretch between crossings whose middle tests inside. Returns 0 found, 1 not found
   (error entry "(FEHLER): Keinen inneren Punkt gefunden.", the point then holds the scan height
   and no usable x), 99 when memory is short. */
int32_t bestimme_inneren_punkt(const double *aPts, int32_t n, double *pResult);

#endif
