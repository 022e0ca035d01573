/*
 * splinefit.h: least-squares fitting of splines to point samples, the knot vectors and basis
 * values it needs, reducing a spline to fewer control points with a bound on the deviation,
 * and three small spline measures.
 *
 * Works on the SplineRec arrays (order k, count n, ctrlPts[0..n], knots[0..n+k]); every caller
 * uses k = 4. A fit builds the collocation matrix of the samples at their parameters and solves
 * it for x and for y with one factorisation: the SVD when there are at least as many samples as
 * control points, the minimum-norm QR solution otherwise (lsqsolve.h).
 *
 * Owns only the program-wide basis buffer of bsplineBasisAt. Making two splines compatible and
 * their difference are in splinecompat.h.
 */
#ifndef VESTAMO_GEOMETRY_SPLINEFIT_H
#define VESTAMO_GEOMETRY_SPLINEFIT_H

#include "geometry/dpoint.h"
#include "geometry/spline.h"

/* Parameterisation methods of fitParamsAndKnots */
enum { kParamUniform = 1, kParamChordLength = 2, kParamCentripetal = 3 };

/* ---- Spline measures ---- */

double ctrlPolygonLength(const SplineRec *rec);  /* sum over the control polygon's legs */
void splineParamRange(const SplineRec *rec, double *lo, double *hi);  /* knots[3], knots[n+1] */
/* New block of n+1 Greville abscissae (means of knots[i+1..i+3], each clamped into the
   range); nil for a nil record or on allocation failure. */
double *grevilleParams(const SplineRec *rec);

/* ---- Knot vectors and basis ---- */

/* Index of the last of the count knots not greater than t (knots within 1e-14 count as
   equal); -1 when t lies below them all. */
long findKnotIndex(const double *knots, long count, double t);
/* The k basis values non-zero at t and the index of the first control point they weigh, in a
   buffer that the next call reuses; nil when t is outside the knot range or k is above 8. */
const double *bsplineBasisAt(const double *knots, int k, long nCtrl, int closed, double t,
                             long *first);
/* The clamped uniform knots of nCtrl control points on [0, 1], into out or a new block (nil
   on allocation failure). */
double *uniformKnots(long nCtrl, int k, double *out);
/* New block of nCtrl + k knots clamped to u[0] and u[m-1] whose interior follows the m
   increasing parameters so that a fit through them is regular: with m == nCtrl the means of
   k - 1 consecutive parameters, with more samples points at even steps through them (every
   knot span holds a parameter). With m < nCtrl, uniformKnots. nil on allocation failure. */
double *averagedKnots(const double *u, long m, int k, long nCtrl);
/* New blocks of m parameters (by method) and of the knots for nCtrl control points (nCtrl + k,
   or nCtrl + 2k - 1 periodic ones for a closed curve). 1, or 0 on allocation failure with
   neither block made. */
int fitParamsAndKnots(const DPoint *pts, long m, int k, long nCtrl, int method, int closed,
                      double **params, double **knots);

/* ---- Fitting ---- */

/* A new record with nCtrl control points on the given knots, the least-squares fit of the m
   samples at their parameters (clamped into the range in place). Nodes and polyline are
   allocated but not evaluated. nil when a parameter lies outside the knots, the system is
   singular (ratio below 1e-14, or a zero pivot) or an allocation fails. */
SplineRec *fitSplineLSQ(const DPoint *samples, long m, double *params, const double *knots,
                        long nCtrl, int k, int closed);
/* A new record with N + 1 control points fitted to rec over its parameter range, and in
   *deviation a bound of the distance between the two curves; nil on failure. */
SplineRec *reduceSpline(const SplineRec *rec, int k, long N, double *deviation);

#endif
