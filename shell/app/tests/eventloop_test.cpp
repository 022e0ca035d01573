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
