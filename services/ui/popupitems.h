/*
 * popupitems.h: dialog items that show a choice from a menu, and two offscreen scratch worlds.
 *
 * A pop-up item shows the menu's title to the left of its box, the current choice in the box
 * with a shadow, and a down-pointing triangle; a click opens the menu over the box. A dialog
 * describes its pop-up items by a table of PopupItemRec ended by an entry whose item is 0,
 * installs it (it becomes gCurPopupTable: one dialog with pop-up items is active at a time),
 * tracks clicks through popupItemClick and disposes of the menus at the end. An entry without a
 * menu is neither drawn nor tracked.
 *
 * The scratch worlds save the pixels under temporary drawing in the current pattern window and
 * copy them back. A new world goes into slot 1 when it is empty, else into slot 2; the copy
 * routines and disposeBackGWorld use slot 2 when it is set, else slot 1.
 *
 * Owns gCurPopupTable, the two world slots with the port and device saved when a world was made,
 * and the pattern-window hook below.
 */
#ifndef VESTAMO_SERVICES_UI_POPUPITEMS_H
#define VESTAMO_SERVICES_UI_POPUPITEMS_H

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/textedit.h"

struct PopupItemRec {
  short item;        /* item number in the dialog; 0 ends the table */
  short menuId;      /* the id under which the menu is inserted while it is shown */
  MenuHandle menu;   /* loaded by the dialog before the table is installed; nil: skipped */
  short choice;      /* the chosen menu item */
};

enum { kPopupCheckChar = 0x12, kPopupEllipsisChar = 0xC9 };

extern PopupItemRec *gCurPopupTable;

void setupPopupItems(DialogPtr dialog, PopupItemRec *table);
/* A mouse-down: true when it changed the choice of a pop-up item (that item in *itemHit). */
Boolean popupItemClick(DialogPtr dialog, const EventRecord *event, short *itemHit);
void redrawPopupItem(DialogPtr dialog, short item);
void disposePopupItems(void);
void drawPopupItem(DialogPtr dialog, short item);
PopupItemRec *findPopupRec(short item);   /* nil when the table has no entry for it */
void drawPopupArrow(short h, short v);    /* the point of the triangle on the baseline v */

/* The window whose pixels the scratch worlds save and restore: the current pattern window.
   The window layer installs it; the default knows of none, and nothing is copied. */
extern WindowPtr (*gBackWorldWindow)(void);

extern GWorldPtr gBackGWorld1, gBackGWorld2;
int newBackGWorld(short left, short top, short right, short bottom);  /* 1, or 0 */
void disposeBackGWorld(void);
void restoreSavedGWorld(void);
void clearBackGWorld(void);  /* slot 1 current, clipped to itself and erased */
void saveUnderToBackGWorld(short mode, const Rect *src, const Rect *dst);
void blitBackGWorld(short mode, const Rect *src, const Rect *dst);

/* The point at which the character at offset stands in the text-edit field; callers use h. */
Point textCharPosition(short offset, TEHandle te);

#endif
