// Outline direction marks and the cut order: the start square and arrow, the red dot at the
// first start-marked point with its second arrow, side arrows on the left or (codes 1 and 2)
// the right, the arrow head's shape, and the cut order's rose X, path and end marks.
#include <math.h>

#include "marker/app/shell/mrktools.h"
#include "marker/app/draw/dirmarks.h"
#include "marker/model/mrklist.h"
#include "mrkdrawtest.h"

namespace {

class DirMarks : public MrkDrawTest {
 protected:
  void SetUp() override {
    MrkDrawTest::SetUp();
    options() = kMrkShowDirections;
  }
  Point at(PatInstance **p, int k) {
    const DPoint q = polyPoints((*(*p)->outline)->main)[k];
    Point r;
    modelToViewPt({q.x + (*p)->position.x, q.y + (*p)->position.y}, &r);
    return r;
  }
  long count(int32_t entry, int h0 = 0, int v0 = 0, int h1 = kWorldW - 1, int v1 = kWorldH - 1) {
    long n = 0;
    for (int v = v0; v <= v1; v++)
      for (int h = h0; h <= h1; h++) n += shows(h, v, entry);
    return n;
  }
};

TEST_F(DirMarks, TheArrowHeadIsTenPixelsAheadOfTheMidpointWithBarbsAt35Degrees) {
  setScale(1.0);
  Point tip, b1, b2;
  makeDirectionArrowHead({0, 0}, {20, 0}, &tip, &b1, &b2);
  EXPECT_EQ(tip.h, 20);
  EXPECT_EQ(tip.v, 0);
  EXPECT_EQ(b1.h, 11);
  EXPECT_EQ(b2.h, 11);
  EXPECT_EQ(abs(b1.v), 5);
  EXPECT_EQ(b1.v, -b2.v);
  Point t2, c1, c2;
  makeOrderArrowHead({0, 0}, {20, 0}, &t2, &c1, &c2);
  EXPECT_EQ(t2.h, tip.h);
  EXPECT_EQ(c1.v, b1.v);
}

TEST_F(DirMarks, StartSquareArrowAndTheRedDotAtTheFirstFlaggedPoint) {
  PatInstance **p = piece(60, 40);
  testOrigin();
  drawDirectionPass(doc(), 0);
  const Point s = at(p, 0);
  EXPECT_GT(count(kMrkBlue, s.h - 3, s.v - 3, s.h + 2, s.v + 2), 30);
  EXPECT_EQ(count(kMrkRed), 0);
  clear();
  polyMarks((*(*p)->outline)->main)[2] |= kPolyMarkStart;
  testOrigin();
  drawDirectionPass(doc(), 0);
  const Point k = at(p, 2);
  EXPECT_GT(count(kMrkRed, k.h - 5, k.v - 5, k.h + 5, k.v + 5), 40);
  /* Point 0 flagged alone gives no dot. */
  clear();
  polyMarks((*(*p)->outline)->main)[2] = 0;
  polyMarks((*(*p)->outline)->main)[0] |= kPolyMarkStart;
  testOrigin();
  drawDirectionPass(doc(), 0);
  EXPECT_EQ(count(kMrkRed), 0);
  /* Off without the option; only selected pieces in the selected pass. */
  clear();
  drawDirectionPass(doc(), 1);
  options() = 0;
  drawDirectionPass(doc(), 0);
  EXPECT_EQ(count(kMrkBlue), 0);
}

TEST_F(DirMarks, SideArrowsOnTheLeftOrOnTheRightForCodesOneAndTwo) {
  PatInstance **p = piece(20, 20, 40, 30);
  (*m->garment)->pieceByte1[(*(*p)->entry)->pieceIndex] |= 0x1;
  polyMarks((*(*p)->outline)->main)[2] |= kPolyMarkStart;  /* no dot with side arrows */
  testOrigin();
  drawOutlineDirection(p);
  EXPECT_GT(count(kMrkBlue, 18, 21, 22, 30), 8);  /* up from (20, 35) */
  EXPECT_GT(count(kMrkBlue, 18, 40, 22, 49), 8);  /* and down */
  EXPECT_EQ(count(kMrkBlue, 55, 20, 65, 50), 0);
  EXPECT_EQ(count(kMrkRed), 0);
  for (int32_t code : {kOrientHalfTurn, kOrientMirrorX}) {
    clear();
    (*p)->orientation = code;
    testOrigin();
    drawOutlineDirection(p);
    EXPECT_GT(count(kMrkBlue, 58, 21, 62, 30), 8) << code;
    EXPECT_EQ(count(kMrkBlue, 15, 20, 25, 50), 0) << code;
  }
}

TEST_F(DirMarks, TheCutOrderJoinsTheLabelPointsInPlacementOrder) {
  gTestTool = kToolCutOrder;
  /* The cut-order list is started by hand; later placements join it. */
  PatInstance **a = piece(20, 20);
  (*doc())->listPlaced = newMrkListNode((Handle)a);
  PatInstance **b = piece(150, 80);
  testOrigin();
  drawCutOrder();
  Point pa, pb;
  const DPoint la = (*(*a)->outline)->labelSpot, lb = (*(*b)->outline)->labelSpot;
  modelToViewPt({la.x + 20, la.y + 20}, &pa);
  modelToViewPt({lb.x + 150, lb.y + 80}, &pb);
  EXPECT_GT(count(kMrkRose, pa.h - 3, pa.v - 3, pa.h + 3, pa.v + 3), 4);  /* the X */
  EXPECT_GT(count(kMrkRose, pb.h - 3, pb.v - 6, pb.h + 3, pb.v + 3), 10); /* the bar */
  const Point mid = {(short)((pa.v + pb.v) / 2), (short)((pa.h + pb.h) / 2)};
  EXPECT_GT(count(kMrkBlack, mid.h - 12, mid.v - 12, mid.h + 12, mid.v + 12), 10);
  /* A set-aside garment's piece gets a circle instead of the bar; one piece only its X. */
  clear();
  (*m->garment)->flags |= kGarmentSetAside;
  testOrigin();
  drawCutOrder();
  EXPECT_EQ(count(kMrkRose, pb.h - 3, pb.v - 3, pb.h + 3, pb.v - 3), 0);  /* no bar row */
  EXPECT_GT(count(kMrkRose, pb.h - 6, pb.v - 6, pb.h + 6, pb.v + 6), 10);
  clear();
  (*b)->flags |= kInstHidden;
  testOrigin();
  drawCutOrder();
  EXPECT_EQ(count(kMrkRose, pb.h - 6, pb.v - 6, pb.h + 6, pb.v + 6), 0);
  EXPECT_EQ(count(kMrkBlack), 0);
}

}  // namespace
