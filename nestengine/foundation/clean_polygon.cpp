/*
 * clean_polygon.cpp: the four cleaning passes over a closed outline and their fixpoint loop.
 *
 * Every pass walks the vertices by index and removes vertices by shifting the tail of the arrays
 * down, so an index that lies behind a removed vertex moves down by one; the helpers below keep
 * the walking index on the same vertex across such a shift (also when the removed vertex is
 * vertex 0, reached as the successor of the last one).
 *
 * The angle array, when given, is kept in step: after a removal the angles of the vertices next
 * to the change are measured again from their new neighbours.
 *
 * Leaves the angle and segment primitives to angles.h and segments.h.
 */
#include "nestengine/foundation/clean_polygon.h"

#include <math.h>
#include <string.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/option_bits.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/tolerances.h"

/* ---- Private helpers ---------------------------------------------------------------------- */

static inline int32_t _cleanWrap(int32_t i, int32_t n) { return ((i % n) + n) % n; }

static inline const double *_cleanPoint(const double *aPoints, int32_t i, int32_t n) {
  return aPoints + 2 * _cleanWrap(i, n);
}

/* Vertex angle at j from its neighbours j - 1 and j + 1 (wrapping), ccw, snapped with 10^-k. */
static double _cleanAngleAt(const double *aPoints, int32_t j, int32_t n, int32_t k) {
  const double *p0 = _cleanPoint(aPoints, j - 1, n), *p1 = _cleanPoint(aPoints, j, n),
               *p2 = _cleanPoint(aPoints, j + 1, n);
  return vertex_angle_of_coords(p0[0], p0[1], p1[0], p1[1], p2[0], p2[1], 1, k);
}

static void _cleanRefreshAngle(const double *aPoints, double *aAngles, int32_t j, int32_t n) {
  if (aAngles == nullptr || n < 1) return;
  aAngles[_cleanWrap(j, n)] = _cleanAngleAt(aPoints, j, n, 6);
}

/* Where the vertex at index i stands after vertex j was removed (i itself when it was j: its
   successor takes that place). */
static inline int32_t _cleanShifted(int32_t i, int32_t j) { return i > j ? i - 1 : i; }

/* Removes vertex j (0..n-1) and returns where the vertex at index i now stands (i itself when it
   was j: its successor takes that place). */
static int32_t _cleanRemove(double *aPoints, double *aAngles, int32_t *pN, int32_t j, int32_t i) {
  int32_t n = *pN;
  int32_t nTail = n - j - 1;
  if (nTail > 0) {
    memmove(aPoints + 2 * j, aPoints + 2 * (j + 1), (size_t)nTail * 2 * sizeof(double));
    if (aAngles != nullptr) memmove(aAngles + j, aAngles + j + 1, (size_t)nTail * sizeof(double));
  }
  *pN = n - 1;
  return _cleanShifted(i, j);
}

/* Removes the successor of vertex i and refreshes the angles at i and at its new successor;
   returns the new index of i. */
static int32_t _cleanRemoveSuccessor(double *aPoints, double *aAngles, int32_t *pN, int32_t i) {
  int32_t j = _cleanWrap(i + 1, *pN);
  i = _cleanRemove(aPoints, aAngles, pN, j, i);
  _cleanRefreshAngle(aPoints, aAngles, i, *pN);
  _cleanRefreshAngle(aPoints, aAngles, i + 1, *pN);
  return i;
}

static int32_t _cleanNear(const double *p, const double *q, double tol) {
  return fabs(p[0] - q[0]) < tol && fabs(p[1] - q[1]) < tol;
}

/* ---- Pass 1: coincident neighbours -------------------------------------------------------- */

static void _cleanCoincident(double *aPoints, double *aAngles, int32_t *pN) {
  for (int32_t i = 0; i < *pN; i++) {
    while (*pN >= 2 &&
           _cleanNear(_cleanPoint(aPoints, i, *pN), _cleanPoint(aPoints, i + 1, *pN),
                      NEST_CLEAN_COINCIDENT)) {
      i = _cleanRemoveSuccessor(aPoints, aAngles, pN, i);
    }
  }
}

/* ---- Pass 2: small corners, spikes and hairline notches ----------------------------------- */

/* 1 when the edge p[i]-p[i+2] that would replace p[i+1] crosses or touches one of the other
   edges, from (p[i+3], p[i+4]) round to the edge that ends at p[i-1]. */
static int32_t _cleanShortcutBlocked(const double *aPoints, int32_t n, int32_t i) {
  const double *pA = _cleanPoint(aPoints, i, n), *pC = _cleanPoint(aPoints, i + 2, n);
  double xMin = fmin(pA[0], pC[0]) - NEST_BOX_MARGIN, xMax = fmax(pA[0], pC[0]) + NEST_BOX_MARGIN;
  double yMin = fmin(pA[1], pC[1]) - NEST_BOX_MARGIN, yMax = fmax(pA[1], pC[1]) + NEST_BOX_MARGIN;
  for (int32_t k = i + 3; k <= i + n - 2; k++) {
    const double *p = _cleanPoint(aPoints, k, n), *q = _cleanPoint(aPoints, k + 1, n);
    if (fmax(p[0], q[0]) < xMin || fmin(p[0], q[0]) > xMax || fmax(p[1], q[1]) < yMin ||
        fmin(p[1], q[1]) > yMax)
      continue;
    double s[2];
    int32_t result = 0, detail = 0;
    segment_intersection(pA[0], pA[1], pC[0], pC[1], p[0], p[1], q[0], q[1], s, &result, &detail,
                         3, 6);
    if (result == 2 || (result == 1 && detail >= 1 && detail <= 8)) return 1;
  }
  return 0;
}

/* Decides whether the middle vertex of the triangle at i goes. */
static int32_t _cleanCornerGoes(const double *aPoints, int32_t n, int32_t i, int32_t mode,
                                double spike_area, double spike_angle, double corner_area,
                                double threshold) {
  const double *pA = _cleanPoint(aPoints, i, n), *pB = _cleanPoint(aPoints, i + 1, n),
               *pC = _cleanPoint(aPoints, i + 2, n);
  double area = triangle_area_of_coords(pA[0], pA[1], pB[0], pB[1], pC[0], pC[1]);
  if (area >= threshold) return 0;
  double theta = vertex_angle_of_coords(pA[0], pA[1], pB[0], pB[1], pC[0], pC[1], 1, 12);
  int32_t isSpike = 0, isCorner = 0;
  if (mode == 0) {
    isSpike = area < spike_area &&
              (theta < spike_angle || theta > NEST_TWO_PI - NEST_CLEAN_FULL_TURN);
    isCorner = area < corner_area && theta < NEST_PI;
  } else if (mode == 1) {
    isSpike = area < spike_area &&
              (theta > NEST_TWO_PI - spike_angle || theta < NEST_CLEAN_FULL_TURN);
    isCorner = area < corner_area && theta > NEST_PI;
  }
  /* A hairline notch goes in any mode: it is an artefact, not a shape. */
  if (area < NEST_CLEAN_AREA_FLOOR && fabs(theta - NEST_TWO_PI) < NEST_CLEAN_HAIRLINE) return 1;
  if (!isSpike && !isCorner) return 0;
  /* Keep the corner when dropping it would widen the angle at its predecessor: that would turn
     a small notch into a larger one instead of smoothing it. */
  const double *pPrev = _cleanPoint(aPoints, i - 1, n);
  double a1 = vertex_angle_of_coords(pPrev[0], pPrev[1], pA[0], pA[1], pB[0], pB[1], 1, 12);
  double a2 = vertex_angle_of_coords(pPrev[0], pPrev[1], pA[0], pA[1], pC[0], pC[1], 1, 12);
  if (a2 >= a1 && a1 >= NEST_CLEAN_NULL_ANGLE) return 0;
  if (n <= 4) return 1;
  return !_cleanShortcutBlocked(aPoints, n, i);
}

static void _cleanCorners(double *aPoints, double *aAngles, int32_t *pN, int32_t mode,
                          double spike_area, double spike_angle, double corner_area) {
  double threshold = fmax(NEST_CLEAN_AREA_FLOOR, fmax(spike_area, corner_area));
  int32_t removed = 1;
  while (removed && *pN >= 3) {
    removed = 0;
    int32_t i = 0;
    while (i < *pN && *pN >= 3) {
      if (!_cleanCornerGoes(aPoints, *pN, i, mode, spike_area, spike_angle, corner_area,
                            threshold)) {
        i++;
        continue;
      }
      removed = 1;
      i = _cleanRemoveSuccessor(aPoints, aAngles, pN, i);
      if (*pN >= 2 && _cleanNear(_cleanPoint(aPoints, i, *pN), _cleanPoint(aPoints, i + 1, *pN),
                                 NEST_CLEAN_COINCIDENT)) {
        i = _cleanRemove(aPoints, aAngles, pN, i, i);
        _cleanRefreshAngle(aPoints, aAngles, i - 1, *pN);
        _cleanRefreshAngle(aPoints, aAngles, i, *pN);
      }
      /* the same position is looked at again */
    }
  }
}

/* ---- Pass 3: crossing edges (small bow ties) ---------------------------------------------- */

static void _cleanCrossings(double *aPoints, double *aAngles, int32_t *pN) {
  int32_t i = 0;
  while (i < *pN && *pN >= 4) {
    int32_t n = *pN;
    const double *p0 = _cleanPoint(aPoints, i, n), *p1 = _cleanPoint(aPoints, i + 1, n),
                 *p2 = _cleanPoint(aPoints, i + 2, n), *p3 = _cleanPoint(aPoints, i + 3, n);
    double s[2];
    int32_t result = 0, detail = 0;
    segment_intersection(p0[0], p0[1], p1[0], p1[1], p2[0], p2[1], p3[0], p3[1], s, &result,
                         &detail, 6, 6);
    if (!(result == 2 || (result == 1 && detail >= 1 && detail <= 8))) {
      i++;
      continue;
    }
    /* The loop p[i+1], p[i+2] is cut off: p[i+1] moves to the crossing, p[i+2] goes. iS
       follows the crossing's vertex through the removals. */
    int32_t iS = _cleanWrap(i + 1, n);
    aPoints[2 * iS] = s[0];
    aPoints[2 * iS + 1] = s[1];
    int32_t iGone = _cleanWrap(i + 2, n);
    i = _cleanRemove(aPoints, aAngles, pN, iGone, i);
    iS = _cleanShifted(iS, iGone);
    if (_cleanNear(aPoints + 2 * i, aPoints + 2 * iS, NEST_CLEAN_BOWTIE_MERGE)) {
      iGone = i;
      i = _cleanRemove(aPoints, aAngles, pN, iGone, i);
      iS = _cleanShifted(iS, iGone);
    }
    if (*pN >= 2 && _cleanNear(aPoints + 2 * iS, _cleanPoint(aPoints, iS + 1, *pN),
                               NEST_CLEAN_BOWTIE_MERGE)) {
      iGone = iS;
      i = _cleanRemove(aPoints, aAngles, pN, iGone, i);
      iS = _cleanWrap(iGone, *pN);
    }
    if (*pN >= 3) {
      double angle = _cleanAngleAt(aPoints, iS, *pN, 6);
      if (fabs(angle) < NEST_CLEAN_BOWTIE_ANGLE ||
          fabs(angle - NEST_TWO_PI) < NEST_CLEAN_BOWTIE_ANGLE)
        i = _cleanRemove(aPoints, aAngles, pN, iS, i);
    }
    if (aAngles != nullptr)
      for (int32_t j = 0; j < *pN; j++) _cleanRefreshAngle(aPoints, aAngles, j, *pN);
    /* the same position is tested again */
  }
}

/* ---- Pass 4: straight vertices ------------------------------------------------------------ */

static void _cleanStraight(double *aPoints, double *aAngles, int32_t *pN) {
  for (int32_t i = 0; i < *pN && *pN >= 3; i++) {
    double theta = _cleanAngleAt(aPoints, i + 1, *pN, 6);
    /* On the convex side a looser tolerance in degrees applies: a vertex that bends the
       outline outwards by a hair only adds work. */
    if (fabs(theta - NEST_PI) < NEST_CLEAN_STRAIGHT ||
        (theta <= NEST_PI && fabs(theta * 180.0 / NEST_PI - 180.0) < NEST_CLEAN_STRAIGHT_DEG))
      i = _cleanRemoveSuccessor(aPoints, aAngles, pN, i);
  }
}

/* ---- Marked vertices ---------------------------------------------------------------------- */

/* Removes vertex j of points and marks; the neighbours of the gap are marked. Returns where
   the vertex at index i now stands. */
static int32_t _cleanRemoveMarked(double *aPoints, unsigned char *aMarks, int32_t *pN, int32_t j,
                                  int32_t i) {
  int32_t nTail = *pN - j - 1;
  if (nTail > 0) memmove(aMarks + j, aMarks + j + 1, (size_t)nTail);
  i = _cleanRemove(aPoints, nullptr, pN, j, i);
  if (*pN > 0) {
    aMarks[_cleanWrap(j - 1, *pN)] = 1;
    aMarks[_cleanWrap(j, *pN)] = 1;
  }
  return i;
}

/* The marked vertex i goes: coincident with its successor, or the tip of a spike. */
static int32_t _cleanMarkedGoes(const double *aPoints, int32_t n, int32_t i, double spike_area,
                                double spike_angle) {
  if (_cleanNear(_cleanPoint(aPoints, i, n), _cleanPoint(aPoints, i + 1, n),
                 NEST_CLEAN_COINCIDENT)) {
    return 1;
  }
  return _cleanCornerGoes(aPoints, n, _cleanWrap(i - 1, n), 0, spike_area, spike_angle, 0.0,
                          fmax(NEST_CLEAN_AREA_FLOOR, spike_area));
}

/* ---- API ---------------------------------------------------------------------------------- */

int32_t clean_polygon_marked(double *aPoints, unsigned char *aMarks, int32_t *pnCount,
                             double spike_area, double spike_angle) {
  NEST_COUNT_CALL();
  if (aPoints == nullptr || aMarks == nullptr || pnCount == nullptr) return 0;
  for (int32_t removed = 1; removed && *pnCount > 3;) {
    removed = 0;
    for (int32_t i = 0; i < *pnCount && *pnCount > 3; i++) {
      if (!aMarks[i] || !_cleanMarkedGoes(aPoints, *pnCount, i, spike_area, spike_angle)) {
        continue;
      }
      _cleanRemoveMarked(aPoints, aMarks, pnCount, i, i);
      removed = 1;
      i = -1;  /* the marks moved: look at every marked vertex again */
    }
  }
  return 0;
}


int32_t clean_polygon(double *aPoints, double *aAngles, int32_t *pnCount, int32_t options,
                      int32_t mode, double spike_area, double spike_angle, double corner_area) {
  NEST_COUNT_CALL();
  if (aPoints == nullptr || pnCount == nullptr || *pnCount < 0) return 0;
  int32_t nBefore;
  do {
    nBefore = *pnCount;
    if (option_bit_set(options, 0)) _cleanCoincident(aPoints, aAngles, pnCount);
    if (option_bit_set(options, 1))
      _cleanCorners(aPoints, aAngles, pnCount, mode, spike_area, spike_angle, corner_area);
    if (option_bit_set(options, 2)) _cleanCrossings(aPoints, aAngles, pnCount);
    if (option_bit_set(options, 3)) _cleanStraight(aPoints, aAngles, pnCount);
  } while (*pnCount != nBefore);
  return 0;
}
