/*
 * polygon_set_union.cpp: the union of polygon sets with holes (see the header).
 *
 * The work runs on slots, one per polygon of the working set: the input polygons first, then
 * the pieces that fall off a union or a difference, in the order they appear. A slot holds an
 * outer contour (or none), its own holes (the input's, waiting to be applied) and its collected
 * holes (those the result reports for it). Four steps:
 *   1. outer contours are united, each new slot against the processed ones, until no pair
 *      meets; contours a union encloses become holes of the united slot;
 *   2. the holes of each slot are united the same way; a region that united holes enclose
 *      becomes a slot of its own;
 *   3. every hole, in order along x, is applied to every slot it meets: merged with the slot's
 *      collected holes, then cut out of the slot's contour, or collected when it lies inside;
 *      a handled list per slot keeps one hole from being applied twice;
 *   4. with a band, everything beyond the band's end is cut away.
 * Holes carry a serial identity that changes whenever the hole takes a new contour, so the
 * handled lists never confuse a new contour with a released one.
 */
#include "nestengine/hodographs/polygon_set_union.h"

#include <math.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/clean_polygon.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_relation.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/hodographs/hg_tolerances.h"
#include "nestengine/hodographs/polygon_set_union_int.h"

UnionSetOperation vullc_set_operation = npolygon_udi;

static const double kNotComputed = 1e99;
static const int32_t kDirectionLeftward = 2;  /* holes by rising xmin, band from the smallest x */
static const int32_t kDirectionSkip = 1;      /* enables the skip and delete rules of the band */

/* ------------------------------------------------------------------------------------------ */
/* Small routines                                                                             */
/* ------------------------------------------------------------------------------------------ */

int32_t polygon_bbox(const double *aPts, int32_t n, double *pXmin, double *pXmax, double *pYmin,
                     double *pYmax) {
  double xmin = aPts[0], xmax = aPts[0], ymin = aPts[1], ymax = aPts[1];
  for (int32_t i = 1; i < n; i++) {
    double x = aPts[2 * i], y = aPts[2 * i + 1];
    if (x < xmin) xmin = x;
    else if (x > xmax) xmax = x;
    if (y < ymin) ymin = y;
    else if (y > ymax) ymax = y;
  }
  *pXmin = xmin;
  *pXmax = xmax;
  *pYmin = ymin;
  *pYmax = ymax;
  return 0;
}

int32_t bbox_overlap(const double *aPtsA, int32_t nA, const double *aPtsB, int32_t nB) {
  NEST_COUNT_CALL();
  double ax0, ax1, ay0, ay1, bx0, bx1, by0, by1;
  polygon_bbox(aPtsA, nA, &ax0, &ax1, &ay0, &ay1);
  polygon_bbox(aPtsB, nB, &bx0, &bx1, &by0, &by1);
  if (ax1 + HG_UNION_BOX_GAP < bx0 || ay1 + HG_UNION_BOX_GAP < by0 ||
      ax0 - HG_UNION_BOX_GAP > bx1 || ay0 - HG_UNION_BOX_GAP > by1)
    return 0;
  return 1;
}

int compare_hole_xmin(const void *pA, const void *pB) {
  const HoleRecord *a = (const HoleRecord *)pA, *b = (const HoleRecord *)pB;
  if (a->xmin < b->xmin) return -1;
  if (a->xmin > b->xmin) return 1;
  if (a->ymax > b->ymax) return -1;
  if (a->ymax < b->ymax) return 1;
  return 0;
}

int compare_hole_xmax(const void *pA, const void *pB) {
  const HoleRecord *a = (const HoleRecord *)pA, *b = (const HoleRecord *)pB;
  if (a->xmax > b->xmax) return -1;
  if (a->xmax < b->xmax) return 1;
  if (a->ymax > b->ymax) return -1;
  if (a->ymax < b->ymax) return 1;
  return 0;
}

int32_t extreme_x_of_points(const double *aPts, int32_t n, int32_t mode, double *pX) {
  double x = mode == kDirectionLeftward ? kNotComputed : -kNotComputed;
  for (int32_t i = 0; i < n; i++) {
    double xi = aPts[2 * i];
    if (mode == kDirectionLeftward ? xi < x : xi > x) x = xi;
  }
  *pX = x;
  return 0;
}

/* ------------------------------------------------------------------------------------------ */
/* The working set                                                                            */
/* ------------------------------------------------------------------------------------------ */

typedef struct UnionHole {  /* an own hole of a slot; aPts null: an empty entry */
  double *aPts;
  int32_t n;
  double area;
  int64_t ident;
  int32_t opening;  /* an opening that a union of contours encloses, not an input hole */
} UnionHole;

typedef struct CollectedHole {  /* a hole the result reports for the slot's polygon */
  double *aPts;
  int32_t n;
  double area;
  int32_t *aTouched;  /* slots the hole cut; null when none */
  int32_t nTouched;
} CollectedHole;

typedef struct UnionSlot {
  double *aPts;  /* outer contour; null: none */
  int32_t n;
  double area;
  int32_t processed;
  UnionHole *aHoles;       /* own holes, parallel to aRecords */
  HoleRecord *aRecords;
  int32_t nHoles, capHoles;
  CollectedHole *aCollected;
  int32_t nCollected, capCollected;
  int64_t *aHandled;       /* identities of the holes already applied */
  int32_t nHandled, capHandled;
  double extremeX;         /* with a band: the contour's x extreme in the band's direction */
} UnionSlot;

typedef struct UnionWork {
  UnionSlot *aSlots;
  int32_t nSlots, capSlots;
  int32_t direction;
  int32_t band;       /* a band distance was given */
  int64_t nextIdent;
  HoleRecord *aSorted;  /* step 3: the records in the order the holes are applied */
  int32_t nSorted;
} UnionWork;

/* The outputs of one set operation. */
typedef struct SetResult {
  double **aaPolys;
  double *aAreas;
  int32_t *aCounts;
  int32_t number;
} SetResult;

static void set_result_release(SetResult *r) {
  if (r->number > 0 || r->aaPolys)
    release_polygon_set(&r->aaPolys, nullptr, &r->aAreas, &r->aCounts, &r->number);
  r->aaPolys = nullptr;
  r->aAreas = nullptr;
  r->aCounts = nullptr;
  r->number = 0;
}

/* Takes contour j out of a result: the caller owns the points afterwards. */
static double *set_result_take(SetResult *r, int32_t j) {
  double *p = r->aaPolys[j];
  r->aaPolys[j] = nullptr;
  return p;
}

static int32_t run_set_operation(const double *aA, double areaA, int32_t nA, const double *aB,
                                 double areaB, int32_t nB, int32_t operation, int32_t *pRelation,
                                 SetResult *r) {
  memset(r, 0, sizeof *r);
  int32_t relation = POLYGON_RELATION_DISJOINT;
  int32_t rc = vullc_set_operation(aA, 0, areaA, nA, aB, 0, areaB, nB, &relation, 0, 0,
                                   &r->aaPolys, nullptr, &r->aAreas, &r->aCounts, &r->number, 0,
                                   operation);
  if (rc != 0) {
    memset(r, 0, sizeof *r);
    return 99;
  }
  if (relation == 1) relation = POLYGON_RELATION_B_IN_A;
  *pRelation = relation;
  return 0;
}

static double area_of(const double *aPts, int32_t n) {
  double a = 0.0;
  polygon_signed_area(aPts, n, &a);
  return a;
}

static double result_area(const SetResult *r, int32_t j) {
  return r->aAreas ? r->aAreas[j] : area_of(r->aaPolys[j], r->aCounts[j]);
}

static double *copy_doubles(const double *a, int32_t count) {
  double *p = (double *)ne_malloc((size_t)(count > 0 ? count : 1) * sizeof(double));
  if (p && count > 0) memcpy(p, a, (size_t)count * sizeof(double));
  return p;
}

static int32_t *copy_ints(const int32_t *a, int32_t count) {
  if (count <= 0) return nullptr;
  int32_t *p = (int32_t *)ne_malloc((size_t)count * sizeof(int32_t));
  if (p) memcpy(p, a, (size_t)count * sizeof(int32_t));
  return p;
}

/* Makes room for one more element; 99 when memory is short (the block is then unchanged). */
static int32_t reserve_one(void **ppBlock, int32_t *pCap, int32_t count, size_t size) {
  if (count < *pCap) return 0;
  int32_t cap = *pCap < 4 ? 8 : 2 * *pCap;
  void *p = ne_realloc(*ppBlock, (size_t)cap * size);
  if (!p) return 99;
  *ppBlock = p;
  *pCap = cap;
  return 0;
}

static void slot_set_extreme(UnionWork *w, int32_t s) {
  UnionSlot *slot = &w->aSlots[s];
  if (slot->aPts && slot->processed)
    extreme_x_of_points(slot->aPts, slot->n, w->direction, &slot->extremeX);
  else
    slot->extremeX = w->direction == kDirectionLeftward ? kNotComputed : -kNotComputed;
}

static void slot_drop_contour(UnionWork *w, int32_t s) {
  ne_free(w->aSlots[s].aPts);
  w->aSlots[s].aPts = nullptr;
  w->aSlots[s].n = 0;
  w->aSlots[s].area = 0.0;
  slot_set_extreme(w, s);
}

/* The slot's contour becomes aPts (owned from now on). */
static void slot_take_contour(UnionWork *w, int32_t s, double *aPts, int32_t n, double area) {
  ne_free(w->aSlots[s].aPts);
  w->aSlots[s].aPts = aPts;
  w->aSlots[s].n = n;
  w->aSlots[s].area = area;
  slot_set_extreme(w, s);
}

static void collected_free(CollectedHole *c) {
  ne_free(c->aPts);
  ne_free(c->aTouched);
  c->aPts = nullptr;
  c->aTouched = nullptr;
}

static void slot_free(UnionSlot *slot) {
  ne_free(slot->aPts);
  for (int32_t h = 0; h < slot->nHoles; h++) ne_free(slot->aHoles[h].aPts);
  ne_free(slot->aHoles);
  ne_free(slot->aRecords);
  for (int32_t c = 0; c < slot->nCollected; c++) collected_free(&slot->aCollected[c]);
  ne_free(slot->aCollected);
  ne_free(slot->aHandled);
  memset(slot, 0, sizeof *slot);
}

static void work_free(UnionWork *w) {
  for (int32_t s = 0; s < w->nSlots; s++) slot_free(&w->aSlots[s]);
  ne_free(w->aSlots);
  ne_free(w->aSorted);
  memset(w, 0, sizeof *w);
}

/* Appends an empty slot; its number in *pSlot. */
static int32_t work_add_slot(UnionWork *w, int32_t *pSlot) {
  if (reserve_one((void **)&w->aSlots, &w->capSlots, w->nSlots, sizeof(UnionSlot)) != 0)
    return 99;
  memset(&w->aSlots[w->nSlots], 0, sizeof(UnionSlot));
  *pSlot = w->nSlots++;
  slot_set_extreme(w, *pSlot);
  return 0;
}

/* Appends an own hole (points owned from now on; freed here when memory is short). */
static int32_t slot_add_hole(UnionWork *w, int32_t s, double *aPts, int32_t n, double area,
                             const HoleRecord *pBox) {
  UnionSlot *slot = &w->aSlots[s];
  if (slot->nHoles >= slot->capHoles) {
    int32_t cap = slot->capHoles < 4 ? 8 : 2 * slot->capHoles;
    UnionHole *aH = (UnionHole *)ne_realloc(slot->aHoles, (size_t)cap * sizeof(UnionHole));
    if (aH) slot->aHoles = aH;
    HoleRecord *aR =
        aH ? (HoleRecord *)ne_realloc(slot->aRecords, (size_t)cap * sizeof(HoleRecord)) : nullptr;
    if (!aR) {
      ne_free(aPts);
      return 99;
    }
    slot->aRecords = aR;
    slot->capHoles = cap;
  }
  int32_t h = slot->nHoles++;
  slot->aHoles[h].aPts = aPts;
  slot->aHoles[h].n = n;
  slot->aHoles[h].area = area;
  slot->aHoles[h].ident = ++w->nextIdent;
  slot->aHoles[h].opening = 0;
  HoleRecord *r = &slot->aRecords[h];
  r->slot = s;
  r->index = h;
  if (pBox) {
    r->xmin = pBox->xmin;
    r->xmax = pBox->xmax;
    r->ymin = pBox->ymin;
    r->ymax = pBox->ymax;
  } else {
    polygon_bbox(aPts, n, &r->xmin, &r->xmax, &r->ymin, &r->ymax);
  }
  return 0;
}

static int32_t slot_add_handled(UnionWork *w, int32_t s, int64_t ident) {
  UnionSlot *slot = &w->aSlots[s];
  if (reserve_one((void **)&slot->aHandled, &slot->capHandled, slot->nHandled, sizeof(int64_t)))
    return 99;
  slot->aHandled[slot->nHandled++] = ident;
  return 0;
}

static int32_t handled_list_contains(const UnionSlot *slot, int64_t ident) {
  for (int32_t i = 0; i < slot->nHandled; i++)
    if (slot->aHandled[i] == ident) return 1;
  return 0;
}

/* Appends a collected hole: a copy of the points and of the touched list. */
static int32_t slot_add_collected(UnionWork *w, int32_t s, const double *aPts, int32_t n,
                                  double area, const int32_t *aTouched, int32_t nTouched) {
  UnionSlot *slot = &w->aSlots[s];
  if (reserve_one((void **)&slot->aCollected, &slot->capCollected, slot->nCollected,
                  sizeof(CollectedHole)))
    return 99;
  CollectedHole c = {nullptr, n, area, nullptr, 0};
  c.aPts = copy_doubles(aPts, 2 * n);
  if (!c.aPts) return 99;
  if (nTouched > 0) {
    c.aTouched = copy_ints(aTouched, nTouched);
    if (!c.aTouched) {
      ne_free(c.aPts);
      return 99;
    }
    c.nTouched = nTouched;
  }
  slot->aCollected[slot->nCollected++] = c;
  return 0;
}

/* Removes collected hole k; the last one takes its place. */
static void slot_remove_collected(UnionSlot *slot, int32_t k) {
  collected_free(&slot->aCollected[k]);
  slot->aCollected[k] = slot->aCollected[slot->nCollected - 1];
  slot->nCollected--;
}

/* A new processed slot with the given contour (owned from now on), no holes and, when
   iHandledFrom is a slot, a copy of that slot's handled list. */
static int32_t work_add_piece(UnionWork *w, double *aPts, int32_t n, double area,
                              int32_t iHandledFrom, int32_t *pSlot) {
  int32_t s = -1;
  if (work_add_slot(w, &s) != 0) {
    ne_free(aPts);
    return 99;
  }
  UnionSlot *slot = &w->aSlots[s];
  slot->processed = 1;
  slot_take_contour(w, s, aPts, n, area);
  if (iHandledFrom >= 0 && w->aSlots[iHandledFrom].nHandled > 0) {
    const UnionSlot *from = &w->aSlots[iHandledFrom];
    slot->aHandled = (int64_t *)ne_malloc((size_t)from->capHandled * sizeof(int64_t));
    if (!slot->aHandled) return 99;
    memcpy(slot->aHandled, from->aHandled, (size_t)from->nHandled * sizeof(int64_t));
    slot->nHandled = from->nHandled;
    slot->capHandled = from->capHandled;
  }
  if (pSlot) *pSlot = s;
  return 0;
}

/* A growing list of slot numbers. */
typedef struct SlotList {
  int32_t *a;
  int32_t n, cap;
} SlotList;

static int32_t slot_list_add(SlotList *l, int32_t s) {
  if (reserve_one((void **)&l->a, &l->cap, l->n, sizeof(int32_t))) return 99;
  l->a[l->n++] = s;
  return 0;
}

/* ------------------------------------------------------------------------------------------ */
/* Step 0: working copies                                                                     */
/* ------------------------------------------------------------------------------------------ */

static int32_t build_working_set(UnionWork *w, const double *const *aaPolygons,
                                 const double *aAreas, const int32_t *aCounts, int32_t n,
                                 const double *const *const *aaaHolePoints,
                                 const double *const *aaHoleAreas,
                                 const int32_t *const *const *aaaHoleExtremes,
                                 const int32_t *const *aaHoleCounts,
                                 const int32_t *aHoleNumbers) {
  for (int32_t i = 0; i < n; i++) {
    int32_t s = -1;
    if (work_add_slot(w, &s) != 0) return 99;
    if (aaPolygons && aaPolygons[i] && aCounts[i] > 0) {
      double *p = copy_doubles(aaPolygons[i], 2 * aCounts[i]);
      if (!p) return 99;
      double area = aAreas && aAreas[i] > 0.0 ? aAreas[i] : area_of(p, aCounts[i]);
      slot_take_contour(w, s, p, aCounts[i], area);
    }
    int32_t nHoles = aHoleNumbers ? aHoleNumbers[i] : 0;
    for (int32_t h = 0; h < nHoles; h++) {
      int32_t m = aaHoleCounts[i][h];
      const double *src = aaaHolePoints[i][h];
      if (!src || m <= 0) continue;
      double *p = copy_doubles(src, 2 * m);
      if (!p) return 99;
      double area = aaHoleAreas && aaHoleAreas[i] ? aaHoleAreas[i][h] : area_of(p, m);
      HoleRecord box;
      const int32_t *ext = aaaHoleExtremes && aaaHoleExtremes[i] ? aaaHoleExtremes[i][h] : nullptr;
      if (ext) {
        box.xmin = p[2 * ext[EXTREME_MIN_X]];
        box.xmax = p[2 * ext[EXTREME_MAX_X]];
        box.ymax = p[2 * ext[EXTREME_MAX_Y] + 1];
        box.ymin = p[2 * ext[EXTREME_MIN_Y] + 1];
      }
      if (slot_add_hole(w, s, p, m, area, ext ? &box : nullptr) != 0) return 99;
    }
  }
  return 0;
}

/* ------------------------------------------------------------------------------------------ */
/* Step 1: union of the outer contours                                                        */
/* ------------------------------------------------------------------------------------------ */

static int32_t lowest_unprocessed(const UnionWork *w, int32_t n) {
  for (int32_t s = 0; s < n; s++)
    if (!w->aSlots[s].processed) return s;
  return -1;
}

/* The openings of slot s (regions an earlier union enclosed) lose what the contour aOther,
   now united with the slot, covers. An opening wholly inside the contour goes; a contour wholly
   inside an opening leaves the opening as it is, so that the contour vanishes under it. */
static int32_t reduce_openings(UnionWork *w, int32_t s, const double *aOther, int32_t nOther,
                               double areaOther) {
  int32_t nHoles = w->aSlots[s].nHoles;
  for (int32_t h = 0; h < nHoles; h++) {
    const UnionHole hole = w->aSlots[s].aHoles[h];
    if (!hole.aPts || !hole.opening || !bbox_overlap(hole.aPts, hole.n, aOther, nOther)) continue;
    SetResult r;
    int32_t relation = POLYGON_RELATION_DISJOINT;
    if (run_set_operation(hole.aPts, hole.area, hole.n, aOther, areaOther, nOther,
                          BOOLEAN_DIFFERENCE, &relation, &r) != 0)
      return 99;
    int32_t rc = 0;
    if (relation == POLYGON_RELATION_A_IN_B || (relation == POLYGON_RELATION_CROSSING && r.number < 1)) {
      ne_free(hole.aPts);
      w->aSlots[s].aHoles[h].aPts = nullptr;
      w->aSlots[s].aHoles[h].n = 0;
    } else if (relation == POLYGON_RELATION_CROSSING) {
      UnionHole *pH = &w->aSlots[s].aHoles[h];
      ne_free(pH->aPts);
      pH->area = result_area(&r, 0);
      pH->n = r.aCounts[0];
      pH->aPts = set_result_take(&r, 0);
      pH->ident = ++w->nextIdent;
      HoleRecord *rec = &w->aSlots[s].aRecords[h];
      polygon_bbox(pH->aPts, pH->n, &rec->xmin, &rec->xmax, &rec->ymin, &rec->ymax);
      for (int32_t j = 1; j < r.number && rc == 0; j++) {
        double area = result_area(&r, j);
        int32_t m = r.aCounts[j];
        rc = slot_add_hole(w, s, set_result_take(&r, j), m, area, nullptr);
        if (rc == 0) w->aSlots[s].aHoles[w->aSlots[s].nHoles - 1].opening = 1;
      }
    }
    set_result_release(&r);
    if (rc != 0) return 99;
  }
  return 0;
}

/* Slot i takes the union r of itself and slot c; c's contour and own holes go to i, and the
   contours the union encloses become openings of i. */
static int32_t merge_outer(UnionWork *w, int32_t i, int32_t c, SetResult *r) {
  const UnionSlot *si = &w->aSlots[i], *sc = &w->aSlots[c];
  if (reduce_openings(w, i, sc->aPts, sc->n, sc->area) != 0 ||
      reduce_openings(w, c, si->aPts, si->n, si->area) != 0)
    return 99;
  double area0 = result_area(r, 0);
  slot_take_contour(w, i, set_result_take(r, 0), r->aCounts[0], area0);
  w->aSlots[i].processed = 0;
  w->aSlots[c].processed = 1;
  ne_free(w->aSlots[c].aPts);
  w->aSlots[c].aPts = nullptr;
  w->aSlots[c].n = 0;
  /* c's holes move to i, relabelled. */
  for (int32_t h = 0; h < w->aSlots[c].nHoles; h++) {
    UnionHole hole = w->aSlots[c].aHoles[h];
    HoleRecord box = w->aSlots[c].aRecords[h];
    w->aSlots[c].aHoles[h].aPts = nullptr;
    if (!hole.aPts) continue;
    if (slot_add_hole(w, i, hole.aPts, hole.n, hole.area, &box) != 0) return 99;
    w->aSlots[i].aHoles[w->aSlots[i].nHoles - 1].opening = hole.opening;
  }
  w->aSlots[c].nHoles = 0;
  for (int32_t j = 1; j < r->number; j++) {
    double area = result_area(r, j);
    int32_t m = r->aCounts[j];
    if (slot_add_hole(w, i, set_result_take(r, j), m, area, nullptr) != 0) return 99;
    w->aSlots[i].aHoles[w->aSlots[i].nHoles - 1].opening = 1;
  }
  return 0;
}

static int32_t unite_outer_contours(UnionWork *w, int32_t n, int32_t k) {
  for (int32_t s = 0; s < n; s++) w->aSlots[s].processed = s <= k;
  bool bOthers = false;
  for (int32_t s = 1; s < n; s++) bOthers = bOthers || w->aSlots[s].aPts != nullptr;
  if (!bOthers) return 0;
  int32_t remaining = n - k - 1;
  int32_t c = k + 1;
  while (remaining >= 1 && c >= 0 && c < n) {
    bool bMerged = false;
    for (int32_t i = 0; i < n && w->aSlots[c].aPts; i++) {
      const UnionSlot *si = &w->aSlots[i], *sc = &w->aSlots[c];
      if (!si->processed || !si->aPts) continue;
      if (!bbox_overlap(si->aPts, si->n, sc->aPts, sc->n)) continue;
      SetResult r;
      int32_t relation = POLYGON_RELATION_DISJOINT;
      if (run_set_operation(si->aPts, si->area, si->n, sc->aPts, sc->area, sc->n, BOOLEAN_UNION,
                            &relation, &r) != 0)
        return 99;
      if (relation == POLYGON_RELATION_DISJOINT) {
        set_result_release(&r);
        continue;
      }
      if (r.number < 1) return 99;  /* the polygons meet but the union is empty */
      int32_t rc = merge_outer(w, i, c, &r);
      set_result_release(&r);
      if (rc != 0) return 99;
      bMerged = true;
      break;
    }
    if (!bMerged) {
      remaining--;
      w->aSlots[c].processed = 1;
      if (remaining < 1) break;
    }
    c = lowest_unprocessed(w, n);
  }
  return 0;
}

/* ------------------------------------------------------------------------------------------ */
/* Step 2: union of the holes within each polygon                                             */
/* ------------------------------------------------------------------------------------------ */

static int32_t unite_holes_of_slot(UnionWork *w, int32_t s) {
  int32_t nHoles = w->aSlots[s].nHoles;
  int32_t *aFlag = (int32_t *)ne_calloc((size_t)nHoles, sizeof(int32_t));
  if (!aFlag) return 99;
  int32_t remaining = nHoles, c = 1, rc = 0;
  while (remaining >= 1 && c >= 0 && rc == 0) {
    bool bMerged = false;
    for (int32_t i = 0; i < nHoles && w->aSlots[s].aHoles[c].aPts && rc == 0; i++) {
      UnionHole *hi = &w->aSlots[s].aHoles[i], *hc = &w->aSlots[s].aHoles[c];
      if (!aFlag[i] || !hi->aPts) continue;
      if (!bbox_overlap(hi->aPts, hi->n, hc->aPts, hc->n)) continue;
      SetResult r;
      int32_t relation = POLYGON_RELATION_DISJOINT;
      if (run_set_operation(hi->aPts, hi->area, hi->n, hc->aPts, hc->area, hc->n, BOOLEAN_UNION,
                            &relation, &r) != 0) {
        rc = 99;
        break;
      }
      if (relation == POLYGON_RELATION_DISJOINT) {
        set_result_release(&r);
        continue;
      }
      if (r.number < 1) {
        rc = 99;
        break;
      }
      ne_free(hi->aPts);
      hi->area = result_area(&r, 0);
      hi->n = r.aCounts[0];
      hi->aPts = set_result_take(&r, 0);
      hi->ident = ++w->nextIdent;
      HoleRecord *ri = &w->aSlots[s].aRecords[i];
      const HoleRecord *rcb = &w->aSlots[s].aRecords[c];
      ri->xmin = fmin(ri->xmin, rcb->xmin);
      ri->xmax = fmax(ri->xmax, rcb->xmax);
      ri->ymin = fmin(ri->ymin, rcb->ymin);
      ri->ymax = fmax(ri->ymax, rcb->ymax);
      ne_free(hc->aPts);
      hc->aPts = nullptr;
      hc->n = 0;
      aFlag[i] = 0;
      aFlag[c] = 1;
      /* A region the united holes enclose is a polygon of its own. The hole that encloses
         it counts as applied to it already: applied in the hole step, it would swallow the
         region. (When the hole grows again, the region comes back from that union, and this
         one goes under the grown hole.) */
      int64_t ident = hi->ident;
      for (int32_t j = 1; j < r.number && rc == 0; j++) {
        double area = result_area(&r, j);
        int32_t m = r.aCounts[j];
        int32_t sNew = -1;
        rc = work_add_piece(w, set_result_take(&r, j), m, area, -1, &sNew);
        if (rc == 0) rc = slot_add_handled(w, sNew, ident);
      }
      set_result_release(&r);
      bMerged = true;
      break;
    }
    if (rc != 0) break;
    if (!bMerged) {
      remaining--;
      aFlag[c] = 1;
      if (remaining < 1) break;
    }
    c = -1;
    for (int32_t j = 0; j < nHoles && c < 0; j++)
      if (!aFlag[j]) c = j;
  }
  ne_free(aFlag);
  return rc;
}

/* ------------------------------------------------------------------------------------------ */
/* Step 3: holes against polygons                                                             */
/* ------------------------------------------------------------------------------------------ */

/* Stable merge sort of the records, so that records equal in both keys keep the order in which
   they were gathered. */
static int32_t sort_records(HoleRecord *a, int32_t n, int (*compare)(const void *, const void *)) {
  if (n < 2) return 0;
  HoleRecord *tmp = (HoleRecord *)ne_malloc((size_t)n * sizeof(HoleRecord));
  if (!tmp) return 99;
  for (int32_t width = 1; width < n; width *= 2) {
    for (int32_t lo = 0; lo < n; lo += 2 * width) {
      int32_t mid = lo + width < n ? lo + width : n;
      int32_t hi = lo + 2 * width < n ? lo + 2 * width : n;
      int32_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) tmp[k++] = compare(&a[j], &a[i]) < 0 ? a[j++] : a[i++];
      while (i < mid) tmp[k++] = a[i++];
      while (j < hi) tmp[k++] = a[j++];
    }
    memcpy(a, tmp, (size_t)n * sizeof(HoleRecord));
  }
  ne_free(tmp);
  return 0;
}

/* The difference slot - (aPts), keeping every piece: the slot takes the first contour, the
   others become new processed slots. Nothing left: the slot loses its contour. */
static int32_t subtract_keeping_pieces(UnionWork *w, int32_t s, const double *aPts, int32_t n,
                                       double area) {
  const UnionSlot *slot = &w->aSlots[s];
  SetResult r;
  int32_t relation = POLYGON_RELATION_DISJOINT;
  if (run_set_operation(slot->aPts, slot->area, slot->n, aPts, area, n, BOOLEAN_DIFFERENCE,
                        &relation, &r) != 0)
    return 99;
  if (r.number < 1) {
    if (relation != POLYGON_RELATION_DISJOINT) slot_drop_contour(w, s);
    return 0;
  }
  int32_t rc = 0;
  double area0 = result_area(&r, 0);
  int32_t m0 = r.aCounts[0];
  slot_take_contour(w, s, set_result_take(&r, 0), m0, area0);
  for (int32_t j = 1; j < r.number && rc == 0; j++) {
    double a = result_area(&r, j);
    int32_t m = r.aCounts[j];
    rc = work_add_piece(w, set_result_take(&r, j), m, a, s, nullptr);
  }
  set_result_release(&r);
  return rc;
}

/* polygon_relation of A against B: 0 A inside B, 1 crossing, 2 apart. Undecided: inside. */
static int32_t relation_of(const double *aA, int32_t nA, const double *aB, int32_t nB,
                           int32_t *pRelation) {
  int32_t relation = 0;
  int32_t rc = polygon_relation(aA, nA, aB, nB, nullptr, 0, &relation, nullptr);
  if (rc == 99) return 99;
  *pRelation = rc == 0 ? relation : 0;
  return 0;
}

/* After slot e was split by a hole into e and the new slots first..last: its own holes and its
   collected holes go to the piece they lie in, and cut the pieces they cross. (hs, hh): the
   hole being applied. */
static int32_t redistribute_after_split(UnionWork *w, int32_t e, int32_t first, int32_t last,
                                        int32_t hs, int32_t hh) {
  /* Own holes, against e and then each new piece in creation order. The hole being applied
     stays where it is: it still has to reach the other slots. */
  for (int32_t h = 0; h < w->aSlots[e].nHoles; h++) {
    if (!w->aSlots[e].aHoles[h].aPts || (e == hs && h == hh)) continue;
    bool bPlaced = false;
    for (int32_t t = -1; t <= last - first && !bPlaced; t++) {
      int32_t p = t < 0 ? e : first + t;
      if (!w->aSlots[p].aPts) continue;
      UnionHole hole = w->aSlots[e].aHoles[h];
      int32_t relation = 2;
      if (relation_of(hole.aPts, hole.n, w->aSlots[p].aPts, w->aSlots[p].n, &relation) != 0)
        return 99;
      if (relation == 1) {
        if (subtract_keeping_pieces(w, p, hole.aPts, hole.n, hole.area) != 0) return 99;
        continue;
      }
      if (relation != 0) continue;
      bPlaced = true;
      if (p == e) break;
      HoleRecord box = w->aSlots[e].aRecords[h];
      w->aSlots[e].aHoles[h].aPts = nullptr;
      w->aSlots[e].aHoles[h].n = 0;
      if (slot_add_hole(w, p, hole.aPts, hole.n, hole.area, nullptr) != 0) return 99;
      UnionSlot *to = &w->aSlots[p];
      int32_t hNew = to->nHoles - 1;
      to->aHoles[hNew].ident = hole.ident;
      to->aRecords[hNew] = box;
      to->aRecords[hNew].slot = p;
      to->aRecords[hNew].index = hNew;
      for (int32_t r = 0; r < w->nSorted; r++) {
        if (w->aSorted[r].slot == e && w->aSorted[r].index == h) {
          w->aSorted[r].slot = p;
          w->aSorted[r].index = hNew;
        }
      }
    }
    if (!bPlaced) {
      ne_free(w->aSlots[e].aHoles[h].aPts);
      w->aSlots[e].aHoles[h].aPts = nullptr;
      w->aSlots[e].aHoles[h].n = 0;
    }
  }
  /* Collected holes: into the new pieces they lie in, cutting those they cross. */
  for (int32_t k = 0; k < w->aSlots[e].nCollected; k++) {
    for (int32_t p = first; p <= last; p++) {
      if (!w->aSlots[p].aPts) continue;
      const CollectedHole c = w->aSlots[e].aCollected[k];
      int32_t relation = 2;
      if (relation_of(c.aPts, c.n, w->aSlots[p].aPts, w->aSlots[p].n, &relation) != 0) return 99;
      if (relation == 0) {
        if (slot_add_collected(w, p, c.aPts, c.n, c.area, c.aTouched, c.nTouched) != 0) return 99;
      } else if (relation == 1) {
        if (subtract_keeping_pieces(w, p, c.aPts, c.n, c.area) != 0) return 99;
      }
    }
  }
  /* Then against e itself. */
  for (int32_t k = 0; k < w->aSlots[e].nCollected;) {
    const CollectedHole c = w->aSlots[e].aCollected[k];
    int32_t relation = 2;
    if (!w->aSlots[e].aPts) {
      slot_remove_collected(&w->aSlots[e], k);
      continue;
    }
    if (relation_of(c.aPts, c.n, w->aSlots[e].aPts, w->aSlots[e].n, &relation) != 0) return 99;
    if (relation == 0) {
      k++;
      continue;
    }
    if (relation == 1 && subtract_keeping_pieces(w, e, c.aPts, c.n, c.area) != 0) return 99;
    slot_remove_collected(&w->aSlots[e], k);
  }
  return 0;
}

/* Cleans the contours of a difference in place and drops those left with fewer than three
   vertices; the number of contours left. */
static int32_t clean_difference(SetResult *r) {
  int32_t kept = 0;
  for (int32_t j = 0; j < r->number; j++) {
    int32_t m = r->aCounts[j];
    double area = result_area(r, j);
    double cornerArea = fmin(HG_UNION_CLEAN_AREA_SHARE * area, HG_UNION_CLEAN_AREA_LIMIT);
    clean_polygon(r->aaPolys[j], nullptr, &m, CLEAN_CORNERS, 0, cornerArea, HG_UNION_CLEAN_ANGLE,
                  0.0);
    if (m < 3) {
      ne_free(r->aaPolys[j]);
      r->aaPolys[j] = nullptr;
      continue;
    }
    r->aaPolys[kept] = r->aaPolys[j];
    r->aCounts[kept] = m;
    if (r->aAreas) r->aAreas[kept] = area_of(r->aaPolys[kept], m);
    if (kept != j) r->aaPolys[j] = nullptr;
    kept++;
  }
  /* The dropped entries stay null; release_polygon_set frees what is left. */
  return kept;
}

/* Contours 1 and on of r, regions free of the grown hole U (identity ident), become new
   processed slots with e's handled list and U, and join the slots U's hole has touched. */
static int32_t add_free_regions(UnionWork *w, SetResult *r, int32_t e, int64_t ident,
                                SlotList *touched) {
  int32_t rc = 0;
  for (int32_t j = 1; j < r->number && rc == 0; j++) {
    double a = result_area(r, j);
    int32_t m = r->aCounts[j];
    int32_t sNew = -1;
    rc = work_add_piece(w, set_result_take(r, j), m, a, e, &sNew);
    if (rc == 0) rc = slot_add_handled(w, sNew, ident);
    if (rc == 0) rc = slot_list_add(touched, sNew);
  }
  return rc;
}

/* Merges hole H (slot hs, index hh) with the collected holes of slot e (step 3, first half).
   *pCovered: H lies inside one of them; touched: slots H cut on the way. */
static int32_t merge_with_collected(UnionWork *w, int32_t e, int32_t hs, int32_t hh,
                                    HoleRecord *pSortedEntry, bool *pCovered, SlotList *touched) {
  int32_t k = 0;
  while (k < w->aSlots[e].nCollected) {
    const CollectedHole c = w->aSlots[e].aCollected[k];
    const UnionHole H = w->aSlots[hs].aHoles[hh];
    if (!bbox_overlap(c.aPts, c.n, H.aPts, H.n)) {
      k++;
      continue;
    }
    SetResult u;
    int32_t relation = POLYGON_RELATION_DISJOINT;
    if (run_set_operation(c.aPts, c.area, c.n, H.aPts, H.area, H.n, BOOLEAN_UNION, &relation,
                          &u) != 0)
      return 99;
    if (relation == POLYGON_RELATION_DISJOINT) {
      set_result_release(&u);
      k++;
      continue;
    }
    if (relation == POLYGON_RELATION_B_IN_A) {
      set_result_release(&u);
      *pCovered = true;
      k++;
      continue;
    }
    if (relation == POLYGON_RELATION_A_IN_B) {
      set_result_release(&u);
      slot_remove_collected(&w->aSlots[e], k);
      continue;
    }
    if (u.number < 1) return 99;
    /* H grows into U under a new identity. Every slot H or C has cut so far lies outside U's
       outer contour or in a region that U encloses: it must not meet U again as a whole, only
       H as it was. That holds whether or not this union encloses further regions. */
    int64_t ident = ++w->nextIdent;
    int32_t rc = 0;
    for (int32_t t = 0; t < touched->n && rc == 0; t++) rc = slot_add_handled(w, touched->a[t], ident);
    for (int32_t t = 0; t < c.nTouched && rc == 0; t++) {
      int32_t q = c.aTouched[t];
      if (q < 0 || q >= w->nSlots || !w->aSlots[q].aPts) continue;
      rc = slot_add_handled(w, q, ident);
      if (rc != 0) break;
      const UnionSlot *sq = &w->aSlots[q];
      if (!bbox_overlap(sq->aPts, sq->n, H.aPts, H.n)) {
        rc = slot_list_add(touched, q);
        continue;
      }
      SetResult d;
      int32_t rel2 = POLYGON_RELATION_DISJOINT;
      rc = run_set_operation(sq->aPts, sq->area, sq->n, H.aPts, H.area, H.n,
                             BOOLEAN_DIFFERENCE_NO_HOLE, &rel2, &d);
      if (rc != 0) break;
      if (rel2 == POLYGON_RELATION_DISJOINT) {
        rc = slot_list_add(touched, q);
      } else if (rel2 == POLYGON_RELATION_A_IN_B) {
        slot_drop_contour(w, q);
      } else if (rel2 == POLYGON_RELATION_CROSSING && d.number > 0) {
        double a0 = result_area(&d, 0);
        int32_t m0 = d.aCounts[0];
        slot_take_contour(w, q, set_result_take(&d, 0), m0, a0);
        rc = slot_list_add(touched, q);
        /* The pieces H splits off q are free regions of U like q itself. */
        if (rc == 0) rc = add_free_regions(w, &d, e, ident, touched);
      }
      set_result_release(&d);
    }
    /* Regions that U encloses, beyond those C enclosed already. */
    if (rc == 0) rc = add_free_regions(w, &u, e, ident, touched);
    if (rc != 0) {
      set_result_release(&u);
      return 99;
    }
    UnionHole *pH = &w->aSlots[hs].aHoles[hh];
    ne_free(pH->aPts);
    pH->area = result_area(&u, 0);
    pH->n = u.aCounts[0];
    pH->aPts = set_result_take(&u, 0);
    pH->ident = ident;
    HoleRecord *rec = &w->aSlots[hs].aRecords[hh];
    polygon_bbox(pH->aPts, pH->n, &rec->xmin, &rec->xmax, &rec->ymin, &rec->ymax);
    pSortedEntry->xmin = rec->xmin;
    pSortedEntry->xmax = rec->xmax;
    pSortedEntry->ymin = rec->ymin;
    pSortedEntry->ymax = rec->ymax;
    set_result_release(&u);
    slot_remove_collected(&w->aSlots[e], k);
  }
  return 0;
}

/* Applies hole H (slot hs, index hh) to slot e. */
static int32_t apply_hole_to_slot(UnionWork *w, int32_t e, int32_t hs, int32_t hh,
                                  HoleRecord *pSortedEntry) {
  bool bCovered = false;
  SlotList touched = {nullptr, 0, 0};
  int32_t rc = merge_with_collected(w, e, hs, hh, pSortedEntry, &bCovered, &touched);
  if (rc == 0) rc = slot_add_handled(w, e, w->aSlots[hs].aHoles[hh].ident);
  const UnionHole H = w->aSlots[hs].aHoles[hh];
  const UnionSlot *se = &w->aSlots[e];
  if (rc == 0 && !bCovered && se->aPts && bbox_overlap(se->aPts, se->n, H.aPts, H.n)) {
    SetResult d;
    int32_t relation = POLYGON_RELATION_DISJOINT;
    rc = run_set_operation(se->aPts, se->area, se->n, H.aPts, H.area, H.n,
                           BOOLEAN_DIFFERENCE_NO_HOLE, &relation, &d);
    if (rc == 0) {
      int32_t had = d.number;
      int32_t kept = clean_difference(&d);
      if (had > 0 && kept == 0) relation = POLYGON_RELATION_A_IN_B;
      if (relation == POLYGON_RELATION_B_IN_A) {
        rc = slot_add_collected(w, e, H.aPts, H.n, H.area, touched.a, touched.n);
      } else if (relation == POLYGON_RELATION_A_IN_B) {
        slot_drop_contour(w, e);
      } else if (relation == POLYGON_RELATION_CROSSING && kept > 0) {
        double a0 = result_area(&d, 0);
        int32_t m0 = d.aCounts[0];
        slot_take_contour(w, e, set_result_take(&d, 0), m0, a0);
        int32_t first = w->nSlots;
        for (int32_t j = 1; j < kept && rc == 0; j++) {
          double a = result_area(&d, j);
          int32_t m = d.aCounts[j];
          rc = work_add_piece(w, set_result_take(&d, j), m, a, e, nullptr);
        }
        int32_t last = w->nSlots - 1;
        if (rc == 0 && last >= first) rc = redistribute_after_split(w, e, first, last, hs, hh);
      }
      set_result_release(&d);
    }
  }
  ne_free(touched.a);
  return rc;
}

/* *pBandEnd: the sort key (xmin leftward, else xmax) of the first hole the band left out, or
   kNotComputed (leftward) / -kNotComputed when every hole came to its turn. */
static int32_t apply_holes(UnionWork *w, double distance, double *pOrigin, double *pBandEnd) {
  *pBandEnd = w->direction == kDirectionLeftward ? kNotComputed : -kNotComputed;
  int32_t total = 0;
  for (int32_t s = 0; s < w->nSlots; s++)
    for (int32_t h = 0; h < w->aSlots[s].nHoles; h++) total += w->aSlots[s].aHoles[h].aPts != nullptr;
  if (total == 0) return 0;
  w->aSorted = (HoleRecord *)ne_malloc((size_t)total * sizeof(HoleRecord));
  if (!w->aSorted) return 99;
  for (int32_t s = 0; s < w->nSlots; s++)
    for (int32_t h = 0; h < w->aSlots[s].nHoles; h++)
      if (w->aSlots[s].aHoles[h].aPts) w->aSorted[w->nSorted++] = w->aSlots[s].aRecords[h];
  if (sort_records(w->aSorted, w->nSorted,
                   w->direction == kDirectionLeftward ? compare_hole_xmin : compare_hole_xmax))
    return 99;
  /* The handled lists grow as holes are applied (a list sized for every hole in advance made
     each union take slots times holes of memory, most of it never touched). */
  for (int32_t s = 0; s < w->nSlots; s++) slot_set_extreme(w, s);
  double origin = kNotComputed;
  for (int32_t r = 0; r < w->nSorted; r++) {
    HoleRecord *rec = &w->aSorted[r];
    if (w->band) {
      double m = w->direction == kDirectionLeftward ? kNotComputed : -kNotComputed;
      for (int32_t s = 0; s < w->nSlots; s++) {
        double x = w->aSlots[s].extremeX;
        if (w->direction == kDirectionLeftward ? x < m : x > m) m = x;
      }
      if (w->direction == kDirectionLeftward) {
        if (m < rec->xmin - HG_UNION_BAND_SLACK) origin = m;
        if (origin != kNotComputed && origin + distance < rec->xmin) {
          *pBandEnd = rec->xmin;
          break;
        }
        if (m > rec->xmax) continue;
      } else {
        if (rec->xmax + HG_UNION_BAND_SLACK < m) origin = m;
        if (origin != kNotComputed && rec->xmax < origin - distance) {
          *pBandEnd = rec->xmax;
          break;
        }
        if (w->direction == kDirectionSkip && rec->xmin > m) continue;
      }
    }
    int32_t hs = rec->slot, hh = rec->index;
    if (!w->aSlots[hs].aHoles[hh].aPts) continue;
    for (int32_t e = 0; e < w->nSlots; e++) {
      const UnionSlot *se = &w->aSlots[e];
      if (!se->processed || !se->aPts) continue;
      /* A split may have moved the hole to another slot. */
      hs = w->aSorted[r].slot;
      hh = w->aSorted[r].index;
      if (!w->aSlots[hs].aHoles[hh].aPts) break;
      if (handled_list_contains(se, w->aSlots[hs].aHoles[hh].ident)) continue;
      if (apply_hole_to_slot(w, e, hs, hh, &w->aSorted[r]) != 0) return 99;
    }
  }
  *pOrigin = origin;
  return 0;
}

/* ------------------------------------------------------------------------------------------ */
/* Step 4: band clip                                                                          */
/* ------------------------------------------------------------------------------------------ */

static int32_t clip_band(UnionWork *w, double origin, double distance) {
  double y1 = -HG_UNION_CLIP_Y_MARGIN, y2 = current_surface_width + HG_UNION_CLIP_Y_MARGIN;
  double x1, x2;
  if (w->direction == kDirectionLeftward) {
    x1 = origin + distance;
    x2 = max_surface_length + HG_UNION_CLIP_RIGHT_MARGIN;
  } else {
    x1 = HG_UNION_CLIP_LEFT_X;
    x2 = origin - distance;
  }
  double aRect[8] = {x1, y1, x1, y2, x2, y2, x2, y1};
  double rectArea = (x2 - x1) * (y2 - y1);
  int32_t nSlots = w->nSlots;
  for (int32_t s = 0; s < nSlots; s++) {
    UnionSlot *slot = &w->aSlots[s];
    if (!slot->processed || !slot->aPts) continue;
    if ((w->direction == kDirectionLeftward && slot->extremeX >= origin + distance) ||
        (w->direction == kDirectionSkip && slot->extremeX <= origin - distance)) {
      slot_drop_contour(w, s);
      continue;
    }
    if (!bbox_overlap(slot->aPts, slot->n, aRect, 4)) continue;
    SetResult r;
    int32_t relation = POLYGON_RELATION_DISJOINT;
    if (run_set_operation(slot->aPts, slot->area, slot->n, aRect, rectArea, 4,
                          BOOLEAN_DIFFERENCE, &relation, &r) != 0)
      return 99;
    if (r.number < 1) {
      slot_drop_contour(w, s);
      continue;
    }
    double a0 = result_area(&r, 0);
    int32_t m0 = r.aCounts[0];
    slot_take_contour(w, s, set_result_take(&r, 0), m0, a0);
    int32_t rc = 0;
    for (int32_t j = 1; j < r.number && rc == 0; j++) {
      double a = result_area(&r, j);
      int32_t m = r.aCounts[j];
      rc = work_add_piece(w, set_result_take(&r, j), m, a, -1, nullptr);
    }
    set_result_release(&r);
    if (rc != 0) return 99;
  }
  return 0;
}

/* ------------------------------------------------------------------------------------------ */
/* Output                                                                                     */
/* ------------------------------------------------------------------------------------------ */

typedef struct UnionOut {
  double ***paaPolygons;
  double ***paaAngles;
  int32_t ***paaExtremes;
  double **paAreas;
  int32_t **paCounts;
  int32_t *pnOut;
  double ****paaaHolePoints;
  double ****paaaHoleAngles;
  int32_t ****paaaHoleExtremes;
  double ***paaHoleAreas;
  int32_t ***paaHoleCounts;
  int32_t **paHoleNumbers;
  int32_t ****paaaTouched;
  int32_t ***paaTouchedLengths;
} UnionOut;

static void out_clear(const UnionOut *o) {
  if (o->paaPolygons) *o->paaPolygons = nullptr;
  if (o->paaAngles) *o->paaAngles = nullptr;
  if (o->paaExtremes) *o->paaExtremes = nullptr;
  if (o->paAreas) *o->paAreas = nullptr;
  if (o->paCounts) *o->paCounts = nullptr;
  if (o->pnOut) *o->pnOut = 0;
  if (o->paaaHolePoints) *o->paaaHolePoints = nullptr;
  if (o->paaaHoleAngles) *o->paaaHoleAngles = nullptr;
  if (o->paaaHoleExtremes) *o->paaaHoleExtremes = nullptr;
  if (o->paaHoleAreas) *o->paaHoleAreas = nullptr;
  if (o->paaHoleCounts) *o->paaHoleCounts = nullptr;
  if (o->paHoleNumbers) *o->paHoleNumbers = nullptr;
  if (o->paaaTouched) *o->paaaTouched = nullptr;
  if (o->paaTouchedLengths) *o->paaTouchedLengths = nullptr;
}

/* The result arrays while they are built. Point arrays are only borrowed from the sources
   until the build has succeeded; everything else is owned here. */
typedef struct OutBuild {
  int32_t n;
  double **aaPolys;
  double **aaAngles;
  int32_t **aaExtremes;
  double *aAreas;
  int32_t *aCounts;
  double ***aaaHolePts;
  double ***aaaHoleAngles;
  int32_t ***aaaHoleExtremes;
  double **aaHoleAreas;
  int32_t **aaHoleCounts;
  int32_t *aHoleNumbers;
  int32_t ***aaaTouched;
  int32_t **aaTouchedLengths;
} OutBuild;

/* Frees everything the build owns; with bPoints also the point arrays (after a hand-over,
   when they are copies, or never). */
static void out_build_free(OutBuild *b, bool bPoints) {
  for (int32_t i = 0; i < b->n; i++) {
    int32_t nh = b->aHoleNumbers ? b->aHoleNumbers[i] : 0;
    for (int32_t h = 0; h < nh; h++) {
      if (bPoints && b->aaaHolePts && b->aaaHolePts[i]) ne_free(b->aaaHolePts[i][h]);
      if (b->aaaHoleAngles && b->aaaHoleAngles[i]) ne_free(b->aaaHoleAngles[i][h]);
      if (b->aaaHoleExtremes && b->aaaHoleExtremes[i]) ne_free(b->aaaHoleExtremes[i][h]);
      if (b->aaaTouched && b->aaaTouched[i]) ne_free(b->aaaTouched[i][h]);
    }
    if (bPoints && b->aaPolys) ne_free(b->aaPolys[i]);
    if (b->aaAngles) ne_free(b->aaAngles[i]);
    if (b->aaExtremes) ne_free(b->aaExtremes[i]);
    if (b->aaaHolePts) ne_free(b->aaaHolePts[i]);
    if (b->aaaHoleAngles) ne_free(b->aaaHoleAngles[i]);
    if (b->aaaHoleExtremes) ne_free(b->aaaHoleExtremes[i]);
    if (b->aaHoleAreas) ne_free(b->aaHoleAreas[i]);
    if (b->aaHoleCounts) ne_free(b->aaHoleCounts[i]);
    if (b->aaaTouched) ne_free(b->aaaTouched[i]);
    if (b->aaTouchedLengths) ne_free(b->aaTouchedLengths[i]);
  }
  ne_free(b->aaPolys);
  ne_free(b->aaAngles);
  ne_free(b->aaExtremes);
  ne_free(b->aAreas);
  ne_free(b->aCounts);
  ne_free(b->aaaHolePts);
  ne_free(b->aaaHoleAngles);
  ne_free(b->aaaHoleExtremes);
  ne_free(b->aaHoleAreas);
  ne_free(b->aaHoleCounts);
  ne_free(b->aHoleNumbers);
  ne_free(b->aaaTouched);
  ne_free(b->aaTouchedLengths);
  memset(b, 0, sizeof *b);
}

#define OUT_ARRAY(field, want, type)                                            \
  do {                                                                          \
    if (want) {                                                                 \
      b->field = (type *)ne_calloc((size_t)b->n, sizeof(type));                 \
      if (!b->field) return 99;                                                 \
    }                                                                           \
  } while (0)

static int32_t out_build_arrays(OutBuild *b, const UnionOut *o) {
  OUT_ARRAY(aaPolys, true, double *);
  OUT_ARRAY(aCounts, true, int32_t);
  OUT_ARRAY(aHoleNumbers, true, int32_t);
  OUT_ARRAY(aaaHolePts, true, double **);
  OUT_ARRAY(aaHoleCounts, true, int32_t *);
  OUT_ARRAY(aaAngles, o->paaAngles != nullptr, double *);
  OUT_ARRAY(aaExtremes, o->paaExtremes != nullptr, int32_t *);
  OUT_ARRAY(aAreas, o->paAreas != nullptr, double);
  OUT_ARRAY(aaaHoleAngles, o->paaaHoleAngles != nullptr, double **);
  OUT_ARRAY(aaaHoleExtremes, o->paaaHoleExtremes != nullptr, int32_t **);
  OUT_ARRAY(aaHoleAreas, o->paaHoleAreas != nullptr, double *);
  OUT_ARRAY(aaaTouched, o->paaaTouched != nullptr, int32_t **);
  OUT_ARRAY(aaTouchedLengths, o->paaaTouched != nullptr, int32_t *);
  return 0;
}

/* The per-polygon parts of result polygon i: its outline (borrowed), and nh holes whose
   points (borrowed), counts, areas and touched lists come through the accessors' arrays;
   aaGivenAngles / aaGivenHoleAngles: angles to copy instead of computing them (or null). */
static int32_t out_build_polygon(OutBuild *b, int32_t i, double *aPts, int32_t n, double area,
                                 const double *aGivenAngles, int32_t nh, double *const *aaHolePts,
                                 const int32_t *aHoleCounts, const double *aHoleAreas,
                                 const double *const *aaGivenHoleAngles,
                                 const int32_t *const *aaTouched, const int32_t *aTouchedLengths) {
  b->aaPolys[i] = aPts;
  b->aCounts[i] = n;
  if (b->aAreas) b->aAreas[i] = area;
  if (b->aaAngles) {
    if (aGivenAngles) {
      b->aaAngles[i] = copy_doubles(aGivenAngles, n);
      if (!b->aaAngles[i]) return 99;
    } else if (compute_inner_angles(aPts, n, &b->aaAngles[i], nullptr) == 99) {
      return 99;
    }
  }
  if (b->aaExtremes) {
    b->aaExtremes[i] = (int32_t *)ne_calloc(4, sizeof(int32_t));
    if (!b->aaExtremes[i]) return 99;
  }
  if (nh <= 0) return 0;
  b->aHoleNumbers[i] = nh;
  b->aaaHolePts[i] = (double **)ne_calloc((size_t)nh, sizeof(double *));
  b->aaHoleCounts[i] = (int32_t *)ne_calloc((size_t)nh, sizeof(int32_t));
  if (!b->aaaHolePts[i] || !b->aaHoleCounts[i]) return 99;
  if (b->aaHoleAreas && !(b->aaHoleAreas[i] = (double *)ne_calloc((size_t)nh, sizeof(double))))
    return 99;
  if (b->aaaHoleAngles &&
      !(b->aaaHoleAngles[i] = (double **)ne_calloc((size_t)nh, sizeof(double *))))
    return 99;
  if (b->aaaHoleExtremes &&
      !(b->aaaHoleExtremes[i] = (int32_t **)ne_calloc((size_t)nh, sizeof(int32_t *))))
    return 99;
  if (b->aaaTouched &&
      (!(b->aaaTouched[i] = (int32_t **)ne_calloc((size_t)nh, sizeof(int32_t *))) ||
       !(b->aaTouchedLengths[i] = (int32_t *)ne_calloc((size_t)nh, sizeof(int32_t)))))
    return 99;
  for (int32_t h = 0; h < nh; h++) {
    b->aaaHolePts[i][h] = aaHolePts[h];
    b->aaHoleCounts[i][h] = aHoleCounts[h];
    if (b->aaHoleAreas) b->aaHoleAreas[i][h] = aHoleAreas[h];
    if (b->aaaHoleAngles) {
      if (aaGivenHoleAngles && aaGivenHoleAngles[h]) {
        b->aaaHoleAngles[i][h] = copy_doubles(aaGivenHoleAngles[h], aHoleCounts[h]);
        if (!b->aaaHoleAngles[i][h]) return 99;
      } else if (compute_inner_angles(aaHolePts[h], aHoleCounts[h], &b->aaaHoleAngles[i][h],
                                      nullptr) == 99) {
        return 99;
      }
    }
    if (b->aaaHoleExtremes) {
      b->aaaHoleExtremes[i][h] = (int32_t *)ne_calloc(4, sizeof(int32_t));
      if (!b->aaaHoleExtremes[i][h]) return 99;
    }
    if (b->aaaTouched && aaTouched && aTouchedLengths[h] > 0) {
      b->aaaTouched[i][h] = copy_ints(aaTouched[h], aTouchedLengths[h]);
      if (!b->aaaTouched[i][h]) return 99;
      b->aaTouchedLengths[i][h] = aTouchedLengths[h];
    }
  }
  return 0;
}

static void out_hand_over(OutBuild *b, const UnionOut *o) {
  *o->pnOut = b->n;
  *o->paaPolygons = b->aaPolys;
  *o->paCounts = b->aCounts;
  if (o->paaaHolePoints) *o->paaaHolePoints = b->aaaHolePts;
  else {
    for (int32_t i = 0; i < b->n; i++) {
      for (int32_t h = 0; h < b->aHoleNumbers[i]; h++) ne_free(b->aaaHolePts[i][h]);
      ne_free(b->aaaHolePts[i]);
    }
    ne_free(b->aaaHolePts);
  }
  if (o->paaHoleCounts) *o->paaHoleCounts = b->aaHoleCounts;
  else {
    for (int32_t i = 0; i < b->n; i++) ne_free(b->aaHoleCounts[i]);
    ne_free(b->aaHoleCounts);
  }
  if (o->paHoleNumbers) *o->paHoleNumbers = b->aHoleNumbers;
  else ne_free(b->aHoleNumbers);
  if (o->paaAngles) *o->paaAngles = b->aaAngles;
  if (o->paaExtremes) *o->paaExtremes = b->aaExtremes;
  if (o->paAreas) *o->paAreas = b->aAreas;
  if (o->paaaHoleAngles) *o->paaaHoleAngles = b->aaaHoleAngles;
  if (o->paaaHoleExtremes) *o->paaaHoleExtremes = b->aaaHoleExtremes;
  if (o->paaHoleAreas) *o->paaHoleAreas = b->aaHoleAreas;
  if (o->paaaTouched) {
    *o->paaaTouched = b->aaaTouched;
    if (o->paaTouchedLengths) *o->paaTouchedLengths = b->aaTouchedLengths;
    else {
      for (int32_t i = 0; i < b->n; i++) ne_free(b->aaTouchedLengths[i]);
      ne_free(b->aaTouchedLengths);
    }
  }
  memset(b, 0, sizeof *b);
}

static int32_t output_working_set(UnionWork *w, const UnionOut *o) {
  OutBuild b;
  memset(&b, 0, sizeof b);
  for (int32_t s = 0; s < w->nSlots; s++) b.n += w->aSlots[s].processed && w->aSlots[s].aPts;
  if (b.n == 0) return 0;
  int32_t rc = out_build_arrays(&b, o);
  int32_t maxHoles = 0;
  for (int32_t s = 0; s < w->nSlots; s++)
    if (w->aSlots[s].nCollected > maxHoles) maxHoles = w->aSlots[s].nCollected;
  double **aaHolePts = nullptr;
  int32_t *aHoleCounts = nullptr, *aTouchedLengths = nullptr;
  double *aHoleAreas = nullptr;
  const int32_t **aaTouched = nullptr;
  if (rc == 0 && maxHoles > 0) {
    aaHolePts = (double **)ne_malloc((size_t)maxHoles * sizeof(double *));
    aHoleCounts = (int32_t *)ne_malloc((size_t)maxHoles * sizeof(int32_t));
    aTouchedLengths = (int32_t *)ne_malloc((size_t)maxHoles * sizeof(int32_t));
    aHoleAreas = (double *)ne_malloc((size_t)maxHoles * sizeof(double));
    aaTouched = (const int32_t **)ne_malloc((size_t)maxHoles * sizeof(int32_t *));
    if (!aaHolePts || !aHoleCounts || !aTouchedLengths || !aHoleAreas || !aaTouched) rc = 99;
  }
  int32_t i = 0;
  for (int32_t s = 0; s < w->nSlots && rc == 0; s++) {
    const UnionSlot *slot = &w->aSlots[s];
    if (!slot->processed || !slot->aPts) continue;
    for (int32_t h = 0; h < slot->nCollected; h++) {
      aaHolePts[h] = slot->aCollected[h].aPts;
      aHoleCounts[h] = slot->aCollected[h].n;
      aHoleAreas[h] = slot->aCollected[h].area;
      aaTouched[h] = slot->aCollected[h].aTouched;
      aTouchedLengths[h] = slot->aCollected[h].nTouched;
    }
    rc = out_build_polygon(&b, i++, slot->aPts, slot->n, slot->area, nullptr, slot->nCollected,
                           aaHolePts, aHoleCounts, aHoleAreas, nullptr, aaTouched,
                           aTouchedLengths);
  }
  ne_free(aaHolePts);
  ne_free(aHoleCounts);
  ne_free(aTouchedLengths);
  ne_free(aHoleAreas);
  ne_free((void *)aaTouched);
  if (rc != 0) {
    out_build_free(&b, false);
    return 99;
  }
  /* Hand the point arrays over: the slots no longer own them. */
  for (int32_t s = 0; s < w->nSlots; s++) {
    UnionSlot *slot = &w->aSlots[s];
    if (!slot->processed || !slot->aPts) continue;
    slot->aPts = nullptr;
    for (int32_t h = 0; h < slot->nCollected; h++) slot->aCollected[h].aPts = nullptr;
  }
  out_hand_over(&b, o);
  return 0;
}

/* n <= 1: a copy of the one polygon with copies of its holes. */
static int32_t copy_single_polygon(const UnionOut *o, const double *aPts, int32_t n,
                                   const double *aAngles, double area, int32_t nh,
                                   const double *const *aaHolePts, const int32_t *aHoleCounts,
                                   const double *aHoleAreas, const double *const *aaHoleAngles) {
  OutBuild b;
  memset(&b, 0, sizeof b);
  b.n = 1;
  double *pCopy = copy_doubles(aPts, 2 * n);
  double **aaCopies = nh > 0 ? (double **)ne_calloc((size_t)nh, sizeof(double *)) : nullptr;
  double *aAreas = nh > 0 ? (double *)ne_calloc((size_t)nh, sizeof(double)) : nullptr;
  int32_t rc = (!pCopy || (nh > 0 && (!aaCopies || !aAreas))) ? 99 : 0;
  for (int32_t h = 0; h < nh && rc == 0; h++) {
    aaCopies[h] = copy_doubles(aaHolePts[h], 2 * aHoleCounts[h]);
    if (!aaCopies[h]) rc = 99;
    else aAreas[h] = aHoleAreas ? aHoleAreas[h] : area_of(aaCopies[h], aHoleCounts[h]);
  }
  if (rc == 0) rc = out_build_arrays(&b, o);
  if (rc == 0)
    rc = out_build_polygon(&b, 0, pCopy, n, area, aAngles, nh, aaCopies, aHoleCounts, aAreas,
                           aaHoleAngles, nullptr, nullptr);
  if (rc != 0) {
    b.n = b.aaPolys ? 1 : 0;
    out_build_free(&b, false);
    ne_free(pCopy);
    for (int32_t h = 0; h < nh && aaCopies; h++) ne_free(aaCopies[h]);
  } else {
    out_hand_over(&b, o);
  }
  ne_free(aaCopies);
  ne_free(aAreas);
  return rc;
}

/* ------------------------------------------------------------------------------------------ */
/* The union                                                                                  */
/* ------------------------------------------------------------------------------------------ */

/* vullc, and where its band closed (apply_holes' *pBandEnd; no band, no holes or n <= 1: the
   value of every hole having come to its turn). */
static int32_t vullc_banded(
    const double *const *aaPolygons, const double *const *aaAngles, const double *aAreas,
    const int32_t *aCounts, int32_t n, const double *const *const *aaaHolePoints,
    const double *const *const *aaaHoleAngles, const double *const *aaHoleAreas,
    const int32_t *const *const *aaaHoleExtremes, const int32_t *const *aaHoleCounts,
    const int32_t *aHoleNumbers, double ***paaPolygons, double ***paaAngles,
    int32_t ***paaExtremes, double **paAreas, int32_t **paCounts, int32_t *pnOut,
    double ****paaaHolePoints, double ****paaaHoleAngles, int32_t ****paaaHoleExtremes,
    double ***paaHoleAreas, int32_t ***paaHoleCounts, int32_t **paHoleNumbers,
    int32_t ****paaaTouched, int32_t ***paaTouchedLengths, const int32_t *pStartCount,
    int32_t direction, double distance, double *pBandEnd) {
  *pBandEnd = direction == kDirectionLeftward ? kNotComputed : -kNotComputed;
  UnionOut o = {paaPolygons, paaAngles,     paaExtremes,   paAreas,         paCounts,
                pnOut,       paaaHolePoints, paaaHoleAngles, paaaHoleExtremes, paaHoleAreas,
                paaHoleCounts, paHoleNumbers, paaaTouched,  paaTouchedLengths};
  out_clear(&o);
  if (!paaPolygons || !paCounts || !pnOut) return 9;

  if (n <= 1) {
    if (n < 1 || !aaPolygons || !aaPolygons[0]) return 0;
    double area = aAreas && aAreas[0] > 0.0 ? aAreas[0] : area_of(aaPolygons[0], aCounts[0]);
    int32_t nh = aHoleNumbers ? aHoleNumbers[0] : 0;
    int32_t rc = copy_single_polygon(
        &o, aaPolygons[0], aCounts[0], aaAngles ? aaAngles[0] : nullptr, area, nh,
        nh > 0 ? aaaHolePoints[0] : nullptr, nh > 0 ? aaHoleCounts[0] : nullptr,
        nh > 0 && aaHoleAreas ? aaHoleAreas[0] : nullptr,
        nh > 0 && aaaHoleAngles ? aaaHoleAngles[0] : nullptr);
    if (rc != 0) out_clear(&o);
    return rc;
  }

  UnionWork w;
  memset(&w, 0, sizeof w);
  w.direction = direction;
  w.band = distance != -1.0;
  int32_t k = pStartCount ? *pStartCount : 0;
  if (k < 0) k = 0;
  if (k > n - 1) k = n - 1;
  double origin = kNotComputed;
  int32_t rc = build_working_set(&w, aaPolygons, aAreas, aCounts, n, aaaHolePoints, aaHoleAreas,
                                 aaaHoleExtremes, aaHoleCounts, aHoleNumbers);
  if (rc == 0) rc = unite_outer_contours(&w, n, k);
  for (int32_t s = 0; s < n && rc == 0; s++)
    if (w.aSlots[s].processed && w.aSlots[s].nHoles > 1) rc = unite_holes_of_slot(&w, s);
  if (rc == 0) rc = apply_holes(&w, distance, &origin, pBandEnd);
  if (rc == 0 && w.band && fabs(origin) < kNotComputed) rc = clip_band(&w, origin, distance);
  if (rc == 0) rc = output_working_set(&w, &o);
  work_free(&w);
  if (rc != 0) out_clear(&o);
  return rc;
}

int32_t vullc(const double *const *aaPolygons, const double *const *aaAngles, int32_t unused3,
              const double *aAreas, const int32_t *aCounts, int32_t n,
              const double *const *const *aaaHolePoints,
              const double *const *const *aaaHoleAngles, const void *unused9,
              const double *const *aaHoleAreas, const int32_t *const *const *aaaHoleExtremes,
              const int32_t *const *aaHoleCounts, const int32_t *aHoleNumbers,
              double ***paaPolygons, double ***paaAngles, int32_t ***paaExtremes,
              double **paAreas, int32_t **paCounts, int32_t *pnOut, double ****paaaHolePoints,
              double ****paaaHoleAngles, int32_t ****paaaHoleExtremes, double ***paaHoleAreas,
              int32_t ***paaHoleCounts, int32_t **paHoleNumbers, int32_t ****paaaTouched,
              int32_t ***paaTouchedLengths, const int32_t *pStartCount, int32_t unused29,
              int32_t direction, double distance) {
  NEST_COUNT_CALL();
  (void)unused3;
  (void)unused9;
  (void)unused29;
  double bandEnd = 0.0;
  return vullc_banded(aaPolygons, aaAngles, aAreas, aCounts, n, aaaHolePoints, aaaHoleAngles,
                      aaHoleAreas, aaaHoleExtremes, aaHoleCounts, aHoleNumbers, paaPolygons,
                      paaAngles, paaExtremes, paAreas, paCounts, pnOut, paaaHolePoints,
                      paaaHoleAngles, paaaHoleExtremes, paaHoleAreas, paaHoleCounts,
                      paHoleNumbers, paaaTouched, paaTouchedLengths, pStartCount, direction,
                      distance, &bandEnd);
}

int32_t vullc_input_alloc(VullcInput *pIn, int32_t n, int32_t bHoleAngles) {
  *pIn = VullcInput{};
  size_t m = (size_t)(n > 0 ? n : 0);
  pIn->polys = (const double **)ne_calloc(m, sizeof *pIn->polys);
  pIn->areas = (double *)ne_calloc(m, sizeof *pIn->areas);
  pIn->counts = (int32_t *)ne_calloc(m, sizeof *pIn->counts);
  pIn->holes = (const double *const **)ne_calloc(m, sizeof *pIn->holes);
  pIn->hole_areas = (const double **)ne_calloc(m, sizeof *pIn->hole_areas);
  pIn->hole_counts = (const int32_t **)ne_calloc(m, sizeof *pIn->hole_counts);
  pIn->hole_n = (int32_t *)ne_calloc(m, sizeof *pIn->hole_n);
  if (bHoleAngles)
    pIn->hole_angles = (const double *const **)ne_calloc(m, sizeof *pIn->hole_angles);
  if (!pIn->polys || !pIn->areas || !pIn->counts || !pIn->holes || !pIn->hole_areas ||
      !pIn->hole_counts || !pIn->hole_n || (bHoleAngles && !pIn->hole_angles)) {
    vullc_input_free(pIn);
    return 99;
  }
  pIn->n = n;
  return 0;
}

void vullc_input_free(VullcInput *pIn) {
  ne_free(pIn->polys);
  ne_free(pIn->areas);
  ne_free(pIn->counts);
  ne_free(pIn->holes);
  ne_free(pIn->hole_angles);
  ne_free(pIn->hole_areas);
  ne_free(pIn->hole_counts);
  ne_free(pIn->hole_n);
  *pIn = VullcInput{};
}

void vullc_output_free(VullcOutput *pOut) {
  for (int32_t i = 0; i < pOut->n; i++) {
    if (pOut->polys) ne_free(pOut->polys[i]);
    int32_t nh = pOut->hole_n ? pOut->hole_n[i] : 0;
    for (int32_t h = 0; h < nh && pOut->holes && pOut->holes[i]; h++) ne_free(pOut->holes[i][h]);
    if (pOut->holes) ne_free(pOut->holes[i]);
    if (pOut->hole_areas) ne_free(pOut->hole_areas[i]);
    if (pOut->hole_counts) ne_free(pOut->hole_counts[i]);
  }
  ne_free(pOut->polys);
  ne_free(pOut->areas);
  ne_free(pOut->counts);
  ne_free(pOut->holes);
  ne_free(pOut->hole_areas);
  ne_free(pOut->hole_counts);
  ne_free(pOut->hole_n);
  *pOut = VullcOutput{};
}

int32_t vullc_union(const VullcInput *pIn, int32_t start, int32_t direction, double distance,
                    VullcOutput *pOut) {
  NEST_COUNT_CALL();
  *pOut = VullcOutput{};
  return vullc_banded(pIn->polys, nullptr, pIn->areas, pIn->counts, pIn->n, pIn->holes,
                      pIn->hole_angles, pIn->hole_areas, nullptr, pIn->hole_counts, pIn->hole_n,
                      &pOut->polys, nullptr, nullptr, &pOut->areas, &pOut->counts, &pOut->n,
                      &pOut->holes, nullptr, nullptr, &pOut->hole_areas, &pOut->hole_counts,
                      &pOut->hole_n, nullptr, nullptr, &start, direction, distance,
                      &pOut->band_end);
}
