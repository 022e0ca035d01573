// The alert family and the dialog runner over the program's own templates, driven by posted
// events on the headless display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/display/display.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/highlevel.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pngout.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "services/ui/questions.h"

namespace {

using uitest::postKey;

constexpr unsigned kReturn = 0x24;

std::string readSource(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}


class AlertDialogs : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::string source = readSource("alerts.txt") + readSource("strings.txt");
    useResources(source.c_str());
    SetFrameSize(1024, 768);
    alertLogClear();
    clearQuestionLog();
    gQuestionAnswer = 0;
    gQuietAlerts = 0;
    gMemFailed = 0;
  }
};


TEST_F(AlertDialogs, TemplatesStandCentredOneFifthBelowTheMenuBand) {
  positionDialogRes(FOUR_CC('D', 'L', 'O', 'G'), 701);  // 160 by 360
  Handle h = GetResource(FOUR_CC('D', 'L', 'O', 'G'), 701);
  ASSERT_NE(h, nullptr);
  const unsigned char *p = reinterpret_cast<const unsigned char *>(*h);
  auto be = [&](int i) { return static_cast<short>((p[i] << 8) | p[i + 1]); };
  EXPECT_EQ(be(0), 30 + (768 - 30 - 160) / 5);
  EXPECT_EQ(be(2), (1024 - 360) / 2);
  EXPECT_EQ(be(4) - be(0), 160);
  EXPECT_EQ(be(6) - be(2), 360);
  // The 200-pixel case, in a template of its own.
  useResources("'DLOG' 900 { bounds 0 0 200 300 proc 1 items 900 title \"\" }"
               "'DITL' 900 { button 10 10 30 80 \"OK\" }");
  positionDialogRes(FOUR_CC('D', 'L', 'O', 'G'), 900);
  h = GetResource(FOUR_CC('D', 'L', 'O', 'G'), 900);
  p = reinterpret_cast<const unsigned char *>(*h);
  EXPECT_EQ(be(0), 137);
  EXPECT_EQ(be(4), 337);
  EXPECT_EQ(be(2), 362);
}

Point gSeen;
int gMoveBy = 0;
void moveAndNote(DialogPtr d) {
  Rect r;
  GetWindowContentRect(d, &r);
  gSeen = Point{r.top, r.left};
  if (gMoveBy != 0) MoveWindow(d, static_cast<short>(r.left + gMoveBy), r.top, false);
}

TEST_F(AlertDialogs, AMovedDialogReopensWhereItWasLeft) {
  gMoveBy = 0;
  runModalDialog(700, moveAndNote);
  Point placed = gSeen;
  long h, v;
  EXPECT_FALSE(findSavedDialogPos(700, &h, &v));  // never moved: placed by the rule again
  runModalDialog(700, moveAndNote);
  EXPECT_EQ(gSeen.h, placed.h);
  gMoveBy = 10;
  runModalDialog(700, moveAndNote);
  gMoveBy = 0;
  runModalDialog(700, moveAndNote);
  EXPECT_EQ(gSeen.h, placed.h + 10);
  EXPECT_EQ(gSeen.v, placed.v);
  EXPECT_EQ(gCurDialogId, 0);
  // A second move follows the first.
  gMoveBy = -4;
  runModalDialog(700, moveAndNote);
  gMoveBy = 0;
  runModalDialog(700, moveAndNote);
  EXPECT_EQ(gSeen.h, placed.h + 6);
}




TEST_F(AlertDialogs, MessagesRunDialog400AndEndOnReturn) {
  clearMessageLog();
  postKey(13, kReturn);
  doMessage(41);
  EXPECT_EQ(gMessageCount, 1);
  EXPECT_EQ(gLastMessage, 41);
  EXPECT_EQ(GetWindowList(), nullptr);  // the dialog is gone
  EventRecord e;
  EXPECT_FALSE(EventAvail(everyEvent, &e));
}

// The message dialog and the note alert run without a filter of their own. A document window
// behind them that waits for an update nobody draws must not keep the key from them: each ends
// on the Return typed while the update is pending, and the update is still there afterwards for
// the program to draw.
TEST_F(AlertDialogs, APendingUpdateBehindDoesNotStallTheMessageOrTheNote) {
  Rect r{100, 100, 300, 400};
  WindowPtr behind = NewCWindow(nullptr, &r, reinterpret_cast<ConstStringPtr>("\x07Pattern"), 1,
                                zoomDocProc, kWindowInFront, 1, 42);
  ASSERT_NE(behind, nullptr);
  clearMessageLog();
  for (int which = 0; which < 2; which++) {
    Rect part{10, 10, 50, 50};
    InvalWindowRect(behind, &part);
    postKey(13, kReturn);
    if (which == 0) {
      doMessage(41);
      EXPECT_EQ(gMessageCount, 1);
    } else {
      errorMessageNote(1, nullptr);
      EXPECT_EQ(alertLogCount(), 1);
    }
    EventRecord e;
    EXPECT_FALSE(EventAvail(keyDownMask, &e)) << which << ": the Return was the dialog's";
    EXPECT_TRUE(GetWindowUpdateBounds(behind, &part)) << which;
    EXPECT_EQ(GetWindowList(), behind) << which << ": the dialog is gone";
  }
  DisposeWindow(behind);
}

struct KeyCase {
  const char *what;
  unsigned char c;
  unsigned keyCode;
  EventModifiers mods;
  short item;  // the button the key chooses
};
const KeyCase kKeys[] = {{"Return", 13, 0x24, 0, 1},
                         {"Enter", 3, 0x4C, 0, 1},
                         {"Escape", 27, 0x35, 0, 2},
                         {"Command-period", '.', 0x2F, cmdKey, 2}};

// The keys choose the buttons of a question in either order of its buttons, and of a dialog
// run with the key filter.
TEST_F(AlertDialogs, ReturnAndEnterChooseItem1EscapeAndCommandPeriodItem2) {
  gQuestionAnswer = 1;  // an unattended answer would say yes: only the keys answer no
  for (const KeyCase &k : kKeys) {
    SCOPED_TRACE(k.what);
    postKey(k.c, k.keyCode, k.mods);
    EXPECT_EQ(askByIndex(41, 2), k.item == 1 ? 1 : 0);
    postKey(k.c, k.keyCode, k.mods);
    EXPECT_EQ(askByIndexReverse(41, 2), k.item == 2 ? 1 : 0);
  }
  gQuestionAnswer = 0;
  // A plain period is no answer; the question waits and, with no input left, changes nothing.
  postKey('.', 0x2F);
  EXPECT_EQ(askByIndex(41, 2), 0);
  EXPECT_EQ(GetWindowList(), nullptr);
}

// A question that a termination request's close ends was answered by nobody: it says no,
// whichever of its buttons is the affirmative one, and the close stays queued.
TEST_F(AlertDialogs, ATerminationRequestAnswersAQuestionNo) {
  for (bool bReverse : {false, true}) {
    SCOPED_TRACE(bReverse ? "affirmative second" : "affirmative first");
    tbNoteTerminationSignal();
    EXPECT_EQ(bReverse ? askByIndexReverse(41, 2) : askByIndex(41, 2), 0);
    EventRecord e;
    EXPECT_TRUE(EventAvail(highLevelEventMask, &e) && e.message == (uint32_t)kAECloseFrame);
    tbTerminationAnswered();
    FlushEvents(everyEvent, 0);
  }
}

short gChosen = 0;
void runWithKeyFilter(DialogPtr d) {
  showDialogWindow(d);
  ModalDialog(dialogKeyFilter, &gChosen);
}

TEST_F(AlertDialogs, TheKeyFilterChoosesForADialog) {
  for (const KeyCase &k : kKeys) {
    gChosen = 0;
    postKey(k.c, k.keyCode, k.mods);
    runModalDialog(700, runWithKeyFilter);
    EXPECT_EQ(gChosen, k.item) << k.what;
  }
}

// Cancelling keeps the caller's text whatever was typed; OK takes the typed text.
TEST_F(AlertDialogs, CancelledAskForTextKeepsTheText) {
  unsigned char text[256] = {3, 'o', 'l', 'd'};
  postKey('n', 0x2D);
  postKey('e', 0x0E);
  postKey('w', 0x0D);
  postKey(27, 0x35);
  EXPECT_EQ(askForText(1, text), 0);
  EXPECT_EQ(std::string((char *)text + 1, text[0]), "old");
  EXPECT_EQ(gTextConfirmed, 0);
  postKey('n', 0x2D);  // the text starts selected in full: typing replaces it
  postKey('e', 0x0E);
  postKey('w', 0x0D);
  postKey(13, kReturn);
  EXPECT_EQ(askForText(1, text), 1);
  EXPECT_EQ(std::string((char *)text + 1, text[0]), "new");
  unsigned char a[256] = {1, 'a'}, b[256] = {1, 'b'};
  postKey('x', 0x07);  // replaces the first text only, the one selected
  postKey(13, kReturn);
  EXPECT_EQ(askForTwoTexts(1, 3, a, b), 1);
  EXPECT_EQ(std::string((char *)a + 1, a[0]), "x");
  EXPECT_EQ(std::string((char *)b + 1, b[0]), "b");
}

// Every allocation failure of a command sets the one flag; the command's end reports it once.
TEST_F(AlertDialogs, TwoAllocationFailuresInOneCommandGiveOneAlert) {
  reportMemFailure(1);  // nothing failed: nothing shown
  EXPECT_EQ(alertLogCount(), 0);
  tbMemFailAfter(1, false);
  EXPECT_EQ(allocFailed(NewPtr(16)), 1);
  tbMemFailAfter(1, false);
  EXPECT_EQ(allocFailed(NewHandle(16)), 1);
  postKey(13, kReturn);
  reportMemFailure(1);
  ASSERT_EQ(alertLogCount(), 1);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(0, &rec));
  EXPECT_EQ(rec.kind, kAlertLogError);
  EXPECT_EQ(rec.entry, kErrMemAfterCommand);
  EXPECT_EQ(gMemFailed, 0);
  reportMemFailure(1);
  EXPECT_EQ(alertLogCount(), 1);
  // The other form reports entry 3 in the note style.
  gMemFailed = 1;
  reportMemFailure(0);
  ASSERT_TRUE(alertLogGet(1, &rec));
  EXPECT_EQ(rec.kind, kAlertLogNote);
  EXPECT_EQ(rec.entry, kErrOutOfMemoryNumber);
}

// A negative entry shows the parameter as an internal message; the quiet switch silences the
// two error forms while the program works on its own, but not internal messages.
TEST_F(AlertDialogs, NegativeEntriesAreInternalAndQuietAlertsShowNothing) {
  static const unsigned char kParam[] = "\x07" "pattern";
  errorMessage(-1, kParam);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(0, &rec));
  EXPECT_EQ(rec.kind, kAlertLogInternal);
  EXPECT_EQ(std::string((char *)rec.text + 1, rec.text[0]), "pattern");
  alertLogClear();
  gQuietAlerts = 1;
  errorMessage(11, kParam);
  errorMessageNote(11, kParam);
  EXPECT_EQ(alertLogCount(), 0);
  EXPECT_EQ(GetWindowList(), nullptr);
  internalMessage(kParam);
  EXPECT_EQ(alertLogCount(), 1);
  gQuietAlerts = 0;
  errorMessage(11, kParam);
  EXPECT_EQ(alertLogCount(), 2);
}

}  // namespace

namespace {

// A script confirms a text question with Return and clicks on: the click reaches the program
// after the question, also when the question was asked from inside another dialog.
class ScriptAfterTextQuestion : public AlertDialogs {
 protected:
  void runScript(const std::string &lines) {
    path_ = ::testing::TempDir() + "script_" + std::to_string(getpid()) + ".txt";
    std::ofstream(path_) << lines;
    displayRunScript(path_.c_str());
  }
  void TearDown() override {
    displayRunScript("/dev/null");
    unlink(path_.c_str());
    AlertDialogs::TearDown();
  }
  /* Takes every event, as an event loop would, until a mouse-down or the end of the input. */
  static bool nextClickCame() {
    EventRecord e;
    for (int i = 0; i < 200; i++) {
      if (GetNextEvent(everyEvent, &e) && e.what == mouseDown) return true;
      if (tbNoMoreEvents()) return false;
    }
    return false;
  }
  std::string path_;
};

TEST_F(ScriptAfterTextQuestion, TheNextClickIsKept) {
  runScript("text \"abc\"\nkey return\nclick 500 600\n");
  unsigned char text[256] = {0};
  ASSERT_EQ(askForText(1, text), 1);
  EXPECT_EQ(std::string((char *)text + 1, text[0]), "abc");
  EXPECT_TRUE(nextClickCame()) << "the click after the question";
}

TEST_F(ScriptAfterTextQuestion, TheNextClickIsKeptAfterANestedQuestion) {
  runScript("text \"abc\"\nkey return\nclick 500 600\n");
  static bool nestedOk;
  nestedOk = false;
  /* The outer dialog asks its question and then waits for the click itself. */
  runModalDialog(701, [](DialogPtr) {
    unsigned char text[256] = {0};
    if (askForText(1, text) != 1) return;
    nestedOk = nextClickCame();
  });
  EXPECT_TRUE(nestedOk) << "the click after the nested question";
}

}  // namespace
