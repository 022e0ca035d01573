/*
 * dyn_para_tune.cpp: the tuning registry and its draws (see dyn_para_tune.h).
 */
#include "nestengine/foundation/dyn_para_tune.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "nestengine/foundation/array_growth.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/engine_strings.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/trace.h"

/* A value this close to 0 does not count towards the floor. */
#define SCORE_ZERO 1e-9
/* Weights of the new value and of the old score in the smoothed score. */
#define SCORE_NEW_WEIGHT 0.375
// The two weights add up to 0.5, not 1. As the new value already contains the old score, a range
// that is not raised to the floor gets 0.375 * d + 0.5 * score, so past gains fade by half at each
// re-weighting.
#define SCORE_OLD_WEIGHT 0.125
/* Ranges get at least 1 / (4n) of the weight of the others, roughly. */
#define FLOOR_DIVISOR 4
#define NO_DRAW_YET 1e100

DynTuneRec *dyn_tune_registry = nullptr;
int32_t *dyn_tune_in_use = nullptr;
int32_t dyn_tune_count = 0;

static void free_record(DynTuneRec *p) {
  ne_free(p->name);
  ne_free(p->ranges);
  ne_free(p->gain_sums);
  ne_free(p->use_counts);
  ne_free(p->scores);
  ne_free(p->cumulative);
  // Zeroing drops the freed pointers, so a second call on the same record frees only nulls.
  memset(p, 0, sizeof *p);
}

int32_t dyn_para_tune_ermittle_id_aus_name(const char *zName, int32_t *pId) {
  *pId = -1;
  // The lowest slot wins. Registration does not check for duplicates, so a second parameter of the
  // same name is reached by its id only.
  for (int32_t i = 0; zName && i < dyn_tune_count; i++) {
    if (dyn_tune_in_use[i] && strcmp(dyn_tune_registry[i].name, zName) == 0) {
      *pId = i;
      return 0;
    }
  }
  char zText[200];
  snprintf(zText, sizeof zText,
           "dyn_para_tune_ermittle_id_aus_name(): Parameternamen '%.100s' nicht gefunden ...",
           zName ? zName : "");
  trace_message(zText, 1, 1);
  return 1;
}

/* The record of id, or of the name when id is -1; null when there is none. */
static DynTuneRec *find_record(int32_t id, const char *zName) {
  // Only -1 leads to the name lookup and its trace message; another id out of range gives null
  // silently. The pointer returned holds only until the registry next grows or is freed.
  if (id == -1 && dyn_para_tune_ermittle_id_aus_name(zName, &id) != 0) return nullptr;
  if (id < 0 || id >= dyn_tune_count || !dyn_tune_in_use[id]) return nullptr;
  return &dyn_tune_registry[id];
}

int32_t dyn_para_tune_init_para(const char *zName, const double *aRanges, int32_t range_count,
                                int32_t update_interval, int32_t unused1, int32_t unused2,
                                int32_t unused3, int32_t unused4, int32_t *pId) {
  (void)unused1;
  (void)unused2;
  (void)unused3;
  (void)unused4;
  if (pId) *pId = -1;
  // The upper limit keeps 2 * k + 1 and FLOOR_DIVISOR * n within 32 bits.
  if (range_count < 0 || (range_count > 0 && !aRanges) || range_count > 100000000) return 99;
  DynTuneRec sNew;
  // All pointers start as null, so free_record can clean up after any of the allocations below has
  // failed.
  memset(&sNew, 0, sizeof sNew);
  size_t n = (size_t)range_count;
  sNew.name = string_duplicate(zName ? zName : "");
  sNew.ranges = (double *)ne_malloc((n > 0 ? 2 * n : 1) * sizeof(double));
  sNew.gain_sums = (double *)ne_calloc(n > 0 ? n : 1, sizeof(double));
  sNew.use_counts = (int32_t *)ne_calloc(n > 0 ? n : 1, sizeof(int32_t));
  sNew.scores = (double *)ne_calloc(n > 0 ? n : 1, sizeof(double));
  sNew.cumulative = (double *)ne_calloc(n + 1, sizeof(double));
  if (!sNew.name || !sNew.ranges || !sNew.gain_sums || !sNew.use_counts || !sNew.scores ||
      !sNew.cumulative) {
    free_record(&sNew);
    return 99;
  }
  if (n > 0) memcpy(sNew.ranges, aRanges, 2 * n * sizeof(double));
  sNew.range_count = range_count;
  sNew.current_range = -1;
  sNew.current_value = NO_DRAW_YET;
  sNew.update_interval = update_interval;
  sNew.draws_since_update = 2147483647;

  int32_t slot = 0;
  while (slot < dyn_tune_count && dyn_tune_in_use[slot]) slot++;
  if (slot == dyn_tune_count) {
    DynTuneRec *aRecs = (DynTuneRec *)grow_or_alloc_array(dyn_tune_registry, dyn_tune_count,
                                                          dyn_tune_count + 1, sizeof *aRecs);
    if (!aRecs) {
      free_record(&sNew);
      return 99;
    }
    dyn_tune_registry = aRecs;
    int32_t *aFlags = (int32_t *)grow_or_alloc_array(dyn_tune_in_use, dyn_tune_count,
                                                     dyn_tune_count + 1, sizeof *aFlags);
    if (!aFlags) {
      free_record(&sNew);
      return 99;
    }
    dyn_tune_in_use = aFlags;
    // The count rises only once both arrays have grown, so a failure in either leaves the
    // registered slots as they were.
    dyn_tune_count++;
  }
  // The slot takes over the blocks of sNew, which must not be freed from here on.
  dyn_tune_registry[slot] = sNew;
  dyn_tune_in_use[slot] = 1;
  if (pId) *pId = slot;
  return 0;
}

int32_t dyn_para_tune_add_result(int32_t id, const char *zName, double value, double gain) {
  DynTuneRec *p = find_record(id, zName);
  if (!p) return 0;
  int32_t r = -1;
  // The value handed back unchanged is credited to the range it was drawn from, even where ranges
  // overlap. Any other value goes to the first range that contains it: with 0 to 1 and 1 to 2, a 1
  // counts for the first.
  if (value == p->current_value && p->current_range >= 0 && p->current_range < p->range_count) {
    r = p->current_range;
  } else {
    for (int32_t k = 0; k < p->range_count && r < 0; k++)
      if (p->ranges[2 * k] <= value && value <= p->ranges[2 * k + 1]) r = k;
  }
  if (r >= 0) {
    p->gain_sums[r] += gain;
    p->use_counts[r]++;
  }
  p->reports++;
  return 0;
}

static void reweight(DynTuneRec *p) {
  int32_t n = p->range_count;
  if (n < 1) return;
  double m = 0.0, M = 0.0;
  for (int32_t k = 0; k < n; k++) {
    /* The mean gain of the range's runs, kept in the cumulative slot until step 5. */
    double a = p->gain_sums[k] / (p->use_counts[k] > 1 ? p->use_counts[k] : 1);
    // A range without reports gets mean 0, which ranks it above a range whose runs lost.
    p->cumulative[k] = a;
    if (k == 0 || a < m) m = a;
    if (k == 0 || a > M) M = a;
  }
  double S = 0.0;
  int32_t z = 0;
  for (int32_t k = 0; k < n; k++) {
    double d = p->cumulative[k] - m;
    // Scales the means to 0 ... 1, so the unit of the gain has no influence. When all means are
    // equal, d stays 0 and the old scores alone decide.
    if (M != m) d /= M - m;
    double v = d + p->scores[k];
    p->cumulative[k] = v;
    if (fabs(v) >= SCORE_ZERO) S += v;
    else z++;
  }
  // With two ranges, means 5 and 2 and no scores yet, the values are 1 and 0, so S = 1, z = 1 and
  // f = 1/7. The weights 1 and 1/7 give probabilities 0.875 and 0.125, the latter being 1 / (4n).
  // If every value is 0, f = 1 makes all ranges equally likely.
  double f = S == 0.0 ? 1.0 : S / (double)(FLOOR_DIVISOR * n - z);
  double T = 0.0;
  for (int32_t k = 0; k < n; k++) {
    if (p->cumulative[k] < f) p->cumulative[k] = f;
    T += p->cumulative[k];
  }
  /* From the back, so that each weight is read before its slot takes a cumulative value. */
  for (int32_t k = n - 1; k >= 0; k--) {
    double v = p->cumulative[k];
    p->scores[k] = SCORE_NEW_WEIGHT * v + SCORE_OLD_WEIGHT * p->scores[k];
    p->cumulative[k + 1] = v / T;
    p->gain_sums[k] = 0.0;
    p->use_counts[k] = 0;
  }
  p->cumulative[0] = 0.0;
  // Turns the single probabilities into running sums: 0, 0.875, 0.125 becomes 0, 0.875, 1.
  for (int32_t k = 1; k <= n; k++) p->cumulative[k] += p->cumulative[k - 1];
  p->reports = 0;
  if (fabs(p->cumulative[n] - 1.0) >= 0.001)
    trace_message("dyn_para_tune_update_para(): Wahrscheinlichkeiten falsch berechnet ...", 1, 1);
}

int32_t dyn_para_tune_update_para(int32_t id, const char *zName) {
  DynTuneRec *p = find_record(id, zName);
  // draws_since_update is left alone, so the next re-weighting by a draw comes no later for this
  // one.
  if (p) reweight(p);
  return 0;
}

int32_t dyn_para_tune_get_para(int32_t id, const char *zName, int32_t force, double *pValue) {
  DynTuneRec *p = find_record(id, zName);
  if (!p) return 0;
  // With an interval of 3, a draw that re-weights is followed by three that only count, and the
  // next one re-weights again.
  if (p->draws_since_update < p->update_interval && force == 0) {
    p->draws_since_update++;
  } else {
    reweight(p);
    p->draws_since_update = 0;
  }
  if (p->range_count < 1) return 0;
  double u = rand_unit();
  /* The range r with cumulative[r] <= u < cumulative[r + 1]; u = 1 falls in the last. */
  int32_t lo = 0, hi = p->range_count;
  // With sums 0, 0.875, 1 and u = 0.9, mid = 1 moves lo to 1 and the search ends in the second
  // range. The last sum is never read, so its rounding cannot matter.
  while (hi - lo > 1) {
    int32_t mid = lo + (hi - lo) / 2;
    if (p->cumulative[mid] <= u) lo = mid;
    else hi = mid;
  }
  double value = rand_uniform_real(p->ranges[2 * lo], p->ranges[2 * lo + 1]);
  // Kept for dyn_para_tune_add_result, which recognises the value by exact comparison.
  p->current_value = value;
  p->current_range = lo;
  if (pValue) *pValue = value;
  return 0;
}

int32_t dyn_para_tune_free(void) {
  for (int32_t i = 0; i < dyn_tune_count; i++)
    if (dyn_tune_in_use[i]) free_record(&dyn_tune_registry[i]);
  ne_free(dyn_tune_registry);
  ne_free(dyn_tune_in_use);
  // Null pointers and a zero count let registration start again from slot 0, and make a repeated
  // call harmless.
  dyn_tune_registry = nullptr;
  dyn_tune_in_use = nullptr;
  dyn_tune_count = 0;
  return 0;
}
