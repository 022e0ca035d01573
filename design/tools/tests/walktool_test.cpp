// Pattern walking: the steps of both runs, crossing short edges, stopping at the ends, the
// refusals of the picks, and a whole walk by posted keys of a copy of a seam along the seam.
#include "tooltest.h"

#include <math.h>

#include "design/commands/cmdregister.h"
#include "design/commands/undocmd.h"
#include "design/tools/selection.h"
#include "design/tools/toolentries.h"
#include "design/tools/walktool.h"
#include "geometry/vertex.h"
#include "patmodel/ringutil.h"
#include "services/ui/alerts.h"

namespace {

class WalkToolTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    resetToolEntries();
    gToolEntries.doRegisteredCmd = doRegisteredCmd;
  }
  void TearDown() override {
    resetToolEntries();
    ToolTest::TearDown();
  }
  PatRec **shape(const std::vector<DPoint> &pts) {
    PatRec **p = addPat(pts);
    makePatRgn(p);
    return p;
  }
  static VertexRec *node(PatRec **p, long i) { return getNthNode((*p)->outline, i); }
  static void selectRun(PatRec **p, long first, long last) {
    for (long i = first; i <= last; i++) selectVertex(node(p, i), 1);
  }
  static DPoint docPt(const VertexRec *v) {
    const DPoint o = (*v->owner)->pendingOffset;
    return makeDPt(v->pos.x + o.x, v->pos.y + o.y);
  }
};

TEST_F(WalkToolTest, BothRunsAreCutIntoAsManyStepsAndEndTogether) {
  /* A fixed run of 1 cm (5 model units) and a moving run of 2 cm. */
  PatRec **f = shape({{100, 100}, {105, 100}, {105, 150}, {100, 150}});
  PatRec **m = shape({{200, 100}, {210, 100}, {210, 150}, {200, 150}});
  double s1 = 0, s2 = 0;
  ASSERT_EQ(initWalk(node(f, 0), node(f, 1), 1, node(m, 0), node(m, 1), 1, &s1, &s2), 1);
  EXPECT_NEAR(s1, 1.0 / 3, 1e-12);
  EXPECT_NEAR(s2, 2.0 / 3, 1e-12);
  for (int i = 0; i < 3; i++) {
    advanceOnRun(&gWalkRuns[0], s1);
    advanceOnRun(&gWalkRuns[1], s2);
  }
  EXPECT_EQ(gWalkRuns[0].pos.x, 105);
  EXPECT_EQ(gWalkRuns[1].pos.x, 210);
  /* Further steps stay on the end vertices; walking back stops exactly at the starts. */
  advanceOnRun(&gWalkRuns[0], s1);
  EXPECT_EQ(gWalkRuns[0].pos.x, 105);
  for (int i = 0; i < 5; i++) {
    retreatOnRun(&gWalkRuns[0], s1);
    retreatOnRun(&gWalkRuns[1], s2);
  }
  EXPECT_EQ(gWalkRuns[0].pos.x, 100);
  EXPECT_EQ(gWalkRuns[1].pos.x, 200);
}

TEST_F(WalkToolTest, ARunShorterThanHalfAStepIsWalkedInOne) {
  /* 0.1 cm: 0.1 / 0.35 rounds to 0, and the walk takes one step of the whole run. */
  PatRec **f = shape({{100, 100}, {100.5, 100}, {100.5, 150}, {100, 150}});
  PatRec **m = shape({{200, 100}, {201, 100}, {201, 150}, {200, 150}});
  double s1 = 0, s2 = 0;
  ASSERT_EQ(initWalk(node(f, 0), node(f, 1), 1, node(m, 0), node(m, 1), 1, &s1, &s2), 1);
  EXPECT_NEAR(s1, 0.1, 1e-12);
  EXPECT_NEAR(s2, 0.2, 1e-12);
  advanceOnRun(&gWalkRuns[0], s1);
  EXPECT_EQ(gWalkRuns[0].pos.x, 100.5);
}

TEST_F(WalkToolTest, AStepAcrossShortEdgesKeepsTheRemainingLength) {
  /* Edges of 0.1 cm along the bottom, then a long one: a step of about 0.35 cm crosses three. */
  PatRec **f = shape({{100, 100}, {100.5, 100}, {101, 100}, {101.5, 100}, {150, 100},
                      {150, 150}, {100, 150}});
  PatRec **m = shape({{300, 100}, {350, 100}, {350, 150}, {300, 150}});
  double s1 = 0, s2 = 0;
  ASSERT_EQ(initWalk(node(f, 0), node(f, 4), 1, node(m, 0), node(m, 1), 1, &s1, &s2), 1);
  advanceOnRun(&gWalkRuns[0], s1);
  EXPECT_NEAR(gWalkRuns[0].pos.x, 100 + 5 * s1, 1e-9);
  EXPECT_EQ(gWalkRuns[0].edge, node(f, 3)->outEdge);
  retreatOnRun(&gWalkRuns[0], s1);
  EXPECT_NEAR(gWalkRuns[0].pos.x, 100, 1e-9);
}

TEST_F(WalkToolTest, ThePicksRefuseWithTheirBeeps) {
  PatRec **f = shape({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
  PatRec **m = shape({{300, 100}, {400, 100}, {400, 200}, {300, 200}});
  PatRec **z = shape({{500, 100}, {600, 100}, {600, 200}, {500, 200}});
  selectRun(f, 0, 1);
  selectRun(m, 0, 1);
  /* A run of length 0: its two vertices on one spot. */
  node(z, 1)->pos = node(z, 0)->pos;
  selectRun(z, 0, 1);
  struct Case {
    const char *what;
    DPoint first, second;
    short beep;
  } cases[] = {
      {"not selected", node(f, 2)->pos, node(m, 0)->pos, kBeepWalkNoRun},
      {"same pattern", node(f, 0)->pos, node(f, 1)->pos, kBeepWalkSamePat},
      {"no vertex", node(f, 0)->pos, {250, 150}, kBeepWalkNoVertex},
      {"zero-length run", node(f, 0)->pos, node(z, 0)->pos, kBeepWalkNoRun},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    startPatWalk();
    click(c.second);
    clearBeepLog();
    EXPECT_EQ(patWalkClick(c.first), 0);
    EXPECT_EQ(gLastBeepMessage, c.beep);
    EXPECT_EQ(state()->editMode, 0);
    FlushEvents(everyEvent, 0);
  }
}

TEST_F(WalkToolTest, ACopyOfASeamWalkedAlongTheSeamEndsOnItUnchanged) {
  /* The seam turns a corner: (100,100) (160,100) (160,140); the copy lies elsewhere, turned. */
  PatRec **f = shape({{100, 100}, {160, 100}, {160, 140}, {100, 140}});
  PatRec **m = shape({{300, 300}, {300, 360}, {260, 360}, {260, 300}});
  selectRun(f, 0, 2);
  selectRun(m, 0, 2);
  const double side01 = sqrt(distSqDPt(node(m, 0)->pos, node(m, 1)->pos));
  const double side12 = sqrt(distSqDPt(node(m, 1)->pos, node(m, 2)->pos));
  startPatWalk();
  click(node(m, 0)->pos);
  for (int i = 0; i < 40; i++) key(0x7E, 0x1E);  /* up arrow: past the end */
  returnKey();
  ASSERT_EQ(walkModeClick(Point{0, 0}, node(f, 0)->pos, 0), 1);
  EXPECT_EQ(state()->editMode, 0);
  const DPoint end = docPt(node(m, 2)), fixedEnd = docPt(node(f, 2));
  EXPECT_NEAR(end.x, fixedEnd.x, 1e-6);
  EXPECT_NEAR(end.y, fixedEnd.y, 1e-6);
  EXPECT_NEAR(sqrt(distSqDPt(node(m, 0)->pos, node(m, 1)->pos)), side01, 1e-9);
  EXPECT_NEAR(sqrt(distSqDPt(node(m, 1)->pos, node(m, 2)->pos)), side12, 1e-9);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

TEST_F(WalkToolTest, KeyThreeStillTriesTheMovingPatternWhenTheFixedOneRefuses) {
  PatRec **f = shape({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
  PatRec **m = shape({{300, 100}, {400, 100}, {400, 200}, {300, 200}});
  selectRun(f, 0, 1);
  selectRun(m, 0, 1);
  (*f)->attrs |= kAttrLocked;  /* the fixed pattern takes no vertex */
  startPatWalk();
  click(node(m, 0)->pos);
  key(0x7E, 0x1E);
  key(0x14, '3');
  returnKey();
  clearBeepLog();
  ASSERT_EQ(walkModeClick(Point{0, 0}, node(f, 0)->pos, 0), 1);
  EXPECT_EQ(gLastBeepMessage, kBeepWalkLocked);
  EXPECT_EQ(vertexCount(f), 4);
  EXPECT_EQ(vertexCount(m), 5);
  /* The whole walk is one undo step. */
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  EXPECT_EQ(vertexCount((*gCurPatDoc)->firstPat), 4);
  EXPECT_EQ(vertexCount((*(*gCurPatDoc)->firstPat)->next), 4);
}

TEST_F(WalkToolTest, AParentIsNotWalkedAlongItsLinkedCopy) {
  PatRec **parent = shape({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
  PatRec **copy = shape({{300, 100}, {400, 100}, {400, 200}, {300, 200}});
  (*copy)->attrs |= kAttrLinkedCopy;
  (*copy)->parent = parent;
  selectRun(parent, 0, 1);
  selectRun(copy, 0, 1);
  startPatWalk();
  click(node(parent, 0)->pos);
  alertLogClear();
  EXPECT_EQ(patWalkClick(node(copy, 0)->pos), 0);
  EXPECT_EQ(alertLogCount(), 1);
  EXPECT_EQ(state()->editMode, 0);
  EXPECT_EQ((*parent)->pendingOffset.x, 0);
  (*copy)->attrs &= (uint8_t)~kAttrLinkedCopy;
  (*copy)->parent = nullptr;
}

}  // namespace
