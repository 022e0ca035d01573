/*
 * hpgl_test.cpp: the HP-GL driver through its slots: one fixture (an outline, a spline run, a
 * circle, a label, a dashed line) written for each representative device type against its
 * golden file, the vendor strings byte for byte, and the standard dialects rendered by hp2xx
 * (an independent HP-GL reader) with the outline where the model puts it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "output/plot/devtext.h"
#include "output/plot/hpgl.h"
#include "output/plot/plotfile.h"
#include "output/plot/strokefont.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/regions.h"
#include "plottest.h"
#include "services/ui/osdialogs.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/fileinfo.h"

namespace {

ScratchFolder *gHpDialogFolder = nullptr;
int answerHpDialog(short, ConstStringPtr defaultName, FileReplyRec *reply, Boolean) {
  reply->good = 1;
  reply->vol = gHpDialogFolder->vol;
  reply->dirID = gHpDialogFolder->dirID;
  std::memcpy(reply->name, defaultName, (size_t)defaultName[0] + 1);
  return 1;
}

/* The fixture outline in model units: a 10 x 6 cm piece with a slanted corner. */
const std::vector<DPoint> kOutline = {{100, 100}, {150, 100}, {150, 130}, {130.3, 127.7},
                                      {100, 130}, {100, 100}};
/* A spline edge as its output points. */
const std::vector<DPoint> kSpline = {{105, 140}, {115.5, 152.25}, {130, 158}, {145, 151.1}};

class Hpgl : public PlotConfigFixture {
 protected:
  static void SetUpTestSuite() {
    RgnHandle r = NewRgn();
    DisposeRgn(r);
    buildStrokeFont();
  }
  void SetUp() override {
    PlotConfigFixture::SetUp();
    doc = newPatDoc();
    ASSERT_NE(doc, nullptr);
    savedDoc = gCurPatDoc;
    gCurPatDoc = doc;
    CopyCStringToPascal("coat.PAT", (*doc)->fileInfo.name);
    (*doc)->fileInfo.dirID = folder.dirID;
    gHpDialogFolder = &folder;
    savedDialog = gFileDialogProc;
    gFileDialogProc = answerHpDialog;
    gPageFileFollows = gReplotPass = gUseNamedPlotFile = 0;
    cfg()->plotLength = 50;
    cfg()->plotWidth = 90;
    cfg()->dashAllowed = 1;
    gDevPerModel = DPoint{20, 20};
    gPageWidthModel = 450;
    gPageLenDev = 5000;
    gPageWidthDev = 9000;
    gHalfPageLenDev = 2500;
    gHalfPageWidthDev = 4500;
    gCharAspect = 0.6;
    gHpglPairEnd = gHpglPenDownCmd = 1;
  }
  void TearDown() override {
    gFileDialogProc = savedDialog;
    gCurPatDoc = savedDoc;
    disposePatDoc(doc);
    gCharAspect = 0.8;
    PlotConfigFixture::TearDown();
  }
  void useType(int type) {
    cfg()->deviceType = (uint8_t)type;
    gOutputKind = kOutputFile;
    installPlotDriver();
    ASSERT_EQ(choosePlotTransform(1), 1);
    resetPageWindows();
  }
  void line(const std::vector<DPoint> &pts) {
    for (size_t i = 0; i < pts.size(); i++) {
      LongPt d;
      toDevicePt(pts[i], DPoint{0, 0}, &d);
      gPlotPenTo(d.x, d.y, i ? 1 : 0);
    }
  }
  /* A spline edge from the pen's point as the plot generation writes it for types 16 and
     29: its drawn points as one pen-down list. */
  void splineRun(const std::vector<DPoint> &pts) {
    bool run = cfg()->deviceType == 16 || cfg()->deviceType == 29;
    LongPt d;
    toDevicePt(pts[0], DPoint{0, 0}, &d);
    gPlotPenTo(d.x, d.y, 0);
    if (run) gHpglPairEnd = 0;
    for (size_t i = 1; i < pts.size(); i++) {
      if (run && i + 1 == pts.size()) gHpglPairEnd = 1;
      toDevicePt(pts[i], DPoint{0, 0}, &d);
      gPlotPenTo(d.x, d.y, 1);
      if (run && i == 1) gHpglPenDownCmd = 0;
    }
    gHpglPenDownCmd = 1;
  }
  /* The whole fixture on one page, the file's bytes back. */
  std::string plotFixture(int type) {
    useType(type);
    EXPECT_EQ(gPlotOpen(), 1);
    EXPECT_EQ(gPlotBeginPage(1), 1);
    gPlotSelectCut();
    gPlotLineStyle(kPlotSolid);
    line(kOutline);
    splineRun(kSpline);
    gPlotSelectPen();
    gPlotLineStyle(kPlotDashed);
    line({{120, 110}, {140, 110}});
    gPlotLineStyle(kPlotSolid);
    LongPt c;
    toDevicePt(DPoint{125, 115}, DPoint{0, 0}, &c);
    gPlotCircle(c.x, c.y, 0.25);
    int32_t h, w, hh, hw;
    gPlotGetTextSizes(&h, &w, &hh, &hw);
    LongPt at;
    toDevicePt(DPoint{105, 120}, DPoint{0, 0}, &at);
    const char *label = (type == 17) ? "AB\x82\xa0\x82\xa2" "C" : "M-L";
    gPlotText(label, at.x, at.y, kPlotTextZeroEnded, h, w, kTextAlongX, 0, 0, 0, 0);
    EXPECT_EQ(gPlotEndPage(gPageLenDev), 1);
    gPlotClose(1);
    return folder.read("coat.PLT");
  }

  ScratchFolder folder;
  PatDoc **doc = nullptr;
  PatDoc **savedDoc = nullptr;
  FileDialogProcPtr savedDialog = nullptr;
};

std::string goldenFor(int type, const std::string &file) {
  char name[32];
  std::snprintf(name, sizeof name, "hpgl-%02d.plt", type);
  std::string path = std::string(VESTAMO_SOURCE_DIR) + "/output/plot/tests/golden/" + name;
  /* Reviewed by hand; VESTAMO_UPDATE_GOLDEN=1 writes them anew. */
  if (std::getenv("VESTAMO_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << file;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool contains(const std::string &hay, const std::string &needle) {
  return hay.find(needle) != std::string::npos;
}

TEST_F(Hpgl, TheFixtureMatchesItsGoldenFileForEveryRepresentativeType) {
  for (int type : {7, 11, 13, 15, 16, 17, 20, 24, 26, 29}) {
    std::string file = plotFixture(type);
    ASSERT_FALSE(file.empty()) << type;
    EXPECT_EQ(file, goldenFor(type, file)) << "device type " << type;
  }
}

TEST_F(Hpgl, TheVendorStringsAreByteForByte) {
  struct Case {
    int type;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      /* the factory default: CR after every pair and command; 6400 device units are a hair
         below 25600 plotter units and written 25599, a 0.25 cm radius 99 */
      {7,
       {"IN\rCS0\rIW0,0,20000,36080\rSP1\r", "PU 8000,28000\rPD 12000,28000\rPD 12000,25599\r",
        "PU 10000,26800\rPD CI99\r", "ES -0.3,0\rSI 0.300000,0.500000\rDI 1,0\rLB M-L\x03\r",
        "PU \rPG\r"}},
      {11, {"IN\rCS0\rIW0,0,50000,90080\rSP2\r", "PU 20000,70000\r", "PD CI250\r",
            "PU \rFL50000\rPG\r"}},
      {13, {"IN\rIW0,0,20000,36080\rSP1\rUL8,20.000000,0.100000\rPG 100\r",
            "SP2\rLT8,20.100000,1\r", "LT2,4,1\r", "PU \rPG 500\r"}},
      {15, {"@@PA;SP0;AS25;VS660;IW0,0,19685,35926;SP0;;", "PU 7874,27952;",
            ";SI 118,196;DI 1,0;LB M-L\x03;", "PU ;PG;"}},
      {16, {"IN;CS0;IW0,0,20000,36080;SP1;", "PU 8400,24800;PD 9240,23820,10400,23360,11600,23912;",
            "SI 0.21,0.50;", "PU ;FF;"}},
      {17, {"IN;IW0,0,20000,36080;SP1;",
            "ES -0.3,0;SI 0.300000,0.500000;DI 1,0;LB AB\x03;JK&H2422,&H2424;LB C\x03;",
            "PU ;PU 0,0;!PG500;"}},
      {20, {"IN\rIW0,0,20000,36080\rLT\r", "\rSI 0.300000,0.500000\rDI 1,0\rLB M-L\x03\r",
            "PU \r!G20000\rPU 0,0\r"}},
      {24, {"IP,SC;VS60;\x1b.P2:\x1b.M:\x1b.H1024;5;6:CS10;SP2;",
            "PU;PA,8000,28000;PD;PA,12000,28000;", "PD;CI99;", "SS;LB M-L\x03;", "PU;;PG;"}},
      {26, {"IN\rCS0\rIW0,0,20000,36080\rSP1\r", "LT 5\r", "PU \rPG\rPU 0,0\r"}},
      {29, {"IN;SP1;PU5479,6000;ES-0.3,0;SI1.0,1.0;DI0,1;LBX\x03;", "PU14000,34000;PD18000,34000;",
            "PU14400,30800;PD15240,29820,16400,29360,17600,29912;", "PDCI99;"}},
  };
  for (const Case &c : cases) {
    std::string file = plotFixture(c.type);
    for (const std::string &part : c.parts)
      EXPECT_TRUE(contains(file, part)) << "type " << c.type << " lacks [" << part << "] in\n"
                                        << file;
  }
}

TEST_F(Hpgl, PagesFeedOnlyWhenInkedAndCloseCutsTheFile) {
  folder.write("coat.PLT", std::string(3000, 'x'));
  useType(7);
  ASSERT_EQ(gPlotOpen(), 1);
  gPlotBeginPage(1);
  gPlotCircle(0, 0, 1);  /* a circle alone does not ink the page */
  gPlotEndPage(gPageLenDev);
  gPlotBeginPage(2);
  gPlotPenTo(100, 100, 0);
  gPlotEndPage(gPageLenDev);
  gPlotClose(1);
  EXPECT_EQ(folder.read("coat.PLT"),
            "IN\rCS0\rIW0,0,20000,36080\rSP1\r"
            "PU 0,0\rPD CI399\rPU \r"
            "PU 399,399\rPU \rPG\r")
      << "an empty page: pen up and T, no feed; nothing of the older file";
}

/* Empty pages after the last drawn one add nothing: the file ends with that page's feed, not
   with a trail of bare pen-ups. */
TEST_F(Hpgl, EmptyPagesAfterTheLastDrawnOneAddNothing) {
  useType(7);
  ASSERT_EQ(gPlotOpen(), 1);
  gPlotBeginPage(1);
  gPlotPenTo(100, 100, 0);
  gPlotEndPage(gPageLenDev);
  for (int32_t page = 2; page <= 11; page++) {
    gPlotBeginPage(page);
    gPlotEndPage(gPageLenDev);
  }
  gPlotClose(1);
  const std::string file = folder.read("coat.PLT");
  EXPECT_EQ(file.substr(file.size() - 7), "PU \rPG\r") << file;
  EXPECT_EQ(file.find("PG\rPU"), std::string::npos) << file;
}

// A spline run that leaves the page, comes back, or ends off it: every pair list ends with
// the terminator before the next command, never with a comma (other plotters read it as a
// missing coordinate). The pen-up pair that brings the pen back ends its list too.
TEST_F(Hpgl, ASplineRunAcrossThePageEdgeEndsEveryPairListBeforeTheNextCommand) {
  struct Case {
    const char *what;
    std::vector<DPoint> run;  /* model units; the page ends at x = 250 */
    const char *body;         /* what the run writes after its start */
  };
  const Case cases[] = {
      {"ends off the page", {{200, 140}, {230, 150}, {260, 160}, {300, 170}, {320, 180}},
       "PU 16000,24800;PD 18400,24000,20800,23200;PU 25599,21600;PU 0,0;"},
      {"leaves and comes back",
       {{200, 140}, {230, 150}, {300, 160}, {330, 170}, {240, 180}, {220, 190}},
       "PU 16000,24800;PD 18400,24000,24000,23200;PU 26400,22400;PD 19200,21600,17600,20800;"},
      {"wholly on the page", {{100, 140}, {120, 150}, {140, 160}},
       "PU 8000,24800;PD 9600,24000,11200,23200;"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    useType(16);
    ASSERT_EQ(gPlotOpen(), 1);
    long start = plotFilePos(gHpglPlotRef);
    ASSERT_EQ(gPlotBeginPage(1), 1);
    splineRun(c.run);
    gPlotPenTo(0, 0, 0);
    gPlotClose(1);
    std::string file = folder.read("coat.PLT").substr((size_t)start);
    EXPECT_EQ(file.substr(0, std::strlen(c.body)), c.body) << file;
    for (const char *bad : {",P", ",;", ",L", ",S"}) EXPECT_FALSE(contains(file, bad)) << file;
  }
}

TEST_F(Hpgl, DoubleByteLabelsMixRunsAndWriteStrayLeadBytesAlone) {
  useType(18);
  struct Case {
    const char *text;
    const char *body;  /* after the size and direction */
  } cases[] = {
      {"AB\x82\xa0", "LB AB\x03\rJK&H2422\r"},
      {"\x82\xa0" "A", "JK&H2422\rLB A\x03\r"},
      {"\x88\x9f\x82\xa0", "JK&H3021,&H2422\r"},
      {"\xe0\x40", "JK&H5F21\r"},
      {"A\x82", "LB A \x03\r"},  /* a lead byte at the end has no pair: written alone, mapped */
  };
  for (const auto &c : cases) {
    ASSERT_EQ(gPlotOpen(), 1);
    long start = plotFilePos(gHpglPlotRef);
    gPlotText(c.text, 0, 0, kPlotTextZeroEnded, 50, 30, kTextAlongX, 0, 0, 0, 0);
    gPlotClose(1);
    std::string file = folder.read("coat.PLT").substr((size_t)start);
    std::string head = "PU 0,0;ES -0.3,0;SI 0.300000,0.500000;DI 1,0;";
    std::string body = c.body;
    for (char &ch : body)
      if (ch == '\r') ch = ';';
    EXPECT_EQ(file, head + body) << c.text;
  }
}

TEST_F(Hpgl, TransformsClampBothSignsInTheDeviceRange) {
  useType(7);
  DPoint far = hpglTransform1(DPoint{1e300, -1e300});
  EXPECT_EQ(far.x, kDevCoordLimit);
  EXPECT_EQ(far.y, kDevCoordLimit);
  far = hpglTransform2(DPoint{-1e300, 0});
  EXPECT_EQ(far.y, -kDevCoordLimit) << "large negative values are held too";
  LongPt p;
  toDevicePt(DPoint{-1e200, 1e200}, DPoint{0, 0}, &p);
  EXPECT_EQ(p.x, -2147483646);
  EXPECT_EQ(p.y, -2147483646);
  useType(29);
  DPoint q = hpglTransform1(DPoint{10, 450});
  EXPECT_EQ(q.x, 200 + 1500.0);
  EXPECT_EQ(q.y, 0 + 1500.0);
  useType(9);
  ASSERT_EQ(choosePlotTransform(2), 1);
  q = gPlotTransform(DPoint{10, 20});
  EXPECT_EQ(q.x, 400 - 2500.0);
  EXPECT_EQ(q.y, 200 - 4500.0);
}

/* ---- hp2xx reads the standard dialects ---- */

/* The strokes hp2xx draws, in millimetres from the drawing's lower-left corner. */
std::vector<std::vector<std::pair<double, double>>> renderedStrokes(const std::string &path) {
  std::string cmd = "hp2xx -q -t -m gpt -f - '" + path + "' 2>/dev/null";
  std::vector<std::vector<std::pair<double, double>>> strokes;
  FILE *pipe = popen(cmd.c_str(), "r");
  if (!pipe) return strokes;
  char buf[256];
  bool pendingUp = true;
  while (std::fgets(buf, sizeof buf, pipe)) {
    if (!std::strncmp(buf, "#PU", 3)) {
      pendingUp = true;
      continue;
    }
    double x, y;
    if (std::sscanf(buf, "%lf %lf", &x, &y) == 2) {
      if (pendingUp) strokes.push_back({});
      pendingUp = false;
      strokes.back().push_back({x, y});
    }
  }
  pclose(pipe);
  return strokes;
}

TEST_F(Hpgl, Hp2xxDrawsTheOutlineWithinOnePlotterUnitOfTheModel) {
  if (std::system("command -v hp2xx >/dev/null 2>&1") != 0) GTEST_SKIP() << "hp2xx missing";
  for (int type : {7, 11, 13, 16, 26}) {
    useType(type);
    ASSERT_EQ(gPlotOpen(), 1);
    gPlotBeginPage(1);
    line(kOutline);
    gPlotEndPage(gPageLenDev);
    gPlotClose(1);
    auto strokes = renderedStrokes((folder.dir / "coat.PLT").string());
    ASSERT_EQ(strokes.size(), 1u) << "type " << type;
    ASSERT_EQ(strokes[0].size(), kOutline.size()) << "type " << type;
    /* hp2xx takes plotter units (0.025 mm); types 11 and 12 write 0.01 mm. */
    double unitMm = (type == 11 || type == 12) ? 0.01 : 25.4 / 1016;
    /* The model in millimetres on the sheet: 2 mm per model unit, y from the far edge. */
    double minX = 1e9, minY = 1e9;
    for (DPoint p : kOutline) {
      minX = std::min(minX, p.x * 2);
      minY = std::min(minY, (450 - p.y) * 2);
    }
    for (size_t i = 0; i < kOutline.size(); i++) {
      double ex = kOutline[i].x * 2 - minX, ey = (450 - kOutline[i].y) * 2 - minY;
      /* hp2xx measures from the drawing's own lower-left corner */
      EXPECT_NEAR(strokes[0][i].first / (25.4 / 1016) * unitMm, ex, unitMm + 1e-9)
          << type << ":" << i;
      EXPECT_NEAR(strokes[0][i].second / (25.4 / 1016) * unitMm, ey, unitMm + 1e-9)
          << type << ":" << i;
    }
  }
}

}  // namespace
