/*
 * nestcheck_test.cpp: the checks before queueing on fixture markers: lay counts, section
 * numbers closed up (sizes without garments left alone, and the repetition ending), and the
 * width fit of pieces on open and folded fabric, with a keep-out band and on the fold.
 */
#include "marker/nesting/nestcheck.h"

#include <gtest/gtest.h>

#include <vector>

#include "nestfixture.h"
#include "marker/nesting/fixedconstraints.h"

namespace {

class NestCheck : public NestTest {
 protected:
  explicit NestCheck(int32_t layout = kFabricOpen) : NestTest(layout) {}
  void sections(MGarmentRec **g, std::vector<int32_t> qty, std::vector<int32_t> section) {
    for (size_t s = 0; s < qty.size(); s++) {
      (*g)->sizeQty[s] = qty[s];
      nestGarmentRec(g)->sizeSection[s] = section[s];
    }
  }
  std::vector<int32_t> sectionsOf(MGarmentRec **g, size_t n) {
    std::vector<int32_t> out;
    for (size_t s = 0; s < n; s++) out.push_back(nestGarmentRec(g)->sizeSection[s]);
    return out;
  }
  bool dirty() { return (*(*(*fx.doc)->patDoc)->state)->flags & kMrkStateDirty; }
  void setWidthCm(double cm) { (*(*fx.doc)->params)->fabricWidth = cm * 10.0; }
};

class FoldedNestCheck : public NestCheck {
 protected:
  FoldedNestCheck() : NestCheck(kFabricFolded) {}
};

TEST_F(NestCheck, NothingToLayWhenEveryLayCountIsZero) {
  EXPECT_FALSE(anyPieceToLay(fx.doc));  /* no entries */
  MPieceRec **a = fx.entry(0, 50, 50), **b = fx.entry(1, 50, 50);
  (*a)->requested = 0;
  (*b)->requested = 0;
  EXPECT_FALSE(anyPieceToLay(fx.doc));
  (*b)->requested = 1;
  EXPECT_TRUE(anyPieceToLay(fx.doc));
}

TEST_F(NestCheck, SectionNumbersAreClosedUp) {
  struct Case {
    std::vector<int32_t> qty, before, after;
  };
  const Case cases[] = {
      {{1, 1, 1}, {1, 3, 4}, {1, 2, 3}},
      {{1, 1, 1}, {2, 2, 3}, {1, 1, 2}},
      {{1, 1, 1, 1}, {4, 1, 4, 1}, {2, 1, 2, 1}},
      {{1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
      /* A size without garments keeps its number and does not count. */
      {{1, 0, 1}, {1, 2, 3}, {1, 2, 2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.before));
    sections(fx.garment, c.qty, c.before);
    (*(*(*fx.doc)->patDoc)->state)->flags &= ~kMrkStateDirty;
    ASSERT_EQ(compactSectionNumbers(fx.doc), 1);
    EXPECT_EQ(sectionsOf(fx.garment, c.before.size()), c.after);
    EXPECT_EQ(dirty(), c.before != c.after);
  }
}

TEST_F(NestCheck, SectionCompactionSpansGarmentsAndSkipsFlaggedOnes) {
  appendMGarment(nullptr, fx.doc);
  appendMGarment(nullptr, fx.doc);
  MGarmentRec **second = (*fx.garment)->next, **third = (*second)->next;
  (*second)->flags |= kGarmentSetAside;  /* flagged: takes no part */
  sections(fx.garment, {1, 1}, {1, 5});
  sections(second, {1}, {2});
  sections(third, {1, 1}, {3, 5});
  ASSERT_EQ(compactSectionNumbers(fx.doc), 1);
  EXPECT_EQ(sectionsOf(fx.garment, 2), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(sectionsOf(second, 1), (std::vector<int32_t>{2}));
  EXPECT_EQ(sectionsOf(third, 2), (std::vector<int32_t>{2, 3}));
}

TEST_F(NestCheck, CorrespondingSizesTakeTheFirstGarmentsSectionsWhenSizesTurnTogether) {
  appendMGarment(nullptr, fx.doc);
  MGarmentRec **second = (*fx.garment)->next;
  for (int s = 0; s < 3; s++) {
    (*fx.garment)->sizeIds[s] = 10 + s;
    (*second)->sizeIds[2 - s] = 10 + s;  /* the same sizes in the other order */
  }
  sections(fx.garment, {1, 1, 0}, {1, 2, 3});
  sections(second, {1, 1, 1}, {5, 5, 5});
  EXPECT_TRUE(alignSizeSections(fx.doc));  /* sizes do not turn together */
  EXPECT_EQ(sectionsOf(second, 3), (std::vector<int32_t>{5, 5, 5}));
  nm().sameSizeRotation = 1;
  EXPECT_FALSE(alignSizeSections(fx.doc));
  EXPECT_EQ(sectionsOf(second, 3), (std::vector<int32_t>{5, 2, 1}));  /* id 12 has no garments */
  EXPECT_TRUE(alignSizeSections(fx.doc));
}

/* Numbers held only by sizes without garments could never be lowered: the check still ends
   and leaves them as they are. */
TEST_F(NestCheck, NumbersOnlyOnSizesWithoutGarmentsFinish) {
  sections(fx.garment, {1, 0, 0}, {1, 3, 4});
  ASSERT_EQ(compactSectionNumbers(fx.doc), 1);
  EXPECT_EQ(sectionsOf(fx.garment, 3), (std::vector<int32_t>{1, 3, 4}));
  /* A gap below 3, where 3 sits only on a size without garments. */
  sections(fx.garment, {1, 1, 1, 0}, {1, 1, 1, 3});
  ASSERT_EQ(compactSectionNumbers(fx.doc), 1);
  EXPECT_EQ(sectionsOf(fx.garment, 4), (std::vector<int32_t>{1, 1, 1, 3}));
  sections(fx.garment, {0, 0, 0, 0}, {2, 3, 4, 5});
  EXPECT_EQ(compactSectionNumbers(fx.doc), 1);
}

TEST_F(NestCheck, SectionCompactionRefusesWhenMemoryIsShort) {
  sections(fx.garment, {1, 1}, {1, 3});
  tbMemFailAfter(1, false);
  EXPECT_EQ(compactSectionNumbers(fx.doc), 0);
  tbMemFailAfter(0, false);
}

/* Heights in marker units, widths in centimetres (a marker unit is a fifth of a cm). */
TEST_F(NestCheck, PiecesFitTheOpenWidthAndTheKeepOutStrip) {
  setWidthCm(100);
  MPieceRec **e = fx.entry(0, 50, 500);  /* 100 cm across */
  EXPECT_TRUE(piecesFitWidth(fx.doc));
  MPieceRec **wide = fx.entry(1, 50, 505);  /* 101 cm */
  EXPECT_FALSE(piecesFitWidth(fx.doc));
  (*wide)->requested = 0;  /* nothing of it to lay */
  EXPECT_TRUE(piecesFitWidth(fx.doc));
  /* A 10 cm band centred at 30 cm: the wider free strip is 70 - 5 = 65 cm. */
  nm().keepOutWidth = 100.0;
  nm().keepOutCentre = 300.0;
  (*(*e)->outline)->box[3] = (*(*e)->outline)->box[1] + 65 * 5;
  EXPECT_TRUE(piecesFitWidth(fx.doc));
  (*(*e)->outline)->box[3] = (*(*e)->outline)->box[1] + 66 * 5;
  EXPECT_FALSE(piecesFitWidth(fx.doc));
  ng().pieceOnFold[0] = 1;  /* a piece cut on the fold is not held to the strip */
  EXPECT_TRUE(piecesFitWidth(fx.doc));
}

TEST_F(FoldedNestCheck, AFoldPieceTwiceTheFoldedWidthFitsOnlyWithoutAPartner) {
  setWidthCm(50);
  MPieceRec **e = fx.entry(0, 50, 500);  /* 100 cm: twice the folded width */
  EXPECT_FALSE(piecesFitWidth(fx.doc));
  ng().pieceOnFold[0] = 1;
  EXPECT_TRUE(piecesFitWidth(fx.doc));
  MPieceRec **other = fx.entry(1, 50, 50);
  (*e)->partner = other;
  EXPECT_FALSE(piecesFitWidth(fx.doc));
  (*e)->partner = nullptr;
  (*(*e)->outline)->box[3] += 5;  /* more than twice */
  EXPECT_FALSE(piecesFitWidth(fx.doc));
}

/* Three flagged garments, one piece of each placed, the three in one group ring a -> b -> c. */
TEST_F(NestCheck, GroupMembersTakeTheSectionOfTheMemberAfterTheAnchor) {
  MGarmentRec **g[3] = {fx.garment, nullptr, nullptr};
  appendMGarment(nullptr, fx.doc);
  appendMGarment(nullptr, fx.doc);
  g[1] = (*g[0])->next;
  g[2] = (*g[1])->next;
  PatInstance **p[3];
  for (int k = 0; k < 3; k++) {
    fx.garment = g[k];
    (*g[k])->flags |= kGarmentSetAside;
    p[k] = fx.place(fx.entry(0, 50, 50, 1), 100.0 * k, 0, kOrientNormal);
    ASSERT_TRUE(p[k]);
  }
  fx.garment = g[0];
  for (int k = 0; k < 3; k++) (*p[k])->groupNext = p[(k + 1) % 3];
  struct Case {
    std::vector<int32_t> before;
    bool agree;
    std::vector<int32_t> after;
  };
  const Case cases[] = {
      {{1, 1, 1}, true, {1, 1, 1}},
      {{1, 2, 2}, true, {2, 2, 2}},   /* every piece takes its next member's number in turn */
      {{1, 2, 3}, false, {1, 2, 3}},  /* b and c disagree for a */
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.before));
    for (int k = 0; k < 3; k++) nestGarmentRec(g[k])->sizeSection[0] = c.before[k];
    EXPECT_EQ(groupSectionsAgree(fx.doc), c.agree);
    if (c.agree) {
      for (int k = 0; k < 3; k++) EXPECT_EQ(nestGarmentRec(g[k])->sizeSection[0], c.after[k]) << k;
    }
  }
  /* Garments that are not flagged are not asked. */
  for (int k = 0; k < 3; k++) {
    (*g[k])->flags &= ~kGarmentSetAside;
    nestGarmentRec(g[k])->sizeSection[0] = k + 1;
  }
  EXPECT_TRUE(groupSectionsAgree(fx.doc));
  for (int k = 0; k < 3; k++) (*p[k])->groupNext = nullptr;
}

TEST_F(FoldedNestCheck, PiecesInOrientationsAFoldedRunCannotKeepAreSelected) {
  MPieceRec **single = fx.entry(0, 50, 50, 20), **paired = fx.entry(1, 50, 50, 20);
  MPieceRec **mate = fx.entry(2, 50, 50, 20);
  (*paired)->partner = mate;
  struct Case {
    MPieceRec **e;
    int32_t orientation;
    bool found;
  };
  const Case cases[] = {{single, 0, false}, {single, 1, false}, {single, 6, false},
                        {single, 8, false}, {paired, 6, true},  {paired, 8, true},
                        {single, 4, true},  {single, 5, true},  {single, 7, true},
                        {single, 9, true},  {single, 12, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.orientation);
    PatInstance **p = fx.place(c.e, 0, 0, kOrientNormal);
    ASSERT_TRUE(p);
    (*p)->orientation = c.orientation;
    (*p)->flags &= ~kInstSelected;
    const int32_t before = (*(*(*fx.doc)->patDoc)->state)->selectedPieces;
    EXPECT_EQ(checkFoldedOrientations(fx.doc), c.found);
    EXPECT_EQ(((*p)->flags & kInstSelected) != 0, c.found);
    EXPECT_EQ((*(*(*fx.doc)->patDoc)->state)->selectedPieces - before, c.found ? 1 : 0);
    removePatInstance(p, fx.doc, 0);
  }
}

/* Zones by per-zone bundle counts: counts 2, 0, 3 put bundles 0-1 in zone 1 and 2-4 in zone 3. */
TEST_F(NestCheck, TheZoneOfAPlacedPieceAndGroupsAlignedByCounts) {
  nm().sectionDefCount = 3;
  nm().zoneByCounts = 1;
  MGarmentRec **g[2] = {fx.garment, nullptr};
  appendMGarment(nullptr, fx.doc);
  g[1] = (*g[0])->next;
  PatInstance **p[2];
  for (int k = 0; k < 2; k++) {
    fx.garment = g[k];
    (*g[k])->flags |= kGarmentSetAside;
    p[k] = fx.place(fx.entry(0, 50, 50, 5), 100.0 * k, 0, kOrientNormal);
    ASSERT_TRUE(p[k]);
    int32_t counts[3] = {2, 0, 3};
    for (int z = 0; z < 3; z++) (*g[k])->layerCounts[0][z] = counts[z];
  }
  fx.garment = g[0];
  const int32_t expected[] = {1, 1, 3, 3, 3, -1};
  for (int32_t b = 0; b < 6; b++) {
    (*p[0])->bundle = b;
    EXPECT_EQ(zoneOfPlacedPiece(p[0], fx.doc), expected[b]) << b;
  }
  (*p[0])->bundle = -1;
  EXPECT_EQ(zoneOfPlacedPiece(p[0], fx.doc), 1);  /* no bundle reads as bundle 0 */
  /* A ring of the two: each takes the zone of the other. */
  (*p[0])->groupNext = p[1];
  (*p[1])->groupNext = p[0];
  (*p[0])->bundle = 0;
  (*p[1])->bundle = 3;
  alignGroupZones(fx.doc);
  EXPECT_EQ((*g[0])->layerCounts[0][0], 0);
  EXPECT_EQ((*g[0])->layerCounts[0][2], 1);  /* p0 took p1's zone 3 */
  (*p[0])->groupNext = nullptr;
  (*p[1])->groupNext = nullptr;
}

TEST_F(NestCheck, PiecesMustFitTheWidestGapBetweenTheDividingLines) {
  setWidthCm(100);
  fx.entry(0, 50, 150);  /* 30 cm across */
  EXPECT_TRUE(lineGapsFit(fx.doc));  /* no lines */
  nm().dividingLineCount = 1;
  nm().linePosition[0] = 25.0;
  nm().lineWidth[0] = 0.0;
  double a;
  uint8_t inner;
  widestGap(100.0, &a, &inner);
  ASSERT_EQ(inner, 0);
  struct Case {
    double heightCm, allowance;
    bool fits;
  };
  const Case cases[] = {
      {a, 0.0, true}, {a + 1.0, 0.0, false}, {a + 1.0, 1.0, true}, {a + 1.0, -1.0, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.heightCm);
    ng().pieceLineAllowance[0] = c.allowance;
    MPieceRec **e = (*fx.garment)->entries[0][0];
    (*(*e)->outline)->box[3] = (*(*e)->outline)->box[1] + c.heightCm * 5.0;
    EXPECT_EQ(lineGapsFit(fx.doc), c.fits);
  }
}

}  // namespace
