// Fixture of the dispatcher, key and cursor tests: a real pattern window in the headless
// display, clicks and keys posted as events and taken from the queue as the event loop takes
// them, and the dispatcher's handler table replaced by recorders that log each call with its
// arguments.
#ifndef VESTAMO_DESIGN_TOOLS_TESTS_DISPATCHTEST_H
#define VESTAMO_DESIGN_TOOLS_TESTS_DISPATCHTEST_H

#include "shell/windows/tests/windowstest.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "design/tools/patclick.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "design/tools/toolentries.h"
#include "design/tools/toolpalette.h"
#include "design/tools/winkeys.h"
#include "geometry/constrline.h"
#include "patmodel/objkinds.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/beeps.h"
#include "services/ui/messages.h"
#include "services/util/doubleclick.h"
#include "shell/views/zoomctl.h"
#include "shell/windows/furniture.h"
#include "storage/commands/doccommands.h"

namespace dispatchtest {

/* One call that reached the table: the entry's name, its integer arguments and its point. */
struct Call {
  std::string name;
  long a = 0, b = 0;
  DPoint p = {0, 0};
};

extern std::vector<Call> gCalls;
extern long gToolResult;   /* what the recording tools answer */

void installRecorders(void);

}  // namespace dispatchtest

class DispatchTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    resetToolEntries();
    installSnapSwitches();
    dispatchtest::installRecorders();
    dispatchtest::gCalls.clear();
    dispatchtest::gToolResult = 0;
    clearCmdTrace();
    clearBeepLog();
    clearMessageLog();
    gDoubleClick = 0;
    window_ = openWindow();
  }
  void TearDown() override {
    headlessReset();
    FlushEvents(everyEvent, 0);
    resetToolEntries();
    WindowsTest::TearDown();
  }
  DocStateRec *st() { return *(*gCurPatDoc)->state; }
  /* The window point where a model point is drawn. */
  Point windowPtOf(DPoint model) {
    SetPortWindowPort(window_);
    setOriginFromScroll(window_);
    Point p;
    modelToViewPt(model, &p);
    Point origin;
    GetOrigin(&origin);
    SetOrigin(0, 0);
    return Point{(short)(p.v - origin.v), (short)(p.h - origin.h)};
  }
  /* A press at a window point, taken from the queue as the event loop takes it, and handed to
     the window. Released: the mouse-up is queued behind it (a quick click); else the button
     stays down until release(). */
  void clickAt(Point local, EventModifiers mods = 0, bool released = true) {
    Point g = global(window_, local.h, local.v);
    headlessPostEvent(mouseDown, 0, g, mods);
    if (released) headlessPostEvent(mouseUp, 0, g, mods);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    doPatWindowClick(window_, &e);
    if (released) {
      /* The event loop notes every mouse-up for the double-click test. */
      EventRecord up;
      if (GetNextEvent(mUpMask, &up)) isDoubleClick(&up);
    }
  }
  void clickModel(DPoint model, EventModifiers mods = 0, bool released = true) {
    clickAt(windowPtOf(model), mods, released);
  }
  void release() {
    headlessPostEvent(mouseUp, 0, Point{0, 0}, 0);
    EventRecord e;
    GetNextEvent(mUpMask, &e);
  }
  /* A key typed in the front window, through the window key handler. */
  void typeKey(short ch, short keyCode, EventModifiers mods = 0) {
    const uint32_t msg = (uint32_t)(keyCode << 8) | (uint8_t)ch;
    headlessPostEvent(keyDown, msg, Point{0, 0}, mods);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
    doWindowKey(&e);
    headlessPostEvent(keyUp, msg, Point{0, 0}, mods);
    GetNextEvent(keyUpMask, &e);
  }
  /* The centre of a layout region or palette button. */
  static Point centreOf(const Rect &r) {
    return Point{(short)((r.top + r.bottom) / 2), (short)((r.left + r.right) / 2)};
  }
  /* A view point far from every pattern. */
  Point emptyViewPt() { return Point{(short)(gPWinRects[0].bottom - 20), (short)(gPWinRects[0].right - 20)}; }
  PatRec **square(double x, double y, double s) {
    PatRec **pat = addPat({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}});
    makePatRgn(pat);
    return pat;
  }
  long callsNamed(const char *zName) {
    long n = 0;
    for (const auto &c : dispatchtest::gCalls) n += c.name == zName;
    return n;
  }
  const dispatchtest::Call *lastCall(const char *zName) {
    for (auto it = dispatchtest::gCalls.rbegin(); it != dispatchtest::gCalls.rend(); ++it)
      if (it->name == zName) return &*it;
    return nullptr;
  }
  WindowPtr window_ = nullptr;
};

#endif
