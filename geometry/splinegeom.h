/*
 * splinegeom.h: geometric questions about a spline edge, answered on its flattened polyline
 * or, where exactness matters, on the curve by subdividing it until its control polygon is
 * flat.
 *
 * A polyline parameter is a segment index plus the fraction along it, the fraction clamped to
 * 0..0.9999 so that it always names its segment. Routines that compare with points on the
 * screen add the owner pattern's pending translation to the segment points, as each says. By
 * the convex hull property a curve crossing needs a control polygon crossing, and a control
 * polygon whose every three consecutive points are collinear within 0.5 is taken as the curve.
 *
 * Owns only temporary blocks; the arrays passed in are never written beyond their capacity.
 * Splitting is in splinesplit.h, point inversion in ptinversion.h.
 */
#ifndef VESTAMO_GEOMETRY_SPLINEGEOM_H
#define VESTAMO_GEOMETRY_SPLINEGEOM_H

#include "geometry/dpoint.h"
#include "geometry/spline.h"

struct EdgeRec;

/* ---- The polyline ---- */

/* nearPolylineSegment with 36 / zoom^2 at the current document's zoom; 0 when there is none. */
int isNearSegmentAtZoom(DPoint pt, const EdgeRec *edge, long *index);
/* 1 and the first segment (from the start) closer than the squared tolerance; 0 when none. */
int nearPolylineSegment(DPoint pt, const EdgeRec *edge, double tolSq, long *index);
/* 1; the foot on the nearest segment and its polyline parameter. */
int projectPtOnPolyline(DPoint pt, const SplineRec *rec, double *x, double *y, double *param);
/* The line through pt perpendicular (mode 1) or parallel to the nearest segment. */
int splinePerpLineAt(DPoint pt, const EdgeRec *edge, double *a, double *b, double *c, int mode);
/* The crossing of the line with polyline segment whichseg; 0 for parallel lines or a segment
   index outside the polyline (reported). */
int splineLineIntsct(const EdgeRec *edge, long whichseg, double a, double b, double c, double *x,
                     double *y);
/* 1 and the lower point index of the first segment (from the start or from the end) whose ends
   lie on both sides of the line or on it; 0 when none. */
int findLineCrossSegment(const EdgeRec *edge, double a, double b, double c, int fromStart,
                         long *index);

/* ---- The control polygon ---- */

int lineCrossesCtrlPoly(const SplineRec *rec, double a, double b, double c);
int ctrlPolyFlat(long n, const DPoint *ctrl);

/* ---- Crossings of the curve ---- */

/* Appends the crossings with the line to out (up to capacity); 0 when the control polygon has
   none, or when a temporary block cannot be made. */
int splineLineHits(const SplineRec *rec, double a, double b, double c, DPoint *out,
                   long capacity, long *count);
/* 1 and one crossing, nearest the start (fromStart set) or the end; 0 when none. */
int splineLineHit(const SplineRec *rec, double a, double b, double c, int fromStart, DPoint *pt);
/* 1 and one crossing with the segment p-q (or the ray from p through q); 0 when none. */
int splineSegmentHit(const SplineRec *rec, DPoint p, DPoint q, int rayFlag, int fromStart,
                     DPoint *pt);
/* The crossings with the line through origin that lie on the ray along (b, -a), nearest first.
   Always 1. */
int splineRayHits(const SplineRec *rec, DPoint origin, double a, double b, double c, DPoint *out,
                  long capacity, long *count);
/* The line and ray crossings of one spline asked many times: the halves the search splits the
   spline into are kept in the tree, so that each is made once. The answers are those of
   splineLineHits and splineRayHits. The tree refers to rec, which must outlive it unchanged;
   nil when there is no memory. */
struct SplineHitTree;
SplineHitTree *newSplineHitTree(const SplineRec *rec);
void disposeSplineHitTree(SplineHitTree *tree);
int splineTreeRayHits(SplineHitTree *tree, DPoint origin, double a, double b, double c, DPoint *out,
                      long capacity, long *count);
/* Appends the crossings of the two curves to out (up to capacity). Always 1. */
int splineSplineHits(const SplineRec *recA, const SplineRec *recB, DPoint *out, long capacity,
                     long *count);
/* 1; the nearest parameter, curve point and knot interval (point inversion). */
int nearestSplinePt(const SplineRec *rec, DPoint pt, double eps1, double eps2, double *t,
                    DPoint *curvePt, long *interval);

#endif
