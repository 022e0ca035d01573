/*
 * pwintips.h: the tooltips of a pattern window: one over each tool button naming the tool its
 * group shows, one over each snap button, and fourteen over the window's parts (the zoom
 * control's three zones, the zoom box, the real-size and right-end buttons, the ruler corner
 * and the seven read-out fields). Their texts are the string lists 1014 (the 37 tools in
 * palette order), 1015 (the 11 snap modes) and 1016 (the 14 window parts).
 *
 * Window-part slots and their areas:
 *   1, 3, 2 the zoom control's zones (zoom out, zoom mode, zoom in; zoomControlZoneEdge, the
 *     zoom-in tip a pixel wider to the left)
 *   4 the zoom box    5 the real-size button    6 the right-end button    7 the ruler corner
 *   8 to 14 the read-out fields 1 to 7
 * Slot 7 is active exactly while the rulers are shown, slot 14 while seven read-out fields are.
 *
 * The tips live in the document's DocStateRec as long as the window does.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_SHELL_WINDOWS_PWINTIPS_H
#define VESTAMO_SHELL_WINDOWS_PWINTIPS_H

#include <stdint.h>

#include "platform/toolbox/windows.h"

enum { kToolTipList = 1014, kSnapTipList = 1015, kPartTipList = 1016 };
enum { kPartTipSlots = 14, kRulerCornerTipSlot = 7, kEntryFieldTipSlot = 14 };

/* Made once for a new pattern window (its document current): tools, snap buttons, parts. */
void addPWindowTooltips(WindowPtr window);
void addToolTooltips(WindowPtr window);
void addSnapTooltips(WindowPtr window);
void addWindowPartTooltips(WindowPtr window);
/* The entry of list 1014 for the tool group g shows in the window's document. */
int toolTooltipIndex(int group, WindowPtr window);
/* The tip of the tool's group follows the group's remembered variant. */
void updateToolTooltip(int32_t tool, WindowPtr window);
/* Slots 1 to 6 follow the window's current layout. */
void updateWindowPartTooltips(WindowPtr window);
/* Slot 7 or 14 switched on or off from the document's state. */
void setTooltipActive(int slot, WindowPtr window);
/* Every tip of the window's document goes (the window is disposed). */
void disposePWindowTooltips(WindowPtr window);

#endif
