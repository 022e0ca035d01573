/*
 * intersect.h: intersections of lines, segments, rays and circles, and rectangle overlap.
 *
 * Parallel lines and segments are those whose determinant is below the general tolerance;
 * parameters within the tolerance of 0 or 1 are snapped to them, so that a crossing at a shared
 * end point is found from both segments. Missing intersections give 0 with the outputs left
 * untouched.
 *
 * Nothing here allocates. Polylines, polygons and point-in-polygon are in polyline.h.
 */
#ifndef VESTAMO_GEOMETRY_INTERSECT_H
#define VESTAMO_GEOMETRY_INTERSECT_H

#include "geometry/dpoint.h"

/* Result codes of intsctSegmentsCode and intsctRaySegment */
enum {
  kIsctNone = 0,      /* no common point */
  kIsctProper = 1,    /* the segments cross inside both */
  kIsctAtEnd = 2,     /* they meet at an end of either segment */
  kIsctOverlap = 3    /* collinear and overlapping; the point is one shared point */
};

/* Line (a, b, c) against the segment P0-P1: 0 none; 1 one point with its parameter on the
   segment; 2 the segment lies on the line (the point is P0, t is not written). */
int intsctLineEqSegT(double a, double b, double c, DPoint p0, DPoint p1, double *x, double *y,
                     double *t);
int intsctLineEqSeg(double a, double b, double c, DPoint p0, DPoint p1, double *x, double *y);
/* 1 with the crossing of P0-P1 and Q0-Q1, else 0 (parallel segments never cross here). */
int intsctSegSeg(DPoint p0, DPoint p1, DPoint q0, DPoint q1, double *x, double *y);
/* kIsct... code of the segments AB and CD, with a common point. */
int intsctSegmentsCode(DPoint a, DPoint b, DPoint c, DPoint d, double *x, double *y);
/* As intsctSegmentsCode for the ray from A through B (no upper bound), with the parameter
   along AB of the point. */
int intsctRaySegment(DPoint a, DPoint b, DPoint c, DPoint d, double *x, double *y, double *t);
/* The unbounded line through P and Q against the segment A-B, for the marker's ray probes: t is
   the parameter along P-Q (in units of Q - P, any sign) and is written as soon as the lines are
   not parallel (|determinant| below the general tolerance); the crossing counts only at segment
   positions from kRaySegMin to kRaySegMax, with no snapping to the ends, and then gives 1 with
   the point. 0 otherwise, with x and y untouched. */
int rayCrossSegment(DPoint p, DPoint q, DPoint a, DPoint b, double *x, double *y, double *t);

/* The line through P0 along the unit direction (dx, dy) against the circle about C with squared
   radius r2: 0 none, 1 tangent (t1), 2 two points (t1 < t2), t the distance along the line. */
int intsctLineCircle(DPoint p0, double dx, double dy, DPoint centre, double r2, double *t1,
                     double *t2);
/* Circles with squared radii: 0, 1 (the point in pts[0]) or 2 points. */
int intsctCircles(DPoint c1, double r1Sq, DPoint c2, double r2Sq, DPoint pts[2]);
/* Of the points where the circles meet, the one nearest to `near`; 0 when they do not meet. */
int intsctCirclesNearPt(DPoint c1, double r1Sq, DPoint c2, double r2Sq, DPoint near, DPoint *out);

/* ---- Rectangles ---- */
Boolean drectWithin(DRect r, DRect s);      /* both corners of r in s, borders included */
Boolean drectSidesCross(DRect r, DRect s);  /* a side of r crosses a side of s across it */
Boolean drectsOverlap(DRect r, DRect s);

#endif
