/*
 * lanesdlg.h: the dialogs that divide the fabric width of the current marker: lanes (433, up to
 * five positions giving two to six lanes, a lane value and a two-way lane choice) and bands
 * (434, up to five positions each with a value of its own).
 *
 * Positions are centimetres from the top edge, strictly ascending, from 0 to the fabric width;
 * the first empty position (below 0.0001) ends the list and clears the ones after it. A negative
 * position or band value, a position beyond the width or one out of order refuses the OK with a
 * beep and stores nothing. The marker's content is redrawn after either dialog, also after
 * Cancel.
 */
#ifndef VESTAMO_MARKER_APP_DIALOGS_LANESDLG_H
#define VESTAMO_MARKER_APP_DIALOGS_LANESDLG_H

#include "platform/toolbox/dialogs.h"

enum { kWidthLanesDialog = 433, kWidthBandsDialog = 434 };

long doWidthLanesDialog(void);  /* 1 after a stored OK, 0 after Cancel */
long doWidthBandsDialog(void);
void initWidthLanesItems(DialogPtr dialog);
void initWidthBandsItems(DialogPtr dialog);
int applyWidthLanesItems(DialogPtr dialog);  /* 1 stored, 0 refused (nothing stored) */
int applyWidthBandsItems(DialogPtr dialog);

/* The five positions in order: how many are set before the first empty one (the rest become
   0 in out), or -1 when one is negative, beyond width or not above the one before it. */
int orderWidthPositions(const double in[5], double width, double out[5]);

#endif
