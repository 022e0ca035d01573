// The zoom of pattern windows: steps and their limits, the anchor staying put, fitting
// rectangles and the drawing, the remembered views; and the zoom keys posted from raw input.
#include "shell/views/zoom.h"

#include <gtest/gtest.h>

#include <math.h>

#include <random>

#include "patmodel/docview.h"
#include "platform/toolbox/tbtime.h"
#include "patmodel/windowinfo.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "shell/views/rulers.h"
#include "shell/views/zoomctl.h"
#include "shell/windows/furniture.h"
#include "shell/windows/tests/windowstest.h"

namespace {

class ZoomTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    window_ = openWindow();
    ASSERT_NE(gCurPatDoc, nullptr);
    setPageSize(gCurPatDoc, 200, 300);
    setRulerOffsets();
    layoutPWindow(window_);
    clearBeepLog();
    alertLogClear();
  }
  DocStateRec *st() { return *(*gCurPatDoc)->state; }
  /* The window point at which a model point shows now. */
  void windowPointOf(DPoint m, double *h, double *v) {
    short oh, ov;
    getScrollOrigin(window_, &oh, &ov);
    *h = m.x * st()->zoom - oh;
    *v = m.y * st()->zoom - ov;
  }
  DPoint modelPointAt(Point w) {
    short oh, ov;
    getScrollOrigin(window_, &oh, &ov);
    return makeDPt((w.h + oh) / st()->zoom, (w.v + ov) / st()->zoom);
  }
  WindowPtr window_ = nullptr;
};

TEST_F(ZoomTest, StepInThenOutEndsSlightlyBelowTheStart) {
  gWheelPoint = Point{200, 300};
  ASSERT_EQ(zoomByStep(1), 1);
  EXPECT_DOUBLE_EQ(st()->zoom, 1.2);
  EXPECT_FLOAT_EQ(st()->pixelsPerCm, 6.0f);
  ASSERT_EQ(zoomByStep(0), 1);
  EXPECT_EQ(st()->zoom, 1.2 * 0.833333333333333);
  EXPECT_LT(st()->zoom, 1.0);
  EXPECT_EQ(gBeepCount, 0);
}

TEST_F(ZoomTest, LimitsRefuseAtTheMaximumAndClampJustBelowIt) {
  double maxZoom = st()->maxZoom;
  EXPECT_DOUBLE_EQ(maxZoom, 0.95 * 30000 / (5 * 300.0));
  st()->zoom = maxZoom;
  double z = maxZoom * 1.2;
  EXPECT_EQ(checkZoomLimits(&z), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepZoomMax);
  st()->zoom = maxZoom * 0.99;
  z = st()->zoom * 1.2;
  EXPECT_EQ(checkZoomLimits(&z), 1);
  EXPECT_EQ(z, maxZoom);
  EXPECT_EQ(gBeepCount, 2);
  /* The minimum: refused at it, clamped below it. */
  double minZoom = minZoomOf(gCurPatDoc);
  EXPECT_DOUBLE_EQ(minZoom, 50.0 / (5 * 200.0));
  st()->zoom = minZoom;
  z = minZoom * 0.8;
  EXPECT_EQ(checkZoomLimits(&z), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepZoomMin);
  st()->zoom = 1.0;
  z = minZoom / 2;
  EXPECT_EQ(checkZoomLimits(&z), 1);
  EXPECT_EQ(z, minZoom);
}

TEST_F(ZoomTest, ImperialLimitsUseCentimetresOnBothSides) {
  (*gCurPatDoc)->units = kUnitsImperial;
  setPageSize(gCurPatDoc, 40, 100);
  EXPECT_DOUBLE_EQ(st()->maxZoom, 0.95 * 30000 / (5 * 254.0));
  EXPECT_DOUBLE_EQ(minZoomOf(gCurPatDoc), 50.0 / (5 * 101.6));
  /* A zoom-out step from just above the minimum goes down to it, never up. */
  st()->zoom = minZoomOf(gCurPatDoc) * 1.1;
  double before = st()->zoom;
  gWheelPoint = Point{200, 300};
  ASSERT_EQ(zoomByStep(0), 1);
  EXPECT_LT(st()->zoom, before);
}

TEST_F(ZoomTest, AnchorPointStaysOnItsPixel) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> zoom(0.3, 8.0);
  const Rect view = gPWinRects[0];
  std::uniform_int_distribution<int> ah(view.left, view.right - 1), av(view.top, view.bottom - 1);
  int checked = 0;
  for (int i = 0; i < 200; i++) {
    setZoom(zoom(rng), 1, Point{0, 0});
    /* Scroll to the middle of the range so that no bar meets an end on the next zoom. */
    ScrollInfoRec *info = scrollInfoOf(window_);
    setScrollValues(info, GetControlMaximum(info->hBar) / 2, GetControlMaximum(info->vBar) / 2);
    Point anchor = {(short)av(rng), (short)ah(rng)};
    DPoint m = modelPointAt(anchor);
    double z = zoom(rng);
    int32_t h0 = 0, v0 = 0;
    getScrollPos(info, &h0, 1, &v0, 1);
    setZoom(z, 0, anchor);
    int32_t h1 = 0, v1 = 0;
    getScrollPos(info, &h1, 1, &v1, 1);
    if (h1 == 0 || v1 == 0 || h1 == GetControlMaximum(info->hBar) || v1 == GetControlMaximum(info->vBar))
      continue;  /* clamped at an end: the point may move */
    double wh, wv;
    windowPointOf(m, &wh, &wv);
    EXPECT_NEAR(wh, anchor.h, 1.0) << "zoom " << z << " h " << h0 << "->" << h1 << " v " << v0 << "->" << v1 << " m " << m.x << "," << m.y;
    EXPECT_NEAR(wv, anchor.v, 1.0) << "zoom " << z;
    checked++;
  }
  EXPECT_GT(checked, 100);
}

TEST_F(ZoomTest, ZoomToRectCapsAtTheMaximumWithoutABeep) {
  Rect tiny = {100, 100, 101, 101};
  SetPortWindowPort(window_);
  setOriginFromScroll(window_);
  zoomToRect(&tiny, 1.0);
  EXPECT_EQ(st()->zoom, st()->maxZoom);
  EXPECT_EQ(st()->prevZoom, 1.0);
  EXPECT_EQ(gBeepCount, 0);
  EXPECT_EQ(st()->lastView.zoom, st()->maxZoom);
  /* No minimum there either. */
  Rect huge = {0, 0, 30000, 30000};
  SetPortWindowPort(window_);
  setOriginFromScroll(window_);
  zoomToRect(&huge, 1.0);
  EXPECT_LT(st()->zoom, minZoomOf(gCurPatDoc));
}

TEST_F(ZoomTest, FitMovesContentOffNegativeCoordinatesAndMarksTheDocument) {
  PatRec **a = addPat({{-40, 60}, {60, 60}, {60, 160}, {-40, 160}});
  PatRec **b = addPat({{200, -30}, {300, -30}, {300, 70}, {200, 70}});
  (void)b;
  Rect ab;
  calcPatBounds(a, &ab);
  st()->dispA = (uint8_t)(st()->dispA & ~kDispAModified);
  st()->autosaveDirty = 0;
  zoomToFit(0);
  /* The union started at (-40, -30): everything moved by (140, 130), so it starts at 100. */
  Rect u = {32767, 32767, -32767, -32767};
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    Rect r;
    calcPatBounds(p, &r);
    int dh = (int)lround((*p)->pendingOffset.x), dv = (int)lround((*p)->pendingOffset.y);
    if (r.left + dh < u.left) u.left = (short)(r.left + dh);
    if (r.top + dv < u.top) u.top = (short)(r.top + dv);
  }
  EXPECT_EQ(u.left, 100);
  EXPECT_EQ(u.top, 100);
  EXPECT_TRUE(st()->dispA & kDispAModified);
  EXPECT_EQ(st()->autosaveDirty, 1);
  EXPECT_EQ(st()->unitView.zoom, 1.0);
  EXPECT_NE(st()->zoom, 1.0);
}

TEST_F(ZoomTest, FitOfContentAtPositiveCoordinatesLeavesTheDocumentAlone) {
  addPat({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
  st()->dispA = (uint8_t)(st()->dispA & ~kDispAModified);
  zoomToFit(0);
  EXPECT_FALSE(st()->dispA & kDispAModified);
  /* The drawing's centre comes to the view's centre. */
  double h, v;
  windowPointOf(makeDPt(150, 150), &h, &v);
  const Rect &view = gPWinRects[0];
  EXPECT_NEAR(h, (view.left + view.right) / 2.0, 1.0);
  EXPECT_NEAR(v, (view.top + view.bottom) / 2.0, 1.0);
}

TEST_F(ZoomTest, RememberedViewsAndReset) {
  gWheelPoint = Point{200, 300};
  setZoom(2.0, 1, Point{0, 0});
  EXPECT_EQ(st()->unitView.zoom, 1.0);
  EXPECT_EQ(st()->lastView.zoom, 2.0);
  resetViewCmd();
  EXPECT_EQ(st()->zoom, 1.0);
  EXPECT_EQ(st()->lastView.zoom, 2.0);
  ViewRec v;
  getPWindowView(&v, window_);
  EXPECT_EQ(v.hScroll, 0);
  EXPECT_EQ(v.vScroll, 0);
  /* Already at 1:1 and (0, 0): nothing. */
  st()->lastView.zoom = 3.0;
  resetViewCmd();
  EXPECT_EQ(st()->lastView.zoom, 3.0);
}

TEST_F(ZoomTest, ViewsOfOtherWindowsAreRefusedWithAnInternalMessage) {
  Rect r = {50, 50, 150, 150};
  WindowPtr other = NewCWindow(nullptr, &r, (ConstStringPtr) "\x01x", 0, 0, kWindowInFront, 0, 0);
  ViewRec v = {7.0, 1, 2};
  getPWindowView(&v, other);
  EXPECT_EQ(v.zoom, 7.0);
  setPWindowView(&v, other);
  ASSERT_EQ(alertLogCount(), 2);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(0, &rec));
  EXPECT_EQ(rec.kind, kAlertLogInternal);
  EXPECT_EQ(std::string((const char *)rec.text + 1, rec.text[0]), "can't get a view of a non-pwindow");
  ASSERT_TRUE(alertLogGet(1, &rec));
  EXPECT_EQ(std::string((const char *)rec.text + 1, rec.text[0]), "can't set a view of a non-pwindow");
  DisposeWindow(other);
  SelectWindow(window_);
  settle();
}

TEST_F(ZoomTest, RealSizeAndTypedPercentage) {
  zoomToRealSize();
  EXPECT_DOUBLE_EQ(st()->zoom, gRealSizeZoom);
  zoomToRealSize();
  EXPECT_EQ(gLastBeepMessage, kBeepRealSize);
  setZoom(1.0, 1, Point{0, 0});
  startZoomEntry();
  ASSERT_EQ(st()->editMode, kEditModeZoomEntry);
  valueEntryKey(27, 0x35);  /* escape empties the field */
  for (char c : std::string("100")) valueEntryKey(c, 0);
  valueEntryKey('x', 0);    /* ignored */
  valueEntryKey(13, 0x24);
  EXPECT_EQ(st()->editMode, 0);
  EXPECT_DOUBLE_EQ(st()->zoom, gRealSizeZoom);
}

TEST_F(ZoomTest, ZoomBoxClickJumpsBetweenTheTwoViews) {
  /* At 1:1 with a last view at 1:1 too: nothing. */
  EventRecord e{mouseDown, 0, TickCount(), global(window_, 10, gPWinRects[3].top + 2), 0};
  zoomBoxClick(&e);
  EXPECT_EQ(st()->zoom, 1.0);
  setZoom(2.5, 1, Point{0, 0});
  zoomBoxClick(&e);
  EXPECT_EQ(st()->zoom, 1.0);
  zoomBoxClick(&e);
  EXPECT_EQ(st()->zoom, 2.5);
}

TEST_F(ZoomTest, RawInputBecomesZoomKeys) {
  SelectWindow(window_);
  settle();
  st()->tool = 0;
  Point where = global(window_, 300, 250);
  EXPECT_TRUE(docWndProc(kRawWheel, where, 1));
  EXPECT_EQ(gWheelPoint.h, 300);
  EXPECT_EQ(gWheelPoint.v, 250);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ(e.message & 0xFFFF, (uint32_t)kWheelInKeyMsg);
  docWndProc(kRawWheel, where, -3);
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ(e.message & 0xFFFF, (uint32_t)kWheelOutKeyMsg);
  docWndProc(kRawMiddleDown, where, 0);
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ(e.message & 0xFFFF, (uint32_t)kZoomKeyMsg);
  EXPECT_TRUE(docWndProc(kRawSpaceClick, where, 0));
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ(e.message & 0xFFFF, (uint32_t)kPanKeyMsg);
  /* With tool 8 the wheel and the pan do nothing; the middle button still works. */
  st()->tool = kNoWheelTool;
  docWndProc(kRawWheel, where, 1);
  EXPECT_FALSE(docWndProc(kRawSpaceClick, where, 0));
  EXPECT_FALSE(EventAvail(keyDownMask, &e));
  docWndProc(kRawMiddleDown, where, 0);
  EXPECT_TRUE(GetNextEvent(keyDownMask, &e));
}

TEST_F(ZoomTest, TwoZoomKeyPressesFitOnePressTogglesZoomMode) {
  addPat({{100, 100}, {300, 100}, {300, 300}, {100, 300}});
  SelectWindow(window_);
  settle();
  Point where = global(window_, 300, 250);
  EventRecord first{keyDown, kZoomKeyMsg, TickCount(), where, 0};
  headlessPostEvent(keyDown, kZoomKeyMsg, where, 0);
  doZoomKey(&first);
  EXPECT_NE(st()->zoom, 1.0);
  EXPECT_EQ(st()->editMode, 0);
  EXPECT_FALSE(EventAvail(keyDownMask, &first));
  /* One press: the zoom mode goes on (the default tracking gives no rectangle). */
  double z = st()->zoom;
  EventRecord one{keyDown, kZoomKeyMsg, TickCount(), where, 0};
  doZoomKey(&one);
  EXPECT_EQ(st()->editMode, kEditModeZoom);
  EXPECT_EQ(st()->snapMode, kSnapOff);
  EXPECT_EQ(st()->zoom, z);
  toggleZoomMode();
  EXPECT_EQ(st()->editMode, 0);
}

TEST_F(ZoomTest, EveryZoneOfTheZoomControlCanBeClicked) {
  /* Clicks through the window, inside the control as it is laid out: the zoom-in zone lies
     inside a control no wider than the palette. */
  const Rect c = gPWinRects[2];
  ASSERT_LE(c.right, gPaletteWidth);
  const short v = (short)(c.top + 5);
  auto click = [&](short h) {
    EventRecord e{mouseDown, 0, TickCount(), global(window_, h, v), 0};
    EXPECT_EQ(viewWindowClick(window_, &e), 1) << h;
  };
  click((short)(c.right - 3));
  EXPECT_DOUBLE_EQ(st()->zoom, 1.2);
  click((short)(c.left + 3));
  EXPECT_DOUBLE_EQ(st()->zoom, 1.2 * 0.833333333333333);
  click((short)((c.left + c.right) / 2));
  EXPECT_EQ(st()->editMode, kEditModeZoom);
  click((short)((c.left + c.right) / 2));
  EXPECT_EQ(st()->editMode, 0);
}

TEST_F(ZoomTest, ZoneEdgesKeepTheirProportions) {
  /* 18 | 44 | 18 in a control 80 pixels wide; the palette-wide 57 keeps three zones. */
  EXPECT_EQ(zoomControlZoneEdge(1, 80), 18);
  EXPECT_EQ(zoomControlZoneEdge(2, 80), 62);
  EXPECT_EQ(zoomControlZoneEdge(1, 57), 13);
  EXPECT_EQ(zoomControlZoneEdge(2, 57), 44);
}

TEST_F(ZoomTest, HandPanTogglesTheSavedSnapMode) {
  st()->snapMode = 3;
  saveSnapForPan();
  rubberBandFromMouse();
  EXPECT_EQ(st()->snapMode, kSnapOff);
  st()->snapMode = 5;
  rubberBandFromMouse();
  EXPECT_EQ(st()->snapMode, 3);
}

// The space bar: its first press saves the snap mode and a second report while it is held does
// not save again; a press with it held pans, and its repeats are swallowed until the release,
// which arms it again. The wheel keeps its screen point beside the window point.
TEST_F(ZoomTest, SpaceBarArmsPansAndReArmsOnRelease) {
  SelectWindow(window_);
  settle();
  st()->tool = 0;
  gSpaceArmed = 1;
  gSpacePanning = 0;
  SetRawInputProc(docWndProc);
  const Point where = global(window_, 300, 250);
  const uint32_t space = (0x31u << 8) | ' ';
  st()->snapMode = 3;
  headlessPostEvent(keyDown, space, where, 0);  // reports the press as raw input
  EXPECT_EQ(gSpaceArmed, 0);
  EXPECT_EQ(st()->savedSnapMode, 3);
  st()->snapMode = 6;
  docWndProc(kRawSpaceDown, where, 0);
  EXPECT_EQ(st()->savedSnapMode, 3) << "saved again while the bar is held";
  FlushEvents(everyEvent, 0);
  EXPECT_TRUE(docWndProc(kRawSpaceClick, where, 0));
  EXPECT_EQ(gSpacePanning, 1);
  FlushEvents(everyEvent, 0);
  EventRecord repeat{autoKey, space, TickCount(), where, 0};
  EXPECT_EQ(viewKeyDown(&repeat), 1);
  EventRecord up{keyUp, space, TickCount(), where, 0};
  viewKeyUp(&up);  // the key map still has the bar down
  EXPECT_EQ(gSpaceArmed, 0);
  headlessPostEvent(keyUp, space, where, 0);
  FlushEvents(everyEvent, 0);
  viewKeyUp(&up);
  EXPECT_EQ(gSpaceArmed, 1);
  EXPECT_EQ(gSpacePanning, 0);
  EXPECT_EQ(viewKeyDown(&repeat), 0);
  SetRawInputProc(nullptr);

  EXPECT_TRUE(docWndProc(kRawWheel, where, 1));
  EXPECT_EQ(gWheelScreenPoint.h, where.h);
  EXPECT_EQ(gWheelScreenPoint.v, where.v);
  EXPECT_EQ(gWheelPoint.h, 300);
  FlushEvents(everyEvent, 0);
}

} // namespace
