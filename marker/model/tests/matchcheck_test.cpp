/*
 * matchcheck_test.cpp: matching links on striped fabric: the grid functions against hand values,
 * fabric and piece matches checked and satisfied on placed rectangles (modes 2, 3 and 4, the
 * switches, conflicts, missing and selected partners, pieces laid reversed), keeping a moved piece
 * on the fabric, the selection moved onto its matches and the bump's refusal.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "placedfixture.h"
#include "marker/model/matchcheck.h"
#include "marker/model/matchlink.h"
#include "platform/toolbox/sound.h"

namespace {

TEST(MatchGrid, NearestAndOnGridPoints) {
  struct Near {
    double start, v, step, want;
  } near[] = {
      {0, 4.9, 10, 0}, {0, 5, 10, 10} /* halfway: the upper one */, {0, 5.1, 10, 10},
      {3, -8, 10, -7}, {3, -12.5, 10, -17}, {2.5, 102.5, 25, 102.5},
  };
  for (const Near &c : near)
    EXPECT_DOUBLE_EQ(nearestGridPoint(c.start, c.v, c.step), c.want) << c.start << " " << c.v;
  struct On {
    double start, v, step;
    bool on;
  } on[] = {
      {0, 20.00005, 10, true}, {0, 19.99995, 10, true}, {0, 20.001, 10, false},
      {5, -25, 10, true},      {5, -24.5, 10, false},   {0, 0, 7, true},
  };
  for (const On &c : on) EXPECT_EQ(isOnGrid(c.start, c.v, c.step), c.on) << c.start << " " << c.v;
  /* Mirrored about 12: 17 mirrors to 7, which is on the grid from 2 by 5. */
  EXPECT_TRUE(isOnMirroredGrid(2, 17, 5, 12));
  EXPECT_FALSE(isOnMirroredGrid(2, 18, 5, 12));
  for (double v : {-31.0, -3.3, 0.0, 4.2, 17.9, 40.0}) {
    const double m = nearestMirroredGridPoint(2, v, 5, 1.5);
    EXPECT_TRUE(isOnMirroredGrid(2, m, 5, 1.5) || isOnGrid(2, 2 * 1.5 - m, 5)) << v;
    EXPECT_LE(std::fabs(m - v), 5.0) << v;
  }
}

/* A marker 750 units across with stripes every 10 units along x (20 mm) and 8 across (16 mm);
   pieces are 20 × 20 rectangles with one match record at their reference point. */
struct StripeMarker : MarkerFixture {
  StripeMarker() {
    MrkParamRec *p = *(*doc)->params;
    p->mmPerUnit = 2;
    p->fabricWidth = 1500;
    p->stripeRepeatX = 20;
    p->stripeRepeatY = 16;
    p->stripeStartX = p->stripeStartY = 0;
    p->matchX = p->matchY = 1;
    (*(*doc)->options)->fabricRect = MrkDRect{0, 0, 5000, 750};
    e = entry(0, 20, 20, 4);
  }
  PatInstance **piece(double x, double y, MatchLinkRec rec, int32_t orientation = 0) {
    PatInstance **p = place(e, x, y, orientation);
    EXPECT_NE(p, nullptr);
    (*p)->flags &= (uint8_t)~kInstSelected;  /* placed as the shell does, then deselected */
    /* Each piece its own copy of the outline, so that the records differ per piece. */
    PieceOutlineRec **own = copyPieceOutline((*p)->outline);
    (*p)->outline = own;
    owned.push_back(own);
    PieceOutlineRec *o = *own;
    if (o->matches) DisposePtr((Ptr)o->matches);
    o->matches = (MatchLinkRec *)NewPtrClear((Size)sizeof(MatchLinkRec));
    *o->matches = rec;
    o->matchCount = 1;
    return p;
  }
  ~StripeMarker() {
    for (PieceOutlineRec **o : owned) {
      freeOutlineData(o);
      DisposeHandle((Handle)o);
    }
  }
  MPieceRec **e;
  std::vector<PieceOutlineRec **> owned;
};

MatchLinkRec fabricRec(int32_t modeX, double offX, int32_t modeY = 0, double offY = 0) {
  MatchLinkRec r{};
  r.kind = 2;
  r.modeX = modeX;
  r.offsetX = offX;
  r.modeY = modeY;
  r.offsetY = offY;
  return r;
}
MatchLinkRec pieceRec(int32_t id, int32_t modeX, double offX, int32_t modeY = 0, double offY = 0) {
  MatchLinkRec r = fabricRec(modeX, offX, modeY, offY);
  r.kind = 1;
  r.matchId = id;
  return r;
}

DPoint offsetOf(PatInstance **p, bool *ok) {
  DPoint off = makeDPt(0, 0);
  int fx = 0, fy = 0;
  *ok = computeMatchOffset(p, &off, &fx, &fy) == 1;
  return off;
}

TEST(MatchLinks, FabricMatchesAreCheckedAndSatisfiedInEachMode) {
  struct Case {
    const char *what;
    MatchLinkRec rec;
    double x, y;
    bool holds;
    double dx, dy;
  } cases[] = {
      {"on a stripe along x", fabricRec(2, 0), 30, 100, true, 0, 0},
      {"beside the stripe", fabricRec(2, 0), 33, 100, false, -3, 0},
      {"half between two stripes: the upper", fabricRec(2, 0), 35, 100, false, 5, 0},
      {"stripes from the start plus the offset", fabricRec(2, 4), 33, 100, false, 1, 0},
      {"a fixed position", fabricRec(3, 50), 33, 100, false, 17, 0},
      {"across on the repeat", fabricRec(0, 0, 2, 0), 30, 101, false, 0, 3},
      {"mirrored from the far edge", fabricRec(0, 0, 4, 10), 30, 700, false, 0, 40},
      {"the far edge within the tolerance", fabricRec(0, 0, 4, 10), 30, 740.00005, true, 0, -0.00005},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    StripeMarker m;
    PatInstance **p = m.piece(c.x, c.y, c.rec);
    EXPECT_EQ(checkPieceMatches(p), c.holds ? 1 : 0);
    bool ok = false;
    const DPoint off = offsetOf(p, &ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(off.x, c.dx, 1e-6);
    EXPECT_NEAR(off.y, c.dy, 1e-6);
    movePatInstance(p, off.x, off.y);
    EXPECT_EQ(checkPieceMatches(p), 1) << "moved by its offset, the piece keeps its match";
  }
}

/* The correction a piece just laid gets in the matching mode: the move onto its matches, kept
   on the fabric; none for a piece that holds already or has no match. */
TEST(MatchLinks, APieceJustLaidIsCorrectedOntoItsMatches) {
  struct Case {
    const char *what;
    MatchLinkRec rec;
    double x, y;
    int corrected;
    double dx, dy;
  } cases[] = {
      {"beside the stripe", fabricRec(2, 0), 33, 100, 1, -3, 0},
      {"a fixed position", fabricRec(3, 50), 33, 100, 1, 17, 0},
      {"on its stripe", fabricRec(2, 0), 30, 100, 0, 0, 0},
      {"no match at all", fabricRec(0, 0), 33, 100, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    StripeMarker m;
    PatInstance **p = m.piece(c.x, c.y, c.rec);
    double dx = 7, dy = 7;
    EXPECT_EQ(matchCorrection(p, &dx, &dy), c.corrected);
    EXPECT_NEAR(dx, c.dx, 1e-6);
    EXPECT_NEAR(dy, c.dy, 1e-6);
  }
}

TEST(MatchLinks, TheSwitchesAndConflicts) {
  StripeMarker m;
  (*(*m.doc)->params)->matchX = 0;
  PatInstance **a = m.piece(33, 100, fabricRec(2, 0));
  EXPECT_EQ(checkPieceMatches(a), 1) << "the repeat rule is off along x";
  PatInstance **b = m.piece(33, 200, fabricRec(3, 50));
  EXPECT_EQ(checkPieceMatches(b), 0) << "a fixed position still applies";
  /* Two fabric matches asking for different places. */
  PatInstance **c = m.piece(100, 300, fabricRec(3, 100));
  PieceOutlineRec *o = *(*c)->outline;
  DisposePtr((Ptr)o->matches);
  o->matches = (MatchLinkRec *)NewPtrClear((Size)(2 * sizeof(MatchLinkRec)));
  o->matches[0] = fabricRec(3, 100);
  o->matches[1] = fabricRec(3, 120);
  o->matchCount = 2;
  EXPECT_EQ(checkPieceMatches(c), 0);
  bool ok = true;
  offsetOf(c, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(findFabricMatchAcross((*c)->outline), nullptr);
  o->matches[1] = fabricRec(0, 0, 4, 3);
  EXPECT_EQ(findFabricMatchAcross((*c)->outline), &o->matches[1]);
}

TEST(MatchLinks, PieceMatchesFollowTheirPartner) {
  StripeMarker m;
  PatInstance **partner = m.piece(40, 100, pieceRec(5, 0, 0));
  PatInstance **p = m.piece(10, 300, pieceRec(5, 3, 0));
  (*partner)->bundle = (*p)->bundle;  /* the same garment copy */
  EXPECT_EQ(checkPieceMatches(p), 0);
  bool ok = false;
  DPoint off = offsetOf(p, &ok);
  ASSERT_TRUE(ok);
  EXPECT_NEAR(off.x, 30, 1e-9) << "at the partner's position";
  /* Selected, the partner does not count: nothing to match, the check holds. */
  (*partner)->flags |= kInstSelected;
  EXPECT_EQ(checkPieceMatches(p), 1);
  (*partner)->flags &= (uint8_t)~kInstSelected;
  /* Another copy of the garment is no partner unless any copy may match. */
  (*partner)->bundle = (*p)->bundle + 1;
  EXPECT_EQ(checkPieceMatches(p), 1);
  (*(*m.doc)->params)->matchAnyCopy = 1;
  EXPECT_EQ(checkPieceMatches(p), 0);
  /* On the repeat from the partner's point, plus the offset. */
  (*(*p)->outline)->matches[0] = pieceRec(5, 2, 3);
  off = offsetOf(p, &ok);
  ASSERT_TRUE(ok);
  EXPECT_NEAR(std::fmod(10 + off.x - 43 + 1000, 10.0), 0.0, 1e-9);
  movePatInstance(p, off.x, off.y);
  EXPECT_EQ(checkPieceMatches(p), 1);
}

TEST(MatchLinks, APieceLaidReversedMeetsItsPartnersStripesMirrored) {
  StripeMarker m;
  PatInstance **partner = m.piece(40, 100, pieceRec(5, 0, 0));
  PatInstance **p = m.piece(12, 300, pieceRec(5, 2, 0), 2);  /* mirrored left-right */
  (*partner)->bundle = (*p)->bundle;
  bool ok = false;
  const DPoint off = offsetOf(p, &ok);
  ASSERT_TRUE(ok);
  const double x = (*p)->position.x + (*(*p)->outline)->matches[0].point.x + off.x;
  const double q = 40 + 0;
  EXPECT_TRUE(isOnMirroredGrid(q, x, 10, 0)) << x;
  movePatInstance(p, off.x, off.y);
  EXPECT_EQ(checkPieceMatches(p), 1);
}

TEST(MatchLinks, AMovedPieceIsKeptOnTheFabricByWholeRepeats) {
  StripeMarker m;
  PatInstance **p = m.piece(5, 2, fabricRec(2, 0));
  DPoint off = makeDPt(-10, -8);
  ASSERT_EQ(keepMatchOnFabric(p, &off, 1, 1), 1);
  EXPECT_NEAR(off.x, 0, 1e-9);
  EXPECT_NEAR(off.y, 0, 1e-9);
  off = makeDPt(-10, 0);
  EXPECT_EQ(keepMatchOnFabric(p, &off, 0, 1), 0) << "x may not move";
  PatInstance **low = m.piece(100, 735, fabricRec(2, 0));
  off = makeDPt(0, 0);
  ASSERT_EQ(keepMatchOnFabric(low, &off, 1, 1), 1);
  EXPECT_NEAR(off.y, -8, 1e-9);
  (*(*m.doc)->params)->stripeRepeatY = 0;
  off = makeDPt(0, 0);
  EXPECT_EQ(keepMatchOnFabric(low, &off, 1, 1), 0) << "no stripes across: no repeat to take off";
  /* A bump's offset never points backwards along the bump's axis. */
  DPoint b = makeDPt(-3, 2);
  matchOffsetForBump(2, &b);
  EXPECT_NEAR(b.x, 7, 1e-9);
  b = makeDPt(3, 2);
  matchOffsetForBump(1, &b);
  EXPECT_NEAR(b.x, -7, 1e-9);
  EXPECT_NEAR(b.y, 2, 1e-9);
}

TEST(MatchLinks, TheSelectionMovesOntoItsMatchesOrTheBumpIsRefused) {
  StripeMarker m;
  PatInstance **p = m.piece(33, 100, fabricRec(2, 0));
  PatInstance **q = m.piece(60, 200, fabricRec(0, 0));
  (*p)->flags |= kInstSelected;
  (*q)->flags |= kInstSelected;
  DPoint move = makeDPt(5, 0);
  ASSERT_EQ(matchSelectionInDirection(2, &move, 1), 1);
  EXPECT_NEAR(move.x, 7, 1e-9) << "33 + 5 lands on 40";
  EXPECT_NEAR((*p)->position.x, 33, 1e-12) << "the piece is put back";
  /* Two fixed positions that cannot both hold: refused with the broken-match bit. */
  PieceOutlineRec *o = *(*p)->outline;
  DisposePtr((Ptr)o->matches);
  o->matches = (MatchLinkRec *)NewPtrClear((Size)(2 * sizeof(MatchLinkRec)));
  o->matches[0] = fabricRec(3, 100);
  o->matches[1] = fabricRec(3, 120);
  o->matchCount = 2;
  const long beeps = tbSoundBeepCount();
  move = makeDPt(5, 0);
  EXPECT_EQ(matchSelectionInDirection(2, &move, 1), 0);
  EXPECT_EQ(move.x, 0.0);
  EXPECT_TRUE((*(*m.doc)->options)->flags & kMrkOptMatchBroken);
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
  move = makeDPt(5, 0);
  EXPECT_EQ(matchSelectionInDirection(2, &move, 0), 1);
  EXPECT_EQ(move.x, 5.0) << "not enforced: the move stays";
  /* After a bump the common move must keep every match. */
  o->matchCount = 1;
  o->matches[0] = fabricRec(2, 0);
  move = makeDPt(4, 0);
  EXPECT_EQ(matchSelectionForBump(&move), 0) << "37 is off the stripes";
  EXPECT_NEAR((*p)->position.x, 33, 1e-12);
  move = makeDPt(7, 0);
  EXPECT_EQ(matchSelectionForBump(&move), 1);
  EXPECT_NEAR((*p)->position.x, 40, 1e-12);
  EXPECT_NEAR((*q)->position.x, 67, 1e-12);
  /* The snap commands move each selected piece by its own offset. */
  movePatInstance(p, 3, 0);
  snapSelectedToMatches();
  EXPECT_NEAR((*p)->position.x, 40, 1e-12);
  movePatInstance(p, 4, 0);
  snapSelectedToMatchesOneAxis(1);
  EXPECT_NEAR((*p)->position.x, 44, 1e-12) << "only y moves";
  snapSelectedToMatchesOneAxis(0);
  EXPECT_NEAR((*p)->position.x, 40, 1e-12);
}

}  // namespace
