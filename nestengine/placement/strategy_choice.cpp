/*
 * strategy_choice.cpp: the run strategy (portfolio draw or phased schedule) and the
 * per-candidate overrides.
 */
#include "nestengine/placement/strategy_choice.h"

#include <math.h>
#include <string.h>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/hodographs/free_positions.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/run_behaviour.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/shape_classes.h"

// Picks the strategy number by which positions are searched, once per run and again for each
// candidate. hg_choose_run_strategy resets the per-request state when nest_request_number has
// grown, then makes a weighted random draw for "AUTO" or follows a three-phase schedule otherwise;
// both can also overwrite g_hglr and g_fixts, and the draw sets g_arf_exp. The draw weighs entries
// by score_sum and use_count, which start at zero with each "AUTO" request.
// plaz_candidate_strategy starts from the run's strategy and lets properties of the candidate
// replace it; the hodograph routines reach it through a hook set during static initialisation.
AutoStrategyStats g_auto_stats = {0, 0, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr};
StrategyPortfolioEntry *g_strategy_portfolio = nullptr;
int32_t g_strategy_portfolio_count = 0;

int32_t g_piece_count2 = 0;
double g_time_limit_min = 0.0;
int32_t g_max_runs = 2147483647;
double g_elapsed_s = 0.0;
int32_t g_strategy_switched = 0;

/* Run strategy state, per request */
static int32_t nRunsSeen = 0;
// Stays -1 until the warm-up is over, then holds the run at which the statistics were restarted,
// so that the restart happens once per request.
static int32_t iFirstCountedRun = -1;
static int32_t bFirstYieldPending = 1;
static int32_t nRequestSeen = 0;
static int32_t nRunSeen = -1;
// Only moves forward within a request, from 1 to 3; new_request puts it back to 1.
static int32_t iPhase = 1;
// The values at the start of a request without "AUTO": phase 2 overwrites fixts, and phase 3 needs
// both to restore the caller's settings.
static int32_t nSavedHglr = 0, nSavedFixts = 0;

/* Per-candidate state. The wide small-entry flag is cleared with every new request, so that a
   seed gives the same result whatever requests ran before. */
static int32_t nCandRequestSeen = 0;
static int32_t nCandRunSeen = -1;
static int32_t bWideSmall = 0;

static int32_t is_auto(void) { return strcmp(g_config_code, "AUTO") == 0; }

void strategy_choice_free(void) {
  ne_free(g_strategy_portfolio);
  g_strategy_portfolio = nullptr;
  g_strategy_portfolio_count = 0;
  ne_free(g_auto_stats.score_sum);
  ne_free(g_auto_stats.use_count);
  g_auto_stats.score_sum = nullptr;
  g_auto_stats.use_count = nullptr;
  g_auto_stats.entry_count = 0;
  g_auto_stats.current = 0;
  g_auto_stats.active = 0;
}

static int32_t add_entry(StrategyPortfolioEntry *a, int32_t *pN, int32_t strategy, int32_t hglr,
                         int32_t fixts, double arf, double share) {
  a[*pN] = StrategyPortfolioEntry{strategy, hglr, fixts, arf, share};
  (*pN)++;
  return 0;
}

int32_t hg_build_strategy_portfolio(void) {
  ne_free(g_strategy_portfolio);
  g_strategy_portfolio = nullptr;
  g_strategy_portfolio_count = 0;
  // Five is the most the calls below can add. portfolio_draw keeps its weights in local arrays of
  // five as well, so another entry means enlarging both.
  StrategyPortfolioEntry *a = (StrategyPortfolioEntry *)ne_malloc(5 * sizeof *a);
  if (!a) return 99;
  int32_t n = 0, m = g_piece_count2 - g_small_stencil_count;
  int32_t hgas = g_hgas.value.i, fixts = g_fixts.value.i;
  double arf = g_arf_exp.value.d;
  add_entry(a, &n, hgas, g_hglr.value.i, fixts, arf, 1.0);
  add_entry(a, &n, 1, 1, fixts, arf, 0.1);
  if (g_piece_count2 < 600 && m < 100) {
    // The cap falls as the number m of pieces that are not small grows: m = 50 gives 0.5, m = 90
    // gives 0.1, and from 100 on the entry is left out.
    double share = m < 20 ? 1.0 : m < 40 ? 0.8 : m < 60 ? 0.5 : m < 80 ? 0.3 : 0.1;
    add_entry(a, &n, hgas, 3, fixts, arf, share);
  }
  if (m < 17) add_entry(a, &n, 3, 3, fixts, arf, 1.0);
  if (g_product_class == 1 || g_product_class == 2) add_entry(a, &n, 100, 1, 0, arf, 0.9);
  g_strategy_portfolio = a;
  g_strategy_portfolio_count = n;
  return 0;
}

static void new_request(void) {
  if (is_auto()) {
    strategy_choice_free();
    hg_build_strategy_portfolio();
    int32_t K = g_strategy_portfolio_count;
    g_auto_stats.score_sum = K > 0 ? (double *)ne_calloc((size_t)K, sizeof(double)) : nullptr;
    g_auto_stats.use_count = K > 0 ? (int32_t *)ne_calloc((size_t)K, sizeof(int32_t)) : nullptr;
    // With K = 0 the arrays are null and portfolio_draw returns g_hgas, the strategy that entry 0
    // holds too. A failed portfolio build ends here as well, since its count is then 0.
    if (!g_auto_stats.score_sum || !g_auto_stats.use_count) {
      /* Without statistics the portfolio cannot be weighted: keep entry 0 only. */
      ne_free(g_auto_stats.score_sum);
      ne_free(g_auto_stats.use_count);
      g_auto_stats.score_sum = nullptr;
      g_auto_stats.use_count = nullptr;
      K = 0;
    }
    g_auto_stats.entry_count = K;
    g_auto_stats.current = 0;
    iFirstCountedRun = -1;
    bFirstYieldPending = 1;
    nRunsSeen = 0;
    g_auto_stats.active = 0;
  } else {
    nSavedHglr = g_hglr.value.i;
    nSavedFixts = g_fixts.value.i;
  }
  nRunSeen = -1;
  nRequestSeen = nest_request_number;
  iPhase = 1;
}

// Weights the entries, caps them, draws one by cumulative sum and writes its settings into the
// named parameters. Every call advances the run count and the random sequence, which is why
// hg_choose_run_strategy calls it once per run.
static int32_t portfolio_draw(void) {
  int32_t K = g_auto_stats.entry_count;
  if (K < 1 || !g_strategy_portfolio) return g_hgas.value.i;
  nRunsSeen++;
  // Improvements during the warm-up say little about the entries that are barred until then, so
  // all counts begin again here.
  if (iFirstCountedRun == -1 && g_fresh_order_count >= g_lr_warmup) {
    iFirstCountedRun = nRunsSeen;
    for (int32_t i = 0; i < K; i++) {
      g_auto_stats.score_sum[i] = 0.0;
      g_auto_stats.use_count[i] = 0;
    }
  }
  double aW[5];
  int32_t aDone[5] = {0, 0, 0, 0, 0};
  // The first 5 * K draws use equal weights, to gather some use of each entry before the means
  // count.
  if (nRunsSeen > 5 * K) {
    double aMean[5], A = 0.0, B = 0.0;
    for (int32_t i = 0; i < K; i++) {
      aMean[i] = g_auto_stats.use_count[i] > 0
                     ? g_auto_stats.score_sum[i] / g_auto_stats.use_count[i]
                     : 0.0;
      if (i == 0 || aMean[i] > A) A = aMean[i];
      if (i == 0 || aMean[i] < B) B = aMean[i];
    }
    double sum = 0.0;
    for (int32_t i = 0; i < K; i++) {
      if (A - B == 0.0) {
        aW[i] = 1.0;
      } else {
        double c = (g_auto_stats.use_count[i] == 0 || aMean[i] <= 0.05) ? 0.05 : aMean[i];
        // A weight is the entry's mean relative to the best one, but at least 0.3 / K, so a poor
        // entry is still tried: with K = 5 and means 40 and 1 the weights before scaling are 1.0
        // and 0.06.
        aW[i] = fmax(0.3 / K, c / A);
      }
      sum += aW[i];
    }
    for (int32_t i = 0; i < K; i++) aW[i] /= sum;
  } else {
    for (int32_t i = 0; i < K; i++) aW[i] = 1.0 / K;
  }
  double R = 0.0, F = 0.0;
  for (int32_t i = 0; i < K; i++) {
    const StrategyPortfolioEntry *p = &g_strategy_portfolio[i];
    // During the warm-up only entries with hglr 1 can be drawn; the share of the others goes into
    // R.
    if (p->hglr != 1 && g_fresh_order_count < g_lr_warmup) {
      R += aW[i];
      aW[i] = 0.0;
      aDone[i] = 1;
    }
    if (!aDone[i] && aW[i] > p->max_share) {
      R += aW[i] - p->max_share;
      aW[i] = p->max_share;
      aDone[i] = 1;
    }
    if (!aDone[i]) F += aW[i];
  }
  // Hands the collected share to the entries neither barred nor capped, in proportion to their
  // weights. Five entries at 0.2 with one capped at 0.1 give R = 0.1 and F = 0.8, so each of the
  // others rises to 0.225.
  if (R != 0.0 && F > 0.0)
    for (int32_t i = 0; i < K; i++)
      if (!aDone[i]) aW[i] += aW[i] / F * R;
  double u = rand_unit();
  if (u >= 1.0) u = 0.0;
  int32_t idx = 0, bFound = 0;
  double cum = 0.0;
  for (int32_t i = 0; i < K && !bFound; i++) {
    cum += aW[i];
    if (cum >= u) {
      idx = i;
      bFound = 1;
    }
  }
  // The draw counts only once a marker exists. Before that entry 1 (strategy 1, hglr 1) is forced,
  // and during the first fresh orders entry 0, the configured settings.
  if (g_best_yield > 0.0) {
    if (bFirstYieldPending) {
      bFirstYieldPending = 0;
      g_strategy_switched = 1;
    }
    if (g_fresh_order_count < 5)
      idx = 0;
    else
      g_auto_stats.active = 1;
  } else {
    idx = 1;
  }
  if (idx >= K) idx = rand_uniform_int(0, K - 1);
  g_auto_stats.current = idx;
  const StrategyPortfolioEntry *p = &g_strategy_portfolio[idx];
  g_hglr.value.i = p->hglr;
  g_fixts.value.i = p->fixts;
  u = rand_unit();
  if (u >= 1.0) u = 0.0;
  double f;
  if (g_piece_count2 <= 20)
    f = 3.5 * u + 0.5;
  else if (g_piece_count2 <= 40)
    f = 2.7 * u + 0.8;
  else if (g_piece_count2 <= 60)
    f = 2.0 * u + 1.0;
  else if (g_piece_count2 <= 80)
    f = 1.5 * u + 1.0;
  else
    f = u + 1.0;
  // Scales the exponent stored in the entry, not the current parameter, so factors do not pile up
  // from run to run. With 15 pieces and u = 0.5, f is 2.25; a stored 4 becomes 9, a stored 6 is
  // cut from 13.5 to 12.
  g_arf_exp.value.d = fmin(f * p->arf_exp, 12.0);
  return p->strategy;
}

static int32_t phased_schedule(void) {
  int32_t bChanged = 0;
  if (iPhase == 1) {
    int32_t E = g_cur_plaz.count;
    if (g_time_limit_min > 0.0 && E > 0) {
      // The run quota shrinks with the square of the entry count: 5 minutes and 100 entries give
      // 50 runs, which must also begin within the first 30 seconds. At most 500 are allowed.
      double v = floor(100000.0 * g_time_limit_min / ((double)E * E) + 0.5);
      int32_t n = v > 500.0 ? 500 : (int32_t)v;
      if (g_run_number < n && g_elapsed_s < 60.0 * g_time_limit_min * 0.1) return 1;
    }
    if (g_max_runs < 2147483647) {
      int32_t n = g_max_runs / 10;
      if (n > 500) n = 500;
      if (g_run_number < n) return 1;
    }
    iPhase = 2;
    bChanged = 1;
  }
  // Phase 2 lasts until 70 % of the time or half of the runs are used, whichever limit holds
  // longer; without any limit, or for other classes, it is passed over at once.
  if (iPhase == 2) {
    if ((g_product_class == 1 || g_product_class == 2) &&
        ((g_time_limit_min > 0.0 && g_elapsed_s < 60.0 * g_time_limit_min * 0.7) ||
         (g_max_runs < 2147483647 && g_run_number < g_max_runs / 2))) {
      g_fixts.value.i = 0;
      if (bChanged) g_strategy_switched = 1;
      return 100;
    }
    iPhase = 3;
    bChanged = 1;
  }
  g_hglr.value.i = nSavedHglr;
  g_fixts.value.i = nSavedFixts;
  if (bChanged) g_strategy_switched = 1;
  return g_hgas.value.i;
}

int32_t hg_choose_run_strategy(int32_t *pStrategy) {
  // Further calls in the same run must return the entry already drawn; a new draw would change the
  // parameters in the middle of the run.
  if (is_auto() && g_run_number == nRunSeen && nest_request_number <= nRequestSeen) {
    *pStrategy = g_auto_stats.entry_count > 0 && g_strategy_portfolio
                     ? g_strategy_portfolio[g_auto_stats.current].strategy
                     : g_hgas.value.i;
    return 0;
  }
  if (nest_request_number > nRequestSeen) new_request();
  if (g_has_common_strip && g_piece_count2 < 50) g_arf_exp.value.d = rand_uniform_real(0.8, 4.0);
  if (is_auto()) {
    *pStrategy = portfolio_draw();
  } else {
    *pStrategy = phased_schedule();
  }
  nRunSeen = g_run_number;
  return 0;
}

/* ---- Per candidate ---- */

static int32_t first_entry_placed(const PlacementRec *pPlaz, int32_t s) {
  if (s < 1 || s > pPlaz->stencil_count || !pPlaz->stencil_entries ||
      pPlaz->stencil_entry_counts[s] < 1)
    return 0;
  int32_t e = pPlaz->stencil_entries[s][0];
  return e >= 1 && e <= pPlaz->count && pPlaz->placed[e] == 1;
}

// The rules are tried in order and most return at once: tight stripe (-1), placed strip partner
// (-3), odd overlap count (-2), then size. The fold side only changes s, so the later rules still
// apply to it.
int32_t plaz_candidate_strategy(const PlacementRec *pPlaz, const PlazCandidateRec *pCand,
                                int32_t *pStrategy) {
  if (nest_request_number > nCandRequestSeen) {
    nCandRequestSeen = nest_request_number;
    nCandRunSeen = -1;
    bWideSmall = 0;
  }
  if (g_run_number != nCandRunSeen) {
    nCandRunSeen = g_run_number;
    if (g_piece_count > 300) {
      double u = rand_unit();
      // Once raised, the flag stays up for the remaining runs of the request.
      if (u > 0.25 && u < 1.0) bWideSmall = 1;
    }
  }
  int32_t s;
  if (is_auto())
    s = g_hgas.value.i;
  else
    hg_choose_run_strategy(&s);
  int32_t k = pCand->stencil;
  if (k < 1 || k > stencil_count) {
    *pStrategy = s;
    return 0;
  }
  const StencilRec *st = &stencil_table[k];
  for (int32_t i = 0; i < st->fixed_position_count; i++) {
    const StencilFixedPosition *f = &st->fixed_positions[i];
    if (fabs(f->angle - pCand->angle) < 1e-6 && f->flip == pCand->flip &&
        f->height_class == FIXED_Y_TIGHT) {
      *pStrategy = -1;
      return 0;
    }
  }
  int32_t e = pCand->entry;
  if (e >= 1 && e <= pPlaz->count && pPlaz->fold_side_class) {
    int32_t c = pPlaz->fold_side_class[e];
    if (c == 2) {
      s = -1;
    } else if (c != 0 && c != 1 && c != 3) {
      char z[64];
      snprintf(z, sizeof z, "fold_placement_info==%d nicht bekannt", c);
      append_error_entry("bestimme_strategie_fuer_ermittlung_plaz_pos_aus_hodo", dl, -1, z);
    }
  }
  for (int32_t i = 0; i < st->strip_count; i++) {
    const StencilStrip *r = st->strips[i];
    for (int32_t j = 0; r && j < r->partner_count; j++)
      if (first_entry_placed(pPlaz, r->partners[j])) {
        *pStrategy = -3;
        return 0;
      }
  }
  if ((layer_type == 1 || layer_type == 2) && st->overlap_count > 0) {
    int32_t n = 0;
    for (int32_t i = 0; i < st->overlap_count; i++)
      n += first_entry_placed(pPlaz, st->overlap_partners[i]);
    // One placed partner calls for the overlap strategy; with two, the pair is taken as complete
    // and the next rules decide.
    if (n % 2 == 1) {
      *pStrategy = -2;
      return 0;
    }
  }
  if (e >= 1 && e <= pPlaz->count && pPlaz->area) {
    double a = pPlaz->area[e];
    // With the wide flag the bound for small entries is 5 % of the largest stencil area instead of
    // 1 %.
    if (bWideSmall && a < 0.05 * g_max_stencil_area) {
      *pStrategy = 1;
      return 0;
    }
    if (a < 0.01 * g_max_stencil_area) s = 1;
  }
  *pStrategy = s;
  return 0;
}

/* The hodograph routines size their search window by the candidate's strategy. */
static int32_t strategy_for_hodographs(const PlacementRec *pPlaz, const PlazCandidateRec *pCand) {
  int32_t s = 0;
  plaz_candidate_strategy(pPlaz, pCand, &s);
  return s;
}

int32_t strategy_choice_install(void) {
  bestimme_strategie_fuer_ermittlung_plaz_pos_aus_hodo = strategy_for_hodographs;
  return 0;
}

// Initialising this constant runs the installation during static initialisation, so no caller has
// to do it; the comma expression only supplies a value.
[[maybe_unused]] static const int bStrategyInstalled = (strategy_choice_install(), 1);
