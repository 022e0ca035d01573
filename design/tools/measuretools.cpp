/*
 * measuretools.cpp: the straight and tape measuring tools, read-out 407 and the measure marks
 * (see measuretools.h). The per-size table is measuretable.cpp's.
 */
#include "design/tools/measuretools.h"

#include <math.h>

#include <initializer_list>

#include "design/tools/measuretable.h"
#include "design/tools/rubberband.h"
#include "design/tools/shapetools.h"
#include "design/tools/toolsInt.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/edgeproject.h"
#include "geometry/hittest.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "output/draw/drawmarks.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/split.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/util/numbertext.h"
#include "services/prefs/newdocprefs.h"
#include "shell/windows/scrollbars.h"

// Holds the straight-distance and tape tools. Each tool turns the first click into a point, on a
// vertex where it can, tracks the second, and then either hands two graded vertices to the size
// table or puts its results into the three measure globals, which showMeasureReadout turns into
// text. The read-out runs in the reset window port, so the scrolled origin is restored before the
// final crosses are drawn. The mark list lives in the document state, and gMeasureMarkNext is its
// next free slot.
double gMeasureLength = 0, gMeasureDX = 0, gMeasureDY = 0;
int32_t gMeasureMarkNext = 0;

namespace {

constexpr double kUnitsPerCm = kModelUnitsPerCm;
constexpr double kSameVertexTol = 0.0001;
constexpr short kPromptsList = 1005;
enum { kEntryCm = 2, kEntryInches = 4 };
constexpr short kLengthFormat = 52;
constexpr long kMarkStep = 10;
constexpr uint32_t kReadoutWaitTicks = 60;
constexpr uint32_t kGradedOnCutLine = 0x08;  /* PatRec.options: graded outlines on the cut line */

DocStateRec *curState(void) { return gCurPatDoc ? *(*gCurPatDoc)->state : nullptr; }

DPoint offsetOf(PatRec **pat) { return pat ? (*pat)->pendingOffset : makeDPt(0, 0); }
DPoint plus(DPoint a, DPoint b) { return makeDPt(a.x + b.x, a.y + b.y); }
DPoint minus(DPoint a, DPoint b) { return makeDPt(a.x - b.x, a.y - b.y); }

/* A picked point of tool 7: where it lies, its kind and the vertex it was moved onto. */
struct Picked {
  DPoint p;
  int32_t kind;
  VertexRec *v;
};

// Outline edges are tried first, then cut edges, and inner points only when no edge was hit. An
// edge hit with neither end close enough leaves p where it was clicked and v nil.
Picked pickMeasurePoint(DPoint p) {
  Picked r = {p, curSnapMode(), nullptr};
  // In mode 5 the kind is already 5 before anything is found, so kind alone does not prove a
  // vertex; callers must test v too.
  if (r.kind != kSnapOff && r.kind != 5) return r;
  long seg = 0;
  EdgeRec *e = findEdgeAtPt(p);
  if (!e) e = findCutEdgeNearPt(p, &seg);
  if (e) {
    r.v = snapToEdgeEnd(&r.p, e, &r.kind);
  } else if (VertexRec *ip = findInnerPointAtPt(p)) {
    r.p = plus(ip->pos, offsetOf(ip->owner));
    r.kind = kPointKindVertex;
    r.v = ip;
  }
  return r;
}

void crossAt(DPoint m) {
  Point p;
  modelToViewPt(m, &p);
  drawPointXMark(p);
}

/* The vertex of the ring through start at q (pattern coordinates), nil when none. */
VertexRec *vertexAt(VertexRec *start, DPoint q) {
  // Compares each axis separately within kSameVertexTol. The walk ends on returning to start or,
  // on an open chain, at nil.
  for (VertexRec *v = start;;) {
    if (fabs(v->pos.x - q.x) < kSameVertexTol && fabs(v->pos.y - q.y) < kSameVertexTol) return v;
    if ((v = v->next) == start || !v) return nullptr;
  }
}

// The tape treats a pick on a split end as a free point on its edge, so the walk starts or ends at
// the edge's own vertices.
bool isSplitEndOf(const VertexRec *v, PatRec **pat) {
  if (!patHasSplit(pat)) return false;
  VertexRec *a, *b;
  findSplitEnds(pat, &a, &b);
  return v == a || v == b;
}

void readoutOffsets(DPoint a, DPoint b) {
  gMeasureDX = fabs(a.x - b.x) / kUnitsPerCm;
  gMeasureDY = fabs(a.y - b.y) / kUnitsPerCm;
}

void readoutInWholePort(void) {
  if (gCurPatWindow) toolResetWindowPort(gCurPatWindow);
  showMeasureReadout();
}

void backToScrolledView(void) {
  if (gCurPatWindow) {
    SetPortWindowPort(gCurPatWindow);
    setOriginFromScroll(gCurPatWindow);
  }
}

}  // namespace

double partialEdgeLength(const EdgeRec *edge, DPoint p, long, int mode) {
  return lengthToProjection(edge, p, mode == 1 ? 1 : 2);
}

// Start is tried first and wins when both ends are in reach. On failure p and kind stay untouched,
// so the caller's kind still holds the snap mode.
VertexRec *snapToEdgeEnd(DPoint *p, EdgeRec *edge, int32_t *kind) {
  DocStateRec *st = curState();
  const double zoom = st ? st->zoom : 1.0;
  // Six pixels squared, brought to model units: at zoom 2 this is 36 / 4 = 9, a reach of 3 units.
  const double tolSq = 36.0 / (zoom * zoom);
  const DPoint off = offsetOf(edge->owner);
  for (VertexRec *v : {edge->start, edge->end}) {
    const DPoint at = plus(v->pos, off);
    if (distSqDPt(*p, at) < tolSq) {
      *p = at;
      *kind = kPointKindVertex;
      return v;
    }
  }
  return nullptr;
}

int compareEdgePositions(DPoint a, DPoint b, const EdgeRec *edge) {
  double x, y, ta = 0, tb = 0;
  projectPtOnEdge(a, edge, &x, &y, &ta);
  projectPtOnEdge(b, edge, &x, &y, &tb);
  if (fabs(ta - tb) < 0.0001) return 0;
  return ta < tb ? 1 : 2;
}

void showMeasureReadout(void) {
  const bool imperial = gCurPatDoc && (*gCurPatDoc)->units == kUnitsImperial;
  Str255 length, unit, dx, dy;
  GetIndString(unit, kPromptsList, imperial ? kEntryInches : kEntryCm);
  inchesToText(gMeasureLength, length, kLengthFormat);
  inchesToText(gMeasureDX, dx, kLengthFormat);
  inchesToText(gMeasureDY, dy, kLengthFormat);
  // ParamText fills ^0 to ^3 in this order, so the dialog's items depend on length, unit, dx, dy
  // staying in sequence.
  ParamText(length, unit, dx, dy);
  DialogPtr dialog = GetNewDialog(kMeasureReadoutDialogId, nullptr, (WindowPtr)-1);
  fatalIfNil(dialog);
  if (!dialog) return;
  const short heldId = gCurDialogId;
  gCurDialogId = kMeasureReadoutDialogId;
  showDialogWindow(dialog);
  DrawDialog(dialog);
  // Drops mouse-downs already queued, which would otherwise close the read-out at once.
  FlushEvents(mDownMask, 0);
  /* The click or key that closes the read-out is taken here, so the tool never sees it; what
     comes before it (releases, moves) goes too. */
  for (;;) {
    EventRecord event;
    /* A real wait: the read-out stands until the user is done with it. */
    if (WaitNextEvent(everyEvent, &event, kReadoutWaitTicks, nullptr)) {
      if (event.what == mouseDown || event.what == keyDown) break;
      if (event.what == updateEvt) {
        WindowPtr window = GetEventWindow(&event);
        // The loop takes events of all windows, so it must also serve their updates: dialogs are
        // redrawn here, other windows by their own update routine.
        if (window && IsDialog(window)) {
          BeginUpdate(window);
          DrawDialog(window);
          EndUpdate(window);
        } else if (window) {
          gUpdateOwnWindow(window);
        }
      }
    } else if (tbNoMoreEvents()) {
      break;
    }
  }
  DisposeDialog(dialog);
  gCurDialogId = heldId;
}

int addMeasureMark(DPoint p) {
  DocStateRec *st = curState();
  if (!st) return 0;
  // An empty count starts a new list: a leftover handle is released and the next index goes back
  // to 0.
  if (!st->pointList || st->pointCount <= 0) {
    if (st->pointList) DisposeHandle(st->pointList);
    st->pointList = NewHandle((Size)(kMarkStep * (long)sizeof(DPoint)));
    st->pointCount = 0;
    if (allocFailed(st->pointList)) {
      st->pointList = nullptr;
      return 0;
    }
    gMeasureMarkNext = 0;
  }
  // Capacity comes from the handle's size, not from a stored count. Marks 0 to 9 fit the first
  // block; with the next index at 10 it grows to 20 entries. When growing fails, count and index
  // keep their values.
  const long capacity = GetHandleSize(st->pointList) / (long)sizeof(DPoint);
  if (gMeasureMarkNext >= capacity) {
    SetHandleSize(st->pointList, (Size)((capacity + kMarkStep) * (long)sizeof(DPoint)));
    if (MemError() != noErr) {
      gMemFailed = 1;
      return 0;
    }
  }
  ((DPoint *)*st->pointList)[gMeasureMarkNext] = p;
  gMeasureMarkNext++;
  st->pointCount = gMeasureMarkNext;
  return 1;
}

void freeMeasureMarks(void) {
  DocStateRec *st = curState();
  if (!st) return;
  if (st->pointList) DisposeHandle(st->pointList);
  st->pointList = nullptr;
  st->pointCount = 0;
  gMeasureMarkNext = 0;
}

long measureDistanceTool(DPoint p) {
  const Picked first = pickMeasurePoint(p);
  DPoint clicked;
  if (!trackSecondPoint(first.p, &clicked)) return 0;
  const Picked second = pickMeasurePoint(clicked);
  crossAt(clicked);
  // Crosses are exclusive-or: this one at second.p is cancelled by the matching call after the
  // read-out, so both must use the same point.
  crossAt(second.p);
  bool shown = false;
  // The table needs a real vertex at both ends and graded bounds on the first one's pattern; a 0
  // from measureGradedDistance falls through to the plain read-out.
  if (first.kind == kPointKindVertex && second.kind == kPointKindVertex && first.v && second.v &&
      first.v->owner && (*first.v->owner)->gradedBounds)
    shown = measureGradedDistance(first.v, second.v) != 0;
  if (!shown) {
    gMeasureLength = sqrt(distSqDPt(first.p, second.p)) / kUnitsPerCm;
    readoutOffsets(first.p, second.p);
    readoutInWholePort();
  }
  backToScrolledView();
  crossAt(first.p);
  crossAt(second.p);
  return 1;
}

long doMTapeTool(DPoint p) {
  const int32_t mode = curSnapMode();
  long seg = 0;
  bool onCut = false;
  EdgeRec *e = findEdgeNearPt(p, &seg);
  if (!e) {
    e = findCutEdgeNearPt(p, &seg);
    onCut = true;
  }
  if (!e) {
    beepWithMessage(5);
    return 0;
  }
  PatRec **pat = e->owner;
  const DPoint off = offsetOf(pat);
  int32_t kind1 = mode;
  // Only with snapping off is the click moved, to an edge end or else to its foot on the edge. The
  // projection works in pattern coordinates, hence the offset taken off and put back.
  if (mode == kSnapOff && !snapToEdgeEnd(&p, e, &kind1)) {
    double x, y, t;
    if (projectPtOnEdgePoly(minus(p, off), e, seg, &x, &y, &t)) p = plus(makeDPt(x, y), off);
  }
  DPoint q;
  long seg2 = 0;
  int32_t kind2 = mode;
  EdgeRec *e2 = trackOutlinePoint(p, e, &q, &seg2, &kind2, onCut ? 1 : 0);
  if (!e2) return 0;

  // The first edge's pattern offset serves both points, as the tape stays on one pattern.
  const DPoint a = minus(p, off), b = minus(q, off);
  double length = 0;
  VertexRec *walkStart = nullptr, *walkEnd = nullptr;
  bool vertex1 = false, vertex2 = false;
  if (kind1 == kPointKindVertex) {
    VertexRec *v = vertexAt(e->start, a);
    if (!v) {
      internalMessageC("doMTapeTool: can't find 1st snapped-to vertex");
      return 0;
    }
    vertex1 = !isSplitEndOf(v, pat);
    walkStart = v;
  }
  // The length is built from up to three parts: a to the end of e, the whole edges between
  // walkStart and walkEnd, and the start of e2 to b. With 4 cm left on e, edges of 10 and 12
  // between and 3 cm into e2 it is 4 + 22 + 3 = 29. A vertex end needs no partial piece.
  if (!vertex1) {
    length += partialEdgeLength(e, a, seg, 2);
    walkStart = e->end;
  }
  if (kind2 == kPointKindVertex) {
    VertexRec *v = vertexAt(e2->start, b);
    if (!v) {
      internalMessageC("doMTapeTool: can't find 2nd snapped-to vertex");
      return 0;
    }
    vertex2 = !isSplitEndOf(v, pat);
    walkEnd = v;
  }
  if (!vertex2) {
    length += partialEdgeLength(e2, b, seg2, 1);
    walkEnd = e2->start;
  }

  bool graded = false;
  // On one edge the two partial pieces overlap or leave a gap. On a 20 cm edge with a at 5 and b
  // at 12 they add up to 15 + 12 = 27, and taking off the edge leaves 7. With a at 12 and b at 5
  // they give 8 + 5 = 13, and the rest of the ring is added.
  if (e == e2 && !vertex1 && !vertex2) {
    switch (compareEdgePositions(a, b, e)) {
      case 0: length = 0; break;
      case 1: length -= edgeLength(e); break;
      default: length += pathLengthBetween(walkStart, walkEnd); break;  /* the long way round */
    }
  } else if ((*pat)->gradedBounds && walkStart != walkEnd && vertex1 && vertex2 &&
             (((*pat)->options & kGradedOnCutLine) != 0) == onCut && length < 0.0001) {
    // Reached only for two different vertices, neither a split end, when the line measured,
    // outline or cut, is the one the pattern's graded outlines lie on.
    measureGradedPath(walkStart, walkEnd, onCut ? 1 : 0);
    graded = true;
  } else {
    length += pathLengthBetween(walkStart, walkEnd);
  }
  if (!graded) {
    gMeasureLength = length;
    readoutOffsets(a, b);
    readoutInWholePort();
  }
  backToScrolledView();
  crossAt(p);
  crossAt(q);
  return 1;
}
