/*
 * refgrading.cpp: grading from reference points (see refgrading.h).
 */
#include "design/commands/refgrading.h"

#include "design/commands/cmdregister.h"
#include <math.h>

#include "design/commands/editmodes.h"
#include "design/commands/gradedrefresh.h"
#include "design/commands/toolclicks.h"
#include "design/commands/undocmd.h"
#include "design/tools/selection.h"
#include "geometry/edge.h"
#include "geometry/hittest.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "output/draw/hilite.h"
#include "output/draw/outputcmds.h"
#include "patmodel/altsets.h"
#include "patmodel/current.h"
#include "patmodel/garmentadd.h"
#include "patmodel/grule.h"
#include "patmodel/insertgrules.h"
#include "patmodel/nodegrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/patsizes.h"
#include "patmodel/patwalk.h"
#include "patmodel/pattern.h"
#include "patmodel/windowinfo.h"
#include "services/ui/beeps.h"
#include "services/ui/messages.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/scrollbars.h"

namespace {

// Follows the current document without a nil test, as gradeMode does through it, so callers must
// have checked gCurPatDoc first.
DocStateRec *st(void) { return *(*gCurPatDoc)->state; }
int32_t gradeMode(void) { return st()->gradeMode; }
// A nil pattern counts as having no alternate sets, so a point's owner can be passed in unchecked.
int hasAltSets(PatRec **pat) { return pat && ((*pat)->upkeep & kUpkeepAltSets); }

// Vertices are stored without their pattern's pending offset; adding it lets points of different
// patterns be compared. A vertex at (10, 5) whose pattern is offset by (100, 0) lies at (110, 5).
// A point without an owner keeps its stored position.
DPoint docPos(const VertexRec *v) {
  const DPoint off = v->owner ? (*v->owner)->pendingOffset : makeDPt(0, 0);
  return makeDPt(v->pos.x + off.x, v->pos.y + off.y);
}

/* Both points at one place: no line runs through them. */
int samePlace(const VertexRec *a, const VertexRec *b) {
  const DPoint p = docPos(a), q = docPos(b);
  return fabs(p.x - q.x) < kGeomTol && fabs(p.y - q.y) < kGeomTol;
}

/* The points a selected-point command grades: in selection 1, not hidden, neither of the two
   clicked points and no pattern's reference point. */
int isTarget(const VertexRec *v, const VertexRec *a, const VertexRec *b) {
  // The owner is tested first because the last condition reads the reference point through it.
  if (!v->owner || !(v->flags & kVFlagSel1) || (v->flags & kVFlagHidden)) return 0;
  return v != a && v != b && v != (*v->owner)->refPoint;
}

/* Calls visit on every outline vertex of the document, then on every inner point. */
template <class Visit>
void forEachDocPoint(Visit visit) {
  // The step to the next point is taken after visit has run on the current one, so visit may
  // replace a point's rule but must not unlink or free the point.
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    for (VertexRec *v = (*p)->outline; v; v = nextVertex(v, p)) visit(v);
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    for (VertexRec *v = firstPatPoint(p); v; v = nextPatPoint(v, p)) visit(v);
}

/* A rule newly given to v in the shown set is shared by that set's slot. */
void shareWithShownSet(VertexRec *v) {
  if (!hasAltSets(v->owner) || !v->gRule) return;
  // A slot that already holds a rule is left alone, and any grading mode other than 1 or 2 shares
  // nothing.
  if (gradeMode() == 1 && !v->gRuleAlt1) v->gRuleAlt1 = v->gRule;
  else if (gradeMode() == 2 && !v->gRuleAlt2) v->gRuleAlt2 = v->gRule;
}

/* The second pick of modes 43 and 70: A highlighted while the user clicks again; the point at
   that click, nil when none (or when no click came). */
VertexRec *pickSecondPoint(VertexRec *a) {
  // This call is matched by the one after the wait, which also runs when no click came; an early
  // return between the two would leave them unpaired.
  hiliteVertex(a);
  DPoint q;
  const int clicked = nextModelClick(&q);
  hiliteVertex(a);
  return clicked ? findAnyVertexAtPt(q) : nullptr;
}

int32_t gradeBetweenCallback(CmdArgsRec args) {
  return gradeSelPointsBetween((VertexRec *)args.ref1, (VertexRec *)args.ref2);
}
int32_t gradeByRatioCallback(CmdArgsRec args) {
  return gradeSelPointsByRatio((VertexRec *)args.ref1, (VertexRec *)args.ref2);
}

/* The beep of a refused click; the mode ends. */
long refuse(short beep, void (*exitMode)(void)) {
  beepWithMessage(beep);
  exitMode();
  return 0;
}

/* The deltas of v's rule for size, or (0, 0) without a rule. */
DPoint sizeDelta(const VertexRec *v, int32_t size) {
  // An ungraded point thus stays in place in every size. For a graded one, size is used as an
  // index without a check and must lie below the rule's size count.
  if (!v->gRule) return makeDPt(0, 0);
  return (*v->gRule)->deltas[size];
}

}  // namespace

/* ================================ Between two points ================================ */

long enterGradeBetweenMode(void) {
  if (!gCurPatDoc) return 0;
  redrawSelectedObjects();
  return setEditMode(kModeGradeBetween, 0);
}

void exitGradeBetweenMode(void) {
  if (gCurPatDoc) clearEditMode();
}

// Both picks and the command happen within this one call, so no first point has to be remembered
// between clicks. Past the document test, every way out ends the mode.
long clickGradeBetween(Point, DPoint pt, int16_t) {
  if (!gCurPatDoc) return 0;
  VertexRec *a = findAnyVertexAtPt(pt);
  if (!a) return refuse(kBeepNoPointAtClick, exitGradeBetweenMode);
  VertexRec *b = pickSecondPoint(a);
  if (!b || b == a) return refuse(kBeepSecondPointMissed, exitGradeBetweenMode);
  // One graded point of the two is enough; only a pair without any rule is refused.
  if (!a->gRule && !b->gRule) return refuse(kBeepPointsUngraded, exitGradeBetweenMode);
  const long r = runPickedPointsCmd(kCodeGradeBetween, gradeBetweenCallback, a, b);
  exitGradeBetweenMode();
  return r;
}

int32_t gradeSelPointsBetween(VertexRec *a, VertexRec *b) {
  if (!gCurPatDoc || !a || !b || !(*gCurPatDoc)->firstPat) return 0;
  int32_t any = 0;
  forEachDocPoint([&](VertexRec *v) {
    if (!isTarget(v, a, b)) return;
    PatRec **pat = v->owner;
    // Both clicked points' rules must fit the size list of the target's own pattern. A mismatch
    // skips this point only; the walk goes on to the others.
    if (!checkRuleSizesMatch(a->gRule, pat, 0) || !checkRuleSizesMatch(b->gRule, pat, 0)) {
      beepWithMessage(kBeepSizesDiffer);
      return;
    }
    int changed;
    // While an alternate set is shown, the grading is worked out for that set, and the resulting
    // rule is then entered in the set's slot if the slot is still empty.
    if (hasAltSets(pat) && (gradeMode() == 1 || gradeMode() == 2)) {
      changed = gradeBetweenAnchorsForSet(v, a, b, kGRuleSetCurrent);
      shareWithShownSet(v);
    } else {
      changed = gradeInsertedVertex(v, a, b);
    }
    if (changed) {
      (*pat)->status |= kStatusGradedStale;
      any = 1;
    }
  });
  // This beep also sounds when every target was skipped for its sizes, so it can follow the beep
  // for differing sizes.
  if (!any) beepWithMessage(kBeepNothingGraded);
  refreshDocGradedBounds(gCurPatDoc);
  return any;
}

/* ================================ By distance ratio ================================ */

long enterGradeByRatioMode(void) {
  if (!gCurPatDoc) return 0;
  redrawSelectedObjects();
  return setEditMode(kModeGradeByRatio, 0);
}

void exitGradeByRatioMode(void) {
  if (gCurPatDoc) clearEditMode();
}

long clickGradeByRatio(Point, DPoint pt, int16_t) {
  if (!gCurPatDoc) return 0;
  VertexRec *a = findAnyVertexAtPt(pt);
  if (!a) return refuse(kBeepNoPointAtClick, exitGradeByRatioMode);
  VertexRec *b = pickSecondPoint(a);
  if (!b) return refuse(kBeepNoPointAtClick, exitGradeByRatioMode);
  /* Two points at one place have no distance to take ratios of. */
  if (samePlace(a, b)) return refuse(kBeepSecondPointMissed, exitGradeByRatioMode);
  // Two ungraded points are not refused beforehand here; the command's body returns 0 for them.
  const long r = runPickedPointsCmd(kCodeGradeByRatio, gradeByRatioCallback, a, b);
  exitGradeByRatioMode();
  // The body leaves the graded bounds of the document to its caller, so they are refreshed here
  // once the command has succeeded.
  if (r) refreshDocGradedBounds(gCurPatDoc);
  return r;
}

// The ratio for a size is the graded distance A-B divided by the ungraded one. If A and B are 100
// apart and grow to 120 in some size, the ratio is 1.2, and a point 50 from A goes to 60 from A in
// that size.
int32_t gradeSelPointsByRatio(VertexRec *a, VertexRec *b) {
  if (!gCurPatDoc || !a || !b || !a->owner) return 0;
  if (!a->gRule && !b->gRule) return 0;
  // Coinciding points would make d0 zero, and the ratios below divide by it.
  if (samePlace(a, b)) return 0;
  /* The size list is A's rule's, or A's pattern's when A is not graded. */
  GRuleRec **sizes = a->gRule ? a->gRule : b->gRule;
  // Stays nil when A has a rule. Otherwise it owns the size list until the disposal at the end, so
  // no return may be added after it has been made.
  GRuleRec **temp = nullptr;
  if (!a->gRule) {
    temp = newGRuleForPat(a->owner);
    if (!temp) return 0;
    sizes = temp;
  }
  const int32_t count = (*sizes)->sizeCount, base = (*sizes)->baseSize;
  const DPoint A = docPos(a), B = docPos(b);
  const double d0 = sqrt(distSqDPt(A, B));
  // Indexed by size, so the rule's size count must not exceed kMaxSizes.
  double ratio[kMaxSizes];
  for (int32_t s = 0; s < count; s++) {
    const DPoint da = sizeDelta(a, s), db = sizeDelta(b, s);
    const DPoint ga = makeDPt(A.x + kGradeUnit * da.x, A.y + kGradeUnit * da.y);
    const DPoint gb = makeDPt(B.x + kGradeUnit * db.x, B.y + kGradeUnit * db.y);
    // The base size gets exactly 1.0 instead of a computed quotient, and the point loop below
    // skips it.
    ratio[s] = s == base ? 1.0 : sqrt(distSqDPt(ga, gb)) / d0;
  }
  int32_t any = 0;
  forEachDocPoint([&](VertexRec *v) {
    if (!isTarget(v, a, b)) return;
    PatRec **pat = v->owner;
    if (!checkRuleSizesMatch(sizes, pat, 0)) {
      beepWithMessage(kBeepSizesDiffer);
      return;
    }
    const DPoint P = docPos(v);
    const double d = sqrt(distSqDPt(A, P));
    // The new rule is made before the old ones are removed, so a failed allocation leaves the
    // point graded as it was.
    GRuleRec **rule = newGRuleForPat(a->owner);
    if (!rule) return;
    removeVertexGRules(v);
    v->gRule = rule;
    shareWithShownSet(v);
    for (int32_t s = 0; s < count; s++) {
      if (s == base) continue;
      /* N lies on the line A-P, towards P, at d times the size's ratio from A. */
      DPoint n = A;
      // A point lying on A has no direction to move in, so n stays at A and the deltas come out as
      // zero.
      if (d > 0) {
        // With A at (0, 0), P at (50, 20) and a ratio of 1.2, n is (60, 24), a move of (10, 4)
        // model units. A's own movement in the size is not added.
        const double k = ratio[s];
        n = makeDPt(A.x + (P.x - A.x) * k, A.y + (P.y - A.y) * k);
      }
      (*rule)->deltas[s] = makeDPt((n.x - P.x) / kGradeUnit, (n.y - P.y) / kGradeUnit);
      (*rule)->isExplicit[s] = 1;
    }
    (*pat)->status |= kStatusGradedStale;
    invalPat(pat);
    gEraseOnUpdate = 1;
    any = 1;
  });
  disposeGRule(temp);
  return any;
}

/* ================================ Along a line ================================ */

long doAlignSizesCmd(void) {
  if (!gCurPatDoc) return 0;
  redrawSelectedObjects();
  if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
  VertexRec *a = nullptr, *b = nullptr;
  // A selected edge takes precedence, and its two ends become the pair; selected vertices are
  // looked at only without one.
  if (EdgeRec *e = (EdgeRec *)getFirstSelVisObj(kKindEdge)) {
    a = e->start;
    b = e->end;
  } else {
    a = (VertexRec *)getFirstSelVisObj(kKindVertex);
    if (!a) return 0;
    // The lookup returns the first selected vertex, so A is taken out of the selection for the
    // next call to find the second one.
    deselectVertex(a, 1);
    b = (VertexRec *)getFirstSelVisObj(kKindVertex);
    if (!b) {
      selectVertex(a, 1);  /* nothing done: the selection stays as it was */
      return 0;
    }
  }
  if (!a || !b || !a->owner) return 0;
  if (a->owner != b->owner) {
    beepWithMessage(kBeepAlignTwoPats);
    return 0;
  }
  PatRec **pat = a->owner;
  if (!((*pat)->seamMode & kSeamFollows)) {
    doMessage(kMsgAlignNotEligible);
    return 0;
  }
  selectPat(pat, 1);
  // For a linked copy the command's body works on the parent, so the parent is selected along with
  // the copy.
  if (((*pat)->attrs & kAttrLinkedCopy) && (*pat)->parent) selectPat((*pat)->parent, 1);
  drawPatDoc();
  CmdArgsRec args = cmdArgs(0);
  args.ref1 = (intptr_t)a;
  args.ref2 = (intptr_t)b;
  return doRegisteredCmd(kCodeAlignSizes, kFormUsual, args);
}

int32_t alignSizesAlongLine(VertexRec *a, VertexRec *b) {
  if (!gCurPatDoc || !a || !b || !a->owner) return 0;
  int32_t count = 0;
  forEachGRuleSetLine(a, b, &count, nullptr, nullptr);
  PatRec **pat = a->owner;
  // From here on the work goes to the parent of a linked copy, while a and b remain the copy's
  // points.
  if (((*pat)->attrs & kAttrLinkedCopy) && (*pat)->parent) pat = (*pat)->parent;
  forEachGRuleSet(pat, a, b);
  (*pat)->status |= kStatusGradedStale;
  // The copies of the pattern are marked along with it, since their graded outlines follow the
  // same rules; links without an object are passed over.
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    if (l->object) (*(PatRec **)l->object)->status |= kStatusGradedStale;
  refreshDocGradedBounds(gCurPatDoc);
  return 1;
}
