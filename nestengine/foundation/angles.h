/*
 * angles.h: the engine's angle, line and triangle primitives.
 *
 * Conventions shared by the whole polygon library:
 *   - A point is two doubles x, y in the request's length unit, passed by value or as a pointer
 *     to two consecutive doubles.
 *   - A polygon is a contiguous array of n points with a separate int32 count, closed
 *     implicitly: edge i runs from vertex i to vertex (i + 1) mod n; vertex 0 is not repeated.
 *     Routines that also take open chains have an `open` flag (no closing edge when nonzero).
 *   - Orientation: the signed area is 1/2 * sum (x(i+1)*y(i) - x(i)*y(i+1)), the negative of
 *     the usual shoelace sum, so an outline running clockwise with x right and y up is
 *     positive. That is the engine's positive orientation.
 *   - Angles are radians; a direction angle is counterclockwise from +x (x right, y up).
 *   - A precision exponent k means the tolerance 10^-k (nest_tolerance, tolerances.h).
 *
 * All routines here are pure computations; none allocates. Sort comparators are in
 * sort_compare.h, segments and distances in segments.h.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_ANGLES_H
#define VESTAMO_NESTENGINE_FOUNDATION_ANGLES_H

#include <stdint.h>

/* Angles between vectors and at vertices. signed_vector_angle is the engine's vector_angle. */
double signed_vector_angle(double ux, double uy, double vx, double vy); /* (-pi, pi] from u
                                                                           to v, ccw positive */
double vertex_angle(const double *aPts, int32_t ccw, int32_t k);  /* aPts: P0, P1, P2; angle at
                                                                     P1 in [0, 2pi); ccw 0: the
                                                                     clockwise angle; within 10^-k
                                                                     of 2pi snaps to 0 (k < 0:
                                                                     no snap) */
/* The engine's angle_at_vertex. */
double vertex_angle_of_coords(double x0, double y0, double x1, double y1, double x2, double y2,
                              int32_t ccw, int32_t k);
double angle_to_point(double px, double py, double qx, double qy); /* direction of Q - P in
                                                                      [0, 2pi); 0 for Q = P */
double line_direction_angle(double x1, double y1, double x2, double y2); /* [0, pi) */

/* Angles as values */
double angle_difference_ccw(double a, double b);   /* ccw turn from a to b, [0, 2pi) */
int32_t angle_in_interval(double x, double a, double b); /* 1 when x lies in the cyclic [a, b):
                                                            wraps through 0 when b < a, empty
                                                            when a == b */
int32_t angle_in_range(double a, double b, double c); /* 1 when c lies strictly inside the range
                                                         running upward from a to b: a < c < b,
                                                         wrapping through 0 when b <= a (then
                                                         c > a or c < b; a == b: every c but
                                                         a); exact comparisons */

/* Lines */
double line_y_at_x(const double *pP1, const double *pP2, double x); /* 1e99 when vertical */
double line_x_at_y(const double *pP1, const double *pP2, double y); /* 1e99 when horizontal */
int32_t point_side_of_line(const double *pP1, const double *pP2, const double *pP3, int32_t k,
                           int32_t *pCode);  /* code 0: P3 left of P1->P2, 1 right, 4 on the
                                                line (cross product within 10^-k); returns 0 */
int32_t wo_liegt_p_bzgl_p1p2_auf_g(double px, double py, double p1x, double p1y, double p2x,
                                   double p2y, int32_t *pCode); /* p known to lie on the line
                                                                   p1p2: code 0 before p1, 1
                                                                   between (inclusive), 2 beyond
                                                                   p2; returns 9 for a null code
                                                                   or a line shorter than 1e-12 */

/* Triangles */
double triangle_area(const double *aPts);  /* unsigned area of three points */
double triangle_area_of_coords(double x1, double y1, double x2, double y2, double x3, double y3);

#endif
