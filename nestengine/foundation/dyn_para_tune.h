/*
 * dyn_para_tune.h: tuning of engine parameters from run to run.
 *
 * A tunable parameter has value ranges. For each run a value is drawn: a range by its
 * probability, then a value uniformly within it. Each run reports the gain it achieved with the
 * value it used; the gain is credited to that value's range, and from time to time (every
 * update_interval draws, or when a draw asks for it) the ranges are re-weighted: ranges whose
 * runs gained more become likelier, and no range falls below a floor, so every range stays in
 * play. The very first draw re-weights, so it comes from uniform probabilities.
 *
 * Routines take an id (the registry slot) or -1 with a name to look the parameter up. A name
 * not registered gives id -1 and a trace message; nothing is tuned then. All randomness comes
 * from the engine's one generator (random_numbers.h), two draws per value.
 *
 * Owns the registry: one request fills it (the run preparation registers the parameters) and
 * its clean-up (free_all_stencils) empties it.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_DYN_PARA_TUNE_H
#define VESTAMO_NESTENGINE_FOUNDATION_DYN_PARA_TUNE_H

#include <stdint.h>

typedef struct DynTuneRec {
  char *name;                /* owned; the key of lookups */
  double *ranges;            /* owned; range_count (low, high) pairs */
  double *gain_sums;         /* owned; per range, gains reported since the last re-weighting */
  int32_t *use_counts;       /* owned; per range, reports since the last re-weighting */
  double *scores;            /* owned; per range, the smoothed score */
  double *cumulative;        /* owned; range_count + 1 cumulative probabilities, 0 ... 1 */
  int32_t range_count;
  int32_t reports;           /* reports since the last re-weighting */
  int32_t current_range;     /* range of the last drawn value; -1 before the first draw */
  double current_value;      /* the last drawn value; 1e100 before the first draw */
  int32_t update_interval;   /* draws between re-weightings */
  int32_t draws_since_update;/* 2147483647 when registered, so that the first draw re-weights */
} DynTuneRec;

/* The registry: dyn_tune_count slots, each in use (flag 1) or free (0). */
extern DynTuneRec *dyn_tune_registry;
extern int32_t *dyn_tune_in_use;
extern int32_t dyn_tune_count;

/* Registers a parameter with range_count (low, high) pairs of aRanges (copied) and its update
   interval; the four further values are not used by the tuning. The id goes to *pId (may be
   null). Returns 0, or 99 when memory is short (nothing registered, *pId -1). */
int32_t dyn_para_tune_init_para(const char *zName, const double *aRanges, int32_t range_count,
                                int32_t update_interval, int32_t unused1, int32_t unused2,
                                int32_t unused3, int32_t unused4, int32_t *pId);
/* Credits the gain of a run to the range of the value it used. Returns 0. */
int32_t dyn_para_tune_add_result(int32_t id, const char *zName, double value, double gain);
/* Draws the value for the next run into *pValue (left alone when the parameter is unknown or
   has no range); a nonzero force re-weights first. Returns 0. */
int32_t dyn_para_tune_get_para(int32_t id, const char *zName, int32_t force, double *pValue);
/* Re-weights the ranges from the gains reported. Returns 0. */
int32_t dyn_para_tune_update_para(int32_t id, const char *zName);
/* The id of the in-use parameter of that exact name: 0 found, 1 not found (*pId -1). */
int32_t dyn_para_tune_ermittle_id_aus_name(const char *zName, int32_t *pId);
/* dyn_para_tune_free_all: frees every registered parameter and the registry. Returns 0. */
int32_t dyn_para_tune_free(void);

#endif
