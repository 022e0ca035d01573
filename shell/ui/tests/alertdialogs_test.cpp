// The alert family and the dialog runner over the program's own templates, driven by posted
// events on the headless display.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/toolbox/memory.h"
#include "platform/toolbox/pngout.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "shell/ui/alerts.h"
#include "shell/ui/dialogrunner.h"
#include "shell/ui/memfail.h"
#include "shell/ui/messages.h"
#include "shell/ui/questions.h"

namespace {

using uitest::postKey;

// Runs dialogs and messages against the program's real templates and checks where they open and
// how they end. The fixture loads the template and string sources, fixes the frame at 1024 by 768
// and resets the shared globals, so that no test depends on what an earlier one left. Modal calls
// do not return until they are answered, so a test either passes a procedure that returns at once
// or posts its key beforehand.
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


// With the 768-pixel frame, a height of 160 gives 30 + 578 / 5 = 145 for the top; a height of 200
// gives 30 + 538 / 5 = 137.
TEST_F(AlertDialogs, TemplatesStandCentredOneFifthBelowTheMenuBand) {
  positionDialogRes(FOUR_CC('D', 'L', 'O', 'G'), 701);  // 160 by 360
  Handle h = GetResource(FOUR_CC('D', 'L', 'O', 'G'), 701);
  ASSERT_NE(h, nullptr);
  const unsigned char *p = reinterpret_cast<const unsigned char *>(*h);
  // The rectangle lies in the resource as big-endian 16-bit values: top, left, bottom, right at
  // offsets 0, 2, 4 and 6.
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
  // Noted before the move, so gSeen holds the opening place and a move shows up only in the next
  // run.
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
  // The +10 and the -4 add up, since the second move started from the saved place.
  EXPECT_EQ(gSeen.h, placed.h + 6);
}




TEST_F(AlertDialogs, MessagesRunDialog400AndEndOnReturn) {
  clearMessageLog();
  // Posted first, because doMessage would otherwise wait for input.
  postKey(13, kReturn);
  doMessage(41);
  EXPECT_EQ(gMessageCount, 1);
  EXPECT_EQ(gLastMessage, 41);
  EXPECT_EQ(GetWindowList(), nullptr);  // the dialog is gone
  EventRecord e;
  EXPECT_FALSE(EventAvail(everyEvent, &e));
}

}  // namespace
