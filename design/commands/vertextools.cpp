/*
 * vertextools.cpp: inserting and removing outline vertices (see vertextools.h).
 */
#include "design/commands/vertextools.h"

#include "design/commands/cmdregister.h"
#include <math.h>

#include "design/commands/undocmd.h"
#include "design/tools/entryfields.h"
#include "design/tools/toolpalette.h"
#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/edgeproject.h"
#include "geometry/hittest.h"
#include "geometry/pickradius.h"
#include "geometry/ringedit.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/darts.h"
#include "patmodel/edgepoints.h"
#include "patmodel/grainline.h"
#include "patmodel/insertgrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/split.h"
#include "patmodel/tracking.h"
#include "patmodel/windowinfo.h"
#include "services/ui/beeps.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"

namespace {

/* Points within half a model unit coincide (squared distance). */
constexpr double kPtTolSq = 0.25;
// The snap modes that placeOnEdge treats specially. Any other mode falls to its default case, the
// projection of the click onto the edge.
constexpr int32_t kSnapVertex = 5, kSnapIntersection = 6, kSnapMidpoint = 7, kSnapFraction = 9,
                  kSnapDistance = 10;

// Does not test gCurPatDoc, so the tool entries must do so before anything here asks for the tool
// or the snap mode.
DocStateRec *state(void) { return *(*gCurPatDoc)->state; }
int32_t curTool(void) { return state()->tool; }
bool isVertexTool(int32_t tool) { return tool == kToolInsertVertex || tool == kToolInsertVertex2; }
int32_t newVertexKind(void) { return curTool() == kToolInsertVertex2 ? kVertexCurve : kVertexCorner; }

bool isHiddenPat(PatRec **pat) { return pat && ((*pat)->attrs & kAttrLocked); }
// Document coordinates are pattern coordinates plus this offset: subtract it on the way into a
// pattern, add it on the way out.
DPoint offsetOf(PatRec **pat) { return pat ? (*pat)->pendingOffset : makeDPt(0, 0); }

int refuse(short n) {
  beepWithMessage(n);
  return 0;
}

/* The checks every insertion makes on its edge; 0 after the beep. */
int edgeTakesVertex(EdgeRec *edge) {
  if (!edge) return refuse(kBeepVtNoEdge);
  if (isSplitEnd(edge, edge->owner)) return refuse(kBeepVtSplitEdge);
  if (isDartEdge(edge)) return refuse(kBeepVtDart);
  return 1;
}

/* The point q on edge (pattern frame) for the snap mode, and the edge that takes it (a later
   one when a distance walks past the clicked edge). 0 after a beep. */
int placeOnEdge(DPoint click, EdgeRec *edge, long seg, DPoint *q, EdgeRec **target) {
  PatRec **pat = edge->owner;
  const DPoint off = offsetOf(pat);
  // With a click at (120, 50) and an offset of (20, 10), the edge routines get (100, 40).
  const DPoint local = makeDPt(click.x - off.x, click.y - off.y);
  double x = 0, y = 0, param = 0;
  *target = edge;
  switch (state()->snapMode) {
    case kSnapMidpoint:
      if (!edgeMidPt(edge, &x, &y)) return refuse(kBeepVtNoEdge);
      break;
    case kSnapFraction:
      // The entry field is committed first so that a number still being typed is the one used. It
      // is a percentage: 25 becomes the fraction 0.25.
      commitEntryField();
      if (!ptAtEdgeFraction(local, edge, seg, gEntryValues[kEntryValue] / 100.0, &x, &y))
        return refuse(kBeepVtBadFraction);
      break;
    case kSnapDistance: {
      commitEntryField();
      double t = 0;
      if (!ptAtEdgeDistance(local, edge, seg, gEntryValues[kEntryValue], 1, &t, &x, &y, target))
        return refuse(kBeepVtBadDistance);
      // The caller checked only the clicked edge. When the distance runs on to another one, that
      // edge needs the same checks before it may be split.
      if (*target != edge && !edgeTakesVertex(*target)) return 0;
      break;
    }
    case kSnapIntersection: {
      DPoint at = click;
      if (!snapToIntersection(&at)) return refuse(kBeepVtNoIntersection);
      // The intersection is found in document coordinates, from the unshifted click, and only then
      // moved into the pattern's frame.
      x = at.x - off.x;
      y = at.y - off.y;
      break;
    }
    case kSnapVertex: {
      VertexRec *w = findAnyVertexAtPt(click);
      if (!w) return refuse(kBeepVtNoVertex);
      // A vertex of the same pattern is refused; only another pattern's vertex can be projected
      // into this one. Its position goes out through its own offset and in through this one's: 10
      // + 5 - 20 = -5.
      if (w->owner == pat) return refuse(kBeepVtAtEnd);
      const DPoint wOff = offsetOf(w->owner);
      x = w->pos.x + wOff.x - off.x;
      y = w->pos.y + wOff.y - off.y;
      break;
    }
    default:
      if (!projectPtOnEdgePoly(local, edge, seg, &x, &y, &param)) return refuse(kBeepVtNoEdge);
      break;
  }
  *q = makeDPt(x, y);
  return 1;
}

/* The new vertex's grading from its two neighbours. */
void gradeNew(VertexRec *v) { gradeInsertedVertex(v, v->prev, v->next); }

int32_t insertCallback(CmdArgsRec args) {
  EdgeRec *edge = (EdgeRec *)args.ref1;
  // Undoes the selection made by runInsert while the edge still exists; a successful insertion
  // disposes of the edge it splits.
  if (edge) deselectEdge(edge, 1);
  return insertVertexOnEdge(args.pt1, edge, args.mode) != nullptr;
}

int32_t insertEvenCallback(CmdArgsRec args) {
  EdgeRec *edge = (EdgeRec *)args.ref1;
  if (edge) deselectEdge(edge, 1);
  return insertEvenVertices(edge, args.mode, args.param);
}


/* The window shows the result and its origin follows the scroll bars again. */
void refreshWindow(void) {
  if (!gCurPatWindow) return;
  updatePWindow(gCurPatWindow, 0);
  setOriginFromScroll(gCurPatWindow);
}

/* The edge under p, refused when there is none or its pattern is hidden. */
EdgeRec *pickEdge(DPoint p, long *seg) {
  EdgeRec *edge = findEdgeNearPt(p, seg);
  if (!edge) {
    refuse(kBeepVtNoEdge);
    return nullptr;
  }
  if (isHiddenPat(edge->owner)) {
    refuse(kBeepVtHidden);
    return nullptr;
  }
  return edge;
}

/* The edge selected and the insertion recorded: the click, the segment, the count and the
   edge in the arguments; the window updated whatever the result. */
long runInsert(int32_t code, DPoint p, EdgeRec *edge, long seg, long count, CmdCallback cb) {
  // Selection 1 decides which objects an undo record duplicates, so the edge must be selected
  // before the command starts, not in the callback.
  selectEdge(edge, 1);
  CmdArgsRec args = cmdArgs((int32_t)seg);
  args.pt1 = p;
  args.param = (int32_t)count;
  args.ref1 = (intptr_t)edge;
  const long r = doUndoableCmd(code, 1, 0, cb, args);
  refreshWindow();
  return r;
}

}  // namespace

/* ---------------------------------------------------------------- one vertex */

long doInsertVertexTool(DPoint p) {
  if (!gCurPatDoc) return 0;
  long seg = 0;
  EdgeRec *edge = pickEdge(p, &seg);
  if (!edge) return 0;
  // The tool picks the command code here, and newVertexKind reads the same tool again when the
  // vertex is made, so code and kind agree.
  const int32_t code = curTool() == kToolInsertVertex ? kCodeInsertCorner : kCodeInsertNotch;
  return runInsert(code, p, edge, seg, 0, insertCallback);
}

VertexRec *insertVertexOnEdge(DPoint p, EdgeRec *edge, long seg) {
  if (!edgeTakesVertex(edge)) return nullptr;
  PatRec **pat = edge->owner;
  DPoint q;
  EdgeRec *target = edge;
  if (!placeOnEdge(p, edge, seg, &q, &target)) return nullptr;
  // Compared in squared distance, so 0.25 means half a unit. Without this test a split next to an
  // end would leave an edge of almost no length. The ends are those of target, which may not be
  // the clicked edge.
  if (isNearDPt(q, target->start->pos, kPtTolSq) || isNearDPt(q, target->end->pos, kPtTolSq)) {
    refuse(kBeepVtAtEnd);
    return nullptr;
  }
  VertexRec *v = splitEdgeAtPt(q, target, newVertexKind());
  if (!v) return nullptr;
  selectVertex(v, 1);
  // Needs the vertex already linked into the ring, since the grading comes from its two
  // neighbours.
  gradeNew(v);
  // With any other tool active the pattern is not refreshed here, and that is left to the caller.
  if (isVertexTool(curTool()) && pat) {
    updatePatAfterEdit(pat);
    calcPatGrainLine(gCurPatDoc, pat);
  }
  // splitEdgeAtPt leaves the replaced edge to its caller. It goes last, and neither target nor an
  // edge pointer equal to it may be used afterwards.
  disposeEdge(target);
  return v;
}

/* ---------------------------------------------------------------- several vertices */

long doInsertVerticesTool(DPoint p) {
  if (!gCurPatDoc) return 0;
  const long count = lround(gEntryValues[kEntryValue]);
  long seg = 0;
  EdgeRec *edge = pickEdge(p, &seg);
  if (!edge) return 0;
  return runInsert(kCodeInsertCorner, p, edge, seg, count, insertEvenCallback);
}

int insertEvenVertices(EdgeRec *edge, long seg, long count) {
  (void)seg;  /* the spacing is measured from the start vertex, on the whole edge */
  if (!edgeTakesVertex(edge)) return 0;
  // Nothing to insert counts as success, and it also keeps the division below away from a count of
  // -1.
  if (count <= 0) return 1;
  PatRec **pat = edge->owner;
  // A count of n cuts the edge into n + 1 parts: length 100 with 3 vertices gives a spacing of 25.
  // Too small a spacing is refused before the first split, so the edge is still whole.
  const double spacing = edgeLength(edge) / (double)(count + 1);
  if (spacing * gPickRadius < 0.5) return refuse(kBeepVtSpacing);
  const int32_t kind = newVertexKind();
  int result = 1;
  EdgeRec *cur = edge;
  // Each round cuts one spacing off the front of what is left. In the example the cuts fall at 25
  // on lengths of 100, 75 and 50, which is 25, 50 and 75 from the original start.
  for (long i = 0; i < count; i++) {
    double x = 0, y = 0, t = 0;
    EdgeRec *on = nullptr;
    /* Measured from the start vertex of the edge that is left: the remaining part. */
    if (!ptAtEdgeDistance(cur->start->pos, cur, 0, spacing, 0, &t, &x, &y, &on)) {
      // Leaves the loop rather than the function, so that the pattern is still refreshed for the
      // vertices already inserted, although the result is 0.
      result = 0;
      break;
    }
    VertexRec *v = splitEdgeAtPt(makeDPt(x, y), cur, kind);
    if (!v) {
      result = 0;
      break;
    }
    selectVertex(v, 1);
    // cur is invalid from here until it is set to the new vertex's outgoing edge, the remaining
    // part.
    disposeEdge(cur);
    gradeNew(v);
    cur = v->outEdge;
  }
  if (pat) {
    updatePatAfterEdit(pat);
    calcPatGrainLine(gCurPatDoc, pat);
  }
  return result;
}

/* ---------------------------------------------------------------- removal */

int isSplitRingEnd(const VertexRec *v, PatRec **pat) {
  if (!v || !pat || !patHasSplit(pat) || !(v->flags & kVFlagSplitLine)) return 0;
  const SplitRec *split = (*pat)->split;
  if (!split || !split->ring) return 0;
  // The ring's first vertex and the one before it, its last, are the two ends of the split line;
  // the end vertices of the start and end edges are held just as fixed.
  if (v == split->ring || v == split->ring->prev) return 1;
  if (split->startEdge && v == split->startEdge->end) return 1;
  if (split->endEdge && v == split->endEdge->end) return 1;
  return 0;
}

long doRemoveVertexTool(DPoint p) {
  if (!gCurPatDoc) return 0;
  VertexRec *v = findBoundVertexAtPt(p);
  if (!v) return refuse(kBeepVtNoVertex);
  PatRec **pat = v->owner;
  if (isHiddenPat(pat)) return refuse(kBeepVtHidden);
  if (isSplitRingEnd(v, pat)) return refuse(kBeepVtSplitLineEnd);
  if (isNearDartVertex(v)) return refuse(kBeepVtDart);
  if (isSplitEnd(v->outEdge, pat) || isSplitEnd(v->inEdge, pat)) return refuse(kBeepVtSplitEdge);
  const bool onSplit = (v->flags & kVFlagSplitLine) != 0;
  const bool open = pat && ((*pat)->attrs & kAttrOpen);
  const long n = countVertices(v);
  // Removal must leave a closed outline at least 3 vertices and an open one at least 2, so 4 and 3
  // are the smallest counts accepted. Vertices on a split line are exempt from both limits.
  if (!onSplit && !open && n < 4) return refuse(kBeepVtTooFewClosed);
  if (!onSplit && open && n < 3) return refuse(kBeepVtTooFewOpen);
  // The two free ends of an open outline are its first vertex and, as the ring is linked round,
  // the one before it.
  if (open && pat && (v == (*pat)->outline || v == (*pat)->outline->prev))
    return refuse(kBeepVtFreeEnd);
  // Selected before the command for the same reason as in runInsert; the vertex itself travels in
  // ref1.
  selectVertex(v, 1);
  CmdArgsRec args = cmdArgs(0);
  args.ref1 = (intptr_t)v;
  return doRegisteredCmd(kCodeRemoveVertex, kFormUsual, args);
}
