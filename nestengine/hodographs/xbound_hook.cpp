/*
 * xbound_hook.cpp: the x-bounds cache's slot and its default, which narrows nothing.
 */
#include "nestengine/hodographs/xbound_hook.h"

#include "nestengine/foundation/tolerances.h"

static int32_t no_xbound_cache(int32_t, PlacementRec *, int32_t, int32_t, double,
                               double *pLower, double *pUpper, int32_t mode) {
  if (mode == XBOUND_QUERY) {
    if (pLower) *pLower = -NEST_INFINITY;
    if (pUpper) *pUpper = NEST_INFINITY;
  }
  return 0;
}

EntryXboundCacheFn entry_xbound_cache = no_xbound_cache;
