// The pattern window's keys, posted as key events and handed to the window key handler: the
// arrow tool's keys with and without a selection, the snap-mode keys, the key that turns
// snapping off, the tool letters and the zoom mode, the help mode and the key map.
#include "design/tools/tests/dispatchtest.h"

#include "shell/help/help.h"

namespace {

int sEntryKeys = 0;
int sTyping = 0;
int recordEntryKeys(const EventRecord *event, int) {
  sEntryKeys++;
  passWindowKeyOn(event);
  return 0;
}

class KeysTest : public DispatchTest {
 protected:
  void SetUp() override {
    DispatchTest::SetUp();
    sEntryKeys = 0;
    sTyping = 0;
    gToolEntries.handleWindowToolKey = recordEntryKeys;
    gToolEntries.isEntryTyping = [] { return sTyping; };
    gToolEntries.textEditKey = [](short, short keyCode) {
      dispatchtest::gCalls.push_back(dispatchtest::Call{"textEditKey", keyCode, 0, DPoint{0, 0}});
    };
  }
  void selectSomething() {
    PatRec **pat = square(20, 20, 100);
    ASSERT_EQ(selectPat(pat, 1), 1);
    invalSelSummary();
  }
};

}  // namespace

TEST_F(KeysTest, ArrowToolKeysActOnTheSelection) {
  selectSomething();
  st()->tool = 0;
  typeKey(0x1E, kKeyUp);
  const dispatchtest::Call *nudge = lastCall("nudgeByKey");
  ASSERT_NE(nudge, nullptr);
  EXPECT_EQ(nudge->a, kKeyUp);
  EXPECT_EQ(st()->snapMode, kSnapOff);  /* used up: the snap mode did not step */
  EXPECT_FALSE(isDocModified(window_));
  dispatchtest::gToolResult = 1;
  typeKey(8, kKeyDelete);
  EXPECT_EQ(callsNamed("doDeleteSelection"), 1);
  EXPECT_TRUE(isDocModified(window_));
  EXPECT_EQ(sEntryKeys, 0);
}

TEST_F(KeysTest, WithoutASelectionTheArrowsStepTheSnapModeAndDeleteGoesToTheFields) {
  st()->tool = 0;
  typeKey(0x1E, kKeyUp);  /* snapping off: the last mode the arrow allows */
  EXPECT_EQ(st()->snapMode, 10);
  typeKey(0x1E, kKeyUp);
  EXPECT_EQ(st()->snapMode, 9);
  typeKey(0x1F, kKeyDown);
  EXPECT_EQ(st()->snapMode, 10);
  EXPECT_EQ(callsNamed("nudgeByKey"), 0);
  typeKey(8, kKeyDelete);
  EXPECT_EQ(callsNamed("doDeleteSelection"), 0);
  EXPECT_EQ(sEntryKeys, 1);
  /* Snapping off and a tool with no snap modes: the down arrow goes on to the fields. */
  st()->tool = 8;
  st()->snapMode = kSnapOff;
  typeKey(0x1F, kKeyDown);
  EXPECT_EQ(st()->snapMode, kSnapOff);
  EXPECT_EQ(sEntryKeys, 2);
  /* Snapping off, the vertex tool: the first mode it allows. */
  st()->tool = 4;
  typeKey(0x1F, kKeyDown);
  EXPECT_EQ(st()->snapMode, 5);
}

TEST_F(KeysTest, KeyCode32TurnsSnappingOffUnlessAValueOrTextIsTyped) {
  struct Case {
    int typing;
    int32_t editMode;
    bool off;
  };
  const Case kCases[] = {{0, 0, true}, {1, 0, false}, {0, 51, false}, {0, 53, false}};
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.editMode);
    st()->tool = 0;
    st()->editMode = 0;
    st()->snapMode = kSnapOff;
    ASSERT_EQ(toggleSnapMode(5), 1);
    st()->editMode = c.editMode;
    sTyping = c.typing;
    typeKey('u', kKeySnapOff);
    EXPECT_EQ(st()->snapMode == kSnapOff, c.off);
  }
  /* Annotation text editing gets the key itself. */
  EXPECT_EQ(lastCall("textEditKey")->a, kKeySnapOff);
  st()->editMode = 0;
}

TEST_F(KeysTest, LettersChooseTheGroupsAndZTogglesTheZoomMode) {
  const struct { char letter; int group; } kLetters[] = {
      {'r', 1}, {'C', 2}, {'p', 3}, {'v', 4}, {'l', 5}, {'s', 6}, {'m', 7}, {'t', 8}, {'b', 9},
      {'o', 10}, {'f', 11}, {'w', 12}, {'j', 13}, {'k', 14}, {'g', 15}, {'a', 0}};
  for (const auto &l : kLetters) {
    SCOPED_TRACE(l.letter);
    typeKey(l.letter, 0);
    EXPECT_EQ(st()->tool, st()->groupTool[l.group]);
  }
  st()->groupTool[1] = 1;
  for (char idle : {'e', 'h', 'i', 'n', 'q', 'x', 'y', '7'}) {
    typeKey(idle, 0);
    EXPECT_EQ(st()->tool, 0);
  }
  typeKey('z', 6);
  EXPECT_EQ(st()->editMode, 49);
  typeKey('z', 6);
  EXPECT_EQ(st()->editMode, 0);
}

TEST_F(KeysTest, ReturnInTheHelpModeOnlyEndsIt) {
  gHelpMode = 1;
  typeKey('r', 0);
  EXPECT_EQ(st()->tool, 0);
  EXPECT_EQ(gHelpMode, 1);
  typeKey(13, kKeyReturn);
  EXPECT_EQ(gHelpMode, 0);
  EXPECT_EQ(sEntryKeys, 0);
}

TEST_F(KeysTest, IsKeyPressedFollowsTheKeyMap) {
  EXPECT_EQ(isKeyPressed(kKeyTab), 0);
  headlessPostEvent(keyDown, (uint32_t)(kKeyTab << 8) | 9, Point{0, 0}, 0);
  EXPECT_EQ(isKeyPressed(kKeyTab), 1);
  EXPECT_EQ(isKeyPressed(kKeyReturn), 0);
  headlessPostEvent(keyUp, (uint32_t)(kKeyTab << 8) | 9, Point{0, 0}, 0);
  EXPECT_EQ(isKeyPressed(kKeyTab), 0);
  EXPECT_EQ(isKeyPressed(128), 0);
  FlushEvents(everyEvent, 0);
}
