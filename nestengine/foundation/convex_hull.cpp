/*
 * convex_hull.cpp: convex hull and smallest enclosing circle (see convex_hull.h).
 *
 * Leaves the straight-vertex clean-up to polygon_cleanup.cpp and the reversal to
 * polygon_transform.cpp.
 */
#include "nestengine/foundation/convex_hull.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/polygon_cleanup.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/tolerances.h"

namespace {
/* The pivot of the hull being sorted, for compare_hull_candidates (qsort passes no context). */
double aHullPivot[2] = {0.0, 0.0};

double dist2(const double *pA, const double *pB) {
  return (pA[0] - pB[0]) * (pA[0] - pB[0]) + (pA[1] - pB[1]) * (pA[1] - pB[1]);
}

double det3(double a, double b, double c, double d, double e, double f, double g, double h,
            double i) {
  return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}
}  // namespace

int compare_hull_candidates(const void *pA, const void *pB) {
  NEST_COUNT_CALL();
  const HullCandidate *a = (const HullCandidate *)pA, *b = (const HullCandidate *)pB;
  if (fabs(a->angle - b->angle) >= NEST_TOL_COORD) return a->angle < b->angle ? -1 : 1;
  double da = (a->x - aHullPivot[0]) * (a->x - aHullPivot[0]) +
              (a->y - aHullPivot[1]) * (a->y - aHullPivot[1]);
  double db = (b->x - aHullPivot[0]) * (b->x - aHullPivot[0]) +
              (b->y - aHullPivot[1]) * (b->y - aHullPivot[1]);
  return da < db ? 1 : -1;  /* on one ray the farther point first */
}

int32_t convex_hull(const double *aPts, int32_t n, double **ppOut, int32_t *pCount) {
  NEST_COUNT_CALL();
  *ppOut = nullptr;
  *pCount = 0;
  if (n < 4) {
    double *aCopy = (double *)ne_malloc(sizeof(double) * 2 * (size_t)(n > 0 ? n : 1));
    if (!aCopy) return 99;
    if (n > 0) memcpy(aCopy, aPts, sizeof(double) * 2 * (size_t)n);
    *ppOut = aCopy;
    *pCount = n;
    return 0;
  }
  int32_t iPivot = polygon_extreme_vertex(aPts, n, EXTREME_MIN_Y);
  aHullPivot[0] = aPts[2 * iPivot];
  aHullPivot[1] = aPts[2 * iPivot + 1];
  HullCandidate *aCand = (HullCandidate *)ne_malloc(sizeof(HullCandidate) * (size_t)(n - 1));
  double *aOut = (double *)ne_malloc(sizeof(double) * 2 * (size_t)n);
  if (!aCand || !aOut) {
    ne_free(aCand);
    ne_free(aOut);
    return 99;
  }
  int32_t nCand = 0;
  for (int32_t i = 0; i < n; i++) {
    if (i == iPivot) continue;
    HullCandidate *c = aCand + nCand++;
    c->x = aPts[2 * i];
    c->y = aPts[2 * i + 1];
    c->angle = angle_to_point(aHullPivot[0], aHullPivot[1], c->x, c->y);
    /* Just below the full turn is the direction 0: such points lie level with the pivot. */
    if (fabs(c->angle - NEST_TWO_PI) < NEST_TOL_HULL_TURN) c->angle = 0.0;
  }
  /* qsort, not std::sort: the comparator's 1e-6 equality is not a strict weak ordering. */
  qsort(aCand, (size_t)nCand, sizeof(HullCandidate), compare_hull_candidates);

  aOut[0] = aHullPivot[0];
  aOut[1] = aHullPivot[1];
  aOut[2] = aCand[0].x;
  aOut[3] = aCand[0].y;
  aOut[4] = aCand[1].x;
  aOut[5] = aCand[1].y;
  int32_t count = 3;
  for (int32_t c = 2; c < nCand; c++) {
    /* Counterclockwise around the pivot a convex turn measures more than pi. */
    while (count > 2 &&
           vertex_angle_of_coords(aOut[2 * (count - 2)], aOut[2 * (count - 2) + 1],
                                  aOut[2 * (count - 1)], aOut[2 * (count - 1) + 1], aCand[c].x,
                                  aCand[c].y, 1, 6) <= NEST_PI)
      count--;
    aOut[2 * count] = aCand[c].x;
    aOut[2 * count + 1] = aCand[c].y;
    count++;
  }
  ne_free(aCand);
  reverse_polygon_order(aOut, nullptr, nullptr, count);
  remove_straight_vertices(aOut, nullptr, &count, -1, -1);
  double *aShrunk = (double *)ne_realloc(aOut, sizeof(double) * 2 * (size_t)(count > 0 ? count : 1));
  if (aShrunk) aOut = aShrunk;  /* a failed shrink keeps the larger block */
  *ppOut = aOut;
  *pCount = count;
  return 0;
}

int32_t circle_through_points(double x1, double y1, double x2, double y2, double x3, double y3,
                              double *pCentre, double *pR2) {
  NEST_COUNT_CALL();
  double det = x2 * y3 + y1 * x3 + x1 * y2 - x3 * y2 - x1 * y3 - y1 * x2;
  if (det == 0.0) return 0;
  /* x^2 + y^2 + D x + E y + F = 0 through the three points, by Cramer's rule. */
  double b1 = -(x1 * x1 + y1 * y1), b2 = -(x2 * x2 + y2 * y2), b3 = -(x3 * x3 + y3 * y3);
  double d = det3(b1, y1, 1, b2, y2, 1, b3, y3, 1) / det;
  double e = det3(x1, b1, 1, x2, b2, 1, x3, b3, 1) / det;
  double f = det3(x1, y1, b1, x2, y2, b2, x3, y3, b3) / det;
  pCentre[0] = -d / 2.0;
  pCentre[1] = -e / 2.0;
  *pR2 = (d * d + e * e) / 4.0 - f;
  return 1;
}

int32_t min_enclosing_circle_of_hull(const double *aPts, int32_t n, double *pCentre, double *pR2) {
  NEST_COUNT_CALL();
  if (n < 1) return 9;
  if (n == 1) {
    pCentre[0] = aPts[0];
    pCentre[1] = aPts[1];
    *pR2 = 0.0;
    return 0;
  }
  int32_t iA = 0, iB = 1;
  double best = -1.0;
  for (int32_t i = 0; i < n; i++)
    for (int32_t j = i + 1; j < n; j++) {
      double d = dist2(aPts + 2 * i, aPts + 2 * j);
      if (d > best) {
        best = d;
        iA = i;
        iB = j;
      }
    }
  double c[2] = {(aPts[2 * iA] + aPts[2 * iB]) / 2.0, (aPts[2 * iA + 1] + aPts[2 * iB + 1]) / 2.0};
  double r2 = best / 4.0;

  /* The pair circle grows through the outside point that needs the largest circle. */
  int32_t iFar = -1;
  double candC[2] = {0.0, 0.0}, candR2 = -1.0;
  for (int32_t q = 0; q < n; q++) {
    const double *pQ = aPts + 2 * q;
    if (!(dist2(pQ, c) > r2 + NEST_TOL_CIRCLE)) continue;
    double cc[2], rr;
    if (!circle_through_points(aPts[2 * iA], aPts[2 * iA + 1], aPts[2 * iB], aPts[2 * iB + 1],
                               pQ[0], pQ[1], cc, &rr))
      continue;
    if (rr > candR2) {
      candR2 = rr;
      candC[0] = cc[0];
      candC[1] = cc[1];
      iFar = q;
    }
  }
  if (iFar >= 0) {
    int32_t aT[3] = {iA, iB, iFar};
    c[0] = candC[0];
    c[1] = candC[1];
    r2 = candR2;
    /* Each round replaces the triangle by a larger circle, so the rounds end. */
    for (;;) {
      double bestR2 = r2, bestC[2] = {0.0, 0.0};
      int32_t bestT[3] = {-1, -1, -1};
      for (int32_t q = 0; q < n; q++) {
        const double *pQ = aPts + 2 * q;
        if (!(dist2(pQ, c) > r2 + NEST_TOL_CIRCLE)) continue;
        int32_t f = 0;
        for (int32_t t = 1; t < 3; t++)
          if (dist2(aPts + 2 * aT[t], pQ) > dist2(aPts + 2 * aT[f], pQ)) f = t;
        const double *pF = aPts + 2 * aT[f], *pF1 = aPts + 2 * aT[(f + 1) % 3];
        double s1 = (pQ[0] - pF[0]) * (c[1] - pF[1]) - (pQ[1] - pF[1]) * (c[0] - pF[0]);
        double s2 = (pF1[0] - pF[0]) * (c[1] - pF[1]) - (pF1[1] - pF[1]) * (c[0] - pF[0]);
        /* Keep the vertex on the far side of the line from T(f) through the centre. */
        int32_t g = ((s1 < 0 && s2 < 0) || (s1 > 0 && s2 > 0)) ? (f + 2) % 3 : (f + 1) % 3;
        const double *pG = aPts + 2 * aT[g];
        double cc[2], rr;
        if (!circle_through_points(pG[0], pG[1], pF[0], pF[1], pQ[0], pQ[1], cc, &rr)) continue;
        if (rr > bestR2) {
          bestR2 = rr;
          bestC[0] = cc[0];
          bestC[1] = cc[1];
          bestT[0] = aT[g];
          bestT[1] = q;
          bestT[2] = aT[f];
        }
      }
      if (bestT[0] < 0) break;
      aT[0] = bestT[0];
      aT[1] = bestT[1];
      aT[2] = bestT[2];
      c[0] = bestC[0];
      c[1] = bestC[1];
      r2 = bestR2;
    }
  }
  pCentre[0] = c[0];
  pCentre[1] = c[1];
  *pR2 = r2;
  return 0;
}

int32_t min_enclosing_circle(const double *aPts, int32_t n, double *pCentre, double *pR2) {
  NEST_COUNT_CALL();
  if (n < 1) return 9;
  double *aHull = nullptr;
  int32_t nHull = 0;
  if (convex_hull(aPts, n, &aHull, &nHull) != 0) return 99;
  int32_t rc = min_enclosing_circle_of_hull(aHull, nHull, pCentre, pR2);
  ne_free(aHull);
  return rc;
}
