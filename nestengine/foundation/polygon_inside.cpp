/*
 * polygon_inside.cpp: point in polygon, inner angles and an inner point (see polygon_inside.h).
 *
 * Leaves the edge tests to segments.cpp and the error list to error_details.cpp.
 */
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/foundation/pass_number.h"

/* The part of edge AB in the winding number at (px, py), half-open in x: a vertex level with
   the point belongs to one of its two edges only. xlo and xhi are the edge's x range. */
static inline int32_t edge_winding(double px, double py, const double *pA, const double *pB,
                                   double xlo, double xhi) {
  if (!(xlo <= px && px < xhi)) return 0;
  double c = (pB[1] - py) * (pA[0] - px) - (pB[0] - px) * (pA[1] - py);
  if (c > 0.0 && pB[0] < pA[0]) return -1;
  if (c < 0.0 && pA[0] < pB[0]) return 1;
  return 0;
}

/* The answer of a point off the boundary from its winding number. */
static inline int32_t winding_result(int32_t w) { return w == 1 ? 1 : (w == 0 ? 0 : -1); }

int32_t point_in_polygon(double px, double py, const double *aPts, int32_t n, int32_t k,
                         int32_t *pFlag) {
  NEST_COUNT_CALL();
  bool bTolerant = k != NEST_NO_BOUNDARY;
  double e = bTolerant ? nest_tolerance(k) : 0.0;
  int32_t w = 0;
  for (int32_t i = 0; i < n; i++) {
    const double *pA = aPts + 2 * i;
    const double *pB = aPts + 2 * ((i + 1) % n);
    double xlo = fmin(pA[0], pB[0]), xhi = fmax(pA[0], pB[0]);
    if (bTolerant) {
      double ylo = fmin(pA[1], pB[1]), yhi = fmax(pA[1], pB[1]);
      /* point_segment_distance2 gives the squared distance, so it is held against e squared:
         against e itself the band would be sqrt(e) wide (1e-3 for k = 6). */
      if (px >= xlo - e && px <= xhi + e && py >= ylo - e && py <= yhi + e &&
          point_segment_distance2(px, py, pA[0], pA[1], pB[0], pB[1], nullptr, nullptr) < e * e) {
        if (pFlag) *pFlag = 0;
        return 1;
      }
    }
    /* On the edge, its ends and vertical edges included (the half-open rule below would not
       see a point on a vertical edge or at an edge's right end). */
    if (xlo <= px && px <= xhi && fmin(pA[1], pB[1]) <= py && py <= fmax(pA[1], pB[1])) {
      double c = (pB[1] - py) * (pA[0] - px) - (pB[0] - px) * (pA[1] - py);
      if (c == 0.0) {
        if (pFlag) *pFlag = 0;
        return 1;
      }
    }
    w += edge_winding(px, py, pA, pB, xlo, xhi);
  }
  if (pFlag) *pFlag = 1;
  return winding_result(w);
}

int32_t point_in_polygon_distance(double px, double py, const double *aPts, int32_t n, int32_t k,
                                  int32_t *pFlag, double *pDist) {
  NEST_COUNT_CALL();
  double e = nest_tolerance(k);
  double best = NEST_INFINITY;
  int32_t w = 0;
  for (int32_t i = 0; i < n; i++) {
    const double *pA = aPts + 2 * i;
    const double *pB = aPts + 2 * (i + 1 < n ? i + 1 : 0);
    double xlo = pA[0] < pB[0] ? pA[0] : pB[0], xhi = pA[0] < pB[0] ? pB[0] : pA[0];
    double ylo = pA[1] < pB[1] ? pA[1] : pB[1], yhi = pA[1] < pB[1] ? pB[1] : pA[1];
    /* the distance to the edge's box bounds the distance to the edge from below; the margin
       keeps an edge whose rounded distance might still tie the nearest one */
    double bx = px < xlo ? xlo - px : (px > xhi ? px - xhi : 0.0);
    double by = py < ylo ? ylo - py : (py > yhi ? py - yhi : 0.0);
    if (bx * bx + by * by <= best * (1.0 + 1e-9)) {
      double d = point_segment_distance2(px, py, pA[0], pA[1], pB[0], pB[1], nullptr, nullptr);
      if (d < best) best = d;
    }
    /* the boundary is judged from the nearest edge once all are seen (within e of an edge,
       or exactly on one, is within e of the nearest) */
    w += edge_winding(px, py, pA, pB, xlo, xhi);
  }
  if (pDist) *pDist = n > 0 ? sqrt(best) : NEST_INFINITY;
  if (best < e * e) {
    if (pFlag) *pFlag = 0;
    return 1;
  }
  if (pFlag) *pFlag = 1;
  return winding_result(w);
}

/* A slab holds about this many edges: fewer slabs read more edges per query, more cost memory
   and steps outward to the nearest edge. */
#define SLAB_EDGES 4
#define SLABS_MOST 256

/* The slab that x lies in, clamped to the index. */
static inline int32_t slab_of(const PolygonSlabs *s, double x) {
  double f = (x - s->x0) / s->width;
  if (!(f > 0.0)) return 0;
  if (f >= (double)s->slabs) return s->slabs - 1;
  return (int32_t)f;
}

int32_t polygon_slabs_build(PolygonSlabs *pSlabs, const double *aPts, int32_t n) {
  PolygonSlabs *s = pSlabs;
  *s = PolygonSlabs{aPts, n, 0, 0.0, 0.0, nullptr, nullptr};
  if (n < 2 * SLAB_EDGES) return 0;
  double x0 = aPts[0], x1 = aPts[0];
  for (int32_t i = 1; i < n; i++) {
    x0 = fmin(x0, aPts[2 * i]);
    x1 = fmax(x1, aPts[2 * i]);
  }
  if (!(x1 > x0) || !isfinite(x1 - x0)) return 0;
  int32_t slabs = n / SLAB_EDGES < SLABS_MOST ? n / SLAB_EDGES : SLABS_MOST;
  s->x0 = x0;
  s->width = (x1 - x0) / (double)slabs;
  s->slabs = slabs;
  s->start = (int32_t *)ne_malloc(((size_t)slabs + 1) * sizeof(int32_t));
  if (s->start == nullptr) {
    s->slabs = 0;
    return 99;
  }
  /* counts, then offsets, then the edges in rising order */
  for (int32_t j = 0; j <= slabs; j++) s->start[j] = 0;
  size_t total = 0;
  for (int32_t i = 0; i < n; i++) {
    const double *pA = aPts + 2 * i, *pB = aPts + 2 * (i + 1 < n ? i + 1 : 0);
    int32_t a = slab_of(s, fmin(pA[0], pB[0])), b = slab_of(s, fmax(pA[0], pB[0]));
    for (int32_t j = a; j <= b; j++) s->start[j + 1]++;
    total += (size_t)(b - a + 1);
  }
  for (int32_t j = 0; j < slabs; j++) s->start[j + 1] += s->start[j];
  s->seg = (double *)ne_malloc((total ? total : 1) * 4 * sizeof(double));
  if (s->seg == nullptr) {
    polygon_slabs_free(s);
    return 99;
  }
  int32_t *fill = (int32_t *)ne_malloc((size_t)slabs * sizeof(int32_t));
  if (fill == nullptr) {
    polygon_slabs_free(s);
    return 99;
  }
  for (int32_t j = 0; j < slabs; j++) fill[j] = s->start[j];
  for (int32_t i = 0; i < n; i++) {
    const double *pA = aPts + 2 * i, *pB = aPts + 2 * (i + 1 < n ? i + 1 : 0);
    int32_t a = slab_of(s, fmin(pA[0], pB[0])), b = slab_of(s, fmax(pA[0], pB[0]));
    for (int32_t j = a; j <= b; j++) {
      double *e = &s->seg[4 * (size_t)fill[j]++];
      e[0] = pA[0];
      e[1] = pA[1];
      e[2] = pB[0];
      e[3] = pB[1];
    }
  }
  ne_free(fill);
  return 0;
}

void polygon_slabs_free(PolygonSlabs *pSlabs) {
  ne_free(pSlabs->start);
  ne_free(pSlabs->seg);
  pSlabs->start = nullptr;
  pSlabs->seg = nullptr;
  pSlabs->slabs = 0;
}

/* Offers the distance of (px, py) from edge AB to *pBest, as point_in_polygon_distance
   measures it. */
static inline void offer_edge(const double *pA, const double *pB, double px, double py,
                              double *pBest) {
  double xlo = pA[0] < pB[0] ? pA[0] : pB[0], xhi = pA[0] < pB[0] ? pB[0] : pA[0];
  double ylo = pA[1] < pB[1] ? pA[1] : pB[1], yhi = pA[1] < pB[1] ? pB[1] : pA[1];
  double bx = px < xlo ? xlo - px : (px > xhi ? px - xhi : 0.0);
  double by = py < ylo ? ylo - py : (py > yhi ? py - yhi : 0.0);
  if (bx * bx + by * by <= *pBest * (1.0 + 1e-9)) {
    double d = point_segment_distance2(px, py, pA[0], pA[1], pB[0], pB[1], nullptr, nullptr);
    if (d < *pBest) *pBest = d;
  }
}

/* The winding number at (px, py) over the edges of slab home (every edge whose x range holds
   px lies in px's slab; without slabs all edges), each edge offered to *pBest as well when
   pBest is not null. */
static int32_t home_slab_pass(const PolygonSlabs *s, int32_t home, double px, double py,
                              double *pBest) {
  int32_t w = 0;
  if (s->slabs < 1) {
    const double *aPts = s->pts;
    const int32_t n = s->n;
    for (int32_t i = 0; i < n; i++) {
      const double *pA = aPts + 2 * i;
      const double *pB = aPts + 2 * (i + 1 < n ? i + 1 : 0);
      double xlo = pA[0] < pB[0] ? pA[0] : pB[0], xhi = pA[0] < pB[0] ? pB[0] : pA[0];
      w += edge_winding(px, py, pA, pB, xlo, xhi);
      if (pBest) offer_edge(pA, pB, px, py, pBest);
    }
    return w;
  }
  const double *e = &s->seg[4 * (size_t)s->start[home]];
  const double *end = &s->seg[4 * (size_t)s->start[home + 1]];
  for (; e < end; e += 4) {
    double xlo = e[0] < e[2] ? e[0] : e[2], xhi = e[0] < e[2] ? e[2] : e[0];
    w += edge_winding(px, py, e, e + 2, xlo, xhi);
    if (pBest) offer_edge(e, e + 2, px, py, pBest);
  }
  return w;
}

/* point_in_slabs_distance, and point_in_slabs_inside_distance when inside_only is set. */
static int32_t slabs_query(const PolygonSlabs *pSlabs, double px, double py, int32_t k,
                           double within, bool inside_only, int32_t *pFlag, double *pDist) {
  const PolygonSlabs *s = pSlabs;
  const double e = nest_tolerance(k);
  /* an edge within the tolerance is always looked for: it decides the boundary */
  const double bound = within < NEST_INFINITY ? fmax(within, 2.0 * e) : NEST_INFINITY;
  if (!inside_only && s->slabs < 1 && !(bound < NEST_INFINITY))
    return point_in_polygon_distance(px, py, s->pts, s->n, k, pFlag, pDist);
  const int32_t n = s->n;
  const double start = bound < NEST_INFINITY ? bound * bound : NEST_INFINITY;
  double best = start;
  const int32_t home = s->slabs < 1 ? 0 : slab_of(s, px);
  const int32_t w = home_slab_pass(s, home, px, py, &best);
  if (inside_only && winding_result(w) == 0) return 0;
  /* the nearest edge, slab by slab outwards: an edge only in slabs left of slab j + 1 ends
     left of that slab's side, so once the side lies farther than the nearest edge found no
     edge beyond it is nearer (a slab's width in 10^7 covers the rounding of slab_of) */
  const double margin = 1e-7 * s->width;
  for (int32_t j = home - 1; s->slabs > 0 && j >= 0; j--) {
    double gap = px - (s->x0 + (double)(j + 1) * s->width) - margin;
    if (gap > 0.0 && gap * gap > best * (1.0 + 1e-9)) break;
    for (int32_t q = s->start[j]; q < s->start[j + 1]; q++)
      offer_edge(&s->seg[4 * (size_t)q], &s->seg[4 * (size_t)q + 2], px, py, &best);
  }
  for (int32_t j = home + 1; j < s->slabs; j++) {
    double gap = (s->x0 + (double)j * s->width) - px - margin;
    if (gap > 0.0 && gap * gap > best * (1.0 + 1e-9)) break;
    for (int32_t q = s->start[j]; q < s->start[j + 1]; q++)
      offer_edge(&s->seg[4 * (size_t)q], &s->seg[4 * (size_t)q + 2], px, py, &best);
  }
  if (pDist)
    *pDist = n > 0 && (start >= NEST_INFINITY || best < start) ? sqrt(best) : NEST_INFINITY;
  if (best < e * e) {
    if (pFlag) *pFlag = 0;
    return 1;
  }
  if (pFlag) *pFlag = 1;
  return winding_result(w);
}

int32_t point_in_slabs_distance(const PolygonSlabs *pSlabs, double px, double py, int32_t k,
                                double within, int32_t *pFlag, double *pDist) {
  NEST_COUNT_CALL();
  return slabs_query(pSlabs, px, py, k, within, false, pFlag, pDist);
}

int32_t point_in_slabs_inside_distance(const PolygonSlabs *pSlabs, double px, double py,
                                       int32_t k, double within, int32_t *pFlag, double *pDist) {
  NEST_COUNT_CALL();
  return slabs_query(pSlabs, px, py, k, within, true, pFlag, pDist);
}

int32_t point_in_slabs_winding(const PolygonSlabs *pSlabs, double px, double py) {
  const int32_t home = pSlabs->slabs < 1 ? 0 : slab_of(pSlabs, px);
  return winding_result(home_slab_pass(pSlabs, home, px, py, nullptr));
}

int32_t inner_angles(const double *aPts, int32_t n, double *aAngles, int32_t *pFlag) {
  NEST_COUNT_CALL();
  if (n < 3) {
    append_error_entry("inner_angles", dl, nCallCount, "Poly < 3 Ecken");
    return 9;
  }
  /* A coordinate that is not a number gives no angle at all. */
  if (!points_are_finite(aPts, n)) {
    append_error_entry("inner_angles", dl, nCallCount, "Polygon entartet, NaN aufgetreten.");
    return 9;
  }
  double sum = 0.0;
  for (int32_t i = 0; i < n; i++) {
    const double *p0 = aPts + 2 * i;
    const double *p1 = aPts + 2 * ((i + 1) % n);
    const double *p2 = aPts + 2 * ((i + 2) % n);
    double a = vertex_angle_of_coords(p0[0], p0[1], p1[0], p1[1], p2[0], p2[1], 1, 6);
    /* A spike (the outline runs out and straight back) measures 0 whether it points out of
       the polygon or into it; the angle at the vertex before it tells the two apart. */
    if (a == 0.0 && fabs(p0[0] - p2[0]) < NEST_TOL_SPIKE && fabs(p0[1] - p2[1]) < NEST_TOL_SPIKE) {
      const double *pm = aPts + 2 * ((i + n - 1) % n);
      double b = vertex_angle_of_coords(pm[0], pm[1], p0[0], p0[1], p1[0], p1[1], 1, 6);
      if (b < NEST_PI) a = NEST_TWO_PI;
    }
    aAngles[(i + 1) % n] = a;
    sum += a;
  }
  if (pFlag) *pFlag = 0;
  double dev = fabs(sum - (double)(n - 2) * NEST_PI);
  if (dev <= NEST_HALF_PI) return 0;
  /* The outer angles of a negatively oriented outline add up to (n + 2) pi, 4 pi above the
     inner sum; a sum near neither means the outline crosses itself. */
  if (fabs(dev - 4.0 * NEST_PI) >= NEST_HALF_PI) {
    char zText[32];
    snprintf(zText, sizeof zText, "Selbstueb. %2dE.", (int)n);
    append_error_entry("inner_angles", dl, nCallCount, zText);
    return 2;
  }
  for (int32_t i = 0; i < n; i++) aAngles[i] = NEST_TWO_PI - aAngles[i];
  if (pFlag) *pFlag = 1;
  return 1;
}

int32_t compute_inner_angles(const double *aPts, int32_t n, double **ppAngles, int32_t *pFlag) {
  NEST_COUNT_CALL();
  *ppAngles = nullptr;
  double *aAngles = (double *)ne_malloc(sizeof(double) * (size_t)(n > 0 ? n : 1));
  if (!aAngles) return 99;
  *ppAngles = aAngles;
  return inner_angles(aPts, n, aAngles, pFlag);
}

int32_t bestimme_inneren_punkt(const double *aPts, int32_t n, double *pResult) {
  NEST_COUNT_CALL();
  double minx = NEST_INFINITY, maxx = -NEST_INFINITY, miny = NEST_INFINITY, maxy = -NEST_INFINITY;
  for (int32_t i = 0; i < n; i++) {
    minx = fmin(minx, aPts[2 * i]);
    maxx = fmax(maxx, aPts[2 * i]);
    miny = fmin(miny, aPts[2 * i + 1]);
    maxy = fmax(maxy, aPts[2 * i + 1]);
  }
  if (n > 0 && miny == maxy) {
    pResult[0] = (minx + maxx) * 0.5;
    pResult[1] = miny;
    return 0;
  }
  double y0 = miny + (maxy - miny) * NEST_INNER_SCAN;
  pResult[1] = y0;
  double *aX = (double *)ne_malloc(sizeof(double) * (size_t)(n > 0 ? n : 1));
  if (!aX) return 99;
  int32_t nX = 0;
  for (int32_t i = 0; i < n; i++) {
    const double *pA = aPts + 2 * i;
    const double *pB = aPts + 2 * ((i + 1) % n);
    if (y0 < fmin(pA[1], pB[1]) - NEST_BOX_MARGIN || y0 > fmax(pA[1], pB[1]) + NEST_BOX_MARGIN)
      continue;
    double s[2];
    int32_t iResult = 0;
    segment_intersection(minx - 1.0, y0, maxx + 1.0, y0, pA[0], pA[1], pB[0], pB[1], s, &iResult,
                         nullptr, 3, 7);
    bool bTake = iResult == 2 ||
                 (iResult == 1 && minx - NEST_TOL_SPIKE < s[0] && s[0] < maxx + NEST_TOL_SPIKE);
    if (!bTake) continue;
    /* Ascending insertion; a crossing already listed (two edges meeting at a vertex) counts
       once. */
    int32_t j = 0;
    while (j < nX && aX[j] < s[0]) j++;
    if ((j < nX && fabs(aX[j] - s[0]) < NEST_TOL_COORD) ||
        (j > 0 && fabs(aX[j - 1] - s[0]) < NEST_TOL_COORD))
      continue;
    for (int32_t m = nX; m > j; m--) aX[m] = aX[m - 1];
    aX[j] = s[0];
    nX++;
  }
  double best = 0.0;
  double enough = (maxx - minx) * 0.1;  /* a stretch this wide is good enough */
  for (int32_t j = 0; j + 1 < nX && best <= enough; j++) {
    double m = (aX[j] + aX[j + 1]) * 0.5;
    double h = m - aX[j];
    if (h > best && point_in_polygon(m, y0, aPts, n, 6, nullptr) != 0) {
      best = h;
      pResult[0] = m;
    }
  }
  ne_free(aX);
  if (best == 0.0) {
    append_error_entry("bestimme_inneren_punkt", dl, nCallCount,
                       "(FEHLER): Keinen inneren Punkt gefunden.");
    return 1;
  }
  return 0;
}
