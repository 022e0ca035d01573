/*
 * polygon_compare.cpp: comparing two polygons vertex by vertex (see polygon_compare.h).
 */
#include "nestengine/foundation/polygon_compare.h"

#include <math.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/segments.h"

/* Whether point P lies within tol of the edge from vertex i to vertex i + 1 of the polygon. */
static int32_t near_edge(const double *pP, const double *aPts, int32_t n, int32_t i, double tol) {
  const double *pS = &aPts[2 * (i % n)];
  const double *pE = &aPts[2 * ((i + 1) % n)];
  return sqrt(point_segment_distance2(pP[0], pP[1], pS[0], pS[1], pE[0], pE[1], nullptr,
                                      nullptr)) <= tol;
}

static int32_t coincide(const double *pP, const double *pQ, double tol) {
  return fabs(pP[0] - pQ[0]) <= tol && fabs(pP[1] - pQ[1]) <= tol;
}

/* The vertex of B where the walk starts for A's first vertex, or -1 when there is none. */
static int32_t find_start(const double *pA0, const double *aB, int32_t nB, double tol) {
  for (int32_t j = 0; j < nB; j++) {
    if (coincide(pA0, &aB[2 * j], tol)) return j;
    if (near_edge(pA0, aB, nB, j, tol)) {
      /* A's first vertex lies on B's edge j: move on while it also lies on the following
         edges, so that the walk starts at the last edge's start vertex. */
      int32_t start = j;
      for (int32_t k = 1; k <= nB && near_edge(pA0, aB, nB, j + k, tol); k++)
        start = (j + k) % nB;
      return start;
    }
  }
  return -1;
}

int32_t compare_polygons(const double *aA, int32_t nA, const double *aB, int32_t nB,
                         double area_tolerance, double distance_tolerance, int32_t *pOutcome,
                         double *pAreaDifference, int32_t *pIndexA, int32_t *pIndexB,
                         double *pAreaA, double *pAreaB) {
  NEST_COUNT_CALL();
  int32_t outcome = POLYGONS_EQUAL, iA = 0, iB = 0;
  double areaA = pAreaA ? *pAreaA : -1.0, areaB = pAreaB ? *pAreaB : -1.0;
  if (areaA == -1.0) polygon_signed_area(aA, nA, &areaA);
  if (areaB == -1.0) polygon_signed_area(aB, nB, &areaB);
  if (pAreaA) *pAreaA = areaA;
  if (pAreaB) *pAreaB = areaB;
  double smaller = fmin(areaA, areaB);
  /* Two empty polygons do not differ in area; one empty against a real one differs fully. */
  double diff = fabs(areaA - areaB) == 0.0 ? 0.0 : smaller > 0.0 ? 1000.0 * fabs(areaA - areaB) / smaller : INFINITY;
  double tol = distance_tolerance;
  if (diff > area_tolerance) {
    outcome = POLYGONS_AREAS_DIFFER;
  } else if (nA < 1 || nB < 1) {
    outcome = (nA == nB) ? POLYGONS_EQUAL : POLYGONS_OUTLINES_DIFFER;
  } else {
    int32_t start = find_start(&aA[0], aB, nB, tol);
    if (start < 0) {
      outcome = POLYGONS_OUTLINES_DIFFER;
    } else {
      int32_t i = 0, k = 0;
      while (i <= nA && k <= nB) {
        const double *pA = &aA[2 * (i % nA)];
        int32_t jB = (start + k) % nB;
        const double *pB = &aB[2 * jB];
        if (coincide(pA, pB, tol)) {
          i++;
          k++;
        } else if (near_edge(pA, aB, nB, jB + nB - 1, tol)) {
          i++;  /* A has an extra vertex on B's edge ending at b */
        } else if (near_edge(pB, aA, nA, (i % nA) + nA - 1, tol)) {
          k++;  /* B has an extra vertex on A's edge ending at a */
        } else {
          outcome = POLYGONS_OUTLINES_DIFFER;
          iA = i % nA;
          iB = jB;
          break;
        }
      }
    }
  }
  if (pOutcome) *pOutcome = outcome;
  if (pAreaDifference) *pAreaDifference = diff;
  if (pIndexA) *pIndexA = iA;
  if (pIndexB) *pIndexB = iB;
  return 0;
}
