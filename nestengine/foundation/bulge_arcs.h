/*
 * bulge_arcs.h: circular arc edges given by a bulge value, and their polyline approximations.
 *
 * An edge from P1 to P2 with bulge b is, as in DXF polylines, the circular arc of included angle
 * theta = 4 atan(b): counterclockwise from P1 to P2 for b > 0, clockwise for b < 0, a straight
 * edge for b = 0. arc_to_polyline replaces it by a polyline within a given deviation that lies
 * on a chosen side of the arc:
 *   inscribed      vertices on the arc, edges on the centre side (the chord side)
 *   circumscribed  edges tangent to the arc, on the side away from the centre
 * Circumscribed is chosen by mode 0 with b > 0 or mode 1 with b < 0, inscribed otherwise. Both
 * keep P1 and P2 as their end points.
 *
 * Owns nothing; the point array of arc_to_polyline belongs to the caller (free).
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_BULGE_ARCS_H
#define VESTAMO_NESTENGINE_FOUNDATION_BULGE_ARCS_H

#include <stdint.h>

/* Centre (two doubles) and radius of the arc; the start angle (centre to P1) and the second
   angle (start + |theta|, the direction to P2 for b > 0), both in [0, 2pi), each optional. */
void arc_from_bulge(double x1, double y1, double x2, double y2, double b, double *pCentre,
                    double *pRadius, double *pStart, double *pSecond);

/* The arc point a sweep of alpha from P1 (alpha of the included angle's sign, at most that
   angle) into pOut; measured along the chord from P1, so that it stays exact for a nearly
   straight arc, whose centre lies far away. */
void arc_point_at(double x1, double y1, double x2, double y2, double b, double alpha,
                  double *pOut);

/* The most points arc_to_polyline gives an arc, whatever deviation is asked: enough for a
   full circle of radius 10^7 within 0.01, and a bound on the refinement for any input. */
#define NEST_ARC_MAX_POINTS 100000

/* The polyline from P1 to P2, refined one point at a time until its deviation from the arc is
   at most max_deviation or it has max_count points (-1: no limit but NEST_ARC_MAX_POINTS). A
   new array of *pCount points goes to *ppPts. Returns 0; 1 when a coordinate, the bulge or
   the deviation is not a finite number; 99 when the array cannot be allocated. On failure
   *ppPts is null and *pCount 0. */
int32_t arc_to_polyline(double x1, double y1, double x2, double y2, double b, int32_t mode,
                        double **ppPts, int32_t *pCount, double max_deviation,
                        int32_t max_count);

#endif
