/*
 * start_positions.cpp: the start and end positions of the entries of a run.
 */
#include "nestengine/placement/start_positions.h"

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/statistics.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/run_behaviour.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"

// Decides at which x an entry is laid: starting at the surface's left edge, or ending at a target
// marker length. The run start call has to come first, since it fills the file-wide list and on
// some runs renews the yield increment behind the target. Choose calls then draw from that list at
// random until a position suits the wanted side.
#define LR_POS_CAPACITY 2  /* a start and an end position at most */
#define GAIN_HISTORY 1000  /* the most recent run gains that renew e */

double g_yield_step = 0.1;

typedef struct LrPosition {
  double x;
  int32_t kind;
} LrPosition;

static LrPosition aList[LR_POS_CAPACITY];
static int32_t nList = 0;

int32_t lr_start_position_count(void) { return nList; }

int32_t lr_start_position_at(int32_t i, double *pX, int32_t *pKind) {
  if (i < 0 || i >= nList) return 1;
  *pX = aList[i].x;
  *pKind = aList[i].kind;
  return 0;
}

/* e for the run: early runs draw it from a range that narrows as the runs go on; later ones
   take the recent gains, between 0.1 and 2.0. */
static void renew_yield_step(int32_t gain_slot) {
  int32_t run = g_run_number;
  int32_t limit = stencil_count < 20 ? 2000 : stencil_count < 40 ? 1500
                : stencil_count < 60 ? 1000 : 0;
  if (run < limit) {
    // With fewer than 20 stencils the upper bound falls from 20 at run 0 to 12.5 at run 1000 and
    // nears 5 at run 2000. A limit of 0 skips this phase.
    g_yield_step = rand_uniform_real(0.1, 20.0 - 15.0 * run / (double)limit);
    return;
  }
  double m = 0.0;
  if (gain_slot >= 0) statistik_mivasta_amw_over_last_n(gain_slot, GAIN_HISTORY, 0, &m);
  if (m >= 2.0) {
    g_yield_step = 2.0;
    return;
  }
  double u = rand_uniform_real(0.1, 0.5);
  // Without a gain slot m stays 0, so a fresh draw between 0.1 and 0.5 is taken.
  g_yield_step = m > u ? m : rand_uniform_real(0.1, 0.5);
}

int32_t lr_start_positions(const PlacementRec *pPlaz, int32_t e, int32_t flip, double angle,
                           int32_t side, double *pX, int32_t *pFlag, int32_t mode,
                           int32_t gain_slot) {
  (void)side;
  double minX = g_surface_box.min_x;
  if (mode == LR_POS_RUN_START) {
    NEST_COUNT_CALL();
    nList = 0;
    // Under value 2 the list stays empty during warm-up, and choosing then falls back to the left
    // edge.
    if (g_hglr.value.i != 2) aList[nList++] = LrPosition{minX, LR_POS_START};
    if (g_hglr.value.i == 1 || g_fresh_order_count < g_lr_warmup) return 0;
    if (g_run_number < 2000 || g_run_number % 200 == 0) renew_yield_step(gain_slot);
    // The length at which the net area fills the target percentage: yield 80 plus 5, area 850 and
    // width 10 give 100 / 85 * 850 / 10 = 100.
    double x = 100.0 / (g_best_yield + g_yield_step) * g_total_net_area / g_surface_width;
    aList[nList++] = LrPosition{x, LR_POS_END};
    return 0;
  }
  if (mode != LR_POS_CHOOSE) return 0;
  if (g_fresh_order_count < g_lr_warmup || nList == 0) {
    *pX = minX;
    *pFlag = 1;
    return 0;
  }
  double w = 0.0;
  bestimme_extremwerte_einer_flip_dreh_schabl(pPlaz->stencil[e], flip, angle, EXTREMES_REQUEST,
                                              nullptr, nullptr, nullptr, nullptr, nullptr, &w,
                                              nullptr);
  int32_t wanted = *pFlag;
  // Random draws can keep missing, so they are bounded: two positions allow 11.
  for (int32_t draws = 1; draws <= 5 * nList + 1; draws++) {
    const LrPosition *pP = &aList[rand_uniform_int(0, nList - 1)];
    *pX = pP->x;
    if (wanted == 0 && pP->kind == LR_POS_END && pP->x - w > minX - 0.001) {
      *pFlag = 0;
      return 0;
    }
    if (wanted == 1 && pP->kind == LR_POS_START && pP->x + w < g_ref_length + 0.001) {
      *pFlag = 1;
      return 0;
    }
  }
  *pX = aList[0].x;
  *pFlag = 1;
  return 0;
}
