/*
 * modeowners.h: the clicks, finishing routines and marks of the edit modes whose commands
 * belong to this folder but are not built yet (slash and spread, spirals). The modes whose
 * commands are built (curve copy, edge chains, edge collapsing, point information copy, fold
 * lines, the grading modes, the text tool, annotation frames) have their routines in their own
 * headers, included here for the mode table.
 *
 * PROVISIONAL. Until their commands exist no command enters these modes, so:
 *   - each click handler records itself, beeps with the explanation "not available yet" and
 *     answers 0 (nothing changed);
 *   - each finishing routine records itself and ends the mode by clearing the word
 *     (clearEditMode): there is no state of the mode to release yet;
 *   - each marks routine records itself and draws nothing (no mark has been drawn).
 *
 * Owns nothing.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_MODEOWNERS_H
#define VESTAMO_DESIGN_COMMANDS_MODEOWNERS_H

#include <stdint.h>

#include "design/commands/annotframe.h"
#include "design/commands/annottext.h"
#include "design/commands/copygrading.h"
#include "design/commands/curvecopy.h"
#include "design/commands/edgecollapse.h"
#include "design/commands/edgepick.h"
#include "design/commands/foldcmds.h"
#include "design/commands/pointinfocmds.h"
#include "design/commands/refgrading.h"
#include "design/commands/sizepats.h"
#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

/* ---- Clicks (where in drawing coordinates, pt its model point) ---- */
long clickSlashSpread(Point where, DPoint pt, int16_t modifiers);
long doSpiralDialog(Point where, DPoint pt, int16_t modifiers);

/* ---- Finishing routines ---- */
void endSlashSpread(void);

#endif
