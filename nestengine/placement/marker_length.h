/*
 * marker_length.h: measuring a run's placement: the marker length a laid entry reaches, the
 * extremes of an entry tried at a position, the score by which runs are compared, and the
 * reference values kept after an improvement.
 *
 * On layer type 2 the upper and the lower half of the surface are measured apart: an entry
 * whose lowest point lies below the middle (less 0.01) counts for the first length, any other
 * for the second.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_MARKER_LENGTH_H
#define VESTAMO_NESTENGINE_PLACEMENT_MARKER_LENGTH_H

#include <stdint.h>

#include "nestengine/hodographs/run_placement.h"

/* The marker lengths of the current run; each starts a run at the surface's left edge and only
   grows. */
extern double g_cur_length, g_cur_length2;

/* Raises the current length(s) to the right edge of entry e as it lies, measured with its
   stencil's substitute outline when it has one, plus the entry's x allowance. 0, 99 when
   memory is short, 9 for an entry or stencil without outline. */
int32_t update_marker_length(const PlacementRec *pPlaz, int32_t e);

/* Extremes of entry e's stencil with its reference point at (x, y) at that flip and angle;
   any output may be null. 0, 9 for an entry outside the placement. */
int32_t entry_extremes_at(const PlacementRec *pPlaz, int32_t e, double x, double y, int32_t flip,
                          double angle, double *pXmin, double *pXmax, double *pYmin,
                          double *pYmax);

/* The score of a run of that yield: the yield, less the proximity measure weighted by the
   largest proximity strength when the request keeps pieces close. */
double adjusted_yield(const PlacementRec *pPlaz, double yield);

/* After an improvement of the best placement: the reference lengths (0.995 of the best above
   250 pieces), the reference yield and the score below which a run is abandoned. */
void set_reference_lengths(void);

/* The yield increment e of the start positions, percent points. */
double current_yield_step(void);

#endif
