/*
 * gradehandles.h: the grading tool (palette tool 15) and its edit mode 48, grading a point by
 * dragging the handles of its sizes.
 *
 * Clicking an outline vertex or inner point with an absolute rule (or none: it gets one) shows
 * one handle per size that is explicit in the rule or is the base size, where the point lies in
 * that size (position + pattern offset + delta x 5), joined in size order by a polyline through
 * the point itself, each labelled with its size name. Dragging a handle adds its movement
 * (divided by 5: centimetres) to that size's delta, the other sizes follow by interpolation, and
 * only the point's graded copies are updated. Each drag is undoable command 20; a drag that did
 * not move records nothing.
 *
 * The mode's state lives in the document state: editObj the point, pointList/pointCount the
 * handles (model points) and their number, auxCount the base size's handle index, auxList room
 * for the two neighbours the rubber band of a drag is drawn to (auxCount counts them then).
 *
 * Refusals (string list 1006): 3 no point at the click, 55 a locked pattern, 88 a rule that is
 * not absolute, 47 a corner kept by both of its keep flags, 106 a drag on a pattern with
 * alternate grade-rule sets in grading display mode 0.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_GRADEHANDLES_H
#define VESTAMO_DESIGN_COMMANDS_GRADEHANDLES_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct VertexRec;

enum { kModeGradeHandles = 48, kCodeGradeHandleDrag = 20 };
enum { kBeepNoPointAt = 3, kBeepPatLocked = 55, kBeepRuleNotAbsolute = 88,
       kBeepKeptCorner = 47, kBeepAltSetsReadOnly = 106 };

/* Tool 15's click at the model point p: the checks above, then the mode on the point. 0. */
int32_t doGradeHandleTool(DPoint p);
/* Mode 48 on v (which gets a position rule when it has none): handles built and drawn. */
void startGradeHandleMode(VertexRec *v);
/* Mode 48's finishing routine: the point selected again, the handles removed and freed. */
void endGradeHandleMode(void);
/* Mode 48's click (where in drawing coordinates): a handle starts command 20; elsewhere the
   mode ends and, on another point, starts again there. The recorder's result. */
long clickGradeHandle(Point where, DPoint pt, int16_t modifiers);
/* Draws the handles in exclusive-or: drawn twice, they are gone. */
void drawGradeHandles(void);

/* The index of the handle at the drawing point where (never the base size's), or -1. */
int32_t findPointHandleAt(Point where);
/* Tracks a drag from the model point from until the button goes up, with rubber bands to the
   points of the document state's auxList; the model point where it ended. */
DPoint trackPointDrag(DPoint from);
/* The body of command 20: handle index of v dragged from the click where. 1 when the rule
   changed. */
int32_t dragGradeHandle(VertexRec *v, int32_t index, Point where);
/* Steps of the drag once the new point n of handle index is known: the size's delta moved,
   the rule interpolated, the graded copies updated, the handles drawn anew. 0 when n is where
   the handle was (nothing changed). */
int32_t moveGradeHandle(VertexRec *v, int32_t index, DPoint n);

/* The callback of command 20 for the recorder. */
int32_t gradeHandleCallback(CmdArgsRec args);

#endif
