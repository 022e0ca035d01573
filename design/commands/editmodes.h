/*
 * editmodes.h: the edit modes and tools that Undo and Redo end or enter again.
 *
 * PROVISIONAL. The edit modes, the notch-direction and annotation-frame editing, the grade
 * handles tool and the shrinkage axes are not built yet. Until they are, exitEditMode records
 * itself in the command trace and clears the document's edit mode (no mode with a finishing
 * routine exists yet, so there is none to run); the others record themselves, beep with the
 * explanation "not available yet" and change nothing.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_EDITMODES_H
#define VESTAMO_DESIGN_COMMANDS_EDITMODES_H

#include "geometry/dpoint.h"

/* Ends the current document's edit mode through the mode's finishing routine. */
void exitEditMode(void);
/* Enters notch-direction editing of the selected notches again. */
void enterNotchDirEdit(void);
/* Enters annotation frame editing of the selected annotation again, drawing its handles. */
void enterAnnotFrameEdit(void);
/* The grade handles tool's click at the model point pt. */
void doGradeHandleTool(DPoint pt);
/* Flips the document's shrinkage axis setting between its two values and redraws the
   palette. */
void toggleShrinkAxes(void);

#endif
