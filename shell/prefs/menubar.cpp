/*
 * menubar.cpp: provisional menu bar steps (see menubar.h).
 */
#include "shell/prefs/menubar.h"

#include "platform/toolbox/menus.h"

// Counts nonzero menu choices and non-null key events without running a command; doMenuChoice
// clears the title highlight even for choice 0.
long gMenuChoiceCount = 0;
long gMenuKeyCount = 0;

void setupMenuBar(void) {
  ClearMenuBar();
  DrawMenuBar();
}

void adjustMenus(void) {}

void doMenuChoice(long menuChoice) {
  if (menuChoice != 0) gMenuChoiceCount++;
  HiliteMenu(0);
}

void doMenuKey(const EventRecord *event) {
  if (event) gMenuKeyCount++;
}
