// selectionunion_test.cpp: the rebuilt buffered outline of placed pieces (a mirrored partner
// lies over its placed outline) and the union outline of the selection on a marker filled from
// a garment's files: one piece, abutting pieces, pieces apart, buffers restored on every exit.
#include <gtest/gtest.h>

#include <cmath>

#include "garmentfixture.h"
#include "marker/model/clipoutline.h"
#include "marker/model/mgarment.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "marker/model/refresh.h"
#include "platform/toolbox/memory.h"

namespace {

class SelectionUnionTest : public GarmentMarkerTest {
 protected:
  void SetUp() override {
    GarmentMarkerTest::SetUp();
    g = readFixture(1, 0, 0, {2, 2, 2});
    ASSERT_EQ(refreshMarkerPieces(), 1);
    (*g)->pieceFlags[backIndex] |= kBufferBySides;
    gBufLeft = gBufRight = gBufTop = gBufBottom = 0;
  }
  void TearDown() override {
    gBufLeft = gBufRight = gBufTop = gBufBottom = 0;
    GarmentMarkerTest::TearDown();
  }
  PatInstance **place(int32_t piece, double x, double y, bool selected = true) {
    MPieceRec **e = (*g)->entries[piece][1];
    int32_t code = 0;
    takePieceFromStock(e, &code);
    PatInstance **p = newPatInstance(e, x, y, code, 1, doc);
    if (!selected) (*p)->flags &= (uint8_t)~kInstSelected;
    return p;
  }
  static void box(const DPoint *p, int32_t n, double b[4]) {
    b[0] = b[2] = p[0].x;
    b[1] = b[3] = p[0].y;
    for (int32_t i = 1; i < n; ++i) {
      b[0] = std::fmin(b[0], p[i].x);
      b[1] = std::fmin(b[1], p[i].y);
      b[2] = std::fmax(b[2], p[i].x);
      b[3] = std::fmax(b[3], p[i].y);
    }
  }
  static void expectBuffersZero() {
    EXPECT_EQ(gBufLeft, 0);
    EXPECT_EQ(gBufRight, 0);
    EXPECT_EQ(gBufTop, 0);
    EXPECT_EQ(gBufBottom, 0);
  }
  MGarmentRec **g = nullptr;
};

TEST_F(SelectionUnionTest, OnePieceGivesItsBufferedOutlineReversed) {
  int32_t n = 0;
  EXPECT_EQ(selectionUnionOutline(&n), nullptr) << "no selection";
  EXPECT_EQ(n, 0);
  PatInstance **p = place(backIndex, 10, 20);
  Handle h = selectionUnionOutline(&n);
  ASSERT_NE(h, nullptr);
  expectBuffersZero();
  // The same outline rebuilt with the temporary buffers, reversed and moved to the piece.
  PieceOutlineRec **rec = buildInstanceBufferedOutline(p, (*g)->pieceFlags[backIndex], 0.125,
                                                       0.125, 0.125, 0.125);
  ASSERT_NE(rec, nullptr);
  const PiecePolyRec *main = (*rec)->main;
  ASSERT_EQ(n, main->count);
  const DPoint *u = (const DPoint *)*h;
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_DOUBLE_EQ(u[i].x, polyPoints(main)[n - 1 - i].x + 10) << i;
    EXPECT_DOUBLE_EQ(u[i].y, polyPoints(main)[n - 1 - i].y + 20) << i;
  }
  double b[4];
  box(u, n, b);
  EXPECT_NEAR(b[0], 10 - 0.125, 1e-9);
  EXPECT_NEAR(b[2], 130 + 0.125, 1e-9);
  freeOutlineData(rec);
  DisposeHandle((Handle)rec);
  DisposeHandle(h);
}

TEST_F(SelectionUnionTest, AbuttingPiecesUniteAndPiecesApartBeep) {
  place(backIndex, 0, 0);
  PatInstance **q = place(backIndex, 120, 0);
  place(0, 0, 200, false);  // unselected: not part of the union
  int32_t n = 0;
  Handle h = selectionUnionOutline(&n);
  ASSERT_NE(h, nullptr) << "the temporary buffers make abutting pieces one outline";
  expectBuffersZero();
  double b[4];
  box((const DPoint *)*h, n, b);
  EXPECT_NEAR(b[0], -0.125, 1e-9);
  EXPECT_NEAR(b[2], 240.125, 1e-9);
  EXPECT_NEAR(b[3], 80.125, 1e-9);
  EXPECT_LE(n, 8) << "the joint's collinear vertices are swept out";
  DisposeHandle(h);

  movePatInstance(q, 100, 0);
  updatePatInstanceBox(q);
  EXPECT_EQ(selectionUnionOutline(&n), nullptr) << "two outer contours";
  EXPECT_EQ(n, 0);
  expectBuffersZero();

  // Buffers of the user's own are used as they are and kept.
  gBufLeft = gBufRight = 60;
  h = selectionUnionOutline(&n);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(gBufLeft, 60);
  EXPECT_EQ(gBufRight, 60);
  EXPECT_EQ(gBufTop, 0);
  DisposeHandle(h);
}

TEST_F(SelectionUnionTest, AMirroredPartnerIsRebuiltOverItsPlacedOutline) {
  // At an article angle the mirror is turned there and back, which moves its box: the rebuilt
  // outline must still land on the placed one.
  for (double angle : {0.0, 30.0, 0.7}) {
    SCOPED_TRACE(angle);
    for (int s = 0; s < 3; ++s) {
      (*(*g)->entries[0][s])->creationValue = angle;
      (*(*g)->entries[1][s])->creationValue = angle;
    }
    rebuildPieceOutlines(g, 0);
    PatInstance **p = place(1, 40, 30);
    ASSERT_EQ((*p)->orientation, 0);
    PieceOutlineRec **rec = buildInstanceBufferedOutline(p, 0, 0, 0, 0, 0);
    ASSERT_NE(rec, nullptr);
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR((*rec)->box[k], (*(*p)->outline)->box[k], 1e-6) << k;
    // The two outlines cover each other: their intersection is the whole of either.
    ClipPolygon ca{}, cb{}, r{};
    polyToClipPolygon((*rec)->main, {0, 0}, &ca);
    polyToClipPolygon((*(*p)->outline)->main, {0, 0}, &cb);
    ASSERT_TRUE(clipPolygons(kClipIntersection, &ca, &cb, &r));
    EXPECT_NEAR(clipPolygonArea(&r), clipPolygonArea(&cb), 1e-6);
    EXPECT_NEAR(clipPolygonArea(&ca), clipPolygonArea(&cb), 1e-6);
    EXPECT_GT(clipPolygonArea(&cb), 1000);
    freeClipPolygon(&ca);
    freeClipPolygon(&cb);
    freeClipPolygon(&r);
    freeOutlineData(rec);
    DisposeHandle((Handle)rec);
    EXPECT_EQ(removePatInstance(p, doc, 0), 1);
  }
}

}  // namespace
