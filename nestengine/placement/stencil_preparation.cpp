/*
 * stencil_preparation.cpp: preparation and result transfer (see stencil_preparation.h).
 */
#include "nestengine/placement/stencil_preparation.h"

#include <math.h>
#include <stdarg.h>

#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/intervals.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/hodographs/pattern_links.h"
#include "nestengine/hodographs/run_placement.h"
#include "nestengine/placement/marker_yield.h"
#include "nestengine/placement/nesting_main.h"
#include "nestengine/placement/nesting_request.h"

#define NO_LENGTH (-1e99)
#define LANE_MARGIN 0.001  /* a stencil this close below the lane border lies in lane 2 */

static int32_t nPreparationCalls = 0;

/* Reports one finding: zTypes names the arguments, 'i' an int32_t, 'd' a double. */
static void preparation_report(int32_t code, int32_t level, const char *zTypes, ...) {
  va_list args;
  va_start(args, zTypes);
  report_error_args("textile_nesting_api", -1, nPreparationCalls, code, level, zTypes, args);
  va_end(args);
}

/* Cuts the stencil's variant groups to the first n, freeing the others. */
static void cut_variant_groups(StencilRec *p, int32_t n) {
  for (int32_t g = n; g < p->variant_group_count; g++) {
    StencilVariantGroup *pGroup = &p->variant_groups[g];
    for (int32_t j = 0; pGroup->member_counts && j < pGroup->member_count; j++)
      ne_free(pGroup->member_counts[j]);
    ne_free(pGroup->member_counts);
    pGroup->member_counts = nullptr;
    ne_free(pGroup->members);
    pGroup->members = nullptr;
    pGroup->member_count = 0;
  }
  p->variant_group_count = n;
}

static int32_t valid_stencil(int32_t k) { return k >= 1 && k <= stencil_count; }

/* 1 when member a of stencil s's group and member b of partner p's group are left/right
   partners of each other with the sides of s and p. */
static int32_t members_pair(int32_t s, int32_t p, int32_t a, int32_t b) {
  if (!valid_stencil(a) || !valid_stencil(b)) return 0;
  const StencilRec *pa = &stencil_table[a], *pb = &stencil_table[b];
  return pa->lr_role == stencil_table[s].lr_role && pb->lr_role == stencil_table[p].lr_role &&
         pa->lr_partner == b && pb->lr_partner == a;
}

/* The variant groups of left/right base stencils against their partners'. */
static int32_t check_lr_variants(void) {
  int32_t r = PREPARATION_CLEAN;
  for (int32_t s = 1; s <= stencil_count; s++) {
    StencilRec *ps = &stencil_table[s];
    if (ps->lr_role == 0 || ps->variant_group_count == 0 || ps->variant_role != 1) continue;
    int32_t p = ps->lr_partner;
    if (!valid_stencil(p)) continue;
    StencilRec *pp = &stencil_table[p];
    if (ps->variant_group_count != pp->variant_group_count) {
      preparation_report(22, 5, "ii", s - 1, p - 1);
      int32_t n = ps->variant_group_count < pp->variant_group_count ? ps->variant_group_count
                                                                    : pp->variant_group_count;
      cut_variant_groups(ps, n);
      cut_variant_groups(pp, n);
      if (r < PREPARATION_REPAIRED) r = PREPARATION_REPAIRED;
    }
    for (int32_t g = 0; g < ps->variant_group_count; g++) {
      StencilVariantGroup *gs = &ps->variant_groups[g], *gp = &pp->variant_groups[g];
      if (gs->member_count != gp->member_count) {
        preparation_report(23, 5, "iii", s - 1, p - 1, g + 1);
        int32_t n = gs->member_count < gp->member_count ? gs->member_count : gp->member_count;
        gs->member_count = gp->member_count = n;
        if (r < PREPARATION_REPAIRED) r = PREPARATION_REPAIRED;
      }
      for (int32_t m = 0; m < gs->member_count; m++) {
        if (members_pair(s, p, gs->members[m], gp->members[m])) continue;
        preparation_report(24, 9, "ii", s - 1, p - 1);
        r = PREPARATION_FAILED;
        break;
      }
    }
  }
  return r;
}

/* The folds that a folded marker cannot honour are dropped. */
static int32_t check_folds(void) {
  int32_t r = PREPARATION_CLEAN;
  for (int32_t s = 1; s <= stencil_count; s++) {
    StencilRec *p = &stencil_table[s];
    if (!p->fold) continue;
    if (p->lr_role != 0 && p->lr_always_symmetrical == 1) {
      preparation_report(26, 5, "i", s - 1);
      if (r < PREPARATION_DROPPED) r = PREPARATION_DROPPED;
    } else if (p->fold->where == 1 && (p->fold->when == 1 || p->fold->when == 2)) {
      if (intervals_classify(p) != ROTATION_NONE) {
        preparation_report(27, 5, "i", s - 1);
      } else if (p->fold->y > p->ext_ymax[0] || p->fold->y < p->ext_ymin[0]) {
        preparation_report(28, 5, "iddd", s - 1, p->fold->y, p->ext_ymin[0], p->ext_ymax[0]);
      } else {
        continue;
      }
      if (r < PREPARATION_REPAIRED) r = PREPARATION_REPAIRED;
    } else {
      continue;
    }
    ne_free(p->fold);
    p->fold = nullptr;
  }
  return r;
}

/* On a folded or double layer each left/right pair is laid as one piece and its mirror image
   in the other layer: the left stencil heads the pair as its double-layer partner. A pair that
   need not always be symmetrical is paired by chance and may be laid as two pieces. */
static void pair_left_right_layers(void) {
  for (int32_t s = 1; s <= stencil_count; s++) {
    StencilRec *pL = &stencil_table[s];
    if (pL->lr_role != 1 || !valid_stencil(pL->lr_partner)) continue;
    StencilRec *pR = &stencil_table[pL->lr_partner];
    if (pR->lr_role != 2 || pR->lr_partner != s) continue;
    pL->dl_partner = pL->lr_partner;
    pR->dl_partner = s;
    pL->dl_role = PLAZ_ROLE_UPPER;
    pR->dl_role = PLAZ_ROLE_LOWER;
    pL->dl_pair_mode = pR->dl_pair_mode = pL->lr_always_symmetrical ? 1 : 0;
  }
}

int32_t prepare_stencils(void) {
  nPreparationCalls++;
  int32_t r = PREPARATION_CLEAN;
  if (layer_type == 1 || layer_type == 2) pair_left_right_layers();
  if (layer_type >= 1 && layer_type <= 3) {
    int32_t v = check_lr_variants();
    if (v > r) r = v;
    /* Left/right pairs are laid as mirror images; an overlap partner cannot follow that. */
    for (int32_t s = 1; s <= stencil_count; s++) {
      if (stencil_table[s].lr_role == 0 || stencil_table[s].overlap_count <= 0) continue;
      preparation_report(25, 9, "i", s - 1);
      r = PREPARATION_FAILED;
      break;
    }
  }
  if (surface_pattern != 0) {
    int32_t v = prepare_pattern_links();
    if (v > r) r = v;
  }
  if (layer_type != 1) return r;
  int32_t v = check_folds();
  return v > r ? v : r;
}

/* The area of an outline, computed into it when not yet known. */
static double outline_area(StencilOutlineRec *o) {
  if (!o->pts || o->count < 3) return 0.0;
  if (!(o->area > 0.0) || o->area > 1e98) polygon_signed_area(o->pts, o->count, &o->area);
  return o->area;
}

/* The net area that stencil s contributes: its base contour's or its outline's, less its
   holes. */
static double stencil_net_contribution(StencilRec *p) {
  double holes = 0.0;
  StencilOutlineRec **aHoles = p->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_HOLES];
  for (int32_t h = 0; aHoles && h < p->outline_counts[STENCIL_KIND_REQUEST][STENCIL_SLOT_HOLES];
       h++)
    if (aHoles[h]) holes += fabs(outline_area(aHoles[h]));
  if (p->base_contour) return outline_area(p->base_contour) - holes;
  StencilOutlineRec **aOuter = p->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER];
  if (!aOuter || p->outline_counts[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER] < 1 || !aOuter[0])
    return -holes;
  return outline_area(aOuter[0]) - holes;
}

/* The outline that measures stencil s's length. */
static const StencilOutlineRec *length_outline(const StencilRec *p) {
  if (p->base_contour && p->base_contour->pts && p->base_contour->count > 0)
    return p->base_contour;
  StencilOutlineRec **aOuter = p->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER];
  if (!aOuter || p->outline_counts[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER] < 1) return nullptr;
  return aOuter[0];
}

/* The request's own width: the lane border, whatever the run does to the surface width. */
static double request_width(void) { return nest_request.surface_width; }

int32_t compute_marker_result(const double *aX, const double *aY, const double *aRotation,
                              const int32_t *aFlip, const int32_t *aPlaced, double *pLength1,
                              double *pLength2, double *pYield) {
  double A = 0.0, L1 = NO_LENGTH, L2 = NO_LENGTH;
  double W = request_width();
  double buffer[64];
  for (int32_t s = 1; s <= stencil_count; s++) {
    StencilRec *p = &stencil_table[s];
    if (p->variant_role == 1) A += stencil_net_contribution(p);
    if (!aPlaced[s - 1]) continue;
    const StencilOutlineRec *o = length_outline(p);
    if (!o || !o->pts || o->count < 1) continue;
    double *aCopy = buffer;
    if (o->count > 32) {
      aCopy = (double *)ne_malloc((size_t)o->count * 2 * sizeof(double));
      if (!aCopy) continue;  /* the stencil cannot be measured; lengths stay as they are */
    }
    for (int32_t i = 0; i < 2 * o->count; i++) aCopy[i] = o->pts[i];
    place_polygon(aCopy, nullptr, o->count, p->ref_x, p->ref_y, 0, 0.0, aX[s - 1] + p->ref_x,
                  aY[s - 1] + p->ref_y, aFlip[s - 1], aRotation[s - 1] * M_PI / 180.0);
    int32_t ext[4];
    polygon_extreme_vertices(aCopy, o->count, ext);
    double xmax = aCopy[2 * ext[EXTREME_MAX_X]], ymin = aCopy[2 * ext[EXTREME_MIN_Y] + 1];
    if (ymin < W - LANE_MARGIN) L1 = fmax(L1, xmax);
    else L2 = fmax(L2, xmax);
    if (aCopy != buffer) ne_free(aCopy);
  }
  double left = g_surface_box.min_x;
  double length1 = L1 > -1e98 ? L1 - left : 0.0;
  double length2 = L2 > -1e98 ? L2 - left : 0.0;
  if (g_reference_length > 0.0) A = g_reference_length;
  double y = 0.0;
  if (L1 > -1e98 || L2 > -1e98)
    marker_yield(length1, length2, A, layer_type == 2 ? 2.0 * W : W, &y);
  if (pLength1) *pLength1 = length1;
  if (pLength2) *pLength2 = length2;
  if (pYield) *pYield = y;
  return 0;
}

int32_t transfer_results(int32_t *pPlaced, double *pX, double *pY, double *pRotation,
                         int32_t *pFlip, double *pLength1, double *pLength2, double *pYield) {
  int32_t n = nest_request.polygon_count;
  for (int32_t i = 0; i < n; i++) pPlaced[i] = 0;
  const PlazRec *r = &plaz_records[1];
  for (int32_t e = 1; e <= r->count; e++) {
    int32_t k = r->stencil[e];
    if (k < 1 || k > n || k > stencil_count) continue;
    const StencilRec *p = &stencil_table[k];
    pPlaced[k - 1] = 1;
    if (pX) pX[k - 1] = r->pos[2 * e] - p->ref_x;
    if (pY) pY[k - 1] = r->pos[2 * e + 1] - p->ref_y;
    if (pRotation) pRotation[k - 1] = r->angle[e] * (1.0 / M_PI) * 180.0;
    if (pFlip) pFlip[k - 1] = r->flip[e];
  }
  int32_t bMeasure = g_reference_length > 0.0;
  for (int32_t s = 1; s <= stencil_count && !bMeasure; s++)
    if (stencil_table[s].base_contour) bMeasure = 1;
  if (!bMeasure) {
    if (pLength1) *pLength1 = loop_marker_length[0];
    if (pLength2) *pLength2 = layer_type == 2 ? loop_marker_length[1] : 0.0;
    if (pYield) *pYield = loop_yield;
    return 0;
  }
  /* Measured again from the written poses, held apart so that missing outputs do not
     matter. */
  int32_t m = stencil_count > n ? stencil_count : n;
  double *aPose = (double *)ne_calloc((size_t)(m > 0 ? m : 1) * 3, sizeof(double));
  int32_t *aFlag = (int32_t *)ne_calloc((size_t)(m > 0 ? m : 1) * 2, sizeof(int32_t));
  if (!aPose || !aFlag) {
    ne_free(aPose);
    ne_free(aFlag);
    return 99;
  }
  double *aX = aPose, *aY = aPose + m, *aRot = aPose + 2 * m;
  int32_t *aFl = aFlag, *aPl = aFlag + m;
  for (int32_t e = 1; e <= r->count; e++) {
    int32_t k = r->stencil[e];
    if (k < 1 || k > n || k > stencil_count) continue;
    aPl[k - 1] = 1;
    aX[k - 1] = r->pos[2 * e] - stencil_table[k].ref_x;
    aY[k - 1] = r->pos[2 * e + 1] - stencil_table[k].ref_y;
    aRot[k - 1] = r->angle[e] * (1.0 / M_PI) * 180.0;
    aFl[k - 1] = r->flip[e];
  }
  compute_marker_result(aX, aY, aRot, aFl, aPl, pLength1, pLength2, pYield);
  ne_free(aPose);
  ne_free(aFlag);
  return 0;
}

int32_t hodo_file_access_stub(int32_t mode, const void *pKey, void *pData) {
  (void)mode;
  (void)pKey;
  (void)pData;
  return 99;
}
