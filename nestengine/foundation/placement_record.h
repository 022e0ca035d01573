/*
 * placement_record.h: the placement records (1 to 200; record 1 holds the final layout) and the
 * release of a shared star-shaped decomposition.
 *
 * PROVISIONAL: only what the stencil table's reset and release need. Nothing inserts an entry
 * yet, so the records are always empty: the reset clears their counts and the release of
 * record 1 has no entries to remove.
 *
 * Owns the placement records' counts.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_PLACEMENT_RECORD_H
#define VESTAMO_NESTENGINE_FOUNDATION_PLACEMENT_RECORD_H

#include <stdint.h>

struct StarDecomposition;

#define PLAZ_RECORD_COUNT 200

int32_t plaz_reset_counts(void);      /* count and capacity of records 1 to 200 = 0, no freeing;
                                         returns 0 */
int32_t plaz_free_record_one(void);   /* removes and frees the entries of record 1; returns 0 */
int32_t plaz_entry_count(int32_t r);  /* entries of record r (0 outside 1 to 200) */

/* Frees what the decomposition owns through the hodographs' free_star_pieces (star_pieces.h),
   not the record itself. Returns 1 for a null record, else 0. */
int32_t free_star_decomposition(struct StarDecomposition *pDecomposition);

#endif
