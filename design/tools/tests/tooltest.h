// Fixture of the tool tests: a real pattern window (headless), the program's strings, alerts
// and tool dialogs compiled into a resource file, snapping off, and helpers that post the
// mouse and keys at model points before a tool runs its tracking loop.
#ifndef VESTAMO_DESIGN_TOOLS_TESTS_TOOLTEST_H
#define VESTAMO_DESIGN_TOOLS_TESTS_TOOLTEST_H

#include "shell/windows/tests/windowstest.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "design/commands/cmdregister.h"
#include "design/tools/hiding.h"
#include "design/tools/toolentries.h"
#include "design/tools/rubberband.h"
#include "geometry/constrline.h"
#include "patmodel/objkinds.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/resources.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/messages.h"
#include "services/util/numbertext.h"
#include "tools/rescomp/tests/compileonce.h"

class ToolTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    loadResources();
    w = openWindow();
    state()->snapMode = kSnapOff;
    gCurDocUnits = curPatDocUnits;
    clearBeepLog();
    clearMessageLog();
    gQuietAlerts = 0;
    savedRegistered_ = gToolEntries.doRegisteredCmd;
    enterView();
  }
  void TearDown() override {
    gToolEntries.doRegisteredCmd = savedRegistered_;
    if (gCurPatWindow) {
      SetPortWindowPort(gCurPatWindow);
      SetOrigin(0, 0);
    }
    WindowsTest::TearDown();
    if (refNum > 0) CloseResFile(refNum);
  }
  /* A registered command run at once by its callback, without the recorder. */
  static int32_t runRegisteredNow(int32_t code, int32_t form, CmdArgsRec args) {
    const CmdRegEntry *e = findCmdEntry(code, form);
    return e ? e->xCallback(args) : 0;
  }
  /* The tools' registered commands run that way until the test ends. */
  static void runRegisteredCmdsNow(void) { gToolEntries.doRegisteredCmd = runRegisteredNow; }

  static std::string source(const char *name) {
    std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void loadResources() {
    std::string text = source("strings.txt") + source("alerts.txt") + source("tools.txt");
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(rescomptest::compileResourceTextOnce(text.c_str(), "test", bytes, error)) << error;
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string path = ::testing::TempDir() + "tools_" + std::to_string(getpid()) + "_" +
                       info->test_suite_name() + "_" + info->name() + ".rsrc";
    ASSERT_TRUE(rescomp::saveResourceFile(path, bytes));
    ASSERT_EQ(OpenResFilePath(path.c_str(), &refNum), noErr);
  }

  DocStateRec *state() { return *(*gCurPatDoc)->state; }
  void enterView() {
    SetPortWindowPort(w);
    setOriginFromScroll(w);
  }
  /* The window point (scrolled port) and the global point of a model point. */
  Point viewOf(DPoint m) {
    enterView();
    Point p;
    modelToViewPt(m, &p);
    return p;
  }
  Point globalOf(DPoint m) {
    Point p = viewOf(m);
    LocalToGlobal(&p);
    return p;
  }
  Point globalOfView(Point p) {
    enterView();
    LocalToGlobal(&p);
    return p;
  }
  /* A model point pixels (dh, dv) away from m on screen. */
  DPoint besides(DPoint m, int dh, int dv) {
    const double z = state()->zoom;
    return makeDPt(m.x + dh / z, m.y + dv / z);
  }
  void down(DPoint m) { headlessPostEvent(mouseDown, 0, globalOf(m), 0); }
  void up(DPoint m) { headlessPostEvent(mouseUp, 0, globalOf(m), 0); }
  void click(DPoint m) {
    down(m);
    up(m);
  }
  void move(DPoint m) { headlessPostEvent(osEvt, 0xFAu << 24, globalOf(m), 0); }
  void moveGlobal(Point g) { headlessPostEvent(osEvt, 0xFAu << 24, g, 0); }
  void key(uint8_t code, uint8_t ch) {
    uint32_t message = ((uint32_t)code << 8) | ch;
    headlessPostEvent(keyDown, message, Point{0, 0}, 0);
    headlessPostEvent(keyUp, message, Point{0, 0}, 0);
  }
  void typeText(const char *s) {
    for (; *s; s++) key(0x7F, (uint8_t)*s);
  }
  void returnKey() { key(0x24, 0x0D); }

  /* The pixels of the window's view, as they show on the frame. */
  std::vector<uint32_t> viewPixels() {
    Rect content;
    GetWindowContentRect(w, &content);
    std::vector<uint32_t> all = pixelsOf(w);
    const int width = content.right - content.left;
    std::vector<uint32_t> out;
    const Rect &v = gPWinRects[0];
    for (int y = v.top; y < v.bottom; y++)
      for (int x = v.left; x < v.right; x++) out.push_back(all[(size_t)y * width + x]);
    return out;
  }
  static long differing(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
    long n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) n += a[i] != b[i];
    return n;
  }
  static long patCount() {
    long n = 0;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) n++;
    return n;
  }
  static long vertexCount(PatRec **p) {
    long n = 0;
    for (VertexRec *v = (*p)->outline;;) {
      n++;
      if ((v = v->next) == (*p)->outline) break;
    }
    return n;
  }
  static long lineCount() {
    long n = 0;
    for (ConstrLineRec *c = (*(*gCurPatDoc)->objLists)->constrLines; c; c = c->next) n++;
    return n;
  }

  WindowPtr w = nullptr;
  short refNum = -1;
  int32_t (*savedRegistered_)(int32_t, int32_t, CmdArgsRec) = nullptr;
};

#endif
