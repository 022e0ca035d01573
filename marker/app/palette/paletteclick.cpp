/*
 * paletteclick.cpp: mouse-downs in the table palette: dragging a piece out of a size row,
 * selecting cells, the garment list, the select key's selections, the cell edges and the band
 * divider (see piecepalette.h).
 */
#include <math.h>

#include "marker/app/commands/mrkselect.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/app/edit/mrktrack.h"
#include "marker/app/edit/placecmds.h"
#include "marker/app/palette/mrkframe.h"
#include "marker/app/palette/palscroll.h"
#include "marker/app/palette/piecepalette.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrklayout.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "services/menubar/cmdtrace.h"
#include "services/util/hooktrace.h"
#include "services/ui/keystate.h"
#include "shell/windows/scrollbars.h"

namespace {

constexpr short kSelectKey = 1;  /* the S key */
constexpr int32_t kSettleTicks = 10;

WindowPtr clickWindow(void) {
  if (gMarkerWindow && windowMarker(gMarkerWindow)) return gMarkerWindow;
  return findMarkerWindow(gCurMarker);
}

Rect portOf(WindowPtr window) {
  Rect r = {0, 0, 0, 0};
  if (window) GetWindowPortBounds(window, &r);
  return r;
}

void resetPort(WindowPtr window) {
  if (window) resetOriginAndClip(window);
}

void showCursor(short id) {
  if (CursHandle c = GetCursor(id)) SetCursor(*c);
}

void markDirty(WindowPtr window) {
  if (gMrkMenuHooks.setMarkerDirty) gMrkMenuHooks.setMarkerDirty(window);
}

/* A window point in palette coordinates, through the screen as the port's origin changes. */
Point toPalette(WindowPtr window, Point pt) {
  SetPortWindowPort(window);
  SetOrigin(0, 0);
  LocalToGlobal(&pt);
  focusPieceBar(window);
  GlobalToLocal(&pt);
  return pt;
}

int32_t roundHalfAwayDiv(int32_t delta, int32_t by) {
  const double q = (double)delta / by;
  return (int32_t)(q < 0 ? ceil(q - 0.5) : floor(q + 0.5));
}

void traceView(WindowPtr, double zoomScale, double baseScale) {
  traceCmd("setRememberedViews", (long)lround(zoomScale * 1000), (long)lround(baseScale * 1000), 0, 0);
  traceHookDefault("gPaletteViewHooks.setRememberedViews");
}
void traceExtents(WindowPtr) {
  traceCmd("setMarkerScrollExtents", 0, 0, 0, 0);
  traceHookDefault("gPaletteViewHooks.setMarkerScrollExtents");
}

}  // namespace

PaletteViewHooks gPaletteViewHooks = {traceView, traceExtents};

void clickTablePalette(Point pt, int16_t modifiers, int doubleClick) {
  WindowPtr window = clickWindow();
  MrkDoc **doc = gCurMarker;
  if (!window || !doc) return;
  const int selectKey = isKeyPressed(kSelectKey);
  if (trackCellResize(pt, modifiers, doubleClick, 1) || trackCellResize(pt, modifiers, doubleClick, 0)) return;
  if (pt.h < kPaletteListWidth) {
    clickGarmentList(pt, selectKey);
    return;
  }
  Point p = toPalette(window, pt);
  p.v = (short)(p.v - 4);
  const int32_t ch = paletteCellHeight(doc);
  if (p.v < ch + kPaletteImageTop) {
    resetPort(window);
    const int32_t index = paletteEntryIndexAtH(p);
    PaletteEntryRec *e = paletteEntryAt(doc, index);
    if (!e) return;
    if (modifiers & kModShift) {
      e->flags ^= kPalEntrySelected;
    } else {
      for (int32_t i = 0; i < paletteEntryCount(doc); i++)
        paletteEntryAt(doc, i)->flags &= (uint8_t)~kPalEntrySelected;
      paletteEntryAt(doc, index)->flags |= kPalEntrySelected;
    }
    invalPieceBar(window);
    if (selectKey) {
      const PaletteEntryRec sel = *paletteEntryAt(doc, index);
      selectGarmentPiece(sel.pieceIndex, sel.garment);
    }
    return;
  }
  if (!(*doc)->pieces) {
    resetPort(window);
    return;
  }
  if (!selectKey) {
    if (pt.v < paletteHeight(doc) - 5) {
      const int32_t item = ((int32_t)p.v << 16) | (uint16_t)p.h;
      if (placeFromPaletteCmd(item, modifiers)) markDirty(window);
    }
    resetPort(window);
    return;
  }
  resetPort(window);
  const PaletteEntryRec *e = paletteEntryAtH(p);
  if (!e) return;
  const int32_t row = (p.v - (ch + kPaletteImageTop)) / kPaletteRowHeight + 1;
  int32_t size = -1;
  nthSizeOfEntry(e, row, &size);
  if (size < 0) return;
  const PaletteEntryRec sel = *e;
  selectPieceOfSize(sel.pieceIndex, size, sel.garment);
}

void clickGarmentList(Point pt, int selectKey) {
  MGarmentRec **g = garmentAtListPt(pt);
  if (!g || paletteEntryCount(gCurMarker) == 0) return;
  scrollPaletteToEntry(firstEntryOfGarment(gCurMarker, g));
  if (selectKey) selectGarmentPiece(-1, g);
}

void scrollPaletteToEntry(int32_t index) {
  MrkDoc **doc = gCurMarker;
  WindowPtr window = clickWindow();
  if (index < 0 || index >= paletteEntryCount(doc)) return;
  const int32_t d = paletteCellWidth(doc) * index - paletteHScroll(window);
  if (d == 0) return;
  scrollViewBy(paletteScrollOf(window), d, 0);
  invalPieceBar(window);
}

Boolean trackCellResize(Point pt, int16_t, int doubleClick, int vertical) {
  MrkDoc **doc = gCurMarker;
  WindowPtr window = clickWindow();
  if (!doc || !window) return 0;
  int32_t scrollTo = -1;
  if (vertical == 0) {
    if (!isOnCellRightEdge(pt)) return 0;
    firstVisibleGarment(&scrollTo);
  } else {
    if (!isOnCellBottomEdge(pt)) return 0;
    pt.v = (short)(paletteCellHeight(doc) + kPaletteImageTop);
  }
  if (doubleClick) {
    if (vertical == 0) setPaletteCellWidth(doc, gPaletteSize);
    else setPaletteCellHeight(doc, gPaneSize);
    relayoutPaletteCells(window, scrollTo);
    return 1;
  }
  gPaletteWait(kSettleTicks);
  showCursor(vertical ? kCursResizeV : kCursResizeH);
  Point end = pt;
  if (StillDown() && trackLineAcross(pt, &end, mouseUp, vertical)) {
    if (vertical == 0) {
      int32_t w = paletteCellWidth(doc) + end.h - pt.h;
      if (w > kCellWidthMax) w = kCellWidthMax;
      if (w < kCellWidthMin) w = kCellWidthMin;
      setPaletteCellWidth(doc, w);
    } else {
      int32_t limit = paletteHeight(doc) - 63;
      if (limit > kCellHeightMax) limit = kCellHeightMax;
      int32_t h = paletteCellHeight(doc) + end.v - pt.v;
      if (h > limit) h = limit;
      if (h < kCellHeightMin) h = kCellHeightMin;
      setPaletteCellHeight(doc, h);
    }
    relayoutPaletteCells(window, scrollTo);
  }
  return 1;
}

void relayoutPaletteCells(WindowPtr window, int32_t index) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !(*doc)->garments || paletteEntryCount(doc) == 0) return;
  const int32_t n = paletteEntryCount(doc);
  const int32_t oldRight = paletteEntryAt(doc, n - 1)->right;
  int32_t i = 0;
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next) {
    calcPaletteImageScale(g, doc);
    for (; i < n && paletteEntryAt(doc, i)->garment == g; i++) {
      const PaletteEntryRec *prev = paletteEntryAt(doc, i - 1);
      layoutPaletteCell(doc, paletteEntryAt(doc, i), prev ? prev->right : 0);
    }
  }
  layoutPaletteScrollBars(window);
  const int32_t right = paletteEntryAt(doc, n - 1)->right;
  if (right != oldRight) {
    setPaletteExtent(window, right + 10);
    scrollPaletteToEntry(index);
  }
  invalPieceBar(window);
}

void trackPaletteDivider(Point pt) {
  MrkDoc **doc = gCurMarker;
  WindowPtr window = clickWindow();
  if (!doc || !window) return;
  const Rect port = portOf(window);
  const int32_t H = paletteHeight(doc);
  const int32_t minDelta = paletteCellHeight(doc) + 44 - H;
  const int32_t maxDelta = port.bottom - H - 70;
  const Rect handle = gMrkPanes[5];
  Point start = pt;
  start.v = handle.top;
  gPaletteWait(kSettleTicks);
  showCursor(kCursResizeV);
  Point end = start;
  if (StillDown() && trackLineAcross(start, &end, mouseUp, 1) && !PtInRect(end, &handle)) {
    int32_t delta = end.v - start.v;
    if (delta > maxDelta) delta = maxDelta;
    if (delta < minDelta + 16) delta = minDelta + 16;
    resizePieceBar(delta);
    return;
  }
  /* A click (or a release on the handle) fits the band to the size rows. */
  ScrollInfoRec *info = paletteScrollOf(window);
  int32_t delta = minDelta + (info ? info->vTotal : 0);
  if (delta > maxDelta) delta = maxDelta;
  if (delta < minDelta + 16) delta = minDelta + 16;
  resizePieceBar(delta + 16);
}

void resizePieceBar(int32_t delta) {
  MrkDoc **doc = gCurMarker;
  WindowPtr window = clickWindow();
  MrkWindowHandle rec = mrkWindowRec(window);
  if (!doc || !rec || delta == 0) return;
  if (CursHandle busy = GetCursor(watchCursor)) SetCursor(*busy);
  const int32_t d = kPaletteRowHeight * roundHalfAwayDiv(delta, kPaletteRowHeight);
  if (d == 0) return;
  MrkOptionRec *o = *(*doc)->options;
  o->statusBase += d;
  if (ScrollInfoRec *pane = (*rec)->scroll) {
    pane->vBarTop += d;
    pane->vViewTop = (int16_t)(pane->vViewTop + d);
    pane->hViewTop = (int16_t)(pane->hViewTop + d);
  }
  layoutMarkerWindow(window);
  /* The pane is d shorter (the model's own rule when the band's preference changes). */
  (*(*doc)->options)->paneRect.bottom -= d;
  calcMarkerScale(doc);
  o = *(*doc)->options;
  const double fabricHeight = o->fabricRect.bottom - o->fabricRect.top;
  const double paneHeight = gMrkPanes[0].bottom - gMrkPanes[0].top;
  const double baseScale = fabricHeight > 0 ? (paneHeight - 50 - 25.0) / fabricHeight : 0;
  gPaletteViewHooks.setMarkerScrollExtents(window);
  const int32_t n = paletteEntryCount(doc);
  for (int32_t i = 0; i < n; i++)
    paletteEntryAt(doc, i)->sizeArea.bottom = (short)(pieceBarRect(window).bottom - 1);
  ScrollInfoRec *saved = getCurScrollInfo();
  setCurScrollInfo((*rec)->scroll);
  layoutScrollBars(window);
  setCurScrollInfo(saved);
  layoutPaletteScrollBars(window);
  const double scale = (*(*(*doc)->patDoc)->state)->scale;
  gPaletteViewHooks.setRememberedViews(window, scale, baseScale);
  markAllOutlines(doc);
  invalMarkerWindow(window);
  drawMeasureLine(doc);
  moveToolTips(window);
  InitCursor();
}
