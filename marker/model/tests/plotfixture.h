/*
 * plotfixture.h: what the marker plot tests share: a plot configuration in gCurPlotConfig, a
 * recording driver in the plot slots ("M x y" moves, "L x y" draws, "C x y r" circles, "S n"
 * line styles, "T x y dir text" texts, "A x y" annotations), and the plot settings put back
 * after each test.
 */
#ifndef VESTAMO_MARKER_MODEL_TESTS_PLOTFIXTURE_H
#define VESTAMO_MARKER_MODEL_TESTS_PLOTFIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "marker/model/plotmarks.h"
#include "marker/model/plotpanels.h"
#include "marker/model/plotsettings.h"
#include "output/plot/hpgl.h"
#include "output/plot/pagelayout.h"
#include "output/plot/plotdriver.h"
#include "patmodel/plotconfig.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

inline std::vector<std::string> gPlotLog;

inline void logMove(int32_t x, int32_t y) {
  gPlotLog.push_back("M " + std::to_string(x) + " " + std::to_string(y));
}
inline void logLine(int32_t x, int32_t y) {
  gPlotLog.push_back("L " + std::to_string(x) + " " + std::to_string(y));
}
inline void logCircle(int32_t x, int32_t y, double r) {
  gPlotLog.push_back("C " + std::to_string(x) + " " + std::to_string(y) + " " +
                     std::to_string(r));
}
inline void logStyle(int16_t s) { gPlotLog.push_back("S " + std::to_string(s)); }
inline void logText(const void *text, int32_t x, int32_t y, uint8_t kind, int32_t, int32_t,
                    uint8_t dir, double, double, int32_t, int32_t) {
  std::string t = kind == kPlotTextPascal
                      ? std::string((const char *)text + 1, ((const uint8_t *)text)[0])
                      : std::string((const char *)text);
  gPlotLog.push_back("T " + std::to_string(x) + " " + std::to_string(y) + " " +
                     std::to_string(dir) + " " + t);
}
inline void logAnnot(AnnotRec *, int32_t x, int32_t y, DPoint, int32_t, int32_t) {
  gPlotLog.push_back("A " + std::to_string(x) + " " + std::to_string(y));
}

class MarkerPlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gMemFailed = 0;
    alertLogClear();
    config = (PlotConfig **)NewHandleClear(sizeof(PlotConfig));
    initPlotConfig(nullptr, config);
    (*config)->plotWidth = 90;
    (*config)->plotLength = 50;
    (*config)->scaleX = (*config)->scaleY = 1.0;
    (*config)->deviceType = 7;
    (*config)->choiceA = 1;
    saved = gCurPlotConfig;
    gCurPlotConfig = config;
    resetMarkerPlotSettings();
    gPlotMoveTo = logMove;
    gPlotLineTo = logLine;
    gPlotCircle = logCircle;
    gPlotLineStyle = logStyle;
    gPlotText = logText;
    gPlotAnnotText = logAnnot;
    gPlotMapPoint = markerToPlotPt;
    gHpglPenDownCmd = gHpglPairEnd = 1;
    gPlotLog.clear();
  }
  void TearDown() override {
    gCurPlotConfig = saved;
    disposePlotConfig(config);
    resetMarkerPlotSettings();
    gPlotMapPoint = toDevicePt;
    gPlotPanel = PlotPanelState{};
  }
  PlotConfig *cfg() { return *config; }
  /* The panel layout of a region from (0, 0) and its first page started. */
  void layout(double maxX, double maxY, bool rotated = false) {
    ASSERT_TRUE(layoutPlotPanels(0, 0, maxX, maxY, rotated));
    startPlotPage();
  }
  /* The device point of a model point with the offset. */
  std::string dev(const char *op, DPoint p, DPoint offset = {0, 0}) {
    LongPt d;
    markerToPlotPt(p, offset, &d);
    return std::string(op) + " " + std::to_string(d.x) + " " + std::to_string(d.y);
  }

  PlotConfig **config = nullptr, **saved = nullptr;
};

#endif
