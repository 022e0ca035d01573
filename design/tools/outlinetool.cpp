/*
 * outlinetool.cpp: the click-by-click outline tools (see outlinetool.h).
 */
#include "design/tools/outlinetool.h"

#include "design/tools/rubberband.h"
#include "design/tools/constraints.h"
#include "design/tools/entryfields.h"
#include "design/tools/snapping.h"
#include "design/tools/patclick.h"
#include "design/tools/toolcursor.h"
#include "output/draw/outputcmds.h"
#include "output/draw/patdraw.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/memfail.h"
#include "shell/views/screenbounds.h"

namespace {

// Collects clicked corners in a growing handle of model points and makes a pattern of them at the
// end. trackPolygonPat owns the handle and runs the event loop; addOutlineToolPoint and
// removeLastToolPoint resize the list and restart the shared rubber band at its new last point.
// After each resize the document state gets the new count, so that redrawing and the tool agree.
// On leaving, the band is erased and the area invalidated while the points still exist, then the
// handle is disposed of and the state's former list put back.
constexpr double kSamePointSq = 1.0;  /* closer than one model unit: the first or last point */

DocStateRec *curDocState(void) { return gCurPatDoc ? *(*gCurPatDoc)->state : nullptr; }

// The state only borrows the handle; trackPolygonPat disposes of it and puts the former list back.
void mirrorInState(Handle points, long count) {
  if (DocStateRec *st = curDocState()) {
    st->pointList = points;
    st->pointCount = (int32_t)count;
  }
}

/* Resizes the point list to count points; a failure ends the program. */
void resizePoints(Handle points, long count) {
  // Resizing can move the block, so pointers taken from *points before this call are stale after
  // it.
  SetHandleSize(points, (Size)(count * (long)sizeof(DPoint)));
  if (OSErr err = MemError()) fatalErrorAlert(err);
}

/* A new band of kind 0 at the model point q, drawn toward the window point p through the
   constraint. */
void restartBand(DPoint q, Point p) {
  Point anchor;
  double x, y;
  modelToViewPt(q, &anchor);
  modelToViewXY(q.x, q.y, &x, &y);
  RubberBandRec *band = initRubberBand(kBandLine, anchor, x, y);
  // The start call sets the band at its anchor; the move call below then stretches it to the
  // constrained mouse point.
  band->draw(band, anchor, x, y, kBandStart);
  Point cp;
  DPoint m;
  constrainFromAnchor(band, p, &cp, &x, &y, &m);
  band->draw(band, cp, x, y, kBandMove);
}

/* Invalidates the window area of the points, so that an update clears the segments drawn. */
void invalPoints(Handle points, long count) {
  if (gCurPatWindow == nullptr || points == nullptr || count <= 0) return;
  // Starts inside out, so that the first point sets all four sides.
  Rect r = {32767, 32767, -32768, -32768};
  for (long i = 0; i < count; i++) {
    Point p;
    modelToViewPt(((const DPoint *)*points)[i], &p);
    if (p.v < r.top) r.top = p.v;
    if (p.h < r.left) r.left = p.h;
    if (p.v > r.bottom) r.bottom = p.v;
    if (p.h > r.right) r.right = p.h;
  }
  // The band's free end may lie outside the corners, so it is included too.
  const Point cur = gRubberBand.current;
  if (cur.v < r.top) r.top = cur.v;
  if (cur.h < r.left) r.left = cur.h;
  if (cur.v > r.bottom) r.bottom = cur.v;
  if (cur.h > r.right) r.right = cur.h;
  // Negative insets enlarge: sides at 10 and 50 become 8 and 52. A rectangle leaves out its right
  // and bottom edge, so without this a line lying there would stay.
  InsetRect(&r, -2, -2);
  invalPortRect(gCurPatWindow, &r);
}

} // namespace

int addOutlineToolPoint(Point p, RubberBandRec *band, long *count, Handle points, int open) {
  Point cp;
  double x, y;
  DPoint m;
  constrainFromAnchor(band, p, &cp, &x, &y, &m);
  const int32_t mode = curSnapMode();
  // A failed snap leaves the list and the band as they were.
  if (!snapPointToPattern(mode, &cp, &m)) return 0;
  const DPoint *pts = (const DPoint *)*points;
  if (isNearDPt(m, pts[0], kSamePointSq) || isNearDPt(m, pts[*count - 1], kSamePointSq)) {
    // The finishing click is not stored, so the count is of corners already set: a closed outline
    // needs 3, an open one 2. With fewer, a click on an end point is ignored, which also keeps a
    // double click from adding the same corner twice.
    if (*count < (open ? 2 : 3)) return 0;
    modelToViewXY(m.x, m.y, &x, &y);
    band->draw(band, cp, x, y, kBandFinish);
    return 1;
  }
  *count += 1;
  // pts is not used after this, since the block may have moved; the new corner is written through
  // *points afresh.
  resizePoints(points, *count);
  mirrorInState(points, *count);
  ((DPoint *)*points)[*count - 1] = m;
  modelToViewXY(m.x, m.y, &x, &y);
  band->draw(band, cp, x, y, kBandFinish);  /* the finished segment stays drawn */
  Point anchor;
  modelToViewPt(m, &anchor);
  band = initRubberBand(kBandLine, anchor, x, y);
  if (mode >= 0 && mode < 4) constrainToSnapEdge(makeDPt(x, y));
  band->draw(band, anchor, x, y, kBandStart);
  band->draw(band, anchor, x, y, kBandMove);
  return 0;
}

void removeLastToolPoint(Point p, RubberBandRec *band, long *count, Handle points, double dx,
                         double dy) {
  // The starting point can't be taken back; only Escape or the end of input drops it.
  if (*count < 2) return;
  *count -= 1;
  resizePoints(points, *count);
  mirrorInState(points, *count);
  const DPoint last = ((const DPoint *)*points)[*count - 1];
  // The offset applies to the shown copy alone; the stored points keep their own coordinates.
  const DPoint shown = makeDPt(last.x + dx, last.y + dy);
  Point at;
  double x, y;
  modelToViewPt(shown, &at);
  modelToViewXY(shown.x, shown.y, &x, &y);
  // The band is still anchored at the removed point, so drawing it to the new last point covers
  // exactly the segment to erase.
  band->kind = kBandEraseLast;
  band->draw(band, at, x, y, kBandFinish);
  restartBand(shown, p);
}

int trackPolygonPat(DPoint start, int open) {
  PatDoc **doc = gCurPatDoc;
  if (doc == nullptr) return 0;
  TrackLoop loop;
  beginTrackLoop(&loop);
  Handle points = NewHandle((Size)sizeof(DPoint));
  fatalIfNil(points);
  if (points == nullptr) return 0;
  *(DPoint *)*points = start;
  long count = 1;
  DocStateRec *st = curDocState();
  // Saved before mirrorInState overwrites it, and restored after the loop on success and
  // cancellation alike.
  Handle heldList = st->pointList;
  const int32_t heldCount = st->pointCount;
  mirrorInState(points, count);

  Point anchor;
  double x, y;
  modelToViewPt(start, &anchor);
  modelToViewXY(start.x, start.y, &x, &y);
  RubberBandRec *band = initRubberBand(kBandLine, anchor, x, y);
  band->draw(band, anchor, x, y, kBandStart);
  band->draw(band, anchor, x, y, kBandMove);
  if (loop.snapMode >= 0 && loop.snapMode < 4) constrainToSnapEdge(makeDPt(x, y));
  loop.lastMoved = trackMousePt(&loop);

  bool finished = false, cancelled = false;
  while (!finished && !cancelled) {
    Point where;
    switch (nextTrackEvent(&loop, &where)) {
      case kTrackClick:
        if (!trackClaims(&loop)) finished = addOutlineToolPoint(where, &gRubberBand, &count, points, open) != 0;
        else trackSnapModeCheck(&loop, &gRubberBand, 1);
        break;
      case kTrackKey: {
        // Tested before toolKey sees the key, so Escape abandons the outline.
        if (((loop.event.message & keyCodeMask) >> 8) == kEscapeKeyCode) {
          cancelled = true;
          break;
        }
        const int r = toolKey(&loop);
        if (r == kToolKeyNothing) {
          // Finishes with the corners already stored: three corners give a triangle, and the point
          // under the band is not added.
          if (count >= (open ? 2 : 3)) {
            RubberBandRec *b = &gRubberBand;
            DPoint m;
            viewToModelDPt(b->current.h, b->current.v, &m);
            modelToViewXY(m.x, m.y, &x, &y);
            b->draw(b, b->current, x, y, kBandFinish);
            finished = true;
          } else {
            beepWithMessage(kBeepTooFewPoints);
          }
        } else if (r == kToolKeyCommitted) {
          // Acts like a click at the mouse, so it may add a corner or finish the outline.
          finished = addOutlineToolPoint(trackMousePt(&loop), &gRubberBand, &count, points, open) != 0;
        } else if (r == kToolKeyCancel) {
          removeLastToolPoint(trackMousePt(&loop), &gRubberBand, &count, points, 0.0, 0.0);
        }
        if (!finished) trackSnapModeCheck(&loop, &gRubberBand, 1);
        break;
      }
      case kTrackEnd:
        cancelled = true;  /* no more input: the outline is abandoned */
        break;
      case kTrackIdle:
        trackIdleStep(&loop, &gRubberBand, where);
        break;
      default:
        break;
    }
  }

  /* The band (anchor to current), drawn once more, goes; so do the segments, with the update
     of their area. */
  gRubberBand.kind = kBandLine;
  eraseRubberBand(&gRubberBand);
  invalPoints(points, count);
  /* An abandoned outline is not made at all: nothing to remove again, no pattern id used. */
  const int made = finished ? makePatFromPoints(doc, count, points, open) : 0;
  DisposeHandle(points);
  // Fetched again because st was read through a handle, whose block may have moved during the
  // loop.
  st = curDocState();
  st->pointList = heldList;
  st->pointCount = heldCount;
  if (!made) return 0;
  // The new pattern is taken from the head of the document's list.
  PatRec **pat = (*doc)->firstPat;
  if (!assureCcwise(pat)) {
    // Invalidated before the deletion, while its extent can still be read.
    invalPat(pat);
    (*doc)->firstPat = deleteFirstPat(pat, 1);
    gEraseOnUpdate = 1;
    return 0;
  }
  drawPat(pat);
  drawPatDoc();
  return 1;
}
