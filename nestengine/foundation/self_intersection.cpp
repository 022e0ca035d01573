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
      if (pFirst) *pFirst = i;
      if (pSecond) *pSecond = j;
      *pResult = kind;
      if (kind == 2) return 0;
    }
  }
  return 0;
}

int32_t repair_self_intersections(double **paPts, int32_t *pN, int32_t *pResult) {
  NEST_COUNT_CALL();
  double *aPts = *paPts;
  int32_t n = *pN;
  *pResult = 0;
  bool bRestart = true;
  /* Each cut lowers n, so the restarts end. */
  while (bRestart) {
    bRestart = false;
    for (int32_t i = 0; i + 3 <= n && !bRestart; i++) {
      for (int32_t j = i + 2; j < n && !bRestart; j++) {
        if (i == 0 && j == n - 1) continue;
        if (!edge_boxes_meet(aPts, n, i, j, NEST_REPAIR_MARGIN)) continue;
        double s[2];
        int32_t iDetail = 0;
        int32_t kind = test_edge_pair(aPts, n, i, j, s, &iDetail);
        if (kind == 2) {
          *pResult = 2;
          if (j - i < n / 2) {
            /* Cut out the loop P(i+1) .. P(j): S takes its place. */
            aPts[2 * (i + 1)] = s[0];
            aPts[2 * (i + 1) + 1] = s[1];
            int32_t nTail = n - (j + 1);
            for (int32_t m = 0; m < nTail; m++) {
              aPts[2 * (i + 2 + m)] = aPts[2 * (j + 1 + m)];
              aPts[2 * (i + 2 + m) + 1] = aPts[2 * (j + 1 + m) + 1];
            }
            n = n - (j - i) + 1;
          } else {
            /* The loop holds most of the outline: keep it, S first. Ascending, since every
               vertex moves down. */
            for (int32_t m = i + 1; m <= j; m++) {
              aPts[2 * (m - i)] = aPts[2 * m];
              aPts[2 * (m - i) + 1] = aPts[2 * m + 1];
            }
            aPts[0] = s[0];
            aPts[1] = s[1];
            n = j - i + 1;
          }
          bRestart = true;
        } else if (kind == 1) {
          if (*pResult != 2) *pResult = 1;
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
  }
  *pN = n;
  return 0;
}
