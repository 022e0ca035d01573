/*
 * splinesimplify.h: making a spline lighter: refitting it through its own polyline, dropping
 * nodes that crowd each other, and simplifying an edge's spline within a tolerance.
 *
 * Simplifying works in steps: first the knots that can go without moving the curve by more
 * than 0.25 at its nodes are removed, then least-squares refits with fewer and fewer control
 * points are tried until one deviates by the tolerance; the last one within it is kept. The
 * ends stay exactly where they were.
 *
 * Owns nothing; the edge owns its spline. Knot removal is in knotremoval.h, the least-squares
 * refit in splinefit.h.
 */
#ifndef VESTAMO_GEOMETRY_SPLINESIMPLIFY_H
#define VESTAMO_GEOMETRY_SPLINESIMPLIFY_H

#include "geometry/spline.h"

struct EdgeRec;

/* Replaces rec by a spline (resolution 7) through its polyline points, leaving out each point
   within the squared distance tol of the last one taken and keeping the last point, with the
   knots then reduced while the curve moves by less than tol at its nodes. Nodes and polyline
   are refreshed. 1, or 0 with rec unchanged when an allocation or the fit fails or fewer than
   two points would stay. */
int refitSplineFromPts(SplineRec *rec, double tol);

/* Drops every node within the squared distance tol of the last node kept (at least two nodes
   stay) and refits the control points, on new knots when newKnots is set, else on the old
   knots of the nodes that stay. true when nodes were dropped; false with rec unchanged when
   none are, for a two-node spline, or when the refit fails. */
bool dropNearNodes(SplineRec *rec, double tol, int newKnots);

/* One simplification step on rec (which it may replace). 1 when the step made progress, with
   *removed the number of control points it took away; 0 when nothing more can go. */
int simplifySplineStep(SplineRec *rec, double tol, long *removed);

/* Simplifies the edge's spline within tol (a distance): the number of control points removed,
   0 when none (spline unchanged), -1 when the working copy cannot be made. */
int reduceSplineNodes(EdgeRec *edge, double tol);

#endif
