/*
 * mergedlg.cpp: dialog 411, the pairing of a merge (see mergedlg.h).
 */
#include "marker/transfer/mergedlg.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>
#include <string>

#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/queries.h"
#include "marker/transfer/merge.h"
#include "patmodel/garment.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/controls.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/windows.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"

// Runs the modal dialog in which the user pairs the garments, sizes and pieces of two markers. A
// garments page is followed by a sizes page and a pieces page for each switched-on garment, and
// each page turn builds a new list from the merge maps. Clicks arrive through the dialog filter
// and change the shared maps and switches at once, so after Cancel only gMergeConfirmed tells the
// caller to discard them. A change on the garments page marks the piece and size maps stale, and
// they are rebuilt before the next page or OK uses them.
MergeDialogState gMergeDlg = {};

namespace {

const unsigned char kSevenSpaces[] = "       ";

MGarmentRec **sourceGarment(int32_t k) {
  int32_t i = 0;
  for (MGarmentRec **g = gMergeSource ? (*gMergeSource)->garments : nullptr; g; g = (*g)->next, i++)
    if (i == k) return g;
  return nullptr;
}
MGarmentRec **targetGarment(int32_t index) {
  int32_t i = 0;
  for (MGarmentRec **g = gMergeTarget ? (*gMergeTarget)->garments : nullptr; g; g = (*g)->next, i++)
    if (i == index) return g;
  return nullptr;
}
// nil both for a position outside the maps and for one without a partner, so callers can treat the
// two alike.
MGarmentRec **partnerOf(int32_t k) {
  if (k < 0 || k >= gMergeMapCount || gMergeMaps[k].targetGarment < 0) return nullptr;
  return targetGarment(gMergeMaps[k].targetGarment);
}

void garmentName(MGarmentRec **g, char *out, int room) {
  Str255 name;
  name[0] = 0;
  if (g) garmentListName(g, name);
  // The name is a Pascal string: its first byte is the length, which bounds the copy because no
  // terminating zero is promised.
  snprintf(out, (size_t)room, "%.*s", name[0], (const char *)name + 1);
}
// Gives an empty string instead of nil, so the result can go straight to setCell, which takes its
// length.
const char *sizeNameOf(MGarmentRec **g, int32_t s) {
  GarmentRec **rec = g ? (*g)->garmentRec : nullptr;
  return rec && s >= 0 && s < (*rec)->sizeCount && s < kMaxSizes && (*rec)->sizeNames[s] ? (*rec)->sizeNames[s] : "";
}
const char *pieceNameOf(MGarmentRec **g, int32_t p) {
  PatRec **pat = g && p >= 0 && p < kMrkMaxPieces ? (*g)->piecePats[p] : nullptr;
  return pat && (*pat)->name ? (*pat)->name : "";
}
int32_t sizesOf(MGarmentRec **g) { return g && (*g)->garmentRec ? (*(*g)->garmentRec)->sizeCount : 0; }
int32_t piecesOf(MGarmentRec **g) { return g ? (*g)->pieceCount : 0; }

// The row count is read from the list itself, so it is 0 while no list exists.
int32_t rows() {
  if (!gMergeDlg.list) return 0;
  Rect b;
  GetListDataBounds(gMergeDlg.list, &b);
  return b.bottom;
}

void setCell(int32_t row, int column, const char *text) {
  LSetCell(text, (short)strlen(text), Cell{(short)row, (short)column}, gMergeDlg.list);
}
// Only adds rows at the end. The fill routines write the source column first and the partner
// column after it, and the second pass extends the list when the target has more entries.
void ensureRows(int32_t n) {
  while (rows() < n) LAddRow(1, (short)rows(), gMergeDlg.list);
}
/* A partner's cell: seven spaces, then its name when it has one. */
void setPartner(int32_t row, const char *name) {
  // The check is drawn over the left end of this column, and the leading spaces keep the name out
  // of its way.
  char text[300];
  snprintf(text, sizeof text, "%s%s", (const char *)kSevenSpaces, name ? name : "");
  setCell(row, 1, text);
}

/* The rank of a paired garment in the walk, from 0. */
int32_t rankOf(int32_t k) {
  int32_t r = 0;
  for (int32_t i = nextMappedGarment(-1); i >= 0 && i < k; i = nextMappedGarment(i)) r++;
  return r;
}

// The state is also kept in gMergeDlg, because the dialog loop asks navigationActive whether a
// click on the button should turn the page or just beep.
void setNavigation(short item, bool active) {
  enableCtlItem(gMergeDlg.dialog, item, active);
  (item == kMergeBack ? gMergeDlg.backOn : gMergeDlg.nextOn) = active ? 1 : 0;
}
bool navigationActive(short item) { return (item == kMergeBack ? gMergeDlg.backOn : gMergeDlg.nextOn) != 0; }

// Reaches two pixels beyond the list and across the scroll bar, so the frames drawn around the
// columns are repainted too.
void invalListArea(DialogPtr dialog) {
  Rect r = gMergeDlg.listRect;
  InsetRect(&r, -2, -2);
  r.right = (short)(gMergeDlg.scrollStrip.right + 2);
  InvalWindowRect(dialog, &r);
}

void markerFileName(MrkDoc **doc, Str255 out) {
  out[0] = 0;
  // One byte more than the length, for the length byte itself.
  if (doc) memcpy(out, (*(*doc)->patDoc)->fileInfo.name, (size_t)(*(*doc)->patDoc)->fileInfo.name[0] + 1);
}

void drawPicAt(short id, const Rect &box) {
  PicHandle pic = (PicHandle)GetResource(FOUR_CC('P', 'I', 'C', 'T'), id);
  if (!pic) {
    fatalIfNil(pic);
    return;
  }
  Rect frame;
  QDGetPictureBounds(pic, &frame);
  const short w = (short)(frame.right - frame.left), h = (short)(frame.bottom - frame.top);
  // Centres the picture in the box: one 12 high in a box 20 high starts 4 below its top. A picture
  // larger than the box gets a negative offset and sticks out equally on both sides.
  Rect at = {(short)(box.top + (box.bottom - box.top - h) / 2), (short)(box.left + (box.right - box.left - w) / 2), 0, 0};
  at.bottom = (short)(at.top + h);
  at.right = (short)(at.left + w);
  PenState pen;
  GetPenState(&pen);
  DrawPicture(pic, &at);
  SetPenState(&pen);
}

bool inRect(Point p, const Rect &r) {
  return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right;
}

}  // namespace

/* ---------------------------------------------------------------- layout and pages */

void calcMergeListRects(DialogPtr dialog) {
  short kind;
  Handle h;
  Rect r;
  GetDialogItem(dialog, kMergeListArea, &kind, &h, &r);
  // Rounded down to whole rows, so no row is cut at the lower edge and a height divided by
  // kMergeRowHeight gives the visible rows exactly.
  r.bottom = (short)(r.top + ((r.bottom - r.top) / kMergeRowHeight) * kMergeRowHeight);
  MergeDialogState &s = gMergeDlg;
  s.listRect = r;
  // An odd width gives the extra pixel to the left column: edges 10 and 211 put the middle at 111,
  // making the columns 101 and 100 wide.
  const short middle = (short)((r.left + r.right + 1) / 2);
  s.leftColumn = Rect{r.top, r.left, r.bottom, middle};
  s.rightColumn = Rect{r.top, middle, r.bottom, r.right};
  s.scrollStrip = Rect{r.top, r.right, r.bottom, (short)(r.right + 16)};
  // The check strip lies inside the right column, so clickMergeList has to test it before that
  // column.
  s.checkStrip = Rect{r.top, middle, r.bottom, (short)(middle + kMergeCheckWidth)};
}

// The switches belonging to the page shown, with their number. On the sizes and pieces pages
// s.garment must be a valid position; on the garments page it is not used and may be -1.
uint8_t *mergeSwitches(int32_t *count) {
  MergeDialogState &s = gMergeDlg;
  if (s.page == kMergeGarmentsPage) {
    *count = gMergeMapCount;
    return gMergeGarmentOn;
  }
  MergeMapRec &m = gMergeMaps[s.garment];
  if (s.page == kMergePiecesPage) {
    *count = kMrkMaxPieces;
    return m.pieceOn;
  }
  *count = kMrkMaxSizes;
  return m.sizeOn;
}

// Page 1 is the garments page, and each switched-on garment adds two. The second one, rank 1, has
// its sizes on page 4 and its pieces on page 5, which agrees with the total of 2 * paired + 1.
int32_t mergePageNumber(void) {
  const MergeDialogState &s = gMergeDlg;
  if (s.page == kMergeGarmentsPage) return 1;
  const int32_t r = rankOf(s.garment);
  return s.page == kMergeSizesPage ? 2 * r + 2 : 2 * r + 3;
}

int fillGarmentPage(void) {
  int32_t row = 0;
  for (MGarmentRec **g = (*gMergeSource)->garments; g; g = (*g)->next, row++) {
    char name[300];
    garmentName(g, name, sizeof name);
    ensureRows(row + 1);
    setCell(row, 0, name);
  }
  // Runs over all positions, not just the source garments, so a target garment without a source
  // still gets a row and can be dragged.
  for (int32_t i = 0; i < gMergeMapCount; i++) {
    ensureRows(i + 1);
    char name[300] = "";
    if (MGarmentRec **t = partnerOf(i)) garmentName(t, name, sizeof name);
    setPartner(i, name);
  }
  return 1;
}

int fillSizePage(int32_t k) {
  MGarmentRec **src = sourceGarment(k), **dst = partnerOf(k);
  const int32_t n = sizesOf(src), m = sizesOf(dst);
  for (int32_t t = 0; t < n && t < kMrkMaxSizes; t++) {
    ensureRows(t + 1);
    setCell(t, 0, sizeNameOf(src, t));
  }
  if (!dst) return 1;
  // Goes as far as the longer of the two garments, so that surplus target sizes appear beside an
  // empty left cell. A size mapped to -1 shows only the leading spaces.
  for (int32_t t = 0; t < (n > m ? n : m) && t < kMrkMaxSizes; t++) {
    ensureRows(t + 1);
    const int32_t mapped = gMergeMaps[k].sizeMap[t];
    setPartner(t, mapped >= 0 ? sizeNameOf(dst, mapped) : "");
  }
  return 1;
}

int fillPiecePage(int32_t k) {
  MGarmentRec **src = sourceGarment(k), **dst = partnerOf(k);
  const int32_t n = piecesOf(src), m = piecesOf(dst);
  /* A name equal to the one shown in the row above gets "*", so neighbours read A, A*, A. */
  std::string above;
  for (int32_t p = 0; p < n && p < kMrkMaxPieces; p++) {
    ensureRows(p + 1);
    std::string name = pieceNameOf(src, p);
    const std::string shown = (p > 0 && name == above) ? name + "*" : name;
    above = shown;
    setCell(p, 0, shown.c_str());
  }
  if (!dst) return 1;
  // The target column starts its own comparison; a star never depends on the last name of the
  // source column.
  above.clear();
  for (int32_t p = 0; p < (n > m ? n : m) && p < kMrkMaxPieces; p++) {
    ensureRows(p + 1);
    const int32_t mapped = gMergeMaps[k].pieceMap[p];
    std::string name = mapped >= 0 ? pieceNameOf(dst, mapped) : std::string();
    const std::string shown = (p > 0 && !name.empty() && name == above) ? name + "*" : name;
    above = shown;
    setPartner(p, shown.c_str());
  }
  return 1;
}

// Builds the page named by s.page and s.garment from nothing. Returning 0 makes the dialog loop
// end without confirmation.
int showMergePage(DialogPtr dialog) {
  MergeDialogState &s = gMergeDlg;
  if (s.list) LDispose(s.list);
  s.list = nullptr;
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(dialog);
  const Rect bounds = {0, 0, 0, 2};
  const short half = (short)((s.listRect.right - s.listRect.left) / 2);
  // Created without rows and with drawing off; the fill routines add the rows through s.list, and
  // LDoDraw turns drawing on once the page is complete.
  s.list = LNew(&s.listRect, &bounds, Point{kMergeRowHeight, half}, 0, dialog, false, false, false, true);
  if (!s.list) {
    SetPort(saved);
    return 0;
  }
  SetListSelectionFlags(s.list, lOnlyOne);
  Str255 title, a, b;
  a[0] = b[0] = 0;
  int ok = 1;
  if (s.page == kMergeGarmentsPage) {
    ok = fillGarmentPage();
    // Garment switches change only on this page, so the count taken here stays right for the page
    // total on the pages that follow.
    s.paired = countMappedGarments();
    setNavigation(kMergeBack, false);
    setNavigation(kMergeNext, nextMappedGarment(-1) >= 0);
    GetIndString(title, kMergeTitleList, kStrGarmentsPage);
    markerFileName(gMergeSource, a);
    markerFileName(gMergeTarget, b);
  } else {
    ok = s.page == kMergePiecesPage ? fillPiecePage(s.garment) : fillSizePage(s.garment);
    // The pieces page is the last one of a garment, so Next needs another switched-on garment.
    // From the sizes page the same garment's pieces always follow.
    if (s.page == kMergePiecesPage) setNavigation(kMergeNext, nextMappedGarment(s.garment) >= 0);
    else setNavigation(kMergeNext, true);
    setNavigation(kMergeBack, true);
    GetIndString(title, kMergeTitleList, s.page == kMergePiecesPage ? kStrPiecesPage : kStrSizesPage);
    char name[300];
    garmentName(sourceGarment(s.garment), name, sizeof name);
    CopyCStringToPascal(name, a);
    garmentName(partnerOf(s.garment), name, sizeof name);
    CopyCStringToPascal(name, b);
  }
  if (!ok) {
    LDispose(s.list);
    s.list = nullptr;
    SetPort(saved);
    return 0;
  }
  setItemText(dialog, kMergeTitle, title);
  setItemLong(dialog, kMergePageCount, 2 * s.paired + 1);
  Str255 page;
  char number[16];
  snprintf(number, sizeof number, "%d", (int)mergePageNumber());
  CopyCStringToPascal(number, page);
  static const unsigned char kEmpty[] = {0};
  // ParamText fills ^0 to ^2 in the dialog's static texts with the two names and the page number.
  // The names are the marker files on the garments page and the two garments on the others.
  ParamText(a, b, page, kEmpty);
  LDoDraw(true, s.list);
  invalListArea(dialog);
  InvalWindowRect(dialog, &s.listRect);
  SetPort(saved);
  return 1;
}

// The walk with positions 0 and 2 switched on is garments, sizes 0, pieces 0, sizes 2, pieces 2,
// and Back goes the same way in reverse. A turn that leads nowhere beeps and returns 1; 0 ends the
// dialog.
int turnMergePage(DialogPtr dialog, short item) {
  MergeDialogState &s = gMergeDlg;
  const bool next = item == kMergeNext;
  switch (s.page) {
    case kMergeGarmentsPage:
      if (!next) {
        SysBeep(1);
        return 1;
      }
      // The maps are rebuilt only if the garment pairing or its switches changed, so going back to
      // look at the first page does not lose the size and piece pairing.
      if (gMergeMapsStale && !initMergePieceSizeMaps()) {
        gMergeMapsStale = 0;
        return 0;
      }
      s.garment = nextMappedGarment(-1);
      if (s.garment < 0) {
        SysBeep(1);
        return 1;
      }
      s.page = kMergeSizesPage;
      break;
    case kMergePiecesPage:
      if (next) {
        const int32_t k = nextMappedGarment(s.garment);
        if (k < 0) {
          SysBeep(1);
          return 1;
        }
        s.garment = k;
        s.page = kMergeSizesPage;
      } else {
        s.page = kMergeSizesPage;
      }
      break;
    default:  /* the sizes page */
      if (next) {
        s.page = kMergePiecesPage;
      } else {
        // Back from the sizes lands on the pieces page of the garment before, or on the garments
        // page when this is the first one.
        const int32_t k = prevMappedGarment(s.garment);
        if (k < 0) {
          s.page = kMergeGarmentsPage;
        } else {
          s.garment = k;
          s.page = kMergePiecesPage;
        }
      }
      break;
  }
  return showMergePage(dialog);
}

void updateMergePageCount(DialogPtr dialog) {
  MergeDialogState &s = gMergeDlg;
  s.paired = countMappedGarments();
  setNavigation(kMergeNext, s.paired >= 1);
  // Makes the next page turn or OK call initMergePieceSizeMaps, which puts default maps in place
  // of any size and piece pairing made before this change.
  gMergeMapsStale = 1;
  setItemLong(dialog, kMergePageCount, 2 * s.paired + 1);
}

/* ---------------------------------------------------------------- the list */

int32_t mergeFirstVisibleRow(void) {
  ControlHandle bar = gMergeDlg.list ? GetListVerticalScrollBar(gMergeDlg.list) : nullptr;
  // The scroll bar's value is the top row only when the bar has a range; without one the list fits
  // and row 0 is on top.
  if (bar && GetControlMinimum(bar) < GetControlMaximum(bar)) return GetControlValue(bar);
  return 0;
}

// Gives a row for any height as long as the list has rows: a point above the list counts as the
// first visible row, one below as the last visible. In the third visible row with row 5 on top the
// result is 7, or 5 if the list has only 6 rows.
int32_t mergeRowAtPt(Point pt) {
  const int32_t n = rows();
  if (n <= 0) return -1;
  const int32_t first = mergeFirstVisibleRow();
  int32_t i = 0;
  const int32_t visible = (gMergeDlg.listRect.bottom - gMergeDlg.listRect.top) / kMergeRowHeight;
  while (i < visible - 1 && pt.v >= gMergeDlg.listRect.top + kMergeRowHeight * (i + 1)) i++;
  int32_t row = first + i;
  if (row > n - 1) row = n - 1;
  return row;
}

void toggleMergeCheck(DialogPtr dialog, Point pt) {
  const int32_t first = mergeFirstVisibleRow();
  const int32_t i = (pt.v - gMergeDlg.listRect.top) / kMergeRowHeight;
  const int32_t row = first + i;
  int32_t count = 0;
  uint8_t *on = mergeSwitches(&count);
  // The list may be shorter than the switch array, or the point may lie below its last row;
  // neither may reach a switch.
  if (pt.v < gMergeDlg.listRect.top || row >= rows() || row >= count) return;
  /* On the garments page only a source garment with a partner can take part. */
  if (gMergeDlg.page == kMergeGarmentsPage &&
      (row >= gMergeSourceCount || (!on[row] && gMergeMaps[row].targetGarment < 0))) {
    SysBeep(1);
    while (WaitMouseUp()) {}
    return;
  }
  on[row] = on[row] ? 0 : 1;
  Rect box = {(short)(gMergeDlg.listRect.top + i * kMergeRowHeight), gMergeDlg.checkStrip.left,
              (short)(gMergeDlg.listRect.top + (i + 1) * kMergeRowHeight), gMergeDlg.checkStrip.right};
  // One pixel inside the cell, so the strip's border lines are left out of the repaint.
  InsetRect(&box, 1, 1);
  InvalWindowRect(dialog, &box);
  if (gMergeDlg.page == kMergeGarmentsPage) updateMergePageCount(dialog);
  while (WaitMouseUp()) {}
}

void mergeCellText(int32_t row, int column, char *out, int room) {
  out[0] = 0;
  if (!gMergeDlg.list || row < 0 || row >= rows()) return;
  char text[300];
  // LGetCell takes the room in len and returns the length used, without a terminator; one byte is
  // held back for the zero.
  short len = (short)sizeof text - 1;
  LGetCell(text, &len, Cell{(short)row, (short)column}, gMergeDlg.list);
  text[len < 0 ? 0 : len] = 0;
  snprintf(out, (size_t)room, "%s", text);
}

// Draws in XOR mode, so a second call for the same row removes the frame. Calls must come in
// pairs, the second one before the frame's row or the scroll position is lost track of.
void hiliteMergeRow(int32_t row) {
  if (row < 0) return;
  const int32_t first = mergeFirstVisibleRow();
  Rect r = {(short)(gMergeDlg.listRect.top + (row - first) * kMergeRowHeight), gMergeDlg.rightColumn.left,
            (short)(gMergeDlg.listRect.top + (row - first + 1) * kMergeRowHeight),
            (short)(gMergeDlg.rightColumn.right - 20)};
  PenState pen;
  GetPenState(&pen);
  Pattern gray;
  GetQDGlobalsGray(&gray);
  PenMode(patXor);
  PenPat(&gray);
  PenSize(2, 2);
  ClipRect(&gMergeDlg.rightColumn);
  FrameRect(&r);
  // The clip region is opened to the whole window again, or later drawing would stay confined to
  // the right column.
  Rect all;
  GetWindowPortBounds(gMergeDlg.dialog, &all);
  ClipRect(&all);
  SetPenState(&pen);
}

// Follows the mouse until release and reports the row dragged and the row it was dropped on, both
// -1 when no row was hit. With entries A, B, C and row 0 dragged to row 2, the list reads A, B, A
// on the way and C, B, A after the drop. Cell texts and switches are exchanged here; the maps are
// left to swapMergeEntries.
void dragMergeEntry(DialogPtr dialog, Point pt, int32_t *from, int32_t *to) {
  MergeDialogState &s = gMergeDlg;
  *from = *to = -1;
  int32_t lit = -1, start = -1;
  // dragged is the moving entry's text, under the own text of the row it covers at the moment.
  char dragged[300] = "", under[300] = "";
  int32_t count = 0;
  uint8_t *on = mergeSwitches(&count);
  auto follow = [&](Point m) {
    int32_t row = -1;
    const bool across = m.h >= s.rightColumn.left && m.h < s.rightColumn.right;
    if (across && (m.v < s.listRect.top || m.v >= s.listRect.bottom) && lit >= 0) {
      /* Above or below the list: the list scrolls one row toward the pointer. */
      const int32_t step = m.v < s.listRect.top ? -1 : 1;
      row = lit;
      if (lit + step >= 0 && lit + step < rows()) {
        LScroll(0, (short)step, s.list);
        row = lit + step;
      }
    } else {
      row = mergeRowAtPt(m);
    }
    // Staying on the same row must do nothing: running through the steps below again would only
    // redraw what is already there.
    if (row < 0 || row == lit) return;
    if (start < 0) {
      start = row;
      mergeCellText(row, 1, dragged, sizeof dragged);
    }
    // Takes the frame off the row being left and gives it its own text back before the next row is
    // covered.
    if (lit >= 0) {
      hiliteMergeRow(lit);
      setCell(lit, 1, under);
    }
    // Saved before the cell is overwritten. Cell texts are copied whole, leading spaces included,
    // so they go back through setCell and not setPartner.
    mergeCellText(row, 1, under, sizeof under);
    setCell(row, 1, dragged);
    lit = row;
    LUpdate(nullptr, s.list);
    // Updating the list repaints the cells without their checks, so these are drawn again before
    // the frame goes on top.
    drawMergeChecks();
    /* The row under the pointer shows the dragged entry's switch. */
    drawMergeCheck(lit, start, mergeFirstVisibleRow());
    hiliteMergeRow(lit);
  };
  Point m = pt;
  follow(m);
  for (;;) {
    EventRecord e;
    /* Scripted moves and the release come as events, one after the other. */
    if (WaitNextEvent(mUpMask | osMask, &e, 1, nullptr)) {
      m = e.where;
      GlobalToLocal(&m);
      follow(m);
      if (e.what == mouseUp) break;
      continue;
    }
    // Ends the drag when the button is up although no release event arrived.
    if (!Button()) break;
    GetMouse(&m);
    follow(m);
  }
  if (lit < 0 || start < 0) return;
  hiliteMergeRow(lit);
  // under still holds the text of the row dropped on, which now moves to the start row. When the
  // drag ended where it began, this rewrites the same text.
  setCell(start, 1, under);
  // The switch travels with the target entry. On the garments page swapMergeEntries runs
  // afterwards and turns off a position that cannot take part.
  if (start < count && lit < count) {
    const uint8_t t = on[start];
    on[start] = on[lit];
    on[lit] = t;
  }
  *from = start;
  *to = lit;
  invalListArea(dialog);
}

void swapMergeEntries(DialogPtr dialog, int32_t from, int32_t to) {
  MergeDialogState &s = gMergeDlg;
  // Covers a plain click, where both rows are equal, and a drag that hit no row.
  if (from == to || from < 0 || to < 0) return;
  if (s.page == kMergeGarmentsPage) {
    if (from >= gMergeMapCount || to >= gMergeMapCount) return;
    // With pairs 0 to 0 and 1 to 1, dragging row 0 to row 1 leaves source 0 with target 1 and
    // source 1 with target 0.
    const int32_t t = gMergeMaps[from].targetGarment;
    gMergeMaps[from].targetGarment = gMergeMaps[to].targetGarment;
    gMergeMaps[to].targetGarment = t;
    /* A garment without a source or without a partner does not take part. */
    for (int32_t r : {from, to})
      if (r >= gMergeSourceCount || gMergeMaps[r].targetGarment < 0) gMergeGarmentOn[r] = 0;
    updateMergePageCount(dialog);
    return;
  }
  // Sizes and pieces are swapped within the garment shown only, and the garment pairing stays as
  // it is, so nothing becomes stale.
  MergeMapRec &m = gMergeMaps[s.garment];
  int32_t *map = s.page == kMergePiecesPage ? m.pieceMap : m.sizeMap;
  const int32_t limit = s.page == kMergePiecesPage ? kMrkMaxPieces : kMrkMaxSizes;
  if (from >= limit || to >= limit) return;
  const int32_t t = map[from];
  map[from] = map[to];
  map[to] = t;
}

// Returns 1 when the click belonged to the list area, which keeps the dialog from handling it
// again. The point must be in the dialog's local coordinates.
int clickMergeList(Point pt, EventModifiers modifiers) {
  MergeDialogState &s = gMergeDlg;
  if (!s.list) return 0;
  if (inRect(pt, s.scrollStrip)) {
    LClick(pt, modifiers, s.list);
    // Scrolling moves the list's cells but knows nothing of the checks drawn over them.
    drawMergeChecks();
    return 1;
  }
  if (inRect(pt, s.checkStrip)) {
    toggleMergeCheck(s.dialog, pt);
    return 1;
  }
  if (inRect(pt, s.leftColumn)) {
    while (WaitMouseUp()) {}
    return 1;
  }
  if (inRect(pt, s.rightColumn)) {
    int32_t from = -1, to = -1;
    dragMergeEntry(s.dialog, pt, &from, &to);
    swapMergeEntries(s.dialog, from, to);
    return 1;
  }
  return 0;
}

/* ---------------------------------------------------------------- drawing */

void drawCheckStripLines(void) {
  const Rect &c = gMergeDlg.checkStrip;
  MoveTo(c.left, c.top);
  LineTo(c.left, (short)(c.bottom - 1));
  MoveTo(c.right, c.top);
  LineTo(c.right, (short)(c.bottom - 1));
}

// row says where to draw, switchRow whose state to show. They differ only during a drag, when the
// row under the pointer shows the switch of the entry being dragged.
void drawMergeCheck(int32_t row, int32_t switchRow, int32_t first) {
  if (row < 0 || switchRow < 0) return;
  int32_t count = 0;
  uint8_t *on = mergeSwitches(&count);
  const short top = (short)(gMergeDlg.checkStrip.top + (row - first) * kMergeRowHeight);
  Rect box = {top, gMergeDlg.checkStrip.left, (short)(top + kMergeRowHeight), gMergeDlg.checkStrip.right};
  ClipRect(&gMergeDlg.rightColumn);
  EraseRect(&box);
  drawPicAt(switchRow < count && on[switchRow] ? kMergeCheckOn : kMergeCheckOff, box);
  Rect all;
  GetWindowPortBounds(gMergeDlg.dialog, &all);
  ClipRect(&all);
}

void drawMergeChecks(void) {
  const int32_t first = mergeFirstVisibleRow();
  const int32_t n = rows();
  // Stops at the list's lower edge, so rows scrolled out of sight are not drawn below it.
  for (int32_t r = first; r < n && (r - first) * kMergeRowHeight < gMergeDlg.listRect.bottom - gMergeDlg.listRect.top; r++)
    drawMergeCheck(r, r, first);
  drawCheckStripLines();
}

void drawMergeDialog(DialogPtr dialog) {
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(dialog);
  DrawDialog(dialog);
  short kind;
  Handle h;
  Rect frame;
  GetDialogItem(dialog, kMergeFrame, &kind, &h, &frame);
  FrameRect(&frame);
  if (gMergeDlg.list) LUpdate(nullptr, gMergeDlg.list);
  Rect l = gMergeDlg.leftColumn;
  InsetRect(&l, -1, -1);
  FrameRect(&l);
  Rect r = gMergeDlg.rightColumn;
  InsetRect(&r, -1, -1);
  r.left++;
  FrameRect(&r);
  // Has to follow LUpdate, which would otherwise paint the cells over the checks.
  drawMergeChecks();
  outlineDefaultButton(dialog);
  SetPort(saved);
}

/* ---------------------------------------------------------------- the loop */

Boolean mergeDialogFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  switch (event->what) {
    case mouseDown: {
      if (gMergeDlg.list) {
        Cell c = {0, 0};
        // Drops a selection left in the list, so no cell stays highlighted beside the drag frame.
        if (LGetSelect(true, &c, gMergeDlg.list)) LSetSelect(false, c, gMergeDlg.list);
      }
      GrafPtr saved;
      GetPort(&saved);
      SetPortWindowPort(dialog);
      Point pt = event->where;
      GlobalToLocal(&pt);
      const int handled = clickMergeList(pt, event->modifiers);
      SetPort(saved);
      // Item 0 lets ModalDialog return to the loop, where it matches no button and the loop goes
      // round again.
      if (handled) {
        *itemHit = 0;
        return 1;
      }
      return 0;
    }
    case keyDown: {
      const unsigned code = (event->message & keyCodeMask) >> 8;
      const char c = (char)(event->message & charCodeMask);
      if (code == 0x24 || code == 0x4C || c == '\r' || c == 3) {
        // The keys report the same item as a click on the button, and the flash shows which one
        // was pressed.
        flashButton(dialog, kMergeOK);
        *itemHit = kMergeOK;
        return 1;
      }
      if (((event->modifiers & cmdKey) && c == '.') || c == 27) {
        flashButton(dialog, kMergeCancel);
        *itemHit = kMergeCancel;
        return 1;
      }
      return 0;
    }
    case updateEvt:
      if (GetEventWindow(event) == dialog) {
        // BeginUpdate and EndUpdate clear the update region; without them the same update event
        // would keep coming back.
        BeginUpdate(dialog);
        drawMergeDialog(dialog);
        EndUpdate(dialog);
        *itemHit = 0;
        return 1;
      }
      // Windows behind the dialog are passed on for redrawing, since ModalDialog serves only its
      // own.
      gUpdateOwnWindow(GetEventWindow(event));
      return 0;
    default:
      return 0;
  }
}

// The merge maps must exist before this runs. It returns 1 only after OK with usable maps; Cancel,
// a page that cannot be built and missing paired garments all leave gMergeConfirmed at 0.
short mergeDialogProc(DialogPtr dialog) {
  MergeDialogState &s = gMergeDlg;
  s = MergeDialogState{};
  s.dialog = dialog;
  gMergeConfirmed = 0;
  calcMergeListRects(dialog);
  s.page = kMergeGarmentsPage;
  s.garment = nextMappedGarment(-1);
  showDialogWindow(dialog);
  if (showMergePage(dialog)) {
    drawMergeDialog(dialog);
    for (;;) {
      short item = 0;
      ModalDialog(mergeDialogFilter, &item);
      if (item == kMergeOK) {
        // OK may be pressed on the garments page before any Next, when the piece and size maps
        // have not been built yet.
        if (gMergeMapsStale && !initMergePieceSizeMaps()) break;
        gMergeConfirmed = 1;
        break;
      }
      if (item == kMergeCancel) break;
      if ((item == kMergeBack || item == kMergeNext) && navigationActive(item)) {
        if (!turnMergePage(dialog, item)) break;
      } else if (item == kMergeBack || item == kMergeNext) {
        SysBeep(1);
      }
    }
  }
  if (s.list) LDispose(s.list);
  s.list = nullptr;
  return gMergeConfirmed;
}
