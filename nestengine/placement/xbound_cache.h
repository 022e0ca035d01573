/*
 * xbound_cache.h: two pieces of per-entry bookkeeping of the hodograph placement: the partner
 * activity of a placement entry, and the x-bounds cache.
 *
 * plaz_pattern_activity switches the partner relations of an entry (pattern matching and
 * rotation links, StencilRelation) off together with the matching relations of the partners,
 * optionally saving their state, and switches back on what was saved. On patterned fabric the
 * entry's allowance then stands for the repeat along the relation's direction.
 *
 * The x-bounds cache (entry_xbound_cache, reached through xbound_hook.h) keeps per placement
 * entry up to four slots, one per (angle, flip) seen in the run, each with the largest known
 * smallest x and the smallest known largest x of the entry's box, and two bounds that hold at
 * every angle. A query turns what is known of the entry and of its similar stencils into a
 * range of reference x that narrows the next hodograph search. raise_group_xbounds feeds it
 * with the current marker length for the entries of one placement group.
 *
 * Both stores live for one request (they are made again at the first call of the next) and the
 * cache is cleared at the first call of every run, except what the front-strip fixing phase
 * keeps of fixed entries. Owns both stores.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_XBOUND_CACHE_H
#define VESTAMO_NESTENGINE_PLACEMENT_XBOUND_CACHE_H

#include <stdint.h>

#include "nestengine/hodographs/run_placement.h"
#include "nestengine/hodographs/xbound_hook.h"

/* Modes of plaz_pattern_activity */
#define ACTIVITY_OFF 0
#define ACTIVITY_OFF_AND_SAVE 1
#define ACTIVITY_RESTORE 3

#define XBOUND_SLOTS 4

/* Switches the partner relation k (all with -1) of entry e off (modes 0 and 1; 1 saves first)
   or restores everything saved (3, on patterned fabric; fixed entries keep their allowance).
   Other modes do nothing. Returns 0,
   or 99 when memory for the save area is short (nothing changed). */
int32_t plaz_pattern_activity(PlacementRec *pPlaz, int32_t e, int32_t k, int32_t mode);

/* Installs the cache as entry_xbound_cache (xbound_hook.h). Returns 0. */
int32_t install_xbound_cache(void);
/* The cache itself: mode XBOUND_QUERY writes the lower and upper reference x of entry e at
   that flip and angle; XBOUND_RECORD_NARROW and XBOUND_RECORD_SET record the box edges the
   entry has at the given lower and upper reference x (narrowing, or overwriting); 
   XBOUND_NARROW_ALL narrows the bounds that hold at every angle. Null lower or upper: that
   side is left alone. Returns 0; 9 for an entry outside the placement (a query then narrows
   nothing); 99 when memory is short (nothing recorded, a query narrows nothing). */
int32_t placement_entry_xbound_cache(int32_t run, PlacementRec *pPlaz, int32_t e, int32_t flip,
                                     double angle, double *pLower, double *pUpper, int32_t mode);

/* For every entry of placement group g: its box may not start left of the current marker
   length (mode 0, chain) or of that length less the largest stencil extent (mode 1, gear),
   at its angle and flip in g_cur_order. Other modes do nothing. Returns 0. */
int32_t raise_group_xbounds(PlacementRec *pPlaz, int32_t g, int32_t mode);

/* One entry's record, for tests and diagnostics; null when the cache holds none for e. */
typedef struct XboundRec {
  double lower[XBOUND_SLOTS];  /* per slot the largest known smallest x of the box */
  double upper[XBOUND_SLOTS];  /* per slot the smallest known largest x */
  double angle[XBOUND_SLOTS];
  int32_t flip[XBOUND_SLOTS];
  int32_t slot_count;
  double lower_all, upper_all; /* bounds that hold at every angle and flip */
} XboundRec;
const XboundRec *xbound_cache_record(int32_t e);
/* Frees both stores (the end of the library, and leak checks). */
void free_xbound_cache(void);

#endif
