/*
 * polygon_set_pool.cpp: the engine-wide result pool of the polygon set operations.
 *
 * The pool is made by the first call that finds intersection points and lives until the library
 * is unloaded; it never shrinks. Every growth is checked: a failed step leaves the pool
 * consistent (invariant (1) of polygon_set_operations_int.h) at the size reached so far, so a
 * later call can try again.
 *
 * Leaves the use of the slots to polygon_set_operations.cpp.
 */
#include "nestengine/foundation/polygon_set_operations_int.h"
#include "nestengine/foundation/engine_alloc.h"

#include <stdlib.h>

#include "nestengine/foundation/array_growth.h"

UdiPool udi_pool = {nullptr, nullptr, 0, 0};

/* Gives a new slot its two buffers of nCapacity points; on failure the slot holds none. */
static int32_t udi_slot_create(UdiSlot *pSlot, int32_t nCapacity) {
  pSlot->aPoints = (double *)grow_or_alloc_array(nullptr, 0, 2 * nCapacity, sizeof(double));
  pSlot->aAngles = (double *)grow_or_alloc_array(nullptr, 0, nCapacity, sizeof(double));
  if (pSlot->aPoints && pSlot->aAngles) return 0;
  ne_free(pSlot->aPoints);
  ne_free(pSlot->aAngles);
  pSlot->aPoints = pSlot->aAngles = nullptr;
  return 99;
}

int32_t udi_pool_reserve(int32_t nSlots, int32_t nCapacity) {
  UdiPool *pPool = &udi_pool;
  /* Points first: the new slots below are then made at the new capacity at once. */
  if (nCapacity > pPool->nCapacity) {
    for (int32_t i = 0; i < pPool->nSlots; i++) {
      /* A slot's point block holds 2 doubles per point, its angle block one double. */
      UdiSlot *pSlot = &pPool->aSlots[i];
      double *aPoints = (double *)grow_or_alloc_array(pSlot->aPoints, 2 * pPool->nCapacity,
                                                      2 * nCapacity, sizeof(double));
      if (aPoints == nullptr) return 99;
      pSlot->aPoints = aPoints;
      double *aAngles = (double *)grow_or_alloc_array(pSlot->aAngles, pPool->nCapacity,
                                                      nCapacity, sizeof(double));
      if (aAngles == nullptr) return 99;
      pSlot->aAngles = aAngles;
    }
    pPool->nCapacity = nCapacity;
  }
  if (nSlots > pPool->nSlots) {
    UdiSlot *aSlots = (UdiSlot *)grow_or_alloc_array(pPool->aSlots, pPool->nSlots, nSlots,
                                                     sizeof(UdiSlot));
    if (aSlots == nullptr) return 99;
    pPool->aSlots = aSlots;
    int32_t *aVisits = (int32_t *)grow_or_alloc_array(pPool->aVisits, pPool->nSlots, nSlots,
                                                      sizeof(int32_t));
    if (aVisits == nullptr) return 99;
    pPool->aVisits = aVisits;
    /* The slot records beyond the old count are not cleared by a reallocation. */
    for (int32_t i = pPool->nSlots; i < nSlots; i++) {
      aSlots[i] = UdiSlot{nullptr, nullptr, 0.0, 0, 0};
    }
    for (int32_t i = pPool->nSlots; i < nSlots; i++) {
      /* The pool counts only slots with both buffers, so a failure here keeps invariant (1). */
      if (udi_slot_create(&aSlots[i], pPool->nCapacity) != 0) return 99;
      pPool->nSlots = i + 1;
    }
  }
  return 0;
}
