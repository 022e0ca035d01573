/*
 * stencil_table.cpp: the stencil table's life cycle, the outline records' reset, copy and
 * release, and the small helpers on stencils (see stencil_table.h).
 */
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/engine_strings.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/dyn_para_tune.h"
#include "nestengine/foundation/simultaneous_rotation.h"
#include "nestengine/foundation/splice_intervals.h"
#include "nestengine/foundation/fabric_layout.h"

/* Frees an owned block and clears the pointer, so that a second release finds nothing. */
#define FREE_AND_CLEAR(p) (ne_free(p), (p) = nullptr)

StencilRec *stencil_table = nullptr;
int32_t stencil_count = 0;
int32_t stencil_capacity_count = 0;
int32_t *stencil_order = nullptr;
SurfaceRec surface_records[SURFACE_RECORD_COUNT + 1];
double placement_reference_values[21];
double run_geometry[RUN_GEOMETRY_VALUE_COUNT];
double placement_run_values[2];
double run_result_values[2] = {-1.0, -1.0};
int32_t pair_class_count = 0;
int32_t g_group_head_count = 0;

int32_t reset_engine_globals(int32_t mode) {
  for (int32_t i = 0; i < 21; i++) placement_reference_values[i] = -NEST_NO_LIMIT;
  if (mode == 0) {
    for (int32_t r = 1; r <= SURFACE_RECORD_COUNT; r++) {
      SurfaceRec *pSurface = &surface_records[r];
      memset(pSurface, 0, sizeof *pSurface);
      pSurface->nr = r;
      pSurface->range[0] = -NEST_INFINITY;
      pSurface->range[1] = -NEST_INFINITY;
      pSurface->range[2] = NEST_INFINITY;
      pSurface->range[3] = NEST_INFINITY;
    }
    plaz_reset_counts();
  }
  /* The previous request freed its table; a leftover pointer here would be a leak, not a
     table to reuse. */
  stencil_count = 0;
  stencil_capacity_count = 0;
  stencil_table = nullptr;
  for (int32_t i = 0; i < RUN_GEOMETRY_VALUE_COUNT; i++) run_geometry[i] = 0.0;
  placement_run_values[0] = placement_run_values[1] = 0.0;
  run_result_values[0] = run_result_values[1] = -1.0;
  pair_class_count = 0;
  reset_request_constraint_data();
  return 0;
}

int32_t grow_stencil_table(int32_t n) {
  if (n < 1) return 0;
  int32_t nNew = stencil_capacity_count + n;
  if (nNew == n) {
    /* First growth of the request: zeroed blocks of exactly n + 1 entries. The order array of
       the previous request is replaced here. */
    StencilRec *aTable = (StencilRec *)ne_calloc((size_t)n + 1, sizeof(StencilRec));
    int32_t *aOrder = (int32_t *)ne_calloc((size_t)n + 1, sizeof(int32_t));
    if (!aTable || !aOrder) {
      ne_free(aTable);
      ne_free(aOrder);
      return 0;
    }
    ne_free(stencil_order);
    stencil_table = aTable;
    stencil_order = aOrder;
  } else {
    StencilRec *aTable =
        (StencilRec *)ne_realloc(stencil_table, ((size_t)nNew + 1) * sizeof(StencilRec));
    if (!aTable) return 0;
    stencil_table = aTable;
    int32_t *aOrder = (int32_t *)ne_realloc(stencil_order, ((size_t)nNew + 1) * sizeof(int32_t));
    if (!aOrder) return 0;  /* the table grew; the capacity stays, so both stay consistent */
    stencil_order = aOrder;
  }
  stencil_capacity_count = nNew;
  return 0;
}

/* A fresh extremes array: elements 0 to 3 start a minimum (1e99) or a maximum (-1e99). */
static double *new_extremes(double start) {
  double *a = (double *)ne_calloc(STENCIL_EXTREMES_SLOTS, sizeof(double));
  if (a)
    for (int32_t i = 0; i < 4; i++) a[i] = start;
  return a;
}

int32_t init_stencil_defaults(int32_t first, int32_t last) {
  if (first < 1) first = 1;
  if (last > stencil_capacity_count) last = stencil_capacity_count;
  for (int32_t k = first; k <= last; k++) {
    StencilRec *p = &stencil_table[k];
    memset(p, 0, sizeof *p);
    p->nr = k;
    p->ext_xmin = new_extremes(NEST_INFINITY);
    p->ext_ymin = new_extremes(NEST_INFINITY);
    p->ext_xmax = new_extremes(-NEST_INFINITY);
    p->ext_ymax = new_extremes(-NEST_INFINITY);
    p->area = -1.0;
    p->fill_ratio = -1.0;
    p->copies = -1;
    p->ref_x = NEST_INFINITY;
    p->ref_y = NEST_INFINITY;
    p->pair_class = -1;
    p->sa_marker = -1;
    p->lr_always_symmetrical = 1;
    p->variant_role = 1;
    p->splice_state = -1;
    p->config_code = string_duplicate("XXX");
    p->group_flag = 1;
  }
  return 0;
}

int32_t init_outline(StencilOutlineRec *pOutline) {
  if (!pOutline) return 0;
  memset(pOutline, 0, sizeof *pOutline);
  pOutline->area = NEST_INFINITY;
  pOutline->perimeter = NEST_INFINITY;
  pOutline->circle_x = pOutline->circle_y = pOutline->circle_r2 = NEST_INFINITY;
  pOutline->inner_x = pOutline->inner_y = NEST_INFINITY;
  return 0;
}

/* Frees every owned array whatever the count: an outline without vertices may still own its
   `extra` block (copy_outline copies it), which would otherwise leak. */
int32_t free_outline(StencilOutlineRec *pOutline) {
  if (!pOutline) return 0;
  FREE_AND_CLEAR(pOutline->pts);
  FREE_AND_CLEAR(pOutline->inner_angles);
  FREE_AND_CLEAR(pOutline->bulges);
  FREE_AND_CLEAR(pOutline->extra);
  pOutline->count = 0;
  return 0;
}

/* A copy of n elements of elem_size bytes, or null (for a null source or short memory). */
static void *copy_block(const void *pSrc, int32_t n, size_t elem_size) {
  if (!pSrc || n < 1) return nullptr;
  void *p = ne_malloc((size_t)n * elem_size);
  if (p) memcpy(p, pSrc, (size_t)n * elem_size);
  return p;
}

int32_t copy_outline(const StencilOutlineRec *pSrc, StencilOutlineRec *pDst) {
  if (!pSrc || !pDst || pSrc == pDst) return 0;
  *pDst = *pSrc;  /* the scalars */
  pDst->pts = nullptr;
  pDst->inner_angles = nullptr;
  pDst->bulges = nullptr;
  if (pSrc->count >= 1) {
    pDst->pts = (double *)copy_block(pSrc->pts, pSrc->count, 2 * sizeof(double));
    pDst->inner_angles = (double *)copy_block(pSrc->inner_angles, pSrc->count, sizeof(double));
    pDst->bulges = (double *)copy_block(pSrc->bulges, pSrc->count, sizeof(double));
    if (!pDst->pts) pDst->count = 0;  /* short memory: an empty outline, never a dangling one */
  }
  pDst->extra = (int32_t *)copy_block(pSrc->extra, 4, sizeof(int32_t));
  /* An array the source has and the copy lacks: the copy is not the outline. */
  const bool bVertices = pSrc->count >= 1;
  if ((bVertices && pSrc->pts && !pDst->pts) ||
      (bVertices && pSrc->inner_angles && !pDst->inner_angles) ||
      (bVertices && pSrc->bulges && !pDst->bulges) || (pSrc->extra && !pDst->extra))
    return 99;
  return 0;
}

int32_t stencil_new_outlines(StencilRec *pStencil, int32_t kind, int32_t slot, int32_t n) {
  stencil_free_outlines(pStencil, kind, slot);
  if (n < 1) return 0;
  StencilOutlineRec **a = (StencilOutlineRec **)ne_calloc((size_t)n, sizeof *a);
  if (!a) return 99;
  for (int32_t j = 0; j < n; j++) {
    a[j] = (StencilOutlineRec *)ne_malloc(sizeof(StencilOutlineRec));
    if (!a[j]) {
      for (int32_t i = 0; i < j; i++) ne_free(a[i]);
      ne_free(a);
      return 99;
    }
    init_outline(a[j]);
  }
  pStencil->outlines[kind][slot] = a;
  pStencil->outline_counts[kind][slot] = n;
  return 0;
}

void stencil_free_outlines(StencilRec *pStencil, int32_t kind, int32_t slot) {
  StencilOutlineRec **a = pStencil->outlines[kind][slot];
  for (int32_t j = 0; a && j < pStencil->outline_counts[kind][slot]; j++) {
    free_outline(a[j]);
    ne_free(a[j]);
  }
  ne_free(a);
  pStencil->outlines[kind][slot] = nullptr;
  pStencil->outline_counts[kind][slot] = 0;
}

int32_t release_stencil(int32_t k) {
  if (!stencil_table || k < 1 || k > stencil_capacity_count) return 0;
  StencilRec *p = &stencil_table[k];
  strcpy(p->name, "UNGUELTIG");
  ne_free(p->ext_xmin);
  ne_free(p->ext_ymin);
  ne_free(p->ext_xmax);
  ne_free(p->ext_ymax);
  p->ext_xmin = p->ext_ymin = p->ext_xmax = p->ext_ymax = nullptr;
  for (int32_t kind = 0; kind < STENCIL_KIND_COUNT; kind++)
    for (int32_t slot = 0; slot < STENCIL_SLOT_COUNT; slot++) stencil_free_outlines(p, kind, slot);

  for (int32_t i = 0; i < p->eqd_count; i++) {
    ne_free(p->eqd_pts[i]);
    ne_free(p->eqd_src[i]);
  }
  FREE_AND_CLEAR(p->eqd_pts);
  FREE_AND_CLEAR(p->eqd_src);
  FREE_AND_CLEAR(p->eqd_n);
  FREE_AND_CLEAR(p->eqd_step);
  p->eqd_count = 0;
  for (int32_t i = 0; i < p->relation_count; i++) ne_free(p->relations[i].partner_name);
  FREE_AND_CLEAR(p->relations);
  p->relation_count = 0;
  FREE_AND_CLEAR(p->pattern_constraints);
  p->pattern_count = 0;
  for (int32_t i = 0; i < p->strip_count; i++) {
    if (!p->strips[i]) continue;
    ne_free(p->strips[i]->partners);
    ne_free(p->strips[i]->partner_rec);
    ne_free(p->strips[i]->offsets);
    ne_free(p->strips[i]);
  }
  FREE_AND_CLEAR(p->strips);
  p->strip_count = 0;
  FREE_AND_CLEAR(p->simrot_groups);
  for (int32_t i = 0; i < p->variant_group_count; i++) {
    StencilVariantGroup *pGroup = &p->variant_groups[i];
    for (int32_t j = 0; pGroup->member_counts && j < pGroup->member_count; j++)
      ne_free(pGroup->member_counts[j]);
    ne_free(pGroup->member_counts);
    ne_free(pGroup->members);
  }
  FREE_AND_CLEAR(p->variant_groups);
  p->variant_group_count = 0;
  FREE_AND_CLEAR(p->lr_partner_name);
  FREE_AND_CLEAR(p->proximity_a);
  FREE_AND_CLEAR(p->proximity_b);
  FREE_AND_CLEAR(p->proximity_c);
  p->proximity_count = 0;
  ne_free(p->rot_intervals.lower);
  ne_free(p->rot_intervals.upper);
  ne_free(p->rot_intervals.step);
  p->rot_intervals = IntervalList{nullptr, nullptr, nullptr, 0};
  FREE_AND_CLEAR(p->config_code);

  stencil_release_star_decomposition(k);

  FREE_AND_CLEAR(p->group);
  FREE_AND_CLEAR(p->overlap_partners);
  FREE_AND_CLEAR(p->fold);
  FREE_AND_CLEAR(p->fixed_positions);
  p->overlap_count = 0;
  p->fixed_position_count = 0;
  if (p->base_contour) {
    free_outline(p->base_contour);
    FREE_AND_CLEAR(p->base_contour);
  }
  FREE_AND_CLEAR(p->pair_fits);
  p->pair_fit_count = 0;
  FREE_AND_CLEAR(p->composite_members);
  p->composite_member_count = 0;
  /* An equal group's members may hold their head's lists (the head is the first member):
     the head frees them and clears them where its members hold them. */
  int32_t *pList = p->equal_members;
  int32_t h = pList && p->equal_count > 0 ? pList[0] : k;
  if (pList && h != k && h >= 1 && h <= stencil_capacity_count &&
      stencil_table[h].equal_members == pList) {
    p->equal_members = nullptr;
    p->equal_swappable = nullptr;
  } else {
    for (int32_t i = 0; pList && i < p->equal_count; i++) {
      int32_t m = pList[i];
      if (m == k || m < 1 || m > stencil_capacity_count || stencil_table[m].equal_members != pList)
        continue;
      stencil_table[m].equal_members = nullptr;
      stencil_table[m].equal_swappable = nullptr;
      stencil_table[m].equal_count = 0;
    }
    FREE_AND_CLEAR(p->equal_members);
    FREE_AND_CLEAR(p->equal_swappable);
  }
  p->equal_count = 0;
  return 0;
}

int32_t stencil_release_star_decomposition(int32_t k) {
  if (!stencil_table || k < 1 || k > stencil_capacity_count) return 0;
  struct StarDecomposition *pStar = stencil_table[k].star_decomposition;
  if (!pStar) return 0;
  stencil_table[k].star_decomposition = nullptr;
  /* An equal group shares one record, owned by its lowest-numbered member. The holders are
     found by the pointer itself, not by the equal-member lists, so that no holder keeps a
     freed record whatever those lists say. */
  for (int32_t j = 1; j < k; j++)
    if (stencil_table[j].star_decomposition == pStar) return 0;  /* j owns it */
  free_star_decomposition(pStar);
  ne_free(pStar);
  for (int32_t j = k + 1; j <= stencil_capacity_count; j++)
    if (stencil_table[j].star_decomposition == pStar) stencil_table[j].star_decomposition = nullptr;
  return 0;
}

void (*free_request_params_hook)(void) = nullptr;

int32_t free_all_stencils(void) {
  for (int32_t k = 1; k <= stencil_count; k++) release_stencil(k);
  /* Entries grown but never filled still own their default arrays. */
  for (int32_t k = stencil_count + 1; k <= stencil_capacity_count && stencil_table; k++)
    release_stencil(k);
  FREE_AND_CLEAR(stencil_table);
  for (int32_t i = 0; i < 4; i++) run_geometry[i] = 0.0;
  pair_class_count = 0;
  g_group_head_count = 0;
  free_request_constraint_lists();
  dyn_para_tune_free();
  if (free_request_params_hook) free_request_params_hook();
  free_constraint_buffers();
  free_simultaneous_rotation_groups();
  stencil_count = 0;
  stencil_capacity_count = 0;
  plaz_free_record_one();
  return 0;
}

int32_t free_engine_data(void) { return free_all_stencils(); }

void swap_doubles(double *pA, double *pB) {
  double t = *pA;
  *pA = *pB;
  *pB = t;
}

void swap_words(int32_t *pA, int32_t *pB) {
  int32_t t = *pA;
  *pA = *pB;
  *pB = t;
}

int32_t option_bit_set(int32_t mask, int32_t k) {
  /* The power is formed in floating point and truncated, as the engine's option masks have
     always been read; bits beyond 30 are never set. */
  if (k < 0 || k > 30) return 0;
  int32_t nBit = (int32_t)pow(2.0, (double)k);
  return (mask & nBit) ? 1 : 0;
}

int32_t is_overlap_partner(int32_t s, int32_t t, int32_t *pOut) {
  NEST_COUNT_CALL();
  if (!pOut) return 0;
  *pOut = 0;
  if (layer_type != 1 && layer_type != 2 && layer_type != 3) return 0;
  if (!stencil_table || s < 1 || s > stencil_count) return 0;
  const StencilRec *p = &stencil_table[s];
  for (int32_t i = 0; i < p->overlap_count; i++) {
    if (p->overlap_partners[i] == t) {
      *pOut = 1;
      return 0;
    }
  }
  return 0;
}

int32_t stencil_group_head(int32_t k) {
  const StencilRec *p = &stencil_table[k];
  return p->equal_count > 0 && p->equal_members ? p->equal_members[0] : k;
}
