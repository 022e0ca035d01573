/*
 * sa_compaction.h: the annealing compaction of a finished marker, which the run loop calls on
 * its best marker when the compaction switch is on and the marker allows it.
 *
 * The placed pieces are copied into the annealing configuration, annealed at temperature 0
 * with original outlines (a pure descent that never accepts more overlap), and the result
 * replaces the marker only when its yield is higher and the legality test passes; otherwise
 * the marker, its outlines and its lengths stay exactly as they were.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_SA_COMPACTION_H
#define VESTAMO_NESTENGINE_PLACEMENT_SA_COMPACTION_H

#include <stdint.h>

#include "nestengine/hodographs/run_placement.h"

/* Time the compaction may take, in minutes; 1.0 unless the request's caller gives it a share
   of the request's own time. */
extern double g_sa_compaction_minutes;

/* Compacts pPlaz, whose lengths *pLength and *pLength2 it may lower in place; mode 10 selects
   the compaction's level settings (5.0, 100 steps), the display flag changes nothing. Returns
   0 (99 when memory is short: the marker is then unchanged). */
int32_t sa_compaction_main(PlacementRec *pPlaz, double *pLength, double *pLength2,
                           int32_t mode, int32_t display);

/* Anneals a stored marker laid in pPlaz, whose pieces may overlap, from stage II (the overlap
   elimination at T = 217.147...) through stages III and IV, within the given minutes of
   processor time (not positive: 30); the result replaces the marker, and *pLength and
   *pLength2 become its length, when it is legal and its yield higher. A marker that is not
   legal comes with lengths of 1e99, so that any legal result replaces it; the lengths stay
   1e99 when the annealing reached none. Returns 0 (99 when memory is short: the marker is then
   unchanged). */
int32_t sa_anneal_stored_marker(PlacementRec *pPlaz, double *pLength, double *pLength2,
                                double minutes);

/* Compacts pPlaz in passes for the given minutes of processor time: each pass is one
   compaction at temperature 0 that ends when its stage is stable, and whose layout, when it
   is legal and not longer than the shortest the passes reached (up to rounding), is the next
   pass's start. An interrupted pass leaves the marker as the passes before it made it. Unless
   the passes end shorter than the given lengths, the marker and its lengths come back exactly
   as given. *pPasses gets the number of passes, *pChanged 1 when the marker came out shorter
   (either may be null). Returns 0 (99 when memory is short; what earlier passes made
   stays). */
int32_t sa_compaction_in_time(PlacementRec *pPlaz, double *pLength, double *pLength2,
                              double minutes, int32_t *pPasses, int32_t *pChanged);

/* Compacts pPlaz for the given minutes of processor time: the passes of
   sa_compaction_in_time first (a tenth of the time), then strip shrinking for the rest:
   the shortest legal layout so far is pressed into a strip shorter by a share of its length
   (half a percent at first), the pieces pressed onto the new end push the rows they were
   pressed into (sa_push_pass), the overlapping pieces are relocated where they overlap
   nothing (sa_relocate_instance) and the overlaps left are moved away (sa_remove_overlaps),
   and a layout without overlaps that passes the legality test becomes the marker and the
   next start, with a larger share; a try that cannot remove them within a third of the time
   left goes on once in a strip longer by half the share when it ends with less overlap than
   it began with, else goes back to the shortest legal layout and tries half the share. Every
   layout taken is legal and shorter than the one before; when none is, the marker and its
   lengths stay exactly as given. An interrupt in the passes ends the compaction. Where
   sa_shrink_applicable denies the shrinking, the passes have all the time. *pChanged (or
   null) gets 1 when the marker came out shorter. Returns 0 (99 when memory is short: what was
   taken before stays). */
int32_t sa_shrink_in_time(PlacementRec *pPlaz, double *pLength, double *pLength2,
                          double minutes, int32_t *pChanged);

#endif
