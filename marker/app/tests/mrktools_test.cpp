// The marker tools and keys: every tool at a pane point makes its call, Option makes any tool
// the arrow, Command brings back the last tool, refusals only beep, tool-bar clicks between
// buttons do nothing; the keypad table and the key rules in their order.
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "toolsfixture.h"
#include "marker/model/draghooks.h"

namespace {

using uitest::pt;

// Every test starts with one piece lying under the point that use() clicks, and with hooks that
// answer at once instead of tracking the mouse. The polyline hook reports a drawn piece without
// drawing one, so only the tool dispatch itself is under test.
class Tools : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    piece = addPiece(90, 290);  /* under the window point (300, 100) at scale 1 */
    sPress = false;
    // The delay is recorded and returns at once, so a test can check the number of ticks without
    // waiting for them.
    gMrkToolCmdHooks.delayTicks = [](uint32_t ticks) { traceCmd("delayTicks", (int32_t)ticks, 0, 0, 0); };
    gMrkToolCmdHooks.stillDown = []() -> Boolean { return sPress; };
    gMrkToolCmdHooks.trackPolyline = [](Point) { return 1; };
    // The fields run top, left, bottom, right, so the zoom row in the table below expects left 20
    // as its code and top 10 as its flagA.
    gMrkToolCmdHooks.trackSelectRect = [](Point, Rect *r, int) {
      *r = Rect{10, 20, 30, 40};
      return 1;
    };
    clearCmdTrace();
  }
  // Writes the tool straight into the state, so none of the side effects of setMarkerTool take
  // place. The trace is emptied last before the click, so whatever lastTraced finds afterwards
  // comes from this click.
  void use(int32_t tool, int16_t modifiers = 0) {
    state()->word1 = tool;
    clearCmdTrace();
    clickWithTool(pt(300, 100), modifiers);
  }
  bool selected() const { return ((*piece)->flags & 1) != 0; }
  PatInstance **piece = nullptr;
  // Static because the stillDown hook is a lambda without captures and could not reach a member of
  // the fixture object.
  static bool sPress;
};
bool Tools::sPress = false;

TEST_F(Tools, EveryToolMakesItsCallAtAPanePoint) {
  // code and flagA are the first two values the traced call passed on. The rotate rows match a
  // cosine and a sine times a million: a half turn gives -1000000 and 0, a tenth of a degree
  // 999998 and 1745.
  struct Case {
    int32_t tool;
    int16_t modifiers;
    const char *call;
    int32_t code, flagA;
  } cases[] = {
      {1, 0, "dragSelectionCmd", 100, 300},
      {2, 0, "flipSelectionCmd", 1, 0},
      {3, 0, "flipSelectionCmd", 0, 0},
      {4, 0, "rotateSelectionCmd", -1000000, 0},
      {5, 0, "rotateSelectionCmd", 999998, 1745},
      {6, 0, "rotateSelectionCmd", 999998, -1745},
      {9, 0, "addGuideLineCmd", 0, 0},
      {9, shiftKey, "addGuideLineCmd", 1, 0},
      {9, cmdKey, "addGuideLineCmd", 0, 1},
      {10, 0, "bumpTool", 0, 100},
      {12, 0, "setCutOrderCmd", 0, 0},
      {13, 0, "zoomIntoRect", 20, 10},
  };
  for (const Case &c : cases) {
    use(c.tool, c.modifiers);
    const CmdTraceRec *r = lastTraced(c.call);
    // The assertion ends the test here because the next lines read through r; the message shows
    // what was traced instead.
    ASSERT_NE(r, nullptr) << c.tool << " " << traced();
    EXPECT_EQ(r->code, c.code) << c.tool;
    EXPECT_EQ(r->flagA, c.flagA) << c.tool;
  }
  (*(*doc)->params)->fabricLayout = kFabricFolded;
  // The fold tools stay out of the table because they work only once the layout is folded; on open
  // fabric they are refused, as RefusedToolsOnlyBeep checks.
  use(7);
  EXPECT_EQ(lastTraced("foldSelectionCmd")->code, 0);
  use(8);
  EXPECT_EQ(lastTraced("foldSelectionCmd")->code, 1);
  /* The bump waits 20 ticks, then asks the button. */
  sPress = true;
  // The same tool gave code 0 in the table, where the button was already up. Now the hook says it
  // is still down, and the code becomes 1.
  use(10);
  EXPECT_EQ(lastTraced("delayTicks")->code, 20);
  EXPECT_EQ(lastTraced("bumpTool")->code, 1);
  /* The arrow selects; the polyline returns to the arrow when a piece was drawn. */
  clearAllSelection(1);
  use(0);
  EXPECT_TRUE(selected());
  use(11);
  EXPECT_EQ(state()->word1, kToolArrow);
}

// Clicks by hand because use() would hit the piece. With nothing under the point and nothing
// selected, the flip has no item to work on and must not be called.
TEST_F(Tools, StepsAfterTheSelectionRunOnlyOverASelectedItem) {
  state()->word1 = kToolFlipV;
  clearCmdTrace();
  clickWithTool(pt(400, 600), 0);  /* nothing there */
  EXPECT_EQ(lastTraced("flipSelectionCmd"), nullptr);
}

// Option changes only the one click: the piece gets selected as with the arrow, while the chosen
// tool stays in word1. Each tool listed would otherwise trace a call with Cmd in its name, so the
// search for that text is enough to show that it did not run.
TEST_F(Tools, OptionMakesAnyToolTheArrow) {
  for (int32_t tool : {1, 3, 4, 9, 12}) {
    clearAllSelection(1);
    use(tool, optionKey);
    EXPECT_TRUE(selected()) << tool;
    EXPECT_EQ(traced().find("Cmd"), std::string::npos) << tool << ": " << traced();
    EXPECT_EQ(state()->word1, tool);
  }
}

// The first click makes the half turn the last tool used. The second starts from the arrow with an
// emptied trace, so the rotation found there can only come from the Command click, which also
// leaves the rotate tool chosen.
TEST_F(Tools, CommandWithTheArrowUsesTheLastToolAndKeepsIt) {
  use(kToolRotate180);
  state()->word1 = kToolArrow;
  use(kToolArrow, cmdKey);
  EXPECT_NE(lastTraced("rotateSelectionCmd"), nullptr);
  EXPECT_EQ(state()->word1, kToolRotate180);
}

TEST_F(Tools, RefusedToolsOnlyBeep) {
  // Each row offends in one setting only: tools 2 and 4 meet napMode 1 on folded fabric, tools 7
  // and 8 meet open fabric with napMode 0. The beep can therefore be put down to that setting.
  struct Case {
    int32_t tool;
    uint8_t napMode;
    int32_t layout;
  } cases[] = {{2, 1, kFabricFolded}, {4, 1, kFabricFolded}, {7, 0, kFabricOpen}, {8, 0, kFabricOpen}};
  for (const Case &c : cases) {
    (*(*doc)->params)->napMode = c.napMode;
    (*(*doc)->params)->fabricLayout = c.layout;
    clearAllSelection(1);
    const long beeps = tbSoundBeepCount();
    use(c.tool);
    EXPECT_EQ(tbSoundBeepCount(), beeps + 1) << c.tool;
    // The refusal comes before the click selects anything, so the piece under the point stays
    // unselected too.
    EXPECT_FALSE(selected()) << c.tool;
    EXPECT_EQ(traced(), "") << c.tool;
  }
}

TEST_F(Tools, TheToolBarChoosesByButtonAndIgnoresTheGaps) {
  const Rect &b3 = gToolButtonRects[3];
  const short top = gMrkPanes[4].top;
  // Button rectangles count their rows from the top of the pane, so the pane's top is added to v;
  // h is used as it stands.
  clickToolPalette(pt(top + b3.top + 1, b3.left + 1));
  EXPECT_EQ(state()->word1, 3);
  clickToolPalette(pt(top + b3.bottom + 1, b3.left + 1));  /* between buttons 3 and 4 */
  EXPECT_EQ(state()->word1, 3);
  clickToolPalette(pt(top + b3.top + 1, 2));  /* left of the buttons */
  EXPECT_EQ(state()->word1, 3);
  /* A 24 x 24 picture gives a bar 38 wide and 354 high. */
  EXPECT_EQ(gToolBarWidth, 38);
  EXPECT_EQ(gToolBarHeight, 354);
}

// The cut order tool is the one with conditions: without a visible piece the choice beeps and
// falls back to the arrow, with one it sets the shown flag and prepares the display. Leaving it
// for another tool must clear the flag again.
TEST_F(Tools, ToolChoiceSideEffects) {
  /* The cut order needs a visible piece. */
  removeAllPieces(0);
  const long beeps = tbSoundBeepCount();
  setMarkerTool(kToolCutOrder);
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
  EXPECT_EQ(state()->word1, kToolArrow);
  piece = addPiece(90, 290);
  clearCmdTrace();
  setMarkerTool(kToolCutOrder);
  EXPECT_EQ(state()->word1, kToolCutOrder);
  EXPECT_NE(options()->flags & kMrkOptCutOrderShown, 0u);
  EXPECT_NE(lastTraced("prepareCutOrderDisplay"), nullptr);
  setMarkerTool(kToolBump);
  EXPECT_EQ(options()->flags & kMrkOptCutOrderShown, 0u);
  /* Choosing the current tool again does nothing at all. */
  clearCmdTrace();
  setMarkerTool(kToolBump);
  EXPECT_EQ(traced(), "");
}

TEST_F(Tools, ToolDoubleClickOpensTheGuideLineDialog) {
  state()->word1 = kToolGuide;
  clearCmdTrace();
  toolDoubleClick();
  // The code -1 tells the dialog apart from a click with the tool, which passes 0, or 1 with
  // Shift.
  EXPECT_EQ(lastTraced("addGuideLineCmd")->code, -1);
  state()->word1 = kToolArrow;
  clearCmdTrace();
  toolDoubleClick();
  EXPECT_EQ(traced(), "");
}

// Sends made-up key events straight to doKeyDown. A held key is simulated through sHeld, where -1
// matches no key code.
class Keys : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    piece = addPiece(90, 290);
    sHeld = -1;
    gMrkKeyHooks.isKeyHeld = [](short code) { return code == sHeld ? 1 : 0; };
  }
  void key(unsigned char ch, unsigned code, EventModifiers mods = 0) {
    EventRecord e{};
    e.what = keyDown;
    // The character goes into the low byte and the key code into the byte above it: '3' (0x33)
    // with code 0x14 gives 0x1433.
    e.message = (code << 8) | ch;
    e.modifiers = mods;
    doKeyDown(&e);
  }
  bool dirty() const { return (state()->flags & kMrkStateDirty) != 0; }
  PatInstance **piece = nullptr;
  static short sHeld;
};
short Keys::sHeld = -1;

TEST_F(Keys, KeypadTranslation) {
  // 255 means the key has no keypad command. Main-row keys are translated to the matching keypad
  // code, so '3' at 0x14 gives 0x55. Code 0x1C stands twice because there the character decides:
  // '8' gives 0x5B and '*' gives 0x43.
  struct Case {
    short ch, code;
    uint8_t want;
  } cases[] = {{'C', 0, 255}, {'c', 0x08, 255}, {',', 0x2B, 255}, {'3', 0x14, 0x55},
               {'0', 0x1D, 0x52}, {'.', 0x2F, 0x41}, {'8', 0x1C, 0x5B}, {'*', 0x1C, 0x43},
               {'x', 0x5C, 0x5C}, {'x', 0x07, 0x07}, {'=', 0x18, 0x51}, {'/', 0x2C, 0x4B}};
  for (const Case &c : cases) EXPECT_EQ((uint8_t)keypadCommandKey(c.ch, c.code), c.want) << (char)c.ch;
}

TEST_F(Keys, KeysChooseTools) {
  // The letter c chooses tool 12 although the translation gives it 255, so it is handled apart
  // from the keypad. Each row's tool differs from the one before it, so a key that did nothing
  // would be noticed.
  struct Case {
    unsigned char ch;
    unsigned code;
    int32_t tool;
  } cases[] = {{'3', 0x14, 4}, {'c', 0x08, 12}, {'0', 0x52, 0}, {'.', 0x2F, 1}, {'1', 0x12, 2},
               {'7', 0x1A, 8}, {'8', 0x1C, 9}, {'=', 0x18, 10}, {'/', 0x2C, 11}, {'*', 0x43, 13}};
  for (const Case &c : cases) {
    key(c.ch, c.code);
    EXPECT_EQ(state()->word1, c.tool) << c.ch;
  }
  state()->word1 = kToolMove;
  key('9', 0x5C);  /* keypad 9 chooses nothing */
  EXPECT_EQ(state()->word1, kToolMove);
}

// showMatch is set once and not renewed between the keys, so it must survive both zoom keys before
// keypad 0 clears it.
TEST_F(Keys, OnlyKeypadPlusAndMinusKeepTheMeasureLine) {
  options()->showMatch = 1;
  key('+', 0x45);
  EXPECT_EQ(options()->showMatch, 1);
  EXPECT_NE(lastTraced("zoomStep"), nullptr);
  key('-', 0x4E);
  EXPECT_EQ(options()->showMatch, 1);
  key('0', 0x52);
  EXPECT_EQ(options()->showMatch, 0);
}

TEST_F(Keys, ABusyOrQueuedMarkerTakesNoKey) {
  // Each pass gives one reason alone: the first sets busy with no job queued, the second clears
  // busy and has the hook report a queued job.
  for (int queued : {0, 1}) {
    (*doc)->busy = (uint8_t)!queued;
    if (queued) gMrkAppHooks.findQueuedNestJob = [](MrkDoc **) { return 1; };
    options()->showMatch = 1;
    clearCmdTrace();
    for (unsigned code : {0x55u, 0x61u, 0x62u, 0x7Eu, 0x33u}) key('3', code);
    EXPECT_EQ(state()->word1, kToolArrow);
    EXPECT_EQ(options()->showMatch, 1);
    EXPECT_EQ(traced(), "");
  }
}

TEST_F(Keys, DeleteActsOnlyOnASelection) {
  /* Delete reaches the menus' command: the one routine both use. */
  gMrkCmdHooks.run = [](const char *name, int32_t) -> long {
    traceCmd(name, 0, 0, 0, 0);
    return 1;
  };
  clearAllSelection(1);
  clearCmdTrace();
  // Without a selection the key must neither run the command nor mark the marker as changed.
  key(8, 0x33);
  EXPECT_EQ(traced(), "");
  EXPECT_FALSE(dirty());
  ASSERT_EQ(clickSelect(pt(300, 100), 0), 1);
  clearCmdTrace();
  key(8, 0x33);
  EXPECT_EQ(traced(), "deleteSelectionCmd");
  EXPECT_TRUE(dirty());
}

// Shift arrives as a modifier of the event and ends up in flagA; S is looked up as a held key and
// ends up in flagB. The arrow's key code is passed on unchanged.
TEST_F(Keys, ArrowsBumpWithShiftOrAgainstEverythingWithS) {
  key(0, 0x7B, shiftKey);
  const CmdTraceRec *r = lastTraced("doBumpKey");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->code, 0x7B);
  EXPECT_EQ(r->flagA, 1);
  EXPECT_EQ(r->flagB, 0);
  sHeld = kKeyCodeS;
  key(0, 0x7E);
  r = lastTraced("doBumpKey");
  EXPECT_EQ(r->code, 0x7E);
  EXPECT_EQ(r->flagB, 1);
}

// The same key chooses tool 4 in KeysChooseTools. In value entry it must go to the entry instead,
// as the character and not the key code.
TEST_F(Keys, AValueBeingTypedTakesTheKey) {
  state()->word2 = kValueEntryMode;
  key('3', 0x14);
  EXPECT_EQ(state()->word1, kToolArrow);
  EXPECT_EQ(lastTraced("valueEntryKey")->code, '3');
}

} // namespace
