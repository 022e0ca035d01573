/*
 * splinecompat.h: bringing two splines onto one knot vector, and their difference.
 *
 * Two splines are compatible when they have the same knots and so the same number of control
 * points; then the curve of the differences of their control points is the difference of the
 * curves, and by the convex hull property the extent of those control points bounds how far
 * apart the curves are. Knots are inserted by Oslo refinement, so neither curve changes.
 *
 * Owns nothing beyond the records it returns. Fitting is in splinefit.h.
 */
#ifndef VESTAMO_GEOMETRY_SPLINECOMPAT_H
#define VESTAMO_GEOMETRY_SPLINECOMPAT_H

#include "geometry/spline.h"

/* Maps the count knots linearly so that knots[k-1] becomes lo and knots[count-k] becomes hi. */
void rescaleKnots(double *knots, int k, long count, double lo, double hi);
/* New block of the knots of A that B lacks (a merge of the two sorted vectors, knots within
   1e-14 equal), their number in *count; nil on allocation failure. */
double *knotsOnlyInFirst(const double *a, long nA, const double *b, long nB, long *count);
/* Rescales b's knots onto a's parameter range and inserts into each the interior knots only
   the other has. The knots, control points and nodes of both change (the nodes re-evaluated,
   the polyline left as it was, the same curve). 1, or 0 on allocation failure: b's knots are
   then rescaled and a may already hold b's knots (its curve unchanged), b as it was. */
int makeSplinesCompatible(SplineRec *a, SplineRec *b);
/* A new record whose control points are a's minus b's on compatible copies (nodes and polyline
   allocated, not evaluated); nil on allocation failure, and with the internal message "Splines
   are incompatible" when the parameter ranges differ by 0.0001 or more at either end. */
SplineRec *splineDifference(const SplineRec *a, const SplineRec *b);

#endif
