/*
 * array_growth.h: the engine's array growth routine.
 *
 * PROVISIONAL: it belongs to the polygon set operations, which come later; the error list needs
 * it now. The body below is the routine's whole contract, with one change: a failed
 * reallocation returns null and leaves the old block alive (the caller keeps it), instead of
 * losing it.
 *
 * Owns nothing; the block belongs to the caller.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_ARRAY_GROWTH_H
#define VESTAMO_NESTENGINE_FOUNDATION_ARRAY_GROWTH_H

#include <stddef.h>
#include <stdint.h>

/* old_count != 0: pBlock resized to new_count elements, contents kept, added elements not
   cleared. old_count == 0: a new zero-filled block of new_count elements (pBlock is ignored).
   Null when memory is short (pBlock then untouched) or new_count is below 1. */
void *grow_or_alloc_array(void *pBlock, int32_t old_count, int32_t new_count, size_t elem_size);

#endif
