/*
 * containment_pairs.cpp: which stencils fit inside which others (see containment_pairs.h).
 */
#include "nestengine/foundation/containment_pairs.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/array_growth.h"
#include "nestengine/foundation/intervals.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_relation.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tolerances.h"

/* The coarsest turn between two angles tried */
#define CONTAINMENT_MIN_STEP (NEST_PI / 4.0)

/* The wanted outputs, filled as pairs are found */
typedef struct ContainmentLists {
  ContainmentEntry **aContainers;  /* null when not wanted */
  int32_t *aContainerCounts;
  ContainmentEntry **aContained;   /* null when not wanted */
  int32_t *aContainedCounts;
} ContainmentLists;

void free_containment_lists(ContainmentEntry **aLists, int32_t *aCounts, int32_t nLists) {
  if (aLists != nullptr) {
    for (int32_t k = 0; k < nLists; k++) ne_free(aLists[k]);
  }
  ne_free(aLists);
  ne_free(aCounts);
}

/* ---- Recording ---- */

static int32_t containment_append(ContainmentEntry **aLists, int32_t *aCounts, int32_t k,
                                  double angle, int32_t named) {
  int32_t n = aCounts[k];
  ContainmentEntry *aGrown =
      (ContainmentEntry *)grow_or_alloc_array(aLists[k], n, n + 1, sizeof *aGrown);
  if (aGrown == nullptr) return 99;
  aGrown[n].angle = angle;
  aGrown[n].stencil = named;
  aGrown[n].reserved = 0;
  aLists[k] = aGrown;
  aCounts[k] = n + 1;
  return 0;
}

/* Member i of stencil k's equal group (k itself when it has no group) */
static int32_t group_member(int32_t k, int32_t i) {
  const StencilRec *p = &stencil_table[k];
  return p->equal_count > 0 ? p->equal_members[i] : k;
}

static int32_t group_size(int32_t k) {
  const StencilRec *p = &stencil_table[k];
  return p->equal_count > 0 ? p->equal_count : 1;
}

/* Leader c fits into leader k when `turned` (one of them) is turned by angle a: every member
   of k's group lists every member of c's as contained, and every member of c's group lists
   every member of k's as container. An entry carries a when the named stencil is the turned
   one, else the reverse turn. */
static int32_t containment_record(ContainmentLists *pLists, int32_t k, int32_t c, int32_t turned,
                                  double a) {
  double reverse = a == 0.0 ? 0.0 : 2.0 * NEST_PI - a;
  double angle_of_c = c == turned ? a : reverse;
  double angle_of_k = k == turned ? a : reverse;
  for (int32_t i = 0; i < group_size(k); i++) {
    for (int32_t j = 0; j < group_size(c); j++) {
      int32_t m = group_member(k, i), n = group_member(c, j);
      if (pLists->aContained != nullptr &&
          containment_append(pLists->aContained, pLists->aContainedCounts, m, angle_of_c, n) != 0)
        return 99;
      if (pLists->aContainers != nullptr &&
          containment_append(pLists->aContainers, pLists->aContainerCounts, n, angle_of_k, m) != 0)
        return 99;
    }
  }
  return 0;
}

/* ---- The search ---- */

static int32_t is_leader(int32_t k) {
  const StencilRec *p = &stencil_table[k];
  return p->equal_count == 0 || p->equal_members[0] == k;
}

/* Stencil k's KBF outer outline, or null */
static const StencilOutlineRec *kbf_outline(int32_t k) {
  const StencilRec *p = &stencil_table[k];
  if (p->outline_counts[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER] < 1) return nullptr;
  const StencilOutlineRec *pOutline = p->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0];
  return pOutline->count >= 3 ? pOutline : nullptr;
}

static double *copy_points(const StencilOutlineRec *pOutline) {
  size_t size = 2 * (size_t)pOutline->count * sizeof(double);
  double *aPts = (double *)ne_malloc(size);
  if (aPts != nullptr) memcpy(aPts, pOutline->pts, size);
  return aPts;
}

/* A's copy and its inner point, moved about as positions are tried */
typedef struct MovingOutline {
  double *aPts;
  int32_t n;
  double inner[2];
  int32_t bInner;     /* 0: no inner point found, the relation test looks for one */
  double dx, dy;      /* the copy's shift from the stencil's own coordinates */
} MovingOutline;

static void moving_shift_to(MovingOutline *pA, double dx, double dy) {
  translate_polygon(pA->aPts, pA->n, dx - pA->dx, dy - pA->dy);
  pA->inner[0] += dx - pA->dx;
  pA->inner[1] += dy - pA->dy;
  pA->dx = dx;
  pA->dy = dy;
}

/* The relation test of one outline against the other: 1 when it lies inside, 0 when not or
   when the test cannot decide, 99 when memory is short. */
static int32_t containment_inside(const double *aPts1, int32_t n1, const double *aPts2,
                                  int32_t n2, const double *pInner) {
  int32_t relation = -1;
  int32_t result = polygon_relation(aPts1, n1, aPts2, n2, pInner, 0, &relation, nullptr);
  if (result == 99) return 99;
  return result == 0 && relation == 0;
}

/* Tries the positions of A in B's box at B's angle. *pFound: 0 none, 1 B lies in A, 2 A lies
   in B. Returns 0, or 99 when memory is short. */
static int32_t containment_try_positions(int32_t a, MovingOutline *pA, int32_t b,
                                         const double *aPtsB, int32_t nB, double angle,
                                         int32_t *pFound) {
  double axmin, axmax, aymin, aymax, aw, ah;
  bestimme_extremwerte_einer_flip_dreh_schabl(a, 0, 0.0, EXTREMES_KBF, nullptr, &axmin, &axmax,
                                              &aymin, &aymax, &aw, &ah);
  double bxmin, bxmax, bymin, bymax, bw, bh;
  bestimme_extremwerte_einer_flip_dreh_schabl(b, 0, angle, EXTREMES_REQUEST, nullptr, &bxmin,
                                              &bxmax, &bymin, &bymax, &bw, &bh);
  double aShift[5][2];
  int32_t nShifts = 1;
  aShift[0][0] = (bxmin + bxmax) * 0.5 - (axmin + axmax) * 0.5;
  aShift[0][1] = (bymin + bymax) * 0.5 - (aymin + aymax) * 0.5;
  if (stencil_count <= CONTAINMENT_GRID_STENCIL_LIMIT) {
    static const int32_t aGrid[4][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
    for (const int32_t *g : aGrid) {
      aShift[nShifts][0] = bxmin + g[0] * (bw - aw) / 3.0 - axmin;
      aShift[nShifts][1] = bymin + g[1] * (bh - ah) / 3.0 - aymin;
      nShifts++;
    }
  }
  double areaA = stencil_table[a].area, areaB = stencil_table[b].area;
  *pFound = 0;
  for (int32_t i = 0; i < nShifts && *pFound == 0; i++) {
    moving_shift_to(pA, aShift[i][0], aShift[i][1]);
    int32_t inside = 0;
    if (areaB <= areaA) {
      inside = containment_inside(aPtsB, nB, pA->aPts, pA->n, nullptr);
      if (inside == 99) return 99;
      if (inside) *pFound = 1;
    }
    if (!inside && areaA <= areaB) {
      inside = containment_inside(pA->aPts, pA->n, aPtsB, nB, pA->bInner ? pA->inner : nullptr);
      if (inside == 99) return 99;
      if (inside) *pFound = 2;
    }
  }
  return 0;
}

/* Leader A against leader B over B's angles. Returns 0, or 99 when memory is short. */
static int32_t containment_pair(ContainmentLists *pLists, int32_t a, MovingOutline *pA,
                                int32_t b) {
  const StencilOutlineRec *pB = kbf_outline(b);
  if (pB == nullptr) return 0;
  const StencilRec *pStencilB = &stencil_table[b];
  double *aAngles = nullptr;
  int32_t nAngles = 0;
  if (intervals_expand(&pStencilB->rot_intervals, CONTAINMENT_MIN_STEP, INT32_MAX, &aAngles,
                       &nAngles) != 0)
    return 99;
  double *aPtsB = copy_points(pB);
  int32_t result = aPtsB != nullptr || nAngles == 0 ? 0 : 99;
  for (int32_t i = 0; result == 0 && i < nAngles; i++) {
    double angle = aAngles[i];
    if (a == b && angle == 0.0) {
      result = containment_record(pLists, b, a, b, 0.0);  /* a leader fits itself */
      continue;
    }
    memcpy(aPtsB, pB->pts, 2 * (size_t)pB->count * sizeof *aPtsB);
    rotate_polygon_about(aPtsB, pB->count, pStencilB->ref_x, pStencilB->ref_y, angle, 1);
    int32_t found = 0;
    result = containment_try_positions(a, pA, b, aPtsB, pB->count, angle, &found);
    if (result != 0) break;
    if (found == 1) result = containment_record(pLists, a, b, b, angle);
    if (found == 2) result = containment_record(pLists, b, a, b, angle);
  }
  ne_free(aPtsB);
  ne_free(aAngles);
  return result;
}

/* Every leader A (in area order) against every leader from A on. */
static int32_t containment_search(ContainmentLists *pLists) {
  for (int32_t ia = 1; ia <= stencil_count; ia++) {
    int32_t a = stencil_order[ia];
    if (a < 1 || a > stencil_count || !is_leader(a)) continue;
    const StencilOutlineRec *pOutline = kbf_outline(a);
    if (pOutline == nullptr) continue;
    MovingOutline sA = {copy_points(pOutline), pOutline->count, {0.0, 0.0}, 1, 0.0, 0.0};
    if (sA.aPts == nullptr) return 99;
    sA.inner[0] = pOutline->inner_x;
    sA.inner[1] = pOutline->inner_y;
    if (!(sA.inner[0] < NEST_NO_LIMIT && sA.inner[1] < NEST_NO_LIMIT)) {
      int32_t found = bestimme_inneren_punkt(pOutline->pts, pOutline->count, sA.inner);
      if (found == 99) {
        ne_free(sA.aPts);
        return 99;
      }
      sA.bInner = found == 0;
    }
    int32_t result = 0;
    for (int32_t ib = ia; result == 0 && ib <= stencil_count; ib++) {
      int32_t b = stencil_order[ib];
      if (b < 1 || b > stencil_count || !is_leader(b)) continue;
      result = containment_pair(pLists, a, &sA, b);
    }
    ne_free(sA.aPts);
    if (result != 0) return result;
  }
  return 0;
}

int32_t find_containment_pairs(ContainmentEntry ***pppContainers, int32_t **ppContainerCounts,
                               ContainmentEntry ***pppContained, int32_t **ppContainedCounts) {
  int32_t bContainers = pppContainers != nullptr && ppContainerCounts != nullptr;
  int32_t bContained = pppContained != nullptr && ppContainedCounts != nullptr;
  size_t nLists = (size_t)(stencil_count > 0 ? stencil_count : 0) + 1;
  ContainmentLists sLists = {nullptr, nullptr, nullptr, nullptr};
  int32_t result = 0;
  if (bContainers) {
    sLists.aContainers = (ContainmentEntry **)ne_calloc(nLists, sizeof *sLists.aContainers);
    sLists.aContainerCounts = (int32_t *)ne_calloc(nLists, sizeof *sLists.aContainerCounts);
    if (sLists.aContainers == nullptr || sLists.aContainerCounts == nullptr) result = 99;
  }
  if (bContained) {
    sLists.aContained = (ContainmentEntry **)ne_calloc(nLists, sizeof *sLists.aContained);
    sLists.aContainedCounts = (int32_t *)ne_calloc(nLists, sizeof *sLists.aContainedCounts);
    if (sLists.aContained == nullptr || sLists.aContainedCounts == nullptr) result = 99;
  }
  if (result == 0 && (bContainers || bContained)) result = containment_search(&sLists);
  if (result != 0) {
    free_containment_lists(sLists.aContainers, sLists.aContainerCounts, (int32_t)nLists);
    free_containment_lists(sLists.aContained, sLists.aContainedCounts, (int32_t)nLists);
    sLists.aContainers = sLists.aContained = nullptr;
    sLists.aContainerCounts = sLists.aContainedCounts = nullptr;
  }
  if (bContainers) {
    *pppContainers = sLists.aContainers;
    *ppContainerCounts = sLists.aContainerCounts;
  }
  if (bContained) {
    *pppContained = sLists.aContained;
    *ppContainedCounts = sLists.aContainedCounts;
  }
  return result;
}
