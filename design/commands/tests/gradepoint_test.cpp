// The grade point command with a scripted dialog in place of the point grading dialog: what an
// OK, an Apply followed by Cancel, and an unchanged OK leave in the point and the undo list,
// the read-only and alternate-set rules, the direction rule of a curve point, and stepping along
// the ring over the pattern's reference point.
#include "undofixture.h"

#include "design/commands/gradepoint.h"
#include "geometry/dirpoint.h"
#include "storage/files/grulerec.h"
#include "patmodel/gradedbound.h"
#include "patmodel/innerpts.h"

using namespace undotest;

namespace {

/* What the scripted dialog does on each run. */
enum Act { kCancel, kApplyThenCancel, kOkUnchanged, kOkChanged };
struct Script {
  std::vector<Act> acts;
  std::vector<uint8_t> steps;   /* step request of each run */
  std::vector<int> readOnly;    /* what each run was told */
  std::vector<VertexRec *> points;
  size_t run = 0;
};
Script gScript;

/* The dialog's working copy, changed so that it can be told from the original. */
GRuleRec **workingCopy(GRuleRec **rule) {
  GRuleRec **copy = dupGRule(rule, nullptr, kGRuleAxisBoth);
  (*copy)->deltas[(*copy)->sizeCount - 1].x += 1.5;
  (*copy)->isExplicit[(*copy)->sizeCount - 1] = 1;
  return copy;
}

int scriptedDialog(GRuleRec **rule, int readOnly) {
  gScript.readOnly.push_back(readOnly);
  gScript.points.push_back(gGradePoint);
  const size_t k = gScript.run++;
  const Act act = k < gScript.acts.size() ? gScript.acts[k] : kCancel;
  gGradeStep = k < gScript.steps.size() ? gScript.steps[k] : 0;
  switch (act) {
    case kApplyThenCancel:
      setGradePointRule(workingCopy(rule));
      return 0;
    case kOkChanged:
      setGradePointRule(workingCopy(rule));
      return 1;
    default:
      return 0;
  }
}

class GradePoint : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    gScript = Script{};
    saved = gGradePointDialog;
    gGradePointDialog = scriptedDialog;
  }
  void TearDown() override {
    gGradePointDialog = saved;
    gGradePoint = nullptr;
    UndoTest::TearDown();
  }
  PatRec **graded(double x) {
    PatRec **p = square(x, 0, 40);
    gradeOver(p, {"S", "M", "L"});
    return p;
  }
  GradePointDialogProc saved = nullptr;
};

// Cancel after an Apply gives back exactly what the point held, a rule or none, with its graded
// outlines; an unchanged OK on an unruled point leaves it without one. Nothing is recorded and
// nothing is left allocated (the fixture counts the blocks).
TEST_F(GradePoint, CancelAfterApplyAndUnchangedOkLeaveThePointAsItWas) {
  PatRec **p = graded(0);
  ASSERT_EQ(buildGradedBounds(p), 1);
  const double gradedX = (*(*p)->gradedBounds)->outline->next->pos.x;
  for (Act act : {kApplyThenCancel, kOkUnchanged}) {
    for (bool ruled : {true, false}) {
      SCOPED_TRACE(act);
      SCOPED_TRACE(ruled);
      VertexRec *v = nthVertex(p, 1);
      if (!ruled) {
        disposeGRule(v->gRule);
        v->gRule = nullptr;
      }
      GRuleRec **held = v->gRule;
      const std::string before = ruled ? writeRecord([v](short ref) {
        return writeGRule(v->gRule, ref) != 0;
      }) : "";
      gScript = Script{};
      gScript.acts = {act};
      doGradePointCmd(v);
      EXPECT_EQ(gScript.run, 1u);
      EXPECT_EQ(v->gRule, held);
      if (ruled) {
        EXPECT_EQ(writeRecord([v](short ref) { return writeGRule(v->gRule, ref) != 0; }), before);
      }
      EXPECT_EQ(list()->count, 0);
      if (ruled && act == kApplyThenCancel) {
        ASSERT_NE((*p)->gradedBounds, nullptr);
        EXPECT_EQ((*(*p)->gradedBounds)->outline->next->pos.x, gradedX);
      }
      if (!ruled) v->gRule = dupGRule(nthVertex(p, 2)->gRule, nullptr, kGRuleAxisBoth);
    }
  }
}

// An accepted change is recorded, and Undo gives back the rule before it.
TEST_F(GradePoint, AcceptedChangeIsRecordedAndUndone) {
  PatRec **p = graded(0);
  VertexRec *v = nthVertex(p, 1);
  const std::string before = serialise(doc());
  gScript.acts = {kOkChanged};
  EXPECT_EQ(doGradePointCmd(v), 1);
  EXPECT_EQ(list()->count, 1);
  EXPECT_EQ((*v->gRule)->deltas[2].x, 2 + 1.5);
  ASSERT_EQ(undoCmd(doc()), 1);
  deselectAll(doc(), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
}

// A pattern with alternate sets opens read-only in mode 0; in mode 2 the accepted rule is also
// set 2's. Notch-direction mode on a corner edits its position rule; on a curve point the
// direction rule, and a point without a position rule gets one along.
TEST_F(GradePoint, AlternateSetsAndDirectionRules) {
  PatRec **p = graded(0);
  (*p)->upkeep |= kUpkeepAltSets;
  VertexRec *v = nthVertex(p, 1);
  gScript.acts = {kCancel, kOkChanged};
  doGradePointCmd(v);
  (*(*doc())->state)->gradeMode = 2;
  doGradePointCmd(v);
  EXPECT_EQ(gScript.readOnly, (std::vector<int>{1, 0}));
  EXPECT_EQ(v->gRuleAlt2, v->gRule);
  (*(*doc())->state)->gradeMode = 0;
  (*p)->upkeep &= (uint8_t)~kUpkeepAltSets;

  /* Menu item 8: the direction mode, no point given, no stepping. */
  VertexRec *corner = nthVertex(p, 2), *curve = nthVertex(p, 3);
  ASSERT_EQ(makeNotchVertex(curve, 1), 1);
  disposeGRule(curve->gRule);
  curve->gRule = nullptr;
  for (VertexRec *w : {corner, curve}) {
    SCOPED_TRACE(w == curve);
    deselectAll(doc(), 1);
    selectVertex(w, 1);
    GRuleRec **pos = w->gRule;
    gScript = Script{};
    gScript.acts = {kOkChanged};
    EXPECT_EQ(doUndoableCmd(kCodeGradePoint, 0, 0, registeredCallback(kCodeGradePoint), cmdArgs(1)), 1);
    if (w == corner) {
      EXPECT_NE(w->gRule, pos);  /* the position rule was edited */
      EXPECT_EQ(w->dirGRule, nullptr);
    } else {
      EXPECT_NE(w->dirGRule, nullptr);
      EXPECT_NE(w->gRule, nullptr);
    }
  }
}

// OK-and-next walks the inner points; the reference point is stepped over, the step back
// returns, and a request without a rule change is not recorded.
TEST_F(GradePoint, SteppingSkipsTheReferencePoint) {
  PatRec **p = graded(0);
  /* Each new point goes in front of the first: made b, ref, a, the ring runs a, ref, b. */
  VertexRec *b = addPatPoint(30, 10, p);
  VertexRec *ref = addPatPoint(20, 10, p);
  VertexRec *a = addPatPoint(10, 10, p);
  ASSERT_TRUE(a && ref && b);
  ASSERT_EQ(a->next, ref);
  ASSERT_EQ(ref->next, b);
  for (VertexRec *w : {a, ref, b}) w->flags &= (uint16_t)~(kVFlagSel1 | kVFlagSel2);
  (*p)->refPoint = ref;
  gScript.acts = {kOkUnchanged, kOkChanged, kCancel};
  gScript.steps = {kGradeStepNext, kGradeStepPrev, 0};
  doGradePointCmd(a);
  EXPECT_EQ(gScript.points, (std::vector<VertexRec *>{a, b, a}));
  EXPECT_EQ(list()->count, 1);
  EXPECT_TRUE(a->flags & kVFlagSel1);
}

}  // namespace
