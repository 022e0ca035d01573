/*
 * patwindow_test.cpp: pattern window records with their documents, and the mouse-up of a
 * pattern window's layout areas.
 */
#include <gtest/gtest.h>

#include "patmodel/patdoc.h"
#include "patmodel/patwindow.h"
#include "patmodel/tests/patmodeltest.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/windows.h"
#include "services/ui/memfail.h"
#include "services/util/doubleclick.h"
#include "patmodel/windowinfo.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

/* Every allocation may fail: each run ends with nil, no current document and no block left;
   the run that succeeds gives a pattern window record holding the current document. */
TEST(PatWindow, NewWindowInfoFailsCleanlyAndOwnsItsDocument) {
  makeToolboxPort();
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    const long n = sweep.n();
    long live = tbMemLiveBlocks();
    gCurPatDoc = nullptr;
    WindowInfoRec **info = sweep.run([&] { return newWindowInfo(); });
    bool fired = sweep.fired();
    if (!fired) {
      ASSERT_NE(info, nullptr);
      EXPECT_EQ((*info)->winType, kWinPattern);
      EXPECT_EQ((*info)->doc, gCurPatDoc);
      EXPECT_EQ((*info)->scrollInfo, nullptr);
      EXPECT_EQ((*info)->buffers, nullptr);
      disposeWindowInfo(info);
      EXPECT_EQ(gCurPatDoc, nullptr) << "the current document went with its window";
      gCurPatDoc = nullptr;
      EXPECT_EQ(tbMemLiveBlocks(), live);
      return;
    }
    EXPECT_EQ(info, nullptr) << "failing allocation " << n;
    EXPECT_EQ(gCurPatDoc, nullptr);
    EXPECT_EQ(tbMemLiveBlocks(), live) << "failing allocation " << n;
  });
  gMemFailed = 0;
  disposeWindowInfo(nullptr);
}

TEST(PatWindow, NewDocumentIsNamedAfterTheCurrentPatternWindow) {
  makeToolboxPort();
  Rect r{40, 40, 240, 340};
  WindowPtr w = NewCWindow(nullptr, &r, (ConstStringPtr) "\x07" "JACKET1", 1, documentProc,
                           kWindowInFront, 1, 0);
  ASSERT_NE(w, nullptr);
  gCurPatWindow = w;
  PatDoc **doc = newPatDoc();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ((*doc)->fileInfo.name[0], 7);
  EXPECT_EQ(memcmp((*doc)->fileInfo.name + 1, "JACKET1", 7), 0);
  EXPECT_EQ((*doc)->fileInfo.dirID, 0);
  disposePatDoc(doc);
  gCurPatWindow = nullptr;
  DisposeWindow(w);
}

/* A mouse-up in a layout rectangle arms the double-click detector, with the position made
   local; one outside leaves it alone. The caller's port stays current. */
TEST(PatWindow, PaletteMouseUpConvertsAndArmsTheDoubleClick) {
  makeToolboxPort();
  Rect r{100, 50, 300, 450};  /* top 100, left 50 */
  WindowPtr w = NewCWindow(nullptr, &r, nullptr, 1, documentProc, kWindowInFront, 1, 0);
  ASSERT_NE(w, nullptr);
  for (Rect &x : gPWinRects) x = Rect{0, 0, 0, 0};
  gPWinRects[5] = Rect{30, 0, 200, 40};  /* a tool column */
  GrafPtr before;
  GetPort(&before);

  EventRecord up{};
  up.what = mouseUp;
  up.when = 1000;
  up.where = Point{140, 60};  /* global: local (40, 10) */
  notePaletteMouseUp(w, &up);
  EXPECT_EQ(up.where.v, 40);
  EXPECT_EQ(up.where.h, 10);
  GrafPtr after;
  GetPort(&after);
  EXPECT_EQ(after, before);
  EventRecord down{};
  down.what = mouseDown;
  down.when = 1001;
  down.where = Point{42, 12};
  EXPECT_TRUE(isDoubleClick(&down));

  /* Outside every rectangle: the earlier mouse-up stays the recorded one. */
  EventRecord far = up;
  far.when = 1002;
  far.where = Point{150 + 100, 300 + 50};
  notePaletteMouseUp(w, &far);
  down.where = Point{41, 11};
  down.when = 1003;
  EXPECT_TRUE(isDoubleClick(&down));
  DisposeWindow(w);
}

}  // namespace
