/*
 * menusInt.h: the menu record and the layout of the bar and of open menus, shared with the
 * drawing of menus and with pop-up controls.
 */
#ifndef VESTAMO_TOOLBOX_MENUS_INT_H
#define VESTAMO_TOOLBOX_MENUS_INT_H

#include <string>
#include <vector>

#include "platform/toolbox/menus.h"
#include "platform/toolbox/uiGeomInt.h"

struct MenuItem {
  std::string text;       /* "-" for a separator line */
  uint8_t cmdKey = 0;     /* command key character, 0 none */
  uint8_t mark = 0;       /* mark character, 0 none */
  short submenuID = 0;    /* hierarchical submenu, 0 none */
  bool bEnabled = true;
};

struct MenuRecord {
  short menuID = 0;
  std::string title;
  bool bEnabled = true;     /* the whole menu */
  std::vector<MenuItem> aItem;
};

namespace tbui {

constexpr int kMenuItemHeight = 18;
constexpr int kMenuSeparatorHeight = 9;
constexpr int kMenuCharWidth = 7;   /* text width per character until text measuring lands */

bool menuIsSeparator(const MenuItem &item);
int menuItemTop(const MenuRecord *m, int iItem);  /* offset of item iItem (1-based) */
Rect menuItemRect(const MenuRecord *m, int iItem, Point origin); /* global */
int menuHitItem(const MenuRecord *m, Point origin, Point p);     /* 0 when none */
Rect menuRect(const MenuRecord *m, Point origin);
const std::vector<MenuRecord *> &menuBar();
Rect barTitleRect(const MenuRecord *m);

/* What is open while a menu is tracked, for drawing: menus with their top-left corners. */
struct OpenMenu {
  MenuRecord *pMenu;
  Point origin;
  int iHot;           /* highlighted item, 0 none */
};
const std::vector<OpenMenu> &openMenus();

void drawMenuBar();   /* menudraw.cpp: the bar into the frame surface */

/* menudraw.cpp: the open menus of openMenus() drawn over the frame surface, the pixels below
   each one kept; showOpenMenus puts back what menus no longer open covered and draws the open
   ones again, closeOpenMenus puts everything back. Both show the surface. */
void showOpenMenus();
void closeOpenMenus();

constexpr int kMenuKeyColumn = 56;   /* room for a "Ctrl+X" command key at the right */

} // namespace tbui

/* Called after the open menus were drawn while a menu is tracked: tests look at the screen
   there. Nil normally. */
extern void (*gTbMenuShownHook)(void);

namespace tbui {

} // namespace tbui

#endif
