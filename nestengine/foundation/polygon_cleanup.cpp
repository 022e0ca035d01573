/*
 * polygon_cleanup.cpp: duplicate and straight vertices, duplicate polygons (see
 * polygon_cleanup.h).
 */
#include "nestengine/foundation/polygon_cleanup.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/tolerances.h"

namespace {

/* Removes vertex j (and its companion value) by shifting the tail down. */
void remove_vertex(double *aPts, double *aExtra, int32_t n, int32_t j) {
  for (int32_t m = j; m + 1 < n; m++) {
    aPts[2 * m] = aPts[2 * (m + 1)];
    aPts[2 * m + 1] = aPts[2 * (m + 1) + 1];
    if (aExtra) aExtra[m] = aExtra[m + 1];
  }
}

}  // namespace

int32_t remove_duplicate_points(double *aPts, double *aExtra, int32_t *pN, int32_t k,
                                int32_t *pChanged) {
  NEST_COUNT_CALL();
  if (pChanged) *pChanged = 0;
  int32_t n = *pN;
  if (n < 1) return 0;
  double e = nest_tolerance(k);
  /* A single vertex is its own successor; removing it would leave an empty polygon that the
     callers still read vertex 0 of, so the last vertex stays. */
  for (int32_t i = 0; i < n && n > 1;) {
    int32_t j = (i + 1) % n;
    if (fabs(aPts[2 * i] - aPts[2 * j]) < e && fabs(aPts[2 * i + 1] - aPts[2 * j + 1]) < e) {
      remove_vertex(aPts, aExtra, n, j);
      n--;
      *pN = n;
      if (pChanged) *pChanged = 1;
      if (j < i) i--;  /* vertex 0 went: vertex i moved down one place */
      continue;
    }
    i++;
  }
  return 0;
}

int32_t remove_straight_vertices(double *aPts, double *aAngles, int32_t *pN, int32_t k1,
                                 int32_t k2) {
  NEST_COUNT_CALL();
  double e1 = nest_tolerance(k1 < 0 ? 4 : k1);
  double e2 = nest_tolerance(k2 < 0 ? 4 : k2);
  int32_t n = *pN;
  if (n < 1) return 0;
  for (int32_t i = 0; i < n;) {
    int32_t j = (i + 1) % n;
    double theta;
    if (aAngles) {
      theta = aAngles[j];
    } else {
      const double *p0 = aPts + 2 * i, *p1 = aPts + 2 * j, *p2 = aPts + 2 * ((i + 2) % n);
      theta = vertex_angle_of_coords(p0[0], p0[1], p1[0], p1[1], p2[0], p2[1], 1, 6);
    }
    double dev = fabs(theta - NEST_PI);
    if ((dev < e1 && theta <= NEST_PI) || (dev < e2 && theta >= NEST_PI)) {
      remove_vertex(aPts, aAngles, n, j);
      n--;
      *pN = n;
      if (j < i) i--;
      continue;
    }
    i++;
  }
  return 0;
}

int32_t find_duplicate_polygons(double **aaPolygons, const int32_t *aCounts, int32_t m,
                                int32_t **paFlags, int32_t *pNumber) {
  NEST_COUNT_CALL();
  *pNumber = 0;
  int32_t *aFlags = (int32_t *)ne_calloc((size_t)(m > 0 ? m : 1), sizeof(int32_t));
  *paFlags = aFlags;
  if (!aFlags) return 99;
  for (int32_t i = 0; i + 1 < m; i++) {
    if (aFlags[i]) continue;
    int32_t c = aCounts[i];
    if (c <= 0) continue;
    const double *pI = aaPolygons[i];
    /* Vertex 1 of polygon i; a one-vertex polygon uses vertex 0 again. */
    const double *pI1 = pI + 2 * (1 % c);
    for (int32_t j = i + 1; j < m; j++) {
      if (aFlags[j] || aCounts[j] != c) continue;
      const double *pJ = aaPolygons[j];
      int32_t kStart = -1;
      for (int32_t k = 0; k < c && kStart < 0; k++) {
        const double *pK = pJ + 2 * k, *pK1 = pJ + 2 * ((k + 1) % c);
        if (pK[0] == pI[0] && pK[1] == pI[1] && pK1[0] == pI1[0] && pK1[1] == pI1[1]) kStart = k;
      }
      if (kStart < 0) continue;  /* only the first matching start is tried */
      bool bSame = true;
      for (int32_t t = 0; t < c && bSame; t++) {
        const double *pA = pJ + 2 * ((kStart + t) % c), *pB = pI + 2 * t;
        bSame = pA[0] == pB[0] && pA[1] == pB[1];
      }
      if (bSame) {
        aFlags[j] = 1;
        (*pNumber)++;
      }
    }
  }
  return 0;
}
