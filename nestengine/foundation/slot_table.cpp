/*
 * slot_table.cpp: numbered slots with in-use flags (see slot_table.h).
 */
#include "nestengine/foundation/slot_table.h"

#include "nestengine/foundation/array_growth.h"

int32_t slot_table_take(void **paSlots, int32_t **paInUse, int32_t *pCount, size_t elem_size,
                        int32_t *pSlot) {
  int32_t n = *pCount;
  int32_t iSlot = 0;
  while (iSlot < n && (*paInUse)[iSlot] != 0) iSlot++;
  if (iSlot == n) {
    void *aGrown = grow_or_alloc_array(*paSlots, n, n + 1, elem_size);
    if (aGrown == nullptr) return 99;
    *paSlots = aGrown;
    int32_t *aGrownUse = (int32_t *)grow_or_alloc_array(*paInUse, n, n + 1, sizeof *aGrownUse);
    /* On failure the record array is merely one larger than the count says. */
    if (aGrownUse == nullptr) return 99;
    *paInUse = aGrownUse;
    *pCount = n + 1;
  }
  (*paInUse)[iSlot] = 1;
  *pSlot = iSlot;
  return 0;
}
