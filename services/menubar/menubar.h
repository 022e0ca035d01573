/*
 * menubar.h: design's menus, held in one table, and the calls that enable or dim them as a
 * whole.
 *
 * setupMenuBar loads the 26 menus once at start-up: the eleven menus of the bar (1001 to 1011,
 * left to right) and the submenus 15 to 31 without 21 and 25, hung from their parent items by
 * their resources. gMenus holds them in the order of kMenuIds; every other menu routine finds
 * a menu through that table. A menu that cannot be loaded is fatal: no partial bar is shown.
 *
 * The enabling rules and the dispatch of a choice sit above the program's command folders, so
 * the layers below reach them through gMenuHooks, which the program installs at start-up. The
 * defaults enable nothing and take no choice, which is what a program without its rules can
 * honestly do.
 *
 * In marker (gProgram) the same table holds marker's eleven menus under kMrkMenuIds instead.
 *
 * Owns gMenus, gMenusDisabled and gMenuHooks.
 */
#ifndef VESTAMO_SERVICES_MENUBAR_MENUBAR_H
#define VESTAMO_SERVICES_MENUBAR_MENUBAR_H

#include <stdint.h>

#include "platform/toolbox/events.h"
#include "platform/toolbox/menus.h"

constexpr int kMenuCount = 26;

/* Menu ids by index of gMenus. */
extern const short kMenuIds[kMenuCount];

/* marker's menus, by index of gMenus while gProgram is marker: the bar 1001 to 1008, then the
   submenus 11 (window list), 12 (preference pages) and 13 (units). menuIndexOf and menuOfId
   follow the running program's list, so the item helpers serve both programs. */
constexpr int kMrkMenuCount = 11;
extern const short kMrkMenuIds[kMrkMenuCount];

extern MenuHandle gMenus[kMenuCount];
#define gWindowsMenu (gMenus[11])    /* menu 15, the Windows menu */

extern unsigned char gMenusDisabled; /* set while a modal dialog has dimmed the bar */

/* The index of a menu id in gMenus, -1 when the table has no such menu. */
int menuIndexOf(short menuId);
/* The loaded menu of that id, nil when there is none. */
MenuHandle menuOfId(short menuId);

/* Loads the menus, builds the bar and writes the shortcut texts of the grading display menu;
   menus of an earlier call are disposed first. */
void setupMenuBar(void);
/* Takes every menu of the table out of the bar and frees it. */
void disposeMenus(void);

/* Items 1 to n of every menu disabled; the menus themselves stay enabled. */
void disableAllMenuItems(void);  /* the tracking click's updateMenuEnabling: every item dimmed */
/* Dims the bar while a modeless input is active: the eleven main menus (1001 to 1011) are
   disabled as a whole, except the Edit menu (1003), whose items 1 to 19 are disabled but for
   item 5 (Paste), so that text can still be pasted into the input. Sets gMenusDisabled, which
   the menu enabling leaves alone until enableMenuBar clears it. */
void disableMenuBar(void);
/* Items 0 to n of every menu enabled, the bar redrawn, gMenusDisabled cleared. */
void enableMenuBar(void);
/* Every item of one menu enabled. */
void enableAllItemsOf(short menuId);
void enableAppleMenu(void);         /* 1001 */
void enableWindowsMenu(void);       /* 15 */
void enableRotateMenu(void);        /* 16 */
void enableRotatePointsMenu(void);  /* 17 */
void enablePrefsMenu(void);         /* 22 */

/* Item states by number, ignoring a missing menu. */
void enableMenuItem(short menuId, short item);
void disableMenuItem(short menuId, short item);
void setMenuItemEnabled(short menuId, short item, int enabled);
void enableMenuItemRange(short menuId, short first, short last);
void disableMenuItemRange(short menuId, short first, short last);
void checkMenuItem(short menuId, short item, int checked);
/* Sets an item's text to entry n of the item-text list 1002. */
void setMenuItemTextEntry(short menuId, short item, short entry);

/* A command key of a fixed key table (keys pressed with Shift or Option besides the command
   key): the character (upper case for letters) names a menu and an item directly. */
struct MenuKeyEntry {
  char ch;
  short menu, item;
};
/* Runs the table's entry for ch through doCommand (the program's doMenuCommand), the title of
   a bar menu lit meanwhile: 1 when it ran, 0 when the table has no such key, its menu is
   missing or its item is dimmed. */
long runMenuKeyEntry(const MenuKeyEntry *entries, int count, int ch, void (*doCommand)(short menu, short item));

/* ---- Entry points installed by the program ---- */

struct MenuHooks {
  void (*adjustMenus)(void);                       /* brings every item up to date */
  long (*doMenuChoice)(long menuResult, Boolean fromKey); /* runs a choice; 1 */
  long (*doMenuKey)(const EventRecord *event);     /* a command key; 1 when taken */
};

extern MenuHooks gMenuHooks;

#endif
