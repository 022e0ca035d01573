// Helpers for the user-interface tests: a clean window list and headless input, scripted
// presses and drags, and resource sources compiled into an open resource file.
#ifndef VESTAMO_TOOLBOX_TESTS_UI_TEST_SUPPORT_H
#define VESTAMO_TOOLBOX_TESTS_UI_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "platform/display/display.h"
#include "platform/display/headless.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/windows.h"
#include "tools/rescomp/tests/compileonce.h"

namespace uitest {

/* The tests post their input through the headless backend, which CTest names in the
   environment. A test executable run by hand without it (one suite picked with
   --gtest_filter, say) would start the first backend that starts, a real screen whose live
   input leaves every question unanswered and every dialog waiting for a person. A backend
   named in the environment stays chosen. */
inline const bool kHeadlessByDefault = setenv("VESTAMO_DISPLAY", "headless", 0) == 0;

inline void disposeAllWindows() {
  while (WindowPtr w = GetWindowList()) DisposeWindow(w);
}

/* Every test starts with no windows, an empty queue and the mouse at rest. */
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    reset();
    if (refNum_ > 0) CloseResFile(refNum_);
  }
  static void reset() {
    displayStart();
    disposeAllWindows();
    FlushEvents(everyEvent, 0);
    EventRecord e;
    while (GetNextEvent(everyEvent, &e)) {}
    headlessReset();
  }
  /* Compiles source into a resource file and opens it as the current one. */
  void useResources(const char *zSource) {
    std::vector<uint8_t> aBytes;
    std::string error;
    ASSERT_TRUE(rescomptest::compileResourceTextOnce(zSource, "test", aBytes, error)) << error;
    /* The process id and suite keep parallel test processes (and other build trees running the
       same tests) from writing each other's file. */
    const ::testing::TestInfo *pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string path = ::testing::TempDir() + "ui_" + std::to_string(getpid()) + "_" +
                       pInfo->test_suite_name() + "_" + pInfo->name() + ".rsrc";
    ASSERT_TRUE(rescomp::saveResourceFile(path, aBytes));
    ASSERT_EQ(OpenResFilePath(path.c_str(), &refNum_), noErr);
  }
  short refNum_ = -1;
};

inline Point pt(int v, int h) { return Point{static_cast<short>(v), static_cast<short>(h)}; }

inline void postDown(Point p, EventModifiers mods = 0) { headlessPostEvent(mouseDown, 0, p, mods); }
inline void postUp(Point p, EventModifiers mods = 0) { headlessPostEvent(mouseUp, 0, p, mods); }
inline void postMove(Point p) { headlessPostEvent(osEvt, 0xFAu << 24, p, 0); }
inline void postKey(unsigned char c, unsigned keyCode, EventModifiers mods = 0) {
  headlessPostEvent(keyDown, (keyCode << 8) | c, pt(0, 0), mods);
}

/* Takes the mouse-down that a script posted, as a program's event loop would. */
inline EventRecord takeDown() {
  EventRecord e;
  EXPECT_TRUE(GetNextEvent(mDownMask, &e));
  return e;
}

} // namespace uitest

#endif
