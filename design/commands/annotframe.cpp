/*
 * annotframe.cpp: the frame handles of an annotation and their drags (see annotframe.h).
 *
 * The annotation's layout, rotated picture and drawing are patmodel/annot.h's and
 * output/draw/overlays.h's; the tracking loop's event wait is design/tools/rubberband.h's.
 */
#include "design/commands/annotframe.h"

#include <math.h>
#include <string.h>

#include "design/commands/annottext.h"
#include "design/commands/editmodes.h"
#include "design/commands/palette.h"
#include "design/tools/rubberband.h"
#include "design/tools/selection.h"
#include "design/tools/toolcursor.h"
#include "design/tools/toolpalette.h"
#include "geometry/lines.h"
#include "output/draw/drawcolors.h"
#include "output/draw/outputcmds.h"
#include "output/draw/overlays.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/geommove.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/tracking.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/windows.h"
#include "services/prefs/windowprefs.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/memfail.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/scrollbars.h"

namespace {

// Lets the user resize or turn an annotation by eight handles. Entering the mode stores the
// handles in the document state; a tracking loop then sends mouse positions to a resize or rotate
// procedure in the phases start, move and end. While the button is down only the drag record and
// the handles change, and the end phase writes the result into the annotation. Handles are drawn
// in exclusive-or, so each erase has to repeat the points of the last drawing exactly.
constexpr long kHitRadiusSquared = 36;  /* within 6 window pixels */

FrameDragRec gResizeDrag;
FrameDragRec gRotateDrag;
// Set once a drag has been applied and reset on entering the mode. Leaving the mode keeps it, so
// that the finishing routine can still report it.
uint8_t gFrameChanged = 0;

// The pointer comes out of a handle, so it is fetched again after calls that may allocate and
// thereby move memory.
DocStateRec *curState(void) {
  return gCurPatDoc && (*gCurPatDoc)->state ? *(*gCurPatDoc)->state : nullptr;
}

long roundAway(double x) { return roundHalfAway(x); }

// Clamps instead of wrapping round: 40000 becomes 32767, and -40000 becomes -32767.
short toShort(double x) {
  const long v = roundAway(x);
  return (short)(v > 32767 ? 32767 : v < -32767 ? -32767 : v);
}

// Null unless the mode is on and the list holds exactly the eight handles, so callers may index 0
// to 7 without a check of their own.
Point *modeHandles(void) {
  DocStateRec *st = curState();
  return st && st->editMode == kModeFrameEdit && st->pointList && st->pointCount == kFrameHandles
             ? (Point *)*st->pointList
             : nullptr;
}

// Compares addresses along the document's list and never reads through the pointer, so one to a
// deleted annotation can be tested too.
bool isDocAnnot(const AnnotRec *a) {
  if (!a || !gCurPatDoc) return false;
  for (const AnnotRec *b = (*(*gCurPatDoc)->objLists)->annots; b; b = b->next)
    if (b == a) return true;
  return false;
}

/* The annotation of the mode, while it is still the document's. */
AnnotRec *modeAnnot(void) { return isDocAnnot(gAnnotUnderEdit) ? gAnnotUnderEdit : nullptr; }

Rect frameOf(const AnnotRec *a) { return (a->flags & kAnnotRotated) ? a->rotRect : a->textRect; }

Point windowOf(Point model) {
  Point w;
  modelToViewPt(DPoint{(double)model.h, (double)model.v}, &w);
  return w;
}

/* The model point the handle reaches: its point at the click plus the mouse's movement since
   then, divided by the zoom. */
Point movingPoint(const FrameDragRec *drag, Point where) {
  // Only the distance moved is converted. At zoom 2, a mouse 10 pixels to the right of the start
  // moves a handle from 100 to 105.
  double dh = 0, dv = 0;
  viewToModelXY(where.h - drag->startWindow.h, where.v - drag->startWindow.v, &dh, &dv);
  return Point{toShort(drag->start.v + dv), toShort(drag->start.h + dh)};
}

/* The annotation's old place on the screen cleared and given to the update. */
void eraseAnnotPlace(const AnnotRec *a) {
  Rect r;
  annotScreenRect(a, &r);
  if (!gBufferedDrawing) EraseRect(&r);
  invalViewRect(gCurPatWindow, r, 1);
}

void drawAnnotAndFrame(AnnotRec *a, const Point *handles) {
  relayoutAnnot(a);
  drawAnnotInView(a);
  eraseAnnotPlace(a);
  drawFrameHandles(handles);
  gFrameChanged = 1;
}

// On a hit the click is replaced by the handle's own window point and the gap is kept as the
// offset. A click at h 103 on a handle at 100 gives -3, which trackFrame adds to later mouse
// positions so that the handle doesn't jump. On a miss neither output is written.
FrameDragRec *hitFrame(FrameDragRec *drag, Point *where, Point *offset, int32_t kind) {
  const Point *h = modeHandles();
  int32_t index = -1;
  if (!h || !modeAnnot() || !findFrameHandle(*where, &index)) return nullptr;
  const Point w = windowOf(h[index]);
  *offset = Point{(short)(w.v - where->v), (short)(w.h - where->h)};
  *where = w;
  drag->handle = index;
  drag->start = h[index];
  drag->startWindow = w;
  gDragKind = kind;
  return drag;
}

/* The loop of both drags: the procedure follows the mouse until the button goes up. */
int trackFrame(FrameDragRec *drag, Point offset) {
  PenState pen;
  GetPenState(&pen);
  PenMode(patXor);
  // The start phase gets the handle's window point, not the click, so the movement begins at
  // exactly zero.
  drag->proc(drag, drag->startWindow, 1);
  TrackLoop loop;
  beginTrackLoop(&loop);
  // A position no real mouse event should have, so the first one counts as a movement.
  Point lastMouse = {-32768, -32768};
  for (;;) {
    Point m;
    const int what = nextTrackEvent(&loop, &m);
    const Point at = {(short)(m.v + offset.v), (short)(m.h + offset.h)};
    if (what == kTrackClick || what == kTrackRelease || what == kTrackEnd) {
      // A last move phase brings the drag record up to the final position; the end phase works
      // from that record and doesn't look at the point it is given.
      drag->proc(drag, at, 2);
      drag->proc(drag, at, 3);
      break;
    }
    if (m.h != lastMouse.h || m.v != lastMouse.v) {
      lastMouse = m;
      adjustCursorAt(m);
      drag->proc(drag, at, 2);
    }
  }
  SetPenState(&pen);
  return gFrameChanged;
}

/* Two edges in the wrong order swapped, with the flags saying which of them follows the mouse. */
void turnOver(short *lo, short *hi, uint8_t *moveLo, uint8_t *moveHi) {
  // If the left edge is dragged to 120 past a right edge at 100, the edges become 100 and 120 and
  // the right one follows the mouse from then on. Width and height thus never go negative.
  if (*hi >= *lo) return;
  const short t = *lo;
  *lo = *hi;
  *hi = t;
  const uint8_t m = *moveLo;
  *moveLo = *moveHi;
  *moveHi = m;
}

/* The cosine and sine of the turn at the centre from the handle's click point to p. */
bool turnTo(const FrameDragRec *drag, Point p, double *c, double *s) {
  // The cosine alone can't tell the two directions of turn apart; side carries the sign over to
  // the sine.
  int side = 1;
  const DPoint centre = {(double)drag->centre.h, (double)drag->centre.v};
  const double cosA = cosAngleAtPts(centre, DPoint{(double)drag->start.h, (double)drag->start.v},
                                    DPoint{(double)p.h, (double)p.v}, &side);
  // Written as a negation so that a NaN cosine is refused as well as one rounded beyond 1. The
  // outputs then keep the caller's values.
  if (!(cosA * cosA <= 1.0)) return false;
  *c = cosA;
  *s = side * sqrt(1.0 - cosA * cosA);
  return true;
}

// The source points are the handles as they stood at the click, so rounding to whole units doesn't
// build up during a long drag.
void turnHandles(const FrameDragRec *drag, const Point *from, double c, double s, Point *to) {
  const DPoint centre = {(double)drag->centre.h, (double)drag->centre.v};
  for (int k = 0; k < kFrameHandles; k++) {
    double x = 0, y = 0;
    rotateDPtAbout(centre, DPoint{(double)from[k].h, (double)from[k].v}, c, s, &x, &y);
    to[k] = Point{toShort(y), toShort(x)};
  }
}

}  // namespace

/* ---- Handles ---- */

void setFrameHandles(Point tl, Point br, Point *h) {
  // The sum is made in int, so two large shorts don't overflow; 10 and 21 give 15.
  const short midH = (short)((tl.h + br.h) / 2), midV = (short)((tl.v + br.v) / 2);
  h[0] = Point{tl.v, tl.h};
  h[1] = Point{tl.v, midH};
  h[2] = Point{tl.v, br.h};
  h[3] = Point{midV, br.h};
  h[4] = Point{br.v, br.h};
  h[5] = Point{br.v, midH};
  h[6] = Point{br.v, tl.h};
  h[7] = Point{midV, tl.h};
}

void drawFrameHandles(const Point *handles) {
  DocStateRec *st = curState();
  if (!st || !handles || !gCurPatWindow) return;
  const int32_t n = st->pointCount;
  if (n <= 0) return;
  PenState pen;
  GetPenState(&pen);
  // A known pen size and pattern make the second drawing cover the same pixels as the first.
  PenNormal();
  PenMode(patXor);
  for (int32_t k = 0; k < n; k++) {
    const Point w = windowOf(handles[k]);
    // The right and bottom edges of a toolbox rectangle are exclusive, so this is 5 by 5 pixels
    // centred on the point: for 100, pixels 98 to 102.
    const Rect r = {(short)(w.v - 2), (short)(w.h - 2), (short)(w.v + 3), (short)(w.h + 3)};
    PaintRect(&r);
  }
  PenPat(&gPatGray);
  for (int32_t k = 0; k < n; k++) {
    // The remainder joins the last handle to the first and closes the outline.
    const Point a = windowOf(handles[k]), b = windowOf(handles[(k + 1) % n]);
    MoveTo(a.h, a.v);
    LineTo(b.h, b.v);
  }
  SetPenState(&pen);
}

void drawModeFrameHandles(void) {
  traceCmd("drawFrameHandles", 0, 0, 0, 0);
  drawFrameHandles(modeHandles());
}

// Distances are measured in window pixels, so the hit area stays the same size at any zoom. Being
// 5 and 3 pixels off gives 34 and hits; 6 pixels straight gives 36 and misses. Where handles
// overlap, the lowest index wins.
int findFrameHandle(Point where, int32_t *index) {
  const Point *h = modeHandles();
  if (!h) return 0;
  for (int32_t k = 0; k < kFrameHandles; k++) {
    double x = 0, y = 0;
    modelToViewXY(h[k].h, h[k].v, &x, &y);
    const double dx = where.h - x, dy = where.v - y;
    if (dx * dx + dy * dy < kHitRadiusSquared) {
      *index = k;
      return 1;
    }
  }
  return 0;
}

/* ---- The mode ---- */

int enterAnnotFrameEdit(void) {
  DocStateRec *st = curState();
  if (!st) return 0;
  AnnotRec *a = (AnnotRec *)getFirstSelVisObj(kKindAnnot);
  gAnnotUnderEdit = a;
  if (!a) return 0;
  // Allocated before the document state is touched, so that running out of memory leaves the old
  // point list in place.
  Handle list = NewHandle((Size)(kFrameHandles * sizeof(Point)));
  if (allocFailed(list)) {
    gAnnotUnderEdit = nullptr;
    return 0;
  }
  st = curState();
  if (st->pointList) DisposeHandle(st->pointList);
  st->pointList = list;
  st->pointCount = kFrameHandles;
  const Rect f = frameOf(a);
  setFrameHandles(Point{f.top, f.left}, Point{f.bottom, f.right}, (Point *)*list);
  setGroupTool(kFrameRotateGroup, kFrameRotateTool);
  st = curState();
  if (isArrowTool(st->tool)) st->snapMode = kSnapOff;
  setEditModeInPlace(kModeFrameEdit);
  // The document is drawn first; drawn after the handles, it would paint over them and upset the
  // exclusive-or erasing.
  drawPatDoc();
  drawModeFrameHandles();
  gFrameChanged = 0;
  return 1;
}

int exitAnnotFrameEdit(void) {
  DocStateRec *st = curState();
  if (!st || st->editMode != kModeFrameEdit) return gFrameChanged;
  traceCmd("exitAnnotFrameEdit", 0, 0, 0, 0);
  // Must come before the mode and the list are cleared, since modeHandles would then find nothing
  // to erase.
  drawModeFrameHandles();
  st = curState();
  st->editMode = 0;
  if (st->pointList) DisposeHandle(st->pointList);
  st->pointList = nullptr;
  st->pointCount = 0;
  gAnnotUnderEdit = nullptr;
  clearEditModeInPlace();
  return gFrameChanged;
}

void restartAnnotFrameEdit(void) {
  exitAnnotFrameEdit();
  drawPatDoc();
  if (gCurPatWindow) {
    Rect all;
    GetWindowPortBounds(gCurPatWindow, &all);
    InvalWindowRect(gCurPatWindow, &all);
  }
  // Leaving has forgotten the annotation, so entering takes it from the selection again and lays
  // out fresh handles.
  enterAnnotFrameEdit();
}

/* ---- Dragging ---- */

FrameDragRec *hitFrameResize(Point *where, Point *offset) {
  gResizeDrag.proc = resizeFrameProc;
  return hitFrame(&gResizeDrag, where, offset, kDragFrameResize);
}

FrameDragRec *hitFrameRotate(Point *where, Point *offset) {
  gRotateDrag.proc = rotateFrameProc;
  return hitFrame(&gRotateDrag, where, offset, kDragFrameRotate);
}

int trackFrameResize(Point where) {
  Point offset;
  FrameDragRec *drag = hitFrameResize(&where, &offset);
  return drag ? trackFrame(drag, offset) : 0;
}

int trackFrameRotate(Point where) {
  Point offset;
  FrameDragRec *drag = hitFrameRotate(&where, &offset);
  return drag ? trackFrame(drag, offset) : 0;
}

int trackAnnotFrame(Point where) {
  DocStateRec *st = curState();
  if (!st) return 0;
  return isArrowTool(st->tool) ? trackFrameResize(where) : trackFrameRotate(where);
}

// The start phase notes the frame and which edges follow the mouse, each move recomputes frame and
// factors, and the end phase applies them to the text.
void resizeFrameProc(FrameDragRec *drag, Point where, int32_t phase) {
  AnnotRec *a = modeAnnot();
  Point *h = modeHandles();
  if (!a || !h) return;
  if (phase == 1) {
    drag->frame = frameOf(a);
    drag->width = drag->frame.right - drag->frame.left;
    drag->height = drag->frame.bottom - drag->frame.top;
    drag->sx = drag->sy = 1.0;
    // Columns are left, top, right, bottom; rows follow the handle numbers. Handle 2, top-right,
    // has {0, 1, 1, 0}: the top and right edges follow.
    static const uint8_t kEdges[kFrameHandles][4] = {
        {1, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 0},
        {0, 0, 1, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 0}};
    const uint8_t *e = kEdges[drag->handle & 7];
    drag->moveLeft = e[0];
    drag->moveTop = e[1];
    drag->moveRight = e[2];
    drag->moveBottom = e[3];
    return;
  }
  if (phase == 2) {
    // Erases the handles at their old points, before setFrameHandles overwrites the list.
    drawFrameHandles(h);
    const Point p = movingPoint(drag, where);
    Rect &f = drag->frame;
    if (drag->moveLeft) f.left = p.h;
    if (drag->moveRight) f.right = p.h;
    if (drag->moveTop) f.top = p.v;
    if (drag->moveBottom) f.bottom = p.v;
    /* Past the opposite edge the frame turns over: the dragged edge is the other one now. */
    turnOver(&f.left, &f.right, &drag->moveLeft, &drag->moveRight);
    turnOver(&f.top, &f.bottom, &drag->moveTop, &drag->moveBottom);
    setFrameHandles(Point{f.top, f.left}, Point{f.bottom, f.right}, h);
    /* A frame without width or height has no factor to find along that axis. */
    const double sx = drag->width != 0 ? (double)(f.right - f.left) / drag->width : 1.0;
    // Factors are taken against the size at the click, not the previous move: a height of 80
    // dragged to 120 gives 1.5.
    const double sy = drag->height != 0 ? (double)(f.bottom - f.top) / drag->height : 1.0;
    if (a->flags & kAnnotRotated) {
      // Carries the frame's factors over to the text's own axes. At a quarter turn (cosine 0, sine
      // 1), doubling the frame's width gives sx 1 and sy 2: the text grows along its own height.
      drag->sx = fabs(sx * a->rotCos - sy * a->rotSin);
      drag->sy = fabs(sx * a->rotSin + sy * a->rotCos);
    } else {
      drag->sx = sx;
      drag->sy = sy;
    }
    drawFrameHandles(h);
    return;
  }
  drawFrameHandles(h);
  // Needs the old bounds, so it comes before the text rectangle is changed.
  eraseAnnotPlace(a);
  if (a->flags & kAnnotRotated) {
    const Rect &f = drag->frame;
    // The frame of rotated text is only its bounding box and can't serve as the text rectangle.
    // That one is scaled by itself and then shifted until its centre meets the centre of the
    // dragged frame.
    scaleRect(&a->textRect, drag->sx, drag->sy);
    const long cx = roundAway((f.left + f.right) / 2.0), cy = roundAway((f.top + f.bottom) / 2.0);
    const long ax = roundAway((a->textRect.left + a->textRect.right) / 2.0);
    const long ay = roundAway((a->textRect.top + a->textRect.bottom) / 2.0);
    OffsetRect(&a->textRect, (short)(cx - ax), (short)(cy - ay));
  } else {
    a->textRect = drag->frame;
  }
  // Scales accumulate over drags: 1.2 resized by 1.5 becomes 1.8.
  a->hScale *= drag->sx;
  a->vScale *= drag->sy;
  drawAnnotAndFrame(a, h);
}

void rotateFrameProc(FrameDragRec *drag, Point where, int32_t phase) {
  AnnotRec *a = modeAnnot();
  Point *h = modeHandles();
  if (!a || !h) return;
  if (phase == 1) {
    drag->centre = Point{h[7].v, h[1].h};
    // The drag turns this copy; the mode's own handles stay at their starting points until the end
    // phase.
    memcpy(drag->turned, h, sizeof drag->turned);
    drag->last = movingPoint(drag, where);
    return;
  }
  if (phase == 2) {
    const Point p = movingPoint(drag, where);
    double c = 1, s = 0;
    if (turnTo(drag, p, &c, &s)) {
      drawFrameHandles(drag->turned);
      turnHandles(drag, h, c, s, drag->turned);
      drawFrameHandles(drag->turned);
    }
    // Kept even when no turn could be found; the end phase then falls back to no turn.
    drag->last = p;
    return;
  }
  /* The turned handles become the mode's; drawn once more, they leave the screen. */
  memcpy(h, drag->turned, sizeof drag->turned);
  drawFrameHandles(h);
  eraseAnnotPlace(a);
  double c = 1, s = 0;
  if (!turnTo(drag, drag->last, &c, &s)) {
    c = 1;
    s = 0;
  }
  // Adds the drag's angle to the existing one by the sum formulas: 30 degrees on top of 30 gives
  // 0.75 - 0.25 = 0.5, the cosine of 60.
  const double cosA = c * a->rotCos - s * a->rotSin;
  const double sinA = s * a->rotCos + c * a->rotSin;
  const bool turned = fabs(sinA) >= 0.000001 || fabs(cosA - 1.0) >= 0.000001;
  /* Once turned the annotation stays flagged as rotated, also when turned back to 0. */
  const bool rotated = turned || (a->flags & kAnnotRotated);
  rotateAnnot(a, cosA, sinA, rotated ? 1 : 0);
  drawAnnotAndFrame(a, h);
}

/* ---- The command ---- */

int32_t annotFrameCallback(CmdArgsRec args) {
  // The answer is kept in a local because entering the mode again resets the flag. The mode is
  // left before the document is drawn, so that its handles are erased from the picture they were
  // drawn on.
  const int changed = trackAnnotFrame(args.scrPt1);
  exitAnnotFrameEdit();
  drawPatDoc();
  if (changed) enterAnnotFrameEdit();
  return changed;
}
