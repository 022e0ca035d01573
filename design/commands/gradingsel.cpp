/*
 * gradingsel.cpp: graded display, grading removal and mirroring of the selection (see
 * gradingsel.h).
 */
#include "design/commands/gradingsel.h"

#include "design/commands/cmdregister.h"
#include "design/commands/gradedrefresh.h"
#include "design/commands/links.h"
#include "design/commands/undocmd.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "geometry/nodexform.h"
#include "geometry/vertex.h"
#include "output/draw/outputcmds.h"
#include "patmodel/current.h"
#include "patmodel/gradedbound.h"
#include "patmodel/gradeops.h"
#include "patmodel/nodegrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/patwalk.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/memory.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"

namespace {

const unsigned char kEmptyParam[1] = {0};

// The document pointer is followed without a test, so callers need an open document before they
// ask for the mode.
int32_t gradeMode(void) { return (*(*gCurPatDoc)->state)->gradeMode; }

// This only sets the mark. The graded outlines are rebuilt later by the command, once for the
// whole walk.
void markGradedStale(VertexRec *v) {
  if (v && v->owner) (*v->owner)->status |= kStatusGradedStale;
}

// Only the three position slots count; a point that holds nothing but a direction rule is taken as
// having no grading.
int hasAnyGRule(const VertexRec *v) { return v->gRule || v->gRuleAlt1 || v->gRuleAlt2; }

/* ---- Removing grading ---- */

/* Set by removePointGrading when a rule went. */
int sRemoved = 0;

/* Mode 0: every set's position and direction rules; the alternate modes: the set in use. */
int removePointGrading(VertexRec *v) {
  // The visitors in this file return 1 whatever happened to the point; the outcome travels through
  // the static flags instead, which the command clears before its walk and reads after it.
  if (!v) return 1;
  if (gradeMode() == 0) {
    if (hasAnyGRule(v)) {
      disposeVertexGRules(v);
      markGradedStale(v);
      sRemoved = 1;
    }
  } else if (removeVertexGRules(v)) {
    markGradedStale(v);
    sRemoved = 1;
  }
  return 1;
}
int visitRemove(void *o) { return removePointGrading((VertexRec *)o); }

// Sends the rings of a selected pattern through the same visitor as single points, so the mode
// test, the stale mark and sRemoved work the same way for both.
int clearPatGRules(void *o) {
  PatRec **pat = (PatRec **)o;
  forEachRingNode((*pat)->outline, 0, removePointGrading);
  forEachRingNode((*pat)->innerPoints, 0, removePointGrading);
  forEachRingNode((*pat)->cutLine, 0, removePointGrading);
  return 1;
}

}  // namespace

int32_t removeGradingCb(CmdArgsRec) { return removeSelGrading(); }

namespace {


/* ---- Mirroring grading ---- */

int32_t sFlipAxis = kAxisX;
int sFlipAllSets = 0;
// A visitor receives nothing but the object, so the axis, the choice of sets and the result pass
// through these statics. flipSelGRules sets all three before each walk.
int sFlipped = 0;

// Any axis other than kAxisX is flipped in y; flipSelGRules has refused values outside the two
// axes before this runs.
int flipRule(GRuleRec **rule) {
  return sFlipAxis == kAxisX ? flipGradeRuleX(rule) : flipGradeRuleY(rule);
}

int visitFlip(void *o) {
  VertexRec *v = (VertexRec *)o;
  // The current position rule decides: a point with rules only in its alternate slots is skipped,
  // even when all sets are to be flipped.
  if (!v || !v->gRule) return 1;
  if (sFlipAllSets) {
    /* Each distinct rule of the three sets once, the direction point's as well. */
    if (sFlipAxis == kAxisX) flipNodeGRulesX(v);
    else flipNodeGRulesY(v);
  } else {
    flipRule(v->gRule);
    if (v->dirGRule) flipRule(v->dirGRule);
  }
  markGradedStale(v);
  sFlipped = 1;
  return 1;
}

}  // namespace

int32_t mirrorGradingCb(CmdArgsRec args) {
  // In mode 1, for example, allSets is 0 whatever is selected, and visitFlip then touches only
  // gRule and dirGRule.
  const int allSets = gradeMode() == 0 && selAltPatsHaveSelNode();
  return flipSelGRules(args.mode, allSets);
}

namespace {


/* ---- Turning grading ---- */

int sRotAllSets = 0;
int sRotated = 0;

int visitRotate(void *o) {
  VertexRec *v = (VertexRec *)o;
  if (!v || !v->gRule) return 1;
  // rotatePointAllGRules answers 1 for every point it is given, so the gRule test above is what
  // keeps ungraded points from counting as turned.
  if (sRotAllSets ? rotatePointAllGRules(v) : rotatePointGRule(v)) sRotated = 1;
  return 1;
}

/* ---- Graded display ---- */

/* Every selected pattern has graded outlines already (the command will only remove them). */
int selPatsAllGraded(PatDoc **doc) {
  // A single selected visible pattern without graded outlines makes the answer 0. With no such
  // pattern, an empty selection included, it is 1.
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if (isPatSelected(p, 1) && isPatVisible(p) && !(*p)->gradedBounds) return 0;
  return 1;
}

void arrowCursor(void) {
  Cursor arrow;
  GetQDGlobalsArrow(&arrow);
  SetCursor(&arrow);
}

/* ---- Anchoring ---- */

const char kNoRefPoint[] = "no nest ref point found";

/* The pattern and its linked copies must rebuild their graded outlines. */
void markPatAndCopiesStale(PatRec **pat) {
  (*pat)->status |= kStatusGradedStale;
  // The copies are separate pattern records with a status of their own, so marking the parent
  // alone would leave their outlines out of date.
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    if (l->object) (*(PatRec **)l->object)->status |= kStatusGradedStale;
}

// Marks the patterns only after the origin really moved. Rebuilding is left to the callers, which
// do it once all anchoring is done.
int anchorAt(PatRec **pat, VertexRec *v) {
  if (!makeVertexGradeOrigin(pat, v)) return 0;
  markPatAndCopiesStale(pat);
  return 1;
}

int sAnchored = 0;
int anchorAtRefPoint(void *o) {
  PatRec **pat = (PatRec **)o;
  // A pattern without a reference point is reported and passed over; it neither sets sAnchored nor
  // undoes what other patterns achieved.
  if (!(*pat)->refPoint) {
    internalMessageC(kNoRefPoint);
    return 1;
  }
  if (anchorAt(pat, (*pat)->refPoint)) sAnchored = 1;
  return 1;
}
int rebuildSelPat(void *o) {
  rebuildPatGradedBounds((PatRec **)o);
  return 1;
}

void updateWindow(void) {
  if (gCurPatWindow) updatePWindow(gCurPatWindow, 0);
}

int sRefCleared = 0;
int clearRefPointGrading(void *o) {
  if (zeroRefPointGRules((PatRec **)o)) {
    (*(PatRec **)o)->status |= kStatusGradedStale;
    sRefCleared = 1;
  }
  return 1;
}

}  // namespace

int32_t clearRefGradingCb(CmdArgsRec) {
  // Owners are selected while their dependents are still selected, since the dependents lead to
  // them. Only then are the attachments deselected, leaving the patterns for the walk.
  selectOwnersOfSelDependents();
  redrawSelectedObjects();
  deselectAttachmentsOfSel();
  sRefCleared = 0;
  forEachSelObj(kKindPat, clearRefPointGrading);
  return sRefCleared;
}

namespace {


}  // namespace

int32_t doAnchorGradingCmd(void) {
  traceCmd("doAnchorGradingCmd", 0, 0, 0, 0);
  if (!gCurPatDoc) return 0;
  redrawSelectedObjects();
  VertexRec *v = (VertexRec *)getFirstSelVisObj(kKindVertex);
  if (!v) v = (VertexRec *)getFirstSelVisObj(kKindInnerPoint);
  if (!v || !v->owner) return 0;
  PatRec **pat = v->owner;
  // Only pat moves up to the parent; v stays the point of the copy that the user selected.
  if (((*pat)->attrs & kAttrLinkedCopy) && (*pat)->parent) pat = (*pat)->parent;
  if (!anchorAt(pat, v)) return 0;
  // Without graded outlines on show there is nothing to rebuild, and the stale mark set by
  // anchorAt is enough.
  if ((*pat)->gradedBounds) {
    rebuildPatGradedBounds(pat);
    updateWindow();
  }
  return 1;
}

int32_t doAnchorAtRefPointCmd(void) {
  traceCmd("doAnchorAtRefPointCmd", 0, 0, 0, 0);
  if (!gCurPatDoc) return 0;
  selectOwnersOfSelDependents();
  redrawSelectedObjects();
  deselectDependents(1);
  sAnchored = 0;
  forEachSelObj(kKindPat, anchorAtRefPoint);
  // The rebuild is a second walk over all selected patterns, so it is skipped altogether when no
  // anchor moved.
  if (!sAnchored) return 0;
  forEachSelObj(kKindPat, rebuildSelPat);
  updateWindow();
  return 1;
}

long doClearRefPointGradingCmd(void) {
  if (!gCurPatDoc) return 0;
  drawPatDoc();
  const long r = doRegisteredCmdMode(kCodeClearRefGrading, kFormUsual, 0);
  if (r) refreshDocGradedBounds(gCurPatDoc);
  return r;
}

int32_t doToggleGradedDisplayCmd(void) {
  traceCmd("doToggleGradedDisplayCmd", 0, 0, 0, 0);
  PatDoc **doc = gCurPatDoc;
  if (!doc) return 0;
  // Memory is checked only when something has to be built. If every selected visible pattern has
  // outlines, the command frees memory and must work even when it is short.
  if (!selPatsAllGraded(doc) && FreeMem() <= kUndoMemReserve) {
    errorMessage(kErrMemAfterCommand, kEmptyParam);
    return 0;
  }
  // Cleared first so that the message after the loop speaks of this run alone.
  gGradeWarning = 0;
  if (CursHandle watch = GetCursor(watchCursor)) SetCursor(*watch);
  if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
  drawPatDoc();
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    if (!isPatSelected(p, 1) || !isPatVisible(p)) continue;
    int ok = 1;
    // Each pattern is toggled by its own state: with A graded and B not, one call removes A's
    // outlines and builds B's.
    if (!(*p)->gradedBounds) ok = buildGradedBounds(p);
    else clearGradedBounds(p);
    // The copies follow only when the pattern itself succeeded; a failure in either step leads to
    // the same cleanup below.
    if (ok) ok = toggleCopiesGradedBounds(p);
    invalPat(p);
    if (!ok) {
      /* Half a toggle is worse than none: every selected pattern ends without graded outlines,
         and the user learns that memory ran out. */
      for (PatRec **q = (*doc)->firstPat; q; q = (*q)->next)
        if (isPatSelected(q, 1) && (*q)->gradedBounds) {
          clearGradedBounds(q);
          invalPat(q);
        }
      arrowCursor();
      errorMessage(kErrMemAfterCommand, kEmptyParam);
      // The failure has just been reported, so the flag must not carry over into the next command.
      gMemFailed = 0;
      gGradeWarning = 0;
      return 0;
    }
  }
  deselectAllAnnots(doc, 1);
  deselectAllConstrLines(doc, 1);
  deselectVertsOfUnselPats(doc, 1);
  // The deselections above changed the selection, so a summary taken earlier no longer holds.
  invalSelSummary();
  arrowCursor();
  if (gGradeWarning == 1) doMessage(kMsgGradeRelative);
  else if (gGradeWarning == 2) doMessage(kMsgGradeDarts);
  gGradeWarning = 0;
  return 0;
}

int32_t removeSelGrading(void) {
  if (!gCurPatDoc) return 0;
  sRemoved = 0;
  forEachSelObj(kKindVertex, visitRemove);
  forEachSelObj(kKindInnerPoint, visitRemove);
  // sRemoved is not cleared between the two passes, so after the pattern pass it covers both.
  const int fromPoints = sRemoved;
  forEachSelObj(kKindPat, clearPatGRules);
  /* A rule removed only through a selected pattern is a change as well: answering 0 then
     would leave it changed without an undo record. */
  if (!fromPoints && !sRemoved) {
    beepWithMessage(kBeepNoGrading);
    return 0;
  }
  return 1;
}

long doRemoveGradingCmd(void) {
  if (!gCurPatDoc) return 0;
  redrawSelectedObjects();
  if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
  drawPatDoc();
  const long r = doRegisteredCmdMode(kCodeRemoveGrading, kFormUsual, 0);
  if (r) refreshDocGradedBounds(gCurPatDoc);
  return r;
}

int selAltPatsHaveSelNode(void) {
  if (!gCurPatDoc) return 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isPatVisible(p) && ((*p)->upkeep & kUpkeepAltSets) && patHasSelectedNode(p, 1)) return 1;
  return 0;
}

// They start as a turn by zero degrees. rotateSelPointGRules overwrites them and does not restore
// them, so the last turn stays in force for direct calls of the per-point routines.
double gGRuleRotCos = 1.0, gGRuleRotSin = 0.0;

int32_t rotatePointGRule(VertexRec *v) {
  if (!v || !v->gRule) return 0;
  rotateGRule(v->gRule, gGRuleRotCos, gGRuleRotSin);
  // The direction slot may hold the same record as the position slot. Without the comparison a
  // turn of 30 degrees would be applied twice to it and come out as 60.
  if (v->kind == kVertexCurve && v->dirGRule && v->dirGRule != v->gRule)
    rotateGRule(v->dirGRule, gGRuleRotCos, gGRuleRotSin);
  markGradedStale(v);
  return 1;
}

int32_t rotatePointAllGRules(VertexRec *v) {
  if (!v) return 0;
  rotateNodeGRules(v, gGRuleRotCos, gGRuleRotSin);
  markGradedStale(v);
  return 1;
}

int32_t rotateSelPointGRules(double cosA, double sinA, int allSets) {
  if (!gCurPatDoc) return 0;
  redrawSelectedObjects();
  drawPatDoc();
  // The turn and the choice of sets must be stored before the walks, because visitRotate reads
  // them from here.
  gGRuleRotCos = cosA;
  gGRuleRotSin = sinA;
  sRotAllSets = allSets;
  sRotated = 0;
  forEachSelObj(kKindVertex, visitRotate);
  forEachSelObj(kKindInnerPoint, visitRotate);
  if (!sRotated) {
    beepWithMessage(kBeepNoGrading);
    return 0;
  }
  refreshDocGradedBounds(gCurPatDoc);
  return 1;
}

int32_t rotateGRulesCallback(CmdArgsRec args) {
  // This test has to come before gradeMode, which follows the document pointer.
  if (!gCurPatDoc) return 0;
  const int allSets = gradeMode() == 0 && selAltPatsHaveSelNode();
  return rotateSelPointGRules(args.pt3.x, args.pt3.y, allSets);
}

int32_t flipSelGRules(int32_t axis, int allSets) {
  // The axis is checked before anything is redrawn or flipped, so a bad value leaves the rules
  // untouched and gives no beep.
  if (!gCurPatDoc || (axis != kAxisX && axis != kAxisY)) return 0;
  redrawSelectedObjects();
  if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
  sFlipAxis = axis;
  sFlipAllSets = allSets;
  sFlipped = 0;
  forEachSelObj(kKindVertex, visitFlip);
  forEachSelObj(kKindInnerPoint, visitFlip);
  if (!sFlipped) {
    beepWithMessage(kBeepNoGrading);
    return 0;
  }
  refreshDocGradedBounds(gCurPatDoc);
  return 1;
}

long doMirrorGradingCmd(int32_t axis) {
  if (!gCurPatDoc) return 0;
  drawPatDoc();
  // The axis travels as the command's mode and returns in args.mode. No refresh follows here, as
  // flipSelGRules does it itself.
  return doRegisteredCmdMode(kCodeMirrorGrading, kFormUsual, axis);
}
