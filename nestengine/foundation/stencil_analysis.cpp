/*
 * stencil_analysis.cpp: stencil ordering, analysis and lookup by name (see
 * stencil_analysis.h).
 */
#include "nestengine/foundation/stencil_analysis.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/array_growth.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/common_strips.h"
#include "nestengine/foundation/datatypes.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/heap.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/polygon_compare.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/simultaneous_rotation.h"
#include "nestengine/foundation/stencil_shapes.h"

/* Pairs whose shapes resemble each other at least this much are fits */
#define PAIR_MIN_OVERLAP 0.9
#define PAIR_MIN_RATIO 0.5

/* Reference points of equal stencils agree within this in x and in y */
#define EQUAL_REFERENCE_TOLERANCE 1e-6
/* Tolerances of the shape comparison of equal stencils: area (per mille), distance */
#define EQUAL_AREA_TOLERANCE 0.01
#define EQUAL_DISTANCE_TOLERANCE 0.001

/* ---- Lookup by name ---- */

int32_t bestimme_schabl_nr_aus_name(const StencilNameKey *pKey) {
  NEST_COUNT_CALL();
  if (pKey->name == nullptr || pKey->name[0] == '\0') return 0;
  size_t len = strlen(pKey->name);
  /* A name that does not fit the key buffer is longer than any stencil name. */
  if (len < STENCIL_NAME_KEY_SIZE) {
    char zName[STENCIL_NAME_KEY_SIZE];
    memcpy(zName, pKey->name, len + 1);
    while (len > 0 && (zName[len - 1] == ' ' || zName[len - 1] == '\n')) zName[--len] = '\0';
    /* The whole name must match: a prefix comparison would let POLYGON1 find POLYGON10. */
    for (int32_t k = 1; k <= stencil_count; k++) {
      const StencilRec *p = &stencil_table[k];
      if (strcmp(p->name, zName) == 0 && pKey->rotations != nullptr &&
          intervals_equal_list(p, pKey->rotations))
        return k;
    }
  }
  append_error_entry("bestimme_schabl_nr_aus_name", dl, nCallCount,
                     "Schablonennamen nicht gefunden");
  return -1;
}

/* ---- Order, areas ---- */

int32_t order_stencils_by_area(void) {
  MinHeap *pHeap = heap_create(stencil_count > 0 ? stencil_count : 1, 0);
  if (pHeap == nullptr) return 99;
  for (int32_t k = 1; k <= stencil_count; k++) {
    HeapEntry *pEntry = &pHeap->elements[k];
    memset(pEntry, 0, sizeof *pEntry);
    pEntry->doubles[0] = stencil_table[k].area;
    pEntry->doubles[1] = k;
  }
  pHeap->count = stencil_count;
  heap_build(pHeap);
  heap_sort(pHeap, 0);
  for (int32_t k = 1; k <= stencil_count; k++) {
    stencil_order[k] = (int32_t)pHeap->elements[k].doubles[1];
  }
  heap_free(pHeap);
  return 0;
}

int32_t compute_net_areas(void) {
  for (int32_t k = 1; k <= stencil_count; k++) {
    StencilRec *p = &stencil_table[k];
    p->net_area = p->area;
    for (int32_t i = 0; i < p->outline_counts[STENCIL_KIND_KBF][STENCIL_SLOT_HOLES]; i++)
      p->net_area -= p->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_HOLES][i]->area;
  }
  return 0;
}

int32_t compute_fill_ratios(void) {
  for (int32_t k = 1; k <= stencil_count; k++) {
    StencilRec *p = &stencil_table[k];
    double width = p->ext_xmax[0] - p->ext_xmin[0], height = p->ext_ymax[0] - p->ext_ymin[0];
    /* A flat or unset box (minima above maxima) has no ratio; the default -1 says so instead
       of an infinity or a ratio to a box of 1e99 squared. */
    if (width > 0.0 && height > 0.0) p->fill_ratio = p->area / (width * height);
  }
  return 0;
}

/* ---- Rotation ranges ---- */

int32_t merge_rotation_ranges(IntervalList *pList) {
  int32_t bChanged = 1;
  while (bChanged) {
    bChanged = 0;
    for (int32_t i = 0; i + 1 < pList->count; i++) {
      double *lo = pList->lower, *hi = pList->upper, *st = pList->step;
      if (hi[i] >= lo[i + 1] && hi[i + 1] >= lo[i]) {
        lo[i] = fmin(lo[i], lo[i + 1]);
        hi[i] = fmax(hi[i], hi[i + 1]);
        for (int32_t j = i + 1; j + 1 < pList->count; j++) {
          lo[j] = lo[j + 1];
          hi[j] = hi[j + 1];
          st[j] = st[j + 1];
        }
        pList->count--;
        bChanged = 1;
        i--;  /* the merged range meets its new neighbour next */
      } else if (lo[i + 1] <= lo[i]) {
        swap_doubles(&lo[i], &lo[i + 1]);
        swap_doubles(&hi[i], &hi[i + 1]);
        swap_doubles(&st[i], &st[i + 1]);
        bChanged = 1;
      }
    }
  }
  return 0;
}

/* ---- Partners and equal groups ---- */

int32_t resolve_relation_partners(void) {
  for (int32_t k = 1; k <= stencil_count; k++) {
    StencilRec *p = &stencil_table[k];
    for (int32_t i = 0; i < p->relation_count; i++) {
      StencilRelation *pRelation = &p->relations[i];
      if (pRelation->partner >= 1) continue;
      StencilNameKey sKey = {pRelation->partner_name, &p->rot_intervals};
      pRelation->partner = bestimme_schabl_nr_aus_name(&sKey);
      pRelation->state = 0;
    }
  }
  return 0;
}

/* Appends member m to stencil k's equal group; 99 when memory is short. */
static int32_t equal_group_add(StencilRec *p, int32_t m) {
  int32_t n = p->equal_count;
  int32_t *aMembers = (int32_t *)grow_or_alloc_array(p->equal_members, n, n + 1, sizeof *aMembers);
  if (aMembers == nullptr) return 99;
  p->equal_members = aMembers;
  int32_t *aSwap = (int32_t *)grow_or_alloc_array(p->equal_swappable, n, n + 1, sizeof *aSwap);
  if (aSwap == nullptr) return 99;
  p->equal_swappable = aSwap;
  aMembers[n] = m;
  aSwap[n] = 1;
  p->equal_count = n + 1;
  return 0;
}

/* 1 when the two KBF outlines compare as the same shape */
static int32_t outlines_same(const StencilOutlineRec *pA, const StencilOutlineRec *pB) {
  int32_t outcome = -1;
  double areaA = pA->area, areaB = pB->area;
  compare_polygons(pA->pts, pA->count, pB->pts, pB->count, EQUAL_AREA_TOLERANCE,
                   EQUAL_DISTANCE_TOLERANCE, &outcome, nullptr, nullptr, nullptr, &areaA, &areaB);
  return outcome == POLYGONS_EQUAL;
}

static int32_t stencils_equal(const StencilRec *pI, const StencilRec *pJ) {
  const int32_t K = STENCIL_KIND_KBF, H = STENCIL_SLOT_HOLES, O = STENCIL_SLOT_OUTER;
  if (pI->area != pJ->area) return 0;
  if (pI->outline_counts[0][O] < 1 || pJ->outline_counts[0][O] < 1) return 0;
  if (pI->outlines[0][O][0]->count != pJ->outlines[0][O][0]->count) return 0;
  if (fabs(pI->ref_x - pJ->ref_x) >= EQUAL_REFERENCE_TOLERANCE ||
      fabs(pI->ref_y - pJ->ref_y) >= EQUAL_REFERENCE_TOLERANCE)
    return 0;
  if (pI->outline_counts[K][H] != pJ->outline_counts[K][H]) return 0;
  if (pI->outline_counts[K][O] < 1 || pJ->outline_counts[K][O] < 1) return 0;
  if (!outlines_same(pI->outlines[K][O][0], pJ->outlines[K][O][0])) return 0;
  for (int32_t h = 0; h < pI->outline_counts[K][H]; h++) {
    if (!outlines_same(pI->outlines[K][H][h], pJ->outlines[K][H][h])) return 0;
  }
  return 1;
}

int32_t build_equal_groups(void) {
  for (int32_t i = 1; i <= stencil_count; i++) {
    if (equal_group_add(&stencil_table[i], i) != 0) return 99;
    for (int32_t j = i + 1; j <= stencil_count; j++) {
      if (!stencils_equal(&stencil_table[i], &stencil_table[j])) continue;
      if (equal_group_add(&stencil_table[i], j) != 0) return 99;
      if (equal_group_add(&stencil_table[j], i) != 0) return 99;
    }
  }
  /* A member whose list is its head's takes the head's (release_stencil knows): a list per
     member made the groups take the square of their copies (11 MB at 3,168 pieces). */
  for (int32_t k = 1; k <= stencil_count; k++) {
    StencilRec *p = &stencil_table[k];
    int32_t h = p->equal_count > 0 ? p->equal_members[0] : k;
    if (h == k || h < 1 || h > stencil_count) continue;
    const StencilRec *pH = &stencil_table[h];
    size_t n = (size_t)p->equal_count;
    if (pH->equal_count != p->equal_count || pH->equal_members == p->equal_members ||
        memcmp(pH->equal_members, p->equal_members, n * sizeof(int32_t)) != 0 ||
        memcmp(pH->equal_swappable, p->equal_swappable, n * sizeof(int32_t)) != 0)
      continue;
    ne_free(p->equal_members);
    ne_free(p->equal_swappable);
    p->equal_members = pH->equal_members;
    p->equal_swappable = pH->equal_swappable;
  }
  return 0;
}

/* ---- Pair fits and classes ---- */

static int32_t is_group_leader(const StencilRec *p, int32_t k) {
  return p->equal_count == 0 || p->equal_members[0] == k;
}

/* Appends the entry to stencil k's pair fits; 99 when memory is short. */
static int32_t pair_fit_add(int32_t k, const PairFitEntry *pEntry) {
  StencilRec *p = &stencil_table[k];
  int32_t n = p->pair_fit_count;
  PairFitEntry *aFits = (PairFitEntry *)grow_or_alloc_array(p->pair_fits, n, n + 1, sizeof *aFits);
  if (aFits == nullptr) return 99;
  aFits[n] = *pEntry;
  p->pair_fits = aFits;
  p->pair_fit_count = n + 1;
  return 0;
}

/* Entries for every member of k's group naming the head of c's group (c itself) at the angle:
   the readers only take a partner that heads its group, so naming its copies too would only
   make the lists copies squared long. */
static int32_t pair_fit_add_groups(int32_t k, int32_t c, PairFitEntry sEntry) {
  const StencilRec *pK = &stencil_table[k];
  sEntry.partner = c;
  for (int32_t a = 0; a < (pK->equal_count > 0 ? pK->equal_count : 1); a++) {
    int32_t m = pK->equal_count > 0 ? pK->equal_members[a] : k;
    if (pair_fit_add(m, &sEntry) != 0) return 99;
  }
  return 0;
}

static ShapeOutline shape_of(const StencilRec *p) {
  const StencilOutlineRec *pOutline = p->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0];
  ShapeOutline sShape = {pOutline->pts, pOutline->extra, pOutline->area, pOutline->inner_x,
                         pOutline->inner_y, pOutline->count, p->flip, &p->rot_intervals};
  return sShape;
}

int32_t build_pair_fits(void) {
  for (int32_t i = 1; i <= stencil_count; i++) {
    const StencilRec *pI = &stencil_table[i];
    if (!is_group_leader(pI, i)) continue;
    for (int32_t j = i; j <= stencil_count; j++) {
      const StencilRec *pJ = &stencil_table[j];
      if (!is_group_leader(pJ, j)) continue;
      PairFitEntry sFit = {0, 0, 0.0, 1.0, 1.0, 1.0, 1.0};
      if (j > i) {
        if (pI->outline_counts[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER] < 1 ||
            pJ->outline_counts[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER] < 1)
          continue;
        ShapeOutline sI = shape_of(pI), sJ = shape_of(pJ);
        compare_stencil_shapes(&sI, &sJ, &sFit.flag, &sFit.angle, &sFit.overlap,
                               &sFit.area_ratio, &sFit.scale_ratio, &sFit.score);
      }
      if (sFit.overlap < PAIR_MIN_OVERLAP || sFit.area_ratio < PAIR_MIN_RATIO ||
          sFit.scale_ratio < PAIR_MIN_RATIO)
        continue;
      double a = sFit.angle;
      /* i's members name j's turned by the reverse angle; a group with itself carries 2pi. */
      sFit.angle = 2.0 * M_PI - a;
      if (pair_fit_add_groups(i, j, sFit) != 0) return 99;
      if (j != i) {
        sFit.angle = a;
        if (pair_fit_add_groups(j, i, sFit) != 0) return 99;
      }
    }
  }
  for (int32_t k = 1; k <= stencil_count; k++) {
    StencilRec *p = &stencil_table[k];
    /* The partner is the entry's first field, so the integer comparator orders by it. */
    if (p->pair_fit_count > 1)
      qsort(p->pair_fits, (size_t)p->pair_fit_count, sizeof *p->pair_fits, compare_int);
  }
  return 0;
}

int32_t assign_pair_classes(void) {
  pair_class_count = 0;
  for (int32_t k = 1; k <= stencil_count; k++) {
    StencilRec *p = &stencil_table[k];
    if (p->pair_fit_count > 0 && p->pair_fits[0].partner == k) p->pair_class = pair_class_count++;
  }
  /* A stencil's first partner has a smaller number, so its class is already set. */
  for (int32_t k = 1; k <= stencil_count; k++) {
    StencilRec *p = &stencil_table[k];
    if (p->pair_fit_count > 0 && p->pair_fits[0].partner != k)
      p->pair_class = stencil_table[p->pair_fits[0].partner].pair_class;
  }
  return 0;
}

/* ---- Fixed positions and the run's distance ---- */

int32_t settle_fixed_position_kinds(void) {
  for (int32_t k = 1; k <= stencil_count; k++) {
    StencilRec *p = &stencil_table[k];
    for (int32_t i = 0; i < p->fixed_position_count; i++) {
      StencilFixedPosition *pFixed = &p->fixed_positions[i];
      pFixed->y_fit = 1;
      if (pFixed->nx < FIXED_LIMIT_OPEN || pFixed->px < FIXED_LIMIT_OPEN) {
        pFixed->height_class = FIXED_X_LIMITED;
        continue;
      }
      /* Open in x: the entry is a horizontal band. One with room to spare serves every angle
         the placement tries; a tight one only the entry's own flip value and angle. */
      double height = 0.0;
      bestimme_extremwerte_einer_flip_dreh_schabl(k, pFixed->flip, pFixed->angle,
                                                  EXTREMES_REQUEST, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, nullptr, &height);
      pFixed->height_class =
          (pFixed->py - pFixed->ny) - height >= FIXED_BAND_SLACK ? FIXED_Y_STRIP : FIXED_Y_TIGHT;
    }
  }
  return 0;
}

int32_t set_run_distance(void) {
  double first = run_geometry[RUN_DISTANCE_X], second = run_geometry[RUN_DISTANCE_Y];
  run_geometry[RUN_DISTANCE_MAX] = first >= second || second >= RUN_DISTANCE_OPEN ? first : second;
  return 0;
}

/* ---- The analysis pass ---- */

int32_t analyse_stencil_set(void) {
  compute_net_areas();
  for (int32_t k = 1; k <= stencil_count; k++) merge_rotation_ranges(&stencil_table[k].rot_intervals);
  /* Copies without a group turn on their own; the grouping reports its own failures. */
  assign_simultaneous_rotation_groups();
  if (order_stencils_by_area() != 0) return 99;
  compute_fill_ratios();
  resolve_relation_partners();
  if (build_equal_groups() != 0) return 99;
  if (build_pair_fits() != 0) return 99;
  assign_pair_classes();
  if (close_common_strips() != 0) return 99;
  settle_fixed_position_kinds();
  set_run_distance();
  return 0;
}
