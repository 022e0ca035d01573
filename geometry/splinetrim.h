/*
 * splinetrim.h: cutting a spline edge back to a parameter, a point, a line, a segment, another
 * spline edge or a length.
 *
 * Every cut splits the spline at a parameter (splinesplit.h) and keeps one piece: keepEnd set
 * keeps the part after the cut, clear keeps the part before it. A cut that falls on an end of
 * the domain is not an error: nothing is cut there, and the spline's end is moved to the given
 * point instead. A failure leaves the edge's spline as it was. Edges that are not splines are
 * left alone (result 1).
 *
 * Owns nothing; the edge owns its spline. Crossings are found in splinegeom.h, lengths along an
 * edge in edgemeasure.h.
 */
#ifndef VESTAMO_GEOMETRY_SPLINETRIM_H
#define VESTAMO_GEOMETRY_SPLINETRIM_H

#include "geometry/dpoint.h"

struct EdgeRec;

/* Cuts at t of the knot interval (interval < 0: looked up). *point is the point an end moves
   to when t falls on it within the split's snapping, and afterwards the new end at the cut.
   Within 0.0001 of an end of the knot vector nothing is cut and *point becomes that end node.
   1, or 0 when an allocation fails. */
int trimSplineAt(EdgeRec *edge, double t, long interval, int keepEnd, DPoint *point);
/* Cuts where pt projects onto the curve; (x, y) the new end. */
int trimSplineToPt(EdgeRec *edge, DPoint pt, int keepEnd, double *x, double *y);
/* Cuts at the crossing with the line a x + b y + c = 0 nearest the start (keepEnd set) or the
   end; 0 when the curve does not cross it. */
int trimSplineToLine(EdgeRec *edge, double a, double b, double c, int keepEnd, double *x,
                     double *y);
/* Cuts at a crossing with the segment p-q (rayFlag: the ray from p through q); 0 when none. */
int trimSplineToSegment(EdgeRec *edge, DPoint p, DPoint q, int rayFlag, int keepEnd, double *x,
                        double *y);
/* Cuts two spline edges at a crossing of their curves, the first keeping its start part and
   the second its end part, and makes them meet exactly at (x, y). firstFlag set: edgeA is the
   first and the first crossing found is used; clear: edgeB is the first and the last crossing
   found is used. 0 when they do not cross or a cut fails (both edges then as they were). */
int trimSplinesAtCrossing(EdgeRec *edgeA, EdgeRec *edgeB, double *x, double *y, int firstFlag);
/* Removes length (model units) from the start (keepEnd set) or the end; 0 when the edge is not
   longer than that. */
int trimSplineByLength(EdgeRec *edge, double length, int keepEnd, double *x, double *y);

#endif
