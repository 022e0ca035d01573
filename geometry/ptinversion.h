/*
 * ptinversion.h: the parameter and point of a spline nearest to a given point.
 *
 * A coarse search over 10 * n samples followed by Newton iteration (the point projection
 * published by Piegl and Tiller), on the arrays of bspline.h. This is how a click, a cut or a
 * crossing found on the polyline becomes an exact parameter before a spline is split.
 *
 * Owns only its coefficient block, made and freed inside the call.
 */
#ifndef VESTAMO_GEOMETRY_PTINVERSION_H
#define VESTAMO_GEOMETRY_PTINVERSION_H

#include "geometry/dpoint.h"

/* 1 with the parameter u and the curve point at u; 0 only when the coefficient block cannot
   be made. eps1 is a squared distance (the search stops closer than that), eps2 the cosine
   under which the curve and the difference count as perpendicular. */
int projectPtOnSpline(int k, long n, const DPoint *ctrl, const double *knots, DPoint p,
                      double eps1, double eps2, double *u, DPoint *pt);

#endif
