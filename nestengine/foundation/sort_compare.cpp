/*
 * sort_compare.cpp: qsort comparators of the engine (see sort_compare.h for why qsort only).
 *
 * Owns nothing but the comparators.
 */
#include "nestengine/foundation/sort_compare.h"

#include <math.h>

#include "nestengine/foundation/tolerances.h"

/* Ascending: 0 within the tolerance, 1 when a is the larger, -1 otherwise. */
static int compare_coord_asc(double a, double b) {
  if (fabs(a - b) < NEST_TOL_COORD) return 0;
  return b < a ? 1 : -1;
}

/* Descending: 0 within the tolerance, 1 when a is the smaller, -1 otherwise. */
static int compare_coord_desc(double a, double b) {
  if (fabs(a - b) < NEST_TOL_COORD) return 0;
  return a < b ? 1 : -1;
}

int compare_points_x_asc(const void *pA, const void *pB) {
  return compare_coord_asc(((const double *)pA)[0], ((const double *)pB)[0]);
}

int compare_points_y_asc(const void *pA, const void *pB) {
  return compare_coord_asc(((const double *)pA)[1], ((const double *)pB)[1]);
}

int compare_points_x_desc(const void *pA, const void *pB) {
  return compare_coord_desc(((const double *)pA)[0], ((const double *)pB)[0]);
}

int compare_points_y_desc(const void *pA, const void *pB) {
  return compare_coord_desc(((const double *)pA)[1], ((const double *)pB)[1]);
}

int compare_points(const void *pA, const void *pB) {
  const double *p = (const double *)pA, *q = (const double *)pB;
  if (p[0] < q[0]) return -1;
  if (p[0] > q[0]) return 1;
  if (p[1] < q[1]) return -1;
  if (p[1] > q[1]) return 1;
  return 0;
}

int compare_by_third_double(const void *pA, const void *pB) {
  return compare_doubles_asc((const double *)pA + 2, (const double *)pB + 2);
}

int compare_doubles_asc(const void *pA, const void *pB) {
  double a = *(const double *)pA, b = *(const double *)pB;
  if (a < b) return -1;
  if (a > b) return 1;
  return 0;
}

int compare_doubles_desc(const void *pA, const void *pB) {
  return -compare_doubles_asc(pA, pB);
}
