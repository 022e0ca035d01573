/*
 * neighbour_conf.cpp: fresh and neighbouring laying orders for the runs of a request, the
 * checkpoint schedule of the dynamic tuning, and the order checks.
 */
#include "nestengine/placement/neighbour_conf.h"

#include <math.h>
#include <stdio.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/dyn_para_tune.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/run_behaviour.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"

// Produces the laying order for one run and checks it before handing it back. hg_neighbour_conf
// decides from the run number whether this is a checkpoint, tunes the dynamic parameters with that
// flag, then either perturbs a copy of g_aux_order or has laying_order_build make a new order. The
// result gets its variant penalty and goes through check_order. Positions in an order count from
// 0; the entry numbers stored there index the arrays of g_cur_plaz. The three statics carry the
// checkpoint schedule from call to call.
static int32_t iCheckpointRequest = -1;
static int32_t iNextCheckpoint = 1;
static int32_t bLastCheckpoint = 0;

int32_t neighbour_checkpoint_flag(void) { return bLastCheckpoint; }

// Takes a position, not an entry number. Without a dl_role array every position has role 0, which
// switches the pair handling off.
static int32_t role_at(const LayingOrderList *pOrder, int32_t i) {
  return g_cur_plaz.dl_role ? g_cur_plaz.dl_role[pOrder->entry[i]] : 0;
}

/* floor(n u) for u in [0, 1], kept below n when the generator returns 1.0 */
static int32_t draw_index(int32_t n) {
  int32_t i = (int32_t)floor(n * rand_unit());
  return i < n ? i : n - 1;
}

static void tune_parameters(int32_t bCheckpoint) {
  if (g_arf_exp.dyn_kind == NAMED_PARAM_DYNAMIC) {
    double v = g_arf_exp.value.d;
    dyn_para_tune_get_para(-1, "hg_auslege_reihenfolge_exp", bCheckpoint, &v);
    g_arf_exp.value.d = v;
  }
  // The tuner works on doubles, so an integer parameter passes through a local and loses its
  // fraction on the way back: 7.9 becomes 7.
  if (g_hgas5eqd.dyn_kind == NAMED_PARAM_DYNAMIC) {
    double v = g_hgas5eqd.value.i;
    dyn_para_tune_get_para(-1, "hg_auslege_strat5_eqd_vertex_num", bCheckpoint, &v);
    g_hgas5eqd.value.i = (int32_t)v;
  }
  if (g_hglr.dyn_kind == NAMED_PARAM_DYNAMIC && g_fresh_order_count > g_lr_warmup) {
    double v = g_hglr.value.i;
    dyn_para_tune_get_para(-1, "hg_links_rechts_plazieren", bCheckpoint, &v);
    g_hglr.value.i = (int32_t)v;
  }
}

int32_t neighbour_change_count(int32_t n) {
  double u = rand_unit();
  double p = 0.0;
  int32_t K = 0;
  // p is the chance of at most K changes: 1/3, 5/9, 19/27 and so on. A draw of u = 0.5 passes 1/3,
  // stops at 5/9 and gives K = 2. The bound n also ends the loop for u = 1.0.
  while (p <= u && K < n) {
    p += (1.0 - p) / 3.0;
    K++;
  }
  return K;
}

/* One neighbour step: K swaps and moves of the base order. */
static void make_neighbour(LayingOrderList *pOrder) {
  laying_order_copy(pOrder, &g_aux_order);
  int32_t n = pOrder->count;
  if (n < 1) return;
  int32_t K = neighbour_change_count(n);
  double smallArea = 0.1 * g_max_stencil_area;
  // Redrawing is bounded because an order may hold no acceptable position; the last draw is then
  // kept. 64 bits keep n * n from overflowing.
  int64_t maxTries = (int64_t)n * n - 1;
  for (int32_t change = 0; change < K; change++) {
    int32_t kind = (int32_t)floor(2.0 * rand_unit());
    if (kind > 1) kind = 1;
    int32_t a = draw_index(n);
    for (int64_t tries = 0; tries < maxTries; tries++) {
      // The area limit binds a only for a move; in a swap a may hold a large piece, while b is
      // limited in both kinds.
      int32_t bBad = role_at(pOrder, a) == 2 ||
                     (kind == 1 && g_cur_plaz.area[pOrder->entry[a]] > smallArea);
      if (!bBad) break;
      a = draw_index(n);
    }
    int32_t b = draw_index(n);
    for (int64_t tries = 0; tries < maxTries; tries++) {
      int32_t bBad = b == a || role_at(pOrder, b) == 2 ||
                     g_cur_plaz.area[pOrder->entry[b]] > smallArea;
      if (!bBad) break;
      b = draw_index(n);
    }
    /* A lower piece left over after the allowed tries would be parted from its upper piece:
       such a change is not made. */
    if (role_at(pOrder, a) == 2 || role_at(pOrder, b) == 2) continue;
    // Keeps the moved piece from landing inside a pair: x, U, L with b = 0 and a = 1 would become
    // U, x, L, but a = 2 gives U, L, x.
    if (kind == 1 && b < a && role_at(pOrder, a) == 1) a = a + 1;
    int32_t bXUpper = a < n && role_at(pOrder, a) == 1;
    int32_t bYUpper = role_at(pOrder, b) == 1;
    if (kind == 0) {
      laying_order_swap(pOrder, a, b);
      // The swap took only the upper pieces along, so a lower piece must follow. U, L, x, y with a
      // = 0, b = 3 becomes y, L, x, U, and moving position 1 to 3 gives y, x, U, L.
      int32_t bXPair = bXUpper && a + 1 < n && role_at(pOrder, a + 1) == 2;
      int32_t bYPair = bYUpper && b + 1 < n && role_at(pOrder, b + 1) == 2;
      if (bXUpper && bYUpper) {
        if (a + 1 < n && b + 1 < n) laying_order_swap(pOrder, a + 1, b + 1);
      } else if (bXPair) {
        laying_order_move(pOrder, a + 1, b < a ? b + 1 : b);
      } else if (bYPair) {
        laying_order_move(pOrder, b + 1, a < b ? a + 1 : a);
      }
    } else {
      if (a >= n) a = n - 1;
      laying_order_move(pOrder, b, a);
      if (bYUpper) {
        // Taking the upper piece out shifts its lower piece down to b, so the same move is
        // repeated: U, L, x with b = 0, a = 2 becomes L, x, U, then x, U, L.
        if (b < a) laying_order_move(pOrder, b, a);
        else if (b + 1 < n && a + 1 < n) laying_order_move(pOrder, b + 1, a + 1);
      }
    }
  }
  /* Overlap partners regrouped behind the piece they may overlap, in list order. */
  for (int32_t i = 0; i < pOrder->count;) {
    const StencilRec *pS = &stencil_table[g_cur_plaz.stencil[pOrder->entry[i]]];
    int32_t np = pS->overlap_count;
    for (int32_t k = 0; k < np; k++) {
      int32_t partner = pS->overlap_partners[k];
      int32_t at = i + k + 1;
      if (at < pOrder->count && g_cur_plaz.stencil[pOrder->entry[at]] == partner) continue;
      int32_t j = -1;
      for (int32_t q = 0; q < pOrder->count && j < 0; q++)
        if (g_cur_plaz.stencil[pOrder->entry[q]] == partner) j = q;
      if (j < 0) continue;
      if (j < i) {
        // Taking a partner from before i shifts the piece itself down by one, hence the decrement:
        // with the partner at 0 and the piece at 2, they end at 2 and 1.
        laying_order_move(pOrder, j, i + k);
        i--;
      } else {
        laying_order_move(pOrder, j, at < pOrder->count ? at : pOrder->count - 1);
      }
    }
    i += 1 + np;
  }
}

static int32_t variant_penalty(void) {
  int32_t n = 0;
  for (int32_t e = 1; e <= g_cur_plaz.count; e++) {
    const StencilRec *pS = &stencil_table[g_cur_plaz.stencil[e]];
    if (pS->variant_role == 1 && pS->variant_group_count > 0 && g_cur_plaz.status[e] != 0) n++;
  }
  return n;
}

static int32_t check_order(const LayingOrderList *pOrder, int32_t pz) {
  char zText[200];
  if (layer_type == 1 || layer_type == 2) {
    for (int32_t i = 1; i < pOrder->count; i++) {
      if (role_at(pOrder, i) != 2 || g_cur_plaz.fixed[pOrder->entry[i]] == 1) continue;
      if (role_at(pOrder, i - 1) == 1) continue;
      snprintf(zText, sizeof zText,
               "Element '%d' in Plazreihenfolge ist dubliert unten zu plazieren, aber Element "
               "'%d' nicht oben",
               (int)i, (int)(i - 1));
      append_error_entry("hg_neighbour_conf", g_run_number, pz, zText);
      return 1;
    }
  }
  // A single entry has no neighbour to compare; without this return, one with overlap partners
  // would be reported.
  if (pOrder->count < 2) return 0;
  for (int32_t p = 0; p < pOrder->count;) {
    int32_t e = pOrder->entry[p];
    const StencilRec *pS = &stencil_table[g_cur_plaz.stencil[e]];
    int32_t np = pS->overlap_count;
    int32_t bPartnerFixed = 0;
    for (int32_t k = 0; k < np && !bPartnerFixed; k++) {
      int32_t t = pS->overlap_partners[k];
      if (t < 1 || t > g_cur_plaz.stencil_count) continue;
      for (int32_t c = 0; c < g_cur_plaz.stencil_entry_counts[t] && !bPartnerFixed; c++)
        bPartnerFixed = g_cur_plaz.fixed[g_cur_plaz.stencil_entries[t][c]] == 1;
    }
    // A fixed piece or partner lifts the demand for adjacency, so only this position is skipped
    // and the following ones are checked on their own.
    if (np <= 0 || g_cur_plaz.fixed[e] == 1 || bPartnerFixed) {
      p++;
      continue;
    }
    for (int32_t k = 0; k < np; k++) {
      int32_t at = p + k + 1;
      if (at < pOrder->count &&
          g_cur_plaz.stencil[pOrder->entry[at]] == pS->overlap_partners[k])
        continue;
      snprintf(zText, sizeof zText,
               "Element '%d' in Plazreihenfolge kann ueberlappt gelegt werden, aber Element "
               "'%d' ist nicht Ueberlappartner",
               (int)p, (int)at);
      append_error_entry("hg_neighbour_conf", g_run_number, pz, zText);
      return 1;
    }
    p += np + 1;
  }
  return 0;
}

int32_t hg_neighbour_conf(int32_t mode, const LayingOrderList *pRunOrder,
                          LayingOrderList *pOrder, int32_t *pRestart) {
  NEST_COUNT_CALL();
  (void)pRunOrder;
  int32_t pz = nCallCount;
  if (iCheckpointRequest != nest_request_number) {
    iCheckpointRequest = nest_request_number;
    iNextCheckpoint = 1;
  }
  bLastCheckpoint = g_run_number >= iNextCheckpoint;
  // Advances one step per call, so if run numbers jump ahead, successive calls are checkpoints
  // until the schedule has caught up.
  if (bLastCheckpoint) iNextCheckpoint = (int32_t)ceil(1.3 * (double)iNextCheckpoint);
  tune_parameters(bLastCheckpoint);

  if (mode == NEIGHBOUR_STEP) {
    make_neighbour(pOrder);
    *pRestart = 0;
  } else if (mode == NEIGHBOUR_FRESH) {
    if (laying_order_build(pOrder, pRestart, pz) != 0) return 1;
  } else {
    // An unknown mode fails without a message and leaves pOrder and *pRestart untouched, though
    // the schedule and tuning have already advanced.
    return 1;
  }
  pOrder->variant_penalty = variant_penalty();
  return check_order(pOrder, pz);
}
