/*
 * plotpanels_test.cpp: panel layout and stepping (both orientations, the page range, device
 * scales for plotters and the printer, table mode and end feed), the clipped stroke through a
 * recording driver, and a property test: over random strokes the pieces of all panels put
 * together are the stroke, and no piece leaves its panel's window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "output/plot/printerdrv.h"
#include "services/util/program.h"
#include "plotfixture.h"

namespace {

using PlotPanels = MarkerPlotTest;

/* The windows a layout steps through, as "x0,y0 row" strings. */
std::vector<std::string> stepWindows(double maxX, double maxY) {
  std::vector<std::string> out;
  do {
    const PlotPanelState &s = gPlotPanel;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g,%g %d", s.x0, s.y0, gPageRow);
    out.push_back(buf);
    if (out.size() > 20) break;
  } while (!gPlotPanel.nextPanel(0, 0, maxX, maxY));
  return out;
}

TEST_F(PlotPanels, RegionsAreSteppedAlongTheAdvanceThenAcross) {
  /* A page of 50 x 90 cm at scale 1: panels of 250 x 450.05 model units. */
  layout(100, 100);
  EXPECT_EQ(gPlotPanel.pageCount, 1);
  EXPECT_EQ(gPageRow, kPanelRowOnly);
  EXPECT_TRUE(isLastPlotPage(100, 100));
  EXPECT_TRUE(nextPlotPage(0, 0, 100, 100));

  /* 2.5 panels long and 1.5 wide */
  const double L = 625, W = 675.075;
  layout(L, W);
  EXPECT_EQ(gPlotPanel.panelsAlong, 3);
  EXPECT_EQ(gPlotPanel.panelsAcross, 2);
  EXPECT_EQ(gPlotPanel.pageCount, 6);
  EXPECT_EQ(gPlotPanel.nextPanel, nextPlotPage);
  EXPECT_EQ(stepWindows(L, W), (std::vector<std::string>{"0,0 1", "250,0 1", "500,0 1",
                                                         "0,450.05 3", "250,450.05 3",
                                                         "500,450.05 3"}));
  EXPECT_DOUBLE_EQ(gPlotPanel.x1, L) << "the last window is cut to the region";
  EXPECT_DOUBLE_EQ(gPlotPanel.y1, W);
  EXPECT_TRUE(isLastPlotPage(L, W));

  /* Three rows: the middle one is row position 2 */
  layout(300, 1000);
  std::vector<std::string> rows = stepWindows(300, 1000);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[2], "0,450.05 2");
  EXPECT_EQ(rows[4], "0,900.1 3");

  /* Rotated: 1.5 page widths along x and 2.5 page lengths along y, stepped along y first */
  layout(675, 625, true);
  EXPECT_EQ(gPlotPanel.unrotated, 0);
  EXPECT_EQ(gPlotPanel.panelsAcross, 3);
  EXPECT_EQ(gPlotPanel.panelsAlong, 2);
  EXPECT_EQ(gPlotPanel.isLastPanel, isLastPlotPageRotated);
  EXPECT_EQ(stepWindows(675, 625), (std::vector<std::string>{"0,0 1", "0,250 1", "0,500 1",
                                                             "450.05,0 1", "450.05,250 1",
                                                             "450.05,500 1"}));
  EXPECT_TRUE(isLastPlotPageRotated(675, 625));
  EXPECT_EQ(gOrientAlongX, 0) << "texts along lines follow the plot direction";

  /* The requested page range limits the count */
  gFirstPlotPage = 2;
  gLastPlotPage = 3;
  layout(L, W);
  EXPECT_EQ(gPlotPanel.pageCount, 2);
}

TEST_F(PlotPanels, DeviceScalesTransformsAndModes) {
  struct Case {
    const char *name;
    uint8_t mode;
    int type;
    double sx, sy, f;
    double scaleX, scaleY;
    int32_t along, across;
    DPoint (*xform)(DPoint);
  } cases[] = {
      {"plotter", kMrkOutputFile, 7, 1.0, 1.0, 1.0, 20, 20, 5000, 9001, generalPlotXform},
      {"scaled plotter", kMrkOutputFile, 7, 2.0, 0.5, 1.5, 60, 15, 5000, 9001,
       generalPlotXform},
      {"text plotter", kMrkOutputFile, 5, 1.0, 1.0, 1.0, 20, 20, 5000, 9001,
       textPlotterPlotXform},
      {"centred", kMrkOutputFile, 10, 1.0, 1.0, 1.0, 20, 20, 5000, 9001, centredPlotXform},
      {"printer 300 dpi", kMrkOutputPrinter, 7, 1.0, 1.0, 1.0, 300 / 2.54 / 5, 300 / 2.54 / 5,
       5906, 10631, printerPlotXform},
  };
  int32_t savedDpi = gPrinterDPI;
  gPrinterDPI = 300;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    gMrkOutputMode = c.mode;
    cfg()->deviceType = (uint8_t)c.type;
    cfg()->scaleX = c.sx;
    cfg()->scaleY = c.sy;
    gPlotScaleFactor = c.f;
    layout(1000, 1000);
    EXPECT_NEAR(gPlotPanel.scaleX, c.scaleX, 1e-9);
    EXPECT_NEAR(gPlotPanel.scaleY, c.scaleY, 1e-9);
    EXPECT_EQ(gPlotPanel.deviceAlong, c.along);
    EXPECT_EQ(gPlotPanel.deviceAcross, c.across);
    EXPECT_EQ(gPlotPanel.transform, c.xform);
    EXPECT_NEAR(gPlotPanel.coordLimit,
                2147483647.0 / std::min(gPlotPanel.scaleX, gPlotPanel.scaleY) - 1, 1e-6);
  }
  gPrinterDPI = savedDpi;
  gMrkOutputMode = kMrkOutputFile;
  cfg()->scaleX = cfg()->scaleY = 1;
  gPlotScaleFactor = 1;
  cfg()->deviceType = 7;

  /* The margin moves the origin and widens the page across; the no-margin byte keeps it at 0 */
  gSplitBand = 2;
  layout(100, 100);
  EXPECT_EQ(gPlotPanel.origin.y, 10);
  EXPECT_EQ(gPlotPanel.deviceAcross, 9201);
  LongPt d;
  markerToPlotPt(DPoint{10, 10}, DPoint{5, 0}, &d);
  EXPECT_EQ(d.x, 300);
  EXPECT_EQ(d.y, 9001);
  gMrkPlotSwitches.noMargin = 1;
  layout(100, 100);
  EXPECT_EQ(gPlotPanel.origin.y, 0);
  gMrkPlotSwitches.noMargin = 0;
  gSplitBand = 0;

  /* Type 29 draws from 1500 units in; coordinates beyond the limit are held at it */
  cfg()->deviceType = 29;
  layout(100, 100);
  EXPECT_EQ(generalPlotXform(DPoint{0, 450.05}).x, 1500);
  EXPECT_EQ(textPlotterPlotXform(DPoint{1e300, 0}).x, gPlotPanel.coordLimit * 20);

  /* Table mode for types 26 and 27 only; the end feed for type 16 on files only */
  for (int type : {7, 16, 25, 26, 27, 28}) {
    cfg()->deviceType = (uint8_t)type;
    layout(100, 100);
    EXPECT_EQ(gStripMode.on, type == 26 || type == 27 ? 1 : 0) << type;
    if (gStripMode.on) {
      EXPECT_EQ(gStripMode.counter, 0);
      EXPECT_EQ(gStripMode.step, 100.0);
      EXPECT_EQ(gStripMode.stepModel, 500.0);
    }
    if (type != 16) {
      EXPECT_FALSE(finishPlotFeed()) << type;
    }
  }
  cfg()->deviceType = 16;
  gMrkOutputMode = kMrkOutputPrinter;
  EXPECT_FALSE(finishPlotFeed()) << "not on the printer";
  gMrkOutputMode = kMrkOutputFile;

  /* A configuration without a page gives no layout and leaves the state */
  PlotPanelState before = gPlotPanel;
  cfg()->plotLength = 0;
  EXPECT_FALSE(layoutPlotPages(0, 0, 100, 100, false));
  EXPECT_EQ(gPlotPanel.panelLength, before.panelLength);
}

TEST_F(PlotPanels, StrokesAreClippedToTheDeviceWindowKeepingTheirDirection) {
  layout(100, 100); /* device window 0..5000 x 0..9001 */
  struct Stroke {
    int32_t x, y;
    uint8_t down;
  };
  struct Case {
    const char *name;
    int type;
    std::vector<Stroke> strokes;
    std::vector<std::string> expect;
  } cases[] = {
      {"through the window", 7, {{-100, 100, 0}, {6000, 100, 1}, {6000, 200, 1}},
       {"M 0 100", "L 5000 100"}},
      {"ending on the edge stays inside", 7, {{100, 100, 0}, {5000, 100, 1}, {4000, 100, 1}},
       {"M 100 100", "L 5000 100", "L 4000 100"}},
      {"both ends outside on one side", 7, {{-100, -5, 0}, {-50, 9000, 1}}, {}},
      {"right to left", 7, {{6000, 300, 0}, {-1000, 300, 1}}, {"M 5000 300", "L 0 300"}},
      {"out and back in", 7, {{100, 100, 0}, {6000, 100, 1}, {6000, 200, 1}, {100, 200, 1}},
       {"M 100 100", "L 5000 100", "M 5000 200", "L 100 200"}},
      {"a move outside is not sent", 7, {{-10, 10, 0}, {-20, 20, 0}}, {}},
      {"type 29 is not clipped", 29, {{-100, 100, 0}, {6000, 100, 1}},
       {"M -100 100", "L 6000 100"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    cfg()->deviceType = (uint8_t)c.type;
    startPlotPage();
    gRecorded.clear();
    for (const Stroke &s : c.strokes) plotClippedSegment(s.x, s.y, s.down);
    EXPECT_EQ(gRecorded, c.expect);
  }
  /* Entering inside a chained HP-GL run gives that draw its own pen-down command */
  cfg()->deviceType = 7;
  startPlotPage();
  gPlotLineTo = [](int32_t x, int32_t y) {
    recordLine(x, y);
    gRecorded.push_back(std::to_string(gHpglPenDownCmd));
  };
  plotClippedSegment(-100, 100, 0);
  gHpglPenDownCmd = 0;
  gRecorded.clear();
  plotClippedSegment(100, 100, 1);
  plotClippedSegment(200, 100, 1);
  EXPECT_EQ(gRecorded, (std::vector<std::string>{"M 0 100", "L 100 100", "1", "L 200 100", "0"}));
  EXPECT_EQ(gHpglPenDownCmd, 0);
  gHpglPenDownCmd = 1;
}

TEST_F(PlotPanels, TheSharedDriverStrokesMapsAndStartsPagesThroughTheMarker) {
  ProgramKind savedProgram = gProgram;
  gProgram = kProgramMarker;
  installMarkerPlotHooks();
  for (int16_t kind : {kOutputFile, kOutputPrinter}) {
    gOutputKind = kind;
    installPlotDriver();
    EXPECT_EQ(gPlotPenTo, plotClippedSegment);
    EXPECT_EQ(gPlotMapPoint, markerToPlotPt);
    gPlotPanel.stroke.inside = 0;
    if (kind == kOutputFile) {
      EXPECT_EQ(gPlotBeginPage(1), 1);
      EXPECT_EQ(gPlotPanel.stroke.inside, 1) << "a page starts with the pen inside";
    }
  }
  gMarkerStrokeSlot = nullptr;
  gMarkerPageStartHook = nullptr;
  gOutputKind = kOutputFile;
  gProgram = savedProgram;
}

/* Distance from p to the segment a-b. */
double segDist(DPoint p, DPoint a, DPoint b) {
  double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

TEST_F(PlotPanels, PanelsTogetherGiveEveryStrokeAndNoPieceLeavesItsWindow) {
  const double maxX = 625, maxY = 675.075;
  std::mt19937 rng(151);
  std::uniform_int_distribution<int> ux(0, (int)(maxX * 20)), uy(0, (int)(maxY * 20));
  for (int round = 0; round < 40; round++) {
    /* A polyline on whole device units, model coordinates in twentieths */
    std::vector<DPoint> line;
    int n = 2 + round % 6;
    for (int k = 0; k < n; k++) line.push_back(DPoint{ux(rng) / 20.0, uy(rng) / 20.0});
    std::vector<std::pair<DPoint, DPoint>> pieces;  /* in whole-region device units */
    ASSERT_TRUE(layoutPlotPages(0, 0, maxX, maxY, false));
    do {
      const PlotPanelState &s = gPlotPanel;
      startPlotPage();
      gRecorded.clear();
      DPoint offset{-s.x0, -s.y0};
      for (size_t k = 0; k < line.size(); k++) {
        LongPt d;
        markerToPlotPt(line[k], offset, &d);
        plotClippedSegment(d.x, d.y, k ? 1 : 0);
      }
      DPoint pen{0, 0};
      for (const std::string &cmd : gRecorded) {
        int32_t x, y;
        ASSERT_EQ(std::sscanf(cmd.c_str() + 2, "%d %d", &x, &y), 2);
        EXPECT_TRUE(x >= 0 && x <= s.deviceAlong && y >= 0 && y <= s.deviceAcross) << cmd;
        DPoint g{x + s.x0 * 20, s.panelWidth * 20 - y + s.y0 * 20};
        if (cmd[0] == 'L') pieces.push_back({pen, g});
        pen = g;
      }
    } while (!gPlotPanel.nextPanel(0, 0, maxX, maxY));
    std::vector<DPoint> dl;
    for (DPoint p : line) dl.push_back(DPoint{p.x * 20, p.y * 20});
    /* Every point of the stroke lies on some piece ... */
    for (size_t k = 1; k < dl.size(); k++)
      for (int t = 0; t <= 40; t++) {
        DPoint p{dl[k - 1].x + (dl[k].x - dl[k - 1].x) * t / 40,
                 dl[k - 1].y + (dl[k].y - dl[k - 1].y) * t / 40};
        double best = 1e30;
        for (auto &pc : pieces) best = std::min(best, segDist(p, pc.first, pc.second));
        ASSERT_LE(best, 1.0) << "round " << round << " segment " << k << " t " << t;
      }
    /* ... and every piece lies on the stroke. */
    for (auto &pc : pieces)
      for (DPoint p : {pc.first, pc.second}) {
        double best = 1e30;
        for (size_t k = 1; k < dl.size(); k++) best = std::min(best, segDist(p, dl[k - 1], dl[k]));
        ASSERT_LE(best, 1.0) << "round " << round;
      }
  }
}

}  // namespace
