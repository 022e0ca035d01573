/*
 * mrktable.cpp: the table control (see mrktable.h).
 */
#include "marker/app/tables/mrktable.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/app/shell/mrkwindow.h"
#include "output/draw/drawcolors.h"
#include "output/draw/drawglobals.h"
#include "patmodel/geommove.h"
#include "platform/toolbox/controls.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tbtime.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/memfail.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"

// Runs a modal table of text and picture cells: runTableDialog opens the window, feeds events to
// the key and mouse handlers until one returns nonzero, then tears everything down. The window,
// model and gState are file-wide, so one table runs at a time. Cell texts live in the caller's
// handle, while one edit record stands over the current cell; its text reaches the handle in
// finishTableCellEdit. Cells are drawn and hit-tested in table coordinates set by focusTableCells,
// and resetTableFocus must follow before anything uses window coordinates again.
WindowPtr gTableWindow = nullptr;
TableModelRec *gTableModel = nullptr;
uint8_t gTableOpen = 0;
// The value 1 lets the table close without the sum check; with other values sumsAllowClose calls
// checkTableSums.
uint8_t gSkipTableSums = 0;

namespace {

// One length byte followed by room for 255 characters, with no terminating zero. Titles and totals
// use the same cell size, one cell a column.
constexpr size_t kCell = 256;                   /* bytes of one cell text */
constexpr short kButtonBand = 50;
constexpr short kTableLeft = 10;
constexpr int32_t kFillWaitTicks = 20;
constexpr short kWindowDef = 37;                /* movable, no close box */
const RGBColor kBadRed = {65535, 0, 0};
const RGBColor kFillColour = {65535, 37632, 24064};

/* The open table's state. */
struct TableState {
  int32_t rowHeight = 18;
  // Extra header height for the line of totals: 20 when the caller gives totals, otherwise 0.
  short secondLine = 0;
  short headerBottom = 70;
  int32_t visibleRows = 0;
  // The first visible row at the last draw. drawTable compares it with the scroll bar to find
  // which rows have come into view.
  int32_t rememberedTop = 0;
  // Makes the next drawTable draw every visible row whatever the scroll position did; drawTable
  // clears it when done.
  bool fullDraw = false;
  // Says that the edit record must be written back to its cell. While it is false,
  // finishTableCellEdit drops the record's text and leaves the cell as stored, and tableIdle does
  // nothing.
  bool editChanged = false;
  int32_t fillColumn = -1;
  // The button under the last press, held until the release so that tableMouseUp can tell whether
  // both fell on the same one.
  ControlHandle pressed = nullptr;
  ControlHandle buttons[4] = {nullptr, nullptr, nullptr, nullptr};  /* OK, Cancel, A, B */
  // Indexed like buttons. The first two stay nil, since OK and Cancel have no routine of their
  // own.
  TableButtonProc routines[4] = {nullptr, nullptr, nullptr, nullptr};
  // The caller's result word, borrowed for the length of runTableDialog; it may be nil, so it is
  // tested before each write.
  int32_t *result = nullptr;
  int32_t openTop = 0;
};
TableState gState;

// The pointer leads straight into the columns handle, so it is good only while that block stays
// where it is. Fetch it again rather than keep it.
TableColumnRec *columnsOf(const TableModelRec *m) {
  return m && m->columns ? (TableColumnRec *)*m->columns : nullptr;
}

// Gives nil for an index outside the table. drawFillFrame and applyFillDrag lean on this: a
// fillColumn of -1 gives nil and they return at once. Many other callers use the result untested
// and must pass a valid column.
TableColumnRec *column(int32_t c) {
  TableColumnRec *cols = columnsOf(gTableModel);
  return cols && c >= 0 && c < gTableModel->colCount ? cols + c : nullptr;
}

// Cells lie row after row. In a table of 4 columns, row 2 column 1 has index 2 * 4 + 1 = 9 and
// starts at byte 9 * 256 = 2304. The index is not checked here.
unsigned char *cellAt(const TableModelRec *m, int32_t index) {
  return (unsigned char *)*m->cells + kCell * (size_t)index;
}

unsigned char *cellOf(int32_t row, int32_t col) {
  return cellAt(gTableModel, row * gTableModel->colCount + col);
}

bool isEditableColumn(uint32_t flags) { return !(flags & (kColReadOnly | kColToggle | kColPicture)); }

bool sameText(const unsigned char *p, const char *c) {
  const size_t n = strlen(c);
  return p[0] == n && memcmp(p + 1, c, n) == 0;
}

// Adds up the widths before column c: with widths 60, 40 and 80, column 2 starts at 100.
int32_t cellLeft(int32_t c) {
  int32_t left = 0;
  for (int32_t k = 0; k < c; k++) left += column(k)->width;
  return left;
}

Rect portRectOf(WindowPtr w) {
  Rect r = {0, 0, 0, 0};
  if (w) GetWindowPortBounds(w, &r);
  return r;
}

ScrollInfoRec *tableScroll(void) {
  MrkWindowHandle rec = mrkWindowRec(gTableWindow);
  return rec ? (*rec)->scroll : nullptr;
}

// The bar counts in rows, so its value is the row itself. Without a scroll record or a bar the
// table stands at row 0.
int32_t firstVisibleRow(void) {
  ScrollInfoRec *info = tableScroll();
  return info && info->vBar ? GetControlValue(info->vBar) : 0;
}

/* Every cell that can take an edit, in index order from after the cell given. */
bool editableCell(int32_t row, int32_t c) {
  const TableColumnRec *col = column(c);
  return col && isEditableColumn(col->flags) && !isCellLocked(row, c);
}

void invalWholeTable(void) {
  if (!gTableWindow) return;
  Rect port = portRectOf(gTableWindow);
  InvalWindowRect(gTableWindow, &port);
}

// The cells are focused first because finishing and starting an edit both draw in table
// coordinates, and this also gives the top row. With top 5 and 10 visible rows, rows 5 to 14 are
// in view; a move to row 15 sets the bar to 15 and redraws the whole table. fullDraw is needed
// there, or drawTable would draw only the rows it takes as newly exposed.
void moveEditTo(int32_t row, int32_t col) {
  int32_t top = 0;
  focusTableCells(&top);
  finishTableCellEdit(1);
  startTableCellEdit(gTableModel, row, col, 1);
  resetTableFocus();
  if (row < top || row >= top + gState.visibleRows) {
    ScrollInfoRec *info = tableScroll();
    if (info && info->vBar) SetControlValue(info->vBar, (short)row);
    invalWholeTable();
    SetPortWindowPort(gTableWindow);
    Rect port = portRectOf(gTableWindow);
    EraseRect(&port);
    gState.fullDraw = true;
    drawTable();
  }
}

/* The press on a button: its control, nil for none. */
ControlHandle buttonAt(Point windowPt) {
  for (ControlHandle b : gState.buttons) {
    if (!b) continue;
    Rect r;
    GetControlBounds(b, &r);
    if (PtInRect(windowPt, &r)) return b;
  }
  return nullptr;
}

// The test of b keeps a nil control from matching an empty slot. The index tells the handlers what
// was hit: 0 OK, 1 Cancel, 2 and 3 the caller's own buttons, -1 none.
int buttonIndex(ControlHandle b) {
  for (int i = 0; i < 4; i++)
    if (b && gState.buttons[i] == b) return i;
  return -1;
}

void highlight(ControlHandle b, bool on) {
  if (b) HiliteControl(b, on ? inButton : 0);
}

/* Closing by OK, Return or a button: the sums are checked unless the caller skips them. */
bool sumsAllowClose(void) {
  if (gSkipTableSums == 1 || checkTableSums()) return true;
  SysBeep(1);
  return false;
}

/* The texts not being edited, in the given style. They are drawn as text boxes: the display
   record keeps that style for the table, but moving a record draws it at once where it stands,
   which would wipe the cell drawn just before. */
void drawDisplayText(const Rect &r, const unsigned char *text, long length, const TextStyle &style) {
  TextState saved;
  GetPortTextState(&saved);
  RGBColor fore;
  GetForeColor(&fore);
  TextFont(style.tsFont);
  TextFace(style.tsFace);
  TextSize(style.tsSize);
  TextMode(srcOr);
  RGBForeColor(&style.tsColor);
  TETextBox(text, length, &r, teJustLeft);
  RGBForeColor(&fore);
  SetPortTextState(&saved);
}

// Expects the cells to be focused. The current cell is drawn from the edit record, because its
// stored text may lag behind what has been typed; other cells come from the cells handle, bold and
// red where their row's sum is wrong.
void drawCellText(int32_t row, int32_t c, const Rect &cell) {
  TableModelRec *m = gTableModel;
  Rect text = cell;
  text.left = (short)(text.left + 2);
  text.right = (short)(text.right - 2);
  const int32_t index = row * m->colCount + c;
  if (index == m->currentCell) {
    Rect r = text;
    OffsetRect(&r, 0, 1);
    TEUpdate(&r, m->editText);
    return;
  }
  Rect r = text;
  OffsetRect(&r, 0, 2);
  const unsigned char *s = cellAt(m, index);
  TextStyle style{};
  style.tsFont = gScreenFont;
  style.tsSize = gLabelSizeSmall;
  const bool bad = isCellSumBad(row, c);
  style.tsFace = bad ? bold : normal;
  style.tsColor = bad ? kBadRed : RGBColor{0, 0, 0};
  drawDisplayText(r, s + 1, s[0], style);
}

void drawCellPicture(int32_t row, int32_t c, const Rect &cell) {
  TableModelRec *m = gTableModel;
  if (!m->pictures) return;
  // The picture handles are ordered like the cells, row after row, and a nil entry leaves the cell
  // blank inside its frame.
  PicHandle pic = ((PicHandle *)*m->pictures)[row * m->colCount + c];
  if (!pic) return;
  Rect frame;
  QDGetPictureBounds(pic, &frame);
  const double w = frame.right - frame.left, h = frame.bottom - frame.top;
  if (w <= 0 || h <= 0) return;
  // Pictures are shrunk to fit but not enlarged, by one factor for both directions so that the
  // shape is kept. A 200 by 100 picture in a 100 by 80 cell gives fx 0.5 and fy 0.8; the smaller,
  // 0.5, makes it 100 by 50.
  const double fx = (cell.right - cell.left) / w, fy = (cell.bottom - cell.top) / h;
  if (fx < 1.0 || fy < 1.0) {
    const double f = fx < fy ? fx : fy;
    scaleRect(&frame, f, f);
  }
  // The centres are taken after the scaling, and the frame is then moved by their difference,
  // which puts the picture in the middle of the cell wherever its own bounds began.
  const int cx = (int)((frame.left + frame.right) / 2.0 + 0.5), cy = (int)((frame.top + frame.bottom) / 2.0 + 0.5);
  const int tx = (int)((cell.left + cell.right) / 2.0 + 0.5), ty = (int)((cell.top + cell.bottom) / 2.0 + 0.5);
  OffsetRect(&frame, (short)(tx - cx), (short)(ty - cy));
  PenState pen;
  GetPenState(&pen);
  DrawPicture(pic, &frame);
  SetPenState(&pen);
}

void drawRow(int32_t row) {
  TableModelRec *m = gTableModel;
  for (int32_t c = 0; c < m->colCount; c++) {
    Rect cell;
    tableCellRect(row, c, &cell);
    EraseRect(&cell);
    const uint32_t flags = column(c)->flags;
    PenState pen;
    GetPenState(&pen);
    if (flags & kColPicture) {
      drawCellPicture(row, c, cell);
      Rect frame = cell;
      frame.top = (short)(frame.top - 1);
      frame.right = (short)(frame.right - 2);
      FrameRect(&frame);
    } else {
      drawCellText(row, c, cell);
      Rect frame = cell;
      frame.top = (short)(frame.top - 1);
      frame.left = (short)(frame.left - 1);
      if (flags & kColReadOnly) PenPat(&gPatGray);
      FrameRect(&frame);
    }
    SetPenState(&pen);
  }
}

}  // namespace

/* ---------------------------------------------------------------- texts and numbers */

void putTableCellText(unsigned char *cell, const char *text) {
  // The length has to fit the one length byte, so a text of 300 characters is cut to its first
  // 255. Bytes beyond the new text keep their old contents.
  const size_t n = strlen(text) < 255 ? strlen(text) : 255;
  cell[0] = (unsigned char)n;
  memcpy(cell + 1, text, n);
}

void putTableCellNumber(unsigned char *cell, long n) {
  char text[32];
  snprintf(text, sizeof text, "%ld", n);
  putTableCellText(cell, text);
}

// The text is copied to get the terminating zero that strtoll needs; a length of at most 255
// leaves room for it. Parsing stops at the first character that is not part of a whole number:
// "12a" gives 12, "3.9" gives 3, and an empty text or "---" gives 0. Larger values are clamped to
// the 32-bit range.
long tableCellNumber(const unsigned char *cell) {
  char text[kCell];
  memcpy(text, cell + 1, cell[0]);
  text[cell[0]] = 0;
  const long long n = strtoll(text, nullptr, 10);
  return (long)(n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : n);
}

// Copies a cell out as a C string, cut to fit: a size of 10 takes at most 9 characters and the
// zero. The size must be at least 1.
void tableCellText(const TableModelRec *model, int32_t row, int32_t col, char *out, size_t size) {
  const unsigned char *s = cellAt(model, row * model->colCount + col);
  const size_t n = s[0] < size - 1 ? s[0] : size - 1;
  memcpy(out, s + 1, n);
  out[n] = 0;
}

// Writes the stored cell only. If the cell is being edited, the edit record keeps showing its own
// text, and finishing a changed edit overwrites what was set here.
void setTableCellText(TableModelRec *model, int32_t row, int32_t col, const char *text) {
  unsigned char *s = cellAt(model, row * model->colCount + col);
  const size_t n = strlen(text) < 255 ? strlen(text) : 255;
  s[0] = (unsigned char)n;
  memcpy(s + 1, text, n);
}

/* ---------------------------------------------------------------- the model */

TableModelRec *newTableModel(int32_t rowCount, int32_t colCount, Handle widths, Handle flags, Handle titles,
                             Handle totals, Handle sumFirsts, Handle sumLasts, int32_t firstRow, int32_t firstCol,
                             Handle cells, Handle pictures, int32_t *topRow) {
  *topRow = 0;
  // The cleared block leaves the handles nil, so disposeTableModel can take down a model that was
  // only partly built.
  TableModelRec *m = (TableModelRec *)NewPtrClear(sizeof(TableModelRec));
  if (allocFailed(m)) return nullptr;
  // Room for at least one column is asked for, so a table without columns still gets a block of
  // nonzero size.
  m->columns = NewHandleClear((Size)sizeof(TableColumnRec) * (colCount > 0 ? colCount : 1));
  if (allocFailed(m->columns)) {
    DisposePtr((Ptr)m);
    return nullptr;
  }
  m->rowCount = rowCount;
  m->colCount = colCount;
  // These handles are kept, not copied, and must outlive the model; disposeTableModel leaves them
  // to the caller. Flags, widths and sum ranges are copied into the column records below.
  m->cells = cells;
  m->titles = titles;
  m->totals = totals;
  m->pictures = pictures;
  m->currentCell = kNoTableCell;
  TableColumnRec *cols = (TableColumnRec *)*m->columns;
  for (int32_t c = 0; c < colCount; c++) {
    cols[c].flags = ((uint32_t *)*flags)[c];
    cols[c].width = ((int32_t *)*widths)[c];
    // Sum ranges count only when both handles are given. A -1 marks a column without a range, as
    // it marks a column without a fill drag.
    const bool ranged = sumFirsts && sumLasts;
    cols[c].sumFirst = ranged ? ((int32_t *)*sumFirsts)[c] : -1;
    cols[c].sumLast = ranged ? ((int32_t *)*sumLasts)[c] : -1;
    cols[c].fillStart = cols[c].fillEnd = -1;
  }
  const Rect none = {0, 0, 0, 0};
  m->displayText = TENew(&none, &none);
  m->editText = TENew(&none, &none);
  if (!m->displayText || !m->editText) {
    allocFailed(nullptr);
    disposeTableModel(m);
    return nullptr;
  }
  TextStyle style{};
  style.tsFont = gScreenFont;
  style.tsSize = gLabelSizeSmall;
  TESetStyle(doFont | doSize, &style, 0, m->displayText);
  TESetStyle(doFont | doSize, &style, 0, m->editText);
  TESetSingleLine(m->displayText, 1);
  TESetSingleLine(m->editText, 1);
  TableModelRec *saved = gTableModel;
  gTableModel = m;
  /* The first edit: the first editable cell, or the one asked for when it can be edited. */
  int32_t row = -1, col = -1;
  // Row 0, column 0 stands for "no wish": the cells are searched in index order for the first
  // editable column. With three columns of which the first is read-only, index 0 is passed over
  // and index 1 gives row 0, column 1. Any other cell is taken only if it lies in the table and
  // its column is editable; otherwise the table opens with no current cell.
  if (firstRow == 0 && firstCol == 0) {
    for (int32_t i = 0; i < rowCount * colCount && row < 0; i++)
      if (isEditableColumn(cols[i % colCount].flags)) {
        row = i / colCount;
        col = i % colCount;
      }
  } else if (firstRow >= 0 && firstRow < rowCount && firstCol >= 0 && firstCol < colCount &&
             isEditableColumn(cols[firstCol].flags)) {
    row = firstRow;
    col = firstCol;
  }
  if (row >= 0) {
    startTableCellEdit(m, row, col, 1);
    *topRow = row;
  }
  gTableModel = saved;
  return m;
}

// Takes nil and half-built models. It frees only what newTableModel allocated, and clears
// gTableModel when it points here so that no stale pointer stays behind.
void disposeTableModel(TableModelRec *model) {
  if (!model) return;
  if (model->displayText) TEDispose(model->displayText);
  if (model->editText) TEDispose(model->editText);
  if (model->columns) DisposeHandle(model->columns);
  if (gTableModel == model) gTableModel = nullptr;
  DisposePtr((Ptr)model);
}

MrkWindowRec **newTableWindowInfo(int32_t rowCount, int32_t colCount, Handle widths, Handle flags, Handle titles,
                                  Handle totals, Handle sumFirsts, Handle sumLasts, int32_t firstRow,
                                  int32_t firstCol, Handle cells, Handle pictures, int32_t *topRow) {
  MrkWindowHandle rec = (MrkWindowHandle)NewHandleClear(sizeof(MrkWindowRec));
  if (allocFailed(rec)) return nullptr;
  (*rec)->kind = kMrkWinTable;
  TableModelRec *m = newTableModel(rowCount, colCount, widths, flags, titles, totals, sumFirsts, sumLasts,
                                   firstRow, firstCol, cells, pictures, topRow);
  if (!m) {
    DisposeHandle((Handle)rec);
    return nullptr;
  }
  (*rec)->table = m;
  // newTableModel put the earlier global model back before it returned, so the new one is made
  // current here.
  gTableModel = m;
  return rec;
}

void disposeTableInfo(MrkWindowRec **info) {
  if (!info) return;
  disposeTableModel((*info)->table);
  ScrollInfoRec *scroll = (*info)->scroll;
  // The current scroll record is let go before its memory is freed, or it would point at a dead
  // block.
  if (scroll && gCurScrollInfo == scroll) setCurScrollInfo(nullptr);
  disposePtrIfAny(scroll);
  DisposeHandle((Handle)info);
}

void newTableScrollInfo(WindowPtr window, int32_t rowCount) {
  MrkWindowHandle rec = mrkWindowRec(window);
  if (!rec) return;
  ScrollInfoRec *info = newScrollInfo(window, nullptr, 0, gState.rowHeight, rowCount, kTableLeft, 0,
                                      gState.headerBottom + 5, 0, 0, (int16_t)(gState.headerBottom + 6), 0, 0,
                                      nullptr);
  // Without a scroll record the window's record keeps a nil scroll, and the table goes on as one
  // that stands at row 0.
  if (!info) return;
  /* One unit a row: the bar's value is the first visible row. */
  if (info->vBar) {
    SetControlReference(info->vBar, 1);
    info->vVisible = gState.visibleRows;
    setScrollTotal(info, rowCount, kScrollVertical);
  }
  (*rec)->scroll = info;
}

/* ---------------------------------------------------------------- the window */

int openTableWindow(int32_t rowCount, int32_t colCount, int32_t visibleRows, Handle widths, Handle flags,
                    Handle titles, Handle totals, Handle sumFirsts, Handle sumLasts, Handle cells, Handle pictures,
                    int32_t firstRow, int32_t firstCol, int32_t buttonA, int32_t buttonB) {
  gState.secondLine = totals ? 20 : 0;
  // The header is 70 pixels deep, or 90 with totals. The window height, the scroll bar and the
  // origin of the cells all follow from this, so it is set before any of them.
  gState.headerBottom = (short)(70 + gState.secondLine);
  int32_t visible = rowCount < visibleRows ? rowCount : visibleRows;
  if (visible > kTableMaxRows) visible = kTableMaxRows;
  if (visible < 0) visible = 0;
  gState.visibleRows = visible;
  int32_t sum = 0;
  for (int32_t c = 0; c < colCount; c++) sum += ((int32_t *)*widths)[c];
  // Top, left, bottom, right. Ten rows of 18 without totals give a bottom of 145 + 180 + 70 = 395,
  // a height of 255; columns 300 wide together give a right edge of 370, a width of 330.
  Rect bounds = {140, 40, (short)(145 + visible * gState.rowHeight + gState.headerBottom), (short)(70 + sum)};
  Rect screen = {0, 0, 768, 1024};
  if (GDHandle device = GetMainDevice()) screen = (*device)->gdRect;
  // Only the horizontal place is centred on the main screen. On a screen 1024 wide the centre is
  // 512; bounds from 40 to 370 have their middle at 205 and move right by 307.
  const int centre = (screen.left + screen.right) / 2, mid = (bounds.left + bounds.right) / 2;
  OffsetRect(&bounds, (short)(centre - mid), 0);
  static const unsigned char kNoTitle[1] = {0};
  WindowPtr w = NewCWindow(nullptr, &bounds, kNoTitle, 0, kWindowDef, kWindowInFront, 0, 0);
  if (!w) {
    allocFailed(nullptr);
    return 0;
  }
  SetPortWindowPort(w);
  int32_t top = 0;
  MrkWindowHandle rec = newTableWindowInfo(rowCount, colCount, widths, flags, titles, totals, sumFirsts, sumLasts,
                                           firstRow, firstCol, cells, pictures, &top);
  if (!rec) {
    DisposeWindow(w);
    return 0;
  }
  // The kind and record are attached before newTableScrollInfo runs, since it asks for the
  // window's record and does nothing without one.
  SetWindowKind(w, kMrkWindowKind);
  SetWRefCon(w, reinterpret_cast<long>(rec));
  gTableWindow = w;
  gTableModel->lineHeight = gState.rowHeight == 18 ? 25 : 18;
  gState.editChanged = false;
  gState.fullDraw = true;
  gState.fillColumn = -1;
  gState.pressed = nullptr;
  gState.openTop = top;
  /* The buttons are laid out before the window shows, so that none is drawn where its template
     put it first. */
  makeTableButtons(buttonA, buttonB);
  newTableScrollInfo(w, rowCount);
  ShowWindow(w);
  if (ScrollInfoRec *info = tableScroll()) {
    setCurScrollInfo(info);
    if (info->vBar) SetControlValue(info->vBar, (short)top);
  }
  // Read back from the bar rather than copied from top, because the bar's value is what drawTable
  // will compare with.
  gState.rememberedTop = firstVisibleRow();
  return 1;
}

// Lays the buttons out from the right edge leftwards, with their bottoms 35 pixels below the
// window's top. In a window 330 wide, an OK button 60 wide spans 255 to 315, and Cancel then ends
// at 245. A template number of 0 or less gives no button and takes no space.
void makeTableButtons(int32_t buttonA, int32_t buttonB) {
  const int32_t templates[4] = {kCntlTableOK, kCntlTableCancel, buttonA, buttonB};
  const short gaps[4] = {15, 10, 15, 10};
  const Rect port = portRectOf(gTableWindow);
  short edge = port.right;
  for (int i = 0; i < 4; i++) {
    gState.buttons[i] = nullptr;
    if (templates[i] <= 0) continue;
    ControlHandle b = GetNewControl((short)templates[i], gTableWindow);
    fatalIfNil(b);
    if (!b) continue;
    Rect r;
    GetControlBounds(b, &r);
    const short w = (short)(r.right - r.left), h = (short)(r.bottom - r.top);
    const short right = (short)(edge - gaps[i]);
    MoveControl(b, (short)(right - w), (short)(port.top + 35 - h));
    edge = (short)(right - w);
    gState.buttons[i] = b;
  }
}

void closeTableWindow(void) {
  if (!gTableWindow) return;
  TableModelRec *m = gTableModel;
  // The pictures are killed with the table although their handle belongs to the caller. Each entry
  // is set to nil so that the handle, which lives on, keeps no dead picture.
  if (m && m->pictures) {
    const int32_t n = m->rowCount * m->colCount;
    PicHandle *pics = (PicHandle *)*m->pictures;
    for (int32_t i = 0; i < n; i++) {
      if (pics[i]) KillPicture(pics[i]);
      pics[i] = nullptr;
    }
  }
  // The record is fetched before the window's reference is cleared, and freed before the window
  // goes.
  MrkWindowHandle rec = mrkWindowRec(gTableWindow);
  SetWRefCon(gTableWindow, 0);
  disposeTableInfo(rec);
  DisposeWindow(gTableWindow);
  gTableWindow = nullptr;
  gTableModel = nullptr;
  for (ControlHandle &b : gState.buttons) b = nullptr;
  gState.pressed = nullptr;
}

/* ---------------------------------------------------------------- focus */

void focusTableCells(int32_t *topRow) {
  *topRow = firstVisibleRow();
  SetPortWindowPort(gTableWindow);
  // The port bounds are in local coordinates and shift with the origin, so the origin goes back to
  // 0 before they are read. This makes repeated calls give the same result.
  SetOrigin(0, 0);
  const Rect port = portRectOf(gTableWindow);
  // The cells' part of the window: below the header, and short of the 15 pixels at the right that
  // belong to the scroll bar.
  Rect view = {(short)(port.top + gState.headerBottom + 6), port.left, port.bottom, (short)(port.right - 15)};
  const short h = (short)-kTableLeft, v = (short)(-(gState.headerBottom + 6) + *topRow * gState.rowHeight);
  SetOrigin(h, v);
  // The view was measured with the origin at 0, so it is moved by the same amounts to stay over
  // the same pixels when it becomes the clip.
  OffsetRect(&view, h, v);
  ClipRect(&view);
}

int32_t tableFirstVisibleRow(void) { return firstVisibleRow(); }

// Undoes focusTableCells. Headers, buttons and mouse points are handled in window coordinates and
// would be displaced or clipped if the cell focus were left on.
void resetTableFocus(void) {
  if (!gTableWindow) return;
  SetPortWindowPort(gTableWindow);
  SetOrigin(0, 0);
  Rect port = portRectOf(gTableWindow);
  ClipRect(&port);
}

// The result is in table coordinates and does not depend on the scroll: row 2 with 18-pixel rows
// runs from 36 to 54. The column must exist.
void tableCellRect(int32_t row, int32_t col, Rect *r) {
  const int32_t left = cellLeft(col);
  *r = Rect{(short)(row * gState.rowHeight), (short)left, (short)((row + 1) * gState.rowHeight),
            (short)(left + column(col)->width)};
}

// Takes a point in table coordinates and sets row and col only when it returns true. A point on a
// column border belongs to the column on the right: with widths 60 and 40, h = 59 is column 0 and
// h = 60 is column 1. Points above, left of or beyond the cells give false.
bool tableCellAtPt(Point pt, int32_t *row, int32_t *col) {
  if (!gTableModel || pt.h < 1 || pt.v < 1) return false;
  int32_t c = -1;
  for (int32_t k = 0, right = 0; k < gTableModel->colCount; k++) {
    right += column(k)->width;
    if (right > pt.h) {
      c = k;
      break;
    }
  }
  const int32_t r = pt.v / gState.rowHeight;
  if (c < 0 || r >= gTableModel->rowCount) return false;
  *row = r;
  *col = c;
  return true;
}

/* ---------------------------------------------------------------- editing */

void startTableCellEdit(TableModelRec *model, int32_t row, int32_t col, int selectAll) {
  if (!model || row < 0 || row >= model->rowCount || col < 0 || col >= model->colCount) return;
  // tableCellRect reads the global model, so the given one is made current for the length of the
  // call.
  TableModelRec *saved = gTableModel;
  gTableModel = model;
  Rect cell;
  tableCellRect(row, col, &cell);
  // The text box lies inside the cell's lines, with two more pixels at the sides. A cell 60 wide
  // and 18 high at the origin gives top 1, left 2, bottom 17, right 57.
  Rect r = {cell.top, cell.left, (short)(cell.bottom - 1), (short)(cell.right - 1)};
  r.left = (short)(r.left + 2);
  r.right = (short)(r.right - 2);
  OffsetRect(&r, 0, 1);
  r.bottom = (short)(r.bottom - 1);
  TESetDestRect(model->editText, &r);
  TESetViewRect(model->editText, &r);
  const unsigned char *s = cellAt(model, row * model->colCount + col);
  TESetText(s + 1, s[0], model->editText);
  // A selection end of 32767 lies past any cell text, so it takes in the whole of it. Otherwise
  // the caret stands at the start.
  TESetSelect(0, selectAll ? 32767 : 0, model->editText);
  model->currentCell = row * model->colCount + col;
  // Nothing is drawn for a model that is not yet on a window, as when newTableModel places the
  // first edit.
  if (gTableWindow && saved == model) {
    TEActivate(model->editText);
    TEUpdate(&r, model->editText);
  }
  gTableModel = saved ? saved : model;
}

// Ends the edit and stores its text if it changed; with no current cell it does nothing, so it may
// be called twice. With redraw set the cells must be focused, because the cell is drawn here.
void finishTableCellEdit(int redraw) {
  TableModelRec *m = gTableModel;
  if (!m || m->currentCell == kNoTableCell) return;
  const int32_t index = m->currentCell;
  if (gState.editChanged) {
    unsigned char *s = cellAt(m, index);
    const long n = TEGetTextLength(m->editText);
    const size_t len = n > 255 ? 255 : (size_t)n;
    Handle text = TEGetText(m->editText);
    s[0] = (unsigned char)len;
    if (text && len) memcpy(s + 1, *text, len);
    gState.editChanged = false;
  }
  // Cleared before the redraw below, since drawCellText would otherwise draw the edit record,
  // which is about to be emptied, instead of the stored text.
  m->currentCell = kNoTableCell;
  /* The edit record draws its view on every change while it is active: parked on an empty view
     before it is deactivated and emptied, it leaves the cell it held as the cell's own drawing
     below shows it (and moving it to the next cell wipes nothing). */
  const Rect parked = {0, 0, 0, 0};
  TESetViewRect(m->editText, &parked);
  TEDeactivate(m->editText);
  TESetText("", 0, m->editText);
  if (redraw && gTableWindow) {
    Rect cell;
    tableCellRect(index / m->colCount, index % m->colCount, &cell);
    EraseRect(&cell);
    drawCellText(index / m->colCount, index % m->colCount, cell);
    Rect frame = cell;
    frame.top = (short)(frame.top - 1);
    frame.left = (short)(frame.left - 1);
    FrameRect(&frame);
  }
  // A changed cell can change a column total, and the header is outside the cell focus. The window
  // is invalidated so that a later drawTable counts and draws the totals anew.
  if (m->totals && hasSummedColumn()) invalWholeTable();
}

// A "---" locks its cell only in a signed column, where the dash is also a character one can type.
bool isCellLocked(int32_t row, int32_t col) {
  const TableColumnRec *c = column(col);
  return c && (c->flags & kColSigned) && sameText(cellOf(row, col), "---");
}

bool isCharAllowedInCell(unsigned char ch, int32_t col) {
  const TableColumnRec *c = column(col);
  if (!c) return false;
  const bool digit = ch >= '0' && ch <= '9', back = ch == 8;
  // The first matching flag decides: a column marked both signed and decimal refuses the point.
  // Character 8 is backspace, which must pass or nothing could be erased. A column with none of
  // these flags takes every character.
  if (c->flags & kColSigned) return digit || back || ch == '-';
  if (c->flags & kColDecimal) return digit || back || ch == '-' || ch == '.';
  if (c->flags & kColNumberList) return digit || back || ch == ',';
  if (c->flags & kColUnsigned) return digit || back;
  return true;
}

// A cell holding "  -" is fixed and stays. "  X" turns into 15 blanks, and any other text, blanks
// included, turns into "  X".
void toggleTableCell(int32_t row, int32_t col) {
  unsigned char *s = cellOf(row, col);
  if (sameText(s, "  -")) return;
  if (sameText(s, "  X")) {
    s[0] = 15;
    memset(s + 1, ' ', 15);
    return;
  }
  s[0] = 3;
  memcpy(s + 1, "  X", 3);
}

/* ---------------------------------------------------------------- totals and sums */

long sumTableColumn(int32_t col) {
  long sum = 0;
  for (int32_t r = 0; r < gTableModel->rowCount; r++) sum += tableCellNumber(cellOf(r, col));
  return sum;
}

// Writes into the caller's totals handle, one 256-byte cell a column. Columns that are not summed
// keep the text the caller put there. Text still being typed counts only after the edit is
// finished.
void updateTableTotals(void) {
  TableModelRec *m = gTableModel;
  if (!m || !m->totals) return;
  for (int32_t c = 0; c < m->colCount; c++) {
    if (!(column(c)->flags & kColSummed)) continue;
    char text[32];
    snprintf(text, sizeof text, "%ld", sumTableColumn(c));
    unsigned char *s = (unsigned char *)*m->totals + kCell * (size_t)c;
    s[0] = (unsigned char)strlen(text);
    memcpy(s + 1, text, s[0]);
  }
}

bool hasSummedColumn(void) {
  for (int32_t c = 0; gTableModel && c < gTableModel->colCount; c++)
    if (column(c)->flags & kColSummed) return true;
  return false;
}

// Finds the first column whose range takes in col. If column 4 sums columns 1 to 3, asking for
// column 2 gives 4, while asking for 4 itself gives -1 unless some other range covers it.
int32_t findSumColumnFor(int32_t col) {
  for (int32_t k = 0; gTableModel && k < gTableModel->colCount; k++) {
    const TableColumnRec *c = column(k);
    if (c->sumFirst >= 0 && c->sumLast >= 0 && col >= c->sumFirst && col <= c->sumLast) return k;
  }
  return -1;
}

// Compares the number in column k with the sum over its range. If columns 1 to 3 hold 2, 3 and 5,
// column 4 must read 10. A column without a range counts as right.
bool isRowSumOk(int32_t row, int32_t k) {
  const TableColumnRec *c = column(k);
  if (!c || c->sumFirst < 0 || c->sumLast < 0) return true;
  long sum = 0;
  for (int32_t j = c->sumFirst; j <= c->sumLast && j < gTableModel->colCount; j++) sum += tableCellNumber(cellOf(row, j));
  return tableCellNumber(cellOf(row, k)) == sum;
}

// An addend is judged by the column that sums it, a sum column by its own range, so a wrong row
// shows red in both its addends and its sum.
bool isCellSumBad(int32_t row, int32_t col) {
  int32_t k = findSumColumnFor(col);
  if (k < 0) {
    const TableColumnRec *c = column(col);
    if (!c || !(c->flags & kColSumCheck)) return false;
    k = col;
  }
  return !isRowSumOk(row, k);
}

// Only columns flagged for checking can hold the table open, and the first wrong row ends the
// search. With no such column the answer is true.
bool checkTableSums(void) {
  for (int32_t k = 0; gTableModel && k < gTableModel->colCount; k++) {
    if (!(column(k)->flags & kColSumCheck)) continue;
    for (int32_t r = 0; r < gTableModel->rowCount; r++)
      if (!isRowSumOk(r, k)) return false;
  }
  return true;
}

/* ---------------------------------------------------------------- drawing */

void drawTableControls(void) {
  if (gTableWindow) DrawControls(gTableWindow);
}

void drawTableHeaders(void) {
  TableModelRec *m = gTableModel;
  SetPortWindowPort(gTableWindow);
  TextState saved;
  GetPortTextState(&saved);
  TextStyle style{};
  style.tsFont = gScreenFont;
  style.tsSize = gLabelSizeSmall;
  style.tsFace = (Style)(bold | underline);
  const Rect port = portRectOf(gTableWindow);
  for (int32_t c = 0; c < m->colCount; c++) {
    const short left = (short)(port.left + kTableLeft + cellLeft(c));
    Rect r = {(short)(gState.headerBottom - 18 - gState.secondLine), left, gState.headerBottom,
              (short)(left + column(c)->width)};
    EraseRect(&r);
    const unsigned char *title = (const unsigned char *)*m->titles + kCell * (size_t)c;
    drawDisplayText(r, title + 1, title[0], style);
    if (m->totals) {
      Rect t = r;
      OffsetRect(&t, 0, gState.secondLine);
      EraseRect(&t);
      const unsigned char *total = (const unsigned char *)*m->totals + kCell * (size_t)c;
      drawDisplayText(t, total + 1, total[0], style);
    }
  }
  SetPortTextState(&saved);
}

void drawFillFrame(void) {
  const TableColumnRec *c = column(gState.fillColumn);
  if (!c || c->fillStart < 0 || c->fillEnd < 0) return;
  // The drag may run either way, so the ends are sorted first: a start at row 4 and an end at row
  // 2 frame rows 2 to 4. The negative inset then widens the frame by 3 pixels on each side.
  const int32_t upper = c->fillStart < c->fillEnd ? c->fillStart : c->fillEnd;
  const int32_t lower = c->fillStart < c->fillEnd ? c->fillEnd : c->fillStart;
  int32_t top = 0;
  focusTableCells(&top);
  const int32_t left = cellLeft(gState.fillColumn);
  Rect r = {(short)(upper * gState.rowHeight), (short)left, (short)((lower + 1) * gState.rowHeight),
            (short)(left + c->width)};
  r.top = (short)(r.top - 1);
  r.left = (short)(r.left - 1);
  InsetRect(&r, -3, -3);
  PenState pen;
  GetPenState(&pen);
  PenSize(2, 2);
  RGBForeColor(&kFillColour);
  FrameRect(&r);
  ForeColor(blackColor);
  SetPenState(&pen);
}

void drawTable(void) {
  if (!gTableWindow || !gTableModel) return;
  // Totals come first because the headers drawn below show them.
  updateTableTotals();
  SetPortWindowPort(gTableWindow);
  drawTableControls();
  drawTableHeaders();
  const Rect port = portRectOf(gTableWindow);
  MoveTo(port.left, kButtonBand - 1);
  LineTo(port.right, kButtonBand - 1);
  int32_t T = 0;
  focusTableCells(&T);
  const int32_t visible = gState.visibleRows;
  // After a scroll only the rows that came into view are drawn. With 10 visible rows, going from
  // top 5 to 8 draws rows 15 to 17, and going from 5 to 2 draws rows 2 to 4. A jump of more than a
  // screenful is held to the visible rows, and with no scroll at all every visible row is drawn.
  int32_t from = T, to = T + visible - 1;
  if (gState.fullDraw) {
    from = T;
  } else if (T > gState.rememberedTop) {
    from = T + visible - (T - gState.rememberedTop);
    if (from < T) from = T;
  } else if (T < gState.rememberedTop) {
    to = gState.rememberedTop - 1;
    if (to > T + visible - 1) to = T + visible - 1;
  }
  gState.rememberedTop = T;
  for (int32_t r = from; r <= to && r < gTableModel->rowCount; r++) drawRow(r);
  drawFillFrame();
  resetTableFocus();
  gState.fullDraw = false;
}

void redrawTable(void) {
  gState.fullDraw = true;
  drawTable();
}

/* ---------------------------------------------------------------- fill drags */

void applyFillDrag(void) {
  const TableColumnRec *c = column(gState.fillColumn);
  // A drag that ends on its start row copies nothing.
  if (!c || c->fillStart < 0 || c->fillEnd < 0 || c->fillStart == c->fillEnd) return;
  const int32_t col = gState.fillColumn;
  unsigned char text[kCell];
  memcpy(text, cellOf(c->fillStart, col), kCell);
  // The start row is left out in both directions: a drag from 2 to 5 fills rows 3 to 5, and one
  // from 5 to 2 fills rows 2 to 4.
  const int32_t from = c->fillEnd > c->fillStart ? c->fillStart + 1 : c->fillEnd;
  const int32_t to = c->fillEnd > c->fillStart ? c->fillEnd : c->fillStart - 1;
  for (int32_t r = from; r <= to; r++) {
    /* Locked cells keep their "---", and a text the column would refuse is not copied. */
    if (isCellLocked(r, col)) continue;
    bool allowed = true;
    for (int k = 1; k <= text[0] && allowed; k++) allowed = isCharAllowedInCell(text[k], col);
    if (!allowed) continue;
    memcpy(cellOf(r, col), text, kCell);
  }
}

void resetFillDrag(void) {
  for (int32_t k = 0; gTableModel && k < gTableModel->colCount; k++) column(k)->fillStart = column(k)->fillEnd = -1;
  gState.fillColumn = -1;
  redrawTable();
}

namespace {

/* The press held in cell (row, col): the fill frame follows the pointer's row until the
   release, then the start cell's text is copied. */
void trackFillDrag(int32_t row, int32_t col) {
  gState.fillColumn = col;
  column(col)->fillStart = column(col)->fillEnd = row;
  int32_t top = 0;
  focusTableCells(&top);
  // The open edit is stored first, so that text just typed is in the cell before it is copied and
  // no edit record stands over the column while it fills.
  finishTableCellEdit(1);
  resetTableFocus();
  redrawTable();
  for (;;) {
    EventRecord e;
    const Boolean got = WaitNextEvent(mUpMask | osMask, &e, 1, nullptr);
    if (gMrkAppHooks.yieldThreads) gMrkAppHooks.yieldThreads();
    focusTableCells(&top);
    Point p;
    GetMouse(&p);
    if (got && e.what == mouseUp) {
      // The release carries its own place, which is used instead of the pointer's present one. The
      // cells are focused, so GlobalToLocal gives table coordinates.
      p = e.where;
      GlobalToLocal(&p);
    }
    // Points above the first row are sorted out by sign, because the division rounds toward zero:
    // -5 / 18 would give 0 and pass for row 0.
    const int32_t r = p.v >= 0 ? p.v / gState.rowHeight : -1;
    resetTableFocus();
    if (r >= 0 && r < gTableModel->rowCount && r != column(col)->fillEnd) {
      column(col)->fillEnd = r;
      redrawTable();
    }
    // Besides the release itself, a button found up with no event waiting ends the drag, in case
    // the release was taken elsewhere; so does the end of the input.
    if ((got && e.what == mouseUp) || (!got && !Button()) || tbNoMoreEvents()) break;
  }
  // The copy has to come before the reset, which clears the start and end rows it reads.
  applyFillDrag();
  resetFillDrag();
}

}  // namespace

/* ---------------------------------------------------------------- events */

int tableKeyDown(const EventRecord *event) {
  TableModelRec *m = gTableModel;
  const unsigned char ch = (unsigned char)(event->message & charCodeMask);
  const int code = (int)((event->message & keyCodeMask) >> 8);
  const int32_t cols = m->colCount, n = m->rowCount * cols;
  int32_t top = 0;
  if (ch == 13 || ch == 3) {
    focusTableCells(&top);
    // The edit is stored before the sums are checked, so that the text just typed counts in them.
    finishTableCellEdit(1);
    resetTableFocus();
    highlight(gState.buttons[0], true);
    if (gState.result) *gState.result = kTableOK;
    if (!sumsAllowClose()) {
      highlight(gState.buttons[0], false);
      return 0;
    }
    return 1;
  }
  // Escape, or Command with a period. Cancelling does not take back edits: they are already in the
  // caller's cells, and only the result word tells the caller of it.
  if (code == 0x35 || ((event->modifiers & cmdKey) && ch == '.')) {
    focusTableCells(&top);
    finishTableCellEdit(1);
    resetTableFocus();
    highlight(gState.buttons[1], true);
    if (gState.result) *gState.result = kTableCancel;
    return 1;
  }
  // Tab goes to the next editable cell in index order and wraps. In a table of 12 cells, index 11
  // is followed by 0; with no current cell the search starts at 0. The current cell comes last, so
  // the loop ends even if no other can be edited.
  if (code == 0x30) {
    const int32_t from = m->currentCell == kNoTableCell ? -1 : m->currentCell;
    for (int32_t k = 1; k <= n; k++) {
      const int32_t i = ((from + k) % n + n) % n;
      if (editableCell(i / cols, i % cols)) {
        moveEditTo(i / cols, i % cols);
        break;
      }
    }
    return 0;
  }
  if (code == 0x7B || code == 0x7C || code == 0x7E || code == 0x7D) {
    // With no current cell only the right arrow acts, and it opens the first editable cell of row
    // 0.
    if (m->currentCell == kNoTableCell) {
      if (code != 0x7C) return 0;
      for (int32_t c = 0; c < cols; c++)
        if (editableCell(0, c)) {
          moveEditTo(0, c);
          break;
        }
      return 0;
    }
    const int32_t row = m->currentCell / cols, col = m->currentCell % cols;
    const int dr = code == 0x7E ? -1 : code == 0x7D ? 1 : 0, dc = code == 0x7B ? -1 : code == 0x7C ? 1 : 0;
    // Steps straight on over cells that cannot be edited and stops at the table's edge without
    // wrapping; if none is found the edit stays where it is.
    for (int32_t r = row + dr, c = col + dc; r >= 0 && r < m->rowCount && c >= 0 && c < cols; r += dr, c += dc)
      if (editableCell(r, c)) {
        moveEditTo(r, c);
        break;
      }
    return 0;
  }
  if (m->currentCell != kNoTableCell && isCharAllowedInCell(ch, m->currentCell % cols)) {
    focusTableCells(&top);
    TEKey(ch, m->editText);
    resetTableFocus();
    gState.editChanged = true;
  }
  return 0;
}

// The scroll bar is tried first, then the buttons, then the cells. Every path returns 0, since a
// press alone does not close the table. The point comes in window coordinates.
int tableMouseDown(const EventRecord *event, Point pt) {
  TableModelRec *m = gTableModel;
  ScrollInfoRec *info = tableScroll();
  ControlHandle bar = nullptr;
  if (FindControl(pt, gTableWindow, &bar) && bar && info && bar == info->vBar) {
    setCurScrollInfo(info);
    scrollBarClick(gTableWindow, event->where);
    drawTable();
    return 0;
  }
  if (ControlHandle b = buttonAt(pt)) {
    /* Tracked like a control: the button acts, and the result word changes, only on a release
       over it (tableMouseUp). */
    highlight(b, true);
    gState.pressed = b;
    return 0;
  }
  int32_t top = 0;
  focusTableCells(&top);
  // The point goes by way of global coordinates: turned to global with the origin at 0, where it
  // was measured, and back to local with the cells focused. It then holds table coordinates, as
  // tableCellAtPt expects.
  Point p = pt;
  SetOrigin(0, 0);
  LocalToGlobal(&p);
  focusTableCells(&top);
  GlobalToLocal(&p);
  int32_t row = 0, col = 0;
  if (!tableCellAtPt(p, &row, &col)) {
    resetTableFocus();
    return 0;
  }
  const uint32_t flags = column(col)->flags;
  if (flags & kColToggle) {
    toggleTableCell(row, col);
    resetTableFocus();
    invalWholeTable();
    return 0;
  }
  if ((flags & (kColReadOnly | kColPicture)) || sameText(cellOf(row, col), "---")) {
    resetTableFocus();
    return 0;
  }
  resetTableFocus();
  uint32_t until = 0;
  // Tells a click from a fill drag: the press waits 20 ticks, a third of a second, and a button
  // still down starts the drag. A shorter press goes on to edit the cell.
  Delay(kFillWaitTicks, &until);
  if (StillDown()) {
    trackFillDrag(row, col);
    return 0;
  }
  focusTableCells(&top);
  const int32_t index = row * m->colCount + col;
  if (index != m->currentCell) {
    // There is one edit record for the whole table, so the old cell must be stored before the new
    // text is loaded over it.
    finishTableCellEdit(1);
    startTableCellEdit(m, row, col, 0);
    // Set although nothing has been typed, because tableIdle serves the edit record only while
    // this is true. The unchanged text is simply written back at the end.
    gState.editChanged = true;
  }
  TEClick(p, (event->modifiers & shiftKey) != 0, m->editText);
  resetTableFocus();
  return 0;
}

int tableMouseUp(const EventRecord *event, Point pt) {
  ScrollInfoRec *info = tableScroll();
  ControlHandle bar = nullptr;
  ControlHandle pressed = gState.pressed;
  // Cleared before anything else, so that whichever way the release ends, the next one cannot
  // match an old press.
  gState.pressed = nullptr;
  if (FindControl(pt, gTableWindow, &bar) && bar && info && bar == info->vBar) {
    (void)event;
    return 0;
  }
  ControlHandle over = buttonAt(pt);
  highlight(pressed, false);
  /* A button acts only when it was pressed and released over it; any other press and release
     leaves the result and the table as they were. */
  if (!over || over != pressed) return 0;
  if (gState.result) *gState.result = GetControlReference(over);
  const int i = buttonIndex(over);
  bool close = true;
  if (i >= 2) {
    // A caller's button closes the table only if its routine returns 1. The window is invalidated
    // in either case, since the routine is handed the model and may change its cells.
    close = gState.routines[i] && gState.routines[i](gTableModel) == 1;
    invalWholeTable();
  }
  if (!close) return 0;
  // Cancel closes without the sum check; the other buttons must pass it.
  if (i != 1 && !sumsAllowClose()) return 0;
  return 1;
}

void tableIdle(void) {
  if (!gState.editChanged || !gTableModel) return;
  int32_t top = 0;
  focusTableCells(&top);
  TEIdle(gTableModel->editText);
  resetTableFocus();
}

/* ---------------------------------------------------------------- the loop */

void runTableDialog(int32_t rowCount, int32_t colCount, int32_t visibleRows, int32_t rowHeight, Handle widths,
                    Handle flags, Handle titles, Handle totals, Handle sumFirsts, Handle sumLasts, Handle cells,
                    Handle pictures, int32_t firstRow, int32_t firstCol, int32_t *result, int32_t buttonA,
                    TableButtonProc routineA, int32_t buttonB, TableButtonProc routineB) {
  ScrollInfoRec *savedScroll = getCurScrollInfo();
  gState.rowHeight = rowHeight > 0 ? rowHeight : 18;
  GrafPtr savedPort;
  GetPort(&savedPort);
  TextState savedText;
  GetPortTextState(&savedText);
  gState.result = result;
  gState.routines[0] = gState.routines[1] = nullptr;
  gState.routines[2] = routineA;
  gState.routines[3] = routineB;
  if (!openTableWindow(rowCount, colCount, visibleRows, widths, flags, titles, totals, sumFirsts, sumLasts, cells,
                       pictures, firstRow, firstCol, buttonA, buttonB)) {
    SetPort(savedPort);
    SetPortTextState(&savedText);
    setCurScrollInfo(savedScroll);
    gState.result = nullptr;
    return;
  }
  gTableOpen = 1;
  TextFont(gScreenFont);
  TextSize(gLabelSizeSmall);
  const int32_t savedUnit = gScrollUnit, savedArrow = gScrollArrowStep;
  // The bar counts in rows, so one unit and one arrow step are each one row. Both globals are
  // shared with other windows and are put back after the loop.
  gScrollUnit = 1;
  gScrollArrowStep = 1;
  bool done = false;
  while (!done) {
    if (gMrkAppHooks.yieldThreads) gMrkAppHooks.yieldThreads();
    /* Headless input at its end can close nothing: the table ends with the result as it is. */
    if (tbNoMoreEvents()) break;
    EventRecord e;
    /* Mouse-moved events are taken and dropped: left queued they would hold back the input
       behind them. */
    const EventMask mask = mDownMask | mUpMask | keyDownMask | keyUpMask | autoKeyMask | updateMask | osMask;
    const Boolean got = WaitNextEvent(mask, &e, 1, nullptr);
    if (!got) {
      tableIdle();
      continue;
    }
    Point pt = e.where;
    // The point is turned into window coordinates, which needs this window's port with its origin
    // at 0.
    SetPortWindowPort(gTableWindow);
    SetOrigin(0, 0);
    GlobalToLocal(&pt);
    switch (e.what) {
      case mouseDown: {
        WindowPtr w = nullptr;
        const short part = FindWindow(e.where, &w);
        if (!w || !mrkWindowRec(w)) {
          SysBeep(1);
        } else if (part == inDrag) {
          DragWindow(w, e.where, &gDragBounds);
        } else if (part == inGrow) {
        } else {
          // Presses in the content of other windows only beep, which is what keeps the table
          // modal.
          const Rect port = portRectOf(gTableWindow);
          if (w == gTableWindow && PtInRect(pt, &port)) {
            done = tableMouseDown(&e, pt) != 0;
          } else {
            SysBeep(1);
          }
        }
        break;
      }
      case mouseUp: done = tableMouseUp(&e, pt) != 0; break;
      case keyDown:
      case autoKey: done = tableKeyDown(&e) != 0; break;
      case updateEvt: {
        WindowPtr w = GetEventWindow(&e);
        if (w == gTableWindow) {
          BeginUpdate(w);
          // An update may uncover any row, so the scroll shortcut in drawTable must not apply.
          gState.fullDraw = true;
          drawTable();
          EndUpdate(w);
        } else if (windowMarker(w)) {
          updateMarkerWindow(w, 0);
        } else {
          updateWindowByType(w);
        }
        break;
      }
      case keyUp: tableIdle(); break;
      default: break;
    }
  }
  int32_t top = 0;
  // Stores an edit still open when a button or the end of the input closed the table; after Return
  // or Escape there is none left. It must come before closeTableWindow, which frees the edit
  // record.
  focusTableCells(&top);
  finishTableCellEdit(1);
  resetTableFocus();
  gScrollUnit = savedUnit;
  gScrollArrowStep = savedArrow;
  closeTableWindow();
  SetPort(savedPort);
  SetPortTextState(&savedText);
  // Mouse events still queued were meant for the table and must not reach the windows beneath it.
  FlushEvents(mDownMask | mUpMask, 0);
  // Put back after the window is closed, since disposeTableInfo sets the current scroll record to
  // nil when it was the table's.
  setCurScrollInfo(savedScroll);
  gTableOpen = 0;
  gState.result = nullptr;
}

/* ---------------------------------------------------------------- install */

namespace {
int tableIsOpen(void) { return gTableOpen; }
}  // namespace

// Lets the menu code ask whether a table is open without depending on this control; it has to run
// once before the hook is of use.
void installTableControl(void) { gMrkMenuHooks.tableOpen = tableIsOpen; }
