/*
 * neighbour_conf.h: the laying order of the next run: a fresh one, or a neighbour of the base
 * order g_aux_order made by a few random swaps and moves; and the checks every order that
 * leaves here has passed.
 *
 * A neighbour makes K changes, K = 1 with probability 1/3 and in general (1/3)(2/3)^(K-1), at
 * most the order's length. Each change is a swap or a move (even odds) of positions drawn at
 * random; lower pieces of double-layer pairs are never drawn but follow their upper piece,
 * and only entries of at most a tenth of the largest stencil area are moved. Overlap partners
 * are regrouped behind the piece they may overlap afterwards.
 *
 * The routine also advances the dynamic tuning of "arf_exp", "hgas5eqd" and "hglr" on a
 * geometric schedule of checkpoint runs: 1, 2, 3, 4, 6, 8, 11, 15, 20, 26, ... of a request.
 *
 * Messages go to the engine's error list under the function name "hg_neighbour_conf".
 * Owns the checkpoint state; the fresh orders are laying_order.h's.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_NEIGHBOUR_CONF_H
#define VESTAMO_NESTENGINE_PLACEMENT_NEIGHBOUR_CONF_H

#include <stdint.h>

#include "nestengine/placement/laying_order.h"

/* Modes of hg_neighbour_conf */
#define NEIGHBOUR_STEP 1   /* a neighbour of g_aux_order */
#define NEIGHBOUR_FRESH 2  /* a fresh laying order */

/* Fills pOrder by the mode (pRunOrder is not read) and writes the first position the run must
   lay anew to *pRestart. 0, or 1 after an error was reported (the order is left as built). */
int32_t hg_neighbour_conf(int32_t mode, const LayingOrderList *pRunOrder,
                          LayingOrderList *pOrder, int32_t *pRestart);

/* The number of changes of a neighbour step of an order of n positions: one draw. */
int32_t neighbour_change_count(int32_t n);

/* The checkpoint flag of the last call: 1 when its run was a checkpoint run. */
int32_t neighbour_checkpoint_flag(void);

#endif
