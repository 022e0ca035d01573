/*
 * runsplines.cpp: straight runs to one spline and back (see runsplines.h).
 */
#include "design/commands/runsplines.h"

#include "design/commands/cmdregister.h"
#include "design/commands/undocmd.h"
#include "design/tools/selection.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "output/draw/outputcmds.h"
#include "patmodel/current.h"
#include "patmodel/darts.h"
#include "patmodel/objkinds.h"
#include "patmodel/pattern.h"
#include "patmodel/splineruns.h"
#include "patmodel/split.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "shell/views/screenbounds.h"

namespace {

constexpr int kKindStraightEdge = 6, kKindSplineEdge = 9;

/* A straight edge that may join a run: never the gap edge that closes an open ring. */
bool isStraight(const EdgeRec *e) {
  return e && e->curveType != kCurveSpline && !(e->edgeFlags & kEdgeGap);
}

/* Some vertex from first up to (not including) last, or its next one, is a dart vertex whose
   outgoing edge is a dart edge. */
bool runTouchesDart(VertexRec *first, VertexRec *last) {
  for (VertexRec *v = first; v != last; v = v->next) {
    const bool marked = (v->flags & kDartMarks) || (v->next->flags & kDartMarks);
    if (marked && isDartEdge(v->outEdge)) return true;
    if (v->next == first) break;
  }
  return false;
}



}  // namespace

int selLinesToSplines(VertexRec **firstOut, VertexRec **lastOut) {
  EdgeRec *e = (EdgeRec *)getFirstSelVisObj(kKindStraightEdge);
  if (!e) {
    internalMessageC(" selLinesToSplines: no selected straight edge");
    return 0;
  }
  PatRec **pat = e->owner;
  VertexRec *first = e->start, *last = e->end;
  if (isSplitEnd(e, pat)) {
    beepWithMessage(kBeepRunSplitEdge);
    return 0;
  }
  while (last != first && isVertexSelected(last->next, 1) && isStraight(last->outEdge)) {
    if (isSplitEnd(last->outEdge, pat)) {
      beepWithMessage(kBeepRunSplitEdge);
      return 0;
    }
    last = last->next;
  }
  while (first != last && isVertexSelected(first->prev, 1) && isStraight(first->inEdge)) {
    if (isSplitEnd(first->inEdge, pat)) {
      beepWithMessage(kBeepRunSplitEdge);
      return 0;
    }
    first = first->prev;
  }
  if (first == last) {
    const bool splitStart = (first->flags & kVFlagSplitLine) && pat && (*pat)->split &&
                            (*pat)->split->ring == first;
    const bool open = pat && ((*pat)->attrs & kAttrOpen);
    if (!splitStart && !open) return 0;  /* a whole closed outline: nothing to make */
    /* The run covers every edge but the one that closes the ring: it starts at the ring's
       head, where the gap (or the split's closing edge) ends. */
    if (open && !splitStart) first = (*pat)->outline;
    last = first->prev;
  }
  if (runTouchesDart(first, last)) {
    beepWithMessage(kBeepRunDart);
    return 0;
  }
  *firstOut = first;
  *lastOut = last;
  return 1;
}

int makeRunSpline(VertexRec *first, VertexRec *last) {
  PatRec **pat = first ? first->owner : nullptr;
  if (!splineEdgeFromRun(first, last)) {
    if (pat) invalPat(pat);
    return 0;
  }
  if (pat) updatePatAfterEdit(pat);
  return 1;
}

int convertRunToSpline(VertexRec *first, VertexRec *last) {
  for (VertexRec *v = first; v != last;) {
    if (v->outEdge->curveType == kCurveSpline && !splineEdgeToNodes(v->outEdge)) return 0;
    v = v->next;  /* over the new vertices too */
  }
  return makeRunSpline(first, last);
}

int splineEdgeToLines(EdgeRec *edge) { return edge ? splineEdgeToNodes(edge) : 0; }

long doLinesToSplineCmd(void) {
  if (!gCurPatDoc) return 0;
  VertexRec *first = nullptr, *last = nullptr;
  if (!selLinesToSplines(&first, &last)) return 0;
  drawPatDoc();
  CmdArgsRec args = cmdArgs(0);
  args.ref1 = (intptr_t)first;
  args.ref2 = (intptr_t)last;
  return doRegisteredCmd(kCodeLinesToSpline, kFormUsual, args);
}

long doSplineToLinesCmd(void) {
  if (!gCurPatDoc) return 0;
  deselectAll(gCurPatDoc, 0);
  EdgeRec *e = (EdgeRec *)getFirstSelVisObj(kKindSplineEdge);
  if (!e) return 0;
  deselectAll(gCurPatDoc, 1);
  selectEdge(e, 1);
  invalSelSummary();
  if (isSplitEnd(e, e->owner)) {
    beepWithMessage(kBeepRunSplitEdge);
    return 0;
  }
  if (isDartEdge(e)) {
    beepWithMessage(kBeepRunDart);
    return 0;
  }
  drawPatDoc();
  CmdArgsRec args = cmdArgs(0);
  args.ref1 = (intptr_t)e;
  return doRegisteredCmd(kCodeSplineToLines, kFormUsual, args);
}
