/*
 * polygon_transform.cpp: translations, rotations, mirroring and reordering of engine polygons.
 *
 * These loops run over every vertex of a stencil outline each time a stencil is tried at a new
 * position or angle: they compute sine and cosine once per call and leave unrolling to the
 * compiler. Owns nothing but call counters.
 */
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/tolerances.h"

int32_t translate_polygon(double *aPts, int32_t n, double dx, double dy) {
  NEST_COUNT_CALL();
  for (int32_t i = 0; i < n; i++) {
    aPts[2 * i] += dx;
    aPts[2 * i + 1] += dy;
  }
  return 0;
}

int32_t translate_polygon_polar(double *aPts, int32_t n, double distance, double angle) {
  NEST_COUNT_CALL();
  return translate_polygon(aPts, n, distance * cos(angle), distance * sin(angle));
}

/* The cosine and sine of the clockwise turn that rotate_polygon_about makes for angle and
   mode: a counterclockwise turn by a is a clockwise one by 2 pi - a. */
static void turn_terms(double angle, int32_t mode, double *pC, double *pS) {
  if (mode == 1) angle = NEST_TWO_PI - angle;
  *pC = cos(angle);
  *pS = sin(angle);
}

int32_t rotate_polygon_about(double *aPts, int32_t n, double cx, double cy, double angle,
                             int32_t mode) {
  NEST_COUNT_CALL();
  double c = 0.0, s = 0.0;
  turn_terms(angle, mode, &c, &s);
  for (int32_t i = 0; i < n; i++) {
    double dx = aPts[2 * i] - cx, dy = aPts[2 * i + 1] - cy;
    aPts[2 * i] = cx + dx * c + dy * s;
    aPts[2 * i + 1] = cy - dx * s + dy * c;
  }
  return 0;
}

double turned_polygon_min_x(const double *aPts, int32_t n, double cx, double cy, double angle,
                            int32_t mode) {
  double c = 0.0, s = 0.0;
  turn_terms(angle, mode, &c, &s);
  double x = 1e99;
  for (int32_t i = 0; i < n; i++) {
    double dx = aPts[2 * i] - cx, dy = aPts[2 * i + 1] - cy;
    double t = cx + dx * c + dy * s;
    if (t < x) x = t;
  }
  return x;
}

static void swap_values(double *pA, double *pB) {
  double t = *pA;
  *pA = *pB;
  *pB = t;
}

int32_t reverse_polygon_order(double *aPts, double *aVertexVals, double *aEdgeVals, int32_t n) {
  NEST_COUNT_CALL();
  for (int32_t i = 1; i <= (n - 1) / 2; i++) {
    swap_values(&aPts[2 * i], &aPts[2 * (n - i)]);
    swap_values(&aPts[2 * i + 1], &aPts[2 * (n - i) + 1]);
    if (aVertexVals) swap_values(&aVertexVals[i], &aVertexVals[n - i]);
  }
  /* Edge i (vertex i to i + 1) becomes edge n - 1 - i and runs the other way. */
  if (aEdgeVals) {
    for (int32_t j = 0; j < n / 2; j++) swap_values(&aEdgeVals[j], &aEdgeVals[n - 1 - j]);
    for (int32_t j = 0; j < n; j++) aEdgeVals[j] = -aEdgeVals[j];
  }
  return 0;
}

int32_t flip_polygon(double *aPts, double *aVertexVals, int32_t n, double cx, double cy,
                     int32_t mode) {
  NEST_COUNT_CALL();
  if (mode != 1 && mode != 2 && mode != 3) return 0;
  for (int32_t i = 0; i < n; i++) {
    if (mode != 2) aPts[2 * i + 1] = 2.0 * cy - aPts[2 * i + 1];
    if (mode != 1) aPts[2 * i] = 2.0 * cx - aPts[2 * i];
  }
  /* One mirror reverses the orientation; two (a half turn) keep it. */
  if (mode != 3) reverse_polygon_order(aPts, aVertexVals, nullptr, n);
  return 0;
}

int32_t move_polygon(double *aPts, int32_t n, double rx, double ry, double angle_from, double tx,
                     double ty, double angle_to) {
  NEST_COUNT_CALL();
  double turn = angle_to - angle_from;
  if (turn != 0.0) rotate_polygon_about(aPts, n, rx, ry, turn, 1);
  return translate_polygon(aPts, n, tx - rx, ty - ry);
}

int32_t place_polygon(double *aPts, double *aVertexVals, int32_t n, double rx, double ry,
                      int32_t flip_from, double angle_from, double tx, double ty, int32_t flip_to,
                      double angle_to) {
  NEST_COUNT_CALL();
  if (flip_from == flip_to) return move_polygon(aPts, n, rx, ry, angle_from, tx, ty, angle_to);
  /* The flip applies to the unturned outline: undo the old turn, change the mirror state (the
     XOR of the two flip values is the mirroring that leads from one to the other), turn anew. */
  if (angle_from != 0.0) rotate_polygon_about(aPts, n, rx, ry, angle_from, 0);
  if (flip_from >= 0 && flip_from <= 3 && flip_to >= 0 && flip_to <= 3) {
    flip_polygon(aPts, aVertexVals, n, rx, ry, flip_from ^ flip_to);
  }
  if (angle_to != 0.0) rotate_polygon_about(aPts, n, rx, ry, angle_to, 1);
  return translate_polygon(aPts, n, tx - rx, ty - ry);
}

/* The mirror image of P at the line L1L2: 2F - P with F the foot of the perpendicular. */
static void mirror_point(double px, double py, const double *pL1, const double *pL2,
                         double *pOut) {
  double aFoot[2];
  double d2 = point_line_foot(px, py, pL1[0], pL1[1], pL2[0], pL2[1], nullptr, aFoot);
  if (d2 == 0.0) {
    pOut[0] = px;
    pOut[1] = py;
    return;
  }
  pOut[0] = 2.0 * aFoot[0] - px;
  pOut[1] = 2.0 * aFoot[1] - py;
}

int32_t mirror_polygon_about_line(double *aPts, double *aVertexVals, int32_t n, double **ppOutPts,
                                  double **ppOutVals, int32_t *pOutN, const double *pL1,
                                  const double *pL2) {
  NEST_COUNT_CALL();
  double *aDst = aPts;
  double *aDstVals = aVertexVals;
  if (ppOutPts) {
    *ppOutPts = nullptr;
    if (pOutN) *pOutN = 0;
    size_t nAlloc = n > 0 ? (size_t)n : 1;
    aDst = (double *)ne_malloc(nAlloc * 2 * sizeof(double));
    aDstVals = nullptr;
    bool bWantVals = aVertexVals != nullptr && ppOutVals != nullptr;
    if (bWantVals && aDst) aDstVals = (double *)ne_malloc(nAlloc * sizeof(double));
    if (aDst == nullptr || (bWantVals && aDstVals == nullptr)) {
      ne_free(aDst);
      ne_free(aDstVals);
      return 99;
    }
    *ppOutPts = aDst;
    if (bWantVals) *ppOutVals = aDstVals;
    if (pOutN) *pOutN = n;
  }
  /* Both ends of each pair are read before either is written, so in place works too. */
  for (int32_t i = 0; i < (n + 1) / 2; i++) {
    int32_t j = n - 1 - i;
    double pi[2] = {aPts[2 * i], aPts[2 * i + 1]};
    double pj[2] = {aPts[2 * j], aPts[2 * j + 1]};
    mirror_point(pi[0], pi[1], pL1, pL2, aDst + 2 * j);
    mirror_point(pj[0], pj[1], pL1, pL2, aDst + 2 * i);
    if (aVertexVals && aDstVals) {
      double vi = aVertexVals[i], vj = aVertexVals[j];
      aDstVals[j] = vi;
      aDstVals[i] = vj;
    }
  }
  return 0;
}

void merge_coincident_points(double *aPts, int32_t *pN, int32_t *aFlags, int32_t k,
                             int32_t **aaExtra, int32_t n_extra) {
  NEST_COUNT_CALL();
  double e = nest_tolerance(k);
  int32_t n = *pN;
  for (int32_t i = 0; i < n; i++) {
    for (int32_t j = i + 1; i < n && j < n; j++) {
      if (!(fabs(aPts[2 * i] - aPts[2 * j]) < e && fabs(aPts[2 * i + 1] - aPts[2 * j + 1]) < e)) {
        continue;
      }
      if (aFlags && aFlags[j] == 1 && aFlags[i] == 0) {
        /* Keep the unflagged point: move it to the later place, the flagged one to i. */
        swap_values(&aPts[2 * i], &aPts[2 * j]);
        swap_values(&aPts[2 * i + 1], &aPts[2 * j + 1]);
        int32_t t = aFlags[i];
        aFlags[i] = aFlags[j];
        aFlags[j] = t;
        for (int32_t x = 0; x < n_extra; x++) {
          t = aaExtra[x][i];
          aaExtra[x][i] = aaExtra[x][j];
          aaExtra[x][j] = t;
        }
      }
      for (int32_t m = i; m + 1 < n; m++) {
        aPts[2 * m] = aPts[2 * m + 2];
        aPts[2 * m + 1] = aPts[2 * m + 3];
        if (aFlags) aFlags[m] = aFlags[m + 1];
        for (int32_t x = 0; x < n_extra; x++) aaExtra[x][m] = aaExtra[x][m + 1];
      }
      n--;
      j = i;  /* the scan starts again at i + 1 with the point now at i */
    }
  }
  *pN = n;
}
