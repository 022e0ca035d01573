// Size patterns: grading a pattern from one pattern per size in use (the sizes not in use
// interpolated), the picks' refusals, and making a pattern per picked size, named, selected
// and reshaped, which grades back to the nest it came from.
#include "gradingfixture.h"

#include "design/commands/editmodes.h"
#include "design/commands/sizepats.h"
#include "design/garments/sizepick.h"
#include "patmodel/altsets.h"
#include "patmodel/gradedbound.h"
#include "patmodel/innerpts.h"
#include "patmodel/patattrs.h"

using namespace gradingtest;

namespace {

class SizePats : public GradingTest {
 protected:
  /* A square of side 40 + 5 k at (20, 20), drawn over the others: the pattern of the k-th
     size. Its far corner (picked) moves 5 model units, one centimetre, a size. */
  PatRec **sizePat(int k) {
    const double s = 40 + 5 * k, x = 20;
    return addPat({{x, x}, {x + s, x}, {x + s, x + s}, {x, x + s}});
  }
  static DPoint far(PatRec **p) { return nthVertex(p, 2)->pos; }
  static bool hidden(PatRec **p) { return ((*p)->attrs & kAttrLocked) != 0; }
  long pick(const std::vector<DPoint> &pts) {
    setEditMode(kModeGradeFromSizes, 0);
    for (size_t i = 1; i < pts.size(); i++) click(pts[i]);
    return clickGradeFromSizes(Point{0, 0}, pts[0], 0);
  }
  long patCount() {
    long n = 0;
    for (PatRec **p = (*doc())->firstPat; p; p = (*p)->next) n++;
    return n;
  }
};

TEST_F(SizePats, ActiveSizesAreTheSizesInUseAndTheBase) {
  struct Case {
    std::vector<uint8_t> inUse;
    int32_t n, b;
  };
  for (const Case &c : {Case{{1, 1, 0, 0, 1}, 4, 2}, Case{{0, 0, 0, 0, 0}, 1, 0}, Case{{1, 1, 1, 1, 1}, 5, 2}}) {
    setProgramSizes(fiveSizes(), 2, c.inUse);
    int32_t n = -1, b = -1;
    countActiveSizes(&n, &b);
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(b, c.b);
  }
}

// Five sizes, base the third, sizes 1, 2 and 5 in use: four clicks; the base pattern is graded
// to the others, size 4 lies halfway between sizes 3 and 5, the others are hidden and an
// ungraded hidden copy of the base pattern is kept. One Undo gives back the bytes.
TEST_F(SizePats, GradedFromTheSizesInUse) {
  setProgramSizes(fiveSizes(), 2, {1, 1, 0, 0, 1});
  PatRec **pats[5] = {sizePat(0), sizePat(1), sizePat(2), nullptr, sizePat(4)};
  const std::string before = serialise(doc());
  ASSERT_EQ(pick({far(pats[0]), far(pats[1]), far(pats[2]), far(pats[4])}), 1);
  EXPECT_EQ((*(*doc())->state)->editMode, 0);
  PatRec **base = pats[2];
  VertexRec *corner = nthVertex(base, 2);  /* moves (5, 5) model units, one cm, a size */
  ASSERT_NE(corner->gRule, nullptr);
  const double want[5] = {-2, -1, 0, 1, 2};
  for (int s = 0; s < 5; s++) {
    EXPECT_NEAR((*corner->gRule)->deltas[s].x, want[s], 1e-9) << "size " << s;
    EXPECT_NEAR((*corner->gRule)->deltas[s].y, want[s], 1e-9) << "size " << s;
  }
  EXPECT_EQ((*corner->gRule)->isExplicit[3], 0);
  for (int k : {0, 1, 4}) EXPECT_TRUE(hidden(pats[k])) << k;
  EXPECT_FALSE(hidden(base));
  PatRec **copy = nullptr;
  for (PatRec **p = (*doc())->firstPat; p; p = (*p)->next)
    if (p != pats[0] && p != pats[1] && p != pats[2] && p != pats[4]) copy = p;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(patCount(), 5);
  EXPECT_TRUE(hidden(copy));
  EXPECT_EQ((*copy)->outline->gRule, nullptr);
  EXPECT_EQ(nthVertex(copy, 2)->pos.x, nthVertex(base, 2)->pos.x);
  EXPECT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
}

// Only the base in use: the first click grades at once, every delta zero.
TEST_F(SizePats, OnlyTheBaseNeedsOneClick) {
  setProgramSizes(fiveSizes(), 2, {0, 0, 0, 0, 0});
  PatRec **p = sizePat(0);
  ASSERT_EQ(pick({far(p)}), 1);
  ASSERT_NE((*p)->outline->gRule, nullptr);
  for (int s = 0; s < 5; s++) EXPECT_EQ((*nthVertex(p, 2)->gRule)->deltas[s].x, 0);
}

// The picks' refusals: each beeps, ends the mode and records nothing.
TEST_F(SizePats, PickRefusals) {
  setProgramSizes(fiveSizes(), 2, {0, 1, 0, 1, 0});  /* three patterns: sizes 2, 3, 4 */
  PatRec **a = square(0, 0, 40), **b = square(100, 0, 40), **c3 = square(200, 0, 40);
  addPatPoint(220, 20, c3);
  PatRec **five = addPat({{300, 0}, {340, 0}, {350, 20}, {340, 40}, {300, 40}});
  VertexRec *inner = addPatPoint(20, 20, a);
  addPatPoint(120, 20, b);
  (void)five;
  struct Case {
    const char *what;
    std::vector<DPoint> pts;
    short beep;
  };
  const Case cases[] = {
      {"no outline vertex at the first click", {{20, 20}}, kBeepNoVertexAtFirstPick},
      {"no point at a later click", {{0, 0}, {70, 70}}, kBeepPickNoPoint},
      {"an inner point", {{100, 0}, inner->pos}, kBeepPickInnerPoint},
      {"a point picked twice", {{0, 0}, {0, 0}}, kBeepPickTwice},
      {"two picks in one pattern", {{0, 0}, {40, 0}}, kBeepPickSamePat},
      {"other vertex counts", {{0, 0}, {300, 0}}, kBeepPickCounts},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    clearBeepLog();
    EXPECT_EQ(pick(c.pts), 0);
    FlushEvents(everyEvent, 0);  /* clicks a refusal left unread */
    EXPECT_EQ(gLastBeepMessage, c.beep);
    EXPECT_EQ((*(*doc())->state)->editMode, 0);
    EXPECT_EQ(undoRecords(), 0);
  }
  // The base size's pattern with alternate sets: beep 107.
  (*b)->upkeep |= kUpkeepAltSets;
  clearBeepLog();
  EXPECT_EQ(pick({{0, 0}, {100, 0}, {200, 0}}), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepBaseAltSets);
  EXPECT_EQ(undoRecords(), 0);
  (*b)->upkeep &= (uint8_t)~kUpkeepAltSets;
}

// S, M and L of "Back": three patterns Back_S, Back_M and Back_L, selected, the source not;
// each is its size of the nest, and with the own-size option only its size is in use.
// Grading Back_M again from the three reproduces Back's nest.
TEST_F(SizePats, MadeAndGradedBack) {
  const std::vector<const char *> sml = {"S", "M", "L"};
  PatRec **back = square(0, 0, 40, "Back");
  for (int i = 0; i < 4; i++)
    nthVertex(back, i)->gRule = rule(sml, 1, {{-0.2 * i, -0.1}, {}, {0.2 * i, 0.3 * i}});
  selectWhole(back);
  gSizePickCount = 3;
  gSizePickBase = 1;
  for (int i = 0; i < 3; i++) {
    gSizePickNames[i] = const_cast<char *>(sml[(size_t)i]);
    gSizePickFlags[i] = 1;
  }
  gSizePickOwnSizeOnly = 1;
  static PatRec **source;
  source = back;
  ASSERT_EQ(doUndoableCmd(kCodeMakeSizePats, 0, 0, [](CmdArgsRec) { return makeSizePats(source); },
                          cmdArgs(0)),
            1);
  for (int i = 0; i < 3; i++) gSizePickNames[i] = nullptr;
  PatRec **made[3] = {};
  const char *names[3] = {"Back_S", "Back_M", "Back_L"};
  for (int i = 0; i < 3; i++) {
    made[i] = findPatByName(names[i], doc());
    ASSERT_NE(made[i], nullptr) << names[i];
    EXPECT_TRUE(isPatSelected(made[i], 1)) << names[i];
    for (int k = 0; k < 4; k++) {
      const DPoint g = gradedVertexPos(nthVertex(back, k), i);
      EXPECT_NEAR(nthVertex(made[i], k)->pos.x, g.x, 1e-9) << names[i] << " " << k;
      EXPECT_NEAR(nthVertex(made[i], k)->pos.y, g.y, 1e-9) << names[i] << " " << k;
    }
    for (int s = 0; s < 3; s++) EXPECT_EQ((*made[i])->sizeList->sizeFlags[s], s == i ? 0 : 1);
  }
  EXPECT_FALSE(isPatSelected(back, 1));

  setProgramSizes(sml, 1, {1, 1, 1});
  VertexRec *picks[3] = {(*made[0])->outline, (*made[1])->outline, (*made[2])->outline};
  ASSERT_EQ(gradeFromSizePats(picks, 3, 1), 1);
  for (int s = 0; s < 3; s++)
    for (int k = 0; k < 4; k++) {
      const DPoint want = gradedVertexPos(nthVertex(back, k), s);
      const DPoint got = gradedVertexPos(nthVertex(made[1], k), s);
      EXPECT_NEAR(got.x, want.x, 1e-9) << "size " << s << " vertex " << k;
      EXPECT_NEAR(got.y, want.y, 1e-9) << "size " << s << " vertex " << k;
    }
  clearUndoList(doc());
}

}  // namespace
