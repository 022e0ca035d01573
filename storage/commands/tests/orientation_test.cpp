// The stored orientation of patterns: turning rotated and flipped patterns back, resetting the
// stored rotation with and without the shrinkage question, and hidden patterns left alone.
#include "patmodel/tests/docfixture.h"

#include <math.h>

#include <algorithm>
#include <vector>

#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/objkinds.h"
#include "patmodel/patxform.h"
#include "services/prefs/shapeprefs.h"
#include "services/ui/questions.h"
#include "storage/commands/orientation.h"

namespace {

/* The outline's vertices relative to their lowest-leftmost corner, sorted: equal for two
   patterns of the same shape and orientation wherever they lie and wherever their rings
   start. */
std::vector<std::pair<double, double>> shapeOf(PatRec **pat) {
  std::vector<std::pair<double, double>> a;
  VertexRec *v = (*pat)->outline;
  do {
    a.push_back({v->pos.x, v->pos.y});
    v = v->next;
  } while (v != (*pat)->outline);
  double minX = a[0].first, minY = a[0].second;
  for (auto &p : a) {
    minX = std::min(minX, p.first);
    minY = std::min(minY, p.second);
  }
  for (auto &p : a) {
    p.first = round((p.first - minX) * 1000) / 1000;
    p.second = round((p.second - minY) * 1000) / 1000;
  }
  std::sort(a.begin(), a.end());
  return a;
}

class Orientation : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    keptTrack = gTrackFlips;
    gTrackFlips = 1;
    gQuestionAnswer = 0;
    clearQuestionLog();
  }
  void TearDown() override {
    gTrackFlips = keptTrack;
    DocTest::TearDown();
  }
  /* An L-shaped piece, so that a flip shows in its shape. */
  PatRec **lPiece() {
    PatRec **p = addPat({{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 30}, {0, 30}});
    refreshPatRgn(p);
    return p;
  }
  /* Turned the way the rotation tools turn: geometry about the centre, then the stored one. */
  void turn(PatRec **p, double degrees) {
    const double a = degrees * M_PI / 180;
    DPoint c;
    ASSERT_TRUE(getPatRotationCenter(p, &c));
    rotatePat(p, c, cos(a), sin(a));
    addPatFamilyRotation(p, cos(a), sin(a), 1);
  }
  unsigned char keptTrack = 0;
};

TEST_F(Orientation, RotatedAndFlippedPatternsComeBackUnflippedAndUnrotated) {
  struct Case {
    double degrees;
    int flipMode;   /* 0 none */
    uint8_t grainDir;
  } const aCase[] = {{30, 0, 1}, {30, 1, 1}, {-75, 2, 1}, {120, 1, 2}, {200, 2, 2}, {0, 1, 1}};
  for (const Case &c : aCase) {
    SCOPED_TRACE(testing::Message() << c.degrees << " flip " << c.flipMode << " axis " << (int)c.grainDir);
    (*gCurPatDoc)->grainDir = c.grainDir;
    PatRec **p = lPiece();
    const auto original = shapeOf(p);
    turn(p, c.degrees);
    if (c.flipMode) {
      refreshPatRgn(p);
      ASSERT_EQ(flipPat(p, c.flipMode), 1);
      ASSERT_TRUE((*p)->upkeep & kUpkeepMirrored);
    }
    if (c.degrees != 0 || c.flipMode) {
      EXPECT_NE(shapeOf(p), original);
    }
    selectPat(p, 1);
    (*p)->seamMode |= kSeamCmdMark;
    EXPECT_EQ(restoreSelPatsOrientation(), 1);
    EXPECT_EQ(shapeOf(p), original);
    EXPECT_FALSE((*p)->upkeep & kUpkeepMirrored);
    EXPECT_NEAR((*p)->rotCos, 1.0, 1e-9);
    EXPECT_NEAR((*p)->rotSin, 0.0, 1e-9);
    EXPECT_FALSE((*p)->seamMode & kSeamCmdMark);
    deletePat(p, 1);
  }
}

TEST_F(Orientation, HiddenAndUnselectedPatternsAreNeverTurnedOrReset) {
  PatRec **hidden = lPiece();
  PatRec **other = lPiece();
  turn(hidden, 45);
  turn(other, 45);
  selectPat(hidden, 1);
  (*hidden)->status |= kStatusHidden;
  const auto hiddenShape = shapeOf(hidden), otherShape = shapeOf(other);
  EXPECT_EQ(restoreSelPatsOrientation(), 0);
  EXPECT_EQ(resetSelPatsOrientation(), 0);
  EXPECT_EQ(shapeOf(hidden), hiddenShape);
  EXPECT_EQ(shapeOf(other), otherShape);
  EXPECT_NEAR((*hidden)->rotSin, sin(M_PI / 4), 1e-9);
  EXPECT_NEAR((*other)->rotSin, sin(M_PI / 4), 1e-9);
}

TEST_F(Orientation, ResetKeepsTheGeometryAndAsksOnlyForRotatedShrunkPatterns) {
  /* Unrotated with shrinkage: no question, reset anyway. */
  PatRec **p = lPiece();
  (*p)->shrinkAlong = 2.0;
  (*p)->upkeep |= kUpkeepMirrored;
  selectPat(p, 1);
  EXPECT_EQ(resetSelPatsOrientation(), 1);
  EXPECT_EQ(gQuestionCount, 0);
  EXPECT_FALSE((*p)->upkeep & kUpkeepMirrored);

  /* Rotated and shrunk: question 85; "no" leaves everything. */
  turn(p, 60);
  const auto turned = shapeOf(p);
  EXPECT_EQ(resetSelPatsOrientation(), 0);
  EXPECT_EQ(gQuestionCount, 1);
  EXPECT_EQ(gLastQuestion, kQuestionResetShrunk);
  EXPECT_NEAR((*p)->rotCos, 0.5, 1e-9);

  /* "Yes": the stored rotation is the identity, the pattern stays as it lies. */
  gQuestionAnswer = 1;
  EXPECT_EQ(resetSelPatsOrientation(), 1);
  EXPECT_EQ(gQuestionCount, 2);
  EXPECT_EQ(shapeOf(p), turned);
  EXPECT_EQ((*p)->rotCos, 1.0);
  EXPECT_EQ((*p)->rotSin, 0.0);

  /* Rotated without shrinkage: no question. */
  (*p)->shrinkAlong = 0;
  turn(p, 10);
  EXPECT_EQ(resetSelPatsOrientation(), 1);
  EXPECT_EQ(gQuestionCount, 2);
  EXPECT_EQ((*p)->rotSin, 0.0);
}

}  // namespace
