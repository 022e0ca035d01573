/*
 * tableeditor.cpp: the table editor window (see tableeditor.h).
 */
#include "design/garments/tableeditor.h"

#include <string.h>

#include "output/draw/drawcolors.h"
#include "output/draw/drawglobals.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/controls.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/sound.h"
#include "services/menubar/menubar.h"
#include "services/ui/memfail.h"
#include "shell/help/help.h"
#include "shell/tabletext/tabletext.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"
#include "services/menubar/cmdtrace.h"

// Runs a modal table window over blocks that belong to the caller. runTableEditor resets sEd,
// opens the window, adds buttons and scroll bars, then handles events until a handler returns 1,
// and afterwards puts the caller's port, update hook and scroll record back. Handlers write row
// titles and marks straight into the caller's blocks and leave the outcome in sEd. The scroll bar
// values hold the first visible row and column, and the drawing code compares them with the
// position last drawn to decide how many cells to redraw. gCurTable and gTableWindow are set
// together on opening and cleared together on closing.
TableRec *gCurTable = nullptr;
WindowPtr gTableWindow = nullptr;
// A Point holds v before h, so the first window opens 50 down and 40 across. closeTableWindow
// overwrites this with the corner where the window was left.
Point gTableWindowPlace = {50, 40};

namespace {

void noRefill(TableRec *, int, int) { traceHookDefault("gTableMeasureHooks.refill"); }
void blackRows(long, long, RGBColor *c) { *c = RGBColor{0, 0, 0}; }

constexpr short kWindowDef = 37;     /* movable, no close box */
// Upper limit on one wait for an event. When it passes without one, tableEventLoop calls
// tableIdle, which keeps the caret of an open title blinking.
constexpr uint32_t kWaitTicks = 5;
constexpr int kButtonCount = 5;

/* The editor's state while it runs. */
struct EditorState {
  int32_t visibleRows = 0, visibleCols = 0;
  int32_t drawnRow = 0, drawnCol = 0;   /* first visible row and column of the last drawing */
  int32_t result = kTableCancel;
  // editDirty is set as soon as a title is opened, not at the first typed character, and tableIdle
  // also reads it as the sign that an edit is open. fullRedraw makes the next drawTableCells
  // ignore drawnRow and drawnCol, and is cleared there.
  uint8_t changed = 0, editDirty = 0, marksShown = 0, fullRedraw = 0;
  uint8_t titlesEditable = 0, marksEditable = 0;
  // The end button that took the last press, kept until the release. tableMouseUp ignores a
  // release when this is null.
  ControlHandle pressed = nullptr;
  ControlHandle buttons[kButtonCount] = {};   /* 201, 202, 203, 142, 143 as made */
  ControlHandle vBar = nullptr, hBar = nullptr;
};
EditorState sEd;

// Address of the i-th Str255 in a block. The handle is dereferenced afresh on each call because
// the block is relocatable, so the address holds only while the block stays put.
unsigned char *strAt(Handle h, int32_t i) { return (unsigned char *)*h + (size_t)i * sizeof(Str255); }

Rect portRect(void) {
  Rect r = {0, 0, 0, 0};
  if (gTableWindow) GetWindowPortBounds(gTableWindow, &r);
  return r;
}

// Finds a button by its control reference, not by its slot: 1, 2 and 3 for OK, Cancel and Print,
// and the negated id for the pop-ups, so 143 is looked up as -143. Returns null when the button
// was not made, which callers use to learn which buttons this run has.
ControlHandle buttonOf(short id) {
  for (ControlHandle b : sEd.buttons)
    if (b && GetControlReference(b) == (id == kCntlTableOK       ? kTableOK
                                        : id == kCntlTableCancel ? kTableCancel
                                        : id == kCntlTablePrint  ? kTablePrint
                                                                 : -id))
      return b;
  return nullptr;
}

bool isEndButton(ControlHandle c) {
  return c && (c == buttonOf(kCntlTableOK) || c == buttonOf(kCntlTableCancel) ||
               c == buttonOf(kCntlTablePrint));
}

/* The area whose pixels move up and down (titles, marks and cells) and the one that moves
   sideways (column titles and cells). */
Rect rowsArea(void) {
  const Rect p = portRect();
  return Rect{kTableFirstRowY, kTableRowTitleLeft, (short)(p.bottom - 15), (short)(p.right - 15)};
}
Rect colsArea(void) {
  const Rect p = portRect();
  return Rect{kTableColTitleTop, kTableFirstColX, (short)(p.bottom - 15), (short)(p.right - 15)};
}
Rect cellsArea(void) {
  const Rect p = portRect();
  return Rect{kTableFirstRowY, kTableFirstColX, (short)(p.bottom - 15), (short)(p.right - 15)};
}

// Position depends on the current scroll value, so a box is good only until the next scroll. A row
// above the first visible one gets a top smaller than 105, and the clip hides it.
Rect rowTitleBox(int32_t row) {
  const short top = (short)(kTableFirstRowY + (row - tableFirstRow()) * kTableRowHeight);
  return Rect{top, kTableRowTitleLeft, (short)(top + kTableRowHeight), kTableRowTitleRight};
}

// The string carries its length in byte 0, so the text starts at s + 1. The face is always put
// back to normal, which lets callers draw plain text afterwards without setting it.
void drawBoxText(const unsigned char *s, const Rect &box, short just, Style face) {
  TextFace(face);
  Rect r = box;
  InsetRect(&r, 2, 0);
  TETextBox(s + 1, s[0], &r, just);
  TextFace(normal);
}

// Also makes the table window the current port, so the drawing that follows lands there whichever
// port was current. Routines that narrow the clip end with resetTableOrigin to open it up again.
void withClip(const Rect &clip) {
  SetPortWindowPort(gTableWindow);
  SetOrigin(0, 0);
  ClipRect(&clip);
}

/* The row under a click in the titles or marks, or -1. */
int32_t rowAt(Point local) {
  const Rect area = rowsArea();
  if (!gCurTable || local.v < kTableFirstRowY || local.v >= area.bottom) return -1;
  // Measured from the cell grid, one pixel below the top of the titles. At v = 105 the division is
  // -1 / 14, which C++ rounds to 0, so that pixel still gives the first visible row. With first
  // row 3, v = 140 gives 34 / 14 + 3 = 5.
  const int32_t row = (local.v - kTableCellY) / kTableRowHeight + tableFirstRow();
  return row >= 0 && row < gCurTable->rows ? row : -1;
}

void drawRowTitle(int32_t row) {
  const Rect box = rowTitleBox(row);
  EraseRect(&box);
  FrameRect(&box);
  // While a row is being edited its new text lives only in the TextEdit record, and the block
  // still holds the old title, so the record draws itself. The one pixel inset matches the box set
  // in startTableRowTitleEdit and keeps the frame intact.
  if (row == gCurTable->editedRow && gCurTable->editText) {
    Rect inner = box;
    InsetRect(&inner, 1, 1);
    TEUpdate(&inner, gCurTable->editText);
  } else {
    drawBoxText(strAt(gCurTable->rowTitles, row), box, teJustLeft, bold);
  }
}

// from, to, rowFrom and rowTo count from the first visible column and row, not from the start of
// the table. Upper bounds are exclusive, and running past the table's last row or column is cut
// off in the loops.
void drawColumns(int32_t from, int32_t to, int32_t firstRow, int32_t rowFrom, int32_t rowTo) {
  TableRec *t = gCurTable;
  const int32_t c0 = tableFirstCol();
  int32_t x = kTableCellX;
  const bool coloured = buttonOf(kCntlTableQuantity) != nullptr;
  // Starts at 0 even when from is larger, because x is the sum of the widths of all columns to the
  // left. Skipped columns are measured but not drawn.
  for (int32_t cc = 0; cc < to && c0 + cc < t->cols; cc++) {
    const int32_t c = c0 + cc;
    const int32_t w = (*t->colDescs)[c].width;
    if (cc >= from) {
      for (int32_t rr = rowFrom; rr < rowTo && firstRow + rr < t->rows; rr++) {
        const int32_t r = firstRow + rr;
        const short y = (short)(kTableCellY + rr * kTableRowHeight);
        const Rect box = {y, (short)x, (short)(y + kTableRowHeight - 1), (short)(x + w - 1)};
        EraseRect(&box);
        RGBColor fore = {0, 0, 0};
        // The last row never asks the hook and stays black. The hook is consulted only while the
        // quantity pop-up exists.
        if (coloured && r < t->rows - 1) gTableMeasureHooks.rowColour(r, t->rows, &fore);
        RGBForeColor(&fore);
        drawTableCellText(r, c, box);
        RGBColor black = {0, 0, 0};
        RGBForeColor(&black);
        // The pen is saved because a read only column sets a grey pattern, which would otherwise
        // carry over into later lines.
        PenState pen;
        GetPenState(&pen);
        if ((*t->colDescs)[c].flags & kTableColReadOnly) PenPat(&gPatGray);
        Rect frame = box;
        // Grown by one pixel so that neighbours share a line. With a width of 80 the first box
        // runs from 191 to 270 and its frame from 190 to 271, so its right line is drawn at pixel
        // 270; the next frame begins at 270 as well.
        InsetRect(&frame, -1, -1);
        FrameRect(&frame);
        SetPenState(&pen);
      }
    }
    x += w;
  }
}

// Called repeatedly by TrackControl while an arrow or page part is held down. The new value is
// clamped to 0 and the bar's maximum, and the other axis is passed unchanged so that only one
// direction moves. A page is never less than 1, even when nothing is visible.
void tableScrollAction(ControlHandle bar, short part) {
  if (!bar || !part) return;
  const bool vertical = bar == sEd.vBar;
  const int32_t page = vertical ? sEd.visibleRows : sEd.visibleCols;
  int32_t step = 0;
  switch (part) {
    case inUpButton: step = -1; break;
    case inDownButton: step = 1; break;
    case inPageUp: step = -(page > 0 ? page : 1); break;
    case inPageDown: step = page > 0 ? page : 1; break;
    default: return;
  }
  int32_t v = GetControlValue(bar) + step;
  if (v < 0) v = 0;
  if (v > GetControlMaximum(bar)) v = GetControlMaximum(bar);
  if (vertical) scrollTableTo(v, tableFirstCol());
  else scrollTableTo(tableFirstRow(), v);
}

/* One scroll of the pixels by whole rows or columns, then the uncovered part drawn. */
void scrollPixels(int32_t dRows, int32_t dCols) {
  if (!dRows && !dCols) return;
  // A move by the whole visible count or more leaves no pixels worth keeping. With 10 visible
  // rows, a move of 9 shifts pixels, while a move of 10 erases and redraws.
  const bool far = (dRows && (dRows >= sEd.visibleRows || -dRows >= sEd.visibleRows)) ||
                   (dCols && (dCols >= sEd.visibleCols || -dCols >= sEd.visibleCols));
  SetPortWindowPort(gTableWindow);
  SetOrigin(0, 0);
  const Rect p = portRect();
  ClipRect(&p);
  if (far) {
    Rect all = rowsArea();
    all.top = kTableColTitleTop;
    EraseRect(&all);
  } else {
    RgnHandle uncovered = NewRgn();
    if (dRows) {
      const Rect area = rowsArea();
      ScrollRect(&area, 0, (short)(-dRows * kTableRowHeight), uncovered);
    } else {
      int32_t dx = 0;
      // drawnCol still holds the old first column here, since drawTableCells updates it only at
      // the end. Moving from column 3 by 2 adds the widths of columns 3 and 4, which leave on the
      // left; moving by -2 adds those of columns 1 and 2, which come in.
      const int32_t from = dCols > 0 ? sEd.drawnCol : sEd.drawnCol + dCols;
      const int32_t n = dCols > 0 ? dCols : -dCols;
      for (int32_t c = from; c < from + n; c++) dx += (*gCurTable->colDescs)[c].width;
      const Rect area = colsArea();
      ScrollRect(&area, (short)(dCols > 0 ? -dx : dx), 0, uncovered);
    }
    if (uncovered) DisposeRgn(uncovered);
  }
  // Titles and marks are redrawn whole, while drawTableCells draws only the uncovered cells. It
  // must come last, because it records the new position.
  drawTableHeaders();
  drawTableRowMarks();
  drawTableCells();
}

}  // namespace

TableMeasureHooks gTableMeasureHooks = {noRefill, blackRows};

/* ---------------------------------------------------------------- records */

TableRec *newTableRec(TableBlocks *t, Handle rowEmphasis) {
  TableRec *table = (TableRec *)NewPtrClear(sizeof(TableRec));
  if (allocFailed(table)) return nullptr;
  const int32_t cols = t->cols > 0 ? t->cols : 0;
  // Room for at least one descriptor is asked for, so a table without columns still gets a real
  // block.
  table->colDescs = (TableColDesc **)NewHandleClear((Size)((cols ? cols : 1) * sizeof(TableColDesc)));
  if (allocFailed(table->colDescs)) {
    DisposePtr((Ptr)table);
    return nullptr;
  }
  for (int32_t c = 0; c < cols; c++) {
    (*table->colDescs)[c].flags = ((uint8_t *)*t->colFlags)[c];
    (*table->colDescs)[c].width = ((int32_t *)*t->colWidths)[c];
  }
  table->rows = t->rows > 0 ? t->rows : 0;
  table->cols = cols;
  table->rowEmphasis = rowEmphasis;
  table->cells = t->cells;
  table->colTitles = t->colTitles;
  table->rowTitles = t->rowTitles;
  table->rowMarks = t->rowMarks;
  table->editedRow = kTableNoEditedRow;
  return table;
}

// Frees only what the editor made: the TextEdit record, the descriptors and the record itself. The
// borrowed handles must stay alive for the caller. Null is accepted.
void disposeTableRec(TableRec *table) {
  if (!table) return;
  if (table->editText) TEDispose(table->editText);
  if (table->colDescs) DisposeHandle((Handle)table->colDescs);
  DisposePtr((Ptr)table);
}

/* ---------------------------------------------------------------- the window */

int32_t tableVisibleRows(void) { return sEd.visibleRows; }
int32_t tableVisibleCols(void) { return sEd.visibleCols; }
int32_t tableFirstRow(void) { return sEd.vBar ? GetControlValue(sEd.vBar) : 0; }
int32_t tableFirstCol(void) { return sEd.hBar ? GetControlValue(sEd.hBar) : 0; }

int openTableWindow(TableBlocks *t, Handle rowEmphasis) {
  /* the screen: the document area and the menu bar above it */
  Rect screen;
  GetDocumentArea(&screen);
  screen.top = 0;
  // On a screen 768 high and 1024 wide, (768 - 220) / 14 gives 39 rows and (1024 - 285) / 80 gives
  // 9 columns. A smaller table shrinks the window instead, and a tiny screen's negative count
  // becomes 0 below.
  const int32_t fitRows = (screen.bottom - screen.top - kTableScreenMarginV) / kTableRowHeight;
  const int32_t fitCols = (screen.right - screen.left - kTableScreenMarginH) / kTableColStep;
  sEd.visibleRows = t->rows < fitRows ? t->rows : fitRows;
  sEd.visibleCols = t->cols < fitCols ? t->cols : fitCols;
  if (sEd.visibleRows < 0) sEd.visibleRows = 0;
  if (sEd.visibleCols < 0) sEd.visibleCols = 0;
  const short left = gTableWindowPlace.h, top = gTableWindowPlace.v;
  const Rect bounds = {top, left, (short)(top + sEd.visibleRows * kTableRowHeight + kTableExtraHeight),
                       (short)(left + sEd.visibleCols * kTableColStep + kTableExtraWidth)};
  static const unsigned char kNoTitle[1] = {0};
  // Created hidden, and shown only once its info block and table record are attached. The globals
  // are also set after the last allocation, so a failure leaves gTableWindow null and nothing for
  // closeTableWindow to undo.
  WindowPtr w = NewCWindow(nullptr, &bounds, kNoTitle, 0, kWindowDef, kWindowInFront, 0, 0);
  if (allocFailed(w)) return 0;
  WindowInfoRec **info = (WindowInfoRec **)NewHandleClear(sizeof(WindowInfoRec));
  TableRec *table = info ? newTableRec(t, rowEmphasis) : nullptr;
  if (allocFailed(info) || !table) {
    if (info) DisposeHandle((Handle)info);
    DisposeWindow(w);
    return 0;
  }
  (*info)->winType = kWinTable;
  setWindowInfo(w, info);
  gTableWindow = w;
  gCurTable = table;
  sEd.editDirty = 0;
  sEd.fullRedraw = 1;
  sEd.drawnRow = sEd.drawnCol = 0;
  SetPortWindowPort(w);
  TextFont(gLabelFont);
  TextSize(gLabelSizeLarge);
  ShowWindow(w);
  const Rect p = portRect();
  EraseRect(&p);
  return 1;
}

void addTableButtons(int withCancel, int withPrint, int measuringOptions) {
  short ids[kButtonCount];
  int n = 0;
  ids[n++] = kCntlTableOK;
  if (withCancel) ids[n++] = kCntlTableCancel;
  // Print and the pop-ups exclude each other. At most four buttons are made, which fits in
  // kButtonCount.
  if (withPrint) {
    ids[n++] = kCntlTablePrint;
  } else {
    if (measuringOptions) ids[n++] = kCntlTableKind;
    ids[n++] = kCntlTableQuantity;
  }
  // Buttons are placed from right to left, 10 pixels apart, with their bottoms at 50 - 15 = 35. If
  // the window is 925 wide and OK is 60 wide, OK covers 855 to 915 and the next button ends at
  // 845. A control that cannot be made leaves no gap.
  short edge = (short)(portRect().right - 10);
  for (int i = 0; i < kButtonCount; i++) sEd.buttons[i] = nullptr;
  for (int i = 0; i < n; i++) {
    ControlHandle b = GetNewControl(ids[i], gTableWindow);
    if (!b) continue;
    // The pop-ups get negative references here so that buttonOf can find them. The end buttons get
    // none, so their templates must supply 1, 2 and 3.
    if (ids[i] == kCntlTableKind || ids[i] == kCntlTableQuantity) SetControlReference(b, -ids[i]);
    Rect r;
    GetControlBounds(b, &r);
    const short cw = (short)(r.right - r.left), ch = (short)(r.bottom - r.top);
    MoveControl(b, (short)(edge - cw), (short)(kTableBandBottom - ch - 15));
    edge = (short)(edge - cw - 10);
    sEd.buttons[i] = b;
  }
}

void setupTableScroll(void) {
  WindowInfoRec **info = getWindowInfo(gTableWindow);
  if (!info) return;
  ScrollInfoRec *s = newScrollInfo(gTableWindow, nullptr, 0, kTableRowHeight, gCurTable->rows,
                                   kTableRowTitleLeft, kTableFirstColX - kTableRowTitleLeft,
                                   kTableBandBottom + 1, kTableColStep, gCurTable->cols,
                                   kTableColTitleTop, kTableFirstRowY - kTableColTitleTop, 0,
                                   nullptr);
  // Without a scroll record both bars stay null. The first row and column then read as 0 and
  // scrollTableTo moves nothing, but the editor still runs.
  if (!s) return;
  (*info)->scrollInfo = s;
  sEd.vBar = s->vBar;
  sEd.hBar = s->hBar;
  s->vVisible = sEd.visibleRows;
  s->hVisible = sEd.visibleCols;
  setScrollTotal(s, gCurTable->rows, kScrollVertical);
  setScrollTotal(s, gCurTable->cols, kScrollHorizontal);
  setCurScrollInfo(s);
}

// Undoes openTableWindow and setupTableScroll, and does nothing when no window is open. The order
// matters: the corner is read while the window exists, the info block is detached before it is
// freed, and the TextEdit record goes before the window whose port it uses.
void closeTableWindow(void) {
  if (!gTableWindow) return;
  Point corner = {0, 0};
  LocalToGlobalWindow(gTableWindow, &corner);
  gTableWindowPlace = corner;
  WindowInfoRec **info = getWindowInfo(gTableWindow);
  setWindowInfo(gTableWindow, nullptr);
  if (info) {
    if ((*info)->scrollInfo) DisposePtr((Ptr)(*info)->scrollInfo);
    DisposeHandle((Handle)info);
  }
  disposeTableRec(gCurTable);
  gCurTable = nullptr;
  DisposeWindow(gTableWindow);
  gTableWindow = nullptr;
  // The controls went with the window, so these handles are stale. Clearing them makes buttonOf,
  // tableFirstRow and tableFirstCol fall back to null and 0.
  for (ControlHandle &b : sEd.buttons) b = nullptr;
  sEd.pressed = sEd.vBar = sEd.hBar = nullptr;
}

/* ---------------------------------------------------------------- drawing */

void setTableCellOrigin(void) { withClip(cellsArea()); }

// Makes the whole window drawable and its port current. Event code calls it before TextEdit and
// FindControl calls, which work on the current port or in its coordinates.
void resetTableOrigin(void) {
  if (!gTableWindow) return;
  withClip(portRect());
}

void drawTableControls(void) { DrawControls(gTableWindow); }

void drawTableHeaders(void) {
  TableRec *t = gCurTable;
  const Rect p = portRect();
  /* column titles */
  withClip(Rect{kTableColTitleTop, kTableFirstColX, kTableColTitleBottom + 1, (short)(p.right - 15)});
  Rect band = {kTableColTitleTop, kTableFirstColX, kTableColTitleBottom + 1, (short)(p.right - 15)};
  EraseRect(&band);
  const int32_t c0 = tableFirstCol();
  for (int32_t k = 0; k <= sEd.visibleCols && c0 + k < t->cols; k++) {
    const short x = (short)(kTableFirstColX + k * kTableColStep);
    const Rect box = {kTableColTitleTop, x, kTableColTitleBottom,
                      (short)(x + (*t->colDescs)[c0 + k].width)};
    FrameRect(&box);
    drawBoxText(strAt(t->colTitles, c0 + k), box, teJustCenter, bold);
  }
  /* row titles */
  Rect rows = rowsArea();
  rows.right = kTableRowTitleRight;
  withClip(rows);
  EraseRect(&rows);
  const int32_t r0 = tableFirstRow();
  // Goes one past the visible count, but that extra row starts exactly at the bottom of the area
  // and is clipped away.
  for (int32_t k = 0; k <= sEd.visibleRows && r0 + k < t->rows; k++) drawRowTitle(r0 + k);
  resetTableOrigin();
}

void drawTableRowMarks(void) {
  if (!sEd.marksShown) return;
  TableRec *t = gCurTable;
  Rect area = rowsArea();
  area.left = kTableMarkLeft;
  area.right = kTableMarkRight;
  withClip(area);
  EraseRect(&area);
  const int32_t r0 = tableFirstRow();
  for (int32_t k = 0; k <= sEd.visibleRows && r0 + k < t->rows; k++) {
    const short top = (short)(kTableFirstRowY + k * kTableRowHeight);
    const Rect box = {top, kTableMarkLeft, (short)(top + kTableRowHeight), kTableMarkRight};
    drawBoxText(strAt(t->rowMarks, r0 + k), box, teJustRight, bold);
  }
  resetTableOrigin();
}

void drawTableCellText(int32_t row, int32_t col, const Rect &box) {
  TableRec *t = gCurTable;
  // Only the value 1 means bold; any other byte, or no emphasis block at all, gives plain text.
  const bool strong = t->rowEmphasis && ((uint8_t *)*t->rowEmphasis)[row] == 1;
  TextFace(strong ? bold : normal);
  // Cells lie row by row, so with 5 columns row 2, column 3 is string 2 * 5 + 3 = 13.
  const unsigned char *s = strAt(t->cells, row * t->cols + col);
  Rect r = box;
  r.left = (short)(r.left + 1);
  TETextBox(s + 1, s[0], &r, teJustLeft);
  TextFace(normal);
}

void drawTableCells(void) {
  if (!gCurTable) return;
  const int32_t r0 = tableFirstRow(), c0 = tableFirstCol();
  int32_t rowFrom = 0, rowTo = sEd.visibleRows, colFrom = 0, colTo = sEd.visibleCols;
  // Narrows the drawing to what a scroll uncovered. With 10 visible rows, going from row 0 to 3
  // gives dr = 3 and draws positions 7 to 9; going back by 2 draws positions 0 and 1. With no
  // move, or one as long as the window, the full range stays. Cells that changed or were erased
  // without a scroll therefore need fullRedraw set first.
  if (!sEd.fullRedraw) {
    const int32_t dr = r0 - sEd.drawnRow, dc = c0 - sEd.drawnCol;
    if (dr > 0 && dr < sEd.visibleRows) rowFrom = sEd.visibleRows - dr;
    else if (dr < 0 && -dr < sEd.visibleRows) rowTo = -dr;
    if (dc > 0 && dc < sEd.visibleCols) colFrom = sEd.visibleCols - dc;
    else if (dc < 0 && -dc < sEd.visibleCols) colTo = -dc;
  }
  sEd.fullRedraw = 0;
  sEd.drawnRow = r0;
  sEd.drawnCol = c0;
  setTableCellOrigin();
  drawColumns(colFrom, colTo, r0, rowFrom, rowTo);
  resetTableOrigin();
}

void updateTableWindow(WindowPtr window) {
  // Installed as the window hook and also called for every update event in the loop, so other
  // windows arrive here too and go to their own update routine.
  if (window != gTableWindow || !gCurTable) {
    updateWindowByType(window);
    return;
  }
  GrafPtr saved;
  GetPort(&saved);
  // BeginUpdate limits drawing to the damaged part, and the pair clears the update region; without
  // it the same update event would keep coming back.
  BeginUpdate(window);
  resetTableOrigin();
  const Rect p = portRect();
  EraseRect(&p);
  drawTableControls();
  drawTableHeaders();
  drawTableRowMarks();
  MoveTo(0, kTableBandBottom - 1);
  LineTo(p.right, kTableBandBottom - 1);
  // The whole window was just erased, so drawing only the rows of a past scroll would leave holes.
  sEd.fullRedraw = 1;
  drawTableCells();
  EndUpdate(window);
  SetPort(saved);
}

void scrollTableTo(int32_t row, int32_t col) {
  if (!gCurTable) return;
  // The edit box sits at fixed window coordinates, so an open title must be stored before its row
  // moves away from under it.
  finishTableRowTitleEdit();
  if (sEd.vBar && row != tableFirstRow()) {
    const int32_t before = tableFirstRow();
    SetControlValue(sEd.vBar, (short)row);
    // The distance is taken from the bar after setting it, not from the argument, because the
    // control limits the value to its own range. If nothing changed, scrollPixels gets 0 and
    // returns.
    scrollPixels(tableFirstRow() - before, 0);
  }
  if (sEd.hBar && col != GetControlValue(sEd.hBar)) {
    const int32_t before = tableFirstCol();
    SetControlValue(sEd.hBar, (short)col);
    scrollPixels(0, tableFirstCol() - before);
  }
}

/* ---------------------------------------------------------------- titles and marks */

int clickTableRowTitle(Point local) {
  const int32_t row = rowAt(local);
  if (row < 0) return 0;
  // A click in the title already open only moves the caret or selection. A click in another row
  // stores the open title first, as there is one TextEdit record for all rows.
  if (row == gCurTable->editedRow && gCurTable->editText) {
    resetTableOrigin();
    TEClick(local, 0, gCurTable->editText);
    return 1;
  }
  finishTableRowTitleEdit();
  startTableRowTitleEdit(row, local);
  return 1;
}

void startTableRowTitleEdit(int32_t row, Point local) {
  TableRec *t = gCurTable;
  resetTableOrigin();
  Rect box = rowTitleBox(row);
  InsetRect(&box, 1, 1);
  EraseRect(&box);
  TextFace(bold);
  // The record is made on first use, under the bold face so that it takes on the titles' style,
  // then reused for later rows by moving its rectangles. If it cannot be made, no row is marked as
  // edited.
  if (!t->editText) t->editText = TENew(&box, &box);
  TextFace(normal);
  if (!t->editText) return;
  TESetDestRect(t->editText, &box);
  TESetViewRect(t->editText, &box);
  const unsigned char *s = strAt(t->rowTitles, row);
  TESetText(s + 1, s[0], t->editText);
  TESetSelect(0, 0, t->editText);
  t->editedRow = row;
  TEActivate(t->editText);
  TEUpdate(&box, t->editText);
  // Passing on the click that opened the title puts the caret where the user pressed.
  TEClick(local, 0, t->editText);
  sEd.editDirty = 1;
}

// Stores the open title in the caller's block and closes the edit. Harmless when none is open, so
// it is called freely before scrolling, on clicks elsewhere and at the end.
void finishTableRowTitleEdit(void) {
  TableRec *t = gCurTable;
  if (!t || t->editedRow == kTableNoEditedRow) return;
  const int32_t row = t->editedRow;
  if (sEd.editDirty && t->editText) {
    long n = TEGetTextLength(t->editText);
    // A Str255 holds 255 characters after its length byte; longer text is cut, so 300 typed
    // characters are stored as the first 255.
    if (n > 255) n = 255;
    unsigned char *title = strAt(t->rowTitles, row);
    title[0] = (unsigned char)n;
    if (n) memcpy(title + 1, *TEGetText(t->editText), (size_t)n);
  }
  sEd.editDirty = 0;
  // Cleared before the redraw below, so that drawRowTitle draws the stored string and not the
  // emptied record.
  t->editedRow = kTableNoEditedRow;
  if (t->editText) {
    TEDeactivate(t->editText);
    TESetText("", 0, t->editText);
  }
  const int32_t r0 = tableFirstRow();
  if (row >= r0 && row < r0 + sEd.visibleRows) {
    Rect rows = rowsArea();
    rows.right = kTableRowTitleRight;
    withClip(rows);
    drawRowTitle(row);
    resetTableOrigin();
  }
}

int toggleTableRowMark(Point local) {
  const int32_t row = rowAt(local);
  if (row < 0) return 0;
  unsigned char *mark = strAt(gCurTable->rowMarks, row);
  // Any mark other than a single plus, an empty one included, becomes a plus; only a plus turns
  // into a minus. The change shows with the next update event, which the invalidated window
  // brings.
  if (mark[0] == 1 && mark[1] == '+') {
    mark[1] = '-';
  } else {
    mark[0] = 1;
    mark[1] = '+';
  }
  const Rect p = portRect();
  InvalWindowRect(gTableWindow, &p);
  sEd.fullRedraw = 1;
  return 1;
}

/* ---------------------------------------------------------------- events */

void copyTableAsText(void) {
  TableRec *t = gCurTable;
  copyTableEditorTable(t->rows, t->cols, (const Str255 *)*t->rowTitles,
                       (const Str255 *)*t->colTitles, (const Str255 *)*t->cells);
}

int tableMouseDown(const EventRecord *event, Point local) {
  (void)event;
  resetTableOrigin();
  ControlHandle c = nullptr;
  const short part = FindControl(local, gTableWindow, &c);
  if (c && (c == sEd.vBar || c == sEd.hBar)) {
    finishTableRowTitleEdit();
    if (part == inThumb) {
      const bool vertical = c == sEd.vBar;
      const int32_t r = tableFirstRow(), col = tableFirstCol();
      if (TrackControl(c, local, nullptr) == inThumb) {
        const int32_t v = GetControlValue(c);
        SetControlValue(c, (short)(vertical ? r : col));   /* back, so the move is a scroll */
        if (vertical) scrollTableTo(v, col);
        else scrollTableTo(r, v);
      }
    } else {
      // Arrows and page areas scroll while the button is held, through the action routine.
      TrackControl(c, local, tableScrollAction);
    }
    return 0;
  }
  if (c && (c == buttonOf(kCntlTableKind) || c == buttonOf(kCntlTableQuantity))) {
    TrackControl(c, local, nullptr);
    ControlHandle kind = buttonOf(kCntlTableKind), quantity = buttonOf(kCntlTableQuantity);
    // Both pop-ups are read whichever was clicked, since the cells depend on the pair. A pop-up
    // that is absent counts as 1.
    gTableMeasureHooks.refill(gCurTable, kind ? GetControlValue(kind) : 1,
                              quantity ? GetControlValue(quantity) : 1);
    sEd.fullRedraw = 1;
    Rect cells = cellsArea();
    EraseRect(&cells);
    drawTableCells();
    return 0;
  }
  if (c && isEndButton(c)) {
    sEd.result = (int32_t)GetControlReference(c);
    // The button is lit but not tracked, so the release arrives as a mouseUp event and
    // tableMouseUp decides. The result set above is provisional until then.
    HiliteControl(c, inButton);
    sEd.pressed = c;
    return 0;
  }
  // If titles cannot be edited but marks can, the title column also toggles marks: a click at h =
  // 100 then falls through to the next test, which accepts 11 to 189. Clicks above the first row
  // are turned down by rowAt and leave changed alone.
  if (local.h > kTableRowTitleLeft && sEd.titlesEditable && local.h < kTableRowTitleRight) {
    if (clickTableRowTitle(local)) sEd.changed = 1;
  } else if (local.h > kTableRowTitleLeft && sEd.marksEditable && local.h < kTableFirstColX) {
    if (toggleTableRowMark(local)) sEd.changed = 1;
  } else {
    finishTableRowTitleEdit();
  }
  return 0;
}

int tableMouseUp(const EventRecord *event, Point local) {
  (void)event;
  ControlHandle pressed = sEd.pressed;
  sEd.pressed = nullptr;
  if (!pressed) return 0;
  ControlHandle c = nullptr;
  FindControl(local, gTableWindow, &c);
  if (c && isEndButton(c)) {
    // The button under the release wins: pressing OK and letting go over Print ends with 3.
    // Letting go elsewhere only unlights the pressed button and the editor goes on.
    sEd.result = (int32_t)GetControlReference(c);
    return 1;
  }
  HiliteControl(pressed, 0);
  return 0;
}

int tableKeyDown(const EventRecord *event) {
  const unsigned char ch = (unsigned char)(event->message & charCodeMask);
  const int code = (int)((event->message & keyCodeMask) >> 8);
  if (ch == 13 || ch == 3) {
    finishTableRowTitleEdit();
    if (ControlHandle ok = buttonOf(kCntlTableOK)) HiliteControl(ok, inButton);
    return 1;
  }
  if (code == kTableEscapeKeyCode) {
    finishTableRowTitleEdit();
    ControlHandle cancel = buttonOf(kCntlTableCancel);
    if (!cancel) cancel = buttonOf(kCntlTableOK);
    if (cancel) HiliteControl(cancel, inButton);
    // Only the report is reset. Titles and marks already written stay in the caller's blocks, so
    // the caller must go by changed.
    sEd.changed = 0;
    return 1;
  }
  TableRec *t = gCurTable;
  // Tab is dropped here, so typing cannot put one into a title. changed needs no setting, since
  // the click that opened the title has done it.
  if (t->editedRow != kTableNoEditedRow && t->editText && ch != 9) {
    resetTableOrigin();
    TextFace(bold);
    TEKey(ch, t->editText);
    TextFace(normal);
    sEd.editDirty = 1;
  }
  return 0;
}

void tableIdle(void) {
  if (!sEd.editDirty || !gCurTable || !gCurTable->editText) return;
  resetTableOrigin();
  TEIdle(gCurTable->editText);
}

int handleTableEvent(const EventRecord *e) {
  switch (e->what) {
    case mouseDown: {
      WindowPtr w = nullptr;
      const short part = FindWindow(e->where, &w);
      if (part == inMenuBar) return 0;
      if (!w || !isPWindow(w)) {
        SysBeep(1);
      } else if (part == inDrag) {
        DragWindow(w, e->where, &gDragBounds);
      } else if (w == gTableWindow && part == inContent) {
        Point local = e->where;
        GlobalToLocalWindow(gTableWindow, &local);
        return tableMouseDown(e, local);
      } else if (part != inGrow) {
        SysBeep(1);
      }
      return 0;
    }
    case mouseUp: {
      Point local = e->where;
      GlobalToLocalWindow(gTableWindow, &local);
      return tableMouseUp(e, local);
    }
    case keyDown:
    case autoKey: {
      const short code = (short)((e->message & keyCodeMask) >> 8);
      const short ch = (short)(e->message & charCodeMask);
      if (code == kTableF5KeyCode) {
        copyTableAsText();
        return 0;
      }
      if (isHelpKey(code, ch, e->modifiers)) {
        showTableWindowHelp();
        return 0;
      }
      // Set before the key is examined, so Escape also ends with 1 and differs only in reporting
      // nothing changed. An ordinary key sets it too, without effect, because a button release or
      // the end of input writes its own result.
      sEd.result = kTableOK;
      return tableKeyDown(e);
    }
    case updateEvt:
      updateTableWindow(GetEventWindow(e));
      return 0;
    default:
      tableIdle();
      return 0;
  }
}

void tableEventLoop(void) {
  for (;;) {
    /* Input that has run out can end nothing else: the editor ends as Cancel. */
    if (tbNoMoreEvents()) {
      finishTableRowTitleEdit();
      sEd.result = kTableCancel;
      sEd.changed = 0;
      return;
    }
    EventRecord e;
    if (!WaitNextEvent(everyEvent, &e, kWaitTicks, nullptr)) {
      tableIdle();
      continue;
    }
    if (handleTableEvent(&e)) return;
  }
}

/* ---------------------------------------------------------------- running */

void runTableEditor(TableBlocks *t, Handle rowEmphasis, int titlesEditable, int marksEditable,
                    int withCancel, int withPrint, int marksShown, int measuringOptions,
                    int32_t *result, int32_t *changed) {
  if (result) *result = kTableCancel;
  if (changed) *changed = 0;
  // Only one editor can run at a time, because sEd, gCurTable and gTableWindow exist once. The
  // outputs already say Cancel and unchanged at this point.
  if (!t || gTableWindow) return;
  ScrollInfoRec *savedScroll = getCurScrollInfo();
  sEd = EditorState{};
  sEd.marksShown = (uint8_t)(marksShown != 0);
  sEd.titlesEditable = (uint8_t)(titlesEditable != 0);
  sEd.marksEditable = (uint8_t)(marksEditable != 0);
  sEd.result = kTableCancel;
  TextState savedText;
  GetPortTextState(&savedText);
  GrafPtr savedPort;
  GetPort(&savedPort);
  // The hook is replaced only after the window has opened, so the failure path has just the port
  // and text state to restore.
  void (*savedUpdate)(WindowPtr) = gWindowHooks.updateTableWindow;
  if (!openTableWindow(t, rowEmphasis)) {
    SetPort(savedPort);
    SetPortTextState(&savedText);
    return;
  }
  gWindowHooks.updateTableWindow = updateTableWindow;
  addTableButtons(withCancel, withPrint, measuringOptions);
  setupTableScroll();
  HiliteMenu(0);
  disableMenuBar();
  SetPortWindowPort(gTableWindow);
  TextFont(gLabelFont);
  TextSize(gLabelSizeLarge);

  tableEventLoop();

  // Stores a title still being edited when a button ended the loop. It must run before
  // closeTableWindow frees the TextEdit record.
  finishTableRowTitleEdit();
  resetTableOrigin();
  SetPortTextState(&savedText);
  enableMenuBar();
  closeTableWindow();
  gWindowHooks.updateTableWindow = savedUpdate;
  SetPort(savedPort);
  SetPortTextState(&savedText);
  // Drops mouse presses and releases still queued, so that leftover clicks do not reach the
  // caller's windows.
  FlushEvents(mDownMask | mUpMask, 0);
  setCurScrollInfo(savedScroll);
  if (result) *result = sEd.result;
  if (changed) *changed = sEd.changed;
}
