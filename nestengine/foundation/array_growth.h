/*
 * array_growth.h: the engine's array growth routine.
 *
 * The engine grows its arrays element by element (the error list, the argument blocks of an
 * error record, the working lists of the polygon routines). Every growth goes through this one
 * routine so that each caller gets the same two guarantees: the allocation is checked, and a
 * failed growth never loses the old block. The caller therefore assigns the result to a
 * temporary and replaces its own pointer only on success:
 *
 *     T *aGrown = (T *)grow_or_alloc_array(aOld, nOld, nOld + 1, sizeof *aGrown);
 *     if (aGrown == nullptr) return 99;     (aOld is still valid and still the caller's)
 *     aOld = aGrown;
 *
 * Owns nothing; the block belongs to the caller.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_ARRAY_GROWTH_H
#define VESTAMO_NESTENGINE_FOUNDATION_ARRAY_GROWTH_H

#include <stddef.h>
#include <stdint.h>

/* old_count != 0: pBlock resized to new_count elements, contents kept (up to the smaller
   count), added elements not cleared. old_count == 0: a new zero-filled block of new_count
   elements (pBlock is ignored, not freed). Null when memory is short, when new_count is below 1,
   when elem_size is 0 or when new_count * elem_size does not fit a size_t; pBlock is then
   untouched and still owned by the caller. */
void *grow_or_alloc_array(void *pBlock, int32_t old_count, int32_t new_count, size_t elem_size);

#endif
