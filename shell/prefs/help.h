/*
 * help.h: the help index, the help key and the help mode.
 *
 * PROVISIONAL. The help index, help mode and help window come with the help module. Until
 * then the index is empty, no key is the help key (so keys reach the windows), and the help
 * mode is never switched on; doHelpKey and doHelpClick are reached only through those and do
 * nothing. Nothing here says anything. The help of a menu item (asked for by a menu choice in
 * help mode) has no help file to show from yet: it records which item was asked for.
 *
 * Owns gHelpMode.
 */
#ifndef VESTAMO_SHELL_MENUS_HELP_H
#define VESTAMO_SHELL_MENUS_HELP_H

#include "platform/toolbox/events.h"

extern unsigned char gHelpMode;   /* nonzero while the help mode is on */

void buildHelpIndex(void);
Boolean isHelpKey(short keyCode, short ch, EventModifiers modifiers);
void doHelpKey(void);
void doHelpClick(const struct EventRecord *event);
void showMenuItemHelp(short menuId, short item);

extern long gMenuHelpCount;                      /* menu items whose help was asked for */
extern short gMenuHelpMenu, gMenuHelpItem;       /* the last one */

#endif
