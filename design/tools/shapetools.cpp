/*
 * shapetools.cpp: the one-tracking tools (see shapetools.h).
 */
#include "design/tools/shapetools.h"

#include <math.h>

#include "design/tools/circlepat.h"
#include "design/tools/rubberband.h"
#include "design/tools/constraints.h"
#include "design/tools/entryfields.h"
#include "design/tools/snapping.h"
#include "design/tools/patclick.h"
#include "design/tools/toolcursor.h"
#include "geometry/edge.h"
#include "geometry/edgeproject.h"
#include "geometry/hittest.h"
#include "geometry/tolerances.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "output/draw/drawcolors.h"
#include "output/draw/drawmarks.h"
#include "output/draw/outputcmds.h"
#include "output/draw/patdraw.h"
#include "patmodel/current.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patview.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "services/ui/beeps.h"
#include "services/ui/memfail.h"
#include "shell/views/screenbounds.h"
#include "shell/views/zoom.h"
#include "shell/windows/furniture.h"
#include "shell/windows/scrollbars.h"

namespace {

// Turns one rubber-band gesture into one result: a new pattern, a rectangle, a panned view, a
// stored ruler origin or a second point. The simple tools hand the whole gesture to
// trackRubberBand and then act on the end points it reports. trackOutlinePoint runs its own event
// loop instead, because a refused click may be tried again, and passes candidates to
// acceptOutlinePointClick. The tools act on gCurPatDoc and gCurPatWindow, which must already name
// the target. What a band leaves on screen is erased at once or invalidated for the next update.
constexpr double kEndSnapPixelsSq = 36.0;  /* 6 pixels: a point this near an edge's end is on it */

Rect spanOf(Point a, Point b) {
  Rect r;
  SetRect(&r, a.h < b.h ? a.h : b.h, a.v < b.v ? a.v : b.v, a.h < b.h ? b.h : a.h,
          a.v < b.v ? b.v : a.v);
  return r;
}

/* Invalidates the rectangle of the two window points grown by one pixel on every side. */
void invalSpan(Point a, Point b) {
  if (gCurPatWindow == nullptr) return;
  Rect r = spanOf(a, b);
  InsetRect(&r, -1, -1);
  // Right and bottom edges are exclusive, so after the inset they need one more pixel: h from 10
  // to 30 becomes left 9 and right 32, which covers pixels 9 to 31.
  r.right++;
  r.bottom++;
  invalPortRect(gCurPatWindow, &r);
}

/* Sets the current pattern window's port with its origin from the scroll bars. */
void enterViewPort(void) {
  if (gCurPatWindow == nullptr) return;
  SetPortWindowPort(gCurPatWindow);
  setOriginFromScroll(gCurPatWindow);
}

/* A grey rectangle tracked from the window point start; the feedback is erased. */
void trackGreyRect(int32_t kind, int clickMode, DPoint start, Point *startWin, Rect *out) {
  Point endWin;
  DPoint endModel;
  trackRubberBand(kind, clickMode, startWin, &endWin, start, &endModel);
  *out = spanOf(*startWin, endWin);
  eraseRubberBand(&gRubberBand);  /* the band's last frame goes */
}

DPoint offsetOf(PatRec **pat) {
  DPoint off = {0.0, 0.0};
  if (pat != nullptr) getPatPendingOffset(pat, &off);
  return off;
}

/* With snapping off: the point on the edge's start or end vertex when within 6 pixels
   (start first); the vertex, or nil. */
VertexRec *snapToEdgeEnd(EdgeRec *edge, DPoint *pt) {
  const double zoom = gCurPatDoc ? (*(*gCurPatDoc)->state)->zoom : 1.0;
  // The pixel radius is turned into model units, squared: at zoom 2 the limit is 36 / 4 = 9, which
  // is 3 units, so the reach on screen does not change with the zoom.
  const double tolSq = kEndSnapPixelsSq / (zoom * zoom);
  const DPoint off = offsetOf(edge->owner);
  VertexRec *ends[2] = {edge->start, edge->end};
  for (VertexRec *v : ends) {
    // Vertices are stored without their pattern's pending offset while pt is where the outline is
    // drawn, so the offset is added before comparing.
    DPoint at = makeDPt(v->pos.x + off.x, v->pos.y + off.y);
    if (distSqDPt(at, *pt) < tolSq) {
      *pt = at;
      return v;
    }
  }
  return nullptr;
}

} // namespace

/* ---- Shape tools ---- */

int trackRectPat(DPoint start) {
  PatDoc **doc = gCurPatDoc;
  if (doc == nullptr) return 0;
  Point sw, ew;
  DPoint end;
  trackRubberBand(kBandRect, kClickOrDragToFinish, &sw, &ew, start, &end);
  if (sw.h == ew.h || sw.v == ew.v) {
    invalSpan(sw, ew);
    return 0;
  }
  double minX, minY, maxX, maxY;
  orderDPtBounds(start, end, &minY, &minX, &maxY, &maxX);
  Handle h = NewHandle((Size)(4 * sizeof(DPoint)));
  if (allocFailed(h)) {
    invalSpan(sw, ew);
    return 0;
  }
  DPoint *p = (DPoint *)*h;
  // The corners come from the ordered bounds, so the drag's direction does not matter: (100, 50)
  // to (40, 90) gives (40, 50), (100, 50), (100, 90), (40, 90).
  p[0] = makeDPt(minX, minY);
  p[1] = makeDPt(maxX, minY);
  p[2] = makeDPt(maxX, maxY);
  p[3] = makeDPt(minX, maxY);
  const int made = makePatFromPoints(doc, 4, h, 0);
  // The handle still belongs to this function after the call, so it is disposed whether or not the
  // pattern was made.
  DisposeHandle(h);
  /* The band's frame lies one pixel outside the new outline on two sides: it goes with the
     next update. */
  invalSpan(sw, ew);
  if (!made) return 0;
  PatRec **pat = (*doc)->firstPat;
  // The new pattern is the head of the list. If its ring cannot be made counter-clockwise it is
  // deleted again, and the head which that call returns must be stored, or firstPat would keep
  // pointing at the deleted pattern.
  if (!assureCcwise(pat)) {
    (*doc)->firstPat = deleteFirstPat(pat, 1);
    return 0;
  }
  drawPat(pat);
  drawPatDoc();
  return 1;
}

int trackCirclePat(DPoint centre) {
  if (gCurPatDoc == nullptr) return 0;
  Point sw, ew;
  DPoint end;
  trackRubberBand(kBandCircle, kClickToFinish, &sw, &ew, centre, &end);
  // A radius needs just one coordinate to differ, so a purely sideways move is accepted, unlike in
  // the rectangle tool.
  if (sw.h == ew.h && sw.v == ew.v) {
    invalSpan(sw, ew);
    return 0;
  }
  return makeCircleThroughPt(centre, end);
}

/* ---- Rectangles ---- */

int trackZoomRect(DPoint start, Rect *out) {
  enterViewPort();
  Point sw;
  /* A drag ends at its release; a click leaves the rectangle waiting for the second one. */
  trackGreyRect(kBandGreyRect, kClickOrDragToFinish, start, &sw, out);
  return out->right > out->left && out->bottom > out->top;
}

int trackOutputRect(DPoint start, Rect *out) {
  enterViewPort();
  Point sw;
  trackGreyRect(kBandOutputRect, kClickToFinish, start, &sw, out);
  return out->right > out->left && out->bottom > out->top;
}

int trackDragRect(Point *start, Rect *out) {
  DPoint m;
  // The model start is worked out before tracking, because start is then overwritten with the
  // point that the tracking reports.
  viewPtToModel(*start, &m);
  trackGreyRect(kBandGreyRect, kReleaseToFinish, m, start, out);
  return 1;
}

/* ---- Panning and the ruler origin ---- */

int trackPan(DPoint start) {
  enterViewPort();
  Point sw, ew;
  DPoint end;
  trackRubberBand(kBandPan, kReleaseToFinish, &sw, &ew, start, &end);
  return 1;
}

void rulerCornerRect(Rect *out) {
  SetRect(out, gRulerBandLeft, gRulerBandTop, gRulerLeft, gRulerTop);
}

void invalRulerOriginLines(DPoint originCm) {
  if (isNearDPt(originCm, makeDPt(0.0, 0.0), 0.0001) || gCurPatWindow == nullptr) return;
  Point p;
  modelToViewPt(makeDPt(originCm.x * kModelUnitsPerCm, originCm.y * kModelUnitsPerCm), &p);
  Rect port;
  GetPortBounds(GetWindowPort(gCurPatWindow), &port);
  Rect band;
  // The right edge is exclusive: for a line at h 50 the band runs from 49 to 51 and covers pixels
  // 49 and 50.
  SetRect(&band, (short)(p.h - 1), port.top, (short)(p.h + 1), port.bottom);
  invalPortRect(gCurPatWindow, &band);
  SetRect(&band, port.left, (short)(p.v - 1), port.right, (short)(p.v + 1));
  invalPortRect(gCurPatWindow, &band);
}

int trackRulerOrigin(DPoint start) {
  if (gCurPatDoc == nullptr) return 0;
  Point sw, ew;
  DPoint end;
  trackRubberBand(kBandCrossHair, kReleaseToFinish, &sw, &ew, start, &end);
  Rect port = {0, 0, 0, 0};
  if (GrafPtr cur = tbCurrentPort()) GetPortBounds(cur, &port);
  // The tracked point counts from the scrolled port origin while the corner box counts from the
  // window's top left, so the port's corner is taken off: h 210 with port.left 200 becomes 10. A
  // Point holds v before h.
  const Point local = {(short)(ew.v - port.top), (short)(ew.h - port.left)};
  Rect corner;
  rulerCornerRect(&corner);
  DPoint origin = makeDPt(0.0, 0.0);
  // A drop on the corner box keeps the (0, 0) set above, which resets the origin. Elsewhere each
  // axis is clamped on its own, so a negative x does not discard y.
  if (!PtInRect(local, &corner)) {
    origin.x = end.x < 0.0 ? 0.0 : end.x / kModelUnitsPerCm;
    origin.y = end.y < 0.0 ? 0.0 : end.y / kModelUnitsPerCm;
  }
  DocStateRec *st = *(*gCurPatDoc)->state;
  // Both the old and the new lines need redrawing, and the old origin must be read before
  // readoutOrigin is overwritten.
  invalRulerOriginLines(st->readoutOrigin);
  invalRulerOriginLines(origin);
  /* The cross-hair stays drawn where the button came up; it goes with the update too. */
  if (gCurPatWindow != nullptr) {
    Rect band;
    SetRect(&band, (short)(ew.h - 1), port.top, (short)(ew.h + 1), port.bottom);
    invalPortRect(gCurPatWindow, &band);
    SetRect(&band, port.left, (short)(ew.v - 1), port.right, (short)(ew.v + 1));
    invalPortRect(gCurPatWindow, &band);
  }
  // Fetched again because a pointer taken out of a handle may go stale when the calls in between
  // move memory.
  st = *(*gCurPatDoc)->state;
  st->readoutOrigin = origin;
  return 1;
}

/* ---- Second points ---- */

int trackSecondPoint(DPoint first, DPoint *second) {
  Point sw, ew;
  /* A drag ends at its release; a click leaves the band waiting for the second one. */
  trackRubberBand(kBandPointMark, kClickOrDragToFinish, &sw, &ew, first, second);
  return 1;
}

EdgeRec *acceptOutlinePointClick(Point p, RubberBandRec *band, EdgeRec *required, DPoint *out,
                                 long *seg, int32_t *snapMode, int cutLine) {
  Point cp;
  double x, y;
  constrainFromAnchor(band, p, &cp, &x, &y, out);
  *snapMode = curSnapMode();
  // The typed value must be committed before snapping, since the percentage and distance modes
  // refuse an uncommitted one.
  commitEntryField();
  if (!snapPointToPattern(*snapMode, &cp, out)) return nullptr;
  *seg = 0;
  EdgeRec *edge = cutLine ? findCutEdgeNearPt(*out, seg) : findEdgeNearPt(*out, seg);
  if (edge == nullptr) {
    beepWithMessage(cutLine ? (short)kBeepNoCutEdge : (short)kBeepNoEdge);
    return nullptr;
  }
  if (required != nullptr && edge->owner != required->owner) {
    beepWithMessage(kBeepOtherPattern);
    return nullptr;
  }
  if (*snapMode == kSnapOff) {
    if (VertexRec *v = snapToEdgeEnd(edge, out)) {
      *snapMode = 5;
      // On a split line the ring's first vertex and the one before it, its two ends, are accepted;
      // a vertex between them is refused.
      if (v->flags & kVFlagSplitLine) {
        VertexRec *ring = patSplitRing(edge->owner);
        if (ring == nullptr || (v != ring && v != ring->prev)) {
          beepWithMessage(kBeepOtherPattern);
          return nullptr;
        }
      }
    }
  }
  // A point not put on a vertex is moved onto the picked segment. The projection works in pattern
  // coordinates, so the offset comes off before it and goes back on after; if it fails, out keeps
  // the clicked place.
  if (*snapMode != 5) {
    const DPoint off = offsetOf(edge->owner);
    double px = out->x, py = out->y, param = 0.0;
    if (projectPtOnEdgePoly(makeDPt(out->x - off.x, out->y - off.y), edge, *seg, &px, &py, &param))
      *out = makeDPt(px + off.x, py + off.y);
  }
  Point at;
  modelToViewPt(*out, &at);
  modelToViewXY(out->x, out->y, &x, &y);
  band->draw(band, at, x, y, kBandFinish);
  return edge;
}

EdgeRec *trackOutlinePoint(DPoint first, EdgeRec *required, DPoint *out, long *seg,
                           int32_t *snapMode, int cutLine) {
  TrackLoop loop;
  beginTrackLoop(&loop);
  Point sp;
  double x, y;
  modelToViewPt(first, &sp);
  modelToViewXY(first.x, first.y, &x, &y);
  *out = first;
  *seg = 0;
  *snapMode = curSnapMode();
  RubberBandRec *band = initRubberBand(kBandOutlineMark, sp, x, y);
  band->draw(band, sp, x, y, kBandStart);
  band->draw(band, sp, x, y, kBandMove);
  loop.lastMoved = trackMousePt(&loop);
  for (;;) {
    Point where;
    const int kind = nextTrackEvent(&loop, &where);
    bool tryClick = false;
    if (kind == kTrackClick) {
      if (trackClaims(&loop)) trackSnapModeCheck(&loop, band, 0);
      else tryClick = true;
    } else if (kind == kTrackKey) {
      tryClick = toolKey(&loop) > 0;
      where = trackMousePt(&loop);
      if (!tryClick) trackSnapModeCheck(&loop, band, 0);
    } else if (kind == kTrackIdle) {
      trackIdleStep(&loop, band, where);
    }
    // When input ends, the last position gets one try as a click, and a refusal then leaves the
    // loop below instead of waiting for more events.
    if (kind == kTrackEnd) tryClick = true;
    if (!tryClick) continue;
    EdgeRec *edge = acceptOutlinePointClick(where, band, required, out, seg, snapMode, cutLine);
    if (edge != nullptr) return edge;
    // With a snap mode on, a refused click keeps the band so that the user can try again.
    if (curSnapMode() == kSnapOff || kind == kTrackEnd) {
      /* The anchor's marker, drawn once more, goes. */
      PenState saved;
      GetPenState(&saved);
      PenNormal();
      // Drawing in exclusive-or a second time restores the pixels beneath the marker.
      PenMode(kModeXor);
      drawPointXMark(band->anchor);
      SetPenState(&saved);
      return nullptr;
    }
  }
}

/* ---- The views' hooks ---- */

static void panHook(DPoint start) { trackPan(start); }

void installViewTracking(void) {
  gTrackZoomRectHook = trackZoomRect;
  gTrackHandPanHook = panHook;
}
