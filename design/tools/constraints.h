/*
 * constraints.h: the track constraint of a drag: where the dragged point may go, built from the
 * values committed in the entry fields one at a time and from the line snap modes 0 to 3.
 *
 * Everything is in window pixels of the pattern window as doubles (model units times the zoom;
 * centimetres times DocStateRec.pixelsPerCm). The absolute fields X and Y count from the anchor
 * Q: the rulers' zero (DocStateRec.readoutOrigin, centimetres) less gDragGrabOffset. Each newly
 * committed field gives a primitive (X and DX a vertical line, Y and DY a horizontal one, the
 * length a circle about the drag origin, the angle a line through it) that is combined with the
 * constraint already there: two lines meet in a point, a line and a circle in up to two points;
 * where they do not meet, the newest primitive wins and keepOnlyCommittedField drops the other
 * typed values so that the fields shown match the constraint. The record is patmodel's
 * (gTrackConstraint, patmodel/tracking.h), as are the entry values.
 *
 * Owns gTrackOrigin, gDragGrabOffset and the combination rules.
 */
#ifndef VESTAMO_DESIGN_TOOLS_CONSTRAINTS_H
#define VESTAMO_DESIGN_TOOLS_CONSTRAINTS_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

/* The drag origin of the last build that had a committed field to use. */
extern DPoint gTrackOrigin;
/* Centimetres from the grabbed point of a selection to the point the arrow drag tracks; set by
   the arrow drag while it runs, zero otherwise. */
extern DPoint gDragGrabOffset;

/* Combines the field committed last (gCommittedField) with the constraint, origin the drag
   origin in window pixels: 1, or 0 with nothing changed when no field is pending. A nil origin
   is the window key handler's (no drag runs: only X and Y, which do not use it; gTrackOrigin
   stays). A committed value field changes nothing but is used up. */
int buildTrackConstraint(const DPoint *origin);

/* Where the mouse position may take the dragged point: builds first when a field is pending,
   then maps the mouse onto the constraint. out is the window point (rounded half away from
   zero), x and y the exact one. 0 when there is no constraint (out is the mouse), else 1. */
int applyTrackConstraint(DPoint origin, Point mouse, Point *out, double *x, double *y);

/* Through the drag's anchor (window pixels), the line of snap mode 0 to 3 becomes the
   constraint; other modes do nothing. Modes 2 and 3 without a reference line beep 16 and turn
   snapping off. */
void constrainToSnapEdge(DPoint anchor);
/* The line constraint's coefficients: 1, or 0 with a, b and c untouched when it is no line. */
int getSnapLineConstraint(double *a, double *b, double *c);
/* The direction coefficients (a, b) of the line of snap mode 0 to 3: (0, 1) horizontal,
   (1, 0) vertical, the reference line's (a, b) for 2 and its (b, -a) for 3. 0 for other modes,
   and for 2 and 3 without a reference line after beep 16 and snapping turned off. */
int snapLineEquation(int32_t mode, double *a, double *b);

/* Snapping off, every shown field but the committed one back to state 0, and the committed
   field's partner (X with DX, Y with DY) shown as its partner (state 1). */
void keepOnlyCommittedField(void);

#endif
