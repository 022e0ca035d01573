/*
 * array_growth.cpp: grow_or_alloc_array (contract in array_growth.h).
 *
 * Leaves the choice of the new size to the callers.
 */
#include "nestengine/foundation/array_growth.h"
#include "nestengine/foundation/engine_alloc.h"

#include <stdint.h>
#include <stdlib.h>

void *grow_or_alloc_array(void *pBlock, int32_t old_count, int32_t new_count, size_t elem_size) {
  if (new_count < 1 || elem_size == 0) return nullptr;
  /* The product must not wrap: a wrapped size would hand out a block smaller than the caller
     believes it has. calloc checks its own product. */
  if ((size_t)new_count > SIZE_MAX / elem_size) return nullptr;
  if (old_count == 0) return ne_calloc((size_t)new_count, elem_size);
  /* realloc leaves pBlock alive when it fails; returning its null lets the caller keep it. */
  return ne_realloc(pBlock, (size_t)new_count * elem_size);
}
