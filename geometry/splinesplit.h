/*
 * splinesplit.h: splitting a spline record in two at a parameter.
 *
 * The parameter is inserted as a knot until it has multiplicity 4, which cuts the curve into
 * two clamped pieces read off the refined arrays. Both pieces keep the resolution; the second
 * piece's knots start at 0. The pieces get fresh arrays whose nodes and polylines are not yet
 * computed (callers refresh them, or use only control points and knots).
 *
 * Owns nothing; the pieces belong to the caller. The cutting and trimming of edges built on
 * this are left to the spline editing module.
 */
#ifndef VESTAMO_GEOMETRY_SPLINESPLIT_H
#define VESTAMO_GEOMETRY_SPLINESPLIT_H

#include "geometry/spline.h"

/* 1 with the two pieces in a and b. 0 when t is at an end of the domain (the empty piece gets
   count 0, the other nothing) or when an allocation fails (neither owns arrays). A parameter
   within 0.01 of a knot splits at that knot. */
int splitSpline(const SplineRec *rec, long i, double t, SplineRec *a, SplineRec *b);

/* splitSpline at the middle of the domain. */
int splitSplineMid(const SplineRec *rec, SplineRec *a, SplineRec *b);

#endif
