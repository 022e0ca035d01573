/*
 * toolsfixture.h: the fixture of the tool, key, tracker, frame and status strip tests: the
 * marker's strings, pictures and dialogs compiled from resources/marker, a shown marker window
 * at scale 1 with its layout and tool bar showing a marker of the model's fixture (placed
 * rectangles with outlines), every hook table
 * these tests change put back afterwards, and a snapshot of the window's pixels.
 */
#ifndef VESTAMO_MARKER_APP_TESTS_TOOLSFIXTURE_H
#define VESTAMO_MARKER_APP_TESTS_TOOLSFIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editfixture.h"
#include "marker/model/tests/placedfixture.h"
#include "marker/app/draw/mrkcolors.h"
#include "marker/app/edit/mrktrack.h"
#include "marker/app/palette/mrkframe.h"
#include "marker/app/palette/mrkstatus.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkkeys.h"
#include "marker/app/shell/mrklayout.h"
#include "marker/app/shell/mrktools.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/model/queries.h"
#include "marker/model/refreshhooks.h"
#include "patmodel/viewmap.h"
#include "platform/display/headless.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/menubar/cmdtrace.h"
#include "services/util/program.h"
#include "shell/app/apphooks.h"
#include "tools/rescomp/tests/compileonce.h"

class ToolsTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    savedPort = tbCurrentPort();
    savedProgram = gProgram;
    gProgram = kProgramMarker;
    edit = new EditServices();
    loadMarkerResources();
    initMarkerColors();
    initMarkerFrame();
    installMarkerWindows();
    installStatusStrip();
    window = newMarkerWindow();
    ASSERT_NE(window, nullptr);
    ShowWindow(window);
    SelectWindow(window);
    SetPortWindowPort(window);
    layoutMarkerWindow(window);
    windowDoc = windowMarker(window);
    /* The window shows a marker of the model's fixture, whose pieces have outlines. */
    m = new MarkerFixture();
    setWindowMarker(window, m->doc);
    doc = m->doc;
    gCurMarker = doc;
    MrkOptionRec *o = *(*doc)->options;
    o->fabricRect = {0, 0, 500, 150};
    o->markerLength = 0;
    o->flags = 0;
    (*(*doc)->params)->fabricWidth = 300;
    (*(*doc)->params)->mmPerUnit = 2;
    state()->scale = 1.0;
    gMarkerViewScale = 1.0;
    clearCmdTrace();
  }
  void TearDown() override {
    if (window) setWindowMarker(window, windowDoc);
    while (gMarkerWindow) disposeMarkerWindow(gMarkerWindow);
    for (WindowPtr w = GetWindowList(); w;) {
      WindowPtr next = GetNextWindow(w);
      disposeMarkerWindow(w);
      w = next;
    }
    delete m;
    gCurMarker = nullptr;
    delete edit;
    gMrkAppHooks = app;
    gMrkShellHooks = shell;
    gMrkToolCmdHooks = tools;
    gMrkKeyHooks = keys;
    gMrkTrackHooks = track;
    gMrkStatusHooks = status;
    gMrkFrameHooks = frame;
    gOverlapHooks = overlap;
    gRefreshHooks = refresh;
    gMrkWindowFrameHooks = windowFrame;
    gMarkerQueryHooks = queries;
    gAppHooks = appHooks;
    gMarkerViewScale = 1.0;
    gToolBarWidth = barWidth;
    gToolBarHeight = barHeight;
    gProgram = savedProgram;
    SetPort(savedPort);
    UiTest::TearDown();
  }

  /* The marker's strings, pictures and dialogs, compiled as the program's resource file is. */
  void loadMarkerResources() {
    const std::string dir = std::string(VESTAMO_SOURCE_DIR) + "/resources/marker/";
    std::string text;
    for (const char *name : {"strings.txt", "alerts.txt", "mrktools.txt", "palette.txt", "tables.txt", "settingsdlgs.txt",
                             "costinfo.txt", "prefpages.txt"}) {
      std::ifstream in(dir + name);
      std::stringstream ss;
      ss << in.rdbuf();
      text += ss.str() + "\n";
    }
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(rescomptest::compileResourceTextOnce(text, dir + "mrktools.txt", bytes, error)) << error;
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string path = ::testing::TempDir() + "tools_" + std::to_string(getpid()) + "_" +
                       info->test_suite_name() + "_" + info->name() + ".rsrc";
    ASSERT_TRUE(rescomp::saveResourceFile(path, bytes));
    ASSERT_EQ(OpenResFilePath(path.c_str(), &refNum_), noErr);
  }

  MrkStateRec *state() const { return *(*(*doc)->patDoc)->state; }
  MrkOptionRec *options() const { return *(*doc)->options; }

  /* A placed w x h rectangle at (x, y), not selected. */
  PatInstance **addPiece(double x, double y, double w = 20, double h = 20) {
    PatInstance **p = m->place(m->entry(entryCount++, w, h, 8), x, y, 0);
    EXPECT_NE(p, nullptr);
    if (p) (*p)->flags &= (uint8_t)~kInstSelected;
    return p;
  }

  /* The names of the commands recorded since the last clear, joined by spaces. */
  static std::string traced() {
    std::string s;
    for (long i = 0; i < cmdTraceCount(); i++) {
      const CmdTraceRec *r = cmdTraceAt(i);
      if (!r) continue;
      if (!s.empty()) s += " ";
      s += r->name;
    }
    return s;
  }
  static const CmdTraceRec *lastTraced(const char *name) {
    for (long i = cmdTraceCount() - 1; i >= 0; i--)
      if (const CmdTraceRec *r = cmdTraceAt(i); r && std::string(r->name) == name) return r;
    return nullptr;
  }

  /* The window's pixels as they are on the screen. */
  std::vector<uint8_t> pixels() const {
    const BitMap *bm = GetPortBitMapForCopyBits(GetWindowPort(window));
    const int rowBytes = bm->rowBytes & rowBytesMask;
    const int rows = bm->bounds.bottom - bm->bounds.top;
    const uint8_t *base = (const uint8_t *)bm->baseAddr;
    return std::vector<uint8_t>(base, base + (size_t)rowBytes * rows);
  }

  /* A window point in global coordinates, for posted events. */
 public:
  static Point globalOf(WindowPtr w, Point local) {
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(w);
    Point origin;
    GetOrigin(&origin);
    SetOrigin(0, 0);
    LocalToGlobal(&local);
    SetOrigin(origin.h, origin.v);
    SetPort(saved);
    return local;
  }

 protected:
  GrafPtr savedPort = nullptr;
  ProgramKind savedProgram = kProgramDesign;
  EditServices *edit = nullptr;
  WindowPtr window = nullptr;
  MrkDoc **doc = nullptr, **windowDoc = nullptr;
  MarkerFixture *m = nullptr;
  int32_t entryCount = 0;
  MrkAppHooks app = gMrkAppHooks;
  MrkShellHooks shell = gMrkShellHooks;
  MrkToolCmdHooks tools = gMrkToolCmdHooks;
  MrkKeyHooks keys = gMrkKeyHooks;
  MrkTrackHooks track = gMrkTrackHooks;
  MrkStatusHooks status = gMrkStatusHooks;
  MrkFrameHooks frame = gMrkFrameHooks;
  OverlapHooks overlap = gOverlapHooks;
  RefreshHooks refresh = gRefreshHooks;
  MrkWindowFrameHooks windowFrame = gMrkWindowFrameHooks;
  MarkerQueryHooks queries = gMarkerQueryHooks;
  AppHooks appHooks = gAppHooks;
  short barWidth = gToolBarWidth, barHeight = gToolBarHeight;
};

#endif
