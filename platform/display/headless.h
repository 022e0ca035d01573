/*
 * headless.h: the headless display backend's input side, for tests and scripted runs.
 *
 * With no screen, input comes only from what is posted here: each event goes into the toolbox's
 * event queue as given, and the backend's idea of the mouse (position, button) and of the
 * modifier keys follows the events posted (and so does the key map: a key is held from its
 * key-down to its key-up): a mouse-down or mouse-up moves the mouse to its point
 * and sets the button; every event sets the modifiers held. A script that presses the button
 * should post the mouse-up too: StillDown stays true until it does.
 *
 * The frame surface in memory comes with the drawing manager. The choice of backend is in
 * display.h.
 */
#ifndef VESTAMO_DISPLAY_HEADLESS_H
#define VESTAMO_DISPLAY_HEADLESS_H

#include "platform/toolbox/events.h"

#ifdef __cplusplus
extern "C" {
#endif

OSErr headlessPostEvent(EventKind what, uint32_t message, struct Point where,
                        EventModifiers modifiers);  /* stamped with the current ticks; paramErr
                                                       for a kind outside the masks */
/* The input the event kinds cannot carry (events.h, tbRawInput): a wheel turn at a point, a
   middle-button press at a point. Both move the mouse there. A left mouse-down posted while the
   space bar (key code 0x31) is held goes to the raw input procedure first, and is not queued when
   that takes it; so does the space bar's key-down when the bar was not held before. */
void headlessPostWheel(struct Point where, short delta);
void headlessPostMiddle(struct Point where);
void headlessReset(void);  /* mouse at (0, 0), button up, no modifiers, no keys held */

#ifdef __cplusplus
}
#endif

#endif
