/*
 * menukeys.cpp: command keys (see menukeys.h).
 */
#include "design/menus/menukeys.h"

#include "services/menubar/menubar.h"
#include "design/menus/dispatch.h"
#include "shell/windows/wincmds.h"

namespace {

using KeyEntry = MenuKeyEntry;

// Each row is a key, a menu and an item, so Shift+D runs item 7 of menu 1008 whatever key that
// item shows in the menu.
const KeyEntry kaShiftKeys[] = {
    {'3', 19, 7},     {'6', 28, 1},     {'7', 28, 2},     {'8', 28, 3},     {'B', 1004, 6},
    {'D', 1008, 7},   {'E', 1006, 1},   {'F', 1007, 18},  {'G', 1008, 26},  {'H', 1004, 17},
    {'I', 1004, 14},  {'K', 1007, 16},  {'L', 1005, 6},   {'M', 1005, 22},  {'N', 1011, 1},
    {'O', 1011, 2},   {'R', 1004, 24},  {'T', 1007, 22},  {'U', 1007, 11},  {'W', 1007, 19},
    {'Y', 1004, 11},  {'Z', 1003, 2},
};

const KeyEntry kaOptionKeys[] = {
    {'0', 26, 1}, {'1', 26, 2}, {'2', 26, 3}, {'G', 1007, 3}, {'U', 1007, 4},
};

/* Runs the table's entry for ch: 0 when there is none, its menu is missing or its item is
   disabled. */
long runTableKey(const KeyEntry *aEntry, int nEntry, int ch) {
  return runMenuKeyEntry(aEntry, nEntry, ch, doMenuCommand);
}

int charOf(const EventRecord *event) { return (int)(event->message & charCodeMask); }

} // namespace

// Shift is tested first, so with both modifiers held only the Shift table is consulted. A 0 from
// either table is returned as it is, without trying the plain key.
long doMenuKey(const EventRecord *event) {
  if (event->modifiers & shiftKey) return doShiftCmdKey(event);
  if (event->modifiers & optionKey) return doOptionCmdKey(event);
  long result = MenuKey((short)charOf(event));
  // An unclaimed key gives a choice of 0, which runs nothing, yet the key still counts as taken.
  // HiliteMenu(0) then clears the title MenuKey highlighted.
  doMenuChoice(result, 1);
  HiliteMenu(0);
  return 1;
}

long doShiftCmdKey(const EventRecord *event) {
  int ch = charOf(event);
  // Codes 44 (',') to 122 ('z') span both zoom keys and every table key.
  if (ch < 44 || ch > 122) return 0;
  if (ch == ',') {
    zoomStepCentred(0);
    return 1;
  }
  if (ch == '.') {
    zoomStepCentred(1);
    return 1;
  }
  return runTableKey(kaShiftKeys, (int)(sizeof kaShiftKeys / sizeof kaShiftKeys[0]), ch);
}

long doOptionCmdKey(const EventRecord *event) {
  return runTableKey(kaOptionKeys, (int)(sizeof kaOptionKeys / sizeof kaOptionKeys[0]),
                     charOf(event));
}
