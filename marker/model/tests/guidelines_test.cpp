// Guide lines: hit tests at two scales, deletion and purge, the end line with the selection
// count and the used length and area, mirroring and copying, the redraw strips, bumping
// selected lines against pieces, and lines stopping bumped pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "marker/model/guidelines.h"
#include "marker/model/markerhooks.h"
#include "marker/model/placed.h"
#include "markertest.h"
#include "platform/base/tests/alloc_sweep.h"
#include "patmodel/viewmap.h"
#include "services/util/program.h"
#include "placedfixture.h"
#include "platform/toolbox/sound.h"
#include "services/menubar/cmdtrace.h"

namespace {

using GuideLineTest = MarkerTest;

// Goes through two handles, the marker's pattern document and then its state, and returns the raw
// record. The tests call it again at each use instead of keeping the pointer.
MrkStateRec *stateOf(MrkDoc **doc) { return *(*(*doc)->patDoc)->state; }
MrkOptionRec *optionsOf(MrkDoc **doc) { return *(*doc)->options; }

// The position goes into the coordinate that fixedY picks and the other stays 0. A new line
// arrives selected, so the bit has to be cleared before addGuideLineCounted; clearing it
// afterwards would leave selectedGuides one too high.
GuideLineRec **addLine(MrkDoc **doc, double position, bool fixedY, bool selected = false) {
  GuideLineRec **g = newGuideLine(fixedY ? DPoint{0, position} : DPoint{position, 0}, fixedY);
  if (!selected) (*g)->flags &= (uint8_t)~kGuideSelected;
  addGuideLineCounted(g, doc);
  return g;
}

// Walks the whole chain, so deleted lines that have not been purged yet and the end line count
// too.
int countLines(MrkDoc **doc) {
  int n = 0;
  for (GuideLineRec **g = (*doc)->guides; g; g = (*g)->next) n++;
  return n;
}

// Counts the selection from the lines' own bits, independently of the selectedGuides counter in
// the state, so that a test can compare the two.
int countSelectedBits(MrkDoc **doc) {
  int n = 0;
  for (GuideLineRec **g = (*doc)->guides; g; g = (*g)->next) n += ((*g)->flags & kGuideSelected) != 0;
  return n;
}

// Counts the trace records with this name since the last clearCmdTrace, which is why the tests
// clear the trace just before the step they measure.
long traced(const char *zName) {
  long n = 0;
  for (long i = 0; i < cmdTraceCount(); i++)
    if (const CmdTraceRec *r = cmdTraceAt(i); r && std::string(r->name) == zName) n++;
  return n;
}

// The reach is fixed in window pixels, so it changes in marker units: 6 pixels are 12 units at
// scale 0.5 and 3 units at scale 2. Both quotients are exact in a double, so the boundary itself
// can be tested.
TEST_F(GuideLineTest, SixPixelsMissAndLessHitsAtEveryScale) {
  MarkerFixture m;
  GuideLineRec **across = addLine(m.doc, 100.0, false), **along = addLine(m.doc, 40.0, true);
  for (double scale : {0.5, 2.0}) {
    stateOf(m.doc)->scale = scale;
    struct Case {
      double pixels;
      bool hits;
    } cases[] = {{0.0, true}, {5.9, true}, {-5.9, true}, {6.0, false}, {-6.0, false}, {9.0, false}};
    for (const Case &c : cases) {
      const double d = c.pixels / scale;
      // The 999 lies far from everything on the other axis and must not matter, because a line has
      // no ends.
      EXPECT_EQ(hitGuideLine(100.0 + d, 999.0, across), c.hits) << scale << " " << c.pixels;
      EXPECT_EQ(hitGuideLine(999.0, 40.0 + d, along), c.hits) << scale << " " << c.pixels;
    }
  }
  // The rectangle test is strict on both sides and looks at the line's own axis only.
  EXPECT_TRUE(guideLineInRect(across, 99.9, 0, 100.1, 0));
  // The line at 100 sits exactly on the left edge here and on the right edge in the next check;
  // neither counts as inside.
  EXPECT_FALSE(guideLineInRect(across, 100.0, 0, 200.0, 1000));
  EXPECT_FALSE(guideLineInRect(across, 0, 0, 100.0, 1000));
  EXPECT_TRUE(guideLineInRect(along, 0, 39.0, 0, 41.0));
  EXPECT_FALSE(guideLineInRect(along, 0, 40.0, 1000, 41.0));
}

TEST_F(GuideLineTest, ADeletedLineIsInvisibleAndPurgedWhileTheEndLineStays) {
  MarkerFixture m;
  optionsOf(m.doc)->markerLength = 500.0;
  GuideLineRec **first = addLine(m.doc, 10.0, false, true);
  EXPECT_EQ(setEndLine(1), 1);
  GuideLineRec **end = findEndLine();
  ASSERT_NE(end, nullptr);
  // New lines go to the head of the list, so after the next one the order is last, gone, end,
  // first.
  GuideLineRec **gone = addLine(m.doc, 20.0, false, true);
  GuideLineRec **last = addLine(m.doc, 30.0, true);
  ASSERT_EQ(stateOf(m.doc)->selectedGuides, 2);
  // Delete the two selected lines and the end line by hand, as an undo step may leave them.
  setSelectedGuideLinesDeleted(1);
  (*end)->flags |= kGuideHidden;
  // The hidden bit alone takes the line out of hit tests, rectangle tests and the live selection;
  // the record stays in the list until the purge, so an undo can bring it back.
  EXPECT_FALSE(hitGuideLine(20.0, 0, gone));
  EXPECT_FALSE(guideLineInRect(gone, 0, 0, 100, 100));
  EXPECT_FALSE(isGuideLineSelectedLive(gone));
  EXPECT_TRUE(isGuideLineLive(end)) << "the end line is live even when deleted";
  EXPECT_TRUE(hitGuideLine(500.0, 0, end));
  // Undo of a delete clears the bit again.
  setSelectedGuideLinesDeleted(0);
  EXPECT_TRUE(hitGuideLine(20.0, 0, gone));
  setSelectedGuideLinesDeleted(1);
  // Both deleted lines leave the selection through selectGuideLine, which also keeps
  // selectedGuides in step, before the purge removes them. Their handles are not used after that.
  selectGuideLine(first, m.doc, 0);
  selectGuideLine(gone, m.doc, 0);
  purgeDeletedGuideLines(m.doc);
  std::vector<GuideLineRec **> left;
  for (GuideLineRec **g = (*m.doc)->guides; g; g = (*g)->next) left.push_back(g);
  EXPECT_EQ(left, (std::vector<GuideLineRec **>{last, end})) << "the others keep their order";
  // A list of nothing but dead lines purges to nil.
  clearAllGuideLines();
  EXPECT_EQ(stateOf(m.doc)->selectedGuides, 0);
  (*end)->flags &= (uint8_t)~kGuideEnd;
  // The end bit is what kept this line alive despite its hidden bit. With that bit cleared the
  // purge takes it too, and the list head has to become nil.
  purgeDeletedGuideLines(m.doc);
  EXPECT_EQ((*m.doc)->guides, nullptr);
}

TEST_F(GuideLineTest, TheEndLineComesAndGoesWithoutTouchingTheSelection) {
  MarkerFixture m;
  optionsOf(m.doc)->markerLength = 640.0;
  addLine(m.doc, 10.0, false, true);
  addLine(m.doc, 70.0, true, true);
  ASSERT_EQ(stateOf(m.doc)->selectedGuides, 2);
  // With no end line the used length is simply the marker length; once there is one, its position
  // takes over, as the 600 below shows.
  EXPECT_EQ(markerUsedLength(), 640.0);
  setEndLine(1);
  // The second call finds the end line already there and must not add another: two ordinary lines
  // and one end line make 3.
  setEndLine(1);
  EXPECT_EQ(countLines(m.doc), 3) << "at most one end line";
  EXPECT_EQ(stateOf(m.doc)->selectedGuides, 2);
  EXPECT_EQ((*findEndLine())->flags, kGuideEnd) << "unselected, fixed-x";
  (*findEndLine())->position = 600.0;
  EXPECT_EQ(markerUsedLength(), 600.0);
  // A selected end line leaves the count as it goes.
  selectGuideLine(findEndLine(), m.doc, 1);
  // Selecting the end line raised the count to 3. The trace is emptied here so that the redraw
  // counts below belong to the removal alone.
  clearCmdTrace();
  setEndLine(0);
  EXPECT_EQ(findEndLine(), nullptr);
  EXPECT_EQ(countLines(m.doc), 2);
  EXPECT_EQ(stateOf(m.doc)->selectedGuides, 2);
  // The counter and the bits must agree after the removal; a counter still at 3 would mean that
  // the selected end line went without being subtracted.
  EXPECT_EQ(countSelectedBits(m.doc), 2);
  EXPECT_EQ(optionsOf(m.doc)->flags & kMrkOptEndLine, 0u);
  EXPECT_EQ(markerUsedLength(), 640.0);
  EXPECT_EQ(traced("invalStatusStrip"), 1);
  EXPECT_EQ(traced("invalMarkerEnd"), 1);
  clearCmdTrace();
}

// A piece is lost only when its box's right side lies more than one unit past the end line. The
// box is rounded outwards, which turns 141.5 into 142.
TEST_F(GuideLineTest, UsedAreaLosesThePiecesMoreThanAUnitBeyondTheEndLine) {
  MarkerFixture m;
  MPieceRec **e = m.entry(0, 40, 20, 10);
  const double a = (*e)->area;
  ASSERT_GT(a, 0.0);
  // Box right sides 100, 142 (at 141.5) and 150 (folded, and a hidden one).
  m.place(e, 60, 0, 0);
  m.place(e, 101.5, 30, 0);
  PatInstance **folded = m.place(e, 110, 60, 0);
  (*folded)->orientation = kOrientFoldFirst;  // a folded code counts half its entry's area
  PatInstance **hidden = m.place(e, 110, 90, 0);
  (*hidden)->flags |= kInstHidden;
  optionsOf(m.doc)->markerLength = 160.0;
  // Taken before the end line exists, as the full area from which each case's loss is measured.
  const double used = m.used();
  double length, area;
  usedLengthAndArea(&length, &area, m.doc);
  EXPECT_EQ(length, 160.0) << "without the end line";
  EXPECT_EQ(area, used);
  setEndLine(1);
  struct Case {
    double end, lost;
  } cases[] = {
      {160.0, 0.0}, {149.0, 0.0}, {148.9, a / 2}, {141.0, a / 2}, {140.9, 1.5 * a}, {99.0, 1.5 * a}, {98.9, 2.5 * a},
  };
  // Example: at 149.0 the folded piece's side 150 is exactly one unit beyond and still counts; at
  // 148.9 it is lost, for a / 2. At 140.9 the piece ending at 142 goes as well, giving 1.5 a. The
  // hidden piece, also ending at 150, adds to no loss.
  for (const Case &c : cases) {
    (*findEndLine())->position = c.end;
    usedLengthAndArea(&length, &area, m.doc);
    EXPECT_EQ(length, c.end);
    EXPECT_NEAR(used - area, c.lost, 1e-9) << c.end;
  }
}

TEST_F(GuideLineTest, MirrorAndCopyTouchOnlyWhatTheyShould) {
  MarkerFixture m;
  GuideLineRec **x = addLine(m.doc, 30.0, false, true), **y = addLine(m.doc, 50.0, true);
  (*y)->flags |= kGuideSplit | kGuideMarked;
  // With 0 as the last argument only fixed-y lines are mirrored, about y = 80: 2 * 80 - 50 = 110.
  // With 1, below, only fixed-x lines are, about x = 100: 2 * 100 - 30 = 170.
  mirrorGuideLines((*m.doc)->guides, 100.0, 80.0, 0);
  EXPECT_EQ((*x)->position, 30.0);
  EXPECT_EQ((*y)->position, 110.0);
  mirrorGuideLines((*m.doc)->guides, 100.0, 80.0, 1);
  EXPECT_EQ((*x)->position, 170.0);
  EXPECT_EQ((*y)->position, 110.0);
  // The copy keeps the list's order, so y, the newer line, comes first. It is a list of its own,
  // not linked into the marker: selectedGuides stays at 1 and the caller has to free it.
  GuideLineRec **copy = copyGuideLineList(m.doc, (*m.doc)->guides);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE((*copy)->next, nullptr);
  EXPECT_EQ((*copy)->flags, kGuideAlong | kGuideSplit | kGuideMarked);
  EXPECT_EQ((*copy)->position, 110.0);
  EXPECT_EQ((*(*copy)->next)->flags, 0) << "the selected bit is not copied";
  EXPECT_EQ((*(*copy)->next)->position, 170.0);
  EXPECT_EQ((*(*copy)->next)->next, nullptr);
  EXPECT_EQ(stateOf(m.doc)->selectedGuides, 1);
  EXPECT_EQ((*x)->flags, kGuideSelected) << "the list is left as it was";
  freeGuideLineList(copy);
}

TEST_F(GuideLineTest, RedrawStripsInWindowPixels) {
  MarkerFixture m;
  stateOf(m.doc)->scale = 0.5;
  optionsOf(m.doc)->paneRect = MrkDRect{10, 20, 800, 600};
  GuideLineRec **x = addLine(m.doc, 101.0, false, true);  // 50.5 pixels: 51
  GuideLineRec **y = addLine(m.doc, 41.0, true);          // 21
  struct Strip {
    int32_t left, top, right, bottom;
  };
  // Each traced strip carries left, top, right and bottom in the fields code, flagA, flagB and
  // arg. Reading also empties the trace, so each comparison sees only the calls made since the
  // previous one.
  auto strips = [&]() {
    std::vector<Strip> out;
    for (long i = 0; i < cmdTraceCount(); i++)
      if (const CmdTraceRec *r = cmdTraceAt(i); r && std::string(r->name) == "invalGuideStrip")
        out.push_back(Strip{r->code, r->flagA, r->flagB, r->arg});
    clearCmdTrace();
    return out;
  };
  // Compares field by field and in order, so the sequence in which the strips are invalidated is
  // checked too.
  auto same = [](const std::vector<Strip> &a, const std::vector<Strip> &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
      if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right ||
          a[i].bottom != b[i].bottom)
        return false;
    return true;
  };
  // Adding the lines may have left trace records behind; they would otherwise turn up in the first
  // comparison.
  clearCmdTrace();
  invalGuideLine(x, m.doc);
  invalGuideLine(y, m.doc);
  EXPECT_TRUE(same(strips(), {{51, 20, 52, 600}, {10, 21, 800, 22}}));
  // Here the last argument widens the strip: the one-pixel strip 51 to 52 becomes 49 to 53.
  invalSelectedGuideLines(0, 0, 3);
  EXPECT_TRUE(same(strips(), {{49, 20, 53, 600}}));
  optionsOf(m.doc)->flags |= kMrkOptGuideLabels;
  // The first two arguments are subtracted from the edges, x by 5 and y by 7. Labels stretch a
  // fixed-y strip 15 pixels upwards, from 21 to 6, and a fixed-x strip 80 pixels to the right,
  // from 52 to 132. The list runs newest first, so y precedes x.
  invalAllGuideLines(5, 7, 3);
  EXPECT_TRUE(same(strips(), {{10 - 5, 6 - 7, 800 - 5, 22 - 7}, {51 - 5, 20 - 7, 132 - 5, 600 - 7}}));
  invalSelectedGuideLines(0, 0, 3);
  EXPECT_TRUE(same(strips(), {{49, 20, 133, 600}}));
  (*x)->flags |= kGuideEnd;
  // As an end line x loses the room for a label. Its strip gains one pixel on the right when
  // invalidated singly or as part of the selection (53 and 54), but not in the pass over all lines
  // (52).
  invalGuideLine(x, m.doc);
  invalAllGuideLines(0, 0, 3);
  invalSelectedGuideLines(0, 0, 3);
  EXPECT_TRUE(same(strips(), {{51, 20, 53, 600}, {10, 6, 800, 22}, {51, 20, 52, 600}, {49, 20, 54, 600}}));
}

TEST_F(GuideLineTest, MarksCommitIntoTheSelectionAndBoundsWidenByItsLines) {
  MarkerFixture m;
  GuideLineRec **a = addLine(m.doc, 30.0, false, true), **b = addLine(m.doc, 80.0, false);
  GuideLineRec **c = addLine(m.doc, 20.0, true, true), **d = addLine(m.doc, 500.0, false, true);
  (*d)->flags |= kGuideEnd;
  // The marks start as a copy of the selection, so a rubber band can change them without touching
  // the selection or its count until they are committed.
  forEachGuideLine([](GuideLineRec **g, MrkDoc **) { copySelectionToMark(g); }, m.doc);
  EXPECT_TRUE(guideLineHasMark(a, 0));
  EXPECT_FALSE(guideLineHasMark(b, 0));
  // A rubber band takes b and drops a from the marks; committing follows the marks.
  clearGuideLineMark(a, 0);
  setGuideLineMark(b, 0);
  forEachGuideLine(commitGuideLineMark, m.doc);
  EXPECT_FALSE(guideLineHasMark(a, 1));
  EXPECT_TRUE(guideLineHasMark(b, 1));
  // a went out and b came in, so b, c and d remain: the commit has to adjust the counter in both
  // directions.
  EXPECT_EQ(stateOf(m.doc)->selectedGuides, 3);
  EXPECT_EQ(countSelectedBits(m.doc), 3);
  int selected = 0, unselected = 0;
  // The callbacks below capture nothing, so they reach the counters through static pointers, which
  // are set anew on each run because the counters are locals.
  static int *pSel, *pUnsel;
  pSel = &selected;
  pUnsel = &unselected;
  forEachSelectedGuideLine([](GuideLineRec **, MrkDoc **) { (*pSel)++; }, m.doc);
  forEachUnselectedGuideLine([](GuideLineRec **, MrkDoc **) { (*pUnsel)++; }, m.doc);
  EXPECT_EQ(selected, 3);
  EXPECT_EQ(unselected, 1);
  EXPECT_EQ(firstSelectedGuideLine(), d) << "the newest first";
  // All four sides start at 100 and can only move outwards. b pulls the left side to 80, c the top
  // to 20 and d the right to 501; a at 30 is no longer selected, or the left side would be 30.
  double left = 100, top = 100, right = 100, bottom = 100;
  selectedGuideLinesBounds(&left, &top, &right, &bottom);
  EXPECT_EQ(left, 80.0);
  EXPECT_EQ(right, 501.0) << "an end line reaches one unit beyond itself";
  EXPECT_EQ(top, 20.0);
  EXPECT_EQ(bottom, 100.0);
  // Each line takes only the part of the move along its own axis: b gains 5 in x, c loses 5 in y,
  // and the unselected a stays.
  moveSelectedGuideLines(5.0, -5.0);
  EXPECT_EQ((*a)->position, 30.0);
  EXPECT_EQ((*b)->position, 85.0);
  EXPECT_EQ((*c)->position, 15.0);
  clearCmdTrace();
  toggleGuideLineLabels();
  EXPECT_NE(optionsOf(m.doc)->flags & kMrkOptGuideLabels, 0u);
  EXPECT_EQ(traced("invalGuideStrip"), 8) << "every live line before and after";
  toggleShowGuideLines();
  EXPECT_EQ(stateOf(m.doc)->flags & kMrkStateGuidesShown, 0);
  EXPECT_EQ(stateOf(m.doc)->selectedGuides, 0) << "hidden lines lose the selection";
  EXPECT_EQ(countSelectedBits(m.doc), 0);
  clearCmdTrace();
}

TEST_F(GuideLineTest, EveryAllocationFailureAddsNothingAndLeaksNothing) {
  MarkerFixture m;
  MPieceRec **e = m.entry(0, 40, 20, 10);
  (*m.place(e, 100, 0, 0))->flags &= (uint8_t)~kInstSelected;
  optionsOf(m.doc)->markerLength = 400;
  for (double p : {10.0, 20.0, 30.0}) addLine(m.doc, p, false, p == 20.0);
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    // Cleared on each pass, so that the 1 expected below comes from this pass's failure and not
    // from an earlier one.
    gMemFailed = 0;
    GuideLineRec **copy = sweep.run([&] { return copyGuideLineList(m.doc, (*m.doc)->guides); });
    if (sweep.fired()) {
      EXPECT_EQ(copy, nullptr);
      EXPECT_EQ(gMemFailed, 1);
      return;
    }
    ASSERT_NE(copy, nullptr);
    freeGuideLineList(copy);
  });
  // Neither the failed copies nor the finished one may have been linked into the marker's own
  // list.
  EXPECT_EQ(countLines(m.doc), 3);
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    // Counted afresh on each pass, because a pass without a failure leaves its new line in the
    // marker.
    const int before = countLines(m.doc);
    const int made = sweep.run([&] {
      createGuideLineAt(Point{5, 5}, 0, 0);
      return countLines(m.doc) - before;
    });
    EXPECT_EQ(made, sweep.fired() ? 0 : 1);
    // Must hold after a failure as well: a creation that breaks off may not leave the counter and
    // the selected bits apart.
    EXPECT_EQ(stateOf(m.doc)->selectedGuides, countSelectedBits(m.doc));
  });
  gMemFailed = 0;
  clearCmdTrace();
}

/* ---- Bumping lines against pieces ---- */

TEST_F(GuideLineTest, ALineWithNothingInItsWayStopsTheWholeBump) {
  MarkerFixture m;
  MPieceRec **e = m.entry(0, 40, 20, 10);
  PatInstance **p = m.place(e, 100, 50, 0);
  (*p)->flags &= (uint8_t)~kInstSelected;
  GuideLineRec **a = addLine(m.doc, 200.0, false, true), **b = addLine(m.doc, 50.0, false, true);
  clearCmdTrace();
  const long beeps = tbSoundBeepCount();
  EXPECT_FALSE(bumpSelectedGuideLines(1)) << "b has no piece to its left";
  EXPECT_EQ(tbSoundBeepCount() - beeps, 1);
  EXPECT_EQ((*a)->position, 200.0);
  EXPECT_EQ((*b)->position, 50.0);
  EXPECT_EQ(traced("recordMoveUndo"), 0);
  // Only fixed-y lines selected: no line can move along x.
  selectGuideLine(a, m.doc, 0);
  selectGuideLine(b, m.doc, 0);
  addLine(m.doc, 10.0, true, true);
  EXPECT_FALSE(bumpSelectedGuideLines(2));
  EXPECT_EQ(tbSoundBeepCount() - beeps, 2);
  clearCmdTrace();
}

TEST_F(GuideLineTest, SelectedLinesMoveTogetherByTheSmallestGapInOneUndoStep) {
  MarkerFixture m;
  MPieceRec **e = m.entry(0, 40, 20, 10);
  PatInstance **p = m.place(e, 100, 50, 0), **q = m.place(e, 300, 50, 0);
  // At 170 this piece would stand only 10 units to the right of a and cut the joint move from 20
  // to 10 if hidden pieces counted.
  PatInstance **gone = m.place(e, 170, 50, 0);
  (*gone)->flags |= kInstHidden;  // taken off the marker: in nobody's way
  for (PatInstance **i : {p, q, gone}) (*i)->flags &= (uint8_t)~kInstSelected;
  GuideLineRec **a = addLine(m.doc, 160.0, false, true), **b = addLine(m.doc, 280.0, false, true);
  GuideLineRec **still = addLine(m.doc, 10.0, false);
  double dist;
  DPoint move;
  // The distance is a tenth of the move's length: a at 160 is 20 units from p's right side at 140,
  // which gives 2.0.
  EXPECT_TRUE(guideLineBumpDistance(1, a, &dist, &move));
  EXPECT_EQ(move.x, -20.0);
  EXPECT_EQ(dist, 2.0);
  EXPECT_TRUE(guideLineBumpDistance(2, b, &dist, &move));
  EXPECT_EQ(move.x, 20.0);
  clearCmdTrace();
  // Rightwards: a meets q after 140, b after 20.
  EXPECT_TRUE(bumpSelectedGuideLines(2));
  EXPECT_EQ((*a)->position, 180.0);
  EXPECT_EQ((*b)->position, 300.0);
  EXPECT_EQ((*still)->position, 10.0);
  EXPECT_EQ(traced("recordMoveUndo"), 1);
  EXPECT_EQ(stateOf(m.doc)->undo.kind, 2);
  EXPECT_EQ(stateOf(m.doc)->undo.displacement.x, 20.0);
  EXPECT_EQ((*a)->flags & kGuideMarked, kGuideMarked) << "the moved lines are marked for undo";
  // Leftwards: a meets p after 40, b after 160.
  EXPECT_TRUE(bumpSelectedGuideLines(1));
  EXPECT_EQ((*a)->position, 140.0);
  EXPECT_EQ((*b)->position, 260.0);
  // Fixed-y lines against a piece above and below.
  selectGuideLine(a, m.doc, 0);
  selectGuideLine(b, m.doc, 0);
  // The pieces span y 50 to 70. Direction 8 increases y, so the line stops at their top, 50;
  // direction 4 decreases it, so from 90 the line stops at their bottom, 70.
  GuideLineRec **y = addLine(m.doc, 30.0, true, true);
  EXPECT_TRUE(bumpSelectedGuideLines(8));
  EXPECT_EQ((*y)->position, 50.0);
  (*y)->position = 90.0;
  EXPECT_TRUE(bumpSelectedGuideLines(4));
  EXPECT_EQ((*y)->position, 70.0);
  clearCmdTrace();
}

TEST_F(GuideLineTest, LinesInThePieceWayInEveryDirection) {
  MarkerFixture m;
  optionsOf(m.doc)->fabricRect = MrkDRect{0, 0, 1000, 400};
  MPieceRec **e = m.entry(0, 40, 20, 10);
  // The expected moves follow the exact sides, 100.5 and 140.5, and not the rounded box: 60 -
  // 100.5 = -40.5 to the left and 180 - 140.5 = 39.5 to the right.
  PatInstance **p = m.place(e, 100.5, 100.5, 0);  // box 100..141, 100..121
  GuideLineRec **far1 = addLine(m.doc, 20.0, false), **near1 = addLine(m.doc, 60.0, false);
  GuideLineRec **near2 = addLine(m.doc, 180.0, false), **far2 = addLine(m.doc, 400.0, false);
  addLine(m.doc, 1200.0, false);  // beyond the fabric
  GuideLineRec **near4 = addLine(m.doc, 50.0, true), **near8 = addLine(m.doc, 150.0, true);
  addLine(m.doc, 170.0, false, true);  // selected lines are not obstacles
  (void)far1;
  (void)far2;
  struct Case {
    int dir;
    GuideLineRec **line;
    DPoint move;
  } cases[] = {
      {1, near1, {-40.5, 0}}, {2, near2, {39.5, 0}}, {4, near4, {0, -50.5}}, {8, near8, {0, 29.5}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(guideLineInWay(c.dir, p), c.line) << c.dir;
    // A negative limit stands for none found yet, so the first gap is taken whatever its size.
    double limit = -1.0;
    DPoint move{0, 0};
    EXPECT_TRUE(guideLineGap(c.dir, p, &limit, &move)) << c.dir;
    EXPECT_EQ(move.x, c.move.x) << c.dir;
    EXPECT_EQ(move.y, c.move.y) << c.dir;
    // One component is always zero, so the sum's absolute value is the length of the move; 40.5
    // gives a limit of 4.05.
    EXPECT_DOUBLE_EQ(limit, std::fabs(c.move.x + c.move.y) / 10.0);
    // A nearer limit keeps its move.
    DPoint kept{1, 1};
    // The smallest gap of the four cases comes to 2.95, so 0.5 is nearer each time: limit and move
    // stay as they were, yet the call still reports a line in the way.
    double small = 0.5;
    EXPECT_TRUE(guideLineGap(c.dir, p, &small, &kept));
    EXPECT_EQ(small, 0.5);
    EXPECT_EQ(kept.x, 1.0);
    gGroupFillBumping = 1;
    EXPECT_FALSE(guideLineGap(c.dir, p, &limit, &move)) << "the group fill passes lines";
    // Reset inside the loop, because the next direction needs lines to count as obstacles again.
    gGroupFillBumping = 0;
  }
  // Hidden guide lines stop nothing.
  toggleShowGuideLines();
  EXPECT_EQ(guideLineInWay(1, p), nullptr);
  toggleShowGuideLines();
  EXPECT_EQ(guideLineInWay(1, p), near1);
  clearCmdTrace();
}

TEST_F(GuideLineTest, AClickMakesASelectedLineAndClearsTheOldSelection) {
  MarkerFixture m;
  stateOf(m.doc)->scale = 0.5;
  gMarkerViewScale = 0.5;
  gProgram = kProgramMarker;  // the window point goes through the marker's view scale
  GuideLineRec **old = addLine(m.doc, 10.0, false, true);
  // Starts with the guide lines hidden, so that the creation has to turn them back on.
  stateOf(m.doc)->flags &= (uint8_t)~kMrkStateGuidesShown;
  // The third argument asks for a split line; the second, set in the later call, makes a line
  // along the fabric, which takes its position from v instead of h: 30 / 0.5 = 60.
  EXPECT_EQ(createGuideLineAt(Point{30, 40}, 0, 1), 1);
  EXPECT_NE(stateOf(m.doc)->flags & kMrkStateGuidesShown, 0) << "lines are shown again";
  GuideLineRec **line = (*m.doc)->guides;
  EXPECT_EQ((*line)->position, 80.0) << "window h 40 at scale 0.5";
  EXPECT_EQ((*line)->flags, kGuideSelected | kGuideSplit);
  EXPECT_EQ((*old)->flags & kGuideSelected, 0);
  EXPECT_EQ(stateOf(m.doc)->selectedGuides, 1);
  createGuideLineAt(Point{30, 40}, 1, 0);
  EXPECT_EQ((*(*m.doc)->guides)->position, 60.0);
  EXPECT_EQ((*(*m.doc)->guides)->flags, kGuideSelected | kGuideAlong);
  EXPECT_EQ(stateOf(m.doc)->selectedGuides, 1);
  // Both are globals that outlive the fixture, so they are set back for the tests that follow.
  gMarkerViewScale = 1.0;
  gProgram = kProgramDesign;
  clearCmdTrace();
}

// Against a direct search over every visible piece: the lines move by the smallest gap to the
// nearest facing side beyond any of them, or not at all when one of them has none.
TEST_F(GuideLineTest, BumpsAgreeWithADirectSearchOnRandomMarkers) {
  // The fixed seed repeats the same sequence, so the round number printed on a failure is enough
  // to find the marker again.
  std::mt19937 rng(126);
  for (int round = 0; round < 40; round++) {
    MarkerFixture m;
    std::vector<PatInstance **> pieces;
    std::uniform_int_distribution<int> at(0, 900), size(5, 120), coin(0, 3);
    const int n = 1 + round % 12;
    for (int i = 0; i < n; i++) {
      MPieceRec **e = m.entry(i, size(rng), size(rng), 2);
      PatInstance **p = m.place(e, at(rng), at(rng), 0);
      (*p)->flags &= (uint8_t)~kInstSelected;
      // About one piece in four is hidden; both the search and the bump have to pass over it.
      if (coin(rng) == 0) (*p)->flags |= kInstHidden;
      pieces.push_back(p);
    }
    // The rounds cycle through the directions 1, 2, 4 and 8; the last two move fixed-y lines, the
    // others fixed-x lines.
    const int dir = 1 << (round % 4);
    const bool alongY = dir == 4 || dir == 8;
    std::vector<GuideLineRec **> lines;
    // Pieces have whole positions and sizes, so the added half keeps each line off every side: a
    // gap is never zero and the smallest possible is 0.5.
    for (int k = 0; k < 1 + round % 3; k++) lines.push_back(addLine(m.doc, at(rng) + 0.5, alongY, true));
    // It is selected too but left out of the search, so it must neither stop the bump nor shorten
    // it.
    addLine(m.doc, at(rng) + 0.5, !alongY, true);  // the other axis stays put
    // The direct search.
    bool all = true;
    double best = 1e300, move = 0;
    for (GuideLineRec **g : lines) {
      const double v = (*g)->position;
      double gap = 1e300;
      bool any = false;
      for (PatInstance **p : pieces) {
        if ((*p)->flags & kInstHidden) continue;
        const double lo = alongY ? (*p)->position.y : (*p)->position.x;
        const double *box = (*(*p)->outline)->box;
        const double hi = lo + (alongY ? box[3] : box[2]);
        // The distance to the side facing the line: the near side when moving right or down, the
        // far side otherwise. For a line at 50.5 and a piece from 60 to 100, direction 2 gives 9.5
        // and direction 1 gives -49.5, which is dropped because the piece is not on that side.
        const double d = (dir == 2 || dir == 8) ? lo - v : v - hi;
        if (d >= 0 && d < gap) gap = d, any = true;
      }
      // A single line without a piece ahead of it vetoes the move for all of them.
      if (!any) all = false;
      else if (gap < best) best = gap, move = (dir == 2 || dir == 8) ? gap : -gap;
    }
    // The bump overwrites the positions, so they are saved first.
    std::vector<double> before;
    for (GuideLineRec **g : lines) before.push_back((*g)->position);
    const bool moved = bumpSelectedGuideLines(dir);
    EXPECT_EQ(moved, all && best > 0.0001) << round;
    // Every line must have moved by the same smallest gap, or, after a refusal, not at all.
    for (size_t k = 0; k < lines.size(); k++)
      EXPECT_DOUBLE_EQ((*lines[k])->position, before[k] + (moved ? move : 0.0)) << round;
  }
  clearCmdTrace();
}

}  // namespace
