/*
 * mrkview.cpp: the marker window's origin, scroll bars, scale and views (see mrkview.h).
 */
#include "marker/app/shell/mrkview.h"

#include <cmath>
#include <cstring>

#include "marker/app/commands/mrkselect.h"
#include "marker/app/draw/mrkdraw.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/app/edit/mrktrack.h"
#include "marker/app/edit/placecmds.h"
#include "marker/app/palette/mrkframe.h"
#include "marker/app/palette/piecepalette.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkkeys.h"
#include "marker/app/shell/mrklayout.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/app/shell/mrkstartup.h"
#include "marker/app/shell/mrktools.h"
#include "marker/app/shell/mrkvalue.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/model/dragpieces.h"
#include "marker/model/guidelines.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/placedhooks.h"
#include "marker/model/queries.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tbtime.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/util/doubleclick.h"
#include "services/util/hooktrace.h"
#include "shell/views/screenbounds.h"
#include "shell/views/zoom.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"

namespace {

constexpr double kUnitTolerance = 0.0001;
/* The target of a zoom to a rectangle: pane 0 less this much at its top and bottom. */
constexpr short kZoomRectInset = 67;
/* The pixels above the fabric in the marker pane. */
constexpr short kFabricTopMargin = 25;
/* The strip at the right and bottom of the port the marker pane leaves to the scroll bars. */
constexpr short kBarStrip = 20;
/* Where the horizontal scroll bar begins: right of the bottom read-out. */
constexpr int32_t kBarLeft = 700;
/* Pixels a tracker's autoscroll moves the view per wait outside the pane. */
constexpr int32_t kAutoScrollStep = 16;

void noPaletteBars(WindowPtr) {
  traceHookDefault("gMrkViewHooks.noPaletteBars");
}
void valueEntryNotBuilt(void) {
  traceHookDefault("gMrkViewHooks.valueEntryNotBuilt");
  traceCmd("startValueEntry", 0, 0, 0, 0);
}
void valueClickNotBuilt(const EventRecord *e) {
  traceHookDefault("gMrkViewHooks.valueClickNotBuilt");
  traceCmd("valueEntryClick", e->where.h, e->where.v, 0, 0);
}
void finishEntryNotBuilt(void) {
  traceHookDefault("gMrkViewHooks.finishEntryNotBuilt");
  traceCmd("finishValueEntry", 0, 0, 0, 0);
}

MrkStateRec *stateOf(MrkDoc **doc) {
  return doc && (*doc)->patDoc && (*(*doc)->patDoc)->state ? *(*(*doc)->patDoc)->state : nullptr;
}

bool isUnitScale(double s) { return std::fabs(s - 1.0) < kUnitTolerance; }

Rect portOf(WindowPtr window) {
  Rect r = {0, 0, 0, 0};
  if (window) GetWindowPortBounds(window, &r);
  return r;
}

/* Pane 0 of the window, whether or not its panes are the ones laid out now. */
Rect paneOf(WindowPtr window) {
  const Rect port = portOf(window);
  return Rect{(short)(port.top + kMrkNoMarkerBand), (short)(port.left + gToolBarWidth),
              (short)(port.bottom + 50), (short)(port.right - kBarStrip)};
}

ScrollInfoRec *scrollOf(WindowPtr window) {
  MrkWindowHandle rec = mrkWindowRec(window);
  return rec ? (*rec)->scroll : nullptr;
}

double millimetresPerUnit(MrkDoc **doc) {
  const int32_t m = (*(*doc)->params)->mmPerUnit;
  return m != 0 ? m : 1;
}

/* The remembered view of the window for the view's scale: base at 1.0, zoomed otherwise. */
void rememberView(WindowPtr window, const ViewRec &view) {
  MrkWindowHandle rec = mrkWindowRec(window);
  if (!rec) return;
  if (isUnitScale(view.zoom)) (*rec)->baseView = view;
  else (*rec)->zoomedView = view;
}

void showWatch(void) {
  if (CursHandle watch = GetCursor(watchCursor)) SetCursor(*watch);
}

/* The front marker window's marker current and its window laid out; nil without one. */
WindowPtr viewWindow(void) {
  WindowPtr w = gMarkerWindow;
  if (!windowMarker(w)) return nullptr;
  layoutMarkerWindow(w);
  return w;
}

/* The watch shown and the window's view now taken; remembered when its scale is 1.0 (unit) or
   when it is not (!unit). */
ViewRec takeView(WindowPtr window, bool unit) {
  showWatch();
  ViewRec now;
  getMarkerView(&now, window);
  if (isUnitScale(now.zoom) == unit) rememberView(window, now);
  return now;
}

void applyView(WindowPtr window, const ViewRec &view) {
  setMarkerView(&view, window);
  updateMarkerExtent();
  invalMarkerPane(window);
}

/* The drawing's origin: the current marker window's, on whatever port is drawn into. */
void drawingOrigin(void) { setMrkOriginFromScroll(gMarkerWindow); }

void keyZoomStep(int in, int atWheelPoint) {
  if (atWheelPoint) {
    if (viewWindow()) zoomMarkerStep(gWheelPoint, in ? 1 : 2, 1);
  } else {
    zoomAroundCenter(in ? 1 : 2);
  }
}
void keyScrollStart(void) { scrollToMarkerEnd(1); }
void keyScrollEnd(void) { scrollToMarkerEnd(0); }

void zoomToolRect(const Rect *r) { zoomIntoRect(r); }

/* Scrolls the window by (dh, dv) within the bars' range: 1 when the view moved. */
int scrollMoves(WindowPtr w, ScrollInfoRec *info, int32_t dh, int32_t dv) {
  if (dh == 0 && dv == 0) return 0;
  int32_t h0 = 0, v0 = 0, h1 = 0, v1 = 0;
  getScrollPos(info, &h0, 1, &v0, 1);
  scrollMarkerBy(w, dh, dv);
  getScrollPos(info, &h1, 1, &v1, 1);
  return h0 != h1 || v0 != v1;
}

/* A tracker's point (port coordinates with the pane origin) outside pane 0 scrolls the view
   towards it; 1 when the view moved. */
int autoScrollTowards(Point panePoint) {
  WindowPtr w = gMarkerWindow;
  ScrollInfoRec *info = scrollOf(w);
  if (!info) return 0;
  int32_t h = 0, v = 0;
  getMarkerOrigin(w, &h, &v);
  const Rect pane = paneOf(w);
  const Rect port = portOf(w);
  const int32_t x = panePoint.h - h, y = panePoint.v - v;
  const int32_t bottom = port.bottom - kScrollBarWidth;
  const int32_t dh = x < pane.left ? -kAutoScrollStep : x >= pane.right ? kAutoScrollStep : 0;
  const int32_t dv = y < pane.top ? -kAutoScrollStep : y >= bottom ? kAutoScrollStep : 0;
  return scrollMoves(w, info, dh, dv);
}

DPoint windowToModel(Point where) { return gMarkerQueryHooks.windowToMarker(gMarkerWindow, where); }

Point modelToWindow(DPoint p) {
  int32_t h = 0, v = 0;
  getMarkerOrigin(gMarkerWindow, &h, &v);
  const MrkStateRec *st = stateOf(gCurMarker);
  const double s = st && st->scale > 0 ? st->scale : 1;
  Point w;
  w.h = (short)(roundHalfAway(p.x * s) - h);
  w.v = (short)(roundHalfAway(p.y * s) - v);
  return w;
}

/* The scale at which the current marker's fabric width fills the marker pane of its window
   below the top margin and above the horizontal bar; NaN without a marker window. */
double markerFitScale(void) {
  MrkDoc **doc = gCurMarker;
  WindowPtr w = findMarkerWindow(doc);
  if (!doc || !w) return NAN;
  const Rect port = portOf(w);
  const double height = port.bottom - kScrollBarWidth - (port.top + kMrkNoMarkerBand + kFabricTopMargin);
  const double width = (*(*doc)->params)->fabricWidth / millimetresPerUnit(doc);
  if (height <= 0 || width <= 0) return NAN;
  return height / width;
}

void rangeForScale(ControlHandle bar, double) {
  if (!bar) return;
  if (WindowPtr w = GetControlOwner(bar)) setMarkerScrollRanges(w);
}

void invalEndLineOf(WindowPtr window) { invalEndLine(window); }
void invalPaneOfCurrent(void) { invalMarkerPane(gMarkerWindow); }

long (*gRunBefore)(const char *zName, int32_t arg) = nullptr;

/* The View menu's commands; every other goes on to what was installed before. */
long runViewCommand(const char *zName, int32_t arg) {
  struct Command {
    const char *zName;
    void (*run)(int32_t arg);
  };
  static const Command kCommands[] = {
      {"showBaseView", [](int32_t) { showBaseView(); }},
      {"updateMarkerScroll", [](int32_t) { updateMarkerScroll(); }},
      {"showWholeMarker", [](int32_t) { showWholeMarker(); }},
      {"scrollToMarkerEnd", [](int32_t a) { scrollToMarkerEnd(a); }},
      {"zoomWindowToWorkArea", [](int32_t) { zoomWindowToWorkArea(); }},
      {"invalMarkerContent", [](int32_t) { invalMarkerContent(gMarkerWindow); }},
  };
  for (const Command &c : kCommands) {
    if (strcmp(zName, c.zName) == 0) {
      traceCmd(zName, arg, 0, 0, 0);
      c.run(arg);
      return 0;
    }
  }
  return gRunBefore ? gRunBefore(zName, arg) : notBuiltCmd(zName, arg);
}

/* After the window's size changed: bars, panes, palette bars and tool tips follow. */
void afterResize(WindowPtr window) {
  MrkWindowHandle rec = mrkWindowRec(window);
  if (!rec) return;
  const Rect port = portOf(window);
  if ((*rec)->kind == kMrkWinMarker) {
    WindowPtr before = gMarkerWindow;
    MrkDoc **beforeMarker = gCurMarker;
    gMarkerWindow = window;
    gCurMarker = (*rec)->marker;
    invalScrollBars(window);
    gMrkViewHooks.invalPaletteScrollBars(window);
    invalStateIndicator(window);
    invalMarkerLayers(window, &port, 3);
    ScrollInfoRec *saved = gCurScrollInfo;
    gCurScrollInfo = (*rec)->scroll;
    layoutScrollBars(window);
    gCurScrollInfo = saved;
    setMarkerScrollRanges(window);
    gMrkViewHooks.layoutPaletteScrollBars(window);
    gMarkerWindow = before;
    gCurMarker = beforeMarker;
  } else {
    InvalWindowRect(window, &port);
  }
  layoutMarkerWindow(window);
  moveToolTips(window);
}

}  // namespace

MrkViewHooks gMrkViewHooks = {noPaletteBars, noPaletteBars, valueEntryNotBuilt, valueClickNotBuilt,
                               finishEntryNotBuilt};

/* ---------------------------------------------------------------- origin and scroll bars */

void getMarkerOrigin(WindowPtr window, int32_t *h, int32_t *v) {
  *h = *v = 0;
  /* Nil asks for the current marker window's. */
  if (!window) window = gMarkerWindow;
  if (!mrkWindowRec(window)) return;
  int32_t sh = 0, sv = 0;
  getScrollPos(scrollOf(window), &sh, 0, &sv, 0);
  const Rect pane = paneOf(window);
  *h = sh - pane.left;
  *v = sv - pane.top - kFabricTopMargin;
}

void setMrkOriginFromScroll(WindowPtr window) {
  int32_t h = 0, v = 0;
  getMarkerOrigin(window, &h, &v);
  SetOrigin((short)h, (short)v);
  Rect clip = mrkWindowRec(window) ? paneOf(window) : Rect{0, 0, 0, 0};
  if (ScrollInfoRec *info = scrollOf(window)) {
    /* Not under the scroll bars. */
    Rect content;
    getScrollContentRect(info, window, &content);
    if (content.bottom < clip.bottom) clip.bottom = content.bottom;
    if (content.right < clip.right) clip.right = content.right;
  } else if (mrkWindowRec(window)) {
    clip.bottom = portOf(window).bottom;
  }
  OffsetRect(&clip, (short)h, (short)v);
  ClipRect(&clip);
}

bool isOutsideMarkerArea(Point pt) {
  Point origin;
  GetOrigin(&origin);
  const short h = (short)(pt.h - origin.h), v = (short)(pt.v - origin.v);
  Rect port;
  GetPortBounds(tbCurrentPort(), &port);
  return v < kMrkNoMarkerBand || h < gToolBarWidth || h >= port.right - kBarStrip ||
         v >= port.bottom - kBarStrip;
}

void initMarkerScroll(WindowPtr window) {
  MrkWindowHandle rec = mrkWindowRec(window);
  MrkDoc **doc = windowMarker(window);
  if (!rec || !doc) return;
  if ((*rec)->scroll) return;
  /* Both bars step by one pixel: the horizontal one begins right of the value box and the
     read-out along the bottom, the vertical one below the band. */
  ScrollInfoRec *info = newScrollInfo(window, nullptr, 0, 1, 0, (int16_t)gToolBarWidth, 0,
                                      kMrkNoMarkerBand, 1, 0, kMrkNoMarkerBand, 0,
                                      kBarLeft, nullptr);
  if (!info) return;
  (*rec)->scroll = info;
  MrkStateRec *st = stateOf(doc);
  st->hScroll = info->hBar;
  st->vScroll = info->vBar;
  setMarkerScrollRanges(window);
}

void setMarkerScrollRanges(WindowPtr window) {
  MrkDoc **doc = windowMarker(window);
  ScrollInfoRec *info = scrollOf(window);
  if (!doc || !info) return;
  const MrkParamRec *p = *(*doc)->params;
  const double s = stateOf(doc)->scale, m = millimetresPerUnit(doc);
  setScrollTotal(info, roundHalfAway(p->maxLength / m * s), kScrollHorizontal);
  setScrollTotal(info, roundHalfAway(p->fabricWidth / m * s) + 50, kScrollVertical);
}

void scrollMarkerBy(WindowPtr window, int32_t dh, int32_t dv) {
  ScrollInfoRec *info = scrollOf(window);
  if (!info) return;
  scrollViewBy(info, dh, dv);
  SetOrigin(0, 0);
  Rect port;
  GetPortBounds(tbCurrentPort(), &port);
  ClipRect(&port);
  invalMarkerPane(window);
}

namespace {

/* Arrow steps move a tenth of the pane, pages most of it. */
WindowPtr gBarWindow = nullptr;

void markerBarAction(ControlHandle bar, short part) {
  ScrollInfoRec *info = scrollOf(gBarWindow);
  if (!bar || !info) return;
  const bool across = bar == info->hBar;
  const Rect pane = paneOf(gBarWindow);
  const int32_t page = across ? pane.right - pane.left : portOf(gBarWindow).bottom - kScrollBarWidth - pane.top;
  int32_t step = 0;
  switch (part) {
    case inUpButton: step = -page / 10; break;
    case inDownButton: step = page / 10; break;
    case inPageUp: step = -page * 9 / 10; break;
    case inPageDown: step = page * 9 / 10; break;
    default: return;
  }
  scrollMarkerBy(gBarWindow, across ? step : 0, across ? 0 : step);
  updateMarkerWindow(gBarWindow, 0);
}

}  // namespace

int markerScrollBarClick(WindowPtr window, Point pt) {
  ScrollInfoRec *info = scrollOf(window);
  if (!info) return 0;
  ControlHandle bar = nullptr;
  const short part = FindControl(pt, window, &bar);
  if (!bar || part == 0 || (bar != info->hBar && bar != info->vBar)) return 0;
  gBarWindow = window;
  if (part == inThumb) {
    if (TrackControl(bar, pt, nullptr) == inThumb) {
      invalMarkerPane(window);
      updateMarkerWindow(window, 0);
    }
  } else {
    TrackControl(bar, pt, markerBarAction);
  }
  gBarWindow = nullptr;
  return 1;
}

void updateMarkerExtent(void) {
  MrkDoc **doc = gCurMarker;
  MrkStateRec *st = stateOf(doc);
  if (!st) return;
  MrkOptionRec *o = *(*doc)->options;
  const double s = st->scale;
  o->paneRect.right = roundHalfAway(o->fabricRect.right - o->fabricRect.left) * s + o->paneRect.left;
  o->paneRect.bottom = roundHalfAway(o->fabricRect.bottom - o->fabricRect.top) * s + o->paneRect.top;
  markAllOutlines(doc);
}

/* ---------------------------------------------------------------- views and scale */

void copyMarkerViewSettings(MrkDoc **from, MrkDoc **to) {
  MrkStateRec *a = stateOf(from), *b = stateOf(to);
  if (!a || !b) return;
  b->scale = a->scale;
  if (to == gCurMarker) gMarkerViewScale = b->scale;
}

void getMarkerView(ViewRec *out, WindowPtr window) {
  MrkDoc **doc = windowMarker(window);
  if (!doc) {
    internalMessageC("can't get a view of a non-mwindow");
    return;
  }
  int32_t h = 0, v = 0;
  getScrollPos(scrollOf(window), &h, 1, &v, 1);
  makeViewRec(out, stateOf(doc)->scale, h, v);
}

void setMarkerView(const ViewRec *view, WindowPtr window) {
  MrkDoc **doc = windowMarker(window);
  if (!doc) {
    internalMessageC("can't set a view of a non-mwindow");
    return;
  }
  if (view->zoom > 0) {
    stateOf(doc)->scale = view->zoom;
    if (doc == gCurMarker) gMarkerViewScale = view->zoom;
  }
  setMarkerScrollRanges(window);
  setScrollValues(scrollOf(window), view->hScroll, view->vScroll);
}

double getMaxMarkerScale(void) {
  if (!gCurMarker) return 0;
  const MrkOptionRec *o = *(*gCurMarker)->options;
  return maxMarkerScale(o->fabricRect.right - o->fabricRect.left, o->fabricRect.bottom - o->fabricRect.top,
                        o->paneRect.left, o->paneRect.top);
}

bool checkMarkerScale(double scale) {
  if (!gCurMarker) return false;
  return checkZoomScale(scale, minMarkerScale((*(*gCurMarker)->options)->markerLength), getMaxMarkerScale());
}

int setMarkerScale(double scale, int useCentre, Point anchor, int redraw) {
  WindowPtr w = viewWindow();
  MrkStateRec *st = w ? stateOf(gCurMarker) : nullptr;
  if (!st || !(scale > 0) || !(st->scale > 0)) return 0;
  int32_t h = 0, v = 0;
  getMarkerOrigin(w, &h, &v);
  const double factor = scale / st->scale;
  st->scale = scale;
  gMarkerViewScale = scale;
  Point a = anchor;
  if (useCentre) {
    const Rect &p = gMrkPanes[0];
    a.h = (short)(p.left + roundHalfAway((p.right - p.left) / 2.0));
    a.v = (short)(p.top + roundHalfAway((p.bottom - p.top) / 2.0));
  }
  int32_t dh = 0, dv = 0;
  anchorScrollDelta(a, h, v, factor, &dh, &dv);
  setMarkerScrollRanges(w);
  scrollMarkerBy(w, dh, dv);
  updateMarkerExtent();
  if (redraw) invalMarkerPane(w);
  /* A drag under way measures from the view it started in: its next move starts it afresh. */
  if (gDragInProgress) gDragViewChanged = 1;
  return 1;
}

int zoomMarkerStep(Point pt, int direction, int redraw) {
  MrkStateRec *st = stateOf(gCurMarker);
  if (!st || !viewWindow()) return 0;
  const double scale = zoomStepScale(st->scale, direction == 1 ? 1 : 2);
  if (!checkMarkerScale(scale)) return 0;
  return setMarkerScale(scale, 0, pt, redraw);
}

int zoomAroundCenter(int direction) {
  if (!viewWindow()) return 1;
  const Rect &p = gMrkPanes[0];
  const Point centre = {(short)(p.top + roundHalfAway((p.bottom - p.top) / 2.0)),
                        (short)(p.left + roundHalfAway((p.right - p.left) / 2.0))};
  return zoomMarkerStep(centre, direction, 1);
}

void zoomMarkerToRect(const Rect *r) {
  WindowPtr w = viewWindow();
  MrkStateRec *st = w ? stateOf(gCurMarker) : nullptr;
  if (!st || r->right <= r->left || r->bottom <= r->top) return;
  Rect target = gMrkPanes[0];
  target.bottom = (short)(target.bottom - kFabricTopMargin);
  target.top = (short)(target.top + kZoomRectInset);
  target.bottom = (short)(target.bottom - kZoomRectInset);
  const double ratio = std::fmin((double)(target.right - target.left) / (r->right - r->left),
                                 (double)(target.bottom - target.top) / (r->bottom - r->top));
  int32_t h = 0, v = 0;
  getMarkerOrigin(w, &h, &v);
  const double old = st->scale;
  double scale = ratio * old;
  const double most = getMaxMarkerScale();
  if (scale > most) scale = most;
  if (!(scale > 0)) return;
  st->scale = scale;
  gMarkerViewScale = scale;
  const double f = scale / old;
  const int32_t top = roundHalfAway(r->top * f), left = roundHalfAway(r->left * f);
  const int32_t bottom = roundHalfAway(r->bottom * f), right = roundHalfAway(r->right * f);
  const int32_t centreH = roundHalfAway((left + right) / 2.0), centreV = roundHalfAway((top + bottom) / 2.0);
  const int32_t targetH = roundHalfAway((target.left + target.right) / 2.0) + h;
  const int32_t targetV = roundHalfAway((target.top + target.bottom) / 2.0) + v;
  setMarkerScrollRanges(w);
  scrollMarkerBy(w, centreH - targetH, centreV - targetV);
  updateMarkerExtent();
}

int zoomIntoRect(const Rect *paneRect) {
  WindowPtr w = viewWindow();
  if (!w || paneRect->right <= paneRect->left || paneRect->bottom <= paneRect->top) {
    SysBeep(10);
    return 0;
  }
  ViewRec now;
  getMarkerView(&now, w);
  rememberView(w, now);
  /* The tracker's rectangle has the pane origin in it; zoomMarkerToRect wants model pixels
     (window point plus origin), which is what it is. */
  zoomMarkerToRect(paneRect);
  invalMarkerPane(w);
  return 1;
}

/* ---------------------------------------------------------------- View commands */

void showBaseView(void) {
  WindowPtr w = viewWindow();
  if (!w) return;
  takeView(w, false);
  MrkWindowHandle rec = mrkWindowRec(w);
  ViewRec base = (*rec)->baseView;
  if (!(base.zoom > 0)) makeViewRec(&base, 1.0, 0, 0);
  applyView(w, base);
}

namespace {

/* An event of the mask waiting, looked for until the double-click time has passed or no more
   input can come. */
bool pendingWithinDoubleClick(EventMask mask, EventRecord *event) {
  const uint32_t start = TickCount();
  for (;;) {
    if (EventAvail(mask, event)) return true;
    if (tbNoMoreEvents() || TickCount() - start > GetDblTime()) return false;
  }
}

}  // namespace

void showZoomedView(void) {
  WindowPtr w = viewWindow();
  if (!w) return;
  takeView(w, true);
  const ViewRec zoomed = (*mrkWindowRec(w))->zoomedView;
  /* No zoomed view yet: nothing to go back to. */
  if (!(zoomed.zoom > 0)) return;
  applyView(w, zoomed);
}

void showWholeMarker(void) {
  WindowPtr w = viewWindow();
  if (!w) return;
  takeView(w, false);
  /* Scale 1.0 from the marker's start, made smaller where the used length or the fabric's
     width would run past the pane, so that the whole marker is in view. */
  double scale = 1.0;
  const MrkOptionRec *o = *(*gCurMarker)->options;
  const Rect &p = gMrkPanes[0];
  const double length = markerUsedLength(), width = o->fabricRect.bottom - o->fabricRect.top;
  const double roomH = p.right - p.left - 2.0 * o->paneRect.left;
  const double roomV = p.bottom - p.top - kFabricTopMargin - 2.0 * o->paneRect.top;
  if (length > 0 && roomH > 0 && length * scale > roomH) scale = roomH / length;
  if (width > 0 && roomV > 0 && width * scale > roomV) scale = roomV / width;
  const double least = minMarkerScale(o->markerLength);
  if (scale <= least) scale = least * 1.0001;
  ViewRec whole;
  makeViewRec(&whole, scale, 0, 0);
  setMarkerView(&whole, w);
  /* A whole view made smaller is no zoomed view of the user's: that one stays to go back to. */
  if (isUnitScale(scale)) rememberView(w, whole);
  updateMarkerExtent();
  invalMarkerPane(w);
}

void updateMarkerScroll(void) {
  WindowPtr w = viewWindow();
  if (!w) return;
  const ViewRec now = takeView(w, true);
  const MrkOptionRec *o = *(*gCurMarker)->options;
  Rect r;
  r.left = (short)roundHalfAway(o->paneRect.left);
  r.top = (short)roundHalfAway(o->paneRect.top);
  r.right = (short)roundHalfAway((500 + o->markerLength) * now.zoom);
  r.bottom = (short)roundHalfAway(o->paneRect.bottom);
  zoomMarkerToRect(&r);
  invalMarkerPane(w);
}

void scrollToMarkerEnd(int start) {
  WindowPtr w = viewWindow();
  if (!w) return;
  showWatch();
  ViewRec now;
  getMarkerView(&now, w);
  int32_t h = 0;
  if (!start) {
    const Rect &p = gMrkPanes[0];
    h = roundHalfAway(markerUsedLength() * now.zoom - (p.left + p.right) / 2.0);
    if (h < 0) h = 0;
  }
  ViewRec next;
  makeViewRec(&next, now.zoom, h, now.vScroll);
  setMarkerView(&next, w);
  invalMarkerPane(w);
  getMarkerView(&next, w);
  rememberView(w, next);
}

void zoomWindowToWorkArea(void) {
  WindowPtr w = viewWindow();
  if (!w) return;
  SetPortWindowPort(w);
  ZoomWindow(w, inZoomOut, 1);
  afterResize(w);
}

void clickValueBox(const EventRecord *event) {
  MrkStateRec *st = stateOf(gCurMarker);
  if (!st) return;
  if (st->word2 == kValueEntryMode) {
    gMrkViewHooks.valueEntryClick(event);
    return;
  }
  /* A second click within the double-click time starts typing a value. The click's own
     mouse-up is taken first, so that a second click can come. */
  EventRecord up, down;
  if (pendingWithinDoubleClick(mUpMask, &up)) {
    GetNextEvent(mUpMask, &up);
    isDoubleClick(&up);
    if (pendingWithinDoubleClick(mDownMask, &down) && isDoubleClick(&down)) {
      GetNextEvent(mDownMask, &down);
      WaitMouseUp();
      gMrkViewHooks.startValueEntry();
      return;
    }
  }
  if (isUnitScale(st->scale)) showZoomedView();
  else showBaseView();
}

/* ---------------------------------------------------------------- grow and zoom boxes */

void resizeMarkerWindow(WindowPtr window, short width, short height, int update) {
  if (!mrkWindowRec(window)) return;
  SizeWindow(window, width, height, update ? 1 : 0);
  afterResize(window);
}

void growMarkerWindow(WindowPtr window, const EventRecord *event) {
  MrkWindowHandle rec = mrkWindowRec(window);
  if (!rec) return;
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(window);
  const Rect limits = gGrowLimits;
  const long size = GrowWindow(window, event->where, &limits);
  if (size != 0) {
    resizeMarkerWindow(window, (short)(size & 0xFFFF), (short)(size >> 16), 1);
    setLayerOption(kLayerOptionResized, 1);
  }
  SetPort(saved);
}

void zoomBoxClick(WindowPtr window, Point where, short part) {
  if (!mrkWindowRec(window)) return;
  setLayerOption(kLayerOptionResized, 1);
  if (!TrackBox(window, where, part)) return;
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(window);
  Rect port = portOf(window);
  EraseRect(&port);
  ZoomWindow(window, part, 0);
  afterResize(window);
  SetPort(saved);
}

/* ---------------------------------------------------------------- wheel and space-click */

namespace {

bool commandHeld(void) {
  KeyMap keys;
  GetKeys(keys);
  return (keys[0x37 / 8] & (1u << (0x37 % 8))) != 0;
}

bool frontIsMarkerWindow(void) {
  WindowPtr front = FrontWindow();
  return front && windowMarker(front) && front == gMarkerWindow;
}

}  // namespace

int wheelZoom(int up, Point global) {
  if (!frontIsMarkerWindow() || commandHeld()) return 0;
  Point p = global;
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(gMarkerWindow);
  SetOrigin(0, 0);
  GlobalToLocal(&p);
  SetPort(saved);
  gWheelPoint = p;
  gWheelScreenPoint = global;
  PostEvent(keyDown, (uint32_t)((up ? kKeyPadPlus : kKeyPadMinus) << 8) | kWheelKeyChar);
  return 1;
}

int spaceClickScroll(void) {
  if (!gCurMarker || !frontIsMarkerWindow() || commandHeld()) return 0;
  PostEvent(keyDown, (uint32_t)(kSpaceClickKeyCode << 8) | ' ');
  return 1;
}

Boolean markerRawInput(short kind, Point where, short delta) {
  switch (kind) {
    case kRawWheel:
      if (delta != 0) wheelZoom(delta > 0, where);
      return 1;
    case kRawSpaceClick: return spaceClickScroll() ? 1 : 0;
    default: return 0;
  }
}

int scrollToMrkSelection(void) {
  WindowPtr w = viewWindow();
  ScrollInfoRec *info = w ? scrollOf(w) : nullptr;
  if (!info || isMrkSelEmpty() || !isMrkKindSelected(kMrkKindPiece)) return 0;
  int32_t h = 0, v = 0;
  getMarkerOrigin(w, &h, &v);
  const Rect sel = getSelectionRect(h, v, 0);
  const Rect pane = paneOf(w);
  const int32_t bottom = portOf(w).bottom - kScrollBarWidth;
  constexpr int32_t kMargin = 20;
  const int32_t dh = sel.left < pane.left || sel.right > pane.right ? sel.left - pane.left - kMargin : 0;
  const int32_t dv = sel.top < pane.top || sel.bottom > bottom ? sel.top - pane.top - kMargin : 0;
  return scrollMoves(w, info, dh, dv);
}

/* After the palette band moved: the zoomed view at the display scale where the bars stand, the
   base view at the band's base scale from the marker's start. */
static void rememberBandViews(WindowPtr window, double zoomScale, double baseScale) {
  MrkWindowHandle rec = mrkWindowRec(window);
  if (!rec) return;
  int32_t h = 0, v = 0;
  getScrollPos(scrollOf(window), &h, 1, &v, 1);
  makeViewRec(&(*rec)->zoomedView, zoomScale, h, v);
  makeViewRec(&(*rec)->baseView, baseScale, 0, 0);
}

void installMarkerViews(void) {
  gPaletteViewHooks.setMarkerScrollExtents = setMarkerScrollRanges;
  gPaletteViewHooks.setRememberedViews = rememberBandViews;
  /* The placement check shows the pieces it selected. */
  gOverlapHooks.scrollToSelection = [] { scrollToMrkSelection(); };
  gOverlapHooks.redrawMarker = [] { invalMarkerPane(gMarkerWindow); };
  /* A mirrored marker and pieces whose outlines were rebuilt are drawn again. */
  gPlacedHooks.redrawMarker = [](MrkDoc **doc) {
    if (WindowPtr w = findMarkerWindow(doc)) invalMarkerPane(w);
  };
  gMrkDrawHooks.setOriginFromScroll = drawingOrigin;
  gMarkerQueryHooks.getMarkerOrigin = getMarkerOrigin;
  gMrkTrackHooks.setMrkOriginFromScroll = setMrkOriginFromScroll;
  gMrkTrackHooks.autoScrollTowards = autoScrollTowards;
  gMrkTrackHooks.setMarkerScrollRanges = setMarkerScrollRanges;
  gMrkTrackHooks.scrollMarkerBy = scrollMarkerBy;
  gMrkKeyHooks.zoomStep = keyZoomStep;
  gMrkKeyHooks.scrollToStart = keyScrollStart;
  gMrkKeyHooks.scrollToEnd = keyScrollEnd;
  gMrkToolCmdHooks.zoomIntoRect = zoomToolRect;
  gMrkPlaceHooks.windowToModel = windowToModel;
  gMrkPlaceHooks.modelToWindow = modelToWindow;
  gMrkShellHooks.markerFitScale = markerFitScale;
  gMrkShellHooks.setScrollRangeForScale = rangeForScale;
  gMrkShellHooks.invalMarkerEnd = invalEndLineOf;
  gMrkRedrawHooks.invalEndLine = invalEndLineOf;
  gMrkRedrawHooks.invalMarkerPane = invalPaneOfCurrent;
  SetRawInputProc(markerRawInput);
  installMrkValueEntry();
  if (gMrkCmdHooks.run != runViewCommand) {
    gRunBefore = gMrkCmdHooks.run;
    gMrkCmdHooks.run = runViewCommand;
  }
}
