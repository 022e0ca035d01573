/*
 * plotfixture.h: what the marker plot output tests share: a current marker of rectangles
 * (marker/model/tests/placedfixture.h) with its plot configuration current, the marker's
 * resources, and a recording driver that logs every slot the page writer calls:
 *   "open" / "open+" (a further per-page file), "close n", "begin n", "end n", "M x y",
 *   "L x y", "T x y text", "cut", "pen" and, from the piece stand-in, "piece id outline marks".
 * Opening and beginning a page can be made to fail at their n-th call.
 */
#ifndef VESTAMO_MARKER_FILES_TESTS_PLOTFIXTURE_H
#define VESTAMO_MARKER_FILES_TESTS_PLOTFIXTURE_H

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "marker/files/mrkplotpieces.h"
#include "marker/files/plotedges.h"
#include "marker/files/plotmarker.h"
#include "marker/files/plotpages.h"
#include "marker/files/plotsetup.h"
#include "marker/model/plotpanels.h"
#include "marker/model/plotsettings.h"
#include "marker/model/tests/placedfixture.h"
#include "output/plot/plotdriver.h"
#include "output/plot/plotfile.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/questions.h"
#include "storage/files/progress.h"

namespace plottest {

inline std::vector<std::string> gLog;
inline int gOpenCalls = 0, gFailOpenAt = 0;     /* 0: never fails */
inline int gBeginCalls = 0, gFailBeginAt = 0;

inline void logLine(const std::string &s) { gLog.push_back(s); }
inline void logMove(int32_t x, int32_t y) {
  logLine("M " + std::to_string(x) + " " + std::to_string(y));
}
inline void logDraw(int32_t x, int32_t y) {
  logLine("L " + std::to_string(x) + " " + std::to_string(y));
}
inline int logOpen(void) {
  ++gOpenCalls;
  logLine(gPageFileFollows ? "open+" : "open");
  return gOpenCalls != gFailOpenAt;
}
inline void logClose(int32_t page) { logLine("close " + std::to_string(page)); }
inline int logBegin(int32_t page) {
  ++gBeginCalls;
  logLine("begin " + std::to_string(page));
  startPlotPage();
  return gBeginCalls != gFailBeginAt;
}
inline int logEnd(int32_t) {
  logLine("end " + std::to_string(gPlotPageNumber));
  return 1;
}
inline void logSizes(int32_t *a, int32_t *b, int32_t *c, int32_t *d) { *a = *b = *c = *d = 10; }
inline void logText(const void *text, int32_t x, int32_t y, uint8_t kind, int32_t, int32_t,
                    uint8_t, double, double, int32_t, int32_t) {
  const unsigned char *t = (const unsigned char *)text;
  std::string s = kind == kPlotTextPascal ? std::string((const char *)t + 1, t[0])
                                          : std::string((const char *)t);
  logLine("T " + std::to_string(x) + " " + std::to_string(y) + " " + s);
}
inline int logCut(void) {
  logLine("cut");
  return 1;
}
inline int logPen(void) {
  logLine("pen");
  return 1;
}
inline void noStyle(int16_t) {}

inline void installRecorder(void) {
  gPlotOpen = logOpen;
  gPlotClose = logClose;
  gPlotBeginPage = logBegin;
  gPlotEndPage = logEnd;
  gPlotGetTextSizes = logSizes;
  gPlotMoveTo = logMove;
  gPlotLineTo = logDraw;
  gPlotPenTo = plotClippedSegment;
  gPlotText = logText;
  gPlotSelectCut = logCut;
  gPlotSelectPen = logPen;
  gPlotLineStyle = noStyle;
}

inline void logPiece(PatInstance **p, int outlineTool, int marksTool) {
  logLine("piece " + std::to_string((*p)->id) + " " + std::to_string(outlineTool) + " " +
          std::to_string(marksTool));
}

inline std::string readMarkerSource(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/marker/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/* The entries of the log that start with a prefix. */
inline std::vector<std::string> logged(const std::string &prefix) {
  std::vector<std::string> out;
  for (const std::string &s : gLog)
    if (s.compare(0, prefix.size(), prefix) == 0) out.push_back(s);
  return out;
}

/* One drawn segment in device units. */
struct Segment {
  double x0, y0, x1, y1;
};
/* The segments of the logged moves and draws from entry `from` on. */
inline std::vector<Segment> segments(size_t from = 0) {
  std::vector<Segment> out;
  double x = 0, y = 0;
  for (size_t i = from; i < gLog.size(); i++) {
    const std::string &s = gLog[i];
    if (s.size() < 2 || (s[0] != 'M' && s[0] != 'L') || s[1] != ' ') continue;
    double nx, ny;
    if (sscanf(s.c_str() + 2, "%lf %lf", &nx, &ny) != 2) continue;
    if (s[0] == 'L') out.push_back(Segment{x, y, nx, ny});
    x = nx;
    y = ny;
  }
  return out;
}

/* A current marker with the plot configuration current and the recorder installed. */
class MarkerPlotTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::string source = readMarkerSource("alerts.txt") + readMarkerSource("strings.txt") +
                         readMarkerSource("plotpages.txt");
    useResources(source.c_str());
    marker = new MarkerFixture();
    doc = marker->doc;
    savedConfig = gCurPlotConfig;
    config = mrkPlotConfig(doc);
    ASSERT_NE(config, nullptr);
    gCurPlotConfig = config;
    (*config)->plotWidth = 90;
    (*config)->plotLength = 50;
    (*config)->deviceType = 7;
    opts()->plotFabricEdges = 1;
    opts()->pageNumbers = 1;
    opts()->infoBlockAfter = opts()->infoBlockBefore = 0;
    opts()->infoLineAfter = opts()->infoLineBefore = 0;
    opts()->plotGuideLinesOpt = 1;
    gLog.clear();
    gOpenCalls = gFailOpenAt = gBeginCalls = gFailBeginAt = 0;
    gMrkInstallDriver = installRecorder;
    gPlotPieceProc = logPiece;
    gOutputKind = kOutputFile;
    gFirstPlotPage = 1;
    gLastPlotPage = kAllPlotPagesLast;
    gOneFilePerPage = 0;
    gPlotFilesCountDown = 0;
    gQuestionAnswer = 0;
    clearQuestionLog();
  }
  void TearDown() override {
    gMrkInstallDriver = installPlotDriver;
    gPlotPieceProc = plotPlacedPiece;
    gCurPlotConfig = savedConfig;
    gOutputKind = kOutputFile;
    gOneFilePerPage = 0;
    gPlotPanel = PlotPanelState{};
    resetMarkerPlotSettings();
    closeProgressDlog();
    delete marker;
    UiTest::TearDown();
  }
  MrkPlotOptions *opts() { return plotOptionsOf(config); }
  /* A rectangle piece w by h (marker units) placed with its corner at (x, y). */
  PatInstance **piece(double x, double y, double w, double h) {
    MPieceRec **e = marker->entry(nPieces++, w, h, 1);
    return marker->place(e, x, y, 0);
  }
  /* The extent of a marker of that used length on the fixture's 900 mm fabric. */
  DPoint extent(double length) { return DPoint{length, (*(*doc)->params)->fabricWidth / 2}; }

  MarkerFixture *marker = nullptr;
  MrkDoc **doc = nullptr;
  PlotConfig **config = nullptr, **savedConfig = nullptr;
  int nPieces = 0;
};

}  // namespace plottest

#endif
