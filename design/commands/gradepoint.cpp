/*
 * gradepoint.cpp: the grade point command (see gradepoint.h).
 */
#include "design/commands/gradepoint.h"

#include "design/commands/cmdregister.h"
#include "design/commands/gradedrefresh.h"
#include "design/commands/grulefile.h"
#include "design/garments/gradedialog.h"
#include "design/tools/selection.h"
#include "geometry/vertex.h"
#include "output/draw/outputcmds.h"
#include "patmodel/current.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/nodegrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/proprules.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "patmodel/seamupkeep.h"
#include "services/menubar/cmdtrace.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"

VertexRec *gGradePoint = nullptr;
uint8_t gGradeNotchDir = 0;
uint8_t gGradeStep = 0;

namespace {

/* The point grading dialog on the point this command grades, with its installer and the
   grade-rule file writer; its step request becomes the command's. */
int openPointGradingDialog(GRuleRec **rule, int readOnly) {
  gGradeHost.point = gGradePoint;
  gGradeHost.notchDir = gGradeNotchDir;
  gGradeHost.installRule = setGradePointRule;
  gGradeHost.saveRuleFile = saveGRuleFile;
  const int changed = runGradePointDialog(rule, readOnly);
  gGradeStep = gGradeHost.step;
  return changed;
}

int32_t gradeMode(void) { return (*(*gCurPatDoc)->state)->gradeMode; }

/* The first selected visible point of the kind the grading commands work on. */
VertexRec *firstSelPoint(void) {
  VertexRec *v = (VertexRec *)getFirstSelVisObj(kKindVertex);
  return v ? v : (VertexRec *)getFirstSelVisObj(kKindInnerPoint);
}

/* The slot the command edits. */
GRuleRec ***slotOf(VertexRec *v) { return gGradeNotchDir ? &v->dirGRule : &v->gRule; }

bool hasAltSets(PatRec **pat) { return pat && ((*pat)->upkeep & kUpkeepAltSets); }

/* The neighbour of v in its ring in the direction of step; nil past an end of an open
   outline. */
VertexRec *stepFrom(VertexRec *v, uint8_t step) {
  PatRec **pat = v->owner;
  VertexRec *n = step == kGradeStepNext ? v->next : v->prev;
  if (pat && v->kind != kVertexInner && ((*pat)->attrs & kAttrOpen)) {
    if (step == kGradeStepNext && n == (*pat)->outline) return nullptr;
    if (step == kGradeStepPrev && v == (*pat)->outline) return nullptr;
  }
  return n;
}

/* The window point of a node. */
Point windowPtOf(const VertexRec *v) {
  DPoint p = v->pos;
  if (v->owner) {
    p.x += (*v->owner)->pendingOffset.x;
    p.y += (*v->owner)->pendingOffset.y;
  }
  Point w;
  modelToViewPt(p, &w);
  return w;
}

/* When the new point lies outside the view, the view moves by as much as the point moved. */
void scrollWithPoint(const VertexRec *from, const VertexRec *to) {
  if (!gCurPatWindow) return;
  WindowInfoRec **info = getWindowInfo(gCurPatWindow);
  if (!info || !(*info)->scrollInfo) return;
  setOriginFromScroll(gCurPatWindow);
  const Point a = windowPtOf(from), b = windowPtOf(to);
  const bool outside = isOutsideView(b) != 0;
  resetOriginAndClip(gCurPatWindow);
  if (outside) scrollViewBy((*info)->scrollInfo, b.h - a.h, b.v - a.v);
}

/* After an Apply was cancelled: the pattern's graded outlines follow the rule put back. */
void regradeAfterCancel(PatRec **pat) {
  if (!(*pat)->gradedBounds) return;
  drawPatDoc();
  invalPat(pat);
  clearGradedBounds(pat);
  buildGradedBounds(pat);
  invalPat(pat);
  gEraseOnUpdate = 1;
  if (gCurPatWindow) updatePWindow(gCurPatWindow, 0);
}

/* The alternate slot of the display mode in use shares the point's position rule. */
void shareWithModeSet(VertexRec *v) {
  if (!hasAltSets(v->owner)) return;
  if (gradeMode() == 1) v->gRuleAlt1 = v->gRule;
  else if (gradeMode() == 2) v->gRuleAlt2 = v->gRule;
}

}  // namespace

GradePointDialogProc gGradePointDialog = openPointGradingDialog;

int askGradePointDialog(GRuleRec **rule, int readOnly) {
  traceCmd("runGradePointDialog", readOnly, 0, 0, 0);
  gGradeStep = kGradeStepNone;
  return gGradePointDialog ? gGradePointDialog(rule, readOnly) : 0;
}

GRuleRec **getGradePointRule(void) {
  if (!gGradePoint) gGradePoint = firstSelPoint();
  VertexRec *v = gGradePoint;
  if (!v) return nullptr;
  if (gGradeNotchDir) {
    if (!v->dirGRule) v->dirGRule = makeRelativeDirGRule(v);
    return v->dirGRule;
  }
  if (!v->gRule) v->gRule = newGRuleForPat(v->owner);
  return v->gRule;
}

void setGradePointRule(GRuleRec **rule) {
  VertexRec *v = gGradePoint;
  if (!v) return;
  if (gGradeNotchDir) {
    v->dirGRule = rule;
    if (!v->gRule) v->gRule = newGRuleForPat(v->owner);
  } else {
    v->gRule = rule;
  }
  if (v->owner) (*v->owner)->status |= kStatusGradedStale;
}

int32_t gradePointCallback(CmdArgsRec args) {
  if (!gCurPatDoc) return 0;
  gGradePoint = args.ref1 ? (VertexRec *)args.ref1 : firstSelPoint();
  VertexRec *v = gGradePoint;
  if (!v || !v->owner) return 0;
  PatRec **pat = v->owner;
  gGradeStep = kGradeStepNone;
  gGradeNotchDir = (uint8_t)(v->kind == kVertexCurve && args.mode ? 1 : 0);
  /* What the point held before, so that a Cancel gives back exactly that. */
  GRuleRec **before = *slotOf(v);
  GRuleRec **posBefore = v->gRule;
  GRuleRec **rule = getGradePointRule();
  int32_t changed = 0;
  if (rule) {
    const int readOnly = hasAltSets(pat) && gradeMode() == 0;
    changed = askGradePointDialog(rule, readOnly) ? 1 : 0;
    GRuleRec ***slot = slotOf(v);
    if (!changed) {
      const bool applied = *slot != rule;
      if (applied) disposeGRule(*slot);  /* the working copy an Apply installed */
      if (!before && rule) disposeGRule(rule);
      *slot = before;
      if (gGradeNotchDir && v->gRule != posBefore) {
        disposeGRule(v->gRule);
        v->gRule = posBefore;
      }
      if (applied) regradeAfterCancel(pat);
    } else {
      refreshPatSeam(pat);
      if (*slot != rule) {
        /* The slot holds the dialog's copy; an alternate that shared the old rule follows. */
        GRuleRec **now = *slot;
        if (!gGradeNotchDir) {
          if (v->gRuleAlt1 == rule) v->gRuleAlt1 = now;
          if (v->gRuleAlt2 == rule) v->gRuleAlt2 = now;
        } else {
          if (v->dirGRuleAlt1 == rule) v->dirGRuleAlt1 = now;
          if (v->dirGRuleAlt2 == rule) v->dirGRuleAlt2 = now;
        }
        disposeGRule(rule);
      }
      if (gradeMode() == 1 || gradeMode() == 2) shareWithModeSet(v);
    }
  }
  gGradeNotchDir = 0;
  if (args.ref2) *(uint8_t *)args.ref2 = gGradeStep;
  return changed;
}

long doGradePointCmd(VertexRec *point) {
  traceCmd("doGradePointCmd", 0, 0, 0, 0);
  long any = 0;
  /* The recorder keeps what the selection covers: the point given is graded selected. */
  if (point && !(point->flags & kVFlagSel1)) selectVertex(point, 1);
  for (VertexRec *v = point;;) {
    uint8_t step = kGradeStepNone;
    CmdArgsRec args = cmdArgs(0);
    args.ref1 = (intptr_t)v;
    args.ref2 = (intptr_t)&step;
    if (doRegisteredCmd(kCodeGradePoint, kFormUsual, args)) any = 1;
    VertexRec *old = gGradePoint;
    if (step == kGradeStepNone || !old) break;
    VertexRec *next = stepFrom(old, step);
    if (next && old->owner && next == (*old->owner)->refPoint) next = stepFrom(next, step);
    if (!next || next == old) break;
    deselectVertex(old, 1);
    drawPatDoc();
    selectVertex(next, 1);
    scrollWithPoint(old, next);
    drawPatDoc();
    v = next;
  }
  return any;
}
