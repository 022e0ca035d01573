/*
 * polygon_set_operations.cpp: npolygon_udi (difference, intersection, union) and its shifted
 * retry.
 *
 * HOW IT WORKS
 *   The intersection search gives enlarged vertex lists A' and B' with the k intersection points
 *   inserted and cross-linked. Fewer than two points: the outlines do not cross and the result
 *   follows from containment alone. Otherwise every intersection point may start one walk:
 *   leave the point along A or B (chosen from the angles of the three outgoing edges), follow
 *   that outline until the next intersection point, switch to the other outline there, and stop
 *   on returning to the start. B is walked backwards in a difference. A point may start or be
 *   passed by walks up to its visit limit (1 for an intersection, 2 otherwise), so the same
 *   outline is usually built several times from different starts; the copies are dropped.
 *
 * REPAIR
 *   A runaway walk or a result whose areas are implausible for the operation is repeated with B
 *   moved 0.01 away from A (npolygon_udi_shifted_retry). The retry depth is raised before each
 *   retry and a call above depth 2 refuses, so one operation makes at most three retries. Only a
 *   failed retry writes an error entry, the innermost level first.
 *
 * LIMITATIONS
 *   Not reentrant (engine-wide pool, retry depth and counters); the retry is a nested call on
 *   the same thread, and a level that has started a retry no longer touches the pool.
 *
 * Leaves the pool's growth to polygon_set_pool.cpp and the common area to
 * polygon_overlap_area.cpp.
 */
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/array_growth.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/clean_polygon.h"
#include "nestengine/foundation/engine_strings.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/join_polygons_by_bridge.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_cleanup.h"
#include "nestengine/foundation/polygon_common_area.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_relation.h"
#include "nestengine/foundation/polygon_set_operations_int.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/foundation/pass_number.h"

/* ------------------------------------------------------------------------------------------ */
/* Engine-wide state and fixed values                                                         */
/* ------------------------------------------------------------------------------------------ */

static int32_t gRetryDepth = 0;     /* shifted retries pending; 0 between top-level calls */
static int32_t gUdiCallCount = 0;   /* calls that passed the depth test: pz of the entries */

#define UDI_MAX_RETRY_DEPTH 2        /* a call above this depth refuses: at most three retries */
#define UDI_NO_TOLERANCE 2147483647  /* point_in_polygon without a boundary tolerance */

/* Cleaning where the bridge of a difference cut into its outlines: the spike sizes the
   hodograph code expects of a difference outline. */
#define UDI_CLEAN_SPIKE_AREA 0.5
#define UDI_CLEAN_SPIKE_ANGLE 0.087266  /* 5 degrees */
#define UDI_EMPTY_BRIDGE_SHARE 1e-9  /* a bridged difference this small a share of A is empty */

static const char kTooManyVertices[] = "(PROBLEM): Zu viele Ecken.";

/* ------------------------------------------------------------------------------------------ */
/* Output arrays                                                                              */
/* ------------------------------------------------------------------------------------------ */

void release_polygon_set(double ***polygons, double ***angleArrays, double **areas,
                         int32_t **counts, int32_t *number) {
  for (int32_t j = 0; j < *number; j++) {
    if (*polygons) ne_free((*polygons)[j]);
    if (angleArrays && *angleArrays) ne_free((*angleArrays)[j]);
  }
  ne_free(*polygons);
  *polygons = nullptr;
  if (angleArrays) {
    ne_free(*angleArrays);
    *angleArrays = nullptr;
  }
  if (areas) {
    ne_free(*areas);
    *areas = nullptr;
  }
  ne_free(*counts);
  *counts = nullptr;
  *number = 0;
}

static void udi_release_outputs(const UdiCall *pCall) {
  release_polygon_set(pCall->polygons, pCall->angleArrays, pCall->areas, pCall->counts,
                      pCall->number);
}

/* Hands out zeroed arrays for m outlines (angle arrays and areas only when wanted); number
   becomes m with every outline still empty. 0, or 99 with nothing handed out. */
static int32_t udi_hand_out_arrays(const UdiCall *pCall, int32_t m) {
  *pCall->polygons = (double **)grow_or_alloc_array(nullptr, 0, m, sizeof(double *));
  *pCall->counts = (int32_t *)grow_or_alloc_array(nullptr, 0, m, sizeof(int32_t));
  int32_t bShort = *pCall->polygons == nullptr || *pCall->counts == nullptr;
  if (pCall->angleArrays) {
    *pCall->angleArrays = (double **)grow_or_alloc_array(nullptr, 0, m, sizeof(double *));
    bShort = bShort || *pCall->angleArrays == nullptr;
  }
  if (pCall->areas) {
    *pCall->areas = (double *)grow_or_alloc_array(nullptr, 0, m, sizeof(double));
    bShort = bShort || *pCall->areas == nullptr;
  }
  if (bShort) {
    udi_release_outputs(pCall);
    return 99;
  }
  *pCall->number = m;
  return 0;
}

/* Fills outline j with a copy of n points; its angles are copied from aAngles or, when that is
   null, computed; its area is stored as given. 0, or 99 when memory is short (the caller then
   releases the outputs). */
static int32_t udi_hand_out_outline(const UdiCall *pCall, int32_t j, const double *aPoints,
                                    int32_t n, const double *aAngles, double area) {
  double *aCopy = (double *)grow_or_alloc_array(nullptr, 0, 2 * n, sizeof(double));
  if (aCopy == nullptr) return 99;
  memcpy(aCopy, aPoints, (size_t)n * 2 * sizeof(double));
  (*pCall->polygons)[j] = aCopy;
  (*pCall->counts)[j] = n;
  if (pCall->angleArrays) {
    double *aOut = (double *)grow_or_alloc_array(nullptr, 0, n, sizeof(double));
    if (aOut == nullptr) return 99;
    if (aAngles) {
      memcpy(aOut, aAngles, (size_t)n * sizeof(double));
    } else {
      inner_angles(aCopy, n, aOut, nullptr);
    }
    (*pCall->angleArrays)[j] = aOut;
  }
  if (pCall->areas) (*pCall->areas)[j] = area;
  return 0;
}

/* A given area above 0, else the signed area of the points. */
static double udi_copy_area(const double *aPoints, int32_t n, double given) {
  if (given > 0.0) return given;
  double area = 0.0;
  polygon_signed_area(aPoints, n, &area);
  return area;
}

/* The result is copies of the input polygons: A, B, or A then B (wantA, wantB). */
static int32_t udi_hand_out_copies(const UdiCall *pCall, int32_t wantA, int32_t wantB) {
  int32_t m = wantA + wantB;
  if (m == 0) return 0;
  if (udi_hand_out_arrays(pCall, m) != 0) return 99;
  int32_t j = 0;
  int32_t rc = 0;
  if (wantA) {
    rc = udi_hand_out_outline(pCall, j++, pCall->pointsA, pCall->countA, nullptr,
                              udi_copy_area(pCall->pointsA, pCall->countA, pCall->areaA));
  }
  if (rc == 0 && wantB) {
    rc = udi_hand_out_outline(pCall, j, pCall->pointsB, pCall->countB, nullptr,
                              udi_copy_area(pCall->pointsB, pCall->countB, pCall->areaB));
  }
  if (rc != 0) udi_release_outputs(pCall);
  return rc;
}

/* ------------------------------------------------------------------------------------------ */
/* Outlines that do not cross                                                                 */
/* ------------------------------------------------------------------------------------------ */

static void udi_set_relation(const UdiCall *pCall, int32_t relation) {
  if (pCall->relation) *pCall->relation = relation;
}

/* Heap copy of n points, or null. */
static double *udi_copy_points(const double *aPoints, int32_t n) {
  double *aCopy = (double *)grow_or_alloc_array(nullptr, 0, 2 * n, sizeof(double));
  if (aCopy) memcpy(aCopy, aPoints, (size_t)n * 2 * sizeof(double));
  return aCopy;
}

/* How far a result's area may stray from the reference: 1e-6 of the larger input area for
   rounding, and 1e-6 per unit of outline length for the points the intersection search snaps
   together. */
#define UDI_CHECK_RELATIVE 1e-6
#define UDI_CHECK_SNAP 1e-6
#define UDI_BRIDGE_BAND 1.0   /* the bridge band is at most this wide */

/* The area a result may stray from the reference by. */
static double udi_check_tolerance(const UdiCall *pCall) {
  double areaA = 0.0, areaB = 0.0, lengthA = 0.0, lengthB = 0.0;
  polygon_signed_area(pCall->pointsA, pCall->countA, &areaA);
  polygon_signed_area(pCall->pointsB, pCall->countB, &areaB);
  polygon_perimeter(pCall->pointsA, pCall->countA, 0, &lengthA);
  polygon_perimeter(pCall->pointsB, pCall->countB, 0, &lengthB);
  return UDI_CHECK_RELATIVE * fmax(fabs(areaA), fabs(areaB)) +
         UDI_CHECK_SNAP * (lengthA + lengthB);
}

/* Whether B, inside A, covers A but for what rounding and snapping account for. */
static int32_t udi_nearly_fills(const UdiCall *pCall) {
  double areaA = 0.0, areaB = 0.0;
  polygon_signed_area(pCall->pointsA, pCall->countA, &areaA);
  polygon_signed_area(pCall->pointsB, pCall->countB, &areaB);
  return fabs(areaA - areaB) <= udi_check_tolerance(pCall);
}

/* The bridged outline cleaned where the band cut into A and B: coincident points and spikes at
   the band's four corners (the outline's first two points, the two from iHigh on) go, and the
   outline elsewhere stays as A and B have it. A cleaning that would take more than the band may
   lose (bandLoss, less what the band took) is undone. */
static void udi_clean_bridge(double *aJoined, int32_t *pnJoined, int32_t iHigh, double areaA,
                             double areaB, double bandLoss) {
  const int32_t n = *pnJoined;
  double *aCopy = udi_copy_points(aJoined, n);
  unsigned char *aMarks = (unsigned char *)grow_or_alloc_array(nullptr, 0, n, 1);
  if (aCopy && aMarks) {
    const int32_t aAt[] = {-1, 0, 1, 2, iHigh - 1, iHigh, iHigh + 1, iHigh + 2};
    for (int32_t at : aAt) aMarks[((at % n) + n) % n] = 1;
    int32_t nCleaned = n;
    clean_polygon_marked(aCopy, aMarks, &nCleaned, UDI_CLEAN_SPIKE_AREA, UDI_CLEAN_SPIKE_ANGLE);
    double area = 0.0;
    polygon_signed_area(aCopy, nCleaned, &area);
    if (nCleaned >= 3 && areaA - areaB - area <= bandLoss) {
      memcpy(aJoined, aCopy, (size_t)nCleaned * 2 * sizeof(double));
      *pnJoined = nCleaned;
    }
  }
  ne_free(aCopy);
  ne_free(aMarks);
}

/* Difference with B inside A: A with the hole B, bridged into one outline. The join turns its
   polygons in place and back, which need not restore every last bit, so it works on copies:
   the caller's A and B stay exactly as they were. */
static int32_t udi_bridged_difference(const UdiCall *pCall) {
  double *aA = udi_copy_points(pCall->pointsA, pCall->countA);
  double *aB = udi_copy_points(pCall->pointsB, pCall->countB);
  double *aJoined = nullptr;
  int32_t nJoined = 0;
  int32_t iHigh = 0;
  double bandLoss = 0.0;
  int32_t rc = 99;
  if (aA && aB) {
    rc = join_polygons_by_bridge_band(aA, pCall->countA, aB, pCall->countB, &aJoined, &nJoined,
                                      &iHigh, &bandLoss);
  }
  ne_free(aA);
  ne_free(aB);
  if (rc != 0 || aJoined == nullptr) {
    ne_free(aJoined);
    /* B inside A with all but A's area leaves no room for a bridge: the difference is empty
       (the result check holds it against the common area). */
    if (udi_nearly_fills(pCall)) return 0;
    return 99;
  }
  const double areaA = udi_copy_area(pCall->pointsA, pCall->countA, pCall->areaA);
  const double areaB = udi_copy_area(pCall->pointsB, pCall->countB, pCall->areaB);
  udi_clean_bridge(aJoined, &nJoined, iHigh, areaA, areaB, bandLoss);
  double area = 0.0;
  polygon_signed_area(aJoined, nJoined, &area);
  /* B fills A (identical outlines run together everywhere and leave no crossing): the bridged
     outline encloses nothing, and the difference is empty rather than a zero-area outline. */
  if (nJoined < 3 || fabs(area) <= UDI_EMPTY_BRIDGE_SHARE * fabs(areaA)) {
    ne_free(aJoined);
    return 0;
  }
  rc = udi_hand_out_arrays(pCall, 1);
  if (rc == 0) rc = udi_hand_out_outline(pCall, 0, aJoined, nJoined, nullptr, area);
  if (rc != 0) udi_release_outputs(pCall);
  ne_free(aJoined);
  return rc;
}

/* Whether P lies inside Q (*pInside 1 or 0), by area and P's inner point. The search found no
   crossing, so the edge test is skipped. 0, or 99 when P has no inner point. */
static int32_t udi_lies_inside(const double *aP, double areaP, int32_t nP, const double *aQ,
                               double areaQ, int32_t nQ, int32_t *pInside) {
  double inner[2];
  if (bestimme_inneren_punkt(aP, nP, inner) != 0) return 99;
  int32_t relation = 2;
  polygon_relation_by_area(aP, areaP, nullptr, inner, nP, aQ, areaQ, nullptr, nQ, 1, 0,
                           &relation, nullptr);
  *pInside = relation == 0;
  return 0;
}

/* Fewer than two intersection points: decide by containment. */
static int32_t udi_without_crossing(const UdiCall *pCall) {
  const int32_t op = pCall->operation;
  int32_t bInside = 0;
  if (udi_lies_inside(pCall->pointsB, pCall->areaB, pCall->countB, pCall->pointsA,
                      pCall->areaA, pCall->countA, &bInside) != 0) {
    return 99;
  }
  if (bInside) {
    udi_set_relation(pCall, POLYGON_RELATION_B_IN_A);
    switch (op) {
      case BOOLEAN_DIFFERENCE: return udi_bridged_difference(pCall);
      case BOOLEAN_INTERSECTION: return udi_hand_out_copies(pCall, 0, 1);
      case BOOLEAN_UNION: return udi_hand_out_copies(pCall, 1, 0);
      default: return 0;
    }
  }
  if (udi_lies_inside(pCall->pointsA, pCall->areaA, pCall->countA, pCall->pointsB,
                      pCall->areaB, pCall->countB, &bInside) != 0) {
    return 99;
  }
  if (bInside) {
    udi_set_relation(pCall, POLYGON_RELATION_A_IN_B);
    if (op == BOOLEAN_INTERSECTION) return udi_hand_out_copies(pCall, 1, 0);
    if (op == BOOLEAN_UNION) return udi_hand_out_copies(pCall, 0, 1);
    return 0;
  }
  udi_set_relation(pCall, POLYGON_RELATION_DISJOINT);
  /* The union of two disjoint polygons is both of them: a caller that reads only the polygon
     set must not lose them. */
  if (op == BOOLEAN_UNION) return udi_hand_out_copies(pCall, 1, 1);
  if (op == BOOLEAN_INTERSECTION) return 0;
  return udi_hand_out_copies(pCall, 1, 0);
}

/* ------------------------------------------------------------------------------------------ */
/* The walk                                                                                   */
/* ------------------------------------------------------------------------------------------ */

static const double *udi_vertex(const double *aPoints, int32_t n, int32_t i) {
  return &aPoints[2 * (((i % n) + n) % n)];
}

static double udi_walk_angle(const double *pFrom, const double *pAt, const double *pTo) {
  return vertex_angle_of_coords(pFrom[0], pFrom[1], pAt[0], pAt[1], pTo[0], pTo[1], 1,
                                NEST_SETOP_ANGLE_SNAP);
}

/* Whether the walk from intersection point i leaves along B (1) or along A (0). The three
   angles are measured at the point from the ray back along A: A's next edge, B's previous and
   B's next edge. For a difference or union the walk takes the outline that turns first; an
   intersection takes the other. */
static int32_t udi_leave_along_b(const UdiCall *pCall, const IntersectionData *pData,
                                 int32_t i) {
  const int32_t a = pData->aXToA[i];
  const int32_t b = pData->aXToB[i];
  const double *pX = &pData->aX[2 * i];
  const double *pPrevA = udi_vertex(pData->aA, pData->nA, a - 1);
  const double alphaA = udi_walk_angle(pPrevA, pX, udi_vertex(pData->aA, pData->nA, a + 1));
  const double alphaBp = udi_walk_angle(pPrevA, pX, udi_vertex(pData->aB, pData->nB, b - 1));
  double alphaBn = udi_walk_angle(pPrevA, pX, udi_vertex(pData->aB, pData->nB, b + 1));
  const int32_t bIntersection = pCall->operation == BOOLEAN_INTERSECTION;
  if (fabs(alphaA - alphaBp) < NEST_SETOP_ANGLE_EQUAL || alphaBp == 0.0) {
    if (alphaBn == 0.0) {
      /* B's next edge runs back along A's previous one: B's later course decides on which side
         of A it lies. */
      for (int32_t s = 0; s < pData->nB; s++) {
        const double *pV = udi_vertex(pData->aB, pData->nB, b + 2 + s);
        int32_t decided = 0;
        int32_t inside = point_in_polygon(pV[0], pV[1], pData->aA, pData->nA, UDI_NO_TOLERANCE,
                                          &decided);
        if (!decided) continue;
        if (inside == 0) alphaBn = NEST_TWO_PI;
        break;
      }
    }
    return (alphaA <= alphaBn) ? !bIntersection : bIntersection;
  }
  if (fabs(alphaA - alphaBn) < NEST_SETOP_ANGLE_EQUAL || alphaBn == 0.0) {
    return (alphaBp >= alphaA) ? bIntersection : !bIntersection;
  }
  if (alphaBp < alphaA && alphaA < alphaBn) return !bIntersection;
  if (alphaBn < alphaA && alphaA < alphaBp) return bIntersection;
  return !bIntersection;
}

/* Builds the outline that starts at intersection point i into pSlot, from its start in the
   arena. Returns 0, 1 when the walk ran past nLimit vertices without coming back (it has run
   away), or 2 when memory is short. */
static int32_t udi_walk(const UdiCall *pCall, const IntersectionData *pData, int32_t i,
                        UdiSlot *pSlot, int32_t nLimit) {
  int32_t a = pData->aXToA[i];
  int32_t b = pData->aXToB[i];
  int32_t bOnB = udi_leave_along_b(pCall, pData, i);
  /* B is walked backwards in a difference, so that the part of B inside A bounds the rest. */
  const int32_t stepB = (pCall->operation == BOOLEAN_INTERSECTION ||
                         pCall->operation == BOOLEAN_UNION) ? 1 : -1;
  if (udi_pool_arena_reserve(pSlot->start + 2) != 0) return 2;
  double *aOut = udi_pool.aArena + 2 * pSlot->start;
  aOut[0] = pData->aX[2 * i];
  aOut[1] = pData->aX[2 * i + 1];
  pSlot->n = 1;
  for (;;) {
    if (pSlot->n >= nLimit) return 1;
    /* Room for this vertex; the arena may move when it grows. */
    if (pSlot->start + pSlot->n + 1 > udi_pool.nArena) {
      if (udi_pool_arena_reserve(pSlot->start + pSlot->n + 1) != 0) return 2;
    }
    aOut = udi_pool.aArena + 2 * pSlot->start;
    const double *pV;
    int32_t iCross;
    if (bOnB) {
      b = (b + stepB + pData->nB) % pData->nB;
      pV = &pData->aB[2 * b];
      iCross = pData->aBMap[b];
    } else {
      a = (a + 1) % pData->nA;
      pV = &pData->aA[2 * a];
      iCross = pData->aAMap[a];
    }
    aOut[2 * pSlot->n] = pV[0];
    aOut[2 * pSlot->n + 1] = pV[1];
    if (iCross == i) return 0;
    pSlot->n++;
    if (iCross >= 0) {
      udi_pool.aVisits[iCross]++;
      a = pData->aXToA[iCross];
      b = pData->aXToB[iCross];
      bOnB = !bOnB;
    }
  }
}

/* ------------------------------------------------------------------------------------------ */
/* Sorting out the built outlines                                                             */
/* ------------------------------------------------------------------------------------------ */

/* Flags the outlines that repeat an earlier one as invalid. 0, or 99 when memory is short. */
static int32_t udi_drop_duplicates(int32_t nBuilt) {
  if (nBuilt < 2) return 0;
  double **aPolygons = (double **)grow_or_alloc_array(nullptr, 0, nBuilt, sizeof(double *));
  int32_t *aCounts = (int32_t *)grow_or_alloc_array(nullptr, 0, nBuilt, sizeof(int32_t));
  int32_t *aFlags = nullptr;
  int32_t nMarked = 0;
  int32_t rc = 99;
  if (aPolygons && aCounts) {
    for (int32_t s = 0; s < nBuilt; s++) {
      aPolygons[s] = udi_pool.aSlots[s].aPoints;
      aCounts[s] = udi_pool.aSlots[s].n;
    }
    rc = find_duplicate_polygons(aPolygons, aCounts, nBuilt, &aFlags, &nMarked);
    if (rc == 0 && aFlags == nullptr) rc = 99;
  }
  if (rc == 0) {
    for (int32_t s = 0; s < nBuilt; s++) {
      if (aFlags[s]) udi_pool.aSlots[s].valid = 0;
    }
  }
  ne_free(aFlags);
  ne_free(aPolygons);
  ne_free(aCounts);
  return rc;
}

static void udi_swap_slots(UdiSlot *pOne, UdiSlot *pTwo) {
  UdiSlot keep = *pOne;
  *pOne = *pTwo;
  *pTwo = keep;
}

/* Union: the outer outline (the first positive one) goes to slot 0, the holes after it are
   turned to the positive orientation with positive areas. */
static void udi_order_union(int32_t nBuilt) {
  UdiSlot *aSlots = udi_pool.aSlots;
  for (int32_t s = 1; s < nBuilt; s++) {
    if (aSlots[s].valid && aSlots[s].area > 0.0) {
      udi_swap_slots(&aSlots[0], &aSlots[s]);
      break;
    }
  }
  for (int32_t s = 1; s < nBuilt; s++) {
    if (aSlots[s].valid && aSlots[s].area < 0.0) {
      reverse_polygon_order(aSlots[s].aPoints, aSlots[s].aAngles, nullptr, aSlots[s].n);
      aSlots[s].area = -aSlots[s].area;
    }
  }
}

/* ------------------------------------------------------------------------------------------ */
/* Plausibility and repair                                                                    */
/* ------------------------------------------------------------------------------------------ */

/* An area argument, or the signed area when it is below 0. */
static double udi_check_area(const double *aPoints, int32_t n, double given) {
  if (given >= 0.0) return given;
  double area = 0.0;
  polygon_signed_area(aPoints, n, &area);
  return area;
}

/* Writes the message for an implausible result into zText and returns 1; 0 when the result
   fits the operation. */
static int32_t udi_implausible(const UdiCall *pCall, char *zText, size_t nText) {
  const double area1 = udi_check_area(pCall->pointsA, pCall->countA, pCall->areaA);
  const double area2 = udi_check_area(pCall->pointsB, pCall->countB, pCall->areaB);
  const int32_t op = pCall->operation;
  double sum = 0.0;
  for (int32_t j = 0; j < *pCall->number; j++) {
    double area;
    if (pCall->areas) {
      area = (*pCall->areas)[j];
    } else {
      area = 0.0;
      polygon_signed_area((*pCall->polygons)[j], (*pCall->counts)[j], &area);
    }
    if (is_nan(area)) {
      snprintf(zText, nText, "Polygon entartet, NaN aufgetreten in Polygon %d.", (int)j);
      return 1;
    }
    if (area < 0.0) {
      snprintf(zText, nText, "Flaeche des Rueckgabepolygons %d ist negativ.", (int)j);
      return 1;
    }
    /* A union's later outlines are its holes. */
    sum += (op == BOOLEAN_UNION && j > 0) ? -area : area;
  }
  if (op == BOOLEAN_INTERSECTION) {
    const double least = fmin(area1, area2);
    if (sum <= least + NEST_SETOP_AREA_SLACK) return 0;
    snprintf(zText, nText,
             "(INTERSECTION): Flaechensumme der Restumrisse (%.3f) groesser als "
             "min(Flaeche1,Flaeche2) (%.3f).",
             sum, least);
    return 1;
  }
  if (op == BOOLEAN_UNION) {
    const double both = area1 + area2;
    const double most = fmax(area1, area2);
    const int32_t bNotTooBig =
        sum <= both + NEST_SETOP_AREA_SLACK || sum <= NEST_SETOP_UNION_FACTOR * both;
    if (bNotTooBig && sum >= most - NEST_SETOP_AREA_SLACK) return 0;
    snprintf(zText, nText,
             "(UNION): Flaechensumme Restumrisse (%.3f) groesser (Flaeche1+Flaeche2) (%.3f) "
             "oder kleiner max(Flaeche1,Flaeche2) (%.3f).",
             sum, both, most);
    return 1;
  }
  if (sum <= area1 + NEST_SETOP_AREA_SLACK) return 0;
  snprintf(zText, nText,
           "(DIFFERENCE): Flaechensumme der Restumrisse (%.3f) groesser als Flaeche von "
           "Umriss1 (%.3f).",
           sum, area1);
  return 1;
}

static double udi_bbox_diagonal(const double *aPts, int32_t n) {
  double xlo = aPts[0], xhi = aPts[0], ylo = aPts[1], yhi = aPts[1];
  for (int32_t i = 1; i < n; i++) {
    xlo = fmin(xlo, aPts[2 * i]);
    xhi = fmax(xhi, aPts[2 * i]);
    ylo = fmin(ylo, aPts[2 * i + 1]);
    yhi = fmax(yhi, aPts[2 * i + 1]);
  }
  return hypot(xhi - xlo, yhi - ylo);
}

static const char *udi_operation_label(int32_t op) {
  switch (op) {
    case BOOLEAN_INTERSECTION: return "INTERSECTION";
    case BOOLEAN_UNION: return "UNION";
    default: return "DIFFERENCE";
  }
}

/* Checks a result against the inputs themselves, independently of the walk that built it:
   every outline is simple, and the areas add up to the area of the operation computed from
   the common area of A and B (polygon_common_area). Writes the message into zText and returns
   1 when the result does not hold; 0 when it does. */
static int32_t udi_off_reference(const UdiCall *pCall, char *zText, size_t nText) {
  const int32_t op = pCall->operation;
  const int32_t relation = pCall->relation ? *pCall->relation : -1;
  /* A union of outlines that do not cross hands out both side by side; any other union its
     outer outline first and then its holes. */
  const int32_t bHoles = op == BOOLEAN_UNION && relation != POLYGON_RELATION_DISJOINT;
  /* The difference without a hole has no result for a B inside A. */
  if (op == BOOLEAN_DIFFERENCE_NO_HOLE && relation == POLYGON_RELATION_B_IN_A) {
    if (*pCall->number == 0) return 0;
    snprintf(zText, nText, "(DIFFERENCE): Ergebnis trotz innenliegendem Umriss2.");
    return 1;
  }
  double sum = 0.0;
  for (int32_t j = 0; j < *pCall->number; j++) {
    const double *aPts = (*pCall->polygons)[j];
    const int32_t n = (*pCall->counts)[j];
    int32_t simple = 0;
    if (outline_is_simple(aPts, n, &simple) != 0 || !simple) {
      snprintf(zText, nText, "(PROBLEM): Rueckgabepolygon %d ist nicht einfach.", (int)j);
      return 1;
    }
    double area = 0.0;
    polygon_signed_area(aPts, n, &area);
    if (!(area > 0.0)) {
      snprintf(zText, nText, "Flaeche des Rueckgabepolygons %d ist negativ.", (int)j);
      return 1;
    }
    sum += (bHoles && j > 0) ? -area : area;
  }
  double areaA = 0.0, areaB = 0.0, common = 0.0, lengthA = 0.0, lengthB = 0.0;
  polygon_signed_area(pCall->pointsA, pCall->countA, &areaA);
  polygon_signed_area(pCall->pointsB, pCall->countB, &areaB);
  polygon_perimeter(pCall->pointsA, pCall->countA, 0, &lengthA);
  polygon_perimeter(pCall->pointsB, pCall->countB, 0, &lengthB);
  if (polygon_common_area(pCall->pointsA, pCall->countA, pCall->pointsB, pCall->countB,
                          &common) != 0) {
    snprintf(zText, nText, "(PROBLEM): Zu wenig Speicher fuer die Flaechenpruefung.");
    return 1;
  }
  const double tol = udi_check_tolerance(pCall);
  double want = areaA - common;
  if (op == BOOLEAN_INTERSECTION) want = common;
  if (op == BOOLEAN_UNION) want = areaA + areaB - common;
  double lowest = want - tol;
  /* A bridged difference also loses the band, at most as wide as the bridge and as long as
     A is across. */
  if (op == BOOLEAN_DIFFERENCE && relation == POLYGON_RELATION_B_IN_A) {
    lowest -= UDI_BRIDGE_BAND * udi_bbox_diagonal(pCall->pointsA, pCall->countA);
  }
  if (sum >= lowest && sum <= want + tol) return 0;
  snprintf(zText, nText,
           "(%s): Flaechensumme der Restumrisse (%.6f) weicht von der Flaeche der Operation "
           "(%.6f) ab.",
           udi_operation_label(op), sum, want);
  return 1;
}

int32_t udi_retry(const UdiCall *pCall) {
  return npolygon_udi_shifted_retry(pCall->pointsA, pCall->reservedA, pCall->areaA,
                                    pCall->countA, pCall->pointsB, pCall->reservedB,
                                    pCall->areaB, pCall->countB, pCall->relation,
                                    pCall->reserved1, pCall->reserved2, pCall->polygons,
                                    pCall->angleArrays, pCall->areas, pCall->counts,
                                    pCall->number, pCall->reserved3, pCall->operation);
}

/* Repairs by a shifted retry; a failed retry writes zText to the error list. The depth goes
   back to 0 after the retry, whatever it did, so it is 0 again between top-level calls. */
static int32_t udi_repair(const UdiCall *pCall, int32_t pz, const char *zText) {
  gRetryDepth++;
  int32_t rc = udi_retry(pCall);
  gRetryDepth = 0;
  if (rc != 0) {
    append_error_entry("npolygon_udi", dl, pz, zText);
    return rc;
  }
  /* The retry worked on a moved B: its result must still hold for the B of this call. */
  char zCheck[512];
  if (!udi_off_reference(pCall, zCheck, sizeof zCheck)) return 0;
  udi_release_outputs(pCall);
  append_error_entry("npolygon_udi", dl, pz, zCheck);
  return 99;
}

/* ------------------------------------------------------------------------------------------ */
/* The operation                                                                              */
/* ------------------------------------------------------------------------------------------ */

int32_t udi_from_intersections(const UdiCall *pCall, const IntersectionData *pData) {
  const int32_t pz = gUdiCallCount;
  const int32_t k = pData->k;
  if (k < 2) {
    int32_t rc = udi_without_crossing(pCall);
    char zText[512];
    if (rc != 0 || !udi_off_reference(pCall, zText, sizeof zText)) return rc;
    /* Outlines that nearly coincide can hide their crossings from the search. */
    return udi_repair(pCall, pz, zText);
  }
  udi_set_relation(pCall, POLYGON_RELATION_CROSSING);
  /* Each walk visits every vertex of both lists at most once, plus the points themselves. */
  const int32_t nLimit = pData->nA + pData->nB + k;
  if (udi_pool_reserve(k, nLimit) != 0) return 99;
  UdiSlot *aSlots = udi_pool.aSlots;
  for (int32_t s = 0; s < k; s++) {
    aSlots[s].n = 0;
    aSlots[s].valid = 1;
    udi_pool.aVisits[s] = 0;
  }
  const int32_t nVisitLimit = pCall->operation == BOOLEAN_INTERSECTION ? 1 : 2;
  int32_t nBuilt = 0;
  int32_t nUsed = 0;  /* arena points taken by the outlines built so far */
  for (int32_t i = 0; i < k; i++) {
    if (udi_pool.aVisits[i] >= nVisitLimit) continue;
    udi_pool.aVisits[i]++;
    aSlots[nBuilt].start = nUsed;
    int32_t walked = udi_walk(pCall, pData, i, &aSlots[nBuilt], nLimit);
    if (walked == 2) return 99;
    if (walked != 0) return udi_repair(pCall, pz, kTooManyVertices);
    nUsed += aSlots[nBuilt].n;
    nBuilt++;
  }
  /* The arena stays where it is from here on. */
  for (int32_t s = 0; s < nBuilt; s++) {
    aSlots[s].aPoints = udi_pool.aArena + 2 * aSlots[s].start;
    aSlots[s].aAngles = udi_pool.aArenaAngles + aSlots[s].start;
  }
  if (udi_drop_duplicates(nBuilt) != 0) return 99;
  /* Outlines that nearly coincide leave slivers walked the wrong way round in a difference or
     an intersection, which has no holes: one that encloses less than the result check allows
     for is no part of the result (the check still weighs the whole). */
  const double sliver = pCall->operation == BOOLEAN_UNION ? -1.0 : udi_check_tolerance(pCall);
  for (int32_t s = 0; s < nBuilt; s++) {
    UdiSlot *pSlot = &aSlots[s];
    if (pSlot->n < 3) pSlot->valid = 0;
    if (!pSlot->valid) continue;
    polygon_signed_area(pSlot->aPoints, pSlot->n, &pSlot->area);
    if (pSlot->area < 0.0 && -pSlot->area <= sliver) {
      pSlot->valid = 0;
      continue;
    }
    if (pCall->angleArrays && inner_angles(pSlot->aPoints, pSlot->n, pSlot->aAngles,
                                           nullptr) > 1) {
      return 99;
    }
  }
  if (pCall->operation == BOOLEAN_UNION) udi_order_union(nBuilt);
  int32_t m = 0;
  for (int32_t s = 0; s < nBuilt; s++) m += aSlots[s].valid;
  char zText[512];
  if (m == 0) {
    /* An empty result must hold as well. */
    if (!udi_off_reference(pCall, zText, sizeof zText)) return 0;
    return udi_repair(pCall, pz, zText);
  }
  if (udi_hand_out_arrays(pCall, m) != 0) return 99;
  int32_t j = 0;
  for (int32_t s = 0; s < nBuilt; s++) {
    const UdiSlot *pSlot = &aSlots[s];
    if (!pSlot->valid) continue;
    if (udi_hand_out_outline(pCall, j++, pSlot->aPoints, pSlot->n, pSlot->aAngles,
                             pSlot->area) != 0) {
      udi_release_outputs(pCall);
      return 99;
    }
  }
  if (!udi_implausible(pCall, zText, sizeof zText) &&
      !udi_off_reference(pCall, zText, sizeof zText)) {
    return 0;
  }
  return udi_repair(pCall, pz, zText);
}

/* Option bits of the intersection search: which touching points it drops, by operation. */
static int32_t udi_search_options(int32_t operation) {
  switch (operation) {
    case BOOLEAN_INTERSECTION:
      return INTERSECT_DROP_A_TOUCHES_FROM_INSIDE | INTERSECT_DROP_A_TOUCHES_FROM_OUTSIDE |
             INTERSECT_DROP_B_TOUCHES_FROM_INSIDE | INTERSECT_DROP_B_TOUCHES_FROM_OUTSIDE;
    case BOOLEAN_UNION:
      return INTERSECT_DROP_A_TOUCHES_FROM_INSIDE | INTERSECT_DROP_B_TOUCHES_FROM_INSIDE;
    default:
      return INTERSECT_DROP_A_TOUCHES_FROM_INSIDE | INTERSECT_DROP_B_TOUCHES_FROM_OUTSIDE;
  }
}

/* A vertex that repeats its successor, or the tip of a spike of no width (the outline runs out
   along a line and straight back): as remove_duplicate_points (exponent 15) and
   remove_reversing_spikes see them. */
#define UDI_SAME_POINT_EXPONENT 15
static int32_t udi_has_flat_spike(const double *aPts, int32_t n) {
  for (int32_t i = 0; i < n; i++) {
    const double *pP = &aPts[2 * ((i + n - 1) % n)], *pT = &aPts[2 * i];
    const double *pQ = &aPts[2 * ((i + 1) % n)];
    const double ux = pT[0] - pP[0], uy = pT[1] - pP[1], vx = pQ[0] - pT[0], vy = pQ[1] - pT[1];
    if (vx == 0.0 && vy == 0.0) return 1;
    const double cross = ux * vy - uy * vx, dot = ux * vx + uy * vy;
    if (dot < 0.0 && fabs(cross) <= 1e-9 * hypot(ux, uy) * hypot(vx, vy)) return 1;
  }
  return 0;
}

/* A copy of the outline without its repeated points and spikes of no width, which bound no
   area but give the walk crossings that run out and back along one line. Null when the
   outline has none (or memory is short: the outline is then taken as it is). */
static double *udi_without_flat_spikes(const double *aPts, int32_t n, int32_t *pnOut) {
  if (!udi_has_flat_spike(aPts, n)) return nullptr;
  double *aCopy = udi_copy_points(aPts, n);
  if (!aCopy) return nullptr;
  int32_t m = n, before = 0;
  do {
    before = m;
    remove_duplicate_points(aCopy, nullptr, &m, UDI_SAME_POINT_EXPONENT, nullptr);
    remove_reversing_spikes(aCopy, &m, 3);
  } while (m != before && m >= 3);
  *pnOut = m;
  return aCopy;
}

static int32_t udi_of_outlines(const double *pointsA, int32_t reservedA, double areaA,
                               int32_t countA, const double *pointsB, int32_t reservedB,
                               double areaB, int32_t countB, int32_t *relation,
                               int32_t reserved1, int32_t reserved2, double ***polygons,
                               double ***angleArrays, double **areas, int32_t **counts,
                               int32_t *number, int32_t reserved3, int32_t operation);

int32_t npolygon_udi(const double *pointsA, int32_t reservedA, double areaA, int32_t countA,
                     const double *pointsB, int32_t reservedB, double areaB, int32_t countB,
                     int32_t *relation, int32_t reserved1, int32_t reserved2, double ***polygons,
                     double ***angleArrays, double **areas, int32_t **counts, int32_t *number,
                     int32_t reserved3, int32_t operation) {
  if (gRetryDepth > UDI_MAX_RETRY_DEPTH) {
    gRetryDepth = 0;
    return 99;
  }
  nest_count_call(&gUdiCallCount);
  *number = 0;
  /* Outlines that are not polygons or hold coordinates that are not numbers have no result. */
  if (!pointsA || !pointsB || countA < 3 || countB < 3 || !points_are_finite(pointsA, countA) ||
      !points_are_finite(pointsB, countB)) {
    return 99;
  }
  /* Spikes of no width are taken off first; they change neither outline's area. Once: what
     the clean-up cannot take off (an outline of three points on one line keeps its three) is
     taken as it stands, instead of being cleaned again without end. */
  int32_t nFlatA = countA, nFlatB = countB;
  double *aFlatA = udi_without_flat_spikes(pointsA, countA, &nFlatA);
  double *aFlatB = udi_without_flat_spikes(pointsB, countB, &nFlatB);
  if (aFlatA || aFlatB) {
    int32_t rc = 99;
    if (nFlatA >= 3 && nFlatB >= 3) {
      rc = udi_of_outlines(aFlatA ? aFlatA : pointsA, reservedA, areaA, nFlatA,
                           aFlatB ? aFlatB : pointsB, reservedB, areaB, nFlatB, relation,
                           reserved1, reserved2, polygons, angleArrays, areas, counts, number,
                           reserved3, operation);
    }
    ne_free(aFlatA);
    ne_free(aFlatB);
    return rc;
  }
  return udi_of_outlines(pointsA, reservedA, areaA, countA, pointsB, reservedB, areaB, countB,
                         relation, reserved1, reserved2, polygons, angleArrays, areas, counts,
                         number, reserved3, operation);
}

/* npolygon_udi on outlines whose spikes are off: the intersections and the walk. */
static int32_t udi_of_outlines(const double *pointsA, int32_t reservedA, double areaA,
                               int32_t countA, const double *pointsB, int32_t reservedB,
                               double areaB, int32_t countB, int32_t *relation,
                               int32_t reserved1, int32_t reserved2, double ***polygons,
                               double ***angleArrays, double **areas, int32_t **counts,
                               int32_t *number, int32_t reserved3, int32_t operation) {
  /* The result checks read the relation even when the caller does not want it. */
  int32_t localRelation = -1;
  const UdiCall call = {pointsA, reservedA, areaA, countA, pointsB, reservedB, areaB, countB,
                        relation ? relation : &localRelation, reserved1, reserved2, polygons,
                        angleArrays, areas, counts, number, reserved3, operation};
  IntersectionData data = {};
  int32_t rc = polygon_intersection_points(pointsA, countA, pointsB, countB,
                                           udi_search_options(operation), &data.aA,
                                           &data.aAMap, &data.nA, &data.aB, &data.aBMap,
                                           &data.nB, &data.aX, &data.aXToA, &data.aXToB,
                                           &data.k);
  if (rc == 0) rc = udi_from_intersections(&call, &data);
  intersection_data_release(&data);
  return rc == 0 ? 0 : 99;
}

/* ------------------------------------------------------------------------------------------ */
/* The shifted retry                                                                          */
/* ------------------------------------------------------------------------------------------ */

int32_t npolygon_udi_shifted_retry(const double *pointsA, int32_t reservedA, double areaA,
                                   int32_t countA, const double *pointsB, int32_t reservedB,
                                   double areaB, int32_t countB, int32_t *relation,
                                   int32_t reserved1, int32_t reserved2, double ***polygons,
                                   double ***angleArrays, double **areas, int32_t **counts,
                                   int32_t *number, int32_t reserved3, int32_t operation) {
  NEST_COUNT_CALL();
  (void)reserved3;
  if (*number > 0) release_polygon_set(polygons, angleArrays, areas, counts, number);
  int32_t rc = 99;
  double *aMovedB = udi_copy_points(pointsB, countB);
  double innerA[2];
  double innerB[2];
  if (aMovedB && bestimme_inneren_punkt(pointsA, countA, innerA) == 0 &&
      bestimme_inneren_punkt(pointsB, countB, innerB) == 0) {
    /* Away from A: from A's inner point towards B's. */
    translate_polygon_polar(aMovedB, countB, NEST_SETOP_RETRY_SHIFT,
                            angle_to_point(innerA[0], innerA[1], innerB[0], innerB[1]));
    rc = npolygon_udi(pointsA, reservedA, areaA, countA, aMovedB, reservedB, areaB, countB,
                      relation, reserved1, reserved2, polygons, angleArrays, areas, counts,
                      number, 0, operation);
  }
  ne_free(aMovedB);
  if (rc == 0) return 0;
  *number = 0;
  *polygons = nullptr;
  if (angleArrays) *angleArrays = nullptr;
  if (areas) *areas = nullptr;
  *counts = nullptr;
  return 99;
}
