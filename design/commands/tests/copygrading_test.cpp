// Copying grading between points: copy, add and subtract of a clicked point's grading onto the
// selected points, one axis or both; a run of rules copied vertex by vertex; size lists that
// differ; both alternate sets in the combined display mode. Every change is one Undo step.
#include "gradingfixture.h"

#include "design/commands/copygrading.h"
#include "design/commands/editmodes.h"
#include "patmodel/altsets.h"
#include "platform/toolbox/sound.h"

using namespace gradingtest;

namespace {

class CopyGrading : public GradingTest {
 protected:
  /* Source pattern A (its first vertex graded (0.3, 0.7) a size from the base M) and target
     pattern B with zero rules but on its third vertex, which is selected. */
  void build(bool targetRuled, DPoint targetDelta) {
    a = square(0, 0, 40, "A");
    b = square(100, 0, 40, "B");
    zeroRules(a, fiveSizes(), 2);
    disposeGRule((*a)->outline->gRule);
    (*a)->outline->gRule = rule(fiveSizes(), 2, {{-0.6, -1.4}, {-0.3, -0.7}, {0, 0}, {0.3, 0.7}, {0.6, 1.4}});
    zeroRules(b, fiveSizes(), 2);
    target = nthVertex(b, 2);
    disposeGRule(target->gRule);
    target->gRule = targetRuled ? rule(fiveSizes(), 2, {{}, {}, {}, targetDelta, {}}) : nullptr;
    selectVertex(target, 1);
  }
  long copyFrom(VertexRec *source, int32_t axes, int32_t mode, int16_t mods = 0) {
    enterCopyGradeMode(axes, mode);
    return clickCopyGradeSource(Point{0, 0}, source->pos, mods);
  }
  PatRec **a = nullptr, **b = nullptr;
  VertexRec *target = nullptr;
};

// Copy, add and subtract for both axes or one, onto a point with or without a rule; the mode
// ends, and one Undo gives back the document's bytes.
TEST_F(CopyGrading, MergeModesAndAxes) {
  struct Case {
    const char *what;
    int32_t axes, mode;
    int16_t mods;
    bool ruled;
    DPoint had, want;  /* size L, before and after */
  };
  const Case cases[] = {
      {"copy x only onto an unruled point", kGRuleAxisX, kModeCopyGrade, 0, false, {}, {0.3, 0}},
      {"copy y only onto a ruled point", kGRuleAxisY, kModeCopyGrade, 0, true, {0.2, 0.1}, {0.2, 0.7}},
      {"add both", kGRuleAxisBoth, kModeAddGrade, 0, true, {0.2, 0.1}, {0.5, 0.8}},
      {"subtract with the shift key", kGRuleAxisBoth, kModeAddGrade, kSubtractModifier, true,
       {0.2, 0.1}, {-0.1, -0.6}},
      {"subtract x only onto an unruled point", kGRuleAxisX, kModeAddGrade, kSubtractModifier,
       false, {}, {-0.3, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    build(c.ruled, c.had);
    const std::string before = serialise(doc());
    ASSERT_EQ(copyFrom((*a)->outline, c.axes, c.mode, c.mods), 1);
    EXPECT_EQ((*(*doc())->state)->editMode, 0);
    EXPECT_EQ((*(*doc())->state)->auxCount, 0);
    ASSERT_NE(target->gRule, nullptr);
    EXPECT_NEAR((*target->gRule)->deltas[3].x, c.want.x, 1e-12);
    EXPECT_NEAR((*target->gRule)->deltas[3].y, c.want.y, 1e-12);
    if (!c.ruled) {  /* the other axis is zero in every size */
      for (int s = 0; s < 5; s++) {
        const DPoint d = (*target->gRule)->deltas[s];
        EXPECT_EQ(c.axes == kGRuleAxisX ? d.y : d.x, 0) << "size " << s;
      }
    }
    // Neither the source nor an unselected point changed.
    EXPECT_EQ((*(*a)->outline->gRule)->deltas[3].x, 0.3);
    EXPECT_EQ((*nthVertex(b, 1)->gRule)->deltas[3].x, 0);
    EXPECT_EQ(undoCmd(doc()), 1);
    EXPECT_EQ(firstDiff(serialise(doc()), before), "");
    clearUndoList(doc());
    deletePat(a, 1);
    deletePat(b, 1);
  }
}

// An ungraded source is refused with beep 20, the mode ends and nothing is recorded.
TEST_F(CopyGrading, UngradedSourceBeeps) {
  build(false, {});
  disposeGRule(nthVertex(a, 1)->gRule);
  nthVertex(a, 1)->gRule = nullptr;
  EXPECT_EQ(copyFrom(nthVertex(a, 1), kGRuleAxisBoth, kModeCopyGrade), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepSourceUngraded);
  EXPECT_EQ((*(*doc())->state)->editMode, 0);
  EXPECT_EQ(undoRecords(), 0);
  EXPECT_EQ(target->gRule, nullptr);
}

// A pattern whose size list differs is reported once and its selected points are left alone;
// the others get the copy.
TEST_F(CopyGrading, OtherSizeListIsReportedAndSkipped) {
  build(false, {});
  PatRec **c = square(200, 0, 40, "C");
  zeroRules(c, {"1", "2", "3"}, 1);
  selectVertex(nthVertex(c, 0), 1);
  selectVertex(nthVertex(c, 1), 1);
  alertLogClear();
  ASSERT_EQ(copyFrom((*a)->outline, kGRuleAxisBoth, kModeCopyGrade), 1);
  EXPECT_EQ(alertLogCount(), 1);
  EXPECT_EQ((*target->gRule)->deltas[3].x, 0.3);
  EXPECT_EQ((*nthVertex(c, 0)->gRule)->sizeCount, 3);
  EXPECT_EQ((*nthVertex(c, 0)->gRule)->deltas[2].x, 0);
}

// A run: the selected target vertices 3, 4 and 7, counted from the clicked target start 3,
// get the rules of the source start and of its next two vertices.
TEST_F(CopyGrading, RunOntoSelectedVertices) {
  a = addPat({{0, 0}, {20, 0}, {40, 0}, {60, 0}, {60, 40}, {40, 40}, {20, 40}, {0, 40}}, "A");
  b = addPat({{100, 0}, {120, 0}, {140, 0}, {160, 0}, {160, 40}, {140, 40}, {120, 40}, {100, 40}}, "B");
  for (int i = 0; i < 8; i++)
    nthVertex(a, i)->gRule = rule(fiveSizes(), 2, {{}, {}, {}, {(double)i, 0}, {}});
  zeroRules(b, fiveSizes(), 2);
  for (int i : {3, 4, 7}) selectVertex(nthVertex(b, i), 1);
  const std::string before = serialise(doc());
  click(nthVertex(b, 3)->pos);
  ASSERT_EQ(clickCopyGradeRun(Point{0, 0}, nthVertex(a, 5)->pos, 0), 1);
  EXPECT_EQ((*nthVertex(b, 3)->gRule)->deltas[3].x, 5);
  EXPECT_EQ((*nthVertex(b, 4)->gRule)->deltas[3].x, 6);
  EXPECT_EQ((*nthVertex(b, 7)->gRule)->deltas[3].x, 7);
  EXPECT_EQ((*nthVertex(b, 5)->gRule)->deltas[3].x, 0);
  EXPECT_NE(nthVertex(b, 3)->gRule, nthVertex(a, 5)->gRule);  /* a copy of its own */
  EXPECT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
}

// The run's refusals: each ends the mode, beeps and records nothing.
TEST_F(CopyGrading, RunRefusals) {
  a = square(0, 0, 40, "A");
  b = square(100, 0, 40, "B");
  zeroRules(a, fiveSizes(), 2);
  zeroRules(b, fiveSizes(), 2);
  selectVertex(nthVertex(b, 1), 1);
  struct Case {
    const char *what;
    DPoint first;
    bool second;
    DPoint at;
    short beep;  /* 0: the plain beep */
  };
  const Case cases[] = {
      {"no vertex at the first click", {20, 20}, false, {}, kBeepNoVertexAtClick},
      {"the source is selected", {140, 0}, false, {}, 0},
      {"the source lies in the target's pattern", {100, 0}, false, {}, 0},
      {"the second click misses a selected vertex", {0, 0}, true, {100, 0}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    setEditMode(kModeCopyGradeRun, 0);
    clearBeepLog();
    const long plain = tbSoundBeepCount();
    if (c.second) click(c.at);
    EXPECT_EQ(clickCopyGradeRun(Point{0, 0}, c.first, 0), 0);
    FlushEvents(everyEvent, 0);  /* a click a refusal left unread */
    if (c.beep) EXPECT_EQ(gLastBeepMessage, c.beep);
    else EXPECT_GT(tbSoundBeepCount(), plain);
    EXPECT_EQ((*(*doc())->state)->editMode, 0);
    EXPECT_EQ(undoRecords(), 0);
  }
}

// With alternate sets in the combined display mode, both sets receive the copy, and the
// document is back in mode 0.
TEST_F(CopyGrading, BothAlternateSetsReceiveTheCopy) {
  a = square(0, 0, 40, "A");
  zeroRules(a, fiveSizes(), 2);
  VertexRec *src = (*a)->outline;
  disposeGRule(src->gRule);
  src->gRule = rule(fiveSizes(), 2, {{}, {}, {}, {0.4, 0}, {}});
  (*(*doc())->state)->gradeMode = 1;
  ASSERT_EQ(enablePatAltGrading(a), 1);
  for (VertexRec *v = (*a)->outline;;) {
    v->gRuleAlt2 = rule(fiveSizes(), 2, {});
    if ((v = v->next) == (*a)->outline) break;
  }
  disposeGRule(src->gRuleAlt2);
  src->gRuleAlt2 = rule(fiveSizes(), 2, {{}, {}, {}, {0, 0.9}, {}});
  setGradingMode(doc(), 0);
  target = nthVertex(a, 2);
  selectVertex(target, 1);
  ASSERT_EQ(copyFrom(src, kGRuleAxisBoth, kModeCopyGrade), 1);
  EXPECT_EQ((*(*doc())->state)->gradeMode, 0);
  ASSERT_NE(target->gRuleAlt1, nullptr);
  ASSERT_NE(target->gRuleAlt2, nullptr);
  EXPECT_EQ((*target->gRuleAlt1)->deltas[3].x, 0.4);
  EXPECT_EQ((*target->gRuleAlt2)->deltas[3].y, 0.9);
}

}  // namespace
