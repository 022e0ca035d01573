/*
 * printer_test.cpp: the printer driver and the print manager: the resolution choice, a print
 * job's page range read back from the PDF by pdfinfo, a 10 cm square measured on the page
 * pdftoppm renders, annotations by plot direction, and the transforms' clamping.
 */
#include "dialogtest.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "output/plot/plotcmds.h"
#include "output/plot/pagelayout.h"
#include "output/plot/plotrun.h"
#include "output/plot/printerdrv.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/plotconfig.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/printing.h"

namespace {

TEST(PrinterDPI, FollowsWhatThePrinterOffers) {
  struct Case {
    short maxX, maxY;
    std::vector<TRslRec> list;
    int32_t dpi;
  } cases[] = {
      {300, 600, {}, 288},
      {1200, 1200, {}, 360},
      {0, 0, {{360, 180}, {180, 180}}, 180},
      {0, 0, {{360, 180}}, 72},
      {50, 50, {}, 72},
      {0, 0, {}, 72},
  };
  for (const Case &c : cases) {
    tbPrSetResolutions(c.maxX, c.maxY, (short)c.list.size(), c.list.data());
    EXPECT_EQ(getPrinterDPI(), c.dpi) << c.maxX << "x" << c.maxY << " list " << c.list.size();
  }
  tbPrSetResolutions(0, 0, -1, nullptr);
  EXPECT_EQ(getPrinterDPI(), 72) << "a printer that says nothing";
  tbPrResetResolutions();
  EXPECT_EQ(getPrinterDPI(), 360) << "the built-in printer goes to 1200 both ways";
}

std::string run(const std::string &cmd) {
  std::string out;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

bool have(const char *tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class Printing : public OutputDialogTest {
 protected:
  void SetUp() override {
    OutputDialogTest::SetUp();
    gEmitPlotProc = printPages;
    pdf_ = prefstest::root() / ("print-" + std::to_string(getpid()) + ".pdf");
    std::filesystem::remove(pdf_);
    gAnnot = nullptr;
    gShiftDots = 0;
    gInkedPages = 4;
    /* The record lasts for the run: the job dialog shows the last test's file, which the
       answers below would only add to. */
    if (gPrintRec) (*gPrintRec)->outputPath[0] = 0;
  }
  void TearDown() override {
    gOutputKind = kOutputFile;
    std::filesystem::remove(pdf_);
    OutputDialogTest::TearDown();
  }

  /* A stand-in emission: four pages, each with a 10 cm square at (1 cm, 1 cm) of the page, the
     pages outside the range skipped, as the page layout does. */
  static int printPages(DPoint, DPoint) {
    installPlotDriver();
    gDevPerModel = DPoint{gPrinterDPI / 2.54 / 5, gPrinterDPI / 2.54 / 5};
    gOrientAlongX = 0;
    gPageWidthModel = (*gCurPlotConfig)->plotWidth * 5;
    gPageWidthDev = (int32_t)((*gCurPlotConfig)->plotWidth / 2.54 * gPrinterDPI);
    gPageLenDev = (int32_t)((*gCurPlotConfig)->plotLength / 2.54 * gPrinterDPI);
    if (!choosePlotTransform(2)) return 0;
    resetPageWindows();
    if (!gPlotOpen()) return 0;
    for (int page = 1; page <= 4; page++) {
      if (page < gFirstPage || page > gLastPage) continue;
      if (!gPlotBeginPage(page)) return 0;
      gPlotLineStyle(kPlotSolid);
      if (page > gInkedPages) {  /* a page of the grid with nothing on it */
        if (!gPlotEndPage(gPageLenDev)) return 0;
        continue;
      }
      if (gShiftDots) {
        /* the square once more with the origin moved, then the origin back */
        gPlotSetOrigin(-gShiftDots, -gShiftDots);
        drawSquare();
        gPlotSetOrigin(0, 0);
      }
      drawSquare();
      if (gAnnot) gPlotAnnotText(gAnnot, 0, 0, DPoint{0, 0}, 0, 0);
      if (!gPlotEndPage(gPageLenDev)) return 0;
    }
    gPlotClose(1);
    return 1;
  }
  static inline AnnotRec *gAnnot = nullptr;
  static inline int32_t gShiftDots = 0;
  static inline int gInkedPages = 4;
  static void drawSquare(void) {
    const DPoint square[] = {{5, 5}, {55, 5}, {55, 55}, {5, 55}, {5, 5}};
    for (int i = 0; i < 5; i++) {
      LongPt d;
      toDevicePt(square[i], DPoint{0, 0}, &d);
      gPlotPenTo(d.x, d.y, i ? 1 : 0);
    }
  }

  /* The job dialog: pages first..last (0: all) into the test's PDF. */
  void answerJob(int first, int last) {
    if (first) {
      retype(7111, 5, std::to_string(first));
      retype(7111, 6, std::to_string(last));
    }
    retype(7111, 7, pdf_.string());
    click(7111, 1);
  }

  std::filesystem::path pdf_;
};

TEST_F(Printing, PagesTwoToThreeGiveAPdfOfTwoPages) {
  if (!have("pdfinfo")) GTEST_SKIP() << "pdfinfo missing";
  cfg()->plotLength = 50;
  cfg()->plotWidth = 90;
  click(7110, 1);  /* page set-up: A4 portrait as it is */
  answerJob(2, 3);
  EXPECT_EQ(printCommand(), 1);
  ASSERT_TRUE(std::filesystem::exists(pdf_));
  std::string info = run("pdfinfo '" + pdf_.string() + "'");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_EQ(tbPrPagesWritten(), 2);
  EXPECT_EQ(cfg()->plotLength, 50) << "the page size is the document's again";
  EXPECT_EQ(cfg()->plotWidth, 90);
  EXPECT_EQ(gPrinterDPI, 360);
}

// The grid's last pages receive nothing: no blank sheet follows the drawn ones.
TEST_F(Printing, EmptyPagesAtTheEndGiveNoBlankSheets) {
  if (!have("pdfinfo")) GTEST_SKIP() << "pdfinfo missing";
  gInkedPages = 2;
  click(7110, 1);
  answerJob(0, 0);
  EXPECT_EQ(printCommand(), 1);
  std::string info = run("pdfinfo '" + pdf_.string() + "'");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_EQ(tbPrPagesWritten(), 2);
}

TEST_F(Printing, CancellingThePageSetUpPrintsNothing) {
  click(7110, 2);
  EXPECT_EQ(printCommand(), 0);
  EXPECT_FALSE(std::filesystem::exists(pdf_));
}

/* The extent of the dark pixels of a PGM (P5) rendering: columns and rows. */
bool darkExtent(const std::string &pgm, int *x0, int *x1, int *y0, int *y1) {
  std::ifstream in(pgm, std::ios::binary);
  std::string magic;
  int w, h, maxv;
  in >> magic >> w >> h >> maxv;
  in.get();
  if (magic != "P5" || w <= 0 || h <= 0) return false;
  std::vector<unsigned char> px((size_t)w * h);
  in.read((char *)px.data(), (std::streamsize)px.size());
  *x0 = w, *x1 = -1, *y0 = h, *y1 = -1;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (px[(size_t)y * w + x] < 230) {  /* any ink: a thin line renders grey */
        *x0 = std::min(*x0, x);
        *x1 = std::max(*x1, x);
        *y0 = std::min(*y0, y);
        *y1 = std::max(*y1, y);
      }
  return *x1 >= 0;
}

/* The dark extent of the first printed page rendered at 100 dpi; false when it has no ink. */
bool pageOneExtent(const std::filesystem::path &pdf, int *x0, int *x1, int *y0, int *y1) {
  std::string base = (prefstest::root() / "square").string();
  run("pdftoppm -r 100 -gray -f 1 -l 1 '" + pdf.string() + "' '" + base + "'");
  std::string pgm;
  for (auto &e : std::filesystem::directory_iterator(prefstest::root()))
    if (e.path().filename().string().rfind("square", 0) == 0) pgm = e.path().string();
  if (pgm.empty()) return false;
  bool inked = darkExtent(pgm, x0, x1, y0, y1);
  std::filesystem::remove(pgm);
  return inked;
}

TEST_F(Printing, ATenCentimetreSquareMeasuresTenCentimetres) {
  if (!have("pdftoppm")) GTEST_SKIP() << "pdftoppm missing";
  click(7110, 1);
  answerJob(1, 1);
  ASSERT_EQ(printCommand(), 1);
  int x0, x1, y0, y1;
  ASSERT_TRUE(pageOneExtent(pdf_, &x0, &x1, &y0, &y1));
  /* 10 cm at 100 dpi is 393.7 pixels; the line is one dot wide at 360 dpi. */
  EXPECT_NEAR(x1 - x0, 393.7, 2.0);
  EXPECT_NEAR(y1 - y0, 393.7, 2.0);
  /* 1 cm from the printable page's corner, which is a quarter inch into the paper */
  EXPECT_NEAR(x0, 25 + 39.37, 2.0);
  EXPECT_NEAR(y0, 25 + 39.37, 2.0);
}

// Drawing with the print port's origin moved lands where the move puts it, and what is drawn
// after the origin is put back still reaches the page.
TEST_F(Printing, DrawingWithAMovedOriginLandsShiftedAndWhatFollowsIsPrinted) {
  if (!have("pdftoppm")) GTEST_SKIP() << "pdftoppm missing";
  click(7110, 1);
  answerJob(1, 1);
  gShiftDots = 720;  /* 2 inches at 360 dpi */
  ASSERT_EQ(printCommand(), 1);
  int x0, x1, y0, y1;
  ASSERT_TRUE(pageOneExtent(pdf_, &x0, &x1, &y0, &y1)) << "the page has ink";
  /* the unmoved square from 1 cm, the moved one 2 inches further: 10 cm + 200 pixels across */
  EXPECT_NEAR(x0, 25 + 39.37, 2.0);
  EXPECT_NEAR(y0, 25 + 39.37, 2.0);
  EXPECT_NEAR(x1 - x0, 393.7 + 200, 2.0);
  EXPECT_NEAR(y1 - y0, 393.7 + 200, 2.0);
}

TEST_F(Printing, AnnotationsAreDrawnUnturnedOrStroked) {
  AnnotRec annot = {};
  char text[] = "FRONT";
  annot.text = text;
  annot.textLen = 5;
  annot.style.size = 12;
  annot.hScale = annot.vScale = 1;
  annot.rotCos = 1;
  SetRect(&annot.textRect, 20, 20, 60, 30);
  gCurPlotConfig = (*doc_)->plotConfig;
  gOutputKind = kOutputPrinter;
  installPlotDriver();
  struct Case {
    uint8_t alongX, stroke;
    long texts;      /* drawn as text */
    bool inked;
  } cases[] = {/* a page showing the model turned prints the text unturned too */
               {1, 0, 1, true},
               {1, 1, 0, true},
               {0, 0, 1, true}};
  for (const Case &c : cases) {
    gOrientAlongX = c.alongX;
    cfg()->strokeText = c.stroke;
    gPrintedAnnotTexts = 0;
    gPageInked = 0;
    gPrinterDPI = 300;
    gDevPerModel = DPoint{300 / 2.54 / 5, 300 / 2.54 / 5};
    gPlotTransform = printerTransform2;
    gPenOnPage = 1;
    int32_t h, w, hh, hw;
    gPlotGetTextSizes(&h, &w, &hh, &hw);
    GrafPtr saved;
    GetPort(&saved);
    gPlotAnnotText(&annot, 0, 0, DPoint{0, 0}, hh, hw);
    SetPort(saved);
    EXPECT_EQ(gPrintedAnnotTexts, c.texts) << (int)c.alongX << (int)c.stroke;
    EXPECT_EQ(gPageInked != 0, c.inked) << (int)c.alongX << (int)c.stroke;
  }
  gOutputKind = kOutputFile;
}

TEST_F(Printing, TextSizesHaveAFloorAndTransformsClampBothSigns) {
  gPrinterDPI = 254;
  cfg()->labelSize = 0.1;
  cfg()->headerSize = 2.54;
  gCharAspect = 0.6;
  gOutputKind = kOutputPrinter;
  installPlotDriver();
  int32_t h, w, hh, hw;
  gPlotGetTextSizes(&h, &w, &hh, &hw);
  EXPECT_EQ(h, 12) << "0.1 cm prints at 0.125 cm";
  EXPECT_EQ(w, 7);
  EXPECT_EQ(hh, 254);
  EXPECT_EQ(hw, 152);
  gCharAspect = 0.8;
  gDevPerModel = DPoint{1e10, 1e10};
  gPageWidthModel = 0;
  DPoint p = printerTransform1(DPoint{-1e300, 1e300});
  EXPECT_EQ(p.x, -kDevCoordLimit);
  EXPECT_EQ(p.y, -kDevCoordLimit);
  p = printerTransform2(DPoint{1e300, -1e300});
  EXPECT_EQ(p.x, kDevCoordLimit);
  EXPECT_EQ(p.y, -kDevCoordLimit);
  gOutputKind = kOutputFile;
}

}  // namespace
