/*
 * refresh_test.cpp: filling a marker from a garment read from its .GAR and .PAT files: entries
 * per size and piece with graded outlines, mirrored partners cross-linked, spacing buffers by
 * mode, missing articles and unresolved grade rules, quantity changes, bundle tables, placed
 * garment counts and the bundle bound after a lowered quantity.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "storage/files/tests/memfile.h"
#include "storage/patfile/tests/docfile_fixture.h"
#include "garmentfixture.h"
#include "geometry/bound.h"
#include "geometry/dartgeom.h"
#include "geometry/seamwidth.h"
#include "marker/model/bundles.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/outlinexform.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "marker/model/refresh.h"
#include "marker/model/refreshhooks.h"
#include "patmodel/darts.h"
#include "patmodel/garment.h"
#include "patmodel/innerpts.h"
#include "patmodel/tests/seamtest.h"
#include "patmodel/grule.h"
#include "patmodel/patattrs.h"
#include "patmodel/seam.h"
#include "patmodel/sizelists.h"
#include "patmodel/sizename.h"
#include "services/ui/messages.h"
#include "storage/files/progress.h"
#include "storage/garfile/garfile.h"

namespace {

using RefreshTest = GarmentMarkerTest;

double width(PieceOutlineRec **r) { return (*r)->box[2] - (*r)->box[0]; }

TEST_F(RefreshTest, GarmentFromItsFilesGivesEntriesPerSizeAndPieceWithPartnersCrossLinked) {
  for (int32_t angle : {0, 30}) {
    SCOPED_TRACE("angle " + std::to_string(angle));
    MGarmentRec **g = readFixture(1, angle, angle ? 0x02 : 0);
    EXPECT_STREQ((*(*(*g)->garmentRec)->articles)->name, "FRONT") << "articles keep their order";
    gPieceBuildCount = 9;
    EXPECT_EQ(refreshMarkerPieces(), 1);
    EXPECT_EQ(gProgressDone, 9) << "one step per outline";
    EXPECT_EQ((*doc)->pieceCount, 9);
    for (int s = 0; s < 3; s++) {
      SCOPED_TRACE("size " + std::to_string(s));
      EXPECT_EQ((*g)->sizeBytes[s], 1);
      MPieceRec **f = (*g)->entries[0][s], **p = (*g)->entries[1][s], **b = (*g)->entries[2][s];
      ASSERT_TRUE(f && p && b);
      EXPECT_EQ((*f)->total, (*g)->sizeQty[s]);
      EXPECT_EQ((*b)->total, 2 * (*g)->sizeQty[s]);
      EXPECT_EQ((*b)->perGarment, 2);
      EXPECT_EQ((*f)->creationValue, angle);
      EXPECT_EQ((*p)->creationValue, angle);
      EXPECT_EQ((*f)->axesSwapped, angle ? 1 : 0);
      EXPECT_EQ((*f)->partner, p);
      EXPECT_EQ((*p)->partner, f);
      EXPECT_EQ((*b)->partner, nullptr);
      /* Codes 3 and 2 of each are the other's orientation-0 and half-turn outlines. */
      EXPECT_EQ(orientSlot(f, 1), (*p)->outline);
      EXPECT_EQ(orientSlot(p, 1), (*f)->outline);
      EXPECT_EQ(orientSlot(f, 2), orientSlot(p, kOrientHalfTurnSlot));
      EXPECT_EQ(orientSlot(p, 2), orientSlot(f, kOrientHalfTurnSlot));
      /* Measured: 150 x 90 units is 30 x 18 cm; the graded corner adds a triangle. */
      const double grow = (s - 1) * 5.0;
      const double area = (150 * 90 + 0.5 * grow * 90 + 0.5 * grow * 150) / 25.0;
      EXPECT_NEAR((*f)->area, area, 1e-6);
      EXPECT_NEAR(std::fabs((*p)->area), area, 1e-6) << "the partner has the same area";
      EXPECT_NEAR((*b)->area, 120 * 80 / 25.0, 1e-6);
      EXPECT_NEAR(width((*f)->outline), std::max(150.0, 150 + grow), 1e-9);
      /* Bundle tables follow the largest quantity. */
      EXPECT_EQ((*g)->bundleCount, 4);
      EXPECT_NE((*g)->bundleReversed[s], nullptr);
    }
    disposeMarkerDoc(doc);
    doc = newMarkerDoc();
    gCurMarker = doc;
  }
}

TEST_F(RefreshTest, BufferModesAndTheirFailure) {
  static double sEdgeWidth = 0;
  struct Case {
    const char *what;
    uint32_t mode;
    double d[4];
    double edge;                 /* the hook's per-edge width */
    bool buffered;
    double lo[2], hi[2];         /* expected main box growth on the low and high sides */
  } cases[] = {
      {"always, first distance", kBufferAlways, {4, 0, 0, 0}, 0, true, {4, 4}, {4, 4}},
      {"by sides, all zero", kBufferBySides, {0, 0, 0, 0}, 0, false, {0, 0}, {0, 0}},
      {"by sides", kBufferBySides, {2, 6, 3, 5}, 0, true, {2, 3}, {6, 5}},
      {"first distance", kBufferFirstDistance, {3, 9, 9, 9}, 1, true, {3, 3}, {3, 3}},
      {"first distance, no edge widths", kBufferFirstDistance, {3, 9, 9, 9}, 0, false,
       {0, 0}, {0, 0}},
      {"per-edge widths", 0, {0, 0, 0, 0}, 2, true, {2, 2}, {2, 2}},
      {"none", 0, {0, 0, 0, 0}, 0, false, {0, 0}, {0, 0}},
  };
  gRefreshHooks.edgeBufferWidth = [](const EdgeRec *) { return sEdgeWidth; };
  MGarmentRec **g = readFixture(0);
  PatRec **back = (*g)->piecePats[backIndex];
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    sEdgeWidth = c.edge;
    PieceOutlineRec **rec = buildSizeOutline(back, 1, c.mode, c.d);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ((*rec)->sew != nullptr, c.buffered);
    EXPECT_NEAR((*rec)->box[0], -c.lo[0], 1e-6);
    EXPECT_NEAR((*rec)->box[1], -c.lo[1], 1e-6);
    EXPECT_NEAR((*rec)->box[2], 120 + c.hi[0], 1e-6);
    EXPECT_NEAR((*rec)->box[3], 80 + c.hi[1], 1e-6);
    freeOutlineData(rec);
    DisposeHandle((Handle)rec);
  }
  /* The builder fails: the message, and the piece unbuffered. */
  gRefreshHooks.makeBufferedRing = [](VertexRec *, uint32_t, const double *) {
    return (VertexRec *)nullptr;
  };
  const double d[4] = {4, 4, 4, 4};
  alertLogClear();
  PieceOutlineRec **rec = buildSizeOutline(back, 1, kBufferAlways, d);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(countInternal("Couldn't make buffer."), 1);
  EXPECT_EQ((*rec)->sew, nullptr);
  EXPECT_NEAR((*rec)->box[2], 120, 1e-9);
  freeOutlineData(rec);
  DisposeHandle((Handle)rec);
}

TEST_F(RefreshTest, MissingArticleIsRetriedAndUnresolvedRulesAreReported) {
  MGarmentRec **g = readFixture(0);
  (*g)->fabricName = NewPtr(16);
  strcpy((*g)->fabricName, "Denim");
  alertLogClear();
  EXPECT_EQ(refreshMarkerPieces(), 0);
  EXPECT_EQ(shownErrors(), (std::vector<short>{23, 23, 23})) << "once for every size";
  for (int s = 0; s < 3; s++) EXPECT_EQ((*g)->sizeBytes[s], 0) << s;
  /* The wildcard fabric matches every article: the sizes are built at the next refresh. */
  strcpy((*g)->fabricName, "VariousFabrics");
  alertLogClear();
  EXPECT_EQ(refreshMarkerPieces(), 1);
  EXPECT_TRUE(shownErrors().empty());
  for (int s = 0; s < 3; s++) EXPECT_EQ((*g)->sizeBytes[s], 1) << s;

  /* A relative rule whose reference vertex is relative too cannot be resolved. */
  PatRec **front = (*g)->piecePats[0];
  for (int k : {0, 1}) {
    GRuleRec **r = newGRule(1, 3);
    (*r)->kind = 2;
    (*r)->refOffset = 1;
    VertexRec *v = nthVertex((*front)->outline, k);
    disposeGRule(v->gRule);
    v->gRule = r;
  }
  (*g)->sizeQty[0] = 0;
  refreshMarkerPieces();
  (*g)->sizeQty[0] = 1;
  clearMessageLog();
  refreshMarkerPieces();
  EXPECT_EQ(gLastMessage, 39);
  EXPECT_NE((*g)->entries[0][0], nullptr) << "built anyway";
}

TEST_F(RefreshTest, QuantityChangesFollowTotalsAndRemoveOrRebuildSizes) {
  MGarmentRec **g = readFixture(0, 0, 0, {2, 2, 2});
  ASSERT_EQ(refreshMarkerPieces(), 1);
  MPieceRec **back = (*g)->entries[backIndex][1];
  EXPECT_EQ((*back)->total, 4);
  (*back)->remaining = 3;
  (*g)->sizeQty[1] = 3;
  ASSERT_EQ(refreshMarkerPieces(), 1);
  EXPECT_EQ((*g)->entries[backIndex][1], back) << "the entry stays";
  EXPECT_EQ((*back)->total, 6);
  EXPECT_EQ((*back)->remaining, 5);
  const int32_t before = (*doc)->pieceCount;
  (*g)->sizeQty[0] = 0;
  ASSERT_EQ(refreshMarkerPieces(), 1);
  EXPECT_EQ((*doc)->pieceCount, before - 2);
  for (int i = 0; i <= backIndex; i++) EXPECT_EQ((*g)->entries[i][0], nullptr);
  EXPECT_EQ((*g)->sizeBytes[0], 0);
  (*g)->sizeQty[0] = 1;
  ASSERT_EQ(refreshMarkerPieces(), 1);
  EXPECT_EQ((*doc)->pieceCount, before);
  ASSERT_NE((*g)->entries[backIndex][0], nullptr);
  EXPECT_EQ((*(*g)->entries[backIndex][0])->total, 2);
}

TEST_F(RefreshTest, PlacedGarmentsCountPartialOnesAndLoweredQuantitiesDropStaleBundles) {
  MGarmentRec **g = readFixture(0, 0, 0, {3, 3, 3});
  ASSERT_EQ(refreshMarkerPieces(), 1);
  MPieceRec **back = (*g)->entries[backIndex][1];
  ASSERT_EQ((*back)->total, 6);
  ASSERT_EQ(garmentCopyCount(back), 3);
  std::vector<PatInstance **> placed;
  for (int k = 0; k < 5; k++) {
    int32_t code = 0;
    takePieceFromStock(back, &code);
    placed.push_back(newPatInstance(back, 200.0 * k, 0, code, 1, doc));
    ASSERT_NE(placed.back(), nullptr);
  }
  updatePlacedCounts();
  EXPECT_EQ((*g)->placedGarments[1], 3) << "5 pieces at 2 per garment";
  EXPECT_EQ((*g)->placedGarments[0], 0);
  int32_t maxBundle = -1;
  for (PatInstance **p : placed) maxBundle = std::max(maxBundle, (*p)->bundle);
  ASSERT_EQ(maxBundle, 2) << "the third garment copy is in use";
  /* Two garments: total 4, copies 0 and 1. A bundle of 2 is below the total but names no
     copy; it must not survive. */
  (*g)->sizeQty[1] = 2;
  ASSERT_EQ(refreshMarkerPieces(), 1);
  EXPECT_EQ(garmentCopyCount(back), 2);
  for (PatInstance **p : placed) EXPECT_LT((*p)->bundle, 2);
  for (PatInstance **p : placed) EXPECT_EQ(removePatInstance(p, doc, 0), 1);
}

TEST_F(RefreshTest, RebuildOfOnePieceRemakesItsPartnerAndCarriesTheOverlapBit) {
  MGarmentRec **g = readFixture(1);
  ASSERT_EQ(refreshMarkerPieces(), 1);
  (*g)->pieceFlags[0] = kBufferFirstDistance | kBufferAlways | kBufferTestMain;
  (*g)->bufferLeft[0] = 5;
  rebuildPieceOutlines(g, 0);
  EXPECT_EQ((*g)->pieceFlags[1] & kBufferTestMain, (uint32_t)kBufferTestMain);
  for (int s = 0; s < 3; s++) {
    MPieceRec **f = (*g)->entries[0][s], **p = (*g)->entries[1][s];
    ASSERT_NE((*(*f)->outline)->sew, nullptr);
    EXPECT_NE((*(*p)->outline)->sew, nullptr);
    EXPECT_EQ(orientSlot(f, 1), (*p)->outline);
    EXPECT_EQ(orientSlot(p, 2), orientSlot(f, kOrientHalfTurnSlot));
    EXPECT_NEAR((*(*f)->outline)->box[0], -5, 1e-6);
  }
}

/* A marker file may have entries of other pieces name a record of the rebuilt piece (here in
   a slot the model leaves empty): that entry keeps an outline that holds data, and the count
   of records that hold data stays right. */
TEST_F(RefreshTest, RebuildKeepsARecordAnotherEntryStillNames) {
  MGarmentRec **g = readFixture(1);
  ASSERT_EQ(refreshMarkerPieces(), 1);
  MPieceRec **f = (*g)->entries[0][0], **b = (*g)->entries[2][0];
  PieceOutlineRec **shared = (*f)->outline;
  orientSlot(b, 9) = shared;
  (*g)->pieceFlags[0] = kBufferFirstDistance | kBufferAlways;
  (*g)->bufferLeft[0] = 5;
  rebuildPieceOutlines(g, 0);
  EXPECT_NE((*f)->outline, shared) << "the piece has its new outline";
  EXPECT_EQ(orientSlot(b, 9), shared);
  EXPECT_TRUE(outlineHoldsData(shared));
  int32_t held = 0;
  for (MrkListNode **n = (*doc)->outlines; n; n = (*n)->next)
    held += outlineHoldsData((PieceOutlineRec **)(*n)->item);
  EXPECT_EQ((*doc)->outlineCount, held);
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) {
    EXPECT_TRUE(!(*e)->outline || outlineHoldsData((*e)->outline));
    for (PieceOutlineRec **o : (*e)->orientOutlines) EXPECT_TRUE(!o || outlineHoldsData(o));
  }
}

}  // namespace

/* A piece with a dart (legs at (10,0) and (20,0), tip (15,10)) has it closed in its working ring
   by the marker's dart parameter: the legs meet on the dart's centre line at the leg's length
   below the tip, two vertices fewer. The outline turns about the tip on each side up to the
   first vertex at least 5 x the parameter along the outline from each leg, which stays where
   it is with the rest; every turned vertex keeps its distance from the tip. A reach that would meet itself round the piece
   leaves the dart open. The pattern itself keeps its outline and its dart. */
TEST_F(RefreshTest, DartsAreClosedInTheWorkingRingOnly) {
  PatRec **pat = addPattern({{-20, 0}, {0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 30}, {-20, 30}},
                            "DARTED", false);
  VertexRec *tip = addPatPoint(15, 10, pat);
  ASSERT_NE(tip, nullptr);
  int code = 0;
  ASSERT_NE(addDartAtLegs(tip, nthVertex((*pat)->outline, 2), nthVertex((*pat)->outline, 3), 0,
                          &code),
            nullptr)
      << code;
  const std::vector<DPoint> own = ringPoints((*pat)->outline);
  const DPoint corner = {15, 10 - std::sqrt(125.0)};
  struct Case {
    double param;             /* cm; the reach is 5 times it */
    size_t vertices;          /* of the working ring */
    std::vector<DPoint> fixed;  /* vertices that stay where they were */
    std::vector<DPoint> turned; /* vertices that move about the tip */
  } cases[] = {
      {0, own.size() - 2, {{-20, 0}, {0, 0}, {30, 0}, {30, 30}, {-20, 30}}, {}},
      {2.5, own.size() - 2, {{-20, 0}, {30, 30}, {-20, 30}}, {{0, 0}, {30, 0}}},
      {40, own.size(), {{0, 0}, {10, 0}, {20, 0}, {30, 0}}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.param);
    gMarkerDartParam = c.param;
    VertexRec *ring = nullptr, *inner = nullptr;
    ASSERT_EQ(makeSizeRing(pat, &ring, &inner, 0, 1, 0), 1);
    gMarkerDartParam = 0;
    const std::vector<DPoint> got = ringPoints(ring);
    EXPECT_EQ(got.size(), c.vertices);
    auto has = [&got](DPoint p) {
      for (DPoint q : got)
        if (std::hypot(q.x - p.x, q.y - p.y) < 1e-9) return true;
      return false;
    };
    for (DPoint p : c.fixed) EXPECT_TRUE(has(p)) << p.x << "," << p.y;
    if (c.vertices < own.size()) {
      EXPECT_TRUE(has(corner)) << "the legs meet";
    }
    for (DPoint p : c.turned) {
      EXPECT_FALSE(has(p)) << p.x << "," << p.y << " turned away";
      const double r = std::hypot(p.x - 15, p.y - 10);
      bool onCircle = false;
      for (DPoint q : got) {
        if (std::fabs(std::hypot(q.x - 15, q.y - 10) - r) < 1e-9 &&
            std::hypot(q.x - p.x, q.y - p.y) > 1e-6)
          onCircle = true;
      }
      EXPECT_TRUE(onCircle) << p.x << "," << p.y << " keeps its distance from the tip";
    }
    disposeBound(ring);
    disposeVertexRing(inner);
    const std::vector<DPoint> after = ringPoints((*pat)->outline);
    ASSERT_EQ(after.size(), own.size());
    for (size_t i = 0; i < own.size(); i++) {
      EXPECT_EQ(after[i].x, own[i].x) << i;
      EXPECT_EQ(after[i].y, own[i].y) << i;
    }
    ASSERT_NE((*pat)->darts, nullptr);
    EXPECT_FALSE((*pat)->darts->flags & kDartHidden);
    EXPECT_TRUE(checkPatDarts(pat));
  }

  /* A graded size: the ring is graded (the top right corner one grade unit a size) and its dart
     closed on the graded ring. */
  GRuleRec **rule = newGRule(1, 3);
  (*rule)->deltas[0] = makeDPt(-1, -1);
  (*rule)->deltas[2] = makeDPt(1, 1);
  VertexRec *corner30 = nthVertex((*pat)->outline, 6);
  ASSERT_EQ(corner30->pos.x, 30);
  ASSERT_EQ(corner30->pos.y, 30);
  corner30->gRule = rule;
  VertexRec *ring = nullptr, *inner = nullptr;
  ASSERT_EQ(makeSizeRing(pat, &ring, &inner, 2, 1, 0), 1);
  const std::vector<DPoint> graded = ringPoints(ring);
  disposeBound(ring);
  disposeVertexRing(inner);
  EXPECT_EQ(graded.size(), own.size() - 2);
  auto near = [&graded](DPoint p) {
    for (DPoint q : graded)
      if (std::hypot(q.x - p.x, q.y - p.y) < 1e-9) return true;
    return false;
  };
  EXPECT_TRUE(near(corner)) << "the legs meet";
  EXPECT_TRUE(near({35, 35})) << "graded";
  EXPECT_EQ(ringPoints((*pat)->outline).size(), own.size());
}

namespace {

bool hasPoint(const std::vector<DPoint> &ring, DPoint p) {
  for (DPoint q : ring)
    if (std::hypot(q.x - p.x, q.y - p.y) < 1e-9) return true;
  return false;
}

}  // namespace

/* A pentagon with a dart inserted in its lower edge (legs at (40,20) and (45,20), tip (42.5,30))
   and a 1 cm seam. At the marker's dart parameter 0 only the legs turn: they meet on the dart's
   centre line and every other corner of the piece stays where it was, so the piece outline is
   the pentagon with its dart closed, with that pentagon's box and area. */
TEST_F(RefreshTest, ClosedDartKeepsThePieceItsShape) {
  const std::vector<DPoint> corners = {{20, 20}, {65, 30}, {63, 72}, {15, 70}};
  const DPoint merged = {42.5, 30 - std::sqrt(2.5 * 2.5 + 10 * 10)};
  PatRec **pat = addPattern({{20, 20}, {40, 20}, {45, 20}, {65, 30}, {63, 72}, {15, 70}},
                            "DARTED", false);
  VertexRec *tip = addPatPoint(42.5, 30, pat);
  ASSERT_NE(tip, nullptr);
  int code = 0;
  ASSERT_NE(addDartAtLegs(tip, nthVertex((*pat)->outline, 1), nthVertex((*pat)->outline, 2), 0,
                          &code),
            nullptr)
      << code;
  (*pat)->upkeep |= kUpkeepHasSeam;
  setRingSeamWidth((*pat)->outline, 1);
  commitPatSeamWidths(pat);
  (*pat)->status |= kStatusSeamShown;
  ASSERT_EQ(refreshCutLine(pat), 1);

  VertexRec *ring = nullptr, *inner = nullptr;
  ASSERT_EQ(makeSizeRing(pat, &ring, &inner, 0, 1, 0), 1);
  const std::vector<DPoint> closed = ringPoints(ring);
  disposeBound(ring);
  disposeVertexRing(inner);
  EXPECT_EQ(closed.size(), corners.size() + 1) << "the legs merge, the cap goes";
  for (DPoint p : corners) EXPECT_TRUE(hasPoint(closed, p)) << p.x << "," << p.y << " stays";
  EXPECT_TRUE(hasPoint(closed, merged)) << "the legs meet on the dart's centre line";

  /* The piece outline is that ring, moved to its first vertex. */
  const double d[4] = {0, 0, 0, 0};
  PieceOutlineRec **rec = buildSizeOutline(pat, 0, 0, d);
  ASSERT_NE(rec, nullptr);
  const PiecePolyRec *poly = (*rec)->main;
  ASSERT_EQ(poly->count, (long)closed.size());
  std::vector<DPoint> shifted;
  for (DPoint p : closed) shifted.push_back({p.x - closed[0].x, p.y - closed[0].y});
  /* The polygon holds its points to 1e-4. */
  EXPECT_NEAR((*rec)->box[2] - (*rec)->box[0], 50, 1e-3) << "15 to 65 across";
  EXPECT_NEAR((*rec)->box[3] - (*rec)->box[1], 72 - merged.y, 1e-3) << "the merged corner up";
  const double area = std::fabs(shoelace2(shifted.data(), (long)shifted.size()));
  EXPECT_NEAR(std::fabs(shoelace2(polyPoints(poly), poly->count)), area, 1e-5 * area);
  freeOutlineData(rec);
  DisposeHandle((Handle)rec);
}
