/*
 * dialogwithproc_test.cpp: the dialog runner the marker's dialogs share: the handler's result
 * comes back, the current dialog id is set only while the handler runs, and a missing
 * template takes the fatal path without calling the handler.
 */
#include <gtest/gtest.h>

#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"

namespace {

short gIdSeen = 0;
int gCalls = 0;
int gFatalQuits = 0;

short noteAndAnswer(DialogPtr dialog) {
  EXPECT_NE(dialog, nullptr);
  gIdSeen = gCurDialogId;
  gCalls++;
  return 7;
}

int countFatalQuit(void) {
  gFatalQuits++;
  return 0;
}

class DialogWithProc : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    useResources("'DLOG' 421 { bounds 0 0 100 200 proc 1 items 900 title \"\" }"
                 "'DLOG' 900 { bounds 0 0 100 200 proc 1 items 900 title \"\" }"
                 "'DITL' 900 { button 10 10 30 80 \"OK\" }"
                 "'ALRT' 500 { bounds 40 40 160 400 items 500 }"
                 "'DITL' 500 { button 88 270 108 340 \"Quit\" }");
    SetFrameSize(1024, 768);
    gIdSeen = 0;
    gCalls = 0;
    gFatalQuits = 0;
  }
};

TEST_F(DialogWithProc, ReturnsTheHandlersResultAndClearsTheDialogId) {
  for (short id : {900, 421}) {
    SCOPED_TRACE(id);
    gIdSeen = 0;
    EXPECT_EQ(runDialogWithProc(id, noteAndAnswer), 7);
    EXPECT_EQ(gIdSeen, id);
    EXPECT_EQ(gCurDialogId, 0);
  }
  EXPECT_EQ(gCalls, 2);
  EXPECT_EQ(GetWindowList(), nullptr);  /* disposed */
}

TEST_F(DialogWithProc, AMissingTemplateIsFatalAndRunsNoHandler) {
  FatalQuitProcPtr saved = gpFatalQuit;
  gpFatalQuit = countFatalQuit;
  EXPECT_EQ(runDialogWithProc(901, noteAndAnswer), 0);
  gpFatalQuit = saved;
  EXPECT_EQ(gCalls, 0);
  EXPECT_GE(gFatalQuits, 1);
  EXPECT_EQ(gCurDialogId, 0);
}

}  // namespace
