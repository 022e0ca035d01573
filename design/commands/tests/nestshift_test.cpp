// The nest shift and anchoring of graded sizes: each size moves as a whole by the shift per
// size step, the shape of every size is kept, and linked copies follow.
#include "undofixture.h"

#include <math.h>

#include <functional>
#include <random>

#include "design/commands/gradingsel.h"
#include "design/commands/nestshift.h"
#include "patmodel/gradedbound.h"
#include "patmodel/gradeops.h"
#include "patmodel/gradetosize.h"
#include "patmodel/patlinks.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/strutils.h"

using namespace undotest;

namespace {

class NestShiftTest : public UndoTest {
 protected:
  void TearDown() override {
    gNestShiftX = gNestShiftY = 0;
    alertLogClear();
    UndoTest::TearDown();
  }
  /* Gives every outline vertex of pat a rule over n sizes with the given base whose deltas
     are drawn from rng, every size explicit. */
  static void gradeRandomly(PatRec **pat, int32_t n, int32_t base, std::mt19937 &rng) {
    std::uniform_real_distribution<double> d(-2.0, 2.0);
    VertexRec *v = (*pat)->outline;
    do {
      GRuleRec **r = newGRule(base, n);
      for (int32_t i = 0; i < n; i++) {
        (*r)->deltas[i] = i == base ? DPoint{0, 0} : DPoint{d(rng), d(rng)};
        (*r)->isExplicit[i] = i == base ? 0 : 1;
        char name[4] = {(char)('A' + i), 0};
        (*r)->sizeNames[i] = dupSizeName(name, nullptr);
      }
      v->gRule = r;
      v = v->next;
    } while (v != (*pat)->outline);
  }
  /* The graded position of every outline vertex of pat in every size. */
  static std::vector<std::vector<DPoint>> nest(PatRec **pat, int32_t n) {
    std::vector<std::vector<DPoint>> a((size_t)n);
    for (int32_t s = 0; s < n; s++) {
      VertexRec *v = (*pat)->outline;
      do {
        a[(size_t)s].push_back(gradedVertexPos(v, s));
        v = v->next;
      } while (v != (*pat)->outline);
    }
    return a;
  }
  /* Every size of after is its size of before moved by one translation (within 1e-9); the
     translations are returned, in model units. */
  static std::vector<DPoint> expectTranslated(const std::vector<std::vector<DPoint>> &before,
                                              const std::vector<std::vector<DPoint>> &after) {
    std::vector<DPoint> moves;
    for (size_t s = 0; s < before.size(); s++) {
      const DPoint t = {after[s][0].x - before[s][0].x, after[s][0].y - before[s][0].y};
      for (size_t k = 0; k < before[s].size(); k++) {
        EXPECT_NEAR(after[s][k].x - before[s][k].x, t.x, 1e-9) << "size " << s << " vertex " << k;
        EXPECT_NEAR(after[s][k].y - before[s][k].y, t.y, 1e-9) << "size " << s << " vertex " << k;
      }
      moves.push_back(t);
    }
    return moves;
  }
};

// Base the third of five sizes, a shift of (0.5, 0): the sizes move by -1.0, -0.5, 0.5 and
// 1.0 cm; with the base the first size the signs turn.
TEST_F(NestShiftTest, EachSizeMovesByItsStepsFromTheBase) {
  struct Case {
    int32_t base;
    double expect[5];  /* centimetres along x */
  };
  for (const Case &c : {Case{2, {-1.0, -0.5, 0, 0.5, 1.0}}, Case{0, {0, -0.5, -1.0, -1.5, -2.0}}}) {
    SCOPED_TRACE(c.base);
    std::mt19937 rng(7);
    PatRec **p = square(0, 0, 40);
    gradeRandomly(p, 5, c.base, rng);
    const auto before = nest(p, 5);
    gNestShiftX = 0.5;
    gNestShiftY = 0;
    ASSERT_EQ(shiftPatNest(p), 1);
    const auto moves = expectTranslated(before, nest(p, 5));
    for (int s = 0; s < 5; s++) {
      EXPECT_NEAR(moves[(size_t)s].x, kGradeUnit * c.expect[s], 1e-9) << "size " << s;
      EXPECT_NEAR(moves[(size_t)s].y, 0, 1e-9) << "size " << s;
    }
    deletePat(p, 1);
  }
}

// Shifts below 0.0001 change nothing and report no change.
TEST_F(NestShiftTest, TinyShiftChangesNothing) {
  std::mt19937 rng(3);
  PatRec **p = square(0, 0, 40);
  gradeRandomly(p, 3, 1, rng);
  const auto before = nest(p, 3);
  gNestShiftX = 0.00009;
  gNestShiftY = -0.00009;
  EXPECT_EQ(shiftPatNest(p), 0);
  const auto moves = expectTranslated(before, nest(p, 3));
  for (DPoint m : moves) EXPECT_EQ(m.x, 0);
}

// Property: on random graded patterns, reshaping to another base, anchoring at any vertex and
// shifting the nest leave every size the same shape, moved as a whole (reshaping not at all).
TEST_F(NestShiftTest, AnchoringAndShiftKeepEverySizesShape) {
  std::mt19937 rng(20261216);
  std::uniform_int_distribution<int32_t> sizes(2, 8), pick(0, 3);
  std::uniform_real_distribution<double> shift(-1.5, 1.5);
  for (int round = 0; round < 40; round++) {
    SCOPED_TRACE(round);
    const int32_t n = sizes(rng);
    const int32_t base = std::uniform_int_distribution<int32_t>(0, n - 1)(rng);
    PatRec **p = square(0, 0, 40);
    gradeRandomly(p, n, base, rng);
    auto before = nest(p, n);
    gradePatToSize(p, std::uniform_int_distribution<int32_t>(0, n - 1)(rng));
    for (DPoint m : expectTranslated(before, nest(p, n))) EXPECT_NEAR(m.x * m.x + m.y * m.y, 0, 1e-18);
    ASSERT_EQ(makeVertexGradeOrigin(p, nthVertex(p, pick(rng))), 1);
    auto after = nest(p, n);
    expectTranslated(before, after);
    gNestShiftX = shift(rng);
    gNestShiftY = shift(rng);
    ASSERT_EQ(shiftPatNest(p), 1);
    expectTranslated(after, nest(p, n));
    deletePat(p, 1);
  }
}

// A linked copy follows its parent's shift.
TEST_F(NestShiftTest, LinkedCopyFollows) {
  std::mt19937 rng(11);
  PatRec **parent = square(0, 0, 40), **copy = square(100, 0, 40);
  gradeRandomly(parent, 3, 1, rng);
  gradeRandomly(copy, 3, 1, rng);
  ASSERT_EQ(linkChildPat(copy, parent, 0, 0), 1);
  const auto before = nest(copy, 3);
  gNestShiftX = 0;
  gNestShiftY = 1.0;
  ASSERT_EQ(shiftPatNest(parent), 1);
  const auto moves = expectTranslated(before, nest(copy, 3));
  EXPECT_NEAR(moves[0].y, -kGradeUnit, 1e-9);
  EXPECT_NEAR(moves[2].y, kGradeUnit, 1e-9);
}

// Dialog 412 in its nest-shift form opens with the last shifts, one decimal each; OK reads
// the fields back, a decimal comma counting as a point and text that is no number as 0.
class NestShiftDialogTest : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    disposePatDoc(gCurPatDoc);
    std::string source = readSource("strings.txt") + readSource("alerts.txt") +
                         readSource("editcmds.txt") + readSource("patdialogs.txt");
    useResources(source.c_str());
    Str255 text;
    for (short list : {kUndoTextList, kRedoTextList})
      for (short i = 1; i <= 127; i++) GetIndString(text, list, i);
    for (short i = 1; i <= 130; i++) GetIndString(text, 1005, i);
    live = tbMemLiveBlocks();
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
  }
  void TearDown() override {
    for (ResType type : {ResType('D' << 24 | 'L' << 16 | 'O' << 8 | 'G'),
                         ResType('D' << 24 | 'I' << 16 | 'T' << 8 | 'L')})
      ReleaseResource(GetResource(type, 412));
    gNestShiftX = gNestShiftY = 0;
    UndoTest::TearDown();
  }
};

TEST_F(NestShiftDialogTest, OpensWithTheLastShiftsAndReadsThemBack) {
  gNestShiftX = 1.26;
  gNestShiftY = -0.5;
  static std::string shownX, shownY;
  runModalDialog(412, [](DialogPtr d) {
    fillNestShiftDialog(d);
    Str255 t;
    getItemText(d, kNsX, t);
    shownX = pstr(t);
    getItemText(d, kNsY, t);
    shownY = pstr(t);
    CopyCStringToPascal("2,5", t);
    setItemText(d, kNsX, t);
    CopyCStringToPascal("none", t);
    setItemText(d, kNsY, t);
    readNestShiftDialog(d);
  });
  EXPECT_EQ(shownX, "1.3");
  EXPECT_EQ(shownY, "-0.5");
  EXPECT_DOUBLE_EQ(gNestShiftX, 2.5);
  EXPECT_DOUBLE_EQ(gNestShiftY, 0.0);
}

}  // namespace
