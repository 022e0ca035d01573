/*
 * strategy_choice.h: the statistics of the "AUTO" strategy portfolio, which the run loop feeds
 * after every run and the strategy choice reads to pick the next portfolio entry.
 *
 * The portfolio and its choice come with the position strategy choice; until then the
 * statistics are not active and recording a run changes nothing.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_STRATEGY_CHOICE_H
#define VESTAMO_NESTENGINE_PLACEMENT_STRATEGY_CHOICE_H

#include <stdint.h>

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

#endif
