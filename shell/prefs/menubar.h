/*
 * menubar.h: the menu bar of design, its enabling, its command keys and the dispatch of a
 * menu choice.
 *
 * PROVISIONAL. The 26 menus, their enabling and the handlers come with the menu module. Until
 * then setupMenuBar leaves the bar empty, adjustMenus has nothing to enable, and a choice or a
 * command key reaches no command: doMenuChoice and doMenuKey count what arrived (so tests can
 * see it) and do nothing else. None of them says anything, so a normal start stays silent.
 *
 * Owns the counts.
 */
#ifndef VESTAMO_SHELL_MENUS_MENUBAR_H
#define VESTAMO_SHELL_MENUS_MENUBAR_H

#include "platform/toolbox/events.h"

void setupMenuBar(void);
void adjustMenus(void);
void doMenuChoice(long menuChoice);               /* menu id << 16 | item; 0 for none */
void doMenuKey(const struct EventRecord *event);  /* a key with the command key down */

extern long gMenuChoiceCount;   /* nonzero choices handed to doMenuChoice */
extern long gMenuKeyCount;      /* keys handed to doMenuKey */

#endif
