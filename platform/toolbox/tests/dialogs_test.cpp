// Dialog manager: the modal loop with the standard filter and a program's filter, typing into
// edit text, radio groups and check boxes, parameter texts, alerts, and damaged templates.
#include "platform/toolbox/dialogs.h"

#include "platform/toolbox/tests/uiTestSupport.h"
#include "platform/toolbox/uiReadInt.h"

namespace {

using uitest::pt;

const char *kDialogs = R"(
'DLOG' 700 { bounds 100 100 260 460 proc 5 items 700 title "Scale" visible }
'DITL' 700 {
    button 120 280 140 350 "OK"
    button 120 190 140 260 "Cancel"
    static 10 10 26 340 "Scale ^0 by ^1:"
    edit 34 10 50 200 "100"
    radio 60 10 76 150 "Millimetres"
    radio 80 10 96 150 "Inches"
    check 100 10 116 150 "Keep proportions"
    static 60 200 76 340 "note" disabled
    user 56 4 120 160 disabled
}
'DLOG' 705 { bounds 100 100 200 360 proc 5 items 705 title "Costs" visible }
'DITL' 705 {
    button 60 180 80 250 "OK"
    edit 10 10 26 120 "1.00"
    edit 34 10 50 120 "2.00"
}
'DLOG' 701 { bounds 100 100 200 300 proc 5 items 701 title "" }
'DITL' 701 { button 10 10 30 400 "Too wide" }
'DLOG' 702 { bounds 100 100 200 300 proc 5 items 702 title "" }
'DITL' 702 { hex "0003 0000 0000 0010 0010 0402 4F4B" }
'ALRT' 503 { bounds 100 100 220 420 items 503 }
'DITL' 503 {
    button 90 240 110 310 "Save"
    button 90 150 110 220 "Don't Save"
    button 90 60 110 130 "Cancel"
    static 10 60 70 310 "Save changes to ^0?"
}
'ALRT' 504 { bounds 100 100 220 420 items 504 }
'DITL' 504 {
    static 10 60 70 310 "Text comes first here"
    button 90 240 110 310 "OK"
}
)";

class Dialogs : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    useResources(kDialogs);
    d_ = GetNewDialog(700, nullptr, kWindowInFront);
    ASSERT_NE(d_, nullptr) << tbTemplateError();
  }
  void TearDown() override {
    DisposeDialog(d_);
    UiTest::TearDown();
  }
  /* A click at the item's centre, pressed and released there. */
  void click(short item) {
    Rect box;
    GetDialogItem(d_, item, nullptr, nullptr, &box);
    Point p = pt((box.top + box.bottom) / 2, (box.left + box.right) / 2);
    LocalToGlobalWindow(d_, &p);
    uitest::postDown(p);
    uitest::postUp(p);
  }
  short run(ModalFilterProcPtr filter = nullptr) {
    short item = 0;
    ModalDialog(filter, &item);
    return item;
  }
  std::string text(short item) {
    Str255 s;
    GetDialogItemText(d_, item, s);
    return std::string(reinterpret_cast<char *>(s + 1), s[0]);
  }
  DialogPtr d_ = nullptr;
};

TEST_F(Dialogs, StandardFilterAnswersOneAndTwo) {
  struct Case { unsigned char c; unsigned key; EventModifiers mods; short expect; } aCase[] = {
      {'\r', 0x24, 0, 1}, {0x03, 0x4C, 0, 1}, {0x1B, 0x35, 0, 2}, {'.', 0x2F, cmdKey, 2},
  };
  for (const Case &c : aCase) {
    uitest::postKey(c.c, c.key, c.mods);
    EXPECT_EQ(run(), c.expect) << int(c.key);
  }
}

TEST_F(Dialogs, EditTextIsTypedIntoAndReadBack) {
  EXPECT_EQ(GetDialogKeyboardFocusItem(d_), 4);
  SelectDialogItemText(d_, 4, 0, 32767);
  for (char c : std::string("25")) {
    uitest::postKey(static_cast<unsigned char>(c), 0x13);
    EXPECT_EQ(run(), 4);
  }
  uitest::postKey(0x08, 0x33);
  run();
  uitest::postKey('0', 0x1D);
  run();
  EXPECT_EQ(text(4), "20");
  uitest::postKey('\r', 0x24);
  EXPECT_EQ(run(), 1);
}

TEST_F(Dialogs, TabDrawsAgainTheFieldItLeavesAndTheOneItEnters) {
  DialogPtr d = GetNewDialog(705, nullptr, kWindowInFront);
  ASSERT_NE(d, nullptr) << tbTemplateError();
  BeginUpdate(d);
  DrawDialog(d);
  EndUpdate(d);
  ASSERT_EQ(GetDialogKeyboardFocusItem(d), 2);
  uitest::postKey('\t', 0x30);
  uitest::postKey('\r', 0x24);
  short item = 0;
  ModalDialog(nullptr, &item);
  EXPECT_EQ(item, 1);
  EXPECT_EQ(GetDialogKeyboardFocusItem(d), 3);
  // The selection shown in the field left behind goes with the next update, and the new
  // field's comes.
  Rect area{}, box{};
  BeginUpdate(d);
  ASSERT_TRUE(GetUpdatingBounds(d, &area)) << "nothing to draw again";
  for (short i : {2, 3}) {
    GetDialogItem(d, i, nullptr, nullptr, &box);
    EXPECT_TRUE(area.top <= box.top && area.left <= box.left && area.bottom >= box.bottom &&
                area.right >= box.right) << i;
  }
  EndUpdate(d);
  DisposeDialog(d);
}

TEST_F(Dialogs, RadioGroupKeepsOneChoiceAndCheckBoxesTurnOver) {
  click(5);
  EXPECT_EQ(run(), 5);
  click(6);
  EXPECT_EQ(run(), 6);
  EXPECT_EQ(GetDialogItemValue(d_, 5), 0);
  EXPECT_EQ(GetDialogItemValue(d_, 6), 1);
  SetDialogItemValue(d_, 5, 1);
  EXPECT_EQ(GetDialogItemValue(d_, 6), 0);
  click(7);
  run();
  click(7);
  run();
  EXPECT_EQ(GetDialogItemValue(d_, 7), 0);
  // A disabled item and a hidden one are not hit; the script then runs out and cancel answers.
  click(8);
  HideDialogItem(d_, 6);
  click(6);
  EXPECT_EQ(run(), 2);
  EXPECT_EQ(GetDialogItemValue(d_, 6), 0);
}

TEST_F(Dialogs, AFrameDrawnAroundControlsLeavesThemClickable) {
  /* Item 9, a disabled user item listed after them, covers the radio buttons and the check
     box: a click on one still reaches it. */
  click(7);
  EXPECT_EQ(run(), 7);
  EXPECT_EQ(GetDialogItemValue(d_, 7), 1);
  click(6);
  EXPECT_EQ(run(), 6);
  EXPECT_EQ(GetDialogItemValue(d_, 6), 1);
}

TEST_F(Dialogs, ProgramFilterSeesEventsFirst) {
  static int nSeen = 0;
  nSeen = 0;
  auto filter = [](DialogPtr, EventRecord *e, short *item) -> Boolean {
    nSeen++;
    if (e->what == keyDown && (e->message & charCodeMask) == 'x') {
      *item = 3;
      return 1;
    }
    return 0;
  };
  uitest::postKey('\r', 0x24);  // the standard filter is not used when a filter is given
  uitest::postKey('x', 0x07);
  EXPECT_EQ(run(filter), 3);
  EXPECT_GE(nSeen, 2);
}

TEST_F(Dialogs, ParamTextsFillStaticTextAndAlertsAnswerTheButton) {
  ParamText(reinterpret_cast<ConstStringPtr>("\x05" "Front"), reinterpret_cast<ConstStringPtr>("\x03" "2.5"), nullptr, nullptr);
  EXPECT_EQ(text(3), "Scale Front by 2.5:");
  uitest::postKey(0x1B, 0x35);
  EXPECT_EQ(CautionAlert(503, nullptr), 2);
  Point p = pt(100 + 100, 100 + 100);  // alert content starts at (100, 100); item 3's centre
  uitest::postDown(p);
  uitest::postUp(p);
  EXPECT_EQ(NoteAlert(503, nullptr), 3);
  EXPECT_EQ(StopAlert(999, nullptr), -1);
  EXPECT_EQ(ResError(), resNotFound);
}

// Return, Enter and Escape end an alert even when the item they choose is not a button, and an
// alert over a window that still waits for its update ends when input has ended.
TEST_F(Dialogs, EveryAlertEnds) {
  struct Case {
    unsigned char c;
    unsigned keyCode;
    short item;
  } aCases[] = {{'\r', 0x24, 1}, {0x03, 0x4C, 1}, {0x1B, 0x35, 2}};
  for (const Case &k : aCases) {
    uitest::postKey(k.c, k.keyCode);
    EXPECT_EQ(Alert(504, nullptr), k.item) << "key code " << k.keyCode;
  }
  EXPECT_EQ(Alert(504, nullptr), 2);
}

TEST_F(Dialogs, DamagedTemplatesGiveClearErrors) {
  EXPECT_EQ(GetNewDialog(701, nullptr, kWindowInFront), nullptr);
  EXPECT_NE(std::string(tbTemplateError()).find("item 1 lies outside"), std::string::npos);
  EXPECT_EQ(GetNewDialog(702, nullptr, kWindowInFront), nullptr);
  EXPECT_NE(std::string(tbTemplateError()).find("item 2 missing"), std::string::npos);
  EXPECT_EQ(ResError(), mapReadErr);
  EXPECT_EQ(GetNewDialog(703, nullptr, kWindowInFront), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
}

} // namespace
