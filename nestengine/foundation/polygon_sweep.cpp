/*
 * polygon_sweep.cpp: sweeping a polygon along a segment (see polygon_sweep.h).
 */
#include "nestengine/foundation/polygon_sweep.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/equidistant_outline.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/tolerances.h"

// Writes the angle whatever the answer is, so that sweep_monotone can store it as the corner's
// inner angle without measuring it twice. The middle one of the three points is the vertex tested,
// and a negative k selects tolerance 4.
int32_t is_straight_vertex(const double *aThree, int32_t k, double *pAngle) {
  NEST_COUNT_CALL();
  double angle = vertex_angle(aThree, 1, 6);
  if (pAngle) *pAngle = angle;
  return fabs(angle - NEST_PI) < nest_tolerance(k < 0 ? 4 : k) ? 1 : 0;
}

// Splits the outline at its highest and lowest vertex and checks that one chain never falls and
// the other never rises. The two vertex indices are written even when the answer is 0. Monotone
// here means that a horizontal line cuts the polygon in one piece, which is what makes the direct
// sweep possible.
int32_t is_y_monotone(const double *aPts, int32_t n, int32_t *pTop, int32_t *pBottom) {
  NEST_COUNT_CALL();
  int32_t aExt[4];
  polygon_extreme_vertices(aPts, n, aExt);
  int32_t top = aExt[EXTREME_MAX_Y], bottom = aExt[EXTREME_MIN_Y];
  if (pTop) *pTop = top;
  if (pBottom) *pBottom = bottom;
  if (n < 1) return 1;
  // The comparisons are strict, so horizontal edges pass in both chains. With heights 0, 2, 2, 5
  // on the way up the chain is accepted, with 0, 2, 1, 5 it is refused at the third vertex.
  for (int32_t i = bottom; i != top; i = (i + 1) % n)
    if (aPts[2 * ((i + 1) % n) + 1] < aPts[2 * i + 1]) return 0;
  for (int32_t i = top; i != bottom; i = (i + 1) % n)
    if (aPts[2 * ((i + 1) % n) + 1] > aPts[2 * i + 1]) return 0;
  return 1;
}

/* A one-polygon set of m points (copied) with room for its angles. Returns 0, or 99. */
static int32_t single_set(const double *aPts, int32_t m, double ***pppPolys, int32_t **ppCounts,
                          int32_t *pNumber) {
  double **aaPolys = (double **)ne_malloc(sizeof(double *));
  int32_t *aCounts = (int32_t *)ne_malloc(sizeof(int32_t));
  double *aCopy = (double *)ne_malloc((size_t)m * 2 * sizeof(double));
  // The three blocks are checked together so that a partial success can be given back whole; the
  // caller's pointers are written only after all of them exist.
  if (!aaPolys || !aCounts || !aCopy) {
    ne_free(aaPolys);
    ne_free(aCounts);
    ne_free(aCopy);
    return 99;
  }
  memcpy(aCopy, aPts, (size_t)m * 2 * sizeof(double));
  aaPolys[0] = aCopy;
  aCounts[0] = m;
  *pppPolys = aaPolys;
  *ppCounts = aCounts;
  *pNumber = 1;
  return 0;
}

/* The direct sweep of a y-monotone polygon Q (turned frame) into aOut (room for n + 2 points)
   with the given angles carried along into aOutAngles (when aAngles is given). */
static int32_t sweep_monotone(const double *aQ, const double *aAngles, int32_t n, int32_t lo,
                              int32_t hi, double d, double *aOut, double *aOutAngles) {
  // The rising chain stays where it is and the falling chain moves by d in x. On a clockwise
  // outline the falling chain is the right-hand side. The square (0,0), (0,1), (1,1), (1,0) with d
  // = 2, lo = 0 and hi = 1 gives (0,0), (0,1), (3,1), (3,0): the doubled corners (2,0) and (2,1)
  // lie on straight edges and are left out. At most lo and hi are doubled, hence the room for n +
  // 2 points.
  int32_t m = 0;
  auto at = [&](int32_t i, double shift, double *p) {
    // Callers pass lo - 1 and hi + 1, which may be -1 or n; adding n before the second remainder
    // brings negative indices back into range.
    i = ((i % n) + n) % n;
    p[0] = aQ[2 * i] + shift;
    p[1] = aQ[2 * i + 1];
  };
  auto put = [&](const double *p, double angle) {
    aOut[2 * m] = p[0];
    aOut[2 * m + 1] = p[1];
    if (aOutAngles) aOutAngles[m] = angle;
    m++;
  };
  double t[6], angle;
  /* Bottom: Q[lo] + d, then Q[lo], each unless it continues its neighbours straight. */
  at(lo - 1, d, &t[0]); at(lo, d, &t[2]); at(lo, 0, &t[4]);
  if (!is_straight_vertex(t, 4, &angle)) put(&t[2], angle);
  at(lo, d, &t[0]); at(lo, 0, &t[2]); at(lo + 1, 0, &t[4]);
  if (!is_straight_vertex(t, 4, &angle)) put(&t[2], angle);
  // Both neighbours of such a vertex move with it, so its given angle stays valid. The 0.0 stored
  // without given angles is never handed out, because sweep_polygon then has the angles computed.
  for (int32_t i = (lo + 1) % n; i != hi; i = (i + 1) % n) {
    at(i, 0, t);
    put(t, aAngles ? aAngles[i] : 0.0);
  }
  /* Top: Q[hi], then Q[hi] + d. */
  at(hi - 1, 0, &t[0]); at(hi, 0, &t[2]); at(hi, d, &t[4]);
  if (!is_straight_vertex(t, 4, &angle)) put(&t[2], angle);
  at(hi, 0, &t[0]); at(hi, d, &t[2]); at(hi + 1, d, &t[4]);
  if (!is_straight_vertex(t, 4, &angle)) put(&t[2], angle);
  for (int32_t i = (hi + 1) % n; i != lo; i = (i + 1) % n) {
    at(i, d, t);
    put(t, aAngles ? aAngles[i] : 0.0);
  }
  return m;
}

/* The shifted polyline of a polygon that is not monotone: falling edges move by d. A new
   array of *pM points, or null when memory is short. */
static double *shift_falling_edges(const double *aQ, int32_t n, double d, int32_t *pM) {
  // Each edge writes its start and at most one extra point, so 2n points of two doubles are
  // enough.
  double *aOut = (double *)ne_malloc((size_t)n * 4 * sizeof(double));
  int32_t *aDir = (int32_t *)ne_malloc((size_t)n * sizeof(int32_t));
  int32_t m = 0;
  if (!aOut || !aDir) {
    ne_free(aOut);
    ne_free(aDir);
    *pM = 0;
    return nullptr;
  }
  for (int32_t i = 0; i < n; i++) {
    double y0 = aQ[2 * i + 1], y1 = aQ[2 * ((i + 1) % n) + 1];
    aDir[i] = y0 < y1 ? 1 : y0 > y1 ? -1 : 0;
  }
  for (int32_t i = 0; i < n; i++) {
    int32_t next = (i + 1) % n;
    // A horizontal edge directly after a falling one starts with the shift of that edge; its own
    // length then takes up the change to the next edge.
    double s = (aDir[i] == -1 || (aDir[i] == 0 && aDir[(i + n - 1) % n] == -1)) ? d : 0.0;
    aOut[2 * m] = aQ[2 * i] + s;
    aOut[2 * m + 1] = aQ[2 * i + 1];
    m++;
    // Where a rising and a falling edge meet directly, the end point is written with this edge's
    // shift and the next round writes it again with the other one. A falling edge ending at (3,0)
    // before a rising one, with d = 2, gives (5,0) and then (3,0), a horizontal link of length d.
    // The line may cross itself, which is why it goes through split_self_intersections.
    if (aDir[i] != 0 && aDir[next] != 0 && aDir[i] != aDir[next]) {
      aOut[2 * m] = aQ[2 * next] + s;
      aOut[2 * m + 1] = aQ[2 * next + 1];
      m++;
    }
  }
  ne_free(aDir);
  *pM = m;
  return aOut;
}

/* The angles of the set: the given ones, or computed; 1 when a computation fails. */
static int32_t set_angles(double **aaPolys, const int32_t *aCounts, int32_t number,
                          double ***pppAngles) {
  // Zeroed pointers let the failure path free every entry, including those not reached yet.
  double **aa = (double **)ne_calloc((size_t)number, sizeof(double *));
  if (!aa) return 1;
  int32_t rc = 0;
  for (int32_t i = 0; i < number && rc == 0; i++) {
    // Outlines with fewer than three points keep angles of zero, and an empty one still gets a
    // block of one double.
    aa[i] = (double *)ne_calloc((size_t)(aCounts[i] > 0 ? aCounts[i] : 1), sizeof(double));
    if (!aa[i]) rc = 1;
    else if (aCounts[i] >= 3 && inner_angles(aaPolys[i], aCounts[i], aa[i], nullptr) != 0) rc = 1;
  }
  if (rc) {
    for (int32_t i = 0; i < number; i++) ne_free(aa[i]);
    ne_free(aa);
    return 1;
  }
  *pppAngles = aa;
  return 0;
}

// Turns a copy so that the sweep runs along x, builds the outline there, takes angles and areas in
// that frame and turns the result back. The polygon, count and number pointers must be given;
// angles and areas are optional. A return of 1 leaves all outputs empty, so the caller has nothing
// to free.
int32_t sweep_polygon(const double *aPts, const double *aAngles, double area, int32_t n,
                      double ***pppPolys, int32_t *pNumber, double ***pppAngles,
                      double **ppAreas, int32_t **ppCounts, double d, double direction,
                      int32_t mode) {
  NEST_COUNT_CALL();
  *pppPolys = nullptr;
  *pNumber = 0;
  *ppCounts = nullptr;
  if (pppAngles) *pppAngles = nullptr;
  if (ppAreas) *ppAreas = nullptr;
  if (n < 1) return 1;
  // A negative distance becomes a positive one in the opposite direction, since the steps below
  // add d to the side that leads.
  if (d < 0.0) {
    direction += NEST_PI;
    d = -d;
  }
  double *aQ = (double *)ne_malloc((size_t)n * 2 * sizeof(double));
  double *aOut = (double *)ne_malloc(((size_t)n + 2) * 2 * sizeof(double));
  double *aOutAngles = (double *)ne_malloc(((size_t)n + 2) * sizeof(double));
  if (!aQ || !aOut || !aOutAngles) {
    ne_free(aQ);
    ne_free(aOut);
    ne_free(aOutAngles);
    return 1;
  }
  memcpy(aQ, aPts, (size_t)n * 2 * sizeof(double));
  // The first vertex is the pivot of both turns; the turn back at the end must use the same point
  // and direction, or the result would land elsewhere.
  double cx = aPts[0], cy = aPts[1];
  rotate_polygon_about(aQ, n, cx, cy, direction, 0);

  int32_t top = 0, bottom = 0, bMonotone = 1, bGivenAngles = 0;
  // No sweep means a plain copy, with the given angles carried over unchanged.
  if (d == 0.0) {
    memcpy(aOut, aQ, (size_t)n * 2 * sizeof(double));
    if (single_set(aOut, n, pppPolys, ppCounts, pNumber)) bMonotone = -1;
    bGivenAngles = aAngles != nullptr;
    if (aAngles) memcpy(aOutAngles, aAngles, (size_t)n * sizeof(double));
  } else {
    // Mode 1 takes the caller's word that the outline is monotone in this direction and only looks
    // up the extremes. Fewer than three points need no test.
    if (n < 3 || mode == 1) {
      int32_t aExt[4];
      polygon_extreme_vertices(aQ, n, aExt);
      top = aExt[EXTREME_MAX_Y];
      bottom = aExt[EXTREME_MIN_Y];
    } else {
      bMonotone = is_y_monotone(aQ, n, &top, &bottom);
    }
    if (bMonotone) {
      int32_t m;
      if (n == 1) {
        double aTwo[4] = {aQ[0], aQ[1], aQ[0] + d, aQ[1]};
        memcpy(aOut, aTwo, sizeof aTwo);
        m = 2;
      } else if (n == 2 && aQ[1] == aQ[3]) {
        // A horizontal segment swept along itself stays a segment, from its left end to its right
        // end plus d: x from 1 to 4 with d = 2 becomes 1 to 6.
        int32_t l = aQ[0] <= aQ[2] ? 0 : 1;
        double aTwo[4] = {aQ[2 * l], aQ[2 * l + 1], aQ[2 * (1 - l)] + d, aQ[2 * (1 - l) + 1]};
        memcpy(aOut, aTwo, sizeof aTwo);
        m = 2;
      } else {
        m = sweep_monotone(aQ, aAngles, n, bottom, top, d, aOut, aOutAngles);
        bGivenAngles = aAngles != nullptr;
      }
      if (single_set(aOut, m, pppPolys, ppCounts, pNumber)) bMonotone = -1;
    } else {
      int32_t m = 0;
      double *aLine = shift_falling_edges(aQ, n, d, &m);
      if (aLine) split_self_intersections(aLine, m, pppPolys, pNumber, nullptr, ppCounts);
      ne_free(aLine);
    }
  }
  ne_free(aQ);

  // The value -1 marks a set that could not be allocated, apart from 0 for a polygon that is not
  // monotone.
  int32_t rc = bMonotone < 0 ? 1 : 0;
  /* Angles and areas, then the turn back into the caller's frame. */
  if (rc == 0 && pppAngles) {
    if (bGivenAngles && *pNumber == 1) {
      double **aa = (double **)ne_malloc(sizeof(double *));
      double *a = (double *)ne_malloc((size_t)(*ppCounts)[0] * sizeof(double));
      if (aa && a) {
        memcpy(a, aOutAngles, (size_t)(*ppCounts)[0] * sizeof(double));
        aa[0] = a;
        *pppAngles = aa;
      } else {
        ne_free(aa);
        ne_free(a);
        rc = 1;
      }
    } else {
      rc = set_angles(*pppPolys, *ppCounts, *pNumber, pppAngles);
    }
  }
  if (rc == 0 && ppAreas) {
    *ppAreas = (double *)ne_malloc((size_t)(*pNumber > 0 ? *pNumber : 1) * sizeof(double));
    if (!*ppAreas) rc = 1;
    for (int32_t i = 0; rc == 0 && i < *pNumber; i++) {
      // The short formula needs a single monotone outline and a known area, because only then does
      // every horizontal cut grow by exactly d. The unit square with d = 2 gives 1 + 1 * 2 = 3. A
      // negative area means unknown and is measured instead.
      if (bMonotone == 1 && area >= 0.0 && *pNumber == 1 && (*ppCounts)[0] > 2) {
        /* The swept band adds its height times the distance. */
        double yTop = *pNumber ? polygon_max_y((*pppPolys)[0], (*ppCounts)[0]) : 0.0;
        double yBottom = polygon_min_y((*pppPolys)[0], (*ppCounts)[0]);
        (*ppAreas)[0] = area + (yTop - yBottom) * d;
      } else {
        polygon_signed_area((*pppPolys)[i], (*ppCounts)[i], &(*ppAreas)[i]);
      }
    }
  }
  // This comes after the areas because the height used there is measured across the sweep
  // direction, which is the y extent only in the turned frame.
  for (int32_t i = 0; i < *pNumber; i++)
    rotate_polygon_about((*pppPolys)[i], (*ppCounts)[i], cx, cy, direction, 1);
  ne_free(aOut);
  ne_free(aOutAngles);
  if (rc != 0) {
    free_polygon_set(*pppPolys, pppAngles ? *pppAngles : nullptr, *ppCounts,
                     ppAreas ? *ppAreas : nullptr, *pNumber);
    *pppPolys = nullptr;
    *ppCounts = nullptr;
    *pNumber = 0;
    if (pppAngles) *pppAngles = nullptr;
    if (ppAreas) *ppAreas = nullptr;
  }
  return rc;
}

// Chains the sweeps, each starting from the result of the one before. A unit square swept by 2
// along x and then by 3 along y grows to 3 by 1 and then to 3 by 4. If a later step fails,
// sweep_polygon has already emptied the outputs.
int32_t sweep_polygon_multi(const double *aPts, const double *aAngles, double area, int32_t n,
                            double ***pppPolys, int32_t *pNumber, double ***pppAngles,
                            double **ppAreas, int32_t **ppCounts, const double *aDistances,
                            const double *aDirections, int32_t nSweeps, int32_t mode) {
  NEST_COUNT_CALL();
  *pppPolys = nullptr;
  *pNumber = 0;
  *ppCounts = nullptr;
  if (pppAngles) *pppAngles = nullptr;
  if (ppAreas) *ppAreas = nullptr;
  if (n < 1 || nSweeps < 1) return 1;
  int32_t rc = sweep_polygon(aPts, aAngles, area, n, pppPolys, pNumber, pppAngles, ppAreas,
                             ppCounts, aDistances[0], aDirections[0], mode);
  for (int32_t s = 1; s < nSweeps && rc == 0 && *pNumber > 0; s++) {
    /* Keep the first polygon of the previous sweep (the others are dropped) and sweep it. */
    double *aKeep = (*pppPolys)[0];
    double *aKeepAngles = pppAngles ? (*pppAngles)[0] : nullptr;
    int32_t nKeep = (*ppCounts)[0];
    // Without areas there is none to carry on, and -1.0 is the mark for unknown.
    double keepArea = ppAreas ? (*ppAreas)[0] : -1.0;
    (*pppPolys)[0] = nullptr;
    // The kept arrays are taken out of the set before it is released, as the next sweep still
    // reads them; they are freed after it.
    if (pppAngles) (*pppAngles)[0] = nullptr;
    free_polygon_set(*pppPolys, pppAngles ? *pppAngles : nullptr, *ppCounts,
                     ppAreas ? *ppAreas : nullptr, *pNumber);
    // Mode 0 is passed whatever the caller chose, because being monotone for the first direction
    // says nothing about the next one.
    rc = sweep_polygon(aKeep, aKeepAngles, keepArea, nKeep, pppPolys, pNumber, pppAngles,
                       ppAreas, ppCounts, aDistances[s], aDirections[s], 0);
    ne_free(aKeep);
    ne_free(aKeepAngles);
  }
  return rc;
}
