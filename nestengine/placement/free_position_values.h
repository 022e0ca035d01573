/*
 * free_position_values.h: the run values that the free-position search of the hodographs reads
 * from the placement layer (marker combination, the "hgas3p1" share, the largest stencil
 * extent and area, the run number), installed as its hook when a run is prepared.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_FREE_POSITION_VALUES_H
#define VESTAMO_NESTENGINE_PLACEMENT_FREE_POSITION_VALUES_H

#include <stdint.h>

#include "nestengine/hodographs/free_positions.h"

/* Fills the record from the placement layer's globals. */
void placement_free_position_values(HgRunValues *pValues);
/* Installs it as hg_run_values_hook. Returns 0. */
int32_t install_free_position_values(void);

#endif
