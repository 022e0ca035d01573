/*
 * copygrading.cpp: copying grading between points (see copygrading.h).
 */
#include "design/commands/copygrading.h"

#include "design/commands/cmdregister.h"
#include "design/commands/editmodes.h"
#include "design/commands/gradedrefresh.h"
#include "design/commands/toolclicks.h"
#include "design/commands/undocmd.h"
#include "design/tools/selection.h"
#include "geometry/hittest.h"
#include "geometry/vertex.h"
#include "output/draw/hilite.h"
#include "output/draw/outputcmds.h"
#include "patmodel/altsets.h"
#include "patmodel/current.h"
#include "patmodel/garmentadd.h"
#include "patmodel/grule.h"
#include "patmodel/nodegrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patsizes.h"
#include "patmodel/patwalk.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/sound.h"
#include "services/ui/beeps.h"

namespace {

// Two click-driven edit modes pass grading rules from a picked vertex to selected ones. A click
// handler checks the picked vertices, runs a recorded command on them and leaves the edit mode
// whether the command succeeds or is refused. The command's callback then runs the copying body
// once, or under grading modes 1 and 2 in turn when the source's pattern has alternate sets and
// mode 0 is shown. The bodies work through each vertex's gRule and dirGRule, and a rule newly
// given there is also stored in the alternate slot of the current mode.
DocStateRec *st(void) { return *(*gCurPatDoc)->state; }
int32_t gradeMode(void) { return st()->gradeMode; }

/* A point's pattern needs both sets filled when the document shows their combination. */
int hasAltSets(PatRec **pat) { return pat && ((*pat)->upkeep & kUpkeepAltSets); }
// Only the source's pattern decides this; a target's own flag is tested later, in
// shareWithShownSet.
int runsPerSet(const VertexRec *source) { return hasAltSets(source->owner) && gradeMode() == 0; }

/* The alternate slot of the display mode in use shares a rule newly given to the point. */
void shareWithShownSet(VertexRec *v, GRuleRec **rule, int dir) {
  // In mode 0 neither alternate slot is written, so filling both takes one run in mode 1 and one
  // in mode 2.
  if (!hasAltSets(v->owner)) return;
  if (gradeMode() == 1) (dir ? v->dirGRuleAlt1 : v->gRuleAlt1) = rule;
  else if (gradeMode() == 2) (dir ? v->dirGRuleAlt2 : v->gRuleAlt2) = rule;
}

/* The point's rule (position, or with dir its direction rule) merged with rule; 1 when the
   point has a rule afterwards. */
int mergeInto(VertexRec *v, GRuleRec **rule, int32_t axes, int32_t op, int dir) {
  // A reference, so that the assignment below lands in the vertex itself.
  GRuleRec **&slot = dir ? v->dirGRule : v->gRule;
  GRuleRec **was = slot;
  GRuleRec **now = dupOrMergeGRule(rule, was, axes, op);
  if (!now) return 0;
  // A point that already had a rule keeps its handle; only a point without one needs its slot, and
  // the shown set's slot, filled.
  if (!was) {
    slot = now;
    shareWithShownSet(v, now, dir);
  }
  return 1;
}

/* Runs body in set 1 and, when that changed something, in set 2, then returns to mode 0; the
   first run's result. */
template <class Body>
int32_t inEachSet(Body body) {
  // The mode must be switched before body runs, because it decides which set the rules are read
  // from and written to.
  setGradingMode(gCurPatDoc, 1);
  const int32_t r = body();
  // A first run that answers 0 ends the work here, and set 2 is left as it was.
  if (r) {
    setGradingMode(gCurPatDoc, 2);
    body();
  }
  setGradingMode(gCurPatDoc, 0);
  return r;
}

/* ---- Command 43 ---- */

struct CopyState {
  VertexRec *source;
  int32_t axes, op;
  PatRec **reported;  /* the last pattern whose size list was reported */
  // Set by a merged position rule; the result of a direction rule merge is not counted.
  int32_t changed;
};

// Applies the source's rules to one vertex, or skips it. It is called for every point of the
// document, so all the filtering happens here.
void copyOnto(CopyState &c, VertexRec *v) {
  PatRec **pat = v->owner;
  // The source may be selected too; without this test, adding would merge its rule with itself.
  if (!pat || !(v->flags & kVFlagSel1) || v == c.source || v == (*pat)->refPoint) return;
  GRuleRec **rule = c.source->gRule;
  /* One report per pattern: its other points are skipped for the same reason. */
  if (!checkRuleSizesMatch(rule, pat, pat != c.reported)) {
    // Points arrive pattern by pattern, so remembering the last reported pattern is enough to
    // silence the rest of its points in the same walk.
    c.reported = pat;
    return;
  }
  if (!mergeInto(v, rule, c.axes, c.op, 0)) return;
  (*pat)->status |= kStatusGradedStale;
  c.changed = 1;
  // Direction rules pass only between two curve points; otherwise the target's direction rule
  // stays as it is.
  if (c.source->kind == kVertexCurve && c.source->dirGRule && v->kind == kVertexCurve)
    mergeInto(v, c.source->dirGRule, c.axes, c.op, 1);
}

}  // namespace

int32_t copyGradeCallback(CmdArgsRec args) {
  VertexRec *source = (VertexRec *)args.ref2;
  if (!source) return 0;
  // mode carries the axes and param the operation, as clickCopyGradeSource packs them.
  auto body = [&] { return copyGRuleToSelPoints(source, args.mode, args.param); };
  return runsPerSet(source) ? inEachSet(body) : body();
}

namespace {


/* ---- Command 44 ---- */

}  // namespace

int32_t copyGradeRunCallback(CmdArgsRec args) {
  VertexRec *s = (VertexRec *)args.ref1, *t = (VertexRec *)args.ref2;
  if (!s || !t) return 0;
  auto body = [&] { return copyGradeRun(s, t); };
  return runsPerSet(s) ? inEachSet(body) : body();
}

namespace {


/* A full copy of rule (nil copies as none) into the point's slot. */
void giveCopy(VertexRec *v, GRuleRec **rule, int dir) {
  if (!rule) return;
  // Each target gets a duplicate of its own, not the source's handle.
  GRuleRec **copy = dupGRule(rule, nullptr, kGRuleAxisBoth);
  if (!copy) return;
  (dir ? v->dirGRule : v->gRule) = copy;
  shareWithShownSet(v, copy, dir);
}

// Beep number 0 selects the plain system beep. The mode ends here too, so the user must start the
// run again.
void refuseRun(short beep) {
  if (beep) beepWithMessage(beep);
  else SysBeep(1);
  exitCopyGradeRunMode();
}

}  // namespace

long enterCopyGradeMode(int32_t axes, int32_t mode) {
  if (!gCurPatDoc) return 0;
  redrawSelectedObjects();
  setEditMode(mode, 0);
  // The axes wait in auxCount until the click reads them; exitCopyGradeMode zeroes it.
  st()->auxCount = axes;
  return 1;
}

void exitCopyGradeMode(void) {
  if (!gCurPatDoc) return;
  st()->auxCount = 0;
  clearEditMode();
}

long clickCopyGradeSource(Point, DPoint pt, int16_t modifiers) {
  if (!gCurPatDoc) return 0;
  // Both are read before any exit below, since exitCopyGradeMode clears them.
  const int32_t axes = st()->auxCount, mode = st()->editMode;
  VertexRec *source = findAnyVertexAtPt(pt);
  // A source that has only a direction rule is refused as well.
  if (!source || !source->gRule) {
    beepWithMessage(kBeepSourceUngraded);
    exitCopyGradeMode();
    return 0;
  }
  int32_t op = kGRuleOpCopy;
  // The modifier counts only in mode 59; in mode 42 the operation stays a plain copy.
  if (mode == kModeAddGrade) op = (modifiers & kSubtractModifier) ? kGRuleOpSubtract : kGRuleOpAdd;
  drawPatDoc();
  CmdArgsRec args = cmdArgs(axes);
  args.param = op;
  args.ref2 = (intptr_t)source;
  const long r = doRegisteredCmd(kCodeCopyGrade, kFormUsual, args);
  exitCopyGradeMode();
  if (r) refreshDocGradedBounds(gCurPatDoc);
  return r;
}

int32_t copyGRuleToSelPoints(VertexRec *source, int32_t axes, int32_t op) {
  if (!gCurPatDoc || !source || !source->gRule) return 0;
  CopyState c = {source, axes, op, nullptr, 0};
  // Outline vertices come first, then the points that firstPatPoint lists, so one command serves a
  // selection holding both.
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    for (VertexRec *v = (*p)->outline; v; v = nextVertex(v, p)) copyOnto(c, v);
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    for (VertexRec *v = firstPatPoint(p); v; v = nextPatPoint(v, p)) copyOnto(c, v);
  return c.changed;
}

long enterCopyGradeRunMode(void) {
  if (!gCurPatDoc) return 0;
  redrawSelectedObjects();
  return setEditMode(kModeCopyGradeRun, 0);
}

void exitCopyGradeRunMode(void) {
  if (!gCurPatDoc) return;
  clearEditMode();
}

long clickCopyGradeRun(Point, DPoint pt, int16_t) {
  if (!gCurPatDoc) return 0;
  // This selected vertex only tells which pattern is the target; the second click replaces it with
  // the real start.
  VertexRec *target = (VertexRec *)getFirstSelVisObj(kKindVertex);
  VertexRec *source = findBoundVertexAtPt(pt);
  if (!source) {
    refuseRun(kBeepNoVertexAtClick);
    return 0;
  }
  /* The target pattern is the one of the selected vertices: without one there is none. */
  if (!target || (source->flags & kVFlagSel1) || source->owner == target->owner) {
    refuseRun(0);
    return 0;
  }
  // The two hiliteVertex calls bracket the wait for the second click, and both run before a
  // refusal can return.
  hiliteVertex(source);
  DPoint q;
  const int clicked = nextModelClick(&q);
  hiliteVertex(source);
  target = clicked ? findBoundVertexAtPt(q) : nullptr;
  if (!target || !(target->flags & kVFlagSel1)) {
    refuseRun(0);
    return 0;
  }
  const long r = runPickedPointsCmd(kCodeCopyGradeRun, copyGradeRunCallback, source, target);
  exitCopyGradeRunMode();
  if (r) refreshDocGradedBounds(gCurPatDoc);
  return r;
}

int32_t copyGradeRun(VertexRec *source, VertexRec *target) {
  if (!source || !target || !target->owner) return 0;
  PatRec **pat = target->owner;
  // The first graded vertex from source onwards stands for the whole run in the size check, which
  // comes before any target is changed. If the ring has no graded vertex, there is nothing to
  // check.
  VertexRec *graded = source;
  while (!graded->gRule && graded->next && graded->next != source) graded = graded->next;
  if (graded->gRule && !checkRuleSizesMatch(graded->gRule, pat, 1)) return 0;
  VertexRec *s = source, *t = target;
  do {
    if (t->flags & kVFlagSel1) {
      // Old rules go first because giveCopy ignores a nil rule: an ungraded source vertex thus
      // leaves its target ungraded.
      if (t->gRule) removeVertexGRules(t);
      giveCopy(t, s->gRule, 0);
      if (t->kind == kVertexCurve) giveCopy(t, s->dirGRule, 1);
      (*pat)->status |= kStatusGradedStale;
      // The source advances only when a target was selected. With targets t0 selected, t1 not and
      // t2 selected, t0 gets the rules of s0 and t2 those of s1.
      s = s->next;
    }
    t = t->next;
  } while (t && t != target);
  // The answer is 1 even when only ungraded vertices were copied, so inEachSet goes on to the
  // second set.
  return 1;
}
