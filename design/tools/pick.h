/*
 * pick.h: the arrow tool's selection: picking the object under a click, widening what was
 * picked, and selecting by a dragged rectangle.
 *
 * Every change of the selection is wrapped in a pair of highlight toggles (hiliteSelection),
 * and invalidates the selection summary.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_DESIGN_TOOLS_PICK_H
#define VESTAMO_DESIGN_TOOLS_PICK_H

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

/* Modifier bits of a click */
enum { kModCommand = 0x0100, kModShift = 0x0200, kModOption = 0x0800 };

/* The document point pt under a click: 1 when it lies on an object that is now in selection 1
   (the caller may drag), else 0. bothKeys receives whether option and command were both held
   (0 with a widening pick mode); noWidening forces pick mode 0; optionUsed says the caller has
   taken the option key for itself. */
int pickObjectAt(DPoint pt, short modifiers, int *bothKeys, int noWidening, int optionUsed);

/* The pick mode of the current tool for the keys held: 0 plain, 1 whole patterns and groups,
   2 split lines, copies' attachments and inner points. */
int pickModeFor(int tool, int option, int command, int optionUsed);

/* Selects by a rectangle the user drags from the document point pt: toggle (shift) keeps what
   lies outside and toggles what lies inside; vertices inside are selected with markFlag. */
void rubberBandSelect(DPoint pt, int toggle, int markFlag);
/* The same for a rectangle already known, in window coordinates of the scrolled view. */
void selectInRect(const Rect *r, int toggle, int markFlag);

void widenPickedSelection(int mode);

#endif
