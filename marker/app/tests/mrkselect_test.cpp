// The marker's selection: which click selects what (guide lines first, Tab for the last hit,
// shift to drop, S for siblings), rubber bands by boxes, locked lines, the bulk operations, the
// one rule for the kind, and the marked copy kept for undo.
#include <gtest/gtest.h>

#include "editfixture.h"
#include "marker/model/tests/placedfixture.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/beeps.h"

namespace {

using uitest::pt;

// Each case gets a fresh marker document and works on it through handles. The helpers write flag
// bits directly, so a case that sets a selection bit by hand must also set the count or ask for a
// recount.
class MrkSelect : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    (*(*(*m.doc)->patDoc)->state)->scale = 1;  /* window pixels are model units */
  }
  MrkStateRec *st() { return *(*(*m.doc)->patDoc)->state; }
  /* A placed piece of a w x h rectangle at (x, y), unselected, of garment copy `copy`. */
  PatInstance **piece(double x, double y, double w = 20, double h = 20, int32_t copy = 0) {
    // The running number gives each piece an entry of its own, so stock counts and sizes are not
    // shared between pieces. The selected bit is then cleared, so a case starts from unselected
    // pieces whatever placing did.
    PatInstance **p = m.place(m.entry(nEntries++, w, h, 8), x, y, 0);
    EXPECT_NE(p, nullptr);
    (*p)->flags &= (uint8_t)~kInstSelected;
    (*p)->bundle = copy;
    return p;
  }
  GuideLineRec **line(double position, uint8_t flags = 0) {
    // Cleared memory leaves all fields but position and flags at zero. Once added, the line
    // belongs to the document's list; the cases never dispose it themselves.
    GuideLineRec **g = (GuideLineRec **)NewHandleClear((Size)sizeof(GuideLineRec));
    (*g)->position = position;
    (*g)->flags = flags;
    addGuideLine(g, m.doc);
    return g;
  }
  static bool sel(PatInstance **p) { return ((*p)->flags & kInstSelected) != 0; }
  static bool sel(GuideLineRec **g) { return ((*g)->flags & kGuideSelected) != 0; }
  // Declared before the marker fixture, so it is constructed first and destroyed last.
  EditServices services;
  MarkerFixture m;
  int32_t nEntries = 0;
};

TEST_F(MrkSelect, AGuideLineUnderThePointBeatsAPiece) {
  PatInstance **p = piece(0, 0);
  // The piece covers 0 to 20 both ways, so a click near 10 is on the piece and the line at once.
  GuideLineRec **g = line(10);
  EXPECT_EQ(clickSelect(pt(10, 12), 0), 1);
  EXPECT_TRUE(sel(g));
  EXPECT_FALSE(sel(p));
  EXPECT_TRUE(isMrkSelKind(kMrkKindGuide));
  /* With the lines locked the same click takes the piece. */
  clearAllSelection(1);
  (*(*m.doc)->options)->flags |= kMrkOptLinesLocked;
  EXPECT_EQ(clickSelect(pt(10, 12), 0), 1);
  EXPECT_FALSE(sel(g));
  EXPECT_TRUE(sel(p));
  EXPECT_TRUE(isMrkSelKind(kMrkKindPiece));
}

TEST_F(MrkSelect, TabTakesTheBandQuerysLastHit) {
  // The two squares overlap from 5 to 20, so the point (10, 10) lies in both.
  PatInstance **a = piece(0, 0), **b = piece(5, 5);
  PatInstance **first = findPatInstanceAt(10, 10, 0), **last = findPatInstanceAt(10, 10, 1);
  // If both queries returned the same piece, the checks on Tab would prove nothing.
  ASSERT_NE(first, last);
  EXPECT_EQ(clickSelect(pt(10, 10), 0), 1);
  EXPECT_TRUE(sel(first));
  EXPECT_FALSE(sel(last));
  // The key is posted before the click, which looks for it while choosing between the hits. The
  // click also replaces the earlier selection, hence a count of 1.
  uitest::postKey('\t', kKeyCodeTab);
  EXPECT_EQ(clickSelect(pt(10, 10), 0), 1);
  EXPECT_TRUE(sel(last));
  EXPECT_FALSE(sel(first));
  EXPECT_EQ(st()->selectedPieces, 1);
  (void)a;
  (void)b;
}

TEST_F(MrkSelect, ShiftClickDropsThePieceAndItsGroupPlainClickKeepsAll) {
  PatInstance **a = piece(0, 0), **b = piece(40, 0), **c = piece(80, 0);
  (*a)->groupNext = b;  /* a ring of two */
  (*b)->groupNext = a;
  EXPECT_EQ(clickSelect(pt(10, 10), 0), 1);
  EXPECT_TRUE(sel(a) && sel(b));
  // The vertical coordinate comes first in pt: this is 90 across and 10 down, inside c, whose x
  // runs from 80 to 100. Shift adds it to the ring of two, making three.
  EXPECT_EQ(clickSelect(pt(10, 90), shiftKey), 1);
  EXPECT_TRUE(sel(c));
  EXPECT_EQ(st()->selectedPieces, 3);
  EXPECT_TRUE(isMrkSelMultiple());

  EXPECT_EQ(clickSelect(pt(10, 10), 0), 1);  /* a plain click on a selected piece */
  EXPECT_TRUE(sel(a) && sel(b) && sel(c));

  // The whole ring goes, 3 - 2 = 1, and the result is 0 because the clicked piece ends up
  // unselected.
  EXPECT_EQ(clickSelect(pt(10, 10), shiftKey), 0);
  EXPECT_FALSE(sel(a) || sel(b));
  EXPECT_TRUE(sel(c));
  EXPECT_EQ(st()->selectedPieces, 1);
  EXPECT_TRUE(isMrkSelKind(kMrkKindPiece));

  /* A click in empty space clears, unless shift is held. */
  EXPECT_EQ(clickSelect(pt(100, 300), shiftKey), 0);
  EXPECT_TRUE(sel(c));
  EXPECT_EQ(clickSelect(pt(100, 300), 0), 0);
  EXPECT_TRUE(isMrkSelEmpty());
  (*a)->groupNext = (*b)->groupNext = nullptr;
}

// Clicks copy 4 with S held and checks copies 5 and 6. In nap mode 3 the fabric decides: folded
// takes the partner 5, open takes 4 alone. In the rows for modes 2 and 0 all three are selected.
TEST_F(MrkSelect, SClickSelectsTheCopyAndItsFoldPartnerOrTheWholeSize) {
  PatInstance **four = piece(0, 0, 20, 20, 4), **five = piece(40, 0, 20, 20, 5);
  PatInstance **six = piece(80, 0, 20, 20, 6);
  MrkParamRec *prm = *(*m.doc)->params;
  struct Case {
    uint8_t napMode;
    int32_t layout;
    bool five, six;
  } aCase[] = {
      {3, kFabricFolded, true, false},
      {3, kFabricOpen, false, false},
      {2, kFabricFolded, true, true},
      {0, kFabricOpen, true, true},  /* the same garment */
  };
  // Posted once for all four rows; each click in the loop still acts as an S click.
  uitest::postKey('s', kKeyCodeS);
  for (const Case &k : aCase) {
    prm->napMode = k.napMode;
    prm->fabricLayout = k.layout;
    clearAllSelection(1);
    EXPECT_EQ(clickSelect(pt(10, 10), 0), 1);
    EXPECT_TRUE(sel(four));
    EXPECT_EQ(sel(five), k.five) << (int)k.napMode << " " << k.layout;
    EXPECT_EQ(sel(six), k.six) << (int)k.napMode << " " << k.layout;
    // The expected flags count as 0 or 1: the first row gives 1 + 1 + 0 = 2, the third 1 + 1 + 1 =
    // 3.
    EXPECT_EQ(st()->selectedPieces, 1 + k.five + k.six);
  }
  prm->napMode = 0;
  prm->fabricLayout = kFabricOpen;
}

TEST_F(MrkSelect, ARubberBandGoesByBoxesNotOutlines) {
  /* A triangle whose box reaches (20, 20) but whose outline does not. */
  VertexRec *ring = makeRing({{0, 0}, {20, 0}, {0, 20}});
  PieceOutlineRec **rec = makePieceOutline(m.pat, ring, nullptr, nullptr, 0);
  // The ring is still the test's own after the outline is made, so it is disposed here.
  disposeBound(ring);
  (*m.garment)->pieceCount = 1;
  ASSERT_EQ(makePieceEntry(rec, m.garment, 1, 0, 0, 0, 0, 0, m.doc), 1);
  PatInstance **tri = m.place((*m.garment)->entries[0][0], 0, 0, 0);
  ASSERT_NE(tri, nullptr);
  clearAllSelection(1);
  // The slanted side is x + y = 20, and 18 + 18 = 36 lies beyond it. The band's nearest corner, 16
  // + 16 = 32, does too, so the band meets the box but not the outline.
  ASSERT_FALSE(pointInPatInstance(18, 18, tri));
  // Static so that the hook, which captures nothing, can hand it out.
  static Rect band;
  SetRect(&band, 16, 16, 30, 30);
  // Replaces the mouse tracking: it returns 1 with a rectangle, or 0 for an empty band.
  gMrkSelectHooks.trackSelectRect = [](Point, Rect *r, int) {
    *r = band;
    return 1;
  };
  selectByRect(pt(16, 16), 0);
  EXPECT_TRUE(sel(tri));
  EXPECT_TRUE(isMrkSelKind(kMrkKindPiece));
  /* Extended, the band toggles it off; an empty band clears. */
  selectByRect(pt(16, 16), 1);
  EXPECT_FALSE(sel(tri));
  EXPECT_TRUE(isMrkSelEmpty());
  // Something must be selected first, or the clearing by an empty band would not show.
  selectAllPieces(1);
  gMrkSelectHooks.trackSelectRect = [](Point, Rect *, int) { return 0; };
  selectByRect(pt(16, 16), 0);
  EXPECT_FALSE(sel(tri));
  EXPECT_TRUE(isMrkSelEmpty());
}

TEST_F(MrkSelect, LockedLinesChangeNothingNotEvenMarkedBits) {
  GuideLineRec **plain = line(10), **marker = line(30, kGuideSplit);
  (*(*m.doc)->options)->flags |= kMrkOptLinesLocked;
  // Both directions are tried, since clearing bits on a locked line is refused just like setting
  // them.
  for (int s : {0, 1}) {
    selectAllLines(s);
    selectLinesWithBit7(s);
  }
  // The whole flag byte is compared, so a change to any bit is caught.
  EXPECT_EQ((*plain)->flags, 0);
  EXPECT_EQ((*marker)->flags, kGuideSplit);
  EXPECT_EQ(st()->selectedGuides, 0);

  (*(*m.doc)->options)->flags &= ~(uint32_t)kMrkOptLinesLocked;
  // Unlocked, the same call takes effect: the split line gets its marked bit and the plain one
  // does not, even with the argument 0.
  selectLinesWithBit7(0);
  EXPECT_EQ((*marker)->flags & kGuideMarked, kGuideMarked);
  EXPECT_EQ((*plain)->flags & kGuideMarked, 0);
  selectLengthMarkerLinesCmd();
  EXPECT_TRUE(sel(marker));
  EXPECT_FALSE(sel(plain));
  EXPECT_TRUE(isMrkSelKind(kMrkKindGuide));
}

TEST_F(MrkSelect, SelectAllCountsHiddenPiecesSelectVisibleDoesNot) {
  piece(0, 0);
  PatInstance **gone = piece(40, 0);
  (*gone)->flags |= kInstHidden;
  selectAllPieces(1);
  EXPECT_EQ(st()->selectedPieces, 2);
  EXPECT_TRUE(isMrkSelMultiple());
  clearAllSelection(1);
  selectVisiblePieces(1);
  EXPECT_EQ(st()->selectedPieces, 1);
  EXPECT_TRUE(isMrkSelKind(kMrkKindPiece));
  EXPECT_FALSE(sel(gone));
}

// A kind is set for exactly one object: 11 for a piece, 12 for a line; nothing gives 0 and
// anything more gives -1. The mask has bit 0 set throughout and one bit per kind present, numbered
// like the kind: 1 << 11 is 0x800 and 1 << 12 is 0x1000, so both together make 0x1801.
TEST_F(MrkSelect, OneKindRuleForTheCountsAndTheRecount) {
  struct Case {
    int32_t pieces, lines, kind;
    uint32_t mask;
  } aCase[] = {
      {0, 0, 0, 0x1},     {1, 0, 11, 0x801},  {0, 1, 12, 0x1001},
      {1, 1, -1, 0x1801}, {2, 0, -1, 0x801},  {0, 3, -1, 0x1001},
  };
  for (const Case &c : aCase) {
    setSelectionKind(c.pieces, c.lines);
    EXPECT_EQ(st()->selectionType, c.kind) << c.pieces << " " << c.lines;
    EXPECT_EQ(st()->selectionKind, c.mask) << c.pieces << " " << c.lines;
  }
  /* The recount of one piece and one line gives the same kind. */
  PatInstance **p = piece(0, 0);
  GuideLineRec **g = line(50);
  (*p)->flags |= kInstSelected;
  (*g)->flags |= kGuideSelected;
  // The bits were set behind the back of the counts, so the summary has to be declared stale
  // before it is asked for.
  invalMrkSelSummary();
  // The query stands before the look at the state, so the recount is done by the time the mask is
  // read.
  EXPECT_TRUE(isMrkSelMultiple());
  EXPECT_EQ(st()->selectionKind, 0x1801u);
  /* Hidden pieces are not counted; a hidden end line whose bit is set is. */
  (*p)->flags |= kInstHidden;
  (*g)->flags |= (uint8_t)(kGuideHidden | (int)kGuideEnd);
  invalMrkSelSummary();
  EXPECT_TRUE(isMrkSelKind(kMrkKindGuide));
  EXPECT_TRUE(isOnlyMrkKindSelected(kMrkKindGuide));
  EXPECT_EQ(st()->selectedPieces, 0);
}

TEST_F(MrkSelect, GarmentSelectionsBeepWhenNothingIsThere) {
  PatInstance **p = piece(0, 0);
  clearBeepLog();
  selectPieceOfSize(0, 3, m.garment);  /* no piece of size 3 */
  EXPECT_EQ(gBeepCount, 1);
  // Here -1 finds the piece, so the beep count stays at the 1 from the failed request.
  selectGarmentPiece(-1, m.garment);
  EXPECT_EQ(gBeepCount, 1);
  EXPECT_TRUE(sel(p));
  EXPECT_TRUE(isMrkSelKind(kMrkKindPiece));
}

TEST_F(MrkSelect, RestoringTheMarkedCopyKeepsTheCounts) {
  PatInstance **a = piece(0, 0), **b = piece(40, 0);
  GuideLineRec **g = line(100);
  selectPatInstance(a);
  (*g)->flags |= kGuideSelected;
  // The line's bit was set directly, so its count is set to match; selectPatInstance keeps the
  // piece count itself.
  st()->selectedGuides = 1;
  markSelection();
  // With 1 this clears the selection but leaves the marked copy, which the restore needs.
  // Selecting b afterwards shows that restoring replaces the selection and does not add to it.
  clearAllSelection(1);
  selectPatInstance(b);
  restoreMrkSelection();
  EXPECT_TRUE(sel(a) && sel(g));
  EXPECT_FALSE(sel(b));
  EXPECT_EQ(st()->selectedPieces, 1);
  EXPECT_EQ(st()->selectedGuides, 1);
  EXPECT_TRUE(isMrkSelMultiple());
  // With 0 it is the other way round: the marked bits go and the selection stays.
  clearAllSelection(0);
  EXPECT_FALSE((*a)->flags & kInstMarked);
  EXPECT_TRUE(sel(a));
}

}  // namespace

namespace {

TEST_F(MrkSelect, RemovingEverythingGivesEachPieceBackToStockOnce) {
  PatInstance **a = piece(0, 0), **b = piece(40, 0);
  MPieceRec **ea = (*a)->entry, **eb = (*b)->entry;
  // Read after placing, so each piece coming off the marker must raise its entry by exactly one.
  const int32_t leftA = (*ea)->remaining, leftB = (*eb)->remaining;
  removePatInstance(b, m.doc, 0);  /* already off the marker, kept for undo */
  // This takes hidden pieces too, so b is selected again although it is already off; the removal
  // must still not return it to stock a second time.
  selectAllPieces(1);
  removeAllPieces(0);
  EXPECT_EQ((*ea)->remaining, leftA + 1);
  EXPECT_EQ((*eb)->remaining, leftB + 1);
  EXPECT_TRUE(((*a)->flags & kInstHidden) && !sel(a) && !sel(b));
  EXPECT_EQ(st()->selectedPieces, 0);
  EXPECT_TRUE(isMrkSelEmpty());

  GuideLineRec **keep = line(10), **drop = line(20, kGuideRemovedTogether);
  (*keep)->flags |= kGuideSelected;
  (*drop)->flags |= kGuideSelected;
  st()->selectedGuides = 2;
  // Hides only the line carrying kGuideRemovedTogether and drops it from the selection: 2 - 1 = 1,
  // which makes the kind a single line again.
  hideLinesWithBit6();
  EXPECT_TRUE((*drop)->flags & kGuideHidden);
  EXPECT_FALSE(sel(drop));
  EXPECT_EQ(st()->selectedGuides, 1);
  EXPECT_TRUE(isMrkSelKind(kMrkKindGuide));
  hideAllLines();
  EXPECT_TRUE(isMrkSelEmpty());
}

}  // namespace
