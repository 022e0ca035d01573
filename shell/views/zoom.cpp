/*
 * zoom.cpp: views, zoom limits, zooming and scrolling of pattern windows (see zoom.h).
 */
#include "shell/views/zoom.h"

#include <math.h>

#include "geometry/constrline.h"
#include "geometry/lines.h"
#include "geometry/pickradius.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/docview.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/pattern.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "shell/views/rulers.h"
#include "shell/views/screenbounds.h"
#include "services/menubar/cmdtrace.h"
#include "shell/views/zoomctl.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/furniture.h"
#include "shell/windows/scrollbars.h"

// Zoom 1 shows gPickRadius pixels per centimetre, so this is the screen's pixels per centimetre
// divided by that. 72 dots per inch is assumed until initRealSizeZoom asks the screen.
double gRealSizeZoom = 72.0 / 2.54 / gPickRadius;
Point gWheelPoint = {0, 0};
Point gWheelScreenPoint = {0, 0};

namespace {

int noZoomRect(DPoint, Rect *out) {
  traceHookDefault("gTrackZoomRectHook");
  *out = Rect{0, 0, 0, 0};
  return 0;
}
void noHandPan(DPoint) { traceHookDefault("gTrackHandPanHook"); }
void clearToolEditMode(void) {
  if (!gCurPatDoc) return;
  (*(*gCurPatDoc)->state)->editMode = 0;
  (*(*gCurPatDoc)->state)->tool = 0;
}
void noDigitizedArea(void) { traceHookDefault("gZoomToDigitizedAreaHook"); }

// Zooming in and then out gives 1.2 * 0.833333333333333, a little below 1, so an exact comparison
// would no longer recognise 1:1.
bool nearly(double a, double b) { return fabs(a - b) < kZoomTolerance; }

DocStateRec *curState() { return gCurPatDoc ? *(*gCurPatDoc)->state : nullptr; }

bool isPatternWindow(WindowPtr window) {
  // A window passes only with a document attached; docOfWindow dereferences without a test and
  // relies on this check having been made.
  WindowInfoRec **info = window ? getWindowInfo(window) : nullptr;
  return info && (*info)->winType == kWinPattern && (*info)->doc;
}

PatDoc **docOfWindow(WindowPtr window) { return (*getWindowInfo(window))->doc; }

/* The view area: the port right of and below the ruler offsets. */
void invalViewArea(WindowPtr window) {
  Rect port;
  GetWindowPortBounds(window, &port);
  Rect r = {gRulerTop, gRulerLeft, port.bottom, port.right};
  InvalWindowRect(window, &r);
}

/* Half of an extent rounded half away from zero, for the view's centre. */
short halfExtent(short extent) { return (short)roundHalfAway(extent / 2.0); }

void viewCentre(short *h, short *v) {
  const Rect &view = gPWinRects[0];
  *h = (short)(view.left + halfExtent((short)(view.right - view.left)));
  *v = (short)(view.top + halfExtent((short)(view.bottom - view.top)));
}

void afterViewChange(WindowPtr window) {
  invalZoomControl(window);
  if (gBufferedDrawing && gCurPatDoc) invalidateAllPatRgns(gCurPatDoc);
}

void growBy(Rect *r, short d) {
  r->left = (short)(r->left - d);
  r->top = (short)(r->top - d);
  r->right = (short)(r->right + d);
  r->bottom = (short)(r->bottom + d);
}

void addRect(Rect *u, bool *any, const Rect &r) {
  // The first rectangle replaces u instead of joining it; otherwise the caller's initial zeros
  // would pull the origin into the union.
  if (!*any) {
    *u = r;
    *any = true;
    return;
  }
  if (r.left < u->left) u->left = r.left;
  if (r.top < u->top) u->top = r.top;
  if (r.right > u->right) u->right = r.right;
  if (r.bottom > u->bottom) u->bottom = r.bottom;
}

// Keeps a coordinate within what a Rect can hold. Fractions are dropped towards zero: 10.7 becomes
// 10 and -10.7 becomes -10.
short clampShort(double v) { return (short)(v > 32767 ? 32767 : v < -32767 ? -32767 : v); }

/* The pattern's bounds (brought up to date) moved by its rounded position. */
Rect patRectAtPosition(PatRec **pat) {
  Rect r;
  calcPatBounds(pat, &r);
  int32_t dh = roundHalfAway((*pat)->pendingOffset.x), dv = roundHalfAway((*pat)->pendingOffset.y);
  return Rect{clampShort(r.top + dv), clampShort(r.left + dh), clampShort(r.bottom + dv), clampShort(r.right + dh)};
}

/* Updates the scroll ranges for the new zoom, then scrolls by (dh, dv) from where the view
   stood before. The ranges shrink when zooming out, and a bar's value is clamped to its range at
   once: scrolling from the clamped value would move the point that should stay put. */
void scrollAfterRangeUpdate(WindowPtr window, int32_t dh, int32_t dv) {
  ScrollInfoRec *info = scrollInfoOf(window);
  int32_t h0 = 0, v0 = 0, h1 = 0, v1 = 0;
  getScrollPos(info, &h0, 1, &v0, 1);
  setScrollTotalsFromPage(window);
  getScrollPos(info, &h1, 1, &v1, 1);
  // The correction h0 - h1 undoes the clamping. If the value was 900, the new range cut it to 600
  // and dh is -450, the bar moves by 900 - 450 - 600 = -150 and ends at 450; applying dh alone
  // would end at 150.
  scrollPWindowBy(window, h0 + dh - h1, v0 + dv - v1);
}

/* One fit of zoomToRect: the zoom that fits r (given at refZoom) into the view, capped at the
   maximum, and the scroll that brings r's centre to the view's centre. */
void fitRectOnce(WindowPtr window, const Rect *r, double refZoom, bool first) {
  DocStateRec *st = curState();
  const Rect &view = gPWinRects[0];
  double rw = r->right - r->left, rh = r->bottom - r->top;
  if (rw <= 0 || rh <= 0) return;
  double fh = (view.right - view.left) / rw, fv = (view.bottom - view.top) / rh;
  // The smaller factor wins so that both sides fit: a 100 by 100 rectangle at refZoom 1 in a view
  // 600 wide and 400 high gives 6 and 4, hence zoom 4.
  double z = refZoom * (fh < fv ? fh : fv);
  if (z > st->maxZoom) z = st->maxZoom;
  // The second pass would otherwise store the zoom the first one had just set.
  if (first) st->prevZoom = st->zoom;
  st->zoom = z;
  st->pixelsPerCm = (float)(gPickRadius * z);
  double ratio = z / refZoom;
  // r is in pixels at refZoom; the ratio carries its centre to the new zoom, so 150 becomes 600 at
  // four times the scale.
  double cx = (r->left + rw / 2.0) * ratio, cy = (r->top + rh / 2.0) * ratio;
  Point origin;
  GetOrigin(&origin);
  short vh, vv;
  viewCentre(&vh, &vv);
  // The view's centre in the same scrolled coordinates. This uses the current port's origin, which
  // must already match the window's scroll position, so setOriginFromScroll has to run first.
  double tx = vh + origin.h, ty = vv + origin.v;
  scrollAfterRangeUpdate(window, roundHalfAway(cx - tx), roundHalfAway(cy - ty));
}

} // namespace

void (*gMoveAllDocObjectsHook)(double dx, double dy) = moveAllDocObjects;
// The rectangle comes back in pixels at the current zoom, since zoomToDraggedRect passes that zoom
// on as its reference. Returning 0 means nothing was chosen.
int (*gTrackZoomRectHook)(DPoint start, Rect *out) = noZoomRect;
void (*gTrackHandPanHook)(DPoint start) = noHandPan;
void (*gEndToolEditModeHook)(void) = clearToolEditMode;
void (*gZoomToDigitizedAreaHook)(void) = noDigitizedArea;

void initRealSizeZoom(void) {
  short h = 72, v = 72;
  ScreenRes(&h, &v);
  // Only the horizontal resolution counts. At 96 dots per inch and gPickRadius 5 the result is 96
  // / 2.54 / 5, about 7.56.
  if (h <= 0) h = 72;
  gRealSizeZoom = (h / 2.54) / gPickRadius;
}

/* ---- Views ---- */

void makeViewRec(ViewRec *out, double zoom, int32_t h, int32_t v) {
  out->zoom = zoom;
  out->hScroll = h;
  out->vScroll = v;
}

void getPWindowView(ViewRec *out, WindowPtr window) {
  if (!isPatternWindow(window)) {
    internalMessageC("can't get a view of a non-pwindow");
    return;
  }
  int32_t h = 0, v = 0;
  getScrollPos(scrollInfoOf(window), &h, 1, &v, 1);
  makeViewRec(out, (*(*docOfWindow(window))->state)->zoom, h, v);
}

void setPWindowView(const ViewRec *view, WindowPtr window) {
  if (!isPatternWindow(window)) {
    internalMessageC("can't set a view of a non-pwindow");
    return;
  }
  DocStateRec *st = *(*docOfWindow(window))->state;
  st->zoom = view->zoom;
  st->pixelsPerCm = (float)(gPickRadius * view->zoom);
  // The ranges come before the values, because a scroll value is clamped to the range in force.
  // Nothing is invalidated here; resetViewCmd does that itself.
  setScrollTotalsFromPage(window);
  setScrollValues(scrollInfoOf(window), view->hScroll, view->vScroll);
}

/* ---- Page and limits ---- */

void setPageSize(PatDoc **doc, int32_t width, int32_t height) {
  (*doc)->pageWidth = width;
  (*doc)->pageHeight = height;
  calcMaxZoom(doc);
}

void setDefaultPageSize(PatDoc **doc) { setPageSize(doc, 500, 500); }

double pageSideCm(const PatDoc *doc, int32_t side) {
  return doc->units == kUnitsImperial ? side * 2.54 : (double)side;
}

/* In centimetres in imperial documents too, as the maximum is: a minimum taken from the page
   sides in inches would lie below the one the page dialog sets, and a zoom-out step would then
   be clamped upwards. */
double minZoomOf(PatDoc **doc) {
  double w = pageSideCm(*doc, (*doc)->pageWidth), h = pageSideCm(*doc, (*doc)->pageHeight);
  double side = w < h ? w : h;
  if (side < 1.0) side = 1.0;
  // At the minimum zoom the shorter page side is 50 pixels long: 200 cm with gPickRadius 5 gives
  // 50 / 1000 = 0.05. The floor of 1 above keeps a zero side from dividing by zero.
  return 50.0 / (gPickRadius * side);
}

// Returns 0 when the change is to be dropped: there is no document, or the zoom already stands at
// the limit it would cross. Otherwise a request beyond a limit is cut to it and returned as
// usable, still with a beep; at 0.99 of the maximum, a step of 1.2 lands on the maximum.
int checkZoomLimits(double *zoom) {
  DocStateRec *st = curState();
  if (!st) return 0;
  double minZoom = minZoomOf(gCurPatDoc);
  if (st->zoom == st->maxZoom && *zoom > st->maxZoom) {
    beepWithMessage(kBeepZoomMax);
    return 0;
  }
  if (st->zoom == minZoom && *zoom < minZoom) {
    beepWithMessage(kBeepZoomMin);
    return 0;
  }
  if (*zoom > st->maxZoom) {
    beepWithMessage(kBeepZoomMax);
    *zoom = st->maxZoom;
  } else if (*zoom < minZoom) {
    *zoom = minZoom;
    beepWithMessage(kBeepZoomMin);
  }
  return 1;
}

/* ---- Zooming ---- */

void setZoom(double zoom, Boolean centre, Point anchor) {
  WindowPtr window = gCurPatWindow;
  DocStateRec *st = curState();
  if (!st || !isPatternWindow(window)) return;
  SetPortWindowPort(window);
  SetOrigin(0, 0);
  ViewRec prev;
  getPWindowView(&prev, window);
  double ratio = zoom / prev.zoom;
  st->zoom = prev.zoom * ratio;
  st->pixelsPerCm = (float)(gPickRadius * st->zoom);
  short oh, ov;
  getScrollOrigin(window, &oh, &ov);
  short fh = anchor.h, fv = anchor.v;
  if (centre) viewCentre(&fh, &fv);
  // x is the scrolled pixel under the anchor, x2 the place of the same model point at the new
  // zoom. With the anchor at 300, a scroll origin of 100 and a ratio of 2, x is 400 and x2 is 800;
  // scrolling by 400 makes the origin 500, and the point shows at 300 again.
  int32_t x = fh + oh, y = fv + ov;
  int32_t x2 = roundHalfAway(x * ratio), y2 = roundHalfAway(y * ratio);
  scrollAfterRangeUpdate(window, x2 - x, y2 - y);
  ViewRec now;
  getPWindowView(&now, window);
  // unitView keeps the 1:1 view and lastView the one at another zoom, so that the user can go back
  // and forth. Leaving 1:1 records both, arriving there records them the other way round, and a
  // change between two other zooms leaves unitView alone.
  if (nearly(prev.zoom, 1.0)) {
    st->unitView = prev;
    st->lastView = now;
  } else if (nearly(st->zoom, 1.0)) {
    st->lastView = prev;
    st->unitView = now;
  } else {
    st->lastView = now;
  }
  afterViewChange(window);
}

/* The view in the command trace: the zoom in millionths and the scroll origin. */
static void traceView(void) {
  if (!gCurPatWindow) return;
  short oh, ov;
  getScrollOrigin(gCurPatWindow, &oh, &ov);
  traceCmd("view", roundHalfAway(curState()->zoom * 1e6), oh, ov, 0);
}

static int zoomStep(Boolean in, Boolean centre) {
  DocStateRec *st = curState();
  // No document counts as done; 0 is returned just for a step refused at a limit.
  if (!st) return 1;
  if (centre) traceCmd("zoomStepCentred", in ? 1 : 0, 0, 0, 0);
  else traceCmd("zoomByStep", in ? 1 : 0, gWheelPoint.h, gWheelPoint.v, 0);
  if (!centre) traceView();
  double z = st->zoom * (in ? kZoomInStep : kZoomOutStep);
  if (!checkZoomLimits(&z)) return 0;
  setZoom(z, centre, gWheelPoint);
  if (!centre) traceView();
  return 1;
}

int zoomByStep(Boolean in) { return zoomStep(in, 0); }

int zoomStepCentred(Boolean in) { return zoomStep(in, 1); }

void zoomToRect(const Rect *r, double refZoom) {
  WindowPtr window = gCurPatWindow;
  if (!curState() || !isPatternWindow(window) || !r) return;
  fitRectOnce(window, r, refZoom, true);
  layoutPWindow(window);
  setOriginFromScroll(window);
  // The first pass, through scrollPWindowBy, left the window's origin at (0, 0), so it is restored
  // before this one. The second pass fits r to the view rectangle as it stands after the layout,
  // and starts again from refZoom, so the scale is not applied twice.
  fitRectOnce(window, r, refZoom, false);
  DocStateRec *st = curState();
  getPWindowView(&st->lastView, window);
  afterViewChange(window);
  gEraseOnUpdate = 1;
}

long zoomToFit(Boolean selectedOnly) {
  traceCmd("zoomToFit", selectedOnly ? 1 : 0, 0, 0, 0);
  PatDoc **doc = gCurPatDoc;
  WindowPtr window = gCurPatWindow;
  if (!doc || !isPatternWindow(window)) return 0;
  DocObjLists *lists = *(*doc)->objLists;
  if (!(*doc)->firstPat && !lists->annots && !lists->images) return 0;
  Rect u = {0, 0, 0, 0};
  bool any = false;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    if ((*p)->status & kStatusHidden) continue;
    if (selectedOnly && !((*p)->status & kStatusSel1)) continue;
    addRect(&u, &any, patRectAtPosition(p));
  }
  for (AnnotRec *a = lists->annots; a; a = a->next) {
    if (a->flags & kObjHidden) continue;
    if (selectedOnly && !(a->flags & kObjSel1)) continue;
    addRect(&u, &any, (a->flags & kAnnotRotated) ? a->rotRect : a->textRect);
  }
  for (ImageObjRec *im = lists->images; im; im = im->next) {
    if (im->flags & kObjHidden) continue;
    if (selectedOnly && !(im->flags & kObjSel1)) continue;
    addRect(&u, &any, Rect{clampShort(im->bounds.y0), clampShort(im->bounds.x0),
                           clampShort(im->bounds.y1), clampShort(im->bounds.x1)});
  }
  if (!any) return 0;
  DocStateRec *st = curState();
  // zoomToRect updates lastView but not unitView, so the 1:1 view has to be stored before it.
  if (nearly(st->zoom, 1.0)) getPWindowView(&st->unitView, window);
  const short margin = (short)(20 * gPickRadius);
  int32_t dx = 0, dy = 0;
  // Just a negative side is moved, to a margin of 100 units with gPickRadius 5: a left of -40
  // gives dx = 140, and a right of 300 becomes 440. The box is shifted here to match what the hook
  // does to the objects below.
  if (u.left < 0) {
    dx = margin - u.left;
    u.right = clampShort(u.right + dx);
    u.left = margin;
  }
  if (u.top < 0) {
    dy = margin - u.top;
    u.bottom = clampShort(u.bottom + dy);
    u.top = margin;
  }
  /* Nothing is left at negative model coordinates. That changes the document, so it is marked
     changed and due for its automatic save (a view command keeps no undo record). */
  if (dx || dy) {
    gMoveAllDocObjectsHook(dx, dy);
    markCurDocModified();
  }
  setOriginFromScroll(window);
  growBy(&u, (short)(5 * gPickRadius));
  zoomToRect(&u, 1.0);
  // Tells whether the document was moved, not whether the view changed.
  return (dx || dy) ? 1 : 0;
}

void zoomToPat(PatRec **pat, WindowPtr window) {
  if (!pat || !isPatternWindow(window)) return;
  GrafPtr savedPort;
  GetPort(&savedPort);
  PatDoc **savedDoc = gCurPatDoc;
  WindowPtr savedWindow = gCurPatWindow;
  // zoomToRect and its helpers work on the current document and window, so both are switched for
  // the call, and the ruler offsets are set again after each switch.
  gCurPatDoc = docOfWindow(window);
  gCurPatWindow = window;
  setRulerOffsets();
  SetPortWindowPort(window);
  Rect r = patRectAtPosition(pat);
  DocStateRec *st = curState();
  if (nearly(st->zoom, 1.0)) getPWindowView(&st->unitView, window);
  setOriginFromScroll(window);
  growBy(&r, (short)(5 * gPickRadius));
  zoomToRect(&r, 1.0);
  gCurPatDoc = savedDoc;
  gCurPatWindow = savedWindow;
  setRulerOffsets();
  SetPort(savedPort);
}

int zoomToDraggedRect(Point start) {
  WindowPtr window = gCurPatWindow;
  DocStateRec *st = curState();
  if (!st || !isPatternWindow(window)) return 0;
  ViewRec before;
  getPWindowView(&before, window);
  short oh, ov;
  getScrollOrigin(window, &oh, &ov);
  DPoint m = makeDPt((start.h + oh) / st->zoom, (start.v + ov) / st->zoom);
  Rect r;
  if (!gTrackZoomRectHook(m, &r) || r.right <= r.left || r.bottom <= r.top) {
    // Leaves the port unscrolled and clipped to its whole area, whatever the tracking set; the
    // remembered views stay untouched.
    SetOrigin(0, 0);
    Rect port;
    GetWindowPortBounds(window, &port);
    ClipRect(&port);
    return 0;
  }
  if (nearly(before.zoom, 1.0)) st->unitView = before;
  zoomToRect(&r, st->zoom);
  leaveZoomMode();
  return 1;
}

void zoomToRealSize(void) {
  DocStateRec *st = curState();
  if (!st) return;
  if (nearly(st->zoom, gRealSizeZoom)) {
    beepWithMessage(kBeepRealSize);
    return;
  }
  if (st->editMode == 51 || st->editMode == 53) gEndToolEditModeHook();
  setZoom(gRealSizeZoom, 1, Point{0, 0});
}

long resetViewCmd(void) {
  traceCmd("resetViewCmd", 0, 0, 0, 0);
  WindowPtr window = gCurPatWindow;
  DocStateRec *st = curState();
  if (!st || !isPatternWindow(window)) return 0;
  if (st->editMode == kEditModeDigitize) {
    gZoomToDigitizedAreaHook();
    return 0;
  }
  ViewRec now;
  getPWindowView(&now, window);
  if (nearly(now.zoom, 1.0) && now.hScroll == 0 && now.vScroll == 0) return 0;
  // At 1:1 but scrolled, lastView is kept, so the way back to the other zoom is not lost.
  if (!nearly(now.zoom, 1.0)) st->lastView = now;
  ViewRec unit = {1.0, 0, 0};
  setPWindowView(&unit, window);
  invalViewArea(window);
  afterViewChange(window);
  return 0;
}

/* ---- Scrolling ---- */

void scrollPWindowBy(WindowPtr window, int32_t dh, int32_t dv) {
  if (!window) return;
  scrollViewBy(scrollInfoOf(window), dh, dv);
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(window);
  // The window's port is left with origin (0, 0) and clipped to its whole area, even when another
  // port is made current again. Code that then measures in scrolled coordinates has to call
  // setOriginFromScroll.
  SetOrigin(0, 0);
  Rect port;
  GetWindowPortBounds(window, &port);
  ClipRect(&port);
  invalViewArea(window);
  if (saved != GetWindowPort(window)) SetPort(saved);
}

void scrollToGradePoint(PatRec **pat, DPoint prev, DPoint next) {
  WindowPtr window = gCurPatWindow;
  DocStateRec *st = curState();
  if (!st || !pat || !isPatternWindow(window)) return;
  DPoint off = (*pat)->pendingOffset;
  short oh, ov;
  getScrollOrigin(window, &oh, &ov);
  int32_t nh = roundHalfAway((next.x + off.x) * st->zoom), nv = roundHalfAway((next.y + off.y) * st->zoom);
  int32_t ph = roundHalfAway((prev.x + off.x) * st->zoom), pv = roundHalfAway((prev.y + off.y) * st->zoom);
  Rect view = gPWinRects[0];
  OffsetRect(&view, oh, ov);
  if (nh >= view.left && nh < view.right && nv >= view.top && nv < view.bottom) return;
  // Scrolling by the distance between the points puts next where prev was on screen: with prev at
  // 500 and next at 720 the view moves by 220, as far as the scroll range allows.
  scrollPWindowBy(window, nh - ph, nv - pv);
}

void moveAllDocObjects(double dx, double dy) {
  PatDoc **doc = gCurPatDoc;
  if (!doc) return;
  // Hidden and unselected objects move too, so the drawing keeps its relative positions.
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    DPoint off = (*p)->pendingOffset;
    setPatOffset(p, off.x + dx, off.y + dy);
  }
  DocObjLists *lists = *(*doc)->objLists;
  for (AnnotRec *a = lists->annots; a; a = a->next) offsetAnnot(a, makeDPt(dx, dy));
  for (ImageObjRec *im = lists->images; im; im = im->next) {
    im->bounds.x0 += dx;
    im->bounds.x1 += dx;
    im->bounds.y0 += dy;
    im->bounds.y1 += dy;
  }
  // A shift keeps the line's direction, so a and b are passed by value and only c changes.
  for (ConstrLineRec *c = lists->constrLines; c; c = c->next) translateLineEq(c->a, c->b, &c->c, dx, dy);
}

void markCurDocModified(void) {
  DocStateRec *st = curState();
  if (!st) return;
  st->dispA = (uint8_t)(st->dispA | kDispAModified);
  st->autosaveDirty = 1;
}
