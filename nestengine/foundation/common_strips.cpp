/*
 * common_strips.cpp: the closure of the common strips (see common_strips.h).
 */
#include "nestengine/foundation/common_strips.h"
#include "nestengine/foundation/engine_alloc.h"

#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/array_growth.h"
#include "nestengine/foundation/stencil_table.h"

/* ---- Records ---- */

static int32_t stencil_valid(int32_t k) { return k >= 1 && k <= stencil_count; }

StencilStrip *strip_partner_record(const StencilStrip *pRecord, int32_t i) {
  int32_t k = pRecord->partners[i];
  if (!stencil_valid(k) || pRecord->partner_rec == nullptr) return nullptr;
  int32_t iRec = pRecord->partner_rec[i];
  const StencilRec *p = &stencil_table[k];
  if (iRec < 0 || iRec >= p->strip_count) return nullptr;
  return p->strips[iRec];
}

/* Frees a record that is in no list (null does nothing). */
static void strip_free_record(StencilStrip *p) {
  if (p == nullptr) return;
  ne_free(p->partners);
  ne_free(p->partner_rec);
  ne_free(p->offsets);
  ne_free(p);
}

/* A record with one partner, a copy of the template otherwise; null when memory is short. */
static StencilStrip *strip_new_record(const StencilStrip *pTemplate, int32_t partner,
                                      int32_t partner_rec) {
  StencilStrip *p = (StencilStrip *)ne_malloc(sizeof *p);
  if (p == nullptr) return nullptr;
  *p = *pTemplate;
  p->partners = (int32_t *)ne_malloc(sizeof *p->partners);
  p->partner_rec = (int32_t *)ne_malloc(sizeof *p->partner_rec);
  p->offsets = (double *)ne_calloc(2, sizeof *p->offsets);
  if (p->partners == nullptr || p->partner_rec == nullptr || p->offsets == nullptr) {
    strip_free_record(p);
    return nullptr;
  }
  p->partners[0] = partner;
  p->partner_rec[0] = partner_rec;
  p->partner_count = 1;
  p->origin = STRIP_FROM_CLOSURE;
  return p;
}

/* Room for one more record in stencil k's list; 99 when memory is short (the list stays). */
static int32_t strip_list_reserve(int32_t k) {
  StencilRec *p = &stencil_table[k];
  StencilStrip **aGrown = (StencilStrip **)grow_or_alloc_array(p->strips, p->strip_count,
                                                               p->strip_count + 1, sizeof *aGrown);
  if (aGrown == nullptr) return 99;
  p->strips = aGrown;
  return 0;
}

/* Offset of the single partner: how the two reference points stand when the strip points
   meet. */
static void strip_set_offset(int32_t own, StencilStrip *pOwn, int32_t partner,
                             const StencilStrip *pPartner) {
  const StencilRec *pO = &stencil_table[own], *pP = &stencil_table[partner];
  pOwn->offsets[0] = (pO->ref_x - pP->ref_x) - pOwn->x + pPartner->x;
  pOwn->offsets[1] = (pO->ref_y - pP->ref_y) - pOwn->y + pPartner->y;
}

int32_t strip_add_pair(int32_t first, const StencilStrip *pFirst, int32_t second,
                       const StencilStrip *pSecond) {
  /* Both lists get their room first, so that a shortage adds neither record. */
  if (strip_list_reserve(first) != 0 || strip_list_reserve(second) != 0) return 99;
  StencilRec *pF = &stencil_table[first], *pS = &stencil_table[second];
  StencilStrip *pOnFirst = strip_new_record(pFirst, second, pS->strip_count);
  StencilStrip *pOnSecond = strip_new_record(pSecond, first, pF->strip_count);
  if (pOnFirst == nullptr || pOnSecond == nullptr) {
    strip_free_record(pOnFirst);
    strip_free_record(pOnSecond);
    return 99;
  }
  strip_set_offset(first, pOnFirst, second, pOnSecond);
  strip_set_offset(second, pOnSecond, first, pOnFirst);
  pF->strips[pF->strip_count++] = pOnFirst;
  pS->strips[pS->strip_count++] = pOnSecond;
  return 0;
}

/* 1 when stencil b already has a record that lists c and is no wider than the limits in the
   shared directions: horizontally when `shared` has STRIP_HORIZONTAL (and then vertically too
   when the record and `shared` both have STRIP_VERTICAL), else vertically. */
static int32_t strip_pair_covered(int32_t b, int32_t c, int32_t shared, double max_width_h,
                                  double max_width_v) {
  const StencilRec *p = &stencil_table[b];
  for (int32_t i = 0; i < p->strip_count; i++) {
    const StencilStrip *pRec = p->strips[i];
    int32_t bListed = 0;
    for (int32_t j = 0; j < pRec->partner_count && !bListed; j++) bListed = pRec->partners[j] == c;
    if (!bListed) continue;
    if (shared & STRIP_HORIZONTAL) {
      if (!(pRec->dirs & STRIP_HORIZONTAL) || pRec->width_h > max_width_h) continue;
      if ((pRec->dirs & STRIP_VERTICAL) && (shared & STRIP_VERTICAL) &&
          pRec->width_v > max_width_v)
        continue;
      return 1;
    }
    if ((pRec->dirs & STRIP_VERTICAL) && pRec->width_v <= max_width_v) return 1;
  }
  return 0;
}

/* A template for a closure record on stencil k: its strip point starts at the KBF inner point
   (the reference point when there is no KBF outline), no direction, no width. */
static StencilStrip strip_template(int32_t k) {
  const StencilRec *p = &stencil_table[k];
  StencilStrip sRec;
  memset(&sRec, 0, sizeof sRec);
  sRec.x = p->ref_x;
  sRec.y = p->ref_y;
  if (p->outline_counts[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER] > 0) {
    const StencilOutlineRec *pOutline = p->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0];
    sRec.x = pOutline->inner_x;
    sRec.y = pOutline->inner_y;
  }
  sRec.origin = STRIP_FROM_CLOSURE;
  return sRec;
}

/* ---- Phase 1: two strips through one stencil ---- */

/* The record on X for the strip implied by r1 and r2 of S: pOwnS is S's record that names X,
   pX X's record that names S. */
static StencilStrip strip_implied(int32_t x, const StencilStrip *pR1, const StencilStrip *pR2,
                                  const StencilStrip *pOwnS, const StencilStrip *pX) {
  StencilStrip sRec = strip_template(x);
  int32_t shared = pR1->dirs & pR2->dirs;
  /* X's strip point where S's two strip points meet halfway, carried over through X's own
     strip with S. The width is the one the covering test compares with, so that the record
     just added covers the pair in the next pass and the closure ends. */
  if (shared & STRIP_HORIZONTAL) {
    sRec.y = (pR1->y + pR2->y) * 0.5 - pOwnS->y + pX->y;
    sRec.width_h = pR1->width_h + pR2->width_h;
    sRec.dirs |= STRIP_HORIZONTAL;
  }
  if (shared & STRIP_VERTICAL) {
    sRec.x = (pR1->x + pR2->x) * 0.5 - pOwnS->x + pX->x;
    sRec.width_v = pR1->width_v + pR2->width_v;
    sRec.dirs |= STRIP_VERTICAL;
  }
  sRec.mirror = pR1->mirror;
  sRec.middle = pR1->middle;
  return sRec;
}

/* One pass over every pair of strips through every stencil; *pAdded 1 when it added records.
   Returns 0, or 99 when memory is short. */
static int32_t strips_pass_shared_stencil(int32_t *pAdded) {
  const int32_t BOTH = STRIP_HORIZONTAL | STRIP_VERTICAL;
  for (int32_t s = 1; s <= stencil_count; s++) {
    /* The list of S may grow while it is walked (S can be B or C of its own strips); the
       records themselves never move. */
    for (int32_t i1 = 0; i1 < stencil_table[s].strip_count; i1++) {
      for (int32_t i2 = i1 + 1; i2 < stencil_table[s].strip_count; i2++) {
        const StencilStrip *pR1 = stencil_table[s].strips[i1];
        const StencilStrip *pR2 = stencil_table[s].strips[i2];
        int32_t shared = pR1->dirs & pR2->dirs & BOTH;
        if (shared == 0) continue;
        double max_h = pR1->width_h + STRIP_WIDTH_SLACK + pR2->width_h;
        double max_v = pR1->width_v + STRIP_WIDTH_SLACK + pR2->width_v;
        for (int32_t ib = 0; ib < pR1->partner_count; ib++) {
          int32_t b = pR1->partners[ib];
          const StencilStrip *pRB = strip_partner_record(pR1, ib);
          if (pRB == nullptr) continue;
          for (int32_t ic = 0; ic < pR2->partner_count; ic++) {
            int32_t c = pR2->partners[ic];
            const StencilStrip *pRC = strip_partner_record(pR2, ic);
            if (pRC == nullptr || b == c) continue;
            if (strip_pair_covered(b, c, shared, max_h, max_v)) continue;
            StencilStrip sOnB = strip_implied(b, pR1, pR2, pR1, pRB);
            StencilStrip sOnC = strip_implied(c, pR1, pR2, pR2, pRC);
            if (strip_add_pair(b, &sOnB, c, &sOnC) != 0) return 99;
            *pAdded = 1;
          }
        }
      }
    }
  }
  return 0;
}

/* ---- Phase 2: the strips of a left-right pair ---- */

/* Mirror of a strip between a left piece's partner and a right piece's: 1 when both strips are
   mirrored (1), 0 when one is 2 and the other 0, else 2. */
static int32_t strip_pair_mirror(int32_t m1, int32_t m2) {
  if (m1 == 1 && m2 == 1) return 1;
  if ((m1 == 2 && m2 == 0) || (m1 == 0 && m2 == 2)) return 0;
  return 2;
}

/* The y centre of stencil k's slot-0 extremes */
static double stencil_centre_y(int32_t k) {
  const StencilRec *p = &stencil_table[k];
  return (p->ext_ymin[0] + p->ext_ymax[0]) * 0.5;
}

/* A horizontal strip between first (on L's side, own record pFirstOwn) and second (on R's side,
   pSecondOwn) implied by L's strip pRL and R's strip pRR. Returns 0, or 99 when memory is
   short; *pAdded 1 when it added records. */
static int32_t strip_add_lr_pair(int32_t first, const StencilStrip *pFirstOwn, int32_t second,
                                 const StencilStrip *pSecondOwn, const StencilStrip *pRL,
                                 const StencilStrip *pRR, double cL, double cR, int32_t *pAdded) {
  if (first == second) return 0;  /* a stencil shares no strip with itself */
  double max_h = pRL->width_h + STRIP_WIDTH_SLACK + pRR->width_h;
  if (strip_pair_covered(first, second, STRIP_HORIZONTAL, max_h, 0.0)) return 0;
  StencilStrip aRec[2] = {strip_template(first), strip_template(second)};
  aRec[0].y = (cL - pRL->y) + pFirstOwn->y;
  aRec[1].y = (cR - pRR->y) + pSecondOwn->y;
  for (StencilStrip &r : aRec) {
    r.dirs = STRIP_HORIZONTAL;
    r.width_h = pRL->width_h + pRR->width_h;
    r.width_v = 0.0;
    r.middle = 0;
    r.mirror = strip_pair_mirror(pRL->mirror, pRR->mirror);
  }
  if (strip_add_pair(first, &aRec[0], second, &aRec[1]) != 0) return 99;
  *pAdded = 1;
  return 0;
}

static int32_t strips_pass_left_right(int32_t *pAdded) {
  for (int32_t l = 1; l <= stencil_count; l++) {
    if (stencil_table[l].lr_role != 1) continue;
    int32_t r = stencil_table[l].lr_partner;
    if (!stencil_valid(r) || r == l) continue;
    double cL = stencil_centre_y(l), cR = stencil_centre_y(r);
    for (int32_t il = 0; il < stencil_table[l].strip_count; il++) {
      const StencilStrip *pRL = stencil_table[l].strips[il];
      if (!(pRL->dirs & STRIP_HORIZONTAL)) continue;
      for (int32_t ip = 0; ip < pRL->partner_count; ip++) {
        int32_t p = pRL->partners[ip];
        const StencilStrip *pRP = strip_partner_record(pRL, ip);
        if (pRP == nullptr) continue;
        for (int32_t ir = 0; ir < stencil_table[r].strip_count; ir++) {
          const StencilStrip *pRR = stencil_table[r].strips[ir];
          if (!(pRR->dirs & STRIP_HORIZONTAL)) continue;
          for (int32_t iq = 0; iq < pRR->partner_count; iq++) {
            int32_t q = pRR->partners[iq];
            const StencilStrip *pRQ = strip_partner_record(pRR, iq);
            if (pRQ == nullptr || p == q) continue;
            /* Partners that are a left-right pair themselves keep to their own pairing. */
            if (stencil_table[p].lr_role != 0 && stencil_table[p].lr_partner == q) continue;
            if (strip_add_lr_pair(p, pRP, q, pRQ, pRL, pRR, cL, cR, pAdded) != 0 ||
                strip_add_lr_pair(l, pRL, q, pRQ, pRL, pRR, cL, cR, pAdded) != 0 ||
                strip_add_lr_pair(p, pRP, r, pRR, pRL, pRR, cL, cR, pAdded) != 0)
              return 99;
          }
        }
      }
    }
  }
  return 0;
}

/* Repeats a pass until it adds nothing; 99 when memory is short. */
static int32_t strips_until_closed(int32_t (*xPass)(int32_t *pAdded)) {
  int32_t bAdded = 1;
  while (bAdded) {
    bAdded = 0;
    if (xPass(&bAdded) != 0) return 99;
  }
  return 0;
}

int32_t close_common_strips(void) {
  if (strips_until_closed(strips_pass_shared_stencil) != 0) return 99;
  return strips_until_closed(strips_pass_left_right);
}
