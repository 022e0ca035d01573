/*
 * polygon_distance.cpp: polygon distance and smallest rectangle (see polygon_distance.h).
 *
 * Leaves the hull to convex_hull.cpp and the turns to polygon_transform.cpp.
 */
#include "nestengine/foundation/polygon_distance.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/convex_hull.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/tolerances.h"

namespace {

/* Every vertex of pV against every edge of pE. bFromVertex: the direction runs from the vertex
   to the edge (first pass, vertices of A), else from the edge to the vertex. */
void vertices_against_edges(const double *aV, int32_t nV, const double *aE, int32_t nE,
                            bool bFromVertex, double *pBest, double *pDirection) {
  for (int32_t v = 0; v < nV; v++) {
    const double *pV = aV + 2 * v;
    for (int32_t e = 0; e < nE; e++) {
      const double *pA = aE + 2 * e, *pB = aE + 2 * ((e + 1) % nE);
      int32_t bOutside = 0;
      double d2 = point_line_foot(pV[0], pV[1], pA[0], pA[1], pB[0], pB[1], &bOutside, nullptr);
      const double *pEnd = nullptr;
      if (bOutside) {
        double dA = (pA[0] - pV[0]) * (pA[0] - pV[0]) + (pA[1] - pV[1]) * (pA[1] - pV[1]);
        double dB = (pB[0] - pV[0]) * (pB[0] - pV[0]) + (pB[1] - pV[1]) * (pB[1] - pV[1]);
        pEnd = dB < dA ? pB : pA;
        d2 = dB < dA ? dB : dA;
      }
      double d = sqrt(d2);
      if (!(d < *pBest)) continue;  /* strictly: the first minimum wins */
      *pBest = d;
      if (!pDirection) continue;
      double aNear[2];
      if (pEnd) {
        aNear[0] = pEnd[0];
        aNear[1] = pEnd[1];
      } else {
        /* The foot, made explicit in a frame where the edge runs along x: there it lies
           straight above or below the vertex, at the edge's height. */
        double a = line_direction_angle(pA[0], pA[1], pB[0], pB[1]);
        double aStart[2] = {pA[0], pA[1]};
        rotate_polygon_about(aStart, 1, pV[0], pV[1], a, 0);
        aNear[0] = pV[0];
        aNear[1] = aStart[1];
        rotate_polygon_about(aNear, 1, pV[0], pV[1], a, 1);
      }
      *pDirection = bFromVertex ? angle_to_point(pV[0], pV[1], aNear[0], aNear[1])
                                : angle_to_point(aNear[0], aNear[1], pV[0], pV[1]);
    }
  }
}

}  // namespace

int32_t polygon_distance(const double *aPtsA, int32_t nA, const double *aPtsB, int32_t nB,
                         double *pDistance, double *pDirection) {
  NEST_COUNT_CALL();
  *pDistance = NEST_INFINITY;
  if (pDirection) *pDirection = 0.0;
  vertices_against_edges(aPtsA, nA, aPtsB, nB, true, pDistance, pDirection);
  vertices_against_edges(aPtsB, nB, aPtsA, nA, false, pDistance, pDirection);
  return 0;
}

int32_t min_area_bounding_rectangle(const double *aPts, int32_t n, const double *aHull,
                                    int32_t nHull, double **ppRect) {
  NEST_COUNT_CALL();
  *ppRect = nullptr;
  double *aH = nullptr;
  int32_t nH = nHull;
  if (nHull == 0) {
    if (n < 1) return 9;
    if (convex_hull(aPts, n, &aH, &nH) != 0) return 99;
  } else {
    aH = (double *)ne_malloc(sizeof(double) * 2 * (size_t)nHull);
    if (!aH) return 99;
    memcpy(aH, aHull, sizeof(double) * 2 * (size_t)nHull);
  }
  double *aRect = (double *)ne_malloc(sizeof(double) * 8);
  double *aWork = (double *)ne_malloc(sizeof(double) * 2 * (size_t)(nH > 0 ? nH : 1));
  if (!aRect || !aWork || nH < 1) {
    ne_free(aH);
    ne_free(aRect);
    ne_free(aWork);
    return aRect && aWork ? 9 : 99;
  }
  double best = NEST_INFINITY;
  for (int32_t i = 0; i < nH; i++) {
    const double *pI = aH + 2 * i, *pJ = aH + 2 * ((i + 1) % nH);
    double a = angle_to_point(pI[0], pI[1], pJ[0], pJ[1]);
    memcpy(aWork, aH, sizeof(double) * 2 * (size_t)nH);
    rotate_polygon_about(aWork, nH, pI[0], pI[1], a, 0);  /* the edge now runs along +x */
    double minx = aWork[2 * polygon_extreme_vertex(aWork, nH, EXTREME_MIN_X)];
    double maxx = aWork[2 * polygon_extreme_vertex(aWork, nH, EXTREME_MAX_X)];
    double maxy = aWork[2 * polygon_extreme_vertex(aWork, nH, EXTREME_MAX_Y) + 1];
    double miny = aWork[2 * polygon_extreme_vertex(aWork, nH, EXTREME_MIN_Y) + 1];
    double area = (maxy - miny) * (maxx - minx);
    if (!(area < best)) continue;  /* a later tie keeps the earlier rectangle */
    best = area;
    double aCorners[8] = {minx, maxy, maxx, maxy, maxx, miny, minx, miny};
    rotate_polygon_about(aCorners, 4, pI[0], pI[1], a, 1);
    memcpy(aRect, aCorners, sizeof aCorners);
  }
  ne_free(aH);
  ne_free(aWork);
  *ppRect = aRect;
  return 0;
}
