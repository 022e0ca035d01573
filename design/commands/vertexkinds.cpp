/*
 * vertexkinds.cpp: vertex kinds, node reduction, marks and small outline commands (see
 * vertexkinds.h).
 */
#include "design/commands/vertexkinds.h"

#include "design/commands/cmdregister.h"
#include <algorithm>

#include "design/commands/gradedrefresh.h"
#include "design/commands/undocmd.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "geometry/splinesimplify.h"
#include "geometry/vertex.h"
#include "output/draw/outputcmds.h"
#include "patmodel/current.h"
#include "patmodel/joinopen.h"
#include "patmodel/mirrorline.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patwalk.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/windows.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/scrollbars.h"

// Read by reduceEdgeSpline as a global because a visitor takes nothing but the object.
// doReduceSplineCmd sets it before each run; reduceAllSplines swaps it for the length of its walk.
double gSplineReduceTol = 1.0;
// Carries the type both ways: the one to preselect when the dialog opens, the chosen one after OK.
// -1 means that no single type applies.
int32_t gPointTypeChoice = -1;
uint8_t gPointTypeAccepted = 0;

namespace {

constexpr int kKindStraightEdge = 6;
constexpr double kFirstReduceTol = 1.0, kReduceTolStep = 2.0, kMaxReduceTol = 20.0;
constexpr short kItemOK = 1, kItemCancel = 2;
// The item numbers must stay consecutive and in type order, because pointTypeDlgProc turns an item
// into a type by subtracting the first: item 5 gives 5 - 4 + 1 = type 2.
constexpr short kTypeItems[3] = {4, 5, 6};
constexpr uint8_t kPatStale = kStatusSeamStale | kStatusGradedStale;

// Only sets the status bits, so marking a pattern once per changed vertex costs nothing; the
// command bodies call applyPendingSeams once after their walk.
void markStale(VertexRec *v) {
  if (v && v->owner) (*v->owner)->status |= kPatStale;
}

/* The per-object operations for forEachSelObj, which count visits. */
int visitToggleKind(void *o) { toggleVertexKind((VertexRec *)o); return 1; }
int visitReverseNotch(void *o) { reverseNotchDir((VertexRec *)o); return 1; }
int visitReduce(void *o) { reduceEdgeSpline((EdgeRec *)o); return 1; }
int visitMirror(void *o) { setMirrorLineEdge((EdgeRec *)o); return 1; }
int visitStart(void *o) { setOutlineStart((VertexRec *)o); return 1; }
int visitSecond(void *o) { markSecondPoint((VertexRec *)o); return 1; }
int visitEdgeMark(void *o) { toggleEdgeMark((EdgeRec *)o); return 1; }
// The type for visitPointType, which cannot receive it as an argument. setSelPointTypes sets it
// just for its walk; at rest it is -1, which setPointType refuses.
int32_t sPointType = -1;
int visitPointType(void *o) { setPointType((VertexRec *)o, sPointType); return 1; }

/* Visible patterns with a selected node for which has() holds; the others of them leave
   selection 1. 1 when some pattern is kept. */
int keepSelPatsWith(int (*has)(PatRec **pat)) {
  int any = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    // Patterns that are hidden or have no selected node are passed over: they are neither tested
    // nor deselected, and they do not count as kept.
    if (!isPatVisible(p) || !patHasSelectedNode(p, 1)) continue;
    if (has(p)) any = 1;
    else deselectPat(p, 1);
  }
  // Done even when no pattern is kept, since the deselections have already happened by then.
  invalSelSummary();
  return any;
}

// One marked vertex is enough here. toggleEdgeMark is stricter and takes an edge for a mirror line
// only when both of its ends carry the flag.
int hasMirrorLine(PatRec **pat) {
  for (VertexRec *v = (*pat)->outline; v; v = nextVertex(v, pat))
    if (v->flags2 & kVFlag2MirrorEnd) return 1;
  return 0;
}

/* The selected visible patterns (a selected node) for which fn holds. */
int32_t forSelPats(int (*fn)(PatRec **pat)) {
  // A yes or no, not a count: three patterns still give 1, and the result of fn is ignored.
  int32_t any = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isPatVisible(p) && patHasSelectedNode(p, 1)) {
      fn(p);
      any = 1;
    }
  return any;
}

// Called after an entry has pruned the selection and before its command runs, so that the screen
// shows the selection the command will work on.
void redrawBeforeMarks(void) {
  redrawSelectedObjects();
  drawPatDoc();
}

/* The start marks become visible (items 3 and 4 of menu 1009). */
void showStartMarks(void) {
  DocStateRec *st = *(*gCurPatDoc)->state;
  // With the marks already on there is nothing to redraw; the whole window is invalidated only
  // when they go from hidden to shown. The bit is set even when there is no window.
  if (st->dispB & kDispBStartMarks) return;
  st->dispB |= kDispBStartMarks;
  if (gCurPatWindow) {
    Rect r;
    GetWindowPortBounds(gCurPatWindow, &r);
    InvalWindowRect(gCurPatWindow, &r);
  }
}

// The callbacks get empty arguments and take their objects from the current selection. The
// document test here covers the entries that call run directly; those that touch the document
// first need their own test before that.
long run(int32_t code, uint8_t invalBefore, uint8_t restoreOnFail, CmdCallback cb) {
  if (!gCurPatDoc) return 0;
  return doUndoableCmd(code, invalBefore, restoreOnFail, cb, cmdArgs(0));
}

int32_t toggleKindCb(CmdArgsRec) { return toggleSelVertexKinds(); }
int32_t reverseNotchCb(CmdArgsRec) { return reverseSelNotchDirs(); }
int32_t reduceCb(CmdArgsRec) { return reduceSelSplines(); }
int32_t mirrorCb(CmdArgsRec) { return setSelMirrorLines(); }
int32_t clearMirrorCb(CmdArgsRec) { return clearSelMirrorLines(); }
int32_t joinCb(CmdArgsRec) { return joinSelOpenPats(); }
int32_t startCb(CmdArgsRec) { return setSelOutlineStarts(); }
int32_t secondCb(CmdArgsRec) { return markSelSecondPoints(); }
int32_t clearSecondCb(CmdArgsRec) { return clearSelSecondPoints(); }
int32_t edgeMarkCb(CmdArgsRec) { return toggleSelEdgeMarks(); }

}  // namespace

/* ---------------------------------------------------------------- per object */

namespace {

/* After a change of v's kind: its graded copies follow, the pattern's seam and graded outlines
   are marked stale and the pattern is drawn anew at the next update. */
void kindChanged(VertexRec *v) {
  // Reached only after the geometry routine has reported success, so a refused vertex leaves its
  // pattern neither marked stale nor redrawn.
  drawVertexGradeMarks(v);
  markStale(v);
  if (v->owner) invalPat(v->owner);
}

}  // namespace

int makeNotchVertexDrawn(VertexRec *v) {
  // The order of the tests matters: makeNotchVertex changes the vertex, so it is called only once
  // the vertex is known to be a corner.
  if (!v || v->kind != kVertexCorner || !makeNotchVertex(v, 1)) return 0;
  kindChanged(v);
  return 1;
}

int makeCornerVertexDrawn(VertexRec *v) {
  if (!v || v->kind != kVertexCurve || !makeCornerVertex(v)) return 0;
  kindChanged(v);
  return 1;
}

int toggleVertexKind(VertexRec *v) {
  if (!v || v->kind == kVertexInner) return 0;
  // Anything that is not a curve point goes to makeNotchVertexDrawn, which itself refuses all but
  // corners. Two toggles therefore bring the kind back, though a notch made again gets the default
  // direction, not its earlier one.
  return v->kind == kVertexCurve ? makeCornerVertexDrawn(v) : makeNotchVertexDrawn(v);
}

// The kind stays the same, so this does the upkeep of kindChanged without its grade mark step.
int reverseNotchDir(VertexRec *v) {
  if (!v || !turnNotchDirection(v)) return 0;
  markStale(v);
  if (v->owner) invalPat(v->owner);
  return 1;
}

// Returns 1 only when at least one node went. It leaves the pattern's upkeep undone: a caller must
// run updatePatAfterEdit once its edges are finished, as both walks in these commands do.
int reduceEdgeSpline(EdgeRec *edge) {
  if (!edge || edge->curveType != kCurveSpline || !edge->spline) return 0;
  return reduceSplineNodes(edge, gSplineReduceTol) > 0;
}

int setPointType(VertexRec *p, int32_t type) {
  if (!p || type < 1 || type > 3) return 0;
  // Both bits are cleared first so that at most one is ever set. Type 1 has no bit of its own:
  // going from 3 to 1 just clears, going from 3 to 2 clears and then sets the other bit.
  p->flags2 &= (uint16_t)~(kVFlag2PointType2 | kVFlag2PointType3);
  if (type == 2) p->flags2 |= kVFlag2PointType2;
  if (type == 3) p->flags2 |= kVFlag2PointType3;
  return 1;
}

static int32_t pointTypeOf(const VertexRec *p) {
  if (p->flags2 & kVFlag2PointType2) return 2;
  if (p->flags2 & kVFlag2PointType3) return 3;
  return 1;
}

int toggleEdgeMark(EdgeRec *edge) {
  if (!edge) return 0;
  if (edge->edgeFlags & kEdgeGap) return 1;
  // Both ends must be marked for the edge to count as a mirror line; an edge that merely touches
  // one at a single end still takes the toggle.
  if ((edge->start->flags2 & kVFlag2MirrorEnd) && (edge->end->flags2 & kVFlag2MirrorEnd)) return 1;
  // An exclusive or, so running the command twice on the same edge restores it. Only the seam goes
  // stale, not the graded outlines.
  edge->flags ^= kEFlagReverseMark;
  if (edge->owner) (*edge->owner)->status |= kStatusSeamStale;
  return 1;
}

int32_t getSelPointType(void) {
  if (!gCurPatDoc) return -1;
  // 0 means no selected point seen yet, which no real type uses. Selected points of types 2, 2 and
  // 3 give -1 at the third; an empty selection gives -1 as well.
  int32_t type = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isPatVisible(p)) continue;
    for (VertexRec *v = (*p)->innerPoints; v; v = nextPatPoint(v, p)) {
      if (!isVertexVisible(v) || !isVertexSelected(v, 1)) continue;
      const int32_t t = pointTypeOf(v);
      if (type == 0) type = t;
      else if (t != type) return -1;
    }
  }
  return type == 0 ? -1 : type;
}

/* ---------------------------------------------------------------- bodies */

int32_t toggleSelVertexKinds(void) {
  // The toggles only mark their patterns, so the seams are brought up to date once after the walk,
  // however many vertices changed, and the graded bounds after that.
  const int32_t r = forEachSelObj(kKindVertex, visitToggleKind);
  applyPendingSeams();
  rebuildDocGradedBounds(gCurPatDoc);
  return r;
}

int32_t reverseSelNotchDirs(void) {
  const int32_t r = forEachSelObj(kKindVertex, visitReverseNotch);
  applyPendingSeams();
  return r;
}

int32_t reduceSelSplines(void) {
  const int32_t r = forEachSelObj(kKindEdge, visitReduce);
  // reduceEdgeSpline leaves the patterns unrefreshed; this second pass refreshes each one once,
  // even if several of its edges were refitted.
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isPatVisible(p) && patHasSelEdge(p, 1)) updatePatAfterEdit(p);
  return r;
}

int32_t setSelMirrorLines(void) { return forEachSelObj(kKindStraightEdge, visitMirror); }

int32_t clearSelMirrorLines(void) { return forSelPats(clearMirrorMarks); }

int32_t joinSelOpenPats(void) {
  int changed = 0;
  const int joined = joinOpenPats(kJoinOpenTolSq, 1, &changed);
  // The outlines are cleaned only when something was joined; with 0 joins the document is left
  // alone.
  if (joined) cleanDocOutlines();
  return joined;
}

int32_t setSelPointTypes(int32_t type) {
  sPointType = type;
  const int32_t r = forEachSelObj(kKindInnerPoint, visitPointType);
  sPointType = -1;
  return r;
}

int32_t setSelOutlineStarts(void) { return forEachSelObj(kKindVertex, visitStart); }

int32_t markSelSecondPoints(void) { return forEachSelObj(kKindVertex, visitSecond); }

int32_t clearSelSecondPoints(void) { return forSelPats(clearSecondPoints); }

int32_t toggleSelEdgeMarks(void) {
  const int32_t r = forEachSelObj(kKindStraightEdge, visitEdgeMark);
  applyPendingSeams();
  return r;
}

void reduceAllSplines(double tolerance) {
  if (!gCurPatDoc) return;
  // Saved because the menu command keeps its widened tolerance here between repetitions. The loop
  // has no early return, so the value is put back in every case.
  const double saved = gSplineReduceTol;
  gSplineReduceTol = tolerance;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    VertexRec *first = (*p)->outline;
    if (!first) continue;
    VertexRec *v = first;
    // Ends on coming back to the first vertex or on a nil next. A vertex without an outgoing edge
    // does no harm, since reduceEdgeSpline accepts nil. Selection and visibility play no part.
    do {
      reduceEdgeSpline(v->outEdge);
      v = v->next;
    } while (v && v != first);
    updatePatAfterEdit(p);
  }
  gSplineReduceTol = saved;
}

/* ---------------------------------------------------------------- menu entries */

long doToggleVertexKindCmd(void) {
  if (!gCurPatDoc) return 0;
  drawPatDoc();
  return run(kCodeToggleKind, 0, 0, toggleKindCb);
}

long doReverseNotchDirsCmd(void) {
  if (!gCurPatDoc) return 0;
  drawPatDoc();
  return run(kCodeFlipNotches, 0, 0, reverseNotchCb);
}

long doReduceSplineCmd(void) {
  if (!gCurPatDoc) return 0;
  /* A repetition with nothing in between (no other command, the selection untouched) widens
     the tolerance; anything else starts again. */
  const bool repeated = gStepCmdRepeat && gSplineToggleState;
  // Successive repetitions use 1, 3, 5 and so on up to 19; the next step would be 21 and is cut to
  // 20, where it stays.
  if (!repeated) gSplineReduceTol = kFirstReduceTol;
  else gSplineReduceTol = std::max(kFirstReduceTol, std::min(gSplineReduceTol + kReduceTolStep, kMaxReduceTol));
  const long r = run(kCodeReduceSpline, 1, 0, reduceCb);
  // Both flags must still be set at the next choice for it to count as a repetition; clearing
  // either one starts the series again at 1.
  gStepCmdRepeat = 1;
  gSplineToggleState = 1;
  if (!r && gSplineReduceTol >= kMaxReduceTol) beepWithMessage(kBeepReduceFailed);
  return r;
}

long doSetMirrorLineCmd(void) {
  if (!gCurPatDoc) return 0;
  keepPatsWithSelEdge(1, 0, 0);
  invalSelSummary();
  redrawBeforeMarks();
  return run(kCodeMirrorLine, 0, 0, mirrorCb);
}

long doClearMirrorLineCmd(void) {
  if (!gCurPatDoc) return 0;
  // The test also prunes: patterns without a mirror line have left selection 1 by the time it
  // answers, so clearMirrorMarks runs only on patterns that have one.
  if (!keepSelPatsWith(hasMirrorLine)) {
    beepWithMessage(kBeepNoneMarked);
    return 0;
  }
  redrawBeforeMarks();
  return run(kCodeClearMirror, 0, 0, clearMirrorCb);
}

// The only call of run that sets restoreOnFail.
long doJoinOpenPatsCmd(void) { return run(kCodeJoinOpen, 0, 1, joinCb); }

long doPointTypeCmd(void) {
  if (!gCurPatDoc) return 0;
  // Preselects the common type of the selected points. The dialog procedure overwrites the value
  // on OK and leaves it alone on Cancel, so gPointTypeAccepted has to be tested before it is used.
  gPointTypeChoice = getSelPointType();
  gPointTypeAccepted = 0;
  runModalDialog(kPointTypeDialog, pointTypeDlgProc);
  if (!gPointTypeAccepted) return 0;
  redrawSelectedObjects();
  if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
  drawPatDoc();
  CmdArgsRec args = cmdArgs(0);
  args.param = gPointTypeChoice;
  const long r = doRegisteredCmd(kCodePointType, kFormUsual, args);
  gEraseOnUpdate = 1;
  return r;
}

long doSetOutlineStartCmd(void) {
  if (!gCurPatDoc) return 0;
  // The body calls setOutlineStart for every selected vertex, so the selection is first reduced to
  // patterns with a single one.
  keepPatsWithOneSelVertex(0, 1);
  invalSelSummary();
  redrawBeforeMarks();
  showStartMarks();
  return run(kCodeOutlineStart, 0, 0, startCb);
}

long doMarkSecondPointCmd(void) {
  if (!gCurPatDoc) return 0;
  keepPatsWithOneSelVertex(0, 1);
  invalSelSummary();
  redrawBeforeMarks();
  showStartMarks();
  return run(kCodeSecondPoint, 0, 0, secondCb);
}

long doClearSecondPointCmd(void) {
  if (!gCurPatDoc) return 0;
  if (!keepSelPatsWith(hasSecondPoint)) {
    beepWithMessage(kBeepNoneMarked);
    return 0;
  }
  redrawBeforeMarks();
  return run(kCodeClearSecond, 0, 0, clearSecondCb);
}

long doToggleEdgeMarkCmd(void) { return run(kCodeEdgeMark, 1, 0, edgeMarkCb); }

/* ---------------------------------------------------------------- dialog 452 */

void pointTypeDlgProc(DialogPtr dialog) {
  const int32_t current = gPointTypeChoice;
  // For -1 the item passed is 0, which is none of the three buttons, so a mixed selection opens
  // with no type shown as chosen.
  setRadioGroup(dialog, current >= 1 && current <= 3 ? kTypeItems[current - 1] : 0, 3, kTypeItems);
  showDialogWindow(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    if (item == kItemOK) {
      const short on = getRadioGroupItem(dialog, 3, kTypeItems);
      // OK with no button on gives -1, and setPointType changes nothing for that value.
      gPointTypeChoice = on < 0 ? -1 : (int32_t)(on - kTypeItems[0] + 1);
      gPointTypeAccepted = 1;
      return;
    }
    if (item == kItemCancel) {
      gPointTypeAccepted = 0;
      return;
    }
    // Only the three radio items are acted on; any other item just continues the loop, which ends
    // with OK or Cancel alone.
    if (itemInList(dialog, item, 3, kTypeItems)) setRadioGroup(dialog, item, 3, kTypeItems);
  }
}
