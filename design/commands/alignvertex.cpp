/*
 * alignvertex.cpp: vertex alignment tools (see alignvertex.h).
 */
#include "design/commands/alignvertex.h"

#include "design/commands/cmdregister.h"
#include "design/commands/undocmd.h"
#include "design/commands/vertextools.h"
#include "design/tools/selection.h"
#include "geometry/edge.h"
#include "geometry/hittest.h"
#include "geometry/lines.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "output/draw/hilite.h"
#include "patmodel/current.h"
#include "patmodel/darts.h"
#include "patmodel/geommove.h"
#include "patmodel/grainline.h"
#include "patmodel/objkinds.h"
#include "patmodel/patwalk.h"
#include "patmodel/pattern.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/events.h"
#include "shell/help/help.h"
#include "services/ui/beeps.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/scrollbars.h"

namespace {

// Turns a series of mouse clicks into one move of a vertex. The tool functions collect the
// reference and moving points, highlight the patterns picked so far, and hand the vertex pointers
// over as arguments of the registered command. The geometry is in alignVertex, which finds the
// target position in document coordinates, and moveSelNodes then shifts the selected nodes by the
// difference. Since the move goes by selection, the moving vertex has to be selected before the
// command runs.
constexpr double kPtTolSq = 0.25;
constexpr short kEscapeChar = 0x1B;

// A vertex is stored in its pattern's frame, so the pattern's pending offset is added before
// points of different patterns are compared. Without an owner the offset is zero.
DPoint docPos(const VertexRec *v) {
  const DPoint off = v->owner ? (*v->owner)->pendingOffset : makeDPt(0, 0);
  return makeDPt(v->pos.x + off.x, v->pos.y + off.y);
}

/* The patterns whose handles are shown highlighted while the tool waits; drawing them again
   takes the highlight away. */
struct Hilites {
  PatRec **pats[2] = {nullptr, nullptr};
  int count = 0;
  void add(PatRec **pat) {
    // Adding one pattern twice would draw its highlight twice and so remove it; callers must check
    // for that.
    if (!pat || count >= 2) return;
    hilitePatVertices(pat);
    pats[count++] = pat;
  }
  void clear() {
    while (count > 0) hilitePatVertices(pats[--count]);
  }
};

/* The next click of the tool in model coordinates; 0 when the user cancelled with Escape. */
int nextToolClick(DPoint *p) {
  for (;;) {
    EventRecord event;
    if (!getToolClickOrKey(&event)) {
      if (tbNoMoreEvents()) return 0;  /* nobody can click any more: as Escape */
      continue;
    }
    if (event.what == mouseDown) {
      Point where = event.where;
      if (gCurPatWindow) {
        // The port and its scroll origin must be set first, because GlobalToLocal converts by the
        // current port's origin.
        SetPortWindowPort(gCurPatWindow);
        setOriginFromScroll(gCurPatWindow);
        GlobalToLocal(&where);
      }
      viewPtToModel(where, p);
      return 1;
    }
    // Keys other than Escape fall through and the wait goes on.
    if ((event.message & charCodeMask) == kEscapeChar) return 0;
  }
}

int refuse(Hilites &h, short n) {
  h.clear();
  beepWithMessage(n);
  return 0;
}

/* The checks on the moving point; 0 after the beep. */
int canMove(Hilites &h, VertexRec *v) {
  // Only the point that will move is checked; references may be locked or part of a dart. Inner
  // points skip the ring and dart checks.
  PatRec **pat = v->owner;
  if (pat && ((*pat)->attrs & kAttrLocked)) return refuse(h, kBeepAlHidden);
  if (v->kind != kVertexInner && isSplitRingEnd(v, pat)) return refuse(h, kBeepAlSplitEnd);
  if (v->kind != kVertexInner && isNearDartVertex(v)) return refuse(h, kBeepAlDart);
  return 1;
}


long runAlign(Hilites &h, VertexRec *v1, VertexRec *v2, VertexRec *v3, int32_t mode) {
  VertexRec *moving = mode == 3 ? v3 : v2;
  // moveSelNodes moves only selected nodes, so this selection is what makes the command act on the
  // picked point.
  selectVertex(moving, 1);
  invalSelSummary();
  h.clear();
  if (moving->owner) invalPat(moving->owner);
  CmdArgsRec args = cmdArgs(mode);
  args.ref1 = (intptr_t)v1;
  args.ref2 = (intptr_t)v2;
  args.ref3 = (intptr_t)v3;
  return doRegisteredCmd(kCodeAlignVertex, kFormUsual, args);
}

/* The reference under p, highlighted, and the point of the next click, another one. 0 after a
   refusal or when no click came, the highlights removed. */
int pickTwo(DPoint p, Hilites &h, VertexRec **v1, VertexRec **v2) {
  *v1 = findAnyVertexAtPt(p);
  if (!*v1) return refuse(h, kBeepAlNoVertex);
  h.add((*v1)->owner);
  DPoint q;
  if (!nextToolClick(&q)) {
    h.clear();
    return 0;
  }
  *v2 = findAnyVertexAtPt(q);
  if (!*v2) return refuse(h, kBeepAlNoVertex);
  if (*v2 == *v1) return refuse(h, kBeepAlSameVertex);
  return 1;
}

}  // namespace

long doAlignVertexTool(DPoint p, int32_t mode) {
  if (!gCurPatDoc) return 0;
  Hilites h;
  VertexRec *v1 = nullptr, *v2 = nullptr;
  if (!pickTwo(p, h, &v1, &v2) || !canMove(h, v2)) return 0;
  return runAlign(h, v1, v2, nullptr, mode == 2 ? 2 : 1);
}

long doAlignToLineTool(DPoint p) {
  if (!gCurPatDoc) return 0;
  Hilites h;
  VertexRec *v1 = nullptr, *v2 = nullptr;
  if (!pickTwo(p, h, &v1, &v2)) return 0;
  // With both references in one pattern, a second highlight would cancel the first.
  if (v2->owner != v1->owner) h.add(v2->owner);
  DPoint q;
  if (!nextToolClick(&q)) {
    h.clear();
    return 0;
  }
  VertexRec *v3 = findAnyVertexAtPt(q);
  if (!v3) return refuse(h, kBeepAlNoVertex);
  if (v3 == v1 || v3 == v2) return refuse(h, kBeepAlSameVertex);
  if (!canMove(h, v3)) return 0;
  return runAlign(h, v1, v2, v3, 3);
}

// Modes 1 and 2 drop a perpendicular on the line a*x + b*y + c = 0. With the moving point at (10,
// 20) and the reference at (50, 35), mode 1 uses y = 35 and moves by (0, 15), while mode 2 uses x
// = 50 and moves by (40, 0).
int alignVertex(VertexRec *v1, VertexRec *v2, VertexRec *v3, int32_t mode) {
  VertexRec *moving = mode == 3 ? v3 : v2;
  if (!v1 || !moving || (mode == 3 && !v2)) return 0;
  const DPoint m = docPos(moving), a = docPos(v1);
  double x = m.x, y = m.y, t = 0;
  switch (mode) {
    case 1: footOnLineEq(m, 0.0, 1.0, -a.y, &x, &y); break;
    case 2: footOnLineEq(m, 1.0, 0.0, -a.x, &x, &y); break;
    default: projectPtOnLine(m, a, docPos(v2), &x, &y, &t); break;
  }
  PatRec **pat = moving->owner;
  if (!pat) return 1;
  // The difference of two document positions also holds in the pattern's frame, since the same
  // offset is in both and cancels out.
  moveSelNodes(pat, x - m.x, y - m.y);
  assureCcwise(pat);
  updatePatAfterEdit(pat);
  calcPatGrainLine(gCurPatDoc, pat);
  return 1;
}

int moveSelNodes(PatRec **pat, double dx, double dy) {
  // The limit is compared squared: (0.3, 0.3) gives 0.18 and is dropped, (1, 0) goes through.
  if (!pat || dx * dx + dy * dy < kPtTolSq) return 0;
  int moved = 0;
  VertexRec *first = (*pat)->outline;
  if (first) {
    /* The splines first, while the ends still stand where the curves meet them. */
    VertexRec *v = first;
    // The outline is a closed ring, so the loop ends on coming back to its first vertex.
    do {
      EdgeRec *e = v->outEdge;
      const bool s = isVertexSelected(e->start, 1), n = isVertexSelected(e->end, 1);
      if (e->curveType == kCurveSpline && (s || n)) {
        if (s && n) offsetSpline(e, dx, dy);
        else dragSplineEnd(e, dx, dy, s ? 1 : 2);
      }
      v = v->next;
    } while (v != first);
    v = first;
    do {
      if (isVertexSelected(v, 1)) {
        moveVertex(v, dx, dy);
        moved = 1;
      }
      v = v->next;
    } while (v != first);
  }
  for (VertexRec *p = (*pat)->innerPoints; p; p = nextPatPoint(p, pat))
    if (isVertexSelected(p, 1)) {
      moveVertex(p, dx, dy);
      moved = 1;
    }
  return moved;
}
