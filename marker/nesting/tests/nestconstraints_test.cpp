/*
 * nestconstraints_test.cpp: the constraint list of scripted markers: none on plain open
 * fabric, fold pairs and folds on folded fabric, simultaneous rotations, and the removal of
 * unused entries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "nestfixture.h"
#include "marker/model/placed.h"

using Types = std::vector<int32_t>;
using Angles = std::vector<double>;

// Open fabric, rotation modes 0 and 1, nothing kept or banded: no constraints at all.
TEST_F(NestTest, PlainOpenFabricHasNoConstraints) {
  fx.entry(0, 50, 100, 2);
  fx.entry(1, 30, 40, 1);
  for (uint8_t mode : {0, 1}) {
    nm().rotationMode = mode;
    if (req) unplaceRun();
    ASSERT_EQ(build(), 1);
    EXPECT_EQ(req->constraints, nullptr);
    EXPECT_EQ(req->constraintCount, 0);
  }
}

// Three copies on folded fabric: copies 0 and 1 a left-right pair, copy 2 on the fold.
TEST_F(FoldedNestTest, ThreeCopiesPairTwoAndFoldOne) {
  fx.entry(0, 50, 100, 3);
  ASSERT_EQ(build(), 1);
  ASSERT_EQ(types(), (Types{LEFT_RIGHT, FOLD}));
  const LeftRightData &pair = data<LeftRightData>(0);
  EXPECT_EQ(pair.left, 0);
  EXPECT_EQ(pair.right, 1);
  EXPECT_EQ(pair.always_symmetrical, 1);
  EXPECT_EQ(data<FoldData>(1).polygon, 2);
  EXPECT_EQ(data<FoldData>(1).where, 0);
  EXPECT_EQ(data<FoldData>(1).when, 1);
  EXPECT_EQ(findFoldPartner(1, req, nullptr), 0);
  EXPECT_EQ(isInFoldPair(2, req->constraintCount, req), 0);
}

// A piece higher than the folded width (90 cm) lies on the fold and is never paired.
TEST_F(FoldedNestTest, PieceTooHighLiesOnTheFoldUnpaired) {
  MPieceRec **e = fx.entry(0, 50, 460, 2);
  EXPECT_EQ(isWiderThanFabric(e), 1);
  ASSERT_EQ(build(), 1);
  ASSERT_EQ(types(), (Types{FOLD, FOLD}));
  EXPECT_EQ(data<FoldData>(0).polygon, 0);
  EXPECT_EQ(data<FoldData>(1).polygon, 1);
}

// A piece cut on the fold without a partner is laid on the fold, and its pairs are not
// always symmetrical.
TEST_F(FoldedNestTest, OnFoldPieceWithoutPartner) {
  MPieceRec **e = fx.entry(0, 50, 100, 2);
  ng().pieceOnFold[(*e)->pieceIndex] = 1;
  ASSERT_EQ(build(), 1);
  ASSERT_EQ(types(), (Types{LEFT_RIGHT, FOLD, FOLD}));
  EXPECT_EQ(data<LeftRightData>(0).always_symmetrical, 0);
  EXPECT_EQ(hasPairedFoldEntry(fx.doc), 0) << "no entry with a partner";
}

// Rotation mode 2: one list per garment size in polygon order; with a kept piece fixed at 0
// every member of its group becomes fixed too.
TEST_F(NestTest, SimultaneousRotationGroupFollowsItsFixedMember) {
  MPieceRec **a = fx.entry(0, 50, 100, 2);
  MPieceRec **b = fx.entry(1, 30, 40, 2);
  setRotation(a, 180);
  setRotation(b, 180);
  nm().rotationMode = 2;
  ASSERT_EQ(build(), 1);
  ASSERT_EQ(types(), (Types{SIMULT_ROTATION}));
  const SimultRotationData &all = data<SimultRotationData>(0);
  EXPECT_EQ(std::vector<int32_t>(all.polygons, all.polygons + all.count),
            (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(rotations(), (Angles{180, 180, 180, 180}));

  unplaceRun();
  fx.place(a, 400, 0, kOrientNormal);
  nm().nestKeepPlaced = 1;
  ASSERT_EQ(build(), 1);
  ASSERT_EQ(types(), (Types{SIMULT_ROTATION, FIXED_POSITION}));
  EXPECT_EQ(rotations(), (Angles{360, 360, 360, 360}));
}

// Rotation mode 3: one list per garment size and bundle; pieces whose rotation is not a
// multiple of 180 take no part.
TEST_F(NestTest, SimultaneousRotationPerBundle) {
  MPieceRec **a = fx.entry(0, 50, 100, 2);
  MPieceRec **b = fx.entry(1, 30, 40, 2);
  fx.entry(2, 30, 40, 2);
  setRotation(a, 180);
  setRotation(b, 0);
  (*fx.garment)->rotationStep[2] = 90;
  nm().rotationMode = 3;
  ASSERT_EQ(build(), 1);
  ASSERT_EQ(types(), (Types{SIMULT_ROTATION, SIMULT_ROTATION}));
  for (int32_t k = 0; k < 2; k++) {
    const SimultRotationData &d = data<SimultRotationData>(k);
    ASSERT_EQ(d.count, 2);
    EXPECT_EQ((*piece(d.polygons[0]))->bundle, (*piece(d.polygons[1]))->bundle);
    for (int32_t c = 0; c < d.count; c++) EXPECT_NE((*(*piece(d.polygons[c]))->entry)->pieceIndex, 2);
  }
}

// Same-size rotation: one list per ordered size of the first garment; every polygon goes to the
// list of its size's rank among its own garment's ordered sizes.
TEST_F(NestTest, SameSizeRotationGroupsSizesByRankAcrossGarments) {
  MGarmentRec **first = fx.garment;
  MPieceRec **a0 = fx.entry(0, 50, 100, 1);
  MPieceRec **a2 = fx.entry(1, 50, 100, 1);
  appendMGarment(nullptr, fx.doc);
  fx.garment = (*first)->next;
  MPieceRec **b1 = fx.entry(0, 30, 40, 1);
  MPieceRec **b3 = fx.entry(1, 30, 40, 1);
  MGarmentRec **second = fx.garment;
  fx.garment = first;
  const struct {
    MPieceRec **e;
    MGarmentRec **g;
    int32_t size;
  } sizes[] = {{a0, first, 0}, {a2, first, 2}, {b1, second, 1}, {b3, second, 3}};
  for (MGarmentRec **g : {first, second}) (*g)->sizeQty[0] = 0;
  for (const auto &s : sizes) {
    (*s.e)->sizeIndex = s.size;
    (*s.g)->sizeQty[s.size] = 1;
    (*s.g)->rotationStep[(*s.e)->pieceIndex] = 180;
  }
  nm().rotationMode = 2;
  nm().sameSizeRotation = 1;
  ASSERT_EQ(build(), 1);
  ASSERT_EQ(types(), (Types{SIMULT_ROTATION, SIMULT_ROTATION}));
  for (int32_t k = 0; k < 2; k++) {
    SCOPED_TRACE(k);
    const SimultRotationData &d = data<SimultRotationData>(k);
    ASSERT_EQ(d.count, 2);
    std::vector<MPieceRec **> entries;
    for (int32_t c = 0; c < d.count; c++) entries.push_back((*piece(d.polygons[c]))->entry);
    for (MPieceRec **e : k == 0 ? std::vector<MPieceRec **>{a0, b1} : std::vector<MPieceRec **>{a2, b3})
      EXPECT_NE(std::find(entries.begin(), entries.end(), e), entries.end());
  }
}
