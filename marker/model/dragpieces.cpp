/*
 * dragpieces.cpp: dragging and nudging the selection of the current marker (see dragpieces.h).
 */
#include "marker/model/dragpieces.h"

#include <math.h>

#include "marker/model/bump.h"
#include "marker/model/draghooks.h"
#include "marker/model/guidelines.h"
#include "marker/model/markerhooks.h"
#include "marker/model/matchcheck.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/placed.h"
#include "marker/model/placedhooks.h"
#include "marker/model/placedlists.h"
#include "marker/model/queries.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tbthreads.h"
#include "platform/toolbox/windows.h"
#include "services/ui/keystate.h"
#include "shell/app/apphooks.h"
#include "shell/app/eventloop.h"
#include "shell/windows/winbuffers.h"

DragTrackRec gDragTrack = {};
uint8_t gDragInProgress = 0;
uint8_t gDragViewChanged = 0;
PatInstance **gDragSnappedOnto = nullptr;

namespace {

/* The events the drag and the nudge take: the mouse, the keys and the pointer's moves. */
constexpr EventMask kDragMask = mDownMask | mUpMask | keyDownMask | keyUpMask | autoKeyMask | osMask;
constexpr EventMask kNudgeMask = keyDownMask | keyUpMask | autoKeyMask;
/* The view setting of the option record's flags that the drag's redraws leave out. */
constexpr uint32_t kOptRedrawOmit = 0x1000000;
constexpr double kOneDegree = 0.017453292519943295;
/* The Control modifier of the event word; the PC keyboard's Ctrl comes as the Command bit
   (cmdKey), which the release of a drag reads the same way. */
constexpr EventModifiers kModControl = 0x1000;
constexpr EventModifiers kSnapModifiers = kModControl | cmdKey;

MrkStateRec **stateRec(void) {
  return gCurMarker && (*gCurMarker)->patDoc ? (*(*gCurMarker)->patDoc)->state : nullptr;
}
MrkOptionRec *options(void) { return *(*gCurMarker)->options; }
MrkParamRec *params(void) { return *(*gCurMarker)->params; }
WindowPtr markerWindow(void) { return gMrkShellHooks.findMarkerWindow(gCurMarker); }

void setDragCursor(void) {
  if (CursHandle c = GetCursor(kDragCursorId)) SetCursor(*c);
}

Rect unionOf(Rect a, Rect b) {
  if (EmptyRect(&a)) return b;
  if (EmptyRect(&b)) return a;
  Rect u;
  UnionRect(&a, &b, &u);
  return u;
}

void inval(const Rect &r, int layers) {
  if (WindowPtr w = markerWindow()) invalWindowBuffers(w, r, layers);
}

bool selectionFolded(void) {
  MrkStateRec **st = stateRec();
  return st && ((*st)->selectionKind & kMrkSelFolded);
}

/* The window rectangle of the selection now (sets the selection's fold and pair bits). */
Rect selectionRect(DragTrackRec *rec) { return getSelectionRect(rec->originH, rec->originV, 0); }

/* The window drawn again through its layers with the omitted view setting cleared meanwhile. */
void redrawMarker(void) {
  WindowPtr w = markerWindow();
  if (!w) return;
  MrkOptionRec *o = options();
  const uint32_t saved = o->flags & kOptRedrawOmit;
  o->flags &= ~kOptRedrawOmit;
  gMrkDragHooks.redrawWindow(w);
  o = options();
  o->flags = (o->flags & ~kOptRedrawOmit) | saved;
}

/* The limits of the mouse's model point p that keep the selection's box inside the area. */
void computeLimits(DragTrackRec *rec, DPoint p) {
  const MrkDRect area = options()->fabricRect;
  double left = area.right, top = area.bottom, right = area.left, bottom = area.top;
  if (rec->hasPieces) selectedPiecesBounds(&left, &top, &right, &bottom);
  if (rec->hasGuides) selectedGuideLinesBounds(&left, &top, &right, &bottom);
  rec->minX = area.left + p.x - left;
  rec->maxX = area.right + p.x - right;
  rec->minY = area.top + p.y - top;
  rec->maxY = area.bottom + p.y - bottom;
}

/* After a keypad command: the window origin read again, prev taken from the last mouse point
   at the (maybe new) scale, and the limits made for the selection as it now lies. */
void refreshAfterCommand(DragTrackRec *rec) {
  int32_t h = 0, v = 0;
  gMarkerQueryHooks.getMarkerOrigin(markerWindow(), &h, &v);
  rec->originH = h;
  rec->originV = v;
  rec->prev = paneWindowToModel(rec->lastMouse, h, v);
  computeLimits(rec, rec->prev);
}

bool zoomStep(DragTrackRec *rec, int in) {
  const int done = gMrkDragHooks.zoomAbout(markerWindow(), in, rec->lastMouse);
  refreshAfterCommand(rec);
  return done != 0;
}

bool napRefuses(void) {
  if (params()->napMode != 1) return false;
  SysBeep(1);
  return true;
}

bool inputEnded(void) { return tbNoMoreEvents(); }

} // namespace

DragTrackRec *beginDragTrack(Point point) {
  DragTrackRec *rec = &gDragTrack;
  int32_t h = 0, v = 0;
  gMarkerQueryHooks.getMarkerOrigin(markerWindow(), &h, &v);
  rec->originH = h;
  rec->originV = v;
  rec->mouse = rec->lastMouse = point;
  const DPoint p = paneWindowToModel(point, h, v);
  if (!gDragInProgress) {
    rec->start = p;
    rec->total = DPoint{0, 0};
  }
  rec->prev = p;
  rec->next = p;
  rec->force = 1;
  rec->snap = 0;
  rec->cancelled = 0;
  MrkStateRec **st = stateRec();
  rec->hasPieces = st && (*st)->selectedPieces > 0;
  rec->hasGuides = st && (*st)->selectedGuides > 0;
  rec->rect = rec->hasPieces ? selectionRect(rec) : Rect{0, 0, 0, 0};
  computeLimits(rec, p);
  rec->tracker = dragTrackProc;
  return rec;
}

bool clampDragPoint(DragTrackRec *rec) {
  bool clamped = false;
  if (rec->next.x < rec->minX) rec->next.x = rec->minX, clamped = true;
  else if (rec->next.x > rec->maxX) rec->next.x = rec->maxX, clamped = true;
  if (rec->next.y < rec->minY) rec->next.y = rec->minY, clamped = true;
  else if (rec->next.y > rec->maxY) rec->next.y = rec->maxY, clamped = true;
  return clamped;
}

void dragTrackProc(DragTrackRec *rec, Point point, int phase) {
  WindowPtr window = markerWindow();
  switch (phase) {
    case kDragPhaseStart: {
      if (window && rec->hasPieces) gMrkShellHooks.invalMarkerContent(window);
      if (rec->hasGuides) invalSelectedGuideLines(rec->originH, rec->originV, 1);
      break;
    }
    case kDragPhaseMove: {
      const bool scrolled = gMrkDragHooks.autoScroll(window, point) != 0;
      if (!scrolled && gDragViewChanged) {
        gDragViewChanged = 0;
        beginDragTrack(point);
      } else if (scrolled) {
        int32_t h = 0, v = 0;
        gMarkerQueryHooks.getMarkerOrigin(window, &h, &v);
        if (h != rec->originH || v != rec->originV) {
          const short dh = (short)(rec->originH - h), dv = (short)(rec->originV - v);
          rec->lastMouse.h = (short)(rec->lastMouse.h + dh);
          rec->lastMouse.v = (short)(rec->lastMouse.v + dv);
          OffsetRect(&rec->rect, dh, dv);
          rec->originH = h;
          rec->originV = v;
        }
      }
      rec->next = paneWindowToModel(point, rec->originH, rec->originV);
      if (clampDragPoint(rec)) point = paneModelToWindow(rec->next, rec->originH, rec->originV);
      const bool moved = rec->next.x != rec->prev.x || rec->next.y != rec->prev.y;
      if (!moved && !scrolled && !rec->force) break;
      rec->force = 0;
      DPoint d = {rec->next.x - rec->prev.x, rec->next.y - rec->prev.y};
      short stepH = (short)(point.h - rec->lastMouse.h), stepV = (short)(point.v - rec->lastMouse.v);
      if (selectionFolded()) {
        d.y = 0;
        stepV = 0;
      }
      Rect movedRect = rec->rect;
      if (rec->hasPieces) {
        moveSelected(d.x, d.y);
        OffsetRect(&movedRect, stepH, stepV);
        inval(unionOf(rec->rect, movedRect), 2);
      }
      if (rec->hasGuides) {
        invalSelectedGuideLines(rec->originH, rec->originV, 2);
        moveSelectedGuideLines(d.x, d.y);
        invalSelectedGuideLines(rec->originH, rec->originV, 2);
      }
      rec->total.x += d.x;
      rec->total.y += d.y;
      redrawMarker();
      rec->prev = rec->next;
      rec->rect = movedRect;
      rec->lastMouse = point;
      break;
    }
    case kDragPhaseEnd: {
      if (rec->hasPieces) {
        DPoint move = {0, 0};
        bool adjusted = false;
        if (rec->snap) {
          inval(rec->rect, 2);
          snapDraggedToMatch(&move);
          adjusted = true;
        } else if (options()->matchMode == 3 && !rec->cancelled) {
          inval(rec->rect, 2);
          matchSelectionForBump(&move);
          adjusted = true;
        }
        if (adjusted) {
          const Rect now = selectionRect(rec);
          inval(now, 2);
          inval(now, 1);
          rec->total.x += move.x;
          rec->total.y += move.y;
        } else {
          inval(selectionRect(rec), 1);
        }
      }
      if (rec->hasGuides) invalSelectedGuideLines(rec->originH, rec->originV, 1);
      break;
    }
    default: break;
  }
}

void snapDraggedToMatch(DPoint *move) {
  *move = DPoint{0, 0};
  gDragSnappedOnto = nullptr;
  PatInstance **first = getFirstSelPatInstance();
  if (!first) return;
  DPoint vector = {0, 0};
  PatInstance **onto = nearestOverlapping(first, &vector);
  if (!onto) return;
  gDragSnappedOnto = onto;
  moveSelected(vector.x, vector.y);
  *move = vector;
}

int dragKeyDown(DragTrackRec *rec, short keyCode, short ch) {
  int code = -1;
  if (isKeyPressed(kKeyCodeCommand)) {
    /* With Command held no key of the table acts; "." and "," zoom. */
    if (ch != '.' && ch != ',') return kDragKeyNothing;
    zoomStep(rec, ch == '.');
    if (WindowPtr w = markerWindow()) gMrkShellHooks.invalMarkerContent(w);
    redrawMarker();
    rec->rect = selectionRect(rec);
    return kDragKeyHandled;
  }
  code = keypadCommandKey(ch, keyCode);
  bool ran = false;
  bool zoom = false;
  switch (code) {
    case 0x7B: case 0x7C: case 0x7D: case 0x7E: return kDragKeyArrow;
    case 0x33: case 0x47: case 0x75: return kDragKeyDelete;
    case 0x45: zoom = true; ran = zoomStep(rec, 1); break;
    case 0x4E: zoom = true; ran = zoomStep(rec, 0); break;
    case 0x53: ran = !napRefuses() && flipSelected(1); break;
    case 0x54: ran = flipSelected(0) != 0; break;
    case 0x55: ran = !napRefuses() && rotateSelected(-1, 0); break;
    case 0x56: ran = rotateSelected(cos(kOneDegree), sin(kOneDegree)) != 0; break;
    case 0x57: ran = rotateSelected(cos(-kOneDegree), sin(-kOneDegree)) != 0; break;
    case 0x5C: ran = rotateSelected(0, 1) != 0; break;
    default: return kDragKeyNothing;
  }
  if (!ran) return kDragKeyNothing;
  if (!zoom) {
    gPlacedHooks.resortInstanceLists(gCurMarker);
    refreshAfterCommand(rec);
  }
  const Rect now = selectionRect(rec);
  if (zoom) {
    if (WindowPtr w = markerWindow()) gMrkShellHooks.invalMarkerContent(w);
  } else {
    inval(unionOf(rec->rect, now), 2);
  }
  redrawMarker();
  rec->rect = now;
  return kDragKeyHandled;
}

bool dragSelection(Point point, int endKind, DPoint *total, PatInstance ***snappedOnto) {
  *total = DPoint{0, 0};
  *snappedOnto = nullptr;
  gDragSnappedOnto = nullptr;
  MrkStateRec **st = stateRec();
  if (!gCurMarker || !st) return false;
  DragTrackRec *rec = beginDragTrack(point);
  setDragCursor();
  rec->tracker(rec, point, kDragPhaseStart);
  rec->tracker(rec, point, kDragPhaseMove);
  gDragInProgress = 1;

  int lastKey = -1;            /* the result of the last key of the drag; -1 none */
  bool keyActed = false;       /* a keypad command turned, flipped or zoomed on the way */
  int endedBy = 0;             /* kDragKeyArrow or kDragKeyDelete when a key ended it */
  short endKey = 0;
  EventModifiers keyMods = 0, endMods = 0;
  bool checked = false;
  WindowPtr window = markerWindow();
  for (;;) {
    setDragCursor();
    EventRecord e{};
    const bool got = GetNextEvent(kDragMask, &e) != 0;
    bool end = false;
    if (got && (e.what == mouseDown || e.what == mouseUp)) {
      end = (endKind == kDragEndAtMouseDown && e.what == mouseDown) ||
            (endKind == kDragEndAtMouseUp && e.what == mouseUp);
      if (end) endMods = e.modifiers;
    } else if (got && (e.what == keyDown || e.what == autoKey)) {
      const short keyCode = (short)((e.message & keyCodeMask) >> 8);
      const short ch = (short)(e.message & charCodeMask);
      lastKey = dragKeyDown(rec, keyCode, ch);
      keyActed = keyActed || lastKey == kDragKeyHandled;
      if (lastKey == kDragKeyArrow || lastKey == kDragKeyDelete) {
        endedBy = lastKey;
        endKey = keyCode;
        keyMods = e.modifiers;
        if (lastKey == kDragKeyDelete) rec->cancelled = 1;
        break;
      }
    } else if (!got || e.what != keyUp) {
      Point m;
      GrafPtr saved;
      GetPort(&saved);
      if (window) SetPortWindowPort(window);
      GetMouse(&m);
      SetPort(saved);
      rec->tracker(rec, m, kDragPhaseMove);
      /* With no input left to come (a finished script) the drag ends where the mouse is:
         nothing can release it any more. */
      if (!got && inputEnded()) end = true;
    }
    if (end && !(endMods & optionKey) && gMrkDragHooks.checkOverlapOnDrop()) {
      /* The check finds its candidates through the sorted lists: sorted for where the pieces
         are now. */
      gPlacedHooks.resortInstanceLists(gCurMarker);
      checkSelectionOverlap();
      checked = true;
      if ((options()->flags & kMrkOptOverlap) && !inputEnded()) {
        SysBeep(1);
        end = false;
      }
    }
    if (end) break;
    YieldToAnyThread();
  }

  /* The moves left the lists in the old order; the snap, the bump and the checks walk them. */
  gPlacedHooks.resortInstanceLists(gCurMarker);
  rec->snap = endedBy == 0 && (*st)->selectedPieces == 1 && !selectionFolded() &&
              (endMods & kSnapModifiers) != 0;
  rec->tracker(rec, rec->lastMouse, kDragPhaseEnd);
  if (rec->snap || options()->matchMode == 3) gPlacedHooks.resortInstanceLists(gCurMarker);
  *snappedOnto = rec->snap ? gDragSnappedOnto : nullptr;
  *total = rec->total;
  if (selectionFolded()) total->y = 0;
  gDragInProgress = 0;
  InitCursor();

  if (endedBy == kDragKeyArrow) {
    checkSelectionOverlap();
    if (doBumpKey(endKey, (keyMods & shiftKey) != 0)) {
      double dx = 0, dy = 0;
      gMrkEditHooks.lastUndoMove(&dx, &dy);
      total->x += dx;
      total->y += dy;
      return true;
    }
    return total->x != 0 || total->y != 0;
  }
  if (endedBy == kDragKeyDelete) {
    gMrkDragHooks.selectAndMoveLinked(gCurMarker, total->x, total->y);
    gMrkDragHooks.deleteSelectedPieces();
    /* The deleted pieces go back to where the drag found them, so that undo puts them there. */
    moveMarkedHidden(-total->x, -total->y);
    gPlacedHooks.resortInstanceLists(gCurMarker);
    gMrkDragHooks.setMarkerDirty(window);
    return false;
  }
  /* A turn or flip on the way changed the marker even when a later key did nothing: the drag
     counts as a change, so that the marker is marked changed. */
  if (total->x == 0 && total->y == 0 && !keyActed) return false;
  gMrkShellHooks.invalStatusStrip(window);
  if (!checked) checkSelectionOverlap();
  return true;
}

/* ---- Moves by a given displacement ---- */

void moveSelectionBy(double dx, double dy) {
  MrkStateRec **st = stateRec();
  if (!st) return;
  WindowPtr window = markerWindow();
  int32_t h = 0, v = 0;
  gMarkerQueryHooks.getMarkerOrigin(window, &h, &v);
  if ((*st)->selectedPieces > 0) {
    inval(getSelectionRect(h, v, 0), 3);
    moveSelected(dx, dy);
    gPlacedHooks.resortInstanceLists(gCurMarker);
    inval(getSelectionRect(h, v, 0), 3);
    gMrkShellHooks.invalStatusStrip(window);
    checkSelectionOverlap();
  }
  if ((*st)->selectedGuides > 0) {
    invalSelectedGuideLines(h, v, 3);
    moveSelectedGuideLines(dx, dy);
    invalSelectedGuideLines(h, v, 3);
  }
}

void movePieceRedraw(PatInstance **piece, double dx, double dy) {
  if (!piece || !gCurMarker) return;
  WindowPtr window = markerWindow();
  int32_t h = 0, v = 0;
  gMarkerQueryHooks.getMarkerOrigin(window, &h, &v);
  Rect r = getPatInstanceRect(piece);
  OffsetRect(&r, (short)-h, (short)-v);
  inval(r, 3);
  movePatInstance(piece, dx, dy);
  gPlacedHooks.resortInstanceLists(gCurMarker);
  r = getPatInstanceRect(piece);
  OffsetRect(&r, (short)-h, (short)-v);
  inval(r, 3);
  gMrkShellHooks.invalStatusStrip(window);
  checkSelectionOverlap();
}

/* ---- The nudge ---- */

bool nudgeSelectionKey(short keyCode) {
  MrkStateRec **st = stateRec();
  if (!st) return false;
  const bool pieces = (*st)->selectedPieces > 0, guides = (*st)->selectedGuides > 0;
  if (!pieces && !guides) return false;
  Point step = {0, 0};
  switch (keyCode) {
    case 0x7B: step.h = -1; break;
    case 0x7C: step.h = 1; break;
    case 0x7D: step.v = 1; break;
    case 0x7E: step.v = -1; break;
    default: return false;
  }
  DPoint d;
  viewPtToModel(step, &d);
  WindowPtr window = markerWindow();
  int32_t h = 0, v = 0;
  gMarkerQueryHooks.getMarkerOrigin(window, &h, &v);
  Rect r = {0, 0, 0, 0};
  auto moveOnce = [&](int firstLayers) {
    if (pieces) {
      moveSelected(d.x, d.y);
      OffsetRect(&r, step.h, step.v);
      inval(r, 2);
    }
    if (guides) {
      invalSelectedGuideLines(h, v, firstLayers);
      moveSelectedGuideLines(d.x, d.y);
      invalSelectedGuideLines(h, v, firstLayers);
    }
  };
  if (pieces) {
    r = getSelectionRect(h, v, 0);
    InsetRect(&r, -1, -1);
    inval(r, 3);
  }
  moveOnce(3);
  int32_t count = 1;
  for (;;) {
    EventRecord e{};
    const bool got = gAppHooks.waitEvent ? gAppHooks.waitEvent(kNudgeMask, &e, gSleepTicks, nullptr, 1)
                                         : WaitNextEvent(kNudgeMask, &e, gSleepTicks, nullptr);
    YieldToAnyThread();
    /* Only this key's repeats and release count; another key's are let go by. */
    const bool thisKey = got && (short)((e.message & keyCodeMask) >> 8) == keyCode;
    if (thisKey && e.what == keyUp) break;
    if (thisKey && e.what == autoKey) {
      moveOnce(2);
      redrawMarker();
      count++;
    }
    EventRecord pending;
    if (EventAvail(keyUpMask, &pending)) break;
    /* A key no longer held repeats no more, whether or not its key-up reached the queue. */
    if (!got && (!isKeyPressed(keyCode) || tbNoMoreEvents())) break;
  }
  if (pieces) {
    inval(r, 1);
    gMrkShellHooks.invalStatusStrip(window);
    checkSelectionOverlap();
  }
  if (guides) invalSelectedGuideLines(h, v, 1);
  gPlacedHooks.resortInstanceLists(gCurMarker);
  redrawMarker();
  gMrkShellHooks.markSelection();
  gMrkShellHooks.recordMoveUndo(count * d.x, count * d.y);
  return true;
}
