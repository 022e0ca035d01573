/*
 * polygon_difference.cpp: the difference of a polygon and an inner polygon that touches it at
 * known contact points (see the header), and the insertion of those points into an outline.
 *
 * Leaves the cleaning of each piece to clean_polygon and the areas to polygon_signed_area.
 */
#include "nestengine/foundation/polygon_difference.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/array_growth.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/clean_polygon.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/foundation/pass_number.h"

/* Tolerances and cleaning of the pieces. */
static const double kSamePoint = 1e-6;        /* a vertex is a contact point */
static const int32_t kInsertExponent = 6;     /* finest tolerance of insert_touch_points */
static const int32_t kInsertTries = 6;        /* 10^-6 up to 10^-1 */
static const int32_t kAngleExponent = 6;      /* angle comparison when inserting at a vertex */
static const int32_t kCleanAllPasses = 15;
static const double kCleanSpikeArea = 10.0;
static const double kCleanSpikeAngle = 0.087266;  /* 5 degrees */
static const double kCleanCornerArea = 1.0;

static bool same_point(const double *pP, const double *pQ) {
  return fabs(pP[0] - pQ[0]) < kSamePoint && fabs(pP[1] - pQ[1]) < kSamePoint;
}

/* ------------------------------------------------------------------------------------------ */
/* Contact points as vertices                                                                 */
/* ------------------------------------------------------------------------------------------ */

static void insert_point_at(double *aPts, int32_t *pN, int32_t iPos, const double *pP) {
  memmove(aPts + 2 * (iPos + 1), aPts + 2 * iPos, (size_t)(*pN - iPos) * 2 * sizeof(double));
  aPts[2 * iPos] = pP[0];
  aPts[2 * iPos + 1] = pP[1];
  (*pN)++;
}

/* Whether a contact point other than number iSelf has exactly the coordinates of pV: then pV
   already is (or will be) that point, and moving it would lose it. */
static bool other_contact_at(const double *aContacts, int32_t m, int32_t iSelf, const double *pV) {
  for (int32_t c = 0; c < m; c++) {
    if (c != iSelf && aContacts[2 * c] == pV[0] && aContacts[2 * c + 1] == pV[1]) return true;
  }
  return false;
}

/* Places contact point c on the polygon with tolerance tol; true when placed. */
static bool place_contact(double *aPts, int32_t *pN, const double *aContacts, int32_t m,
                          int32_t c, double tol) {
  const double *pP = aContacts + 2 * c;
  for (int32_t i = 0; i < *pN; i++) {
    int32_t i1 = (i + 1) % *pN;
    double *pV0 = aPts + 2 * i, *pV1 = aPts + 2 * i1;
    if (fabs(pP[0] - pV0[0]) < tol && fabs(pP[1] - pV0[1]) < tol) {
      if (other_contact_at(aContacts, m, c, pV0)) {
        insert_point_at(aPts, pN, i + 1, pP);
      } else {
        pV0[0] = pP[0];
        pV0[1] = pP[1];
      }
      return true;
    }
    if (fabs(pP[0] - pV1[0]) < tol && fabs(pP[1] - pV1[1]) < tol) {
      if (other_contact_at(aContacts, m, c, pV1)) {
        /* Beside V_i+1 on the side where the outline stays simple. */
        double atP = vertex_angle_of_coords(pV0[0], pV0[1], pP[0], pP[1], pV1[0], pV1[1], 0,
                                            kAngleExponent);
        double atV1 = vertex_angle_of_coords(pV0[0], pV0[1], pV1[0], pV1[1], pP[0], pP[1], 0,
                                             kAngleExponent);
        insert_point_at(aPts, pN, atP <= atV1 ? i + 1 : i1 + 1, pP);
      } else {
        pV1[0] = pP[0];
        pV1[1] = pP[1];
      }
      return true;
    }
    int32_t outside = 1;
    double d2 = point_line_foot(pP[0], pP[1], pV0[0], pV0[1], pV1[0], pV1[1], &outside, nullptr);
    if (!outside && d2 < tol * tol) {
      insert_point_at(aPts, pN, i + 1, pP);
      return true;
    }
  }
  return false;
}

void insert_touch_points(const double *aPoints, int32_t n, const double *aContacts, int32_t m,
                         double **paOut, int32_t *pnOut, int32_t k) {
  NEST_COUNT_CALL();
  *paOut = nullptr;
  *pnOut = 0;
  double *aPts = (double *)grow_or_alloc_array(nullptr, 0, 2 * (n + m), sizeof(double));
  if (!aPts) return;
  memcpy(aPts, aPoints, (size_t)n * 2 * sizeof(double));
  int32_t nPts = n;
  for (int32_t c = 0; c < m; c++) {
    for (int32_t t = 0; t < kInsertTries; t++) {
      if (place_contact(aPts, &nPts, aContacts, m, c, nest_tolerance(k - t))) break;
    }
  }
  *paOut = aPts;
  *pnOut = nPts;
}

/* ------------------------------------------------------------------------------------------ */
/* The difference                                                                             */
/* ------------------------------------------------------------------------------------------ */

/* The outputs while they are built. */
typedef struct DifferencePieces {
  double **aPieces;   /* m point arrays */
  double **aAngles;   /* m zero-filled arrays, or null when not asked for */
  int32_t *aCounts;   /* m vertex counts */
  double *aAreas;     /* m areas, or null when not asked for */
} DifferencePieces;

static void pieces_release(DifferencePieces *pOut, int32_t m) {
  for (int32_t t = 0; t < m; t++) {
    if (pOut->aPieces) ne_free(pOut->aPieces[t]);
    if (pOut->aAngles) ne_free(pOut->aAngles[t]);
  }
  ne_free(pOut->aPieces);
  ne_free(pOut->aAngles);
  ne_free(pOut->aCounts);
  ne_free(pOut->aAreas);
  *pOut = DifferencePieces{};
}

/* Position of the first vertex equal to pP, or -1. */
static int32_t find_vertex(const double *aPts, int32_t n, const double *pP) {
  for (int32_t i = 0; i < n; i++) {
    if (same_point(aPts + 2 * i, pP)) return i;
  }
  return -1;
}

/* Walks forwards from s + 1 to the next vertex equal to pP. A walk that comes back to s
   has not found it, except for a single contact point: there the piece is the full cycle. */
static int32_t walk_to(const double *aPts, int32_t n, int32_t s, const double *pP,
                       bool bFullCycle) {
  for (int32_t step = 1; step < n; step++) {
    int32_t i = (s + step) % n;
    if (same_point(aPts + 2 * i, pP)) return i;
  }
  return bFullCycle && same_point(aPts + 2 * s, pP) ? s : -1;
}

/* Number of steps from s forwards to e; a full cycle when they coincide. */
static int32_t stretch_length(int32_t s, int32_t e, int32_t n) {
  int32_t d = ((e - s) % n + n) % n;
  return d == 0 ? n : d;
}

static void record_not_found(const char *zWhich, int32_t pz) {
  char zText[128];
  snprintf(zText, sizeof zText, "polygon_difference():%s:Beruehrpunkte nicht gefunden Dl=%d (fat.Fehler)",
           zWhich, (int)dl);
  append_error_entry("polygon_difference", dl, pz, zText);
}

/* Orders the contact points along q1: each vertex of q1 that is a contact point pulls that
   point forward to the next place. Points that q1 does not hold end up last. */
static void order_contacts(const double *aQ1, int32_t n1, double *aContacts, int32_t m) {
  int32_t j = 0;
  for (int32_t v = 0; v < n1 && j < m - 1; v++) {
    for (int32_t c = j; c < m; c++) {
      if (!same_point(aContacts + 2 * c, aQ1 + 2 * v)) continue;
      double x = aContacts[2 * c], y = aContacts[2 * c + 1];
      aContacts[2 * c] = aContacts[2 * j];
      aContacts[2 * c + 1] = aContacts[2 * j + 1];
      aContacts[2 * j] = x;
      aContacts[2 * j + 1] = y;
      j++;
      break;
    }
  }
}

/* Builds piece t: q1 from s1 forwards up to e1 (without it), then q2 from e2 backwards down
   to s2 (without it). Returns 0 or 99. */
static int32_t build_piece(DifferencePieces *pOut, int32_t t, const double *aQ1, int32_t n1,
                           int32_t s1, int32_t e1, const double *aQ2, int32_t n2, int32_t s2,
                           int32_t e2, int32_t m) {
  int32_t nPart1 = stretch_length(s1, e1, n1), nPart2 = stretch_length(s2, e2, n2);
  int32_t nPiece = nPart1 + nPart2;
  double *aPiece = (double *)grow_or_alloc_array(nullptr, 0, 2 * nPiece, sizeof(double));
  if (!aPiece) return 99;
  for (int32_t i = 0; i < nPart1; i++) {
    memcpy(aPiece + 2 * i, aQ1 + 2 * ((s1 + i) % n1), 2 * sizeof(double));
  }
  for (int32_t i = 0; i < nPart2; i++) {
    memcpy(aPiece + 2 * (nPart1 + i), aQ2 + 2 * (((e2 - i) % n2 + n2) % n2), 2 * sizeof(double));
  }
  pOut->aPieces[t] = aPiece;
  if (pOut->aAngles) {
    pOut->aAngles[t] = (double *)grow_or_alloc_array(nullptr, 0, nPiece, sizeof(double));
    if (!pOut->aAngles[t]) return 99;
  }
  /* The cleaning works in place; a piece it cannot clean stays as walked. */
  int32_t nCleaned = nPiece;
  /* With a single contact point the piece pinches at that point, and the corner and crossing
     passes would take the inner outline behind the pinch for a hairline and cut it away,
     undoing the whole difference; only coincident and straight vertices are cleaned then. */
  int32_t passes = m == 1 ? (CLEAN_COINCIDENT | CLEAN_STRAIGHT) : kCleanAllPasses;
  if (clean_polygon(aPiece, nullptr, &nCleaned, passes, 0, kCleanSpikeArea,
                    kCleanSpikeAngle, kCleanCornerArea) != 0) {
    nCleaned = nPiece;
  }
  pOut->aCounts[t] = nCleaned;
  return 0;
}

/* The areas: with both input areas known the largest piece takes what the others leave of
   area1 - area2, which is exact where the pieces' own vertices are not. */
static void assign_areas(DifferencePieces *pOut, int32_t m, double area1, double area2) {
  bool bGiven = area1 >= 0.0 && area2 >= 0.0;
  int32_t iMain = 0;
  for (int32_t t = 1; t < m; t++) {
    if (pOut->aCounts[t] > pOut->aCounts[iMain]) iMain = t;
  }
  double others = 0.0;
  for (int32_t t = 0; t < m; t++) {
    if (bGiven && t == iMain) continue;
    polygon_signed_area(pOut->aPieces[t], pOut->aCounts[t], &pOut->aAreas[t]);
    others += pOut->aAreas[t];
  }
  if (bGiven) pOut->aAreas[iMain] = (area1 - area2) - others;
}

static int32_t difference_walk(DifferencePieces *pOut, const double *aQ1, int32_t n1,
                               const double *aQ2, int32_t n2, double *aContacts, int32_t m,
                               int32_t pz) {
  order_contacts(aQ1, n1, aContacts, m);
  pOut->aPieces = (double **)grow_or_alloc_array(nullptr, 0, m, sizeof(double *));
  pOut->aCounts = (int32_t *)grow_or_alloc_array(nullptr, 0, m, sizeof(int32_t));
  if (!pOut->aPieces || !pOut->aCounts) return 99;
  int32_t s1 = find_vertex(aQ1, n1, aContacts + 2 * (m - 1));
  int32_t s2 = find_vertex(aQ2, n2, aContacts + 2 * (m - 1));
  if (s1 < 0 || s2 < 0) {
    record_not_found("p1", pz);
    return 1;
  }
  for (int32_t t = 0; t < m; t++) {
    const double *pC = aContacts + 2 * t;
    int32_t e1 = walk_to(aQ1, n1, s1, pC, m == 1);
    int32_t e2 = walk_to(aQ2, n2, s2, pC, m == 1);
    if (e1 < 0 || e2 < 0) {
      record_not_found("p2", pz);
      return 1;
    }
    if (build_piece(pOut, t, aQ1, n1, s1, e1, aQ2, n2, s2, e2, m) != 0) return 99;
    s1 = e1;
    s2 = e2;
  }
  return 0;
}

int32_t polygon_difference(const double *aPoints1, const double *aUnused1, int32_t n1,
                           double area1, const double *aPoints2, const double *aUnused2,
                           int32_t n2, double area2, double *aContacts, int32_t m,
                           double ***paPieces, double ***paAngles, int32_t **paCounts,
                           double **paAreas, int32_t *pnOut) {
  NEST_COUNT_CALL();
  (void)aUnused1, (void)aUnused2;
  *paPieces = nullptr;
  if (paAngles) *paAngles = nullptr;
  *paCounts = nullptr;
  if (paAreas) *paAreas = nullptr;
  *pnOut = 0;
  if (m < 1) return 1;
  double *aQ1 = nullptr, *aQ2 = nullptr;
  int32_t nQ1 = 0, nQ2 = 0;
  insert_touch_points(aPoints1, n1, aContacts, m, &aQ1, &nQ1, kInsertExponent);
  insert_touch_points(aPoints2, n2, aContacts, m, &aQ2, &nQ2, kInsertExponent);
  DifferencePieces out = {};
  int32_t rc = 99;
  if (aQ1 && aQ2) {
    if (paAngles) out.aAngles = (double **)grow_or_alloc_array(nullptr, 0, m, sizeof(double *));
    if (paAreas) out.aAreas = (double *)grow_or_alloc_array(nullptr, 0, m, sizeof(double));
    if ((!paAngles || out.aAngles) && (!paAreas || out.aAreas)) {
      rc = difference_walk(&out, aQ1, nQ1, aQ2, nQ2, aContacts, m, nCallCount);
    }
  }
  ne_free(aQ1);
  ne_free(aQ2);
  if (rc != 0) {
    pieces_release(&out, m);
    return rc;
  }
  if (out.aAreas) assign_areas(&out, m, area1, area2);
  *paPieces = out.aPieces;
  if (paAngles) *paAngles = out.aAngles;
  *paCounts = out.aCounts;
  if (paAreas) *paAreas = out.aAreas;
  *pnOut = m;
  return 0;
}
