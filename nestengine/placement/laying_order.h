/*
 * laying_order.h: a laying order of the hodograph run (LayingOrderList): per position the
 * placement entry to lay there, with its angle, flip value and side choices; the list's
 * primitive operations; the side choices; and the builder of a fresh laying order.
 *
 * Positions are numbered from 0, entries from 1. The five arrays have the capacity given at
 * allocation (the number of placement entries) and are owned by the record.
 *
 * A fresh order is built per placement group, in group order: fixed entries first, then
 * weighted draws without repetition, where an entry's weight is (w + 0.5 h)^"arf_exp" of its
 * simplified outline at the chosen pose (w along the length, h across the width). A drawn
 * upper piece of a double-layer pair brings its lower piece right behind it; overlap partners,
 * vertical common-strip partners and proximity partners follow the piece they belong to. Long
 * rectangular pieces then gather at one end of their group's block, ordered by their extent
 * across the width. Every draw comes from the engine's one generator, in a fixed order, so a
 * seed gives the same orders.
 *
 * Reads the run's placement g_cur_plaz and the stencil table. The builder is reached through
 * hg_neighbour_conf (neighbour_conf.h), which also makes neighbour orders and checks both.
 * Owns the builder's working state (per request) and the side-choice modes (per run).
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_LAYING_ORDER_H
#define VESTAMO_NESTENGINE_PLACEMENT_LAYING_ORDER_H

#include <stdint.h>

typedef struct LayingOrderList {
  int32_t *entry;          /* placement entry laid at each position */
  double *angle;           /* radians */
  int32_t *flip;           /* 0 none, 1, 2, 3 as in the request */
  int32_t *lr_choice;      /* -1 or +1 (+1 also marks a long piece moved to the front) */
  int32_t *y_choice;       /* side across the width, -1 or +1 */
  int32_t count;           /* positions in use */
  int32_t variant_penalty; /* entries heading a variant group with a nonzero status word */
} LayingOrderList;

/* Record life ---------------------------------------------------------------------------- */
/* The five arrays zero-filled with n elements each, count n; what the list held is freed
   first. 0, or 99 when memory is short (the list is then empty). */
int32_t laying_order_alloc(LayingOrderList *pOrder, int32_t n);
/* Frees the five arrays; pointers and count 0. Harmless twice. 0. */
int32_t laying_order_free(LayingOrderList *pOrder);

/* Primitive operations; all return 0 ------------------------------------------------------ */
/* The first count positions of the source; pDst must have the capacity. The variant penalty
   is not copied. */
int32_t laying_order_copy(LayingOrderList *pDst, const LayingOrderList *pSrc);
/* Exchanges positions i and j in all five arrays. */
int32_t laying_order_swap(LayingOrderList *pOrder, int32_t i, int32_t j);
/* Takes position from out and inserts it at position to; the positions between shift by one
   towards the vacated place. */
int32_t laying_order_move(LayingOrderList *pOrder, int32_t from, int32_t to);

/* Side choices; write -1 or +1 and return 0 ----------------------------------------------- */
/* Left (-1) or right (+1): per run a mode from "hglr" (1 always left, 2 always right, other
   values drawn: right for the whole run 5 %, left 10 %, else free, one draw per call). */
int32_t choose_lr_side(int32_t *pSide);
/* Across the width: per run one value for the run or a fresh value per call (drawn), then the
   request's direction bias may replace it. */
int32_t choose_y_side(int32_t *pSide);

/* Shape query ----------------------------------------------------------------------------- */
/* The stencil's extents without flip at the angle (across the width and along the length,
   written where not null) and whether it is a long rectangle: across / width > 0.5 and
   area / (across x along) > 0.95. 0. */
int32_t is_long_rect_stencil(int32_t stencil, double angle, double width, double *pExtentY,
                             double *pExtentX, int32_t *pFlag);

/* The builder ----------------------------------------------------------------------------- */
/* Fills pOrder (capacity g_cur_plaz.count) with a fresh laying order of g_cur_plaz and sets
   *pRestart to 0. Raises g_fresh_order_count in phase state 0. 0, or 1 after an entry was
   left out (reported; the order then holds what was appended so far). Called by
   hg_neighbour_conf in its mode 2, whose call count pz its messages carry (with its function
   name "hg_neighbour_conf"). */
int32_t laying_order_build(LayingOrderList *pOrder, int32_t *pRestart, int32_t pz);
/* Restarts the request memory of the builder and the side choices, as a new request does
   (tests use it to start over within one request number). */
void laying_order_forget_request(void);

#endif
