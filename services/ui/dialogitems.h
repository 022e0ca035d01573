/*
 * dialogitems.h: the small routines through which dialogs read and set their items: check
 * boxes and radio groups, numbers in edit texts with their checks, texts from string lists,
 * pop-up menus, rows of scrolling lists, moving groups of items, and the busy cursor.
 *
 * Items are reached by number (16-bit). Check boxes and radio buttons are on at value 1; a
 * pop-up item holds its choice as value = zero-based index + 1. Kinds 4 to 7 (button, check
 * box, radio button, pop-up) are the button-like ones. A list's rows are the cells of column 0.
 *
 * Owns the busy cursor (its four frames, the frame shown and the tick of the last change) and
 * gCurCursor, the cursor record the program shows; nothing else keeps state here.
 */
#ifndef VESTAMO_SERVICES_UI_DIALOGITEMS_H
#define VESTAMO_SERVICES_UI_DIALOGITEMS_H

#include <stdint.h>

#include "platform/toolbox/cursors.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/lists.h"
#include "platform/toolbox/menus.h"

/* ---- Check boxes, radio buttons and controls ---- */

void setCtlItemValue(DialogPtr dialog, short item, short value);
short toggleCtlItem(DialogPtr dialog, short item);      /* 1 becomes 0 (answers 0), else 1 */
Boolean isCtlItemOn(DialogPtr dialog, short item);      /* value 1 */
void setRadioGroup(DialogPtr dialog, short onItem, short count, const short *items);
short getRadioGroupItem(DialogPtr dialog, short count, const short *items); /* -1: none on */
int itemInList(DialogPtr dialog, short item, short count, const short *items);
void enableCtlItem(DialogPtr dialog, short item, Boolean enable);  /* hilite 0 or 255 */
/* Kinds 4 to 7 only: shown pressed for 10 ticks, so that a key standing in for a click is seen. */
void flashButton(DialogPtr dialog, short item);
/* Items first to last: hidden, moved by (dh, dv) and shown again. */
void moveItemRange(DialogPtr dialog, short first, short last, short dh, short dv);
void invalItem(DialogPtr dialog, short item);           /* its box marked for redrawing */
void drawItemBottomLine(DialogPtr dialog, short item);  /* (left, bottom-1) to (right-1, ...) */
/* An edit text that is read-only shows no frame and no caret and ignores keys, but its text can
   still be selected and copied. Its text stays where it stood. */
void setItemReadOnly(DialogPtr dialog, short item, Boolean readOnly);

/* ---- Texts and numbers ---- */

typedef void (*RealFormatProcPtr)(double value, StringPtr dst);
typedef int (*RealParseProcPtr)(ConstStringPtr text, double *value); /* 0: refused */
typedef int (*LongParseProcPtr)(ConstStringPtr text, long *value);   /* 0: refused */

void getItemText(DialogPtr dialog, short item, StringPtr dst);
void setItemText(DialogPtr dialog, short item, ConstStringPtr text);
void setItemLong(DialogPtr dialog, short item, long number);
/* The formatter's text; nil: realToText1 ("%2.1f"). */
void setItemReal(DialogPtr dialog, short item, RealFormatProcPtr format, double value);
void setItemIndString(DialogPtr dialog, short item, short strList, short entry);
void setCtlTitleIndString(DialogPtr dialog, short item, short strList, short entry);
/* The item's number when its text is a number (isRealText, isSignedIntegerText), the parser
   (nil: textToReal, the decimal conversion) takes it, and zero and negatives are allowed as
   asked: 1 and the value; else 0 and the value untouched. */
int getItemReal(DialogPtr dialog, short item, RealParseProcPtr parse, Boolean negativeOK,
                Boolean zeroOK, double *value);
int getItemLong(DialogPtr dialog, short item, LongParseProcPtr parse, Boolean negativeOK,
                Boolean zeroOK, long *value);

/* ---- Pop-up menus ---- */

MenuHandle getPopupMenuHandle(ControlHandle control);   /* the menu of a pop-up control */
MenuHandle getItemPopupMenu(DialogPtr dialog, short item); /* the menu of a pop-up item */
/* Appends count entries named by names (256-byte strings), sets the control maximum to
   count + 1 and chooses choice, clamped to 0 .. count-1. */
void fillPopupMenu(DialogPtr dialog, short item, const Str255 *names, short count, short choice);
/* Inserts name behind entry afterEntry; the control maximum becomes the new count + 1. */
void insertPopupItem(DialogPtr dialog, short item, ConstStringPtr name, short afterEntry);
/* Deletes the entry; the control maximum becomes the new count + 1 and a choice beyond the
   menu its last entry. */
void deletePopupItem(DialogPtr dialog, short item, short entry);
void checkPopupMenuItem(DialogPtr dialog, short item, short entry);
void uncheckPopupMenuItem(DialogPtr dialog, short item, short entry);
void setPopupIndex(DialogPtr dialog, short item, short index);   /* value = index + 1 */
short getPopupIndex(DialogPtr dialog, short item);               /* value - 1 */

/* ---- Lists ---- */

enum { kListDropMove = 1 };
/* Lets the list take the click at local point pt, then, when the mouse was released inside the
   list's view, moves (action 1) the first selected row to the row under the release and selects
   it there; 1 when a drop happened. */
int dragListRow(Point pt, ListHandle list, short action, short *fromRow, short *toRow);
/* The row under vertical position v (local) with the list scrolled by scrollValue rows, the
   last row below the rows; 0 when the list is empty. */
int listRowAt(short v, ListHandle list, short scrollValue, short *row);
void listDropRow(ListHandle list, short action, short fromRow, short toRow);
void moveListRow(ListHandle list, short fromRow, short toRow);   /* rows between shift by one */
void copyListCell(ListHandle list, short dstRow, short srcRow);
void listSelectNext(ListHandle list, Boolean upward);

/* ---- Cursor ---- */

enum { kBusyFrames = 4, kBusyFrameTicks = 30 };
extern Cursor gCurCursor;                 /* the cursor the program shows */
extern Cursor gBusyCursors[kBusyFrames];  /* loaded at start-up */
extern short gBusyFrame;                  /* 1 to 4 */
extern uint32_t gBusyTick;                /* tick count of the last change */
void startBusyCursor(void);
void animateBusyCursor(void);  /* the next frame once 30 ticks have passed */
void useArrowCursor(void);

#endif
