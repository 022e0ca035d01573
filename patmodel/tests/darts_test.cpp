/*
 * darts_test.cpp: dart marks and queries, removing darts, carrying darts and dimensions over to
 * a copied pattern.
 */
#include <gtest/gtest.h>

#include <string.h>

#include "geometry/bound.h"
#include <vector>

#include "patmodel/darts.h"
#include "patmodel/dims.h"
#include "patmodel/innerpts.h"
#include "patmodel/ringutil.h"
#include "patmodel/tests/docfixture.h"

namespace {

/* A hexagon v0..v5 with one dart: legStart v1, mid v2, legEnd v3, tip an inner point. */
class DartTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    pat = addPat({{0, 0}, {10, 0}, {15, 5}, {20, 0}, {30, 0}, {15, 20}});
    for (int i = 0; i < 6; i++) v[i] = getNthNode((*pat)->outline, i);
    tip = addPatPoint(15, 10, pat);
    ASSERT_EQ(addDart(tip, v[2], v[1], v[3], pat), 1);
    markDartVertices((*pat)->darts);
  }
  PatRec **pat = nullptr;
  VertexRec *v[6] = {};
  VertexRec *tip = nullptr;
};

TEST_F(DartTest, QueriesFollowMarksAndVisibleDarts) {
  struct Case {
    int vertex, isDart, isNear, edgeIsDart, edgeIsMid;  /* edge: the vertex's outgoing edge */
  } cases[] = {
      {0, 0, 1, 1, 0},  /* v0 is next to the leg start */
      {1, 1, 1, 1, 1}, {2, 1, 1, 1, 1}, {3, 1, 1, 0, 0},
      {4, 0, 0, 0, 0}, {5, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.vertex);
    EXPECT_EQ(isDartVertex(v[c.vertex]), c.isDart);
    EXPECT_EQ(isNearDartVertex(v[c.vertex]), c.isNear);
    EXPECT_EQ(isDartEdge(v[c.vertex]->outEdge), c.edgeIsDart);
    EXPECT_EQ(isDartMidEdge(v[c.vertex]->outEdge), c.edgeIsMid);
  }
  EXPECT_EQ(isDartVertex(tip), 1);
  EXPECT_EQ(spanHasDartVertex(v[4], v[0]), 0);
  EXPECT_EQ(spanHasDartVertex(v[3], v[3]), 1);
  EXPECT_EQ(spanHasDartEdge(v[3], v[0]), 0);
  EXPECT_EQ(spanHasDartEdge(v[0], v[1]), 1);
  EXPECT_EQ(spanHasDartEdge(v[1], v[1]), 0);  /* an empty span */

  /* A hidden dart is no dart, though its marks are still there. */
  (*pat)->darts->flags |= kDartHidden;
  EXPECT_EQ(isDartVertex(v[2]), 0);
  EXPECT_EQ(isDartEdge(v[1]->outEdge), 0);
  EXPECT_EQ(spanHasDartVertex(v[0], v[5]), 0);
  (*pat)->darts->flags &= ~(uint32_t)kDartHidden;
}

TEST_F(DartTest, RemovingKeepsMarksOtherDartsNeed) {
  /* Second outline dart v3, v4, v5 shares the tip; its legStart is the first dart's legEnd. */
  ASSERT_EQ(addDart(tip, v[4], v[3], v[5], pat), 1);
  markDartVertices((*pat)->darts);
  /* A cut-line dart with the same tip. */
  DartRec *cut = newDart(tip, nullptr, nullptr, nullptr);
  (*pat)->cutDarts = cut;
  DartRec *first = (*pat)->darts;  /* the second dart, pushed at the head */
  removeDartsAfter(first);         /* the hexagon's own dart goes */
  EXPECT_EQ(first->next, nullptr);
  EXPECT_EQ(v[1]->flags & kDartMarks, 0);
  EXPECT_EQ(v[2]->flags & kDartMarks, 0);
  EXPECT_TRUE(v[3]->flags & kDartLegStartMark);  /* still the second dart's legStart */
  EXPECT_EQ(tip->flags & kDartMarks, kDartMarks);
  EXPECT_TRUE(checkPatDarts(pat));
  removeDartList((*pat)->darts);
  (*pat)->darts = nullptr;
  EXPECT_EQ(tip->flags & kDartMarks, kDartMarks);  /* the cut-line dart still uses it */
  EXPECT_EQ(v[4]->flags & kDartMarks, 0);
  EXPECT_EQ(v[5]->flags & kDartMarks, 0);
  (*pat)->cutDarts = removeDart(cut);
  EXPECT_EQ(tip->flags & kDartMarks, 0);
}

/* Two darts meet at v3, the first's legEnd and the second's legStart. Whichever goes first,
   v3 keeps just the mark of the dart that stays, and once both are gone no mark is left. */
TEST_F(DartTest, SharedLegVertexLosesTheMarkOfTheRemovedDart) {
  (*pat)->darts = removeDart((*pat)->darts);
  for (int firstGoesFirst = 0; firstGoesFirst < 2; firstGoesFirst++) {
    SCOPED_TRACE(firstGoesFirst);
    ASSERT_EQ(addDart(tip, v[2], v[1], v[3], pat), 1);
    markDartVertices((*pat)->darts);
    ASSERT_EQ(addDart(tip, v[4], v[3], v[5], pat), 1);
    markDartVertices((*pat)->darts);
    ASSERT_EQ(v[3]->flags & kDartMarks, kDartMarks);
    if (firstGoesFirst) {
      removeNextDart((*pat)->darts);
      EXPECT_EQ(v[3]->flags & kDartMarks, kDartLegStartMark);
    } else {
      (*pat)->darts = removeDart((*pat)->darts);
      EXPECT_EQ(v[3]->flags & kDartMarks, kDartLegEndMark);
    }
    EXPECT_TRUE(checkPatDarts(pat));
    (*pat)->darts = removeDart((*pat)->darts);
    ASSERT_EQ((*pat)->darts, nullptr);
    for (int i = 0; i < 6; i++) EXPECT_EQ(v[i]->flags & kDartMarks, 0) << i;
    EXPECT_EQ(tip->flags & kDartMarks, 0);
  }
}

TEST_F(DartTest, DartsFollowACopiedOutlineAndInnerPoints) {
  DartRec *hidden = newDart(tip, v[5], v[4], v[0]);
  hidden->flags = kDartHidden;
  hidden->next = (*pat)->darts;
  (*pat)->darts = hidden;
  PatRec **dst = newPat();
  ASSERT_EQ(addBlankDarts(pat, dst), 1);
  ASSERT_NE((*dst)->darts, nullptr);
  EXPECT_EQ((*dst)->darts->next, nullptr);  /* the hidden dart has no blank */
  EXPECT_EQ((*dst)->darts->tip, nullptr);
  copyDartRefs((*pat)->darts, (*dst)->darts);
  EXPECT_EQ((*dst)->darts->mid, v[2]);

  (*dst)->outline = copyBound((*pat)->outline, dst);
  (*dst)->innerPoints = duplicateVertexRing((*pat)->innerPoints, dst);
  for (VertexRec *w = (*dst)->outline; w; w = w->next == (*dst)->outline ? nullptr : w->next)
    w->flags &= (uint16_t)~kDartMarks;  /* the marks must come from copyBoundDartMarks */
  EXPECT_EQ(copyBoundDartMarks((*pat)->outline, (*dst)->outline, 1), 1);
  EXPECT_EQ(copyBoundDartMarks((*pat)->innerPoints, (*dst)->innerPoints, 3), 1);
  const DartRec *d = (*dst)->darts;
  EXPECT_EQ(d->mid, getNthNode((*dst)->outline, 2));
  EXPECT_EQ(d->legStart, getNthNode((*dst)->outline, 1));
  EXPECT_EQ(d->legEnd, getNthNode((*dst)->outline, 3));
  EXPECT_EQ(d->tip, (*dst)->innerPoints);
  EXPECT_TRUE(checkPatDarts(dst));
  EXPECT_EQ(copyBoundDartMarks(nullptr, (*dst)->outline, 1), 1);

  /* Moving the tips to a third inner-point ring: the hidden first dart is passed over. */
  VertexRec *moved = duplicateVertexRing((*dst)->innerPoints, dst);
  VertexRec *oldTip = d->tip;
  remapDartTips((*dst)->darts, (*dst)->innerPoints, moved);
  EXPECT_EQ(d->tip, moved);
  EXPECT_EQ(moved->flags & kDartMarks, kDartMarks);
  EXPECT_EQ(oldTip->flags & kDartMarks, 0);
  disposeVertexRing((*dst)->innerPoints);
  (*dst)->innerPoints = moved;
  disposePat(dst);
}

TEST_F(DartTest, BlankDartsFailWithoutChangingTheDestination) {
  ASSERT_EQ(addDart(tip, v[4], v[3], v[5], pat), 1);
  markDartVertices((*pat)->darts);
  PatRec **dst = newPat();
  DartRec *own = newDart(nullptr, nullptr, nullptr, nullptr);
  (*dst)->darts = own;
  long live = tbMemLiveBlocks();
  tbMemFailAfter(2, 0);
  EXPECT_EQ(addBlankDarts(pat, dst), 0);
  tbMemFailAfter(0, 0);
  EXPECT_EQ((*dst)->darts, own);
  EXPECT_EQ(own->next, nullptr);
  EXPECT_EQ(tbMemLiveBlocks(), live);
  gMemFailed = 0;
  disposePat(dst);
}

/* Copies of dimensions get their own labels and no values, and end at the copy's vertices;
   stale records of the source are purged first. */
TEST_F(DartTest, CopyPatDimsRepointsAtTheCopy) {
  auto label = [](const char *s) {
    char *p = NewPtr((Size)strlen(s) + 1);
    strcpy(p, s);
    return p;
  };
  VertexRec *stray = newVertex(makeDPt(0, 0), kVertexCorner);
  DimRec *d1 = newDim(label("waist"), v[1], tip, 4, 9);
  d1->sizeValues = (double *)NewPtrClear(3 * sizeof(double));
  DimRec *d2 = newDim(nullptr, v[5], v[0], 0, 0);
  DimRec *stale = newDim(label("gone"), stray, v[0], 0, 0);
  d1->next = stale;
  stale->next = d2;
  (*pat)->dims = d1;

  PatRec **dst = newPat();
  (*dst)->outline = copyBound((*pat)->outline, dst);
  addPatPoint(0, 0, dst);
  addPatPoint(1, 1, dst);  /* the inner point at the tip's position 0 is now this one */
  VertexRec *dstTip = (*dst)->innerPoints;
  addPatPoint(2, 2, dst);  /* ... and shifts to position 1 */
  VertexRec *tmp = addPatPoint(3, 3, pat);  /* the tip moves to position 1 as well */
  ASSERT_EQ(getPointIndex(tip, pat), 1);
  ASSERT_EQ(getPointIndex(dstTip, dst), 1);

  ASSERT_EQ(copyPatDims(pat, dst), 1);
  EXPECT_EQ(d1->next, d2);  /* purged from the source */
  const DimRec *c1 = (*dst)->dims;
  ASSERT_NE(c1, nullptr);
  EXPECT_STREQ(c1->label, "waist");
  EXPECT_NE(c1->label, d1->label);
  EXPECT_EQ(c1->sizeValues, nullptr);
  EXPECT_EQ(c1->dimCode, 4);
  EXPECT_EQ(c1->dimValue, 9);
  EXPECT_EQ(c1->vertex1, getNthNode((*dst)->outline, 1));
  EXPECT_EQ(c1->vertex2, dstTip);
  ASSERT_NE(c1->next, nullptr);
  EXPECT_EQ(c1->next->vertex1, getNthNode((*dst)->outline, 5));
  EXPECT_EQ(c1->next->next, nullptr);
  EXPECT_TRUE(checkPatDims(dst));

  /* Each allocation of the copy may fail: the destination is left without dimensions. */
  for (long n = 1; n <= 3; n++) {
    long live = tbMemLiveBlocks();
    tbMemFailAfter(n, 0);
    int ok = copyPatDims(pat, dst);
    tbMemFailAfter(0, 0);
    EXPECT_EQ(ok, 0) << n;
    EXPECT_EQ((*dst)->dims, nullptr);
    EXPECT_LE(tbMemLiveBlocks(), live);
  }
  gMemFailed = 0;
  (void)tmp;
  disposeVertex(stray);
  disposePat(dst);
}

TEST_F(DartTest, DartsMoveToTheBackAndTheFrontOfTheirChain) {
  DartRec *only = (*pat)->darts;
  EXPECT_EQ(moveDartToBack(only), 0);   // the only dart stays where it is
  EXPECT_EQ(moveDartToFront(only), 0);
  ASSERT_EQ(addDart(tip, v[4], v[3], v[5], pat), 1);
  ASSERT_EQ(addDart(tip, v[5], v[4], v[0], pat), 1);
  for (DartRec *d = (*pat)->darts; d; d = d->next) markDartVertices(d);
  auto order = [&] {
    std::vector<DartRec *> out;
    for (DartRec *d = (*pat)->darts; d; d = d->next) out.push_back(d);
    return out;
  };
  std::vector<DartRec *> start = order();  // c, b, a (each pushed at the head)
  ASSERT_EQ(start.size(), 3u);
  EXPECT_EQ(moveDartToBack(start[0]), 1);
  EXPECT_EQ(order(), (std::vector<DartRec *>{start[1], start[2], start[0]}));
  EXPECT_EQ(moveDartToBack(start[0]), 0);  // already last
  EXPECT_EQ(moveDartToFront(start[2]), 1);
  EXPECT_EQ(order(), (std::vector<DartRec *>{start[2], start[1], start[0]}));
  EXPECT_EQ(moveDartToFront(start[2]), 0);  // already the head
  EXPECT_EQ(moveDartToFront(start[0]), 1);
  EXPECT_EQ(order(), (std::vector<DartRec *>{start[0], start[2], start[1]}));
  DartRec loose{};
  EXPECT_EQ(moveDartToBack(&loose), 0);  // no tip, no owner
}

}  // namespace
