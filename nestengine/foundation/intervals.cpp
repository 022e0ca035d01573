/*
 * intervals.cpp: rotation interval lists (see intervals.h).
 *
 * "About" in the classification and the expansion means within 1e-6 (NEST_TOL_COORD); every
 * other comparison is exact, as the stencil table compares lists it copied itself.
 */
#include "nestengine/foundation/intervals.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>

#include "nestengine/foundation/stencil.h"
#include "nestengine/foundation/tolerances.h"
#include "platform/base/checks.h"

static bool is_about(double a, double b) { return fabs(a - b) < NEST_TOL_COORD; }

static int32_t interval_lists_equal(const IntervalList *pA, const IntervalList *pB) {
  if (pA->count <= 0 && pB->count <= 0) return 1;
  if (pA->count != pB->count) return 0;
  for (int32_t i = 0; i < pA->count; i++) {
    if (pA->lower[i] != pB->lower[i] || pA->upper[i] != pB->upper[i] ||
        pA->step[i] != pB->step[i]) {
      return 0;
    }
  }
  return 1;
}

int32_t intervals_equal(const StencilRec *pA, const StencilRec *pB) {
  return interval_lists_equal(&pA->rot_intervals, &pB->rot_intervals);
}

int32_t intervals_equal_list(const StencilRec *pStencil, const IntervalList *pList) {
  return interval_lists_equal(&pStencil->rot_intervals, pList);
}

int32_t intervals_set_single(StencilRec *pStencil, double lower, double upper, double step) {
  IntervalList *pList = &pStencil->rot_intervals;
  ne_free(pList->lower);
  ne_free(pList->upper);
  ne_free(pList->step);
  pList->lower = (double *)ne_malloc(sizeof(double));
  pList->upper = (double *)ne_malloc(sizeof(double));
  pList->step = (double *)ne_malloc(sizeof(double));
  if (pList->lower == nullptr || pList->upper == nullptr || pList->step == nullptr) {
    ne_free(pList->lower);
    ne_free(pList->upper);
    ne_free(pList->step);
    *pList = IntervalList{nullptr, nullptr, nullptr, 0};
    return 99;
  }
  pList->lower[0] = lower;
  pList->upper[0] = upper;
  pList->step[0] = step;
  pList->count = 1;
  return 0;
}

int32_t intervals_reset(StencilRec *pStencil) {
  return intervals_set_single(pStencil, 0.0, 0.0, 0.0);
}

int32_t intervals_classify(const StencilRec *pStencil) {
  const IntervalList *pList = &pStencil->rot_intervals;
  if (pList->count != 1) return ROTATION_OTHER;
  double lo = pList->lower[0], hi = pList->upper[0], s = pList->step[0];
  bool bFullTurn = lo == 0.0 && is_about(hi, NEST_TWO_PI);
  if ((lo == 0.0 && hi == 0.0) || (bFullTurn && is_about(s, NEST_TWO_PI))) return ROTATION_NONE;
  /* Request rotations are full turns with a step, so a range from 0 is classified by its step,
     whether it ends at the full turn or before. */
  if (lo == 0.0) {
    if (is_about(s, NEST_HALF_PI)) return ROTATION_QUARTER_TURNS;
    if (is_about(s, NEST_PI)) return ROTATION_HALF_TURNS;
  }
  if (lo == hi && lo != 0.0) return ROTATION_FIXED_ANGLE;
  if (lo == 0.0 && s == 0.0) return ROTATION_FREE_FROM_0;
  return ROTATION_OTHER;
}

/* Makes room for nMore further values in *paValues (room *pnRoom, nUsed used). */
static bool reserve_angles(double **paValues, int32_t *pnRoom, int32_t nUsed, double nMore) {
  if ((double)nUsed + nMore <= (double)*pnRoom) return true;
  double nNewRoom = ((double)*pnRoom + nMore) * 2.0;
  /* A range far wider than a few turns (a sentinel bound, say) is refused rather than
     allocated. */
  if (!(nNewRoom <= (double)(INT32_MAX / 2))) return false;  /* also NaN */
  double *aGrown = (double *)ne_realloc(*paValues, (size_t)nNewRoom * sizeof(double));
  if (aGrown == nullptr) return false;
  *paValues = aGrown;
  *pnRoom = (int32_t)nNewRoom;
  return true;
}

int32_t intervals_expand(const IntervalList *pList, double min_step, int32_t max_count,
                         double **ppAngles, int32_t *pCount) {
  *ppAngles = nullptr;
  *pCount = 0;
  int32_t nRoom = 128, n = 0;
  double *aValues = (double *)ne_malloc((size_t)nRoom * sizeof(double));
  if (aValues == nullptr) return 99;
  const double oneDegree = NEST_PI / 180.0;
  for (int32_t r = 0; r < pList->count; r++) {
    double lo = pList->lower[r], hi = pList->upper[r];
    double step = pList->step[r];
    if (step <= min_step) step = min_step;
    if (max_count >= 1 && hi > lo && step <= (hi - lo) / max_count) step = (hi - lo) / max_count;
    if (step <= oneDegree) step = oneDegree;
    if (!reserve_angles(&aValues, &nRoom, n, trunc((hi - lo) / step) + 3.0)) {
      ne_free(aValues);
      return 99;
    }
    if (!(hi + NEST_TOL_COORD > lo)) continue;
    bool bFullTurn = lo == 0.0 && is_about(hi, NEST_TWO_PI);
    for (int32_t j = 0;; j++) {
      double v = lo + j * step;
      if (!(v < hi + NEST_TOL_COORD)) break;
      if (bFullTurn && is_about(v, NEST_TWO_PI)) break;  /* 2pi repeats 0 */
      if (NEVER(n >= nRoom)) break;  /* room was made for the whole range */
      aValues[n++] = v;
    }
  }
  if (max_count >= 1 && n > max_count) {
    /* Keep every r-th value, r = n / max_count, in order. */
    double r = (double)n / max_count;
    int32_t nKept = 0;
    for (double t = 0.0; t < n; t += r) aValues[nKept++] = aValues[(int32_t)t];
    n = nKept;
  }
  *ppAngles = aValues;
  *pCount = n;
  return 0;
}

int32_t intervals_nearest(const IntervalList *pList, double angle, double *pDistance,
                          double *pNearest) {
  double distance = NEST_INFINITY;
  for (int32_t r = 0; r < pList->count; r++) {
    double lo = pList->lower[r], hi = pList->upper[r];
    if (lo <= angle && angle <= hi) {
      distance = 0.0;
      if (pNearest) *pNearest = angle;
      break;
    }
    if (fabs(angle - lo) < fabs(distance)) {
      distance = angle - lo;
      if (pNearest) *pNearest = lo;
    }
    if (fabs(angle - hi) < fabs(distance)) {
      distance = angle - hi;
      if (pNearest) *pNearest = hi;
    }
  }
  *pDistance = distance;
  return 0;
}
