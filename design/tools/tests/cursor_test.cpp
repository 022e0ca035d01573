// The tool cursor over a real pattern window: a table of (tool, edit mode, keys held, where the
// mouse is) against the role installed, the saved-state and outside-the-view cases, the
// cursors of modes and tools that keep the last one, rubber-band tracking's form and the
// digitizer's.
#include "design/tools/tests/dispatchtest.h"

#include "design/tools/toolcursor.h"
#include "shell/help/help.h"

namespace {

// Places the mouse can be, turned into window points by pointFor. An edge and a straight edge are
// the same point there, since the test pattern is a square and its sides serve both.
enum Where { kAway, kOnVertex, kOnEdge, kOnStraightEdge, kInsidePat, kOutsideView, kOnStrip };
// Bits, so that held keys combine: kCommand | kOption is 6, and holdKeys tests each bit
// separately.
enum Keys { kNone = 0, kShift = 1, kOption = 2, kCommand = 4, kSpace = 8 };

struct CursorCase {
  int32_t tool;
  int32_t editMode;
  int keys;
  Where where;
  int role;
};

// The rows run in order within one test, on one window and one pattern. Each gives tool, mode and
// keys in full, so none depends on what the row before it set.
const CursorCase kCases[] = {
    {0, 0, kNone, kAway, kCursorPointArrow},
    {0, 0, kOption, kAway, kCursorPatArrow},
    {51, 0, kNone, kAway, kCursorPatArrow},
    {52, 0, kOption, kAway, kCursorPointArrow},
    {1, 0, kNone, kAway, kCursorCross},
    {5, 0, kNone, kOnVertex, kCursorCross},
    {4, 0, kNone, kAway, kCursorInsertVertex},
    {4, 0, kShift, kAway, kCursorDeleteVertex},
    {401, 0, kNone, kAway, kCursorInsertVertex2},
    {401, 0, kShift, kAway, kCursorDeleteVertex},
    {402, 0, kNone, kInsidePat, kCursorMeasure},
    {702, 0, kNone, kAway, kCursorMeasure},
    {1201, 0, kNone, kAway, kCursorSplit},
    {602, 0, kNone, kAway, kCursorJoin},
    {603, 0, kNone, kOnVertex, kCursorHit},
    {8, 0, kNone, kAway, kCursorText},
    {9, 0, kNone, kOnVertex, kCursorHit},
    {902, 0, kNone, kAway, kCursorPick},
    {10, 0, kNone, kOnEdge, kCursorHit},
    {1001, 0, kNone, kAway, kCursorPick},
    {11, 0, kNone, kOnEdge, kCursorHit},
    {1002, 0, kNone, kAway, kCursorPick},
    {12, 0, kNone, kOnStraightEdge, kCursorHit},
    {13, 0, kNone, kAway, kCursorCross},
    {1401, 0, kNone, kOnEdge, kCursorHit},
    {15, 0, kNone, kOnVertex, kCursorHit},
    {15, 0, kNone, kAway, kCursorGrade},
    {7, 0, kSpace, kAway, kCursorHand},
    {7, 0, kNone, kOutsideView, kCursorArrow},
    /* Option turns the tool into the remembered arrow (51 here): tool 9 is current, so the
       pattern arrow. */
    {9, 0, kOption, kAway, kCursorPatArrow},
    /* Edit modes. */
    {0, 62, kNone, kAway, kCursorMeasure},
    {0, 62, kNone, kOnVertex, kCursorHit},
    {0, 66, kNone, kAway, kCursorMode},
    {0, 68, kNone, kAway, kCursorCross},
    {0, 68, kNone, kOnVertex, kCursorHit},
    {0, 59, kShift, kAway, kCursorShiftMode},
    {0, 61, kNone, kAway, kCursorMode},
    {0, 49, kNone, kAway, kCursorMode49},
    {0, 50, kNone, kAway, kCursorDigitizer},
    {0, 51, kNone, kAway, kCursorTextEdit},
    {0, 44, kNone, kOnEdge, kCursorHit},
    {0, 55, kNone, kAway, kCursorCross},
    {0, 41, kNone, kAway, kCursorPick},
    {4, 41, kShift, kAway, kCursorSplineDel},
    {4, 41, kNone, kAway, kCursorSplineAdd},
    {0, 63, kNone, kAway, kCursorPick},
    {0, 52, kSpace, kAway, kCursorPick},   /* the hand only without an edit mode */
};

class CursorTest : public DispatchTest {
 protected:
  // The base set-up comes first because the square needs its document. The remembered arrow is
  // fixed at 51 so that the rows holding Option with another tool have a definite answer.
  void SetUp() override {
    DispatchTest::SetUp();
    initToolCursors();
    pat_ = square(40, 40, 120);
    st()->groupTool[0] = 51;
  }
  // Key state and help mode are global and would outlast the test, so both are reset before the
  // base tears down.
  void TearDown() override {
    holdKeys(kNone);
    gHelpMode = 0;
    DispatchTest::TearDown();
  }
  // Makes the held keys exactly the given set, whatever was held before. Going from kCommand to
  // kCommand | kOption posts one key-down for Option; kNone then posts a key-up for both.
  void holdKeys(int keys) {
    // The codes are the Mac's virtual key codes. They travel in the second byte of the event
    // message, hence the shift by 8 when posting.
    const struct { int bit; short code; } kMap[] = {{kShift, 56}, {kOption, 58}, {kCommand, 55}, {kSpace, 49}};
    for (const auto &k : kMap) {
      const bool down = (keys & k.bit) != 0;
      if (down == (isKeyPressed(k.code) != 0)) continue;
      /* The space bar's raw input is the views' (the pan); none is installed here. */
      headlessPostEvent(down ? keyDown : keyUp, (uint32_t)(k.code << 8), Point{0, 0}, 0);
    }
    // Only the key state is wanted; the posted events must not stay queued for later code to read.
    FlushEvents(everyEvent, 0);
  }
  Point pointFor(Where w) {
    VertexRec *v = (*pat_)->outline;  /* (40, 40) */
    switch (w) {
      case kOnVertex: return windowPtOf(v->pos);
      // The middle of the side from (40, 40) to (160, 40), 60 units from either corner, so that no
      // vertex is near enough to be hit instead.
      case kOnEdge: case kOnStraightEdge: return windowPtOf(makeDPt(100, 40));
      case kInsidePat: return windowPtOf(makeDPt(100, 100));
      case kOutsideView: return centreOf(gButtonRects[3]);
      // Point is (v, h): 10 down, and 200 to the right of the strip's left edge.
      case kOnStrip: return Point{10, (short)(gPWinRects[9].left + 200)};
      case kAway: default: return emptyViewPt();
    }
  }
  // Puts the mouse at the place, lets the cursor code run once and reads the role back. When that
  // run installs nothing, the result is the role left by the call before, which the tests of kept
  // cursors rely on.
  int roleAt(Where w) {
    Point local = pointFor(w);
    /* The headless mouse goes where a mouse event was posted. */
    headlessPostEvent(mouseUp, 0, global(window_, local.h, local.v), 0);
    FlushEvents(everyEvent, 0);
    adjustToolCursor();
    return gCurCursorRole;
  }
  PatRec **pat_ = nullptr;
};

}  // namespace

TEST_F(CursorTest, TableOfToolsModesKeysAndTargets) {
  for (const CursorCase &c : kCases) {
    SCOPED_TRACE(testing::Message() << "tool " << c.tool << " mode " << c.editMode << " keys " << c.keys
                                    << " where " << c.where);
    st()->tool = c.tool;
    st()->editMode = c.editMode;
    holdKeys(c.keys);
    EXPECT_EQ(roleAt(c.where), c.role);
    // The role is only a number; comparing the bytes shows that the matching cursor image really
    // reached the toolbox.
    if (c.role >= 0) {
      EXPECT_EQ(memcmp(tbCurrentCursor(), &gCurCursor, sizeof(Cursor)), 0);
    }
  }
  st()->editMode = 0;
}

TEST_F(CursorTest, CommandWithTheArrowShowsThePreviousToolsCursor) {
  st()->tool = 0;
  // With Command held, the arrow borrows tool 10, so the two results match that tool's own rows in
  // the table: hit on an edge, pick elsewhere.
  st()->prevTool = 10;
  holdKeys(kCommand);
  EXPECT_EQ(roleAt(kOnEdge), kCursorHit);
  EXPECT_EQ(roleAt(kAway), kCursorPick);
  holdKeys(kCommand | kOption);  /* command with option: the option rule */
  EXPECT_EQ(roleAt(kAway), kCursorPatArrow);
}

TEST_F(CursorTest, ModesAndToolsWithoutACursorKeepTheLastOne) {
  for (int32_t mode : {47, 53, 54}) {
    st()->tool = 1;
    st()->editMode = 0;
    // The cross is installed afresh before each mode, so the check after it can only pass by the
    // cursor being kept.
    ASSERT_EQ(roleAt(kAway), kCursorCross);
    st()->editMode = mode;
    EXPECT_EQ(roleAt(kAway), kCursorCross);
  }
  st()->editMode = 0;
  st()->tool = 4;
  // A different role from the cross above, so that tool 16 is seen to keep this one.
  ASSERT_EQ(roleAt(kAway), kCursorInsertVertex);
  st()->tool = 16;
  EXPECT_EQ(roleAt(kAway), kCursorInsertVertex);
}

TEST_F(CursorTest, ASavedStateShowsTheArrowButInMode81AndOnTheStrip) {
  (*gCurPatDoc)->shownState = 0;
  st()->tool = 15;
  // Without a state on view, tool 15 shows the hit cursor on a vertex, so the arrow here comes
  // from the shown state.
  EXPECT_EQ(roleAt(kOnVertex), kCursorArrow);
  EXPECT_EQ(roleAt(kOnStrip), kCursorPointArrow);
  st()->editMode = 81;
  EXPECT_EQ(roleAt(kAway), kCursorCross);
  EXPECT_EQ(roleAt(kOnStrip), kCursorArrow);
  (*gCurPatDoc)->shownState = -1;
  st()->editMode = 0;
}

TEST_F(CursorTest, HelpModeRubberBandAndDigitizerForms) {
  gHelpMode = 1;
  EXPECT_EQ(roleAt(kAway), kCursorHelp);
  gHelpMode = 0;
  st()->tool = 1;
  ASSERT_EQ(roleAt(kAway), kCursorCross);
  SetPortWindowPort(window_);
  adjustCursorAt(centreOf(gButtonRects[2]));
  EXPECT_EQ(gCurCursorRole, kCursorArrow);
  // Brings the tool's cursor back after the arrow, so the hand below is a real change.
  roleAt(kAway);
  holdKeys(kSpace);
  adjustCursorAt(emptyViewPt());
  EXPECT_EQ(gCurCursorRole, kCursorHand);
  holdKeys(kNone);
  adjustCursorAt(emptyViewPt());
  EXPECT_EQ(gCurCursorRole, kCursorHand);  /* unchanged */
  // adjustCursorAt left the hand in place; the full adjustment replaces it. The call also parks
  // the mouse over the view, which matters because adjustDigitizerCursor takes no point.
  roleAt(kAway);
  adjustDigitizerCursor();
  EXPECT_EQ(gCurCursorRole, kCursorDigitizer);
  roleAt(kOutsideView);
  adjustDigitizerCursor();
  EXPECT_EQ(gCurCursorRole, kCursorArrow);
}
