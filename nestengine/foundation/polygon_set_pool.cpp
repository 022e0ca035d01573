/*
 * polygon_set_pool.cpp: the engine-wide result pool of the polygon set operations.
 *
 * The pool is made by the first call that finds intersection points and lives until the library
 * is unloaded; it never shrinks. Every growth is checked: a failed step leaves the pool
 * consistent (invariant (1) of polygon_set_operations_int.h) at the size reached so far, so a
 * later call can try again. The arenas double when a call needs more, so growth is amortised.
 *
 * Leaves the use of the slots to polygon_set_operations.cpp.
 */
#include "nestengine/foundation/polygon_set_operations_int.h"
#include "nestengine/foundation/engine_alloc.h"

#include <stdint.h>
#include <stdlib.h>

#include "nestengine/foundation/array_growth.h"
#include "nestengine/foundation/polygon_common_area.h"

UdiPool udi_pool = {nullptr, nullptr, 0, nullptr, nullptr, 0};

int32_t udi_pool_arena_reserve(int32_t nPoints) {
  UdiPool *pPool = &udi_pool;
  if (nPoints <= pPool->nArena) return 0;
  int32_t nNew = pPool->nArena > 0 ? pPool->nArena : 64;
  while (nNew < nPoints) nNew = nNew > INT32_MAX / 4 ? nPoints : 2 * nNew;
  double *aPoints = (double *)ne_realloc(pPool->aArena, sizeof(double) * 2 * (size_t)nNew);
  if (aPoints == nullptr) return 99;
  pPool->aArena = aPoints;
  double *aAngles = (double *)ne_realloc(pPool->aArenaAngles, sizeof(double) * (size_t)nNew);
  if (aAngles == nullptr) return 99;
  pPool->aArenaAngles = aAngles;
  pPool->nArena = nNew;
  return 0;
}

int32_t udi_pool_reserve(int32_t nSlots, int32_t nPoints) {
  UdiPool *pPool = &udi_pool;
  if (udi_pool_arena_reserve(nPoints) != 0) return 99;
  if (nSlots > pPool->nSlots) {
    UdiSlot *aSlots = (UdiSlot *)grow_or_alloc_array(pPool->aSlots, pPool->nSlots, nSlots,
                                                     sizeof(UdiSlot));
    if (aSlots == nullptr) return 99;
    pPool->aSlots = aSlots;
    int32_t *aVisits = (int32_t *)grow_or_alloc_array(pPool->aVisits, pPool->nSlots, nSlots,
                                                      sizeof(int32_t));
    if (aVisits == nullptr) {
      /* A first slot array without its visit counts is given back: at a count of 0 the next
         call would make a new block instead of growing this one. */
      if (pPool->nSlots == 0) {
        ne_free(pPool->aSlots);
        pPool->aSlots = nullptr;
      }
      return 99;
    }
    pPool->aVisits = aVisits;
    pPool->nSlots = nSlots;
  }
  return 0;
}

void release_set_operation_pool(void) {
  ne_free(udi_pool.aSlots);
  ne_free(udi_pool.aVisits);
  ne_free(udi_pool.aArena);
  ne_free(udi_pool.aArenaAngles);
  udi_pool = UdiPool{nullptr, nullptr, 0, nullptr, nullptr, 0};
  release_intersection_storage();
  release_common_area_storage();
}
