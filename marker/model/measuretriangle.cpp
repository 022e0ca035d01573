/*
 * measuretriangle.cpp: the free-space cross and the measuring triangle (see measuretriangle.h).
 */
#include "marker/model/measuretriangle.h"

#include <math.h>

#include "geometry/units.h"
#include "marker/model/bump.h"
#include "marker/model/bumphooks.h"
#include "marker/model/guidelines.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/queries.h"
#include "output/draw/drawmarks.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/memfail.h"

namespace {

// Times a press to choose between two loops, one for the cross and one for the triangle, each of
// which holds control until its input ends. Both turn window points into model points through the
// pane origin and show lengths through the same unit conversion. Both draw straight onto the port
// in exclusive-or, so a shape must be drawn a second time with the same points, and in the same
// pen mode, before the saved pen state is put back.
constexpr double kShownTol = 0.0001;

void paneOrigin(int32_t *h, int32_t *v) {
  WindowPtr w = gCurMarker ? gMrkShellHooks.findMarkerWindow(gCurMarker) : nullptr;
  gMarkerQueryHooks.getMarkerOrigin(w, h, v);
}

/* Model units to the shown unit: centimetres, or inches. */
double shown(double units) {
  double cm = units / kModelUnitsPerCm;
  if (gCurMarker && (*(*gCurMarker)->patDoc)->units == 2) cm /= 2.54;
  return cm;
}

void line(Point a, Point b) {
  MoveTo(a.h, a.v);
  LineTo(b.h, b.v);
}

void drawTriangle(Point click, Point q) {
  MoveTo(click.h, click.v);
  LineTo(q.h, click.v);
  LineTo(q.h, q.v);
  LineTo(click.h, click.v);
}

}  // namespace

void doMeasureClick(Point point) {
  // The later unsigned difference stays right even when the tick counter wraps round during the
  // press.
  const uint32_t start = TickCount();
  /* The release ends the wait early: the answer is the triangle either way. */
  while (TickCount() - start < kMeasureHoldTicks && StillDown()) Delay(1, nullptr);
  if (StillDown()) showFreeSpaceAt(point);
  else trackMeasureLine(point);
}

void showFreeSpaceAt(Point point) {
  if (!gCurMarker) return;
  int32_t h = 0, v = 0;
  paneOrigin(&h, &v);
  const DPoint p = paneWindowToModel(point, h, v);
  // Written as a negated comparison so that a position that is not a number is turned away too.
  if (!(p.x < markerUsedLength())) {
    SysBeep(1);
    return;
  }
  double up, down, right, left;
  freeDistances4(p, &up, &down, &right, &left);
  // Signs are dropped because the end points below add or subtract each distance by its direction.
  up = fabs(up);
  down = fabs(down);
  right = fabs(right);
  left = fabs(left);
  gBumpHooks.showSpanInStatus(shown(left + right), shown(up + down));

  // The clip is saved before anything in the port changes, so the early return leaves nothing to
  // undo.
  RgnHandle saved = NewRgn();
  if (fatalIfNil(saved)) return;
  GetClip(saved);
  Rect pane;
  gBumpHooks.markerPaneRect(&pane);
  ClipRect(&pane);
  PenState pen;
  GetPenState(&pen);
  PenMode(patXor);
  const Point hl = paneModelToWindow(DPoint{p.x - left, p.y}, h, v), hr = paneModelToWindow(DPoint{p.x + right, p.y}, h, v);
  const Point vt = paneModelToWindow(DPoint{p.x, p.y - up}, h, v), vb = paneModelToWindow(DPoint{p.x, p.y + down}, h, v);
  line(hl, hr);
  line(vt, vb);
  while (StillDown()) {
    if (tbNoMoreEvents()) break;
    Delay(1, nullptr);
  }
  line(hl, hr);
  line(vt, vb);
  SetPenState(&pen);
  SetClip(saved);
  DisposeRgn(saved);
}

void trackMeasureLine(Point point) {
  int32_t h = 0, v = 0;
  paneOrigin(&h, &v);
  const DPoint p0 = paneWindowToModel(point, h, v);
  PenState pen;
  GetPenState(&pen);
  PenMode(patXor);
  drawSmallXMark(point);
  bool drawn = false;
  Point last = point;
  double shownDx = 0, shownDy = 0;
  for (;;) {
    EventRecord e;
    // Releases are taken from the queue and ignored, so the end of the starting click does not end
    // the triangle.
    if (GetNextEvent(mDownMask | mUpMask | osMask, &e) && e.what == mouseDown) break;
    Point q;
    GetMouse(&q);
    const DPoint mq = paneWindowToModel(q, h, v);
    const double dx = shown(fabs(p0.x - mq.x)), dy = shown(fabs(p0.y - mq.y));
    // Compared in shown units: a change of 0.00005 redraws nothing. The first pass draws whatever
    // the offsets are.
    if (!drawn || fabs(dx - shownDx) >= kShownTol || fabs(dy - shownDy) >= kShownTol) {
      if (drawn) drawTriangle(point, last);
      drawTriangle(point, q);
      drawn = true;
      // Remembers the corner now on screen, since erasing needs exactly that point and not the
      // newest mouse position.
      last = q;
      shownDx = dx;
      shownDy = dy;
      gBumpHooks.showMeasureInStatus(dx, dy, sqrt(dx * dx + dy * dy));
    }
    /* Without a person or a script nothing can end the triangle. */
    if (tbNoMoreEvents()) break;
  }
  if (drawn) drawTriangle(point, last);
  drawSmallXMark(point);
  SetPenState(&pen);
}
