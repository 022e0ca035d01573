/*
 * statecmds.h: the grading-mode commands of the grade-set menus.
 *
 * PROVISIONAL. The modules that own these commands are not built yet. Until they are, each
 * one records itself in the command trace, beeps with the explanation "not available yet"
 * and changes nothing, answering 0. The commands on saved states are in savedstate.h.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_PATMODEL_STATECMDS_H
#define VESTAMO_PATMODEL_STATECMDS_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

long changeGradingMode(int32_t mode);
long markGradingStale(int32_t dependents);
/* A click while the saved states are picked (edit mode 81). */
long clickSavedState(Point where, DPoint pt, int16_t modifiers);

#endif
