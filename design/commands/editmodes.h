/*
 * editmodes.h: edit modes, the state of a command that takes more than one mouse action.
 *
 * The mode is the editMode word of the current document's DocStateRec (0 none, 41 to 81 in
 * use). While it is set, clicks in the pattern window go to the mode's click handler instead
 * of the tool dispatcher, the window update draws the mode's exclusive-or marks once more
 * (redrawEditModeMarks), and exitEditMode ends it through the mode's finishing routine. One
 * table (editmodes.cpp) gives every mode number its click, its finishing routine and its
 * marks; the routines belong to the commands that own the modes, in their own modules. A
 * number outside the table has no click (a click does nothing) and is ended by clearing the
 * word.
 *
 * A finishing routine may leave the mode set (the digitizing mode keeps it when the user keeps
 * unfinished data); exitEditMode then answers 0 and its caller must not go on.
 *
 * Owns the mode table, gEditModeStickyTool and these routines.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_EDITMODES_H
#define VESTAMO_DESIGN_COMMANDS_EDITMODES_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "design/tools/patclick.h"
#include "platform/toolbox/types.h"

enum {
  kModeSplineEdit = 41, kModeRulerDrag = 47, kModeZoomRect = 49, kModeDigitizing = 50,
  kModeNewText = 51, kModeNotchDir = 52, kModeEditText = 53, kModeValueEntry = 54,
  kModeFrameEdit = 63, kModeLinkPick = 68, kModeShowByRect = 78, kModeStatePick = 81
};

/* A mode's click handler: the click in drawing coordinates (origin from the scroll bars), its
   model point and the event's modifier word; nonzero when the document changed. */

typedef long (*EditClickFn)(Point where, DPoint pt, int16_t modifiers);

/* Set by a tool that stays chosen after a click in an edit mode. */
extern uint8_t gEditModeStickyTool;

/* Ends the current document's edit mode through the mode's finishing routine, with the
   drawing origin set from the window's scroll position and the port's origin and clip put back
   afterwards. 1 when the document has no edit mode afterwards (also without a document). */
int exitEditMode(void);
/* The mode word becomes 0 and the palette is redrawn; 1. */
int clearEditMode(void);
/* With redraw set the document is drawn once and selection 1 emptied first; then the mode is
   stored and the palette redrawn; 1. */
int setEditMode(int32_t mode, uint8_t redraw);
/* setEditMode(mode, 0) and clearEditMode with the port's origin put back afterwards: drawing
   the palette leaves it at (0, 0), and a mode that draws in the window right after needs the
   scroll origin it had. */
void setEditModeInPlace(int32_t mode);
void clearEditModeInPlace(void);
/* Draws the current mode's exclusive-or marks once more (after the window was drawn anew). */
void redrawEditModeMarks(void);
/* A click at where (the window's local coordinates) in mode: converted, constrained for modes
   41, 51 and 52, handed to the mode's handler; the document is marked changed when the handler
   answers nonzero. The port's origin is (0, 0) and its clip the port afterwards. */
long clickInEditMode(Point where, int32_t mode, int16_t modifiers);
/* What the pattern window's content click does while the document has an edit mode: refuses
   with beep 121 while a saved state is shown (except in modes 49 and 81), runs
   clickInEditMode and returns to the arrow tool unless the tool stays. The command result. */
long editModeWindowClick(Point where, int16_t modifiers);

/* Gives a mode of the table its click, finishing routine and marks: for the modes whose owners
   sit above the commands and install them at start-up. 0 when the table has no such mode. */
int setEditModeRoutines(int32_t mode, EditClickFn click, void (*finish)(void), void (*marks)(void));

/* The mode's routines as the table gives them (nil where it has none), for tests. */
EditClickFn editModeClickFn(int32_t mode);
void (*editModeFinishFn(int32_t mode))(void);
/* The undoable command a click of mode runs (0 none), with its two flags. */
int32_t editModeClickCode(int32_t mode, uint8_t *invalBefore, uint8_t *restoreOnFail);

#endif
