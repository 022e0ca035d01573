/*
 * printtables_test.cpp: the page layout of the measurement tables (pages, columns and rows per
 * page, the single-pattern table's bands across the sizes, narrow pages that still advance), and
 * table blocks printed to a PDF through the printing manager's dialogs, read back with poppler.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "design/garments/patdims.h"
#include "design/garments/printtables.h"
#include "geometry/bound.h"
#include "output/plot/printerdrv.h"
#include "patmodel/current.h"
#include "patmodel/dims.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/base/tests/commandoutput.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/printing.h"
#include "platform/toolbox/pstrings.h"
#include "dialogclicks.h"
#include "tabletest.h"

namespace {

struct PageSize {
  PageSize(double w, double h) : kept(gTablePrint) {
    gTablePrint.pageWidth = w;
    gTablePrint.pageHeight = h;
    gTablePrint.dpi = 72;
    gTablePrint.pixPerCm = 72 / 2.54;
    gTablePrint.cmPerPix = 2.54 / 72;
  }
  ~PageSize() { gTablePrint = kept; }
  TablePrintJob kept;
};

TEST(TablePrintLayout, PagesHoldAtLeastOneColumnAndRow) {
  struct Case {
    double pageW, pageH, titleW;
    int32_t rows, cols;
    int32_t colsPerPage, rowsPerPage, pages;
  } cases[] = {
      {19, 27, 3, 40, 12, 6, 40, 2},    /* floor(12.5 / 1.8); floor(23 / 0.5) = 46, the 40 rows */
      {19, 27, 3, 100, 12, 6, 46, 6},
      {19, 27, 3, 5, 3, 3, 5, 1},       /* a small table on one page */
      {5, 27, 3, 10, 4, 1, 10, 4},      /* no room beside the titles: one column a page */
      {19, 3, 3, 10, 4, 4, 1, 10},      /* no room below the header: one row a page */
  };
  for (const Case &c : cases) {
    PageSize page(c.pageW, c.pageH);
    int32_t across = 0, down = 0;
    EXPECT_EQ(dimTablePageGrid(c.rows, c.cols, c.titleW, &across, &down), c.pages)
        << c.pageW << " x " << c.pageH << ", " << c.rows << " x " << c.cols;
    EXPECT_EQ(across, c.colsPerPage);
    EXPECT_EQ(down, c.rowsPerPage);
  }
}

class TablePrintTitles : public uitest::UiTest {};

TEST_F(TablePrintTitles, AnOverlongTitleIsCutToLeaveOneColumn) {
  PageSize page(8, 27);
  TableBlocks t = {};
  ASSERT_EQ(newTableBlocks(&t), 1);
  fillTable(&t, 3, 4);
  setCell(t.rowTitles, 1, std::string(200, 'W'));
  double title = 0;
  int32_t across = 0, down = 0;
  const int32_t pages = layoutDimTablePages(3, 4, t.rowTitles, &title, &across, &down);
  EXPECT_NEAR(title, 8 - 1.5 - 2.0 - 1.8, 1e-9);
  EXPECT_EQ(across, 1);
  EXPECT_EQ(pages, 4);
  disposeTableBlocks(&t);
}

/* The single pattern's table: the sizes that fit across a page, band by band. */
TEST(TablePrintLayout, ManySizesBandAcrossPagesBeforeTheNextMeasurements) {
  PageSize page(19, 27);
  PatDoc **saved = gCurPatDoc;
  gCurPatDoc = newPatDoc();
  PatRec **pat = newPat();
  ASSERT_NE(pat, nullptr);
  std::vector<char *> names;
  const int32_t dims = 60;   /* two bands down: 60 x 0.5 cm does not fit 25 cm */
  for (int32_t i = 0; i < dims; i++) {
    char *label = (char *)NewPtrClear(8);
    snprintf(label, 8, "M%d", (int)i);
    DimRec *d = newDim(label, nullptr, nullptr, 1, 0);
    ASSERT_NE(d, nullptr);
    d->next = (*pat)->dims;
    (*pat)->dims = d;
  }
  for (DimRec *d = (*pat)->dims; d; d = d->next) names.push_back(d->label);
  const double title = 1.0;
  /* x runs from 2.5 by 2.0 while x + 2.0 <= 16: 6 sizes a page */
  int32_t col = 0, row = 0;
  std::vector<std::pair<int32_t, int32_t>> seen;
  for (int32_t p = 1; p <= 50 && !(col >= 20 && row >= dims); p++) {
    drawPatDimTablePage(pat, 20, 0, nullptr, dims, names.data(), title, nullptr, &col, &row, p,
                        0, 0);
    seen.push_back({col, row});
  }
  /* 25 cm of rows from y = 9.5: rows while y + 0.5 <= 25, 32 a band */
  const std::vector<std::pair<int32_t, int32_t>> want = {
      {6, 0}, {12, 0}, {18, 0}, {0, 32}, {6, 32}, {12, 32}, {18, 32}, {20, 60}};
  EXPECT_EQ(seen, want);
  disposePat(pat);
  disposePatDoc(gCurPatDoc);
  gCurPatDoc = saved;
}

/* ---------------------------------------------------------------- printed */

bool poppler() {
  return testcmd::installed("pdfinfo") && testcmd::installed("pdftotext");
}
int pdfPages(const std::filesystem::path &pdf) {
  std::string info = testcmd::output("pdfinfo '" + pdf.string() + "' 2>/dev/null");
  size_t at = info.find("Pages:");
  return at == std::string::npos ? 0 : atoi(info.c_str() + at + 6);
}
std::string pdfText(const std::filesystem::path &pdf, int page) {
  return testcmd::output("pdftotext -layout -f " + std::to_string(page) + " -l " +
                         std::to_string(page) + " '" + pdf.string() + "' - 2>/dev/null");
}

class TablePrint : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    useResources((readSource("strings.txt") + readSource("alerts.txt") + readSource("plot.txt"))
                     .c_str());
    pdf = std::filesystem::path(::testing::TempDir()) /
          ("tables-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf");
    std::filesystem::remove(pdf);
    if (gPrintRec) (*gPrintRec)->outputPath[0] = 0;
    ASSERT_EQ(newTableBlocks(&t), 1);
  }
  void TearDown() override {
    disposeTableBlocks(&t);
    std::filesystem::remove(pdf);
    UiTest::TearDown();
  }
  void answerJob(int first = 0, int last = 0) {
    if (first) {
      clickItem(7111, 4);
      retype(7111, 5, std::to_string(first));
      retype(7111, 6, std::to_string(last));
    }
    retype(7111, 7, pdf.string());
    clickItem(7111, 1);
  }
  TableBlocks t = {};
  std::filesystem::path pdf;
};

TEST_F(TablePrint, ATableBeyondAPagePrintsAcrossThenDownAndThePageRangeSelects) {
  if (!poppler()) GTEST_SKIP() << "poppler's tools are not installed";
  fillTable(&t, 40, 12);
  answerJob();
  ASSERT_EQ(printDimTable(&t), 1);
  double title = 0;
  int32_t across = 0, down = 0;
  const int32_t pages = layoutDimTablePages(40, 12, t.rowTitles, &title, &across, &down);
  ASSERT_GT(pages, 1);
  EXPECT_EQ(pdfPages(pdf), pages);
  const std::string first = pdfText(pdf, 1);
  EXPECT_NE(first.find("Row 0"), std::string::npos);
  EXPECT_NE(first.find("Col 0"), std::string::npos);
  EXPECT_NE(first.find("0,0"), std::string::npos);
  EXPECT_NE(first.find("Page 1 of " + std::to_string(pages)), std::string::npos) << first;
  EXPECT_EQ(first.find("Col " + std::to_string(across)), std::string::npos)
      << "the next columns are on the next page";

  /* page 2 alone: the columns after the first page's */
  std::filesystem::remove(pdf);
  (*gPrintRec)->outputPath[0] = 0;
  answerJob(2, 2);
  ASSERT_EQ(printDimTable(&t), 1);
  EXPECT_EQ(gTablePrint.firstPage, 2);
  EXPECT_EQ(gTablePrint.lastPage, 2);
  EXPECT_EQ(pdfPages(pdf), 1);
  const std::string second = pdfText(pdf, 1);
  EXPECT_NE(second.find("Page 2 of"), std::string::npos) << second;
  if (across < 12) {
    EXPECT_NE(second.find("Col " + std::to_string(across)), std::string::npos) << second;
    EXPECT_EQ(second.find("Col 0 "), std::string::npos) << second;
  }
}

/* The garment's file name, UTF-8 as the file system gives it, prints as it reads. */
TEST_F(TablePrint, TheGarmentsNameBeyondAsciiPrintsAsItReads) {
  if (!poppler()) GTEST_SKIP() << "poppler's tools are not installed";
  GarmentRec **garment = (GarmentRec **)NewHandleClear(sizeof(GarmentRec));
  CopyCStringToPascal("Hemd-M\xC3\xBC\xC3\x9Fig.GAR", (*garment)->fileInfo.name);
  GarmentRec **saved = gCurGarment;
  gCurGarment = garment;
  fillTable(&t, 2, 2);
  answerJob();
  const int printed = printDimTable(&t);
  gCurGarment = saved;
  DisposeHandle((Handle)garment);
  ASSERT_EQ(printed, 1);
  const std::string text = testcmd::output("pdftotext -enc UTF-8 '" + pdf.string() + "' -");
  EXPECT_NE(text.find("Hemd-M\xC3\xBC\xC3\x9Fig.GAR"), std::string::npos) << text;
}

TEST_F(TablePrint, ACancelledJobPrintsNothing) {
  fillTable(&t, 3, 2);
  clickItem(7111, 2);
  EXPECT_EQ(printDimTable(&t), 0);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_DOUBLE_EQ(gTablePrint.textScale, 1.0);
}

}  // namespace

namespace {

/* The box (cm from the paper's corner) of the dark pixels of page 1 between y0 and y1 cm from
   the paper's top, rendered at 72 dpi; x1 < x0 when there are none. */
struct InkBox {
  double x0 = 1e9, y0 = 1e9, x1 = -1, y1 = -1;
};
InkBox inkBox(const std::filesystem::path &pdf, double y0, double y1) {
  const std::string base = pdf.string() + "-ink";
  testcmd::output("pdftoppm -r 72 -gray -f 1 -l 1 -singlefile '" + pdf.string() + "' '" + base +
                  "' 2>/dev/null");
  std::ifstream in(base + ".pgm", std::ios::binary);
  std::string magic;
  int w = 0, h = 0, maxv = 0;
  in >> magic >> w >> h >> maxv;
  in.get();
  std::vector<unsigned char> px((size_t)w * h);
  in.read((char *)px.data(), (std::streamsize)px.size());
  std::filesystem::remove(base + ".pgm");
  InkBox b;
  const double cm = 2.54 / 72;
  for (int y = (int)(y0 / cm); y < (int)(y1 / cm) && y < h; y++)
    for (int x = 0; x < w; x++)
      if (px[(size_t)y * w + x] < 128) {
        b.x0 = std::min(b.x0, x * cm), b.x1 = std::max(b.x1, (x + 1) * cm);
        b.y0 = std::min(b.y0, y * cm), b.y1 = std::max(b.y1, (y + 1) * cm);
      }
  return b;
}

char *cname(const char *s) {
  char *p = (char *)NewPtrClear((Size)(strlen(s) + 1));
  memcpy(p, s, strlen(s));
  return p;
}

/* A pattern's own table: its header, picture and measurements on one page. */
TEST_F(TablePrint, APatternsTablePrintsItsNameSizesAndValues) {
  if (!poppler()) GTEST_SKIP() << "poppler's tools are not installed";
  PatDoc **saved = gCurPatDoc;
  gCurPatDoc = newPatDoc();
  ASSERT_NE(gCurPatDoc, nullptr);
  const DPoint pts[4] = {{300, 300}, {500, 300}, {500, 400}, {300, 400}};
  PatRec **pat = newPat();
  Handle h = NewHandle((Size)sizeof pts);
  memcpy(*h, pts, sizeof pts);
  VertexRec *ring = makeBoundFromPts(pat, 4, h);
  DisposeHandle(h);
  ASSERT_EQ(addPatWithBound(gCurPatDoc, pat, ring, 0), 1);
  DisposePtr((Ptr)(*pat)->name);
  (*pat)->name = cname("YOKE");
  makePatRgn(pat);
  VertexRec *v = (*pat)->outline;
  ASSERT_NE(addPatDim(cname("Width"), v, v->next, kDimHorizontal, 0), nullptr);
  ASSERT_NE(addPatDim(cname("Height"), v->next, v->next->next, kDimVertical, 0), nullptr);
  ASSERT_EQ(updatePatDimValues(pat), 1);
  (*(*gCurPatDoc)->state)->dispA |= kDispAPatNames;
  answerJob();
  ASSERT_EQ(printPatDimTable(pat), 1);
  EXPECT_EQ(pdfPages(pdf), 1);
  const std::string text = pdfText(pdf, 1);
  (*(*gCurPatDoc)->state)->dispA |= kDispAPatNames;
  for (const char *word : {"Pattern YOKE", "Width", "Height", "Page 1 of 1", "40.00", "20.00"})
    EXPECT_NE(text.find(word), std::string::npos) << word << " in\n" << text;
  /* the picture's ink between the header and the table, 3.0 to 8.4 cm down */
  const Rect paper = (*gPrintRec)->rPaper;
  const double marginX = -paper.left * 2.54 / (*gPrintRec)->hRes;
  const double marginY = -paper.top * 2.54 / (*gPrintRec)->vRes;
  /* the 40 by 20 cm piece fills the 10 by 5 cm box centred at (6.5, 5.5) cm of the page */
  const InkBox ink = inkBox(pdf, marginY + 2.7, marginY + 8.4);
  ASSERT_LT(ink.x0, ink.x1) << "the pattern's picture is printed";
  EXPECT_NEAR(ink.x0 - marginX, 1.5, 0.15);
  EXPECT_NEAR(ink.x1 - marginX, 11.5, 0.15);
  EXPECT_NEAR(ink.y0 - marginY, 3.0, 0.15);
  EXPECT_NEAR(ink.y1 - marginY, 8.0, 0.15);
  EXPECT_NE((*(*gCurPatDoc)->state)->dispA & kDispAPatNames, 0)
      << "the pattern names are shown again after printing";
  disposePatDoc(gCurPatDoc);
  gCurPatDoc = saved;
}

}  // namespace
