/*
 * plotdriver_test.cpp: the installation of the driver slots, the page windows behind
 * gPlotPenTo (with a recording driver) and the conversion to device points.
 */
#include <gtest/gtest.h>

#include "output/plot/hpgl.h"
#include "output/plot/plotdriver.h"
#include "output/plot/printerdrv.h"
#include "output/plot/textcmd.h"
#include "plottest.h"
#include "services/util/program.h"

namespace {

using Log = std::vector<std::string>;

// Fixture that puts recording functions into the move and line slots, so gRecorded shows which
// strokes a page window lets through. The page is 1000 by 500 device units; the half sizes
// describe the same page centred on the origin, running from -500 to 500 and from -250 to 250.
class PageWindow : public PlotConfigFixture {
 protected:
  void SetUp() override {
    PlotConfigFixture::SetUp();
    gPlotMoveTo = recordMove;
    gPlotLineTo = recordLine;
    gPageLenDev = 1000;  /* along x for the plotters */
    gPageWidthDev = 500;
    gHalfPageLenDev = 500;
    gHalfPageWidthDev = 250;
    resetPageWindows();
    gPenOnPage = 1;  /* as every begin-page leaves it */
    gPageInked = 0;
  }
};

TEST_F(PageWindow, OnlyStrokesThatMayTouchThePageAreWritten) {
  /* The first point after a begin-page is written whatever it is */
  penToPlotterPage(-500, 100, 0);
  EXPECT_EQ(gRecorded, Log({"M -500 100"}));
  EXPECT_EQ(gPenOnPage, 0);
  /* A stroke on the page before: nothing */
  penToPlotterPage(-300, 120, 1);
  penToPlotterPage(-100, 200, 1);
  EXPECT_EQ(gRecorded.size(), 1u);
  /* From before the page to beyond it along the advance: written whole, the device clips */
  penToPlotterPage(1500, 300, 1);
  // The points at -300 and -100 were skipped but remembered, so the crossing stroke starts with a
  // move to the last of them, (-100, 200), and not to the last point written, (-500, 100).
  EXPECT_EQ(gRecorded, Log({"M -500 100", "M -100 200", "L 1500 300"}));
  EXPECT_EQ(gPenOnPage, 0) << "it ended beyond the page";
  EXPECT_EQ(gPageInked, 1);
  /* Beside the page across the advance axis: never enters (the symmetric test) */
  gRecorded.clear();
  // Here x lies within 0..1000, but y is beyond 500 in the first stroke and below 0 in the second.
  // The jump from one side to the other is made with the pen up, so it is no stroke across the
  // page.
  penToPlotterPage(200, 800, 0);
  penToPlotterPage(600, 900, 1);
  penToPlotterPage(900, -200, 0);
  penToPlotterPage(100, -300, 1);
  EXPECT_TRUE(gRecorded.empty());
  /* And back onto the page: from the remembered point */
  penToPlotterPage(400, 250, 1);
  EXPECT_EQ(gRecorded, Log({"M 100 -300", "L 400 250"}));
  EXPECT_EQ(gPenOnPage, 1);
  // Both ends are on the page now, so the line goes out alone, with no move before it.
  penToPlotterPage(450, 260, 1);
  EXPECT_EQ(gRecorded.back(), "L 450 260");
}

// Runs one script through each window. The plotter page advances along x (0..1000), the printer
// page along y (0..1000, with x 0..500), and the centred page along x from -500 to 500. The off
// points lie one unit past the edge, the on points exactly on a bound.
TEST_F(PageWindow, TheThreeWindowsTestTheirOwnRectangleAndAxis) {
  struct Case {
    PlotPenToProc pen;
    int32_t offX, offY;  /* a point off the page */
    int32_t onX, onY;    /* a point on it, bounds included */
    int32_t farX, farY;  /* beyond the page along the advance, seen from off */
    bool inks;
  };
  const Case cases[] = {
      {penToPlotterPage, 1001, 10, 1000, 500, -1, 10, true},
      {penToPrinterPage, 10, 1001, 500, 1000, 10, -1, false},
      {penToCentredPage, 501, 0, -500, 250, -501, 0, true},
  };
  for (const Case &c : cases) {
    resetPageWindows();
    gRecorded.clear();
    gPenOnPage = 1;
    gPageInked = 0;
    c.pen(c.offX, c.offY, 0);
    EXPECT_EQ(gPenOnPage, 0);
    c.pen(c.onX, c.onY, 1);
    EXPECT_EQ(gPenOnPage, 1) << "bounds belong to the page";
    // Three records: the first move, written because gPenOnPage was 1, then the same off point
    // again as the start of the entering stroke, then the line itself.
    EXPECT_EQ(gRecorded.size(), 3u);
    EXPECT_EQ(gPageInked, c.inks ? 1 : 0) << "only file devices ink";
    // Leaves the page again, so that the next stroke has both ends off it, one on each side along
    // the advance. It must give a move and a line, though neither end is on the page.
    c.pen(c.offX, c.offY, 1);
    gRecorded.clear();
    c.pen(c.farX, c.farY, 1);
    EXPECT_EQ(gRecorded.size(), 2u) << "crossing the page along its advance";
  }
}

TEST_F(PageWindow, TheHpglPenDownSwitchIsOnForTheEnteringLine) {
  // Records the switch instead of the coordinates, since its value matters only at the moment the
  // line is written.
  gPlotLineTo = [](int32_t, int32_t) { gRecorded.push_back(std::to_string(gHpglPenDownCmd)); };
  gHpglPenDownCmd = 0;  /* inside a spline run */
  penToPlotterPage(-10, 10, 0);
  penToPlotterPage(10, 10, 1);
  ASSERT_FALSE(gRecorded.empty());
  EXPECT_EQ(gRecorded.back(), "1");
  EXPECT_EQ(gHpglPenDownCmd, 0) << "and off again afterwards";
  gHpglPenDownCmd = 1;
}

// Unlike the other windows, this one cuts lines at the page edge. From (-100, 100) to (500, 100)
// it enters at x = 0, giving M 0 100 and L 500 100; the line on to x = 1500 stops at 1000. Coming
// back at y = 400 needs a new move to (1000, 400), because the stroke beyond the edge was dropped.
TEST_F(PageWindow, MarkerClipsEveryLineExactly) {
  gRecorded.clear();
  penToClippedPage(-100, 100, 0);
  EXPECT_TRUE(gRecorded.empty()) << "no move while off the page";
  penToClippedPage(500, 100, 1);
  EXPECT_EQ(gRecorded, Log({"M 0 100", "L 500 100"}));
  penToClippedPage(1500, 100, 1);
  EXPECT_EQ(gRecorded.back(), "L 1000 100");
  penToClippedPage(1500, 400, 1);
  EXPECT_EQ(gRecorded.size(), 3u);
  penToClippedPage(500, 400, 1);
  EXPECT_EQ(gRecorded, Log({"M 0 100", "L 500 100", "L 1000 100", "M 1000 400", "L 500 400"}));
  /* Device type 29 is never clipped; its moves are written on the page only */
  cfg()->deviceType = 29;
  gRecorded.clear();
  penToClippedPage(2000, 100, 0);
  penToClippedPage(3000, 100, 1);
  penToClippedPage(10, 10, 0);
  // The move to (2000, 100) is off the page and missing, yet the line to x = 3000 is written
  // whole.
  EXPECT_EQ(gRecorded, Log({"L 3000 100", "M 10 10"}));
}

/* ---- Installation ---- */

class Installation : public PlotConfigFixture {
 protected:
  void SetUp() override {
    PlotConfigFixture::SetUp();
    savedProgram = gProgram;
  }
  void TearDown() override {
    // The tests switch gProgram to the marker program, so the saved value goes back before the
    // base fixture is torn down.
    gProgram = savedProgram;
    PlotConfigFixture::TearDown();
  }
  ProgramKind savedProgram = kProgramDesign;
};

// Does nothing; only its address counts, to show whether an installation overwrote the slot.
void sentinelOrigin(int32_t, int32_t) {}

TEST_F(Installation, EachOutputGetsItsFamilyAndPageWindow) {
  for (int type = 1; type <= kDevTypeMax; type++) {
    cfg()->deviceType = (uint8_t)type;
    gOutputKind = kOutputFile;
    installPlotDriver();
    // These four types belong to the text-command family, and every other type up to kDevTypeMax
    // to HPGL.
    bool textCmd = type == 1 || type == 2 || type == 5 || type == 23;
    const PlotDriver &f = textCmd ? kTextCmdDriverProcs : kHpglDriverProcs;
    EXPECT_EQ(gPlotOpen, f.open) << type;
    EXPECT_EQ(gPlotMoveTo, f.moveTo) << type;
    EXPECT_EQ(gPlotBeginPage, f.beginPage) << type;
    EXPECT_EQ(gPlotAnnotText, f.annotText) << type;
    EXPECT_EQ(gPlotSetOrigin, f.setOrigin) << type;
    PlotPenToProc pen = (type == 9 || type == 10) ? penToCentredPage : penToPlotterPage;
    EXPECT_EQ(gPlotPenTo, pen) << type;
    // Types 17 and 18 differ from their family in the text slot alone.
    PlotTextProc text = (type == 17 || type == 18) ? hpglDoubleByteText : f.text;
    EXPECT_EQ(gPlotText, text) << type;
    /* The printer ignores the type */
    gOutputKind = kOutputPrinter;
    installPlotDriver();
    EXPECT_EQ(gPlotOpen, kPrinterDriverProcs.open) << type;
    EXPECT_EQ(gPlotPenTo, penToPrinterPage) << type;
    EXPECT_EQ(gPlotText, kPrinterDriverProcs.text) << type;
  }
  /* Another output kind leaves the slots as they were */
  PlotOpenProc before = gPlotOpen;
  gOutputKind = 3;
  // The slots hold the printer's procedures from the last pass. Type 1 would bring in the
  // text-command family if the installation looked at the type, so an unchanged gPlotOpen proves
  // that it did not.
  cfg()->deviceType = 1;
  installPlotDriver();
  EXPECT_EQ(gPlotOpen, before);
}

TEST_F(Installation, MarkerInstallsFifteenSlotsAndClips) {
  gProgram = kProgramMarker;
  gPlotSetOrigin = sentinelOrigin;
  // One text-command type, a plain HPGL one, one that design gives the centred window, and the one
  // whose lines are not clipped: in marker all share penToClippedPage, for files and printer
  // alike.
  for (int type : {1, 7, 9, 29}) {
    cfg()->deviceType = (uint8_t)type;
    for (int16_t kind : {kOutputFile, kOutputPrinter}) {
      gOutputKind = kind;
      installPlotDriver();
      EXPECT_EQ(gPlotSetOrigin, sentinelOrigin) << "marker has no origin slot";
      EXPECT_EQ(gPlotPenTo, penToClippedPage);
    }
  }
}

void sentinelAnnot(AnnotRec *, int32_t, int32_t, DPoint, int32_t, int32_t) {}

// The replacement needs both the marker program and printer output. Each step changes one of these
// conditions or empties the slot, and the usual procedure must return.
TEST_F(Installation, MarkerAnnotationSlotReplacesOnlyThePrinters) {
  gProgram = kProgramMarker;
  gMarkerPrinterAnnotSlot = sentinelAnnot;
  cfg()->deviceType = 7;
  gOutputKind = kOutputPrinter;
  installPlotDriver();
  EXPECT_EQ(gPlotAnnotText, sentinelAnnot);
  gOutputKind = kOutputFile;
  installPlotDriver();
  EXPECT_EQ(gPlotAnnotText, kHpglDriverProcs.annotText) << "plot files keep their family's";
  gProgram = kProgramDesign;
  gOutputKind = kOutputPrinter;
  installPlotDriver();
  EXPECT_EQ(gPlotAnnotText, printAnnotText) << "design prints its annotations itself";
  gMarkerPrinterAnnotSlot = nullptr;
  gProgram = kProgramMarker;
  installPlotDriver();
  EXPECT_EQ(gPlotAnnotText, printAnnotText) << "no marker slot installed";
}

TEST_F(Installation, TransformsFollowTheFamilyAndDirection) {
  cfg()->deviceType = 5;
  gOutputKind = kOutputFile;
  ASSERT_EQ(choosePlotTransform(1), 1);
  EXPECT_EQ(gPlotTransform, textCmdTransform1);
  ASSERT_EQ(choosePlotTransform(2), 1);
  EXPECT_EQ(gPlotTransform, textCmdTransform2);
  // A direction other than 1 or 2 is refused with 0.
  EXPECT_EQ(choosePlotTransform(3), 0);
  cfg()->deviceType = 7;
  ASSERT_EQ(choosePlotTransform(1), 1);
  EXPECT_EQ(gPlotTransform, hpglTransform1);
  ASSERT_EQ(choosePlotTransform(2), 1);
  EXPECT_EQ(gPlotTransform, hpglTransform2);
  cfg()->deviceType = 10;
  ASSERT_EQ(choosePlotTransform(2), 1);
  // The table is indexed by direction minus one.
  EXPECT_EQ(gPlotTransform, hpglCentredTransform[1]) << "a page centred on the origin";
}

/* ---- Device points ---- */

TEST(DevicePoints, TransformsScaleRoundAndClampBothSigns) {
  gDevPerModel = DPoint{20, 10};
  gPageWidthModel = 100;
  gPlotTransform = textCmdTransform1;
  LongPt p;
  // The offset is added before scaling: x = (1 + 0.5) * 20 = 30. This transform measures y down
  // from the page width: (100 - 2) * 10 = 980.
  toDevicePt(DPoint{1, 2}, DPoint{0.5, 0}, &p);
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(p.y, 980);
  toDevicePt(DPoint{0.125, 100.25}, DPoint{0, 0}, &p);
  EXPECT_EQ(p.x, 3) << "2.5 rounds away from zero";
  EXPECT_EQ(p.y, -3) << "-2.5 too";
  gPlotTransform = textCmdTransform2;
  // The second transform swaps the axes, and each keeps its own scale: x = 4 * 10 = 40 and y = 3 *
  // 20 = 60.
  toDevicePt(DPoint{3, 4}, DPoint{0, 0}, &p);
  EXPECT_EQ(p.x, 40);
  EXPECT_EQ(p.y, 60);
  /* Far outside the device range: held at its edge, whatever the sign */
  toDevicePt(DPoint{1e12, -1e12}, DPoint{0, 0}, &p);
  EXPECT_EQ(p.x, -2147483646);
  EXPECT_EQ(p.y, 2147483646);
  gPlotTransform = textCmdTransform1;
  toDevicePt(DPoint{-1e15, -1e15}, DPoint{0, 0}, &p);
  EXPECT_EQ(p.x, -2147483646);
  EXPECT_EQ(p.y, 2147483646);
}

}  // namespace
