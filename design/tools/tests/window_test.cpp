// Clicks in a real pattern window, through the window's click entry: handles appear at the
// vertex's pixel and go again, drawn directly and through the offscreen layers.
#include "shell/windows/tests/windowstest.h"

#include "design/tools/hiding.h"
#include "design/tools/patclick.h"
#include "design/tools/selection.h"
#include "output/draw/hilite.h"
#include "patmodel/objkinds.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "shell/windows/winbuffers.h"

namespace {

// Sends clicks through doPatWindowClick to a real pattern window and judges them by selection
// state and, for handles, by pixels read back. Each test adds a rectangle, invalidates the buffers
// and the view, and settles, so that its starting picture shows the pattern before the first
// click. The redraw function also serves as the hilite hook while a test runs, and every test runs
// once with gBufferedDrawing at 0 and once at 1.
void redrawWindowLayers(void) {
  if (!gCurPatWindow) return;
  Rect r;
  GetWindowPortBounds(gCurPatWindow, &r);
  invalWindowBuffers(gCurPatWindow, r, 3);
}

class WindowClickTest : public WindowsTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    gHiliteRedrawHook = redrawWindowLayers;
    gBufferedDrawing = (unsigned char)GetParam();
  }
  void TearDown() override {
    // An empty function takes the hook's place before the base class tears down, so nothing there
    // can redraw through it.
    gHiliteRedrawHook = [] {};
    WindowsTest::TearDown();
  }
  /* The window point of a model point, scrolled as the window draws it. */
  Point windowPtOf(WindowPtr w, DPoint model) {
    SetPortWindowPort(w);
    setOriginFromScroll(w);
    Point p;
    modelToViewPt(model, &p);
    Rect port;
    // While the scroll is set the port's bounds start at the scroll origin. With bounds starting
    // at h 30, v 40, a view point at h 50, v 90 becomes window point h 20, v 50.
    GetPortBounds(GetWindowPort(w), &port);
    SetOrigin(0, 0);
    return Point{(short)(p.v - port.top), (short)(p.h - port.left)};
  }
  uint32_t pixelAt(WindowPtr w, Point local) {
    Rect content;
    GetWindowContentRect(w, &content);
    std::vector<uint32_t> px = pixelsOf(w);
    // The pixels lie row by row at content width, so the point must be inside the content.
    return px[(size_t)local.v * (size_t)(content.right - content.left) + (size_t)local.h];
  }
  void clickAt(WindowPtr w, Point local, EventModifiers mods) {
    EventRecord e = {};
    e.what = mouseDown;
    e.where = global(w, local.h, local.v);
    e.modifiers = mods;
    doPatWindowClick(w, &e);
    settle();
  }
};

}  // namespace

TEST_P(WindowClickTest, ClickShowsTheHandleAndShiftClickTakesItAway) {
  WindowPtr w = openWindow();
  PatRec **pat = addPat({{20, 20}, {120, 20}, {120, 100}, {20, 100}});
  makePatRgn(pat);
  redrawWindowLayers();
  InvalWindowRect(w, &gPWinRects[0]);
  settle();
  VertexRec *v = (*pat)->outline->next;  /* (120, 20) */
  Point at = windowPtOf(w, v->pos);
  /* A pixel inside the handle's disc but off the outline. */
  Point inDisc = {(short)(at.v + 3), (short)(at.h + 2)};
  // Read before the click: the last check compares with it to show that deselecting restores the
  // picture.
  const uint32_t before = pixelAt(w, inDisc);
  clickAt(w, at, 0);
  EXPECT_TRUE(isVertexSelected(v, 1));
  EXPECT_EQ(selCount(4), 1);
  EXPECT_NE(pixelAt(w, inDisc), before);
  clickAt(w, at, shiftKey);
  EXPECT_FALSE(isVertexSelected(v, 1));
  EXPECT_EQ(pixelAt(w, inDisc), before);
}

TEST_P(WindowClickTest, HideAndShowAllRedrawTheWindow) {
  WindowPtr w = openWindow();
  PatRec **pat = addPat({{20, 20}, {120, 20}, {120, 100}, {20, 100}});
  makePatRgn(pat);
  redrawWindowLayers();
  InvalWindowRect(w, &gPWinRects[0]);
  settle();
  Point inside = windowPtOf(w, makeDPt(70, 60));
  clickAt(w, inside, 0);
  ASSERT_TRUE(isPatSelected(pat, 1));
  EXPECT_EQ(hideSelection(), 1);
  settle();
  EXPECT_TRUE((*pat)->attrs & kAttrLocked);
  // The same click that selected the pattern must now find nothing, since hiding took it out of
  // reach.
  clickAt(w, inside, 0);
  EXPECT_TRUE(isNothingSelected());
  EXPECT_EQ(showAllHidden(), 1);
  settle();
  EXPECT_TRUE(isPatSelected(pat, 1));
}

INSTANTIATE_TEST_SUITE_P(DirectAndLayered, WindowClickTest, ::testing::Values(0, 1));
