/*
 * splineedit.h: editing the nodes of a spline edge: the parameter of a point, inserting and
 * deleting nodes.
 *
 * Inserting a node inserts its parameter as a knot (Oslo refinement), so the curve does not
 * change; deleting one refits the spline through the remaining nodes. A point within a squared
 * distance of 0.25 of a node counts as at that node.
 *
 * Owns nothing; the edge owns its spline. Splitting is in splinesplit.h, cutting in splinetrim.h,
 * joining in splinejoin.h, thinning and simplifying in splinesimplify.h.
 */
#ifndef VESTAMO_GEOMETRY_SPLINEEDIT_H
#define VESTAMO_GEOMETRY_SPLINEEDIT_H

#include "geometry/dpoint.h"
#include "geometry/spline.h"

struct EdgeRec;

/* 1; the parameter of the curve point nearest to pt and its knot interval, the parameter
   snapped onto a knot within 0.01, or onto the knot of a node the curve point is at. 0 when
   the projection could not be made (out of memory). */
int nearestSplineParam(const SplineRec *rec, DPoint pt, double *t, long *interval);
/* 1 when some node lies within the squared distance tol of pt. */
int splineNodeNear(const SplineRec *rec, DPoint pt, double tol);
/* 1 with out (initialised here) a new record of count + 1: t inserted as a knot after
   knots[i] and its curve point as a node; the polyline is allocated, not evaluated. 0 on
   allocation failure (out owns nothing). */
int insertSplineNode(const SplineRec *rec, double t, long i, SplineRec *out);
/* 1 with out (initialised here) a new record of count + m: each of the m ascending parameters
   inserted as a knot after its interval's knot and its curve point as a node. intervals may be
   nil (they are then looked up). The polyline is allocated, not evaluated. m < 1: 1 with out
   left alone. 0 on allocation failure (out owns nothing). */
int insertSplineNodes(const SplineRec *rec, long m, const double *params, const long *intervals,
                      SplineRec *out);
/* 1 and the knot interval of a node inserted where pt projects onto the edge's spline; 0 when
   pt is at one of the nodes around it or on allocation failure (the spline unchanged). */
int insertSplineNodeNear(DPoint pt, EdgeRec *edge, long *interval);
/* 1 after refitting the edge's spline without node index; 0 (spline unchanged) when the fit
   fails, and for a two-node spline, which would be left without a span. */
int deleteSplineNode(EdgeRec *edge, long index);

#endif
