// Scrolling a pattern window: arrow, page and thumb clicks, what a scroll marks for redrawing,
// autoscroll, invalidation of a pattern's area, and the render comparison of a scrolled window
// against a fresh full redraw, with and without offscreen layers.
#include "shell/windows/scrollbars.h"

#include <string>

#include "platform/toolbox/regions.h"
#include "shell/windows/furniture.h"
#include "shell/windows/winbuffers.h"
#include "windowstest.h"

namespace {

Point pt(short h, short v) { return Point{v, h}; }

Rect boundsOf(ControlHandle c) {
  Rect r;
  GetControlBounds(c, &r);
  return r;
}

// An arrow click moves 40, and a page moves the visible height rounded down to a multiple of 40.
// With 437 visible that is 437 / 40 * 40 = 400, so down, page and up leave y at 40, 440 and 400.
TEST_F(WindowsTest, ArrowAndPageClicksMoveByTheArrowStep) {
  WindowPtr w = openWindow();
  ScrollInfoRec *info = scrollInfoOf(w);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(GetControlReference(info->vBar), 1);
  EXPECT_EQ(GetControlReference(info->hBar), -1);
  Rect v = boundsOf(info->vBar), h = boundsOf(info->hBar);
  int32_t x, y;

  Point down = pt((short)(v.left + 7), (short)(v.bottom - 6));
  press(w, down, {down});
  getScrollPos(info, &x, 0, &y, 0);
  EXPECT_EQ(y, 40);
  Point right = pt((short)(h.right - 6), (short)(h.top + 7));
  press(w, right, {right});
  getScrollPos(info, &x, 0, &y, 0);
  EXPECT_EQ(x, 40);

  /* A page: the visible height rounded down to whole arrow steps. */
  Point page = pt((short)(v.left + 7), (short)(v.bottom - 30));
  press(w, page, {page});
  getScrollPos(info, &x, 0, &y, 0);
  EXPECT_EQ(y, 40 + info->vVisible / 40 * 40);
  Point up = pt((short)(v.left + 7), (short)(v.top + 6));
  press(w, up, {up});
  getScrollPos(info, &x, 0, &y, 0);
  EXPECT_EQ(y, info->vVisible / 40 * 40);
}

TEST_F(WindowsTest, ATotalBelowTheVisibleSizeCannotScroll) {
  WindowPtr w = openWindow();
  ScrollInfoRec *info = scrollInfoOf(w);
  setScrollValues(info, 300, 200);
  Rect port;
  GetWindowPortBounds(w, &port);
  // Clears the update that is pending so far, so that the one read further down comes from
  // setScrollTotal.
  ValidWindowRect(w, &port);
  setScrollTotal(info, info->vVisible - 10, kScrollVertical);
  EXPECT_EQ(GetControlMaximum(info->vBar), 0);
  EXPECT_EQ(GetControlValue(info->vBar), 0);
  /* The value was pulled back: the whole window is redrawn. */
  Rect upd;
  ASSERT_TRUE(GetWindowUpdateBounds(w, &upd));
  EXPECT_TRUE(EqualRect(&upd, &port));
  int32_t x, y;
  getScrollPos(info, &x, 1, &y, 1);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 0);
}

/* What a scroll left dirty in a layer, as a region equal to the union of the rectangles. */
bool dirtyIs(OffscreenLayerHandle layer, std::vector<Rect> rects) {
  RgnHandle want = NewRgn(), one = NewRgn();
  for (const Rect &r : rects) {
    RectRgn(one, &r);
    UnionRgn(want, one, want);
  }
  // Regions compare by area, so the order of the rectangles and their overlaps do not matter.
  bool same = EqualRgn(want, (*layer)->dirty);
  DisposeRgn(want);
  DisposeRgn(one);
  return same;
}

// A negative delta moves the contents up: -40 uncovers the bottom 40 rows, 25 uncovers the top 25,
// and one row more than the visible height uncovers the whole view. The 15-pixel column at the
// right edge is expected dirty in every case. The layers exist although the fixture turns buffered
// drawing off.
TEST_F(WindowsTest, AScrollBeyondTheViewRedrawsAllOfItAndASmallOneOnlyTheUncoveredStrip) {
  WindowPtr w = openWindow();
  ScrollInfoRec *info = scrollInfoOf(w);
  WinBuffersRec *buffers = windowBuffersOf(w);
  ASSERT_NE(buffers, nullptr);
  ASSERT_NE(buffers->base, nullptr);
  Rect port;
  GetWindowPortBounds(w, &port);
  Rect strip = {port.top, (short)(port.right - 15), port.bottom, port.right};
  const Rect &view = info->vView;
  struct Case {
    int32_t delta;
    Rect uncovered;
  } aCase[] = {
      {-40, Rect{(short)(view.bottom - 40), view.left, view.bottom, view.right}},
      {25, Rect{view.top, view.left, (short)(view.top + 25), view.right}},
      {-(info->vVisible + 1), view},
  };
  for (const Case &c : aCase) {
    // Emptied for each case because a scroll adds to the dirty regions and does not replace them.
    SetEmptyRgn((*buffers->base)->dirty);
    SetEmptyRgn((*buffers->overlay)->dirty);
    beginScrollOnBar(info->vBar);
    scrollWindowContents(w, c.delta);
    EXPECT_TRUE(dirtyIs(buffers->base, {c.uncovered, strip})) << c.delta;
    EXPECT_TRUE(dirtyIs(buffers->overlay, {c.uncovered, strip})) << c.delta;
  }
}

std::vector<int32_t> gWaits;
// Takes the place of the real wait, so the rounds run without a pause and their lengths can be
// compared.
void recordWait(int32_t ticks) { gWaits.push_back(ticks); }

// Round 1 waits 30 ticks and rounds 2 to 9 wait 20 / n in whole ticks: 10, 6, 5, 4, 3, 2, 2, 2.
// From round 10 the delay is 0 and the hook is not called, so eleven rounds record nine waits. A
// point inside the view sets the count back to 0.
TEST_F(WindowsTest, AutoscrollWaitsLessEachRoundWhileTheMouseStaysOutside) {
  WindowPtr w = openWindow();
  SetPortWindowPort(w);
  layoutPWindow(w);
  gWaits.clear();
  gAutoScrollWait = recordWait;
  gAutoScrollRounds = 0;
  Point outside = pt((short)(gPWinRects[0].left + 10), (short)(gPWinRects[0].bottom + 3));
  Point inside = pt((short)(gPWinRects[0].left + 10), (short)(gPWinRects[0].top + 10));
  EXPECT_TRUE(isOutsideView(outside));
  EXPECT_FALSE(isOutsideView(inside));
  /* The mouse rests at the frame's corner, outside the view. */
  for (int i = 0; i < 11; i++) EXPECT_EQ(waitAutoScroll(outside), 1) << i;
  EXPECT_EQ(gWaits, (std::vector<int32_t>{30, 10, 6, 5, 4, 3, 2, 2, 2}));
  for (int n = 1; n <= 11; n++) EXPECT_EQ(autoScrollDelay(n), n == 1 ? 30 : n < 10 ? 20 / n : 0);
  EXPECT_EQ(waitAutoScroll(inside), 0);
  EXPECT_EQ(gAutoScrollRounds, 0);
  gWaits.clear();
  // With gAutoScroll set the answer is 1 at once, and no wait is recorded.
  gAutoScroll = 1;
  EXPECT_EQ(waitAutoScroll(outside), 1);
  EXPECT_TRUE(gWaits.empty());
  gAutoScroll = 0;
  gAutoScrollWait = [](int32_t) {};
}

// invalPat clears gEraseOnUpdate even for a null pattern, where it invalidates nothing. The
// window's next update sets it to 1 again.
TEST_F(WindowsTest, InvalPatInvalidatesThePatternsAreaAndClearsEraseOnUpdate) {
  WindowPtr w = openWindow();
  Rect port, upd;
  GetWindowPortBounds(w, &port);
  ValidWindowRect(w, &port);

  gEraseOnUpdate = 1;
  invalPat(nullptr);
  EXPECT_EQ(gEraseOnUpdate, 0);
  EXPECT_FALSE(GetWindowUpdateBounds(w, &upd));

  PatRec **pat = addPat({{100, 80}, {160, 80}, {160, 120}, {100, 120}});
  Rect box;
  GetRegionBounds((*pat)->region, &box);
  gEraseOnUpdate = 1;
  invalPat(pat);
  EXPECT_EQ(gEraseOnUpdate, 0);
  ASSERT_TRUE(GetWindowUpdateBounds(w, &upd));
  // The area is the region's bounds grown by 31 on each side: bounds from 80 to 120 down would
  // give 49 to 151.
  Rect want = {(short)(box.top - 31), (short)(box.left - 31), (short)(box.bottom + 31), (short)(box.right + 31)};
  EXPECT_TRUE(EqualRect(&upd, &want)) << upd.left << "," << upd.top << " " << upd.right << "," << upd.bottom;
  updateWindowByType(w);
  EXPECT_EQ(gEraseOnUpdate, 1);

  /* Scrolled: the same pattern lies elsewhere in the window. */
  ValidWindowRect(w, &port);
  setScrollValues(scrollInfoOf(w), 30, 20);
  SetPortWindowPort(w);
  setOriginFromScroll(w);
  invalPat(pat);
  SetOrigin(0, 0);
  ASSERT_TRUE(GetWindowUpdateBounds(w, &upd));
  // The origin is the scroll position less the ruler's size, so a point of the page shows at its
  // own coordinate plus gRulerLeft - 30 and gRulerTop - 20. invalPat depends on that origin being
  // set in the port beforehand.
  OffsetRect(&want, (short)(gRulerLeft - 30), (short)(gRulerTop - 20));
  EXPECT_TRUE(EqualRect(&upd, &want));
}

TEST_F(WindowsTest, TheThumbSetsTheOriginTheLayoutGives) {
  WindowPtr w = openWindow();
  ScrollInfoRec *info = scrollInfoOf(w);
  Rect h = boundsOf(info->hBar);
  // The left arrow and the thumb each take 16 pixels, so with the value at 0 the thumb's middle is
  // at left + 24.
  Point thumb = pt((short)(h.left + 24), (short)(h.top + 7));
  Point middle = pt((short)((h.left + h.right) / 2), (short)(h.top + 7));
  press(w, thumb, {middle, middle});
  int32_t x, y;
  getScrollPos(info, &x, 0, &y, 0);
  EXPECT_GT(x, 100);
  short oh, ov;
  getScrollOrigin(w, &oh, &ov);
  EXPECT_EQ(oh, x - gRulerLeft);
  EXPECT_EQ(ov, y - gRulerTop);
  SetPortWindowPort(w);
  setOriginFromScroll(w);
  Point origin;
  GetOrigin(&origin);
  EXPECT_EQ(origin.h, oh);
  EXPECT_EQ(origin.v, ov);
  SetOrigin(0, 0);

  /* Released far from the bar: nothing moves. */
  Point away = pt((short)(h.right - 40), (short)(h.top - 300));
  press(w, middle, {away, away});
  int32_t x2, y2;
  getScrollPos(info, &x2, 0, &y2, 0);
  EXPECT_EQ(x2, x);
}

// kUnbuffered and kNoLayers both run with gBufferedDrawing at 0. They differ in that the first
// still has layers attached, which scrolls and invalidations go on marking.
enum Mode { kUnbuffered, kBuffered, kNoLayers };

class RenderComparison : public WindowsTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(RenderComparison, AScrolledWindowEqualsAFreshRedraw) {
  gBufferedDrawing = GetParam() == kBuffered;
  WindowPtr w = openWindow();
  if (GetParam() == kNoLayers) {
    WindowInfoRec **info = getWindowInfo(w);
    // Once the pointer is cleared as well, windowBuffersOf returns null and invalidation goes to
    // the window itself.
    disposeWindowBuffers((*info)->buffers);
    (*info)->buffers = nullptr;
  }
  /* Patterns scattered over the page, some wider than the view. */
  for (int i = 0; i < 24; i++) {
    // Six columns by four rows, with shapes that widen by 7 per index: pattern 7 starts at x = 37
    // + 173 = 210 and y = 23 + 211 = 234, and its top edge runs 120 + 49 = 169 across.
    double x = 37 + (i % 6) * 173, y = 23 + (i / 6) * 211;
    addPat({{x, y}, {x + 120 + i * 7, y + 15}, {x + 90, y + 140}, {x - 20, y + 60}});
  }
  Rect port;
  GetWindowPortBounds(w, &port);
  InvalWindowRect(w, &port);
  settle();
  ScrollInfoRec *info = scrollInfoOf(w);
  Rect v = boundsOf(info->vBar), h = boundsOf(info->hBar);
  Point down = pt((short)(v.left + 7), (short)(v.bottom - 6));
  Point up = pt((short)(v.left + 7), (short)(v.top + 6));
  Point pageDown = pt((short)(v.left + 7), (short)(v.bottom - 30));
  Point right = pt((short)(h.right - 6), (short)(h.top + 7));
  Point left = pt((short)(h.left + 6), (short)(h.top + 7));
  press(w, down, {down});
  press(w, down, {down, down, down});    /* held: repeats */
  press(w, pageDown, {pageDown});
  press(w, right, {right});
  Rect hb = boundsOf(info->hBar);
  int32_t x, y;
  getScrollPos(info, &x, 1, &y, 1);
  /* The thumb, dragged a third of the way along. */
  short thumbAt = (short)(hb.left + 16 + (hb.right - hb.left - 48) * x / GetControlMaximum(info->hBar));
  // The 48 is two 16-pixel arrows and the 16-pixel thumb. On a bar 400 wide, at position 40 of
  // 800, the thumb starts 16 + 352 * 40 / 800 = 33 from the left, and 8 more is its middle.
  Point grab = pt((short)(thumbAt + 8), (short)(h.top + 7));
  Point drop = pt((short)(hb.left + (hb.right - hb.left) / 3), (short)(h.top + 7));
  press(w, grab, {drop, drop});
  press(w, left, {left});
  press(w, up, {up});
  getScrollPos(info, &x, 0, &y, 0);
  // If the presses had left the window unscrolled, the comparison below would prove nothing about
  // scrolling.
  EXPECT_GT(y, 0);
  EXPECT_GT(x, 40);
  settle();
  std::vector<uint32_t> scrolled = pixelsOf(w);

  InvalWindowRect(w, &port);
  updateWindowByType(w);
  std::vector<uint32_t> fresh = pixelsOf(w);
  ASSERT_EQ(scrolled.size(), fresh.size());
  long differ = 0, ink = 0;
  long width = port.right - port.left;
  long firstX = -1, firstY = -1;
  for (size_t i = 0; i < fresh.size(); i++) {
    if ((fresh[i] & 0xFFFFFF) == 0) ink++;
    if (scrolled[i] != fresh[i]) {
      // The first differing index is kept as a column and a row for the failure message.
      if (!differ) firstX = (long)i % width, firstY = (long)i / width;
      differ++;
    }
  }
  EXPECT_EQ(differ, 0) << "first at " << firstX << "," << firstY << " of " << port.right << "x"
                       << port.bottom;
  EXPECT_GT(ink, 500);  /* the patterns and ruler ticks are there to compare */
}

INSTANTIATE_TEST_SUITE_P(Modes, RenderComparison, ::testing::Values(kUnbuffered, kBuffered, kNoLayers),
                         [](const ::testing::TestParamInfo<Mode> &i) {
                           return std::string(i.param == kUnbuffered ? "Unbuffered"
                                              : i.param == kBuffered ? "Buffered"
                                                                     : "WithoutLayers");
                         });

}  // namespace
