/*
 * mrkvalue.h: typing a display scale into the value box of the marker window (pane 3), in
 * percent of the true size, as the box shows it.
 *
 * A double click on the value box starts the entry: the mode word of the marker's state record
 * becomes 54 (menus dimmed, keys go to the field) and a one-line text field over the box holds
 * the shown percentage in the box's text style, the caret after it. Digits, "-", ".", ",",
 * space and Backspace are typed; Delete and Escape empty the field; Return and Enter finish.
 * Finishing (also by a click elsewhere in the window) puts the previous mode back and reads the
 * text as a number p: the scale p / 100 x gRealSizeZoom is set about pane 0's centre when the
 * marker's scale check accepts it; an empty text, or a scale outside the limits, changes
 * nothing and shows the old percentage again.
 *
 * One entry exists at a time, in gMarkerWindow; it goes with its window.
 *
 * Owns the entry's text field, its window and the saved mode.
 */
#ifndef VESTAMO_MARKER_APP_SHELL_MRKVALUE_H
#define VESTAMO_MARKER_APP_SHELL_MRKVALUE_H

#include "platform/toolbox/events.h"
#include "platform/toolbox/windows.h"

void startMrkValueEntry(void);
/* A click in the value box while typing: the caret or the selection follows it. */
void mrkValueEntryClick(const EventRecord *event);
void mrkValueEntryKey(short ch, short keyCode);
void finishMrkValueEntry(void);
/* The caret blinks while the entry of the window runs. */
void mrkValueEntryIdle(WindowPtr window);
/* The field drawn again over the window's value box after its layers were copied. */
void drawMrkValueEntry(WindowPtr window);
/* The entry of the window ends without applying anything (the window goes). */
void dropMrkValueEntry(WindowPtr window);

/* The routines into the views' and the keys' hooks. */
void installMrkValueEntry(void);

#endif
