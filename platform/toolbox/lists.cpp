/*
 * lists.cpp: list records: cells, selection, clicks with modifiers, scrolling with the list's
 * scroll bar, and drawing in the window's port.
 *
 * The record keeps rows of cells (strings) and a selected flag per cell. The scroll bar's value
 * is the first row shown; its maximum the rows that do not fit. Every change that shows is
 * drawn at once while drawing is on (LDoDraw), as programs that fill a list with drawing off and
 * then turn it on expect.
 *
 * Lists are kept in one table, so a handle is checked before use and the bar's action procedure
 * finds its list.
 */
#include "platform/toolbox/lists.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "platform/toolbox/controlsInt.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/windowsInt.h"

using tbui::makeRect;

// Keeps a grid of strings with a parallel grid of selected flags, and shows a window of whole rows
// starting at iTop. The public calls first look the handle up in gaList, then change the record,
// and calls that alter the rows or the view run settleScroll before drawing, so that the first row
// and the bar fit the new state. Selection changes go through select, which draws just the cell
// that changed; scrolling goes through scrollTo, which redraws the view. Drawing passes through
// inListPort, which sets the port and clip that drawCell relies on. The two grids must keep the
// same shape, since a cell checked against aaText is then used to index aaSelected.
struct ListRec {
  WindowPtr pWindow = nullptr;
  Rect rView{};                  /* local to the window */
  Point cellSize{};              /* v: row height, h: column width */
  int nCols = 1;
  std::vector<std::vector<std::string>> aaText;  /* [row][column] */
  std::vector<std::vector<bool>> aaSelected;     /* [row][column] */
  short selFlags = 0;
  bool bDraw = true;
  bool bActive = true;
  int iTop = 0;                  /* first row shown */
  ControlHandle hBar = nullptr;  /* vertical bar, owned by the window's control list */
  // {-1, -1} stands for no cell: cellExists rejects it, so a Shift click then starts its run at
  // the clicked cell itself.
  Cell lastClick{-1, -1};
  uint32_t lastClickTicks = 0;
  long refCon = 0;
  short font = 0, size = 12;     /* the cells' text */
};

namespace {

// The largest short. Row numbers travel in the short fields of a Cell and the bar's maximum is a
// short too, so a larger count would not survive the casts.
constexpr int kMaxRows = 32767;
constexpr int kTextInset = 4;

// LNew adds a record and LDispose takes it out before deleting it, so a pointer found here refers
// to a live record.
std::vector<ListRec *> gaList;

// Compares addresses and does not read through l, so it can be asked about a handle whose record
// has been deleted.
bool listed(const ListRec *l) { return l && std::find(gaList.begin(), gaList.end(), l) != gaList.end(); }

int rowCount(const ListRec *l) { return static_cast<int>(l->aaText.size()); }

// Counts whole rows: a view 100 pixels high with 16-pixel rows shows 6, and the 4 pixels left over
// do not count. The answer is at least 1, so a view lower than one row still draws and scrolls,
// and a row height of 0 does not divide by zero.
int visibleRows(const ListRec *l) {
  return std::max(1, (l->rView.bottom - l->rView.top) / std::max<int>(1, l->cellSize.v));
}

bool cellExists(const ListRec *l, Cell c) {
  return c.v >= 0 && c.v < rowCount(l) && c.h >= 0 && c.h < l->nCols;
}

// The result may lie outside the view; drawCell cuts it down. With the view's top at 20, first row
// 3 and 16-pixel rows, row 5 starts at 20 + (5 - 3) * 16 = 52.
Rect cellRect(const ListRec *l, Cell c) {
  int top = l->rView.top + (c.v - l->iTop) * l->cellSize.v;
  int left = l->rView.left + c.h * l->cellSize.h;
  return makeRect(top, left, top + l->cellSize.v, left + l->cellSize.h);
}

/* Keeps the bar's range and the first row shown in step with the rows. */
void settleScroll(ListRec *l) {
  // With 50 rows and 6 shown the last useful first row is 44, which puts row 49 at the bottom.
  // When the rows fit, the maximum is 0 and the list stands at its top.
  int maxTop = std::max(0, rowCount(l) - visibleRows(l));
  l->iTop = tbui::clampInt(l->iTop, 0, maxTop);
  if (!l->hBar) return;
  // The maximum goes first, so that the value set next already lies within the bar's range.
  SetControlMaximum(l->hBar, static_cast<short>(maxTop));
  SetControlValue(l->hBar, static_cast<short>(l->iTop));
}

// Draws in whatever port is current, so it is to be called inside inListPort. A cell that does not
// exist or is scrolled out of view is passed over, which lets callers hand in a cell without
// checking it.
void drawCell(ListRec *l, Cell c) {
  if (!l->bDraw || !cellExists(l, c) || c.v < l->iTop || c.v >= l->iTop + visibleRows(l)) return;
  Rect r = tbui::sectRect(cellRect(l, c), l->rView);
  // The erase is also what makes the inversion below right: each drawing starts from a blank cell,
  // so drawing a selected cell twice does not turn its highlight off again.
  EraseRect(&r);
  const std::string &text = l->aaText[c.v][c.h];
  tbui::drawTextIn(makeRect(r.top, r.left + kTextInset, r.bottom, r.right), text, false, false, l->font,
                   l->size);
  if (l->aaSelected[c.v][c.h]) {
    if (l->bActive) InvertRect(&r);
    else FrameRect(&r);  /* an inactive list shows its selection as an outline */
  }
}

/* Draws cells with the window's port current, its clip narrowed to the view. */
template <typename F>
void inListPort(ListRec *l, F &&xDraw) {
  // Only the drawing is skipped here. The record has already changed by now, so a later drawAll
  // shows the current state.
  if (!l->bDraw || !tbui::windowIsListed(l->pWindow) || !l->pWindow->bVisible) return;
  GrafPtr pSaved = tbCurrentPort();
  SetPortWindowPort(l->pWindow);
  {
    // The inner block ends the life of the narrowed clip while the list's port is still current,
    // before the saved port comes back.
    tbui::NarrowedClip clip(l->rView);
    xDraw();
  }
  if (pSaved) SetPort(pSaved);
}

void drawAll(ListRec *l) {
  inListPort(l, [&] {
    // Erasing the whole view, not just the cells, clears what earlier rows left below the last one
    // after a deletion or a resize.
    EraseRect(&l->rView);
    for (int v = l->iTop; v < std::min(rowCount(l), l->iTop + visibleRows(l)); v++)
      for (int h = 0; h < l->nCols; h++) drawCell(l, Cell{static_cast<short>(v), static_cast<short>(h)});
  });
}

void select(ListRec *l, Cell c, bool bOn) {
  // Leaving early when the flag already has the wanted state keeps selectOnly and selectRun from
  // redrawing cells that do not change.
  if (!cellExists(l, c) || l->aaSelected[c.v][c.h] == bOn) return;
  l->aaSelected[c.v][c.h] = bOn;
  inListPort(l, [&] { drawCell(l, c); });
}

// Visits the whole grid, since selected cells may be scattered. If keep names no existing cell,
// this clears the selection.
void selectOnly(ListRec *l, Cell keep) {
  for (int v = 0; v < rowCount(l); v++)
    for (int h = 0; h < l->nCols; h++) {
      Cell c{static_cast<short>(v), static_cast<short>(h)};
      select(l, c, v == keep.v && h == keep.h);
    }
}

/* Cells of the run between a and b (row by row), set to bOn. */
void selectRun(ListRec *l, Cell a, Cell b, bool bOn) {
  // Cells are numbered row by row, so a run is a range of numbers and the two ends may come in
  // either order. With 3 columns, (1,2) is 5 and (3,0) is 9: the run takes the last cell of row 1,
  // the whole of row 2 and the first cell of row 3.
  int iA = a.v * l->nCols + a.h, iB = b.v * l->nCols + b.h;
  for (int i = std::min(iA, iB); i <= std::max(iA, iB); i++)
    select(l, Cell{static_cast<short>(i / l->nCols), static_cast<short>(i % l->nCols)}, bOn);
}

/* The cell under a local point inside the view; false outside or past the rows. */
bool cellAt(const ListRec *l, Point p, Cell *pCell) {
  if (!tbui::pointIn(p, l->rView)) return false;
  // The point is known to be inside the view, so neither difference is negative. With the view's
  // top at 20, first row 3 and 16-pixel rows, a point at v 55 gives 3 + 35 / 16 = row 5.
  Cell c{static_cast<short>(l->iTop + (p.v - l->rView.top) / std::max<int>(1, l->cellSize.v)),
         static_cast<short>((p.h - l->rView.left) / std::max<int>(1, l->cellSize.h))};
  if (!cellExists(l, c)) return false;
  *pCell = c;
  return true;
}

// Takes a first row outside the range: settleScroll clamps it, and the comparison with the old row
// then avoids a redraw when the list was already at its end.
void scrollTo(ListRec *l, int iTop) {
  int old = l->iTop;
  l->iTop = iTop;
  settleScroll(l);
  if (l->iTop != old) drawAll(l);
}

/* The bar's action: arrows move a row, the page areas a view's worth. */
void barAction(ControlHandle bar, short part) {
  // The action procedure is given only the control, so the list is found by its bar.
  for (ListRec *l : gaList) {
    if (l->hBar != bar) continue;
    // One row less than the view holds, so that a row of the old page stays in sight: 6 rows shown
    // move by 5.
    int page = std::max(1, visibleRows(l) - 1);
    int step = part == inUpButton ? -1 : part == inDownButton ? 1 : part == inPageUp ? -page
             : part == inPageDown ? page : 0;
    if (step) scrollTo(l, l->iTop + step);
  }
}

} // namespace

/* ---- Making and disposing ---- */

ListHandle LNew(const Rect *rView, const Rect *dataBounds, Point cSize, short /*theProc*/,
                WindowPtr theWindow, Boolean drawIt, Boolean /*hasGrow*/, Boolean /*scrollHoriz*/,
                Boolean scrollVert) {
  if (!tbui::windowIsListed(theWindow) || !rView || !dataBounds || tbui::rectEmpty(*rView))
    return nullptr;
  int nRows = dataBounds->bottom - dataBounds->top, nCols = dataBounds->right - dataBounds->left;
  // A list may start with no rows, but it needs a column, because the cell width and the
  // row-by-row numbering divide by nCols.
  if (nRows < 0 || nRows > kMaxRows || nCols < 1 || nCols > 255) return nullptr;
  auto *l = new (std::nothrow) ListRec;
  if (!l) return nullptr;
  l->pWindow = theWindow;
  l->rView = *rView;
  l->nCols = nCols;
  int lineHeight = 16;
  if (cSize.v <= 0) {
    // GetFontInfo measures the font of the current port, so the window's port is made current for
    // the measurement and the caller's put back after it.
    GrafPtr pSaved = tbCurrentPort();
    SetPortWindowPort(theWindow);
    FontInfo info;
    GetFontInfo(&info);
    lineHeight = info.ascent + info.descent + info.leading;
    if (pSaved) SetPort(pSaved);
  }
  l->cellSize.v = static_cast<short>(cSize.v > 0 ? cSize.v : lineHeight);
  // Whole pixels only: a view 200 wide with 3 columns gives 66 each and leaves 2 pixels unused at
  // the right.
  l->cellSize.h = static_cast<short>(cSize.h > 0 ? cSize.h : (rView->right - rView->left) / nCols);
  l->aaText.assign(static_cast<size_t>(nRows), std::vector<std::string>(static_cast<size_t>(nCols)));
  l->aaSelected.assign(static_cast<size_t>(nRows), std::vector<bool>(static_cast<size_t>(nCols)));
  l->bDraw = drawIt != 0;
  if (scrollVert) {
    // The bar lies outside rView, 16 pixels wide and one pixel taller than the view at each end;
    // LSize keeps the same proportions.
    Rect rBar = makeRect(rView->top - 1, rView->right, rView->bottom + 1, rView->right + 16);
    // Made with an empty range; settleScroll below gives it the real maximum.
    l->hBar = NewControl(theWindow, &rBar, nullptr, 1, 0, 0, 0, scrollBarProc, 0);
  }
  gaList.push_back(l);
  settleScroll(l);
  drawAll(l);
  return l;
}

void LDispose(ListHandle lHandle) {
  if (!listed(lHandle)) return;
  gaList.erase(std::find(gaList.begin(), gaList.end(), lHandle));
  DisposeControl(lHandle->hBar);  /* ignored when the window has gone with its controls */
  delete lHandle;
}

/* ---- Rows and cells ---- */

short LAddRow(short count, short rowNum, ListHandle lHandle) {
  if (!listed(lHandle) || count <= 0) return 0;
  ListRec *l = lHandle;
  // The total is held to kMaxRows, so fewer rows than asked may be added, and none when the list
  // is full.
  int n = std::min<int>(count, kMaxRows - rowCount(l));
  int at = tbui::clampInt(rowNum, 0, rowCount(l));
  l->aaText.insert(l->aaText.begin() + at, static_cast<size_t>(n),
                   std::vector<std::string>(static_cast<size_t>(l->nCols)));
  // The flags are inserted at the same place as the text, so rows below keep their own selection
  // as they move down.
  l->aaSelected.insert(l->aaSelected.begin() + at, static_cast<size_t>(n),
                       std::vector<bool>(static_cast<size_t>(l->nCols)));
  settleScroll(l);
  drawAll(l);
  return static_cast<short>(at);
}

void LDelRow(short count, short rowNum, ListHandle lHandle) {
  if (!listed(lHandle)) return;
  ListRec *l = lHandle;
  // With count 0, rowNum is ignored.
  int from = count == 0 ? 0 : rowNum, n = count == 0 ? rowCount(l) : count;
  if (from < 0 || from >= rowCount(l) || n <= 0) return;
  // Deleting 5 rows from row 8 of 10 removes the 2 that are there.
  n = std::min(n, rowCount(l) - from);
  l->aaText.erase(l->aaText.begin() + from, l->aaText.begin() + from + n);
  l->aaSelected.erase(l->aaSelected.begin() + from, l->aaSelected.begin() + from + n);
  // From the first deleted row on, a row number is gone or names another row, so a last click
  // there is forgotten. One above it still names the same cell.
  if (l->lastClick.v >= from) l->lastClick = Cell{-1, -1};
  settleScroll(l);
  drawAll(l);
}

void LSetCell(const void *dataPtr, short dataLen, Cell theCell, ListHandle lHandle) {
  if (!listed(lHandle) || !cellExists(lHandle, theCell)) return;
  std::string &text = lHandle->aaText[theCell.v][theCell.h];
  // A null pointer or a length of 0 or less empties the cell. Otherwise exactly dataLen bytes are
  // taken, with no terminator needed.
  text.assign(dataPtr && dataLen > 0 ? static_cast<const char *>(dataPtr) : "",
              dataPtr && dataLen > 0 ? static_cast<size_t>(dataLen) : 0);
  inListPort(lHandle, [&] { drawCell(lHandle, theCell); });
}

void LGetCell(void *dataPtr, short *dataLen, Cell theCell, ListHandle lHandle) {
  if (!listed(lHandle) || !cellExists(lHandle, theCell) || !dataPtr) {
    *dataLen = 0;
    return;
  }
  const std::string &text = lHandle->aaText[theCell.v][theCell.h];
  // Longer text is cut to the room given, and negative room counts as none. No terminator is
  // written.
  size_t n = std::min<size_t>(text.size(), static_cast<size_t>(std::max<short>(*dataLen, 0)));
  std::copy(text.begin(), text.begin() + static_cast<long>(n), static_cast<char *>(dataPtr));
  *dataLen = static_cast<short>(n);
}

/* ---- Selection ---- */

Boolean LGetSelect(Boolean next, Cell *theCell, ListHandle lHandle) {
  if (!listed(lHandle)) return 0;
  ListRec *l = lHandle;
  if (!next) return cellExists(l, *theCell) && l->aaSelected[theCell->v][theCell->h];
  // The search includes the starting cell, so a caller going through the selection must step past
  // each cell found. Adding 1 to h is enough, even at the end of a row: with 3 columns, (2,3) is
  // number 9, which is (3,0).
  int from = std::max(0, theCell->v * l->nCols + std::max<int>(theCell->h, 0));
  for (int i = from; i < rowCount(l) * l->nCols; i++) {
    if (!l->aaSelected[i / l->nCols][i % l->nCols]) continue;
    *theCell = Cell{static_cast<short>(i / l->nCols), static_cast<short>(i % l->nCols)};
    return 1;
  }
  return 0;
}

void LSetSelect(Boolean setIt, Cell theCell, ListHandle lHandle) {
  if (!listed(lHandle)) return;
  if (setIt && (lHandle->selFlags & lOnlyOne)) selectOnly(lHandle, theCell);
  else select(lHandle, theCell, setIt != 0);
}

Boolean LClick(Point pt, EventModifiers modifiers, ListHandle lHandle) {
  if (!listed(lHandle)) return 0;
  ListRec *l = lHandle;
  ControlHandle hit = nullptr;
  // The bar is tried first because it stands outside the view, where cellAt would refuse the
  // point.
  if (l->hBar && FindControl(pt, l->pWindow, &hit) && hit == l->hBar) {
    // Arrows and page areas scroll through barAction while the button is held; the thumb gives no
    // step there, so its new value is applied here after tracking.
    if (TrackControl(l->hBar, pt, barAction) == inThumb) scrollTo(l, GetControlValue(l->hBar));
    return 0;
  }
  Cell c;
  if (!cellAt(l, pt, &c)) {
    // A press on no cell is followed until trackMouse ends, leaving the selection and the last
    // click as they were.
    Point g = pt;
    LocalToGlobalWindow(l->pWindow, &g);
    while (tbui::trackMouse(&g)) {}
    return 0;
  }
  short flags = l->selFlags;
  bool bShift = (modifiers & shiftKey) != 0, bCmd = (modifiers & cmdKey) != 0;
  if ((flags & lOnlyOne) || (flags & lNoDisjoint)) bShift = bCmd = bShift && !(flags & lOnlyOne);
  if (bShift && (flags & lNoExtend)) {
    bShift = false;
    bCmd = true;
  }
  // The last clicked cell may have been deleted since; the run then begins at the clicked cell and
  // covers it alone.
  Cell anchor = cellExists(l, l->lastClick) ? l->lastClick : c;
  bool bSense = true;  /* the state the cells dragged over take */
  if (bCmd) {
    bSense = !l->aaSelected[c.v][c.h];
    select(l, c, bSense);
  } else if (bShift) {
    selectRun(l, anchor, c, true);
  } else {
    selectOnly(l, c);
    anchor = c;
  }
  // Worked out before the lines below overwrite the last cell and time it compares with.
  bool bDouble = l->lastClick.v == c.v && l->lastClick.h == c.h &&
                 TickCount() - l->lastClickTicks <= GetDblTime() && !bShift && !bCmd;
  l->lastClick = c;
  l->lastClickTicks = TickCount();
  /* Dragging: the cells passed over follow the press. */
  Point g = pt;
  LocalToGlobalWindow(l->pWindow, &g);
  Cell last = c;
  while (tbui::trackMouse(&g)) {
    Point p = g;
    GlobalToLocalWindow(l->pWindow, &p);
    Cell over;
    // Acts only on entering another cell. Without this, a Command drag would turn the same cell
    // over again on each pass of the loop while the mouse rests in it.
    if (!cellAt(l, p, &over) || (over.v == last.v && over.h == last.h)) continue;
    last = over;
    if (flags & lOnlyOne) selectOnly(l, over);
    else if (bCmd) select(l, over, (flags & lUseSense) ? bSense : !l->aaSelected[over.v][over.h]);
    else if (bShift || (flags & lExtendDrag)) selectRun(l, anchor, over, true);
    else selectOnly(l, over);
    // The cell where the drag ends becomes the starting point of a later Shift click.
    l->lastClick = over;
  }
  return bDouble;
}

Cell LLastClick(ListHandle lHandle) { return listed(lHandle) ? lHandle->lastClick : Cell{-1, -1}; }

// The present selection is left alone; the new flags count from the next LClick or LSetSelect.
void SetListSelectionFlags(ListHandle lHandle, short selectionFlags) {
  if (listed(lHandle)) lHandle->selFlags = selectionFlags;
}
short GetListSelectionFlags(ListHandle lHandle) { return listed(lHandle) ? lHandle->selFlags : 0; }

/* ---- Showing ---- */

void LDoDraw(Boolean drawIt, ListHandle lHandle) {
  if (!listed(lHandle)) return;
  bool bWas = lHandle->bDraw;
  lHandle->bDraw = drawIt != 0;
  // Redraws only on the change from off to on, so turning drawing on again costs nothing.
  if (drawIt && !bWas) drawAll(lHandle);
}

void LDraw(Cell theCell, ListHandle lHandle) {
  if (listed(lHandle)) inListPort(lHandle, [&] { drawCell(lHandle, theCell); });
}

void LUpdate(RgnHandle theRgn, ListHandle lHandle) {
  if (!listed(lHandle)) return;
  if (!theRgn || RectInRgn(&lHandle->rView, theRgn)) drawAll(lHandle);
  // The bar does not go through inListPort, so it is drawn even while the list's own drawing is
  // off.
  if (lHandle->hBar) Draw1Control(lHandle->hBar);
}

void LActivate(Boolean act, ListHandle lHandle) {
  if (!listed(lHandle) || lHandle->bActive == (act != 0)) return;
  lHandle->bActive = act != 0;
  if (lHandle->hBar) HiliteControl(lHandle->hBar, act ? 0 : kControlInactive);
  // The selected cells change between inverted and outlined, so the view is drawn again.
  drawAll(lHandle);
}

void LScroll(short /*dCols*/, short dRows, ListHandle lHandle) {
  if (listed(lHandle)) scrollTo(lHandle, lHandle->iTop + dRows);
}

void LAutoScroll(ListHandle lHandle) {
  Cell c{0, 0};
  if (!LGetSelect(1, &c, lHandle)) return;
  ListRec *l = lHandle;
  // Scrolls no further than needed: a row above the view becomes the first shown, one below
  // becomes the last. With 6 rows shown, row 20 gives first row 15; a row already in view moves
  // nothing.
  if (c.v < l->iTop) scrollTo(l, c.v);
  else if (c.v >= l->iTop + visibleRows(l)) scrollTo(l, c.v - visibleRows(l) + 1);
}

void LSize(short listWidth, short listHeight, ListHandle lHandle) {
  if (!listed(lHandle) || listWidth < 0 || listHeight < 0) return;
  ListRec *l = lHandle;
  l->rView.right = static_cast<short>(l->rView.left + listWidth);
  l->rView.bottom = static_cast<short>(l->rView.top + listHeight);
  if (l->hBar) {
    MoveControl(l->hBar, l->rView.right, static_cast<short>(l->rView.top - 1));
    SizeControl(l->hBar, 16, static_cast<short>(listHeight + 2));
  }
  // A taller view can pull the first row back: 50 rows at first row 44 with 6 shown become first
  // row 40 once 10 fit.
  settleScroll(l);
  drawAll(l);
}

/* ---- Properties ---- */

void GetListViewBounds(ListHandle lHandle, Rect *pView) {
  *pView = listed(lHandle) ? lHandle->rView : Rect{0, 0, 0, 0};
}
void GetListDataBounds(ListHandle lHandle, Rect *pBounds) {
  *pBounds = listed(lHandle) ? makeRect(0, 0, rowCount(lHandle), lHandle->nCols) : Rect{0, 0, 0, 0};
}
void GetListCellSize(ListHandle lHandle, Point *pSize) {
  *pSize = listed(lHandle) ? lHandle->cellSize : Point{0, 0};
}
// The bottom is the first row past the view, not past the data: 3 rows in a view with room for 6
// give a bottom of 6.
void GetListVisibleCells(ListHandle lHandle, Rect *pVisible) {
  if (!listed(lHandle)) {
    *pVisible = Rect{0, 0, 0, 0};
    return;
  }
  *pVisible = makeRect(lHandle->iTop, 0, lHandle->iTop + visibleRows(lHandle), lHandle->nCols);
}
ControlHandle GetListVerticalScrollBar(ListHandle lHandle) {
  return listed(lHandle) ? lHandle->hBar : nullptr;
}
// Neither redraws the list nor changes the row height, so cells already on screen keep their old
// look until they are next drawn.
void SetListTextFont(ListHandle lHandle, short font, short size) {
  if (!listed(lHandle)) return;
  lHandle->font = font;
  lHandle->size = size;
}

long GetListRefCon(ListHandle lHandle) { return listed(lHandle) ? lHandle->refCon : 0; }
void SetListRefCon(ListHandle lHandle, long data) {
  if (listed(lHandle)) lHandle->refCon = data;
}
