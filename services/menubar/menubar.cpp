/*
 * menubar.cpp: the menu table, the menu bar and the whole-bar enable calls (see menubar.h).
 */
#include "services/menubar/menubar.h"

#include <ctype.h>
#include <stdio.h>

#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/ui/memfail.h"
#include "services/util/program.h"
#include "services/util/pstrconcat.h"
#include "services/menubar/cmdtrace.h"

// Loads the menus of the running program into gMenus, builds the bar from them and switches,
// checks and renames items by menu id. An id table gives each menu its slot: menuIndexOf searches
// the table that gProgram selects, and menuOfId turns the position into a handle, so the tables
// and the loading order in setupMenuBar must agree. setupMenuBar has to run before the item calls,
// since the slots are nil until then. Keyboard choices go through runMenuKeyEntry, which checks
// the item's enable flag before it runs the command.
const short kMenuIds[kMenuCount] = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009,
                                    1010, 1011, 15,   16,   17,   18,   19,   20,   22,
                                    23,   24,   26,   27,   28,   29,   30,   31};

const short kMrkMenuIds[kMrkMenuCount] = {1001, 1002, 1003, 1004, 1005, 1006,
                                          1007, 1008, 11,   12,   13};

MenuHandle gMenus[kMenuCount];
unsigned char gMenusDisabled = 0;

namespace {

constexpr short kItemTextList = 1002;
constexpr short kPageSetupTextId = 1281;
constexpr short kQuitTextId = 1283;
constexpr short kFileMenu = 1002;
constexpr short kGradingModeMenu = 26;

void noAdjust(void) { traceHookDefault("gMenuHooks.adjust"); }
long noChoice(long, Boolean) {
  traceHookDefault("gMenuHooks.choice");
  HiliteMenu(0);
  return 1;
}
long noKey(const EventRecord *) {
  traceHookDefault("gMenuHooks.key");
  return 0;
}

/* Loads a menu into slot index; a missing one ends the program. */
void loadMenu(int index, short menuId) {
  gMenus[index] = GetMenu(menuId);
  fatalIfNil(gMenus[index]);
}

} // namespace

// Until other hooks are installed, these defaults record that they were reached; noChoice also
// takes the highlight off the menu title.
MenuHooks gMenuHooks = {noAdjust, noChoice, noKey};

// The same id can have a slot in one program and none in the other: 15 gives 11 here, but -1 in
// marker, whose table lacks it.
int menuIndexOf(short menuId) {
  const bool marker = gProgram == kProgramMarker;
  const short *ids = marker ? kMrkMenuIds : kMenuIds;
  const int count = marker ? kMrkMenuCount : kMenuCount;
  for (int i = 0; i < count; i++)
    if (ids[i] == menuId) return i;
  return -1;
}

MenuHandle menuOfId(short menuId) {
  int i = menuIndexOf(menuId);
  return i < 0 ? nullptr : gMenus[i];
}

// Setting each slot to nil keeps menuOfId from handing out a disposed menu before the next load.
void disposeMenus(void) {
  for (MenuHandle &m : gMenus) {
    DisposeMenu(m);
    m = nullptr;
  }
}

namespace {

/* marker's bar: menus 1001 to 1008 in the bar, 11 to 13 as submenus, File item 11 and the quit
   item 30 with their texts of the string resources. */
void setupMarkerMenuBar(void) {
  enum { kMrkBarMenus = 8, kMrkPageSetupItem = 11, kMrkQuitItem = 30 };
  loadMenu(0, kMrkMenuIds[0]);
  if (!gMenus[0]) return;
  AppendResMenu(gMenus[0], FOUR_CC('D', 'R', 'V', 'R'));
  for (int i = 1; i < kMrkMenuCount; i++) {
    loadMenu(i, kMrkMenuIds[i]);
    if (!gMenus[i]) return;
  }
  for (int i = 0; i < kMrkBarMenus; i++) InsertMenu(gMenus[i], 0);
  // hierMenu makes a menu available as a submenu without giving it a title in the bar.
  for (int i = kMrkBarMenus; i < kMrkMenuCount; i++) InsertMenu(gMenus[i], hierMenu);
  if (StringHandle h = GetString(kPageSetupTextId))
    SetMenuItemText(menuOfId(kFileMenu), kMrkPageSetupItem, *h);
  if (StringHandle h = GetString(kQuitTextId)) SetMenuItemText(menuOfId(kFileMenu), kMrkQuitItem, *h);
  DrawMenuBar();
}

} // namespace

void setupMenuBar(void) {
  // Disposing first lets the bar be built again without leaking the earlier menus.
  disposeMenus();
  if (gProgram == kProgramMarker) {
    setupMarkerMenuBar();
    return;
  }
  loadMenu(0, 1001);
  if (!gMenus[0]) return;
  AppendResMenu(gMenus[0], FOUR_CC('D', 'R', 'V', 'R'));
  for (int i = 1; i <= 10; i++) {
    loadMenu(i, (short)(1001 + i));
    if (!gMenus[i]) return;
  }
  int next = 11;
  // n runs over ids 15 to 31, and 21 and 25 are skipped. Slots are counted apart in next so that
  // no gap appears: id 20 goes to slot 16 and id 22 to slot 17, as in kMenuIds.
  for (short n = 11; n <= 27; n++) {
    short id = (short)(n + 4);
    if (id == 21 || id == 25) continue;
    loadMenu(next, id);
    if (!gMenus[next]) return;
    next++;
  }
  // Inserting before id 0 appends at the end, so the titles stand in slot order.
  for (int i = 0; i <= 10; i++) InsertMenu(gMenus[i], 0);
  for (int i = 11; i < kMenuCount; i++) InsertMenu(gMenus[i], hierMenu);

  if (StringHandle h = GetString(kPageSetupTextId)) SetMenuItemText(menuOfId(kFileMenu), 13, *h);
  /* The item call the quit text comes with has no counterpart in this menu layer. */
  if (StringHandle h = GetString(kQuitTextId)) SetMenuItemText(menuOfId(kFileMenu), 20, *h);

  /* The grading display items show their Alt+Ctrl keys behind their own texts. */
  static const unsigned char kPrefix[] = "\x0C   Alt+Ctrl+";
  MenuHandle modes = menuOfId(kGradingModeMenu);
  // Items count from 1 but their keys from 0: item 1 gets "   Alt+Ctrl+0" behind its text and item
  // 3 gets "   Alt+Ctrl+2".
  for (short item = 1; item <= 3; item++) {
    Str255 text, digits;
    GetMenuItemText(modes, item, text);
    concatPStrMax(text, kPrefix, text);
    char zDigits[8];
    snprintf(zDigits, sizeof zDigits, "%d", item - 1);
    CopyCStringToPascal(zDigits, digits);
    concatPStrMax(text, digits, text);
    SetMenuItemText(modes, item, text);
  }
  DrawMenuBar();
}

// Starts at item 1, so the titles, which are item 0, keep their state.
void disableAllMenuItems(void) {
  for (MenuHandle m : gMenus)
    if (m) disableMenuItemRange(GetMenuID(m), 1, CountMItems(m));
}

void disableMenuBar(void) {
  enum { kMainMenus = 11, kEditMenu = 2, kPasteItem = 5 };
  for (int i = 0; i < kMainMenus; i++)
    if (gMenus[i]) DisableItem(gMenus[i], 0);
  // Slot 2 is menu 1003. Its title comes back on so that item 5 can be reached; the items around
  // it must then be turned off one by one.
  if (MenuHandle edit = gMenus[kEditMenu]) {
    EnableItem(edit, 0);
    for (short item = 1; item <= 19; item++) DisableItem(edit, item);
    EnableItem(edit, kPasteItem);
  }
  DrawMenuBar();
  gMenusDisabled = 1;
}

// Turns on titles and items alike, submenus included. No earlier state is saved, so items that
// were off before disableMenuBar come on too.
void enableMenuBar(void) {
  for (MenuHandle m : gMenus)
    if (m) enableMenuItemRange(GetMenuID(m), 0, CountMItems(m));
  DrawMenuBar();
  gMenusDisabled = 0;
}

void enableAllItemsOf(short menuId) {
  MenuHandle m = menuOfId(menuId);
  if (m) enableMenuItemRange(menuId, 1, CountMItems(m));
}
void enableAppleMenu(void) { enableAllItemsOf(1001); }
// Marker has no menu 15, so there this changes nothing; the same goes for 16, 17 and 22 below.
void enableWindowsMenu(void) { enableAllItemsOf(15); }
void enableRotateMenu(void) { enableAllItemsOf(16); }
void enableRotatePointsMenu(void) { enableAllItemsOf(17); }
void enablePrefsMenu(void) { enableAllItemsOf(22); }

void enableMenuItem(short menuId, short item) { EnableItem(menuOfId(menuId), item); }
void disableMenuItem(short menuId, short item) { DisableItem(menuOfId(menuId), item); }
void setMenuItemEnabled(short menuId, short item, int enabled) {
  if (enabled) enableMenuItem(menuId, item);
  else disableMenuItem(menuId, item);
}
// Both ends are included, a first of 0 takes in the title, and a last below first does nothing.
void enableMenuItemRange(short menuId, short first, short last) {
  for (short i = first; i <= last; i++) enableMenuItem(menuId, i);
}
void disableMenuItemRange(short menuId, short first, short last) {
  for (short i = first; i <= last; i++) disableMenuItem(menuId, i);
}
void checkMenuItem(short menuId, short item, int checked) {
  CheckItem(menuOfId(menuId), item, checked ? 1 : 0);
}
void setMenuItemTextEntry(short menuId, short item, short entry) {
  Str255 text;
  GetIndString(text, kItemTextList, entry);
  SetMenuItemText(menuOfId(menuId), item, text);
}

long runMenuKeyEntry(const MenuKeyEntry *entries, int count, int ch, void (*doCommand)(short menu, short item)) {
  // Only the typed character is raised to upper case, so a letter in the table must be a capital
  // to match.
  const int key = toupper(ch);
  for (int i = 0; i < count; i++) {
    if (entries[i].ch != key) continue;
    MenuHandle m = menuOfId(entries[i].menu);
    // The first entry with the key decides: a menu that is not loaded or a disabled item ends the
    // search with 0, and later entries for the same key are not tried.
    if (!m) return 0;
    const short item = entries[i].item;
    // Bit n of the flags belongs to item n, so item 5 tests 0x20. Items above 31 have no bit and
    // count as enabled; shifting by 32 or more would be undefined.
    if (item <= 31 && !(GetMenuEnableFlags(m) & (1u << item))) return 0;
    /* A submenu's item lights the title of the bar menu it hangs from, when it has one. */
    if (entries[i].menu >= 1001) HiliteMenu(entries[i].menu);
    doCommand(entries[i].menu, item);
    // The title stays lit while the command runs and goes dark only when it returns.
    HiliteMenu(0);
    return 1;
  }
  return 0;
}
