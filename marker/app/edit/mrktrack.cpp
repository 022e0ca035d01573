/*
 * mrktrack.cpp: the mouse trackers of the marker window (see mrktrack.h).
 */
#include "marker/app/edit/mrktrack.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "geometry/dpoint.h"
#include "marker/app/commands/mrkselect.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkkeys.h"
#include "marker/app/shell/mrklayout.h"
#include "marker/app/shell/mrktools.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/queries.h"
#include "output/draw/drawcolors.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/sound.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/util/hooktrace.h"
#include "shell/app/apphooks.h"
#include "shell/app/eventloop.h"

// Follows the pointer in the marker window for the selection rectangle, a line across the port, a
// drawn polyline and hand scrolling. The trackers share this one record of kind, anchor, last
// point and feedback routine, so only one can run at a time; each starts it, loops over events and
// calls the feedback with a start, move or end phase. Figures are drawn in exclusive or, so
// drawing one again at the last point erases it. Except for the line across, the loops run between
// focusPane and unfocus, in pane coordinates. A finished polyline becomes a pattern in a document
// of its own, is named in a dialog and is handed on through a hook.
TrackerRec gTracker = {0, {0, 0}, {0, 0}, nullptr};
// Set only when the name dialog is confirmed with a non-empty name; nameDrawnPiece clears it
// before the dialog runs.
uint8_t gDrawnPieceNamed = 0;
char gDrawnPieceName[256] = "";

namespace {

/* The high byte of a mouse-moved operating-system event's message. */
constexpr uint32_t kMouseMovedMessage = 0xFA;

/* The screen point of the polyline's first vertex, in pane coordinates. */
Point gFirstVertexPoint = {0, 0};

void originFromQueries(WindowPtr window) {
  traceHookDefault("gMrkTrackHooks.originFromQueries");
  int32_t h = 0, v = 0;
  gMarkerQueryHooks.getMarkerOrigin(window, &h, &v);
  SetOrigin((short)h, (short)v);
  Rect pane = gMrkPanes[0];
  // The clip is given in local coordinates, so it shifts with the origin to cover the same pixels:
  // with origin (100, 40), a pane starting at (0, 0) clips from (100, 40).
  OffsetRect(&pane, (short)h, (short)v);
  ClipRect(&pane);
}
int noAutoScroll(Point) {
  traceHookDefault("gMrkTrackHooks.noAutoScroll");
  // Reports that nothing scrolled, so the feedback keeps the point it was given.
  return 0;
}
void rangesRecorded(WindowPtr) {
  traceHookDefault("gMrkTrackHooks.rangesRecorded");
  traceCmd("setMarkerScrollRanges", 0, 0, 0, 0);
}
void scrollRecorded(WindowPtr, int32_t dh, int32_t dv) {
  traceHookDefault("gMrkTrackHooks.scrollRecorded");
  traceCmd("scrollMarkerBy", dh, dv, 0, 0);
}
int addNotBuilt(PatRec **, PatDoc **, const char *) {
  traceHookDefault("gMrkTrackHooks.addNotBuilt");
  traceCmd("addDrawnPattern", 0, 0, 0, 0);
  // Zero means the pattern was not taken over, and nameDrawnPiece then deletes it.
  return 0;
}
void defaultDrawnName(char *out) {
  traceHookDefault("gMrkTrackHooks.defaultDrawnName");
  // One more than the garments present: with three, the proposal is "Drawn piece 4"; without a
  // marker it is 1. The buffer must hold 256 bytes.
  const int32_t n = gCurMarker ? (*gCurMarker)->garmentCount + 1 : 1;
  snprintf(out, 256, "Drawn piece %ld", (long)n);
}

// Null when any link of the chain is missing. The result points into a handle's block, which may
// move when memory is allocated, so callers fetch it again after allocating.
MrkStateRec *curState(void) {
  MrkDoc **doc = gCurMarker;
  return doc && (*doc)->patDoc && (*(*doc)->patDoc)->state ? *(*(*doc)->patDoc)->state : nullptr;
}

void line(Point a, Point b) {
  MoveTo(a.h, a.v);
  LineTo(b.h, b.v);
}

void setPat(bool black) { PenPat(black ? &gPatBlack : &gPatGray); }

// Accepts the corners in any order. Right and bottom lie one past the last pixel, as QuickDraw
// expects: (10, 20) and (4, 25) give left 4, top 20, right 11, bottom 26.
Rect frameOf(Point a, Point b) {
  Rect r;
  r.left = a.h < b.h ? a.h : b.h;
  r.right = (short)((a.h < b.h ? b.h : a.h) + 1);
  r.top = a.v < b.v ? a.v : b.v;
  r.bottom = (short)((a.v < b.v ? b.v : a.v) + 1);
  return r;
}

// Only one coordinate of the point counts; the ends come from the current port's bounds, in its
// current origin.
void lineAcross(uint8_t kind, Point p) {
  GrafPtr port;
  GetPort(&port);
  Rect r;
  GetPortBounds(port, &r);
  if (kind == kTrackLineH) {
    MoveTo((short)(r.left + 1), p.v);
    LineTo((short)(r.right - 16), p.v);
  } else {
    MoveTo(p.h, (short)(r.top + 1));
    LineTo(p.h, (short)(r.bottom - 16));
  }
}

/* The tracker's feedback for the point at the last point, drawn once (exclusive or). */
void drawFigure(TrackerRec *t, Point p) {
  switch (t->kind) {
    case kTrackRect: {
      setPat(false);
      Rect r = frameOf(t->anchor, p);
      FrameRect(&r);
      break;
    }
    case kTrackLineH:
    case kTrackLineV:
      setPat(false);
      lineAcross(t->kind, p);
      break;
    case kTrackRubber:
      setPat(true);
      line(t->anchor, p);
      break;
    // The hand has no figure, and the closing kind draws its lines in the end phase only.
    default: break;
  }
}

// Peeks before taking, so another kind of operating-system event at the front stays queued for the
// main loop.
bool nextEvent(EventMask mask, EventRecord *e) {
  /* A tracker follows the pointer itself; the mouse-moved events queued meanwhile are taken, so
     that what comes after them (the release, say) can come. */
  EventRecord moved;
  while (EventAvail(osMask, &moved) && (moved.message >> 24) == kMouseMovedMessage) GetNextEvent(osMask, &moved);
  Boolean got = gAppHooks.waitEvent ? gAppHooks.waitEvent(mask, e, gSleepTicks, nullptr, 1)
                                    : WaitNextEvent(mask, e, gSleepTicks, nullptr);
  if (gMrkAppHooks.yieldThreads) gMrkAppHooks.yieldThreads();
  // Without an event the record may hold anything; marking it null keeps the callers' tests on the
  // kind reliable.
  if (!got) e->what = nullEvent;
  return got;
}

// The result depends on the current port and origin, so it must be read while the pane is still
// focused.
Point eventPoint(const EventRecord &e) {
  Point p = e.where;
  GlobalToLocal(&p);
  return p;
}

Point mouseNow(void) {
  Point p;
  GetMouse(&p);
  return p;
}

bool samePoint(Point a, Point b) { return a.h == b.h && a.v == b.v; }

/* The window point as a point of the marker pane with its origin set. */
Point focusPane(WindowPtr window, Point windowPoint) {
  if (window) SetPortWindowPort(window);
  // The origin is cleared first because the point comes in window coordinates. It then passes
  // through global coordinates to pick up the scroll: window point (30, 20) with scroll origin
  // (100, 40) becomes (130, 60).
  SetOrigin(0, 0);
  Point p = windowPoint;
  LocalToGlobal(&p);
  gMrkTrackHooks.setMrkOriginFromScroll(window);
  GlobalToLocal(&p);
  return p;
}

void unfocus(void) {
  // The bounds are read after the origin is reset, so the clip opened here is in plain window
  // coordinates. A tracker that called focusPane must end with this, or later drawing stays
  // shifted and clipped.
  SetOrigin(0, 0);
  GrafPtr port;
  GetPort(&port);
  Rect r;
  GetPortBounds(port, &r);
  ClipRect(&r);
}

/* The fabric in pane pixels, each bound rounded to the nearest whole pixel. */
void fabricPixels(short *left, short *top, short *right, short *bottom) {
  MrkDoc **doc = gCurMarker;
  const MrkDRect f = doc && (*doc)->options ? (*(*doc)->options)->fabricRect : MrkDRect{0, 0, 0, 0};
  double l, t, r, b;
  modelToViewXY(f.left, f.top, &l, &t);
  modelToViewXY(f.right, f.bottom, &r, &b);
  *left = (short)lround(l);
  *top = (short)lround(t);
  *right = (short)lround(r);
  *bottom = (short)lround(b);
}

// The pointer holds only until the vertex handle is resized; fetch it again afterwards.
DPoint *vertices(void) {
  MrkStateRec *st = curState();
  return st && st->workPoints ? (DPoint *)*st->workPoints : nullptr;
}

/* The vertex handle at n records; a failure is fatal (the program ends). */
void resizeVertices(int32_t n) {
  MrkStateRec *st = curState();
  // The count is raised or lowered only after the resize succeeded, so it does not exceed what the
  // handle holds. The caller has already checked that the state and the handle exist.
  SetHandleSize(st->workPoints, (Size)(n * (int32_t)sizeof(DPoint)));
  const OSErr err = MemError();
  if (err != noErr) fatalErrorAlert(err);
  curState()->workPointCount = n;
}

int selectRectForSelection(Point start, Rect *rect, int endKind) {
  if (!trackSelectRect(start, rect, endKind)) return 0;
  /* The selection reads window coordinates. */
  int32_t h = 0, v = 0;
  // Takes the scroll off again: with origin (100, 40), a left top of (130, 60) becomes (30, 20).
  gMarkerQueryHooks.getMarkerOrigin(gMarkerWindow, &h, &v);
  OffsetRect(rect, (short)-h, (short)-v);
  return 1;
}

} // namespace

// Every entry starts with a routine, which is why the trackers call them without a null test.
MrkTrackHooks gMrkTrackHooks = {originFromQueries, noAutoScroll, rangesRecorded, scrollRecorded,
                                addNotBuilt, defaultDrawnName};

// Overwrites the shared record, so a tracker pointer held from an earlier start then describes the
// new one.
TrackerRec *startTracker(Point point, uint8_t kind) {
  gTracker.kind = kind;
  gTracker.anchor = point;
  gTracker.last = point;
  gTracker.feedback = kind == kTrackHand ? handScrollFeedback : drawTrackerFeedback;
  return &gTracker;
}

void drawTrackerFeedback(TrackerRec *t, Point point, int phase) {
  PenState saved;
  GetPenState(&saved);
  PenNormal();
  PenMode(patXor);
  switch (phase) {
    case kPhaseStart:
      drawFigure(t, t->last);
      break;
    case kPhaseMove: {
      // Erases the figure at its old place, before scrolling can move the pixels beneath it.
      drawFigure(t, t->last);
      // The lines across skip auto-scrolling; their tracker does not set the pane's origin either.
      if (t->kind != kTrackLineH && t->kind != kTrackLineV) {
        // Scrolling changes the origin, so the pointer's place is kept in global coordinates and
        // converted back. The anchor is left alone and so stays fixed to the marker's content.
        Point global = point;
        LocalToGlobal(&global);
        // The caller's pen is put back for the scroll, so that anything drawn there does not use
        // the exclusive-or mode.
        SetPenState(&saved);
        const bool scrolled = gMrkTrackHooks.autoScrollTowards(point) != 0;
        if (scrolled) {
          gMrkTrackHooks.setMrkOriginFromScroll(gMarkerWindow);
          point = global;
          GlobalToLocal(&point);
        }
        PenNormal();
        PenMode(patXor);
      }
      drawFigure(t, point);
      t->last = point;
      break;
    }
    case kPhaseEnd:
      switch (t->kind) {
        case kTrackRect:
        case kTrackLineH:
        case kTrackLineV: drawFigure(t, t->last); break;
        case kTrackRubber:
          // Erases the elastic line, then draws the segment to the final point, which stays on
          // screen as an edge of the polyline.
          drawFigure(t, t->last);
          setPat(true);
          line(t->anchor, point);
          break;
        case kTrackClosing:
          // Takes back a vertex. With edge A-B and the pointer at P, the anchor is B and the point
          // passed is A: the first line erases A-B, the second the elastic B-P.
          setPat(true);
          line(point, t->anchor);
          line(t->anchor, t->last);
          break;
        default: break;
      }
      t->last = point;
      break;
    default: break;
  }
  SetPenState(&saved);
}

void handScrollFeedback(TrackerRec *t, Point point, int phase) {
  if (phase == kPhaseStart) {
    t->last = point;
    return;
  }
  if (phase != kPhaseMove) return;
  // The content follows the hand: a pointer that moves 12 to the right gives a dh of -12.
  const int32_t dh = t->last.h - point.h, dv = t->last.v - point.v;
  // Small moves are not lost: the last point stays put, so they add up until one direction reaches
  // the minimum.
  if (abs(dh) < kHandMinMove && abs(dv) < kHandMinMove) return;
  WindowPtr w = gMarkerWindow;
  gMrkTrackHooks.setMarkerScrollRanges(w);
  gMrkTrackHooks.scrollMarkerBy(w, dh, dv);
  invalMarkerContent(w);
  redrawMarkerWindow(w);
  // The redraw may leave another port or origin set, and the tracking loop reads the mouse in
  // both. The last point is not updated, because once the origin has moved, the same screen
  // position reads as the grabbed point again.
  if (w) SetPortWindowPort(w);
  gMrkTrackHooks.setMrkOriginFromScroll(w);
}

int trackSelectRect(Point point, Rect *rect, int endEventKind) {
  const Point p = focusPane(gMarkerWindow, point);
  TrackerRec *t = startTracker(p, kTrackRect);
  t->feedback(t, p, kPhaseStart);
  Point end = p;
  for (;;) {
    EventRecord e;
    nextEvent(mDownMask | mUpMask, &e);
    // The caller picks the ending: a release for dragging, or a press for click-move-click. Other
    // events only let the loop go round.
    if (e.what == endEventKind) {
      end = eventPoint(e);
      t->feedback(t, end, kPhaseEnd);
      break;
    }
    const Point m = mouseNow();
    // An unmoved pointer is not redrawn, which would only make the figure flicker.
    if (!samePoint(m, t->last)) t->feedback(t, m, kPhaseMove);
  }
  unfocus();
  *rect = frameOf(p, end);
  // Removes the extra pixel that frameOf adds, so a drag from (10, 20) to (30, 50) returns right
  // 30 and bottom 50.
  rect->right = (short)(rect->right - 1);
  rect->bottom = (short)(rect->bottom - 1);
  // Both directions must differ, so a purely horizontal or vertical drag returns 0 although the
  // rectangle is filled in.
  return end.h != p.h && end.v != p.v;
}

int trackLineAcross(Point point, Point *out, int endEventKind, int horizontal) {
  // The point is taken in the port's coordinates as they stand, and the result comes back in the
  // same ones.
  TrackerRec *t = startTracker(point, horizontal ? kTrackLineH : kTrackLineV);
  t->feedback(t, point, kPhaseStart);
  for (;;) {
    EventRecord e;
    /* Mouse-moved events are taken too: they carry the pointer, and left queued they would
       hold back the input behind them. */
    nextEvent(mDownMask | mUpMask | osMask, &e);
    if (e.what == endEventKind) {
      t->feedback(t, eventPoint(e), kPhaseEnd);
      break;
    }
    const Point m = mouseNow();
    if (!samePoint(m, t->last)) t->feedback(t, m, kPhaseMove);
  }
  *out = t->last;
  // A horizontal line travels vertically, so only that coordinate tells whether it moved.
  return horizontal ? t->last.v != point.v : t->last.h != point.h;
}

Point constrainPolylinePoint(Point p, Point anchor, int shift) {
  if (shift) {
    // Keeps the longer direction, a tie going to the horizontal. With anchor (100, 100), the point
    // (140, 115) becomes (140, 100).
    if (abs(p.v - anchor.v) <= abs(p.h - anchor.h)) p.v = anchor.v;
    else p.h = anchor.h;
  }
  short l, t, r, b;
  // The fabric bounds are applied after the shift rule, so they have the last word.
  fabricPixels(&l, &t, &r, &b);
  if (p.h < l) p.h = l;
  if (p.h > r) p.h = r;
  if (p.v < t) p.v = t;
  if (p.v > b) p.v = b;
  return p;
}

int addPolylinePoint(Point point, TrackerRec *tracker) {
  MrkStateRec *st = curState();
  if (!st || !st->workPoints) return 0;
  DPoint m;
  // Vertices are stored in model coordinates, so they stay right when the pane scrolls during the
  // drawing.
  viewPtToModel(point, &m);
  const int32_t n = st->workPointCount;
  const DPoint *v = vertices();
  // A click near the first or the last vertex means closing, so a second click on the same spot
  // also ends the polyline. At least one vertex must exist, which trackPolyline sees to.
  const bool near = isNearDPt(m, v[0], kPolylineNearSq) || isNearDPt(m, v[n - 1], kPolylineNearSq);
  if (!near) {
    resizeVertices(n + 1);
    // The array is fetched anew, since the resize may have moved it and left v pointing at the old
    // place.
    vertices()[n] = m;
    tracker->feedback(tracker, point, kPhaseEnd);
    TrackerRec *t = startTracker(point, kTrackRubber);
    t->feedback(t, point, kPhaseStart);
    t->feedback(t, point, kPhaseMove);
    return 0;
  }
  // Two vertices enclose nothing, so such a click is ignored and the elastic line goes on. A
  // closing click adds no vertex of its own.
  if (n < 3) return 0;
  tracker->feedback(tracker, point, kPhaseEnd);
  return 1;
}

int removePolylinePoint(Point, TrackerRec *tracker) {
  MrkStateRec *st = curState();
  // The first vertex cannot be removed; the polyline keeps its start.
  if (!st || !st->workPoints || st->workPointCount < 2) return 0;
  const int32_t n = st->workPointCount;
  resizeVertices(n - 1);
  Point prev;
  // After the removal, index n - 2 is the last vertex left, and the elastic line starts again from
  // it.
  modelToViewPt(vertices()[n - 2], &prev);
  // Switching the kind makes the end phase erase both the removed edge and the elastic line, while
  // the anchor is still the removed vertex.
  tracker->kind = kTrackClosing;
  tracker->feedback(tracker, prev, kPhaseEnd);
  TrackerRec *t = startTracker(prev, kTrackRubber);
  t->feedback(t, prev, kPhaseStart);
  t->feedback(t, prev, kPhaseMove);
  return 1;
}

short nameDrawnPieceProc(DialogPtr d) {
  char name[256];
  name[0] = 0;
  gMrkTrackHooks.makeDrawnPieceName(name);
  // Guarantees an end to the text whatever the hook wrote, and 255 characters are what a Str255
  // can hold.
  name[255] = 0;
  Str255 text;
  CopyCStringToPascal(name, text);
  setItemText(d, kDrawnPieceNameItem, text);
  SelectDialogItemText(d, kDrawnPieceNameItem, 0, 255);
  showDialogWindow(d);
  outlineDefaultButton(d);
  for (;;) {
    short hit = 0;
    ModalDialog(dialogKeyFilter, &hit);
    if (hit == 1) {
      getItemText(d, kDrawnPieceNameItem, text);
      /* A garment needs a name: an empty one is refused and the dialog stays. */
      if (text[0] == 0) {
        SysBeep(10);
        continue;
      }
      CopyPascalStringToC(text, gDrawnPieceName);
      gDrawnPieceNamed = 1;
      return 1;
    }
    // Leaves the named flag at 0, which the caller reads as a refusal; hits on other items go
    // round the loop again.
    if (hit == 2) return 0;
  }
}

int nameDrawnPiece(PatDoc **doc) {
  // Cleared before the dialog, so one that is cancelled or does not run cannot pass off an earlier
  // name as new.
  gDrawnPieceNamed = 0;
  gDrawnPieceName[0] = 0;
  runDialogWithProc(kDrawnPieceDialog, nameDrawnPieceProc);
  if (gDrawnPieceNamed && doc && (*doc)->firstPat &&
      gMrkTrackHooks.addDrawnPattern((*doc)->firstPat, doc, gDrawnPieceName))
    return 1;
  // Reached on cancelling and on a refusal by the hook. The document takes the head that
  // deleteFirstPat returns, so it does not keep a pointer to the deleted pattern.
  if (doc && (*doc)->firstPat) (*doc)->firstPat = deleteFirstPat((*doc)->firstPat, 1);
  return 0;
}

int trackPolyline(Point point) {
  MrkDoc **doc = gCurMarker;
  MrkStateRec *st = curState();
  if (!doc || !st) return 0;
  // Read before tracking, because adding the new piece may change the selection this decision
  // rests on.
  const bool groupAfter = st->selectedPieces > 0 && !anySetAsideSelected();
  const Point p = focusPane(gMarkerWindow, point);
  DPoint first;
  viewPtToModel(p, &first);
  // Points left in the state would be lost when the new handle is stored, so they are freed first.
  if (st->workPoints) DisposeHandle(st->workPoints);
  st->workPoints = NewHandle((Size)sizeof(DPoint));
  if (!st->workPoints) fatalErrorAlert(MemError());
  *(DPoint *)*curState()->workPoints = first;
  curState()->workPointCount = 1;
  TrackerRec *t = startTracker(p, kTrackRubber);
  t->feedback(t, p, kPhaseStart);
  gFirstVertexPoint = p;
  Point current = p;
  for (bool done = false; !done;) {
    EventRecord e;
    nextEvent(kTrackingMask, &e);
    switch (e.what) {
      case mouseDown: {
        // The anchor is the last vertex set, so with shift held each edge is straightened against
        // the one before it.
        const Point q = constrainPolylinePoint(eventPoint(e), gTracker.anchor, (e.modifiers & shiftKey) != 0);
        current = q;
        if (addPolylinePoint(q, &gTracker)) done = true;
        break;
      }
      case keyDown:
      case autoKey: {
        const char ch = (char)(e.message & charCodeMask);
        // Return and Enter close the outline without another vertex, from three vertices on; with
        // fewer the key does nothing.
        if ((ch == 13 || ch == 3) && curState()->workPointCount > 2) {
          gTracker.feedback(&gTracker, current, kPhaseEnd);
          done = true;
        } else if (ch == 8 || ch == 127) {
          // Moving the current point back to the new anchor makes the next pass see a difference
          // and stretch the line to the pointer again.
          if (removePolylinePoint(current, &gTracker)) current = gTracker.anchor;
        }
        break;
      }
      default: {
        // Events not handled above, null events among them, serve to follow the pointer.
        const Point m = constrainPolylinePoint(mouseNow(), gTracker.anchor, (e.modifiers & shiftKey) != 0);
        if (!samePoint(m, current)) {
          current = m;
          gTracker.feedback(&gTracker, m, kPhaseMove);
        }
        break;
      }
    }
  }
  /* The closed outline as a pattern of a document of its own, which the marker files take it
     from. */
  st = curState();
  const int32_t count = st->workPointCount;
  Handle points = st->workPoints;
  // The handle is taken out of the state before the pattern is built, so only this routine owns
  // it, and it is freed once whether or not a pattern came of it.
  st->workPoints = nullptr;
  st->workPointCount = 0;
  PatDoc **pats = newPatDoc();
  PatDoc **savedDoc = gCurPatDoc;
  int made = 0;
  if (pats) {
    // The new document is current while its pattern is made and named; the earlier one is put back
    // at the end on every path.
    gCurPatDoc = pats;
    made = makePatFromPoints(pats, count, points, 0);
  }
  DisposeHandle(points);
  {
    PenState pen;
    GetPenState(&pen);
    PenNormal();
    PenMode(patXor);
    // The end phase left the segment from anchor to last on screen; drawing it again in the same
    // mode erases it. This must come before unfocus, because both points are in pane coordinates.
    line(gTracker.anchor, gTracker.last);
    SetPenState(&pen);
  }
  unfocus();
  int result = 0;
  if (made) {
    assureCcwise((*pats)->firstPat);
    if (nameDrawnPiece(pats)) {
      // Grouping waits until the piece has been added; a cancelled name leaves the selected pieces
      // as they were.
      if (groupAfter) gMrkToolCmdHooks.groupCmd(0);
      result = 1;
    }
  }
  /* A marker that took the pattern over took its document too (gCurPatDoc then no longer
     names it). */
  if (pats && gCurPatDoc == pats) disposePatDoc(pats);
  gCurPatDoc = savedDoc;
  /* The feedback lines go with the redraw: the new piece (or nothing) is drawn in their place. */
  invalMarkerContent(gMarkerWindow);
  if (!result) redrawMarkerWindow(gMarkerWindow);
  return result;
}

int trackHandScroll(Point point) {
  const Point p = focusPane(gMarkerWindow, point);
  TrackerRec *t = startTracker(p, kTrackHand);
  t->feedback(t, p, kPhaseStart);
  for (;;) {
    EventRecord e;
    nextEvent(kTrackingMask, &e);
    // Either a press or a release ends the scroll, so it works for dragging and for
    // click-move-click.
    if (e.what == mouseDown || e.what == mouseUp) {
      const Point q = eventPoint(e);
      // A last move phase carries the remaining travel, because the hand's feedback ignores the
      // end phase.
      t->feedback(t, q, kPhaseMove);
      t->feedback(t, q, kPhaseEnd);
      break;
    }
    // Keys typed while scrolling are taken from the queue and dropped, so they do not act as
    // commands afterwards.
    if (e.what == keyDown || e.what == keyUp || e.what == autoKey) continue;
    const Point m = mouseNow();
    if (!samePoint(m, t->last)) t->feedback(t, m, kPhaseMove);
  }
  unfocus();
  invalMarkerContent(gMarkerWindow);
  redrawMarkerWindow(gMarkerWindow);
  return 0;
}

void installMarkerTrackers(void) {
  // The selection gets the wrapper that returns window coordinates; the tool commands below get
  // the rectangle in pane coordinates. Swapping the two would shift the result by the scroll.
  gMrkSelectHooks.trackSelectRect = selectRectForSelection;
  gMrkToolCmdHooks.trackSelectRect = trackSelectRect;
  gMrkToolCmdHooks.trackPolyline = trackPolyline;
  gMrkKeyHooks.trackHandScroll = trackHandScroll;
}
