/*
 * laying_order.cpp: laying orders: the record, its primitive operations, the side choices and
 * the builder of a fresh order.
 *
 * Neighbour orders and the checks every order passes are neighbour_conf.cpp; the rotation
 * angles drawn for the entries are rotation_angles.cpp.
 */
#include "nestengine/placement/laying_order.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/simultaneous_rotation.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/rotation_angles.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"

#define ANGLE_EQUAL_TOLERANCE 1e-6
#define SHARE_FLOOR 1e-9          /* the least share of an entry within its group */
#define ARF_EXP_UNSET 3.5         /* the laying-order exponent when no request set one */

/* ---------------------------------------------------------------------------------------- */
/* Record life and primitive operations                                                     */
/* ---------------------------------------------------------------------------------------- */

int32_t laying_order_free(LayingOrderList *p) {
  if (!p) return 0;
  ne_free(p->entry);
  ne_free(p->angle);
  ne_free(p->flip);
  ne_free(p->lr_choice);
  ne_free(p->y_choice);
  p->entry = p->flip = p->lr_choice = p->y_choice = nullptr;
  p->angle = nullptr;
  p->count = 0;
  return 0;
}

int32_t laying_order_alloc(LayingOrderList *p, int32_t n) {
  if (!p) return 9;
  laying_order_free(p);
  size_t nElems = n > 0 ? (size_t)n : 1;
  p->entry = (int32_t *)ne_calloc(nElems, sizeof(int32_t));
  p->angle = (double *)ne_calloc(nElems, sizeof(double));
  p->flip = (int32_t *)ne_calloc(nElems, sizeof(int32_t));
  p->lr_choice = (int32_t *)ne_calloc(nElems, sizeof(int32_t));
  p->y_choice = (int32_t *)ne_calloc(nElems, sizeof(int32_t));
  if (!p->entry || !p->angle || !p->flip || !p->lr_choice || !p->y_choice) {
    laying_order_free(p);
    return 99;
  }
  p->count = n > 0 ? n : 0;
  return 0;
}

int32_t laying_order_copy(LayingOrderList *pDst, const LayingOrderList *pSrc) {
  int32_t n = pSrc->count;
  if (n > 0) {
    memmove(pDst->entry, pSrc->entry, (size_t)n * sizeof(int32_t));
    memmove(pDst->angle, pSrc->angle, (size_t)n * sizeof(double));
    memmove(pDst->flip, pSrc->flip, (size_t)n * sizeof(int32_t));
    memmove(pDst->lr_choice, pSrc->lr_choice, (size_t)n * sizeof(int32_t));
    memmove(pDst->y_choice, pSrc->y_choice, (size_t)n * sizeof(int32_t));
  }
  pDst->count = n;
  return 0;
}

int32_t laying_order_swap(LayingOrderList *p, int32_t i, int32_t j) {
  if (i == j) return 0;
  int32_t t = p->entry[i];
  p->entry[i] = p->entry[j];
  p->entry[j] = t;
  double a = p->angle[i];
  p->angle[i] = p->angle[j];
  p->angle[j] = a;
  t = p->flip[i];
  p->flip[i] = p->flip[j];
  p->flip[j] = t;
  t = p->lr_choice[i];
  p->lr_choice[i] = p->lr_choice[j];
  p->lr_choice[j] = t;
  t = p->y_choice[i];
  p->y_choice[i] = p->y_choice[j];
  p->y_choice[j] = t;
  return 0;
}

int32_t laying_order_move(LayingOrderList *p, int32_t from, int32_t to) {
  /* A move is a run of neighbour swaps towards the target. */
  while (from < to) {
    laying_order_swap(p, from, from + 1);
    from++;
  }
  while (from > to) {
    laying_order_swap(p, from, from - 1);
    from--;
  }
  return 0;
}

/* ---------------------------------------------------------------------------------------- */
/* Side choices                                                                             */
/* ---------------------------------------------------------------------------------------- */

/* Modes of the left/right choice for a run */
#define LR_MODE_FREE 0
#define LR_MODE_LEFT 1
#define LR_MODE_RIGHT 2

/* The run a side mode belongs to: the request number and run number it was set for. A new
   request always sets a new mode, also when its run numbers repeat the last request's. */
typedef struct RunStamp {
  int32_t request;
  int32_t run;
  int32_t valid;
} RunStamp;

static int32_t stamp_is_current(RunStamp *pStamp) {
  if (pStamp->valid && pStamp->request == nest_request_number && pStamp->run == g_run_number)
    return 1;
  pStamp->request = nest_request_number;
  pStamp->run = g_run_number;
  pStamp->valid = 1;
  return 0;
}

static RunStamp sLrStamp = {0, 0, 0};
static int32_t eLrMode = LR_MODE_FREE;
static RunStamp sYStamp = {0, 0, 0};
static int32_t iYMode = 1;    /* 1: one value for the run; 2: a fresh value per call */
static int32_t iYRunValue = 1;

int32_t choose_lr_side(int32_t *pSide) {
  if (!stamp_is_current(&sLrStamp)) {
    if (g_hglr.value.i == 1) {
      eLrMode = LR_MODE_LEFT;
    } else if (g_hglr.value.i == 2) {
      eLrMode = LR_MODE_RIGHT;
    } else {
      double u = rand_unit();
      eLrMode = u < 0.05 ? LR_MODE_RIGHT : (u < 0.15 ? LR_MODE_LEFT : LR_MODE_FREE);
    }
  }
  if (eLrMode == LR_MODE_LEFT) {
    *pSide = -1;
  } else if (eLrMode == LR_MODE_RIGHT) {
    *pSide = 1;
  } else {
    *pSide = rand_unit() >= 0.5 ? 1 : -1;
  }
  return 0;
}

int32_t choose_y_side(int32_t *pSide) {
  if (!stamp_is_current(&sYStamp)) {
    iYMode = rand_uniform_int(1, 2);
    if (iYMode == 1) iYRunValue = 2 * rand_uniform_int(0, 1) - 1;
  }
  int32_t side = iYMode == 1 ? iYRunValue : 2 * rand_uniform_int(0, 1) - 1;
  if (g_direction_bias_mode == 1 || g_direction_bias_mode == 2) {
    /* The bias is given in percent: it adds to a base probability of 0.3. */
    double p = g_direction_bias_percent / 100.0;
    if (rand_unit() < 0.3 + p) side = g_direction_bias_mode == 1 ? -1 : 1;
  }
  *pSide = side;
  return 0;
}

/* ---------------------------------------------------------------------------------------- */
/* Shape query                                                                              */
/* ---------------------------------------------------------------------------------------- */

int32_t is_long_rect_stencil(int32_t stencil, double angle, double width, double *pExtentY,
                             double *pExtentX, int32_t *pFlag) {
  double w = 0.0, h = 0.0;
  bestimme_extremwerte_einer_flip_dreh_schabl(stencil, 0, angle, EXTREMES_REQUEST, nullptr,
                                              nullptr, nullptr, nullptr, nullptr, &w, &h);
  int32_t flag = 0;
  double area = fabs(stencil_table[stencil].area);
  if (width > 0.0 && w > 0.0 && h > 0.0 && h / width > 0.5 && area / (w * h) > 0.95) flag = 1;
  if (pExtentY) *pExtentY = h;
  if (pExtentX) *pExtentX = w;
  if (pFlag) *pFlag = flag;
  return 0;
}

/* ---------------------------------------------------------------------------------------- */
/* The builder's working state                                                              */
/* ---------------------------------------------------------------------------------------- */

typedef struct BuilderState {
  int32_t request;         /* the request number the arrays belong to; -1 none */
  int32_t n;               /* entries the arrays were sized for */
  double *aWeight;         /* per entry 1 .. n: weight, later its share in its group */
  double *aCumulative;     /* per entry: cumulative share within its group, entry order */
  int32_t *aTaken;
  int32_t *aExcluded;
  double *aAngle;          /* per entry: the chosen angle */
  int32_t *aFlip;          /* per entry: the chosen flip value */
  double *aLongKey;        /* per entry: extent across the width of a long rectangle, or 0 */
  int32_t nGroups;         /* rotation groups the next array was sized for */
  double *aGroupAngle;     /* per rotation group 1 .. nGroups: the angle of this build */
} BuilderState;

static BuilderState sB = {-1, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, 0, nullptr};

static void builder_free(void) {
  ne_free(sB.aWeight);
  ne_free(sB.aCumulative);
  ne_free(sB.aTaken);
  ne_free(sB.aExcluded);
  ne_free(sB.aAngle);
  ne_free(sB.aFlip);
  ne_free(sB.aLongKey);
  ne_free(sB.aGroupAngle);
  int32_t request = sB.request;
  memset(&sB, 0, sizeof sB);
  sB.request = request;
}

void laying_order_forget_request(void) {
  builder_free();
  sB.request = -1;
  sLrStamp.valid = 0;
  sYStamp.valid = 0;
}

/* Sizes the working state for n entries and the request's rotation groups. 0, or 99. */
static int32_t builder_prepare(int32_t n) {
  if (sB.request != nest_request_number || sB.n != n || sB.nGroups != g_rot_group_count) {
    builder_free();
    sB.request = nest_request_number;
    size_t m = (size_t)n + 1;
    sB.n = n;
    sB.nGroups = g_rot_group_count;
    sB.aWeight = (double *)ne_calloc(m, sizeof(double));
    sB.aCumulative = (double *)ne_calloc(m, sizeof(double));
    sB.aTaken = (int32_t *)ne_calloc(m, sizeof(int32_t));
    sB.aExcluded = (int32_t *)ne_calloc(m, sizeof(int32_t));
    sB.aAngle = (double *)ne_calloc(m, sizeof(double));
    sB.aFlip = (int32_t *)ne_calloc(m, sizeof(int32_t));
    sB.aLongKey = (double *)ne_calloc(m, sizeof(double));
    sB.aGroupAngle = (double *)ne_calloc((size_t)g_rot_group_count + 1, sizeof(double));
    if (!sB.aWeight || !sB.aCumulative || !sB.aTaken || !sB.aExcluded || !sB.aAngle ||
        !sB.aFlip || !sB.aLongKey || !sB.aGroupAngle) {
      builder_free();
      sB.request = -1;
      return 99;
    }
  }
  return 0;
}

/* ---------------------------------------------------------------------------------------- */
/* Helpers of the builder                                                                   */
/* ---------------------------------------------------------------------------------------- */

static const PlacementRec *plaz(void) { return &g_cur_plaz; }

static int32_t stencil_of(int32_t e) { return g_cur_plaz.stencil[e]; }

/* Entry k (copy index) of stencil s, or 0 when it has none. */
static int32_t entry_of_stencil(int32_t s, int32_t k) {
  if (s < 1 || s > g_cur_plaz.stencil_count || k < 0) return 0;
  if (k >= g_cur_plaz.stencil_entry_counts[s]) return 0;
  return g_cur_plaz.stencil_entries[s][k];
}

/* The rotation group of entry e's copy, 0 when none. */
static int32_t rotation_group_of(int32_t e) {
  const StencilRec *pS = &stencil_table[stencil_of(e)];
  int32_t k = g_cur_plaz.copy[e];
  if (!pS->simrot_groups || k < 0 || k >= pS->copies) return 0;
  int32_t g = pS->simrot_groups[k];
  return g >= 1 && g <= sB.nGroups ? g : 0;
}

static int32_t fixed_entry(int32_t e) { return e >= 1 && g_cur_plaz.fixed[e] == 1; }

static int32_t role_of(int32_t e) { return g_cur_plaz.dl_role ? g_cur_plaz.dl_role[e] : 0; }

/* Appends entry e with the pose and sides given. Never beyond the capacity. */
static void append(LayingOrderList *pOrder, int32_t e, double angle, int32_t flip, int32_t lr,
                   int32_t y) {
  if (pOrder->count >= g_cur_plaz.count) return;
  int32_t i = pOrder->count++;
  pOrder->entry[i] = e;
  pOrder->angle[i] = angle;
  pOrder->flip[i] = flip;
  pOrder->lr_choice[i] = lr;
  pOrder->y_choice[i] = y;
}

/* Appends e with its chosen pose and fresh side choices (left/right first). */
static void append_drawn(LayingOrderList *pOrder, int32_t e) {
  int32_t lr = -1, y = -1;
  choose_lr_side(&lr);
  choose_y_side(&y);
  append(pOrder, e, sB.aAngle[e], sB.aFlip[e], lr, y);
  sB.aTaken[e] = 1;
}

static int32_t flip_of_mode(int32_t mode) {
  if (mode == -1) return 1;
  if (mode == -2) return 2;
  if (mode == 1) return rand_unit() >= 0.5 ? 1 : 0;
  if (mode == 2) return rand_unit() >= 0.5 ? 2 : 0;
  if (mode == 3) {
    double u = rand_unit();
    return u < 0.33 ? 1 : (u < 0.66 ? 2 : 0);
  }
  return 0;
}

/* A placement group's entries form a block of consecutive positions once the draws are
   done; the moves below keep a double-layer pair (an upper piece and the lower piece right
   behind it) together as one unit, so no move ever parts a pair. */
static int32_t pair_at(const LayingOrderList *pOrder, int32_t i) {
  return i >= 0 && i + 1 < pOrder->count && role_of(pOrder->entry[i]) == 1 &&
         role_of(pOrder->entry[i + 1]) == 2;
}

/* The first position of the unit that ends at position i. */
static int32_t unit_start_ending_at(const LayingOrderList *pOrder, int32_t i) {
  return i >= 1 && pair_at(pOrder, i - 1) ? i - 1 : i;
}

static int32_t unit_length_at(const LayingOrderList *pOrder, int32_t i) {
  return pair_at(pOrder, i) ? 2 : 1;
}

/* Exchanges the unit at i (length la) with the unit that follows it; returns the unit's new
   first position. */
static int32_t unit_swap_forward(LayingOrderList *pOrder, int32_t i, int32_t la) {
  int32_t lb = unit_length_at(pOrder, i + la);
  for (int32_t k = 0; k < lb; k++) laying_order_move(pOrder, i + la + k, i + k);
  return i + lb;
}

/* Moves the entry at position i (with its pair partner) towards the front while the unit
   before it is in the same group and holds no fixed entry. Returns the unit's last position
   after the move. */
static int32_t move_to_group_front(LayingOrderList *pOrder, int32_t i) {
  int32_t start = unit_start_ending_at(pOrder, i);
  int32_t len = unit_length_at(pOrder, start);
  int32_t group = g_cur_plaz.group[pOrder->entry[start]];
  if (fixed_entry(pOrder->entry[start]) || fixed_entry(pOrder->entry[start + len - 1]))
    return start + len - 1;
  while (start > 0) {
    int32_t prevStart = unit_start_ending_at(pOrder, start - 1);
    int32_t pe = pOrder->entry[prevStart];
    if (g_cur_plaz.group[pe] != group) break;
    if (fixed_entry(pe) || fixed_entry(pOrder->entry[start - 1])) break;
    unit_swap_forward(pOrder, prevStart, start - prevStart);
    start = prevStart;
  }
  return start + len - 1;
}

/* ---------------------------------------------------------------------------------------- */
/* The builder                                                                              */
/* ---------------------------------------------------------------------------------------- */

/* Fixed entries first, in group order, with the placement's poses; their rotation groups
   take the allowed angle nearest to the placement's. */
static void append_fixed_entries(LayingOrderList *pOrder, int32_t nGroups) {
  const PlacementRec *p = plaz();
  for (int32_t e = 1; e <= p->count; e++) sB.aTaken[e] = 0;
  for (int32_t g = 1; g <= nGroups; g++) {
    for (int32_t e = 1; e <= p->count; e++) {
      if (p->group[e] != g || !fixed_entry(e) || sB.aTaken[e]) continue;
      sB.aTaken[e] = 1;
      append(pOrder, e, p->angle[e], p->flip[e], p->lr_side[e], p->y_side[e]);
      int32_t rg = rotation_group_of(e);
      if (rg > 0) {
        double distance = 0.0, nearest = p->angle[e];
        intervals_nearest(&stencil_table[stencil_of(e)].rot_intervals, p->angle[e], &distance,
                          &nearest);
        if (fabs(nearest - 2.0 * M_PI) < ANGLE_EQUAL_TOLERANCE) nearest = 0.0;
        sB.aGroupAngle[rg] = nearest;
      }
      if (layer_type >= 1 && layer_type <= 3 && role_of(e) > 0) {
        const StencilRec *pS = &stencil_table[stencil_of(e)];
        int32_t first = entry_of_stencil(pS->lr_partner, 0);
        int32_t partner = entry_of_stencil(pS->lr_partner, p->copy[e]);
        if (!partner) partner = first;
        if (first && !fixed_entry(first) && partner && !sB.aTaken[partner]) {
          sB.aTaken[partner] = 1;
          append(pOrder, partner, p->angle[partner], p->flip[partner], p->lr_side[partner],
                 p->y_side[partner]);
        }
      }
    }
  }
}

/* Rotation groups that allow exactly the half turns 0 and pi are balanced between 0 and pi. */
static void balance_half_turn_groups(void) {
  if (sB.nGroups <= 1 || !g_rot_group_ranges) return;
  int32_t nZero = 0, nPi = 0, nCandidates = 0;
  for (int32_t g = 1; g <= sB.nGroups; g++) {
    if (fabs(sB.aGroupAngle[g]) < ANGLE_EQUAL_TOLERANCE) nZero++;
    if (fabs(sB.aGroupAngle[g] - M_PI) < ANGLE_EQUAL_TOLERANCE) nPi++;
  }
  int32_t *aCandidate = (int32_t *)ne_calloc((size_t)sB.nGroups + 1, sizeof(int32_t));
  if (!aCandidate) return;
  for (int32_t g = 1; g <= sB.nGroups; g++) {
    const IntervalList *pL = g_rot_group_ranges[g];
    if (pL && pL->count == 1 && fabs(pL->lower[0]) < ANGLE_EQUAL_TOLERANCE &&
        pL->upper[0] > M_PI && fabs(pL->step[0] - M_PI) < ANGLE_EQUAL_TOLERANCE) {
      aCandidate[g] = 1;
      nCandidates++;
    }
  }
  int32_t h = nCandidates / 2;
  for (int32_t g = 1; g <= sB.nGroups; g++) {
    if (!aCandidate[g] || sB.aGroupAngle[g] >= 0.0) continue;
    double angle;
    if (nZero < h && nPi < h) {
      angle = rand_unit() >= 0.5 ? M_PI : 0.0;
    } else if (nZero < h) {
      angle = 0.0;  /* the half turns have their share */
    } else {
      angle = M_PI;
    }
    sB.aGroupAngle[g] = angle;
    if (angle == 0.0) nZero++;
    else nPi++;
  }
  ne_free(aCandidate);
}

/* Pose and weight of every entry of group g; the shares and cumulative shares after. */
static void weigh_group(int32_t g) {
  const PlacementRec *p = plaz();
  double exponent = g_arf_exp.value.d >= 1e98 ? ARF_EXP_UNSET : g_arf_exp.value.d;
  double sum = 0.0;
  for (int32_t e = 1; e <= p->count; e++) {
    if (p->group[e] != g) continue;
    int32_t s = stencil_of(e);
    const StencilRec *pS = &stencil_table[s];
    if (!fixed_entry(e) && !sB.aExcluded[e]) {
      int32_t flip = flip_of_mode(pS->flip);
      double angle = 0.0;
      int32_t rotClass = intervals_classify(pS);
      if (rotClass == ROTATION_NONE) {
        angle = 0.0;
      } else if (rotClass == ROTATION_FIXED_ANGLE) {
        angle = pS->rot_intervals.lower[0];
      } else {
        hg_bestimme_sinnvollen_drehwinkel(s, flip, 0, -1.0, &angle);
      }
      int32_t rg = rotation_group_of(e);
      if (rg > 0) {
        if (sB.aGroupAngle[rg] >= 0.0) angle = sB.aGroupAngle[rg];
        else sB.aGroupAngle[rg] = angle;
      }
      sB.aFlip[e] = flip;
      sB.aAngle[e] = angle;
    } else {
      sB.aFlip[e] = p->flip[e];
      sB.aAngle[e] = p->angle[e];
    }
    double w = 0.0, h = 0.0;
    bestimme_extremwerte_einer_flip_dreh_schabl(s, sB.aFlip[e], sB.aAngle[e], EXTREMES_GP,
                                                nullptr, nullptr, nullptr, nullptr, nullptr, &w,
                                                &h);
    double key = 1.0 * w + 0.5 * h;
    for (int32_t j = 0; j < pS->fixed_position_count; j++) {
      if (pS->fixed_positions[j].height_class == FIXED_Y_TIGHT) {
        key = rand_uniform_real(key, g_max_stencil_extent);
        break;
      }
    }
    sB.aWeight[e] = key > 0.0 ? pow(key, exponent) : 0.0;
    sum += sB.aWeight[e];
  }
  /* No entry's share falls below SHARE_FLOOR of the rest, so each can still be drawn. */
  for (int32_t e = 1; e <= p->count; e++) {
    if (p->group[e] != g) continue;
    double w = sB.aWeight[e];
    if (sum <= 0.0 || w / sum < SHARE_FLOOR) {
      double floored = SHARE_FLOOR * (sum - w);
      sum += floored - w;
      sB.aWeight[e] = floored;
    }
  }
  /* Weights that are all zero (degenerate outlines) give every entry the same share. */
  int32_t bEqual = !(sum > 0.0);
  double running = 0.0;
  int32_t nMembers = 0;
  for (int32_t e = 1; e <= p->count; e++)
    if (p->group[e] == g) nMembers++;
  for (int32_t e = 1; e <= p->count; e++) {
    if (p->group[e] != g) continue;
    sB.aWeight[e] = bEqual ? 1.0 / nMembers : sB.aWeight[e] / sum;
    running += sB.aWeight[e];
    sB.aCumulative[e] = running;
  }
}

/* The partners that follow a drawn entry. Each counts as a draw of group g when it belongs
   to g; an entry of another group is laid here all the same but leaves g's draws alone. */
static void append_follower(LayingOrderList *pOrder, int32_t f, int32_t g, int32_t *pDraws,
                            double *pT) {
  if (!f || sB.aTaken[f] || sB.aExcluded[f]) return;
  append_drawn(pOrder, f);
  if (g_cur_plaz.group[f] == g) {
    *pT -= sB.aWeight[f];
    (*pDraws)++;
  }
}

static int32_t first_free_entry(int32_t s) {
  if (s < 1 || s > g_cur_plaz.stencil_count) return 0;
  for (int32_t k = 0; k < g_cur_plaz.stencil_entry_counts[s]; k++) {
    int32_t e = g_cur_plaz.stencil_entries[s][k];
    if (!sB.aTaken[e] && !sB.aExcluded[e]) return e;
  }
  return 0;
}

static void append_partners(LayingOrderList *pOrder, int32_t last, int32_t g, int32_t *pDraws,
                            double *pT) {
  const PlacementRec *p = plaz();
  const StencilRec *pS = &stencil_table[stencil_of(last)];
  if (role_of(last) == 1) {
    int32_t lower = entry_of_stencil(pS->lr_partner, p->copy[last]);
    if (lower && !sB.aTaken[lower]) {
      int32_t mode = stencil_table[pS->lr_partner].flip;
      int32_t flip = mode == -2 ? 2 : (mode == -1 ? 1 : 0);
      /* A lower piece is laid as the mirror of its upper piece: its side values are not
         read, so the position keeps the ones it holds. */
      if (pOrder->count < g_cur_plaz.count) {
        int32_t i = pOrder->count++;
        pOrder->entry[i] = lower;
        pOrder->angle[i] = sB.aAngle[last];
        pOrder->flip[i] = flip;
      }
      sB.aAngle[lower] = sB.aAngle[last];
      sB.aFlip[lower] = flip;
      sB.aTaken[lower] = 1;
    }
  }
  for (int32_t k = 0; k < pS->overlap_count; k++)
    append_follower(pOrder, first_free_entry(pS->overlap_partners[k]), g, pDraws, pT);
  for (int32_t r = 0; r < pS->strip_count; r++) {
    const StencilStrip *pR = pS->strips[r];
    if (!pR || pR->dirs != STRIP_VERTICAL) continue;
    for (int32_t k = 0; k < pR->partner_count; k++)
      append_follower(pOrder, first_free_entry(pR->partners[k]), g, pDraws, pT);
  }
  for (int32_t k = 0; k < pS->proximity_count; k++)
    append_follower(pOrder, first_free_entry(pS->proximity_a[k]), g, pDraws, pT);
}

/* The weighted draws of group g. */
static void draw_group(LayingOrderList *pOrder, int32_t g, int32_t pz) {
  const PlacementRec *p = plaz();
  int32_t m = 0;
  double T = 1.0;
  for (int32_t e = 1; e <= p->count; e++) {
    if (p->group[e] != g) continue;
    if (sB.aTaken[e] || sB.aExcluded[e]) T -= sB.aWeight[e];
    else m++;
  }
  int32_t draws = 0;
  while (draws < m) {
    double u = rand_uniform_real(0.0, T);
    int32_t chosen = 0, lastFree = 0;
    for (int32_t e = 1; e <= p->count; e++) {
      if (p->group[e] != g) continue;
      if (sB.aTaken[e] || sB.aExcluded[e]) {
        u += sB.aWeight[e];
        continue;
      }
      lastFree = e;
      if (sB.aCumulative[e] > u) {
        chosen = e;
        break;
      }
    }
    /* A draw at the very top of [0, T] (the generator may return 1.0, and the shares carry
       rounding) belongs to the last free entry. */
    if (!chosen) chosen = lastFree;
    int32_t last;
    if (chosen) {
      append_drawn(pOrder, chosen);
      T -= sB.aWeight[chosen];
      last = chosen;
    } else {
      append_error_entry("hg_neighbour_conf", g_run_number, pz,
                         "Keine Schablone mit ermittelter Wahrscheinlichkeit !!!");
      if (pOrder->count == 0) break;
      last = pOrder->entry[pOrder->count - 1];
    }
    append_partners(pOrder, last, g, &draws, &T);
    draws++;
  }
}

/* Long rectangular pieces gather at one end of their group's block. A block is a run of
   positions of one group without a fixed entry; each keeps its own moved ends (lo, hi), so
   the pieces of one block never stop the examination of the next. */
static void gather_block(LayingOrderList *pOrder, int32_t bs, int32_t be, int32_t passMode,
                         int32_t phase, int32_t v) {
  const PlacementRec *p = plaz();
  int32_t n = pOrder->count;
  int32_t lo = bs - 1, hi = be;
  int32_t i = bs;
  while (i <= n - 2 && i < hi) {
    int32_t e = pOrder->entry[i];
    int32_t bLong = 0;
    double across = 0.0;
    is_long_rect_stencil(stencil_of(e), pOrder->angle[i], g_surface_width, &across, nullptr,
                         &bLong);
    if (!bLong || !(layer_type == 0 || role_of(e) == 0)) {
      i++;
      continue;
    }
    sB.aLongKey[e] = across;
    int32_t mode = passMode != 0 ? passMode : rand_uniform_int(1, 2);
    int32_t step;
    if (mode == 1) {
      step = (p->group[e] != 1 || (phase == 1 && g_hglr.value.i == 1)) ? 1 : -1;
    } else {
      step = g_hglr.value.i == 3 ? -1 : 1;
    }
    if (step == -1 && phase != 0 && g_hglr.value.i != 1) pOrder->lr_choice[i] = 1;
    pOrder->y_choice[i] = v;
    int32_t pos = i;
    for (;;) {
      int32_t nb = step == 1 ? pos + 1 : unit_start_ending_at(pOrder, pos - 1);
      if (nb < bs || nb >= be) break;
      if (step == 1 && nb + unit_length_at(pOrder, nb) > be) break;
      int32_t ne = pOrder->entry[nb];
      int32_t inMoved = step == 1 ? nb >= hi : nb <= lo;
      if (sB.aLongKey[e] <= sB.aLongKey[ne] && inMoved) break;
      if (step == 1) {
        pos = unit_swap_forward(pOrder, pos, 1);
      } else {
        unit_swap_forward(pOrder, nb, pos - nb);
        pos = nb;
      }
    }
    if (step == 1) {
      hi--;
    } else {
      lo++;
      i++;
    }
  }
}

static void gather_long_rectangles(LayingOrderList *pOrder, int32_t phase) {
  const PlacementRec *p = plaz();
  int32_t v = rand_unit() >= 0.5 ? 1 : -1;
  double p1 = 0.45, p2 = 0.45;
  if (!(g_rot_group_count == 0 || phase != 0)) {
    p1 = 0.3;
    p2 = 0.6;
  }
  double u = rand_unit();
  int32_t passMode = u < p1 ? 1 : (u < p1 + p2 ? 2 : 0);
  for (int32_t e = 1; e <= p->count; e++) sB.aLongKey[e] = 0.0;
  int32_t n = pOrder->count;
  for (int32_t bs = 0; bs < n;) {
    if (fixed_entry(pOrder->entry[bs])) {
      bs++;
      continue;
    }
    int32_t group = p->group[pOrder->entry[bs]];
    int32_t be = bs + 1;
    while (be < n && !fixed_entry(pOrder->entry[be]) && p->group[pOrder->entry[be]] == group)
      be++;
    gather_block(pOrder, bs, be, passMode, phase, v);
    bs = be;
  }
}

int32_t laying_order_build(LayingOrderList *pOrder, int32_t *pRestart, int32_t pz) {
  const PlacementRec *p = plaz();
  int32_t n = p->count;
  if (builder_prepare(n) != 0) {
    append_error_entry("hg_neighbour_conf", g_run_number, pz, "out of memory");
    pOrder->count = 0;
    return 1;
  }
  int32_t phase = fix_phase_query();
  for (int32_t g = 1; g <= sB.nGroups; g++) sB.aGroupAngle[g] = -1.0;
  pOrder->count = 0;
  int32_t nGroups = 0;
  for (int32_t e = 1; e <= n; e++)
    if (p->group[e] > nGroups) nGroups = p->group[e];

  /* Composite members stay out (status bit 4); no stencil of this engine is laid with its
     composite on its own, so every entry takes part in the fixed pass. */
  append_fixed_entries(pOrder, nGroups);
  balance_half_turn_groups();
  for (int32_t e = 1; e <= n; e++)
    sB.aExcluded[e] = (p->status[e] & PLAZ_STATUS_NOT_LAID) != 0;
  if (phase == 0) g_fresh_order_count++;

  for (int32_t g = 1; g <= nGroups; g++) {
    weigh_group(g);
    draw_group(pOrder, g, pz);
  }

  gather_long_rectangles(pOrder, phase);

  if (layer_type == 1) {
    double pMove = rand_uniform_real(0.5, 1.0);
    for (int32_t i = 0; i <= pOrder->count - 2; i++) {
      int32_t e = pOrder->entry[i];
      int32_t fc = p->fold_side_class ? p->fold_side_class[e] : 0;
      if (fixed_entry(e) || (fc != 1 && fc != 2)) continue;
      if (rand_unit() > pMove) continue;
      /* Only pieces away from the fold sides are passed. */
      int32_t start = unit_start_ending_at(pOrder, i);
      int32_t len = unit_length_at(pOrder, start);
      while (start > 0) {
        int32_t prevStart = unit_start_ending_at(pOrder, start - 1);
        int32_t pe = pOrder->entry[prevStart];
        int32_t pc = p->fold_side_class ? p->fold_side_class[pe] : 0;
        if (p->group[pe] != p->group[e] || fixed_entry(pe) ||
            fixed_entry(pOrder->entry[start - 1]) || pc == 1 || pc == 2)
          break;
        unit_swap_forward(pOrder, prevStart, start - prevStart);
        start = prevStart;
      }
      if (start + len - 1 > i) i = start + len - 1;
    }
  }

  if (phase != 0) {
    for (int32_t i = 0; i <= pOrder->count - 2; i++) {
      int32_t e = pOrder->entry[i];
      if (fixed_entry(e)) continue;
      const StencilRec *pS = &stencil_table[stencil_of(e)];
      int32_t bNear = 0;
      for (int32_t k = 0; k < pS->proximity_count && !bNear; k++)
        bNear = fixed_entry(entry_of_stencil(pS->proximity_a[k], 0));
      if (bNear) {
        int32_t lastPos = move_to_group_front(pOrder, i);
        if (lastPos > i) i = lastPos;
      }
    }
  }

  if (layer_type == 1 || layer_type == 2) {
    for (int32_t i = 0; i <= pOrder->count - 2; i++) {
      int32_t e = pOrder->entry[i];
      if (fixed_entry(e) || role_of(e) <= 0) continue;
      const StencilRec *pS = &stencil_table[stencil_of(e)];
      if (fixed_entry(entry_of_stencil(pS->lr_partner, 0))) {
        int32_t lastPos = move_to_group_front(pOrder, i);
        if (lastPos > i) i = lastPos;
      }
    }
  }

  for (int32_t e = 1; e <= n; e++) {
    if (!sB.aTaken[e] && !sB.aExcluded[e]) {
      char zText[80];
      snprintf(zText, sizeof zText, "hg_neighbour_conf(pz=%li): FEHLER 2 !!!", (long)pz);
      append_error_entry("hg_neighbour_conf", g_run_number, pz, zText);
      return 1;
    }
  }
  *pRestart = 0;
  return 0;
}
