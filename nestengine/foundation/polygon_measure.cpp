/*
 * polygon_measure.cpp: extremes, perimeter, signed area and orientation of engine polygons.
 *
 * Owns nothing but call counters.
 */
#include "nestengine/foundation/polygon_measure.h"

#include <math.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/tolerances.h"

// One pass finds all four extremes. Index and running value both start at vertex 0, so an index
// left at 0 means that no later vertex was strictly better.
int32_t polygon_extreme_vertices(const double *aPts, int32_t n, int32_t *aExtremes) {
  NEST_COUNT_CALL();
  for (int k = 0; k < 4; k++) aExtremes[k] = 0;
  if (n < 2) return 0;
  double minX = aPts[0], maxX = aPts[0], minY = aPts[1], maxY = aPts[1];
  for (int32_t i = 1; i < n; i++) {
    double x = aPts[2 * i], y = aPts[2 * i + 1];
    // The comma puts both assignments under the one if, so the value and its index change
    // together.
    if (x < minX) minX = x, aExtremes[EXTREME_MIN_X] = i;
    if (x > maxX) maxX = x, aExtremes[EXTREME_MAX_X] = i;
    if (y > maxY) maxY = y, aExtremes[EXTREME_MAX_Y] = i;
    if (y < minY) minY = y, aExtremes[EXTREME_MIN_Y] = i;
  }
  return 0;
}

int32_t polygon_extreme_vertex(const double *aPts, int32_t n, int32_t which) {
  NEST_COUNT_CALL();
  if (which < EXTREME_MIN_X || which > EXTREME_MIN_Y) return 0;
  int32_t iCoord = (which == EXTREME_MIN_X || which == EXTREME_MAX_X) ? 0 : 1;
  // A minimum is sought as the maximum of the negated coordinate: for y values 5 and 2,
  // EXTREME_MIN_Y compares -5 with -2 and returns index 1.
  double sign = (which == EXTREME_MIN_X || which == EXTREME_MIN_Y) ? -1.0 : 1.0;
  /* Maximise sign * coordinate, starting below every real value. */
  double best = -NEST_INFINITY;
  int32_t iBest = 0;
  for (int32_t i = 0; i < n; i++) {
    double v = sign * aPts[2 * i + iCoord];
    if (v > best) best = v, iBest = i;
  }
  return iBest;
}

int32_t farthest_vertex_in_direction(const double *aPts, int32_t n, double angle) {
  NEST_COUNT_CALL();
  if (n < 1) return 0;
  double c = cos(angle), s = sin(angle);
  // The projection of vertex 0 is the starting value, not a sentinel, because projections may all
  // be negative.
  double best = aPts[0] * c + aPts[1] * s;
  int32_t iBest = 0;
  for (int32_t i = 1; i < n; i++) {
    double p = aPts[2 * i] * c + aPts[2 * i + 1] * s;
    if (p > best) best = p, iBest = i;
  }
  return iBest;
}

double polygon_max_y(const double *aPts, int32_t n) {
  NEST_COUNT_CALL();
  double best = -NEST_INFINITY;
  // A NaN coordinate fails the comparison and is passed over.
  for (int32_t i = 0; i < n; i++) best = aPts[2 * i + 1] > best ? aPts[2 * i + 1] : best;
  return best;
}

double polygon_min_y(const double *aPts, int32_t n) {
  NEST_COUNT_CALL();
  double best = NEST_INFINITY;
  for (int32_t i = 0; i < n; i++) best = aPts[2 * i + 1] < best ? aPts[2 * i + 1] : best;
  return best;
}

int32_t polygon_perimeter(const double *aPts, int32_t n, int32_t open, double *pLength) {
  NEST_COUNT_CALL();
  double sum = 0.0;
  for (int32_t i = 0; i + 1 < n; i++) {
    sum += hypot(aPts[2 * i + 2] - aPts[2 * i], aPts[2 * i + 3] - aPts[2 * i + 1]);
  }
  // The loop covers the n - 1 inner edges; this adds the closing one. Two points (0,0) and (3,4)
  // give 5 when open and 10 when closed.
  if (open == 0 && n > 0) {
    sum += hypot(aPts[0] - aPts[2 * n - 2], aPts[1] - aPts[2 * n - 1]);
  }
  *pLength = sum;
  return 0;
}

int32_t polygon_signed_area(const double *aPts, int32_t n, double *pArea) {
  NEST_COUNT_CALL();
  double sum = 0.0;
  /* The fan from vertex 0 on coordinates relative to it: the same sum as the shoelace, with
     less cancellation for outlines far from the origin. */
  for (int32_t i = 2; i < n; i++) {
    double ax = aPts[2 * i - 2] - aPts[0], ay = aPts[2 * i - 1] - aPts[1];
    double bx = aPts[2 * i] - aPts[0], by = aPts[2 * i + 1] - aPts[1];
    // The cross product with its sign turned, so clockwise counts positive: (0,0), (0,1), (1,1),
    // (1,0) adds 1 and 1, giving area 1.
    sum += ay * bx - ax * by;
  }
  *pArea = 0.5 * sum;
  return 0;
}

int32_t polygon_is_ccw_at_top(const double *aPts, int32_t n, int32_t *pFlag) {
  NEST_COUNT_CALL();
  *pFlag = 0;
  if (n < 1) return 0;
  int32_t v = 0;
  for (int32_t i = 1; i < n; i++) {
    double y = aPts[2 * i + 1], x = aPts[2 * i];
    // On equal height the larger x wins, which picks a corner of the hull instead of a point
    // inside a flat top edge, where the turn would be zero.
    if (y > aPts[2 * v + 1] || (y == aPts[2 * v + 1] && x > aPts[2 * v])) v = i;
  }
  // Adding n first keeps the index from going negative: v = 0 gives n - 1.
  int32_t iPrev = (v + n - 1) % n, iNext = (v + 1) % n;
  double ax = aPts[2 * v] - aPts[2 * iPrev], ay = aPts[2 * v + 1] - aPts[2 * iPrev + 1];
  double bx = aPts[2 * iNext] - aPts[2 * v], by = aPts[2 * iNext + 1] - aPts[2 * v + 1];
  *pFlag = (ax * by - ay * bx >= 0.0) ? 1 : 0;
  return 0;
}

int32_t points_are_finite(const double *aPts, int32_t n) {
  // Runs over single coordinates, two per vertex, and stops at the first NaN or infinity; an empty
  // list gives 1.
  for (int32_t i = 0; i < 2 * n; i++) {
    if (!isfinite(aPts[i])) return 0;
  }
  return 1;
}
