/*
 * piecebuf_test.cpp: the buffer definition of marker pieces: the rows the range list shows,
 * range overlap, edge distances by range and by kind, copying between garment entries, the
 * default buffer and the fix-ups after a marker file is read.
 */
#include "marker/app/prefs/piecebuf.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/bound.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/tests/bufgeom.h"
#include "marker/app/tests/bufpieces.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"

namespace {

using buftest::Poly;
using buftest::ringOf;

using buftest::distancesOf;
using buftest::FakePat;
using buftest::ringWith;

// Vertices count from 1, and the distance at a vertex belongs to the edge leaving it, so a row
// runs from the first edge's start to the last edge's end. In {2, 2, 0, 0, 2} the edges leaving 5,
// 1 and 2 form one run over the first vertex, giving 5 to 3. Runs of zero give no row.
TEST(PieceBufferRows, RunsOfOneDistanceBecomeRowsJoinedOverTheFirstVertex) {
  struct Case {
    std::vector<double> d;
    std::vector<BufferRow> rows;
    int uniform;
  } cases[] = {
      {{2, 2, 0, 0, 2}, {{5, 3, 2}}, 0},
      {{1, 2, 2}, {{1, 2, 1}, {2, 1, 2}}, 0},
      {{0, 3, 3, 0}, {{2, 4, 3}}, 0},
      {{4, 4, 4}, {{1, 1, 4}}, 1},
      {{0, 0, 0}, {}, 1},
      {{1, 0, 1, 0}, {{1, 2, 1}, {3, 4, 1}}, 0},
  };
  for (const Case &c : cases) {
    VertexRec *r = ringWith(c.d);
    BufferRow rows[8];
    // Both outputs start at -1, which no case expects, so a value left unwritten fails the checks
    // below.
    int uniform = -1;
    double first = -1;
    const int32_t n = collectBufferRows(r, rows, 8, &uniform, &first);
    SCOPED_TRACE(testing::PrintToString(c.d));
    // A wrong count must stop the test here, because the loop would otherwise read rows that were
    // never filled.
    ASSERT_EQ(n, static_cast<int32_t>(c.rows.size()));
    for (int32_t i = 0; i < n; i++) {
      EXPECT_EQ(rows[i].from, c.rows[i].from) << i;
      EXPECT_EQ(rows[i].to, c.rows[i].to) << i;
      EXPECT_DOUBLE_EQ(rows[i].distance, c.rows[i].distance) << i;
    }
    EXPECT_EQ(uniform, c.uniform);
    EXPECT_DOUBLE_EQ(first, c.d[0]);
    disposeBound(r);
  }
}

// A range covers the edges from its first vertex forward to its last and wraps when the first is
// larger. 3-6 covers edges 3, 4 and 5, so 6-8 only touches it at vertex 6 and does not overlap.
// 5-2 runs over the first vertex and includes edge 1, which it shares with 1-3.
TEST(PieceBufferRows, RangesOverlapWhenTheyShareAnEndOrAnEdge) {
  struct Case {
    int a1, b1, a2, b2, overlap;
  } cases[] = {
      {3, 6, 2, 4, 1}, {3, 6, 6, 8, 0}, {3, 6, 1, 3, 0}, {3, 6, 3, 5, 1}, {3, 6, 4, 6, 1},
      {5, 2, 3, 4, 0}, {5, 2, 1, 3, 1}, {5, 2, 6, 7, 1}, {2, 4, 5, 3, 1}, {5, 2, 7, 1, 1},
      {1, 2, 2, 3, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(rangesOverlap(c.a1, c.b1, c.a2, c.b2), c.overlap)
        << c.a1 << "-" << c.b1 << " " << c.a2 << "-" << c.b2;
    // The answer must not depend on which range is passed first.
    EXPECT_EQ(rangesOverlap(c.a2, c.b2, c.a1, c.b1), c.overlap) << "swapped";
  }
}

TEST(PieceBufferEdges, RangesAndKindsSetTheEdgeDistances) {
  VertexRec *r = ringWith({0, 0, 0, 0, 0, 0});
  // The end vertex is exclusive: 2 to 4 sets the edges leaving 2 and 3, and vertex 4 keeps 0.
  setEdgeRangeBuffer(r, 2, 4, 7);
  EXPECT_EQ(distancesOf(r), (std::vector<double>{0, 7, 7, 0, 0, 0}));
  // This range wraps, setting edges 5, 6 and 1, while edge 2 keeps the 7 from the call before.
  setEdgeRangeBuffer(r, 5, 2, 3);
  EXPECT_EQ(distancesOf(r), (std::vector<double>{3, 7, 7, 0, 3, 3}));
  // With the third argument 0 there is no choice by curve or length, so every edge takes the
  // distance 1.
  setEdgeBuffers(r, 1, 0, 0);
  EXPECT_EQ(distancesOf(r), (std::vector<double>(6, 1)));
  disposeBound(r);

  /* Curved and short edges: a straight edge of 12 gets 0, one of 8 the distance, a spline
     edge always (limit 10). */
  VertexRec *s = ringOf(Poly{{0, 0}, {12, 0}, {12, 8}, {0, 8}});
  s->prev->outEdge->curveType = kCurveSpline;  // the closing edge of 8
  s->next->next->outEdge->curveType = kCurveSpline;  // the top edge of 12
  setEdgeBuffers(s, 5, 1, 10);
  EXPECT_EQ(distancesOf(s), (std::vector<double>{0, 5, 5, 5}));
  // The edges were only relabelled as splines, so they become lines again before the ring is
  // disposed.
  s->prev->outEdge->curveType = kCurveLine;
  s->next->next->outEdge->curveType = kCurveLine;
  disposeBound(s);
}

TEST(PieceBufferKinds, KindItemsAndTheNeedForABuffer) {
  const short items[] = {kBufItemBox, kBufItemSides, kBufItemOneDistance, kBufItemCurvesShort,
                         kBufItemRanges};
  for (short item : items) {
    // Starting with the whole kind mask set shows that the old kind is replaced, not merged, while
    // the two bits outside the mask survive.
    const uint32_t f = setBufferKind(kBufBitTestMain | kBufBitKeepOutlines | kBufKindMask, item);
    EXPECT_EQ(bufferKindItem(f), item);
    EXPECT_EQ(f & (kBufBitTestMain | kBufBitKeepOutlines), kBufBitTestMain | kBufBitKeepOutlines);
  }
  FakePat none(ringWith({0, 0, 0}));
  FakePat one(ringWith({0, 2, 0}));
  // A box counts as a buffer even with all distances zero, whereas sides need a distance that is
  // not zero. One distance is judged by the pattern's edges, so the 5 passed for a ring of zeros
  // does not count.
  EXPECT_TRUE(pieceHasBuffer(none.h, kBufBitBox, 0, 0, 0, 0));
  EXPECT_FALSE(pieceHasBuffer(none.h, kBufBitSides, 0, 0, 0, 0));
  EXPECT_TRUE(pieceHasBuffer(none.h, kBufBitSides, 0, 0, 0, 1));
  EXPECT_FALSE(pieceHasBuffer(none.h, kBufBitOneDistance, 5, 0, 0, 0));
  EXPECT_TRUE(pieceHasBuffer(one.h, kBufBitOneDistance, 0, 0, 0, 0));
  EXPECT_TRUE(pieceHasBuffer(one.h, 0, 0, 0, 0, 0));
  EXPECT_FALSE(pieceHasBuffer(nullptr, 0, 1, 1, 1, 1));
}

class PieceBufferGarments : public ::testing::Test {
 protected:
  void SetUp() override {
    a = newMGarment();
    b = newMGarment();
    ASSERT_TRUE(a && b);
    (*a)->pieceCount = 2;
    (*b)->pieceCount = 2;
  }
  void TearDown() override {
    for (MGarmentRec **g : {a, b}) {
      // The patterns are locals of the test body and are already gone when TearDown runs, so the
      // garments must drop their pointers before disposal.
      for (int i = 0; i < 2; i++) (*g)->piecePats[i] = nullptr;
      disposeMGarment(g);
    }
    gDefaultBuffer = savedDefault;
  }
  MGarmentRec **a = nullptr, **b = nullptr;
  // Read when the fixture is constructed, before a test body can change the global.
  double savedDefault = gDefaultBuffer;
};

TEST_F(PieceBufferGarments, CarryingCopiesSidesOrEdgesAndHandsBitTwoToAFixedNextPiece) {
  FakePat src(ringWith({1, 2, 3}));
  FakePat dst(ringWith({9, 9, 9, 9, 9}));
  /* No buffer: the destination is cleared. */
  setPieceBuffer(a, 0, kBufBitSides, 0, 0, 0, 0);
  // The destination starts with a box and distances of 4, so that clearing it is visible.
  setPieceBuffer(b, 0, kBufBitBox, 4, 4, 4, 4);
  EXPECT_EQ(carryPieceBuffers(src.h, 0, a, dst.h, 0, b), 0);
  uint32_t f;
  double l, r, bo, t;
  getPieceBuffer(b, 0, &f, &l, &r, &bo, &t);
  EXPECT_EQ(f, 0u);
  EXPECT_EQ(l + r + bo + t, 0);
  /* Sides: the four distances; bit 2 reaches the next piece only when it is fixed. */
  setPieceBuffer(a, 0, kBufBitSides | kBufBitTestMain, 1, 2, 3, 4);
  carryPieceBuffers(src.h, 0, a, dst.h, 0, b);
  getPieceBuffer(b, 0, &f, &l, &r, &bo, &t);
  EXPECT_EQ(f, static_cast<uint32_t>(kBufBitSides | kBufBitTestMain));
  EXPECT_EQ((std::vector<double>{l, r, bo, t}), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ((*b)->pieceFlags[1] & kBufBitTestMain, 0u);
  (*b)->pieceByte3[1] = 1;
  // The same carry is repeated with only the next piece's pieceByte3 changed, so that byte alone
  // decides whether the bit is passed on.
  carryPieceBuffers(src.h, 0, a, dst.h, 0, b);
  EXPECT_EQ((*b)->pieceFlags[1] & kBufBitTestMain, static_cast<uint32_t>(kBufBitTestMain));
  /* One distance: edge for edge, surplus edges take the last one, bufferLeft follows it. */
  setPieceBuffer(a, 0, kBufBitOneDistance, 1, 0, 0, 0);
  // Three source edges go onto five: 1, 2, 3, then 3 twice more. The left distance ends as 3, not
  // the 1 stored with the source.
  carryPieceBuffers(src.h, 0, a, dst.h, 0, b);
  EXPECT_EQ(distancesOf((*dst.h)->outline), (std::vector<double>{1, 2, 3, 3, 3}));
  getPieceBuffer(b, 0, &f, &l, &r, &bo, &t);
  EXPECT_EQ((std::vector<double>{l, r, bo, t}), (std::vector<double>{3, 0, 0, 0}));
}

TEST_F(PieceBufferGarments, TheDefaultBufferGivesFourSidesInModelUnits) {
  gDefaultBuffer = 0.5;
  setPieceBuffer(a, 0, kBufBitTestMain, 0, 0, 0, 0);
  // A default of 0.5 becomes 2.5 on each side, and the flag already set stays beside the new sides
  // kind.
  setDefaultBuffer(a, 0);
  uint32_t f;
  double l, r, bo, t;
  getPieceBuffer(a, 0, &f, &l, &r, &bo, &t);
  EXPECT_EQ(f, static_cast<uint32_t>(kBufBitSides | kBufBitTestMain));
  EXPECT_EQ((std::vector<double>{l, r, bo, t}), (std::vector<double>(4, 2.5)));
  // A default this close to zero counts as none, so the piece's flags stay 0.
  gDefaultBuffer = 0.00005;
  setPieceBuffer(a, 1, 0, 0, 0, 0, 0);
  setDefaultBuffer(a, 1);
  EXPECT_EQ((*a)->pieceFlags[1], 0u);
}

TEST_F(PieceBufferGarments, FixUpsAfterReadingMarkUnchangedPatternsAndTakeTheFirstEdge) {
  FakePat fresh(ringWith({2, 2, 2}));
  FakePat edited(ringWith({0, 0, 0}));
  (*fresh.h)->modTime = (*fresh.h)->createTime = 1000;
  (*edited.h)->modTime = 1001;
  (*edited.h)->createTime = 1000;
  (*a)->piecePats[0] = fresh.h;
  (*a)->piecePats[1] = edited.h;
  MrkDoc **doc = reinterpret_cast<MrkDoc **>(NewHandleClear(sizeof(MrkDoc)));
  (*doc)->garments = a;
  // Equal modification and creation times mark the outline as fixed; 1001 against 1000 does not.
  markFixedOutlines(doc);
  EXPECT_TRUE(pieceHasFixedOutline(a, 0));
  EXPECT_FALSE(pieceHasFixedOutline(a, 1));

  MrkDoc **saved = gCurMarker;
  // syncUniformBuffers is not handed the document, so the test marker has to be the current one
  // during the call.
  gCurMarker = doc;
  setPieceBuffer(a, 0, kBufBitOneDistance, 1, 5, 5, 5);
  setPieceBuffer(a, 1, kBufBitOneDistance, 3, 0, 0, 0);
  // The left distance is taken from the first edge, so 1 becomes 2 and the three 5s become 0. The
  // second piece's 3 becomes 0.
  syncUniformBuffers(0);
  uint32_t f;
  double l, r, bo, t;
  getPieceBuffer(a, 0, &f, &l, &r, &bo, &t);
  EXPECT_EQ((std::vector<double>{l, r, bo, t}), (std::vector<double>{2, 0, 0, 0}));
  getPieceBuffer(a, 1, &f, &l, &r, &bo, &t);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(f, static_cast<uint32_t>(kBufBitOneDistance));  // cleared only when rebuilt
  gCurMarker = saved;
  (*doc)->garments = nullptr;
  // This frees only the marker record; garment a stays with the fixture, which disposes it in
  // TearDown.
  DisposeHandle(reinterpret_cast<Handle>(doc));
}

}  // namespace
