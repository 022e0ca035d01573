/*
 * polygon_relation.cpp: overlap, touch and containment of two outlines (see
 * polygon_relation.h).
 *
 * Leaves the edge test to segments.cpp, the angles to angles.cpp and the inside tests to
 * polygon_inside.cpp.
 */
#include "nestengine/foundation/polygon_relation.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/tolerances.h"

namespace {

/* One outline as polygons_intersect walks it. */
typedef struct Outline {
  const double *aPts;  /* the caller's points */
  int32_t n;           /* vertices */
  int32_t open;        /* nonzero: no closing edge, and the ends have one neighbour only */
} Outline;

const double *outline_pt(const Outline *pO, int32_t i) { return pO->aPts + 2 * ((i + pO->n) % pO->n); }

/* An open outline has no neighbour before its first vertex nor after its last. */
bool outline_has_neighbours(const Outline *pO, int32_t i) {
  return !pO->open || (i > 0 && i < pO->n - 1);
}

/* What each outline does relative to the other at the contacts seen so far. */
typedef struct Evidence {
  bool bSmallIn;    /* S runs into the inside of L */
  bool bSmallOut;   /* S runs along the outside of L */
  bool bLargeIn;    /* L runs into the inside of S */
  bool bLargeOut;   /* L runs along the outside of S */
} Evidence;

void box_of(const double *aPts, int32_t n, double *aBox) {
  aBox[0] = aBox[1] = NEST_INFINITY;
  aBox[2] = aBox[3] = -NEST_INFINITY;
  for (int32_t i = 0; i < n; i++) {
    aBox[0] = fmin(aBox[0], aPts[2 * i]);
    aBox[1] = fmin(aBox[1], aPts[2 * i + 1]);
    aBox[2] = fmax(aBox[2], aPts[2 * i]);
    aBox[3] = fmax(aBox[3], aPts[2 * i + 1]);
  }
}

bool near_point(const double *pP, const double *pX) {
  return fabs(pP[0] - pX[0]) < NEST_TOL_TOUCH && fabs(pP[1] - pX[1]) < NEST_TOL_TOUCH;
}

bool in_edge_box(const double *pA, const double *pB, const double *pX) {
  return pX[0] >= fmin(pA[0], pB[0]) - NEST_TOL_TOUCH && pX[0] <= fmax(pA[0], pB[0]) + NEST_TOL_TOUCH &&
         pX[1] >= fmin(pA[1], pB[1]) - NEST_TOL_TOUCH && pX[1] <= fmax(pA[1], pB[1]) + NEST_TOL_TOUCH;
}

/* Vertex iV of outline pV lies on the edge pE1-pE2 of the other outline. Returns true for a
   crossing there; otherwise sets the evidence: pOtherIn or pOtherOut for the other outline
   relative to pV, pOwnIn or pOwnOut for pV relative to the other. */
bool vertex_on_edge(const Outline *pV, int32_t iV, const double *pE1, const double *pE2,
                    bool *pOtherIn, bool *pOtherOut, bool *pOwnIn, bool *pOwnOut) {
  const double *pPrev = outline_pt(pV, iV - 1), *pAt = outline_pt(pV, iV);
  const double *pNext = outline_pt(pV, iV + 1);
  int32_t bBetween = 0;
  double inner = 0.0;
  ray_between_rays(pPrev[0], pPrev[1], pAt[0], pAt[1], pNext[0], pNext[1], pE1[0], pE1[1], pE2[0],
                   pE2[1], &bBetween, &inner);
  if (bBetween) return true;
  /* The other edge runs straight through the vertex: into the inside when the inner angle
     there is reflex. */
  if (inner >= NEST_PI) *pOtherIn = true;
  else *pOtherOut = true;
  int32_t iSide = 4;
  point_side_of_line(pE1, pE2, pPrev, 6, &iSide);
  if (iSide == 4) point_side_of_line(pE1, pE2, pNext, 6, &iSide);
  if (iSide == 0) *pOwnOut = true;       /* left of a directed edge: outside */
  else if (iSide == 1) *pOwnIn = true;   /* right: inside */
  return false;
}

/* Examines the contact X of the edge pair (S edge iS, L edge iL). Returns true for an overlap. */
bool examine_contact(const Outline *pS, int32_t iS, const Outline *pL, int32_t iL, const double *pX,
                     Evidence *pEv) {
  int32_t aS[2] = {iS, (iS + 1) % pS->n};
  int32_t aL[2] = {iL, (iL + 1) % pL->n};
  bool aSAt[2] = {near_point(outline_pt(pS, aS[0]), pX), near_point(outline_pt(pS, aS[1]), pX)};
  bool aLAt[2] = {near_point(outline_pt(pL, aL[0]), pX), near_point(outline_pt(pL, aL[1]), pX)};
  bool bSAt = aSAt[0] || aSAt[1], bLAt = aLAt[0] || aLAt[1];
  if (bSAt && bLAt) {
    /* Vertex on vertex: the first pair in the order (Sa, La), (Sa, Lb), (Sb, La), (Sb, Lb). */
    for (int32_t p = 0; p < 4; p++) {
      int32_t s = p / 2, l = p % 2;
      if (!aSAt[s] || !aLAt[l]) continue;
      if (!outline_has_neighbours(pS, aS[s]) || !outline_has_neighbours(pL, aL[l])) continue;
      const double *s1 = outline_pt(pS, aS[s] - 1), *s2 = outline_pt(pS, aS[s]);
      const double *s3 = outline_pt(pS, aS[s] + 1);
      const double *l1 = outline_pt(pL, aL[l] - 1), *l2 = outline_pt(pL, aL[l]);
      const double *l3 = outline_pt(pL, aL[l] + 1);
      int32_t c1, c2, c3, c4;
      classify_neighbour_rays(s1[0], s1[1], s2[0], s2[1], s3[0], s3[1], l1[0], l1[1], l2[0],
                              l2[1], l3[0], l3[1], &c1, &c2, &c3, &c4);
      /* One neighbour inside the other wedge and one outside: the outline passes through. */
      if ((c1 == 0 && c2 == 1) || (c1 == 1 && c2 == 0) || (c3 == 0 && c4 == 1) ||
          (c3 == 1 && c4 == 0))
        return true;
      if (c1 == 0 || c2 == 0) pEv->bLargeIn = true;
      if (c1 == 1 || c2 == 1) pEv->bLargeOut = true;
      if (c3 == 0 || c4 == 0) pEv->bSmallIn = true;
      if (c3 == 1 || c4 == 1) pEv->bSmallOut = true;
      return false;
    }
    return false;
  }
  if (bSAt) {
    for (int32_t s = 0; s < 2; s++) {
      if (!aSAt[s] || !outline_has_neighbours(pS, aS[s])) continue;
      return vertex_on_edge(pS, aS[s], outline_pt(pL, aL[0]), outline_pt(pL, aL[1]), &pEv->bLargeIn,
                            &pEv->bLargeOut, &pEv->bSmallIn, &pEv->bSmallOut);
    }
    return false;
  }
  if (bLAt) {
    for (int32_t l = 0; l < 2; l++) {
      if (!aLAt[l] || !outline_has_neighbours(pL, aL[l])) continue;
      return vertex_on_edge(pL, aL[l], outline_pt(pS, aS[0]), outline_pt(pS, aS[1]), &pEv->bSmallIn,
                            &pEv->bSmallOut, &pEv->bLargeIn, &pEv->bLargeOut);
    }
  }
  return false;
}

/* Box of an extremes record: min x, min y, max x, max y. */
void box_of_extremes(const double *aPts, const int32_t *aExt, double *aBox) {
  aBox[0] = aPts[2 * aExt[EXTREME_MIN_X]];
  aBox[1] = aPts[2 * aExt[EXTREME_MIN_Y] + 1];
  aBox[2] = aPts[2 * aExt[EXTREME_MAX_X]];
  aBox[3] = aPts[2 * aExt[EXTREME_MAX_Y] + 1];
}

}  // namespace

int32_t ray_between_rays(double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4, double x5, double y5, int32_t *pBetween,
                         double *pInner) {
  NEST_COUNT_CALL();
  /* All three measured counterclockwise from the ray towards P3. */
  double a1 = vertex_angle_of_coords(x3, y3, x2, y2, x1, y1, 1, 6);
  double a2 = vertex_angle_of_coords(x3, y3, x2, y2, x5, y5, 1, 6);
  double a3 = vertex_angle_of_coords(x3, y3, x2, y2, x4, y4, 1, 6);
  *pBetween = (fmin(a2, a3) + NEST_TOL_WEDGE < a1 && a1 < fmax(a2, a3) - NEST_TOL_WEDGE &&
               fabs(a2) >= NEST_TOL_RAY_ZERO)
                  ? 1
                  : 0;
  *pInner = NEST_TWO_PI - a1;
  return 0;
}

namespace {
int32_t classify_ray(double c, double w) {
  if (c > w + NEST_TOL_WEDGE) return 1;
  if ((w - NEST_TOL_WEDGE <= c && c <= w + NEST_TOL_WEDGE) || c <= NEST_TOL_WEDGE) return 2;
  return 0;
}
}  // namespace

int32_t classify_neighbour_rays(double x1, double y1, double x2, double y2, double x3, double y3,
                                double x4, double y4, double x5, double y5, double x6, double y6,
                                int32_t *pC1, int32_t *pC2, int32_t *pC3, int32_t *pC4) {
  NEST_COUNT_CALL();
  double w = vertex_angle_of_coords(x1, y1, x2, y2, x3, y3, 1, 6);
  *pC1 = classify_ray(vertex_angle_of_coords(x1, y1, x2, y2, x4, y4, 1, 6), w);
  *pC2 = classify_ray(vertex_angle_of_coords(x1, y1, x2, y2, x6, y6, 1, 6), w);
  double v = vertex_angle_of_coords(x4, y4, x5, y5, x6, y6, 1, 6);
  *pC3 = classify_ray(vertex_angle_of_coords(x4, y4, x5, y5, x1, y1, 1, 6), v);
  *pC4 = classify_ray(vertex_angle_of_coords(x4, y4, x5, y5, x3, y3, 1, 6), v);
  return 0;
}

int32_t polygons_intersect(const double *aPtsA, const double *aUnusedA, int32_t nA, int32_t openA,
                           const double *aPtsB, const double *aUnusedB, int32_t nB, int32_t openB,
                           int32_t *pResult) {
  NEST_COUNT_CALL();
  (void)aUnusedA;
  (void)aUnusedB;
  *pResult = POLYGONS_APART;
  Outline a = {aPtsA, nA, openA}, b = {aPtsB, nB, openB};
  const Outline *pS = nB < nA ? &b : &a;  /* the smaller outline, A on equal counts */
  const Outline *pL = nB < nA ? &a : &b;
  if (pS->n < 1 || pL->n < 1) return 0;

  /* Only the edges of L near S can meet it. */
  double aBoxS[4];
  box_of(pS->aPts, pS->n, aBoxS);
  int32_t nLEdges = pL->open ? pL->n - 1 : pL->n;
  int32_t *aCand = (int32_t *)ne_malloc(sizeof(int32_t) * (size_t)(nLEdges > 0 ? nLEdges : 1));
  if (!aCand) return 99;
  int32_t nCand = 0;
  for (int32_t i = 0; i < nLEdges; i++) {
    const double *p = outline_pt(pL, i), *q = outline_pt(pL, i + 1);
    if (fmax(p[0], q[0]) > aBoxS[0] - NEST_BOX_MARGIN && fmin(p[0], q[0]) < aBoxS[2] + NEST_BOX_MARGIN &&
        fmax(p[1], q[1]) > aBoxS[1] - NEST_BOX_MARGIN && fmin(p[1], q[1]) < aBoxS[3] + NEST_BOX_MARGIN)
      aCand[nCand++] = i;
  }

  Evidence ev = {false, false, false, false};
  int32_t result = POLYGONS_APART;
  int32_t nSEdges = pS->open ? pS->n - 1 : pS->n;
  for (int32_t i = 0; i < nSEdges && result != POLYGONS_OVERLAP; i++) {
    const double *sa = outline_pt(pS, i), *sb = outline_pt(pS, i + 1);
    for (int32_t c = 0; c < nCand && result != POLYGONS_OVERLAP; c++) {
      const double *la = outline_pt(pL, aCand[c]), *lb = outline_pt(pL, aCand[c] + 1);
      double x[2];
      int32_t iHit = 0;
      segment_intersection(sa[0], sa[1], sb[0], sb[1], la[0], la[1], lb[0], lb[1], x, &iHit,
                           nullptr, 3, 6);
      if (iHit == 2) {
        result = POLYGONS_OVERLAP;
      } else if (iHit == 1 && in_edge_box(sa, sb, x) && in_edge_box(la, lb, x)) {
        result = POLYGONS_TOUCH;
        if (examine_contact(pS, i, pL, aCand[c], x, &ev)) result = POLYGONS_OVERLAP;
      }
      /* Contradicting evidence: S both in and out of L, or L in S while also out of it or while
         S is in L. */
      if ((ev.bSmallIn && ev.bSmallOut) || (ev.bLargeIn && (ev.bLargeOut || ev.bSmallIn)))
        result = POLYGONS_OVERLAP;
    }
  }
  ne_free(aCand);
  *pResult = result;
  return 0;
}

int32_t polygon_relation(const double *aPtsA, int32_t nA, const double *aPtsB, int32_t nB,
                         const double *pInner, int32_t skip_edge_test, int32_t *pRelation,
                         int32_t *pTouching) {
  NEST_COUNT_CALL();
  double aInner[2];
  if (!pInner) {
    if (bestimme_inneren_punkt(aPtsA, nA, aInner) != 0) return 9;
    pInner = aInner;
  }
  if (!pRelation) return 9;
  if (pTouching) *pTouching = 0;
  int32_t r = POLYGONS_APART;
  if (!skip_edge_test && polygons_intersect(aPtsA, nullptr, nA, 0, aPtsB, nullptr, nB, 0, &r) != 0)
    return 99;
  if (r == POLYGONS_OVERLAP) {
    *pRelation = 1;
    return 0;
  }
  if (r == POLYGONS_TOUCH && pTouching) *pTouching = 1;
  if (point_in_polygon(pInner[0], pInner[1], aPtsB, nB, NEST_NO_BOUNDARY, nullptr) == 0) {
    *pRelation = 2;
    return 0;
  }
  int32_t nIn = 0;
  for (int32_t i = 0; i < nA; i++)
    if (point_in_polygon(aPtsA[2 * i], aPtsA[2 * i + 1], aPtsB, nB, NEST_NO_BOUNDARY, nullptr) != 0)
      nIn++;
  int32_t aExtA[4], aExtB[4];
  double aBoxA[4], aBoxB[4];
  polygon_extreme_vertices(aPtsA, nA, aExtA);
  polygon_extreme_vertices(aPtsB, nB, aExtB);
  box_of_extremes(aPtsA, aExtA, aBoxA);
  box_of_extremes(aPtsB, aExtB, aBoxB);
  if (nIn > nA / 2) {
    /* Most of A tests inside B, but A cannot be inside when its box sticks out of B's. */
    bool bBeyond = aBoxA[0] < aBoxB[0] - NEST_TOL_TOUCH || aBoxA[1] < aBoxB[1] - NEST_TOL_TOUCH ||
                   aBoxA[2] > aBoxB[2] + NEST_TOL_TOUCH || aBoxA[3] > aBoxB[3] + NEST_TOL_TOUCH;
    *pRelation = bBeyond ? 2 : 0;
  } else {
    /* Most vertices on or outside B while the inner point is inside: B inside A, unless A's
       box keeps clear of B's box on some side, which B inside A cannot do. */
    bool bWithin = aBoxA[0] > aBoxB[0] + NEST_TOL_TOUCH || aBoxA[1] > aBoxB[1] + NEST_TOL_TOUCH ||
                   aBoxA[2] < aBoxB[2] - NEST_TOL_TOUCH || aBoxA[3] < aBoxB[3] - NEST_TOL_TOUCH;
    *pRelation = bWithin ? 0 : 2;
  }
  return 0;
}

int32_t polygon_relation_by_area(const double *aPtsA, double areaA, const int32_t *aExtremesA,
                                 const double *pInnerA, int32_t nA, const double *aPtsB,
                                 double areaB, const int32_t *aExtremesB, int32_t nB,
                                 int32_t skip_edge_test, int32_t box_prefilter,
                                 int32_t *pRelation, int32_t *pTouching) {
  NEST_COUNT_CALL();
  double aInner[2] = {0.0, 0.0};
  if (pInnerA) {
    aInner[0] = pInnerA[0];
    aInner[1] = pInnerA[1];
  } else {
    bestimme_inneren_punkt(aPtsA, nA, aInner);  /* a failure leaves a point to test anyway */
  }
  if (pTouching) *pTouching = 0;
  int32_t r = POLYGONS_APART;
  if (!skip_edge_test) {
    bool bTest = true;
    if (box_prefilter) {
      int32_t aExtA[4], aExtB[4];
      if (!aExtremesA) {
        polygon_extreme_vertices(aPtsA, nA, aExtA);
        aExtremesA = aExtA;
      }
      if (!aExtremesB) {
        polygon_extreme_vertices(aPtsB, nB, aExtB);
        aExtremesB = aExtB;
      }
      double aBoxA[4], aBoxB[4];
      box_of_extremes(aPtsA, aExtremesA, aBoxA);
      box_of_extremes(aPtsB, aExtremesB, aBoxB);
      bTest = aBoxB[0] <= aBoxA[2] + NEST_TOL_TOUCH && aBoxA[0] <= aBoxB[2] + NEST_TOL_TOUCH &&
              aBoxB[1] <= aBoxA[3] + NEST_TOL_TOUCH && aBoxA[1] <= aBoxB[3] + NEST_TOL_TOUCH;
    }
    if (bTest && polygons_intersect(aPtsA, nullptr, nA, 0, aPtsB, nullptr, nB, 0, &r) != 0)
      return 99;
  }
  if (r == POLYGONS_TOUCH && pTouching) *pTouching = 1;
  if (r == POLYGONS_OVERLAP) {
    *pRelation = 1;
    return 0;
  }
  if (areaA < 0.0) polygon_signed_area(aPtsA, nA, &areaA);
  if (areaB < 0.0) polygon_signed_area(aPtsB, nB, &areaB);
  if (areaB < areaA) {
    *pRelation = 2;
    return 0;
  }
  *pRelation =
      point_in_polygon(aInner[0], aInner[1], aPtsB, nB, NEST_NO_BOUNDARY, nullptr) != 0 ? 0 : 2;
  return 0;
}
