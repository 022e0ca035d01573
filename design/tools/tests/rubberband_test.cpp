// The rubber band: every shape erased by drawing it again, the one-pixel start shapes, the pan
// threshold, the release that the window's parts take, the grey-pixel rule, and the grey
// rectangles and ruler origin tracked from posted mouse events.
#include "tooltest.h"

#include "design/tools/shapetools.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/controls.h"
#include "shell/windows/furniture.h"
#include "shell/windows/scrollbars.h"

namespace {

class RubberBandTest : public ToolTest {};

TEST_F(RubberBandTest, EveryShapeDrawnAgainRestoresTheView) {
  /* Kind 10's fixed points. */
  Handle fixed = NewHandle(2 * sizeof(DPoint));
  ((DPoint *)*fixed)[0] = makeDPt(60, 70);
  ((DPoint *)*fixed)[1] = makeDPt(260, 90);
  state()->auxList = fixed;
  state()->auxCount = 2;
  const std::vector<uint32_t> before = viewPixels();
  for (int32_t kind : {0, 1, 2, 4, 5, 6, 7, 10, 11}) {
    SCOPED_TRACE(kind);
    enterView();
    Point a = viewOf(makeDPt(150, 150));
    RubberBandRec *band = initRubberBand(kind, a, a.h, a.v);
    EXPECT_EQ(gDragKind, kind);
    band->draw(band, a, a.h, a.v, kBandStart);
    band->draw(band, a, a.h, a.v, kBandMove);
    const Point path[] = {{(short)(a.v + 20), (short)(a.h + 30)},
                          {(short)(a.v + 40), (short)(a.h - 25)},
                          {(short)(a.v - 35), (short)(a.h + 10)}};
    for (Point p : path) band->draw(band, p, p.h, p.v, kBandMove);
    EXPECT_GT(differing(before, viewPixels()), 0);
    const Point last = path[2];
    band->draw(band, last, last.h, last.v, kBandFinish);
    /* The circle's and the fixed lines' finish erases them; the others stay until erased. */
    if (kind != kBandCircle && kind != kBandFixedLines) eraseRubberBand(band);
    EXPECT_EQ(differing(before, viewPixels()), 0);
  }
  state()->auxList = nullptr;
  state()->auxCount = 0;
  DisposeHandle(fixed);
}

TEST_F(RubberBandTest, EqualCornersAndRadiusZeroDrawOnePixel) {
  const std::vector<uint32_t> before = viewPixels();
  for (int32_t kind : {kBandLine, kBandRect, kBandCircle}) {
    SCOPED_TRACE(kind);
    enterView();
    Point a = viewOf(makeDPt(120, 130));
    RubberBandRec *band = initRubberBand(kind, a, a.h, a.v);
    band->draw(band, a, a.h, a.v, kBandStart);
    EXPECT_EQ(differing(before, viewPixels()), 1);
    band->draw(band, a, a.h, a.v, kBandMove);
    EXPECT_EQ(differing(before, viewPixels()), 1);
    eraseRubberBand(band);
    EXPECT_EQ(differing(before, viewPixels()), 0);
  }
}

TEST_F(RubberBandTest, PanScrollsOnlyFromSixPixelsAndByTheWholeDelta) {
  const DPoint a = makeDPt(200, 200);
  short h0, v0;
  getScrollOrigin(w, &h0, &v0);
  headlessPostEvent(mouseDown, 0, globalOf(a), 0);  /* the press the pan starts with */
  EventRecord e;
  GetNextEvent(mDownMask, &e);
  const Point g = globalOf(a);
  moveGlobal(Point{(short)(g.v - 5), (short)(g.h - 5)});
  moveGlobal(Point{g.v, (short)(g.h - 6)});
  headlessPostEvent(mouseUp, 0, Point{g.v, (short)(g.h - 6)}, 0);
  /* Read the scroll after the 5-pixel move alone: a separate run. */
  EXPECT_EQ(trackPan(a), 1);
  short h1, v1;
  getScrollOrigin(w, &h1, &v1);
  EXPECT_EQ(h1 - h0, 6);
  EXPECT_EQ(v1 - v0, 0);

  headlessPostEvent(mouseDown, 0, globalOf(a), 0);
  GetNextEvent(mDownMask, &e);
  const Point g2 = globalOf(a);
  moveGlobal(Point{(short)(g2.v - 5), (short)(g2.h - 5)});
  headlessPostEvent(mouseUp, 0, Point{(short)(g2.v - 5), (short)(g2.h - 5)}, 0);
  EXPECT_EQ(trackPan(a), 1);
  short h2, v2;
  getScrollOrigin(w, &h2, &v2);
  EXPECT_EQ(h2, h1);
  EXPECT_EQ(v2, v1);
  EXPECT_EQ(gDragKind, kBandPan);
}

TEST_F(RubberBandTest, AReleaseOnTheWindowsPartsSwitchesToFinishingWithAClick) {
  const DPoint a = makeDPt(100, 100), b = makeDPt(180, 160), c = makeDPt(220, 140);
  move(b);
  /* On the palette: the window's own part takes the release. */
  Point palette = {(short)(gPWinRects[5].top + 10), (short)(gPWinRects[5].left + 5)};
  LocalToGlobalWindow(w, &palette);
  headlessPostEvent(mouseUp, 0, palette, 0);
  move(c);
  click(c);
  Point start = viewOf(a);
  Rect r;
  EXPECT_EQ(trackDragRect(&start, &r), 1);
  const Point pc = viewOf(c), pa = viewOf(a);
  EXPECT_EQ(r.left, pa.h);
  EXPECT_EQ(r.top, pa.v);
  EXPECT_EQ(r.right, pc.h);
  EXPECT_EQ(r.bottom, pc.v);
}

TEST_F(RubberBandTest, GreyRectanglesNeedWidthAndHeightAndLeaveNothingBehind) {
  const std::vector<uint32_t> before = viewPixels();
  struct Case {
    int dh, dv, sized;
  } cases[] = {{40, 30, 1}, {-40, -30, 1}, {40, 0, 0}, {0, 0, 0}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.dh * 100 + k.dv);
    const DPoint a = makeDPt(150, 150), b = besides(a, k.dh, k.dv);
    move(besides(a, 10, 10));
    click(b);
    Rect r;
    EXPECT_EQ(trackZoomRect(a, &r), k.sized);
    EXPECT_EQ(r.right - r.left, abs(k.dh));
    EXPECT_EQ(r.bottom - r.top, abs(k.dv));
    click(b);
    EXPECT_EQ(trackOutputRect(a, &r), k.sized);
    EXPECT_EQ(differing(before, viewPixels()), 0);
  }
}

TEST_F(RubberBandTest, GreyPixelFollowsTheScreenPosition) {
  enterView();
  const Point p = {5, 3};  /* v 5, h 3 */
  Point g = p;
  LocalToGlobal(&g);
  const int first = isGreyPatternPixel(p);
  EXPECT_EQ(first, ((g.h ^ g.v) & 1) == 0);
  Rect content;
  GetWindowContentRect(w, &content);
  MoveWindow(w, (short)(content.left + 1), content.top, 0);
  settle();
  enterView();
  EXPECT_NE(isGreyPatternPixel(p), first);
  MoveWindow(w, (short)(content.left + 1), (short)(content.top + 1), 0);
  settle();
  enterView();
  EXPECT_EQ(isGreyPatternPixel(p), first);
}

TEST_F(RubberBandTest, RulerOriginInTheCornerBoxIsZeroAndLeftOfTheOriginKeepsY) {
  /* The ruler-corner click runs the drag in the ruler-origin mode, where the window lets a
     release in the corner box through to the tool. */
  state()->editMode = 47;
  state()->readoutOrigin = makeDPt(3, 4);
  const DPoint a = makeDPt(100, 100);
  Rect corner;
  rulerCornerRect(&corner);
  Point inCorner = {(short)((corner.top + corner.bottom) / 2), (short)((corner.left + corner.right) / 2)};
  LocalToGlobalWindow(w, &inCorner);
  headlessPostEvent(mouseUp, 0, inCorner, 0);
  EXPECT_EQ(trackRulerOrigin(a), 1);
  EXPECT_EQ(state()->readoutOrigin.x, 0.0);
  EXPECT_EQ(state()->readoutOrigin.y, 0.0);

  /* Left of the model origin, inside the view: the view is scrolled 40 pixels left of the
     origin (a release over the rulers would belong to the window, not the drag). */
  ScrollInfoRec *scroll = (*getWindowInfo(w))->scrollInfo;
  ASSERT_NE(scroll, nullptr);
  SetControlMinimum(scroll->hBar, -40);
  SetControlValue(scroll->hBar, -40);
  const DPoint left = makeDPt(-3.0 / state()->zoom, 150);
  Point g = globalOf(left);
  headlessPostEvent(mouseUp, 0, g, 0);
  EXPECT_EQ(trackRulerOrigin(a), 1);
  EXPECT_EQ(state()->readoutOrigin.x, 0.0);
  Point pv = viewOf(left);
  DPoint m;
  viewPtToModel(pv, &m);
  EXPECT_NEAR(state()->readoutOrigin.y, m.y / 5.0, 1e-9);
  EXPECT_GT(state()->readoutOrigin.y, 0.0);
  state()->editMode = 0;
}

TEST_F(RubberBandTest, SecondPointIsWhereTheClickWas) {
  const DPoint a = makeDPt(80, 90), b = makeDPt(210, 170);
  click(b);
  DPoint out;
  EXPECT_EQ(trackSecondPoint(a, &out), 1);
  DPoint expect;
  viewPtToModel(viewOf(b), &expect);
  EXPECT_NEAR(out.x, expect.x, 1e-9);
  EXPECT_NEAR(out.y, expect.y, 1e-9);
}

}  // namespace
