// The marker window's views on the headless display: zoom steps about an anchor keep the model
// point under it, steps outside the scale limits change nothing, the remembered views come back,
// a percentage typed into the value box sets the scale,
// the origin follows the scroll bars, a non-marker window has no view; the window list follows
// the windows; a busy marker only takes its restart request; the cursor follows the pane, the
// tool and the keys, and the busy cursor cycles.
#include <cmath>
#include <random>

#include "toolsfixture.h"

#include "marker/app/draw/mrkdraw.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/app/edit/placecmds.h"
#include "marker/app/shell/mrkcursor.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/app/shell/mrkview.h"
#include "marker/model/dragpieces.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/placed.h"
#include "marker/model/guidelines.h"
#include "services/menubar/menubar.h"
#include "services/util/doubleclick.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/alerts.h"
#include "shell/views/zoom.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"
#include "shell/windows/winbuffers.h"

namespace {

class MrkView : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    installMarkerViews();
    /* A fabric 2000 x 750 model units (4 m by 1.5 m), so both bars have room at every scale. */
    (*(*doc)->params)->maxLength = 4000;
    (*(*doc)->params)->fabricWidth = 1500;
    options()->fabricRect = {0, 0, 2000, 750};
    options()->paneRect = {0, 0, 2000, 750};
    initMarkerScroll(window);
    ASSERT_NE(scroll(), nullptr);
    layoutMarkerWindow(window);
  }
  void TearDown() override {
    SetRawInputProc(nullptr);
    gMrkDrawHooks = draw;
    gMrkPlaceHooks = place;
    gMrkViewHooks = views;
    gMrkCursorHooks = cursors;
    ToolsTest::TearDown();
  }
  ScrollInfoRec *scroll() const { return (*mrkWindowRec(window))->scroll; }
  DPoint modelUnder(Point p) const { return gMarkerQueryHooks.windowToMarker(window, p); }
  Point windowOf(DPoint m) const { return gMrkPlaceHooks.modelToWindow(m); }
  /* One of the program's resource files compiled and opened beside the fixture's; its
     reference number. */
  static short openCompiled(const char *name) {
    const std::string dir = std::string(VESTAMO_SOURCE_DIR) + "/resources/marker/";
    std::ifstream in(dir + name);
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(rescomp::compileResourceText(ss.str(), dir + name, bytes, error)) << error;
    const std::string path = ::testing::TempDir() + "view_" + std::to_string(getpid()) + "_" + name + ".rsrc";
    EXPECT_TRUE(rescomp::saveResourceFile(path, bytes));
    short ref = 0;
    EXPECT_EQ(OpenResFilePath(path.c_str(), &ref), noErr);
    unlink(path.c_str());
    return ref;
  }
  static std::string itemText(short item) {
    Str255 t;
    GetMenuItemText(menuOfId(kMrkWindowListMenu), item, t);
    return std::string((const char *)t + 1, t[0]);
  }
  static std::string checkedItems() {
    MenuHandle m = menuOfId(kMrkWindowListMenu);
    std::string out;
    for (short i = 1; i <= CountMItems(m); i++) {
      short mark = 0;
      GetItemMark(m, i, &mark);
      if (mark) out += (out.empty() ? "" : " ") + std::to_string(i);
    }
    return out;
  }
  static void titled(WindowPtr w, const char *title) {
    Str255 t;
    t[0] = (unsigned char)strlen(title);
    memcpy(t + 1, title, t[0]);
    SetWTitle(w, t);
  }
  ViewRec view() const {
    ViewRec v{};
    getMarkerView(&v, window);
    return v;
  }

  MrkDrawHooks draw = gMrkDrawHooks;
  MrkPlaceHooks place = gMrkPlaceHooks;
  MrkViewHooks views = gMrkViewHooks;
  MrkCursorHooks cursors = gMrkCursorHooks;
};

TEST_F(MrkView, TheOriginFollowsTheScrollBarsAndThePane) {
  int32_t h = 0, v = 0;
  getMarkerOrigin(window, &h, &v);
  EXPECT_EQ(h, -gMrkPanes[0].left);
  EXPECT_EQ(v, -gMrkPanes[0].top - 25) << "25 pixels above the fabric";
  scrollMarkerBy(window, 30, 40);
  getMarkerOrigin(window, &h, &v);
  EXPECT_EQ(h, 30 - gMrkPanes[0].left);
  EXPECT_EQ(v, 40 - gMrkPanes[0].top - 25);
  /* The model's origin lies at the pane's corner less the scroll; the conversions agree. */
  const Point p = {(short)(gMrkPanes[0].top + 100), (short)(gMrkPanes[0].left + 50)};
  const DPoint m = modelUnder(p);
  EXPECT_DOUBLE_EQ(m.x, 80.0);
  EXPECT_DOUBLE_EQ(m.y, 115.0);
  EXPECT_EQ(windowOf(m).h, p.h);
  EXPECT_EQ(windowOf(m).v, p.v);
  /* Scrolling never leaves the bars' range. */
  scrollMarkerBy(window, -1000, -1000);
  EXPECT_EQ(view().hScroll, 0);
  EXPECT_EQ(view().vScroll, 0);
}

TEST_F(MrkView, ZoomStepsAboutRandomAnchorsKeepTheModelPointUnderTheAnchor) {
  std::mt19937 rng(117);
  const Rect pane = gMrkPanes[0];
  std::uniform_int_distribution<int> across(pane.left + 1, pane.right - 2);
  std::uniform_int_distribution<int> down(pane.top + 26, GetWindowPort(window)->portRect.bottom - 20);
  std::uniform_int_distribution<int> steps(1, 5);
  for (int trial = 0; trial < 40; trial++) {
    SCOPED_TRACE(trial);
    const Point anchor = {(short)down(rng), (short)across(rng)};
    const DPoint m = modelUnder(anchor);
    const int n = steps(rng);
    /* Each step keeps the point under the anchor before it; n steps in and n out the first. */
    for (int i = 0; i < 2 * n; i++) {
      const DPoint under = modelUnder(anchor);
      ASSERT_EQ(zoomMarkerStep(anchor, i < n ? 1 : 2, 1), 1);
      const Point w = windowOf(under);
      EXPECT_LE(std::abs(w.h - anchor.h), 1);
      EXPECT_LE(std::abs(w.v - anchor.v), 1);
    }
    const Point back = windowOf(m);
    EXPECT_LE(std::abs(back.h - anchor.h), 1);
    EXPECT_LE(std::abs(back.v - anchor.v), 1);
    EXPECT_NEAR(state()->scale, 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(gMarkerViewScale, state()->scale) << "the drawing's scale follows";
  }
}

// A zoom while a drag is under way tells the drag that the view changed (its next move starts
// afresh from the new view); a zoom outside a drag, or one refused at the scale limit, does not.
TEST_F(MrkView, AZoomDuringADragMarksTheViewChanged) {
  const Point anchor = {(short)(gMrkPanes[0].top + 150), (short)(gMrkPanes[0].left + 300)};
  struct Case {
    uint8_t dragging;
    double scale;
    uint8_t changed;
  } cases[] = {{1, 1.0, 1}, {0, 1.0, 0}, {1, getMaxMarkerScale() / 1.1, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dragging);
    state()->scale = c.scale;
    gDragInProgress = c.dragging;
    gDragViewChanged = 0;
    zoomMarkerStep(anchor, 1, 1);
    EXPECT_EQ(gDragViewChanged, c.changed);
  }
  gDragInProgress = gDragViewChanged = 0;
}

// Piece > Check Placement on two overlapping pieces beyond the view's right edge: both end up
// selected and counted, and the view is scrolled so that they lie in the pane. Pieces already
// in view do not move it.
TEST_F(MrkView, CheckPlacementSelectsTheOverlappingPiecesAndScrollsToThem) {
  struct Case {
    double x;
    bool scrolls;
  } cases[] = {{1700, true}, {100, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x);
    scrollMarkerBy(window, -100000, -100000);
    PatInstance **a = addPiece(c.x, 300, 40, 40), **b = addPiece(c.x + 20, 310, 40, 40);
    ASSERT_TRUE(a && b);
    uitest::postKey('\r', 0x24);
    checkMarkerPlacement(0);
    EXPECT_EQ(state()->selectedPieces, 2);
    EXPECT_TRUE(((*a)->flags & kInstSelected) && ((*b)->flags & kInstSelected));
    EXPECT_EQ(view().hScroll > 0, c.scrolls);
    const Rect pane = gMrkPanes[0];
    for (PatInstance **p : {a, b}) {
      const Point w = windowOf(DPoint{(*p)->position.x, (*p)->position.y});
      EXPECT_TRUE(w.h >= pane.left && w.h < pane.right) << w.h;
    }
    removePatInstance(a, doc, 1);
    removePatInstance(b, doc, 1);
    state()->selectedPieces = 0;
  }
}

TEST_F(MrkView, AStepOutsideTheScaleLimitsChangesNothing) {
  struct Case {
    double scale;
    int direction;
  };
  const double most = getMaxMarkerScale();
  for (const Case &c : {Case{most / 1.1, 1}, Case{0.021, 2}}) {
    state()->scale = c.scale;
    scrollMarkerBy(window, 7, 9);
    const ViewRec before = view();
    const Point centre = {(short)(gMrkPanes[0].top + 100), (short)(gMrkPanes[0].left + 100)};
    EXPECT_EQ(zoomMarkerStep(centre, c.direction, 1), 0) << c.scale;
    EXPECT_EQ(state()->scale, c.scale) << "no clamping";
    EXPECT_EQ(view().hScroll, before.hScroll);
    EXPECT_EQ(view().vScroll, before.vScroll);
  }
  /* With no marker window the centred zoom answers 1 and does nothing. */
  WindowPtr w = gMarkerWindow;
  gMarkerWindow = nullptr;
  EXPECT_EQ(zoomAroundCenter(1), 1);
  gMarkerWindow = w;
}

TEST_F(MrkView, TheRememberedViewsComeBack) {
  const Point anchor = {(short)(gMrkPanes[0].top + 150), (short)(gMrkPanes[0].left + 300)};
  ASSERT_EQ(zoomMarkerStep(anchor, 1, 1), 1);
  ASSERT_EQ(zoomMarkerStep(anchor, 1, 1), 1);
  const ViewRec zoomed = view();
  ASSERT_GT(zoomed.hScroll, 0);

  /* The whole marker from its start: this one is longer than the pane at scale 1.0, so it is
     shown smaller, its used length within the pane. */
  showWholeMarker();
  EXPECT_LT(state()->scale, 1.0);
  EXPECT_LE(markerUsedLength() * state()->scale, (double)(gMrkPanes[0].right - gMrkPanes[0].left));
  EXPECT_EQ(view().hScroll, 0);
  EXPECT_EQ(view().vScroll, 0);
  /* The zoomed view comes back. */
  showZoomedView();
  EXPECT_DOUBLE_EQ(state()->scale, zoomed.zoom);
  EXPECT_EQ(view().hScroll, zoomed.hScroll);
  EXPECT_EQ(view().vScroll, zoomed.vScroll);
  /* View item 1 goes back to the view at scale 1.0, scrolled as it was there. */
  scrollMarkerBy(window, 0, 0);
  showBaseView();
  EXPECT_DOUBLE_EQ(state()->scale, 1.0);
  EXPECT_EQ(view().hScroll, 0);
  showZoomedView();
  EXPECT_DOUBLE_EQ(state()->scale, zoomed.zoom);

  /* Home and End: the start, and the used length about the pane's centre. */
  scrollToMarkerEnd(1);
  EXPECT_EQ(view().hScroll, 0);
  EXPECT_DOUBLE_EQ(state()->scale, zoomed.zoom) << "the scale stays";
}

TEST_F(MrkView, TheZoomToolsRectangleFillsThePaneAndAnEmptyOneBeeps) {
  int32_t h = 0, v = 0;
  getMarkerOrigin(window, &h, &v);
  /* A 100 x 50 pixel rectangle of the fabric, in the pane's coordinates. */
  Rect r = {(short)(100), (short)(200), (short)(150), (short)(300)};
  const DPoint centre = {250.0, 125.0};
  ASSERT_EQ(zoomIntoRect(&r), 1);
  EXPECT_GT(state()->scale, 2.0);
  const Point shown = windowOf(centre);
  const Rect pane = gMrkPanes[0];
  const int targetH = (pane.left + pane.right) / 2, targetV = (pane.top + pane.bottom - 25) / 2;
  EXPECT_LE(std::abs(shown.h - targetH), 2);
  EXPECT_LE(std::abs(shown.v - targetV), 2);
  /* Going back to the view before it. */
  showBaseView();
  EXPECT_DOUBLE_EQ(state()->scale, 1.0);
  const long beeps = tbSoundBeepCount();
  Rect empty = {10, 10, 10, 40};
  EXPECT_EQ(zoomIntoRect(&empty), 0);
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
}

TEST_F(MrkView, AWindowOfAnotherKindHasNoViewAndNoChangedState) {
  MrkWindowHandle rec = mrkWindowRec(window);
  (*rec)->kind = kMrkWinJob;
  alertLogClear();
  ViewRec v = {3.0, 11, 12};
  getMarkerView(&v, window);
  EXPECT_EQ(v.zoom, 3.0) << "left untouched";
  EXPECT_EQ(v.hScroll, 11);
  AlertLogRec log;
  ASSERT_TRUE(alertLogGet(0, &log));
  EXPECT_EQ(log.kind, kAlertLogInternal);
  const uint8_t flags = state()->flags;
  setMarkerDirty(window);
  EXPECT_EQ(state()->flags, flags);
  EXPECT_EQ(isMarkerDirty(window), 0);
  (*rec)->kind = kMrkWinMarker;
  setMarkerDirty(window);
  EXPECT_EQ(isMarkerDirty(window), 1);
  clearMarkerDirty(window);
  EXPECT_EQ(isMarkerDirty(window), 0);
}

TEST_F(MrkView, TheWheelAndTheSpaceClickBecomePostedKeys) {
  FlushEvents(everyEvent, 0);
  const Point inPane = globalOf(window, Point{(short)(gMrkPanes[0].top + 60), (short)(gMrkPanes[0].left + 90)});
  EXPECT_TRUE(markerRawInput(kRawWheel, inPane, 1));
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ((e.message >> 8) & 0xFF, (uint32_t)kKeyPadPlus);
  EXPECT_EQ(e.message & 0xFF, (uint32_t)kWheelKeyChar);
  EXPECT_EQ(gWheelPoint.h, gMrkPanes[0].left + 90) << "kept in window coordinates";
  /* The key routine makes it one step about the wheel point. */
  const DPoint m = modelUnder(gWheelPoint);
  doKeyDown(&e);
  EXPECT_NEAR(state()->scale, 1.2, 1e-12);
  EXPECT_LE(std::abs(windowOf(m).h - gWheelPoint.h), 1);
  markerRawInput(kRawWheel, inPane, -2);
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ((e.message >> 8) & 0xFF, (uint32_t)kKeyPadMinus);
  EXPECT_TRUE(markerRawInput(kRawSpaceClick, inPane, 0));
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ((e.message >> 8) & 0xFF, (uint32_t)kSpaceClickKeyCode);
  EXPECT_EQ(e.message & 0xFF, (uint32_t)' ');
  /* Not for a window that is not the front marker window. */
  WindowPtr w = gMarkerWindow;
  gMarkerWindow = nullptr;
  EXPECT_EQ(wheelZoom(1, inPane), 0);
  EXPECT_EQ(spaceClickScroll(), 0);
  gMarkerWindow = w;
}

TEST_F(MrkView, ASharedRedrawRequestReachesTheWindowsLayers) {
  PatInstance **p = addPiece(40, 30);
  ASSERT_NE(p, nullptr);
  WinBuffersRec *buffers = (*mrkWindowRec(window))->buffers;
  ASSERT_TRUE(buffers && buffers->base && buffers->overlay);
  EXPECT_EQ(windowBuffersOf(window), buffers);
  SetEmptyRgn((*buffers->base)->dirty);
  SetEmptyRgn((*buffers->overlay)->dirty);
  invalPatInstance(p);
  EXPECT_FALSE(EmptyRgn((*buffers->base)->dirty)) << "the piece's place is drawn again in the base";
  EXPECT_FALSE(EmptyRgn((*buffers->overlay)->dirty));
  EXPECT_EQ(windowBuffersOf(nullptr), nullptr);
}

TEST_F(MrkView, TheWindowListFollowsTheWindowsAndBringsTheChosenOneForward) {
  const short ref = openCompiled("menus.txt");
  setupMenuBar();
  ASSERT_NE(menuOfId(kMrkWindowListMenu), nullptr);
  titled(window, "A.MRK");
  addMarkerWindowMenuItem(window);
  WindowPtr b = newMarkerWindow(), c = newMarkerWindow();
  ASSERT_TRUE(b && c);
  titled(b, "B.MRK");
  titled(c, "B.MRK");  /* two windows of one title */
  for (WindowPtr w : {b, c}) {
    ShowWindow(w);
    addMarkerWindowMenuItem(w);
  }
  /* The newest name comes first and is the only one checked. */
  EXPECT_EQ(itemText(1), "B.MRK");
  EXPECT_EQ(itemText(3), "A.MRK");
  EXPECT_EQ(checkedItems(), "1");
  /* Activating a window makes its marker current and checks only its name. */
  SelectWindow(window);
  activateMrkWindow(window);
  EXPECT_EQ(gCurMarker, windowMarker(window));
  EXPECT_EQ(checkedItems(), "3");
  /* Its own item again does nothing. */
  selectWindowMenuName(3);
  EXPECT_EQ(FrontWindow(), window);
  /* The item of the two same-titled windows brings the front-most of them forward, each time. */
  SelectWindow(c);
  SelectWindow(window);
  selectWindowMenuName(1);
  EXPECT_EQ(FrontWindow(), c);
  SelectWindow(b);
  SelectWindow(window);
  selectWindowMenuName(2);
  EXPECT_EQ(FrontWindow(), b);
  /* Closing a window takes its name away. */
  removeMarkerWindowMenuItem(window);
  EXPECT_EQ(findWindowMenuName((ConstStringPtr) "\x05" "A.MRK"), 0);
  EXPECT_EQ(CountMItems(menuOfId(kMrkWindowListMenu)), 2);
  disposeMenus();
  CloseResFile(ref);
}

TEST_F(MrkView, ABusyMarkerTakesOnlyItsRestartRequest) {
  MrkAppHooks saved = gMrkAppHooks;
  gMrkAppHooks.isMarkerBusy = [](MrkDoc **) { return 1; };
  layoutMarkerWindow(window);
  const Point indicator = {(short)(gMrkPanes[2].top + 3), (short)(gMrkPanes[2].left + 3)};
  EventRecord e{mouseDown, 0, TickCount(), globalOf(window, indicator), 0};
  (*doc)->restartRequest = 0;
  doMarkerClick(window, &e);
  EXPECT_EQ((*doc)->restartRequest, 1);
  (*doc)->restartRequest = 0;
  const long beeps = tbSoundBeepCount();
  const int32_t tool = state()->word1;
  e.where = globalOf(window, Point{(short)(gMrkPanes[0].top + 40), (short)(gMrkPanes[0].left + 40)});
  doMarkerClick(window, &e);
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
  EXPECT_EQ((*doc)->restartRequest, 0);
  EXPECT_EQ(state()->word1, tool);
  /* Not busy: the indicator chooses the zoom tool. */
  gMrkAppHooks = saved;
  e.where = globalOf(window, indicator);
  doMarkerClick(window, &e);
  EXPECT_EQ(state()->word1, kToolZoom);
}

TEST_F(MrkView, TheCursorFollowsThePaneTheToolAndTheKeys) {
  layoutMarkerWindow(window);
  auto in = [](int pane) {
    const Rect &r = gMrkPanes[pane];
    return Point{(short)((r.top + r.bottom) / 2), (short)((r.left + r.right) / 2)};
  };
  const Point pane0 = {(short)(gMrkPanes[0].top + 30), (short)(gMrkPanes[0].left + 30)};
  struct Case {
    Point at;
    int32_t tool;
    int option, shift, space;
    int shape;
  };
  const Case cases[] = {
      {pane0, kToolMove, 0, 0, 0, kCursTool0 + kToolMove},
      {pane0, kToolMove, 1, 0, 0, kCursTool0},          /* option: the arrow's */
      {pane0, kToolFoldSides, 0, 0, 0, kCursTool0 + kToolFoldSides},
      {pane0, kToolGuide, 0, 0, 0, kCursTool0 + kToolGuide},
      {pane0, kToolGuide, 0, 1, 0, kCursGuideShift},
      {pane0, kToolPolyline, 0, 0, 0, kCursPen},
      {pane0, kToolCutOrder, 0, 0, 0, kCursPen},
      {pane0, kToolZoom, 0, 0, 0, kCursZoom},
      {pane0, kToolZoom, 0, 0, 1, kCursHand},           /* the space bar wins */
      {pane0, kToolZoom, 1, 0, 1, kCursHand},
      {pane0, 0x100 | kToolMove, 0, 0, 0, kCursTool0 + kToolMove},  /* the low byte */
      {pane0, 40, 0, 0, 0, kCursTool0},
      {in(7), kToolMove, 0, 0, 0, kCursTool0},          /* status strip: the arrow */
      {in(4), kToolMove, 0, 0, 1, kCursTool0},          /* tool bar: the arrow */
      {in(5), kToolMove, 0, 0, 0, kCursResizeV},        /* palette divider */
  };
  for (const Case &c : cases)
    EXPECT_EQ(markerCursorShapeAt(c.at, c.tool, c.option, c.shift, c.space), c.shape)
        << c.tool << " at " << c.at.h << "," << c.at.v;
  /* The palette's edges, as the palette tells them. */
  gMrkCursorHooks.isOnCellRightEdge = [](Point) { return 1; };
  EXPECT_EQ(markerCursorShapeAt(in(1), kToolMove, 0, 0, 0), kCursResizeH);
}

TEST_F(MrkView, TheBusyCursorCyclesThroughFourFramesAndTheJobWindowKeepsItsCursor) {
  /* The program's cursors, compiled as its resource file holds them. */
  const short ref = openCompiled("cursors.txt");
  loadMarkerCursors();
  CloseResFile(ref);
  for (int a = 0; a < 4; a++)
    for (int b = a + 1; b < 4; b++)
      EXPECT_NE(memcmp(markerCursor(kCursBusy1 + a)->data, markerCursor(kCursBusy1 + b)->data, 32), 0)
          << "frames " << a + 1 << " and " << b + 1 << " differ";
  EXPECT_NE(memcmp(markerCursor(kCursTool0 + 5)->data, markerCursor(kCursTool0 + 6)->data, 32), 0)
      << "turning back is the turn mirrored";
  gMrkBusyFrame = 0;
  for (int round = 0; round < 2; round++)
    for (int i = 0; i < 4; i++) {
      stepBusyCursor();
      EXPECT_EQ(memcmp(tbCurrentCursor(), markerCursor(kCursBusy1 + i), sizeof(Cursor)), 0) << i;
    }
  /* The job window: adjustMrkCursor leaves the cursor as it is. */
  MrkWindowHandle rec = mrkWindowRec(window);
  (*rec)->kind = kMrkWinJob;
  const Cursor before = *tbCurrentCursor();
  adjustMrkCursor();
  EXPECT_EQ(memcmp(tbCurrentCursor(), &before, sizeof(Cursor)), 0);
  (*rec)->kind = kMrkWinMarker;
}

}  // namespace

namespace {

/* Keys typed as the keyboard gives them: characters with no key code of their own. */
void typeKeys(const char *keys) {
  for (const char *c = keys; *c; c++) {
    EventRecord e{};
    e.what = keyDown;
    e.message = (uint32_t)(unsigned char)*c;
    doKeyDown(&e);
  }
}

// A double click on the value box starts typing a percentage of the true size: the caret
// follows the shown value, Escape and Delete empty the field, Return or a click elsewhere in
// the window sets the scale about the pane's centre; an empty text or a scale outside the
// limits leaves the scale as it was.
TEST_F(MrkView, ATypedPercentageSetsTheScaleAndAnythingElseLeavesItAsItWas) {
  const double savedReal = gRealSizeZoom;
  gRealSizeZoom = 2.0;  /* 100 % is 2 pixels per model unit */
  const Point box = {(short)(gMrkPanes[3].top + 5), (short)(gMrkPanes[3].left + 20)};
  EventRecord first{mouseDown, 0, TickCount(), globalOf(window, box), 0};
  isDoubleClick(&first);
  uitest::postUp(first.where);
  uitest::postDown(first.where);
  clickValueBox(&first);
  ASSERT_EQ(state()->word2, kValueEntryMode) << "the double click starts the entry";
  /* The scale is set about the pane's centre: the model point there stays. */
  const Rect &p = gMrkPanes[0];
  const Point centre = {(short)(p.top + (p.bottom - p.top + 1) / 2), (short)(p.left + (p.right - p.left + 1) / 2)};
  const DPoint atCentre = modelUnder(centre);
  typeKeys("\x1b" "150\r");
  EXPECT_EQ(state()->word2, 0);
  EXPECT_NEAR(state()->scale, 3.0, 1e-9);
  const Point after = windowOf(atCentre);
  EXPECT_LE(std::abs(after.h - centre.h), 1);
  EXPECT_LE(std::abs(after.v - centre.v), 1);

  struct Case {
    const char *keys;
    double scale;
  } aCase[] = {
      {"\x7f" "75,5\r", 1.51},  /* Delete empties; a decimal comma counts as a point */
      {"5\r", 1.511},           /* the caret stands after "75.5" */
      {"\x1b\r", 1.511},        /* nothing typed: nothing changes */
      {"\x1b" "1/2'\r", 0.24},  /* the slash and the apostrophe are not taken */
      {"\x1b" "99999\r", 0.24}, /* above the largest scale: refused */
      {"\x1b" "0\r", 0.24},     /* below the smallest */
  };
  for (const Case &c : aCase) {
    SCOPED_TRACE(c.keys + 1);
    gMrkViewHooks.startValueEntry();
    ASSERT_EQ(state()->word2, kValueEntryMode);
    typeKeys(c.keys);
    EXPECT_EQ(state()->word2, 0);
    EXPECT_NEAR(state()->scale, c.scale, 1e-9);
  }

  /* While a value is typed every menu is dimmed; after it they are offered again. */
  gMrkViewHooks.startValueEntry();
  MrkMenuState menus{};
  readMrkMenuState(&menus);
  EXPECT_TRUE(menus.allDimmed);
  typeKeys("\x1b\r");
  readMrkMenuState(&menus);
  EXPECT_FALSE(menus.allDimmed);

  /* A click in the marker pane takes the typed value. */
  gMrkViewHooks.startValueEntry();
  typeKeys("\x1b" "50");
  EventRecord elsewhere{mouseDown, 0, TickCount() + 100, globalOf(window, centre), 0};
  doMarkerClick(window, &elsewhere);
  EXPECT_EQ(state()->word2, 0);
  EXPECT_NEAR(state()->scale, 1.0, 1e-9);

  /* The window going to the back takes the value too. */
  activateMrkWindow(window);
  gMrkViewHooks.startValueEntry();
  typeKeys("\x1b" "25");
  deactivateMrkWindow(window);
  EXPECT_EQ(state()->word2, 0);
  EXPECT_NEAR(state()->scale, 0.5, 1e-9);
  gRealSizeZoom = savedReal;
}

}  // namespace
