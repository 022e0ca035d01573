// The event loop's decisions: when the automatic save is due, what quitting runs, the frame's
// close reaching doQuit through the quit request, and the fatal path of a failed start-up
// allocation.
#include "shell/app/eventloop.h"

#include <gtest/gtest.h>

#include "patmodel/imagelib.h"
#include "platform/display/display.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/highlevel.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "platform/toolbox/windows.h"
#include "patmodel/windowinfo.h"
#include "shell/windows/docwindows.h"
#include "shell/app/aehandlers.h"
#include "shell/app/init.h"
#include "shell/app/startup.h"
#include "services/prefs/startprefs.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

namespace {

TEST(Autosave, DueOnlyWhenMoreThanTheIntervalHasPassed) {
  struct Case {
    uint32_t now, last;
    int32_t interval;
    int nWant;
  } aCase[] = {
      {10600, 10000, 600, 0}, {10601, 10000, 600, 1}, {10599, 10000, 600, 0},
      {99999, 10000, 0, 0},   {99999, 10000, -5, 0},
      {5, 0xFFFFFFF0u, 10, 1},  /* the clock word wrapped: 21 seconds */
      {10000, 10001, 600, 1},   /* a clock set back counts as a long time, as unsigned */
  };
  for (const Case &c : aCase)
    EXPECT_EQ(autosaveDue(c.now, c.last, c.interval), c.nWant) << c.now << " " << c.last << " " << c.interval;
}

TEST(Quit, TheFramesCloseRunsDoQuitThroughTheQuitRequest) {
  FlushEvents(everyEvent, 0);
  ASSERT_EQ(createFrameWindow((ConstStringPtr) "\0"), 1);
  installAEHandlers();
  startImageLibrary();
  gQuitting = 0;
  long nSaved = gPrefsSaveCount;
  displayPostFrameClose();
  EventRecord e;
  for (int i = 0; i < 10 && !gQuitting; i++)
    if (GetNextEvent(everyEvent, &e)) dispatchEvent(&e);
  EXPECT_EQ(gQuitting, 1);
  EXPECT_EQ(gPrefsSaveCount, nSaved + 1);
  EXPECT_EQ(gImageLibraryRunning, 0);
  gQuitting = 0;
}

/* Something covering the splash before it goes (an alert of a file handed over early) leaves
   an update for it: the loop takes it (drawing the splash there), as it takes one of any other
   window no module draws, so the input becomes idle again and a script waiting on it goes on. */
class Updates : public uitest::UiTest {};

TEST_F(Updates, ACoveredSplashAndAWindowNobodyDrawsTakeTheirUpdateOnce) {
  SetFrameSize(1024, 768);
  Rect bounds = {143, 252, 523, 772};
  WindowPtr aWindow[2];
  for (WindowPtr &w : aWindow) {
    w = NewCWindow(nullptr, &bounds, (ConstStringPtr) "\0", 1, dBoxProc, kWindowInFront, 0, 0);
    ASSERT_NE(w, nullptr);
    WindowInfoRec **info = (WindowInfoRec **)NewHandleClear(sizeof(WindowInfoRec));
    (*info)->winType = kWinSplash;
    setWindowInfo(w, info);
  }
  gSplashWindow = aWindow[0];
  EventRecord e;
  for (int i = 0; i < 10 && GetNextEvent(updateMask, &e); i++) dispatchEvent(&e);
  for (WindowPtr w : aWindow) {
    Rect r = {2, 56, 150, 464};
    InvalWindowRect(w, &r);
    int nUpdates = 0;
    for (int i = 0; i < 10 && GetNextEvent(updateMask, &e); i++) {
      nUpdates++;
      dispatchEvent(&e);
    }
    EXPECT_EQ(nUpdates, 1) << (w == gSplashWindow ? "the splash" : "the other window");
    EXPECT_FALSE(EventAvail(updateMask, &e));
  }
  gSplashWindow = nullptr;
  for (WindowPtr w : aWindow) {
    DisposeHandle((Handle)getWindowInfo(w));
    DisposeWindow(w);
  }
}

int gnFatalQuit = 0;
int cancelledFatalQuit(void) {
  gnFatalQuit++;
  return 0;
}

TEST(FatalPath, AFailedDefaultPlotConfigurationIsFatal) {
  gnFatalQuit = 0;
  gpFatalQuit = cancelledFatalQuit;
  gMemFailed = 0;
  tbMemFailAfter(1, 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(allocDefPlotConfig(), 0);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Fatal error 0: -108"), std::string::npos) << err;
  EXPECT_NE(err.find("Fatal error 0: 1000"), std::string::npos) << err;
  EXPECT_GE(gnFatalQuit, 2);
  EXPECT_EQ(gMemFailed, 1);
  /* With the program's own fatal quit the program ends. */
  gpFatalQuit = fatalQuit;
  tbMemFailAfter(1, 0);
  EXPECT_EXIT(allocDefPlotConfig(), ::testing::ExitedWithCode(1), "Fatal error");
  tbMemFailAfter(0, 0);
  EXPECT_EQ(allocDefPlotConfig(), 1);
  EXPECT_NE(gDefPlotConfig, nullptr);
}

} // namespace
