/*
 * patclick.h: a click in the view of a pattern window.
 *
 * PROVISIONAL until the tool dispatcher is built: a click on a scroll bar scrolls; a click in
 * the view runs the show-hidden-in-rectangle edit mode (78) when it is on, else picks with the
 * arrow tools (0, 51, 52). Clicks with any other tool, or outside the view, beep with "not
 * available yet". The origin is set from the scroll bars for the pick and put back to (0, 0)
 * after it.
 *
 * Owns doPatWindowClick, which the program installs in gAppHooks.
 */
#ifndef VESTAMO_DESIGN_TOOLS_PATCLICK_H
#define VESTAMO_DESIGN_TOOLS_PATCLICK_H

#include "platform/toolbox/events.h"
#include "platform/toolbox/windows.h"

void doPatWindowClick(WindowPtr window, const EventRecord *event);

#endif
