/*
 * array_growth.cpp: grow_or_alloc_array (provisional, see array_growth.h).
 */
#include "nestengine/foundation/array_growth.h"

#include <stdlib.h>

void *grow_or_alloc_array(void *pBlock, int32_t old_count, int32_t new_count, size_t elem_size) {
  if (new_count < 1 || elem_size == 0) return nullptr;
  if (old_count == 0) return calloc((size_t)new_count, elem_size);
  if ((size_t)new_count > SIZE_MAX / elem_size) return nullptr;
  return realloc(pBlock, (size_t)new_count * elem_size);
}
