/*
 * placed_window.h: the placed entries of a placement whose boxes meet an x window, in rising
 * entry order, and the box of a placed entry.
 *
 * The free positions of a candidate combine the pair hodographs of the placed entries near
 * the candidate's window only. Reading every placed outline's extremes for every candidate
 * makes a candidate cost the whole layout; the window index keeps the placed entries' x
 * extents sorted, so that a candidate costs what its neighbourhood costs plus one pass over
 * the placement's pose arrays (placed flag, outline, extreme vertices, position, angle,
 * flip), which tells the entries that moved since the last call: only those are measured
 * again. Owns the index (one, for the placement last asked about); the placement is only
 * read.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_PLACED_WINDOW_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_PLACED_WINDOW_H

#include <stdint.h>

#include "nestengine/hodographs/run_placement.h"

/* The box of placed entry j (min x, max x, min y, max y) from its stored extreme vertices,
   else from its outline; an entry without an outline gets the empty box (1e99, -1e99, 1e99,
   -1e99). */
void placed_entry_box(const PlacementRec *st, int32_t j, double *b);

/* The placed entries j of st (placed[j] != 0) whose box meets the window: max x >= lo and
   min x <= hi, in rising order, in *pEntries (held by the index until the next call) and
   *pCount. 0; 1 when st lacks the arrays the index reads and 99 when memory is short (then
   nothing is returned and the caller tests every entry itself). */
int32_t placed_entries_in_window(const PlacementRec *st, double lo, double hi,
                                 const int32_t **pEntries, int32_t *pCount);

/* Frees the index (the next call builds it anew). */
void free_placed_window_index(void);

#endif
