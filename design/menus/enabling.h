/*
 * enabling.h: the enabling of design's menus from the program's state.
 *
 * adjustMenus brings every item's enabled state, check mark and, for some items, text up to
 * date before the menu bar is tracked or a command key is turned into a command: which window
 * is in front, whether a garment is open, what is selected in the current document, its edit
 * mode and display switches, and whether a saved state is on view. The rules are the whole
 * behaviour: an item no rule enables stays disabled, and the dispatch refuses disabled items,
 * so the rules also guard the commands.
 *
 * Owns gSplitItemMode.
 */
#ifndef VESTAMO_DESIGN_MENUS_ENABLING_H
#define VESTAMO_DESIGN_MENUS_ENABLING_H

#include <stdint.h>

#include "platform/toolbox/windows.h"

extern int32_t gSplitItemMode;  /* menu 1007 item 13: 1 when the edge's pattern has a split */

void adjustMenus(void);

/* The kind of the front window: -1 a desk accessory, the window type of one of the program's
   own windows (1 garment, 2 pattern, 3 to 5 others), 0 otherwise. */
int frontWindowKind(WindowPtr *front);

/* One rule routine per menu, each given the front window and its kind. */
void adjustFileMenu(WindowPtr front, int kind);
void adjustEditMenu(WindowPtr front, int kind);
void adjustViewMenu(WindowPtr front, int kind);
void adjustMenu1004(WindowPtr front, int kind);
void adjustGradingMenu(WindowPtr front, int kind);
void adjustGarmentMenu(WindowPtr front, int kind);
void adjustMenu1007(WindowPtr front, int kind);
void adjustMenu1008(WindowPtr front, int kind);
void adjustMenu1009(WindowPtr front, int kind);
void adjustStatesMenu(WindowPtr front, int kind);

#endif
