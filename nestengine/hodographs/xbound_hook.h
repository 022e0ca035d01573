/*
 * xbound_hook.h: the x-bounds cache of the placement entries, as the hodograph routines reach
 * it.
 *
 * The cache keeps, per placement entry and per (angle, flip), the x range learned for the
 * entry's box in the current run; a query turns it into a range of reference x positions that
 * narrows the next hodograph search. It belongs to the placement layer, which installs it here
 * when it prepares a run (install_xbound_cache). Until then the default records nothing and a
 * query narrows nothing (lower -1e99, upper 1e99): a search without narrowing is slower, never
 * wrong.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_XBOUND_HOOK_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_XBOUND_HOOK_H

#include <stdint.h>

#include "nestengine/hodographs/run_placement.h"

/* Modes of entry_xbound_cache */
#define XBOUND_RECORD_NARROW 0  /* record: a slot's edges only narrow */
#define XBOUND_QUERY 1          /* query: the lower and upper reference x */
#define XBOUND_NARROW_ALL 2     /* narrow the bounds that hold at every angle and flip */
#define XBOUND_RECORD_SET 3     /* record: a slot's edges are overwritten */

/* (run number, placement, entry, flip, angle, lower x or null, upper x or null, mode) -> 0 */
typedef int32_t (*EntryXboundCacheFn)(int32_t run, PlacementRec *pPlaz, int32_t entry,
                                      int32_t flip, double angle, double *pLower,
                                      double *pUpper, int32_t mode);
extern EntryXboundCacheFn entry_xbound_cache;

#endif
