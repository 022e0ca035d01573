/*
 * plotedges_test.cpp: fabric edges by page row, dashes across and along, split boxes with
 * their bow tie, guide lines by kind and the strips of the strip devices.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "plotfixture.h"
#include "marker/model/guidelines.h"
#include "marker/model/mrkdoc.h"

using namespace plottest;

namespace {

/* Marker units times 100, unflipped: the dash and box tests read marker positions. */
DPoint hundredfold(DPoint p) { return DPoint{p.x * 100, p.y * 100}; }
void rawPen(int32_t x, int32_t y, uint8_t down) {
  logLine(std::string(down ? "L " : "M ") + std::to_string(x) + " " + std::to_string(y));
}

class PlotEdges : public MarkerPlotTest {
 protected:
  /* The page window at (0, y0)..(x1, y1) in marker units, points times 100 to the pen. */
  void rawPage(double x1, double y0, double y1) {
    gPlotPanel = PlotPanelState{};
    gPlotPanel.x1 = x1;
    gPlotPanel.y0 = y0;
    gPlotPanel.y1 = y1;
    gPlotPanel.panelLength = x1;
    gPlotPanel.transform = hundredfold;
    gPageOffset = DPoint{0, 0};
    gPlotPenTo = rawPen;
  }
  GuideLineRec **guide(uint8_t flags, double position) {
    GuideLineRec **g = (GuideLineRec **)NewHandleClear(sizeof(GuideLineRec));
    (*g)->flags = flags;
    (*g)->position = position;
    addGuideLine(g, doc);
    return g;
  }
};

/* Horizontal segments at least `min` device units long, as "y x0-x1". */
std::vector<std::string> longHorizontals(const std::vector<Segment> &segs, double min) {
  std::vector<std::string> out;
  for (const Segment &s : segs)
    if (s.y0 == s.y1 && std::fabs(s.x1 - s.x0) >= min)
      out.push_back(std::to_string((long)s.y0) + " " + std::to_string((long)std::min(s.x0, s.x1)) +
                    "-" + std::to_string((long)std::max(s.x0, s.x1)));
  return out;
}
/* Slanted segments (the sides of edge marks). */
int slanted(const std::vector<Segment> &segs) {
  int n = 0;
  for (const Segment &s : segs)
    if (s.x0 != s.x1 && s.y0 != s.y1) n++;
  return n;
}

TEST_F(PlotEdges, OuterRowsHaveEdgeLinesAndInnerSidesEdgeMarks) {
  /* A fabric of 2400 mm on pages 90 cm wide: three rows of one page each. */
  (*(*doc)->params)->fabricWidth = 2400.0001;
  opts()->plotGuideLinesOpt = 0;
  ASSERT_EQ(writeMarkerPages(DPoint{0, 0}, extent(200), 0), 1);
  std::vector<size_t> begins;
  for (size_t i = 0; i < gLog.size(); i++)
    if (gLog[i].rfind("begin", 0) == 0) begins.push_back(i);
  ASSERT_EQ(begins.size(), 3u);
  begins.push_back(gLog.size());
  /* A page's device across: 90.01 cm at 100 units to the cm; along 200 units = 4000. */
  const long far = 0, nearY = std::lround(450.05 * 20);
  struct Row {
    std::vector<std::string> lines;
    int markSides;
  };
  const Row rows[3] = {
      {{std::to_string(nearY) + " 0-4000"}, 4},  /* first: lower edge line, upper marks */
      {{}, 8},                                   /* middle: marks on both sides */
      {{}, 4},                                   /* last: lower marks, upper line below */
  };
  for (int r = 0; r < 3; r++) {
    SCOPED_TRACE("row " + std::to_string(r + 1));
    std::vector<std::string> page(gLog.begin() + begins[r], gLog.begin() + begins[r + 1]);
    std::vector<std::string> keep = gLog;
    gLog = page;
    std::vector<Segment> segs = segments();
    gLog = keep;
    std::vector<std::string> lines = longHorizontals(segs, 3000);
    if (r == 2) {
      /* The last row's upper line lies at the fabric's far edge, inside the page. */
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_LT(std::stol(lines[0]), nearY);
      EXPECT_GT(std::stol(lines[0]), far);
    } else {
      EXPECT_EQ(lines, rows[r].lines);
    }
    EXPECT_EQ(slanted(segs), rows[r].markSides);
  }
}

TEST_F(PlotEdges, WithoutFabricEdgesNoEdgeAndNoPageNumberIsWritten) {
  opts()->plotFabricEdges = 0;
  ASSERT_EQ(writeMarkerPages(DPoint{0, 0}, extent(500), 0), 1);
  EXPECT_TRUE(logged("T ").empty());
  EXPECT_TRUE(longHorizontals(segments(), 3000).empty());
  /* Device 22 writes the page number with the header on the first page of a row only. */
  gLog.clear();
  opts()->plotFabricEdges = 1;
  (*config)->deviceType = 22;
  ASSERT_EQ(writeMarkerPages(DPoint{0, 0}, extent(500), 0), 1);
  EXPECT_EQ(logged("T ").size(), 2u);
}

TEST_F(PlotEdges, DashesAcrossEndAtTheFabricAndDashesAlongReachTheirEnd) {
  struct Case {
    const char *what;
    bool along;
    double length;  /* marker units */
    std::vector<std::string> strokes;
  };
  const Case cases[] = {
      {"across 1.5 cm", false, 7.5, {"M 0 0", "L 0 500"}},
      {"across 3.2 cm", false, 16, {"M 0 0", "L 0 500", "M 0 875", "L 0 1375"}},
      {"along 3.2 cm", true, 16, {"M 0 0", "L 500 0", "M 875 0", "L 1375 0", "L 1600 0"}},
      {"across 1 cm", false, 5, {"M 0 0", "L 0 500"}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    gLog.clear();
    rawPage(100, 0, k.length);
    if (k.along) plotDashedSpan(0, k.length, 0, gPageOffset);
    else plotDashedGuide(0);
    EXPECT_EQ(gLog, k.strokes);
  }
}

TEST_F(PlotEdges, ASplitBoxSpansItsZoneWidenedByTheMarginAndCarriesABowTie) {
  struct Case {
    double margin;
    uint8_t side;
    double a, b, lower, upper;
  };
  const Case cases[] = {
      {0, 0, 100, 140, 452.5, 462.5},   /* beyond the far edge at 450 */
      {1, 0, 95, 145, 452.5, 462.5},    /* 1 cm margin: 5 units each side */
      {0, 1, 100, 140, -12.5, -2.5},    /* beyond the near edge */
  };
  for (const Case &k : cases) {
    gLog.clear();
    rawPage(500, 0, 450);
    gPlotExtent = DPoint{500, 450};
    opts()->splitMarkMargin = k.margin;
    plotSplitMark(100, 140, k.side);
    auto p = [](const char *op, double x, double y) {
      return std::string(op) + " " + std::to_string(std::lround(x * 100)) + " " +
             std::to_string(std::lround(y * 100));
    };
    EXPECT_EQ(gLog, (std::vector<std::string>{
                        p("M", k.a, k.lower), p("L", k.b, k.lower), p("L", k.b, k.upper),
                        p("L", k.a, k.upper), p("L", k.a, k.lower), p("L", 100, k.lower),
                        p("L", 140, k.upper), p("L", 140, k.lower), p("L", 100, k.upper),
                        p("L", 100, k.lower)}));
    EXPECT_EQ(gContourStart, 1);
    EXPECT_EQ(gContourEnd, 1);
  }
}

TEST_F(PlotEdges, EachKindOfGuideLineIsDrawnWhereItBelongs) {
  piece(180, 10, 50, 40);                 /* lies across the split line at 200 */
  (*(*doc)->options)->markerLength = 500;
  guide(0, 250);                          /* plain, at the far x of the first page */
  guide(kGuideHidden, 120);               /* deleted: never drawn */
  guide(kGuideAlong, 100);                /* along the marker */
  guide(kGuideSplit, 200);                /* split: its box from the cut at 180 */
  rawPage(250, 0, 450);
  gPlotExtent = DPoint{500, 450};
  double start = 0;
  ASSERT_EQ(splitZoneStart((*doc)->guides, &start), 1);
  EXPECT_DOUBLE_EQ(start, 180);
  struct Case {
    double x0, x1;
    bool plain, split;
  };
  const Case cases[] = {{0, 250, true, true}, {250, 500, true, false}, {500, 750, false, false}};
  for (const Case &k : cases) {
    gLog.clear();
    gPlotPanel.x0 = k.x0;
    gPlotPanel.x1 = k.x1;
    plotGuideLines(k.x0, 0, k.x1, 450);
    bool plain = false, along = false, split = false, hidden = false;
    for (const std::string &s : gLog) {
      if (s == "M 25000 0") plain = true;
      if (s == "M " + std::to_string((long)(k.x0 * 100)) + " 10000") along = true;
      if (s == "M 18000 -1250") split = true;  /* the default side: beyond the near edge */
      if (s.rfind("M 12000 ", 0) == 0) hidden = true;
    }
    EXPECT_EQ(plain, k.plain) << k.x0;
    EXPECT_TRUE(along) << k.x0;
    EXPECT_EQ(split, k.split) << k.x0;
    EXPECT_FALSE(hidden);
  }
  /* Strip mode leaves guide lines to the strip frames. */
  gLog.clear();
  gStripMode.on = 1;
  plotGuideLines(0, 0, 250, 450);
  EXPECT_TRUE(gLog.empty());
  gStripMode.on = 0;
}

/* The piece stand-in frames its strips first, then notes the piece. */
void stripPiece(PatInstance **p, int o, int m) {
  plotPlacedPiece(p, o, m);
  logLine("piece " + std::to_string((*p)->id));
}

TEST_F(PlotEdges, StripsAreFramedJustBeforeTheFirstPieceReachingIntoThem) {
  PatInstance **a = piece(300, 10, 100, 40);   /* ends at 80 cm */
  PatInstance **b = piece(1200, 10, 100, 40);  /* ends at 260 cm */
  (*config)->deviceType = 26;
  (*config)->plotLength = 400;                 /* one page of 2000 units */
  gPlotPieceProc = stripPiece;
  ASSERT_EQ(writeMarkerPages(DPoint{0, 0}, extent(1400), 0), 1);
  /* The lower edge lines of the strips, in the order they were drawn, and the pieces. */
  const std::string nearY = std::to_string(std::lround(450.05 * 20));
  std::vector<std::string> order;
  double x = 0, y = 0;
  for (const std::string &s : gLog) {
    if (s.rfind("piece", 0) == 0) {
      order.push_back(s);
      continue;
    }
    double nx, ny;
    if ((s[0] != 'M' && s[0] != 'L') || sscanf(s.c_str() + 2, "%lf %lf", &nx, &ny) != 2) continue;
    if (s[0] == 'L' && y == ny && std::to_string((long)ny) == nearY && std::fabs(nx - x) > 1000)
      order.push_back("strip " + std::to_string((long)std::min(x, nx) / 20) + "-" +
                      std::to_string((long)std::max(x, nx) / 20));
    x = nx;
    y = ny;
  }
  const std::string A = "piece " + std::to_string((*a)->id), B = "piece " + std::to_string((*b)->id);
  EXPECT_EQ(order, (std::vector<std::string>{"strip 0-500", A, "strip 500-1000", "strip 1000-1400", B}));
}

}  // namespace
