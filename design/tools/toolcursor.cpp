/*
 * toolcursor.cpp: the pattern window's pointer (see toolcursor.h).
 */
#include "design/tools/toolcursor.h"

#include <string.h>

#include "design/tools/selection.h"
#include "design/tools/toolentries.h"
#include "design/tools/toolpalette.h"
#include "design/tools/winkeys.h"
#include "geometry/edge.h"
#include "geometry/hittest.h"
#include "geometry/splinegeom.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/windows.h"
#include "shell/help/help.h"
#include "services/ui/dialogitems.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"

// Chooses the pointer for the pattern window from the help mode, the front window, the document's
// state, the edit mode or tool, the keys held and what lies under the mouse. The cursor records
// are filled once by initToolCursors, which has to run before any role is installed. The adjust
// functions then work out a role, using hover tests that turn a window point into a model point,
// and install copies the matching record into gCurCursor. A role below kCursorArrow means that
// gCurCursor is set again as it stands.
Cursor gHitCursor, gCrossCursor, gPickCursor, gPointArrowCursor, gPatArrowCursor, gHandCursor,
    gDeleteVertexCursor, gInsertVertexCursor, gInsertVertex2Cursor, gSplitCursor, gJoinCursor,
    gMeasureCursor, gGradeCursor, gTextEditCursor, gTextCursor, gMode49Cursor, gDigitizerCursor,
    gModeCursor, gShiftModeCursor, gSplineDelCursor, gSplineAddCursor, gHelpCursor;
// The role installed last. Setting the cursor again unchanged leaves it alone, so it keeps
// describing what gCurCursor holds.
int gCurCursorRole = kCursorArrow;

namespace {

// Key codes as isKeyPressed takes them, not characters.
enum { kKeyCommand = 55, kKeyShift = 56, kKeyOption = 58, kKeySpace = 49 };
// Indexes into gPWinRects, whose rectangles are in window coordinates with the origin at (0, 0).
enum { kRegionView = 0, kRegionZoom = 2, kRegionRealSize = 4, kRegionPalette = 5,
       kRegionSnapButtons = 6, kRegionEntryStrip = 9 };
constexpr short kScrollBand = 15;  /* the scroll bars' width along the right and bottom */

// Indexed by role, so the order must follow the role numbers, which also give the resource ids in
// initToolCursors. The arrow has no entry here; install handles it apart.
Cursor *const kRecords[kCursorRoleCount] = {
    &gHitCursor, &gCrossCursor, &gPickCursor, &gPointArrowCursor, &gPatArrowCursor,
    &gHandCursor, &gDeleteVertexCursor, &gInsertVertexCursor, &gInsertVertex2Cursor,
    &gSplitCursor, &gJoinCursor, &gMeasureCursor, &gGradeCursor, &gTextEditCursor, &gTextCursor,
    &gMode49Cursor, &gDigitizerCursor, &gModeCursor, &gShiftModeCursor, &gSplineDelCursor,
    &gSplineAddCursor, &gHelpCursor};

// Gives null without a current document. The pointer goes straight into the state's handle, so
// fetch it afresh rather than keep it.
DocStateRec *curSt(void) { return gCurPatDoc ? *(*gCurPatDoc)->state : nullptr; }

void install(int role) {
  if (role == kCursorArrow) {
    GetQDGlobalsArrow(&gCurCursor);
  } else {
    // The record is copied, not pointed to, because installUnchanged later shows whatever
    // gCurCursor holds.
    gCurCursor = *kRecords[role];
  }
  gCurCursorRole = role;
  SetCursor(&gCurCursor);
}

/* gCurCursor as it is: the roles of modes and tools without a cursor of their own. */
void installUnchanged(void) { SetCursor(&gCurCursor); }

/* The document point under a window point of the current pattern window: the scroll origin
   is added unless the port's origin is set already. */
DPoint docPtOf(Point where) {
  Point origin;
  GetOrigin(&origin);
  Point pt = where;
  // An origin of (0, 0) is read as "scroll not applied". With a scroll of h 30, v 40, window point
  // h 10, v 20 becomes h 40, v 60; if the scroll itself is zero, adding it does no harm.
  if (origin.h == 0 && origin.v == 0 && gCurPatWindow) {
    short h = 0, v = 0;
    getScrollOrigin(gCurPatWindow, &h, &v);
    pt.h = (short)(pt.h + h);
    pt.v = (short)(pt.v + v);
  }
  DPoint p;
  viewPtToModel(pt, &p);
  return p;
}

bool shiftHeld(void) { return isKeyPressed(kKeyShift); }

/* The first outline vertex or inner point under p that passes the test. */
template <typename Test> bool anyNodeAt(DPoint p, bool innerToo, Test test) {
  // A near vertex that fails the test does not end the search, so another one lying on the same
  // spot can still match.
  if (!gCurPatDoc) return false;
  for (PatRec **pat = (*gCurPatDoc)->firstPat; pat; pat = (*pat)->next) {
    for (VertexRec *v = (*pat)->outline; v; v = nextVertex(v, pat))
      if (isVertexNearPt(p.x, p.y, v) && test(v)) return true;
    if (!innerToo) continue;
    for (VertexRec *q = (*pat)->innerPoints; q; q = nextPatPoint(q, pat))
      if (isVertexNearPt(p.x, p.y, q) && test(q)) return true;
  }
  return false;
}

/* Within six pixels of a point of the edit mode's point list (model units), skipping index
   skip. */
bool nearListPoint(DPoint p, long skip) {
  DocStateRec *st = curSt();
  if (!st || !st->pointList || st->pointCount <= 0) return false;
  // The loop is bounded by both the count and the handle's real size: a pointCount of 8 over a
  // handle with room for 6 points reads only 6.
  const long n = (long)(GetHandleSize(st->pointList) / (long)sizeof(DPoint));
  // The tolerance is six squared, scaled by zoom, and is compared with a squared distance, so no
  // root is needed.
  const double tol = zoomedTolSq(36.0);
  for (long i = 0; i < st->pointCount && i < n; i++) {
    if (i == skip) continue;
    if (distSqDPt(((DPoint *)*st->pointList)[i], p) < tol) return true;
  }
  return false;
}

// Expects the modes that adjustToolCursor passes on, 42 to 79. Modes 47, 53 and 54 have no case
// and so keep the present cursor. Where a mode tests the spot under the mouse, a hit comes before
// the shift key or the mode's own cursor.
int editModeRole(int32_t mode, Point where) {
  switch (mode) {
    case 42: case 43: return isOverGradedVertex(where) ? kCursorHit : kCursorCross;
    case 44: case 45: case 46: case 73: case 74: return isOverEdge(where) ? kCursorHit : kCursorCross;
    case 48:
      // Handles are tested before vertices, so a handle lying on a vertex shows the hit cursor and
      // not the grade one.
      if (isNearPointHandle(where)) return kCursorHit;
      return isOverAnyVertex(where) ? kCursorGrade : kCursorCross;
    case 49: return kCursorMode49;
    case 50: return kCursorDigitizer;
    case 51: return kCursorTextEdit;
    case 52: return isNearPointHandle(where) ? kCursorHit : kCursorPick;
    case 55: case 75: case 78: return kCursorCross;
    case 56: case 57: case 64: case 70: case 76: case 77:
      return isOverAnyVertex(where) ? kCursorHit : kCursorCross;
    case 58: case 60: case 65: case 67: case 68: case 72:
      return isOverBoundVertex(where) ? kCursorHit : kCursorCross;
    case 59:
      if (isOverGradedVertex(where)) return kCursorHit;
      return shiftHeld() ? kCursorShiftMode : kCursorMode;
    case 61:
      if (isOverBoundVertex(where)) return kCursorHit;
      return shiftHeld() ? kCursorShiftMode : kCursorMode;
    case 62: return isOverBoundVertex(where) ? kCursorHit : kCursorMeasure;
    case 63: return isNearModePoint(where) ? kCursorHit : kCursorPick;
    case 66: return isOverBoundVertex(where) ? kCursorHit : kCursorMode;
    case 69: return isOverInfoVertex(where) ? kCursorHit : kCursorCross;
    case 71: return isOverSelBoundVertex(where) ? kCursorHit : kCursorCross;
    case 79: return isOverGrainLine(where) ? kCursorHit : kCursorPick;
    default: return kCursorArrow - 1;  /* no cursor of its own */
  }
}

/* Spline point editing: the effective tool without the option rule. */
int splineEditRole(const DocStateRec *st, Point where) {
  const bool command = isKeyPressed(kKeyCommand), option = isKeyPressed(kKeyOption);
  // Command without option brings back the previous tool, but only from an arrow tool.
  const int32_t tool = command && !option && isArrowTool(st->tool) ? st->prevTool : st->tool;
  // Only the insert tool changes the spline's points. With shift it deletes, so the target is an
  // existing point; without shift it adds, so the target is the edge itself.
  if (tool != kToolInsertVertex) return isNearPointHandle(where) ? kCursorHit : kCursorPick;
  if (shiftHeld()) return isNearPointHandle(where) ? kCursorHit : kCursorSplineDel;
  return isNearEditEdge(where) ? kCursorHit : kCursorSplineAdd;
}

// The tool passed in is the one in effect, after command or option have replaced it, while
// st->tool is the one chosen in the palette. The arrow cases need both.
int toolRole(const DocStateRec *st, int32_t tool, Point where) {
  const bool option = isKeyPressed(kKeyOption), command = isKeyPressed(kKeyCommand);
  const bool optionAlone = option && !command && !shiftHeld();
  switch (tool) {
    // Option alone swaps the two arrows only if an arrow is the chosen tool. With tool 4 chosen
    // and groupTool[0] at 0, option lends tool 0, and the point arrow shows unswapped.
    case 0: return st->tool == 0 && optionAlone ? kCursorPatArrow : kCursorPointArrow;
    case 51: case 52:
      return (st->tool == 51 || st->tool == 52) && optionAlone ? kCursorPointArrow : kCursorPatArrow;
    case 1: case 2: case 3: case 5: case 301: return kCursorCross;
    case 4: return shiftHeld() ? kCursorDeleteVertex : kCursorInsertVertex;
    case 401: return shiftHeld() ? kCursorDeleteVertex : kCursorInsertVertex2;
    case 402: case 7: case 701: case 702: return kCursorMeasure;
    case 6: case 601: case 1201: return kCursorSplit;
    case 602: case 603: return isOverBoundVertex(where) ? kCursorHit : kCursorJoin;
    case 8: return isOverAnnotText(where) ? kCursorTextEdit : kCursorText;
    case 9: case 901: case 902: return isOverAnyVertex(where) ? kCursorHit : kCursorPick;
    case 10: case 1001: case 1102: return isOverEdge(where) ? kCursorHit : kCursorPick;
    case 11: case 1002: case 1101: return isOverPattern(where) ? kCursorHit : kCursorPick;
    case 12: return isOverStraightEdge(where) ? kCursorHit : kCursorPick;
    case 13: case 1301: case 1302: case 14: case 1401:
      return isOverEdge(where) ? kCursorHit : kCursorCross;
    case 15: return isOverAnyVertex(where) ? kCursorHit : kCursorGrade;
    default: return kCursorArrow - 1;  /* 16: no cursor of its own */
  }
}

bool isPatternWindow(WindowPtr window) {
  // A window without an info record counts as not being a pattern window.
  WindowInfoRec **info = getWindowInfo(window);
  return info && ((*info)->winType == kWinPattern || (*info)->winType == kWinPatternAlt);
}

/* The mouse over the front window, in window coordinates: the window's port is made current
   with its origin at (0, 0) until the scope ends, when the port and origin come back. */
struct FrontWindowMouse {
  WindowPtr window;
  GrafPtr savedPort;
  Point savedOrigin;
  Point mouse;
  explicit FrontWindowMouse(WindowPtr front) : window(front) {
    GetPort(&savedPort);
    SetPortWindowPort(front);
    // The origin is read after the port switch because it belongs to the front window's port, and
    // the mouse is read after SetOrigin because GetMouse answers in the current port's local
    // coordinates.
    GetOrigin(&savedOrigin);
    SetOrigin(0, 0);
    GetMouse(&mouse);
  }
  ~FrontWindowMouse() {
    // The origin goes back while the front window's port is still current; restoring the port
    // first would move the origin of the wrong port.
    SetOrigin(savedOrigin.h, savedOrigin.v);
    SetPort(savedPort);
  }
};

} // namespace

void initToolCursors(void) {
  Cursor arrow;
  GetQDGlobalsArrow(&arrow);
  for (int role = 0; role < kCursorRoleCount; role++) {
    // A cursor resource that cannot be loaded leaves the arrow in its record, so every role can be
    // installed afterwards.
    CursHandle h = GetCursor((short)(kCursorBaseId + role));
    *kRecords[role] = (h && *h) ? **h : arrow;
  }
  gCurCursor = arrow;
}

/* ---------------------------------------------------------------- hover tests */

int isOverAnnotText(Point where) {
  const DPoint p = docPtOf(where);
  if (!gCurPatDoc) return 0;
  for (AnnotRec *a = (*(*gCurPatDoc)->objLists)->annots; a; a = nextAnnot(a))
    if (hitTestAnnot(p.x, p.y, a)) return 1;
  return 0;
}
int isOverBoundVertex(Point where) { return findBoundVertexAtPt(docPtOf(where)) != nullptr; }
int isOverAnyVertex(Point where) { return findAnyVertexAtPt(docPtOf(where)) != nullptr; }
// Curved edges are passed over even when the mouse is on them, and so is a vertex that has no
// outgoing edge.
int isOverStraightEdge(Point where) {
  const DPoint p = docPtOf(where);
  if (!gCurPatDoc) return 0;
  for (PatRec **pat = (*gCurPatDoc)->firstPat; pat; pat = (*pat)->next)
    for (VertexRec *v = (*pat)->outline; v; v = nextVertex(v, pat))
      if (v->outEdge && v->outEdge->curveType == kCurveLine && hitTestEdge(p.x, p.y, v->outEdge))
        return 1;
  return 0;
}
int isOverEdge(Point where) { return findEdgeAtPt(docPtOf(where)) != nullptr; }
int isOverPattern(Point where) { return findPatAtPt(docPtOf(where)) != nullptr; }
int isOverGradedVertex(Point where) {
  return anyNodeAt(docPtOf(where), true, [](VertexRec *v) { return v->gRule != nullptr; });
}
int isOverInfoVertex(Point where) {
  return anyNodeAt(docPtOf(where), true, [](VertexRec *v) { return v->info != nullptr; });
}
// Inner points are left out here, unlike in the graded and info tests.
int isOverSelBoundVertex(Point where) {
  return anyNodeAt(docPtOf(where), false, [](VertexRec *v) { return isVertexSelected(v, 1) != 0; });
}
int isOverGrainLine(Point where) {
  /* The grain-line edit works on the selected pattern. */
  PatRec **pat = (PatRec **)getFirstSelObj(kKindPat);
  return pat && hitTestGrainLine(docPtOf(where), pat);
}
int isNearPointHandle(Point where) {
  DocStateRec *st = curSt();
  if (!st) return 0;
  /* In point grading (48) the point under edit is no handle of its own. */
  return nearListPoint(docPtOf(where), st->editMode == 48 ? st->auxCount : -1);
}
// Measures in whole view pixels, where nearListPoint measures in model units. The limit is strict:
// an offset of 3 and 5 gives 34 and hits, while 6 and 0 gives 36 and misses.
int isNearModePoint(Point where) {
  DocStateRec *st = curSt();
  if (!st || !st->pointList) return 0;
  const DPoint p = docPtOf(where);
  Point at;
  modelToViewPt(p, &at);
  const long n = (long)(GetHandleSize(st->pointList) / (long)sizeof(DPoint));
  for (long i = 0; i < st->pointCount && i < n; i++) {
    Point q;
    modelToViewPt(((DPoint *)*st->pointList)[i], &q);
    const long dh = q.h - at.h, dv = q.v - at.v;
    if (dh * dh + dv * dv < 36) return 1;
  }
  return 0;
}
int isNearEditEdge(Point where) {
  /* Spline point editing works on the selected spline edge. */
  EdgeRec *edge = (EdgeRec *)getFirstSelObj((int)kKindEdge + (int)kCurveSpline);
  if (!edge || !edge->start || !edge->start->owner) return 0;
  DPoint p = docPtOf(where);
  const DPoint offset = (*edge->start->owner)->pendingOffset;
  // The edge's points do not include the pattern's pending offset, so it is taken off the mouse
  // point instead. With an offset of (10, 0), a mouse at (110, 50) is tested as (100, 50).
  p = makeDPt(p.x - offset.x, p.y - offset.y);
  long index = 0;
  return isNearSegmentAtZoom(p, edge, &index) != 0;
}

int isSpaceKeyDown(void) { return isKeyPressed(kKeySpace); }

/* ---------------------------------------------------------------- the cursor */

void adjustToolCursor(void) {
  // The checks run from the strongest claim to the weakest: help, a foreign front window, a shown
  // state, a place outside the view, an edit mode, the space key, and last the tool.
  if (gHelpMode) {
    install(kCursorHelp);
    return;
  }
  WindowPtr front = FrontWindow();
  if (!isPatternWindow(front) || !gCurPatDoc) {
    install(kCursorArrow);
    return;
  }
  // Stays in force until the function returns, so the hover tests see an origin of (0, 0) and
  // docPtOf adds the scroll to the mouse point.
  FrontWindowMouse at(front);
  const Point mouse = at.mouse;
  const DocStateRec *st = curSt();
  const bool inView = PtInRect(mouse, &gPWinRects[kRegionView]);
  int role;
  // With a shown state other than -1, neither tools nor the space key count; only mode 81 and the
  // entry strip change the arrow.
  if ((*gCurPatDoc)->shownState != -1) {
    if (st->editMode == 81) role = inView ? kCursorCross : kCursorArrow;
    else role = PtInRect(mouse, &gPWinRects[kRegionEntryStrip]) ? kCursorPointArrow : kCursorArrow;
  } else if (!inView) {
    role = kCursorArrow;
  } else if (st->editMode >= 41 && st->editMode <= 79) {
    // Edit modes come before the space key, so holding space does not bring up the hand in them.
    role = st->editMode == 41 ? splineEditRole(st, mouse) : editModeRole(st->editMode, mouse);
  } else if (isSpaceKeyDown() && !gToolEntries.isEntryTyping()) {
    role = kCursorHand;
  } else {
    const bool command = isKeyPressed(kKeyCommand), option = isKeyPressed(kKeyOption);
    int32_t tool = st->tool;
    // Command alone returns from an arrow to the previous tool. Option, with or without command,
    // lends the current tool of group 0 instead.
    if (command && !option && isArrowTool(st->tool)) tool = st->prevTool;
    else if (option) tool = st->groupTool[0];
    role = toolRole(st, tool, mouse);
  }
  if (role >= kCursorArrow) install(role);
  else installUnchanged();
}

void adjustCursorAt(Point where) {
  Point origin;
  GetOrigin(&origin);
  SetOrigin(0, 0);
  // The point arrives in the port's scrolled coordinates, while the regions are in window
  // coordinates. With an origin of h 30, v 40, a point at h 50, v 90 becomes h 20, v 50.
  const Point local = {(short)(where.v - origin.v), (short)(where.h - origin.h)};
  const Rect &view = gPWinRects[kRegionView];
  if (PtInRect(local, &gPWinRects[kRegionEntryStrip]) ||
      (local.h < view.left && local.v < gPWinRects[kRegionSnapButtons].bottom))
    install(kCursorArrow);
  else if (isSpaceKeyDown())
    install(kCursorHand);
  else
    installUnchanged();
  SetOrigin(origin.h, origin.v);
}

// Needs no current document, unlike adjustToolCursor, and looks at neither tool nor edit mode.
void adjustDigitizerCursor(void) {
  if (gHelpMode) {
    install(kCursorHelp);
    return;
  }
  WindowPtr front = FrontWindow();
  if (!isPatternWindow(front)) {
    install(kCursorArrow);
    return;
  }
  FrontWindowMouse at(front);
  const Point mouse = at.mouse;
  Rect inner;
  GetWindowPortBounds(front, &inner);
  // Takes off the scroll bars: a port 600 wide and 400 high leaves 585 by 385. The palette, zoom
  // and real-size regions are then excluded one by one, so the arrow shows over them.
  inner.right = (short)(inner.right - kScrollBand);
  inner.bottom = (short)(inner.bottom - kScrollBand);
  const bool onDrawing = PtInRect(mouse, &inner) && !PtInRect(mouse, &gPWinRects[kRegionPalette]) &&
                         !PtInRect(mouse, &gPWinRects[kRegionZoom]) &&
                         !PtInRect(mouse, &gPWinRects[kRegionRealSize]);
  install(onDrawing ? kCursorDigitizer : kCursorArrow);
}
