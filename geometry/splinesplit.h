/*
 * splinesplit.h: splitting a spline record in two at a parameter.
 *
 * The parameter is inserted as a knot until it has multiplicity 4, which cuts the curve into
 * two clamped pieces read off the refined arrays. Both pieces keep the resolution; the second
 * piece's knots start at 0. The pieces get fresh arrays whose nodes and polylines are not yet
 * computed (callers refresh them, or use only control points and knots).
 *
 * Owns gSplitAtEnd; the pieces belong to the caller. The cutting of edges built on this is in
 * splinetrim.h.
 */
#ifndef VESTAMO_GEOMETRY_SPLINESPLIT_H
#define VESTAMO_GEOMETRY_SPLINESPLIT_H

#include "geometry/dpoint.h"
#include "geometry/spline.h"

struct EdgeRec;

/* Why the last splitEdgeSpline made no split: 0 it split (or has not run), 1 the point is at
   the spline's start, 2 at its end. Splitting an edge at a point reads it to fall back on the
   edge's end vertex. */
extern int32_t gSplitAtEnd;

/* 1 with the two pieces in a and b. 0 when t is at an end of the domain (the empty piece gets
   count 0, the other nothing) or when an allocation fails (neither owns arrays). A parameter
   within 0.01 of a knot splits at that knot. */
int splitSpline(const SplineRec *rec, long i, double t, SplineRec *a, SplineRec *b);

/* splitSpline at the middle of the domain. */
int splitSplineMid(const SplineRec *rec, SplineRec *a, SplineRec *b);

/* Splits the edge's spline at t in interval (t < 0: where *point projects onto the curve) and
   gives the first piece to edgeA and the second to edgeB, refreshed; *point becomes the split
   point. 0 when t is at an end (gSplitAtEnd says which) or on allocation failure. The edge's
   own spline is left to the caller. A straight edge: 1, nothing done. */
int splitEdgeSpline(EdgeRec *edge, DPoint *point, double t, long interval, EdgeRec *edgeA,
                    EdgeRec *edgeB);

#endif
