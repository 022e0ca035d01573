/*
 * nestapply_test.cpp: a solution put onto the marker: a polygon reported unplaced takes its
 * piece off and a later solution puts the same piece back; every placed piece's outline lies
 * on its polygon as the engine lays it (turned about its first vertex, then moved), compared
 * with the independent layout rebuild; on folded fabric a piece across the fold line is
 * folded and one on the mirrored half taken off.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "nestfixture.h"
#include "onpolygon.h"
#include "marker/model/piecepoly.h"
#include "marker/nesting/layoutcheck/layoutcheck.h"
#include "marker/nesting/nestapply.h"

namespace {

std::vector<int> gFolds;
int recordFold(PatInstance **, int mode) {
  gFolds.push_back(mode);
  return 1;
}

/* The entry of piece p, size 0: an L-shaped outline (no mirror symmetry), qty garments. */
MPieceRec **lEntry(MarkerFixture &fx, int32_t p, int32_t qty) {
  (*fx.garment)->sizeQty[0] = qty;
  if ((*fx.garment)->pieceCount <= p) (*fx.garment)->pieceCount = p + 1;
  VertexRec *ring = makeRing({{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 90}, {0, 90}});
  PieceOutlineRec **rec = makePieceOutline(fx.pat, ring, nullptr, nullptr, 0);
  disposeBound(ring);
  EXPECT_EQ(makePieceEntry(rec, fx.garment, 1, 0, 0, 0, p, 0, fx.doc), 1);
  (*fx.garment)->bundleCount = qty;
  if (!(*fx.garment)->bundleReversed[0])
    (*fx.garment)->bundleReversed[0] = (int32_t *)NewPtrClear((Size)(qty * sizeof(int32_t)));
  return (*fx.garment)->entries[p][0];
}

}  // namespace

class NestApplyTest : public NestTest {
 protected:
  void SetUp() override { gNestFoldPiece = recordFold; gFolds.clear(); }
  void TearDown() override {
    gNestFoldPiece = saved;
    NestTest::TearDown();
  }
  void results() {
    for (auto **a : {&req->outPlaced, &req->outFlip})
      *a = (int32_t *)NewPtrClear((Size)req->polyCount * 4);
    for (auto **a : {&req->outX, &req->outY, &req->outRot})
      *a = (double *)NewPtrClear((Size)req->polyCount * 8);
  }
  void apply() {
    applyNestSolution(fx.doc, req->outPlaced, req->outX, req->outY, req->outRot, nullptr, 0);
  }
  int (*saved)(PatInstance **, int) = gNestFoldPiece;
};

// Unplaced, then placed again: the same piece comes back.
TEST_F(NestApplyTest, AnUnplacedPolygonTakesItsPieceOffUntilPlacedAgain) {
  fx.entry(0, 50, 100, 2);
  ASSERT_EQ(build(), 1);
  results();
  PatInstance **p0 = piece(0), **p1 = piece(1);
  req->outPlaced[0] = 1;
  req->outX[1] = 40;
  apply();
  EXPECT_FALSE((*p0)->flags & kInstHidden);
  EXPECT_TRUE((*p1)->flags & kInstHidden);
  req->outPlaced[1] = 1;
  apply();
  EXPECT_EQ(piece(1), p1);
  EXPECT_FALSE((*p1)->flags & kInstHidden);
  expectOnPolygon(p1, req, 1);
  EXPECT_NEAR((*p1)->position.x, 200, 1e-9);
}

// Rotation 0 and 360 leave the piece as laid; any other turns it about its first outline
// point; the outline lies on the engine's polygon for every angle, kinds 1 and 3 included.
TEST_F(NestApplyTest, TurnsAboutTheFirstOutlinePoint) {
  MPieceRec **e = lEntry(fx, 0, 1);
  fx.entry(1, 30, 70, 1);
  ASSERT_EQ(build(), 1);
  results();
  for (const double rot : {0.0, 360.0, 90.0, 180.0, 270.0, 33.0, -45.0}) {
    SCOPED_TRACE(rot);
    for (int32_t i = 0; i < req->polyCount; i++) {
      req->outPlaced[i] = 1;
      req->outX[i] = 30.0 * i + 40;
      req->outY[i] = 35;
      req->outRot[i] = rot;
    }
    apply();
    for (int32_t i = 0; i < req->polyCount; i++) expectOnPolygon(piece(i), req, i);
    PatInstance **p = (*piece(0))->entry == e ? piece(0) : piece(1);
    if (rot == 0.0 || rot == 360.0) EXPECT_EQ((*p)->orientation, kOrientNormal);
    else EXPECT_NE((*p)->orientation, kOrientNormal);
  }
}

// Folded fabric of width 150 mm: W = 75 marker units. A box from 70 to 80 is folded at the
// fold line; a top at 72 or more lies on the mirrored half and is taken off; 65 to 75 stays.
TEST_F(FoldedNestTest, FoldCheckAtTheFoldLine) {
  (*(*fx.doc)->params)->fabricWidth = 150;
  gFolds.clear();
  int (*saved)(PatInstance **, int) = gNestFoldPiece;
  gNestFoldPiece = recordFold;
  fx.entry(0, 40, 10, 1);
  ASSERT_EQ(build(), 1);
  ASSERT_GE(req->polyCount, 1);
  std::vector<int32_t> placed(req->polyCount, 0);
  std::vector<double> x(req->polyCount, 0), y(req->polyCount, 0), rot(req->polyCount, 0);
  placed[0] = 1;
  struct Case {
    double top;
    std::vector<int> folds;
    bool hidden;
  };
  for (const Case &c : {Case{70, {2}, false}, Case{72, {}, true}, Case{65, {}, false}}) {
    SCOPED_TRACE(c.top);
    gFolds.clear();
    y[0] = c.top / 5;
    applyNestSolution(fx.doc, placed.data(), x.data(), y.data(), rot.data(), nullptr, 0);
    PatInstance **p = piece(0);
    EXPECT_EQ((*p)->top, (int32_t)c.top);
    EXPECT_EQ(gFolds, c.folds);
    EXPECT_EQ(((*p)->flags & kInstHidden) != 0, c.hidden);
  }
  gNestFoldPiece = saved;
}

// The fold the nesting installs: the piece across the fold line of the case above is folded
// against the fold (its box ends on the fold line, a fold code against the bottom edge) and
// stays when a second solution puts it there again (it is unfolded first, then folded again).
TEST_F(FoldedNestTest, APieceAcrossTheFoldLineIsFoldedAgainstIt) {
  (*(*fx.doc)->params)->fabricWidth = 150;
  int (*saved)(PatInstance **, int) = gNestFoldPiece;
  gNestFoldPiece = foldNestPiece;
  fx.entry(0, 40, 10, 1);
  ASSERT_EQ(build(), 1);
  std::vector<int32_t> placed(req->polyCount, 0);
  std::vector<double> x(req->polyCount, 0), y(req->polyCount, 70.0 / 5), rot(req->polyCount, 0);
  placed[0] = 1;
  for (int run = 0; run < 2; run++) {
    SCOPED_TRACE(run);
    applyNestSolution(fx.doc, placed.data(), x.data(), y.data(), rot.data(), nullptr, 0);
    PatInstance **p = piece(0);
    EXPECT_FALSE((*p)->flags & kInstHidden);
    EXPECT_TRUE((*p)->orientation == kOrientFoldSecond || (*p)->orientation == kOrientFoldSecondX)
        << (*p)->orientation;
    EXPECT_EQ((*p)->bottom, (int32_t)(*(*fx.doc)->options)->fabricRect.bottom);
  }
  gNestFoldPiece = saved;
}

// On folded fabric every second piece of an unpaired entry is sent flipped (kind 3); applied,
// it is flipped again and lies on its polygon, turned or not.
TEST_F(FoldedNestTest, AFlippedPieceLiesOnItsPolygon) {
  lEntry(fx, 0, 2);
  ASSERT_EQ(build(), 1);
  ASSERT_GE(req->polyCount, 2);
  EXPECT_EQ(kinds()[1], 3);
  for (auto **a : {&req->outPlaced, &req->outFlip})
    *a = (int32_t *)NewPtrClear((Size)req->polyCount * 4);
  for (auto **a : {&req->outX, &req->outY, &req->outRot})
    *a = (double *)NewPtrClear((Size)req->polyCount * 8);
  for (const double rot : {0.0, 90.0, 180.0}) {
    SCOPED_TRACE(rot);
    for (int32_t i = 0; i < req->polyCount; i++) {
      req->outPlaced[i] = 1;
      req->outX[i] = 40.0 * i + 30;
      req->outY[i] = 25;
      req->outRot[i] = rot;
    }
    applyNestSolution(fx.doc, req->outPlaced, req->outX, req->outY, req->outRot, nullptr, 0);
    for (int32_t i = 0; i < req->polyCount; i++) expectOnPolygon(piece(i), req, i);
  }
}

// Versions with reference points move each piece by the translation less its reference point
// (marker units = 5 x engine units); on folded fabric such a piece across the lower edge is
// folded there.
TEST_F(FoldedNestTest, ReferencePointsAndTheLowerEdge) {
  (*(*fx.doc)->params)->fabricWidth = 150;
  int (*saved)(PatInstance **, int) = gNestFoldPiece;
  gNestFoldPiece = recordFold;
  fx.entry(0, 40, 10, 1);
  ASSERT_EQ(build(), 1);
  std::vector<int32_t> placed(req->polyCount, 0);
  std::vector<double> x(req->polyCount, 0), y(req->polyCount, 0), rot(req->polyCount, 0);
  std::vector<DPoint> ref(req->polyCount, DPoint{0, 0});
  placed[0] = 1;
  x[0] = 12;
  y[0] = 3;
  ref[0] = DPoint{2, 4};
  gFolds.clear();
  applyNestSolution(fx.doc, placed.data(), x.data(), y.data(), rot.data(), ref.data(), 1);
  PatInstance **p = piece(0);
  EXPECT_NEAR((*p)->position.x, 50, 1e-9);
  EXPECT_NEAR((*p)->position.y, -5, 1e-9);
  EXPECT_EQ(gFolds, (std::vector<int>{1})) << "across the lower edge: folded there";
  gFolds.clear();
  y[0] = -1;
  applyNestSolution(fx.doc, placed.data(), x.data(), y.data(), rot.data(), nullptr, 0);
  EXPECT_NEAR((*p)->position.y, -5, 1e-9);
  EXPECT_TRUE(gFolds.empty()) << "the engine's solutions are never folded at the lower edge";
  gNestFoldPiece = saved;
}
