/*
 * grainedit.h: the grain-line edit mode (edit mode 79): the user drags either end of a
 * pattern's grain line, or the whole line, in the pattern window, and clicks beside it to stop.
 *
 * The mode shows two square handles at the line's ends (the document's point list holds them,
 * in document coordinates). Dragging an end keeps it on the line's own direction (the drag
 * constraint is the line through both ends); dragging the line moves it freely with snapping
 * off. Each drag runs as undoable command 114, which is kept only when the line moved: a drag
 * that ends where it began, or one that would leave an end outside the pattern (reverted with
 * beep 8), records nothing. Window coordinates are those of the pattern window with its origin
 * from the scroll bars, model point x zoom.
 *
 * The pattern under edit is found by its id (DocStateRec.editObj), so that an undo that
 * replaced it with its snapshot does not leave the mode pointing at a stale pattern.
 *
 * Owns the grain drag record and these routines; installGrainEditMode gives the edit-mode table
 * (design/commands/editmodes.h) mode 79's click, finishing routine and marks.
 */
#ifndef VESTAMO_DESIGN_EDITCMDS_GRAINEDIT_H
#define VESTAMO_DESIGN_EDITCMDS_GRAINEDIT_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct PatRec;

enum { kModeGrainEdit = 79, kGrainDragCode = 114, kGrainDragKind = 18, kBeepGrainOutside = 8 };

/* Which part of the line a drag moves. */
enum { kGrainStart = 0, kGrainEnd = 1, kGrainWhole = 2 };

/* Starts the mode on the first selected visible pattern; 0 when there is none. */
long startGrainEdit(void);
/* A click in the mode: a handle or the line starts a drag (command 114); anything else ends
   the mode. The command's result. */
long grainEditClick(Point where, DPoint pt);
/* The drag itself (the body of command 114): 1 when the line moved. */
int32_t dragGrainLine(Point where, DPoint pt);
/* The callback of command 114: dragGrainLine with scrPt1 and pt1. */
int32_t grainHandleDragCallback(CmdArgsRec args);
/* Ends the mode: handles erased, the pattern selected, snapping off. */
void endGrainEdit(void);
/* The mode's marks after an update: the line in exclusive-or and the handles. */
void xorGrainLine(void);

/* The pattern under edit, nil when the mode is not on. */
PatRec **grainEditPat(void);
/* The handle (kGrainStart or kGrainEnd) whose square holds the window point, -1 for none. */
int grainHandleAt(Point where);

/* Gives mode 79 its routines in the edit-mode table; once at start-up. */
void installGrainEditMode(void);

#endif
