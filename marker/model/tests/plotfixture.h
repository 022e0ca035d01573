/*
 * plotfixture.h: what the marker plot tests share: the plot tests' configuration fixture and
 * recording driver (output/plot/tests/plottest.h), circles "C x y r", line styles "S n", texts
 * "T x y dir text" and annotations "A x y" recorded beside its moves and draws, and the marker's
 * plot settings put back after each test.
 */
#ifndef VESTAMO_MARKER_MODEL_TESTS_PLOTFIXTURE_H
#define VESTAMO_MARKER_MODEL_TESTS_PLOTFIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "marker/model/plotmarks.h"
#include "marker/model/plotpanels.h"
#include "marker/model/plotsettings.h"
#include "output/plot/hpgl.h"
#include "output/plot/pagelayout.h"
#include "output/plot/tests/plottest.h"

/* Beside the moves and draws of plottest.h's recording driver: */
inline void logCircle(int32_t x, int32_t y, double r) {
  gRecorded.push_back("C " + std::to_string(x) + " " + std::to_string(y) + " " +
                     std::to_string(r));
}
inline void logStyle(int16_t s) { gRecorded.push_back("S " + std::to_string(s)); }
inline void logText(const void *text, int32_t x, int32_t y, uint8_t kind, int32_t, int32_t,
                    uint8_t dir, double, double, int32_t, int32_t) {
  std::string t = kind == kPlotTextPascal
                      ? std::string((const char *)text + 1, ((const uint8_t *)text)[0])
                      : std::string((const char *)text);
  gRecorded.push_back("T " + std::to_string(x) + " " + std::to_string(y) + " " +
                     std::to_string(dir) + " " + t);
}
inline void logAnnot(AnnotRec *, int32_t x, int32_t y, DPoint, int32_t, int32_t) {
  gRecorded.push_back("A " + std::to_string(x) + " " + std::to_string(y));
}

class MarkerPlotTest : public PlotConfigFixture {
 protected:
  void SetUp() override {
    PlotConfigFixture::SetUp();
    (*config)->plotWidth = 90;
    (*config)->plotLength = 50;
    (*config)->scaleX = (*config)->scaleY = 1.0;
    (*config)->deviceType = 7;
    (*config)->choiceA = 1;
    resetMarkerPlotSettings();
    gPlotMoveTo = recordMove;
    gPlotLineTo = recordLine;
    gPlotCircle = logCircle;
    gPlotLineStyle = logStyle;
    gPlotText = logText;
    gPlotAnnotText = logAnnot;
    gPlotMapPoint = markerToPlotPt;
    gHpglPenDownCmd = gHpglPairEnd = 1;
  }
  void TearDown() override {
    resetMarkerPlotSettings();
    gPlotMapPoint = toDevicePt;
    gPlotPanel = PlotPanelState{};
    PlotConfigFixture::TearDown();
  }
  /* The panel layout of a region from (0, 0) and its first page started. */
  void layout(double maxX, double maxY, bool rotated = false) {
    ASSERT_TRUE(layoutPlotPages(0, 0, maxX, maxY, rotated));
    startPlotPage();
  }
  /* The device point of a model point with the offset. */
  std::string dev(const char *op, DPoint p, DPoint offset = {0, 0}) {
    LongPt d;
    markerToPlotPt(p, offset, &d);
    return std::string(op) + " " + std::to_string(d.x) + " " + std::to_string(d.y);
  }
};

#endif
