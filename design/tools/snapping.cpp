/*
 * snapping.cpp: snap modes and the snap construction lines (see snapping.h).
 */
#include "design/tools/snapping.h"

#include "patmodel/constrbuild.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/edgeproject.h"
#include "geometry/hittest.h"
#include "geometry/lines.h"
#include "geometry/vertex.h"
#include "patmodel/edgepoints.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/tracking.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/windows.h"
#include "services/ui/beeps.h"
#include "services/ui/memfail.h"
#include "shell/windows/winbuffers.h"

namespace {

// Moves clicked points onto nearby geometry and builds construction lines through such points.
// snapPointToPattern dispatches on the snap mode: a snapped point ends in accept, which writes the
// model point and its window position together, while refuse beeps and leaves both untouched. The
// edge modes go through snapOnEdge, which works in pattern coordinates and adds the pending offset
// back. addConstrLineBySnap works out an equation a*x + b*y + c = 0 and pushes it at the head of
// the document's list.
constexpr int32_t kSnapOff = 64;
constexpr int32_t kToolSplit = 6, kToolSplitVariant = 601;

DocStateRec *curState(void) {
  return gCurPatDoc && (*gCurPatDoc)->state ? *(*gCurPatDoc)->state : nullptr;
}

DPoint offsetOf(PatRec **pat) { return pat ? (*pat)->pendingOffset : makeDPt(0, 0); }

/* The vertex's position where its pattern is drawn. */
DPoint drawnPos(const VertexRec *v) {
  DPoint off = offsetOf(v->owner);
  return makeDPt(v->pos.x + off.x, v->pos.y + off.y);
}

int refuse(short beep) {
  beepWithMessage(beep);
  return 0;
}

int accept(DPoint p, Point *window, DPoint *pt) {
  *pt = p;
  modelToViewPt(p, window);
  return 1;
}

bool valueCommitted(void) { return gEntryStates[kEntryValue] == kEntryStateCommitted; }

/* Modes 7, 9 and 10 on the edge near the point. */
int snapOnEdge(int32_t mode, Point *window, DPoint *pt) {
  // The state is used unchecked here: snapPointToPattern has already returned when there is none.
  DocStateRec *st = curState();
  long seg = 0;
  EdgeRec *edge = findEdgeNearPt(*pt, &seg);
  if (!edge) return refuse(kBeepNoEdge);
  /* The split-line tools only need an edge under the click; they place the point themselves. */
  if (st->tool == kToolSplit || st->tool == kToolSplitVariant) return 1;
  const DPoint off = offsetOf(edge->owner);
  // Edges are stored without the pattern's pending offset, so the click is moved into pattern
  // coordinates here and the result is moved back at the end.
  const DPoint local = makeDPt(pt->x - off.x, pt->y - off.y);
  double x = 0, y = 0;
  switch (mode) {
    case 7:
      if (!edgeMidPt(edge, &x, &y)) return refuse(kBeepNoEdge);
      break;
    case 9:
      if (!valueCommitted()) return refuse(kBeepNoSnapValue);
      // The field holds a percentage and the helper takes a fraction: 25 typed becomes 0.25.
      if (!ptAtEdgeFraction(local, edge, seg, gEntryValues[kEntryValue] / 100.0, &x, &y))
        return refuse(kBeepBadPercent);
      break;
    default: {
      if (!valueCommitted()) return refuse(kBeepNoSnapValue);
      double t = 0;
      EdgeRec *on = nullptr;
      if (!ptAtEdgeDistance(local, edge, seg, gEntryValues[kEntryValue], 0, &t, &x, &y, &on))
        return refuse(kBeepBadDistance);
      break;
    }
  }
  return accept(makeDPt(x + off.x, y + off.y), window, pt);
}

/* Pushes a new line at the head of the document's list, unselected, or a copy of from with
   its selection marks. 1, also when the record could not be made (allocFailed has said so). */
int pushLine(double a, double b, double c, const ConstrLineRec *from) {
  ConstrLineRec *line = newConstrLine(a, b, c);
  if (!line) return 1;
  const uint16_t sel = kObjSel1 | kObjSel2;
  // The new record's selection marks are cleared first, so that a copy ends up with exactly the
  // marks of its source.
  line->flags = (uint16_t)(line->flags & ~sel);
  if (from) line->flags = (uint16_t)(line->flags | (from->flags & sel));
  DocObjLists *lists = *(*gCurPatDoc)->objLists;
  line->next = lists->constrLines;
  lists->constrLines = line;
  return 1;
}

/* The line along the edge through the point of the edge nearest to p. */
int edgeTangentLine(DPoint p, const EdgeRec *edge, double *a, double *b, double *c) {
  const DPoint off = offsetOf(edge->owner);
  DPoint local = makeDPt(p.x - off.x, p.y - off.y);
  double fx = 0, fy = 0, param = 0;
  // When the projection fails, the line goes through p itself.
  if (projectPtOnEdge(local, edge, &fx, &fy, &param)) local = makeDPt(fx, fy);
  // The last argument, 0, asks for the line along the edge; the perpendicular case passes 1.
  return edgePerpLineAt(makeDPt(local.x + off.x, local.y + off.y), edge, a, b, c, 0);
}

void redrawCurWindow(void) {
  WindowPtr window = gCurPatWindow;
  if (!window) return;
  Rect r;
  GetWindowPortBounds(window, &r);
  invalWindowBuffers(window, r, 3);
}

}  // namespace

int snapPointToPattern(int32_t mode, Point *window, DPoint *pt) {
  DocStateRec *st = curState();
  if (!st) return 1;
  switch (mode) {
    case 4: {
      ConstrLineRec *line = findConstrLineAtPt(*pt);
      if (!line) return refuse(kBeepNoConstrLine);
      double x = 0, y = 0;
      if (!footOnLineEq(*pt, line->a, line->b, line->c, &x, &y)) return 0;
      return accept(makeDPt(x, y), window, pt);
    }
    case 5: {
      VertexRec *v = findAnyVertexAtPt(*pt);
      if (!v) return refuse(kBeepNoVertex);
      return accept(drawnPos(v), window, pt);
    }
    case 6: {
      // The search works on a copy, so pt stays as it was on a refusal.
      DPoint p = *pt;
      if (!snapToIntersection(&p)) return refuse(kBeepNoIntersection);
      return accept(p, window, pt);
    }
    case 7:
    case 9:
    case 10: return snapOnEdge(mode, window, pt);
    case kSnapOff: {
      // With snapping off, finding no vertex is no error: the point is used as clicked, without a
      // beep.
      if (!(st->dispC & kDispCSnapVertex)) return 1;
      VertexRec *v = findAnyVertexAtPt(*pt);
      if (v) accept(drawnPos(v), window, pt);
      return 1;
    }
    default: return 1;
  }
}

int addConstrLineBySnap(DPoint p, int32_t mode) {
  if (!gCurPatDoc || mode < 0 || mode > 3) {
    redrawCurWindow();
    return 1;
  }
  double a = 0, b = 0, c = 0;
  int added = 0;
  switch (mode) {
    // The horizontal line y = p.y: for p (30, 12) the coefficients 0, 1, -12 give y - 12 = 0.
    case 0: added = pushLine(0, 1, -p.y, nullptr); break;
    case 1: added = pushLine(1, 0, -p.x, nullptr); break;
    default: {
      // An edge under p wins over a construction line there.
      EdgeRec *edge = findEdgeAtPt(p);
      if (edge) {
        int ok = mode == 2 ? edgeTangentLine(p, edge, &a, &b, &c)
                           : edgePerpLineAt(p, edge, &a, &b, &c, 1);
        /* An edge that gives no line (no length) adds nothing. */
        added = ok ? pushLine(a, b, c, nullptr) : 0;
        break;
      }
      ConstrLineRec *line = findConstrLineAtPt(p);
      if (!line) return refuse(kBeepNoLineBase);
      if (mode == 2) {
        added = pushLine(line->a, line->b, line->c, line);
      } else {
        // (a, b) is at right angles to its own line, so a line through p in that direction is the
        // perpendicular: y - 12 = 0 gives the direction (0, 1), a vertical line.
        lineEqFromPtDir(p, line->a, line->b, &a, &b, &c);
        added = pushLine(a, b, c, nullptr);
      }
      break;
    }
  }
  redrawCurWindow();
  return added;
}

int toolUsesEdgeSnap(int32_t tool) {
  const DocStateRec *st = curState();
  // The edit mode is tested first and overrides the tool.
  if (st && st->editMode == 47) return 1;
  switch (tool) {
    case 1: case 3: case 6: case 7: case 17: case 47: case 301: case 601: case 701: case 1201:
      return 1;
    default:
      return 0;
  }
}
