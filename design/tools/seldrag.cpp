/*
 * seldrag.cpp: the drag of the selection with its feedback styles (see seldrag.h).
 */
#include "design/tools/seldrag.h"

#include <math.h>

#include "design/tools/constraints.h"
#include "design/tools/entryfields.h"
#include "design/tools/movesel.h"
#include "design/tools/patclick.h"
#include "design/tools/rubberband.h"
#include "design/tools/selection.h"
#include "design/tools/toolcursor.h"
#include "design/tools/toolentries.h"
#include "geometry/units.h"
#include "output/draw/cutlinedraw.h"
#include "output/draw/drawglobals.h"
#include "output/draw/hilite.h"
#include "output/draw/movedraw.h"
#include "output/draw/overlays.h"
#include "output/draw/patdraw.h"
#include "patmodel/annot.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/selmove.h"
#include "patmodel/tracking.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/windows.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/popupitems.h"
#include "shell/views/rulers.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"
#include "shell/windows/winbuffers.h"

// Tracks an interactive drag of the selection and hands back the total move as a model offset. The
// callback takes marked vertices out of the selection, runs the tracking loop, puts them back and
// stretches them by the result. The loop gets a record that carries one of three feedback
// procedures and reports start, steps and end through that pointer. The procedures share this one
// global record: a move step must leave the present position in it, because the next step and the
// end phase measure from there. The picture style changes the model in the end phase, the other
// two styles step by step.
DragRec gDragRec = {};
Rect gDragImageRect = {0, 0, 0, 0};
Cursor gDragCursor = {};
int32_t gEraseBeforeEdit = 1;

namespace {

Rect gPictureRect = {0, 0, 0, 0};   /* where the picture stands now */
bool gDragScrolled = false;          /* the view auto-scrolled during the running drag */

// View distances are divided by this to get model distances; 1.0 without a document keeps those
// divisions defined.
double curZoom(void) { return gCurPatDoc ? (*(*gCurPatDoc)->state)->zoom : 1.0; }

DPoint viewToModel(DPoint v) {
  DPoint m;
  viewToModelDPt(v.x, v.y, &m);
  return m;
}

DPoint modelToView(DPoint m) {
  DPoint v;
  modelToViewXY(m.x, m.y, &v.x, &v.y);
  return v;
}

// Exact equality, without a tolerance: finishSelectionDrag uses it to leave out a last move step
// when the feedback already stands at the drop point.
bool sameView(DPoint a, DPoint b) { return a.x == b.x && a.y == b.y; }

void showDragCursor(void) {
  gDragCursor = gHandCursor;
  gCurCursor = gDragCursor;
  SetCursor(&gDragCursor);
}

// In a layered window anchor and relCur are window-relative, so the scroll origin is added back
// before the conversion to model units: relCur.x 260 with scrollH 40 is view x 300.
void readouts(const DragRec *rec) {
  if (!gCurPatWindow) return;
  DPoint s = rec->startView, c = rec->curView;
  if (rec->buffered) {
    s = makeDPt(rec->anchor.x + rec->scrollH, rec->anchor.y + rec->scrollV);
    c = makeDPt(rec->relCur.x + rec->scrollH, rec->relCur.y + rec->scrollV);
  }
  drawCoordReadout(1, 1, viewToModel(s), viewToModel(c));
}

void clearDragReadouts(void) {
  if (gCurPatWindow) drawCoordReadout(0, 1, makeDPt(0, 0), makeDPt(0, 0));
}

void invalRect(Rect r) {
  if (gCurPatWindow && !EmptyRect(&r)) invalPortRect(gCurPatWindow, &r);
}

/* The selection's window rectangle in window-relative coordinates (layered windows): moved by
   minus the scroll origin unless a construction line is selected (then it is the view). */
Rect selRectRelative(const DragRec *rec) {
  Rect r;
  selectionScreenRect(&r, 1);
  if (!isKindSelected(kKindConstrLine)) OffsetRect(&r, (short)-rec->scrollH, (short)-rec->scrollV);
  return r;
}

void markOverlay(Rect r, int which) {
  if (gCurPatWindow && !EmptyRect(&r)) markWindowBuffersDirty(gCurPatWindow, r, which);
}

// With the flag at zero, isSelectionDragRedraw answers 0 to whatever asks during the update. The
// former value is put back because the drag is still running.
void updateChangedQuietly(void) {
  const uint8_t redraw = gDragRedraw;
  gDragRedraw = 0;
  updateChangedPats(gCurPatDoc);
  gDragRedraw = redraw;
}

/* The selection redrawn through the layers at its new place; the port left at origin (0, 0). */
void redrawLayers(void) {
  WindowPtr window = gCurPatWindow;
  if (!window) return;
  redrawWindowBuffered(window, 0);
  SetPortWindowPort(window);
  SetOrigin(0, 0);
}

/* Patterns that own a selected node, hidden from the drop-point snap; the list of those that
   were not hidden before, to show them again. */
long hideDraggedPats(PatRec ****out) {
  long n = 0;
  // All patterns are counted first, so the list has room even if every one is dragged; the extra
  // entry keeps the size above zero in an empty document.
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) n++;
  *out = (PatRec ***)NewPtr((Size)((n + 1) * (long)sizeof(PatRec **)));
  // Without memory nothing has been hidden yet, and the caller sees a nil list and has nothing to
  // show again.
  if (!*out) return 0;
  long k = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    // A pattern that was hidden before the drag stays off the list, otherwise showDraggedPats
    // would make it visible.
    if ((*p)->status & kStatusHidden) continue;
    if (!isPatSelected(p, 1) && !patHasSelectedNode(p, 1)) continue;
    (*p)->status |= kStatusHidden;
    (*out)[k++] = p;
  }
  return k;
}

// Clears the hidden bit of the listed patterns and frees the list, so it must run once for each
// list that hideDraggedPats returned, even one with no entries.
void showDraggedPats(PatRec ***pats, long n) {
  for (long i = 0; i < n; i++) (*pats[i])->status &= (uint8_t)~kStatusHidden;
  DisposePtr((Ptr)pats);
}

int32_t curSnap(void) { return gCurPatDoc ? (*(*gCurPatDoc)->state)->snapMode : kSnapOff; }

/* While the pointer q (a point of the current port) stays outside the view, the view scrolls
   one step towards it, drawn as the scroll bars draw: pen in copy mode, port origin (0, 0).
   Afterwards the origin is the scroll origin again, or (0, 0) for a loop that runs in window
   coordinates (layered windows). 1 when the view scrolled. */
int autoScrollDrag(Point q, bool windowRelative) {
  WindowPtr window = gCurPatWindow;
  if (!window || !waitAutoScroll(q)) return 0;
  short h0 = 0, v0 = 0, h1 = 0, v1 = 0;
  getScrollOrigin(window, &h0, &v0);
  SetPortWindowPort(window);
  PenState ps;
  GetPenState(&ps);
  PenMode(patCopy);
  // The window's own scroll record is made current just for the scroll step, and the one that was
  // current before comes back right after it.
  ScrollInfoRec *savedInfo = getCurScrollInfo();
  if (ScrollInfoRec *info = scrollInfoOf(window)) setCurScrollInfo(info);
  SetOrigin(0, 0);
  autoScrollView();
  setCurScrollInfo(savedInfo);
  SetPortWindowPort(window);
  if (windowRelative) SetOrigin(0, 0);
  else setOriginFromScroll(window);
  // Gives the caller back its own pen mode, which is exclusive-or in the picture and outline
  // styles, after the copy mode used for scrolling.
  SetPenState(&ps);
  getScrollOrigin(window, &h1, &v1);
  // A step that left the origin where it was counts as no scroll, so callers do not correct their
  // coordinates for it.
  if (h1 == h0 && v1 == v0) return 0;
  // Stays set until the next beginSelectionDrag; the outline style reads it at the end to choose
  // gEraseOnUpdate.
  gDragScrolled = true;
  return 1;
}

} // namespace

/* ================================ The drag ================================ */

int isSelectionDragRedraw(void) { return gDragRedraw != 0; }

// Marked vertices must be out of the selection while trackSelDrag runs, since the feedback moves
// whatever is selected. The result of trackSelDrag can be ignored: a refused drag and a negligible
// move both leave delta at zero, which the test below catches. The stretch needs the marked
// vertices selected again, so it follows the reselection.
int32_t arrowDragCallback(CmdArgsRec args) {
  unselectMarkedVertices();
  DPoint delta = {0, 0};
  trackSelDrag(args.pt1, args.scrPt1, &delta);
  reselectMarkedVertices();
  if (isNearDPt(delta, makeDPt(0, 0), kMoveTolSq)) return 0;
  stretchAllMarkedVerts(delta);
  raiseSelPats();
  return 1;
}

int trackSelDrag(DPoint p, Point g, DPoint *delta) {
  gDragGrabOffset = makeDPt(0, 0);
  clearTypedValues();
  *delta = makeDPt(0, 0);
  WindowPtr window = gCurPatWindow;
  Point w;
  DPoint v;
  modelToViewPt(p, &w);
  modelToViewXY(p.x, p.y, &v.x, &v.y);
  DragRec *rec = beginSelectionDrag(w, v);
  if (!rec) {
    hiliteSelection(gCurPatDoc);
    gDragGrabOffset = makeDPt(0, 0);
    return 0;
  }
  gDragTotal = gDragRoundedTotal = makeDPt(0, 0);
  /* In a layered window the loop runs in window coordinates, where the start moves with every
     auto-scroll step: the record's anchor follows it. */
  DPoint anchor = rec->startView;
  auto curAnchor = [&]() { return rec->buffered ? rec->anchor : rec->startView; };
  if (rec->buffered) {
    // From here on mouse points come in window coordinates, so the click is replaced by its
    // window-relative form.
    w = rec->relClick;
    anchor = rec->anchor;
    if (curSnap() != kSnapOff) constrainToSnapEdge(anchor);
    const double z = curZoom();
    // The scroll origin as centimetres of the model: a scroll of 300 at zoom 2 is 150 model units,
    // then divided by the units per centimetre. It is cleared again as soon as the loop ends.
    gDragGrabOffset =
        makeDPt(rec->scrollH / z / kModelUnitsPerCm, rec->scrollV / z / kModelUnitsPerCm);
  }
  rec->feedback(rec, w, rec->buffered ? rec->anchor : v, kDragStart);

  TrackLoop loop;
  beginTrackLoop(&loop);
  loop.lastMoved = trackMousePt(&loop);
  // The grab offset is added here as it is to later points, so a mouse that has not moved since
  // the start compares equal and causes no step.
  rec->lastMouse = Point{(short)(loop.lastMoved.v + g.v), (short)(loop.lastMoved.h + g.h)};
  // 2 means the drag waits for a release, 1 that it waits for a click because the button came up
  // over a place the loop claims.
  int button = 2;
  DPoint end = p;
  int32_t snapOut = 0;
  RubberBandRec band = {};
  band.anchorX = anchor.x;
  band.anchorY = anchor.y;
  auto plus = [&](Point q) { return Point{(short)(q.v + g.v), (short)(q.h + g.h)}; };
  auto moveTo = [&](Point m) {
    Point cp;
    double x, y;
    anchor = curAnchor();
    // Without a constraint in force the raw mouse point serves as the view position.
    if (!applyTrackConstraint(anchor, m, &cp, &x, &y)) {
      cp = m;
      x = m.h;
      y = m.v;
    }
    rec->feedback(rec, cp, makeDPt(x, y), kDragMove);
  };
  for (bool done = false; !done;) {
    Point where;
    const int kind = nextTrackEvent(&loop, &where);
    switch (kind) {
      case kTrackClick:
      case kTrackRelease:
        // With button at 2 a click is passed over and a release is handled; with button at 1 it is
        // the other way round.
        if ((kind == kTrackClick) != (button == 1)) break;
        if (!trackClaims(&loop)) {
          // A failed snap leaves done false and button unchanged, so the drag goes on and the next
          // event of the same sort tries again.
          done = finishSelectionDrag(plus(where), rec, &end, &snapOut) != 0;
        } else {
          if (kind == kTrackRelease) button = 1;
          anchor = curAnchor();
          band.anchorX = anchor.x;
          band.anchorY = anchor.y;
          trackSnapModeCheck(&loop, &band, 1);
        }
        break;
      case kTrackKey:
        /* A cancel key (-1) is ignored: the drag always ends where it is dropped. */
        if (toolKey(&loop) > 0) done = finishSelectionDrag(plus(trackMousePt(&loop)), rec, &end, &snapOut) != 0;
        if (!done) {
          anchor = curAnchor();
          band.anchorX = anchor.x;
          band.anchorY = anchor.y;
          trackSnapModeCheck(&loop, &band, 1);
        }
        break;
      case kTrackEnd:
        /* No more input can come: the drag ends at the last point, snapped when it can be. */
        if (!finishSelectionDrag(rec->lastMouse, rec, &end, &snapOut)) {
          // With the mode off and gClickSnapped zero, finishSelectionDrag skips its snap step, the
          // one place where it answers 0, so the second call does end the drag. Both settings are
          // restored for the document afterwards.
          const int32_t mode = (*(*gCurPatDoc)->state)->snapMode;
          const unsigned char snapped = gClickSnapped;
          (*(*gCurPatDoc)->state)->snapMode = kSnapOff;
          gClickSnapped = 0;
          finishSelectionDrag(rec->lastMouse, rec, &end, &snapOut);
          (*(*gCurPatDoc)->state)->snapMode = mode;
          gClickSnapped = snapped;
        }
        done = true;
        break;
      default: {
        const Point m = plus(where);
        if (gCurPatWindow) updateEntryField();
        if (m.h != rec->lastMouse.h || m.v != rec->lastMouse.v) {
          rec->lastMouse = m;
          adjustCursorAt(m);
          moveTo(m);
        } else if (buildTrackConstraint(&anchor)) {
          moveTo(m);
        } else if (rec->buffered && isOutsideView(m)) {
          /* The pointer rests outside the view: the view goes on scrolling. (Elsewhere the
             pointer's point changes with the scroll origin, and the step above runs.) */
          moveTo(m);
        }
        break;
      }
    }
  }
  gDragGrabOffset = makeDPt(0, 0);
  if (rec->buffered && window) {
    short sh, sv;
    getScrollOrigin(window, &sh, &sv);
    const double z = curZoom();
    // In a layered window end is in model units less the scroll, so the start is shifted the same
    // way before subtracting. With p.x 100, zoom 2, scroll 40 and a drop at view x 260, p.x
    // becomes 80, end.x is 110 and the move is 30.
    p = makeDPt(p.x - sh / z, p.y - sv / z);
    SetPortWindowPort(window);
    setOriginFromScroll(window);
  }
  *delta = makeDPt(end.x - p.x, end.y - p.y);
  if (isNearDPt(*delta, makeDPt(0, 0), kMoveTolSq)) {
    if (window) updatePWindow(window, 0);
    gSelectionDragging = 0;
    *delta = makeDPt(0, 0);
    return 0;
  }
  // makeDragImage may have set this flag, so both ways out of the finished loop clear it.
  gSelectionDragging = 0;
  return 1;
}

DragRec *beginSelectionDrag(Point w, DPoint v) {
  // A selection made up of whole patterns passes without the two refusals below; they concern
  // split ends and dart vertices picked out of patterns that are not themselves selected.
  const int whole = allSelPointsInSelPats();
  if (!whole) {
    if (isSplitEndSelected()) {
      beepWithMessage(kBeepSplitEndDrag);
      return nullptr;
    }
    if (isDartVertexSelected() && !isDartPointSelected()) {
      beepWithMessage(kBeepDartVertexDrag);
      return nullptr;
    }
  }
  // The record is wiped after the refusals, so nothing from an earlier drag carries over into
  // fields that a style does not fill.
  gDragRec = DragRec{};
  gDragScrolled = false;
  if (gBufferedDrawing && gCurPatWindow) return beginBufferedDrag(w, v);
  gDragRec.buffered = 0;
  // The picture is tried just for whole patterns and annotations. When makeDragImage finds nothing
  // visible or no memory, the drag still works, with the moving parts drawn instead.
  gDragRec.feedback = whole && makeDragImage(w, &gDragImageRect) ? dragImageFeedback : dragOutlineFeedback;
  gDragRec.clickPt = gDragRec.curPt = w;
  gDragRec.startView = gDragRec.curView = v;
  gDragKind = kDragKindSelection;
  return &gDragRec;
}

DragRec *beginBufferedDrag(Point w, DPoint v) {
  DragRec &r = gDragRec;
  r.clickPt = r.curPt = w;
  r.startView = r.curView = v;
  short sh = 0, sv = 0;
  if (gCurPatWindow) getScrollOrigin(gCurPatWindow, &sh, &sv);
  r.scrollH = sh;
  r.scrollV = sv;
  // Window-relative positions are view positions less the scroll: v.x 500 with a scroll of 120
  // gives 380. The scroll fields must be filled before selRectRelative reads them below.
  r.anchor = r.relCur = makeDPt(v.x - sh, v.y - sv);
  r.relClick = Point{(short)(w.v - sv), (short)(w.h - sh)};
  r.selRect = selRectRelative(&r);
  r.feedback = dragBufferedFeedback;
  r.buffered = 1;
  gDragKind = kDragKindSelection;
  /* The loop runs in window-relative coordinates. */
  if (gCurPatWindow) {
    SetPortWindowPort(gCurPatWindow);
    SetOrigin(0, 0);
  }
  return &r;
}

// Constrains the point, snaps it in model coordinates, and turns it back into a view position, so
// the feedback ends at the snapped place and not at the mouse. A 0 comes before any feedback call,
// which lets the loop go on with the same drag.
int finishSelectionDrag(Point q, DragRec *rec, DPoint *end, int32_t *snapOut) {
  const DPoint anchor = rec->buffered ? rec->anchor : rec->startView;
  Point cq;
  double x, y;
  if (!applyTrackConstraint(anchor, q, &cq, &x, &y)) {
    cq = q;
    x = q.h;
    y = q.v;
  }
  if (rec->buffered) {
    x += rec->scrollH;
    y += rec->scrollV;
  }
  DPoint m = viewToModel(makeDPt(x, y));
  const int32_t mode = curSnap();
  *snapOut = mode;
  if (gClickSnapped || mode != kSnapOff) {
    PatRec ***hidden = nullptr;
    // The dragged patterns are shown again before the result of the snap is looked at, so a failed
    // snap does not leave them hidden.
    const long n = hideDraggedPats(&hidden);
    Point sq = cq;
    if (rec->buffered && gCurPatWindow) {
      // The snap works with the window's scrolled origin, so point and port origin are both
      // switched over for the call and both switched back afterwards.
      sq = Point{(short)(cq.v + rec->scrollV), (short)(cq.h + rec->scrollH)};
      setOriginFromScroll(gCurPatWindow);
    }
    const int ok = gToolEntries.snapPointToPattern(mode, &sq, &m);
    if (rec->buffered && gCurPatWindow) {
      SetOrigin(0, 0);
      cq = Point{(short)(sq.v - rec->scrollV), (short)(sq.h - rec->scrollH)};
    } else {
      cq = sq;
    }
    if (hidden) showDraggedPats(hidden, n);
    if (!ok) return 0;
  }
  DPoint view = modelToView(m);
  *end = m;
  if (rec->buffered) {
    view = makeDPt(view.x - rec->scrollH, view.y - rec->scrollV);
    const double z = curZoom();
    *end = makeDPt(view.x / z, view.y / z);
  }
  const DPoint cur = rec->buffered ? rec->relCur : rec->curView;
  // The end phases measure from the record's present position, not from v, so the last step to the
  // snapped place has to be made first.
  if (!sameView(view, cur)) rec->feedback(rec, cq, view, kDragMove);
  rec->feedback(rec, cq, view, kDragEnd);
  return 1;
}

/* ================================ Feedback ================================ */

void dragImageFeedback(DragRec *rec, Point q, DPoint v, int phase) {
  PenState ps;
  GetPenState(&ps);
  PenMode(patXor);
  Rect src = gDragImageRect;
  switch (phase) {
    case kDragStart:
      gPictureRect = gDragImageRect;
      gDragRedraw = 1;
      showDragCursor();
      // Drawn in exclusive-or: the same copy to the same rectangle a second time takes the picture
      // away again.
      blitBackGWorld(srcXor, &src, &gPictureRect);
      readouts(rec);
      break;
    case kDragMove:
      // The picture must come off before the view scrolls; otherwise its pixels would scroll along
      // and the second copy would no longer cancel them.
      blitBackGWorld(srcXor, &src, &gPictureRect);
      autoScrollDrag(q, false);
      OffsetRect(&gPictureRect, (short)(q.h - rec->curPt.h), (short)(q.v - rec->curPt.v));
      rec->curPt = q;
      rec->curView = v;
      blitBackGWorld(srcXor, &src, &gPictureRect);
      readouts(rec);
      break;
    case kDragEnd: {
      const double z = curZoom();
      // The whole move in one step: from view x 100 to 300 at zoom 2 is 100 model units.
      const DPoint offset = makeDPt((rec->curView.x - rec->startView.x) / z,
                                    (rec->curView.y - rec->startView.y) / z);
      gDragRedraw = 0;
      // The picture can be taken off the window only while its offscreen world exists, so this
      // precedes disposeBackGWorld. The selection itself is erased before moveSelection, while the
      // model still has it at the old place.
      if (gEraseBeforeEdit) blitBackGWorld(srcXor, &src, &gPictureRect);
      disposeBackGWorld();
      resetTrackConstraints();
      clearDragReadouts();
      if (gEraseBeforeEdit) eraseSelectionAt(0, 0);
      moveSelection(offset);
      invalRect(gPictureRect);
      invalRect(gDragImageRect);
      /* The picture holds only what the view showed at the start: the parts of the selection
         that were outside it, and now lie inside, are drawn by the update. */
      Rect now;
      selectionScreenRect(&now, 1);
      invalRect(now);
      gEraseOnUpdate = 0;
      break;
    }
    default: break;
  }
  SetPenState(&ps);
}

void dragOutlineFeedback(DragRec *rec, Point q, DPoint v, int phase) {
  PenState ps;
  GetPenState(&ps);
  PenMode(patXor);
  switch (phase) {
    case kDragStart:
      xorMovingFeedback();
      selectionScreenRect(&rec->selRect, 1);
      gDragRedraw = 1;
      showDragCursor();
      readouts(rec);
      break;
    case kDragMove: {
      // The parts are toggled off while the model still holds them at the old place; after
      // moveSelection they would be drawn elsewhere and the old image would stay.
      xorMovingFeedback();
      if (autoScrollDrag(q, false)) {
        /* The uncovered band was drawn with the moving parts where they stand now: that place
           is redrawn, erased first, when the drag ends. */
        Rect now;
        selectionScreenRect(&now, 1);
        if (!EmptyRect(&now)) UnionRect(&rec->selRect, &now, &rec->selRect);
      }
      PenMode(patXor);
      const double z = curZoom();
      // Just the distance since the previous step, because the model has already made the earlier
      // ones.
      const DPoint step = makeDPt((v.x - rec->curView.x) / z, (v.y - rec->curView.y) / z);
      moveSelection(step);
      PenMode(patXor);
      drawMovingFeedback();
      rec->curPt = q;
      rec->curView = v;
      readouts(rec);
      accumulateDragOffset(step, &gDragTotal, &gDragRoundedTotal);
      break;
    }
    case kDragEnd: {
      settleDraggedAnnots();
      gDragRedraw = 0;
      if (gEraseBeforeEdit) {
        xorMovingFeedback();
        const double z = curZoom();
        // The model stands at the new place by now, so the old one lies at minus the total move:
        // from view x 100 to 300 at zoom 2 the offset is -100.
        eraseSelectionAt((rec->startView.x - rec->curView.x) / z, (rec->startView.y - rec->curView.y) / z);
      }
      assureCcwiseOfMovedPats(gCurPatDoc);
      updateChangedPats(gCurPatDoc);
      resetTrackConstraints();
      clearDragReadouts();
      invalRect(rec->selRect);
      Rect now;
      selectionScreenRect(&now, 1);
      invalRect(now);
      gEraseOnUpdate = gDragScrolled ? 1 : 0;
      break;
    }
    default: break;
  }
  SetPenState(&ps);
}

void dragBufferedFeedback(DragRec *rec, Point q, DPoint v, int phase) {
  WindowPtr window = gCurPatWindow;
  switch (phase) {
    case kDragStart: {
      if (window) {
        Rect port;
        GetWindowPortBounds(window, &port);
        invalWindowBuffers(window, port, 1);
      }
      gDragRedraw = 1;
      showDragCursor();
      readouts(rec);
      break;
    }
    case kDragMove: {
      double sh = 0, sv = 0;
      if (autoScrollDrag(q, true)) {
        short h = 0, v0 = 0;
        getScrollOrigin(window, &h, &v0);
        // The distance scrolled since the last step. The record takes the new origin before the
        // selection's rectangle is computed, so the old place is marked where it lies after the
        // scroll.
        sh = h - rec->scrollH;
        sv = v0 - rec->scrollV;
        rec->scrollH = h;
        rec->scrollV = v0;
        /* The start, in window coordinates, moved against the scroll. */
        rec->anchor = makeDPt(rec->anchor.x - sh, rec->anchor.y - sv);
        rec->relClick = Point{(short)(rec->relClick.v - sv), (short)(rec->relClick.h - sh)};
      }
      const double z = curZoom();
      // The scroll counts as movement of the pointer over the model: at rest in the window, with
      // the view scrolled by 16 at zoom 2, the selection moves 8 units.
      const DPoint step = makeDPt((v.x - rec->relCur.x + sh) / z, (v.y - rec->relCur.y + sv) / z);
      // The place before the move and the place after it are both marked, so the redraw clears the
      // one and fills the other.
      markOverlay(selRectRelative(rec), 2);
      moveSelection(step);
      updateChangedQuietly();
      accumulateDragOffset(step, &gDragTotal, &gDragRoundedTotal);
      const Rect after = selRectRelative(rec);
      markOverlay(after, 2);
      gEraseOnUpdate = 0;
      redrawLayers();
      rec->relCur = v;
      rec->lastMouse = q;
      rec->curPt = Point{(short)(q.v + rec->scrollV), (short)(q.h + rec->scrollH)};
      rec->curView = makeDPt(v.x + rec->scrollH, v.y + rec->scrollV);
      rec->selRect = after;
      readouts(rec);
      break;
    }
    case kDragEnd: {
      settleDraggedAnnots();
      gDragRedraw = 0;
      assureCcwiseOfMovedPats(gCurPatDoc);
      updateChangedPats(gCurPatDoc);
      resetTrackConstraints();
      clearDragReadouts();
      const Rect r = selRectRelative(rec);
      markOverlay(r, 1);
      if (window && !EmptyRect(&r)) InvalWindowRect(window, &r);
      break;
    }
    default: break;
  }
}

// Collects the visible part of the selection first and allocates a world of just that size, so a
// selection outside the view costs no memory and answers 0.
int makeDragImage(Point w, Rect *out) {
  (void)w;
  WindowPtr window = gCurPatWindow;
  if (!window || !gCurPatDoc) return 0;
  Rect view = gPWinRects[0], port;
  GetPortBounds(tbCurrentPort(), &port);
  OffsetRect(&view, port.left, port.top);
  Rect r = {0, 0, 0, 0};
  // Clips a rectangle to the view and joins it to the total; the first part replaces the empty
  // start value, which would otherwise pull the union towards (0, 0).
  auto add = [&](Rect s) {
    Rect c;
    if (!SectRect(&s, &view, &c) || EmptyRect(&c)) return;
    if (EmptyRect(&r)) r = c;
    else UnionRect(&r, &c, &r);
  };
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isPatSelected(p, 1) || ((*p)->status & kStatusHidden)) continue;
    Rect s;
    if (patScreenRect(p, &s)) add(s);
  }
  AnnotRec *annots = (*(*gCurPatDoc)->objLists)->annots;
  for (AnnotRec *a = annots; a; a = a->next) {
    if (!isAnnotSelected(a, 1)) continue;
    Rect s;
    annotScreenRect(a, &s);
    add(s);
  }
  if (EmptyRect(&r)) return 0;
  if (!newBackGWorld(r.left, r.top, r.right, r.bottom)) return 0;
  GWorldPtr world = gBackGWorld2 ? gBackGWorld2 : gBackGWorld1;
  CGrafPtr savedPort;
  GDHandle savedDevice;
  // The current port and device are kept and set back at the end, since the drawing below goes to
  // the scratch world.
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld((CGrafPtr)world, nullptr);
  PenNormal();
  EraseRect(&r);
  ClipRect(&r);
  PenMode(patCopy);
  for (AnnotRec *a = annots; a; a = a->next)
    if (isAnnotSelected(a, 1)) drawAnnotInView(a);
  // Set before the patterns are drawn and left on for the drag; trackSelDrag clears it when the
  // loop is over.
  gSelectionDragging = 1;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isPatSelected(p, 1)) continue;
    drawPat(p);
    drawCutLine(p);
  }
  SetGWorld(savedPort, savedDevice);
  *out = r;
  return 1;
}
