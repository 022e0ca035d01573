/*
 * cutdarts_test.cpp: darts carried onto the cut line: their legs and cap on the lines from the
 * tip, their marks, the cap closed again on the cut line.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <utility>

#include "geometry/dartgeom.h"
#include "geometry/lines.h"
#include "geometry/vertex.h"
#include "patmodel/cutdarts.h"
#include "patmodel/darts.h"
#include "patmodel/innerpts.h"
#include "patmodel/patdoc.h"
#include "patmodel/ringutil.h"
#include "patmodel/seam.h"
#include "patmodel/tests/docfixture.h"

namespace {

/* A 30 x 30 piece with one dart at the bottom, legs at x = 10 and 20, tip (15, 10). */
class CutDartTest : public DocTest {
 protected:
  /* The dart is carried onto a cut line outside the outline: new patterns keep the two lines
     in place. */
  void SetUp() override {
    gNewPatOption = 0;
    DocTest::SetUp();
    pat = addPat({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 30}, {0, 30}});
    tip = addPatPoint(15, 10, pat);
    int code = 0;
    d = addDartAtLegs(tip, getNthNode((*pat)->outline, 1), getNthNode((*pat)->outline, 2), 0,
                      &code);
    ASSERT_NE(d, nullptr) << code;
  }
  void TearDown() override {
    DocTest::TearDown();
    gNewPatOption = 1;
  }
  PatRec **pat = nullptr;
  VertexRec *tip = nullptr;
  DartRec *d = nullptr;
};

/* A 1 cm seam all round: the cut-line dart's leg ends lie on the lines from the tip through
   the sew line's leg ends, 1 cm further out, with the marks of their roles; its cap is built
   again on the cut line (equal legs, the cap between them) and the sew line's dart stays. */
TEST_F(CutDartTest, ADartIsCarriedOntoTheCutLineAndClosedThere) {
  VertexRec *v = (*pat)->outline;
  do {
    v->outEdge->ringSeamWidth = 1.0;
    v = v->next;
  } while (v != (*pat)->outline);
  commitPatSeamWidths(pat);
  gCutDartFailed = 0;
  ASSERT_EQ(buildCutLine(pat, pat, 0, 0, 0), 1);
  EXPECT_EQ(gCutDartFailed, 0);
  ASSERT_NE((*pat)->cutLine, nullptr);
  DartRec *c = (*pat)->cutDarts;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->next, nullptr);
  EXPECT_FALSE(c->flags & kDartHidden);
  EXPECT_EQ(c->tip, tip);
  ASSERT_FALSE(validateDartRefs(c, (*pat)->cutLine, (*pat)->innerPoints));
  EXPECT_EQ(c->legStart->flags & kDartMarks, kDartLegStartMark);
  EXPECT_EQ(c->legEnd->flags & kDartMarks, kDartLegEndMark);
  EXPECT_EQ(c->mid->flags & kDartMarks, kDartMarks);
  /* Legs on the sew legs' lines, on the cut line 5 units below the sew line. */
  for (auto [cut, sew] : {std::pair{c->legStart, d->legStart}, std::pair{c->legEnd, d->legEnd}}) {
    EXPECT_NEAR(crossAtPts(tip->pos, sew->pos, cut->pos), 0, 1e-6);
    EXPECT_GT(distSqDPt(tip->pos, cut->pos), distSqDPt(tip->pos, sew->pos));
  }
  EXPECT_NEAR(sqrt(distSqDPt(tip->pos, c->legStart->pos)),
              sqrt(distSqDPt(tip->pos, c->legEnd->pos)), 1e-6);
  EXPECT_TRUE(c->legStart->next == c->mid || c->legStart->prev == c->mid);
  /* The sew line's dart is untouched. */
  EXPECT_EQ((*pat)->darts, d);
  EXPECT_TRUE(checkPatDarts(pat));
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  EXPECT_EQ((*gCurPatDoc)->firstPat, pat);  /* the trial duplicate went again */
  EXPECT_EQ((*pat)->next, nullptr);
}

}  // namespace

#include "geometry/dartpiece.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/patlinks.h"

namespace {

/* A dart piece is the dart's triangle with its leg ends pushed on along the legs, a linked
   output copy right behind its pattern; graded, its corners follow the graded dart. */
TEST_F(CutDartTest, DartPiecesAreTheTrianglesOfTheirDarts) {
  tip->gRule = newGRule(2, 5);
  for (int i = 0; i < 5; i++) (*tip->gRule)->deltas[i] = makeDPt(0, 0.4 * (i - 2));
  for (double ext : {0.0, 1.0}) {
    SCOPED_TRACE(ext);
    makeDartPieces((*pat)->darts, ext);
    PatRec **piece = (*pat)->next;
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE((*piece)->options & 0x01);
    EXPECT_EQ((*piece)->parent, pat);
    VertexRec *v = (*piece)->outline;
    ASSERT_EQ(countVertices(v), 3);
    VertexRec *legs[2] = {d->legStart, d->legEnd};
    VertexRec *corners[2] = {v, v->next->next};
    EXPECT_EQ(v->next->pos.x, tip->pos.x);
    EXPECT_EQ(v->next->pos.y, tip->pos.y);
    for (int k : {0, 1, 3, 4}) {
      DPoint t = gradedVertexPos(tip, k), gt = gradedVertexPos(v->next, k);
      EXPECT_NEAR(gt.x, t.x, 1e-9) << k;
      EXPECT_NEAR(gt.y, t.y, 1e-9) << k;
    }
    for (int i = 0; i < 2; i++) {
      EXPECT_NEAR(crossAtPts(tip->pos, legs[i]->pos, corners[i]->pos), 0, 1e-9);
      EXPECT_NEAR(sqrt(distSqDPt(legs[i]->pos, corners[i]->pos)), 5 * ext, 1e-9);
      /* In every size the corner lies on the graded leg, ext cm beyond its end. */
      for (int k : {0, 4}) {
        DPoint t = gradedVertexPos(tip, k), l = gradedVertexPos(legs[i], k);
        DPoint c = gradedVertexPos(corners[i], k);
        EXPECT_NEAR(crossAtPts(t, l, c), 0, 1e-6) << k;
        EXPECT_NEAR(sqrt(distSqDPt(l, c)), 5 * ext, 1e-6) << k;
      }
    }
    deleteOutputCopies(pat);
    EXPECT_EQ((*pat)->next, nullptr);
  }
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

}  // namespace
