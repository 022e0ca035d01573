/*
 * edgepick.cpp: the edge pick loop of the curve-copy and edge-chain tools (see edgepick.h).
 *
 * Leaves the curve copy (curvecopy.cpp) and the pattern built from a chain (edgechainpat.cpp)
 * to their own files.
 */
#include "design/commands/edgepick.h"

#include "design/commands/cmdregister.h"
#include <math.h>
#include <string.h>

#include "design/commands/curvecopy.h"
#include "design/commands/edgechainpat.h"
#include "design/commands/editmodes.h"
#include "design/commands/undocmd.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "geometry/edge.h"
#include "geometry/edgeproject.h"
#include "geometry/hittest.h"
#include "geometry/vertex.h"
#include "output/draw/hilite.h"
#include "output/draw/outputcmds.h"
#include "patmodel/darts.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/windowinfo.h"
#include "patmodel/sizeedits.h"
#include "patmodel/split.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/windows.h"
#include "services/ui/beeps.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "shell/help/help.h"
#include "shell/views/screenbounds.h"
#include "shell/views/zoom.h"
#include "shell/views/zoomctl.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/furniture.h"
#include "shell/windows/scrollbars.h"

namespace {

// Runs a modal loop in which the user clicks outline edges one after another, and then hands the
// collected edges to a command. The picks live in the current document's state as a list of edge
// pointers and a parallel block of mark bytes, while the join points and kinds of a chain sit in
// work blocks that last as long as the loop. In chain mode each new edge must join the last one,
// and the loop ends when the first edge also joins the last; in the curve-copy modes a click
// beside the edges ends it. Picks are highlighted in XOR mode, so drawing a highlight a second
// time takes it away. The command must run before the work blocks and the pick list are freed.
enum { kBeepNoEdge = 5, kBeepSplitEnd = 44, kBeepHidden = 55, kBeepOtherSizes = 89,
       kBeepNoChainEdge = 94, kBeepNoJoin = 95, kBeepSeamSide = 96, kBeepGapRuns = 98 };
enum { kMsgDartEdge = 36 };
constexpr short kShiftKey = 0x0200, kOptionKey = 0x0800;
constexpr double kSeamWidthMin = 0.0001;

// Follows the state handle anew on each call, because a relocatable block can move when memory is
// allocated. Fetch it again after any call that may allocate; the result is nil without a document
// or state.
DocStateRec *st(void) {
  return gCurPatDoc && (*gCurPatDoc)->state ? *(*gCurPatDoc)->state : nullptr;
}

// Points straight into the auxList block, so use the result at once and do not keep it across an
// allocation.
EdgeRec **pickList(void) {
  DocStateRec *s = st();
  return s && s->auxList ? (EdgeRec **)*s->auxList : nullptr;
}
uint8_t *pickMarks(void) {
  DocStateRec *s = st();
  return s && s->pointList ? (uint8_t *)*s->pointList : nullptr;
}
int32_t editMode(void) { return st() ? st()->editMode : 0; }

// Adds the pattern's pending offset, so that vertices of different patterns can be compared in one
// coordinate system.
DPoint docPos(const VertexRec *v) {
  DPoint o = v->owner ? (*v->owner)->pendingOffset : DPoint{0, 0};
  return DPoint{v->pos.x + o.x, v->pos.y + o.y};
}
// Squared so that it compares with kChainNearSq without a root: points 0.3 apart in both x and y
// give 0.18, which is below 0.25 and counts as near.
double distSq(DPoint a, DPoint b) {
  double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The XOR pen makes a repeated call with the same mark undo the first one; popEdgePick and the end
// of the curve copy depend on this. The pen is set back to normal so that later drawing is not
// XORed.
void hiliteOne(EdgeRec *e, uint8_t mark) {
  PenMode(patXor);
  hiliteEdge(e, mark ? 1 : 0, 1, 0);
  PenNormal();
}

/* The seam side an edge asks for: 0 when it has no seam width. */
int32_t edgeSeamSide(const EdgeRec *e) {
  // A width within 0.0001 of zero counts as no seam, so such an edge puts no demand on the chain's
  // side.
  if (fabs(e->ringSeamWidth) < kSeamWidthMin) return 0;
  return ((*e->owner)->seamMode & kSeamExchanged) ? 1 : 2;
}

/* The edge under a window point of the current port. */
EdgeRec *edgeAtWindowPt(Point where) {
  DPoint p;
  viewPtToModel(where, &p);
  return findEdgeAtPt(p);
}

/* 1 when the forward run from L's end vertex to e's start vertex passes the outline's gap or
   the split line's start edge. */
int runCrossesGap(const EdgeRec *L, const EdgeRec *e) {
  PatRec **pat = L->owner;
  const EdgeRec *splitStart = (*pat)->split ? (*pat)->split->startEdge : nullptr;
  // Starts after L and stops before e, so neither edge is tested as part of the run. A nil next
  // ends an open outline, and coming back to L ends a ring in which e was not met.
  for (const EdgeRec *k = L->next; k && k != e; k = k->next) {
    if ((k->edgeFlags & kEdgeGap) || k == splitStart) return 1;
    if (k == L) break;
  }
  return 0;
}

// Frees whatever is there and sets the pointers to nil, so it copes with a partial allocation and
// with a second call. doEdgePickTool relies on both when allocWork fails, as the blocks are then
// freed twice over.
void freeWork(ChainWork *w) {
  if (w->x) DisposePtr((Ptr)w->x);
  if (w->y) DisposePtr((Ptr)w->y);
  if (w->kind) DisposePtr((Ptr)w->kind);
  *w = ChainWork{nullptr, nullptr, nullptr};
}

// All three blocks or none: callers test only one pointer of the set before they write to all of
// them.
int allocWork(ChainWork *w) {
  w->x = (double *)NewPtrClear(kMaxEdgePicks * sizeof(double));
  w->y = (double *)NewPtrClear(kMaxEdgePicks * sizeof(double));
  w->kind = (int32_t *)NewPtrClear(kMaxEdgePicks * sizeof(int32_t));
  if (allocFailed(w->x) || allocFailed(w->y) || allocFailed(w->kind)) {
    freeWork(w);
    return 0;
  }
  return 1;
}

// An edge without a seam leaves seamSide at -1, so that the first later edge with a seam decides
// it.
void setSeamSideFrom(const EdgeRec *e, ChainFlags *flags) {
  int32_t side = edgeSeamSide(e);
  if (side) flags->seamSide = side;
}

void takeAltGrading(const EdgeRec *e, ChainFlags *flags) {
  if ((*e->owner)->upkeep & kUpkeepAltSets) flags->altGrading = 1;
}

/* Drops the last pick: its pattern invalidated, entry and join cleared. */
void popEdgePick(const ChainWork *work) {
  DocStateRec *s = st();
  if (!s || s->auxCount <= 0) return;
  int32_t i = s->auxCount - 1;
  EdgeRec *e = pickList()[i];
  if (e) {
    // The second XOR drawing needs the same mark as the first, so it must come before the mark is
    // cleared below.
    hiliteOne(e, pickMarks()[i]);
    invalPat(e->owner);
  }
  pickList()[i] = nullptr;
  pickMarks()[i] = 0;
  // Only the kind is cleared; the next push at this index writes x, y and kind together.
  if (work && work->kind) work->kind[i] = 0;
  s->auxCount = i;
}

void updatePatWindow(void) {
  if (!gCurPatWindow) return;
  updateWindowByType(gCurPatWindow);
  setOriginFromScroll(gCurPatWindow);
}

/* The new pattern's outline flashed twice. */
void flashNewPat(void) {
  // Takes the first pattern in the document's list to be the one the command just made.
  PatRec **pat = (*gCurPatDoc)->firstPat;
  if (!pat) return;
  uint32_t ticks = 0;
  // Each pass repaints, waits 5 ticks (1/12 second), draws the highlight and holds it for 15 ticks
  // (1/4 second). The invalidation lets the next repaint remove the highlight; after the second
  // pass that is left to the caller's window update.
  for (int k = 0; k < 2; k++) {
    updatePatWindow();
    Delay(5, &ticks);
    VertexRec *v = (*pat)->outline;
    // The outline may be a ring or an open row of vertices, so the walk ends at the first vertex
    // or at nil, and a vertex without an outgoing edge is skipped.
    if (v) do {
        if (v->outEdge) hiliteOne(v->outEdge, 1);
        v = v->next;
      } while (v && v != (*pat)->outline);
    invalPat(pat);
    Delay(15, &ticks);
  }
}

}  // namespace

/* ---- The pick state ---- */

int32_t pickedEdgeCount(void) { return st() && pickList() ? st()->auxCount : 0; }

EdgeRec *pickedEdge(int32_t i) {
  return i >= 0 && i < pickedEdgeCount() ? pickList()[i] : nullptr;
}

uint8_t pickedEdgeMark(int32_t i) {
  return i >= 0 && i < pickedEdgeCount() ? pickMarks()[i] : 0;
}

int allocEdgePicks(void) {
  DocStateRec *s = st();
  if (!s) return 0;
  if (s->auxList) DisposeHandle(s->auxList);
  if (s->pointList) DisposeHandle(s->pointList);
  s->auxList = s->pointList = nullptr;
  // The old blocks are gone and the count is 0 before anything new is requested, so a failure
  // below leaves an empty pick state and no stale pointers.
  s->auxCount = 0;
  Handle list = NewHandleClear(kMaxEdgePicks * sizeof(EdgeRec *));
  if (allocFailed(list)) return 0;
  Handle marks = NewHandleClear(kMaxEdgePicks);
  if (allocFailed(marks)) {
    // The list must not exist without its marks: pickedEdgeCount tests only the list, and its
    // callers then index the marks unchecked.
    DisposeHandle(list);
    return 0;
  }
  // The two allocations may have moved the state block, so its address is fetched again before the
  // handles are stored.
  s = st();
  s->auxList = list;
  s->pointList = marks;
  return 1;
}

/* ---- Entering and leaving ---- */

void startCurveCopyTool(int32_t tool) {
  // The numbers cross over: tool 1301 gives mode 46 and tool 1302 gives mode 45. doEdgePickTool
  // later turns mode 45 into variant 2 and mode 46 into variant 3.
  int32_t mode = tool == 1301 ? kModeCurveCopy3 : tool == 1302 ? kModeCurveCopy2 : kModeCurveCopy1;
  setEditMode(mode, 0);
}

void endCurveCopyMode(void) { clearEditMode(); }

void startEdgeChainPick(void) { setEditMode(kModeEdgeChain, 1); }

void endEdgePick(void) {
  DocStateRec *s = st();
  if (!s) return;
  // With the mode at 0, redrawEditModeMarks no longer finds the row that would draw the pick
  // highlights again.
  s->editMode = 0;
  // This has to come before the handles are disposed of, as the patterns are reached through the
  // pick list.
  for (int32_t i = 0; i < pickedEdgeCount(); i++)
    if (pickList()[i]) invalPat(pickList()[i]->owner);
  if (pickedEdgeCount()) gEraseOnUpdate = 1;
  s = st();
  if (s->auxList) DisposeHandle(s->auxList);
  if (s->pointList) DisposeHandle(s->pointList);
  s->auxList = s->pointList = nullptr;
  s->auxCount = 0;
  drawToolPalette();
}

void endEdgePickAndUpdate(void) {
  endEdgePick();
  updatePatWindow();
}

// Call this once after a repaint to show the highlights, or once more without a repaint to remove
// them.
void hiliteEdgePicks(void) {
  for (int32_t i = 0; i < pickedEdgeCount(); i++)
    if (pickList()[i]) hiliteOne(pickList()[i], pickMarks()[i]);
}

/* ---- The parts of one pick ---- */

int isEdgePicked(const EdgeRec *e) {
  for (int32_t i = 0; i < pickedEdgeCount(); i++)
    if (pickList()[i] == e) return 1;
  return 0;
}

int isChainPatCompatible(const EdgeRec *e) {
  int32_t n = pickedEdgeCount();
  if (n == 0) return 1;
  for (int32_t i = 0; i < n; i++)
    if (pickList()[i]->owner == e->owner) return 1;
  // Comparing with the first pick is enough, since each further pattern was itself compared with
  // that one when it entered the chain.
  return patsHaveSameSizes(pickList()[0]->owner, e->owner);
}

void pushEdgePick(short modifiers, EdgeRec *e, double x, double y, int32_t kind,
                  const ChainWork *work) {
  DocStateRec *s = st();
  if (!s || !pickList() || s->auxCount >= kMaxEdgePicks) return;
  int32_t i = s->auxCount;
  pickList()[i] = e;
  // Curve-copy picks pass no work blocks, as they have no join to record.
  if (work && work->x) {
    work->x[i] = x;
    work->y[i] = y;
    work->kind[i] = kind;
  }
  uint8_t mark;
  if (s->editMode == kModeEdgeChain) mark = (modifiers & kOptionKey) ? 1 : 0;
  else mark = i == 0 ? 1 : 0;
  pickMarks()[i] = mark;
  s->auxCount = i + 1;
  hiliteOne(e, mark);
}

int getChainJoin(const EdgeRec *e, double *x, double *y, int32_t *kind, int32_t *seamSide,
                 int *seamConflict) {
  *seamConflict = 0;
  int32_t n = pickedEdgeCount();
  // The first edge has nothing to join, so it is accepted with the kind, the point and the seam
  // side left as they were.
  if (n == 0) return 1;
  const EdgeRec *L = pickList()[n - 1];
  if (e->end == L->start) *kind = kJoinEndOnStart;
  else if (e->start == L->end) *kind = kJoinStartOnEnd;
  else {
    // Edges that share no vertex may still touch, for example across two patterns, so their ends
    // are compared by position. The end of e is tested before its start: when both lie near the
    // last edge, the kind is kJoinEndNear.
    DPoint es = docPos(e->start), ee = docPos(e->end);
    DPoint ls = docPos(L->start), le = docPos(L->end);
    if (distSq(ee, ls) < kChainNearSq || distSq(ee, le) < kChainNearSq) *kind = kJoinEndNear;
    else if (distSq(es, le) < kChainNearSq || distSq(es, ls) < kChainNearSq)
      *kind = kJoinStartNear;
    else {
      DPoint pts[1];
      // The last resort, and the only case that fills in x and y; for the other kinds the new
      // vertex follows from e's own start or end.
      if (intsctEdges(e, L, x, y, pts, 1, 0) <= 0) return 0;
      *kind = kJoinCross;
    }
  }
  int32_t side = edgeSeamSide(e);
  // An edge without a seam fits a chain of either side.
  if (side == 0) return 1;
  if (*seamSide == -1) {
    *seamSide = side;
    return 1;
  }
  if (*seamSide != side) {
    *seamConflict = 1;
    return 0;
  }
  return 1;
}

int checkChainGaps(int32_t *gapFlag) {
  int32_t n = pickedEdgeCount();
  // Marks are compared around the ring, the last with the first. Marks 1 0 0 1 change twice and
  // form one run through the closing join; marks 0 1 0 1 change four times and are refused.
  int changes = 0, any = 0, all = 1;
  for (int32_t i = 0; i < n; i++) {
    if (pickMarks()[i]) any = 1;
    else all = 0;
    if (pickMarks()[i] != pickMarks()[(i + 1) % n]) changes++;
  }
  /* More than one run of gaps, or nothing but gaps: no outline can be made of the chain. */
  if (changes > 2 || (n > 0 && all)) return 0;
  // Written only when there is a gap, so the caller must set gapFlag to 0 beforehand.
  if (any) *gapFlag = 1;
  return 1;
}

int addEdgeShapePick(short modifiers, EdgeRec *e) {
  // A repeated click on a picked edge is ignored without a beep, unlike the refusals below.
  if (isEdgePicked(e)) return 0;
  if (isSplitEnd(e, e->owner)) {
    beepWithMessage(kBeepSplitEnd);
    return 0;
  }
  if (isDartEdge(e)) {
    doMessage(kMsgDartEdge);
    return 0;
  }
  if (!isPatVisible(e->owner)) {
    beepWithMessage(kBeepHidden);
    return 0;
  }
  pushEdgePick(modifiers, e, 0, 0, 0, nullptr);
  return 1;
}

int addChainEdgePick(short modifiers, EdgeRec *e, const ChainWork *work, ChainFlags *flags) {
  int32_t n = pickedEdgeCount();
  if (n >= kMaxEdgePicks) return 0;
  EdgeRec *L = n ? pickList()[n - 1] : nullptr;
  int seamConflict = 0, incompatible = 0, added = 0;
  double x = 0, y = 0;
  int32_t kind = 0;
  // A single pick: no shift key, nothing picked yet, another pattern, or an edge that directly
  // follows the last one, where a run would hold just that edge.
  if (!(modifiers & kShiftKey) || !L || L->owner != e->owner || L->next == e) {
    if (isEdgePicked(e)) {
      /* the same edge twice never joins the chain */
    } else if (getChainJoin(e, &x, &y, &kind, &flags->seamSide, &seamConflict)) {
      if (isChainPatCompatible(e)) {
        pushEdgePick(modifiers, e, x, y, kind, work);
        added = 1;
      } else {
        incompatible = 1;
      }
    }
  } else {
    /* A run: every edge from the last picked one to e, e last. */
    int backward = (((*e->owner)->attrs & kAttrOpen) ||
                    (L->flags & kEFlagSplitLine && e->flags & kEFlagSplitLine)) &&
                   runCrossesGap(L, e);
    // Remembered so that a run that fails halfway can be undone. With 3 edges picked and a run
    // refused at its third edge, the two already added are dropped and the count is 3 again.
    int32_t before = n;
    int32_t sideBefore = flags->seamSide;
    added = 1;
    // The run goes forward unless that would pass the gap of an open outline or the split line's
    // start. Each edge is pushed before the next is tested, because getChainJoin compares with the
    // last pick.
    for (EdgeRec *k = backward ? L->prev : L->next;; k = backward ? k->prev : k->next) {
      if (!k || k == L || isEdgePicked(k) ||
          !getChainJoin(k, &x, &y, &kind, &flags->seamSide, &seamConflict) ||
          pickedEdgeCount() >= kMaxEdgePicks) {
        added = 0;
        break;
      }
      pushEdgePick(modifiers, k, x, y, kind, work);
      if (k == e) break;
    }
    if (!added) {
      while (pickedEdgeCount() > before) popEdgePick(work);
      // An edge of the failed run may have decided the seam side, so the earlier value is put
      // back.
      flags->seamSide = sideBefore;
    }
  }
  if (!added) {
    // A clash of seam sides is reported first, then differing sizes; all other refusals sound the
    // general no-join beep.
    beepWithMessage(seamConflict ? kBeepSeamSide : incompatible ? kBeepOtherSizes : kBeepNoJoin);
    return 0;
  }
  takeAltGrading(e, flags);
  n = pickedEdgeCount();
  // Closing is tried from the third edge on; with two picks the first edge would be tested against
  // the neighbour it already joins.
  if (n > 2) {
    /* Does the first edge join the last one? Asked as if it were picked again. */
    EdgeRec *first = pickList()[0];
    // A copy is passed so that the trial cannot alter the chain's seam side.
    int32_t side = flags->seamSide;
    int conflict = 0;
    if (getChainJoin(first, &x, &y, &kind, &side, &conflict)) {
      int32_t gap = 0;
      // The refused chain keeps its picks and picking goes on, so the user can still remove edges
      // with Backspace.
      if (!checkChainGaps(&gap)) {
        beepWithMessage(kBeepGapRuns);
        return 0;
      }
      flags->gapFlag = gap;
      if (work && work->x) {
        // Element 0 was free until now, as the first edge had no predecessor; it takes the closing
        // join.
        work->x[0] = x;
        work->y[0] = y;
        work->kind[0] = kind;
      }
      return 1;
    }
  }
  // Also the result when the edge was added but the chain is still open, so 0 does not mean
  // refusal.
  return 0;
}

/* ---- The pick loop ---- */

long doEdgePickTool(DPoint p, short modifiers) {
  if (!gCurPatDoc) return 0;
  int32_t mode = editMode();
  int chain = mode == kModeEdgeChain;
  ChainWork work = {nullptr, nullptr, nullptr};
  ChainFlags flags = {-1, 0, 0};
  if (!allocEdgePicks() || !allocWork(&work)) {
    freeWork(&work);
    endEdgePick();
    return 0;
  }
  int done = 0, cancelled = 0;
  EdgeRec *e = findEdgeAtPt(p);
  if (!e) {
    beepWithMessage(chain ? kBeepNoChainEdge : kBeepNoEdge);
  } else if (chain) {
    pushEdgePick(modifiers, e, 0, 0, 0, &work);
    setSeamSideFrom(e, &flags);
    takeAltGrading(e, &flags);
  } else if (!addEdgeShapePick(modifiers, e)) {
    /* refused (split end, dart, hidden): picking goes on */
  }
  while (!done && !cancelled) {
    EventRecord event;
    if (!getToolClickOrUpdate(&event)) {
      // Without this test the loop would spin forever once the event source has run dry.
      if (tbNoMoreEvents()) cancelled = 1;  /* nobody can click any more: as Escape */
      continue;
    }
    if (event.what == mouseDown) {
      Point where = event.where;
      GlobalToLocal(&where);
      if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
      Point local = where;
      EdgeRec *hit = edgeAtWindowPt(local);
      if (!hit) {
        // A click beside the edges is the normal way to finish a curve copy, but a chain ends only
        // by closing.
        if (chain) beepWithMessage(kBeepNoChainEdge);
        else done = 1;
      } else if (chain) {
        done = addChainEdgePick(event.modifiers, hit, &work, &flags);
      } else {
        addEdgeShapePick(event.modifiers, hit);
      }
    } else if (event.what == keyDown || event.what == autoKey) {
      short ch = (short)(event.message & charCodeMask);
      short keyCode = (short)((event.message & keyCodeMask) >> 8);
      if (ch == 27) cancelled = 1;
      else if ((ch == 8 || ch == 127) && pickedEdgeCount() > 0) popEdgePick(&work);
      else if (ch == 'Z' && (keyCode == 0xF1 || keyCode == 0xF0)) {
        zoomByStep(keyCode == 0xF1);
        if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
      } else if (ch == ' ' && keyCode == 0xF1) {
        rubberBandFromMouse();
      }
    } else if (event.what == updateEvt) {
      if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
    }
  }
  long result = 0;
  int ran = 0;
  if (done && chain) {
    // The chain's values travel in general argument fields: the gap flag in param, the alternate
    // grading flag in scrPt1.h and the addresses of the work blocks in ref1 to ref3. The blocks
    // must therefore stay allocated until the command returns.
    CmdArgsRec args = cmdArgs(flags.seamSide);
    args.param = flags.gapFlag;
    args.scrPt1.h = (short)flags.altGrading;
    args.ref1 = (intptr_t)work.x;
    args.ref2 = (intptr_t)work.y;
    args.ref3 = (intptr_t)work.kind;
    ran = 1;
    result = doRegisteredCmd(kCodeEdgeChainPat, kFormUsual, args);
    if (result) {
      // Cleared before the flashing, whose repaints would otherwise let mode 73 draw the pick
      // highlights over the new outline.
      st()->editMode = 0;
      for (int32_t i = 0; i < pickedEdgeCount(); i++) invalPat(pickList()[i]->owner);
      flashNewPat();
    }
  } else if (done) {
    // The second XOR drawing removes the highlights before the command runs.
    hiliteEdgePicks();
    if (pickedEdgeCount() >= 2 && checkCurveCopyChords()) {
      // Starts at 1 because pick 0 is the template; only the targets become selected.
      for (int32_t i = 1; i < pickedEdgeCount(); i++) selectEdge(pickList()[i], 1);
      invalSelSummary();
      int32_t variant = mode == kModeCurveCopy1 ? 1 : mode == kModeCurveCopy2 ? 2 : 3;
      ran = 1;
      // The command code follows from the mode: 44, 45 and 46 give 33, 34 and 35.
      doRegisteredCmdMode(mode - 11, kFormPickedEdges, variant);
      result = 1;
    }
  }
  freeWork(&work);
  endEdgePick();
  // Comes after endEdgePick, so that the repaint sees mode 0 and an empty pick list.
  if (ran) updatePatWindow();
  return result;
}

long doEdgePickTool(Point, DPoint p, int16_t modifiers) { return doEdgePickTool(p, (short)modifiers); }
