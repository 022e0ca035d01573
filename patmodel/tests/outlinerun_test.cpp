/*
 * outlinerun_test.cpp: the area of an outline run, and mirroring and rotating runs with the
 * inner points and linked copies in that area.
 */
#include "docfixture.h"

#include "geometry/vertex.h"
#include "patmodel/innerpts.h"
#include "patmodel/outlinerun.h"
#include "patmodel/patlinks.h"
#include "patmodel/patwalk.h"
#include "patmodel/ringutil.h"
#include "platform/toolbox/regions.h"

class OutlineRunTest : public DocTest {
 protected:
  /* 0:(0,0) 1:(40,0) 2:(40,20) 3:(20,40) 4:(0,20): the run 2..4 closes into the roof. */
  PatRec **house() { return addPat({{0, 0}, {40, 0}, {40, 20}, {20, 40}, {0, 20}}); }
  static VertexRec *vtx(PatRec **p, int i) { return getNthNode((*p)->outline, i); }
  static bool holds(RgnHandle r, int h, int v) {
    Point pt;
    pt.h = (short)h;
    pt.v = (short)v;
    return PtInRgn(pt, r);
  }
};

TEST_F(OutlineRunTest, RegionOfARun) {
  PatRec **p = house();
  (*(*gCurPatDoc)->state)->zoom = 3.0;  /* the region is in model units whatever the zoom */
  struct Case {
    int first, last, middle, mode;
    std::vector<std::pair<int, int>> in, out;
  } cases[] = {
      {2, 4, -1, 1, {{20, 30}, {35, 22}}, {{20, 10}, {20, 45}}},
      {2, 4, 0, 1, {{20, 30}, {10, 10}}, {{30, 10}}},  /* closed through vertex 0 */
      {2, 4, -1, 2, {{38, 10}, {20, 30}}, {{5, 10}}},  /* starts at vertex 1 */
      {2, 4, -1, 3, {{5, 15}, {20, 30}}, {{38, 10}}},  /* ends at vertex 0 */
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.mode * 10 + k.middle);
    RgnHandle r = outlineRunRegion(vtx(p, k.first), vtx(p, k.last),
                                   k.middle >= 0 ? vtx(p, k.middle) : nullptr, p, k.mode);
    ASSERT_NE(r, nullptr);
    for (auto [h, v] : k.in) EXPECT_TRUE(holds(r, h, v)) << h << "," << v;
    for (auto [h, v] : k.out) EXPECT_FALSE(holds(r, h, v)) << h << "," << v;
    DisposeRgn(r);
  }
  EXPECT_EQ((*(*gCurPatDoc)->state)->zoom, 3.0);
  tbMemFailAfter(1, 0);
  EXPECT_EQ(outlineRunRegion(vtx(p, 2), vtx(p, 4), nullptr, p, 1), nullptr);
  tbMemFailAfter(0, 0);
  EXPECT_EQ(gMemFailed, 1);
  gMemFailed = 0;
}

/* Mirroring the roof about y = 20 takes its inner point along and selects it; the point below
   stays. With the split line applied the selected points go instead, and leave the
   selection. */
TEST_F(OutlineRunTest, MirrorARun) {
  PatRec **p = house();
  VertexRec *inRoof = addPatPoint(20, 30, p), *below = addPatPoint(20, 10, p);
  inRoof->flags &= (uint16_t)~kVFlagSel1;
  below->flags &= (uint16_t)~kVFlagSel1;
  ASSERT_EQ(mirrorOutlineRun(vtx(p, 2), vtx(p, 4), 0, 1, -20), 1);
  EXPECT_TRUE(equalDPt(vtx(p, 2)->pos, makeDPt(40, 20)));
  EXPECT_TRUE(equalDPt(vtx(p, 3)->pos, makeDPt(20, 0)));
  EXPECT_TRUE(equalDPt(vtx(p, 1)->pos, makeDPt(40, 0)));
  EXPECT_TRUE(equalDPt(inRoof->pos, makeDPt(20, 10)));
  EXPECT_NE(inRoof->flags & kVFlagSel1, 0);
  EXPECT_TRUE(equalDPt(below->pos, makeDPt(20, 10)));
  EXPECT_EQ(below->flags & kVFlagSel1, 0);

  (*p)->attrs |= kAttrSplitApplied;
  ASSERT_EQ(mirrorOutlineRun(vtx(p, 2), vtx(p, 4), 0, 1, -20), 1);
  EXPECT_TRUE(equalDPt(vtx(p, 3)->pos, makeDPt(20, 40)));
  EXPECT_TRUE(equalDPt(inRoof->pos, makeDPt(20, 30)));
  EXPECT_EQ(inRoof->flags & kVFlagSel1, 0);
  EXPECT_TRUE(equalDPt(below->pos, makeDPt(20, 10)));
  (*p)->attrs &= (uint8_t)~kAttrSplitApplied;

  /* No region, no change. */
  tbMemFailAfter(1, 0);
  EXPECT_EQ(mirrorOutlineRun(vtx(p, 2), vtx(p, 4), 0, 1, -20), 0);
  tbMemFailAfter(0, 0);
  EXPECT_TRUE(equalDPt(vtx(p, 3)->pos, makeDPt(20, 40)));
  gMemFailed = 0;
}

/* A quarter turn of the roof about (20, 20): its vertices and the inner point in it turn, the
   excluded point and the one below stay, a linked copy lying under the roof turns whole. */
TEST_F(OutlineRunTest, RotateARun) {
  PatRec **p = house();
  VertexRec *inRoof = addPatPoint(20, 30, p), *excl = addPatPoint(22, 30, p);
  VertexRec *below = addPatPoint(20, 10, p);
  PatRec **copy = addPat({{18, 28}, {22, 28}, {22, 32}});  /* inside the roof */
  PatRec **far = addPat({{100, 100}, {104, 100}, {104, 104}});
  ASSERT_EQ(linkChildPat(copy, p, 0, 0), 1);
  ASSERT_EQ(linkChildPat(far, p, 0, 0), 1);
  makePatRgn(copy);
  makePatRgn(far);
  ASSERT_EQ(rotateOutlineRun(vtx(p, 2), vtx(p, 4), excl, makeDPt(20, 20), 0, 1, 1), 1);
  EXPECT_NEAR(vtx(p, 2)->pos.x, 20, 1e-12);
  EXPECT_NEAR(vtx(p, 2)->pos.y, 40, 1e-12);
  EXPECT_NEAR(vtx(p, 3)->pos.x, 0, 1e-12);
  EXPECT_NEAR(vtx(p, 4)->pos.y, 0, 1e-12);
  EXPECT_NEAR(inRoof->pos.x, 10, 1e-12);
  EXPECT_NEAR(inRoof->pos.y, 20, 1e-12);
  EXPECT_TRUE(equalDPt(excl->pos, makeDPt(22, 30)));
  EXPECT_TRUE(equalDPt(below->pos, makeDPt(20, 10)));
  EXPECT_NEAR((*copy)->outline->pos.x, 12, 1e-12);
  EXPECT_NEAR((*copy)->outline->pos.y, 18, 1e-12);
  EXPECT_TRUE(equalDPt((*far)->outline->pos, makeDPt(100, 100)));
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}
