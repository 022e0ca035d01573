// The grading tool's handles and the update of one vertex's graded copies: which handles a rule
// shows, what a drag by a known amount does to the rule and to the graded outlines (only the
// vertex's own copies, unless a relative rule forces the whole pattern), the tool's refusals,
// and the per-point rotation of rules that shares these rules' invariants.
#include "undofixture.h"

#include <math.h>

#include "design/commands/editmodes.h"
#include "design/commands/gradedrefresh.h"
#include "design/commands/gradehandles.h"
#include "design/commands/gradingsel.h"
#include "patmodel/gradedbound.h"
#include "platform/toolbox/sound.h"

using namespace undotest;

namespace {

class GradeHandles : public UndoTest {
 protected:
  void TearDown() override {
    if (state()->editMode) exitEditMode();
    UndoTest::TearDown();
  }
  DocStateRec *state() { return *(*doc())->state; }
  /* A square graded over XS, S, M, L, XL (base S) with its graded outlines; every size
     explicit. */
  PatRec **graded(double x) {
    PatRec **p = square(x, 0, 40);
    gradeOver(p, {"XS", "S", "M", "L", "XL"});
    VertexRec *v = (*p)->outline;
    do {
      (*v->gRule)->baseSize = 1;
      for (int i = 0; i < 5; i++) (*v->gRule)->deltas[i] = DPoint{i - 1.0, i - 1.0};
      v = v->next;
    } while (v != (*p)->outline);
    EXPECT_EQ(buildGradedBounds(p), 1);
    return p;
  }
  const DPoint *handles() { return state()->pointList ? (const DPoint *)*state()->pointList : nullptr; }
};

// One handle per explicit size or base, at position + delta x 5, with the base's index; a rule
// with the base alone shows the point itself and beeps once, and the mode still starts.
TEST_F(GradeHandles, HandlesFollowTheExplicitSizes) {
  PatRec **p = graded(0);
  VertexRec *v = nthVertex(p, 1);
  (*v->gRule)->isExplicit[2] = 0;
  long beeps = tbSoundBeepCount();
  startGradeHandleMode(v);
  EXPECT_EQ(tbSoundBeepCount(), beeps);
  EXPECT_EQ(state()->editMode, kModeGradeHandles);
  ASSERT_EQ(state()->pointCount, 4);
  EXPECT_EQ(state()->auxCount, 1);
  const int aSize[4] = {0, 1, 3, 4};
  for (int k = 0; k < 4; k++) {
    EXPECT_DOUBLE_EQ(handles()[k].x, v->pos.x + (aSize[k] - 1.0) * kGradeUnit) << k;
    EXPECT_DOUBLE_EQ(handles()[k].y, v->pos.y + (aSize[k] - 1.0) * kGradeUnit) << k;
  }
  exitEditMode();
  EXPECT_EQ(state()->editMode, 0);
  EXPECT_EQ(state()->pointList, nullptr);
  EXPECT_TRUE(v->flags & kVFlagSel1);

  VertexRec *w = nthVertex(p, 2);
  for (int i : {0, 2, 3, 4}) (*w->gRule)->isExplicit[i] = 0;
  beeps = tbSoundBeepCount();
  startGradeHandleMode(w);
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
  EXPECT_EQ(state()->pointCount, 1);
  EXPECT_EQ(state()->editMode, kModeGradeHandles);
}

// A pattern deleted while the mode runs on one of its points: the handles are not drawn from
// the freed point, and ending the mode frees them.
TEST_F(GradeHandles, APointDeletedDuringTheModeIsLetGo) {
  PatRec **p = graded(0);
  startGradeHandleMode(nthVertex(p, 1));
  ASSERT_EQ(state()->editMode, kModeGradeHandles);
  deletePat(p, 1);
  drawGradeHandles();
  EXPECT_EQ(findPointHandleAt(Point{0, 0}), -1);
  exitEditMode();
  EXPECT_EQ(state()->editMode, 0);
  EXPECT_EQ(state()->pointList, nullptr);
  EXPECT_EQ(state()->editObj, 0);
}

// Moving handle k by 5 model units adds 1.0 to its size's delta; the other sizes follow by
// interpolation, and only that vertex's graded copies move: another vertex's copy, put out of
// place on purpose, stays where it was. A move to where the handle was changes nothing.
TEST_F(GradeHandles, ADragMovesOneSizeAndRegradesOnlyThatVertex) {
  PatRec **p = graded(0);
  VertexRec *v = nthVertex(p, 1);
  (*v->gRule)->isExplicit[3] = 0;  /* L is interpolated between M and XL */
  startGradeHandleMode(v);
  GradedBoundRec **chain = (*p)->gradedBounds;
  VertexRec *other = copiesOf(p, 2)[0];
  const DPoint planted = {other->pos.x + 77, other->pos.y};
  other->pos = planted;
  const DPoint h = handles()[2];  /* size M */
  EXPECT_EQ(moveGradeHandle(v, 2, h), 0);
  ASSERT_EQ(moveGradeHandle(v, 2, DPoint{h.x + 5, h.y}), 1);
  EXPECT_DOUBLE_EQ((*v->gRule)->deltas[2].x, 2.0);
  EXPECT_DOUBLE_EQ((*v->gRule)->deltas[2].y, 1.0);
  EXPECT_DOUBLE_EQ((*v->gRule)->deltas[3].x, 2.5);  /* halfway to XL's 3.0 */
  EXPECT_DOUBLE_EQ(handles()[2].x, h.x + 5);
  EXPECT_EQ((*p)->gradedBounds, chain) << "not rebuilt whole";
  const std::vector<VertexRec *> copies = copiesOf(p, 1);  /* XL, L, M, XS */
  ASSERT_EQ(copies.size(), 4u);
  EXPECT_DOUBLE_EQ(copies[1]->pos.x, v->pos.x + 2.5 * kGradeUnit);
  EXPECT_DOUBLE_EQ(copies[2]->pos.x, v->pos.x + 2.0 * kGradeUnit);
  EXPECT_DOUBLE_EQ(other->pos.x, planted.x);
}

// One relative rule anywhere in the outline makes the update rebuild the whole pattern.
TEST_F(GradeHandles, ARelativeRuleForcesTheWholeRebuild) {
  PatRec **p = graded(0);
  VertexRec *rel = nthVertex(p, 3);
  (*rel->gRule)->kind = kGRuleRelAfter;
  (*rel->gRule)->refOffset = 1;
  for (int i = 0; i < 5; i++) (*rel->gRule)->dists[i] = 8.0;
  ASSERT_EQ(rebuildGradedBounds(p), 1);
  VertexRec *other = copiesOf(p, 2)[0];
  other->pos.x += 77;
  const double planted = other->pos.x;
  ASSERT_EQ(updateGradedVertex(nthVertex(p, 1)), 1);
  EXPECT_NE(copiesOf(p, 2)[0]->pos.x, planted);
}

// The tool refuses a point that is not there (3), on a locked pattern (55), with a rule that
// is not absolute (88), and a corner held by both keep flags (47); a drag on a pattern with
// alternate sets in mode 0 beeps 106 and records nothing.
TEST_F(GradeHandles, ToolRefusals) {
  PatRec **p = graded(0), **locked = graded(100);
  (*locked)->attrs |= kAttrLocked;
  VertexRec *prop = nthVertex(p, 1), *kept = nthVertex(p, 2);
  (*prop->gRule)->kind = kGRuleProportional;
  kept->flags |= kVFlagKeep1 | kVFlagKeep2;
  const struct {
    DPoint at;
    short beep;
  } aCase[] = {
      {{500, 500}, kBeepNoPointAt},
      {nthVertex(locked, 0)->pos, kBeepPatLocked},
      {prop->pos, kBeepRuleNotAbsolute},
      {kept->pos, kBeepKeptCorner},
  };
  for (const auto &c : aCase) {
    SCOPED_TRACE(c.beep);
    clearBeepLog();
    EXPECT_EQ(doGradeHandleTool(c.at), 0);
    EXPECT_EQ(gLastBeepMessage, c.beep);
    EXPECT_EQ(state()->editMode, 0);
  }
  (*p)->upkeep |= kUpkeepAltSets;
  VertexRec *v = nthVertex(p, 3);
  doGradeHandleTool(v->pos);
  ASSERT_EQ(state()->editMode, kModeGradeHandles);
  clearBeepLog();
  CmdArgsRec args = cmdArgs(2);
  args.ref1 = (intptr_t)v;
  EXPECT_EQ(doUndoableCmd(kCodeGradeHandleDrag, 0, 0, registeredCallback(kCodeGradeHandleDrag), args), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepAltSetsReadOnly);
  EXPECT_EQ(list()->count, 0);
}

// A quarter turn of a point's rules, four times over, gives the rule back; so does a half turn
// twice, with the rules of every set turned, each shared record once.
TEST_F(GradeHandles, QuarterTurnsOfPointRulesComeBack) {
  PatRec **p = graded(0);
  VertexRec *v = nthVertex(p, 1);
  v->gRuleAlt1 = v->gRule;
  v->gRuleAlt2 = dupGRule(v->gRule, nullptr, kGRuleAxisBoth);
  (*v->gRuleAlt2)->deltas[4] = DPoint{0.7, -0.2};
  GRuleRec **cur = dupGRule(v->gRule, nullptr, kGRuleAxisBoth);
  GRuleRec **alt2 = dupGRule(v->gRuleAlt2, nullptr, kGRuleAxisBoth);
  selectVertex(v, 1);
  const struct {
    double c, s;
    int turns, allSets;
  } aCase[] = {{0, 1, 4, 0}, {-1, 0, 2, 1}};
  for (const auto &c : aCase) {
    SCOPED_TRACE(c.turns);
    for (int t = 0; t < c.turns; t++) {
      ASSERT_EQ(rotateSelPointGRules(c.c, c.s, c.allSets), 1);
      if (t == 0) {
        EXPECT_NEAR((*v->gRule)->deltas[4].x, -3.0, 1e-12);  /* (3, 3) turned */
      }
    }
    for (int i = 0; i < 5; i++) {
      EXPECT_NEAR((*v->gRule)->deltas[i].x, (*cur)->deltas[i].x, 1e-12);
      EXPECT_NEAR((*v->gRule)->deltas[i].y, (*cur)->deltas[i].y, 1e-12);
      EXPECT_NEAR((*v->gRuleAlt2)->deltas[i].x, (*alt2)->deltas[i].x, 1e-12);
      EXPECT_NEAR((*v->gRuleAlt2)->deltas[i].y, (*alt2)->deltas[i].y, 1e-12);
    }
    EXPECT_EQ(v->gRuleAlt1, v->gRule);
  }
  disposeGRule(cur);
  disposeGRule(alt2);
  deselectVertex(v, 1);
  clearBeepLog();
  EXPECT_EQ(rotateSelPointGRules(0, 1, 0), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepNoGrading);
}

}  // namespace
