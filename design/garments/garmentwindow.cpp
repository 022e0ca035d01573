/*
 * garmentwindow.cpp: the garment window and its article list (see garmentwindow.h).
 */
#include "design/garments/garmentwindow.h"

#include <stdio.h>
#include <string.h>

#include "design/garments/articlepat.h"
#include "design/garments/articles.h"
#include "design/garments/garmentrows.h"
#include "design/garments/sizepick.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/garmentadd.h"
#include "patmodel/modelhooks.h"
#include "patmodel/patsizes.h"
#include "patmodel/sizelists.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "services/ui/dialogitems.h"
#include "services/ui/memfail.h"
#include "shell/app/apphooks.h"
#include "shell/windows/docwindows.h"
#include "storage/commands/cmdhooks.h"
#include "storage/commands/cmdmessages.h"

long gSizeMismatchShown = 0;
// Null while there is no garment window list; the row functions test it and then do nothing or
// report no row.
ListHandle gGarmentList = nullptr;

namespace {

enum { kListFont = 3, kListFontSize = 9, kBarRoom = 15 };

// The list has one column, so the horizontal index stays 0: row 3 is the cell {3, 0}.
Cell cellOf(short row) { return Cell{row, 0}; }

/* The list's view: the window less the scroll bar and size box. */
Rect listView(WindowPtr window) {
  // For a window 180 wide and 360 high this gives a view 165 wide and 345 high.
  Rect r;
  GetWindowPortBounds(window, &r);
  r.right = (short)(r.right - kBarRoom);
  r.bottom = (short)(r.bottom - kBarRoom);
  return r;
}

// The font is set in the window's port before LNew because a cell size of {0, 0} makes the List
// Manager work out the cell height from that font. The bounds {0, 0, 0, 1} mean no rows and one
// column. The caller's port is restored before the failure test, so both ways out leave it as it
// was.
int makeGarmentList(void) {
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(gGarmentWindow);
  TextFont(kListFont);
  TextSize(kListFontSize);
  TextFace(bold);
  Rect view = listView(gGarmentWindow);
  Rect bounds = {0, 0, 0, 1};
  gGarmentList = LNew(&view, &bounds, Point{0, 0}, 0, gGarmentWindow, 1, 1, 0, 1);
  SetPort(saved);
  if (allocFailed(gGarmentList)) return 0;
  SetListSelectionFlags(gGarmentList, lOnlyOne);
  return 1;
}

// Must run while the window still exists, since the list draws in it. The pointer is cleared
// afterwards, so a second call does nothing.
void disposeGarmentList(void) {
  if (!gGarmentList) return;
  selectGarmentRow(-1);
  LDispose(gGarmentList);
  gGarmentList = nullptr;
}

// The erase comes before LUpdate, otherwise it would wipe the rows just drawn. BeginUpdate and
// EndUpdate must stay paired, or the window keeps asking to be updated.
void updateGarmentWindow(WindowPtr window) {
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(window);
  BeginUpdate(window);
  Rect r;
  GetWindowPortBounds(window, &r);
  EraseRect(&r);
  if (gGarmentList && window == gGarmentWindow) LUpdate(nullptr, gGarmentList);
  EndUpdate(window);
  SetPort(saved);
}

void activateList(WindowPtr window, int active) {
  if (gGarmentList && window == gGarmentWindow) LActivate(active ? 1 : 0, gGarmentList);
}

// The measures are handed on unchanged; kBarRoom is not taken off here.
void resizeList(WindowPtr window, short width, short height) {
  if (gGarmentList && window == gGarmentWindow) LSize(width, height, gGarmentList);
}

void addMenuItem(WindowPtr window, ConstStringPtr) { addGarmentWindowMenuItem(window); }
// Draws nothing itself: the whole window is marked invalid and the rows appear at the next update
// event.
void redrawList(void) {
  if (!gGarmentWindow) return;
  Rect r;
  GetWindowPortBounds(gGarmentWindow, &r);
  InvalWindowRect(gGarmentWindow, &r);
}
// Counts the call and shows no message; the message for a pattern that does not fit comes from
// patSizesFitGarment.
void sizeMismatch(int, GarmentRec **, short) { gSizeMismatchShown++; }

void doGarmentWindowClick(WindowPtr window, const EventRecord *event) {
  if (window == gGarmentWindow) clickGarmentWindow(event);
}

/* A pattern whose sizes are not the garment's is not added: message 78 says so. */
int patSizesFitGarment(PatRec **pat) {
  int32_t reason = 0;
  if (patSizesMatchCurrent(pat, &reason)) return 1;
  showCmdMessage(kMsgSizeMismatch, nullptr, 2);
  return 0;
}

/* The row under local point p, -1 outside the rows. */
short rowAtPoint(Point p) {
  // The point must be in the garment window's local coordinates. The bottom and right edges
  // already count as outside.
  Rect view;
  GetListViewBounds(gGarmentList, &view);
  if (p.v < view.top || p.v >= view.bottom || p.h < view.left || p.h >= view.right) return -1;
  Rect visible;
  GetListVisibleCells(gGarmentList, &visible);
  Point size;
  GetListCellSize(gGarmentList, &size);
  if (size.v <= 0) return -1;
  // The first visible row plus the whole cells above the point: with row 5 on top, cells 12 high
  // and a point 30 below the view's top, 5 + 30 / 12 gives row 7. The blank space below the last
  // row gives -1.
  long row = visible.top + (p.v - view.top) / size.v;
  return row < garmentRowCount() ? (short)row : -1;
}

} // namespace

// The new garment, its window and its info record are made before the current garment is given up,
// so a failure among them leaves the current garment in place. Once the globals are switched, a
// list that cannot be made takes the new garment down as well, and no garment is left.
int newGarmentWindow(ConstStringPtr name) {
  GarmentRec **garment = newDefaultGarment();
  if (!garment) return 0;
  Rect area;
  GetDocumentArea(&area);
  Rect bounds = gGarmentPlace;
  // An empty or reversed stored place falls back to a window 180 wide and 360 high. The shift
  // below applies to either one and moves it down by the top of the document area.
  if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) bounds = Rect{40, 0, 400, 180};
  OffsetRect(&bounds, 0, area.top);
  // The window is created hidden, so the caller has to show it.
  WindowPtr window = NewCWindow(nullptr, &bounds, name, 0, documentProc, kWindowInFront, 1, 0);
  WindowInfoRec **info = window ? (WindowInfoRec **)NewHandleClear(sizeof(WindowInfoRec)) : nullptr;
  if (allocFailed(window) || allocFailed(info)) {
    if (window) DisposeWindow(window);
    disposeGarment(garment);
    return 0;
  }
  (*info)->winType = kWinGarment;
  setWindowInfo(window, info);
  if (gCurGarment) disposeGarment(gCurGarment);
  gCurGarment = garment;
  gGarmentWindow = window;
  if (!makeGarmentList()) {
    disposeGarmentWindow();
    return 0;
  }
  /* The size pick dialog's garment mode starts again from the base size alone. */
  gSizePickFirstGarmentUse = 1;
  return 1;
}

// Takes things down in order of dependence: the list before the window it draws in, the menu item
// while the window is still known, and the info record detached from the window before it is
// freed. The garment goes even when there is no window.
void disposeGarmentWindow(void) {
  disposeGarmentList();
  if (gGarmentWindow) {
    removeGarmentWindowMenuItem();
    WindowInfoRec **info = getWindowInfo(gGarmentWindow);
    setWindowInfo(gGarmentWindow, nullptr);
    if (info) DisposeHandle((Handle)info);
    DisposeWindow(gGarmentWindow);
    gGarmentWindow = nullptr;
  }
  disposeGarment(gCurGarment);
  gCurGarment = nullptr;
}

/* ---- Rows ---- */

void setGarmentListRow(short row, const char *name, int32_t number) {
  // Rewrites an existing row and adds none; a row out of range is ignored.
  if (!gGarmentList || row < 0 || row >= garmentRowCount()) return;
  char text[300];
  garmentRowText(number, name, text, (int)sizeof text);
  size_t n = strlen(text);
  // A cell takes at most 255 characters here, matching what getGarmentListRowText reads back; a
  // text of 280 loses its last 25.
  if (n > 255) n = 255;
  LSetCell(text, (short)n, cellOf(row), gGarmentList);
}

// Appends without clearing, so the list should be empty beforehand; refreshGarmentList is the way
// to bring a filled list up to date.
void fillGarmentList(void) {
  if (!gGarmentList || !gCurGarment) return;
  int32_t n = 0;
  for (ArticleRec **a = (*gCurGarment)->articles; a; a = (*a)->next)
    addGarmentListRow(++n, (*a)->name);
}

// Needed after rows are inserted, removed or moved. Names and order come from the article chain,
// and row r shows number r + 1. It stops at the shorter of the list and the chain.
void renumberGarmentRowsFrom(short row) {
  if (!gGarmentList || !gCurGarment || row < 0) return;
  short count = garmentRowCount();
  ArticleRec **a = articleAtRow(row);
  for (short r = row; r < count && a; r++, a = (*a)->next) setGarmentListRow(r, (*a)->name, r + 1);
}

void refreshGarmentList(void) {
  if (!gGarmentList) return;
  // The selection goes first because a row may stand for another article after the refresh.
  selectGarmentRow(-1);
  /* The chain decides the rows: a row too many or too few is mended here. */
  int32_t count = gCurGarment ? (*gCurGarment)->articleCount : 0;
  while (garmentRowCount() > count) LDelRow(1, (short)(garmentRowCount() - 1), gGarmentList);
  while (garmentRowCount() < count) LAddRow(1, 32767, gGarmentList);
  renumberGarmentRowsFrom(0);
  redrawList();
}

// Without a list the count is 0, so the callers' range checks turn down every row.
short garmentRowCount(void) {
  if (!gGarmentList) return 0;
  Rect bounds;
  GetListDataBounds(gGarmentList, &bounds);
  return (short)(bounds.bottom - bounds.top);
}

void getGarmentListRowText(short row, char *text, int cap) {
  if (!text || cap <= 0) return;
  // Emptied before the checks, so a bad row or a missing list gives an empty string rather than
  // old contents.
  text[0] = 0;
  if (!gGarmentList || row < 0 || row >= garmentRowCount()) return;
  char cell[256];
  // On input the room in the buffer, on return the cell's real length; 255 leaves a byte for the
  // closing zero.
  short len = 255;
  LGetCell(cell, &len, cellOf(row), gGarmentList);
  cell[len > 0 ? len : 0] = 0;
  snprintf(text, (size_t)cap, "%s", cell);
}

void addGarmentListRow(int32_t number, const char *name) {
  if (!gGarmentList) return;
  // 32767 lies past the last row, so the row goes to the end; LAddRow returns the index it really
  // got.
  short row = LAddRow(1, 32767, gGarmentList);
  setGarmentListRow(row, name ? name : "", number);
}

void insertGarmentListRow(short row, int32_t number, const char *name) {
  if (!gGarmentList || row < 0 || row > garmentRowCount()) return;
  // Eight bytes are enough, since only whether the row is blank matters. A blank row, such as
  // clearGarmentListRow leaves, is filled instead of pushed down: with rows A, blank, C, inserting
  // at 1 keeps three rows, while inserting at 2 moves C down and makes four. Later rows keep their
  // numbers until renumbered.
  char text[8];
  getGarmentListRowText(row, text, (int)sizeof text);
  if (row < garmentRowCount() && text[0] == 0) {
    setGarmentListRow(row, name ? name : "", number);
    return;
  }
  row = LAddRow(1, row, gGarmentList);
  setGarmentListRow(row, name ? name : "", number);
}

// Searches the articles, not the cells' text, so the answer fits the window only while list and
// chain agree.
short findGarmentListRow(const char *name) {
  int32_t row = findArticleRow(name);
  return row >= 0 && row < 32767 ? (short)row : -1;
}

// The old row is deselected explicitly because LSetSelect leaves other cells alone. With -1, or a
// row past the end, the selection is just cleared.
void selectGarmentRow(short row) {
  if (!gGarmentList) return;
  short sel = getSelGarmentRow();
  if (sel == row) return;
  if (sel >= 0) LSetSelect(0, cellOf(sel), gGarmentList);
  if (row >= 0 && row < garmentRowCount()) LSetSelect(1, cellOf(row), gGarmentList);
}

short getSelGarmentRow(void) {
  if (!gGarmentList) return -1;
  // The search starts at the first cell, and LGetSelect moves c to the selected cell it finds.
  Cell c{0, 0};
  return LGetSelect(1, &c, gGarmentList) ? c.v : -1;
}

int hasSelGarmentRow(void) { return gGarmentWindow && getSelGarmentRow() >= 0; }

// Removes the row and nothing else: the article stays in the chain, and the rows below keep their
// old numbers until renumberGarmentRowsFrom runs.
void deleteGarmentListRow(short row) {
  if (gGarmentList && row >= 0 && row < garmentRowCount()) LDelRow(1, row, gGarmentList);
}

void clearGarmentListRow(short row) {
  if (gGarmentList && row >= 0 && row < garmentRowCount()) LSetCell("", 0, cellOf(row), gGarmentList);
}

/* ---- Mouse and keys ---- */

int trackGarmentListClick(Point pt, EventModifiers modifiers, short *from, short *to) {
  if (!gGarmentList) return kGarmentClickNone;
  /* The row pressed on is taken before the list follows the mouse: with one selected row the
     selection moves with a drag, and the drag's source would be lost. */
  short pressed = rowAtPoint(pt);
  // LClick keeps control until the button is released, so the mouse position read below is where
  // the press ended.
  Boolean twice = LClick(pt, modifiers, gGarmentList);
  if (pressed < 0) return kGarmentClickNone;
  Point up;
  // GetMouse answers in the current port's coordinates, so the garment window must be the port, as
  // clickGarmentWindow arranges.
  GetMouse(&up);
  short released = rowAtPoint(up);
  // Tested before the double click, so a second click that ends on another row counts as a drag.
  if (released >= 0 && released != pressed) {
    *from = pressed;
    *to = released;
    return kGarmentClickDrag;
  }
  if (twice && released == pressed) {
    *from = pressed;
    return kGarmentClickDouble;
  }
  selectGarmentRow(pressed);  /* a press dragged off the rows keeps the row it began on */
  return kGarmentClickNone;
}

int clickGarmentWindow(const EventRecord *event) {
  if (!gGarmentWindow || !event) return 0;
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(gGarmentWindow);
  Point pt = event->where;
  // The event's point is global while rows are found in local coordinates; the conversion relies
  // on the port set just above.
  GlobalToLocal(&pt);
  short from = -1, to = -1;
  int result = 0;
  switch (trackGarmentListClick(pt, event->modifiers, &from, &to)) {
    case kGarmentClickDouble:
      // This case returns directly, so the port is restored here, before the article's file is
      // opened.
      SetPort(saved);
      return openArticleFile(from);
    case kGarmentClickDrag:
      // The garment file is written only when the move took place.
      if (moveArticle(from, to)) {
        saveGarmentFile();
        result = 1;
      }
      break;
    default: break;
  }
  SetPort(saved);
  return result;
}

void selectNextGarmentRow(int direction) {
  if (!gGarmentList || garmentRowCount() == 0) return;
  // With nothing selected the first row is taken, whichever the direction. Otherwise 1 steps
  // forward and other values step back, and the list then scrolls to show the selection.
  if (getSelGarmentRow() < 0) selectGarmentRow(0);
  else listSelectNext(gGarmentList, direction == 1);
  LAutoScroll(gGarmentList);
}

// Much of this file is private to it and is reached by the shell, the document commands and the
// pattern model through these tables, so a new entry point has to be registered here too.
void installGarmentWindowHooks(void) {
  gWindowHooks.updateGarmentWindow = updateGarmentWindow;
  gWindowHooks.activateGarmentList = activateList;
  gWindowHooks.resizeGarmentList = resizeList;
  gAppHooks.doGarmentWindowClick = doGarmentWindowClick;
  gDocCmdHooks.newGarmentWindow = newGarmentWindow;
  gDocCmdHooks.disposeGarmentWindow = disposeGarmentWindow;
  gDocCmdHooks.addGarmentWindowMenuItem = addMenuItem;
  gDocCmdHooks.fillGarmentList = fillGarmentList;
  gDocCmdHooks.refreshGarmentList = refreshGarmentList;
  gDocCmdHooks.redrawGarmentList = redrawList;
  gDocCmdHooks.findGarmentListRow = findGarmentListRow;
  gDocCmdHooks.addGarmentListRow = addGarmentListRow;
  gDocCmdHooks.getSelGarmentRow = getSelGarmentRow;
  gDocCmdHooks.getGarmentListRowText = getGarmentListRowText;
  gDocCmdHooks.clearGarmentListRow = clearGarmentListRow;
  gDocCmdHooks.insertGarmentListRow = insertGarmentListRow;
  gDocCmdHooks.deleteGarmentListRow = deleteGarmentListRow;
  gDocCmdHooks.selectGarmentRow = selectGarmentRow;
  gDocCmdHooks.removePatFromGarment = removePatFromGarment;
  gDocCmdHooks.showSizeMismatch = sizeMismatch;
  gAddGarmentListRowHook = addGarmentListRowAt;
  gCheckPatSizesForGarmentHook = patSizesFitGarment;
}
