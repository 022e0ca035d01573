/*
 * laying_order.h: a laying order of the hodograph run (LayingOrderList): per position the
 * placement entry to lay there, with its angle, flip value and side choices.
 *
 * Positions are numbered from 0, entries from 1. The five arrays have the capacity given at
 * allocation (the number of placement entries) and are owned by the record.
 *
 * The orders themselves (building, neighbour steps, copies) come with the laying-order
 * strategy; this header holds the record and its allocation and release.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_LAYING_ORDER_H
#define VESTAMO_NESTENGINE_PLACEMENT_LAYING_ORDER_H

#include <stdint.h>

typedef struct LayingOrderList {
  int32_t *entry;          /* placement entry laid at each position */
  double *angle;           /* radians */
  int32_t *flip;           /* 0 none, 1, 2, 3 as in the request */
  int32_t *lr_choice;      /* -1 or +1 */
  int32_t *y_choice;       /* side across the width, -1 or +1 */
  int32_t count;           /* positions in use */
  int32_t variant_penalty; /* entries heading a variant group with a nonzero status word */
} LayingOrderList;

/* The five arrays zero-filled with n elements each, count n; what the list held is freed
   first. 0, or 99 when memory is short (the list is then empty). */
int32_t laying_order_alloc(LayingOrderList *pOrder, int32_t n);
/* Frees the five arrays; pointers and count 0. Harmless twice. 0. */
int32_t laying_order_free(LayingOrderList *pOrder);

#endif
