/*
 * entry_preparation.cpp: the placement entries made ready before a run (see
 * entry_preparation.h).
 */
#include "nestengine/placement/entry_preparation.h"

#include <math.h>
#include <stdio.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"

/* The release of double-layer pairs stops once released fold pieces use up this share of the
   best length. */
#define RELEASE_LENGTH_SHARE 0.7
/* A pair of mode 0 is paired with the probability of the entry's area share, within these. */
#define PAIR_SHARE_MIN 0.1
// Also stands in for the area share when g_max_stencil_area is 0, so such a pair is still left to
// the draw and may come out either way.
#define PAIR_SHARE_MAX 0.9
/* Fold pieces of "when" 2 are laid at the fold within (0.3 r + 0.7) of the best length ... */
#define FOLD_LIMIT_RANDOM 0.3
#define FOLD_LIMIT_BASE 0.7
/* ... unless the room already used outweighs their area share (times this). */
#define FOLD_AREA_WEIGHT 0.95
/* A fixed top this far above the middle lies on the lower layer. */
#define LAYER_SLACK 0.001

// Entries are numbered from 1 to count, which is why a count of 0 is refused and why 0 can stand
// for "no entry" in the lookups below.
static int32_t valid_placement(const PlacementRec *p) { return p && p->stencil && p->count > 0; }

/* The entry of copy k of stencil s, 0 when there is none. */
static int32_t entry_of(const PlacementRec *p, int32_t s, int32_t k) {
  // Partner and member numbers come straight from the stencil table, so they are checked here
  // against both the table and the placement's own stencil range. Callers rely on the 0 and need
  // no range check of their own.
  if (s < 1 || s > stencil_count || s > p->stencil_count || !p->stencil_entry_counts) return 0;
  if (k < 0 || k >= p->stencil_entry_counts[s]) return 0;
  return p->stencil_entries[s][k];
}

// A stencil without extremes counts as length 0, so it uses up none of the room that the fold
// rules add up.
static double length_extent(const StencilRec *s) {
  return s->ext_xmax ? s->ext_xmax[0] - s->ext_xmin[0] : 0.0;
}

/* 1 when the stencil has exactly one fixed position and it limits x. */
static int32_t fixed_in_x(const StencilRec *s) {
  if (s->fixed_position_count != 1) return 0;
  const StencilFixedPosition *f = &s->fixed_positions[0];
  // One limited direction is enough; a stencil open both ways in x counts as free even though it
  // has a fixed position.
  return f->nx < FIXED_LIMIT_OPEN || f->px < FIXED_LIMIT_OPEN;
}

int32_t mark_composite_members(PlacementRec *p) {
  NEST_COUNT_CALL();
  if (!valid_placement(p)) return 9;
  for (int32_t e = 1; e <= p->count; e++) {
    const StencilRec *s = &stencil_table[p->stencil[e]];
    if (!s->composite || !s->composite_members_held || s->composite_member_count < 1 ||
        !s->composite_members)
      continue;
    for (int32_t j = 0; j < s->composite_member_count; j++) {
      // Copy 0 is the one looked up, so further copies of a member stencil keep their status and
      // can still be laid on their own.
      int32_t m = entry_of(p, s->composite_members[j], 0);
      if (m > 0) plaz_set_flags(p, m, PLAZ_STATUS_COMPOSITE_MEMBER);
    }
  }
  return 0;
}

/* Entry e's double-layer partner entry (the same copy of the partner stencil), 0 none. */
static int32_t dl_partner_entry(const PlacementRec *p, int32_t e, int32_t copy) {
  int32_t t = stencil_table[p->stencil[e]].dl_partner;
  return t > 0 ? entry_of(p, t, copy) : 0;
}

static void set_inactive(PlacementRec *p, int32_t e, int32_t bInactive) {
  if (bInactive) plaz_set_flags(p, e, PLAZ_STATUS_INACTIVE_VARIANT);
  else plaz_clear_flags(p, e, PLAZ_STATUS_INACTIVE_VARIANT);
}

/* The candidate chosen for base entry i (-1 the base), or -2 when none is accepted. */
static int32_t choose_variant(PlacementRec *p, int32_t i) {
  // Fixed entries decide first, because their place can no longer change: a fixed base wins, then
  // the first group with a fixed member. The draw further down starts when neither exists.
  const StencilRec *s = &stencil_table[p->stencil[i]];
  int32_t c = s->variant_group_count, copy = p->copy[i];
  if (p->fixed[i]) return -1;
  for (int32_t v = 0; v < c; v++)
    for (int32_t j = 0; j < s->variant_groups[v].member_count; j++) {
      int32_t m = entry_of(p, s->variant_groups[v].members[j], copy);
      if (m > 0 && p->fixed[m]) return v;
    }
  /* Drawn until one is accepted or every candidate came up once: the base is about ten times
     less likely than any one variant. */
  int32_t aSeen[64] = {0};
  // Slot cand + 1 belongs to candidate cand, so slot 0 is the base and c + 1 slots are needed. Up
  // to 63 variants fit the stack array; more take a heap block, which is freed after the loop.
  int32_t *pSeen = aSeen;
  int32_t bOwn = c + 1 > 64;
  if (bOwn) pSeen = (int32_t *)ne_calloc((size_t)c + 1, sizeof(int32_t));
  if (!pSeen) return -2;
  int32_t nSeen = 0, chosen = -2;
  while (nSeen < c + 1) {
    // The range is 10c + 1 long, of which the base has 1 and each variant 10. With c = 3 the base
    // has 1/31 and a variant 10/31; r = 14.2 gives floor(1.42) = variant 1.
    double r = rand_uniform_real(-1.0, 10.0 * c);
    int32_t cand = r < 0.0 ? -1 : (int32_t)floor(0.1 * r);
    if (cand > c - 1) cand = c - 1;  /* a draw at the upper end */
    // Only first appearances are counted, so repeated draws do not end the loop early. The
    // candidate that brings nSeen to c + 1 is still tested below before the loop stops.
    if (!pSeen[cand + 1]) {
      pSeen[cand + 1] = 1;
      nSeen++;
    }
    int32_t bAccepted = 1;
    if (cand == -1) {
      // The base is tested with mask 61 and members with mask 60. The difference is bit 1: it
      // rules out a base but not a variant's member.
      bAccepted = (p->status[i] & VARIANT_BASE_BLOCKING) == 0;
    } else {
      // One blocked member rejects the whole group, since its members are switched on together. A
      // member without an entry for this copy does not count against it.
      for (int32_t j = 0; j < s->variant_groups[cand].member_count; j++) {
        int32_t m = entry_of(p, s->variant_groups[cand].members[j], copy);
        if (m > 0 && (p->status[m] & VARIANT_MEMBER_BLOCKING) != 0) bAccepted = 0;
      }
    }
    if (bAccepted) {
      chosen = cand;
      break;
    }
  }
  if (bOwn) ne_free(pSeen);
  return chosen;
}

static int32_t has_variants(const PlacementRec *p, int32_t i) {
  const StencilRec *s = &stencil_table[p->stencil[i]];
  return s->variant_role == 1 && s->variant_group_count > 0 && s->variant_groups;
}

// Works in two passes: the first sets or clears the inactive flag for a base copy, its variants
// and their double-layer partners; the second reads the flags back and reports conflicts without
// changing anything.
int32_t hg_waehle_schabl_varianten(PlacementRec *p) {
  NEST_COUNT_CALL();
  if (!valid_placement(p)) return 9;
  int32_t bLayers = layer_type == 1 || layer_type == 2;
  for (int32_t i = 1; i <= p->count; i++) {
    if (!has_variants(p, i)) continue;
    int32_t chosen = choose_variant(p, i);
    // With no accepted candidate, or no memory for the draw, the flags of this copy stay as they
    // were.
    if (chosen == -2) continue;
    const StencilRec *s = &stencil_table[p->stencil[i]];
    int32_t copy = p->copy[i];
    for (int32_t v = 0; v < s->variant_group_count; v++)
      for (int32_t j = 0; j < s->variant_groups[v].member_count; j++) {
        int32_t m = entry_of(p, s->variant_groups[v].members[j], copy);
        if (m < 1) continue;
        // The flag is written for every member, chosen or not, so a variant switched off in an
        // earlier run becomes active again when it is chosen now.
        set_inactive(p, m, v != chosen);
        // A partner follows its entry so that half a pair is not left active. The roles read here
        // are those from before assign_fold_sides, which runs later in the preparation.
        if (bLayers && p->dl_role[m] != PLAZ_ROLE_NONE) {
          int32_t f = dl_partner_entry(p, m, copy);
          if (f > 0) set_inactive(p, f, v != chosen);
        }
      }
    set_inactive(p, i, chosen != -1);
    if (bLayers && p->dl_role[i] != PLAZ_ROLE_NONE) {
      int32_t f = dl_partner_entry(p, i, copy);
      if (f > 0) set_inactive(p, f, chosen != -1);
    }
  }

  /* The check: at most one of a base copy and its variants may be free. */
  for (int32_t i = 1; i <= p->count; i++) {
    if (!has_variants(p, i)) continue;
    const StencilRec *s = &stencil_table[p->stencil[i]];
    int32_t bBaseActive = (p->status[i] & PLAZ_STATUS_INACTIVE_VARIANT) == 0;
    int32_t first = -1;
    for (int32_t v = 0; v < s->variant_group_count; v++)
      for (int32_t j = 0; j < s->variant_groups[v].member_count; j++) {
        int32_t ms = s->variant_groups[v].members[j];
        int32_t m = entry_of(p, ms, p->copy[i]);
        if (m < 1) continue;
        // A pair is looked at when at least one of the two entries is free of the bits in mask 61.
        // If both are blocked, neither can be laid and there is nothing to report.
        int32_t bFree = (p->status[i] & VARIANT_BASE_BLOCKING) == 0 ||
                        (p->status[m] & VARIANT_BASE_BLOCKING) == 0;
        if (!bFree || (p->status[m] & PLAZ_STATUS_INACTIVE_VARIANT) != 0) continue;
        char zText[200];
        if (bBaseActive) {
          snprintf(zText, sizeof zText,
                   "Original stencil (pnr=%d,snr=%d) and variant %d (pnr=%d,snr=%d) are free at "
                   "the same time.",
                   i, p->stencil[i], v, m, ms);
        } else if (first < 0) {
          // With the base inactive, the first active variant is the accepted one. Later members of
          // that same group pass silently, and a member of another group is reported against it.
          first = v;
          continue;
        } else if (v != first) {
          snprintf(zText, sizeof zText,
                   "Variant %d and variant %d (pnr=%d,snr=%d) are free at the same time.", first,
                   v, m, ms);
        } else {
          continue;
        }
        append_error_entry("hg_waehle_schabl_varianten", g_run_number, nCallCount, zText);
      }
  }
  return 0;
}

/* Which of e and f becomes the lower piece: 1 e, 2 f, 0 by chance; decided by the common
   strips shared with stencils before s whose first copy is already paired. */
static int32_t strip_side(const PlacementRec *p, int32_t s) {
  // Mirror 0 puts e on the layer of the neighbour's first copy, mirror 2 on the opposite one: a
  // neighbour that is upper gives side 2 (e upper) for mirror 0 and side 1 for mirror 2. The last
  // matching strip wins.
  const StencilRec *pS = &stencil_table[s];
  int32_t side = 0;
  for (int32_t i = 0; i < pS->strip_count; i++) {
    const StencilStrip *strip = pS->strips[i];
    if (!strip) continue;
    for (int32_t j = 0; j < strip->partner_count; j++) {
      int32_t l = strip->partners[j];
      // Stencils are paired in ascending order, so those below s already have this run's roles,
      // while later ones may still carry roles from before.
      if (l < 1 || l >= s) continue;
      int32_t first = entry_of(p, l, 0);
      if (first < 1 || p->dl_role[first] == PLAZ_ROLE_NONE) continue;
      int32_t bUpper = p->dl_role[first] == PLAZ_ROLE_UPPER;
      if (strip->mirror == 0) side = bUpper ? 2 : 1;
      else if (strip->mirror == 2) side = bUpper ? 1 : 2;
    }
  }
  return side;
}

// Flag and role are written for both entries, so a pair that swaps sides between runs keeps no
// trace of its former sides.
static void make_pair(PlacementRec *p, int32_t lower, int32_t upper) {
  plaz_set_flags(p, lower, PLAZ_STATUS_LOWER_PIECE);
  p->dl_role[lower] = PLAZ_ROLE_LOWER;
  plaz_clear_flags(p, upper, PLAZ_STATUS_LOWER_PIECE);
  p->dl_role[upper] = PLAZ_ROLE_UPPER;
}

int32_t assign_fold_sides(PlacementRec *p, int32_t mode) {
  NEST_COUNT_CALL();
  if (!valid_placement(p)) return 9;
  if (mode != 1 || layer_type == 0) return 0;
  // start is the length already taken at the fold. It begins with what the fixed region query
  // reports, if that is asked, and grows with each released fold pair.
  double start = 0.0;
  if (fix_phase_query() == 2) fixed_region_query(&start, nullptr);
  double best = g_best_length > g_best_length2 ? g_best_length : g_best_length2;
  for (int32_t s = 1; s <= stencil_count; s++) {
    const StencilRec *pS = &stencil_table[s];
    int32_t copies = s <= p->stencil_count && p->stencil_entry_counts ? p->stencil_entry_counts[s] : 0;
    for (int32_t k = 0; k < copies; k++) {
      int32_t e = entry_of(p, s, k);
      // The stencil with dl_role 1 leads the pair and finds its partner through dl_partner.
      // Skipped pairs, such as those with a fixed piece, keep their present roles.
      if (e < 1 || (p->status[e] & PLAZ_STATUS_INACTIVE_VARIANT) || p->fixed[e] ||
          fixed_in_x(pS) || pS->dl_role != 1)
        continue;
      int32_t f = entry_of(p, pS->dl_partner, k);
      if (f < 1 || p->fixed[f] || fixed_in_x(&stencil_table[pS->dl_partner])) continue;
      int32_t bDecide = 0;
      if (pS->dl_pair_mode == 1) {
        bDecide = 1;
      } else if (pS->dl_pair_mode == 0) {
        double r = rand_uniform_real(0.0, 1.0);
        double t = g_max_stencil_area > 0.0 ? p->area[e] / g_max_stencil_area : PAIR_SHARE_MAX;
        // An entry of area 30 against a largest area of 100 is paired with probability 0.3; one of
        // area 5 is lifted from 0.05 to 0.1.
        t = t < PAIR_SHARE_MIN ? PAIR_SHARE_MIN : (t > PAIR_SHARE_MAX ? PAIR_SHARE_MAX : t);
        bDecide = r < t;
      }
      if (!bDecide) {
        // The first run releases nothing, and a pair that may not be released falls through to
        // pairing. With best = 1000 and fold extents of 200, start goes 0, 400, 800: two pairs are
        // released and the third stays paired, as 800 exceeds 700.
        if (start <= RELEASE_LENGTH_SHARE * best && g_run_number > 1) {
          plaz_clear_flags(p, e, PLAZ_STATUS_LOWER_PIECE);
          plaz_clear_flags(p, f, PLAZ_STATUS_LOWER_PIECE);
          p->dl_role[e] = p->dl_role[f] = PLAZ_ROLE_NONE;
          // Two separate pieces must now both lie at the fold, hence twice the extent.
          if (pS->fold && pS->fold->when == 1) start += 2.0 * length_extent(pS);
          continue;
        }
      }
      int32_t side = strip_side(p, s);
      if (side == 0) side = rand_unit() < 0.5 ? 1 : 2;
      if (side == 1) make_pair(p, e, f);
      else make_pair(p, f, e);
    }
  }
  return 0;
}

static void fold_side_classes(PlacementRec *p) {
  double used = 0.0;
  for (int32_t i = 1; i <= p->count; i++) {
    const StencilRec *s = &stencil_table[p->stencil[i]];
    // Fixed entries keep their class in this reset, yet the rules for "when" 0 and 1 just below
    // still apply to them. Entries with a layer role stay out of the fold classes.
    if (!p->fixed[i]) p->fold_side_class[i] = FOLD_CLASS_FREE;
    if (!s->fold || p->dl_role[i] != PLAZ_ROLE_NONE) continue;
    if (s->fold->when == 0) {
      p->fold_side_class[i] = FOLD_CLASS_OFF_FOLD;
    } else if (s->fold->when == 1) {
      p->fold_side_class[i] = FOLD_CLASS_AT_FOLD;
      used += length_extent(s);
    }
  }
  double L = g_best_length > g_best_length2 ? g_best_length : g_best_length2;
  double limit = (FOLD_LIMIT_RANDOM * rand_uniform_real(0.0, 1.0) + FOLD_LIMIT_BASE) * L;
  for (int32_t o = 1; o <= stencil_count; o++) {
    // The room at the fold is handed out in this order, so stencils early in stencil_order have
    // the better chance of a place there.
    int32_t k = stencil_order ? stencil_order[o] : o;
    if (k < 1 || k > stencil_count) continue;
    const StencilRec *s = &stencil_table[k];
    if (!s->fold || s->fold->when != 2 || s->fold->where == 2) continue;
    int32_t copies = k <= p->stencil_count && p->stencil_entry_counts ? p->stencil_entry_counts[k] : 0;
    for (int32_t c = 0; c < copies; c++) {
      int32_t i = entry_of(p, k, c);
      if (i < 1 || p->fixed[i] || p->dl_role[i] != PLAZ_ROLE_NONE) continue;
      p->fold_side_class[i] = FOLD_CLASS_FREE;
      double extent = length_extent(s);
      int32_t bOff = limit < extent + used;
      if (!bOff && limit > 0.0) {
        double share = g_max_stencil_area > 0.0 ? s->area / g_max_stencil_area : 1.0;
        // With used / limit = 0.5 and a draw of 0.6 the left side is 0.3: a share of 0.25 gives
        // 0.2375 and the piece goes off the fold, a share of 0.5 gives 0.475 and it stays.
        bOff = rand_uniform_real(0.0, 1.0) * used / limit > share * FOLD_AREA_WEIGHT;
      }
      if (bOff) {
        p->fold_side_class[i] = FOLD_CLASS_OFF_FOLD;
      } else {
        p->fold_side_class[i] = FOLD_CLASS_AT_FOLD;
        used += extent;
      }
    }
  }
  // The side class is given last, because the loops above use AT_FOLD for any piece at the fold,
  // whatever its "where".
  for (int32_t i = 1; i <= p->count; i++) {
    const StencilRec *s = &stencil_table[p->stencil[i]];
    if (p->fold_side_class[i] == FOLD_CLASS_AT_FOLD && s->fold && s->fold->where != 2)
      p->fold_side_class[i] = FOLD_CLASS_AT_FOLD_SIDE;
  }
}

int32_t prepare_fold_and_fixed_entries(PlacementRec *p) {
  NEST_COUNT_CALL();
  if (!valid_placement(p)) return 9;
  if (layer_type == 1 && p->fold_side_class) fold_side_classes(p);
  for (int32_t i = 1; i <= p->count; i++) {
    int32_t k = p->stencil[i];
    const StencilRec *s = &stencil_table[k];
    if (!fixed_in_x(s)) continue;
    const StencilFixedPosition *f = &s->fixed_positions[0];
    p->fixed[i] = 1;
    p->position[2 * i] = f->pos_x;
    p->position[2 * i + 1] = f->pos_y;
    if ((layer_type != 1 && layer_type != 2 && layer_type != 3) || s->dl_partner < 1) continue;
    double ymax = 0.0;
    bestimme_extremwerte_einer_flip_dreh_schabl(k, f->flip, f->angle, EXTREMES_REQUEST, nullptr,
                                                nullptr, nullptr, nullptr, &ymax, nullptr,
                                                nullptr);
    // The fixed position places the reference point, so the upper edge is the turned stencil's
    // ymax moved by the position less ref_y. For layer_type 3 on a surface from 0 to 90 the line
    // is 30: a top of 40 makes the piece lower, a top of 25 upper.
    double top = ymax + p->position[2 * i + 1] - s->ref_y;
    double line = layer_type == 3
                      ? g_surface_box.min_y + (g_surface_box.max_y - g_surface_box.min_y) / 3.0
                      : (g_surface_box.min_y + g_surface_width) * 0.5;
    p->dl_role[i] = line + LAYER_SLACK < top ? PLAZ_ROLE_LOWER : PLAZ_ROLE_UPPER;
  }
  return 0;
}

int32_t prepare_run_entries(PlacementRec *p) {
  NEST_COUNT_CALL();
  if (!valid_placement(p)) return 9;
  // The order matters: assign_fold_sides skips the variants switched off before it, and the fold
  // classes go to entries that were left without a layer role. The results are not checked, since
  // the four fail only on the test already made above.
  mark_composite_members(p);
  hg_waehle_schabl_varianten(p);
  assign_fold_sides(p, 1);
  prepare_fold_and_fixed_entries(p);
  return 0;
}
