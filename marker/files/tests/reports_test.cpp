/*
 * reports_test.cpp: the printed fabric cost report and the printed piece lists, printed to PDF
 * through the printing manager's dialogs (answered by posted input) and read back with
 * poppler's pdfinfo, pdftotext and pdftoppm: pages and their texts, the page range, the
 * resolution, the picture's size, the model blocks' spacing, the rows of the piece lists with
 * their red short counts, the columns switched off, continued pages and repeatable ranges.
 */
#include <gtest/gtest.h>

#include "platform/base/tests/commandoutput.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "marker/files/costdialog.h"
#include "marker/files/costreport.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkcost.h"
#include "marker/files/piecelists.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "output/plot/printerdrv.h"
#include "patmodel/garment.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelists.h"
#include "services/prefs/newdocprefs.h"
#include "services/util/program.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/printing.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/sound.h"
#include "services/ui/tests/dialogclicks.h"

namespace {

std::string sh(const std::string &cmd) { return testcmd::output(cmd); }
bool have(const char *tool) { return testcmd::installed(tool); }

// A file that cannot be opened gives an empty text and no error here, so a missing resource source
// shows only later, in whatever needs its resources.
std::string readSource(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/marker/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The count is the number after "Pages:" in pdfinfo's output; the 6 skips that label and atoi
// passes over the blanks that follow. Output without the label, as when the PDF does not exist,
// gives 0, so a test's page count check fails instead of reading on.
int pdfPages(const std::filesystem::path &pdf) {
  std::string info = sh("pdfinfo '" + pdf.string() + "' 2>/dev/null");
  size_t at = info.find("Pages:");
  return at == std::string::npos ? 0 : atoi(info.c_str() + at + 6);
}
// The page counts from 1 within the PDF, not within the report: when a job prints only the
// report's page 2, that page is read back here as page 1. The -layout switch keeps the columns of
// a row side by side in the text.
std::string pdfText(const std::filesystem::path &pdf, int page) {
  return sh("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
            pdf.string() + "' - 2>/dev/null");
}
/* The top (in PDF points) of each word of a page, by word. */
std::multimap<std::string, double> wordTops(const std::filesystem::path &pdf, int page) {
  std::string html = sh("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) +
                        " '" + pdf.string() + "' - 2>/dev/null");
  // A word can stand on a page more than once, so a test that needs one position checks count()
  // before it uses find().
  std::multimap<std::string, double> tops;
  size_t at = 0;
  while ((at = html.find("<word ", at)) != std::string::npos) {
    size_t y = html.find("yMin=\"", at);
    size_t close = html.find('>', at);
    size_t end = html.find("</word>", close);
    // A search that starts at npos finds nothing and returns npos, so the three searches can run
    // one after the other and be tested once. A word cut off at the end of the output ends the
    // loop, and the words before it are kept.
    if (y == std::string::npos || close == std::string::npos || end == std::string::npos) break;
    // The 6 skips yMin=" so that atof starts at the number and stops at the closing quote.
    tops.emplace(html.substr(close + 1, end - close - 1), atof(html.c_str() + y + 6));
    at = end;
  }
  return tops;
}

// The static's initialiser runs at its first use only, so the size tables are set up once per
// process however many markers the tests make; the comma expression merely gives it a value to
// store.
void sizeTablesOnce() {
  static const bool made = (initSizeTables(), true);
  (void)made;
}

/* A pattern record standing for a garment's piece: only its name is read. */
struct NamedPat {
  PatRec **h = nullptr;
  // The record's name field points into this string, so the string has to live, unmoved and
  // unchanged, as long as the handle is in use.
  std::string name;
  explicit NamedPat(const std::string &n) : name(n) {
    h = reinterpret_cast<PatRec **>(NewHandleClear(sizeof(PatRec)));
    (*h)->name = name.data();
  }
  // Only the record is freed here; the name's characters belong to the string member, which frees
  // them itself.
  ~NamedPat() { DisposeHandle(reinterpret_cast<Handle>(h)); }
  // A copy would dispose the same handle a second time, and its record would still point into the
  // first object's string.
  NamedPat(const NamedPat &) = delete;
  NamedPat &operator=(const NamedPat &) = delete;
};

/* The current marker: 10 m of 1500 mm fabric with garments whose entries are in the garment's
   piece and size table. */
struct ReportMarker {
  // The marker current before is kept in saved and put back by the destructor, so a test needs
  // only one of these on its stack. Lengths are in model units, 5 to the centimetre: 5000 / 5 =
  // 1000 cm, the 10 m named above.
  ReportMarker() {
    sizeTablesOnce();
    saved = gCurMarker;
    doc = newMarkerDoc();
    gCurMarker = doc;
    (*(*doc)->params)->fabricWidth = 1500.0001;
    (*(*doc)->params)->usedArea = 120000.0;
    (*(*doc)->options)->markerLength = 5000.0;
    (*(*doc)->patDoc)->units = kUnitsMetric;
    CopyCStringToPascal("REPORT.MRK", (*(*doc)->patDoc)->fileInfo.name);
  }
  ~ReportMarker() {
    // The pattern records belong to pats, whose members are destroyed only after this body. The
    // garments' pointers to them are cleared first, so that the document is disposed without any
    // reference to them.
    for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next)
      for (int i = 0; i < kMrkMaxPieces; i++) (*g)->piecePats[i] = nullptr;
    disposeCostModels(&gCostWork);
    // gCurMarker is put back before the document goes, so it does not point at a disposed marker.
    gCurMarker = saved;
    disposeMarkerDoc(doc);
  }
  /* A garment of the sizes whose pieces are named; each piece entry needs `total` and has
     `placed` of them placed (one value for all, or per size and piece in order). */
  MGarmentRec **garment(const char *name, std::vector<const char *> sizes,
                        std::vector<std::string> pieces, int32_t total, int32_t placed) {
    MGarmentRec **g = newMGarment();
    GarmentRec **rec = newGarment(1);
    // The array only borrows the callers' string literals; the const is cast away to fit the
    // parameter type of setGarmentSizes.
    std::vector<char *> names;
    for (const char *s : sizes) names.push_back(const_cast<char *>(s));
    EXPECT_EQ(setGarmentSizes((int32_t)names.size(), 0, names.data(), rec), 1);
    CopyCStringToPascal(name, (*rec)->fileInfo.name);
    (*g)->garmentRec = rec;
    (*g)->index = ++lastIndex;
    (*g)->pieceCount = (int32_t)pieces.size();
    for (size_t i = 0; i < pieces.size(); i++) {
      // The records are held through unique_ptr because the vector moves its elements when it
      // grows: the pointers move, while each NamedPat stays where it is, and with it the
      // characters its record's name points to.
      pats.push_back(std::make_unique<NamedPat>(pieces[i]));
      (*g)->piecePats[i] = pats.back()->h;
    }
    // One entry is made for each pair of size and piece, and it is reachable in two ways: through
    // the document's piece list, where each new entry goes to the front, and through the garment's
    // table, indexed by piece first and size second. With a total of 4 and 2 placed, an entry has
    // 2 remaining.
    for (size_t s = 0; s < sizes.size(); s++) {
      (*g)->sizeQty[s] = 1;
      for (size_t i = 0; i < pieces.size(); i++) {
        MPieceRec **e = newMPiece();
        (*e)->garment = g;
        (*e)->sizeIndex = (int32_t)s;
        (*e)->pieceIndex = (int32_t)i;
        (*e)->total = total;
        (*e)->remaining = total - placed;
        (*e)->perGarment = total;
        (*e)->area = 100.0;
        (*e)->next = (*doc)->pieces;
        (*doc)->pieces = e;
        (*doc)->pieceCount++;
        (*g)->entries[i][s] = e;
      }
    }
    // The garment is appended at the end, so the reports meet the garments in the order a test
    // adds them. Walking the address of the link instead of the record lets the empty list take
    // the same path.
    MGarmentRec ***tail = &(*doc)->garments;
    while (*tail) tail = &(**tail)->next;
    *tail = g;
    (*doc)->garmentCount++;
    return g;
  }
  MrkDoc **doc, **saved;
  // It is raised before use, so the garments are numbered from 1.
  int32_t lastIndex = 0;
  std::vector<std::unique_ptr<NamedPat>> pats;
};

// Fixture for tests that drive modal dialogs. Their clicks and typing are posted first, in the
// order in which the dialogs will ask for them, and only then is the printing function called,
// which runs through the dialogs on that input. A test that adds clicks of its own to a dialog has
// to post them before the helper that posts the OK.
class Reports : public uitest::UiTest {
 protected:
  void SetUp() override {
    port_ = tbCurrentPort();
    program_ = gProgram;
    gProgram = kProgramMarker;
    UiTest::SetUp();
    // The sources are joined into one text and compiled together. The joined string is a temporary
    // that lives until the end of this statement, long enough for the pointer from c_str() to be
    // valid during the call.
    useResources((readSource("costinfo.txt") + readSource("strings.txt") + readSource("alerts.txt") +
                  readSource("reports.txt") + readSource("plotpages.txt"))
                     .c_str());
    // Process id and test name make the path unique, so tests running at the same time do not
    // write to the same file.
    pdf_ = std::filesystem::path(::testing::TempDir()) /
           ("report-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf");
    // The tests of cancelled jobs check that this file does not exist, so one left behind earlier
    // has to go first.
    std::filesystem::remove(pdf_);
    // The print record outlives a single test, so the path of the job before is cleared. It is
    // null until something has created it.
    if (gPrintRec) (*gPrintRec)->outputPath[0] = 0;
    // These settings are globals that the piece list dialog changes, as the tests of the columns
    // and the plies show. They are set anew here so that the tests do not depend on their order.
    gPieceListShowRequired = gPieceListShowCut = gPieceListShowTickBox = 1;
    gPieceListPlies = 1;
  }
  void TearDown() override {
    // The menu is taken out of the menu list before it is disposed; the other way round, the list
    // would hold a handle to freed memory.
    if (MenuHandle menu = GetMenuHandle(kCostDialogId)) {
      DeleteMenu(kCostDialogId);
      DisposeMenu(menu);
    }
    // This takes back the resolutions that the test of the 600 dot printer sets, which would
    // otherwise stay for the tests after it.
    tbPrResetResolutions();
    freePieceListRows();
    std::filesystem::remove(pdf_);
    UiTest::TearDown();
    SetPort(port_);
    gProgram = program_;
  }
  /* The job dialog: pages first..last (0: all) into the test's PDF. */
  void answerJob(int first = 0, int last = 0) {
    // With first at 0 the range fields are left as the dialog shows them. Otherwise item 5 gets
    // the first page and item 6 the last, both counted in pages of the report.
    if (first) {
      retype(7111, 5, std::to_string(first));
      retype(7111, 6, std::to_string(last));
    }
    retype(7111, 7, pdf_.string());
    clickItem(7111, 1);
  }
  /* The cost report of the current marker through dialog 403's Print button. */
  void printReport(int first = 0, int last = 0) {
    // All input is posted before the dialogs open: dialog 7110 is confirmed first, then the job
    // dialog 7111. The marker's costs are then copied into gCostWork and computed before
    // fillCostDialog runs, so that the dialog is filled from this marker and not from figures of
    // an earlier test.
    clickItem(7110, 1);
    answerJob(first, last);
    copyMarkerCostRec(&(*gCurMarker)->costing, &gCostWork);
    computeMarkerCosts(&gCostWork);
    DialogPtr d = GetNewDialog(kCostDialogId, nullptr, (WindowPtr)-1);
    fillCostDialog(d);
    printCostReport(d);
    DisposeDialog(d);
  }
  void printLists(int first = 0, int last = 0) {
    clickItem(kPieceListDialogId, kPieceListOK);
    answerJob(first, last);
    doPrintPieceLists();
  }
  GrafPtr port_ = nullptr;
  ProgramKind program_ = kProgramDesign;
  std::filesystem::path pdf_;
};

// Tests that read a PDF back are skipped, not failed, where one of the three tools is missing.
// Tests that only look at globals or at whether the file exists run without them.
bool poppler() { return have("pdfinfo") && have("pdftotext") && have("pdftoppm"); }

/* ---- the fabric cost report ---- */

TEST_F(Reports, ThreeModelsGiveTheMarkerPageThenModelBlocksOfAHundredPoints) {
  if (!poppler()) GTEST_SKIP() << "poppler-utils missing";
  ReportMarker m;
  // Three models of two sizes and two pieces make 12 entries; each needs 2 and has 2 placed, which
  // gives the 24 / 24 expected below.
  for (const char *name : {"ALPHA", "BRAVO", "CHARLIE"}) m.garment(name, {"S", "M"}, {"FRONT", "BACK"}, 2, 2);
  printReport();
  ASSERT_EQ(pdfPages(pdf_), 2);
  EXPECT_EQ(gReportDpi, 360);
  const std::string one = pdfText(pdf_, 1);
  EXPECT_NE(one.find("Marker Information"), std::string::npos) << one;
  EXPECT_NE(one.find("Vestamo-Marker - Fabric Cost:"), std::string::npos);
  EXPECT_NE(one.find("REPORT.MRK"), std::string::npos);
  EXPECT_NE(one.find("Pieces placed:"), std::string::npos);
  EXPECT_NE(one.find("24 / 24"), std::string::npos) << "placed / total of the statistics";
  EXPECT_EQ(one.find("Sizes:"), std::string::npos) << "several models: no sizes lines";
  const std::string two = pdfText(pdf_, 2);
  EXPECT_NE(two.find("Models"), std::string::npos) << two;
  auto tops = wordTops(pdf_, 2);
  // Each name has to stand on the page exactly once, or the tops compared below could belong to
  // another occurrence of it.
  ASSERT_EQ(tops.count("ALPHA"), 1u);
  ASSERT_EQ(tops.count("BRAVO"), 1u);
  ASSERT_EQ(tops.count("CHARLIE"), 1u);
  EXPECT_NEAR(tops.find("BRAVO")->second - tops.find("ALPHA")->second, 100.0, 0.5);
  EXPECT_NEAR(tops.find("CHARLIE")->second - tops.find("BRAVO")->second, 100.0, 0.5);
}

TEST_F(Reports, PagesTwoToTwoPrintOnlyTheFirstModelPage) {
  if (!poppler()) GTEST_SKIP() << "poppler-utils missing";
  ReportMarker m;
  for (const char *name : {"ALPHA", "BRAVO", "CHARLIE"}) m.garment(name, {"S"}, {"FRONT"}, 1, 1);
  printReport(2, 2);
  // The job holds only the report's second page, which is therefore page 1 of the PDF.
  ASSERT_EQ(pdfPages(pdf_), 1);
  const std::string page = pdfText(pdf_, 1);
  EXPECT_NE(page.find("Models"), std::string::npos) << page;
  EXPECT_EQ(page.find("Marker Information"), std::string::npos);
}

TEST_F(Reports, OneModelPrintsOnePageWithItsSizesAndCounts) {
  if (!poppler()) GTEST_SKIP() << "poppler-utils missing";
  ReportMarker m;
  // With a single model the sizes lines appear and no model page follows, the reverse of the
  // report on three models.
  m.garment("SHIRT", {"S", "M", "L"}, {"FRONT", "BACK"}, 1, 1);
  printReport();
  ASSERT_EQ(pdfPages(pdf_), 1);
  const std::string page = pdfText(pdf_, 1);
  EXPECT_NE(page.find("Sizes:"), std::string::npos) << page;
  EXPECT_NE(page.find("SHIRT"), std::string::npos);
}

/* Names beyond ASCII: the marker's and the garment's file names as the file system gives them
   (UTF-8), piece and size names in the program's set; the PDFs' texts, decoded through their
   fonts, read them back as they were. */
TEST_F(Reports, NamesBeyondAsciiPrintAsTheyWereInTheCostReport) {
  if (!poppler()) GTEST_SKIP() << "poppler-utils missing";
  const std::string all = "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9\xC3\xA8\xC3\xA7";
  ReportMarker m;
  CopyCStringToPascal(("Lage-" + all + ".MRK").c_str(), (*(*m.doc)->patDoc)->fileInfo.name);
  // The literal is split before the e because a hex escape takes in every hex digit that follows
  // it, and e is one.
  m.garment(("Hemd-" + all + ".GAR").c_str(), {"Gr\x9A\xA7" "e"}, {"\x80RMEL\xA7"}, 2, 1);
  printReport();
  // No page range is given, so the text of all pages is searched. The output encoding is named so
  // that the bytes can be compared with the UTF-8 strings above, whatever the locale.
  const std::string report = sh("pdftotext -enc UTF-8 '" + pdf_.string() + "' - 2>/dev/null");
  EXPECT_NE(report.find("Lage-" + all + ".MRK"), std::string::npos) << report;
  EXPECT_NE(report.find("Hemd-" + all + ".GAR"), std::string::npos) << report;
}

TEST_F(Reports, NamesBeyondAsciiPrintAsTheyWereInThePieceLists) {
  if (!poppler()) GTEST_SKIP() << "poppler-utils missing";
  const std::string all = "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9\xC3\xA8\xC3\xA7";
  ReportMarker m;
  CopyCStringToPascal(("Lage-" + all + ".MRK").c_str(), (*(*m.doc)->patDoc)->fileInfo.name);
  m.garment(("Hemd-" + all + ".GAR").c_str(), {"Gr\x9A\xA7" "e"}, {"\x80RMEL\xA7"}, 2, 1);
  printLists();
  const std::string lists = sh("pdftotext -enc UTF-8 '" + pdf_.string() + "' - 2>/dev/null");
  EXPECT_NE(lists.find("Lage-" + all + ".MRK"), std::string::npos) << lists;
  EXPECT_NE(lists.find("Hemd-" + all + ".GAR"), std::string::npos) << lists;
  // Piece and size names go in with one byte per character and are expected back in UTF-8: the
  // byte 80 comes back as C3 84, and A7 as C3 9F.
  EXPECT_NE(lists.find("\xC3\x84RMEL\xC3\x9F"), std::string::npos) << lists;
  EXPECT_NE(lists.find("Gr\xC3\xB6\xC3\x9F" "e"), std::string::npos) << lists;
}

TEST_F(Reports, ASixHundredDotPrinterIsDrivenAtThreeHundredSixty) {
  ReportMarker m;
  m.garment("SHIRT", {"S"}, {"FRONT"}, 1, 1);
  const TRslRec list[] = {{300, 300}, {600, 600}};
  // The printer offers 300 and 600 dots only, yet the report is expected to set 360 in the print
  // record. That is 5 dots to each of the 72 points of an inch, a whole number.
  tbPrSetResolutions(0, 0, 2, list);
  printReport();
  EXPECT_EQ(gReportDpi, 360);
  ASSERT_TRUE(gPrintRec);
  EXPECT_EQ((*gPrintRec)->hRes, 360);
  EXPECT_EQ(gReportDotsPerPoint, 5);
  EXPECT_TRUE(std::filesystem::exists(pdf_));
}

TEST_F(Reports, ThePictureIsFiveAndAHalfCentimetresAcrossOrThreeOnALandscapePage) {
  ReportMarker m;
  // No report is printed here, so the two globals are set by hand in place of a job.
  gReportDpi = 360;
  gReportPageWidthCm = 19.0;
  /* 150 cm of fabric: 5.5 / 150 x 25 x 5 = 4.58, 3 / 150 x 125 = 2.5; a 10 m marker fits the
     page's 19 cm at 0.019 x 125 = 2.4 */
  struct Case {
    double markerLengthUnits;
    uint8_t landscape;
    double scale;
  } cases[] = {{500.0, 0, 4.0}, {500.0, 1, 2.0}, {5000.0, 0, 2.0}, {500000.0, 0, 0.02375}};
  // The computed 4.58, 2.5 and 2.375 are expected as 4, 2 and 2. The last case is 500000 units or
  // 100000 cm long: 19 / 100000 x 125 = 0.02375, which is below 1 and expected as it is.
  for (const Case &c : cases) {
    (*(*m.doc)->options)->markerLength = c.markerLengthUnits;
    EXPECT_NEAR(costPagePictureScale(c.landscape), c.scale, 1e-9) << c.markerLengthUnits;
  }
}

TEST_F(Reports, ACancelledJobDialogPrintsNothing) {
  ReportMarker m;
  m.garment("SHIRT", {"S"}, {"FRONT"}, 1, 1);
  clickItem(7110, 1);
  // Item 2 cancels the job dialog, where answerJob presses item 1. Dialog 7110 before it is still
  // confirmed, so the job gets as far as its second dialog.
  clickItem(7111, 2);
  DialogPtr d = GetNewDialog(kCostDialogId, nullptr, (WindowPtr)-1);
  copyMarkerCostRec(&(*gCurMarker)->costing, &gCostWork);
  computeMarkerCosts(&gCostWork);
  fillCostDialog(d);
  printCostReport(d);
  DisposeDialog(d);
  EXPECT_FALSE(std::filesystem::exists(pdf_));
}

TEST(ReportColumns, FieldsSplitAtRunsOfFourSpaces) {
  Str255 s;
  // The fields are S, M and XXL, so the longest has three characters and the least width applies.
  CopyCStringToPascal("S    M    XXL", s);
  EXPECT_DOUBLE_EQ(columnWidthOfText(s), 1.2) << "three characters are less than the least";
  CopyCStringToPascal("SMALL        MEDIUMSIZE", s);
  EXPECT_DOUBLE_EQ(columnWidthOfText(s), 2.5);
  // Positions count from 1, as in a Pascal string: SMALL fills 1 to 5, the eight spaces 6 to 13,
  // and the text ends at 23. Four spaces start at 6, while 5 is still a letter. Four characters
  // from 22 would run past the end, which gives -1 and not 0.
  EXPECT_EQ(isSpaceRun(s, 6, 4), 1);
  EXPECT_EQ(isSpaceRun(s, 5, 4), 0);
  EXPECT_EQ(isSpaceRun(s, 22, 4), -1);
}

/* ---- the piece lists ---- */

TEST_F(Reports, ThreeSizesOfFourPiecesGiveTwelveRowsGroupedBySize) {
  ReportMarker m;
  gPieceListPlies = 3;
  MGarmentRec **g = m.garment("SHIRT", {"S", "M", "L"}, {"FRONT", "BACK", "SLEEVE", "CUFF"}, 4, 2);
  ASSERT_EQ(buildPieceListRows(g), 12);
  const PieceListRows &r = gPieceListRows;
  const char *sizes[] = {"S", "M", "L"};
  // The rows run through all pieces of one size before the next size, so k / 4 is the size. The
  // count to cut is the placed count times the plies, 2 x 3 = 6, not the required count times the
  // plies.
  for (int k = 0; k < 12; k++) {
    EXPECT_EQ(std::string((const char *)r.sizeNames[k] + 1, r.sizeNames[k][0]), sizes[k / 4]) << k;
    EXPECT_EQ(r.required[k], 4);
    EXPECT_EQ(r.placed[k], 2);
    EXPECT_EQ(r.cut[k], 6);
  }
  // Row 6 is in the second size, 6 / 4 = 1, and there the third piece, 6 % 4 = 2.
  EXPECT_EQ(std::string((const char *)r.pieceNames[6] + 1, r.pieceNames[6][0]), "SLEEVE");
  /* a size nobody ordered is not listed */
  (*g)->sizeQty[1] = 0;
  // The list is built anew over the old rows; without the four pieces of size M, 12 - 4 = 8
  // remain.
  EXPECT_EQ(buildPieceListRows(g), 8);
}

TEST_F(Reports, AShortPlacedCountIsPrintedInRed) {
  if (!poppler()) GTEST_SKIP() << "poppler-utils missing";
  ReportMarker m;
  gPieceListPlies = 3;
  m.garment("SHIRT", {"S"}, {"FRONT"}, 4, 2);
  printLists();
  ASSERT_EQ(pdfPages(pdf_), 1);
  const std::string page = pdfText(pdf_, 1);
  EXPECT_NE(page.find("FRONT"), std::string::npos) << page;
  /* The placed cell of the first data row: x from 1.25 + 2.4 + 7.3 + 2 cm, the row's baseline
     at 3.95 cm + 0.5 cm + 0.15 cm + 0.05 cm. Rendered at 100 dpi, a red pixel lies in it. */
  const std::string base = pdf_.string() + "-red";
  // pdftoppm adds the page number to the name it is given. The list has one page, as checked
  // above, so the number has one digit and the file ends in -1.ppm.
  sh("pdftoppm -r 100 -f 1 -l 1 '" + pdf_.string() + "' '" + base + "'");
  std::ifstream in(base + "-1.ppm", std::ios::binary);
  ASSERT_TRUE(in.good());
  std::string magic;
  int w = 0, h = 0, maxv = 0;
  in >> magic >> w >> h >> maxv;
  // Exactly one whitespace byte separates the header from the pixels. Skipping whitespace in
  // general could swallow pixel bytes that happen to have such a value.
  in.get();
  std::vector<unsigned char> px((size_t)w * h * 3);
  in.read((char *)px.data(), (std::streamsize)px.size());
  /* Page positions are measured from the printable page, which the paper's margin moves. */
  const Rect paper = (*gPrintRec)->rPaper;
  // The paper rectangle is measured from the printable page's origin, so its left and top are zero
  // or negative, and their negation is the margin in dots. A left of -90 at 360 dots to the inch
  // would be 90 x 2.54 / 360 = 0.635 cm.
  const double marginX = -paper.left * 2.54 / (*gPrintRec)->hRes;
  const double marginY = -paper.top * 2.54 / (*gPrintRec)->vRes;
  auto at = [&](double cmX, double cmY) {
    // Row and column are each cut to whole pixels before they are combined; a fraction of a row
    // multiplied by the width would shift the column.
    return (size_t)((cmY + marginY) / 2.54 * 100) * w + (size_t)((cmX + marginX) / 2.54 * 100);
  };
  int red = 0;
  const double left = 1.25 + 2.4 + 7.3 + 2.0, baseline = 3.95 + 0.5 + 0.15 + 0.05;
  // The step of 0.02 cm is about 0.8 pixel at 100 dpi, so no pixel of the cell is passed over.
  // Some are counted twice, which does not matter, as only zero or more than zero is tested.
  for (double y = baseline - 0.45; y < baseline; y += 0.02)
    for (double x = left; x < left + 1.0; x += 0.02) {
      const unsigned char *p = &px[at(x, y) * 3];
      if (p[0] > 200 && p[1] < 120 && p[2] < 120) red++;
    }
  EXPECT_GT(red, 0) << "the placed count 2 of 4 is red";
  // The same band of the row is scanned from the left edge to 0.1 cm before the placed cell, to
  // show that the red belongs to that cell and not to the whole row.
  int redElsewhere = 0;
  for (double y = baseline - 0.45; y < baseline; y += 0.02)
    for (double x = 1.25; x < 1.25 + 2.4 + 7.3 + 2.0 - 0.1; x += 0.02) {
      const unsigned char *p = &px[at(x, y) * 3];
      if (p[0] > 200 && p[1] < 120 && p[2] < 120) redElsewhere++;
    }
  EXPECT_EQ(redElsewhere, 0);
  // TearDown removes only the PDF, so the rendered page is removed here.
  std::filesystem::remove(base + "-1.ppm");
}

TEST_F(Reports, ColumnsSwitchedOffLeaveSizePiecePlacedAndTheTickBox) {
  if (!poppler()) GTEST_SKIP() << "poppler-utils missing";
  ReportMarker m;
  m.garment("SHIRT", {"S"}, {"FRONT"}, 2, 2);
  /* dialog 439: the required and cut boxes off */
  clickItem(kPieceListDialogId, kPieceListRequired);
  // SetUp has switched both columns on, so one click each switches them off. The clicks are posted
  // before printLists posts its OK, and so reach the dialog while it is still open.
  clickItem(kPieceListDialogId, kPieceListCut);
  printLists();
  EXPECT_EQ(gPieceListShowRequired, 0);
  EXPECT_EQ(gPieceListShowCut, 0);
  const std::string page = pdfText(pdf_, 1);
  for (const char *want : {"Size", "Piece", "Placed", "Done"})
    EXPECT_NE(page.find(want), std::string::npos) << want << "\n" << page;
  EXPECT_EQ(page.find("Required"), std::string::npos);
  EXPECT_EQ(page.find("To cut"), std::string::npos);
}

TEST_F(Reports, PliesThatAreNotAWholeNumberKeepTheDialogOpen) {
  ReportMarker m;
  m.garment("SHIRT", {"S"}, {"FRONT"}, 2, 2);
  // The count runs on through the process, so only the difference is compared.
  const long beeps = tbSoundBeepCount();
  retype(kPieceListDialogId, kPieceListPlies, "2.5");
  // This OK is refused with a beep because of the 2.5, and the dialog stays open. The next text
  // therefore goes into the same dialog, and the second OK closes it with 3 plies.
  clickItem(kPieceListDialogId, kPieceListOK);
  retype(kPieceListDialogId, kPieceListPlies, "3");
  clickItem(kPieceListDialogId, kPieceListOK);
  clickItem(7111, 2);  /* the job dialog cancelled */
  doPrintPieceLists();
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
  EXPECT_EQ(gPieceListPlies, 3);
  EXPECT_FALSE(std::filesystem::exists(pdf_));
}

TEST_F(Reports, MarkerMadeGarmentsGetNoListAndALongListGoesOnWithItsHeader) {
  if (!poppler()) GTEST_SKIP() << "poppler-utils missing";
  ReportMarker m;
  std::vector<std::string> many;
  // Forty pieces in two sizes make 80 rows, more than one page holds, so the list has to go on
  // over a page break.
  for (int i = 0; i < 40; i++) many.push_back("P" + std::to_string(i));
  m.garment("LONG", {"S", "M"}, many, 1, 1);
  MGarmentRec **made = m.garment("RECT", {"S"}, {"RECTANGLE"}, 1, 1);
  (*made)->flags |= kGarmentMarkerMade;
  m.garment("SHORT", {"S"}, {"FRONT"}, 1, 1);
  printLists();
  const int pages = pdfPages(pdf_);
  ASSERT_GE(pages, 3);
  const std::string second = pdfText(pdf_, 2);
  EXPECT_NE(second.find("Piece list of"), std::string::npos) << second;
  EXPECT_NE(second.find("Required"), std::string::npos) << "the header row again";
  EXPECT_NE(second.find("LONG"), std::string::npos);
  // The name must be missing from the whole job, so the texts of all pages are joined before the
  // search.
  std::string all;
  for (int p = 1; p <= pages; p++) all += pdfText(pdf_, p);
  EXPECT_EQ(all.find("RECTANGLE"), std::string::npos);
  // SHORT was added last and the lists follow the order of the garments, so it is looked for on
  // the last page.
  EXPECT_NE(pdfText(pdf_, pages).find("SHORT"), std::string::npos);
}

TEST_F(Reports, TheSameRangePrintsTheSamePagesInEveryRun) {
  if (!poppler()) GTEST_SKIP() << "poppler-utils missing";
  ReportMarker m;
  std::vector<std::string> many;
  for (int i = 0; i < 40; i++) many.push_back("P" + std::to_string(i));
  m.garment("LONG", {"S", "M"}, many, 1, 1);
  m.garment("SHORT", {"S"}, {"FRONT"}, 1, 1);
  std::vector<std::string> runs;
  for (int run = 0; run < 2; run++) {
    printLists(2, 3);
    std::string text;
    for (int p = 1; p <= pdfPages(pdf_); p++) text += pdfText(pdf_, p);
    runs.push_back(text);
    // File and stored path are removed between the runs, so the second run has to write a PDF of
    // its own; a leftover from the first would make the texts equal without proving anything.
    std::filesystem::remove(pdf_);
    (*gPrintRec)->outputPath[0] = 0;
  }
  // Two empty texts would be equal too, so the first has to hold something for the comparison to
  // count.
  EXPECT_FALSE(runs[0].empty());
  EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
