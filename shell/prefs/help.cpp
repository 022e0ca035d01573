/*
 * help.cpp: provisional help steps (see help.h).
 */
#include "shell/prefs/help.h"

// Counts each request for menu item help and keeps the last menu and item; the other functions do
// nothing, claiming no key.
unsigned char gHelpMode = 0;

void buildHelpIndex(void) {}

Boolean isHelpKey(short, short, EventModifiers) { return 0; }

void doHelpKey(void) {}

void doHelpClick(const EventRecord *) {}

long gMenuHelpCount = 0;
short gMenuHelpMenu = 0, gMenuHelpItem = 0;

void showMenuItemHelp(short menuId, short item) {
  gMenuHelpCount++;
  gMenuHelpMenu = menuId;
  gMenuHelpItem = item;
}
