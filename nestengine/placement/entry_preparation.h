/*
 * entry_preparation.h: the placement entries of g_cur_plaz made ready before the first run of a
 * request and before every run that builds a fresh laying order, in this order:
 *   mark_composite_members        members of composite stencils leave the laying;
 *   hg_waehle_schabl_varianten    one of a base stencil and its variants is chosen per copy;
 *   assign_fold_sides (mode 1)    on a double layer, the two copies of a paired stencil become
 *                                 an upper and a lower piece, or two separate pieces;
 *   prepare_fold_and_fixed_entries  fold side classes (folded fabric) and fixed positions.
 * The laying order built afterwards holds only entries without any of the status bits 63.
 *
 * Randomness comes from the engine's one generator, in the order of the entries.
 *
 * Owns nothing beyond what it writes into the placement.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_ENTRY_PREPARATION_H
#define VESTAMO_NESTENGINE_PLACEMENT_ENTRY_PREPARATION_H

#include <stdint.h>

#include "nestengine/hodographs/run_placement.h"

/* Status bits that keep a base copy from being chosen, and a variant's member entries */
#define VARIANT_BASE_BLOCKING 61u    /* 1, 4, 8, 16, 32 */
#define VARIANT_MEMBER_BLOCKING 60u  /* 4, 8, 16, 32 */

/* Fold side classes of an entry (PlacementRec.fold_side_class) */
#define FOLD_CLASS_FREE 0
#define FOLD_CLASS_AT_FOLD 1
#define FOLD_CLASS_AT_FOLD_SIDE 2
#define FOLD_CLASS_OFF_FOLD 3

/* All return 0 (9 for a placement without entries). */
int32_t mark_composite_members(PlacementRec *pPlaz);
/* Chooses per copy of a base stencil with variants the base or one variant; the others get
   PLAZ_STATUS_INACTIVE_VARIANT. Choices that leave two of them free are reported in the error
   list and left as they are. */
int32_t hg_waehle_schabl_varianten(PlacementRec *pPlaz);
int32_t assign_fold_sides(PlacementRec *pPlaz, int32_t mode);
int32_t prepare_fold_and_fixed_entries(PlacementRec *pPlaz);

/* The four in order. */
int32_t prepare_run_entries(PlacementRec *pPlaz);

#endif
