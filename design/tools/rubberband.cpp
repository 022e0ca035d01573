/*
 * rubberband.cpp: the rubber-band record, its drawing and the tracking loop (see
 * rubberband.h).
 */
#include "design/tools/rubberband.h"

#include <math.h>
#include <stdlib.h>

#include "design/tools/constraints.h"
#include "design/tools/entryfields.h"
#include "design/tools/snapping.h"
#include "design/tools/patclick.h"
#include "design/tools/toolcursor.h"
#include "output/draw/drawcolors.h"
#include "output/draw/drawmarks.h"
#include "output/draw/overlays.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/tracking.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/windows.h"
#include "shell/app/apphooks.h"
#include "shell/app/eventloop.h"
#include "shell/app/init.h"
#include "shell/views/rulers.h"
#include "shell/views/zoom.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"

RubberBandRec gRubberBand = {{0, 0}, {0, 0}, 0.0, 0.0, 0, drawRubberBand};
int32_t gDragKind = 0;

namespace {

constexpr int kDragSlop = 3;  /* pixels a press may move and still be a click */

constexpr int kAutoScrollStep = 16;   /* pixels the view scrolls per step past its edge */
constexpr uint32_t kAutoScrollTicks = 3;  /* and the ticks between two steps */
constexpr uint32_t kTrackWaitTicks = 30;  /* a tracking loop's longest wait for input */

/* ---- Shapes ---- */

void frameSpan(Point a, Point b) {
  Rect r;
  SetRect(&r, a.h < b.h ? a.h : b.h, a.v < b.v ? a.v : b.v, (short)((a.h < b.h ? b.h : a.h) + 1),
          (short)((a.v < b.v ? b.v : a.v) + 1));
  FrameRect(&r);
}

void circleAbout(Point centre, Point p) {
  const double dh = p.h - centre.h, dv = p.v - centre.v;
  const short r = (short)nint(sqrt(dh * dh + dv * dv));
  Rect box;
  SetRect(&box, (short)(centre.h - r), (short)(centre.v - r), (short)(centre.h + r + 1),
          (short)(centre.v + r + 1));
  FrameOval(&box);
}

/* The bounding box of the current port's visible region. */
void visibleBox(Point *topLeft, Point *bottomRight) {
  Rect box;
  GrafPtr port = tbCurrentPort();
  RgnHandle vis = NewRgn();
  if (port != nullptr && vis != nullptr) {
    GetPortVisibleRegion(port, vis);
    GetRegionBounds(vis, &box);
  } else if (port != nullptr) {
    GetPortBounds(port, &box);
  } else {
    SetRect(&box, 0, 0, 0, 0);
  }
  if (vis != nullptr) DisposeRgn(vis);
  *topLeft = Point{box.top, box.left};
  *bottomRight = Point{box.bottom, box.right};
}

void crossHairAt(Point p) {
  Point tl, br;
  visibleBox(&tl, &br);
  drawCrossLines(p, tl, br);
}

/* Kind 10: lines from p to the fixed points of the document state, then the marker at p. */
void fixedLinesAt(Point p) {
  DocStateRec *st = gCurPatDoc != nullptr ? *(*gCurPatDoc)->state : nullptr;
  if (st != nullptr && st->auxList != nullptr && st->auxCount >= 1) {
    const long room = GetHandleSize(st->auxList) / (long)sizeof(DPoint);
    const int n = st->auxCount >= 2 && room >= 2 ? 2 : (room >= 1 ? 1 : 0);
    for (int i = 0; i < n; i++) {
      Point q;
      modelToViewPt(((const DPoint *)*st->auxList)[i], &q);
      MoveTo(p.h, p.v);
      LineTo(q.h, q.v);
    }
  }
  drawPointXMark(p);
}

/* The band's shape between the anchor and p, for the kinds whose shape follows the point. */
void shapeTo(const RubberBandRec *band, Point p) {
  switch (band->kind) {
    case kBandLine:
    case kBandLine1:
    case kBandLine2:
      MoveTo(band->anchor.h, band->anchor.v);
      LineTo(p.h, p.v);
      break;
    case kBandRect:
    case kBandGreyRect:
    case kBandOutputRect:
      frameSpan(band->anchor, p);
      break;
    case kBandCircle:
      circleAbout(band->anchor, p);
      break;
    case kBandCrossHair:
      crossHairAt(p);
      break;
    case kBandFixedLines:
      fixedLinesAt(p);
      break;
    default:
      break;
  }
}

bool followsPoint(int32_t kind) {
  return kind == kBandLine || kind == kBandLine1 || kind == kBandLine2 || kind == kBandRect ||
         kind == kBandCircle || kind == kBandCrossHair || kind == kBandGreyRect ||
         kind == kBandOutputRect || kind == kBandFixedLines;
}

bool isGreyKind(int32_t kind) {
  return kind == kBandGreyRect || kind == kBandOutputRect || kind == kBandCrossHair;
}

void bandPen(int32_t kind) {
  PenNormal();
  PenMode(kModeXor);
  PenPat(isGreyKind(kind) ? &gPatGray : &gPatBlack);
}

DPoint modelOfExact(double x, double y) {
  DPoint m;
  viewToModelDPt(x, y, &m);
  return m;
}

void refreshReadouts(const RubberBandRec *band, double x, double y) {
  if (gCurPatWindow == nullptr) return;
  drawCoordReadout(1, 1, modelOfExact(band->anchorX, band->anchorY), modelOfExact(x, y));
}

/* The point's position in the window (origin 0), and the port's origin. */
Point windowLocalOf(Point p, Point *origin) {
  Rect port;
  GetPortBounds(tbCurrentPort(), &port);
  *origin = Point{port.top, port.left};
  return Point{(short)(p.v - port.top), (short)(p.h - port.left)};
}

/* Scrolls the view toward p when p lies outside it; the window is redrawn at once. The band
   has been erased before, so nothing of it scrolls with the pixels. */
void autoScrollToward(Point p) {
  WindowPtr window = gCurPatWindow;
  if (window == nullptr || tbCurrentPort() != GetWindowPort(window)) return;
  Point origin;
  Point w = windowLocalOf(p, &origin);
  const Rect &view = gPWinRects[0];
  if (view.right <= view.left || view.bottom <= view.top) return;
  int32_t dh = 0, dv = 0;
  if (w.h < view.left) dh = -kAutoScrollStep;
  else if (w.h >= view.right) dh = kAutoScrollStep;
  if (w.v < view.top) dv = -kAutoScrollStep;
  else if (w.v >= view.bottom) dv = kAutoScrollStep;
  if (dh == 0 && dv == 0) return;
  /* The pointer may stand still out there: the next step comes by itself. */
  tbWakeIn(kAutoScrollTicks);
  scrollPWindowBy(window, dh, dv);
  updateWindowByType(window);
  SetPortWindowPort(window);
  setOriginFromScroll(window);
}

void resetAfterFinish(void) {
  clearReadouts();
  resetTrackConstraints();
}

} // namespace

/* ---- The record ---- */

RubberBandRec *initRubberBand(int32_t kind, Point anchor, double x, double y) {
  gRubberBand.anchor = anchor;
  gRubberBand.current = anchor;
  gRubberBand.anchorX = x;
  gRubberBand.anchorY = y;
  gRubberBand.kind = kind;
  gRubberBand.draw = kind == kBandPan ? drawPanBand : drawRubberBand;
  gDragKind = kind;
  return &gRubberBand;
}

void drawRubberBand(RubberBandRec *band, Point p, double x, double y, int phase) {
  if (band == nullptr) return;
  PenState saved;
  GetPenState(&saved);
  bandPen(band->kind);
  const int32_t kind = band->kind;
  const bool marker = kind == kBandPointMark || kind == kBandOutlineMark;
  switch (phase) {
    case kBandStart:
      if (followsPoint(kind)) shapeTo(band, band->anchor);
      else if (marker) drawPointXMark(band->anchor);
      break;
    case kBandMove:
      if (followsPoint(kind)) {
        shapeTo(band, band->current);
        autoScrollToward(p);
        bandPen(kind);
        shapeTo(band, p);
      } else if (!marker) {
        break;  /* other kinds draw nothing */
      }
      /* A marker kind keeps the anchor's marker and marks no moving point. */
      band->current = p;
      refreshReadouts(band, x, y);
      break;
    case kBandFinish:
      switch (kind) {
        case kBandLine:
        case kBandLine1:
        case kBandLine2:
        case kBandRect:
        case kBandGreyRect:
        case kBandOutputRect:
          shapeTo(band, band->current);
          shapeTo(band, p);
          band->current = p;
          break;
        case kBandCircle:
          shapeTo(band, band->current);
          break;
        case kBandPointMark:
        case kBandOutlineMark:
          band->current = p;
          drawPointXMark(p);
          break;
        case kBandFixedLines:
          shapeTo(band, band->current);
          band->current = p;
          break;
        case kBandEraseLast:
          /* The last fixed segment (drawn from p to the anchor) and the band (from the anchor
             to the current point), each in the direction it was drawn. */
          MoveTo(p.h, p.v);
          LineTo(band->anchor.h, band->anchor.v);
          MoveTo(band->anchor.h, band->anchor.v);
          LineTo(band->current.h, band->current.v);
          break;
        default:
          break;
      }
      if (followsPoint(kind) || marker || kind == kBandEraseLast) resetAfterFinish();
      break;
    default:
      break;
  }
  SetPenState(&saved);
}

void eraseRubberBand(RubberBandRec *band) {
  if (band == nullptr || !followsPoint(band->kind)) return;
  PenState saved;
  GetPenState(&saved);
  bandPen(band->kind);
  shapeTo(band, band->current);
  SetPenState(&saved);
}

void drawPanBand(RubberBandRec *band, Point p, double, double, int phase) {
  if (band == nullptr) return;
  switch (phase) {
    case kBandStart:
      band->current = p;
      break;
    case kBandMove: {
      const int32_t dh = band->current.h - p.h, dv = band->current.v - p.v;
      if (abs(dh) < kPanThreshold && abs(dv) < kPanThreshold) break;
      WindowPtr window = gCurPatWindow;
      if (window == nullptr || gCurPatDoc == nullptr) break;
      setScrollTotalsFromPage(window);
      scrollPWindowBy(window, dh, dv);
      SetPortWindowPort(window);
      SetOrigin(0, 0);
      Rect content;
      GetWindowPortBounds(window, &content);
      ClipRect(&content);
      setOriginFromScroll(window);
      updateWindowByType(window);
      SetPortWindowPort(window);
      setOriginFromScroll(window);
      ViewRec view;
      getPWindowView(&view, window);
      DocStateRec *st = *(*gCurPatDoc)->state;
      if (fabs(view.zoom - 1.0) < 0.0001) st->unitView = view;
      else st->lastView = view;
      /* The current point stays: the mouse is over the same document point again. */
      break;
    }
    case kBandFinish:
      resetTrackConstraints();
      if (gCurPatWindow != nullptr) {
        DPoint m = modelOfExact(p.h, p.v);
        drawCoordReadout(0, 1, m, m);
      }
      break;
    default:
      break;
  }
}

/* ---- Helpers ---- */

int isGreyPatternPixel(Point p) {
  LocalToGlobal(&p);
  return ((p.h ^ p.v) & 1) == 0;
}

void orderDPtBounds(DPoint p1, DPoint p2, double *minY, double *minX, double *maxY, double *maxX) {
  *minY = p2.y < p1.y ? p2.y : p1.y;
  *minX = p2.x < p1.x ? p2.x : p1.x;
  *maxY = p2.y > p1.y ? p2.y : p1.y;
  *maxX = p2.x > p1.x ? p2.x : p1.x;
}

int32_t curSnapMode(void) {
  if (gCurPatDoc == nullptr || (*gCurPatDoc)->state == nullptr) return kSnapOff;
  return (*(*gCurPatDoc)->state)->snapMode;
}

void constrainFromAnchor(RubberBandRec *band, Point p, Point *outPt, double *x, double *y,
                         DPoint *model) {
  if (!applyTrackConstraint(makeDPt(band->anchorX, band->anchorY), p, outPt, x, y)) {
    *outPt = p;
    *x = p.h;
    *y = p.v;
  }
  *model = modelOfExact(*x, *y);
}

/* ---- The loop ---- */

void beginTrackLoop(TrackLoop *loop) {
  loop->snapMode = curSnapMode();
  Point m;
  GetMouse(&m);
  LocalToGlobal(&m);
  loop->mouseGlobal = m;
  loop->polled = m;
  loop->lastMoved = Point{-32768, -32768};
  loop->event = EventRecord{};
}

Point trackMousePt(TrackLoop *loop) {
  Point p = loop->mouseGlobal;
  GlobalToLocal(&p);
  return p;
}

int nextTrackEvent(TrackLoop *loop, Point *where) {
  constexpr uint32_t kMouseMovedMessage = 0xFAu << 24;
  const EventMask mask = (EventMask)((gTrackEventMask != 0 ? gTrackEventMask : 62) | osMask);
  EventRecord &ev = loop->event;
  /* The loop waits for input: a move of the pointer ends the wait (the band follows it), and
     so does a scroll step asked for while the pointer stands past the view's edge. */
  const uint32_t sleep = gSleepTicks > kTrackWaitTicks ? gSleepTicks : kTrackWaitTicks;
  const bool got = gAppHooks.waitEvent(mask, &ev, sleep, nullptr, 1);
  if (got && (ev.what == mouseDown || ev.what == mouseUp)) {
    loop->mouseGlobal = ev.where;
    *where = trackMousePt(loop);
    return ev.what == mouseDown ? kTrackClick : kTrackRelease;
  }
  if (got && (ev.what == keyDown || ev.what == autoKey)) {
    *where = trackMousePt(loop);
    return kTrackKey;
  }
  if (got && ev.what == osEvt && (ev.message & 0xFF000000u) == kMouseMovedMessage) {
    loop->mouseGlobal = ev.where;
  } else {
    Point m;
    GetMouse(&m);
    LocalToGlobal(&m);
    if (m.h != loop->polled.h || m.v != loop->polled.v) loop->mouseGlobal = m;
    loop->polled = m;
    if (!got && tbNoMoreEvents()) {
      *where = trackMousePt(loop);
      return kTrackEnd;
    }
  }
  *where = trackMousePt(loop);
  return kTrackIdle;
}

/* Without a pattern window there are no window parts to take the click: it is the tool's. */
int trackClaims(TrackLoop *loop) {
  if (gCurPatWindow == nullptr) return 0;
  return handleTrackMouseDown(loop->event.where);
}

int toolKey(TrackLoop *loop) {
  Boolean handled = 0;
  return handleToolKey(&loop->event, &handled);
}

int trackSnapModeCheck(TrackLoop *loop, RubberBandRec *band, int lineModesOnly) {
  const int32_t mode = curSnapMode();
  if (mode == loop->snapMode) return 0;
  loop->snapMode = mode;
  resetTrackConstraints();
  if (lineModesOnly ? (mode >= 0 && mode < 4) : mode != kSnapOff)
    constrainToSnapEdge(makeDPt(band->anchorX, band->anchorY));
  return 1;
}

void trackIdleStep(TrackLoop *loop, RubberBandRec *band, Point mouse) {
  if (gCurPatWindow != nullptr) updateEntryField();
  Point cp;
  double x, y;
  DPoint m;
  if (mouse.h == loop->lastMoved.h && mouse.v == loop->lastMoved.v) {
    const DPoint origin = makeDPt(band->anchorX, band->anchorY);
    if (!buildTrackConstraint(&origin)) return;
  } else {
    loop->lastMoved = mouse;
    adjustCursorAt(mouse);
  }
  constrainFromAnchor(band, mouse, &cp, &x, &y, &m);
  band->draw(band, cp, x, y, kBandMove);
}

int acceptRubberBandClick(Point p, RubberBandRec *band, DPoint *out) {
  Point cp;
  double x, y;
  DPoint m;
  constrainFromAnchor(band, p, &cp, &x, &y, &m);
  if (!snapPointToPattern(curSnapMode(), &cp, &m)) return 0;
  modelToViewXY(m.x, m.y, &x, &y);
  band->draw(band, cp, x, y, kBandMove);
  band->draw(band, cp, x, y, kBandFinish);
  *out = m;
  return 1;
}

int trackRubberBand(int32_t kind, int clickMode, Point *startWin, Point *endWin, DPoint start,
                    DPoint *endModel) {
  TrackLoop loop;
  beginTrackLoop(&loop);
  Point sp;
  double x, y;
  modelToViewPt(start, &sp);
  modelToViewXY(start.x, start.y, &x, &y);
  *startWin = sp;
  *endModel = start;
  RubberBandRec *band = initRubberBand(kind, sp, x, y);
  band->draw(band, sp, x, y, kBandStart);
  band->draw(band, sp, x, y, kBandMove);
  /* The band stands at its start: a pointer already elsewhere (moved before the tracking
     began) draws it there at the first idle step. */
  loop.lastMoved = sp;
  /* A band started by a press that is still held can end with that press's release. */
  bool bPressHeld = clickMode == kClickOrDragToFinish && Button();
  if (clickMode == kClickOrDragToFinish) clickMode = kClickToFinish;
  for (bool done = false; !done;) {
    Point where;
    switch (nextTrackEvent(&loop, &where)) {
      case kTrackClick:
        if (clickMode != kClickToFinish) break;
        if (!trackClaims(&loop)) done = acceptRubberBandClick(where, band, endModel) != 0;
        else trackSnapModeCheck(&loop, band, 0);
        break;
      case kTrackRelease:
        if (bPressHeld) {
          bPressHeld = false;
          /* Released away from the press: the drag's end is the band's end. Released where it
             was pressed: a click, and the band waits for the next one. */
          if (abs(where.h - sp.h) > kDragSlop || abs(where.v - sp.v) > kDragSlop) {
            if (!trackClaims(&loop)) done = acceptRubberBandClick(where, band, endModel) != 0;
            break;
          }
        }
        if (clickMode != kReleaseToFinish) break;
        if (!trackClaims(&loop)) {
          done = acceptRubberBandClick(where, band, endModel) != 0;
        } else {
          clickMode = kClickToFinish;  /* the user now finishes with a click */
          trackSnapModeCheck(&loop, band, 0);
        }
        break;
      case kTrackKey:
        if (toolKey(&loop) > 0)
          done = acceptRubberBandClick(trackMousePt(&loop), band, endModel) != 0;
        if (!done) trackSnapModeCheck(&loop, band, 0);
        break;
      case kTrackEnd: {
        /* No more input can come: finish at the band's point, snapped when the mode allows. */
        if (!acceptRubberBandClick(band->current, band, endModel)) {
          Point cp = band->current;
          DPoint m = modelOfExact(cp.h, cp.v);
          band->draw(band, cp, cp.h, cp.v, kBandFinish);
          *endModel = m;
        }
        done = true;
        break;
      }
      default:
        trackIdleStep(&loop, band, where);
        break;
    }
  }
  *endWin = band->current;
  return 1;
}

int waitToolClick(DPoint *out, EventModifiers *mods, void (*onKey)(const EventRecord *event)) {
  TrackLoop loop;
  beginTrackLoop(&loop);
  for (;;) {
    Point where;
    switch (nextTrackEvent(&loop, &where)) {
      case kTrackClick:
        if (trackClaims(&loop)) break;
        viewToModelDPt(where.h, where.v, out);
        if (mods) *mods = loop.event.modifiers;
        return 1;
      case kTrackKey:
        if (onKey) onKey(&loop.event);
        break;
      case kTrackEnd:
        return 0;
      default:
        break;
    }
  }
}
