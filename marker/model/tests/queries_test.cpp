/*
 * queries_test.cpp: the marker's queries on a marker filled from a garment: screen rectangles
 * with pair companions and the selection's summary bits, display names of set-aside pieces,
 * efficiency and the best cut against hand counts, removal beyond a position, direction
 * classes, and a whole marker filled, placed, counted and disposed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "garmentfixture.h"
#include "marker/model/mrklist.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/outlinespots.h"
#include "marker/model/queries.h"
#include "patmodel/plotconfig.h"

namespace {

using QueriesTest = GarmentMarkerTest;

std::string text(ConstStringPtr s) { return std::string((const char *)s + 1, s[0]); }

TEST(MarkerDirection, RowsAreTriedFromTheTop) {
  struct Case {
    double x1, y1, x2, y2;
    int32_t code;
  } cases[] = {
      {1, 1, 1.00005, 9, 0x2000},    /* vertical wins over everything */
      {1, 1, 1.00005, 1, 0x2000},    /* a point is vertical */
      {0, 2, 5, 2.00009, 0x1000},
      {5, 5, 1, 1, 0x800},           /* leftwards, y not larger */
      {5, 5, 1, 9, 0x400},
      {1, 5, 6, 9, 0x200},
      {1, 5, 6, 1, 0x100},
      {5, 5, 5.0002, 9, 0x200},      /* just beyond the tolerance */
  };
  for (const Case &c : cases)
    EXPECT_EQ(directionCode(c.x1, c.y1, c.x2, c.y2), c.code)
        << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
}

TEST_F(QueriesTest, SetAsideNamesAreCutAtTheirLastInnerHyphen) {
  struct Case {
    const char *name;
    bool setAside;
    const char *shown;
  } cases[] = {
      {"Front-2", true, "Front"},   {"Front -2", true, "Front"}, {"A-B-C", true, "A-B"},
      {"-Front", true, "-Front"},   {"Front-", true, "Front-"},  {"Front-2", false, "Front-2"},
      {" -2", true, " -2"},         {"F", true, "F"},
  };
  MGarmentRec **g = newMGarment();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PatRec **pat = newPat();
    ASSERT_EQ(addPatWithBound(gCurPatDoc, pat, makeRing(kBack), 0), 1);
    ASSERT_EQ(setPatName(pat, c.name), 1);
    (*g)->piecePats[0] = pat;
    (*g)->flags = c.setAside ? kGarmentSetAside : 0;
    Str255 out;
    pieceDisplayName(g, 0, out);
    EXPECT_EQ(text(out), c.shown);
  }
  DisposeHandle((Handle)g);
}

TEST_F(QueriesTest, RectanglesCoverPairsAndTheSelectionSetsItsSummaryBits) {
  MGarmentRec **g = readFixture(0);
  ASSERT_EQ(refreshMarkerPieces(), 1);
  MPieceRec **back = (*g)->entries[backIndex][1];
  (*(*(*doc)->patDoc)->state)->scale = 2;

  /* Nothing selected: an empty rectangle grown by 2, both bits cleared. */
  (*(*(*doc)->patDoc)->state)->selectionKind = kMrkSelFolded | kMrkSelPair;
  Rect r = getSelectionRect(0, 0, 0);
  EXPECT_EQ(r.left, -2);
  EXPECT_EQ(r.top, -2);
  EXPECT_EQ(r.right, 2);
  EXPECT_EQ(r.bottom, 2);
  EXPECT_EQ((*(*(*doc)->patDoc)->state)->selectionKind & (kMrkSelFolded | kMrkSelPair), 0u);

  int32_t code = 0;
  takePieceFromStock(back, &code);
  PatInstance **p = newPatInstance(back, 10.25, 5.5, code, 1, doc);
  ASSERT_NE(p, nullptr);
  pieceScreenRect(&r, p, (*p)->position, 2);
  EXPECT_EQ(r.left, 20 - 20);
  EXPECT_EQ(r.top, 11 - 20);
  EXPECT_EQ(r.right, 261 + 20);
  EXPECT_EQ(r.bottom, 171 + 20);
  Rect q = getPatInstanceRect(p);
  EXPECT_EQ(q.right, r.right + 1);
  EXPECT_EQ(q.bottom, r.bottom + 1);

  /* A pair covers both of its halves. */
  code = kOrientPair;
  takePieceFromStock(back, &code);
  PatInstance **pair = newPatInstance(back, 400, 0, code, 1, doc);
  ASSERT_NE(pair, nullptr);
  ASSERT_EQ((*pair)->orientation, kOrientPair);
  /* Code 9 pairs slot 13 with slot 8 and any other outline with slot 13: with the first
     half (slot 9, 0..60) the rectangle reaches over slot 13 (60..120) too. */
  PieceOutlineRec **o = (*pair)->outline;
  ASSERT_EQ(o, orientSlot(back, 13));
  Rect both{};
  (*pair)->outline = orientSlot(back, 9);
  pieceScreenRect(&both, pair, makeDPt(0, 0), 1);
  EXPECT_EQ(both.left, (short)std::floor((*orientSlot(back, 9))->box[0]) - 20);
  EXPECT_EQ(both.right, (short)std::ceil((*orientSlot(back, 13))->box[2]) + 20);
  (*pair)->outline = o;
  pieceScreenRect(&both, pair, makeDPt(0, 0), 1);
  EXPECT_EQ(both.right, (short)std::ceil(std::max((*o)->box[2], (*orientSlot(back, 8))->box[2])) + 20);

  /* Selected: the union, and the pair bit. */
  (*p)->flags |= kInstSelected;
  (*pair)->flags |= kInstSelected;
  r = getSelectionRect(100, 0, 0);
  Rect a = getPatInstanceRect(p), b = getPatInstanceRect(pair);
  EXPECT_EQ(r.left, std::min(a.left, b.left) - 100 - 2);
  EXPECT_EQ(r.right, std::max(a.right, b.right) - 100 + 2);
  EXPECT_EQ((*(*(*doc)->patDoc)->state)->selectionKind & kMrkSelPair, (uint32_t)kMrkSelPair);
  EXPECT_EQ((*(*(*doc)->patDoc)->state)->selectionKind & kMrkSelFolded, 0u);
  double x0, y0, x1, y1;
  selectedPiecesBounds(&x0, &y0, &x1, &y1);
  EXPECT_DOUBLE_EQ(x0, 10.25);
  EXPECT_DOUBLE_EQ(y0, std::min(5.5, (*o)->box[1]));

  EXPECT_EQ(findPatInstanceById((*pair)->id), pair);
  EXPECT_EQ(findPatInstanceById(-7), nullptr);
  EXPECT_EQ(findVisibleInstanceOfEntry(back, doc), p);
}

TEST_F(QueriesTest, LabelsOfAPieceAndItsPlotLabelBox) {
  MGarmentRec **g = readFixture(0);
  ASSERT_EQ(refreshMarkerPieces(), 1);
  MPieceRec **back = (*g)->entries[backIndex][2];
  int32_t code = 0;
  takePieceFromStock(back, &code);
  PatInstance **p = newPatInstance(back, 0, 0, code, 1, doc);
  ASSERT_NE(p, nullptr);
  Str255 name, style, size;
  pieceLabels(p, name, style, size);
  EXPECT_EQ(text(name), "BACK");
  EXPECT_EQ(text(size), "M");
  pieceLabels(nullptr, name, style, size);
  EXPECT_EQ(name[0] + style[0] + size[0], 0);

  /* Size and pattern lines on, the percentages after the size: 2 lines of 4 + 5 characters. */
  PlotConfig **saved = gCurPlotConfig;
  gCurPlotConfig = (PlotConfig **)NewHandleClear((Size)sizeof(PlotConfig));
  *plotOption(*gCurPlotConfig, kOptSizeLabel) = 1;
  *plotOption(*gCurPlotConfig, kOptPatLabel) = 1;
  *plotOption(*gCurPlotConfig, kOptPercentLabel) = 1;
  PieceOutlineRec **o = (*p)->outline, **ref = copyPieceOutline(o);
  ASSERT_NE(ref, nullptr);
  refitOutlineLabel(ref, 2 * 3.0, 9 * 2.0 * 3.0);
  (*o)->flags |= kOutlineLabelStale | kOutlineLabelHalf;
  (*o)->labelSpot = makeDPt(-1, -1);
  layoutPieceTexts(p, 3.0, 2.0);
  EXPECT_EQ((*o)->flags & kOutlineLabelStale, 0);
  EXPECT_EQ((*o)->labelSpot.x, (*ref)->labelSpot.x);
  EXPECT_EQ((*o)->labelSpot.y, (*ref)->labelSpot.y);
  /* Without the stale bit nothing changes. */
  (*o)->labelSpot = makeDPt(-1, -1);
  layoutPieceTexts(p, 3.0, 2.0);
  EXPECT_EQ((*o)->labelSpot.x, -1);
  freeOutlineData(ref);
  DisposeHandle((Handle)ref);
  DisposeHandle((Handle)gCurPlotConfig);
  gCurPlotConfig = saved;
}

TEST_F(QueriesTest, EfficiencyAndBestCutAgreeWithHandCounts) {
  MGarmentRec **g = readFixture(0, 0, 0, {3, 3, 3});
  ASSERT_EQ(refreshMarkerPieces(), 1);
  MPieceRec **back = (*g)->entries[backIndex][1];
  const double fabric = (*(*doc)->params)->fabricWidth;
  /* BACK is 24 x 16 cm. Pieces end at 120, 250, 380 and 120 (a second one beside the first). */
  std::vector<PatInstance **> placed;
  for (DPoint at : {DPoint{0, 0}, DPoint{130, 0}, DPoint{260, 0}, DPoint{0, 100}}) {
    int32_t code = 0;
    takePieceFromStock(back, &code);
    placed.push_back(newPatInstance(back, at.x, at.y, code, 1, doc));
    ASSERT_NE(placed.back(), nullptr);
  }
  const double area = 24 * 16;
  auto expected = [&](double pieces, double r) {
    return pieces * area * 10000.0 / (fabric * (r * 10.0 / 5));
  };
  EXPECT_NEAR(efficiencyUpTo(placed[0], doc), expected(2, 120), 1e-9) << "equal ends count";
  EXPECT_NEAR(efficiencyUpTo(placed[1], doc), expected(3, 250), 1e-9);
  EXPECT_NEAR(efficiencyUpTo(placed[2], doc), expected(4, 380), 1e-9);
  /* A set-aside garment's piece uses no area. */
  (*placed[3])->flags |= kInstSetAside;
  EXPECT_NEAR(efficiencyUpTo(placed[0], doc), expected(1, 120), 1e-9);
  (*placed[3])->flags &= (uint8_t)~kInstSetAside;

  double cut = -1, eff = -1;
  PatInstance **best = bestCutBetween(100, 300, &cut, &eff, doc);
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(cut, 120);
  EXPECT_NEAR(eff, expected(2, 120), 1e-9);
  /* Nothing ends between 390 and the stop. */
  cut = eff = -1;
  EXPECT_EQ(bestCutBetween(390, 1000, &cut, &eff, doc), nullptr);
  EXPECT_EQ(cut, -1);
  /* The stop is a piece whose right side reaches it: 250 is not a candidate for stop 250. */
  best = bestCutBetween(200, 250, &cut, &eff, doc);
  EXPECT_EQ(best, nullptr);

  EXPECT_DOUBLE_EQ(totalPerimeter(0), 0);
  EXPECT_NEAR(totalPerimeter(1), 4 * 80.0, 1e-9);

  /* Pieces ending at 250 or beyond go back to stock. */
  const int32_t before = (*back)->remaining;
  removePiecesBeyond(250, 0, 1, 0, doc);
  EXPECT_EQ((*back)->remaining, before + 2);
  EXPECT_EQ(findPatInstanceById((*placed[0])->id), placed[0]);
  int listed = 0;
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next) listed++;
  EXPECT_EQ(listed, 2);
}

TEST_F(QueriesTest, WholeMarkerIsFilledPlacedCountedAndDisposed) {
  MGarmentRec **g = readFixture(1, 0, 0, {1, 4, 2});
  ASSERT_EQ(refreshMarkerPieces(), 1);
  double area = 0;
  std::vector<PatInstance **> placed;
  const double x = placeRow(&placed);
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) area += std::fabs((*e)->area);
  EXPECT_EQ(placed.size(), 9u);
  updatePlacedCounts();
  /* One piece of each entry: one garment of every size is under way. */
  for (int s = 0; s < 3; s++) EXPECT_EQ((*g)->placedGarments[s], 1) << s;
  PatInstance **last = placed.back();
  for (PatInstance **p : placed)
    if ((*p)->right > (*last)->right) last = p;
  const double fabric = (*(*doc)->params)->fabricWidth;
  EXPECT_NEAR(efficiencyUpTo(last, doc),
              area * 10000.0 / (fabric * ((*last)->right * 10.0 / 5)), 1e-6);
  /* Placing the rest of size S's FRONT entry completes all four garments of it. */
  MPieceRec **front = (*g)->entries[0][1];
  for (int k = 1; k < 4; k++) {
    int32_t code = 0;
    takePieceFromStock(front, &code);
    ASSERT_NE(newPatInstance(front, x + 200.0 * k, 0, code, 1, doc), nullptr);
  }
  updatePlacedCounts();
  EXPECT_EQ((*g)->placedGarments[1], 4);
}

}  // namespace
