/*
 * palscroll.cpp: the piece palette's scroll record, its views, extents, bars and origin (see
 * palscroll.h).
 */
#include "marker/app/palette/palscroll.h"

#include "marker/app/draw/mrkcolors.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/app/palette/piecepalette.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "platform/toolbox/controls.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/ui/memfail.h"
#include "shell/windows/scrollbars.h"

namespace {

// Gives the palette band a scroll record apart from the marker pane's, and turns its position into
// the origin the band is drawn and hit-tested with. newPaletteScrollInfo makes the record with
// bars that have no range yet; setPaletteExtent and updatePaletteRows supply the totals once
// entries exist. Band height and mode are read from the marker on every use, so
// layoutPaletteScrollBars has to run after either the window or the band changes size. The scroll
// routines work on one current record, so a click makes the palette's current and then hands that
// place back to the pane's.
constexpr int16_t kHLeftInset = 140, kVLeftInset = 120;
constexpr int32_t kRowStep = 16;

Rect portOf(WindowPtr window) {
  Rect r = {0, 0, 0, 0};
  if (window) GetWindowPortBounds(window, &r);
  return r;
}

// A window without a marker takes the band height and mode of the current marker, so the geometry
// below has values to work with in either case.
MrkDoc **markerOf(WindowPtr window) {
  MrkDoc **doc = windowMarker(window);
  return doc ? doc : gCurMarker;
}

int32_t bandH(WindowPtr window) { return paletteHeight(markerOf(window)); }

// The pointers are cleared as well, so a second call on the same record disposes of nothing.
void disposeBars(ScrollInfoRec *info) {
  if (!info) return;
  if (info->hBar) DisposeControl(info->hBar);
  if (info->vBar) DisposeControl(info->vBar);
  info->hBar = info->vBar = nullptr;
}

/* The view of the scroll record that focusPieceBar uses, in window coordinates. */
Rect paletteView(ScrollInfoRec *info, WindowPtr window) {
  Rect view = portOf(window);
  RgnHandle rgn = newViewRgn(info, window);
  if (rgn) {
    GetRegionBounds(rgn, &view);
    DisposeRgn(rgn);
  }
  if (!info || !info->vBar) view.right = (short)(view.right - 20);
  Rect port = portOf(window);
  // Whatever bottom the region had, the view ends where the strip begins, so a clip made from it
  // keeps the cells off the strip.
  view.bottom = (short)(port.top + bandH(window) - kPaletteStripHeight);
  return view;
}

/* The offsets that turn window points into palette points. */
void offsets(WindowPtr window, ScrollInfoRec *info, short *dh, short *dv, Rect *viewOut) {
  int32_t h = 0, v = 0;
  getScrollPos(info, &h, 1, &v, 1);
  // Taking off the view's corner makes that corner land on the scroll position: with the view's
  // left at 0 and a scroll of 64, window x 10 is palette x 74.
  const Rect view = paletteView(info, window);
  *dh = (short)(h - view.left);
  *dv = (short)(v - view.top);
  if (viewOut) *viewOut = view;
}

// Counts the sizes that hold a piece at one piece index, that of the palette's first entry, in
// that entry's garment and those chained after it, and keeps the largest count. Garments with 4
// and 7 such sizes give 7; an empty palette gives 0.
int32_t mostSizeRows(MrkDoc **doc) {
  PaletteEntryRec *first = paletteEntryAt(doc, 0);
  if (!first) return 0;
  const int32_t piece = first->pieceIndex;
  int32_t most = 0;
  for (MGarmentRec **g = first->garment; g; g = (*g)->next) {
    int32_t n = 0;
    const int32_t sizes = garmentSizeCount(g);
    for (int32_t s = 0; s < sizes; s++)
      if (piece >= 0 && piece < kMrkMaxPieces && (*g)->entries[piece][s]) n++;
    if (n > most) most = n;
  }
  return most;
}

}  // namespace

ScrollInfoRec *paletteScrollOf(WindowPtr window) {
  MrkWindowHandle rec = mrkWindowRec(window);
  return rec ? (*rec)->paletteScroll : nullptr;
}

void disposePaletteScrollInfo(WindowPtr window) {
  MrkWindowHandle rec = mrkWindowRec(window);
  if (!rec || !(*rec)->paletteScroll) return;
  ScrollInfoRec *info = (*rec)->paletteScroll;
  // The pane's record becomes current before this one is freed; otherwise the global would go on
  // pointing at released memory.
  if (gCurScrollInfo == info) setCurScrollInfo((*rec)->scroll);
  // The bars are reached through the record, so they go before its memory does.
  disposeBars(info);
  DisposePtr((Ptr)info);
  (*rec)->paletteScroll = nullptr;
}

ScrollInfoRec *newPaletteScrollInfo(WindowPtr window) {
  MrkWindowHandle rec = mrkWindowRec(window);
  if (!rec) return nullptr;
  // The old record goes before the new one is allocated, so when memory runs out the window is
  // left with no palette record.
  disposePaletteScrollInfo(window);
  ScrollInfoRec *info = (ScrollInfoRec *)NewPtrClear(sizeof(ScrollInfoRec));
  if (allocFailed(info)) return nullptr;
  const Rect port = portOf(window);
  const int32_t H = bandH(window);
  static const unsigned char kNoTitle[1] = {0};
  // The insets are set before setPaletteHView, which reads them to place the view.
  info->hViewTop = 0;
  info->hViewLeft = kHLeftInset;
  setPaletteHView(info, window, 1);
  Rect hr = {(short)(port.top + H - 21), (short)(port.left - 1), (short)(port.top + H),
             (short)(port.left + 199)};
  // Value, minimum and maximum are all 0, so there is nothing to scroll until setPaletteExtent has
  // passed on the width of the cells.
  info->hBar = NewControl(window, &hr, kNoTitle, 1, 0, 0, 0, scrollBarProc, -1);
  // The vertical bar is made in table mode alone, so a change to or from that mode needs the
  // record made again.
  if (paletteMode(markerOf(window)) == kPaletteModeTable) {
    info->vViewTop = 0;
    info->vViewLeft = kVLeftInset;
    calcPaletteRowView(info, window, 1);
    Rect vr = {(short)(port.top - 1), (short)(port.right - 20), (short)(port.top + H - 20),
               (short)(port.right + 1)};
    info->vBar = NewControl(window, &vr, kNoTitle, 1, 0, 0, 0, scrollBarProc, 1);
  } else {
    // In the other modes the vertical view is a copy of the horizontal one, and vBar stays null
    // from the cleared allocation.
    info->vView = info->hView;
    info->vViewTop = info->hViewTop;
    info->vViewLeft = info->hViewLeft;
  }
  info->hTotal = info->vTotal = 0;
  setCurScrollInfo(info);
  (*rec)->paletteScroll = info;
  return info;
}

void setPaletteHView(ScrollInfoRec *scroll, WindowPtr window, int32_t step) {
  if (!scroll) return;
  const Rect port = portOf(window);
  const short top = (short)(port.top + scroll->hViewTop);
  scroll->hView = Rect{top, (short)(port.left + scroll->hViewLeft), (short)(top + bandH(window) - 21),
                       (short)(port.right - 20)};
  // A step of 0 gives 0 instead of a division by zero. For a port from 0 to 800 and an inset of
  // 140 the view runs from 140 to 780, which is 640 units at step 1.
  scroll->hVisible = step ? (scroll->hView.right - scroll->hView.left) / step : 0;
}

void calcPaletteRowView(ScrollInfoRec *scroll, WindowPtr window, int32_t step) {
  if (!scroll) return;
  const Rect port = portOf(window);
  MrkDoc **doc = markerOf(window);
  const short stripTop = (short)(port.top + bandH(window) - kPaletteStripHeight);
  // The rows start below the picture and its name: for a port top of 0, a cell height of 100 and
  // no inset, at 124.
  scroll->vView = Rect{(short)(port.top + paletteCellHeight(doc) + 24 + scroll->vViewTop),
                       (short)(port.left + scroll->vViewLeft), (short)(stripTop - 1),
                       (short)(port.right - 20)};
  scroll->vVisible = step ? (scroll->vView.bottom - scroll->vView.top) / step : 0;
}

void setPaletteVView(ScrollInfoRec *scroll, WindowPtr window, int32_t step) {
  if (paletteMode(markerOf(window)) == kPaletteModeTable) calcPaletteRowView(scroll, window, step);
}

void layoutPaletteScrollBars(WindowPtr window) {
  ScrollInfoRec *info = paletteScrollOf(window);
  if (!info) return;
  const Rect port = portOf(window);
  const int32_t H = bandH(window);
  if (info->hBar) {
    MoveControl(info->hBar, (short)(port.left - 1 + info->hBarLeft), (short)(port.top + H - 21));
    SizeControl(info->hBar, 201, 21);
    setPaletteHView(info, window, 1);
    // The total is the same as before, but it is passed again after the view was recomputed,
    // because the range depends on how much of it is visible.
    setScrollTotal(info, info->hTotal, kScrollHorizontal);
  }
  // The mode is tested as well as the bar, since the record may date from before the marker's mode
  // changed.
  if (info->vBar && paletteMode(markerOf(window)) == kPaletteModeTable) {
    MoveControl(info->vBar, (short)(port.right - 20), (short)(port.top - 1));
    SizeControl(info->vBar, 21, (short)(H - 19));
    calcPaletteRowView(info, window, 1);
    setScrollTotal(info, info->vTotal, kScrollVertical);
  }
}

void setPaletteExtent(WindowPtr window, int32_t width) {
  ScrollInfoRec *info = paletteScrollOf(window);
  if (!info) return;
  // Read before the total changes, as a smaller range can pull the value back.
  const int32_t before = info->hBar ? GetControlValue(info->hBar) : 0;
  setScrollTotal(info, width, kScrollHorizontal);
  /* A bar limited to a smaller range shows another part of the cells. */
  if (info->hBar && GetControlValue(info->hBar) != before) invalPieceBar(window);
}

void updatePaletteRows(WindowPtr window) {
  ScrollInfoRec *info = paletteScrollOf(window);
  if (!info) return;
  // With 7 rows at most, the extent is 112 pixels.
  setScrollTotal(info, kRowStep * mostSizeRows(markerOf(window)), kScrollVertical);
}

void focusPieceBar(WindowPtr window) {
  if (!window) return;
  /* The current port: the window's own, or a layer drawn for it. */
  SetOrigin(0, 0);
  short dh = 0, dv = 0;
  Rect view;
  // The view is measured with the origin at 0, 0, because a port's bounds move along with its
  // origin.
  offsets(window, paletteScrollOf(window), &dh, &dv, &view);
  SetOrigin(dh, dv);
  // ClipRect takes the coordinates of the new origin, so the view moves by the same offsets: with
  // dh 64, a view from 0 to 780 becomes 64 to 844.
  OffsetRect(&view, dh, dv);
  ClipRect(&view);
}

void getPaletteOffset(WindowPtr window, short *dh, short *dv) {
  *dh = *dv = 0;
  if (!window) return;
  offsets(window, paletteScrollOf(window), dh, dv, nullptr);
}

int32_t paletteHScroll(WindowPtr window) {
  int32_t h = 0, v = 0;
  getScrollPos(paletteScrollOf(window), &h, 1, &v, 1);
  return h;
}

void invalPaletteScrollBars(WindowPtr window) {
  ScrollInfoRec *info = paletteScrollOf(window);
  if (!window) return;
  const Rect port = portOf(window);
  const int32_t H = bandH(window);
  Rect h = {(short)(port.top + H - 21), (short)(port.left - 1), (short)(port.top + H - 1),
            (short)(port.left + 199)};
  invalMarkerLayers(window, &h, 3);
  if (info && info->vBar) {
    Rect v = {port.top, (short)(port.right - 20), (short)(port.top + H - 20), port.right};
    invalMarkerLayers(window, &v, 3);
  }
}

Boolean clickPaletteScrollBars(WindowPtr window, const EventRecord *event, Point pt) {
  ScrollInfoRec *info = paletteScrollOf(window);
  MrkWindowHandle rec = mrkWindowRec(window);
  if (!info || !rec) return 0;
  MrkDoc **doc = markerOf(window);
  const int32_t H = bandH(window);
  const Rect port = portOf(window);
  const Rect hArea = {(short)(H - 20), 0, (short)H, 200};
  const Rect vArea = {port.top, (short)(port.right - 20), (short)(port.top + H - 20), port.right};
  int32_t unit = 0;
  // The bar that was hit chooses the unit, and a point on neither returns before any shared state
  // has been touched.
  if (PtInRect(pt, &hArea)) unit = paletteCellWidth(doc);
  else if (info->vBar && PtInRect(pt, &vArea)) unit = kRowStep;
  else return 0;
  RGBColor back;
  GetBackColor(&back);
  RGBBackColor(&gPaneBackColor);
  // scrollBarClick is given no record, so the palette's must be the current one while the bar is
  // tracked.
  setCurScrollInfo(info);
  /* The bars move one pixel per unit: an arrow steps one cell width (or row), a page a whole
     number of those within the view. */
  const int32_t savedArrow = gScrollArrowStep, savedUnit = gScrollUnit;
  // The arrow step is kept at 1 or more, even for a cell width of 0.
  gScrollArrowStep = unit > 0 ? unit : 1;
  gScrollUnit = unit;
  if (gMrkMenuHooks.eraseMeasureLine) gMrkMenuHooks.eraseMeasureLine(doc);
  int32_t h0 = 0, v0 = 0, h1 = 0, v1 = 0;
  getScrollPos(info, &h0, 1, &v0, 1);
  // The event's point is in global coordinates, while pt, used for the area tests above, is in
  // window coordinates.
  scrollBarClick(window, event->where);
  getScrollPos(info, &h1, 1, &v1, 1);
  gScrollArrowStep = savedArrow;
  gScrollUnit = savedUnit;
  setCurScrollInfo((*rec)->scroll);
  RGBBackColor(&back);
  // Tracking may leave another port, origin or clip behind, so the window's whole port is set up
  // again before the redraw marks.
  SetPortWindowPort(window);
  SetOrigin(0, 0);
  ClipRect(&port);
  /* The layers hold the band as it was: what moved is drawn again. */
  if (h0 != h1 || v0 != v1) invalPieceBar(window);
  else if (paletteMode(doc) == kPaletteModeTable) invalGarmentList(window);
  // The click counts as taken even when the bar did not move, so the caller does not pass it on to
  // the cells.
  return 1;
}

void drawPaletteScrollBars(WindowPtr window) {
  ScrollInfoRec *info = paletteScrollOf(window);
  if (!info) return;
  if (info->hBar) Draw1Control(info->hBar);
  if (info->vBar) Draw1Control(info->vBar);
}
