/*
 * angles.cpp: angle, line and triangle primitives of the engine's polygon library.
 *
 * Owns nothing but the routines' call counters. The exact-zero tests below (c == 0, d == 0,
 * x1 == x2) are deliberate: they pick the closed-form answer only for exactly axis-aligned or
 * degenerate input, and every other case goes through atan, which is continuous there.
 */
#include "nestengine/foundation/angles.h"

#include <math.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/foundation/trace.h"

double signed_vector_angle(double ux, double uy, double vx, double vy) {
  NEST_COUNT_CALL();
  double c = vx * uy - vy * ux;  /* the negated cross product u x v */
  double d = ux * vx + uy * vy;
  if (c == 0.0) return d >= 0.0 ? 0.0 : NEST_PI;  /* opposite vectors give +pi, never -pi */
  if (d == 0.0) return c > 0.0 ? -NEST_HALF_PI : NEST_HALF_PI;
  double r = atan(-c / d);
  if (d < 0.0) r += c <= 0.0 ? NEST_PI : -NEST_PI;
  return r;
}

double vertex_angle_of_coords(double x0, double y0, double x1, double y1, double x2, double y2,
                              int32_t ccw, int32_t k) {
  NEST_COUNT_CALL();
  if ((x0 == x1 && y0 == y1) || (x1 == x2 && y1 == y2) || (x0 == x2 && y0 == y2)) return 0.0;
  double a = signed_vector_angle(x0 - x1, y0 - y1, x2 - x1, y2 - y1);
  if (a < 0.0) a += NEST_TWO_PI;
  if (ccw == 0) a = NEST_TWO_PI - a;
  /* A full turn and no turn are the same direction; callers want 0 for both. */
  if (k >= 0 && fabs(a - NEST_TWO_PI) < nest_tolerance(k)) return 0.0;
  return a;
}

double vertex_angle(const double *aPts, int32_t ccw, int32_t k) {
  NEST_COUNT_CALL();
  return vertex_angle_of_coords(aPts[0], aPts[1], aPts[2], aPts[3], aPts[4], aPts[5], ccw, k);
}

double angle_to_point(double px, double py, double qx, double qy) {
  NEST_COUNT_CALL();
  return vertex_angle_of_coords(px + 10.0, py, px, py, qx, qy, 1, 6);
}

double line_direction_angle(double x1, double y1, double x2, double y2) {
  NEST_COUNT_CALL();
  if (x1 == x2) return NEST_HALF_PI;
  double a = atan((y1 - y2) / (x1 - x2));
  if (a < 0.0) a += NEST_PI;
  return a;
}

/* Brings an angle into [0, 2pi). Angles within a few turns take the plain loop, whose results
   callers have always seen; a huge or infinite value would make that loop run (practically)
   forever, so it is first reduced exactly by fmod (an infinite one becomes NaN). */
static double angle_normalise(double a) {
  if (fabs(a) > 64.0 * NEST_TWO_PI) a = fmod(a, NEST_TWO_PI);
  while (a >= NEST_TWO_PI) a -= NEST_TWO_PI;
  while (a < 0.0) a += NEST_TWO_PI;
  return a;
}

double angle_difference_ccw(double a, double b) {
  NEST_COUNT_CALL();
  double d = angle_normalise(b) - angle_normalise(a);
  if (d < 0.0) d += NEST_TWO_PI;
  return d;
}

int32_t angle_in_interval(double x, double a, double b) {
  NEST_COUNT_CALL();
  if (a <= x) return (x < b || b < a) ? 1 : 0;
  if (x < a) return (b < a && x < b) ? 1 : 0;
  return 0;  /* NaN */
}

int32_t angle_in_range(double a, double b, double c) {
  NEST_COUNT_CALL();
  if (a < b) return (a < c && c < b) ? 1 : 0;
  return (c > a || c < b) ? 1 : 0;
}

double line_y_at_x(const double *pP1, const double *pP2, double x) {
  NEST_COUNT_CALL();
  double dx = pP2[0] - pP1[0];
  if (fabs(dx) < NEST_TOL_LINE_DELTA) return NEST_INFINITY;
  return pP1[1] + (pP2[1] - pP1[1]) / dx * (x - pP1[0]);
}

double line_x_at_y(const double *pP1, const double *pP2, double y) {
  NEST_COUNT_CALL();
  double dy = pP2[1] - pP1[1];
  if (fabs(dy) < NEST_TOL_LINE_DELTA) return NEST_INFINITY;
  return pP1[0] + (pP2[0] - pP1[0]) / dy * (y - pP1[1]);
}

int32_t point_side_of_line(const double *pP1, const double *pP2, const double *pP3, int32_t k,
                           int32_t *pCode) {
  NEST_COUNT_CALL();
  /* (P2 - P1) x (P3 - P1), twice the triangle's area: the tolerance is an area, not a
     distance. */
  double d = (pP3[0] - pP1[0]) * (pP3[1] - pP2[1]) - (pP3[1] - pP1[1]) * (pP3[0] - pP2[0]);
  if (fabs(d) < nest_tolerance(k)) {
    *pCode = 4;
  } else {
    *pCode = d > 0.0 ? 0 : 1;
  }
  return 0;
}

int32_t wo_liegt_p_bzgl_p1p2_auf_g(double px, double py, double p1x, double p1y, double p2x,
                                   double p2y, int32_t *pCode) {
  NEST_COUNT_CALL();
  if (pCode == nullptr) {
    trace_message("wo_liegt_p_bzgl_p1p2_auf_g():Parameterfehler !", 1, 1);
    return 9;
  }
  *pCode = 1;
  bool bVertical = fabs(p1x - p2x) < NEST_TOL_LINE_LENGTH;
  if (bVertical && fabs(p1y - p2y) < NEST_TOL_LINE_LENGTH) {
    trace_message("wo_liegt_p_bzgl_p1p2_auf_g():Gerade zu kurz (Laenge < 1e-12) !", 1, 1);
    return 9;
  }
  if (bVertical) {
    if (p1y <= p2y) {
      if (py < p1y) *pCode = 0;
      else if (py > p2y) *pCode = 2;
    } else {
      if (py > p1y) *pCode = 0;
      else if (py < p2y) *pCode = 2;
    }
  } else if (p1x < p2x) {
    if (px < p1x - NEST_TOL_LINE_LENGTH) *pCode = 0;
    else if (px > p2x + NEST_TOL_LINE_LENGTH) *pCode = 2;
  } else {
    if (px > p1x + NEST_TOL_LINE_LENGTH) *pCode = 0;
    else if (px < p2x - NEST_TOL_LINE_LENGTH) *pCode = 2;
  }
  return 0;
}

double triangle_area_of_coords(double x1, double y1, double x2, double y2, double x3, double y3) {
  NEST_COUNT_CALL();
  return 0.5 * fabs(x2 * y3 + (y2 - y3) * x1 - (x2 - x3) * y1 - y2 * x3);
}

double triangle_area(const double *aPts) {
  NEST_COUNT_CALL();
  return triangle_area_of_coords(aPts[0], aPts[1], aPts[2], aPts[3], aPts[4], aPts[5]);
}
