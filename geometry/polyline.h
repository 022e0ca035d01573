/*
 * polyline.h: intersections with polylines, polygons and rectangles, and point-in-polygon.
 *
 * Polylines and polygons are arrays of DPoints with a count. A closed polygon of n points has n
 * segments, the last from point n-1 back to point 0; an open polyline of n points has n - 1.
 * Routines that take a block take a relocatable block (Handle) of DPoints.
 *
 * Only intsctLineEqPolyline and intsctPolylines allocate (their growing result sets). Owns
 * nothing; single segments are in intersect.h.
 */
#ifndef VESTAMO_GEOMETRY_POLYLINE_H
#define VESTAMO_GEOMETRY_POLYLINE_H

#include "geometry/dpoint.h"

/* Results of ptInPolygonTol */
enum {
  kPolyOutside = 0,
  kPolyInside = 1,
  kPolyAtVertex = 2,   /* within the tolerance of a point of the polygon */
  kPolyOnBoundary = 3  /* within the tolerance of a side (squared distance below tol) */
};

/* The first two intersections of the line with the closed polygon, in segment order; a side
   lying on the line gives its two ends. 1 when there is at least one; the second pair is not
   defined when there is exactly one. */
int intsctLineEqPolygon(double a, double b, double c, long n, Handle pts, double *x1, double *y1,
                        double *x2, double *y2);
/* The same on the rectangle's corners (left, top), (right, top), (right, bottom), (left,
   bottom). */
int intsctLineEqRect(double a, double b, double c, Point topLeft, Point botRight, double *x1,
                     double *y1, double *x2, double *y2);
/* Every intersection in segment order, a vertex on the line once, written to out (grown to
   *count points); out, or nil after reporting the memory error when growing failed. */
Handle intsctLineEqPolyline(double a, double b, double c, long n, Handle pts, Boolean open,
                            Handle out, long *count);
/* The intersection with the first segment met, walking forward from the first segment or
   backward from the last; 1 or 0. */
int firstIntsctLineEqPolyline(double a, double b, double c, long n, Handle pts, Boolean open,
                              Boolean forward, double *x, double *y);
/* From P to the second point B (ray clear) or along the line direction (second.x, second.y)
   = (a, b) (ray set): the hit nearest to P along the way (nearest set) or the farthest, with
   the index of its segment. 1 when there is one. */
int intsctSegPolyline(DPoint p, DPoint second, Boolean ray, long n, Handle pts, Boolean open,
                      Boolean nearest, double *x, double *y, long *segIndex);
/* Every crossing of a segment of the first polyline with one of the second, first polyline in
   the outer loop: a new pointer block of *count points; nil with count 0 when there is none,
   and nil with gMemFailed set when the block cannot be made. */
DPoint *intsctPolylines(long n1, const DPoint *pts1, Boolean open1, long n2, const DPoint *pts2,
                        Boolean open2, long *count);
/* The first such crossing, with the segment indices i (first) and j (second); 1 or 0. */
int firstIntsctPolylines(long n1, const DPoint *pts1, Boolean open1, long n2, const DPoint *pts2,
                         Boolean open2, double *x, double *y, long *i, long *j);

/* kPoly... code of P against the closed polygon of n points. tol is compared with squared
   distances to the sides and with single coordinates at the vertices. */
int ptInPolygonTol(DPoint p, const DPoint *pts, long n, double tol);

#endif
