/*
 * statepick.h: picking patterns of a saved state on view with the mouse (the window's pick
 * mode, edit mode 81, which the versions menu sets).
 *
 * The user drags a selection rectangle from the click; the patterns wholly inside it are
 * copied from the state into the document's own content, hidden, as one undoable command
 * (code 127), and the state is put on view again. The pick mode ends with the pick.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_DESIGN_TOOLS_STATEPICK_H
#define VESTAMO_DESIGN_TOOLS_STATEPICK_H

#include "geometry/dpoint.h"

enum { kEditModePickFromState = 81, kCmdTakePickedFromState = 127 };

/* The click at the model point pt in pick mode: 1 when patterns were taken, else 0. */
long pickFromShownState(DPoint pt);

#endif
