// The inner point tool through clicks in a real window, with the undo recorder of the edit
// commands: a point lands where the user clicked on a moved pattern, refusals beep with their
// explanations, Undo brings the ring back; the Clear helpers; the ring test.
#include "design/tools/tests/dispatchtest.h"

#include "design/commands/cmdregister.h"
#include "design/commands/undocmd.h"
#include "design/tools/innerpttool.h"
#include "patmodel/darts.h"
#include "patmodel/innerpts.h"

namespace {

// Puts the real command function back into the tool table, so a click changes the document and
// leaves a step that undoCmd and redoCmd can work on. Tests note the pattern's id before the click
// and look the handle up again afterwards, because a handle kept across a command or an undo may
// no longer be the document's pattern.
class InnerPointTest : public DispatchTest {
 protected:
  void SetUp() override {
    // The base SetUp must come first: it fills the table with recorders, which would replace the
    // real command function if it were set earlier.
    DispatchTest::SetUp();
    gToolEntries.doRegisteredCmd = doRegisteredCmd;
    st()->tool = kToolInnerPoint;
  }
  // Inner points form a circular list, so the walk stops on coming back to the first point, and an
  // empty ring is a null pointer.
  static long ringSize(PatRec **pat) {
    VertexRec *first = (*pat)->innerPoints;
    if (!first) return 0;
    long n = 0;
    for (VertexRec *q = first;;) {
      n++;
      if ((q = q->next) == first) break;
    }
    return n;
  }
  // Positions come in ring order from the first point and without the pending offset, so they are
  // the pattern's own coordinates.
  static std::vector<DPoint> ringOf(PatRec **pat) {
    std::vector<DPoint> out;
    VertexRec *first = (*pat)->innerPoints;
    for (VertexRec *q = first; q;) {
      out.push_back(q->pos);
      if ((q = q->next) == first) break;
    }
    return out;
  }
  /* The pattern of the document with the id (undo puts back copies of patterns). */
  static PatRec **patById(int32_t id) { return findPatByID(id, gCurPatDoc); }
};

}  // namespace

TEST_F(InnerPointTest, AClickOnAMovedPatternAddsThePointUnderTheClickAndUndoTakesItAway) {
  PatRec **pat = square(20, 20, 100);
  (*pat)->pendingOffset = makeDPt(30, 10);
  // square() built the region before the offset was set, so it is built again for the moved place.
  makePatRgn(pat);
  const int32_t id = (*pat)->id;
  const long before = ringSize(pat);
  const DPoint shown = makeDPt(95, 75);  /* where the user sees it: (65, 65) of the pattern */
  clickModel(shown);
  pat = patById(id);
  ASSERT_EQ(ringSize(pat), before + 1);
  VertexRec *added = (*pat)->innerPoints;
  // The stored position lacks the offset: 65 + 30 = 95 and 65 + 10 = 75. The tolerance is needed
  // because the click passes through whole window coordinates.
  EXPECT_NEAR(added->pos.x + 30, shown.x, 0.5);
  EXPECT_NEAR(added->pos.y + 10, shown.y, 0.5);
  EXPECT_EQ(added->kind, kVertexInner);
  EXPECT_TRUE(isDocModified(window_));
  EXPECT_EQ(st()->tool, 0);  /* the arrow is back */
  EXPECT_EQ(undoCmd(gCurPatDoc), 1);
  EXPECT_EQ(ringSize(patById(id)), before);
}

TEST_F(InnerPointTest, ShiftClickRemovesAPointAndUndoRestoresTheRing) {
  PatRec **pat = square(20, 20, 100);
  const int32_t id = (*pat)->id;
  addPatPoint(50, 50, pat);
  addPatPoint(80, 60, pat);
  addPatPoint(60, 90, pat);
  // Clears the selection flag throughout the ring, so the shift-click starts with no point
  // selected.
  for (VertexRec *q = (*pat)->innerPoints;;) {
    q->flags &= (uint16_t)~kVFlagSel1;
    if ((q = q->next) == (*pat)->innerPoints) break;
  }
  const std::vector<DPoint> ring = ringOf(pat);
  clickModel(makeDPt(80, 60), shiftKey);
  pat = patById(id);
  EXPECT_EQ(ringSize(pat), (long)ring.size() - 1);
  for (DPoint p : ringOf(pat)) EXPECT_FALSE(p.x == 80 && p.y == 60);
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  pat = patById(id);
  const std::vector<DPoint> back = ringOf(pat);
  ASSERT_EQ(back.size(), ring.size());
  // Comparing by index makes undo restore the order and the starting point of the ring, not just
  // the same set of points.
  for (size_t i = 0; i < ring.size(); i++) {
    EXPECT_EQ(back[i].x, ring[i].x);
    EXPECT_EQ(back[i].y, ring[i].y);
  }
  /* Redo takes it again. */
  ASSERT_EQ(redoCmd(gCurPatDoc), 1);
  EXPECT_EQ(ringSize(patById(id)), (long)ring.size() - 1);
}

TEST_F(InnerPointTest, RefusalsBeepWithTheirExplanations) {
  PatRec **pat = square(20, 20, 100);
  VertexRec *p = addPatPoint(50, 50, pat);
  p->flags &= (uint16_t)~kVFlagSel1;
  struct Case {
    DPoint at;
    EventModifiers mods;
    bool locked;
    short beep;
  };
  // The square covers 20 to 120, so the first click misses it. The second is inside but 40 units
  // from the point in both directions. The last hits the point exactly, yet the lock decides the
  // answer.
  const Case kCases[] = {
      {makeDPt(300, 300), 0, false, kBeepNoPatHere},
      {makeDPt(90, 90), shiftKey, false, kBeepNoInnerPoint},
      {makeDPt(70, 70), 0, true, kBeepPatLocked},
      {makeDPt(50, 50), shiftKey, true, kBeepPatLocked},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.beep);
    clearBeepLog();
    st()->tool = kToolInnerPoint;
    if (c.locked) (*pat)->attrs |= kAttrLocked;
    else (*pat)->attrs &= (uint8_t)~kAttrLocked;
    const long before = ringSize(pat);
    clickModel(c.at, c.mods);
    EXPECT_EQ(gLastBeepMessage, c.beep);
    EXPECT_EQ(ringSize(pat), before);
    EXPECT_FALSE(isDocModified(window_));
    EXPECT_EQ(st()->tool, kToolInnerPoint);
  }
  (*pat)->attrs &= (uint8_t)~kAttrLocked;
}

// Of the four points in the second pattern, a and b go, the dart point stays although it is
// selected, and the unselected one stays too, which leaves the points at x 250 and 240.
TEST_F(InnerPointTest, ClearRemovesOnlyThePointsOfPatternsNotWhollySelectedAndKeepsDartPoints) {
  PatRec **whole = square(20, 20, 100);
  PatRec **other = square(200, 20, 100);
  addPatPoint(50, 50, whole);
  VertexRec *a = addPatPoint(230, 50, other);
  VertexRec *dart = addPatPoint(250, 60, other);
  VertexRec *b = addPatPoint(270, 70, other);
  VertexRec *keep = addPatPoint(240, 90, other);
  keep->flags &= (uint16_t)~kVFlagSel1;
  dart->flags |= kDartMarks;
  selectPatNodes(whole, 1);
  ASSERT_TRUE(isPatSelected(whole, 1));
  ASSERT_FALSE(isPatSelected(other, 1));
  (void)a;
  (void)b;
  clearBeepLog();
  EXPECT_EQ(deleteSelInnerPoints(gCurPatDoc), 1);
  EXPECT_EQ(ringSize(whole), 1);  /* left to the pattern deletion */
  const std::vector<DPoint> left = ringOf(other);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(gLastBeepMessage, kBeepDartPoint);
  bool sawDart = false, sawKeep = false;
  for (DPoint p : left) {
    sawDart |= p.x == 250;
    sawKeep |= p.x == 240;
  }
  EXPECT_TRUE(sawDart && sawKeep);
  EXPECT_TRUE((*other)->upkeep & kUpkeepEdited);
  // Called for one pattern, the helper does take the points of a wholly selected pattern; the
  // second call finds an empty ring and answers 0.
  EXPECT_EQ(deletePatSelInnerPoints(whole), 1);
  EXPECT_EQ(ringSize(whole), 0);
  EXPECT_EQ(deletePatSelInnerPoints(whole), 0);
}

// A lone point is both first and last. A new point enters at the front, so the older one remains
// last.
TEST_F(InnerPointTest, ASinglePointIsTheLastOfItsRing) {
  PatRec **pat = square(20, 20, 100);
  VertexRec *only = addPatPoint(50, 50, pat);
  EXPECT_EQ(isLastPatPoint(only), 1);
  VertexRec *second = addPatPoint(60, 60, pat);  /* the new first point */
  EXPECT_EQ(isLastPatPoint(only), 1);
  EXPECT_EQ(isLastPatPoint(second), 0);
}
