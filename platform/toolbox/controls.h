/*
 * controls.h: the control manager. So far it holds only what the window manager needs: each
 * window's list of controls and disposing of them with the window. Control records (buttons,
 * check boxes, radio buttons, pop-ups, scroll bars with tracking) come next.
 */
#ifndef VESTAMO_TOOLBOX_CONTROLS_H
#define VESTAMO_TOOLBOX_CONTROLS_H

#include "platform/toolbox/windows.h"

#ifdef __cplusplus
extern "C" {
#endif

void KillControls(WindowPtr window);  /* disposes of all the window's controls */

#ifdef __cplusplus
}
#endif

#endif
