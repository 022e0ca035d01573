/*
 * xbound_cache.cpp: partner activity and the x-bounds cache (see xbound_cache.h).
 */
#include "nestengine/placement/xbound_cache.h"

#include <math.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/stencil_analysis.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/hodographs/box_reference.h"
#include "nestengine/placement/fixing_phase.h"
#include "nestengine/placement/marker_length.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"

/* Two angles this close are one. */
#define ANGLE_TOL 1e-6
/* A large entry has more than this share of the largest stencil area. */
#define LARGE_AREA_SHARE 0.25
/* A stencil counts as similar to the queried one when the queried one's area over its area
   exceeds this. */
#define SIMILAR_AREA_RATIO 0.9

/* ---- Partner activity ---- */

/* What the activity saved of one entry. */
typedef struct ActivitySave {
  double allowance[2];
  int32_t allowance_saved[2];
  int32_t *flags;      /* per relation of the entry's stencil the saved flag, -1 nothing saved */
  int32_t flag_count;
} ActivitySave;

static ActivitySave *aSaves = nullptr;
static int32_t nSaves = 0;
static int32_t nSaveRequest = -1;

static void free_saves(void) {
  for (int32_t e = 0; aSaves && e <= nSaves; e++) ne_free(aSaves[e].flags);
  ne_free(aSaves);
  aSaves = nullptr;
  nSaves = 0;
}

/* The save area of the placement, made for this request; 99 when memory is short. */
static int32_t ensure_saves(const PlacementRec *p) {
  if (nSaveRequest == nest_request_number && aSaves && nSaves >= p->count) return 0;
  free_saves();
  aSaves = (ActivitySave *)ne_calloc((size_t)p->count + 1, sizeof(ActivitySave));
  if (!aSaves) return 99;
  nSaves = p->count;
  for (int32_t e = 1; e <= p->count; e++) {
    int32_t n = p->part_count && p->part_flags && p->part_flags[e] ? p->part_count[e] : 0;
    int32_t k = p->stencil[e];
    if (k >= 1 && k <= stencil_count && stencil_table[k].relation_count > n)
      n = stencil_table[k].relation_count;
    if (n > 0) {
      aSaves[e].flags = (int32_t *)ne_malloc((size_t)n * sizeof(int32_t));
      if (!aSaves[e].flags) {
        free_saves();
        return 99;
      }
      for (int32_t i = 0; i < n; i++) aSaves[e].flags[i] = -1;
    }
    aSaves[e].flag_count = n;
  }
  nSaveRequest = nest_request_number;
  return 0;
}

/* Switches relation k of entry e off, saving its flag first when asked. */
static void switch_off(PlacementRec *p, int32_t e, int32_t k, int32_t bSave) {
  if (e < 1 || e > p->count || !p->part_flags || !p->part_flags[e] || k < 0) return;
  int32_t n = stencil_table[p->stencil[e]].relation_count;
  if (k >= n) return;
  ActivitySave *s = &aSaves[e];
  if (bSave && k < s->flag_count && s->flags[k] == -1) s->flags[k] = p->part_flags[e][k];
  if (p->part_flags[e][k] == 1) {
    p->part_count[e] -= 1;
    p->part_flags[e][k] = 0;
  }
}

static void set_allowance(PlacementRec *p, int32_t e, int32_t axis, double value, int32_t bSave) {
  ActivitySave *s = &aSaves[e];
  if (bSave && !s->allowance_saved[axis]) {
    s->allowance[axis] = p->allowance[2 * e + axis];
    s->allowance_saved[axis] = 1;
  }
  p->allowance[2 * e + axis] = value;
}

static void restore_all(PlacementRec *p) {
  /* The allowances of fixed entries stay; every saved flag comes back, so that no partner of
     a restored entry stays switched off. */
  for (int32_t e = 1; e <= p->count && e <= nSaves; e++) {
    ActivitySave *s = &aSaves[e];
    for (int32_t axis = 0; axis < 2 && !(p->fixed && p->fixed[e] != 0); axis++) {
      if (!s->allowance_saved[axis]) continue;
      p->allowance[2 * e + axis] = s->allowance[axis];
      s->allowance_saved[axis] = 0;
    }
    if (!p->part_flags || !p->part_flags[e]) continue;
    int32_t n = stencil_table[p->stencil[e]].relation_count;
    for (int32_t k = 0; k < s->flag_count && k < n; k++) {
      if (s->flags[k] == -1) continue;
      if (s->flags[k] == 1 && p->part_flags[e][k] == 0) p->part_count[e] += 1;
      p->part_flags[e][k] = s->flags[k];
      s->flags[k] = -1;
    }
  }
}

int32_t plaz_pattern_activity(PlacementRec *p, int32_t e, int32_t k, int32_t mode) {
  NEST_COUNT_CALL();
  if (!p || !p->stencil || p->count < 1) return 0;
  if (mode != ACTIVITY_OFF && mode != ACTIVITY_OFF_AND_SAVE && mode != ACTIVITY_RESTORE)
    return 0;
  if (ensure_saves(p) != 0) return 99;
  if (mode == ACTIVITY_RESTORE) {
    if (surface_pattern != 0) restore_all(p);
    return 0;
  }
  if (e < 1 || e > p->count) return 0;
  int32_t s = p->stencil[e];
  if (s < 1 || s > stencil_count) return 0;
  const StencilRec *pS = &stencil_table[s];
  int32_t bSave = mode == ACTIVITY_OFF_AND_SAVE;
  int32_t first = k < 0 ? 0 : k, last = k < 0 ? pS->relation_count - 1 : k;
  for (int32_t i = first; i <= last && i < pS->relation_count; i++) {
    const StencilRelation *r = &pS->relations[i];
    switch_off(p, e, i, bSave);
    int32_t t = r->partner;
    if (t >= 1 && t <= stencil_count && t <= p->stencil_count && p->stencil_entry_counts &&
        p->stencil_entry_counts[t] > 0)
      switch_off(p, p->stencil_entries[t][0], r->reverse_index, bSave);
    if (!p->allowance) continue;
    if (r->direction == 0.0 && surface_pattern == 2)
      set_allowance(p, e, 0, -g_rapport_x, bSave);
    else if (fabs(r->direction - NEST_HALF_PI) < ANGLE_TOL && surface_pattern != 0)
      set_allowance(p, e, 1, -g_rapport_y, bSave);
  }
  return 0;
}

/* ---- The x-bounds cache ---- */

static XboundRec *aRecords = nullptr;  /* 1 .. nRecords */
static int32_t nRecords = 0;
static int32_t nCacheRequest = -1;
static int32_t nCacheRun = -2147483647;
static int32_t nCachePhase = 0;
static double frontEnd = 0.0, frontStripWidth = 0.0;

/* The entries by the head of their stencil's equal group, so that a query reads only the
   records of the groups that fit its stencil instead of every record: the entries of head h
   are aGroupEntries[aGroupStart[h] .. aGroupStart[h + 1]), in rising order. Made for one
   run of one request and one entry count (the entries' stencils stay for a request). */
static int32_t *aGroupStart = nullptr;  /* 1 .. nGroupStencils + 1 */
static int32_t *aGroupEntries = nullptr;
static int32_t nGroupStencils = 0;
static int32_t nGroupRequest = -1;
static int32_t nGroupRun = -2147483647;
static int32_t nGroupCount = -1;

/* Per group head, what the slots of its entries know, by (angle, flip): the largest lower and
   the smallest upper bound. A query reads these instead of every entry of the group. A
   narrowing keeps them up to date; a slot taken over by another pose or overwritten makes the
   group's bounds stale, and its next query gathers them from the entries again. They live with
   the group index. */
typedef struct GroupBound {
  double angle;
  int32_t flip;
  double lower, upper;
} GroupBound;
typedef struct GroupBounds {
  GroupBound *a;
  int32_t n, cap;
  int32_t stale;
} GroupBounds;
static GroupBounds *aGroupBounds = nullptr;  /* 1 .. nGroupStencils */

static void free_group_bounds(void) {
  for (int32_t h = 0; aGroupBounds && h <= nGroupStencils; h++) ne_free(aGroupBounds[h].a);
  ne_free(aGroupBounds);
  aGroupBounds = nullptr;
}

/* Takes a slot's bounds into its group's; 99 when memory is short (the group is then stale). */
static int32_t group_bound_add(GroupBounds *g, double angle, int32_t flip, double lower,
                               double upper) {
  for (int32_t i = 0; i < g->n; i++) {
    GroupBound *b = &g->a[i];
    if (b->angle != angle || b->flip != flip) continue;
    if (lower > b->lower) b->lower = lower;
    if (upper < b->upper) b->upper = upper;
    return 0;
  }
  if (g->n == g->cap) {
    int32_t cap = g->cap < 4 ? 4 : 2 * g->cap;
    GroupBound *a = (GroupBound *)ne_realloc(g->a, (size_t)cap * sizeof *a);
    if (!a) {
      g->stale = 1;
      return 99;
    }
    g->a = a;
    g->cap = cap;
  }
  g->a[g->n++] = GroupBound{angle, flip, lower, upper};
  return 0;
}

/* The bounds of group head t from its entries' records; 99 when memory is short. */
static int32_t gather_group_bounds(int32_t t) {
  GroupBounds *g = &aGroupBounds[t];
  g->n = 0;
  g->stale = 0;
  for (int32_t m = aGroupStart[t]; m < aGroupStart[t + 1]; m++) {
    const XboundRec *r = &aRecords[aGroupEntries[m]];
    for (int32_t k = 0; k < r->slot_count; k++)
      if (group_bound_add(g, r->angle[k], r->flip[k], r->lower[k], r->upper[k]) != 0) return 99;
  }
  return 0;
}

/* After slot i of entry e's record changed: bNarrowed, its bounds only narrowed. */
static void group_bounds_changed(const PlacementRec *p, int32_t e, int32_t i, int32_t bNarrowed) {
  if (!aGroupBounds || e > nGroupCount || nGroupRequest != nest_request_number ||
      nGroupRun != nCacheRun)
    return;
  int32_t sj = p->stencil[e];
  if (sj < 1 || sj > nGroupStencils) return;
  GroupBounds *g = &aGroupBounds[stencil_group_head(sj)];
  if (g->stale) return;
  const XboundRec *r = &aRecords[e];
  if (!bNarrowed)
    g->stale = 1;
  else
    group_bound_add(g, r->angle[i], r->flip[i], r->lower[i], r->upper[i]);
}

static void free_group_index(void) {
  free_group_bounds();
  ne_free(aGroupStart);
  ne_free(aGroupEntries);
  aGroupStart = aGroupEntries = nullptr;
  nGroupStencils = 0;
  nGroupRequest = -1;
  nGroupRun = -2147483647;
  nGroupCount = -1;
}

/* The index for p's entries 1 .. n; 0, or 99 when memory is short (no index then). */
static int32_t ensure_group_index(const PlacementRec *p, int32_t n) {
  if (nGroupRequest == nest_request_number && nGroupRun == nCacheRun && nGroupCount == n &&
      nGroupStencils == stencil_count && aGroupStart)
    return 0;
  free_group_index();
  aGroupStart = (int32_t *)ne_calloc((size_t)stencil_count + 2, sizeof(int32_t));
  aGroupEntries = (int32_t *)ne_malloc((size_t)(n > 0 ? n : 1) * sizeof(int32_t));
  aGroupBounds = (GroupBounds *)ne_calloc((size_t)stencil_count + 1, sizeof(GroupBounds));
  if (!aGroupStart || !aGroupEntries || !aGroupBounds) {
    free_group_index();
    return 99;
  }
  for (int32_t j = 1; j <= n; j++) {
    int32_t sj = p->stencil[j];
    if (sj >= 1 && sj <= stencil_count) aGroupStart[stencil_group_head(sj) + 1]++;
  }
  for (int32_t h = 1; h <= stencil_count; h++) aGroupStart[h + 1] += aGroupStart[h];
  aGroupStart[0] = 0;
  int32_t *aFill = (int32_t *)ne_malloc(((size_t)stencil_count + 1) * sizeof(int32_t));
  if (!aFill) {
    free_group_index();
    return 99;
  }
  memcpy(aFill, aGroupStart, ((size_t)stencil_count + 1) * sizeof(int32_t));
  for (int32_t j = 1; j <= n; j++) {
    int32_t sj = p->stencil[j];
    if (sj >= 1 && sj <= stencil_count) aGroupEntries[aFill[stencil_group_head(sj)]++] = j;
  }
  ne_free(aFill);
  for (int32_t h = 0; h <= stencil_count; h++) aGroupBounds[h].stale = 1;
  nGroupStencils = stencil_count;
  nGroupRequest = nest_request_number;
  nGroupRun = nCacheRun;
  nGroupCount = n;
  return 0;
}

void free_xbound_cache(void) {
  ne_free(aRecords);
  aRecords = nullptr;
  nRecords = 0;
  nCacheRequest = -1;
  nCacheRun = -2147483647;
  free_saves();
  nSaveRequest = -1;
  free_group_index();
}

static void clear_record(XboundRec *r) {
  for (int32_t i = 0; i < XBOUND_SLOTS; i++) {
    r->lower[i] = -NEST_INFINITY;
    r->upper[i] = NEST_INFINITY;
    r->angle[i] = 0.0;
    r->flip[i] = 0;
  }
  r->slot_count = 0;
  r->lower_all = -NEST_INFINITY;
  r->upper_all = NEST_INFINITY;
}

/* Records up to entry n; 99 when memory is short. */
static int32_t grow_records(int32_t n) {
  if (n <= nRecords) return 0;
  XboundRec *a = (XboundRec *)ne_realloc(aRecords, ((size_t)n + 1) * sizeof(XboundRec));
  if (!a) return 99;
  aRecords = a;
  for (int32_t e = nRecords + 1; e <= n; e++) clear_record(&aRecords[e]);
  if (nRecords == 0) clear_record(&aRecords[0]);
  nRecords = n;
  return 0;
}

const XboundRec *xbound_cache_record(int32_t e) {
  if (nCacheRequest != nest_request_number || e < 1 || e > nRecords) return nullptr;
  return &aRecords[e];
}

/* The first call of a run: what fixing phase 2 keeps of fixed entries stays, the rest goes. */
static void start_run(const PlacementRec *p) {
  nCachePhase = fix_phase_query();
  if (nCachePhase == FIX_PHASE_FRONT_STRIPS) fixed_region_query(&frontEnd, &frontStripWidth);
  for (int32_t e = 1; e <= nRecords; e++) {
    XboundRec *r = &aRecords[e];
    int32_t bFixed = e <= p->count && p->fixed && p->fixed[e] == 1;
    if (nCachePhase == FIX_PHASE_FRONT_STRIPS && bFixed) {
      for (int32_t i = 0; i < r->slot_count; i++) {
        r->upper[i] = NEST_INFINITY;
        if (fabs(r->angle[i] - p->angle[e]) >= ANGLE_TOL || r->flip[i] != p->flip[e])
          r->lower[i] = -NEST_INFINITY;
      }
      r->upper_all = NEST_INFINITY;
    } else {
      clear_record(r);
    }
  }
}

/* The slot of (angle, flip) in r, made when missing: a fifth one replaces a slot drawn at
   random (*pReplaced 1). */
static int32_t slot_for(XboundRec *r, double angle, int32_t flip, int32_t *pReplaced) {
  *pReplaced = 0;
  for (int32_t i = 0; i < r->slot_count; i++)
    if (r->flip[i] == flip && fabs(r->angle[i] - angle) < ANGLE_TOL) return i;
  *pReplaced = r->slot_count >= XBOUND_SLOTS;
  int32_t i = r->slot_count < XBOUND_SLOTS ? r->slot_count++ : rand_uniform_int(0, XBOUND_SLOTS - 1);
  r->lower[i] = -NEST_INFINITY;
  r->upper[i] = NEST_INFINITY;
  r->angle[i] = angle;
  r->flip[i] = flip;
  return i;
}

static double middle_height(void) { return (g_surface_box.min_y + g_surface_box.max_y) * 0.5; }

/* The smallest (bMax 0) or largest x of entry e's box with its reference point at x. */
static double box_edge_at(const PlacementRec *p, int32_t e, int32_t flip, double angle, double x,
                          int32_t bMax) {
  double xmin = 0.0, xmax = 0.0;
  entry_extremes_at(p, e, x, middle_height(), flip, angle, &xmin, &xmax, nullptr, nullptr);
  return bMax ? xmax : xmin;
}

/* 1 when turning by a carries angle alpha to beta, all modulo a full turn. */
static int32_t turn_matches(double beta, double alpha, double a) {
  double d = fmod(fmod(beta - alpha - a, NEST_TWO_PI) + NEST_TWO_PI, NEST_TWO_PI);
  return d < ANGLE_TOL || NEST_TWO_PI - d < ANGLE_TOL;
}

static void query(const PlacementRec *p, int32_t e, int32_t flip, double angle, double *pLower,
                  double *pUpper) {
  double lo = -NEST_INFINITY, hi = NEST_INFINITY;
  int32_t s = p->stencil[e];
  const StencilRec *pS = &stencil_table[s];
  /* What the stencils that fit this one's shape learned, turned onto this angle. */
  int32_t nEntries = nRecords < p->count ? nRecords : p->count;
  int32_t bIndexed = pS->pair_fit_count > 0 && ensure_group_index(p, nEntries) == 0;
  for (int32_t i = 0; i < pS->pair_fit_count; i++) {
    int32_t t = pS->pair_fits[i].partner;
    double a = pS->pair_fits[i].angle;
    if (t < 1 || t > stencil_count || stencil_group_head(t) != t) continue;
    if (bIndexed && (!aGroupBounds[t].stale || gather_group_bounds(t) == 0)) {
      const GroupBounds *g = &aGroupBounds[t];
      for (int32_t k = 0; k < g->n; k++) {
        const GroupBound *b = &g->a[k];
        if (b->flip != flip || !turn_matches(b->angle, angle, a)) continue;
        if (b->lower > lo) lo = b->lower;
        if (b->upper < hi) hi = b->upper;
      }
      continue;
    }
    int32_t first = 1, last = nEntries;
    if (bIndexed) {
      first = aGroupStart[t];
      last = aGroupStart[t + 1] - 1;
    }
    for (int32_t m = first; m <= last; m++) {
      int32_t j = bIndexed ? aGroupEntries[m] : m;
      int32_t sj = p->stencil[j];
      if (!bIndexed && (sj < 1 || sj > stencil_count || stencil_group_head(sj) != t)) continue;
      const XboundRec *r = &aRecords[j];
      for (int32_t k = 0; k < r->slot_count; k++) {
        if (r->flip[k] != flip || !turn_matches(r->angle[k], angle, a)) continue;
        if (r->lower[k] > lo) lo = r->lower[k];
        if (r->upper[k] < hi) hi = r->upper[k];
      }
    }
  }
  if (e <= nRecords) {
    if (aRecords[e].lower_all > lo) lo = aRecords[e].lower_all;
    if (aRecords[e].upper_all < hi) hi = aRecords[e].upper_all;
  }
  /* Stencils of about this size or smaller, in the current run's placement: their edges,
     widened by half the largest extent. */
  if (hodo_option_mask & 1) {
    const PlacementRec *c = &g_cur_plaz;
    for (int32_t s2 = 1; s2 <= stencil_count && c->stencil_entry_counts; s2++) {
      if (s2 > c->stencil_count || !(stencil_table[s2].area > 0.0) ||
          !(pS->area / stencil_table[s2].area > SIMILAR_AREA_RATIO))
        continue;
      for (int32_t m = 0; m < c->stencil_entry_counts[s2]; m++) {
        int32_t j = c->stencil_entries[s2][m];
        if (j < 1 || j > nRecords) continue;
        const XboundRec *r = &aRecords[j];
        for (int32_t k = 0; k < r->slot_count; k++) {
          if (r->lower[k] > lo) lo = r->lower[k] - 0.5 * g_max_stencil_extent;
          if (r->upper[k] < hi) hi = r->upper[k] + 0.5 * g_max_stencil_extent;
        }
      }
    }
  }
  /* In the front-strip phase a free entry that keeps its remembered pose starts no further
     left than its box width before the end of the fixed strips. */
  if (nCachePhase == FIX_PHASE_FRONT_STRIPS && !(p->fixed && p->fixed[e] == 1) &&
      g_hgas.value.i != 4 && g_hglr.value.i == 1) {
    int32_t valid = 0, rFlip = -1, rClass = -1;
    double rAngle = NEST_INFINITY;
    remembered_entry_query(e, &valid, &rFlip, &rAngle, &rClass);
    int32_t nClass = p->fold_side_class ? p->fold_side_class[e] : 0;
    int32_t copy = p->copy ? p->copy[e] : 0;
    int32_t bLarge = p->area[e] > LARGE_AREA_SHARE * g_max_stencil_area;
    int32_t bFreeTurn = !pS->simrot_groups || pS->simrot_groups[copy] == 0;
    if (valid && fabs(rAngle - angle) < ANGLE_TOL && rFlip == flip && rClass == nClass &&
        (bLarge || bFreeTurn)) {
      double w = 0.0;
      bestimme_extremwerte_einer_flip_dreh_schabl(s, flip, angle, EXTREMES_REQUEST, nullptr,
                                                  nullptr, nullptr, nullptr, nullptr, &w,
                                                  nullptr);
      double edge = frontEnd - (w > frontStripWidth ? w : frontStripWidth);
      if (lo <= edge) lo = edge;
    }
  }
  double aPos[2] = {0.0, 0.0};
  double mid = middle_height();
  if (pLower) {
    ref_point_for_box(p, e, flip, angle, lo, NEST_INFINITY, mid, NEST_INFINITY, aPos);
    *pLower = aPos[0];
  }
  if (pUpper) {
    ref_point_for_box(p, e, flip, angle, NEST_INFINITY, hi, mid, NEST_INFINITY, aPos);
    *pUpper = aPos[0];
  }
}

static void no_narrowing(double *pLower, double *pUpper, int32_t mode) {
  if (mode != XBOUND_QUERY) return;
  if (pLower) *pLower = -NEST_INFINITY;
  if (pUpper) *pUpper = NEST_INFINITY;
}

int32_t placement_entry_xbound_cache(int32_t run, PlacementRec *p, int32_t e, int32_t flip,
                                     double angle, double *pLower, double *pUpper,
                                     int32_t mode) {
  NEST_COUNT_CALL();
  if (!p || !p->stencil || e < 1 || e > p->count || p->stencil[e] < 1 ||
      p->stencil[e] > stencil_count) {
    no_narrowing(pLower, pUpper, mode);
    return 9;
  }
  if (nCacheRequest != nest_request_number) {
    ne_free(aRecords);
    aRecords = nullptr;
    nRecords = 0;
    nCacheRun = -2147483647;
    nCacheRequest = nest_request_number;
  }
  if (grow_records(e > p->count ? e : p->count) != 0) {
    no_narrowing(pLower, pUpper, mode);
    return 99;
  }
  if (run != nCacheRun) {
    nCacheRun = run;
    start_run(p);
  }
  XboundRec *r = &aRecords[e];
  if (mode == XBOUND_RECORD_NARROW || mode == XBOUND_RECORD_SET) {
    int32_t bReplaced = 0;
    int32_t i = slot_for(r, angle, flip, &bReplaced);
    /* a slot taken over from another pose drops that pose's bounds from its group's */
    int32_t bNarrowed = mode == XBOUND_RECORD_NARROW && !bReplaced;
    if (pLower) {
      double x = box_edge_at(p, e, flip, angle, *pLower, 0);
      if (mode == XBOUND_RECORD_SET || x > r->lower[i]) r->lower[i] = x;
    }
    if (pUpper) {
      double x = box_edge_at(p, e, flip, angle, *pUpper, 1);
      if (mode == XBOUND_RECORD_SET || x < r->upper[i]) r->upper[i] = x;
    }
    group_bounds_changed(p, e, i, bNarrowed);
  } else if (mode == XBOUND_NARROW_ALL) {
    if (pLower) {
      double x = box_edge_at(p, e, flip, angle, *pLower, 0);
      if (x > r->lower_all) r->lower_all = x;
    }
    if (pUpper) {
      double x = box_edge_at(p, e, flip, angle, *pUpper, 1);
      if (x < r->upper_all) r->upper_all = x;
    }
  } else if (mode == XBOUND_QUERY) {
    query(p, e, flip, angle, pLower, pUpper);
  }
  return 0;
}

int32_t install_xbound_cache(void) {
  entry_xbound_cache = placement_entry_xbound_cache;
  return 0;
}

int32_t raise_group_xbounds(PlacementRec *p, int32_t g, int32_t mode) {
  NEST_COUNT_CALL();
  if (!p || !p->group || (mode != 0 && mode != 1)) return 0;
  double x0 = mode == 0 ? g_cur_length : g_cur_length - g_max_stencil_extent;
  for (int32_t e = 1; e <= p->count; e++) {
    if (p->group[e] != g) continue;
    double angle = 0.0;
    int32_t flip = 0;
    for (int32_t i = 0; i < g_cur_order.count; i++) {
      if (g_cur_order.entry[i] != e) continue;
      angle = g_cur_order.angle[i];
      flip = g_cur_order.flip[i];
      break;
    }
    double aPos[2] = {0.0, 0.0};
    if (ref_point_for_box(p, e, flip, angle, x0, NEST_INFINITY, 0.0, NEST_INFINITY, aPos) != 0)
      continue;
    placement_entry_xbound_cache(g_run_number, p, e, flip, angle, &aPos[0], nullptr,
                                 XBOUND_NARROW_ALL);
  }
  return 0;
}
