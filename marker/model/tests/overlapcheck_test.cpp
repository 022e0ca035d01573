// overlapcheck_test.cpp: the selection and full overlap checks on a marker of placed
// rectangles, the skip rule of set-aside groups, the off-fabric tolerance and the placement
// check before output with its messages and questions.
#include <gtest/gtest.h>

#include "markertest.h"
#include "placedfixture.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/placed.h"
#include "marker/model/placedhooks.h"
#include "services/ui/alerts.h"
#include "services/ui/questions.h"

namespace {

// Fixture for the overlap tests. MarkerTest supplies the base setup, and SetUp then copies the
// placed hooks and the unattended answer, both globals that tests overwrite, so TearDown can put
// them back before the base teardown runs. The question log is cleared on both sides, so counts
// never carry over from one test to the next. The helpers act on the flags and positions of placed
// pieces and on the options of gCurMarker.
class OverlapCheckTest : public MarkerTest {
 protected:
  void SetUp() override {
    MarkerTest::SetUp();
    savedHooks = gPlacedHooks;
    savedAnswer = gQuestionAnswer;
    clearQuestionLog();
  }
  void TearDown() override {
    gPlacedHooks = savedHooks;
    gQuestionAnswer = savedAnswer;
    clearQuestionLog();
    MarkerTest::TearDown();
  }
  // The complement is promoted to int, so the cast brings the mask back to eight bits before it is
  // applied.
  static void select(PatInstance **p, bool on) {
    if (on) (*p)->flags |= kInstSelected;
    else (*p)->flags &= (uint8_t)~kInstSelected;
  }
  static bool overlaps(PatInstance **p) { return ((*p)->flags & kInstOverlaps) != 0; }
  // movePatInstance takes an offset, so the target is turned into a difference from the current
  // position: from 150, 0 to 180, 10 it moves by 30, 10. The box update and the resort follow so
  // that the next check works with the new place.
  static void moveTo(PatInstance **p, double x, double y) {
    movePatInstance(p, x - (*p)->position.x, y - (*p)->position.y);
    updatePatInstanceBox(p);
    gPlacedHooks.resortInstanceLists(gCurMarker);
  }
  static uint32_t docFlags() { return (*(*gCurMarker)->options)->flags; }
  static void fabric(double l, double t, double r, double b) {
    (*(*gCurMarker)->options)->fabricRect = {l, t, r, b};
  }
  PlacedHooks savedHooks{};
  int savedAnswer = 0;
};

TEST_F(OverlapCheckTest, ASelectionOnAnotherPieceMarksEverySelectedPiece) {
  MarkerFixture m;
  MPieceRec **e = m.entry(0, 50, 40, 6);
  PatInstance **a = m.place(e, 0, 0, 0), **b = m.place(e, 200, 0, 0), **c = m.place(e, 400, 0, 0);
  // The selection is set explicitly for each piece, which leaves b as the only unselected
  // neighbour for a and c to hit.
  for (PatInstance **p : {a, b, c}) select(p, false);
  select(a, true);
  select(c, true);

  // Boxes that only touch are no overlap.
  moveTo(a, 150, 0);
  checkSelectionOverlap();
  EXPECT_FALSE(overlaps(a) || overlaps(c));
  EXPECT_EQ(docFlags() & kMrkOptOverlap, 0u);

  moveTo(a, 180, 10);
  // a now spans 180 to 230 and b starts at 200, so they share 30 by 30. c at 400 touches nothing
  // and is marked only because it is selected too.
  checkSelectionOverlap();
  EXPECT_TRUE(overlaps(a));
  EXPECT_TRUE(overlaps(c)) << "every selected piece is marked";
  EXPECT_FALSE(overlaps(b));
  EXPECT_NE(docFlags() & kMrkOptOverlap, 0u);

  // Moved away again: c, which no candidate box touches, loses its mark too.
  moveTo(a, 0, 100);
  checkSelectionOverlap();
  EXPECT_FALSE(overlaps(a));
  EXPECT_FALSE(overlaps(c));
  EXPECT_EQ(docFlags() & kMrkOptOverlap, 0u);

  // A sliver narrower than 0.05 is no overlap; 0.1 across the whole height is.
  moveTo(a, 150.0499, 0);
  // The right edge of a is at 200.0499, which is 0.0499 past the left edge of b and just under the
  // limit.
  checkSelectionOverlap();
  EXPECT_FALSE(overlaps(a));
  moveTo(a, 150.1, 0);
  checkSelectionOverlap();
  EXPECT_TRUE(overlaps(a));
}

TEST_F(OverlapCheckTest, ASetAsidePieceGroupedWithItsNeighbourIsSkipped) {
  MarkerFixture m;
  MPieceRec **e = m.entry(0, 50, 40, 4);
  PatInstance **a = m.place(e, 0, 0, 0), **b = m.place(e, 30, 0, 0);
  select(a, true);
  select(b, false);
  (*a)->groupNext = b;
  (*b)->groupNext = a;
  // With two pieces pointing at each other this holds in both directions, so the order in which a
  // pair is passed does not matter.
  gPlacedHooks.inSameGroup = [](PatInstance **x, PatInstance **y) {
    return (int)((*x)->groupNext == y);
  };
  checkSelectionOverlap();
  EXPECT_TRUE(overlaps(a)) << "an active garment's group is still tested";
  (*m.garment)->flags |= kGarmentSetAside;
  checkSelectionOverlap();
  EXPECT_FALSE(overlaps(a));
  checkAllOverlaps();
  EXPECT_FALSE(overlaps(a) || overlaps(b));
  (*a)->groupNext = (*b)->groupNext = nullptr;
  // The garment is still set aside here. Only the group link is gone, and that alone brings the
  // overlap of 20 back.
  checkAllOverlaps();
  EXPECT_TRUE(overlaps(a) && overlaps(b));
  EXPECT_EQ((*a)->flags & kInstSelected, 0) << "the full check leaves nothing selected";
}

TEST_F(OverlapCheckTest, OffTheFabricByMoreThanTheTolerance) {
  MarkerFixture m;
  MPieceRec **e = m.entry(0, 50, 40, 2);
  PatInstance **a = m.place(e, 10, 10, 0);
  fabric(0, 10, 1000, 300);
  // The piece is 40 high, so at y 260.002 its lower edge is 0.002 past the fabric's 300 and still
  // passes, while 0.003 fails. The last case lies far beyond the right edge at 1000 and still
  // counts as inside.
  struct Case {
    double x, y;
    int out;
  } cases[] = {{10, 10 - 0.002, 0}, {10, 10 - 0.003, 1}, {-0.002, 20, 0}, {-0.003, 20, 1},
               {10, 260.002, 0},    {10, 260.003, 1},    {5000, 20, 0}};
  for (const Case &c : cases) {
    moveTo(a, c.x, c.y);
    EXPECT_EQ(outsideFabric(a), c.out) << c.x << ", " << c.y;
  }
}

TEST_F(OverlapCheckTest, PlacementCheckAsksAndReports) {
  MarkerFixture m;
  MPieceRec **e = m.entry(0, 50, 40, 6);
  PatInstance **a = m.place(e, 0, 20, 0), **b = m.place(e, 100, 20, 0), **c = m.place(e, 300, 20, 0);
  for (PatInstance **p : {a, b, c}) select(p, false);
  fabric(0, 0, 1000, 300);

  // The overlap question comes before the fabric one, and a refusal ends the check. With both
  // faults, answer 1 gives two questions and ends on the fabric one, while answer 0 stops after
  // the first and returns 0.
  struct Case {
    double bx, cy;    // b's x (20 overlaps a), c's y (-10 is off the fabric)
    int answer;       // the unattended answer
    int quietResult;
    int questions;
    short lastQuestion;
    short message;    // of the interactive check
  } cases[] = {
      {100, 20, 0, 1, 0, 0, kMsgPlacementGood},
      {20, 20, 0, 0, 1, kAskOverlapGoOn, kMsgPlacementBad},
      {20, 20, 1, 1, 1, kAskOverlapGoOn, kMsgPlacementBad},
      {20, -10, 1, 1, 2, kAskOffFabricGoOn, kMsgPlacementBad},
      {20, -10, 0, 0, 1, kAskOverlapGoOn, kMsgPlacementBad},
      {100, -10, 0, 0, 1, kAskOffFabricGoOn, kMsgPlacementBad},
  };
  /* Only the interactive check warns about changed source files first. */
  static int nSourceChecks = 0;
  // SetUp does not copy gOverlapHooks, so the test keeps the old hook itself and puts it back
  // after the loop.
  auto savedSources = gOverlapHooks.warnSourcesChanged;
  // The counter is static, so the lambda can reach it without a capture.
  gOverlapHooks.warnSourcesChanged = [](MrkDoc **) { nSourceChecks++; };
  for (const Case &k : cases) {
    moveTo(b, k.bx, 20);
    moveTo(c, 300, k.cy);
    gQuestionAnswer = k.answer;
    clearQuestionLog();
    nSourceChecks = 0;
    EXPECT_EQ(checkMarkerPlacement(1), k.quietResult) << k.bx << " " << k.cy;
    EXPECT_EQ(nSourceChecks, 0);
    EXPECT_EQ(gQuestionCount, k.questions) << k.bx << " " << k.cy;
    EXPECT_EQ(gLastQuestion, k.lastQuestion) << k.bx << " " << k.cy;

    alertLogClear();
    // The interactive check returns 1 even for a bad marker; its verdict is in the message, read
    // below as the newest log entry.
    EXPECT_EQ(checkMarkerPlacement(0), 1);
    EXPECT_EQ(nSourceChecks, 1);
    AlertLogRec rec{};
    ASSERT_TRUE(alertLogGet(alertLogCount() - 1, &rec));
    EXPECT_EQ(rec.kind, kAlertLogOwn);
    EXPECT_EQ(rec.entry, k.message) << k.bx << " " << k.cy;
    // The bad pieces are selected for the user, the good ones not.
    EXPECT_EQ(((*a)->flags & kInstSelected) != 0, k.bx == 20);
    EXPECT_EQ(((*b)->flags & kInstSelected) != 0, k.bx == 20);
    EXPECT_EQ(((*c)->flags & kInstSelected) != 0, k.cy < 0);
    // The interactive check has selected the bad pieces, so the selection is reset before the next
    // case.
    for (PatInstance **p : {a, b, c}) select(p, false);
  }
  gOverlapHooks.warnSourcesChanged = savedSources;
}

TEST_F(OverlapCheckTest, NearestOverlappingPieceAndAllPlaced) {
  MarkerFixture m;
  MPieceRec **e = m.entry(0, 50, 40, 4);
  PatInstance **a = m.place(e, 0, 0, 0), **b = m.place(e, 40, 0, 0), **c = m.place(e, 20, 30, 0);
  // This fourth piece uses up the entry's count of 4, which confirmAllPlaced relies on below.
  m.place(e, 300, 0, 0);
  DPoint v{};
  // Both b and c overlap a. c is offset by 20, 30, a distance of about 36.06, and so beats b at
  // 40. The vector receives that offset.
  EXPECT_EQ(nearestOverlapping(a, &v), c);
  EXPECT_DOUBLE_EQ(v.x, 20);
  EXPECT_DOUBLE_EQ(v.y, 30);
  moveTo(c, 500, 0);
  EXPECT_EQ(nearestOverlapping(a, &v), b);
  EXPECT_EQ(confirmAllPlaced(), 1) << "every piece is placed";
  // Nothing is placed from this second entry, so the question is asked and the answer 0 becomes
  // the result.
  m.entry(1, 10, 10, 4);
  gQuestionAnswer = 0;
  clearQuestionLog();
  EXPECT_EQ(confirmAllPlaced(), 0);
  EXPECT_EQ(gLastQuestion, kAskNotAllPlaced);
}

}  // namespace
