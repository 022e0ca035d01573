/*
 * viewtrack.cpp: provisional tracking of the zoom rectangle and the hand pan (see
 * viewtrack.h).
 */
#include "design/tools/viewtrack.h"

#include <stdlib.h>

#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/events.h"
#include "shell/views/zoom.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"

namespace {

// Follows the mouse while the button is down, for the zoom frame and the hand pan. The zoom drag
// draws in the origin its caller has set and only reports a rectangle, while the pan works from
// origin (0, 0) and changes the scroll position and the stored view as it goes.
Rect spanOf(Point a, Point b) {
  Rect r;
  r.left = a.h < b.h ? a.h : b.h;
  r.right = a.h < b.h ? b.h : a.h;
  r.top = a.v < b.v ? a.v : b.v;
  r.bottom = a.v < b.v ? b.v : a.v;
  return r;
}

void xorFrame(const Rect &r) {
  Pattern gray;
  GetQDGlobalsGray(&gray);
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  PenMode(patXor);
  PenPat(&gray);
  FrameRect(&r);
  SetPenState(&pen);
}

} // namespace

int trackZoomRect(DPoint start, Rect *out) {
  *out = Rect{0, 0, 0, 0};
  if (!gCurPatDoc) return 0;
  double zoom = (*(*gCurPatDoc)->state)->zoom;
  // Point lists v before h, hence y first; at zoom 2 a start of x = 10.5 gives h = 21.
  Point anchor = {(short)(start.y * zoom), (short)(start.x * zoom)};
  Point now = anchor;
  Rect shown = spanOf(anchor, now);
  bool drawn = false;
  while (WaitMouseUp()) {
    Point p;
    GetMouse(&p);
    if (p.h == now.h && p.v == now.v) continue;
    // Xor removes a frame only when the same rectangle is drawn again, so this must come before
    // shown changes.
    if (drawn) xorFrame(shown);
    now = p;
    shown = spanOf(anchor, now);
    xorFrame(shown);
    drawn = true;
  }
  if (drawn) xorFrame(shown);
  *out = spanOf(anchor, now);
  return out->right > out->left && out->bottom > out->top;
}

void trackHandPan(DPoint) {
  WindowPtr window = gCurPatWindow;
  if (!window || !gCurPatDoc) return;
  DocStateRec *st = *(*gCurPatDoc)->state;
  SetPortWindowPort(window);
  SetOrigin(0, 0);
  Point last;
  GetMouse(&last);
  bool moving = false;
  while (WaitMouseUp()) {
    Point p;
    SetOrigin(0, 0);
    GetMouse(&p);
    int dh = p.h - last.h, dv = p.v - last.v;
    // Until the pan starts, last stays at the press: 5 pixels do nothing, 6 scroll by all 6. After
    // that single pixels count.
    if (!moving && abs(dh) <= 5 && abs(dv) <= 5) continue;
    if (dh == 0 && dv == 0) continue;
    moving = true;
    scrollPWindowBy(window, -dh, -dv);
    updateWindowByType(window);
    last = p;
    ViewRec view;
    getPWindowView(&view, window);
    // Fetched again through the handles, since the redraw may have moved the record.
    st = *(*gCurPatDoc)->state;
    if (view.zoom > 1.0 - kZoomTolerance && view.zoom < 1.0 + kZoomTolerance) st->unitView = view;
    else st->lastView = view;
  }
  SetOrigin(0, 0);
}

void installViewTracking(void) {
  gTrackZoomRectHook = trackZoomRect;
  gTrackHandPanHook = trackHandPan;
}
