// The drawing tools run as undoable commands 3 and 5, tracked from posted clicks: what they
// make is one Undo step, and a tool that made nothing records nothing.
#include "undofixture.h"

#include "design/commands/undocmd.h"
#include "design/tools/drawtoolcmds.h"
#include "design/tools/rubberband.h"
#include "platform/toolbox/resources.h"
#include "services/ui/alerts.h"
#include "services/ui/messages.h"

using namespace undotest;

namespace {

// Gives the tests a real window as the current port, because the tools are tracked from posted
// mouse events. Snapping is off and the zoom is 1, so a model point and the window's local point
// have the same numbers.
class DrawToolUndoTest : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    /* Message 3's dialog and texts stay loaded once read: read them before counting blocks. */
    const long before = tbMemLiveBlocks();
    Str255 text;
    GetIndString(text, kMessageStrList, kMsgConstrLinesHidden);
    GetResource(FOUR_CC('D', 'L', 'O', 'G'), 400);
    GetResource(FOUR_CC('D', 'I', 'T', 'L'), 400);
    // Blocks that stay loaded join the baseline, so the base fixture's count does not take them
    // for a leak.
    live += tbMemLiveBlocks() - before;
    Rect bounds = {100, 100, 500, 700};
    window = NewCWindow(nullptr, &bounds, (ConstStringPtr) "\x04Test", 1, 0, (WindowPtr)-1, 0, 0);
    ASSERT_NE(window, nullptr);
    SetPortWindowPort(window);
    (*(*doc())->state)->snapMode = kSnapOff;
    (*(*doc())->state)->zoom = 1.0;
  }
  void TearDown() override {
    // The window was made after the baseline was settled, so it has to go before the base class
    // finishes.
    DisposeWindow(window);
    UndoTest::TearDown();
  }
  /* The click at the model point m (zoom 1, no scrolling: the port's local point). */
  void click(DPoint m) {
    // Point holds v before h, so y comes first.
    Point p = {(short)m.y, (short)m.x};
    LocalToGlobal(&p);
    // Both events only wait in the queue here, so a test posts its clicks before it calls tool().
    headlessPostEvent(mouseDown, 0, p, 0);
    headlessPostEvent(mouseUp, 0, p, 0);
  }
  long pats() {
    long n = 0;
    for (PatRec **p = (*doc())->firstPat; p; p = (*p)->next) n++;
    return n;
  }
  long lines() {
    long n = 0;
    for (ConstrLineRec *c = (*(*doc())->objLists)->constrLines; c; c = c->next) n++;
    return n;
  }
  bool canUndo() {
    Str255 t = {0};
    return getUndoItemText(doc(), t) != 0;
  }
  // The starting point goes in through pt1; the posted clicks supply the later ones.
  int32_t tool(int32_t code, int32_t mode, DPoint at) {
    CmdArgsRec a = cmdArgs(mode);
    a.pt1 = at;
    return doUndoableCmd(code, 0, 0, code == kCmdPatTool ? patToolCmd : constrLineToolCmd, a);
  }
  WindowPtr window = nullptr;
};

TEST_F(DrawToolUndoTest, RectangleIsOneUndoStepAndAFlatOneRecordsNothing) {
  click(makeDPt(180, 100));
  // From (100, 100) to (180, 100) the height is 0, so nothing is made; the later click at (180,
  // 160) gives 80 by 60.
  EXPECT_EQ(tool(kCmdPatTool, 1, makeDPt(100, 100)), 0);
  EXPECT_EQ(pats(), 0);
  EXPECT_FALSE(canUndo());
  click(makeDPt(180, 160));
  EXPECT_EQ(tool(kCmdPatTool, 1, makeDPt(100, 100)), 1);
  ASSERT_EQ(pats(), 1);
  EXPECT_TRUE(canUndo());
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(pats(), 0);
}

TEST_F(DrawToolUndoTest, TriangleClosedOnTheFirstPointAndCircleOnTheCentreRecordAsTheyShould) {
  click(makeDPt(200, 100));
  click(makeDPt(150, 180));
  click(makeDPt(100, 100));
  EXPECT_EQ(tool(kCmdPatTool, 3, makeDPt(100, 100)), 1);
  ASSERT_EQ(pats(), 1);
  long n = 0;
  // The outline is a ring, so the walk counts first and stops on coming back to its start. Three
  // means the closing click added no vertex.
  for (VertexRec *v = (*(*doc())->firstPat)->outline;;) {
    n++;
    if ((v = v->next) == (*(*doc())->firstPat)->outline) break;
  }
  EXPECT_EQ(n, 3);
  click(makeDPt(300, 300));
  EXPECT_EQ(tool(kCmdPatTool, 2, makeDPt(300, 300)), 0);  /* the centre pixel itself */
  EXPECT_EQ(pats(), 1);
  // One Undo takes the triangle and leaves nothing to undo, which shows that the circle without a
  // radius left no record.
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(pats(), 0);
  EXPECT_FALSE(canUndo());
}

TEST_F(DrawToolUndoTest, ConstructionLineToolRecordsOnlyALineMade) {
  (*(*doc())->state)->dispA |= kDispAConstrLines;
  click(makeDPt(120, 90));
  EXPECT_EQ(tool(kCmdConstrLineTool, 5, makeDPt(120, 90)), 0);  /* two clicks on one spot */
  EXPECT_FALSE(canUndo());
  click(makeDPt(320, 190));
  EXPECT_EQ(tool(kCmdConstrLineTool, 5, makeDPt(120, 90)), 1);
  EXPECT_EQ(lines(), 1);
  (*(*doc())->state)->dispA &= (uint8_t)~kDispAConstrLines;
  headlessPostEvent(keyDown, (0x24 << 8) | 0x0D, Point{0, 0}, 0);  /* answers message 3 */
  clearMessageLog();
  EXPECT_EQ(tool(kCmdConstrLineTool, 5, makeDPt(120, 90)), 0);
  EXPECT_EQ(gLastMessage, kMsgConstrLinesHidden);
  // One Undo removes the only line made and nothing is left to undo, so neither refused run was
  // recorded.
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(lines(), 0);
  EXPECT_FALSE(canUndo());
}

}  // namespace
