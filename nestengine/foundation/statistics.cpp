/*
 * statistics.cpp: statistics slots (see statistics.h).
 */
#include "nestengine/foundation/statistics.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>

#include "nestengine/foundation/array_growth.h"
#include "nestengine/foundation/slot_table.h"

// Keeps running sums, extremes and a count per numbered slot, so mean and variance come from the
// totals without stored values. A slot must come from stat_create before any other call uses its
// index. stat_keep_values adds an optional ring, which stat_add then fills beside the totals and
// the last-n query reads backwards. Creating a slot can replace the table pointer, so each
// function looks its slot up afresh by index.
static StatSlot *aStats = nullptr;     /* nStats slots */
static int32_t *aStatInUse = nullptr;  /* per slot 1 = taken */
static int32_t nStats = 0;

static void stat_clear_values(StatSlot *p) {
  p->sum = 0.0;
  p->sum_squares = 0.0;
  p->minimum = 1e99;
  p->maximum = -1e99;
  p->count = 0;
}

int32_t stat_create(int32_t *pSlot) {
  int32_t iSlot = 0;
  void *pSlots = aStats;
  int32_t result = slot_table_take(&pSlots, &aStatInUse, &nStats, sizeof(StatSlot), &iSlot);
  aStats = (StatSlot *)pSlots;
  if (result != 0) return result;
  StatSlot *p = &aStats[iSlot];
  stat_clear_values(p);
  p->ring = nullptr;
  p->capacity = 0;
  p->position = 0;
  *pSlot = iSlot;
  return 0;
}

int32_t stat_keep_values(int32_t slot, int32_t capacity) {
  StatSlot *p = &aStats[slot];
  double *aRing = (double *)grow_or_alloc_array(p->ring, p->capacity, capacity, sizeof *aRing);
  if (aRing == nullptr) return 99;
  p->ring = aRing;
  p->position = 0;
  p->capacity = capacity;
  return 0;
}

int32_t stat_add(int32_t slot, double x) {
  StatSlot *p = &aStats[slot];
  p->sum += x;
  p->sum_squares += x * x;
  p->count += 1;
  if (x > p->maximum) p->maximum = x;
  if (x < p->minimum) p->minimum = x;
  if (p->capacity >= 1) {
    p->ring[p->position] = x;
    // Wraps to 0 after the last element, so a full ring overwrites its oldest value.
    p->position = (p->position + 1) % p->capacity;
  }
  return 0;
}

int32_t stat_reset(int32_t slot) {
  StatSlot *p = &aStats[slot];
  stat_clear_values(p);
  // The old ring values remain, but the last-n query reads at most count entries back from
  // position, so it doesn't reach them.
  if (p->ring != nullptr) p->position = 0;
  return 0;
}

int32_t stat_free(int32_t slot) {
  StatSlot *p = &aStats[slot];
  aStatInUse[slot] = 0;
  ne_free(p->ring);
  p->ring = nullptr;
  p->capacity = 0;
  return 0;
}

int32_t stat_mean(int32_t slot, double *pOut) {
  const StatSlot *p = &aStats[slot];
  if (p->count == 0) {
    *pOut = 0.0;
    return 1;
  }
  *pOut = p->sum / p->count;
  return 0;
}

int32_t stat_variance(int32_t slot, double *pOut) {
  const StatSlot *p = &aStats[slot];
  if (p->count == 0) {
    *pOut = 0.0;
    return 1;
  }
  double mean = p->sum / p->count;
  // Mean of the squares minus the squared mean: values 1 and 3 give 10 / 2 - 4 = 1.
  double variance = p->sum_squares / p->count - mean * mean;
  /* Rounding can leave the difference of the two sums slightly below 0. */
  *pOut = variance < 0.0 ? 0.0 : variance;
  return 0;
}

int32_t stat_stddev(int32_t slot, double *pOut) {
  double variance = 0.0;
  int32_t result = stat_variance(slot, &variance);
  *pOut = sqrt(variance);
  return result;
}

int32_t statistik_mivasta_amw_over_last_n(int32_t slot, int32_t n, int32_t mode, double *pOut) {
  const StatSlot *p = &aStats[slot];
  *pOut = 0.0;
  if (p->capacity == 0) return 2;
  if (p->count == 0) return 3;
  int32_t k = n;
  if (p->count < k) k = p->count;
  if (p->capacity < k) k = p->capacity;
  double sum = 0.0;
  int32_t iAt = p->position;
  for (int32_t i = 0; i < k; i++) {
    // Position is the next write place, so step back before reading: with capacity 4 and position
    // 1 the order is 0, 3, 2.
    iAt = iAt == 0 ? p->capacity - 1 : iAt - 1;
    sum += p->ring[iAt];
  }
  if (mode == 1) *pOut = k >= 1 ? sum / k : 0.0;
  else *pOut = sum;
  // The count is tested first: n 10, count 5 and capacity 4 sum four values and return 1.
  if (n > p->count) return 1;
  if (n > p->capacity) return 2;
  return 0;
}
