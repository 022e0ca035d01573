/*
 * strategy_choice.h: which position strategy a run and each candidate use, and the
 * statistics of the "AUTO" strategy portfolio, which the run loop feeds after every run.
 *
 * Per run: with the configuration "AUTO" hg_choose_run_strategy draws one portfolio entry
 * (strategy, "hglr", "fixts", laying order exponent), weighted by how late in the search each
 * entry last improved the marker; with any other configuration a phased schedule gives
 * strategy 1 for the first runs, then 100 for the stencil set classes 1 and 2, then "hgas".
 * Per candidate: a tight stripe, the fold side, a placed common-strip partner, an odd number of
 * placed overlap partners and small entries override the run strategy.
 *
 * Owns the portfolio, the schedule state and the run values below that the run loop sets
 * (piece count of the laying, limits, elapsed time) and g_strategy_switched, which the run
 * loop reads and clears. All per-request state is rebuilt when nest_request_number grows.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_STRATEGY_CHOICE_H
#define VESTAMO_NESTENGINE_PLACEMENT_STRATEGY_CHOICE_H

#include <stdint.h>

#include "nestengine/hodographs/run_placement.h"

typedef struct AutoStrategyStats {
  int32_t active;          /* 0 at the start of a request */
  int32_t current;         /* the portfolio entry used in the current run */
  int32_t entry_count;     /* portfolio entries */
  double *score_sum;       /* per entry: run numbers of its improvements, summed */
  int32_t *use_count;      /* per entry: runs it was used in */
  int32_t param_count;     /* tuned parameters */
  double *param_increment; /* per parameter: its current increment */
  double *param_sum;
  int32_t *param_uses;
} AutoStrategyStats;

extern AutoStrategyStats g_auto_stats;

/* One setting of the portfolio */
typedef struct StrategyPortfolioEntry {
  int32_t strategy;
  int32_t hglr;
  int32_t fixts;
  double arf_exp;
  double max_share;   /* the largest probability the entry may get */
} StrategyPortfolioEntry;

extern StrategyPortfolioEntry *g_strategy_portfolio; /* owned; rebuilt per "AUTO" request */
extern int32_t g_strategy_portfolio_count;

/* Run values the run loop sets */
extern int32_t g_piece_count2;     /* pieces of the laying (base stencils' copies) */
extern double g_time_limit_min;    /* the request's time limit in minutes; 0 none */
extern int32_t g_max_runs;         /* the run limit; 2147483647 none */
extern double g_elapsed_s;         /* seconds since the request began */
extern int32_t g_strategy_switched; /* raised when the schedule moves on; the run loop clears */

/* The strategy of the candidate in *pStrategy. 0. */
int32_t plaz_candidate_strategy(const PlacementRec *pPlaz, const PlazCandidateRec *pCand,
                                int32_t *pStrategy);
/* The run's strategy in *pStrategy. 0. */
int32_t hg_choose_run_strategy(int32_t *pStrategy);
/* Builds the portfolio. 0, or 99 when memory is short (no portfolio). */
int32_t hg_build_strategy_portfolio(void);
/* Frees the portfolio and its statistics. */
void strategy_choice_free(void);

/* Installs the per-candidate choice into the hodograph routines' strategy hook. 0. */
int32_t strategy_choice_install(void);

#endif
