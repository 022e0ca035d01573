/*
 * pointhandles.cpp: point handles, spline point editing, direction editing and the edge-length
 * box (see pointhandles.h). The drags run the tracking loop's parts (rubberband.h).
 *
 * The kernel routines go by their kernel names: insertSplineCtrlPt is insertSplineNodeNear,
 * deleteSplineCtrlPt deleteSplineNode, insertSplineGRule and dropSplineGRule are
 * insertSplineGRuleAt and removeSplineGRuleAt, evalSpline refreshSpline, setDirectionLength
 * setDirPointDist, isDirectionOutside notchPointsOutward, dropDirectionGRule
 * removeVertexDirGRules; the direction command's entry (enterNotchDirEdit) is
 * startDirectionEdit here.
 *
 * Unlike a drawing that leaves the edited edge out and draws it in exclusive-or, the window
 * draws the edge as usual and is invalidated after each change: the undo snapshot then never
 * holds an edge marked as left out.
 */
#include "design/tools/pointhandles.h"

#include <math.h>

#include "design/commands/editmodes.h"
#include "design/commands/undocmd.h"
#include "design/tools/entryfields.h"
#include "design/tools/lengthbox.h"
#include "design/tools/patclick.h"
#include "design/tools/rubberband.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "design/commands/cmdregister.h"
#include "design/tools/toolentries.h"
#include "design/tools/toolpalette.h"
#include "design/tools/toolsInt.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/spline.h"
#include "geometry/splineedit.h"
#include "geometry/splinegeom.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "output/draw/hilite.h"
#include "patmodel/current.h"
#include "patmodel/darts.h"
#include "patmodel/notches.h"
#include "patmodel/nodegrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/proprules.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/splinegrules.h"
#include "patmodel/tracking.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "services/ui/beeps.h"
#include "services/ui/memfail.h"
#include "shell/app/eventloop.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/docwindows.h"

namespace {

constexpr int kKindSplineEdges = (int)kKindEdge + (int)kCurveSpline;
constexpr int kKindStraightEdges = (int)kKindEdge + (int)kCurveLine;
constexpr int32_t kToolSplinePoints = 4;  /* the tool that adds and removes control points */

DocStateRec *curState(void) {
  return gCurPatDoc && (*gCurPatDoc)->state ? *(*gCurPatDoc)->state : nullptr;
}

EdgeRec *editedEdge(void) {
  DocStateRec *st = curState();
  return st ? (EdgeRec *)st->editObj : nullptr;
}

DPoint offsetOf(PatRec **pat) { return pat ? (*pat)->pendingOffset : makeDPt(0, 0); }

DPoint *handleList(void) {
  DocStateRec *st = curState();
  return st && st->pointList ? (DPoint *)*st->pointList : nullptr;
}

void freeHandles(DocStateRec *st) {
  if (st->pointList) DisposeHandle(st->pointList);
  st->pointList = nullptr;
  st->pointCount = 0;
}

DPoint *ctrlPts(EdgeRec *edge) {
  return edge && edge->spline && edge->spline->ctrlPts ? (DPoint *)*edge->spline->ctrlPts : nullptr;
}

void withXor(void (*draw)(void)) {
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  PenMode(patXor);
  draw();
  SetPenState(&pen);
}

/* The window shows the edited pattern anew (the curve changed). */
void redrawPat(PatRec **pat) {
  if (!pat || !gCurPatWindow) return;
  invalPat(pat);
}

/* ---- The drag loop shared by the two modes ---- */

/* The handle's drag: its window position at the start and the last move, the grab offset. */
struct HandleDrag {
  int32_t index;       /* the dragged entry of the point list */
  DPoint origin;       /* the handle's window position at the start, as doubles */
  DPoint last;         /* the window position of the previous move */
  Point grab;          /* grab point minus click point */
  uint8_t proportional;/* Option was held: the other control points follow */
};

/* Runs the drag until the release in the view, a click after a release elsewhere, or a typed
   value; move(delta in model units) for each step. The final point is snapped with the
   document's snap mode. */
void runHandleDrag(HandleDrag *drag, void (*move)(HandleDrag *drag, DPoint delta)) {
  TrackLoop loop;
  beginTrackLoop(&loop);
  bool down = true;
  DocStateRec *st = curState();
  const double zoom = st && st->zoom > 0 ? st->zoom : 1.0;
  auto moveTo = [&](Point at) {
    const DPoint p = makeDPt(at.h + drag->grab.h, at.v + drag->grab.v);
    if (p.x == drag->last.x && p.y == drag->last.y) return;
    move(drag, makeDPt((p.x - drag->last.x) / zoom, (p.y - drag->last.y) / zoom));
    drag->last = p;
  };
  for (;;) {
    Point where;
    const int kind = nextTrackEvent(&loop, &where);
    if (kind == kTrackEnd) break;
    if ((kind == kTrackClick && !down) || (kind == kTrackRelease && down)) {
      if (!trackClaims(&loop)) {
        Point at = {(short)(where.v + drag->grab.v), (short)(where.h + drag->grab.h)};
        DPoint model;
        const int32_t snap = st ? st->snapMode : kSnapOff;
        if (snap != kSnapOff) {
          /* A point that cannot be snapped does not end the drag. */
          if (!gToolEntries.snapPointToPattern(snap, &at, &model)) continue;
          const Point snapped = toolWindowPt(model);
          where = Point{(short)(snapped.v - drag->grab.v), (short)(snapped.h - drag->grab.h)};
        }
        moveTo(where);
        break;
      }
      if (kind == kTrackRelease) down = false;
      continue;
    }
    if (kind == kTrackKey) {
      if (toolKey(&loop) > 0) {
        moveTo(trackMousePt(&loop));
        break;
      }
      continue;
    }
    moveTo(where);
  }
  FlushEvents(mUpMask, 0);
}

/* ---- Spline handles ---- */

HandleDrag gSplineDrag;

void moveSplineHandle(HandleDrag *drag, DPoint delta) {
  EdgeRec *edge = editedEdge();
  DPoint *c = ctrlPts(edge), *h = handleList();
  if (!c || !h) return;
  const int32_t j = drag->index;
  const DPoint before = c[j + 1];
  c[j + 1] = makeDPt(before.x + delta.x, before.y + delta.y);
  if (drag->proportional) moveOtherCtrlPts(edge, j, before, c[j + 1]);
  refreshSpline(edge->spline);
  buildSplineHandles(edge);
  redrawPat(edge->owner);
  drawEdgeLengthBox();
}

/* ---- Direction handle ---- */

HandleDrag gDirDrag;

VertexRec *notchVertex(void) {
  EdgeRec *e = editedEdge();
  return e ? e->start : nullptr;
}

void makeDirectionHandle(VertexRec *v) {
  DocStateRec *st = curState();
  freeHandles(st);
  if (!v || !v->dirPoint) return;
  st->pointList = NewHandle((Size)sizeof(DPoint));
  fatalIfNil(st->pointList);
  const DPoint off = offsetOf(v->owner);
  ((DPoint *)*st->pointList)[0] = makeDPt(v->dirPoint->x + off.x, v->dirPoint->y + off.y);
  st->pointCount = 1;
}

void moveDirectionHandle(HandleDrag *, DPoint delta) {
  VertexRec *v = notchVertex();
  DPoint *h = handleList();
  if (!v || !v->dirPoint || !h) return;
  v->dirPoint->x += delta.x;
  v->dirPoint->y += delta.y;
  h[0].x += delta.x;
  h[0].y += delta.y;
  redrawPat(v->owner);
}

/* The distance of the notch point from its vertex, centimetres. */
double directionLengthCm(const VertexRec *v) {
  return sqrt(distSqDPt(v->pos, *v->dirPoint)) / kModelUnitsPerCm;
}

}  // namespace

/* ---- Handles ---- */

void drawPointHandle(DPoint p) {
  const Point w = toolWindowPt(p);
  PenSize(1, 2 * kHandleHalf + 1);
  MoveTo((short)(w.h - kHandleHalf), (short)(w.v - kHandleHalf));
  LineTo((short)(w.h + kHandleHalf), (short)(w.v - kHandleHalf));
}

void drawPointHandles(void) {
  DocStateRec *st = curState();
  if (!st || !st->editObj || !st->pointList) return;
  withXor([] {
    DocStateRec *s = curState();
    const DPoint *h = (const DPoint *)*s->pointList;
    for (int32_t i = 0; i < s->pointCount; i++) drawPointHandle(h[i]);
  });
}

int findPointHandleAt(Point where, int32_t *index) {
  DocStateRec *st = curState();
  const DPoint *h = handleList();
  if (!st || !h) return 0;
  DPoint q;
  viewPtToModel(where, &q);
  const double zoom = st->zoom > 0 ? st->zoom : 1.0;
  const double limit = (double)kHandleHitPixelsSq / (zoom * zoom);
  for (int32_t i = 0; i < st->pointCount; i++) {
    if (st->editMode == 48 && i == st->auxCount) continue;
    if (distSqDPt(q, h[i]) < limit) {
      *index = i;
      return 1;
    }
  }
  return 0;
}

/* ---- Spline point editing ---- */

void buildSplineHandles(EdgeRec *edge) {
  DocStateRec *st = curState();
  if (!st) return;
  freeHandles(st);
  const DPoint *c = ctrlPts(edge);
  const int32_t n = edge && edge->spline ? edge->spline->count : 0;
  if (!c || n <= 3) return;
  st->pointList = NewHandle((Size)(n - 3) * (Size)sizeof(DPoint));
  fatalIfNil(st->pointList);
  st->pointCount = n - 3;
  const DPoint off = offsetOf(edge->owner);
  DPoint *h = (DPoint *)*st->pointList;
  for (int32_t j = 0; j < n - 3; j++) h[j] = makeDPt(c[j + 1].x + off.x, c[j + 1].y + off.y);
}

long editSelSpline(int32_t redraw) {
  EdgeRec *edge = (EdgeRec *)getFirstSelObj(kKindSplineEdges);
  if (!edge) return 0;
  if (isDartEdge(edge)) {
    beepWithMessage(kBeepSplineDart);
    return 0;
  }
  if (redraw) hiliteSelection(gCurPatDoc);
  deselectAll(gCurPatDoc, 1);
  selectEdge(edge, 1);
  enterSplineEdit(edge, redraw);
  return 0;  /* entering the mode changes nothing */
}

void enterSplineEdit(EdgeRec *edge, int32_t redraw) {
  DocStateRec *st = curState();
  if (!st || !edge) return;
  /* The control-point tool is offered: the remembered variant of its palette group. */
  if (redraw) st->groupTool[kToolSplinePoints] = kToolSplinePoints;
  if (!isArrowTool(st->tool)) {
    returnToArrowTool();
    st->snapMode = kSnapOff;
  }
  st->editObj = (intptr_t)edge;
  setEditModeInPlace(kModeSplineEdit);
  buildSplineHandles(edge);
  if (redraw) redrawPat(edge->owner);
  drawPointHandles();
  drawEdgeLengthBox();
}

void endSplineCtrlDrag(int nothingMoved) { endSplineEdit(nothingMoved ? 1 : 0); }

void endSplineEdit(int32_t redraw) {
  DocStateRec *st = curState();
  EdgeRec *edge = editedEdge();
  if (!st) return;
  if (!edge || st->editMode != kModeSplineEdit) {
    /* Nothing is edited: the mode alone ends. */
    if (st->editMode == kModeSplineEdit) clearEditModeInPlace();
    return;
  }
  PatRec **pat = edge->owner;
  if (redraw) drawPointHandles();
  if (pat) assureCcwise(pat);
  updateChangedPats(gCurPatDoc);
  st->editObj = 0;
  freeHandles(st);
  clearEditModeInPlace();
  invalSelSummary();
  if (redraw) {
    if (!isArrowTool(st->tool)) returnToArrowTool();
    st->snapMode = kSnapOff;
    eraseEdgeLengthBox();
    redrawPat(pat);
  }
}

long splineModeClick(Point where, DPoint p, int16_t modifiers) {
  return runModeClickCmd(kCodeSplineEdit, where, p, modifiers);
}

long trackSplineCtrlDrag(Point where, DPoint p, int16_t modifiers) {
  DocStateRec *st = curState();
  EdgeRec *edge = editedEdge();
  if (!st || !edge) return 0;
  if (isArrowTool(st->tool)) {
    if (!buttonHeldFor(kQuickClickTicks)) return 0;  /* a quick click ends the mode */
    return dragSplineHandle(where, p, modifiers, edge);
  }
  if (!(modifiers & shiftKey)) {
    const DPoint off = offsetOf(edge->owner);
    const DPoint own = makeDPt(p.x - off.x, p.y - off.y);
    long segment = 0;
    if (!isNearSegmentAtZoom(own, edge, &segment)) return 0;
    long interval = 0;
    if (!addSplineCtrlPt(own, edge, segment, &interval)) {
      beepWithMessage(kBeepCtrlPtRefused);
      return 0;
    }
    Handle rules = insertSplineGRuleAt(edge, interval);
    if (rules) {
      Handle old = getSplineGRules(edge);
      setSplineGRules(edge, rules);
      disposeSplineGRuleArray(old);
    }
    if (buttonHeldFor(kQuickClickTicks)) dragSplineHandle(where, p, modifiers, edge);
    return 1;
  }
  int32_t index = 0;
  if (!findPointHandleAt(where, &index)) return 0;
  if (!removeSplineCtrlPt(index, edge)) return 0;
  Handle rules = removeSplineGRuleAt(edge, index);
  if (rules) {
    Handle old = getSplineGRules(edge);
    setSplineGRules(edge, rules);
    disposeSplineGRuleArray(old);
  }
  drawEdgeLengthBox();
  return 1;
}

long dragSplineHandle(Point where, DPoint, int16_t modifiers, EdgeRec *edge) {
  clearTypedValues();
  int32_t index = 0;
  if (!findPointHandleAt(where, &index)) {
    endSplineEdit(1);
    return 0;
  }
  const DPoint *h = handleList();
  const Point at = toolWindowPt(h[index]);
  gSplineDrag.index = index;
  gSplineDrag.origin = makeDPt(at.h, at.v);
  gSplineDrag.last = gSplineDrag.origin;
  gSplineDrag.grab = Point{(short)(at.v - where.v), (short)(at.h - where.h)};
  gSplineDrag.proportional = (modifiers & optionKey) != 0;
  gDragKind = 12;
  drawPointHandles();
  runHandleDrag(&gSplineDrag, moveSplineHandle);
  drawPointHandles();
  if (edge->owner) (*edge->owner)->status |= kStatusRgnStale;
  drawEdgeLengthBox();
  return 1;
}

void moveOtherCtrlPts(EdgeRec *edge, int32_t handle, DPoint before, DPoint after) {
  DPoint *c = ctrlPts(edge);
  if (!c) return;
  const int32_t n = edge->spline->count, dragged = handle + 1;
  const DPoint s = edge->start->pos, e = edge->end->pos;
  for (int32_t k = 1; k < dragged; k++) mapPtToSegment(s, s, before, after, c[k], &c[k]);
  for (int32_t k = dragged + 1; k <= n - 3; k++) mapPtToSegment(before, after, e, e, c[k], &c[k]);
}

int addSplineCtrlPt(DPoint p, EdgeRec *edge, long, long *index) {
  drawPointHandles();
  const int ok = insertSplineNodeNear(p, edge, index);
  if (ok) buildSplineHandles(edge);
  drawPointHandles();
  if (ok && edge->owner) (*edge->owner)->status |= kStatusRgnStale;
  redrawPat(edge->owner);
  return ok;
}

int removeSplineCtrlPt(int32_t handle, EdgeRec *edge) {
  drawPointHandles();
  const int ok = deleteSplineNode(edge, handle + 1);
  if (ok) buildSplineHandles(edge);
  drawPointHandles();
  if (ok && edge->owner) (*edge->owner)->status |= kStatusRgnStale;
  redrawPat(edge->owner);
  return ok;
}

/* ---- The edge-length box ---- */

void drawEdgeLengthBox(void) {
  if (EdgeRec *e = editedEdge()) drawLengthBox(0, edgeLength(e));
}

void eraseEdgeLengthBox(void) { eraseLengthBox(0); }

void showStraightEdgeLength(void) {
  EdgeRec *edge = (EdgeRec *)getFirstSelVisObj(kKindStraightEdges);
  DocStateRec *st = curState();
  if (!edge || !st) return;
  selectEdge(edge, 1);
  st->editObj = (intptr_t)edge;
  drawEdgeLengthBox();
  FlushEvents(mDownMask | mUpMask, 0);
  /* Shown until the next event, which is left for whoever takes it. */
  EventRecord event;
  while (!EventAvail(everyEvent, &event) && !tbNoMoreEvents()) WaitNextEvent(0, &event, 1, nullptr);
  eraseEdgeLengthBox();
  st->editObj = 0;
}

/* ---- Direction editing ---- */

void startDirectionEdit(void) {
  DocStateRec *st = curState();
  VertexRec *v = (VertexRec *)getFirstSelVisObj(kKindVertex);
  if (!st || !v || v->kind != kVertexCurve || !v->dirPoint || !v->outEdge) return;
  st->editObj = (intptr_t)v->outEdge;
  if (st->editMode != kModeNotchDir) setEditModeInPlace(kModeNotchDir);
  makeDirectionHandle(v);
  drawPointHandles();
  showEntryValue(directionLengthCm(v), 1);
}

void drawDirectionHandles(void) {
  DocStateRec *st = curState();
  if (!st) return;
  /* The mode's state is built at its first drawing when the direction command only set the
     mode (design/commands: enterNotchDirEdit). */
  if (st->editMode == kModeNotchDir && !st->editObj) {
    startDirectionEdit();
    return;
  }
  drawPointHandles();
}

long directionEditClick(Point where, DPoint p, int16_t) {
  int32_t index = 0;
  VertexRec *v = notchVertex();
  if (!v || !findPointHandleAt(where, &index)) {
    endNotchDirEdit();
    return 0;
  }
  selectVertex(v, 1);
  CmdArgsRec args = cmdArgs(0);
  args.pt1 = p;
  args.scrPt1 = where;
  return gToolEntries.doRegisteredCmd(kCodeNotchDirection, kFormUsual, args);
}

long trackNotchDirDrag(Point where, DPoint) {
  int32_t index = 0;
  if (!findPointHandleAt(where, &index)) {
    endNotchDirEdit();
    return 0;
  }
  const Point at = toolWindowPt(handleList()[0]);
  gDirDrag.index = 0;
  gDirDrag.origin = makeDPt(at.h, at.v);
  gDirDrag.last = gDirDrag.origin;
  gDirDrag.grab = Point{(short)(at.v - where.v), (short)(at.h - where.h)};
  gDirDrag.proportional = 0;
  gDragKind = 3;
  drawPointHandles();
  runHandleDrag(&gDirDrag, moveDirectionHandle);
  /* The drag turns the notch only: its length stays field 6's. */
  applyTypedHandleLength(1);
  drawPointHandles();
  return 1;
}

int applyTypedHandleLength(uint8_t quiet) {
  VertexRec *v = notchVertex();
  if (!v || !v->dirPoint) return 0;
  if (!quiet) drawPointHandles();
  setDirPointDist(v, kModelUnitsPerCm * gEntryValues[kEntryValue]);
  if (DPoint *h = handleList()) {
    const DPoint off = offsetOf(v->owner);
    h[0] = makeDPt(v->dirPoint->x + off.x, v->dirPoint->y + off.y);
  }
  if (!quiet) drawPointHandles();
  showEntryValue(gEntryValues[kEntryValue], 1);
  if (v->owner) (*v->owner)->status |= kStatusSeamStale | kStatusRgnStale;
  redrawPat(v->owner);
  return 1;
}

void commitDirectionLength(void) {
  VertexRec *v = notchVertex();
  DocStateRec *st = curState();
  if (!v || !st || st->editMode != kModeNotchDir) return;
  if (gEntryValues[kEntryValue] > 0) {
    CmdArgsRec args = cmdArgs(0);
    gToolEntries.doRegisteredCmd(kCodeNotchDirection, kFormTypedLength, args);
    return;
  }
  showEntryValue(directionLengthCm(v), 1);
  beepWithMessage(kBeepDirLength);
}

void endNotchDirEdit(void) {
  DocStateRec *st = curState();
  if (!st) return;
  VertexRec *v = notchVertex();
  drawPointHandles();
  if (v) {
    selectVertex(v, 1);
    if (notchPointsOutward(v)) removeVertexDirGRules(v);
  }
  st->editObj = 0;
  freeHandles(st);
  clearEditModeInPlace();
  showEntryValue(0.0, 0);
  clearEntryField();
  st->snapMode = kSnapOff;
}
