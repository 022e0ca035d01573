/*
 * stencil_analysis.cpp: stencil ordering, analysis and lookup by name (see
 * stencil_analysis.h).
 */
#include "nestengine/foundation/stencil_analysis.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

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

/* Equal copies: the comparison of two stencils reads only what these hash and compare, so
   stencils alike in all of it compare alike with every other. The groups are then found per
   kind of stencil instead of per pair of stencils: a marker of many copies has thousands of
   stencils but a few kinds. */
static void hash_bytes(uint64_t *h, const void *p, size_t n) {
  const unsigned char *b = (const unsigned char *)p;
  for (size_t i = 0; i < n; i++) *h = (*h ^ b[i]) * 1099511628211ull;
}

static void hash_outline(uint64_t *h, const StencilOutlineRec *o) {
  if (!o) {
    hash_bytes(h, "-", 1);
    return;
  }
  hash_bytes(h, &o->count, sizeof o->count);
  hash_bytes(h, &o->area, sizeof o->area);
  if (o->pts && o->count > 0) hash_bytes(h, o->pts, 2 * (size_t)o->count * sizeof *o->pts);
}

static int32_t outlines_alike(const StencilOutlineRec *a, const StencilOutlineRec *b) {
  if (!a || !b) return a == b;
  if (a->count != b->count || memcmp(&a->area, &b->area, sizeof a->area) != 0) return 0;
  if (a->count <= 0 || !a->pts || !b->pts) return a->pts == b->pts || a->count <= 0;
  return memcmp(a->pts, b->pts, 2 * (size_t)a->count * sizeof *a->pts) == 0;
}

/* The outlines stencils_equal reads: the slot-0 outer outline's count, the KBF outer outline
   and the KBF holes (null where a list is missing). */
static const StencilOutlineRec *first_of(const StencilRec *p, int32_t kind, int32_t slot) {
  return p->outline_counts[kind][slot] >= 1 && p->outlines[kind][slot]
             ? p->outlines[kind][slot][0]
             : nullptr;
}

static const StencilOutlineRec *hole_of(const StencilRec *p, int32_t h) {
  const int32_t K = STENCIL_KIND_KBF, H = STENCIL_SLOT_HOLES;
  return p->outlines[K][H] ? p->outlines[K][H][h] : nullptr;
}

static uint64_t equality_hash(const StencilRec *p) {
  const int32_t K = STENCIL_KIND_KBF, H = STENCIL_SLOT_HOLES, O = STENCIL_SLOT_OUTER;
  uint64_t h = 14695981039346656037ull;
  hash_bytes(&h, &p->area, sizeof p->area);
  hash_bytes(&h, &p->ref_x, sizeof p->ref_x);
  hash_bytes(&h, &p->ref_y, sizeof p->ref_y);
  hash_bytes(&h, &p->outline_counts[0][O], sizeof p->outline_counts[0][O]);
  hash_bytes(&h, &p->outline_counts[K][O], sizeof p->outline_counts[K][O]);
  hash_bytes(&h, &p->outline_counts[K][H], sizeof p->outline_counts[K][H]);
  const StencilOutlineRec *o0 = first_of(p, 0, O);
  int32_t n0 = o0 ? o0->count : -1;
  hash_bytes(&h, &n0, sizeof n0);
  hash_outline(&h, first_of(p, K, O));
  for (int32_t i = 0; i < p->outline_counts[K][H]; i++) hash_outline(&h, hole_of(p, i));
  return h;
}

static int32_t stencils_alike(const StencilRec *a, const StencilRec *b) {
  const int32_t K = STENCIL_KIND_KBF, H = STENCIL_SLOT_HOLES, O = STENCIL_SLOT_OUTER;
  if (memcmp(&a->area, &b->area, sizeof a->area) != 0 ||
      memcmp(&a->ref_x, &b->ref_x, sizeof a->ref_x) != 0 ||
      memcmp(&a->ref_y, &b->ref_y, sizeof a->ref_y) != 0 ||
      a->outline_counts[0][O] != b->outline_counts[0][O] ||
      a->outline_counts[K][O] != b->outline_counts[K][O] ||
      a->outline_counts[K][H] != b->outline_counts[K][H])
    return 0;
  const StencilOutlineRec *a0 = first_of(a, 0, O), *b0 = first_of(b, 0, O);
  if ((a0 ? a0->count : -1) != (b0 ? b0->count : -1)) return 0;
  if (!outlines_alike(first_of(a, K, O), first_of(b, K, O))) return 0;
  for (int32_t i = 0; i < a->outline_counts[K][H]; i++)
    if (!outlines_alike(hole_of(a, i), hole_of(b, i))) return 0;
  return 1;
}

int32_t build_equal_groups(void) {
  int32_t n = stencil_count;
  if (n < 1) return 0;
  /* kinds: the stencils sorted by hash, alike ones together; kind[k], its members rising */
  std::vector<uint64_t> hash((size_t)n + 1);
  std::vector<int32_t> byHash((size_t)n);
  for (int32_t k = 1; k <= n; k++) {
    hash[k] = equality_hash(&stencil_table[k]);
    byHash[k - 1] = k;
  }
  std::sort(byHash.begin(), byHash.end(), [&hash](int32_t a, int32_t b) {
    return hash[a] != hash[b] ? hash[a] < hash[b] : a < b;
  });
  std::vector<int32_t> kind((size_t)n + 1, -1), firstOfKind;
  for (int32_t a = 0; a < n;) {
    int32_t z = a;
    while (z < n && hash[byHash[z]] == hash[byHash[a]]) z++;
    for (int32_t i = a; i < z; i++) {
      int32_t k = byHash[i];
      if (kind[k] >= 0) continue;
      kind[k] = (int32_t)firstOfKind.size();
      firstOfKind.push_back(k);
      for (int32_t j = i + 1; j < z; j++)
        if (kind[byHash[j]] < 0 && stencils_alike(&stencil_table[k], &stencil_table[byHash[j]]))
          kind[byHash[j]] = kind[k];
    }
    a = z;
  }
  int32_t nKinds = (int32_t)firstOfKind.size();
  std::vector<std::vector<int32_t>> members((size_t)nKinds);
  for (int32_t k = 1; k <= n; k++) members[(size_t)kind[k]].push_back(k);

  /* equal[A][B]: stencils_equal of a stencil of kind A and a later one of kind B; a pair
     can only be equal with equal areas, so only kinds of one area are compared */
  std::vector<int32_t> byArea((size_t)nKinds);
  for (int32_t a = 0; a < nKinds; a++) byArea[(size_t)a] = a;
  auto area = [&firstOfKind](int32_t a) { return stencil_table[firstOfKind[(size_t)a]].area; };
  std::stable_sort(byArea.begin(), byArea.end(), [&area](int32_t a, int32_t b) {
    double x = area(a), y = area(b);
    return !isnan(x) && (isnan(y) || x < y);
  });
  /* per kind the kinds it may be equal with (itself included) and the two directions */
  struct Related {
    int32_t kind;
    int32_t later;   /* a stencil of this kind after one of the own kind is equal to it */
    int32_t earlier; /* ... before one of the own kind */
  };
  std::vector<std::vector<Related>> related((size_t)nKinds);
  for (int32_t a = 0; a < nKinds;) {
    int32_t z = a + 1;
    while (z < nKinds && area(byArea[(size_t)z]) == area(byArea[(size_t)a])) z++;
    for (int32_t i = a; i < z; i++)
      for (int32_t j = a; j < z; j++) {
        int32_t A = byArea[(size_t)i], B = byArea[(size_t)j];
        const StencilRec *pA = &stencil_table[firstOfKind[(size_t)A]];
        const StencilRec *pB = &stencil_table[firstOfKind[(size_t)B]];
        int32_t later = stencils_equal(pA, pB);
        int32_t earlier = A == B ? later : stencils_equal(pB, pA);
        if (later || earlier) related[(size_t)A].push_back({B, later, earlier});
      }
    a = z;
  }

  /* each stencil's list: itself and every stencil equal to it, rising; a list like its
     head's (its first member's) is the head's: a list per member made the groups take the
     square of their copies (11 MB at 3,168 pieces) */
  std::vector<int32_t> list;
  for (int32_t k = 1; k <= n; k++) {
    list.clear();
    int32_t bSelf = 0;
    for (const Related &r : related[(size_t)kind[k]])
      for (int32_t m : members[(size_t)r.kind]) {
        if (m == k) bSelf = 1;
        if (m == k || (m > k ? r.later : r.earlier)) list.push_back(m);
      }
    if (!bSelf) list.push_back(k);
    if (!std::is_sorted(list.begin(), list.end())) std::sort(list.begin(), list.end());
    StencilRec *p = &stencil_table[k];
    size_t c = list.size();
    int32_t h = list[0];
    if (h != k) {
      const StencilRec *pH = &stencil_table[h];
      if ((size_t)pH->equal_count == c && pH->equal_members &&
          memcmp(pH->equal_members, list.data(), c * sizeof(int32_t)) == 0) {
        int32_t bAllSwappable = 1;
        for (size_t i = 0; i < c && bAllSwappable; i++) bAllSwappable = pH->equal_swappable[i] == 1;
        if (bAllSwappable) {
          p->equal_members = pH->equal_members;
          p->equal_swappable = pH->equal_swappable;
          p->equal_count = (int32_t)c;
          continue;
        }
      }
    }
    int32_t *aMembers = (int32_t *)ne_malloc(c * sizeof *aMembers);
    int32_t *aSwap = (int32_t *)ne_malloc(c * sizeof *aSwap);
    if (!aMembers || !aSwap) {
      ne_free(aMembers);
      ne_free(aSwap);
      return 99;
    }
    memcpy(aMembers, list.data(), c * sizeof *aMembers);
    for (size_t i = 0; i < c; i++) aSwap[i] = 1;
    p->equal_members = aMembers;
    p->equal_swappable = aSwap;
    p->equal_count = (int32_t)c;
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
