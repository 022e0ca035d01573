// Fixture of the window tests: the headless display, the document windows set up as at start,
// the Windows and saved-state menus in the bar, and helpers that add patterns, read a window's
// pixels and press the mouse through scripted input.
#ifndef VESTAMO_SHELL_WINDOWS_TESTS_WINDOWSTEST_H
#define VESTAMO_SHELL_WINDOWS_TESTS_WINDOWSTEST_H

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/display/display.h"
#include "platform/display/headless.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/windows.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/memfail.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"
#include "shell/windows/tests/settle.h"

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    displayStart();
    while (WindowPtr w = GetWindowList()) DisposeWindow(w);
    FlushEvents(everyEvent, 0);
    EventRecord e;
    while (GetNextEvent(everyEvent, &e)) {}
    headlessReset();
    gMemFailed = 0;
    gBufferedDrawing = 0;
    gEraseOnUpdate = 1;
    initDocWindows();
    static const short kIds[] = {kWindowsMenuId, kStatesViewMenuId, kStatesTakeMenuId, kStatesRestoreMenuId};
    for (short id : kIds) {
      if (MenuHandle old = GetMenuHandle(id)) DisposeMenu(old);
      MenuHandle m = NewMenu(id, (ConstStringPtr) "\x04Menu");
      InsertMenu(m, hierMenu);
    }
  }
  void TearDown() override {
    while (WindowPtr w = nextPWindow(GetWindowList())) disposePWindow(w);
    while (WindowPtr w = GetWindowList()) DisposeWindow(w);
    static const short kIds[] = {kWindowsMenuId, kStatesViewMenuId, kStatesTakeMenuId, kStatesRestoreMenuId};
    for (short id : kIds)
      if (MenuHandle m = GetMenuHandle(id)) DisposeMenu(m);
    gBufferedDrawing = 1;
    EXPECT_EQ(gCurPatDoc, nullptr);
  }
  /* Takes the activate and update events the window manager queued, as the event loop does. */
  static void settle() { settleWindowEvents(); }
  /* A new untitled window, settled; its document is current. */
  WindowPtr openWindow() {
    EXPECT_EQ(newUntitledPWindow(), 1);
    WindowPtr w = gCurPatWindow;
    settle();
    return w;
  }
  static PatRec **addPat(const std::vector<DPoint> &pts) {
    PatRec **pat = newPat();
    Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
    memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
    VertexRec *ring = makeBoundFromPts(pat, (long)pts.size(), h);
    DisposeHandle(h);
    EXPECT_EQ(addPatWithBound(gCurPatDoc, pat, ring, 0), 1);
    for (VertexRec *v = ring;;) {
      v->flags &= (uint16_t)~kVFlagSel1;
      if ((v = v->next) == ring) break;
    }
    (*pat)->status &= (uint8_t)~kStatusSel1;
    return pat;
  }
  /* The window's content as it shows on the frame, row by row. */
  static std::vector<uint32_t> pixelsOf(WindowPtr w) {
    Rect r;
    GetWindowContentRect(w, &r);
    PixMapHandle pm = tbGetFramePixMap();
    PixMap *p = *pm;
    long rowBytes = p->rowBytes & rowBytesMask;
    std::vector<uint32_t> out;
    for (int y = r.top; y < r.bottom; y++) {
      const uint32_t *row = (const uint32_t *)(p->baseAddr + (long)(y - p->bounds.top) * rowBytes);
      for (int x = r.left; x < r.right; x++) out.push_back(row[x - p->bounds.left]);
    }
    return out;
  }
  static Point global(WindowPtr w, short h, short v) {
    Point p = {v, h};
    LocalToGlobalWindow(w, &p);
    return p;
  }
  /* A press at a window point, held while the mouse visits the others, released at the last. */
  static void press(WindowPtr w, Point local, std::vector<Point> path) {
    for (size_t i = 0; i < path.size(); i++) {
      Point g = global(w, path[i].h, path[i].v);
      if (i + 1 < path.size()) headlessPostEvent(osEvt, 0xFAu << 24, g, 0);
      else headlessPostEvent(mouseUp, 0, g, 0);
    }
    scrollBarClick(w, global(w, local.h, local.v));
  }
};

#endif
