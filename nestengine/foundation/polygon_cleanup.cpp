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

int32_t remove_reversing_spikes(double *aPts, int32_t *pN, int32_t nKeep) {
  NEST_COUNT_CALL();
  bool bChanged = true;
  while (bChanged && *pN > nKeep) {
    bChanged = false;
    for (int32_t i = 0; i < *pN && *pN > nKeep; i++) {
      const int32_t n = *pN;
      const double *pP = &aPts[2 * ((i + n - 1) % n)], *pT = &aPts[2 * i];
      const double *pQ = &aPts[2 * ((i + 1) % n)];
      const double ux = pT[0] - pP[0], uy = pT[1] - pP[1], vx = pQ[0] - pT[0], vy = pQ[1] - pT[1];
      const double cross = ux * vy - uy * vx, dot = ux * vx + uy * vy;
      if (!(dot < 0.0) || fabs(cross) > 1e-9 * hypot(ux, uy) * hypot(vx, vy)) continue;
      remove_vertex(aPts, nullptr, n, i);
      (*pN)--;
      bChanged = true;
    }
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

/* ---- Duplicate polygons ---------------------------------------------------------------- */

namespace {

/* The polygons being compared: each read from its canonical start, the rotation that makes
   its vertex sequence smallest, so that two polygons with the same vertices in the same cyclic
   order read alike from there. */
typedef struct DuplicateSearch {
  double **aaPolygons;
  const int32_t *aCounts;
  int32_t *aStart;
} DuplicateSearch;

int32_t compare_points(const double *pP, const double *pQ) {
  if (pP[0] != pQ[0]) return pP[0] < pQ[0] ? -1 : 1;
  if (pP[1] != pQ[1]) return pP[1] < pQ[1] ? -1 : 1;
  return 0;
}

/* Polygon P read from rotation r against P read from rotation s. */
int32_t compare_rotations(const double *aP, int32_t c, int32_t r, int32_t s) {
  for (int32_t t = 0; t < c; t++) {
    int32_t cmp = compare_points(aP + 2 * ((r + t) % c), aP + 2 * ((s + t) % c));
    if (cmp != 0) return cmp;
  }
  return 0;
}

/* The rotation that reads smallest; only rotations starting at a smallest vertex compete, and
   there is more than one of those only when the polygon revisits that vertex. */
int32_t canonical_start(const double *aP, int32_t c) {
  int32_t best = 0;
  for (int32_t k = 1; k < c; k++) {
    int32_t cmp = compare_points(aP + 2 * k, aP + 2 * best);
    if (cmp < 0 || (cmp == 0 && compare_rotations(aP, c, k, best) < 0)) best = k;
  }
  return best;
}

/* Order of polygons i and j: by count, then by their sequences from the canonical starts,
   then by index (so that the first of equal polygons comes first). */
int32_t compare_polygons(const DuplicateSearch *pS, int32_t i, int32_t j) {
  int32_t c = pS->aCounts[i];
  if (c != pS->aCounts[j]) return c < pS->aCounts[j] ? -1 : 1;
  const double *aI = pS->aaPolygons[i], *aJ = pS->aaPolygons[j];
  for (int32_t t = 0; t < c; t++) {
    int32_t cmp = compare_points(aI + 2 * ((pS->aStart[i] + t) % c),
                                 aJ + 2 * ((pS->aStart[j] + t) % c));
    if (cmp != 0) return cmp;
  }
  return 0;
}

/* Merge sort of the index array by compare_polygons (then index); aWork as long as aIdx. */
void sort_polygons(const DuplicateSearch *pS, int32_t *aIdx, int32_t *aWork, int32_t n) {
  if (n < 2) return;
  int32_t h = n / 2;
  sort_polygons(pS, aIdx, aWork, h);
  sort_polygons(pS, aIdx + h, aWork, n - h);
  int32_t l = 0, r = h, o = 0;
  while (l < h && r < n) {
    int32_t cmp = compare_polygons(pS, aIdx[l], aIdx[r]);
    if (cmp < 0 || (cmp == 0 && aIdx[l] < aIdx[r])) {
      aWork[o++] = aIdx[l++];
    } else {
      aWork[o++] = aIdx[r++];
    }
  }
  while (l < h) aWork[o++] = aIdx[l++];
  while (r < n) aWork[o++] = aIdx[r++];
  for (int32_t k = 0; k < n; k++) aIdx[k] = aWork[k];
}

}  // namespace

/* Sorting brings equal polygons together, so the search takes m log m comparisons instead of
   comparing every pair. */
int32_t find_duplicate_polygons(double **aaPolygons, const int32_t *aCounts, int32_t m,
                                int32_t **paFlags, int32_t *pNumber) {
  NEST_COUNT_CALL();
  *pNumber = 0;
  int32_t *aFlags = (int32_t *)ne_calloc((size_t)(m > 0 ? m : 1), sizeof(int32_t));
  *paFlags = aFlags;
  if (!aFlags) return 99;
  if (m < 2) return 0;
  int32_t *aStart = (int32_t *)ne_malloc(sizeof(int32_t) * (size_t)m);
  int32_t *aIdx = (int32_t *)ne_malloc(sizeof(int32_t) * (size_t)m);
  int32_t *aWork = (int32_t *)ne_malloc(sizeof(int32_t) * (size_t)m);
  if (!aStart || !aIdx || !aWork) {
    ne_free(aStart);
    ne_free(aIdx);
    ne_free(aWork);
    ne_free(aFlags);
    *paFlags = nullptr;
    return 99;
  }
  int32_t nSorted = 0;
  for (int32_t i = 0; i < m; i++) {
    if (aCounts[i] <= 0) continue;  /* an empty polygon repeats nothing */
    aStart[i] = canonical_start(aaPolygons[i], aCounts[i]);
    aIdx[nSorted++] = i;
  }
  const DuplicateSearch search = {aaPolygons, aCounts, aStart};
  sort_polygons(&search, aIdx, aWork, nSorted);
  /* In each run of equal polygons the first (lowest index) stays; the others repeat it. */
  for (int32_t k = 1; k < nSorted; k++) {
    if (compare_polygons(&search, aIdx[k - 1], aIdx[k]) == 0) {
      aFlags[aIdx[k]] = 1;
      (*pNumber)++;
    }
  }
  ne_free(aStart);
  ne_free(aIdx);
  ne_free(aWork);
  return 0;
}
