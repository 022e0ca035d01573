/*
 * segments.cpp: segment intersection and point distances (codes in segments.h).
 *
 * segment_intersection runs for every candidate edge pair of every overlap test: it takes its
 * segments by value, allocates nothing and stops right after the parallel test.
 */
#include "nestengine/foundation/segments.h"

#include <math.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/tolerances.h"

namespace {

/* Where a line parameter lies on its segment, with the parameter tolerance e. */
enum SegmentSpot { SPOT_OUTSIDE, SPOT_INSIDE, SPOT_FIRST_END, SPOT_SECOND_END };

SegmentSpot classify_parameter(double t, double e) {
  if (t < -e || t > 1.0 + e) return SPOT_OUTSIDE;
  if (e < t && t < 1.0 - e) return SPOT_INSIDE;
  return t > e ? SPOT_SECOND_END : SPOT_FIRST_END;
}

/* The detail table of segments.h, indexed by the spots of A (rows) and B (columns); 0 where
   the pair is not result 1. */
const int32_t aDetailOfSpots[4][4] = {
    /*               B outside  inside  at Q1  at Q2 */
    /* A outside */ {0, 0, 11, 12},
    /* A inside  */ {0, 0, 3, 4},
    /* A at P1   */ {9, 1, 5, 7},
    /* A at P2   */ {10, 2, 6, 8},
};

}  // namespace

int32_t segment_intersection(double p1x, double p1y, double p2x, double p2y, double q1x,
                             double q1y, double q2x, double q2y, double *pS, int32_t *pResult,
                             int32_t *pDetail, int32_t k_len, int32_t k_par) {
  NEST_COUNT_CALL();
  if (pDetail) *pDetail = 0;
  double ax = p2x - p1x, ay = p2y - p1y;
  double bx = q2x - q1x, by = q2y - q1y;
  double c = ax * by - ay * bx;
  double la = sqrt(ax * ax + ay * ay);
  double lb = sqrt(bx * bx + by * by);
  if (la == 0.0) la = NEST_ZERO_LENGTH;
  if (lb == 0.0) lb = NEST_ZERO_LENGTH;
  if (fabs(c / (la * lb)) < nest_tolerance(k_par)) {
    *pResult = 3;
    return 0;
  }
  double dx = q1x - p1x, dy = q1y - p1y;
  double t = (dx * by - dy * bx) / c;
  double u = (dx * ay - dy * ax) / c;
  pS[0] = p1x + t * ax;
  pS[1] = p1y + t * ay;

  /* One length tolerance for both segments, turned into a parameter tolerance per segment. */
  double l = nest_tolerance(k_len);
  SegmentSpot eA = classify_parameter(t, l / la);
  SegmentSpot eB = classify_parameter(u, l / lb);
  if (eA == SPOT_INSIDE && eB == SPOT_INSIDE) {
    *pResult = 2;
    return 0;
  }
  bool bAtEnd = eA == SPOT_FIRST_END || eA == SPOT_SECOND_END || eB == SPOT_FIRST_END ||
                eB == SPOT_SECOND_END;
  if (!bAtEnd) {
    *pResult = 0;
    return 0;
  }
  *pResult = 1;
  if (pDetail) *pDetail = aDetailOfSpots[eA][eB];
  return 0;
}

double point_line_foot(double px, double py, double ax, double ay, double bx, double by,
                       int32_t *pOutside, double *pFoot) {
  NEST_COUNT_CALL();
  double dx = bx - ax, dy = by - ay;
  double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
  double fx = ax + t * dx, fy = ay + t * dy;
  if (pOutside) {
    /* Judge along the axis the segment extends most in, where the foot is best resolved. */
    double f = fy, lo = fmin(ay, by), hi = fmax(ay, by);
    if (fabs(dx) >= fabs(dy)) {
      f = fx;
      lo = fmin(ax, bx);
      hi = fmax(ax, bx);
    }
    *pOutside = (f < lo - NEST_TOL_COORD || f > hi + NEST_TOL_COORD) ? 1 : 0;
  }
  if (pFoot) {
    pFoot[0] = fx;
    pFoot[1] = fy;
  }
  return (px - fx) * (px - fx) + (py - fy) * (py - fy);
}

double point_segment_distance2(double px, double py, double ax, double ay, double bx, double by,
                               int32_t *pCode, double *pNearest) {
  NEST_COUNT_CALL();
  int32_t bOutside = 0;
  double d = point_line_foot(px, py, ax, ay, bx, by, &bOutside, pNearest);
  if (!bOutside) {
    if (pCode) *pCode = 0;
    return d;
  }
  double dA = (ax - px) * (ax - px) + (ay - py) * (ay - py);
  double dB = (bx - px) * (bx - px) + (by - py) * (by - py);
  bool bTakeB = dB <= dA;
  if (pNearest) {
    pNearest[0] = bTakeB ? bx : ax;
    pNearest[1] = bTakeB ? by : ay;
  }
  if (pCode) *pCode = bTakeB ? 2 : 1;
  return bTakeB ? dB : dA;
}

int32_t point_polygon_distance(double px, double py, const double *aPts, int32_t n, int32_t open,
                               double *pDist, int32_t *pEdge, double *pNearest, int32_t *pCode) {
  NEST_COUNT_CALL();
  double best = NEST_INFINITY;
  int32_t nEdges = open ? n - 1 : n;
  for (int32_t i = 0; i < nEdges; i++) {
    const double *pA = aPts + 2 * i;
    const double *pB = aPts + 2 * ((i + 1) % n);
    int32_t iSegCode = 0;
    double aNear[2];
    double s = sqrt(point_segment_distance2(px, py, pA[0], pA[1], pB[0], pB[1], &iSegCode, aNear));
    if (!(s < best)) continue;  /* strictly: the first edge wins a tie */
    best = s;
    if (pEdge) *pEdge = i;
    if (pCode) {
      if (iSegCode != 0) {
        *pCode = iSegCode;
      } else if (fabs(aNear[0] - pA[0]) < NEST_TOL_COORD && fabs(aNear[1] - pA[1]) < NEST_TOL_COORD) {
        *pCode = 1;
      } else if (fabs(aNear[0] - pB[0]) < NEST_TOL_COORD && fabs(aNear[1] - pB[1]) < NEST_TOL_COORD) {
        *pCode = 2;
      } else {
        *pCode = 0;
      }
    }
    if (pNearest) {
      pNearest[0] = aNear[0];
      pNearest[1] = aNear[1];
    }
  }
  if (pDist) *pDist = best;
  return 0;
}

int32_t point_on_segment(const double *pP1, const double *pP2, const double *pQ, int32_t *pCode,
                         int32_t k) {
  NEST_COUNT_CALL();
  double e = nest_tolerance(k);
  double off, along, lo, hi;
  if (fabs(pP1[0] - pP2[0]) < NEST_TOL_COORD) {
    off = fabs((pP1[0] + pP2[0]) / 2.0 - pQ[0]);
    along = pQ[1];
    lo = fmin(pP1[1], pP2[1]);
    hi = fmax(pP1[1], pP2[1]);
  } else {
    off = fabs(line_y_at_x(pP1, pP2, pQ[0]) - pQ[1]);
    along = pQ[0];
    lo = fmin(pP1[0], pP2[0]);
    hi = fmax(pP1[0], pP2[0]);
  }
  if (off >= e) {
    *pCode = 0;
  } else {
    *pCode = (lo <= along && along <= hi) ? 1 : 2;
  }
  return 0;
}
