/*
 * menukeys.h: keys pressed with the command key (Ctrl) as menu commands.
 *
 * Plain command keys use the keys stored with the menu items; with Shift or with Option (Alt)
 * two fixed tables name a menu and an item directly, and Shift with "," and "." zooms the
 * front view out and in one step. The tables call doMenuCommand directly (after testing the
 * item's enable bit), so the remapping of keyed choices does not apply to them.
 */
#ifndef VESTAMO_DESIGN_MENUS_MENUKEYS_H
#define VESTAMO_DESIGN_MENUS_MENUKEYS_H

#include "platform/toolbox/events.h"

/* 1 when the key was taken as a command, 0 when a Shift or Option key is not in its table. */
long doMenuKey(const EventRecord *event);
long doShiftCmdKey(const EventRecord *event);
long doOptionCmdKey(const EventRecord *event);

#endif
