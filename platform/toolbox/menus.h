/*
 * menus.h: the menu manager of the toolbox layer: menus from resources or built by the program,
 * the menu bar along the frame's top (with hierarchical submenus), choosing by mouse or command
 * key, pop-up menus, and the state of items (enabled, mark, text, command key).
 *
 * Items count from 1; item 0 stands for the whole menu in the enable calls. A choice is given
 * as menu id << 16 | item, 0 when nothing was chosen. Item texts given to AppendMenu and
 * InsertMenuItem may hold several items separated by ';' and, after the text, '/' and a command
 * key, '!' and a mark character, '(' to disable; "-" or "(-" alone is a separator line.
 *
 * This file owns menu records, the bar and choosing; drawing the bar and the menus belongs to
 * menudraw.cpp.
 */
#ifndef VESTAMO_TOOLBOX_MENUS_H
#define VESTAMO_TOOLBOX_MENUS_H

#include "platform/toolbox/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MenuRecord *MenuHandle;

enum {
  kMenuResType = FOUR_CC('M', 'E', 'N', 'U'),
  noMark = 0,
  checkMark = 0x12,     /* the check mark character */
  hierMenu = -1         /* beforeID for InsertMenu: a submenu or pop-up, not in the bar */
};

/* Menu records */
void InitMenus(void);                            /* empties the bar */
MenuHandle NewMenu(short menuID, ConstStringPtr menuTitle);
MenuHandle GetMenu(short resourceID);           /* from 'MENU'; nil and ResError() otherwise */
void DisposeMenu(MenuHandle menu);              /* also takes it out of the bar */
short GetMenuID(MenuHandle menu);
void AppendMenu(MenuHandle menu, ConstStringPtr data);
void InsertMenuItem(MenuHandle menu, ConstStringPtr itemString, short afterItem);
void DeleteMenuItem(MenuHandle menu, short item);
void AppendResMenu(MenuHandle menu, ResType theType); /* the names of resources of that type */
short CountMItems(MenuHandle menu);

/* Item state */
void EnableItem(MenuHandle menu, short item);   /* item 0: the whole menu */
void DisableItem(MenuHandle menu, short item);
Boolean IsMenuItemEnabled(MenuHandle menu, short item); /* item 0: the menu itself */
uint32_t GetMenuEnableFlags(MenuHandle menu);   /* bit 0 the menu, bit n item n (1..31) */
void CheckItem(MenuHandle menu, short item, Boolean checked);
void SetItemMark(MenuHandle menu, short item, short markChar);
void GetItemMark(MenuHandle menu, short item, short *markChar);
void SetItemCmd(MenuHandle menu, short item, short cmdChar);
void GetItemCmd(MenuHandle menu, short item, short *cmdChar);
void SetMenuItemText(MenuHandle menu, short item, ConstStringPtr itemString);
void GetMenuItemText(MenuHandle menu, short item, StringPtr itemString);
void SetItemSubmenu(MenuHandle menu, short item, short submenuID); /* 0: none */
short GetItemSubmenu(MenuHandle menu, short item);
void GetMenuTitle(MenuHandle menu, StringPtr title);

/* The menu bar */
void InsertMenu(MenuHandle menu, short beforeID); /* 0: at the end; hierMenu: a submenu */
void DeleteMenu(short menuID);
void ClearMenuBar(void);
MenuHandle GetMenuHandle(short menuID);          /* in the bar or the submenu list */
void DrawMenuBar(void);
void HiliteMenu(short menuID);                   /* 0: none */
short GetHilitedMenu(void);
void GetMenuTitleRect(short menuID, struct Rect *pGlobal); /* empty when not in the bar */

/* Choosing */
long MenuSelect(struct Point startPt);           /* tracks the mouse from a press in the bar */
long MenuKey(short ch);                          /* the enabled item with that command key */
long PopUpMenuSelect(MenuHandle menu, short top, short left, short popUpItem);
void GetMenuItemRect(MenuHandle menu, short item, struct Rect *pGlobal); /* where the open menu
                                                    shows it (bar menus and the last pop-up) */
void CalcMenuSize(MenuHandle menu);
short GetMenuWidth(MenuHandle menu);
short GetMenuHeight(MenuHandle menu);

/* Desk accessories have no place here; these do nothing and say so. */
short OpenDeskAcc(ConstStringPtr name);          /* 0 */
Boolean SystemEdit(short editCmd);               /* false: the program handles it */

#ifdef __cplusplus
}
#endif

#endif
