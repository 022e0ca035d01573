/*
 * dialogitems.cpp: the dialog item helpers (see dialogitems.h).
 */
#include "services/ui/dialogitems.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/windows.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"

namespace {

// Masks off the high bit, which marks an item as disabled, so that a disabled item compares equal
// to an enabled one of the same kind. The box is optional.
short itemKind(DialogPtr dialog, short item, Rect *box) {
  short kind = 0;
  Handle h = nullptr;
  Rect r{};
  GetDialogItem(dialog, item, &kind, &h, &r);
  if (box) *box = r;
  return static_cast<short>(kind & 0x7F);
}

}  // namespace

/* ---- Check boxes, radio buttons and controls ---- */

void setCtlItemValue(DialogPtr dialog, short item, short value) {
  SetDialogItemValue(dialog, item, value);
}

short toggleCtlItem(DialogPtr dialog, short item) {
  // A value other than 1, such as a mixed state, also turns on.
  short now = GetDialogItemValue(dialog, item) == 1 ? 0 : 1;
  SetDialogItemValue(dialog, item, now);
  return now;
}

Boolean isCtlItemOn(DialogPtr dialog, short item) { return GetDialogItemValue(dialog, item) == 1; }

void setRadioGroup(DialogPtr dialog, short onItem, short count, const short *items) {
  // An onItem that is missing from the list turns the whole group off.
  for (short i = 0; i < count; i++) SetDialogItemValue(dialog, items[i], items[i] == onItem);
}

short getRadioGroupItem(DialogPtr dialog, short count, const short *items) {
  for (short i = 0; i < count; i++)
    if (GetDialogItemValue(dialog, items[i]) == 1) return items[i];
  return -1;
}

int itemInList(DialogPtr, short item, short count, const short *items) {
  for (short i = 0; i < count; i++)
    if (items[i] == item) return 1;
  return 0;
}

void enableCtlItem(DialogPtr dialog, short item, Boolean enable) {
  // 255 is the toolbox's highlight code for an inactive control, 0 the one for a normal control.
  HiliteDialogItem(dialog, item, enable ? 0 : 255);
}

void flashButton(DialogPtr dialog, short item) {
  short kind = itemKind(dialog, item, nullptr);
  if (kind < btnCtrl || kind > popUpItem) return;
  HiliteDialogItem(dialog, item, 1);
  // Drawn at once, because no event is handled during the delay and the pressed look would
  // otherwise not appear. Ten ticks are about a sixth of a second.
  DrawDialog(dialog);
  Delay(10, nullptr);
  HiliteDialogItem(dialog, item, 0);
  DrawDialog(dialog);
}

void moveItemRange(DialogPtr dialog, short first, short last, short dh, short dv) {
  for (short item = first; item <= last; item++) {
    Rect box;
    // The box is read before hiding, since the Dialog Manager hides an item by shifting its box
    // out of view. The move is then applied to the visible position.
    itemKind(dialog, item, &box);
    HideDialogItem(dialog, item);
    OffsetRect(&box, dh, dv);
    SetDialogItemBox(dialog, item, &box);
    ShowDialogItem(dialog, item);
  }
}

void invalItem(DialogPtr dialog, short item) {
  Rect box;
  itemKind(dialog, item, &box);
  InvalWindowRect(dialog, &box);
}

void drawItemBottomLine(DialogPtr dialog, short item) {
  Rect box;
  itemKind(dialog, item, &box);
  GrafPtr saved = tbCurrentPort();
  SetPortWindowPort(dialog);
  // Rectangles exclude their right and bottom edges, so the line lies on the last pixel row inside
  // the box: with bottom 30 it is drawn at 29.
  MoveTo(box.left, static_cast<short>(box.bottom - 1));
  LineTo(static_cast<short>(box.right - 1), static_cast<short>(box.bottom - 1));
  if (saved) SetPort(saved);
}

/* Without its frame the text would start where the frame did; moving the box by the frame's
   widths (the other way when the frame comes back) keeps the text where it was. */
void setItemReadOnly(DialogPtr dialog, short item, Boolean readOnly) {
  if (itemKind(dialog, item, nullptr) != editText) return;
  // Both flags are reduced to true or false before comparing. Without this return, a repeated call
  // with the same state would shift the box again.
  if ((IsDialogItemReadOnly(dialog, item) != 0) == (readOnly != 0)) return;
  SetDialogItemReadOnly(dialog, item, readOnly);
  const short frame = kEditBorderWidth + kEditEdgeWidth;
  short d = readOnly ? frame : static_cast<short>(-frame);
  Rect box;
  itemKind(dialog, item, &box);
  // The old place is invalidated before the box moves and the new one afterwards, so both are
  // redrawn.
  InvalWindowRect(dialog, &box);
  OffsetRect(&box, d, d);
  SetDialogItemBox(dialog, item, &box);
  Rect redraw = box;
  // The negative inset enlarges the area by twice the frame width on each side, to take in the
  // frame around the text. Were the frame 3 wide, a left edge moved from 100 to 103 would give a
  // redraw from 97.
  InsetRect(&redraw, static_cast<short>(-2 * frame), static_cast<short>(-2 * frame));
  InvalWindowRect(dialog, &redraw);
}

/* ---- Texts and numbers ---- */

void getItemText(DialogPtr dialog, short item, StringPtr dst) { GetDialogItemText(dialog, item, dst); }

void setItemText(DialogPtr dialog, short item, ConstStringPtr text) {
  SetDialogItemText(dialog, item, text);
}

void setItemLong(DialogPtr dialog, short item, long number) {
  char aText[32];
  snprintf(aText, sizeof aText, "%ld", number);
  Str255 text;
  CopyCStringToPascal(aText, text);
  SetDialogItemText(dialog, item, text);
}

// A nil format selects realToText1.
void setItemReal(DialogPtr dialog, short item, RealFormatProcPtr format, double value) {
  Str255 text;
  (format ? format : realToText1)(value, text);
  SetDialogItemText(dialog, item, text);
}

void setItemIndString(DialogPtr dialog, short item, short strList, short entry) {
  Str255 text;
  GetIndString(text, strList, entry);
  SetDialogItemText(dialog, item, text);
}

void setCtlTitleIndString(DialogPtr dialog, short item, short strList, short entry) {
  /* A button's title is its item text. */
  setItemIndString(dialog, item, strList, entry);
}

// Checks the text's form first, then parses it, then applies the zero and sign rules. *value is
// written only on success, so after an answer of 0 the caller still has its earlier number. A nil
// parse selects textToReal.
int getItemReal(DialogPtr dialog, short item, RealParseProcPtr parse, Boolean negativeOK,
                Boolean zeroOK, double *value) {
  Str255 text;
  GetDialogItemText(dialog, item, text);
  if (!isRealText(text)) return 0;
  double v = 0.0;
  if (parse) {
    if (!parse(text, &v)) return 0;
  } else {
    textToReal(text, &v);
  }
  if (!zeroOK && v == 0.0) return 0;
  if (!negativeOK && v < 0.0) return 0;
  *value = v;
  return 1;
}

int getItemLong(DialogPtr dialog, short item, LongParseProcPtr parse, Boolean negativeOK,
                Boolean zeroOK, long *value) {
  Str255 text;
  GetDialogItemText(dialog, item, text);
  if (!isSignedIntegerText(text)) return 0;
  long v = 0;
  if (parse) {
    if (!parse(text, &v)) return 0;
  } else {
    // Room for the longest length-prefixed string, 255 characters, and the terminator.
    char aText[256];
    CopyPascalStringToC(text, aText);
    // Base 10 is given explicitly so that leading zeros stay decimal: 010 reads as 10, not 8.
    v = strtol(aText, nullptr, 10);
  }
  if (!zeroOK && v == 0) return 0;
  if (!negativeOK && v < 0) return 0;
  *value = v;
  return 1;
}

/* ---- Pop-up menus ---- */

MenuHandle getPopupMenuHandle(ControlHandle control) { return GetControlPopupMenuHandle(control); }

MenuHandle getItemPopupMenu(DialogPtr dialog, short item) {
  return GetDialogItemPopupMenu(dialog, item);
}

// Expects an empty menu: the names are appended, while the maximum and the choice count only these
// names. choice starts at 0, the item's value at 1.
void fillPopupMenu(DialogPtr dialog, short item, const Str255 *names, short count, short choice) {
  MenuHandle menu = getItemPopupMenu(dialog, item);
  if (menu == nullptr) return;
  const unsigned char aPlaceholder[] = {1, 'a'};
  for (short i = 0; i < count; i++) {
    /* Appended under a plain text first, so that characters of the name that menu texts give
       a meaning to are shown as they are. */
    AppendMenu(menu, aPlaceholder);
    SetMenuItemText(menu, CountMItems(menu), names[i]);
  }
  SetDialogItemMaximum(dialog, item, static_cast<short>(count + 1));
  // The upper limit is applied first, so that an empty list still ends at 0. With 3 names, choice
  // 5 becomes 2 and the value 3; with none, choice 0 becomes -1, then 0, and the value 1.
  if (choice > count - 1) choice = static_cast<short>(count - 1);
  if (choice < 0) choice = 0;
  SetDialogItemValue(dialog, item, static_cast<short>(choice + 1));
}

// The new entry gets the number afterEntry + 1, and 0 inserts at the top. afterEntry must not
// exceed the menu's entry count, because the name is set by that computed number.
void insertPopupItem(DialogPtr dialog, short item, ConstStringPtr name, short afterEntry) {
  MenuHandle menu = getItemPopupMenu(dialog, item);
  if (menu == nullptr) return;
  const unsigned char aPlaceholder[] = {1, 'a'};
  InsertMenuItem(menu, aPlaceholder, afterEntry);
  SetMenuItemText(menu, static_cast<short>(afterEntry + 1), name);
  SetDialogItemMaximum(dialog, item, static_cast<short>(CountMItems(menu) + 1));
}

/* The maximum follows the remaining count as after an insertion, so that the last entry can
   still be chosen; a choice beyond the menu falls back to its last entry. */
void deletePopupItem(DialogPtr dialog, short item, short entry) {
  MenuHandle menu = getItemPopupMenu(dialog, item);
  if (menu == nullptr) return;
  DeleteMenuItem(menu, entry);
  short n = CountMItems(menu);
  SetDialogItemMaximum(dialog, item, static_cast<short>(n + 1));
  // With three entries left, a value of 4 becomes 3. A value still within the menu keeps its
  // number, so after an earlier entry is deleted it stands for the entry that moved up into its
  // place.
  if (GetDialogItemValue(dialog, item) > n) SetDialogItemValue(dialog, item, n > 0 ? n : 1);
}

void checkPopupMenuItem(DialogPtr dialog, short item, short entry) {
  if (MenuHandle menu = getItemPopupMenu(dialog, item)) CheckItem(menu, entry, 1);
}

void uncheckPopupMenuItem(DialogPtr dialog, short item, short entry) {
  if (MenuHandle menu = getItemPopupMenu(dialog, item)) CheckItem(menu, entry, 0);
}

void setPopupIndex(DialogPtr dialog, short item, short index) {
  SetDialogItemValue(dialog, item, static_cast<short>(index + 1));
}

short getPopupIndex(DialogPtr dialog, short item) {
  return static_cast<short>(GetDialogItemValue(dialog, item) - 1);
}

/* ---- Lists ---- */

namespace {

short listRows(ListHandle list) {
  Rect bounds;
  GetListDataBounds(list, &bounds);
  // Rows are numbered from 0 and the bottom bound is exclusive, so it equals the row count.
  return bounds.bottom;
}

bool selectedRow(ListHandle list, short *row) {
  Cell c{0, 0};
  // With 1 as its first argument LGetSelect searches onward from the given cell, so this finds the
  // topmost selected row. *row stays untouched when there is none.
  if (!LGetSelect(1, &c, list)) return false;
  *row = c.v;
  return true;
}

void rowText(ListHandle list, short row, unsigned char *text, short *len) {
  *len = 255;
  // len carries the buffer's capacity in and the cell's actual length out, so it must be set
  // before each call.
  LGetCell(text, len, Cell{row, 0}, list);
}

}  // namespace

// LClick selects the pressed row while it tracks the mouse, so the selection afterwards names the
// source row. Answers 0 without moving anything when the release was outside the view, no row is
// selected or the list is empty; *fromRow may be set even then.
int dragListRow(Point pt, ListHandle list, short action, short *fromRow, short *toRow) {
  LClick(pt, 0, list);
  /* The list tracked the mouse until it was released; it is where the release left it. */
  Point up;
  GetMouse(&up);
  Rect view;
  GetListViewBounds(list, &view);
  if (up.v < view.top || up.v >= view.bottom || up.h < view.left || up.h >= view.right) return 0;
  if (!selectedRow(list, fromRow)) return 0;
  ControlHandle bar = GetListVerticalScrollBar(list);
  // The scroll bar's value is taken as the number of rows scrolled off the top, 0 for a list
  // without a bar.
  short scroll = bar ? GetControlValue(bar) : 0;
  if (!listRowAt(up.v, list, scroll, toRow)) return 0;
  listDropRow(list, action, *fromRow, *toRow);
  return 1;
}

// Counts the row heights that fit between the top of the view and v, then adds the scrolled rows.
// With top 20, height 16 and v 55, the limits 36 and 52 are passed, so count is 2; scrolled by 3,
// that is row 5. A v above the view gives the first visible row.
int listRowAt(short v, ListHandle list, short scrollValue, short *row) {
  short n = listRows(list);
  if (n <= 0) return 0;
  Rect view;
  GetListViewBounds(list, &view);
  Point size;
  GetListCellSize(list, &size);
  short count = 0;
  long next = view.top + size.v;
  // The limit n ends the loop even when the cell height is 0.
  while (v >= next && count < n) {
    count++;
    next += size.v;
  }
  /* Scrolled, the rows below the last one are still inside the view: they mean the last row,
     not one past it. */
  short r = static_cast<short>(count + scrollValue);
  *row = r > n - 1 ? static_cast<short>(n - 1) : r;
  return 1;
}

void listDropRow(ListHandle list, short action, short fromRow, short toRow) {
  if (action == kListDropMove) moveListRow(list, fromRow, toRow);
  short sel;
  // Moving texts leaves the highlight at its old position, so the selection is carried to toRow
  // separately. For an action other than kListDropMove this is the sole effect.
  if (selectedRow(list, &sel)) LSetSelect(0, Cell{sel, 0}, list);
  LSetSelect(1, Cell{toRow, 0}, list);
}

void moveListRow(ListHandle list, short fromRow, short toRow) {
  if (fromRow == toRow) return;
  unsigned char moved[256];
  short movedLen;
  rowText(list, fromRow, moved, &movedLen);
  short step = fromRow < toRow ? 1 : -1;
  // Works from the source towards the target, so each row is read before it is overwritten. Moving
  // row 0 to 2 in A B C D saves A, copies B and C up one row and puts A in row 2, giving B C A D.
  for (short r = fromRow; r != toRow; r = static_cast<short>(r + step))
    copyListCell(list, r, static_cast<short>(r + step));
  LSetCell(moved, movedLen, Cell{toRow, 0}, list);
}

// The destination comes before the source. Only the cell's text is copied, not its selection.
void copyListCell(ListHandle list, short dstRow, short srcRow) {
  unsigned char text[256];
  short len;
  rowText(list, srcRow, text, &len);
  LSetCell(text, len, Cell{dstRow, 0}, list);
}

// Without a selection the first row is chosen, whichever the direction. At either end the
// selection stays where it is instead of wrapping round.
void listSelectNext(ListHandle list, Boolean upward) {
  short row;
  if (!selectedRow(list, &row)) {
    LSetSelect(1, Cell{0, 0}, list);
  } else {
    LSetSelect(0, Cell{row, 0}, list);
    short last = static_cast<short>(listRows(list) - 1);
    if (upward && row > 0) row--;
    else if (!upward && row < last) row++;
    LSetSelect(1, Cell{row, 0}, list);
  }
  LAutoScroll(list);
}

/* ---- Cursor ---- */

Cursor gCurCursor;
Cursor gBusyCursors[kBusyFrames];
// Frames count from 1, so showBusyFrame subtracts 1 to index the array.
short gBusyFrame = 1;
uint32_t gBusyTick = 0;

namespace {

void showBusyFrame(short frame) {
  // Goes through gCurCursor so that this variable matches the cursor on the screen.
  gCurCursor = gBusyCursors[frame - 1];
  SetCursor(&gCurCursor);
}

}  // namespace

void startBusyCursor(void) {
  gBusyFrame = 1;
  // Restarting the clock here gives the first frame its full time before animateBusyCursor moves
  // on.
  gBusyTick = TickCount();
  showBusyFrame(1);
}

void animateBusyCursor(void) {
  uint32_t now = TickCount();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it is
  // 32.
  if (now - gBusyTick < kBusyFrameTicks) return;
  // Set to the present rather than advanced by one step, so a long gap between calls moves on by
  // one frame instead of catching up.
  gBusyTick = now;
  // The remainder is taken before adding 1, which keeps the result from 1 to kBusyFrames: were
  // there 4 frames, 3 would lead to 4 and 4 back to 1.
  gBusyFrame = static_cast<short>(gBusyFrame % kBusyFrames + 1);
  showBusyFrame(gBusyFrame);
}

void useArrowCursor(void) {
  GetQDGlobalsArrow(&gCurCursor);
  SetCursor(&gCurCursor);
}
