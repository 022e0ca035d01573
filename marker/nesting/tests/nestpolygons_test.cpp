/*
 * nestpolygons_test.cpp: the polygons of a request from scripted markers: engine units,
 * kinds, rotation arguments by rotation mode, fold flips, kept pieces, held anchors, and the
 * garment's rotation table left as it was.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "nestfixture.h"
#include "marker/model/placed.h"
#include "marker/nesting/nestheld.h"
#include "platform/toolbox/memory.h"

using Kinds = std::vector<int32_t>;
using Angles = std::vector<double>;

// A 50 x 100 rectangle (marker units) becomes the 10 x 20 polygon in the marker's own vertex
// order; rotation mode 1 sends 0, 180 and 360 as 360 and keeps 90.
TEST_F(NestTest, RotationModeOneAndEngineUnits) {
  struct Case {
    int32_t allowed;
    double sent;
  };
  for (const Case c : {Case{0, 360}, Case{180, 360}, Case{360, 360}, Case{90, 90}}) {
    SCOPED_TRACE(c.allowed);
    MarkerFixture f;
    MPieceRec **e = f.entry(0, 50, 100, 2);
    (*f.garment)->rotationStep[0] = c.allowed;
    nestMarkerRec(f.doc)->rotationMode = 1;
    NestRequest *r = newNestRequestRecord(f.doc);
    ASSERT_EQ(buildNestPolygons(r), 1);
    ASSERT_EQ(r->polyCount, 2);
    EXPECT_EQ(r->rotAngles[0], c.sent);
    EXPECT_EQ(r->rotAngles[1], c.sent);
    EXPECT_EQ(r->vertexCounts[0], 4);
    std::vector<double> pts(r->polygonPoints[1], r->polygonPoints[1] + 8);
    EXPECT_EQ(pts, (std::vector<double>{0, 0, 10, 0, 10, 20, 0, 20}));
    EXPECT_EQ((*e)->remaining, 0) << "each new piece comes from the entry's stock";
    NestMarkerRec *m = nestMarkerRec(f.doc);
    EXPECT_EQ(Kinds(m->nestPieceKinds, m->nestPieceKinds + 2), (Kinds{0, 0}));
    EXPECT_TRUE((*m->nestPieceInsts[0])->flipParity & kNestMade);
    freeNestRequestRecord(r);
    forgetNestRecords(f.doc);
  }
}

// Nothing left to nest gives no request; counting mode still counts.
TEST_F(NestTest, NothingToNestGivesNoPolygons) {
  MPieceRec **e = fx.entry(0, 50, 100, 1);
  (*e)->requested = 0;
  req = newNestRequestRecord(fx.doc);
  EXPECT_EQ(buildNestPolygons(req), 0);
  (*e)->requested = 1;
  EXPECT_EQ(buildNestPolygons(nullptr), 1);
  EXPECT_EQ(nm().nestPieceCount, 1);
}

// Unequal axis factors send a quarter-turn piece as half turns; the garment's table stays
// byte for byte as it was.
TEST_F(NestTest, UnequalAxisFactorsLeaveTheRotationTableAlone) {
  MPieceRec **e = fx.entry(0, 50, 100, 1);
  fx.entry(1, 30, 30, 1);
  setRotation(e, 90);
  nm().axisFactorY = 1.01;
  std::vector<unsigned char> before(sizeof((*fx.garment)->rotationStep));
  memcpy(before.data(), (*fx.garment)->rotationStep, before.size());
  ASSERT_EQ(build(), 1);
  EXPECT_EQ(rotations(), (Angles{180, 180}));
  EXPECT_EQ(memcmp(before.data(), (*fx.garment)->rotationStep, before.size()), 0);
  ASSERT_EQ(build(), 1);
  EXPECT_EQ(memcmp(before.data(), (*fx.garment)->rotationStep, before.size()), 0);
}

// Keep-placed with two of three copies placed keeps those two and makes one.
TEST_F(NestTest, KeepPlacedKeepsTwoAndMakesOne) {
  MPieceRec **e = fx.entry(0, 50, 100, 3);
  PatInstance **a = fx.place(e, 300, 0, kOrientNormal);
  PatInstance **b = fx.place(e, 100, 200, kOrientNormal);
  nm().nestKeepPlaced = 1;
  ASSERT_EQ(build(false), 1);
  ASSERT_EQ(req->polyCount, 3);
  EXPECT_EQ(piece(0), b) << "the kept pieces come in left-edge order";
  EXPECT_EQ(piece(1), a);
  EXPECT_TRUE((*piece(0))->flipParity & kNestKept);
  EXPECT_TRUE((*piece(2))->flipParity & kNestMade);
  EXPECT_FALSE((*piece(2))->flipParity & kNestKept);
  EXPECT_EQ((*e)->remaining, 0);
  clearNestMarks(fx.doc);
  for (int32_t i = 0; i < 3; i++) EXPECT_EQ((*piece(i))->flipParity & (kNestKept | kNestMade), 0);
  EXPECT_EQ(countKeptInstances(e, 0), 0);
}

// With turn-with-anchor a flagged garment's pieces in rotation mode 2 are sent fixed at 0, or
// turned by a half turn when their held anchor record shows the direction (-1, 0).
TEST_F(NestTest, TurnWithAnchorFollowsTheHeldAnchor) {
  MPieceRec **e = fx.entry(0, 50, 100, 1);
  (*fx.garment)->flags |= kGarmentSetAside;
  nm().rotationMode = 2;
  nm().nestTurnWithAnchor = 1;
  ASSERT_EQ(build(false), 1);
  EXPECT_EQ(rotations(), (Angles{360}));
  HeldMemberRec *held = (HeldMemberRec *)NewPtrClear((Size)sizeof(HeldMemberRec));
  held->anchorEntry = e;
  held->anchorDir = DPoint{-1, 0};
  nm().heldMembers = held;
  nm().heldCount = 1;
  (*e)->remaining = (*e)->total;
  EXPECT_EQ(heldAnchorTurned(e), 1);
  ASSERT_EQ(build(false), 1);
  EXPECT_EQ(rotations(), (Angles{-180}));
  held->anchorDir = DPoint{1, 0};
  EXPECT_EQ(heldAnchorTurned(e), 0);
}

// Held members are not nested; a garment size whose pieces are all held is seen.
TEST_F(NestTest, HeldCountsAreNotNested) {
  MPieceRec **e = fx.entry(0, 50, 100, 2);
  fx.entry(1, 30, 30, 1);
  nestEntryRec(e)->heldCount = 2;
  EXPECT_EQ(allSizeHeld(fx.doc), 0) << "the entries share one size";
  ASSERT_EQ(build(false), 1);
  EXPECT_EQ(req->polyCount, 1);
  fx.entry(2, 30, 30, 1);
  (*(*fx.doc)->pieces)->sizeIndex = 1;  /* a size of its own, with nothing left */
  nestEntryRec((*fx.doc)->pieces)->heldCount = 1;
  EXPECT_EQ(allSizeHeld(fx.doc), 1);
}

// Four copies on folded fabric without a partner: 0 and 2 laid, 1 and 3 flipped about axis 0.
TEST_F(FoldedNestTest, FourCopiesAlternateLaidAndFlipped) {
  fx.entry(0, 50, 100, 4);
  ASSERT_EQ(build(false), 1);
  EXPECT_EQ(kinds(), (Kinds{0, 3, 0, 3}));
  for (int32_t i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(((*piece(i))->flipParity & kParityTopBottom) != 0, i % 2 == 1);
    EXPECT_EQ((*piece(i))->position.x, 0);
    EXPECT_EQ((*piece(i))->position.y, 0);
  }
  /* Folded fabric allows only half turns. */
  EXPECT_EQ(rotations(), (Angles{180, 180, 180, 180}));
}

// Counting the sections one after another: each section's pieces and kinds get arrays of the
// section's own size, and only the section's entries are nested.
TEST_F(NestTest, SectionsAreCountedEachInArraysOfItsOwn) {
  MPieceRec **first = fx.entry(0, 50, 100, 1);
  MPieceRec **second = fx.entry(1, 30, 40, 3);
  (*second)->sizeIndex = 1;
  (*fx.garment)->sizeQty[1] = 3;
  ng().sizeSection[0] = 1;
  ng().sizeSection[1] = 2;
  nm().sectionCount = 2;
  nm().sectionIndex = 1;
  ASSERT_EQ(buildNestPolygons(nullptr), 1);
  ASSERT_EQ(nm().nestPieceCount, 1);
  EXPECT_EQ((*piece(0))->entry, first);
  nm().sectionIndex = 2;
  ASSERT_EQ(buildNestPolygons(nullptr), 1);
  ASSERT_EQ(nm().nestPieceCount, 3);
  EXPECT_EQ(kinds(), (Kinds{0, 0, 0}));
  for (int32_t i = 0; i < 3; i++) EXPECT_EQ((*piece(i))->entry, second);
  EXPECT_EQ(GetPtrSize((Ptr)nm().nestPieceKinds), (Size)(3 * sizeof(int32_t)));
}

// The rotation argument by rotation mode, fabric and garment.
TEST(NestRotation, ArgumentByModeFabricAndGarment) {
  struct Case {
    int32_t layout;
    uint8_t mode;
    bool flagged, turnWithAnchor;
    int32_t allowed;
    double sent;
  };
  const Case cases[] = {
      {kFabricOpen, 0, false, false, 90, 90},    {kFabricOpen, 0, false, false, 0, 0},
      {kFabricFolded, 0, false, false, 90, 180}, {kFabricFolded, 0, false, false, 360, 360},
      {kFabricFolded, 1, false, false, 90, 90},  {kFabricOpen, 2, false, true, 90, 90},
      {kFabricOpen, 2, true, false, 90, 90},     {kFabricOpen, 3, true, true, 90, 360},
      {kFabricFolded, 2, false, false, -180, -180},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " mode " << (int)c.mode
                                    << " allowed " << c.allowed);
    MarkerFixture f(c.layout);
    MPieceRec **e = f.entry(0, 50, 100, 1);
    (*f.garment)->rotationStep[0] = c.allowed;
    if (c.flagged) (*f.garment)->flags |= kGarmentSetAside;
    NestMarkerRec *m = nestMarkerRec(f.doc);
    m->rotationMode = c.mode;
    m->nestTurnWithAnchor = c.turnWithAnchor;
    EXPECT_EQ(nestRotationArgument(e, f.doc), c.sent);
    EXPECT_EQ((*f.garment)->rotationStep[0], c.allowed);
    forgetNestRecords(f.doc);
  }
}
