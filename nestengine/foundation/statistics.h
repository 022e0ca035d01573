/*
 * statistics.h: numbered statistics slots of running values.
 *
 * The placement and compaction keep running statistics of values such as acceptance rates,
 * move gains and times: sum, sum of squares, extremes and count of all values added since the
 * last reset, and optionally the last n single values in a ring buffer. A statistic is named by
 * its slot index, which its creator keeps. The variance is the population variance from the
 * running sums.
 *
 * Owns the slot array, its in-use flags and the ring buffers.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_STATISTICS_H
#define VESTAMO_NESTENGINE_FOUNDATION_STATISTICS_H

#include <stdint.h>

typedef struct StatSlot {
  double sum;          /* sum of the values since the last reset */
  double sum_squares;  /* sum of their squares */
  double minimum;      /* 1e99 when there is none */
  double maximum;      /* -1e99 when there is none */
  double *ring;        /* owned; the last single values, or null */
  int32_t capacity;    /* ring size; 0: no single values kept */
  int32_t position;    /* where the next value goes */
  int32_t count;       /* values since the last reset */
} StatSlot;

/* Slots; return 0 unless noted, 99 when memory is short */
int32_t stat_create(int32_t *pSlot);
int32_t stat_keep_values(int32_t slot, int32_t capacity);
int32_t stat_add(int32_t slot, double x);
int32_t stat_reset(int32_t slot);   /* keeps the ring buffer and its values */
/* The engine's stat_free_slot. */
int32_t stat_free(int32_t slot);

/* Queries: 0, or 1 with 0.0 for an empty statistic */
int32_t stat_mean(int32_t slot, double *pOut);
int32_t stat_variance(int32_t slot, double *pOut);
int32_t stat_stddev(int32_t slot, double *pOut);
/* Sum (mode other than 1) or mean (mode 1) of the last k = min(n, count, capacity) values.
   Returns 2 with 0.0 without a ring buffer, 3 with 0.0 when empty; else 1 when n exceeds the
   count, 2 when n exceeds the capacity, 0 otherwise. n below 1 gives 0.0 (nothing summed). */
int32_t statistik_mivasta_amw_over_last_n(int32_t slot, int32_t n, int32_t mode, double *pOut);

#endif
