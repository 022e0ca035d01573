// The grading commands of the selection: switching graded outlines on and off for selected
// patterns and their linked copies, removing grading (code 46) and mirroring grade rules in x
// or y (code 52), each recorded command compared with the document before it after Undo.
#include "undofixture.h"

#include <math.h>

#include "design/commands/gradingsel.h"
#include "patmodel/gradedbound.h"
#include "patmodel/innerpts.h"

using namespace undotest;

namespace {

class GradingSelTest : public UndoTest {
 protected:
  void TearDown() override {
    alertLogClear();
    UndoTest::TearDown();
  }
  /* A square at x graded over S, M, L (base S, one unit a size outward). */
  PatRec **graded(double x) {
    PatRec **p = square(x, 0, 40);
    gradeOver(p, {"S", "M", "L"});
    return p;
  }
  int32_t mode() { return (*(*doc())->state)->gradeMode; }
  void setMode(int32_t m) { (*(*doc())->state)->gradeMode = m; }
};

// Two selected patterns, one showing graded outlines and one not, swap; a linked copy that is
// not selected follows its parent, a selected one is switched once as a pattern of its own.
// Nothing is recorded and the command reports no change of the document.
TEST_F(GradingSelTest, ToggleSwapsSelectedPatternsAndFollowsUnselectedCopies) {
  PatRec **shown = graded(0), **bare = graded(100), **other = graded(200);
  PatRec **copy = graded(300), **selCopy = graded(400);
  ASSERT_EQ(buildGradedBounds(shown), 1);
  ASSERT_EQ(linkChildPat(copy, bare, 0, 0), 1);
  ASSERT_EQ(linkChildPat(selCopy, bare, 0, 0), 1);
  for (PatRec **p : {shown, bare, selCopy}) selectWhole(p);
  EXPECT_EQ(doToggleGradedDisplayCmd(), 0);
  EXPECT_EQ((*shown)->gradedBounds, nullptr);
  EXPECT_NE((*bare)->gradedBounds, nullptr);
  EXPECT_NE((*copy)->gradedBounds, nullptr);
  EXPECT_NE((*selCopy)->gradedBounds, nullptr);
  EXPECT_EQ((*other)->gradedBounds, nullptr);
  EXPECT_EQ(list()->count, 0);
  /* Again: everything is back as it was. */
  EXPECT_EQ(doToggleGradedDisplayCmd(), 0);
  EXPECT_NE((*shown)->gradedBounds, nullptr);
  for (PatRec **p : {bare, copy, selCopy, other}) EXPECT_EQ((*p)->gradedBounds, nullptr);
}

// Building graded outlines with 1 MB or less free is refused with error 38 before anything
// changes; removing them (every selected pattern shows them) needs no memory.
TEST_F(GradingSelTest, ToggleRefusesToBuildWhenMemoryIsShort) {
  PatRec **shown = graded(0), **bare = graded(100);
  ASSERT_EQ(buildGradedBounds(shown), 1);
  selectWhole(shown);
  selectWhole(bare);
  tbMemSetFreeMem(kUndoMemReserve);
  alertLogClear();
  EXPECT_EQ(doToggleGradedDisplayCmd(), 0);
  EXPECT_EQ(alertLogCount(), 1);
  EXPECT_NE((*shown)->gradedBounds, nullptr);
  EXPECT_EQ((*bare)->gradedBounds, nullptr);
  deselectPat(bare, 1);
  EXPECT_EQ(doToggleGradedDisplayCmd(), 0);
  EXPECT_EQ((*shown)->gradedBounds, nullptr);
  tbMemSetFreeMem(-1);
}

// Removing grading: in mode 0 every set of a selected point goes, in an alternate mode only
// the set in use (the alternate slot that shares it is emptied, an own alternate stays). The
// command is recorded and Undo gives every rule back.
TEST_F(GradingSelTest, RemoveTakesAllSetsInModeZeroAndTheSetInUseOtherwise) {
  for (int32_t m : {0, 1}) {
    SCOPED_TRACE(m);
    PatRec **p = graded(0);
    VertexRec *v = nthVertex(p, 1), *w = nthVertex(p, 2);
    v->gRuleAlt1 = v->gRule;   /* shared */
    v->gRuleAlt2 = newGRule(0, 3);  /* its own */
    setMode(m);
    selectVertex(v, 1);
    selectVertex(w, 1);
    const std::string before = serialise(doc());
    ASSERT_EQ(doRemoveGradingCmd(), 1);
    EXPECT_EQ(v->gRule, nullptr);
    EXPECT_EQ(v->gRuleAlt1, nullptr);
    EXPECT_EQ(v->gRuleAlt2 != nullptr, m != 0);
    EXPECT_EQ(w->gRule, nullptr);
    EXPECT_NE(nthVertex(p, 0)->gRule, nullptr);  /* not selected */
    ASSERT_EQ(undoCmd(doc()), 1);
    EXPECT_EQ(firstDiff(serialise(doc()), before), "");
    setMode(0);
    clearUndoList(doc());
    deletePat((*doc())->firstPat, 1);  /* Undo put the snapshot's pattern in p's place */
  }
}

// Nothing graded in the selection: beep 19 and nothing recorded, the document unchanged. A
// selected pattern's ungraded cut line or inner points change nothing either.
TEST_F(GradingSelTest, RemoveWithNothingGradedBeepsAndRecordsNothing) {
  PatRec **p = square(0, 0, 40);
  addLine(1, 0, 5)->flags |= kObjSel1;
  clearBeepLog();
  EXPECT_EQ(doRemoveGradingCmd(), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepNoGrading);
  EXPECT_EQ(list()->count, 0);
  selectWhole(p);
  clearBeepLog();
  EXPECT_EQ(doRemoveGradingCmd(), 0);
  EXPECT_EQ(gBeepCount, 1);
  EXPECT_EQ(list()->count, 0);
}

// Mirroring in y: dy 0.3 of size 2 becomes -0.3, x and the base size stay; twice gives the
// rule back; in x only dx changes. A shared alternate is flipped once with the current set;
// an own alternate only when all sets are concerned (mode 0 on a pattern with alternates).
TEST_F(GradingSelTest, MirrorNegatesOneAxisOfTheSelectedPointsRules) {
  PatRec **p = graded(0);
  VertexRec *v = nthVertex(p, 1);
  (*v->gRule)->deltas[2] = DPoint{0.5, 0.3};
  v->gRuleAlt1 = v->gRule;
  GRuleRec **own = newGRule(0, 3);
  (*own)->deltas[2] = DPoint{0.5, 0.3};
  v->gRuleAlt2 = own;
  selectVertex(v, 1);
  const std::string before = serialise(doc());

  ASSERT_EQ(doMirrorGradingCmd(kAxisY), 1);
  EXPECT_DOUBLE_EQ((*v->gRule)->deltas[2].y, -0.3);
  EXPECT_DOUBLE_EQ((*v->gRule)->deltas[2].x, 0.5);
  EXPECT_DOUBLE_EQ((*v->gRule)->deltas[0].y, 0.0);
  EXPECT_DOUBLE_EQ((*own)->deltas[2].y, 0.3);  /* no alternate sets on the pattern */
  ASSERT_EQ(doMirrorGradingCmd(kAxisY), 1);
  EXPECT_DOUBLE_EQ((*v->gRule)->deltas[2].y, 0.3);
  ASSERT_EQ(doMirrorGradingCmd(kAxisX), 1);
  EXPECT_DOUBLE_EQ((*v->gRule)->deltas[2].x, -0.5);
  EXPECT_DOUBLE_EQ((*v->gRule)->deltas[2].y, 0.3);
  for (int i = 0; i < 3; i++) ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");

  /* Undo put the snapshot's pattern in p's place. */
  p = (*doc())->firstPat;
  v = nthVertex(p, 1);
  own = v->gRuleAlt2;
  deselectAll(doc(), 1);
  selectVertex(v, 1);
  (*p)->upkeep |= kUpkeepAltSets;
  EXPECT_EQ(selAltPatsHaveSelNode(), 1);
  ASSERT_EQ(doMirrorGradingCmd(kAxisY), 1);
  EXPECT_DOUBLE_EQ((*v->gRule)->deltas[2].y, -0.3);
  EXPECT_DOUBLE_EQ((*own)->deltas[2].y, -0.3);
  setMode(1);
  EXPECT_EQ(mode(), 1);
  ASSERT_EQ(doMirrorGradingCmd(kAxisY), 1);
  EXPECT_DOUBLE_EQ((*v->gRule)->deltas[2].y, 0.3);
  EXPECT_DOUBLE_EQ((*own)->deltas[2].y, -0.3);  /* the alternate modes touch the set in use */
  setMode(0);
}

// Mirroring points without rules beeps 19 and records nothing; an unknown axis does nothing.
TEST_F(GradingSelTest, MirrorWithoutRulesBeepsAndRecordsNothing) {
  PatRec **p = square(0, 0, 40);
  selectWhole(p);
  clearBeepLog();
  EXPECT_EQ(doMirrorGradingCmd(kAxisX), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepNoGrading);
  EXPECT_EQ(list()->count, 0);
  EXPECT_EQ(flipSelGRules(3, 0), 0);
}

// Anchoring at a point whose rule gives size 2 the delta (2, 2): every other outline point
// loses that delta in size 2 (its own was also (2, 2)), the point's rules become zero, and so
// every size keeps its shape. A point of a linked copy anchors the parent and the copy. A point
// without a rule changes nothing.
TEST_F(GradingSelTest, AnchorSubtractsThePointsDeltasFromThePatternAndItsCopies) {
  PatRec **parent = graded(0), **copy = graded(100);
  ASSERT_EQ(linkChildPat(copy, parent, 0, 0), 1);
  VertexRec *v = nthVertex(copy, 1);
  (*v->gRule)->deltas[2] = DPoint{1.0, 0.5};
  selectVertex(v, 1);
  EXPECT_EQ(doAnchorGradingCmd(), 1);
  for (PatRec **p : {parent, copy})
    for (int k : {0, 2, 3}) {
      SCOPED_TRACE(k);
      EXPECT_DOUBLE_EQ((*nthVertex(p, k)->gRule)->deltas[2].x, 1.0);
      EXPECT_DOUBLE_EQ((*nthVertex(p, k)->gRule)->deltas[2].y, 1.5);
    }
  EXPECT_DOUBLE_EQ((*v->gRule)->deltas[2].x, 0.0);
  EXPECT_DOUBLE_EQ((*v->gRule)->deltas[2].y, 0.0);
  EXPECT_NE((*parent)->status & kStatusGradedStale, 0);

  deselectVertex(v, 1);
  PatRec **bare = square(300, 0, 40);
  selectVertex(nthVertex(bare, 0), 1);
  EXPECT_EQ(doAnchorGradingCmd(), 0);
  deselectVertex(nthVertex(bare, 0), 1);
  EXPECT_EQ(doAnchorGradingCmd(), 0);  /* nothing selected */
}

// Anchoring at reference points: a pattern without one gets the internal message and the
// others are anchored; graded outlines shown are rebuilt at once.
TEST_F(GradingSelTest, AnchorAtReferencePointsReportsPatternsWithoutOne) {
  PatRec **with = graded(0), **without = graded(100);
  VertexRec *ref = addPatRefPoint(with);
  ASSERT_NE(ref, nullptr);
  GRuleRec **r = newGRule(0, 3);
  (*r)->deltas[1] = DPoint{0.25, 0};
  (*r)->deltas[2] = DPoint{0.5, 0};
  ref->gRule = r;
  ASSERT_EQ(buildGradedBounds(with), 1);
  selectWhole(with);
  selectWhole(without);
  alertLogClear();
  EXPECT_EQ(doAnchorAtRefPointCmd(), 1);
  EXPECT_EQ(alertLogCount(), 1);
  EXPECT_DOUBLE_EQ((*nthVertex(with, 0)->gRule)->deltas[2].x, 1.5);
  EXPECT_DOUBLE_EQ((*ref->gRule)->deltas[2].x, 0.0);
  EXPECT_DOUBLE_EQ((*nthVertex(without, 0)->gRule)->deltas[2].x, 2.0);
  ASSERT_NE((*with)->gradedBounds, nullptr);
  EXPECT_EQ((*with)->status & kStatusGradedStale, 0);  /* rebuilt */
  /* Only patterns without a reference point: nothing changed. */
  deselectPat(with, 1);
  alertLogClear();
  EXPECT_EQ(doAnchorAtRefPointCmd(), 0);
}

// Command 40 sets the reference point's own rules to zero and is recorded (Undo brings the
// rules back); a reference point without rules is not done and nothing is recorded, while a
// pattern without a reference point counts as done.
TEST_F(GradingSelTest, ClearingReferencePointGradingIsUndoable) {
  PatRec **p = graded(0);
  VertexRec *ref = addPatRefPoint(p);
  ASSERT_NE(ref, nullptr);
  selectWhole(p);
  EXPECT_EQ(doClearRefPointGradingCmd(), 0);
  EXPECT_EQ(list()->count, 0);
  GRuleRec **r = newGRule(0, 3);
  (*r)->deltas[2] = DPoint{0.5, 0.5};
  ref->gRule = r;
  const std::string before = serialise(doc());
  ASSERT_EQ(doClearRefPointGradingCmd(), 1);
  EXPECT_DOUBLE_EQ((*ref->gRule)->deltas[2].x, 0.0);
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
  deselectAll(doc(), 1);
  PatRec **noRef = square(100, 0, 20);
  selectWhole(noRef);
  EXPECT_EQ(doClearRefPointGradingCmd(), 1);
}

}  // namespace
