/*
 * bulge_arcs.cpp: arcs from bulge values and their inscribed or circumscribed polylines.
 *
 * The refinement tries point counts 2, 3, 4, ... and stops at the first whose deviation is small
 * enough, or at NEST_ARC_MAX_POINTS. The deviation of a trial depends only on its first two points, so each trial computes
 * those two and the full polyline is built once, for the count chosen; the result is the same
 * as rebuilding every trial, without the quadratic work. Owns nothing.
 */
#include "nestengine/foundation/bulge_arcs.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>

#include "nestengine/foundation/tolerances.h"

/* One addition or subtraction of 2 pi, as the angles come from sums of values in range. */
static double angle_into_turn(double a) {
  if (a < 0.0) return a + NEST_TWO_PI;
  if (a >= NEST_TWO_PI) return a - NEST_TWO_PI;
  return a;
}

void arc_from_bulge(double x1, double y1, double x2, double y2, double b, double *pCentre,
                    double *pRadius, double *pStart, double *pSecond) {
  double theta = 4.0 * atan(b);
  double half = fabs(theta) / 2.0;
  double dx = x2 - x1, dy = y2 - y1;
  double r = hypot(dx, dy) / (2.0 * sin(half));
  double phi;  /* direction of P1 -> P2 */
  if (dx == 0.0) {
    phi = dy >= 0.0 ? NEST_HALF_PI : 3.0 * NEST_HALF_PI;
  } else {
    phi = atan(dy / dx);
    if (dx < 0.0) phi += NEST_PI;
  }
  double s = b < 0.0 ? -1.0 : 1.0;
  double psi = phi + s * (NEST_HALF_PI - half);  /* direction of P1 -> centre */
  pCentre[0] = x1 + r * cos(psi);
  pCentre[1] = y1 + r * sin(psi);
  *pRadius = r;
  if (pStart || pSecond) {
    double start = angle_into_turn(psi - NEST_PI);
    if (pStart) *pStart = start;
    if (pSecond) *pSecond = angle_into_turn(start + fabs(theta));
  }
}

namespace {

/* The arc, as the refinement sees it. Its points are measured from P1 along chords, not from
   the centre: a nearly straight arc has a huge radius, and centre plus radius would lose every
   digit of the points. */
struct ArcFrame {
  double x1, y1;   /* P1 */
  double chord;    /* length of P1 -> P2 */
  double phi;      /* direction of P1 -> P2 */
  double theta;    /* signed included angle */
};

/* Length of the chord over a sweep of delta (same sign as theta) from P1. */
double chord_over(const ArcFrame *pArc, double delta) {
  return pArc->chord * sin(0.5 * fabs(delta)) / sin(0.5 * fabs(pArc->theta));
}

/* The arc point a sweep of alpha (same sign as theta) from P1: the chord to it leaves P1 half
   the sweep turned from the arc's start tangent. */
void arc_point(const ArcFrame *pArc, double alpha, double *pOut) {
  double len = chord_over(pArc, alpha);
  double dir = pArc->phi - 0.5 * pArc->theta + 0.5 * alpha;
  pOut[0] = pArc->x1 + len * cos(dir);
  pOut[1] = pArc->y1 + len * sin(dir);
}

/* Vertex i + 1 of a circumscribed polyline of k tangent corners: the meeting point of the
   tangents at the arc points i and i + 1, found from their chord's midpoint. */
void tangent_corner(const ArcFrame *pArc, int32_t k, int32_t i, double *pOut) {
  double delta = pArc->theta / k;
  double h = 0.5 * tan(delta / 2.0);
  double a[2], b[2];
  arc_point(pArc, i * delta, a);
  arc_point(pArc, (i + 1) * delta, b);
  pOut[0] = 0.5 * (a[0] + b[0]) + h * (b[1] - a[1]);
  pOut[1] = 0.5 * (a[1] + b[1]) - h * (b[0] - a[0]);
}

bool count_limit_reached(int32_t nCount, int32_t max_count) {
  return nCount >= NEST_ARC_MAX_POINTS || (max_count != -1 && nCount >= max_count);
}

}  // namespace

void arc_point_at(double x1, double y1, double x2, double y2, double b, double alpha,
                  double *pOut) {
  ArcFrame arc = {x1, y1, hypot(x2 - x1, y2 - y1), atan2(y2 - y1, x2 - x1), 4.0 * atan(b)};
  if (b == 0.0 || arc.chord == 0.0) {
    pOut[0] = x1;
    pOut[1] = y1;
    return;
  }
  arc_point(&arc, alpha, pOut);
}

int32_t arc_to_polyline(double x1, double y1, double x2, double y2, double b, int32_t mode,
                        double **ppPts, int32_t *pCount, double max_deviation,
                        int32_t max_count) {
  *ppPts = nullptr;
  *pCount = 0;
  /* A NaN deviation is never reached; a NaN point gives NaN deviations. */
  if (!isfinite(x1) || !isfinite(y1) || !isfinite(x2) || !isfinite(y2) || !isfinite(b) ||
      !isfinite(max_deviation))
    return 1;
  ArcFrame arc = {};
  int32_t nCount = 2;
  bool bCircumscribed = false;
  if (b != 0.0 && (x1 != x2 || y1 != y2)) {
    arc.x1 = x1;
    arc.y1 = y1;
    arc.chord = hypot(x2 - x1, y2 - y1);
    arc.phi = atan2(y2 - y1, x2 - x1);
    arc.theta = 4.0 * atan(b);
    bCircumscribed = (mode == 0 && b > 0.0) || (mode == 1 && b < 0.0);
    if (!bCircumscribed) {
      /* m inner arc points: the sagitta of the first chord (P1 to point 1), half that chord
         times the tangent of a quarter of its sweep. */
      for (int32_t m = 0;; m++) {
        nCount = m + 2;
        double delta = arc.theta / (m + 1);
        double d = 0.5 * chord_over(&arc, delta) * tan(0.25 * fabs(delta));
        if (count_limit_reached(nCount, max_count) || d <= max_deviation) break;
      }
    } else {
      /* k tangent corners: how far the first corner stands off the arc, r (sec(delta / 2) - 1)
         with r written through the chord of the sweep delta. */
      for (int32_t k = 1;; k++) {
        nCount = k + 2;
        double d;
        if (fabs(arc.theta) > NEST_PI && nCount <= 3) {
          d = NEST_INFINITY;  /* one corner cannot cover more than half a circle */
        } else if (count_limit_reached(nCount, max_count)) {
          break;
        } else {
          double delta = fabs(arc.theta) / k;
          d = 0.5 * chord_over(&arc, delta) * tan(0.25 * delta) / cos(0.5 * delta);
        }
        if (d <= max_deviation) break;
      }
    }
  }

  double *aPts = (double *)ne_malloc((size_t)nCount * 2 * sizeof(double));
  if (aPts == nullptr) return 99;
  aPts[0] = x1;
  aPts[1] = y1;
  for (int32_t i = 1; i + 1 < nCount; i++) {
    if (bCircumscribed) {
      tangent_corner(&arc, nCount - 2, i - 1, aPts + 2 * i);
    } else {
      arc_point(&arc, i * arc.theta / (nCount - 1), aPts + 2 * i);
    }
  }
  aPts[2 * nCount - 2] = x2;
  aPts[2 * nCount - 1] = y2;
  *ppPts = aPts;
  *pCount = nCount;
  return 0;
}
