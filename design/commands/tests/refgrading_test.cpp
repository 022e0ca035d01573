// Grading from reference points: a point between two clicked points keeps its place between
// them in every size; the ratio command carries points along their line from the first point;
// Align Sizes turns the sizes so an edge keeps its base direction. Refusals record nothing.
#include "gradingfixture.h"

#include <math.h>

#include "design/commands/editmodes.h"
#include "design/commands/refgrading.h"
#include "patmodel/gradedbound.h"

using namespace gradingtest;

namespace {

class RefGrading : public GradingTest {
 protected:
  long between(VertexRec *a, VertexRec *b) {
    setEditMode(kModeGradeBetween, 0);
    click(b->pos);
    return clickGradeBetween(Point{0, 0}, a->pos, 0);
  }
  long byRatio(VertexRec *a, DPoint b) {
    setEditMode(kModeGradeByRatio, 0);
    click(b);
    return clickGradeByRatio(Point{0, 0}, a->pos, 0);
  }
};

// A point halfway on A-B ends, in every size, halfway between the graded A and B; one Undo
// gives the bytes back.
TEST_F(RefGrading, HalfwayStaysHalfwayInEverySize) {
  PatRec **p = addPat({{0, 0}, {25, 0}, {50, 0}, {50, 50}, {0, 50}}, "P");
  VertexRec *a = nthVertex(p, 0), *mid = nthVertex(p, 1), *b = nthVertex(p, 2);
  a->gRule = rule(fiveSizes(), 2, {{-0.4, 0.2}, {-0.2, 0.1}, {}, {0.1, -0.3}, {0.3, -0.5}});
  b->gRule = rule(fiveSizes(), 2, {{1, 0}, {0.5, 0.5}, {}, {-1, 2}, {2, 1}});
  selectVertex(mid, 1);
  const std::string before = serialise(doc());
  ASSERT_EQ(between(a, b), 1);
  ASSERT_NE(mid->gRule, nullptr);
  for (int32_t s = 0; s < 5; s++) {
    const DPoint ga = gradedVertexPos(a, s), gb = gradedVertexPos(b, s), gm = gradedVertexPos(mid, s);
    EXPECT_NEAR(gm.x, (ga.x + gb.x) / 2, 1e-9) << "size " << s;
    EXPECT_NEAR(gm.y, (ga.y + gb.y) / 2, 1e-9) << "size " << s;
  }
  EXPECT_EQ((*(*doc())->state)->editMode, 0);
  EXPECT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
}

// The refusals of the two-point modes: nothing is recorded and the mode ends.
TEST_F(RefGrading, TwoPointRefusals) {
  PatRec **p = square(0, 0, 50, "P");
  PatRec **q = square(50, 0, 50, "Q");  /* its first vertex lies on P's second */
  VertexRec *a = nthVertex(p, 0), *b = nthVertex(p, 1);
  selectVertex(nthVertex(p, 2), 1);
  struct Case {
    const char *what;
    int32_t mode;
    bool graded;
    DPoint first, second;
    short beep;
  };
  const Case cases[] = {
      {"mode 43: no point at the first click", kModeGradeBetween, true, {20, 20}, {50, 0}, kBeepNoPointAtClick},
      {"mode 43: the second click on the first point", kModeGradeBetween, true, {0, 0}, {0, 0}, kBeepSecondPointMissed},
      {"mode 43: the second click misses", kModeGradeBetween, true, {0, 0}, {20, 20}, kBeepSecondPointMissed},
      {"mode 43: neither point graded", kModeGradeBetween, false, {0, 0}, {50, 0}, kBeepPointsUngraded},
      {"mode 70: the second click misses", kModeGradeByRatio, true, {0, 0}, {20, 20}, kBeepNoPointAtClick},
      {"mode 70: the second point at the first's place", kModeGradeByRatio, true, {50, 0}, {50, 0}, kBeepSecondPointMissed},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    disposeGRule(b->gRule);
    b->gRule = c.graded ? rule(fiveSizes(), 2, {{}, {}, {}, {1, 0}, {}}) : nullptr;
    clearBeepLog();
    setEditMode(c.mode, 0);
    click(c.second);
    const long r = c.mode == kModeGradeBetween ? clickGradeBetween(Point{0, 0}, c.first, 0)
                                               : clickGradeByRatio(Point{0, 0}, c.first, 0);
    FlushEvents(everyEvent, 0);  /* a click a refusal left unread */
    EXPECT_EQ(r, 0);
    EXPECT_EQ(gLastBeepMessage, c.beep);
    EXPECT_EQ((*(*doc())->state)->editMode, 0);
    EXPECT_EQ(undoRecords(), 0);
    EXPECT_EQ(nthVertex(p, 2)->gRule, nullptr);
  }
  (void)a;
  (void)q;
}

// A ungraded, B 10 cm away moving 1 cm along A-B in size 5: a point on A-B 5 cm from A moves
// 0.5 cm away from A (ratio 1.1). Its earlier rule goes, even in sizes A and B leave alone.
TEST_F(RefGrading, RatioCarriesPointsAlongTheirLine) {
  PatRec **p = addPat({{0, 0}, {25, 0}, {50, 0}, {50, 50}, {0, 50}}, "P");
  VertexRec *a = nthVertex(p, 0), *pt = nthVertex(p, 1), *b = nthVertex(p, 2);
  zeroRules(p, fiveSizes(), 2);
  disposeGRule(a->gRule);
  a->gRule = nullptr;
  disposeGRule(b->gRule);
  b->gRule = rule(fiveSizes(), 2, {{}, {}, {}, {}, {1, 0}});
  disposeGRule(pt->gRule);
  pt->gRule = rule(fiveSizes(), 2, {{0, 3}, {}, {}, {}, {}});
  selectVertex(pt, 1);
  const std::string before = serialise(doc());
  ASSERT_EQ(byRatio(a, b->pos), 1);
  ASSERT_NE(pt->gRule, nullptr);
  EXPECT_NEAR((*pt->gRule)->deltas[4].x, 0.5, 1e-12);
  EXPECT_NEAR((*pt->gRule)->deltas[4].y, 0, 1e-12);
  EXPECT_NEAR((*pt->gRule)->deltas[0].y, 0, 1e-12);  /* the old grading is gone */
  EXPECT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
}

// Aligning an edge whose ends already move along its line changes only the direction of the
// sizes that turned it; refusals: two patterns (beep 108), a cut line of its own (message 48).
TEST_F(RefGrading, AlignSizesKeepsTheEdgeOnItsLine) {
  PatRec **p = square(0, 0, 50, "P");
  VertexRec *a = nthVertex(p, 0), *b = nthVertex(p, 1);
  zeroRules(p, fiveSizes(), 2);
  /* Size 4 turns the edge a-b; size 3 moves its ends along it. */
  disposeGRule(b->gRule);
  b->gRule = rule(fiveSizes(), 2, {{}, {}, {}, {1, 0}, {0, 2}});
  disposeGRule(a->gRule);
  a->gRule = rule(fiveSizes(), 2, {{}, {}, {}, {0.5, 0}, {}});
  selectVertex(a, 1);
  selectVertex(b, 1);
  const DPoint size3a = gradedVertexPos(a, 3), size3b = gradedVertexPos(b, 3);
  ASSERT_EQ(doAlignSizesCmd(), 1);
  for (int32_t s = 0; s < 5; s++) {
    const DPoint ga = gradedVertexPos(a, s), gb = gradedVertexPos(b, s);
    EXPECT_NEAR(ga.y, 0, 1e-9) << "size " << s;
    EXPECT_NEAR(gb.y, 0, 1e-9) << "size " << s;
  }
  EXPECT_NEAR(gradedVertexPos(a, 3).x, size3a.x, 1e-9);
  EXPECT_NEAR(gradedVertexPos(b, 3).x, size3b.x, 1e-9);
  EXPECT_EQ(undoRecords(), 1);

  PatRec **q = square(100, 0, 50, "Q");
  deselectAll(doc(), 1);
  selectVertex(a, 1);
  selectVertex(nthVertex(q, 1), 1);
  clearBeepLog();
  EXPECT_EQ(doAlignSizesCmd(), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepAlignTwoPats);
  deselectAll(doc(), 1);
  selectVertex(a, 1);
  selectVertex(b, 1);
  (*p)->seamMode &= (uint8_t)~kSeamFollows;
  clearMessageLog();
  EXPECT_EQ(doAlignSizesCmd(), 0);
  EXPECT_EQ(gLastMessage, kMsgAlignNotEligible);
  EXPECT_EQ(undoRecords(), 1);
}

}  // namespace
