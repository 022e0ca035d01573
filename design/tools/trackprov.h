/*
 * trackprov.h: the services of the tool dispatcher that the tracking loops of the tools call:
 * the click of other window parts during tracking and the cursor.
 *
 * PROVISIONAL until the dispatcher is built. Until then:
 *   - handleTrackMouseDown takes a mouse event that falls outside the view and the rulers of
 *     the current pattern window (the palette, the read-out bar with the snap buttons, the
 *     scroll bars, the menu bar, other windows) and does nothing else with it; a click in the
 *     view or on the rulers, or any click while no pattern window is current, is left to the
 *     tool (0);
 *   - adjustCursorAt shows the cross cursor.
 * Each call is counted in gTrackProvCalls so tests can see they were reached.
 *
 * Owns gTrackProvCalls.
 */
#ifndef VESTAMO_DESIGN_TOOLS_TRACKPROV_H
#define VESTAMO_DESIGN_TOOLS_TRACKPROV_H

#include "platform/toolbox/events.h"
#include "platform/toolbox/types.h"

extern long gTrackProvCalls;

/* A mouse-down (or mouse-up) during tracking: 1 when the window's own parts took it, 0 when
   it is a click for the tool. */
int handleTrackMouseDown(const EventRecord *event);
void adjustCursorAt(Point where);

#endif
