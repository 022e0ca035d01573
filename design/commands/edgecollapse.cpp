/*
 * edgecollapse.cpp: collapsing an edge onto one of its ends (see edgecollapse.h).
 */
#include "design/commands/edgecollapse.h"

#include "design/commands/cmdregister.h"
#include "design/commands/editmodes.h"
#include "design/commands/splitpat.h"
#include "design/commands/undocmd.h"
#include "design/tools/selection.h"
#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/hittest.h"
#include "geometry/ringedit.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/geommove.h"
#include "patmodel/grainline.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/windowinfo.h"
#include "patmodel/proprules.h"
#include "patmodel/split.h"
#include "services/ui/beeps.h"
#include "services/ui/memfail.h"

namespace {

enum { kBeepTooFewClosed = 13, kBeepSplitEnd = 44, kBeepDart = 47, kBeepTooFewOpen = 61,
       kBeepOpenEnd = 62, kBeepNotAnEnd = 80, kBeepNoSingleEdge = 81 };
constexpr double kNeighbourSq = 0.25;

DocStateRec *st(void) { return *(*gCurPatDoc)->state; }

// An edge counts only when neither of its ends carries the mark flag.
int unmarked(const EdgeRec *e) {
  return !(e->start->flags & kVFlagMark) && !(e->end->flags & kVFlagMark);
}


/* A spline's end (which 1 the start, 2 the end) moved by d, the curve following. */
void shiftEdgeCurveEnd(EdgeRec *e, DPoint d, int which) {
  if (e->curveType == kCurveSpline && e->spline) dragSplineEnd(e, d.x, d.y, which);
}

}  // namespace

EdgeRec *findEdgeToCollapse(void) {
  EdgeRec *e = (EdgeRec *)getFirstSelVisObj(kKindEdge);
  if (!e) return nullptr;
  // The selected run is widened in both directions from the edge found. The comparisons with e and
  // first stop the walk when the whole ring is selected.
  EdgeRec *first = e, *last = e;
  while (first->prev && first->prev != e && isEdgeSelected(first->prev, 1)) first = first->prev;
  while (last->next && last->next != first && isEdgeSelected(last->next, 1)) last = last->next;
  EdgeRec *found = nullptr;
  int count = 0;
  for (EdgeRec *k = first;; k = k->next) {
    if (unmarked(k)) {
      found = k;
      count++;
    }
    if (k == last) break;
  }
  // Exactly one edge of the run may have two unmarked ends. In a run M, A, B, N with M and N
  // marked, A-B is found; with none or several the choice is unclear and the result is null.
  return count == 1 ? found : nullptr;
}

long doCollapseEdgeCmd(void) {
  if (!gCurPatDoc) return 0;
  EdgeRec *e = findEdgeToCollapse();
  if (!e) {
    beepWithMessage(kBeepNoSingleEdge);
    return 0;
  }
  PatRec **pat = e->owner;
  int open = ((*pat)->attrs & kAttrOpen) != 0;
  long n = countVertices((*pat)->outline);
  VertexRec *head = (*pat)->outline;
  // The collapse takes one vertex away, so a closed outline needs 4 to keep 3 and an open one
  // needs 3 to keep 2.
  short beep = 0;
  // The neighbours are tested too, because one of them is replaced by the joined edge.
  if (isSplitEnd(e, pat) || isSplitEnd(e->next, pat) || isSplitEnd(e->prev, pat)) beep = kBeepSplitEnd;
  else if (isSplitEndVertex(e->start, pat) || isSplitEndVertex(e->end, pat)) beep = kBeepSplitEnd;
  else if (!open && n < 4) beep = kBeepTooFewClosed;
  else if (open && n < 3) beep = kBeepTooFewOpen;
  else if (open && (e == head->outEdge || e == head->prev->inEdge)) beep = kBeepOpenEnd;
  else if (isDartEdge(e)) beep = kBeepDart;
  if (beep) {
    beepWithMessage(beep);
    return 0;
  }
  setEditMode(kModeCollapse, 0);
  // The edge is kept in the document state between the command and the click; pickCollapseEnd
  // reads it there and endCollapseMode clears it.
  st()->editObj = (intptr_t)e;
  return 1;
}

void endCollapseMode(void) {
  if (!gCurPatDoc) return;
  st()->editObj = 0;
  clearEditMode();
}

long pickCollapseEnd(Point where, DPoint pt, int16_t) {
  EdgeRec *e = (EdgeRec *)st()->editObj;
  if (!e) {
    endCollapseMode();
    return 0;
  }
  VertexRec *v = findBoundVertexAtPt(pt);
  int keepStart;
  if (v == e->start) keepStart = 1;
  else if (v == e->end) keepStart = 0;
  else {
    beepWithMessage(kBeepNotAnEnd);
    endCollapseMode();
    return 0;
  }
  // The command's argument says which end stays: 1 the start, 0 the end.
  CmdArgsRec args = cmdArgs(keepStart);
  args.scrPt1 = where;
  args.ref1 = (intptr_t)e;
  return doRegisteredCmd(kCodeCollapse, kFormUsual, args);
}

int collapseEdge(EdgeRec *e, int keepStart) {
  PatRec **pat = e->owner;
  VertexRec *S = e->start, *T = e->end;
  VertexRec *gone = keepStart ? T : S;
  VertexRec *kept = keepStart ? S : T;
  // Both positions are saved now because the vanishing vertex is freed before they are used for
  // the marked vertices.
  DPoint R = gone->pos, K = kept->pos;
  DPoint d = {K.x - R.x, K.y - R.y};
  // The neighbour beyond the vanishing vertex gives the joined edge its shape: the next edge when
  // the start is kept, the previous one when the end is kept.
  EdgeRec *shape = keepStart ? e->next : e->prev;
  // Allocated before anything is changed, so running out of memory leaves the outline as it was.
  EdgeRec *joined = newEdge();
  if (allocFailed(joined)) {
    endCollapseMode();
    return 0;
  }
  copyEdge(shape, joined);
  joined->owner = pat;
  // The outline must not keep pointing at the vertex about to go, so its head steps back by one.
  if ((*pat)->outline == gone) (*pat)->outline = gone->prev;
  if (!unlinkVertex(gone, joined)) {
    disposeEdge(joined);
    endCollapseMode();
    return 0;
  }
  /* unlinkVertex gave the joined edge mean widths; it keeps those of the edge it copies. */
  joined->seamWidth = shape->seamWidth;
  joined->ringSeamWidth = shape->ringSeamWidth;
  // Both old edges, the collapsed one and the neighbour that was copied, are still reached through
  // the removed vertex. Its pointers are cleared before it is freed, so that they do not refer to
  // freed edges.
  disposeEdge(gone->inEdge);
  disposeEdge(gone->outEdge);
  gone->inEdge = gone->outEdge = nullptr;
  disposeVertex(gone);
  // The copied curve still ends at the old position. With that at (4, 0) and the kept vertex at
  // (1, 0), its end moves by (-3, 0); it is the curve's start when the edge's start was kept.
  shiftEdgeCurveEnd(joined, d, keepStart ? 1 : 2);
  /* The marked vertices follow. */
  VertexRec *head = (*pat)->outline;
  VertexRec *v = head;
  do {
    VertexRec *next = v->next;
    if (v->flags & kVFlagMark) {
      VertexRec *A = keepStart ? v->next : v->prev;
      DPoint q;
      // A stays put while the old position goes over to the kept one, and the marked vertex is
      // carried along in between.
      mapPtToSegment(A->pos, A->pos, R, K, v->pos, &q);
      // A marked vertex that would land on a neighbour is not moved. The neighbours' current
      // positions count, including those already shifted in this loop.
      if (!isNearDPt(q, v->prev->pos, kNeighbourSq) && !isNearDPt(q, v->next->pos, kNeighbourSq))
        moveVertexWithSplineEnds(v, q.x - v->pos.x, q.y - v->pos.y);
    }
    v = next;
  } while (v != head);
  endCollapseMode();
  updatePatAfterEdit(pat);
  calcPatGrainLine(gCurPatDoc, pat);
  return 1;
}
