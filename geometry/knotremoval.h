/*
 * knotremoval.h: removing knots from a spline without moving it by more than a tolerance.
 *
 * The knot removal and the bounded greedy removal published by Piegl and Tiller, on the arrays
 * of bspline.h (order k, count n, ctrl[0..n], knots[0..n+k]). Control points and knots are
 * changed in place and shifted down; the caller shrinks their blocks (reduceKnotsWithin does
 * for a record). Used when splines are joined and when a dense spline is simplified.
 *
 * Owns only its working blocks, made and freed inside each call.
 */
#ifndef VESTAMO_GEOMETRY_KNOTREMOVAL_H
#define VESTAMO_GEOMETRY_KNOTREMOVAL_H

#include "geometry/dpoint.h"
#include "geometry/spline.h"

/* Removes the knot value u (last index r, multiplicity s) up to num times, each time only when
   the rebuilt control points agree within tol (a squared distance). The number removed. */
long removeKnot(int k, long n, DPoint *ctrl, double *knots, double u, long r, long s, long num,
                double tol);
/* The distance (not squared) by which one removal of u would move the control structure. */
double knotRemovalError(int k, long n, const DPoint *ctrl, const double *knots, double u, long r,
                        long s);
/* Br[0..n+k] (+infinity outside r1..r2) with the removal error of every interior knot; 0 when
   the spline has no interior knot, else 1 with the index range and the number of distinct
   interior values. */
int knotRemovalErrors(int k, long n, const DPoint *ctrl, const double *knots, double *Br,
                      long *r1, long *r2, long *distinct);
/* Greedy removal while the accumulated deviation at the parameters u[0..N-1] (e holds what is
   accumulated so far) stays within tol. The number of knots removed. */
long removeKnotsWithin(int k, long n, DPoint *ctrl, double *knots, const double *u, double *e,
                       long N, double tol);
/* removeKnotsWithin at the node parameters with nothing accumulated; nodes are not used. */
long reduceSplineKnots(int k, long n, DPoint *ctrl, double *knots, const DPoint *nodes,
                       double tol);
/* reduceSplineKnots on a record, shrinking its knots and control points. Nodes and polyline are
   not updated; callers re-evaluate. The number removed. */
long reduceKnotsWithin(SplineRec *rec, double tol);

#endif
