// bump_test.cpp: the arrow-key bump on small markers: to the edge, the right end, grazing
// extremes, the gap and overlap of the gap mode and the Shift key, a gap that turns the move
// round, pushing an overlapping selection out, folded pieces, guide lines as obstacles and as
// the selection, and the occlusion of the neighbour walk.
#include <gtest/gtest.h>

#include <vector>

#include "bumpfixture.h"
#include "marker/model/bump.h"
#include "marker/model/bumpbands.h"
#include "marker/model/guidelines.h"
#include "marker/model/mrklist.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/placedlists.h"
#include "services/menubar/cmdtrace.h"

namespace {

using BumpScenario = BumpTest;

const int kKeys[] = {kKeyArrowLeft, kKeyArrowRight, kKeyArrowUp, kKeyArrowDown};

DPoint pos(PatInstance **p) { return (*p)->position; }

TEST_F(BumpScenario, NothingInTheWayMovesExactlyToTheEdge) {
  struct Case {
    int key;
    DPoint to;
  } cases[] = {{kKeyArrowLeft, {0, 100}},
               {kKeyArrowRight, {950, 100}},
               {kKeyArrowUp, {200, 0}},
               {kKeyArrowDown, {200, 360}}};
  // The piece is 50 by 40, so the targets 950 and 360 put its far sides at x 1000 and y 400. A
  // fresh marker for each key keeps the start at (200, 100).
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    BumpMarker m;
    PatInstance **a = m.put(m.rect(0, 50, 40), 200, 100, true);
    ASSERT_TRUE(doBumpKey(c.key, false));
    EXPECT_DOUBLE_EQ(pos(a).x, c.to.x);
    EXPECT_DOUBLE_EQ(pos(a).y, c.to.y);
    /* At the edge a second press has nowhere to go. */
    const long beeps = tbSoundBeepCount();
    // The right key is left to the next case, where the used length no longer limits a piece that
    // has reached it.
    if (c.key != kKeyArrowRight) {
      EXPECT_FALSE(doBumpKey(c.key, false));
      EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
    }
  }
}

TEST_F(BumpScenario, AtTheRightEndOnlyAnotherPieceLimitsTheMove) {
  BumpMarker m;
  MPieceRec **e = m.rect(0, 50, 40);
  // Half a thousandth short of 950, the piece counts as having arrived: the bump is refused and
  // must not even close that small distance.
  PatInstance **a = m.put(e, 950 - 0.0005, 100, true);
  long beeps = tbSoundBeepCount();
  EXPECT_FALSE(doBumpKey(kKeyArrowRight, false)) << "no edge limit and nothing beyond";
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
  EXPECT_DOUBLE_EQ(pos(a).x, 950 - 0.0005);

  // At y 110 the new piece shares heights 110 to 140 with the first. Its left side at 1100 less
  // the width 50 gives 1050.
  PatInstance **b = m.put(e, 1100, 110);
  ASSERT_TRUE(doBumpKey(kKeyArrowRight, false));
  EXPECT_NEAR(pos(a).x, 1050, 1e-9) << "beyond the used length up to the other piece";
  (void)b;
}

TEST_F(BumpScenario, ExtremesMeetingAtOneHeightSlidePast) {
  BumpMarker m;
  /* A points down to (20, 100.5), B up to (20, 100.5): the boxes overlap by a unit. */
  MPieceRec **down = m.shape(0, {{0, 0}, {40, 0}, {20, 100.5}});
  MPieceRec **up = m.shape(1, {{0, 100}, {20, 0}, {40, 100}});
  PatInstance **b = m.put(up, 100, 200.5);
  PatInstance **a = m.put(down, 300, 0, true);
  ASSERT_LT((*a)->top, (*b)->bottom);
  ASSERT_GT((*a)->bottom, (*b)->top);
  ASSERT_TRUE(doBumpKey(kKeyArrowLeft, false));
  EXPECT_DOUBLE_EQ(pos(a).x, 0) << "no contact at the two tips";
}

// The neighbour's right side is at 150 and a millimetre is half a unit, so a 5 mm gap ends at
// 152.5 and a 3 mm overlap at 148.5. Shift swaps modes 0 and 1 for that one bump.
TEST_F(BumpScenario, TheGapModeStopsShortOrRunsInAndShiftTogglesIt) {
  struct Case {
    const char *what;
    uint8_t mode;
    bool shift;
    double x;
  } cases[] = {
      {"touching", 0, false, 150},
      {"5 mm short", 1, false, 152.5},
      {"Shift touches", 1, true, 150},
      {"Shift keeps 5 mm", 0, true, 152.5},
      {"3 mm overlap", 2, false, 148.5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    BumpMarker m;
    PatInstance **a = m.besideNeighbour(300);
    m.opts()->matchMode = c.mode;
    ASSERT_TRUE(doBumpKey(kKeyArrowLeft, c.shift));
    EXPECT_NEAR(pos(a).x, c.x, 1e-9);
    // The stored mode is compared after the bump, so a toggle that leaked into the marker's
    // options would show up here.
    EXPECT_EQ(m.opts()->matchMode, c.mode) << "the Shift key flips the mode for one bump";
  }
}

TEST_F(BumpScenario, TheOutlineChoiceDecidesWhichOutlinesTouch) {
  /* Outlines 50 x 40 with buffers 2 units wide: the gap left between the outlines. */
  struct Case {
    // The neighbour's outline ends at 150. A gap of 4 means the two buffers meet (2 + 2), 2 means
    // a buffer meets an outline, and 0 means the outlines meet.
    uint8_t choice;
    bool blocked;
    double gap;
  } cases[] = {{0, false, 2}, {1, false, 4}, {2, false, 0},
               {0, true, 4},  {1, true, 4},  {2, true, 4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << (int)c.choice << (c.blocked ? " blocked" : ""));
    BumpMarker m;
    MPieceRec **e = m.shape(0, {{0, 0}, {50, 0}, {50, 40}, {0, 40}},
                            {{-2, -2}, {52, -2}, {52, 42}, {-2, 42}});
    // With this flag on the garment's piece, all three choices must leave the full 4 units.
    if (c.blocked) (*m.garment)->pieceFlags[0] |= kPieceTestMainOutline;
    m.put(e, 100, 100);
    PatInstance **a = m.put(e, 300, 110, true);
    m.opts()->showFlag = c.choice;
    ASSERT_TRUE(doBumpKey(kKeyArrowLeft, false));
    EXPECT_NEAR(pos(a).x, 150 + c.gap, 1e-9);
  }
}

TEST_F(BumpScenario, AGapLargerThanTheDistanceMovesBackButNotPastTheEdge) {
  BumpMarker m;
  // The neighbour ends at 150, so the piece starts 10 units away. Keeping 50 units puts it at 200:
  // the left key moves it 40 to the right.
  PatInstance **a = m.besideNeighbour(160);
  m.opts()->matchMode = 1;
  (*(*m.doc)->params)->gapValueA = 100.0;  /* 50 units */
  ASSERT_TRUE(doBumpKey(kKeyArrowLeft, false));
  EXPECT_NEAR(pos(a).x, 200, 1e-9) << "10 units from the neighbour, 40 back";

  /* Bumped right with the fabric's left edge 20 units behind: the turned move stops there,
     with a beep. The used length on the right is no such edge. */
  BumpMarker::select(a, false);
  MPieceRec **e = (*a)->entry;
  // The piece spans 20 to 70 and the next one starts at 80, again 10 units off. Going back 40
  // would end at -20, so the move is cut to 20 and stops at 0.
  PatInstance **c = m.put(e, 20, 200, true);
  m.put(e, 80, 200);
  long beeps = tbSoundBeepCount();
  // The turned move still counts as a bump and returns true, although it beeps.
  ASSERT_TRUE(doBumpKey(kKeyArrowRight, false));
  EXPECT_NEAR(pos(c).x, 0, 1e-9);
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
}

TEST_F(BumpScenario, AnOverlappingSelectionIsPushedOutAndChecked) {
  for (int key : kKeys) {
    SCOPED_TRACE(key);
    BumpMarker m;
    MPieceRec **e = m.rect(0, 50, 40);
    m.put(e, 400, 200);
    PatInstance **a = m.put(e, 420, 210, true);
    // The overlap mark has to be set before the bump; otherwise finding it clear afterwards would
    // prove nothing.
    checkSelectionOverlap();
    ASSERT_TRUE((*a)->flags & kInstOverlaps);
    ASSERT_TRUE(doBumpKey(key, false));
    // The neighbour covers 400 to 450 by 200 to 240. Each key leaves by its own side, whatever the
    // distance: left goes 70 units to 400 - 50 = 350, right only 30 to 450; up ends at 200 - 40 =
    // 160 and down at 240.
    const DPoint want = key == kKeyArrowLeft    ? DPoint{350, 210}
                        : key == kKeyArrowRight ? DPoint{450, 210}
                        : key == kKeyArrowUp    ? DPoint{420, 160}
                                                : DPoint{420, 240};
    EXPECT_NEAR(pos(a).x, want.x, 1e-9);
    EXPECT_NEAR(pos(a).y, want.y, 1e-9);
    EXPECT_FALSE((*a)->flags & kInstOverlaps) << "the check ran again";
  }
}

TEST_F(BumpScenario, FoldedPiecesStepAcrossOnlyOnFabricLayoutThree) {
  // Static because the hook is a plain function pointer and its lambda can capture nothing. It is
  // reset below since it outlives a single run.
  static int stepped;
  stepped = 0;
  for (int32_t layout : {0, 3}) {
    SCOPED_TRACE(layout);
    BumpMarker m;
    (*(*m.doc)->params)->fabricLayout = layout;
    PatInstance **a = m.put(m.rect(0, 50, 40), 200, 100, true);
    (*a)->orientation = kOrientFoldFirst;
    gBumpHooks.stepSelectionAcross = [](int code) {
      stepped = code;
      return true;
    };
    const long beeps = tbSoundBeepCount();
    EXPECT_EQ(doBumpKey(kKeyArrowDown, false), layout == 3);
    // Layout 0 runs first and must leave the 0 in place; with layout 3 the hook receives 8, the
    // direction code of the down key.
    EXPECT_EQ(stepped, layout == 3 ? 8 : 0);
    EXPECT_EQ(tbSoundBeepCount(), beeps + (layout == 3 ? 0 : 1));
    // The replacement hook records the code and moves nothing, so the piece must stay put even
    // where the bump reports success.
    EXPECT_DOUBLE_EQ(pos(a).y, 100);
    ASSERT_TRUE(doBumpKey(kKeyArrowLeft, false)) << "along the fold it bumps as ever";
    EXPECT_DOUBLE_EQ(pos(a).x, 0);
  }
  // Restores the hooks before the last part, which needs the default step and not the recording
  // one.
  gBumpHooks = bumpHooks;
  BumpMarker m;
  (*(*m.doc)->params)->fabricLayout = 3;
  PatInstance **a = m.put(m.rect(0, 50, 40), 200, 100, true);
  (*a)->orientation = kOrientFoldSecondX;
  const long beeps = tbSoundBeepCount();
  EXPECT_FALSE(doBumpKey(kKeyArrowUp, false)) << "the default step refuses";
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
}

TEST_F(BumpScenario, AGuideLineInTheWayStopsThePiece) {
  BumpMarker m;
  PatInstance **a = m.put(m.rect(0, 50, 40), 300, 100, true);
  GuideLineRec **line = newGuideLine(DPoint{100, 0}, 0);
  ASSERT_NE(line, nullptr);
  addGuideLineCounted(line, m.doc);
  // A line just added is selected, as the next case relies on. It is deselected here so that it
  // acts as an obstacle and not as part of the selection.
  selectGuideLine(line, m.doc, 0);
  ASSERT_TRUE(doBumpKey(kKeyArrowLeft, false));
  EXPECT_NEAR(pos(a).x, 100, 1e-9);
}

// The roles are swapped: the unselected piece is the obstacle, and the line goes from 100 to the
// piece's left side at 300.
TEST_F(BumpScenario, OnlyGuideLinesSelectedBumpsTheLines) {
  BumpMarker m;
  PatInstance **a = m.put(m.rect(0, 50, 40), 300, 100, false);
  GuideLineRec **line = newGuideLine(DPoint{100, 0}, 0);
  addGuideLineCounted(line, m.doc);
  ASSERT_TRUE(isGuideLineSelectedLive(line));
  ASSERT_TRUE(doBumpKey(kKeyArrowRight, false));
  EXPECT_NEAR((*line)->position, 300, 1e-9);
  EXPECT_DOUBLE_EQ(pos(a).x, 300);
}

TEST_F(BumpScenario, NothingSelectedOnlyBeeps) {
  BumpMarker m;
  PatInstance **a = m.put(m.rect(0, 50, 40), 300, 100, false);
  const long beeps = tbSoundBeepCount();
  EXPECT_FALSE(doBumpKey(kKeyArrowLeft, false));
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
  // A key that is no arrow is refused too; whether it beeps is not checked.
  EXPECT_FALSE(doBumpKey(0x24, false)) << "not an arrow";
  EXPECT_DOUBLE_EQ(pos(a).x, 300);
}

TEST_F(BumpScenario, ABumpRecordsOneMoveAndClearsTheCheckBits) {
  BumpMarker m;
  PatInstance **a = m.besideNeighbour(300);
  // Both bits are set beforehand so that the bump has something to clear.
  m.opts()->flags |= 0x1 | 0x40000;
  // Static because the hooks below are lambdas without captures, and zeroed so that a repeated run
  // starts from nothing.
  static int undoCalls, markCalls;
  static DPoint undoMove;
  undoCalls = markCalls = 0;
  gMrkShellHooks.recordMoveUndo = [](double dx, double dy) {
    undoCalls++;
    undoMove = DPoint{dx, dy};
  };
  gMrkShellHooks.markSelection = [] { markCalls++; };
  ASSERT_TRUE(doBumpKey(kKeyArrowLeft, false));
  EXPECT_EQ(undoCalls, 1);
  EXPECT_EQ(markCalls, 1);
  // One undo record holds the whole way from 300 to 150, as a signed distance and not as a target
  // position.
  EXPECT_DOUBLE_EQ(undoMove.x, -150);
  EXPECT_DOUBLE_EQ(undoMove.y, 0);
  EXPECT_EQ(m.opts()->flags & (0x1 | 0x40000), 0u);
  EXPECT_DOUBLE_EQ(pos(a).x, 150);
  /* The lists follow the move: the next bump right finds the edge. */
  ASSERT_TRUE(doBumpKey(kKeyArrowRight, false));
  EXPECT_DOUBLE_EQ(pos(a).x, 950);
}

TEST_F(BumpScenario, APolygonWithoutConcavityDataGivesNoContact) {
  BumpMarker m;
  PatInstance **b = nullptr, **a = m.besideNeighbour(300, &b);
  PiecePolyRec *poly = (*(*b)->outline)->main;
  // Takes away the data that the exact contact needs from the neighbour alone. The selected piece
  // then passes through it to the edge at 0, and an internal error is traced; the array is built
  // again at the end.
  DisposePtr((Ptr)poly->isconcave);
  poly->isconcave = nullptr;
  ASSERT_TRUE(doBumpKey(kKeyArrowLeft, false));
  EXPECT_DOUBLE_EQ(pos(a).x, 0) << "the pair has no contact";
  EXPECT_GE(countInternal("new bump: isconcave data required."), 1);
  updateIsConcave(poly);
}

TEST_F(BumpScenario, MatchingFollowUpKeepsAMoveWithoutMatchesAndChecksOverlaps) {
  BumpMarker m;
  PatInstance **a = m.besideNeighbour(300);
  // No match is set up here, so the follow-up has nothing to adjust and the plain contact at 150
  // must stand.
  m.opts()->matchMode = 3;
  (*a)->flags |= kInstOverlaps;  /* a stale mark: the check after the bump clears it */
  ASSERT_TRUE(doBumpKey(kKeyArrowLeft, false));
  EXPECT_DOUBLE_EQ(pos(a).x, 150);
  EXPECT_FALSE((*a)->flags & kInstOverlaps);
}

/* ---- Occlusion ---- */

/* The neighbours a walk for the piece admits, with the handled bands given. */
int admitted(int dir, PatInstance **s, const BumpBandRec *handled) {
  const double reach = -1.0;
  BumpWalkRec w;
  // The heights go in as the span across the move and the left and right sides as the span along
  // it, so this helper fits horizontal directions; the calls below all use 1, left.
  const int32_t cl = (*s)->top, ch = (*s)->bottom, al = (*s)->left, ah = (*s)->right;
  // A begun walk has to be closed with endBumpWalk. Only the candidates are counted; no exact
  // contact is computed.
  beginBumpWalk(&w, dir, cl, ch, al, ah, &reach, handled);
  int n = 0;
  while (nextBumpCandidate(&w)) n++;
  endBumpWalk(&w);
  return n;
}

TEST_F(BumpScenario, NeighboursHiddenBehindTheLeadingPieceGetNoExactTest) {
  BumpMarker m;
  MPieceRec **e = m.rect(0, 50, 40);
  // Both pieces cover heights 100 to 140, so the leading one hides all that lies to the left of
  // the trailing one.
  PatInstance **lead = m.put(e, 300, 100, true), **trail = m.put(e, 400, 100, true);
  m.put(e, 100, 100);            /* behind the leading piece */
  m.put(e, 100, 300);            /* out of the way */
  // Starts a new band list from the leading piece's extent. The list belongs to the caller and is
  // freed once the walks are done.
  BumpBandRec *handled = addSpanToBands(1, (*lead)->top, (*lead)->bottom, (*lead)->left,
                                        (*lead)->right, nullptr);
  EXPECT_EQ(admitted(1, lead, nullptr), 1);
  EXPECT_EQ(admitted(1, trail, nullptr), 1) << "alone it would test the neighbour";
  EXPECT_EQ(admitted(1, trail, handled), 0) << "behind the leading piece it does not";
  freeBumpBands(handled);

  /* Within one walk a nearer neighbour hides a farther one. */
  BumpBandRec *none = nullptr;
  m.put(e, 200, 100);
  // The new piece lies between the leading piece and the one at 100, at the same heights, so the
  // count stays at 1 instead of rising to 2.
  EXPECT_EQ(admitted(1, lead, none), 1);

  /* And the bump itself: the leading piece touches the nearer neighbour at 250. */
  ASSERT_TRUE(doBumpKey(kKeyArrowLeft, false));
  // The nearer neighbour ends at 250, so the leading piece moves 50 units and the trailing one
  // goes with it, from 400 to 350.
  EXPECT_DOUBLE_EQ(pos(lead).x, 250);
  EXPECT_DOUBLE_EQ(pos(trail).x, 350);
}

TEST_F(BumpScenario, AFailedSpanOrBandAllocationGivesTheSameMove) {
  for (int dir : {1, 2, 4, 8}) {
    SCOPED_TRACE(dir);
    BumpMarker m;
    m.fabric(0, 0, 2000, 2000, 2000);
    MPieceRec **e = m.rect(0, 50, 40, 40);
    m.put(e, 1000, 1000, true);
    m.put(e, 1100, 1005, true);
    // Six neighbours on each of the four sides, each 60 units farther out and shifted by 7, so
    // that in every direction nearer ones cover farther ones only in part.
    for (int k = 0; k < 6; k++) {
      m.put(e, 800 - 60 * k, 990 + 7 * k);
      m.put(e, 1300 + 60 * k, 990 + 7 * k);
      m.put(e, 1000 + 7 * k, 800 - 60 * k);
      m.put(e, 1040 + 7 * k, 1200 + 60 * k);
    }
    DPoint want;
    int overlapping = 0;
    // The reference move, computed with no shortage. The pieces stay where they are, so the same
    // marker serves every round below.
    ASSERT_EQ(bumpSelectionDir(dir, &want, &overlapping), 1);
    // Each round makes a different allocation fail. A round whose number exceeds the allocations
    // made does not fire, and then no shortage has to be flagged.
    for (long nth = 1; nth <= 40; nth++) {
      SCOPED_TRACE(nth);
      DPoint move;
      overlapping = 0;
      tbMemFailAfter(nth, false);
      ASSERT_EQ(bumpSelectionDir(dir, &move, &overlapping), 1);
      const bool fired = tbMemFaultFired();
      tbMemFailAfter(0, false);
      // Compared exactly, not within a tolerance: losing a span or a band may cost extra contact
      // tests but must not alter the result.
      EXPECT_EQ(move.x, want.x);
      EXPECT_EQ(move.y, want.y);
      if (fired) {
        EXPECT_NE(gMemFailed, 0) << "the shortage is flagged";
      }
      // Cleared so that a flag left by one round cannot satisfy the check of the next.
      gMemFailed = 0;
    }
  }
}

}  // namespace
