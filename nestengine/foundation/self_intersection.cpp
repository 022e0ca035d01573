/*
 * self_intersection.cpp: self-intersection test and repair (see self_intersection.h).
 *
 * Leaves the edge test to segments.cpp.
 */
#include "nestengine/foundation/self_intersection.h"

#include <math.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/tolerances.h"

namespace {

/* Edge j's box reaches into edge i's box widened by the margin. */
bool edge_boxes_meet(const double *aPts, int32_t n, int32_t i, int32_t j, double margin) {
  const double *a = aPts + 2 * i, *b = aPts + 2 * ((i + 1) % n);
  const double *c = aPts + 2 * j, *d = aPts + 2 * ((j + 1) % n);
  return fmax(c[0], d[0]) >= fmin(a[0], b[0]) - margin &&
         fmin(c[0], d[0]) <= fmax(a[0], b[0]) + margin &&
         fmax(c[1], d[1]) >= fmin(a[1], b[1]) - margin &&
         fmin(c[1], d[1]) <= fmax(a[1], b[1]) + margin;
}

/* Edge pair (i, j): 2 crossing (point in pS), 1 touch (detail in *pDetail), else 0. */
int32_t test_edge_pair(const double *aPts, int32_t n, int32_t i, int32_t j, double *pS,
                       int32_t *pDetail) {
  const double *a = aPts + 2 * i, *b = aPts + 2 * ((i + 1) % n);
  const double *c = aPts + 2 * j, *d = aPts + 2 * ((j + 1) % n);
  int32_t iHit = 0;
  segment_intersection(a[0], a[1], b[0], b[1], c[0], c[1], d[0], d[1], pS, &iHit, pDetail, 4, 6);
  if (iHit == 2) return 2;
  /* Details 9 to 12: an end on the extension of the other edge, no contact. */
  if (iHit == 1 && *pDetail >= 1 && *pDetail <= 8) return 1;
  return 0;
}

const double *vertex(const double *aPts, int32_t n, int32_t i) {
  return aPts + 2 * (((i % n) + n) % n);
}

/* Side of C relative to the line A -> B: +1, -1, or 0 on it. */
int32_t side_of(const double *a, const double *b, const double *c) {
  double v = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
  return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0);
}

/* Counterclockwise angle at V from the ray towards F to the ray towards T, in [0, 2pi). */
double ray_angle(const double *v, const double *f, const double *t) {
  double a = atan2(t[1] - v[1], t[0] - v[0]) - atan2(f[1] - v[1], f[0] - v[0]);
  while (a < 0.0) a += NEST_TWO_PI;
  while (a >= NEST_TWO_PI) a -= NEST_TWO_PI;
  return a;
}

/* Whether the touch (i, j, detail) is in fact a crossing: the outline passes through the
   other edge at its vertex, or two vertices meet and the outline runs through itself there
   (the neighbours of one vertex lie on both sides of the wedge of the other). */
bool touch_crosses(const double *aPts, int32_t n, int32_t i, int32_t j, int32_t detail) {
  if (detail >= 1 && detail <= 4) {
    int32_t v = detail == 1 ? i : detail == 2 ? i + 1 : detail == 3 ? j : j + 1;
    int32_t e = detail <= 2 ? j : i;
    const double *e0 = vertex(aPts, n, e), *e1 = vertex(aPts, n, e + 1);
    return side_of(e0, e1, vertex(aPts, n, v - 1)) * side_of(e0, e1, vertex(aPts, n, v + 1)) < 0;
  }
  if (detail < 5 || detail > 8) return false;
  int32_t v = (detail == 5 || detail == 7) ? i : i + 1;
  int32_t w = detail <= 6 ? j : j + 1;
  const double *pV = vertex(aPts, n, v);
  const double *pPrev = vertex(aPts, n, v - 1);
  const double wedge = ray_angle(pV, pPrev, vertex(aPts, n, v + 1));
  const double aPrev = ray_angle(pV, pPrev, vertex(aPts, n, w - 1));
  const double aNext = ray_angle(pV, pPrev, vertex(aPts, n, w + 1));
  const double eps = 1e-12;
  /* A neighbour along one of the wedge's rays decides nothing: the outlines run together. */
  if (aPrev < eps || aNext < eps || fabs(aPrev - wedge) < eps || fabs(aNext - wedge) < eps) {
    return false;
  }
  return (aPrev < wedge) != (aNext < wedge);
}

/* Drops vertices that repeat their predecessor exactly: a zero-length edge would meet both
   its neighbours. n stays at least 3. */
void drop_repeated_vertices(double *aPts, int32_t *pN) {
  int32_t n = *pN;
  int32_t m = 0;
  for (int32_t i = 0; i < n; i++) {
    if (m > 0 && aPts[2 * i] == aPts[2 * (m - 1)] && aPts[2 * i + 1] == aPts[2 * (m - 1) + 1]) {
      continue;
    }
    aPts[2 * m] = aPts[2 * i];
    aPts[2 * m + 1] = aPts[2 * i + 1];
    m++;
  }
  while (m > 3 && aPts[2 * (m - 1)] == aPts[0] && aPts[2 * (m - 1) + 1] == aPts[1]) m--;
  if (m >= 3) *pN = m;
}

}  // namespace

int32_t polygon_self_intersection(const double *aPts, int32_t n, int32_t *pResult,
                                  int32_t *pFirst, int32_t *pSecond) {
  NEST_COUNT_CALL();
  *pResult = 0;
  for (int32_t i = 0; i + 3 <= n; i++) {
    for (int32_t j = i + 2; j < n; j++) {
      if (i == 0 && j == n - 1) continue;  /* both hold vertex 0 */
      if (!edge_boxes_meet(aPts, n, i, j, NEST_BOX_MARGIN)) continue;
      double s[2];
      int32_t iDetail = 0;
      int32_t kind = test_edge_pair(aPts, n, i, j, s, &iDetail);
      if (kind == 0) continue;
      if (kind == 1 && touch_crosses(aPts, n, i, j, iDetail)) kind = 2;
      if (pFirst) *pFirst = i;
      if (pSecond) *pSecond = j;
      *pResult = kind;
      if (kind == 2) return 0;
    }
  }
  return 0;
}

/* One scan of the repair: cuts off a crossing loop (and returns 2 at once, the scan starting
   again) or pulls each touching vertex 0.01 along its own edge (1 when any was moved); 0 when
   the outline is clean. */
static int32_t repair_scan(double *aPts, int32_t *pN) {
  int32_t n = *pN;
  int32_t found = 0;
  for (int32_t i = 0; i + 3 <= n; i++) {
    for (int32_t j = i + 2; j < n; j++) {
      if (i == 0 && j == n - 1) continue;
      if (!edge_boxes_meet(aPts, n, i, j, NEST_REPAIR_MARGIN)) continue;
      double s[2];
      int32_t iDetail = 0;
      int32_t kind = test_edge_pair(aPts, n, i, j, s, &iDetail);
      if (kind == 2) {
        if (j - i < n / 2) {
          /* Cut out the loop P(i+1) .. P(j): S takes its place. */
          aPts[2 * (i + 1)] = s[0];
          aPts[2 * (i + 1) + 1] = s[1];
          int32_t nTail = n - (j + 1);
          for (int32_t m = 0; m < nTail; m++) {
            aPts[2 * (i + 2 + m)] = aPts[2 * (j + 1 + m)];
            aPts[2 * (i + 2 + m) + 1] = aPts[2 * (j + 1 + m) + 1];
          }
          *pN = n - (j - i) + 1;
        } else {
          /* The loop holds most of the outline: keep it, S first. Ascending, since every
             vertex moves down. */
          for (int32_t m = i + 1; m <= j; m++) {
            aPts[2 * (m - i)] = aPts[2 * m];
            aPts[2 * (m - i) + 1] = aPts[2 * m + 1];
          }
          aPts[0] = s[0];
          aPts[1] = s[1];
          *pN = j - i + 1;
        }
        return 2;
      }
      if (kind == 1) {
        found = 1;
        int32_t iMove, iToward;
        switch (iDetail) {
          case 1: case 5: iMove = i; iToward = i + 1; break;
          case 2: case 8: iMove = i + 1; iToward = i; break;
          case 3: case 6: iMove = j; iToward = j + 1; break;
          default: iMove = j + 1; iToward = j; break;  /* 4 and 7 */
        }
        iMove %= n;
        iToward %= n;
        double *pV = aPts + 2 * iMove;
        const double *pT = aPts + 2 * iToward;
        translate_polygon_polar(pV, 1, NEST_REPAIR_STEP, angle_to_point(pV[0], pV[1], pT[0], pT[1]));
      }
    }
  }
  return found;
}

int32_t repair_self_intersections(double **paPts, int32_t *pN, int32_t *pResult) {
  NEST_COUNT_CALL();
  double *aPts = *paPts;
  *pResult = 0;
  if (!aPts || *pN < 0) return 9;
  /* A coordinate that is not a number has no side of any edge: no scan could tell the outline
     clean, and one could tell it clean by mistake. */
  for (int32_t i = 0; i < 2 * *pN; i++)
    if (!isfinite(aPts[i])) return 9;
  /* A moved vertex can make a new crossing or touch, so the outline is scanned again until a
     scan finds nothing. Each cut lowers n; the moves are bounded by the scan limit. */
  const int32_t nScans = 4 * *pN + 8;
  for (int32_t scan = 0; scan < nScans; scan++) {
    drop_repeated_vertices(aPts, pN);
    int32_t found = repair_scan(aPts, pN);
    if (found == 0) return 0;
    if (found == 2 || *pResult != 2) *pResult = found;
  }
  /* Still not clean: the outline cannot be repaired by these steps. */
  return 99;
}
