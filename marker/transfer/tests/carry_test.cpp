/*
 * carry_test.cpp: carrying placed pieces from a source marker into a target with the same
 * garment: positions, orientations, free angles, copy numbers, merges, split pairs, mirrored
 * entries of one name, changed outlines, groups, unmatched pieces and allocation failures.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "marker/app/commands/splitpiece.h"
#include "marker/app/edit/groupcmds.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placedhooks.h"
#include "marker/transfer/carry.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "transferfixture.h"

namespace {

/* Source and target with the garment "Shirt" in sizes S and M: piece 0 "Front" 40 x 20, piece 1
   "Back" 30 x 25 in both sizes. The target's Back outline may differ. */
struct Carry : ::testing::Test {
  TestMarker src{"Shirt", {"S", "M"}};
  TestMarker dst{"Shirt", {"S", "M"}};
  MrkDoc **saved = gCurMarker;
  void SetUp() override {
    for (TestMarker *m : {&src, &dst}) {
      m->piece(0, "Front");
      m->piece(1, "Back");
    }
    alertLogClear();
  }
  void TearDown() override { gCurMarker = saved; }
  void entries(double backW = 30) {
    for (int s = 0; s < 2; s++) {
      src.rect(0, s, 40, 20);
      src.rect(1, s, 30, 25);
      dst.rect(0, s, 40, 20);
      dst.rect(1, s, backW, 25);
    }
  }
  int carry(const CarryMerge *merge = nullptr) {
    gCurMarker = dst.doc;
    return mergeMarkerPlacements(0, 0, findEntryInCurMarker, src.doc, merge);
  }
  MPieceRec **e(TestMarker &m, int p, int s) { return (*m.garment)->entries[p][s]; }
  /* The source carried into t with allocation nth failing. */
  int carryFailingAt(long nth, TestMarker &t) {
    gCurMarker = t.doc;
    gMemFailed = 0;
    tbMemFailAfter(nth, 0);
    const int r = mergeMarkerPlacements(0, 0, findEntryInCurMarker, src.doc);
    tbMemFailAfter(0, 0);
    return r;
  }
};

TEST_F(Carry, PiecesComeBackAtTheirPlacesWithCodesAndCopies) {
  entries();
  struct Case { int p, s; double x, y; int32_t code; } cases[] = {
      {0, 0, 10, 10, kOrientNormal}, {0, 1, 100, 10, kOrientHalfTurn},
      {1, 0, 200, 40, kOrientMirrorX}, {1, 1, 300, 80, kOrientMirrorY},
      {0, 0, 400, 10, kOrientNormal}};
  for (auto &c : cases) ASSERT_TRUE(src.place(e(src, c.p, c.s), c.x, c.y, c.code));
  ASSERT_EQ(carry(), 1);
  auto a = src.visible(), b = dst.visible();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_NEAR((*b[i])->position.x, (*a[i])->position.x, 1e-9);
    EXPECT_NEAR((*b[i])->position.y, (*a[i])->position.y, 1e-9);
    EXPECT_EQ((*b[i])->orientation, (*a[i])->orientation);
    EXPECT_EQ((*b[i])->bundle, (*a[i])->bundle);
    EXPECT_EQ((*(*b[i])->entry)->pieceIndex, (*(*a[i])->entry)->pieceIndex);
    EXPECT_EQ((*(*b[i])->entry)->sizeIndex, (*(*a[i])->entry)->sizeIndex);
    EXPECT_FALSE((*b[i])->flags & kInstSelected);
  }
  EXPECT_EQ((*e(dst, 0, 0))->remaining, (*e(src, 0, 0))->remaining);
  EXPECT_NEAR((*(*dst.doc)->params)->usedArea, (*(*src.doc)->params)->usedArea, 1e-9);
  EXPECT_EQ(alertLogCount(), 0);
}

TEST_F(Carry, FreeAnglePieceIsPlacedLastWithTheSourceAngleAndFlips) {
  entries();
  PatInstance **turned = src.place(e(src, 1, 0), 150, 50, kOrientNormal);
  ASSERT_TRUE(turned);
  gCurMarker = src.doc;
  ASSERT_TRUE(flipPatInstance(turned, 1, 0));
  ASSERT_TRUE(rotatePatInstance(turned, cos(0.3), sin(0.3)));
  ASSERT_EQ((*turned)->orientation, kOrientFree);
  ASSERT_TRUE(src.place(e(src, 0, 0), 300, 10, kOrientNormal));
  ASSERT_EQ(carry(), 1);
  PatInstance **made = nullptr, **other = nullptr;
  for (PatInstance **p : dst.visible()) ((*p)->orientation == kOrientFree ? made : other) = p;
  ASSERT_TRUE(made && other);
  EXPECT_GT((*made)->id, (*other)->id);
  EXPECT_NEAR((*made)->rotCos, (*turned)->rotCos, 1e-9);
  EXPECT_NEAR((*made)->rotSin, (*turned)->rotSin, 1e-9);
  EXPECT_EQ((*made)->flipParity & 3, (*turned)->flipParity & 3);
  const double *bs = (*(*turned)->outline)->box, *bm = (*(*made)->outline)->box;
  for (int k = 0; k < 4; k++) EXPECT_NEAR(bm[k] - bm[0], bs[k] - bs[0], 1e-6) << k;
  DPoint cs = placedCentre(turned), cm = placedCentre(made);
  EXPECT_NEAR(cm.x, cs.x, 1e-6);
  EXPECT_NEAR(cm.y, cs.y, 1e-6);
}

TEST_F(Carry, CopyNumberKeptWhenFreeElseFilledAfterwards) {
  entries();
  /* Source: Front S as copy 3. Target: copy 3 of Front S already taken by a piece placed there. */
  PatInstance **p = src.place(e(src, 0, 0), 10, 10, kOrientNormal);
  gCurMarker = src.doc;
  releaseBundle(p, src.doc);
  (*p)->bundle = 3;
  retakeBundle(p, src.doc);
  ASSERT_EQ(carry(), 1);
  ASSERT_EQ(dst.visible().size(), 1u);
  EXPECT_EQ((*dst.visible()[0])->bundle, 3);

  TestMarker full{"Shirt", {"S", "M"}};
  full.piece(0, "Front");
  full.piece(1, "Back");
  full.rect(0, 0, 40, 20);
  PatInstance **taken = full.place((*full.garment)->entries[0][0], 500, 10, kOrientNormal);
  gCurMarker = full.doc;
  releaseBundle(taken, full.doc);
  (*taken)->bundle = 3;
  retakeBundle(taken, full.doc);
  ASSERT_EQ(mergeMarkerPlacements(0, 0, findEntryInCurMarker, src.doc), 1);
  auto placed = full.visible();
  ASSERT_EQ(placed.size(), 2u);
  PatInstance **carried = placed[0] == taken ? placed[1] : placed[0];
  EXPECT_GE((*carried)->bundle, 0);
  EXPECT_NE((*carried)->bundle, 3);
}

int merges(MGarmentRec **) { return 1; }
int32_t fourOn(MPieceRec **) { return 4; }

TEST_F(Carry, MergeOffsetRenumbersCopies) {
  for (int s = 0; s < 2; s++) {
    src.rect(0, s, 40, 20);
    dst.rect(0, s, 40, 20, 8);
  }
  PatInstance **p = src.place(e(src, 0, 0), 10, 10, kOrientNormal);
  ASSERT_EQ((*p)->bundle, 0);
  const CarryMerge merge{merges, fourOn};
  ASSERT_EQ(carry(&merge), 1);
  ASSERT_EQ(dst.visible().size(), 1u);
  EXPECT_EQ((*dst.visible()[0])->bundle, 4);
  /* The copy counts follow: copy 0 stays whole, copy 4 has given its piece. */
  EXPECT_EQ((*e(dst, 0, 0))->copyCounts[0], 1);
  EXPECT_EQ((*e(dst, 0, 0))->copyCounts[4], 0);
}

TEST_F(Carry, SplitPairComesBackAsTwoHalvesAndLeavesNothingAfterThePurge) {
  entries();
  PatInstance **whole = src.place(e(src, 0, 1), 50, 30, kOrientNormal);
  gCurMarker = src.doc;
  gSplitSide = 3;
  gSplitPos = 15;
  PatInstance **a = nullptr, **b = nullptr;
  ASSERT_EQ(splitPatInstance(whole, 2.5, &a, &b), 1);
  movePatInstance(b, 0, 40);
  gPlacedHooks.purgeHiddenInstances(src.doc);
  ASSERT_EQ(carry(), 1);
  auto placed = dst.visible();
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ((*dst.doc)->instanceCount, 2);
  for (PatInstance **h : placed) {
    ASSERT_TRUE(isSplitHalf(h));
    PatInstance **from = (*h)->linkCounts ? a : b;
    EXPECT_EQ((*h)->linkCounts, (*from)->linkCounts);
    const double *bs = (*(*from)->outline)->box, *bh = (*(*h)->outline)->box;
    for (int k = 0; k < 4; k++) EXPECT_NEAR(bh[k], bs[k], 1e-9);
    EXPECT_NEAR((*h)->position.x, (*from)->position.x, 1e-9);
    EXPECT_NEAR((*h)->position.y, (*from)->position.y, 1e-9);
  }
  EXPECT_EQ((*e(dst, 0, 1))->remaining, (*e(src, 0, 1))->remaining);
  EXPECT_NEAR((*(*dst.doc)->params)->usedArea, (*(*src.doc)->params)->usedArea, 1e-6);
}

/* The points of a placed piece's outline on the marker. */
std::vector<DPoint> pointsOnMarker(PatInstance **p) {
  std::vector<DPoint> out;
  const PiecePolyRec *poly = (*(*p)->outline)->main;
  const DPoint *pts = (const DPoint *)*poly->points;
  for (int32_t i = 0; i <= poly->count; i++)
    out.push_back(DPoint{pts[i].x + (*p)->position.x, pts[i].y + (*p)->position.y});
  return out;
}

/* Every point of one outline lies on a point of the other, both ways. */
void expectSameOutline(PatInstance **made, PatInstance **from) {
  const auto a = pointsOnMarker(made), b = pointsOnMarker(from);
  auto covered = [](const std::vector<DPoint> &xs, const std::vector<DPoint> &ys) {
    for (const DPoint &x : xs) {
      bool found = false;
      for (const DPoint &y : ys) found = found || hypot(x.x - y.x, x.y - y.y) < 1e-6;
      if (!found) return false;
    }
    return true;
  };
  EXPECT_TRUE(covered(a, b) && covered(b, a));
}

/* The Back as a right trapezoid w wide, so that a turn or a flip shows in its points. */
std::vector<DPoint> trapezoid(double w) { return {{0, 0}, {w, 0}, {w, 25}, {0, 10}}; }

/* The placed piece of the marker split 12 from the side with a gap of 2.5: 1 with the halves
   in a and b. */
int splitAt12(MrkDoc **doc, PatInstance **whole, int32_t side, PatInstance ***a,
              PatInstance ***b) {
  gCurMarker = doc;
  gSplitSide = side;
  gSplitPos = 12;
  return splitPatInstance(whole, 2.5, a, b);
}

TEST_F(Carry, SplitPairIsCutAgainAndEachHalfTurnedAndFlippedAsItsSource) {
  /* How the whole piece came to its code (laid so from the palette, or flipped or turned
     there) and what was done to each half after the cut. */
  enum How { kLaid, kFlippedLeftRight, kFlippedTopBottom, kTurned };
  struct Case {
    const char *zWhat;
    int32_t code;
    How how;
    bool turnFirst, flipSecond;
  } cases[] = {{"as digitised", kOrientNormal, kLaid, false, false},
               {"turned a half turn, the second half flipped", kOrientHalfTurn, kTurned, false,
                true},
               {"laid mirrored, the first half turned, the second flipped", kOrientMirrorX, kLaid,
                true, true},
               {"flipped left to right, the first half turned, the second flipped",
                kOrientMirrorX, kFlippedLeftRight, true, true},
               {"flipped top to bottom, the first half turned", kOrientMirrorY, kFlippedTopBottom,
                true, false}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.zWhat);
    TestMarker from{"Shirt", {"S"}}, to{"Shirt", {"S"}};
    for (TestMarker *m : {&from, &to}) {
      m->piece(0, "Back");
      m->entry(0, 0, trapezoid(30));
    }
    MPieceRec **fe = (*from.garment)->entries[0][0], **te = (*to.garment)->entries[0][0];
    PatInstance **whole = from.place(fe, 50, 30, k.how == kLaid ? k.code : kOrientNormal);
    ASSERT_TRUE(whole);
    gCurMarker = from.doc;
    if (k.how == kFlippedLeftRight || k.how == kFlippedTopBottom) {
      ASSERT_TRUE(flipPatInstance(whole, k.how == kFlippedLeftRight ? 1 : 0, 0));
    } else if (k.how == kTurned) {
      ASSERT_TRUE(rotatePatInstance(whole, -1, 0));
    }
    ASSERT_EQ((*whole)->orientation, k.code);
    PatInstance **a = nullptr, **b = nullptr;
    ASSERT_EQ(splitAt12(from.doc, whole, 3, &a, &b), 1);
    if (k.turnFirst) {
      ASSERT_TRUE(rotatePatInstance(a, 0, 1));
    }
    if (k.flipSecond) {
      ASSERT_TRUE(flipPatInstance(b, 0, 0));
    }
    movePatInstance(b, 0, 60);
    gPlacedHooks.purgeHiddenInstances(from.doc);
    gCurMarker = to.doc;
    ASSERT_EQ(mergeMarkerPlacements(0, 0, findEntryInCurMarker, from.doc), 1);
    auto placed = to.visible();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ((*to.doc)->instanceCount, 2) << "the whole piece made in between is purged";
    for (PatInstance **h : placed) {
      ASSERT_TRUE(isSplitHalf(h));
      PatInstance **src = (*h)->linkCounts ? a : b;
      EXPECT_EQ((*h)->splitSide, 3);
      EXPECT_NEAR((*h)->splitPos, 12, 1e-9);
      EXPECT_NEAR((*h)->splitGap, 2.5, 1e-9);
      EXPECT_EQ((*h)->splitOrientation, k.code);
      EXPECT_EQ((*h)->flipParity & 3, (*src)->flipParity & 3);
      EXPECT_FALSE((*h)->flags & kInstSelected);
      expectSameOutline(h, src);
    }
    EXPECT_EQ((*te)->remaining, (*fe)->remaining);
    EXPECT_NEAR((*(*to.doc)->params)->usedArea, (*(*from.doc)->params)->usedArea, 1e-6);
  }
}

TEST_F(Carry, ASplitPairIsCutFromTheTargetsOwnOutline) {
  /* The target's Back is 36 wide where the source's was 30: the halves are cut at the same
     line from the wider piece. */
  src.piece(0, "Back");
  dst.piece(0, "Back");
  MPieceRec **fe = src.entry(0, 0, trapezoid(30)), **te = dst.entry(0, 0, trapezoid(36));
  PatInstance **whole = src.place(fe, 50, 30, kOrientNormal);
  PatInstance **a = nullptr, **b = nullptr;
  ASSERT_EQ(splitAt12(src.doc, whole, 3, &a, &b), 1);
  ASSERT_EQ(carry(), 1);
  auto placed = dst.visible();
  ASSERT_EQ(placed.size(), 2u);
  double halves = 0;
  for (PatInstance **h : placed) {
    const double *box = (*(*h)->outline)->box;
    EXPECT_NEAR(box[2] - box[0], (*h)->linkCounts ? 36 - 9.5 : 14.5, 1e-6);
    halves += (*h)->ownArea;
  }
  EXPECT_EQ((*placed[0])->link, placed[1]);
  EXPECT_EQ((*placed[1])->link, placed[0]);
  EXPECT_EQ((*te)->remaining, (*te)->total - 1);
  EXPECT_NEAR((*(*dst.doc)->params)->usedArea, halves, 1e-6);
}

TEST_F(Carry, ASplitPairThatCannotBeCutAgainLeavesNothing) {
  src.piece(0, "Back");
  MPieceRec **fe = src.entry(0, 0, trapezoid(30));
  PatInstance **whole = src.place(fe, 50, 30, kOrientNormal);
  PatInstance **a = nullptr, **b = nullptr;
  ASSERT_EQ(splitAt12(src.doc, whole, 1, &a, &b), 1);
  /* Every allocation in turn fails: the carry either makes both halves or leaves the target
     as it was, its stock whole and nothing kept in its lists. */
  int failures = 0;
  bool done = false;
  for (long nth = 1; nth < 300 && !done; nth++) {
    TestMarker t{"Shirt", {"S", "M"}};
    t.piece(0, "Back");
    MPieceRec **te = t.entry(0, 0, trapezoid(30));
    const int r = carryFailingAt(nth, t);
    const size_t n = t.visible().size();
    if (r == 0) {
      failures++;
      EXPECT_EQ(n, 0u) << nth;
      EXPECT_EQ((*te)->remaining, (*te)->total) << nth;
      EXPECT_NEAR((*(*t.doc)->params)->usedArea, 0, 1e-6) << nth;
      EXPECT_EQ((*t.doc)->instanceCount, 0) << nth;
    } else {
      EXPECT_EQ(n, 2u) << nth;
      done = true;
    }
    gCurMarker = nullptr;
  }
  gMemFailed = 0;
  EXPECT_TRUE(done);
  EXPECT_GT(failures, 0);
}

TEST_F(Carry, MirroredEntriesOfOneNameMapInOrder) {
  /* Front in size S as a mirrored pair of two entries of one name (first, then its partner). */
  for (TestMarker *m : {&src, &dst}) {
    MPieceRec **second = m->rect(0, 0, 40, 20);
    m->piece(2, "Front");
    MPieceRec **first = m->rect(2, 0, 40, 20);
    (*first)->partner = second;
    (*second)->partner = first;
    ASSERT_EQ((*first)->next, second);
  }
  MPieceRec **srcFirst = e(src, 2, 0), **srcSecond = e(src, 0, 0);
  EXPECT_EQ(findMatchingPieceEntry(srcFirst, dst.doc), e(dst, 2, 0));
  EXPECT_EQ(findMatchingPieceEntry(srcSecond, dst.doc), e(dst, 0, 0));
  /* An unpaired entry of that name passes over the first of a pair. */
  TestMarker single{"Shirt", {"S", "M"}};
  single.piece(0, "Front");
  MPieceRec **lone = single.rect(0, 0, 40, 20);
  EXPECT_EQ(findMatchingPieceEntry(lone, dst.doc), e(dst, 0, 0));
  /* Another size or garment name matches nothing. */
  TestMarker other{"Trouser", {"S"}};
  other.piece(0, "Front");
  EXPECT_EQ(findMatchingPieceEntry(other.rect(0, 0, 40, 20), dst.doc), nullptr);
}

TEST_F(Carry, ChangedOutlineStaysCentredWhereTheSourceWas) {
  entries(50);
  PatInstance **p = src.place(e(src, 1, 0), 100, 60, kOrientNormal);
  ASSERT_EQ(carry(), 1);
  PatInstance **made = dst.visible().at(0);
  DPoint cs = placedCentre(p), cm = placedCentre(made);
  EXPECT_NEAR(cm.x, cs.x, 1e-9);
  EXPECT_NEAR(cm.y, cs.y, 1e-9);
  EXPECT_NEAR((*made)->position.x, 90, 1e-9);
}

TEST_F(Carry, OffsetMovesEveryPiece) {
  entries();
  PatInstance **p = src.place(e(src, 0, 0), 10, 20, kOrientNormal);
  gCurMarker = dst.doc;
  ASSERT_EQ(mergeMarkerPlacements(500, 7, findEntryInCurMarker, src.doc), 1);
  EXPECT_NEAR((*dst.visible().at(0))->position.x, (*p)->position.x + 500, 1e-9);
  EXPECT_NEAR((*dst.visible().at(0))->position.y, (*p)->position.y + 7, 1e-9);
}

TEST_F(Carry, GroupsAreRebuiltFromTheCarriedPieces) {
  entries();
  PatInstance **a = src.place(e(src, 0, 0), 10, 10, kOrientNormal);
  PatInstance **b = src.place(e(src, 1, 0), 100, 10, kOrientNormal);
  ASSERT_TRUE(src.place(e(src, 0, 1), 200, 10, kOrientNormal));
  gCurMarker = src.doc;
  (*a)->flags |= kInstSelected;
  (*b)->flags |= kInstSelected;
  ASSERT_TRUE(groupSelectedPieces());
  (*a)->flags &= (uint8_t)~kInstSelected;
  (*b)->flags &= (uint8_t)~kInstSelected;
  ASSERT_EQ(carry(), 1);
  int grouped = 0;
  for (PatInstance **p : dst.visible()) {
    EXPECT_FALSE((*p)->flags & kInstSelected);
    if ((*p)->groupNext) {
      grouped++;
      EXPECT_EQ(groupRingSize(p), 2);
    }
  }
  EXPECT_EQ(grouped, 2);
}

TEST_F(Carry, PiecesWithoutAnEntryOrStockAreReportedOnce) {
  src.rect(0, 0, 40, 20, 4);
  src.rect(1, 0, 30, 25);
  dst.rect(0, 0, 40, 20, 1);   /* one Front S only; no Back at all */
  ASSERT_TRUE(src.place(e(src, 0, 0), 10, 10, kOrientNormal));
  ASSERT_TRUE(src.place(e(src, 0, 0), 100, 10, kOrientNormal));
  ASSERT_TRUE(src.place(e(src, 1, 0), 200, 10, kOrientNormal));
  ASSERT_EQ(carry(), 1);
  EXPECT_EQ(dst.visible().size(), 1u);
  ASSERT_EQ(alertLogCount(), 1);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(0, &rec));
  EXPECT_EQ(rec.entry, kMsgPiecesNotCarried);
}

TEST_F(Carry, AllocationFailureKeepsWhatWasCarriedAndReturnsZero) {
  entries();
  for (int i = 0; i < 3; i++) ASSERT_TRUE(src.place(e(src, 0, 0), 10 + 60.0 * i, 10, kOrientNormal));
  /* Find a failure point after the first piece is made: fail each allocation in turn until a
     carry returns 0 with some pieces carried. */
  bool seen = false;
  for (long nth = 1; nth < 200 && !seen; nth++) {
    TestMarker t{"Shirt", {"S", "M"}};
    t.piece(0, "Front");
    t.piece(1, "Back");
    t.rect(0, 0, 40, 20);
    const int r = carryFailingAt(nth, t);
    const size_t n = t.visible().size();
    if (r == 0 && n > 0) {
      seen = true;
      /* The stock matches what lies on the marker. */
      EXPECT_EQ((*(*t.garment)->entries[0][0])->remaining, 4 - (int32_t)n);
    }
    if (r == 1) {
      EXPECT_EQ(n, 3u);
    }
    gCurMarker = nullptr;
  }
  gMemFailed = 0;
  EXPECT_TRUE(seen);
}

}  // namespace
