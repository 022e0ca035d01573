// The marker window's panes and its scale arithmetic: the pane rectangles for a band of 175 and
// for a marker's own band, the grow limits, the scale limits and steps (refused, never
// clamped), and the anchor property of zoom steps about random points.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string.h>

#include "marker/app/shell/mrklayout.h"
#include "shell/windows/docwindows.h"

namespace {

void expectRect(int pane, int top, int left, int bottom, int right) {
  const Rect &r = gMrkPanes[pane];
  EXPECT_EQ(r.top, top) << pane;
  EXPECT_EQ(r.left, left) << pane;
  EXPECT_EQ(r.bottom, bottom) << pane;
  EXPECT_EQ(r.right, right) << pane;
}

TEST(MrkLayout, PanesFollowThePortAndTheBand) {
  const Rect port = {0, 0, 600, 1000};
  for (short band : {(short)kMrkNoMarkerBand, (short)240}) {
    layoutMarkerPanes(&port, band, 40, 300);
    expectRect(0, band, 40, 650, 980);  /* reaches below the port, under the scroll bar */
    expectRect(1, 0, 0, band - 20, 980);
    expectRect(2, 547, 7, 578, 42);
    expectRect(3, 579, 0, 599, 50);
    expectRect(4, band, 0, band + 300, 40);
    expectRect(5, band - 20, 980, band - 12, 1000);
    expectRect(6, band - 20, 200, band, 980);
    expectRect(7, band - 20, 0, band, 200);
    expectRect(8, -1, 980, band - 21, 1001);
    expectRect(9, 581, 51, 599, 699);
    EXPECT_EQ(gMrkValueBoxCentre, 25);
    EXPECT_EQ(gGrowLimits.top, band + 70);
    EXPECT_EQ(gGrowLimits.left, 770);
  }
  /* A narrow port: the status strip's right part never ends left of its start. */
  const Rect narrow = {0, 0, 400, 150};
  layoutMarkerPanes(&narrow, 175, 40, 100);
  EXPECT_EQ(gMrkPanes[6].left, 200);
  EXPECT_EQ(gMrkPanes[6].right, 200);
  layoutMarkerPanes(&port, 175, 40, 300);
  EXPECT_EQ(markerPaneAt(Point{300, 500}), 0);
  EXPECT_EQ(markerPaneAt(Point{560, 20}), 2);
  EXPECT_EQ(markerPaneAt(Point{10, 10}), 1);
  EXPECT_EQ(markerPaneAt(Point{165, 100}), 7);
}

TEST(MrkLayout, ScaleLimitsAndStepsRefuseWithoutClamping) {
  EXPECT_DOUBLE_EQ(minMarkerScale(0), 0.02);
  EXPECT_DOUBLE_EQ(minMarkerScale(9.99), 0.02);
  EXPECT_DOUBLE_EQ(minMarkerScale(1000), 0.02);
  EXPECT_DOUBLE_EQ(minMarkerScale(4000), 0.005);
  EXPECT_DOUBLE_EQ(maxMarkerScale(1000, 500, 37, 87), 0.97 * std::min(32700 / 1000.0, 32600 / 500.0));
  EXPECT_TRUE(std::isfinite(maxMarkerScale(0, 0, 0, 0)));  /* an empty fabric divides by 1 */
  EXPECT_FALSE(checkZoomScale(0.02, 0.02, 10));
  EXPECT_FALSE(checkZoomScale(10, 0.02, 10));
  EXPECT_TRUE(checkZoomScale(0.021, 0.02, 10));
  EXPECT_DOUBLE_EQ(zoomStepScale(1.0, 1), 1.2);
  EXPECT_EQ(zoomStepScale(1.2, 2), 1.2 * 0.833333333333333);
  double out = 0.833333333333333;
  uint64_t bits;
  memcpy(&bits, &out, sizeof bits);
  EXPECT_EQ(bits, 0x3FEAAAAAAAAAAAA8u);
}

/* A view: scale and the drawing origin; the model point under a window point. */
struct View {
  double scale;
  int32_t h, v;
  double modelX(Point p) const { return (p.h + h) / scale; }
  double modelY(Point p) const { return (p.v + v) / scale; }
  void step(Point anchor, int direction) {
    double next = zoomStepScale(scale, direction);
    int32_t dh, dv;
    anchorScrollDelta(anchor, h, v, next / scale, &dh, &dv);
    h += dh;
    v += dv;
    scale = next;
  }
};

TEST(MrkLayout, StepsInAndOutKeepTheModelPointUnderTheAnchor) {
  std::mt19937 rng(117);
  std::uniform_int_distribution<int> px(0, 900), origin(-300, 3000), steps(1, 6);
  for (int trial = 0; trial < 500; trial++) {
    Point anchor{(short)px(rng), (short)px(rng)};
    View view{0.5, origin(rng), origin(rng)};
    const double x0 = view.modelX(anchor), y0 = view.modelY(anchor);
    const int n = steps(rng);
    for (int i = 0; i < n; i++) {
      const double x = view.modelX(anchor), y = view.modelY(anchor);
      view.step(anchor, 1);
      EXPECT_LE(std::fabs(view.modelX(anchor) - x) * view.scale, 0.5 + 1e-9);
      EXPECT_LE(std::fabs(view.modelY(anchor) - y) * view.scale, 0.5 + 1e-9);
    }
    for (int i = 0; i < n; i++) view.step(anchor, 2);
    EXPECT_LE(std::fabs(view.modelX(anchor) - x0) * view.scale, 1.0) << trial;
    EXPECT_LE(std::fabs(view.modelY(anchor) - y0) * view.scale, 1.0) << trial;
  }
}

} // namespace
