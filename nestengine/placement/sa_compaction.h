/*
 * sa_compaction.h: the annealing compaction of a finished marker, which the run loop calls on
 * its best marker when the compaction switch is on and the marker allows it.
 *
 * PROVISIONAL: the annealing comes with its own files. Until then the call records "annealing
 * compaction not available" in the engine's error list (not a failure of the request)
 * and leaves the marker, its lengths and everything else as they are.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_SA_COMPACTION_H
#define VESTAMO_NESTENGINE_PLACEMENT_SA_COMPACTION_H

#include <stdint.h>

#include "nestengine/hodographs/run_placement.h"

/* Compacts pPlaz, whose lengths *pLength and *pLength2 it may lower in place; the step factor
   and mode as the run loop passes them (10, 0). 0, or 99 when interrupted. */
int32_t sa_compaction_main(PlacementRec *pPlaz, double *pLength, double *pLength2,
                           int32_t steps, int32_t mode);

#endif
