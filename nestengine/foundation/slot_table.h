/*
 * slot_table.h: numbered slots with in-use flags, as the timers and the statistics keep them.
 *
 * A slot table is an array of records beside a parallel array of 32-bit in-use flags, grown by
 * one slot at a time. Taking a slot reuses the first free one, else appends one; the caller
 * initialises the record it gets. Releasing only clears the flag.
 *
 * Owns nothing; the arrays belong to the caller's globals.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_SLOT_TABLE_H
#define VESTAMO_NESTENGINE_FOUNDATION_SLOT_TABLE_H

#include <stddef.h>
#include <stdint.h>

/* The index of the slot taken (marked in use) in *pSlot; returns 0, or 99 when the arrays
   cannot grow (then nothing is taken and both arrays stay valid). */
int32_t slot_table_take(void **paSlots, int32_t **paInUse, int32_t *pCount, size_t elem_size,
                        int32_t *pSlot);

#endif
