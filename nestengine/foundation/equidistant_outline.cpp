/*
 * equidistant_outline.cpp: offset outlines and self-intersection splitting (see
 * equidistant_outline.h).
 */
#include "nestengine/foundation/equidistant_outline.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/bulge_arcs.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/polygon_cleanup.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/tolerances.h"

/* A growable point array. */
typedef struct PointBuffer {
  double *aPts;   /* owned */
  int32_t n;      /* points */
  int32_t cap;    /* capacity in points */
  int32_t bFailed;/* 0, or why further appends are ignored: 99 an allocation failed, 1 an arc
                     could not be made (non-finite points) */
} PointBuffer;

static void buffer_append(PointBuffer *pBuf, double x, double y) {
  if (pBuf->bFailed) return;
  if (pBuf->n == pBuf->cap) {
    int32_t cap = pBuf->cap < 8 ? 16 : 2 * pBuf->cap;
    double *a = (double *)ne_realloc(pBuf->aPts, (size_t)cap * 2 * sizeof(double));
    if (!a) {
      pBuf->bFailed = 99;
      return;
    }
    pBuf->aPts = a;
    pBuf->cap = cap;
  }
  pBuf->aPts[2 * pBuf->n] = x;
  pBuf->aPts[2 * pBuf->n + 1] = y;
  pBuf->n++;
}

/* Appends the arc of the given bulge from P to Q (both not included when skip_first and
   skip_last say so), approximated with the chord tolerance on the side the mode chooses. */
static void append_arc(PointBuffer *pBuf, const double *pP, const double *pQ, double bulge,
                       int32_t mode, int32_t skip_first, int32_t skip_last) {
  double *aArc = nullptr;
  int32_t nArc = 0;
  int32_t rc = arc_to_polyline(pP[0], pP[1], pQ[0], pQ[1], bulge, mode, &aArc, &nArc,
                               EQD_ARC_CHORD_TOLERANCE, -1);
  if (rc != 0) {
    pBuf->bFailed = rc;
    return;
  }
  for (int32_t j = skip_first ? 1 : 0; j < nArc - (skip_last ? 1 : 0); j++)
    buffer_append(pBuf, aArc[2 * j], aArc[2 * j + 1]);
  ne_free(aArc);
}

/* Moves pTarget to where the lines AB and CD meet; parallel lines (a straight vertex) already
   meet at the shared point, so pTarget stays. */
static void meet_lines(const double *pA, const double *pB, const double *pC, const double *pD,
                       double *pTarget) {
  double aS[2];
  int32_t result = 0;
  segment_intersection(pA[0], pA[1], pB[0], pB[1], pC[0], pC[1], pD[0], pD[1], aS, &result,
                       nullptr, 6, 6);
  if (result != 3) {
    pTarget[0] = aS[0];
    pTarget[1] = aS[1];
  }
}

/* Whether the lines of the segments AB and CD meet within both segments (within 1e-9 of
   their lengths). Where moved edges overlap at a vertex, their lines meet beyond an edge that
   is shorter than the overlap; joining them there would run the outline backwards. */
static bool lines_meet_within(const double *pA, const double *pB, const double *pC,
                              const double *pD) {
  const double rx = pB[0] - pA[0], ry = pB[1] - pA[1], sx = pD[0] - pC[0], sy = pD[1] - pC[1];
  const double den = rx * sy - ry * sx;
  if (den == 0.0) return true;  /* parallel: a straight vertex, the edges meet at its point */
  const double wx = pC[0] - pA[0], wy = pC[1] - pA[1];
  const double t = (wx * sy - wy * sx) / den, u = (wx * ry - wy * rx) / den;
  return t >= -1e-9 && t <= 1.0 + 1e-9 && u >= -1e-9 && u <= 1.0 + 1e-9;
}

/* The line of the moved edge that ends the buffer: its last two points, or, where the meeting
   at the vertex before took the whole of it (moved edges that meet exactly at its end, as where
   a distance is half a notch's width), the whole moved edge, whose line it still is. */
static void last_moved_line(const double *pA, const double *pB, const double *aWhole,
                            const double **ppA, const double **ppB) {
  *ppA = pA;
  *ppB = pB;
  if (fabs(pA[0] - pB[0]) <= EQD_SPIKE_TOLERANCE && fabs(pA[1] - pB[1]) <= EQD_SPIKE_TOLERANCE) {
    *ppA = &aWhole[0];
    *ppB = &aWhole[2];
  }
}

int32_t offset_outline(const double *aPts, const double *aAngles, int32_t n, double d,
                       double unused, int32_t mode, double **ppOut, int32_t *pCount) {
  NEST_COUNT_CALL();
  (void)unused;
  *ppOut = nullptr;
  *pCount = 0;
  if (n < 3 || !isfinite(d)) return 1;
  for (int32_t i = 0; i < 2 * n; i++)
    if (!isfinite(aPts[i])) return 1;
  double factor = mode == 1 ? 1.0 : -1.0;
  int32_t side = mode == 1 ? 0 : 1;
  double *aOwnAngles = nullptr;
  if (!aAngles) {
    compute_inner_angles(aPts, n, &aOwnAngles, nullptr);
    if (!aOwnAngles) return 99;
    aAngles = aOwnAngles;
  }
  PointBuffer buf = {nullptr, 0, 0, 0};
  double aPrevMoved[4] = {0.0, 0.0, 0.0, 0.0}, aFirstMoved[4] = {0.0, 0.0, 0.0, 0.0};
  for (int32_t i = 0; i < n; i++) {
    const double *pS = &aPts[2 * i], *pE = &aPts[2 * ((i + 1) % n)];
    double a = angle_to_point(pS[0], pS[1], pE[0], pE[1]);
    double aMoved[4] = {pS[0], pS[1], pE[0], pE[1]};
    translate_polygon_polar(aMoved, 2, d, a + factor * NEST_HALF_PI);
    if (i == 0) {
      buffer_append(&buf, aMoved[0], aMoved[1]);
      buffer_append(&buf, aMoved[2], aMoved[3]);
      memcpy(aPrevMoved, aMoved, sizeof aMoved);
      memcpy(aFirstMoved, aMoved, sizeof aMoved);
      continue;
    }
    if (buf.bFailed) break;
    double *pLast = &buf.aPts[2 * (buf.n - 1)];
    const double *pLineA = nullptr, *pLineB = nullptr;
    last_moved_line(&buf.aPts[2 * (buf.n - 2)], pLast, aPrevMoved, &pLineA, &pLineB);
    if (factor * aAngles[i] < factor * NEST_PI) {
      /* The moved edges separate: go round the vertex on its circle. */
      double theta = vertex_angle_of_coords(pLast[0], pLast[1], pS[0], pS[1], aMoved[0],
                                            aMoved[1], side, -1);
      double aFrom[2] = {pLast[0], pLast[1]};
      append_arc(&buf, aFrom, &aMoved[0], -factor * tan(theta / 4.0), mode, 1, 0);
      buffer_append(&buf, aMoved[2], aMoved[3]);
    } else if (lines_meet_within(pLineA, pLineB, &aMoved[0], &aMoved[2])) {
      /* The moved edges overlap: they meet at their intersection. */
      meet_lines(pLineA, pLineB, &aMoved[0], &aMoved[2], pLast);
      buffer_append(&buf, aMoved[2], aMoved[3]);
    } else {
      /* They overlap by more than an edge is long: run through the vertex itself. The loop
         that makes comes closer to the polygon than d and goes in the splitting; the moved
         edges cross the outline's other parts properly instead. */
      buffer_append(&buf, pS[0], pS[1]);
      buffer_append(&buf, aMoved[0], aMoved[1]);
      buffer_append(&buf, aMoved[2], aMoved[3]);
    }
    memcpy(aPrevMoved, aMoved, sizeof aMoved);
  }
  /* Closing at vertex 0. */
  if (!buf.bFailed) {
    double *pFirst = &buf.aPts[0], *pLast = &buf.aPts[2 * (buf.n - 1)];
    if (factor * aAngles[0] < factor * NEST_PI) {
      double theta = vertex_angle_of_coords(pLast[0], pLast[1], aPts[0], aPts[1], pFirst[0],
                                            pFirst[1], side, -1);
      double aFrom[2] = {pLast[0], pLast[1]}, aTo[2] = {pFirst[0], pFirst[1]};
      append_arc(&buf, aFrom, aTo, -factor * tan(theta / 4.0), mode, 1, 1);
    } else {
      const double *pLineA = nullptr, *pLineB = nullptr, *pFirstA = nullptr, *pFirstB = nullptr;
      last_moved_line(&buf.aPts[2 * (buf.n - 2)], pLast, aPrevMoved, &pLineA, &pLineB);
      last_moved_line(pFirst, &pFirst[2], aFirstMoved, &pFirstA, &pFirstB);
      if (lines_meet_within(pLineA, pLineB, pFirstA, pFirstB)) {
        meet_lines(pFirstA, pFirstB, pLineA, pLineB, pFirst);
        buf.n--;
      } else {
        buffer_append(&buf, aPts[0], aPts[1]);
      }
    }
  }
  ne_free(aOwnAngles);
  if (buf.bFailed) {
    ne_free(buf.aPts);
    return buf.bFailed;
  }
  *ppOut = buf.aPts;
  *pCount = buf.n;
  return 0;
}

/* ---- Splitting ---------------------------------------------------------------------------- */

/* A vertex or crossing record: vertices are records 0 to n-1, crossings follow. */
typedef struct CrossRec {
  double x, y;
  double dist;      /* squared distance from its edge's start (the sort key; first field) */
  int32_t edge;     /* the edge it lies on (a vertex: its own index) */
  int32_t partner;  /* the linked record, -1 none */
  int32_t entry;    /* its place in the expanded sequence */
} CrossRec;

int compare_doubles(const void *pA, const void *pB) {
  double a = *(const double *)pA, b = *(const double *)pB;
  return a < b ? -1 : a > b ? 1 : 0;
}

/* Sorts crossing records by their distance (the record starts with x, y, dist). */
static int compare_cross_dist(const void *pA, const void *pB) {
  return compare_doubles(&((const CrossRec *)pA)->dist, &((const CrossRec *)pB)->dist);
}

typedef struct CrossList {
  CrossRec *a;
  int32_t n, cap;
} CrossList;

static int32_t cross_add(CrossList *pList, double x, double y, int32_t edge, const double *aPts) {
  if (pList->n == pList->cap) {
    int32_t cap = pList->cap < 8 ? 16 : 2 * pList->cap;
    CrossRec *a = (CrossRec *)ne_realloc(pList->a, (size_t)cap * sizeof(CrossRec));
    if (!a) return -1;
    pList->a = a;
    pList->cap = cap;
  }
  double dx = x - aPts[2 * edge], dy = y - aPts[2 * edge + 1];
  pList->a[pList->n] = CrossRec{x, y, dx * dx + dy * dy, edge, -1, -1};
  return pList->n++;
}

/* The record for a contact on edge e: the vertex record at its start (at 1) or end (at 2), or
   a new crossing record at S (at 0); -1 when memory is short. */
static int32_t contact_record(CrossList *pList, int32_t e, int32_t at, const double *pS,
                              const double *aPts, int32_t n) {
  if (at == 1) return e;
  if (at == 2) return (e + 1) % n;
  return cross_add(pList, pS[0], pS[1], e, aPts);
}

/* Where a touch lies on edges i and k by the detail code: 0 inside, 1 start, 2 end. */
static void touch_ends(int32_t detail, int32_t *pAtI, int32_t *pAtK) {
  static const int32_t aAtI[9] = {0, 1, 2, 0, 0, 1, 2, 1, 2};
  static const int32_t aAtK[9] = {0, 0, 0, 1, 2, 1, 1, 2, 2};
  *pAtI = aAtI[detail];
  *pAtK = aAtK[detail];
}

/* Whether the segments p1p2 and q1q2 pass through each other, each one's ends strictly on
   both sides of the other; the meeting point in pS. */
static bool proper_crossing(const double *p1, const double *p2, const double *q1,
                            const double *q2, double *pS) {
  double d1 = (p2[0] - p1[0]) * (q1[1] - p1[1]) - (p2[1] - p1[1]) * (q1[0] - p1[0]);
  double d2 = (p2[0] - p1[0]) * (q2[1] - p1[1]) - (p2[1] - p1[1]) * (q2[0] - p1[0]);
  double d3 = (q2[0] - q1[0]) * (p1[1] - q1[1]) - (q2[1] - q1[1]) * (p1[0] - q1[0]);
  double d4 = (q2[0] - q1[0]) * (p2[1] - q1[1]) - (q2[1] - q1[1]) * (p2[0] - q1[0]);
  if (!((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0))) return false;
  if (!((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0))) return false;
  double t = d3 / (d3 - d4);
  pS[0] = p1[0] + t * (p2[0] - p1[0]);
  pS[1] = p1[1] + t * (p2[1] - p1[1]);
  return true;
}

/* Finds the crossings and touches of the polyline's non-neighbouring edges and links them.
   Returns 0, or 99 when memory is short. */
static int32_t find_contacts(const double *aPts, int32_t n, CrossList *pList) {
  double *aBox = (double *)ne_malloc((size_t)n * 4 * sizeof(double));
  if (!aBox) return 99;
  for (int32_t i = 0; i < n; i++) {
    const double *pS = &aPts[2 * i], *pE = &aPts[2 * ((i + 1) % n)];
    aBox[4 * i] = fmin(pS[0], pE[0]);
    aBox[4 * i + 1] = fmin(pS[1], pE[1]);
    aBox[4 * i + 2] = fmax(pS[0], pE[0]);
    aBox[4 * i + 3] = fmax(pS[1], pE[1]);
  }
  int32_t rc = 0;
  for (int32_t i = 0; i < n && rc == 0; i++) {
    for (int32_t k = i + 2; k < n && rc == 0; k++) {
      if (i == 0 && k == n - 1) continue;  /* neighbours across the closing vertex */
      const double *bi = &aBox[4 * i], *bk = &aBox[4 * k];
      double eps = NEST_TOL_COORD;
      if (bi[0] > bk[2] + eps || bk[0] > bi[2] + eps || bi[1] > bk[3] + eps ||
          bk[1] > bi[3] + eps)
        continue;
      const double *p1 = &aPts[2 * i], *p2 = &aPts[2 * ((i + 1) % n)];
      const double *q1 = &aPts[2 * k], *q2 = &aPts[2 * ((k + 1) % n)];
      double aS[2];
      int32_t result = 0, detail = 0;
      segment_intersection(p1[0], p1[1], p2[0], p2[1], q1[0], q1[1], q2[0], q2[1], aS, &result,
                           &detail, 6, 6);
      int32_t atI = 0, atK = 0;
      if (result != 1 && result != 2 && proper_crossing(p1, p2, q1, q2, aS)) {
        /* Nearly parallel pieces (an arc running on along a moved edge) that the tolerant
           test takes for parallel or apart, though they pass through each other. */
        result = 2;
      }
      if (result == 1 && detail >= 1 && detail <= 8) {
        touch_ends(detail, &atI, &atK);
      } else if (result != 2) {
        continue;
      }
      /* A vertex that already takes part in a contact is not linked again. */
      int32_t vI = atI == 0 ? -1 : atI == 1 ? i : (i + 1) % n;
      int32_t vK = atK == 0 ? -1 : atK == 1 ? k : (k + 1) % n;
      if ((vI >= 0 && pList->a[vI].partner >= 0) || (vK >= 0 && pList->a[vK].partner >= 0) ||
          (vI >= 0 && vI == vK))
        continue;
      int32_t rI = contact_record(pList, i, atI, aS, aPts, n);
      int32_t rK = rI < 0 ? -1 : contact_record(pList, k, atK, aS, aPts, n);
      if (rI < 0 || rK < 0) {
        rc = 99;
        break;
      }
      pList->a[rI].partner = rK;
      pList->a[rK].partner = rI;
    }
  }
  ne_free(aBox);
  return rc;
}

/* Removes spikes from a loop in place: a point whose neighbours coincide goes, with the point
   after it. */
static void remove_spikes(double *aLoop, int32_t *pN) {
  int32_t n = *pN, i = 0;
  while (n >= 3 && i < n) {
    const double *pPrev = &aLoop[2 * ((i + n - 1) % n)], *pNext = &aLoop[2 * ((i + 1) % n)];
    if (fabs(pPrev[0] - pNext[0]) <= EQD_SPIKE_TOLERANCE &&
        fabs(pPrev[1] - pNext[1]) <= EQD_SPIKE_TOLERANCE) {
      /* Remove points i and i + 1 (cyclically). */
      int32_t j = (i + 1) % n;
      int32_t lo = i < j ? i : j, hi = i < j ? j : i;
      memmove(&aLoop[2 * hi], &aLoop[2 * (hi + 1)], (size_t)(n - hi - 1) * 2 * sizeof(double));
      memmove(&aLoop[2 * lo], &aLoop[2 * (lo + 1)], (size_t)(n - lo - 2) * 2 * sizeof(double));
      n -= 2;
      if (i >= n) i = 0;
      continue;
    }
    i++;
  }
  *pN = n;
}

void free_polygon_set(double **aaPolys, double **aaAngles, int32_t *aCounts, double *aAreas,
                      int32_t number) {
  for (int32_t i = 0; i < number; i++) {
    if (aaPolys) ne_free(aaPolys[i]);
    if (aaAngles) ne_free(aaAngles[i]);
  }
  ne_free(aaPolys);
  ne_free(aaAngles);
  ne_free(aCounts);
  ne_free(aAreas);
}

/* The output set under construction. */
typedef struct LoopSet {
  double **aaPolys, **aaAngles;
  int32_t *aCounts;
  int32_t n, cap;
  /* For an offset outline: the outline it was offset from and the distance (aFrom null
     otherwise). A loop of the offset that comes closer to that outline than the distance is
     an inverted loop, left where moved edges overlap, and no part of the result. */
  const double *aFrom;
  int32_t nFrom;
  double distance;
  int32_t bOutwards;  /* 1: the offset lies outside the outline, 0: inside */
  int32_t nHoles;  /* loops kept at the end of the set, reversed: holes of the offset */
} LoopSet;

/* Whether every vertex of the loop and the middle of every edge keep at least the offset
   distance from the outline it was offset from (arcs are circumscribed, so a loop of the true
   offset never comes closer), on the offset's side of it. */
static bool loop_keeps_distance(const LoopSet *pSet, const double *aLoop, int32_t nLoop) {
  const double least = fabs(pSet->distance) * (1.0 - 1e-6) - 1e-9;
  for (int32_t i = 0; i < nLoop; i++) {
    const double *pP = &aLoop[2 * i], *pQ = &aLoop[2 * ((i + 1) % nLoop)];
    const double aProbe[4] = {pP[0], pP[1], 0.5 * (pP[0] + pQ[0]), 0.5 * (pP[1] + pQ[1])};
    for (int32_t k = 0; k < 2; k++) {
      double dist = NEST_INFINITY;
      point_polygon_distance(aProbe[2 * k], aProbe[2 * k + 1], pSet->aFrom, pSet->nFrom, 0, &dist,
                             nullptr, nullptr, nullptr);
      /* The middle of an arc's chord may lie inside the circle by the chord tolerance. */
      if (dist < (k == 0 ? least : least - EQD_ARC_CHORD_TOLERANCE)) return false;
      /* At the distance 0 the loop runs on the outline itself and has no side. */
      if (pSet->distance == 0.0) continue;
      int32_t inside = point_in_polygon(aProbe[2 * k], aProbe[2 * k + 1], pSet->aFrom,
                                        pSet->nFrom, NEST_NO_BOUNDARY, nullptr);
      if ((inside != 0) == (pSet->bOutwards != 0)) return false;
    }
  }
  return true;
}

/* Takes a finished loop (ownership passes): kept with its angles when it is a clean clockwise
   polygon; freed otherwise. Returns 0, or 99 when memory is short. */
static int32_t keep_loop(LoopSet *pSet, double *aLoop, int32_t nLoop, int32_t bFirst) {
  /* A crossing that falls on a vertex of the other strand (moved edges that meet exactly on an
     arc's corner) is recorded twice: one point, or its angle would be no angle. */
  remove_duplicate_points(aLoop, nullptr, &nLoop, 6, nullptr);
  remove_spikes(aLoop, &nLoop);
  bool bHole = false;
  if (pSet->aFrom) {
    /* An offset: inverted loops go; a loop traced against the outline's direction bounds a
       hole and is turned round; every other loop is a part of the offset in its own right
       (an inward offset of a dumbbell has two). */
    if (nLoop < 3 || !loop_keeps_distance(pSet, aLoop, nLoop)) {
      ne_free(aLoop);
      return 0;
    }
    double area = 0.0;
    polygon_signed_area(aLoop, nLoop, &area);
    bHole = area < 0.0;
    if (bHole) reverse_polygon_order(aLoop, nullptr, nullptr, nLoop);
  } else if (!bFirst && nLoop > 2) {
    reverse_polygon_order(aLoop, nullptr, nullptr, nLoop);
  }
  double *aAngles = nLoop >= 3 ? (double *)ne_malloc((size_t)nLoop * sizeof(double)) : nullptr;
  if (nLoop < 3 || !aAngles || inner_angles(aLoop, nLoop, aAngles, nullptr) != 0) {
    int32_t rc = (nLoop >= 3 && !aAngles) ? 99 : 0;
    ne_free(aAngles);
    ne_free(aLoop);
    return rc;
  }
  remove_straight_vertices(aLoop, aAngles, &nLoop, -1, -1);
  /* A loop whose vertices all lay on one line (two strands that ran along each other) is left
     with fewer than three or no area: it bounds nothing. */
  double areaLeft = 0.0;
  if (nLoop >= 3) polygon_signed_area(aLoop, nLoop, &areaLeft);
  if (nLoop < 3 || fabs(areaLeft) <= EQD_SPIKE_TOLERANCE) {
    ne_free(aAngles);
    ne_free(aLoop);
    return 0;
  }
  if (pSet->n == pSet->cap) {
    int32_t cap = pSet->cap < 4 ? 4 : 2 * pSet->cap;
    double **aP = (double **)ne_realloc(pSet->aaPolys, (size_t)cap * sizeof(double *));
    if (aP) pSet->aaPolys = aP;
    double **aA = aP ? (double **)ne_realloc(pSet->aaAngles, (size_t)cap * sizeof(double *)) : nullptr;
    if (aA) pSet->aaAngles = aA;
    int32_t *aC = aA ? (int32_t *)ne_realloc(pSet->aCounts, (size_t)cap * sizeof(int32_t)) : nullptr;
    if (aC) pSet->aCounts = aC;
    if (!aC) {
      ne_free(aAngles);
      ne_free(aLoop);
      return 99;
    }
    pSet->cap = cap;
  }
  /* Parts of an offset come before its holes. */
  int32_t at = pSet->n;
  if (pSet->aFrom && !bHole) {
    at = pSet->n - pSet->nHoles;
    for (int32_t j = pSet->n; j > at; j--) {
      pSet->aaPolys[j] = pSet->aaPolys[j - 1];
      pSet->aaAngles[j] = pSet->aaAngles[j - 1];
      pSet->aCounts[j] = pSet->aCounts[j - 1];
    }
  }
  if (bHole) pSet->nHoles++;
  pSet->aaPolys[at] = aLoop;
  pSet->aaAngles[at] = aAngles;
  pSet->aCounts[at] = nLoop;
  pSet->n++;
  return 0;
}

/* Traces the loops of the expanded sequence (points aSeq, partners aPartner, m entries). */
static int32_t trace_loops(const double *aSeq, int32_t *aPartner, int32_t m, int32_t start,
                           LoopSet *pSet) {
  int32_t *aQueue = (int32_t *)ne_malloc(((size_t)m + 1) * sizeof(int32_t));
  char *aVisited = (char *)ne_calloc((size_t)m, 1);
  double *aLoop = nullptr;
  int32_t rc = 0, nQueue = 0, bFirst = 1;
  if (!aQueue || !aVisited) rc = 99;
  if (rc == 0) aQueue[nQueue++] = start;
  for (int32_t q = 0; rc == 0 && q < nQueue; q++) {
    int32_t s = aQueue[q];
    if (aVisited[s]) continue;
    aVisited[s] = 1;
    aLoop = (double *)ne_malloc((size_t)m * 2 * sizeof(double));
    if (!aLoop) {
      rc = 99;
      break;
    }
    int32_t nLoop = 0;
    aLoop[2 * nLoop] = aSeq[2 * s];
    aLoop[2 * nLoop + 1] = aSeq[2 * s + 1];
    nLoop++;
    int32_t e = (s + 1) % m;
    /* Every entry is passed at most once per loop on a consistent sequence; the bound only
       guards against a degenerate one. */
    for (int32_t nSteps = 0; e != s && aPartner[e] != s && nSteps < m && nLoop < m; nSteps++) {
      aLoop[2 * nLoop] = aSeq[2 * e];
      aLoop[2 * nLoop + 1] = aSeq[2 * e + 1];
      nLoop++;
      if (aPartner[e] < 0) {
        e = (e + 1) % m;
        continue;
      }
      if (!aVisited[e] && nQueue <= m) aQueue[nQueue++] = e;
      aVisited[aPartner[e]] = 1;
      e = (aPartner[e] + 1) % m;
    }
    rc = keep_loop(pSet, aLoop, nLoop, bFirst);
    aLoop = nullptr;
    bFirst = 0;
  }
  ne_free(aQueue);
  ne_free(aVisited);
  return rc;
}

/* Builds the expanded sequence: each vertex followed by the crossings on its edge by
   distance. */
static int32_t build_sequence(CrossList *pList, int32_t n, double **paSeq, int32_t **paPartner) {
  int32_t m = pList->n;
  double *aSeq = (double *)ne_malloc((size_t)m * 2 * sizeof(double));
  int32_t *aPartner = (int32_t *)ne_malloc((size_t)m * sizeof(int32_t));
  int32_t *aOrder = (int32_t *)ne_malloc((size_t)m * sizeof(int32_t));
  CrossRec *aSorted = (CrossRec *)ne_malloc((size_t)(m > n ? m - n : 1) * sizeof(CrossRec));
  if (!aSeq || !aPartner || !aOrder || !aSorted) {
    ne_free(aSeq);
    ne_free(aPartner);
    ne_free(aOrder);
    ne_free(aSorted);
    return 99;
  }
  /* Crossings sorted by edge, then by distance: copy them with their record index in `entry`. */
  int32_t nCross = m - n;
  for (int32_t r = 0; r < nCross; r++) {
    aSorted[r] = pList->a[n + r];
    aSorted[r].entry = n + r;
  }
  int32_t next = 0, at = 0;
  for (int32_t e = 0; e < n; e++) {
    pList->a[e].entry = next;
    aOrder[next++] = e;
    int32_t first = at;
    for (int32_t r = 0; r < nCross; r++)
      if (aSorted[r].edge == e) {
        CrossRec t = aSorted[at];
        aSorted[at] = aSorted[r];
        aSorted[r] = t;
        at++;
      }
    qsort(&aSorted[first], (size_t)(at - first), sizeof(CrossRec), compare_cross_dist);
    for (int32_t r = first; r < at; r++) {
      pList->a[aSorted[r].entry].entry = next;
      aOrder[next++] = aSorted[r].entry;
    }
  }
  for (int32_t j = 0; j < m; j++) {
    const CrossRec *pRec = &pList->a[aOrder[j]];
    aSeq[2 * j] = pRec->x;
    aSeq[2 * j + 1] = pRec->y;
    aPartner[j] = pRec->partner < 0 ? -1 : pList->a[pRec->partner].entry;
  }
  /* Two strands that run together from one contact to the next are one strand: unlink the
     first of the two contacts. */
  for (int32_t a = 0; a < m; a++) {
    int32_t b = aPartner[a];
    if (b < 0) continue;
    /* Only when the pieces between the two contacts are one: two strands that cross twice in
       a row enclose a loop of their own. */
    const int32_t a1 = (a + 1) % m, b1 = (b + 1) % m;
    const double dx = (aSeq[2 * a] + aSeq[2 * a1]) - (aSeq[2 * b] + aSeq[2 * b1]);
    const double dy = (aSeq[2 * a + 1] + aSeq[2 * a1 + 1]) - (aSeq[2 * b + 1] + aSeq[2 * b1 + 1]);
    if (aPartner[a1] == b1 && fabs(dx) <= 2 * NEST_TOL_COORD && fabs(dy) <= 2 * NEST_TOL_COORD) {
      aPartner[a] = -1;
      aPartner[b] = -1;
    }
  }
  ne_free(aOrder);
  ne_free(aSorted);
  *paSeq = aSeq;
  *paPartner = aPartner;
  return 0;
}

/* The splitting; aFrom (or null) the outline an offset polyline was made from, at distance d. */
static int32_t split_loops(const double *aPts, int32_t n, const double *aFrom, int32_t nFrom,
                           double d, int32_t bOutwards, double ***pppPolys, int32_t *pNumber, double ***pppAngles,
                           int32_t **ppCounts, int32_t *pnHoles) {
  *pnHoles = 0;
  *pppPolys = nullptr;
  *pNumber = 0;
  *ppCounts = nullptr;
  if (pppAngles) *pppAngles = nullptr;
  if (n < 1) return 0;
  CrossList list = {nullptr, 0, 0};
  int32_t rc = 0;
  for (int32_t i = 0; i < n && rc == 0; i++)
    if (cross_add(&list, aPts[2 * i], aPts[2 * i + 1], i, aPts) < 0) rc = 99;
  if (rc == 0) rc = find_contacts(aPts, n, &list);
  double *aSeq = nullptr;
  int32_t *aPartner = nullptr;
  if (rc == 0) rc = build_sequence(&list, n, &aSeq, &aPartner);
  LoopSet set = {nullptr, nullptr, nullptr, 0, 0, aFrom, nFrom, d, bOutwards, 0};
  if (rc == 0) {
    int32_t leftmost = polygon_extreme_vertex(aPts, n, EXTREME_MIN_X);
    rc = trace_loops(aSeq, aPartner, list.n, list.a[leftmost].entry, &set);
  }
  ne_free(aSeq);
  ne_free(aPartner);
  ne_free(list.a);
  if (rc != 0) {
    free_polygon_set(set.aaPolys, set.aaAngles, set.aCounts, nullptr, set.n);
    return 0;
  }
  *pppPolys = set.aaPolys;
  *pNumber = set.n;
  *pnHoles = set.nHoles;
  *ppCounts = set.aCounts;
  if (pppAngles) {
    *pppAngles = set.aaAngles;
  } else {
    for (int32_t i = 0; i < set.n; i++) ne_free(set.aaAngles[i]);
    ne_free(set.aaAngles);
  }
  return 0;
}

/* Whether an offset set of nParts parts followed by its holes is whole: at least one part, no
   part inside another, and every hole inside a part (by first vertices). */
static bool offset_parts_hold_holes(double **aaPolys, const int32_t *aCounts, int32_t number,
                                    int32_t nParts) {
  if (nParts < 1) return false;
  /* Parts lie apart: a part inside another is a loop the splitting failed to resolve. */
  for (int32_t j = 0; j < nParts; j++) {
    for (int32_t k = 0; k < nParts; k++) {
      int32_t decided = 0;
      if (k != j &&
          point_in_polygon(aaPolys[j][0], aaPolys[j][1], aaPolys[k], aCounts[k],
                           NEST_NO_BOUNDARY, &decided) != 0 &&
          decided) {
        return false;
      }
    }
  }
  for (int32_t j = nParts; j < number; j++) {
    bool bInside = false;
    for (int32_t k = 0; k < nParts && !bInside; k++) {
      bInside = point_in_polygon(aaPolys[j][0], aaPolys[j][1], aaPolys[k], aCounts[k],
                                 NEST_NO_BOUNDARY, nullptr) != 0;
    }
    if (!bInside) return false;
  }
  return true;
}

/* Whether the parts lie where an offset lies: outwards every vertex of the polygon inside a
   part, inwards every part inside the polygon (by its first vertex). */
static bool offset_lies_right(const double *aPts, int32_t n, double **aaPolys,
                              const int32_t *aCounts, int32_t nParts, bool bOutwards) {
  if (bOutwards) {
    for (int32_t i = 0; i < n; i++) {
      bool bInside = false;
      for (int32_t k = 0; k < nParts && !bInside; k++) {
        bInside = point_in_polygon(aPts[2 * i], aPts[2 * i + 1], aaPolys[k], aCounts[k],
                                   NEST_NO_BOUNDARY, nullptr) != 0;
      }
      if (!bInside) return false;
    }
    return true;
  }
  for (int32_t k = 0; k < nParts; k++) {
    if (point_in_polygon(aaPolys[k][0], aaPolys[k][1], aPts, n, NEST_NO_BOUNDARY, nullptr) == 0) {
      return false;
    }
  }
  return true;
}

/* Whether the net area of the offset (parts less holes) lies within what an offset of a
   polygon of area A and perimeter P by d can have: outwards between A and A + P d + pi d^2
   (the area of the convex case; overlaps only lower it) plus the arcs' excess, inwards between
   A - P d and A. */
static bool offset_area_fits(const double *aPts, int32_t n, double d, double **aaPolys,
                             const int32_t *aCounts, int32_t number, int32_t nParts,
                             bool bOutwards) {
  double area = 0.0, perimeter = 0.0, net = 0.0;
  polygon_signed_area(aPts, n, &area);
  polygon_perimeter(aPts, n, 0, &perimeter);
  for (int32_t j = 0; j < number; j++) {
    double a = 0.0;
    polygon_signed_area(aaPolys[j], aCounts[j], &a);
    net += j < nParts ? a : -a;
  }
  const double ad = fabs(d);
  const double slack = 1e-9 * (1.0 + area + perimeter * ad);
  if (bOutwards) {
    /* Circumscribed arcs within 0.01: at most that much more per unit of arc length, and the
       arcs turn through at most 2pi plus every reflex turn, below n pi in all. */
    const double excess = EQD_ARC_CHORD_TOLERANCE * ad * (NEST_TWO_PI + n * NEST_PI);
    return net >= area - slack &&
           net <= area + perimeter * ad + NEST_PI * ad * ad + excess + slack;
  }
  return net <= area + slack && net >= area - perimeter * ad - slack;
}

int32_t split_self_intersections(const double *aPts, int32_t n, double ***pppPolys,
                                 int32_t *pNumber, double ***pppAngles, int32_t **ppCounts) {
  NEST_COUNT_CALL();
  int32_t nHoles = 0;
  return split_loops(aPts, n, nullptr, 0, 0.0, 0, pppPolys, pNumber, pppAngles, ppCounts, &nHoles);
}

/* A failed offset: an error entry, so that no caller is left with a bare 1. */
static const char kNoOffset[] = "(PROBLEM): Abstandsumriss nicht gebildet.";

static int32_t eqd_failed(int32_t pz) {
  append_error_entry("eqd_outline", dl, pz, kNoOffset);
  return 1;
}

int32_t eqd_outline(const double *aPts, const double *aAngles, int32_t n, double d,
                    double unused, int32_t mode, double ***pppPolys, int32_t *pNumber,
                    int32_t **ppCounts, double ***pppAngles, double **ppAreas) {
  NEST_COUNT_CALL();
  *pppPolys = nullptr;
  *pNumber = 0;
  *ppCounts = nullptr;
  if (pppAngles) *pppAngles = nullptr;
  if (ppAreas) *ppAreas = nullptr;
  if (n < 3) return eqd_failed(nCallCount);
  double *aOffset = nullptr;
  int32_t nOffset = 0;
  if (offset_outline(aPts, aAngles, n, d, unused, mode, &aOffset, &nOffset) != 0) {
    return eqd_failed(nCallCount);
  }
  /* The closing of an offset at a reflex vertex 0 can leave a tip that runs out and straight
     back; neighbouring edges are never tested for crossings, so it would stay in a loop. */
  remove_reversing_spikes(aOffset, &nOffset, 3);
  int32_t nHoles = 0;
  split_loops(aOffset, nOffset, aPts, n, d, mode == 1, pppPolys, pNumber, pppAngles, ppCounts, &nHoles);
  ne_free(aOffset);
  if (*pNumber == 0) return eqd_failed(nCallCount);
  /* Holes without a part around them: the part was lost in the splitting (it came closer to
     the polygon than d and went with the inverted loops), so there is no result. */
  if (!offset_parts_hold_holes(*pppPolys, *ppCounts, *pNumber, *pNumber - nHoles) ||
      !offset_lies_right(aPts, n, *pppPolys, *ppCounts, *pNumber - nHoles, mode == 1) ||
      !offset_area_fits(aPts, n, d, *pppPolys, *ppCounts, *pNumber, *pNumber - nHoles,
                        mode == 1)) {
    free_polygon_set(*pppPolys, pppAngles ? *pppAngles : nullptr, *ppCounts, nullptr, *pNumber);
    *pppPolys = nullptr;
    if (pppAngles) *pppAngles = nullptr;
    *ppCounts = nullptr;
    *pNumber = 0;
    return eqd_failed(nCallCount);
  }
  if (ppAreas) {
    *ppAreas = (double *)ne_malloc((size_t)*pNumber * sizeof(double));
    if (!*ppAreas) {
      free_polygon_set(*pppPolys, pppAngles ? *pppAngles : nullptr, *ppCounts, nullptr,
                       *pNumber);
      *pppPolys = nullptr;
      if (pppAngles) *pppAngles = nullptr;
      *ppCounts = nullptr;
      *pNumber = 0;
      return eqd_failed(nCallCount);
    }
    for (int32_t i = 0; i < *pNumber; i++)
      polygon_signed_area((*pppPolys)[i], (*ppCounts)[i], &(*ppAreas)[i]);
  }
  return 0;
}
