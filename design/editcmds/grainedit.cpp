/*
 * grainedit.cpp: the grain-line edit mode (see grainedit.h).
 *
 * A drag is one tracking loop of the tools (design/tools/rubberband.h) whose band is the grain
 * drag record: the loop feeds mouse, key and idle events through the drag constraint, and the
 * record's drawing routine (trackGrainLine) moves the line. The line and the handles are
 * drawn in exclusive-or, so drawing them again erases them.
 */
#include "design/editcmds/grainedit.h"

#include <math.h>

#include "design/commands/editmodes.h"
#include "design/commands/cmdregister.h"
#include "design/tools/constraints.h"
#include "design/tools/rubberband.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "design/tools/snapping.h"
#include "design/tools/toolcursor.h"
#include "geometry/hittest.h"
#include "geometry/lines.h"
#include "output/draw/outputcmds.h"
#include "patmodel/current.h"
#include "patmodel/grainline.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/tracking.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/beeps.h"
#include "services/ui/memfail.h"
#include "shell/views/rulers.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"
#include "shell/windows/wincmds.h"

namespace {

/* Half the side of a handle's square, window pixels. */
constexpr int kHandleHalf = 3;
/* A drag that ends this close to where it began did not move the line. */
constexpr double kGrainMoveTol = 1e-6;

/* The drag record: the band of the tracking loop first, so that the loop's drawing call
   reaches the record. Points are zoomed window coordinates (model point x zoom). */
struct GrainDragRec {
  RubberBandRec band;
  Point press;     /* window point of the grabbed handle */
  DPoint start;    /* where the drag began */
  DPoint last;     /* where the line was drawn last */
  int which;       /* kGrainStart, kGrainEnd or kGrainWhole */
};

GrainDragRec gGrainDrag;
uint8_t gGrainFirstMove = 0;

DocStateRec *curState(void) {
  return gCurPatDoc && (*gCurPatDoc)->state ? *(*gCurPatDoc)->state : nullptr;
}

double curZoom(void) {
  DocStateRec *st = curState();
  return st && st->zoom > 0 ? st->zoom : 1.0;
}

DPoint *pointList(void) {
  DocStateRec *st = curState();
  return st && st->pointList && st->pointCount >= 2 ? (DPoint *)*st->pointList : nullptr;
}

Point windowPtOf(DPoint model) {
  Point p;
  modelToViewPt(model, &p);
  return p;
}

void drawHandleSquare(DPoint model) {
  Point p = windowPtOf(model);
  Rect r = {(short)(p.v - kHandleHalf), (short)(p.h - kHandleHalf), (short)(p.v + kHandleHalf + 1),
            (short)(p.h + kHandleHalf + 1)};
  PaintRect(&r);
}

/* The handles a drag of which moves, in exclusive-or. */
void drawGrainHandles(int which) {
  DPoint *pts = pointList();
  if (!pts) return;
  PenState ps;
  GetPenState(&ps);
  PenNormal();
  PenMode(patXor);
  if (which == kGrainStart || which == kGrainWhole) drawHandleSquare(pts[0]);
  if (which == kGrainEnd || which == kGrainWhole) drawHandleSquare(pts[1]);
  SetPenState(&ps);
}

/* Both handles of the point list, in exclusive-or. */
void drawPointListHandles(void) { drawGrainHandles(kGrainWhole); }

/* The line from the start to the end and on to the arrow point, in the current pen. */
void drawGrainLine(void) {
  PatRec **pat = grainEditPat();
  DPoint *pts = pointList();
  if (!pat || !pts) return;
  const DPoint off = (*pat)->pendingOffset;
  Point a = windowPtOf(pts[0]), b = windowPtOf(pts[1]);
  Point c = windowPtOf(makeDPt((*pat)->grainArrow.x + off.x, (*pat)->grainArrow.y + off.y));
  MoveTo(a.h, a.v);
  LineTo(b.h, b.v);
  LineTo(c.h, c.v);
}

void xorLineOnly(void) {
  PenState ps;
  GetPenState(&ps);
  PenNormal();
  PenMode(patXor);
  drawGrainLine();
  SetPenState(&ps);
}

void setGrainHandles(PatRec **pat) {
  DocStateRec *st = curState();
  if (st->pointList) DisposeHandle(st->pointList);
  st->pointList = NewHandle((Size)(2 * sizeof(DPoint)));
  fatalIfNil(st->pointList);
  const DPoint off = (*pat)->pendingOffset;
  DPoint *pts = (DPoint *)*st->pointList;
  pts[0] = makeDPt((*pat)->grainStart.x + off.x, (*pat)->grainStart.y + off.y);
  pts[1] = makeDPt((*pat)->grainEnd.x + off.x, (*pat)->grainEnd.y + off.y);
  st->pointCount = 2;
  drawPointListHandles();
}

/* The origin at (0, 0) with the clip the whole port, and the palette drawn again. */
void resetPortAndPalette(void) {
  if (gCurPatWindow) {
    SetPortWindowPort(gCurPatWindow);
    SetOrigin(0, 0);
    Rect r;
    GetWindowPortBounds(gCurPatWindow, &r);
    ClipRect(&r);
  }
  drawToolPalette();
}

/* Moves the points that a drag of which moves by the model delta (dx, dy). */
void moveGrainPoints(PatRec **pat, int which, double dx, double dy) {
  DPoint *pts = pointList();
  if (which == kGrainStart || which == kGrainWhole) {
    (*pat)->grainStart.x += dx;
    (*pat)->grainStart.y += dy;
    if (pts) pts[0] = makeDPt(pts[0].x + dx, pts[0].y + dy);
  }
  if (which == kGrainEnd || which == kGrainWhole) {
    (*pat)->grainEnd.x += dx;
    (*pat)->grainEnd.y += dy;
    (*pat)->grainArrow.x += dx;
    (*pat)->grainArrow.y += dy;
    if (pts) pts[1] = makeDPt(pts[1].x + dx, pts[1].y + dy);
  }
}

void redrawWindowNow(PatRec **pat) {
  WindowPtr w = gCurPatWindow;
  if (!w) return;
  invalPat(pat);
  DocStateRec *st = curState();
  st->editMode = 0;
  updatePWindow(w, 0);
  st->editMode = kModeGrainEdit;
  SetPortWindowPort(w);
  setOriginFromScroll(w);
}

/* The tracking routine: phase 1 start, 2 move, 3 end; p in zoomed window coordinates. */
void trackGrainLine(GrainDragRec *rec, DPoint p, int phase) {
  PatRec **pat = grainEditPat();
  if (!pat) return;
  const double zoom = curZoom();
  switch (phase) {
    case kBandStart:
      drawGrainHandles(rec->which);
      gGrainFirstMove = 1;
      break;
    case kBandMove: {
      drawGrainHandles(rec->which);
      xorLineOnly();
      if (gCurPatWindow) {
        DPoint m0, m1;
        viewToModelDPt(rec->start.x, rec->start.y, &m0);
        viewToModelDPt(p.x, p.y, &m1);
        drawCoordReadout(1, 0, m0, m1);
      }
      if (gGrainFirstMove) {
        redrawWindowNow(pat);
        gGrainFirstMove = 0;
      }
      moveGrainPoints(pat, rec->which, (p.x - rec->last.x) / zoom, (p.y - rec->last.y) / zoom);
      drawGrainHandles(rec->which);
      xorLineOnly();
      rec->last = p;
      rec->band.current = Point{(short)lround(p.y), (short)lround(p.x)};
      break;
    }
    case kBandFinish:
      if (grainInsidePat(pat)) {
        drawGrainHandles(rec->which);
        break;
      }
      moveGrainPoints(pat, rec->which, -(rec->last.x - rec->start.x) / zoom,
                      -(rec->last.y - rec->start.y) / zoom);
      redrawWindowNow(pat);
      drawPointListHandles();
      beepWithMessage(kBeepGrainOutside);
      rec->last = rec->start;
      break;
    default:
      break;
  }
}

void grainBandDraw(RubberBandRec *band, Point, double x, double y, int phase) {
  trackGrainLine((GrainDragRec *)band, makeDPt(x, y), phase);
}

/* Sets up the drag record for a press at w (window) and p (model): which part, the drag
   constraint, the start point. On return w is the grabbed point's window point and p its
   zoomed position; offset is what the mouse is off the grabbed point. nil when nothing of
   the line is under the press. */
GrainDragRec *startGrainDrag(Point *w, DPoint *p, Point *offset) {
  PatRec **pat = grainEditPat();
  DocStateRec *st = curState();
  DPoint *pts = pointList();
  if (!pat || !st || !pts) return nullptr;
  int which = grainHandleAt(*w);
  if (which < 0) {
    if (!hitTestGrainLine(*p, pat)) return nullptr;
    which = kGrainWhole;
  }
  GrainDragRec *rec = &gGrainDrag;
  rec->band = RubberBandRec{};
  rec->band.draw = grainBandDraw;
  rec->band.kind = kGrainDragKind;
  DPoint start;
  if (which == kGrainWhole) {
    if (st->snapMode != kSnapOff) st->snapMode = kSnapOff;
    st->refLine = nullptr;
    clearTrackConstraint();
    modelToViewXY(p->x, p->y, &start.x, &start.y);
  } else {
    /* The end slides along the line's own direction. */
    double a = 0, b = 0, c = 0;
    double x0, y0, x1, y1;
    modelToViewXY(pts[0].x, pts[0].y, &x0, &y0);
    modelToViewXY(pts[1].x, pts[1].y, &x1, &y1);
    clearTrackConstraint();
    if (normLineFromPts(makeDPt(x0, y0), makeDPt(x1, y1), &a, &b, &c)) {
      gTrackConstraint.kind = kTrackLine;
      gTrackConstraint.d1 = a;
      gTrackConstraint.d2 = b;
      gTrackConstraint.d3 = c;
    }
    st->snapMode = 2;
    modelToViewXY(pts[which].x, pts[which].y, &start.x, &start.y);
  }
  rec->which = which;
  rec->start = rec->last = start;
  rec->band.anchorX = start.x;
  rec->band.anchorY = start.y;
  rec->press = Point{(short)lround(start.y), (short)lround(start.x)};
  rec->band.anchor = rec->band.current = rec->press;
  offset->v = (short)(rec->press.v - w->v);
  offset->h = (short)(rec->press.h - w->h);
  *w = rec->press;
  *p = start;
  gDragKind = kGrainDragKind;
  return rec;
}

/* The drag ends at the window point wp: constrained, snapped, then phases 2 and 3. 0 when
   snapping refused the point (the drag goes on). */
int finishGrainDrag(Point wp, GrainDragRec *rec) {
  Point cp;
  double x, y;
  DPoint m;
  constrainFromAnchor(&rec->band, wp, &cp, &x, &y, &m);
  if (!snapPointToPattern(curSnapMode(), &cp, &m)) return 0;
  modelToViewXY(m.x, m.y, &x, &y);
  const DPoint at = makeDPt(x, y);
  if (at.x != rec->last.x || at.y != rec->last.y) trackGrainLine(rec, at, kBandMove);
  trackGrainLine(rec, at, kBandFinish);
  return 1;
}

Point plus(Point a, Point d) { return Point{(short)(a.v + d.v), (short)(a.h + d.h)}; }

long grainClickEntry(Point where, DPoint pt, int16_t) { return grainEditClick(where, pt); }

}  // namespace

int32_t grainHandleDragCallback(CmdArgsRec args) { return dragGrainLine(args.scrPt1, args.pt1); }

PatRec **grainEditPat(void) {
  DocStateRec *st = curState();
  if (!st || st->editMode != kModeGrainEdit || st->editObj == 0) return nullptr;
  return findPatByID(st->editObj, gCurPatDoc);
}

int grainHandleAt(Point where) {
  DPoint *pts = pointList();
  if (!pts) return -1;
  for (int i = 0; i < 2; i++) {
    Point p = windowPtOf(pts[i]);
    if (abs(where.h - p.h) <= kHandleHalf && abs(where.v - p.v) <= kHandleHalf) return i;
  }
  return -1;
}

long startGrainEdit(void) {
  traceCmd("startGrainEdit", 0, 0, 0, 0);
  PatRec **pat = (PatRec **)getFirstSelVisObj(kKindPat);
  DocStateRec *st = curState();
  if (!pat || !st) return 0;
  drawPatDoc();
  deselectAll(gCurPatDoc, 1);
  invalSelSummary();
  if (!(st->dispC & kDispCGrainLines)) {
    st->dispC |= kDispCGrainLines;
    calcAllGrainLines(gCurPatDoc);
    drawPatDoc();
  }
  st->editObj = (*pat)->id;
  st->editMode = kModeGrainEdit;
  if (gCurPatWindow) {
    SetPortWindowPort(gCurPatWindow);
    setOriginFromScroll(gCurPatWindow);
  }
  setGrainHandles(pat);
  resetPortAndPalette();
  return 0;
}

long grainEditClick(Point where, DPoint pt) {
  traceCmd("grainEditClick", where.h, where.v, 0, 0);
  PatRec **pat = grainEditPat();
  if (!pat) return 0;
  if (grainHandleAt(where) < 0 && !hitTestGrainLine(pt, pat)) {
    endGrainEdit();
    return 0;
  }
  selectPat(pat, 1);
  CmdArgsRec args = cmdArgs(0);
  args.pt1 = pt;
  args.scrPt1 = where;
  return doRegisteredCmd(kGrainDragCode, kFormUsual, args);
}

int32_t dragGrainLine(Point where, DPoint pt) {
  clearTypedValues();
  Point offset = {0, 0};
  DPoint p = pt;
  GrainDragRec *rec = startGrainDrag(&where, &p, &offset);
  if (!rec) {
    endGrainEdit();
    return 0;
  }
  PatRec **pat = grainEditPat();
  deselectPat(pat, 1);
  invalSelSummary();
  PenState ps;
  GetPenState(&ps);
  PenMode(patXor);
  drawPointListHandles();
  trackGrainLine(rec, rec->start, kBandStart);

  TrackLoop loop;
  beginTrackLoop(&loop);
  loop.lastMoved = plus(trackMousePt(&loop), offset);
  int clickMode = kReleaseToFinish;
  for (bool done = false; !done;) {
    Point at;
    const int kind = nextTrackEvent(&loop, &at);
    at = plus(at, offset);
    bool checkSnap = false;
    switch (kind) {
      case kTrackClick:
      case kTrackRelease:
        if ((kind == kTrackClick) != (clickMode == kClickToFinish)) break;
        if (!trackClaims(&loop)) done = finishGrainDrag(at, rec) != 0;
        else clickMode = kClickToFinish;
        checkSnap = !done;
        break;
      case kTrackKey:
        if (toolKey(&loop) > 0) done = finishGrainDrag(at, rec) != 0;
        checkSnap = !done;
        break;
      case kTrackEnd:
        /* No more input can come: the drag ends where the line is. */
        if (!finishGrainDrag(rec->band.current, rec)) trackGrainLine(rec, rec->last, kBandFinish);
        done = true;
        break;
      default:
        trackIdleStep(&loop, &rec->band, at);
        break;
    }
    if (checkSnap && curSnapMode() != loop.snapMode) {
      loop.snapMode = curSnapMode();
      resetTrackConstraints();
      if (loop.snapMode != kSnapOff) constrainToSnapEdge(rec->start);
    }
  }
  drawPointListHandles();
  SetPenState(&ps);
  pat = grainEditPat();
  const bool moved = fabs(rec->last.x - rec->start.x) > kGrainMoveTol ||
                     fabs(rec->last.y - rec->start.y) > kGrainMoveTol;
  if (moved && pat) selectPat(pat, 1);
  /* The part dragged and how far it went, in whole model units (0 0 when reverted). */
  const double zoom = curZoom();
  traceCmd("dragGrainLine", rec->which, (int32_t)lround((rec->last.x - rec->start.x) / zoom),
           (int32_t)lround((rec->last.y - rec->start.y) / zoom), moved ? 1 : 0);
  return moved ? 1 : 0;
}

void endGrainEdit(void) {
  traceCmd("endGrainEdit", 0, 0, 0, 0);
  DocStateRec *st = curState();
  if (!st) return;
  drawPointListHandles();
  PatRec **pat = grainEditPat();
  if (pat) selectPat(pat, 1);
  invalSelSummary();
  st->editObj = 0;
  st->editMode = 0;
  if (st->pointList) DisposeHandle(st->pointList);
  st->pointList = nullptr;
  st->pointCount = 0;
  drawPatDoc();
  clearTrackConstraint();
  st->snapMode = kSnapOff;
  resetPortAndPalette();
}

void xorGrainLine(void) {
  xorLineOnly();
  drawPointListHandles();
}

void installGrainEditMode(void) {
  setEditModeRoutines(kModeGrainEdit, grainClickEntry, endGrainEdit, xorGrainLine);
}
