/*
 * fixedconstraints_test.cpp: the fixed-position groups: a kept piece's point, the keep-out
 * band, stripe links, zones and dividing lines, and the band helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "nestfixture.h"
#include "marker/model/matchlink.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/pointxform.h"
#include "marker/nesting/fixedconstraints.h"
#include "platform/toolbox/memory.h"

using Types = std::vector<int32_t>;

namespace {

struct Band {
  int32_t polygon;
  double lower, upper;
};

std::vector<Band> bandsOf(const NestRequest *req) {
  std::vector<Band> out;
  for (int32_t k = 0; k < req->constraintCount; k++) {
    if (req->constraints[k].type != FIXED_POSITION) continue;
    const FixedPositionData *d = (const FixedPositionData *)req->constraints[k].data;
    if (d->nx < 1e20) continue;
    out.push_back({d->polygon, d->ny, d->py});
  }
  return out;
}

void expectBands(const std::vector<Band> &actual, const std::vector<Band> &expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t k = 0; k < actual.size(); k++) {
    SCOPED_TRACE(k);
    EXPECT_EQ(actual[k].polygon, expected[k].polygon);
    EXPECT_NEAR(actual[k].lower, expected[k].lower, 1e-9);
    EXPECT_NEAR(actual[k].upper, expected[k].upper, 1e-9);
  }
}

}  // namespace

// A kept piece at (100, 40) whose first outline point is (0, 0): its first vertex is fixed at
// (20, 8) and it may not turn.
TEST_F(NestTest, KeptPieceIsFixedAtItsFirstVertex) {
  MPieceRec **e = fx.entry(0, 50, 100, 2);
  fx.place(e, 100, 40, kOrientNormal);
  nm().nestKeepPlaced = 1;
  ASSERT_EQ(build(), 1);
  ASSERT_EQ(types(), (Types{FIXED_POSITION}));
  const FixedPositionData &f = data<FixedPositionData>(0);
  EXPECT_EQ(f.polygon, 0);
  EXPECT_EQ(f.x, 20);
  EXPECT_EQ(f.y, 8);
  EXPECT_EQ(f.nx, 0);
  EXPECT_EQ(f.py, 0);
  EXPECT_EQ(req->rotAngles[0], 360.0);
  EXPECT_NE(req->rotAngles[1], 360.0);
}

// A band 20 mm wide centred at 750 mm keeps every polygon not cut on the fold out of 74..76.
TEST_F(NestTest, KeepOutBandGivesTwoBandsPerPolygon) {
  MPieceRec **e = fx.entry(0, 50, 100, 1);
  MPieceRec **f = fx.entry(1, 30, 40, 1);
  ng().pieceOnFold[(*f)->pieceIndex] = 1;
  nm().keepOutWidth = 20;
  nm().keepOutCentre = 750;
  ASSERT_EQ(build(), 1);
  const int32_t i = piece(0) && (*piece(0))->entry == e ? 0 : 1;
  const double W = req->surfaceWidth;
  expectBands(bandsOf(req), {{i, 0, 74}, {i, 76, W}});
}

// A stripe link on side 3 of a piece allowed half turns: two alternatives as laid and a third
// mirrored across the width and turned by 180.
TEST_F(NestTest, StripeLinkWithHalfTurnGivesThreeAlternatives) {
  MPieceRec **e = fx.entry(0, 50, 100, 1);
  setRotation(e, 180);
  PieceOutlineRec **o = (*e)->outline;
  (*o)->matches = (MatchLinkRec *)NewPtrClear((Size)sizeof(MatchLinkRec));
  (*o)->matchCount = 1;
  (*o)->matches[0].kind = 2;
  (*o)->matches[0].modeY = kMatchSideNear;
  (*o)->matches[0].point = DPoint{10, 25};   /* 5 cm up the piece */
  (*o)->matches[0].offsetY = 50;             /* at 10 cm across the fabric */
  nm().stripeLinks = 1;
  ASSERT_EQ(build(), 1);
  ASSERT_EQ(types(), (Types{FIXED_STRIPE_FLIP_ROT_DEP}));
  const FixedStripeData &s = data<FixedStripeData>(0);
  ASSERT_EQ(s.count, 3);
  const double W = req->surfaceWidth;  /* 90 */
  const double ymin[3] = {5, 5, W - 5 - 20 - 0.0001}, ymax[3] = {25.0001, 25.0001, W - 5};
  const double angle[3] = {0, 360, 180};
  for (int32_t k = 0; k < 3; k++) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(s.ymin[k], ymin[k], 1e-9);
    EXPECT_NEAR(s.ymax[k], ymax[k], 1e-9);
    EXPECT_EQ(s.flip[k], 0);
    EXPECT_EQ(s.angle[k], angle[k]);
  }
  /* Without half turns only the two alternatives as laid. */
  unplaceRun();
  setRotation(e, 90);
  ASSERT_EQ(build(), 1);
  EXPECT_EQ(data<FixedStripeData>(0).count, 2);
}

// Three zones with boundaries 30 and 60 and a margin of 1: a piece of a size assigned to zone 1
// lies in 0..31; allowed in zones 1 to 3 it gets no zone entry.
TEST_F(NestTest, ZonesOneOfThreeAndAll) {
  MPieceRec **e = fx.entry(0, 50, 100, 1);
  nm().sectionDefCount = 3;
  nm().zoneBoundary[1] = 30;
  nm().zoneBoundary[2] = 60;
  nm().zoneMargin = 1;
  ng().sizeZones[0] = 1u << 1;
  ASSERT_EQ(build(), 1);
  expectBands(bandsOf(req), {{0, 0, 31}});
  ng().pieceSectionMask[(*e)->pieceIndex] = (1u << 1) | (1u << 2) | (1u << 3);
  unplaceRun();
  ASSERT_EQ(build(), 1);
  EXPECT_EQ(req->constraintCount, 0);
}

// A zone too narrow for the piece is widened on its open side.
TEST_F(NestTest, NarrowZoneIsWidened) {
  fx.entry(0, 50, 200, 1);  /* 40 cm high, h = 40.2 */
  nm().sectionDefCount = 3;
  nm().zoneBoundary[1] = 30;
  nm().zoneBoundary[2] = 60;
  ng().sizeZones[0] = 1u << 3;
  ASSERT_EQ(build(), 1);
  const double W = req->surfaceWidth;  /* 90 cm and the width's ten-thousandth of a mm */
  expectBands(bandsOf(req), {{0, W - 40.2 - 0.0002, W}});
}

// Two dividing lines and a piece too tall for every gap: the allowance is raised so that it
// fits the widest gap, and the gaps are tried again. A low piece fits the gaps with its own
// allowance; a piece with a negative allowance ignores the lines.
TEST_F(NestTest, DividingLinesWidenTheAllowanceForATallPiece) {
  MPieceRec **tall = fx.entry(0, 50, 200, 1);  /* 40 cm high */
  MPieceRec **low = fx.entry(1, 50, 50, 1);    /* 10 cm */
  fx.entry(2, 50, 50, 1);
  nm().dividingLineCount = 2;
  nm().linePosition[0] = 30;
  nm().linePosition[1] = 60;
  nm().lineWidth[0] = nm().lineWidth[1] = 2;
  ng().pieceLineAllowance[0] = 0;
  ng().pieceLineAllowance[1] = 0.5;
  ng().pieceLineAllowance[2] = -1;
  ASSERT_EQ(build(), 1);
  int32_t t = -1, l = -1;
  for (int32_t i = 0; i < 3; i++) {
    if ((*piece(i))->entry == tall) t = i;
    if ((*piece(i))->entry == low) l = i;
  }
  const double W = req->surfaceWidth;
  const double a = 40 - (W - 60.995) + 0.1;  /* the outer gap 2 is the widest */
  std::vector<Band> expected = {{t, 0, 29.005 + a}, {t, 31 - 0.005 - a, 59.005 + a},
                                {t, 61 - 0.005 - a, W}, {l, 0, 29.505},
                                {l, 30.495, 59.505}, {l, 60.495, W}};
  if (l < t) std::rotate(expected.begin(), expected.begin() + 3, expected.end());
  expectBands(bandsOf(req), expected);
}

// A zone band crossed by a dividing line is cut at the line; a piece too tall for both parts
// lies from the line into the gap that overlaps the zone most.
TEST(ZonesWithLines, CutAtTheLineOrIntoTheWidestOverlap) {
  struct Case {
    double height;             /* marker units */
    std::vector<Band> bands;
  };
  const double h30 = 30.0 + 0.2;
  const Case cases[] = {
      {50, {{0, 0, 29.005}, {0, 30.995, 45}}},
      {150, {{0, 30.995, 30.995 + h30 + 0.1}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.height);
    MarkerFixture f;
    f.entry(0, 50, c.height, 1);
    NestMarkerRec *m = nestMarkerRec(f.doc);
    m->sectionDefCount = 2;
    m->zoneBoundary[1] = 45;
    m->dividingLineCount = 1;
    m->linePosition[0] = 30;
    m->lineWidth[0] = 2;
    NestGarmentRec *g = nestGarmentRec(f.garment);
    g->sizeZones[0] = 1u << 1;
    g->pieceLineAllowance[0] = 0;
    NestRequest *req = newNestRequestRecord(f.doc);
    ASSERT_EQ(buildNestPolygons(req), 1);
    req->surfaceWidth = nestFabricWidth(f.doc);
    ASSERT_EQ(buildNestConstraints(req), 1);
    expectBands(bandsOf(req), c.bands);
    freeNestRequestRecord(req);
    forgetNestRecords(f.doc);
  }
}

TEST(IntersectBands, Cases) {
  struct Case {
    double zone[2], gap[2];
    bool overlap;
    double out[2];
  };
  const Case cases[] = {
      {{10, 50}, {20, 30}, true, {20, 30}},   /* gap inside the zone */
      {{20, 30}, {10, 50}, true, {20, 30}},   /* zone inside the gap */
      {{10, 30}, {20, 50}, true, {20, 30}},   /* partial, gap above */
      {{20, 50}, {10, 30}, true, {20, 30}},   /* partial, gap below */
      {{10, 20}, {30, 40}, false, {0, 0}},    /* disjoint */
      {{10, 20}, {20, 40}, false, {0, 0}},    /* touching only */
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.zone[0]);
    SCOPED_TRACE(c.gap[0]);
    double out[2] = {0, 0};
    EXPECT_EQ(intersectBands(c.zone, c.gap, out), c.overlap ? 1 : 0);
    if (c.overlap) {
      EXPECT_EQ(out[0], c.out[0]);
      EXPECT_EQ(out[1], c.out[1]);
    }
  }
}

// On folded fabric a kept piece whose entry has a mirrored partner fixes its pair's other
// polygon at the mirrored height; both may not turn.
TEST_F(FoldedNestTest, KeptPieceFixesItsMirroredPartner) {
  MPieceRec **b = fx.entry(1, 50, 100, 1);
  MPieceRec **a = fx.entry(0, 50, 100, 1);
  (*a)->partner = b;
  (*b)->partner = a;
  fx.place(a, 100, 40, kOrientNormal);
  nm().nestKeepPlaced = 1;
  ASSERT_EQ(build(), 1);
  ASSERT_EQ(types(), (Types{LEFT_RIGHT, FIXED_POSITION, FIXED_POSITION}));
  EXPECT_EQ(data<LeftRightData>(0).left, 0);
  EXPECT_EQ(data<LeftRightData>(0).right, 1);
  const FixedPositionData &p = data<FixedPositionData>(1), &q = data<FixedPositionData>(2);
  EXPECT_EQ(p.polygon, 0);
  EXPECT_EQ(p.x, 20);
  EXPECT_EQ(p.y, 8);
  EXPECT_EQ(q.polygon, 1);
  EXPECT_EQ(q.x, 20);
  EXPECT_NEAR(q.y, req->surfaceWidth - 8 - 0.00001, 1e-12);
  EXPECT_EQ(rotations(), (std::vector<double>{360, 360}));
  EXPECT_FALSE((*piece(1))->flipParity & kNestKept);
}

// A kept piece laid folded on the fold is nested whole: set to its plain code, its polygon
// rebuilt from the whole outline, and laid on the fold.
TEST_F(FoldedNestTest, KeptFoldedPieceIsNestedWhole) {
  MPieceRec **e = fx.entry(0, 50, 100, 1);
  PatInstance **p = fx.place(e, 100, 40, kOrientFoldSecond);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ((*p)->orientation, kOrientFoldSecond);
  nm().nestKeepPlaced = 1;
  ASSERT_EQ(build(), 1);
  ASSERT_EQ(piece(0), p);
  EXPECT_EQ((*p)->orientation, kOrientNormal);
  EXPECT_EQ(req->vertexCounts[0], 4);
  EXPECT_EQ(req->vertexCounts[0], nestVertexCount(p));
  EXPECT_EQ(types(), (Types{FOLD, FIXED_POSITION}));
  EXPECT_EQ(data<FoldData>(0).polygon, 0);
}
