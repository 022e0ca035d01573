/*
 * controls.h: the control manager: push buttons, check boxes, radio buttons, pop-up menus and
 * scroll bars in windows.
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
