/*
 * mrkplotinfo_test.cpp: the marker information on plots and prints through a recording
 * driver: the lines of the block and where its garment table starts, the table's sizes,
 * counts and placed pieces, the line height and its lower limit, imperial units, and the
 * printed sheet's guide-line rows, saved-version row and comment boxes.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "marker/app/prefs/mrkprefs.h"
#include "marker/files/mrkkept.h"
#include "marker/files/mrkplotinfo.h"
#include "marker/files/mrkplotpieces.h"
#include "marker/files/plotpages.h"
#include "marker/files/plotsetup.h"
#include "marker/model/mrkoutput.h"
#include "marker/model/tests/placedfixture.h"
#include "marker/model/tests/plotfixture.h"
#include "marker/model/versions.h"
#include "output/plot/printerdrv.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "patmodel/sizelists.h"
#include "services/prefs/newdocprefs.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "resfixture.h"

namespace fs = std::filesystem;

namespace {

// The tests check marker information by reading back what was drawn: page hooks and the recording
// driver append lines to gRecorded, and texts() turns the text lines into positions and strings.
// The fixture builds a small marker with known figures, and the tests compare positions through
// the same mapping the plot uses. gRecorded keeps growing, so it has to be cleared before a
// drawing call whose output is to be examined alone.
int beginPage(int32_t page) {
  gRecorded.push_back("B " + std::to_string(page));
  return 1;
}
int endPage(int32_t) {
  gRecorded.push_back("E");
  return 1;
}

/* A recorded text: where it stands and what it says. */
struct Text {
  // Position in device dots, as the driver received it; the text direction is read from the record
  // but not kept.
  int32_t x, y;
  std::string text;
};
std::vector<Text> texts(void) {
  std::vector<Text> out;
  for (const std::string &l : gRecorded) {
    // Page marks and other drawing records share the list; only those starting with "T " are
    // texts.
    if (l.rfind("T ", 0) != 0) continue;
    std::istringstream in(l.substr(2));
    Text t;
    int dir;
    in >> t.x >> t.y >> dir;
    // getline goes on right after the direction, so the rest still begins with the separating
    // space. Exactly one character is cut: "T 5 7 0  10.00 cm" gives " 10.00 cm", keeping the
    // padding the tests compare. A record must therefore have that separator, even if its text is
    // empty.
    std::getline(in, t.text);
    t.text = t.text.substr(1);
    out.push_back(t);
  }
  return out;
}

class PlotInfo : public MarkerPlotTest {
 protected:
  void SetUp() override {
    MarkerPlotTest::SetUp();
    // Process id and test name together give each test its own folder, also when tests run in
    // parallel.
    dir = fs::temp_directory_path() / ("vestamo-info-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    resources = openMarkerResources(dir, {"strings.txt", "plot.txt"}, "info.rsrc");
    ASSERT_GE(resources, 0);
    const Size base = (Size)sizeof(MrkOutputRec);
    // The options record lies directly behind the MrkOutputRec in the same handle, so the block is
    // enlarged to hold both. Bytes gained by resizing are undefined, hence the clearing below; it
    // starts after the PlotConfig, whose values the base fixture has already set.
    SetHandleSize((Handle)config, base + (Size)sizeof(MrkPlotOptions));
    memset((char *)*config + sizeof(PlotConfig), 0,
           (size_t)(base + (Size)sizeof(MrkPlotOptions)) - sizeof(PlotConfig));
    // Resizing may move the block, so this pointer is taken only afterwards. It points straight
    // into the handle and would go stale if the handle were resized again.
    opts = (MrkPlotOptions *)((char *)*config + base);
    opts->magic = kPlotOptionsMagic;
    opts->infoBlockAfter = 1;
    (*config)->headerSize = 1.5;
    (*config)->plotLength = 300;
    layout(1500, 450);
    gPlotBeginPage = beginPage;
    gPlotEndPage = endPage;
    gHeaderTextSize = 60;
    gHeaderCharWidth = 36;
    savedPlacedFlag = gPlotFlagP;
    gPlotFlagP = 0;
    // Pascal strings carry their length in the first byte, so a zero there empties the comment
    // line.
    for (Str255 *c : {&gPlotTextLine1, &gPlotTextLine2, &gPlotTextLine3, &gPlotTextLine4})
      (*c)[0] = 0;
    MrkPatDoc **head = (*m.doc)->patDoc;
    CopyCStringToPascal("SPRING24", (*head)->fileInfo.name);
    (*head)->units = 1;
    (*(*m.doc)->params)->fabricWidth = 1500.0001;
    (*(*m.doc)->options)->markerLength = 1000;
    /* the garment: four pieces of one garment in sizes S and M, two of S placed */
    PatDoc **pat = newPatDoc();
    CopyCStringToPascal("JACKET", (*pat)->fileInfo.name);
    (*m.garment)->patDoc = pat;
    if (!gSizeNames[0]) initSizeTables();
    // The new garment is made current only while its sizes are set, then the former one is put
    // back.
    GarmentRec **savedGarment = gCurGarment;
    GarmentRec **g = newGarment(1);
    gCurGarment = g;
    char *names[2] = {(char *)"S", (char *)"M"};
    EXPECT_EQ(setGarmentSizes(2, 0, names, g), 1);
    gCurGarment = savedGarment;
    (*m.garment)->garmentRec = g;
    e = m.entry(0, 20, 20, 2, 4);
    // Eight copies at four pieces to a garment make the two garments of size S that the table test
    // expects; size M gets none.
    for (int k = 0; k < 8; k++) m.place(e, 30.0 * k, 0, 0);
  }
  void TearDown() override {
    // The resource file lies in dir, so it is closed before the folder is removed.
    CloseResFile(resources);
    fs::remove_all(dir);
    gPlotFlagP = savedPlacedFlag;
    // printSheet leaves the output mode at the printer, and the mode is global.
    gMrkOutputMode = kMrkOutputFile;
    MarkerPlotTest::TearDown();
  }
  // The height of one line comes back through the pointer; the returned height of the whole block
  // is not needed here.
  double lineHeight() {
    double h;
    infoBlockHeight(&h, 0);
    return h;
  }
  // Gives the dots of a marker point in the same "x y" form as where(), so expected and recorded
  // positions compare as strings.
  std::string at(DPoint p) {
    LongPt d;
    markerToPlotPt(p, DPoint{0, 0}, &d);
    return std::to_string(d.x) + " " + std::to_string(d.y);
  }
  static std::string where(const Text &t) { return std::to_string(t.x) + " " + std::to_string(t.y); }
  /* The sheet on the printer at 72 dots per inch. */
  void printSheet() {
    // Mode and resolution stay set after the call, so later drawing in the same test is for the
    // printer too.
    gMrkOutputMode = kMrkOutputPrinter;
    gPrinterDPI = 72;
    gRecorded.clear();
    printInfoSheet(DPoint{0, 0});
  }

  fs::path dir;
  short resources = -1;
  MarkerFixture m;
  MPieceRec **e = nullptr;
  MrkPlotOptions *opts = nullptr;
  uint8_t savedPlacedFlag = 0;
};

TEST_F(PlotInfo, TheBlockWritesItsLinesAndTheGarmentTableOnTheSixthLine) {
  const double h = lineHeight();
  // Text height 1.5 cm times 1.35 gives 2.025 cm, and at 5 marker units to the centimetre a line
  // of 10.125 units.
  EXPECT_NEAR(h, 1.5 * 1.35 * 5, 1e-9);
  const DPoint start{100, 440};
  struct Case {
    const char *name;
    double scaleX, shrinkX, extraLength;
    std::vector<std::string> starts;  /* the beginnings of the lines before the table */
  } cases[] = {
      {"plain", 1.0, 0, 0, {"Date: ", "Pieces: 8", "Width: 150.00 cm", "", "Garments"}},
      {"scaled", 0.9, 0, 0,
       {"Date: ", "Pieces: 8", "Scale along:  90.00%   Scale across: 100.00%", "Width: ", "",
        "Garments"}},
      {"shrunk and extra", 1.0, 2.5, 10,
       {"Date: ", "Pieces: 8", "Shrinkage across:   0.00%   Shrinkage along:   2.50%",
        "Width: ", "+ Width: 150.00 cm   + Length: ", "", "Garments"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    (*config)->scaleX = c.scaleX;
    (*(*m.doc)->params)->offsetX = c.shrinkX;
    (*m.doc)->costing.extraLength = c.extraLength;
    gRecorded.clear();
    plotInfoBlock(start, h, DPoint{0, 0}, 0);
    std::vector<Text> t = texts();
    // k counts recorded texts and line counts lines of the block. They part at an empty line,
    // which takes up its height but records nothing.
    size_t k = 0;
    for (size_t line = 0; line < c.starts.size(); line++) {
      if (c.starts[line].empty()) continue;  /* the empty line writes nothing */
      ASSERT_LT(k, t.size());
      EXPECT_EQ(where(t[k]), at(DPoint{start.x + line * h, start.y})) << line;
      // Only the beginnings are compared, since the date and some figures after them are not fixed
      // by the test.
      EXPECT_EQ(t[k].text.substr(0, c.starts[line].size()), c.starts[line]) << t[k].text;
      k++;
    }
    /* the table's first cell, the garment's name, on the next line */
    ASSERT_LT(k, t.size());
    EXPECT_EQ(t[k].text, "JACKET");
    EXPECT_EQ(where(t[k]), at(DPoint{start.x + c.starts.size() * h, start.y}));
  }
  (*config)->scaleX = 1.0;
  gRecorded.clear();
  opts->infoBlockAfter = 0;
  plotInfoBlock(start, h, DPoint{0, 0}, 0);
  EXPECT_TRUE(texts().empty()) << "no block asked for";
}

TEST_F(PlotInfo, TheGarmentTableShowsPlacedSizesWithTheirGarmentsAndPieces) {
  const DPoint p{200, 400};
  // The table uses the block's line height as its row step along x; its columns step down in y, at
  // 32 and 44 cm from the name.
  const double row = 1.5 * 1.35 * 5;
  struct Case {
    uint8_t withPieces;
    std::map<std::string, std::string> cells;  /* where, what */
  } cases[] = {
      {0, {{at(p), "JACKET"}, {at({p.x, p.y - 32 * 5}), "S"}, {at({p.x + row, p.y - 32 * 5}), "2"}}},
      {1,
       {{at(p), "JACKET"},
        {at({p.x, p.y - 32 * 5}), "S"},
        {at({p.x + row, p.y - 32 * 5}), "2 (8)"},
        {at({p.x + row, p.y - 44 * 5}), "2 (8)"}}},
  };
  for (const Case &c : cases) {
    // The flag adds the piece count in brackets: 8 placed pieces at 4 to a garment read "2"
    // without it and "2 (8)" with it.
    gPlotFlagP = c.withPieces;
    gRecorded.clear();
    int32_t rows = 0;
    plotGarmentTable(p, &rows, DPoint{0, 0}, 0);
    EXPECT_EQ(rows, 2);
    std::map<std::string, std::string> got;
    // Cells are keyed by position and the maps compared whole, so an unexpected cell fails the
    // test just as a missing one does.
    for (const Text &t : texts()) got[where(t)] = t.text;
    EXPECT_EQ(got, c.cells) << "size M has no garment placed and is left out";
  }
  EXPECT_EQ(countPlacedOfSize(m.garment, 0), 8);
  EXPECT_EQ(countPlacedOfSize(m.garment, 1), 0);
  /* a garment made in the marker has no row */
  (*m.garment)->flags |= 0x01;
  gRecorded.clear();
  int32_t rows = 0;
  plotGarmentTable(p, &rows, DPoint{0, 0}, 0);
  EXPECT_EQ(rows, 0);
  EXPECT_TRUE(texts().empty());
}

TEST_F(PlotInfo, LineHeightsKeepTextsReadableAndTheBlockCountsItsGarments) {
  // Heights and scales are inputs, line is the result in marker units. The lower limit holds on
  // paper, so it is divided by the scale: at 0.1, 1.5 cm text would give 0.2025 cm, so the line
  // becomes 0.25 / 0.1 = 2.5 cm, or 12.5 units. At 0.5 a text of 1 cm still gives 0.675 cm, and
  // the plain 1.35 cm stands.
  struct Case {
    double textHeight, scale, line;
  } cases[] = {
      {0.1, 1.0, 1.25},          /* 0.135 cm would be too small: 0.25 cm */
      {1.5, 1.0, 10.125},
      {1.5, 0.1, 12.5},          /* 0.2 cm on paper: 0.25 cm there */
      {1.0, 0.5, 6.75},
  };
  for (const Case &c : cases) {
    (*config)->headerSize = c.textHeight;
    (*config)->scaleX = c.scale;
    double h = 0;
    // With no garments the function returns the height of a single line, not that of an empty
    // block.
    EXPECT_NEAR(infoBlockHeight(&h, 0), c.line, 1e-9);
    EXPECT_NEAR(h, c.line, 1e-9);
    // A block has eight lines and two more for a garment: ten lines of 10.125 units make 101.25 in
    // the second case.
    EXPECT_NEAR(infoBlockHeight(&h, 1), c.line * (8 + 2 * 1), 1e-9);
  }
}

TEST_F(PlotInfo, AnImperialMarkerWritesInchesAndFeet) {
  (*(*m.doc)->patDoc)->units = kUnitsImperial;
  gRecorded.clear();
  plotInfoLine(DPoint{10, 400}, DPoint{0, 0});
  std::vector<Text> t = texts();
  ASSERT_EQ(t.size(), 1u);
  char width[32];
  // The expected texts are built with the same padding: 150 cm is 59.06 in, and the length of 1000
  // marker units is 200 cm, or 6.56 ft.
  snprintf(width, sizeof width, "Width: %6.2f in", 150.0 / 2.54);
  EXPECT_NE(t[0].text.find(std::string("Marker: SPRING24")), std::string::npos) << t[0].text;
  EXPECT_NE(t[0].text.find(width), std::string::npos) << t[0].text;
  char length[64];
  snprintf(length, sizeof length, "Length: %6.2f ft    Efficiency: ", 200 / 2.54 / 12);
  EXPECT_NE(t[0].text.find(length), std::string::npos) << t[0].text;
  (*(*m.doc)->patDoc)->units = 1;
  // The same call after switching back must give centimetres, so the unit has to be taken from the
  // document at the time of writing.
  gRecorded.clear();
  plotInfoLine(DPoint{10, 400}, DPoint{0, 0});
  EXPECT_NE(texts()[0].text.find("Width: 150.00 cm"), std::string::npos);
}

TEST_F(PlotInfo, TheSheetPutsGuideLinesFiveToARowAndMarksAnEarlyResult) {
  opts->plotGuideLinesOpt = 1;
  // The handle is cleared when made, so only flags and position differ from zero; the marker's
  // list then holds it.
  auto guide = [&](uint8_t flags, double x) {
    GuideLineRec **l = (GuideLineRec **)NewHandleClear((Size)sizeof(GuideLineRec));
    (*l)->flags = flags;
    (*l)->position = x;
    addGuideLine(l, m.doc);
  };
  // The lines are added out of order, while the rows below are expected in ascending order. Fifty
  // units are 10 cm, so they stand at 10 to 70 cm.
  for (int k : {4, 1, 7, 2, 6, 3, 5}) guide(0, k * 50.0);
  // Neither a hidden line nor one along the marker is a plain guide line, so the count stays at
  // seven and neither may show up in the rows.
  guide(kGuideHidden, 999.0);
  guide(kGuideAlong, 80.0);
  EXPECT_EQ(countPlainGuideLines(), 7);
  MrkVersionRec *v = addMarkerVersion(m.doc, 0);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(setMrkVersionKept(v, (*m.doc)->versionPieceCount, MrkVersionKept{3.0, 0, 81.5, 0}),
            1);
  (*m.doc)->nestSetting1 = 5;  /* minutes */
  // Comments 2 and 4 are filled and 1 and 3 left empty: gaps are allowed, and only the filled ones
  // are counted.
  CopyCStringToPascal("Check the stripes", gPlotTextLine2);
  CopyCStringToPascal("Lay face up", gPlotTextLine4);
  printSheet();
  std::vector<Text> t = texts();
  /* The positions in the label's row and the row after it, ascending along each row. */
  const Text *head = nullptr;
  for (const Text &x : t)
    if (x.text == "Guide lines:") head = &x;
  ASSERT_NE(head, nullptr);
  // Rows are half a centimetre apart: 14.17 dots at 72 dots per inch, rounded to 14.
  const int32_t pitch = (int32_t)std::lround(0.5 * 72 / 2.54);
  std::vector<std::string> first, second;
  for (const Text &x : t) {
    // head points into t, so the label is recognised by its address; t must not change while head
    // is in use.
    if (&x == head) continue;
    // One dot either way allows for rounding. Anything else written in these two rows would land
    // in the lists and fail the comparison.
    if (std::abs(x.y - head->y) <= 1) first.push_back(x.text);
    else if (std::abs(x.y - head->y - pitch) <= 1) second.push_back(x.text);
  }
  EXPECT_EQ(first, (std::vector<std::string>{" 10.00 cm", " 20.00 cm", " 30.00 cm", " 40.00 cm",
                                             " 50.00 cm"}));
  EXPECT_EQ(second, (std::vector<std::string>{" 60.00 cm", " 70.00 cm"}));
  bool early = false, comments = false;
  for (const Text &x : t) {
    early = early || x.text == "  3.00 ***";
    comments = comments || x.text == "Lay face up";
  }
  EXPECT_TRUE(early) << "3 minutes came before the limit of 5";
  EXPECT_TRUE(comments);
  EXPECT_EQ(countComments(), 2);
  /* a result at the limit is no early one */
  (*m.doc)->nestSetting1 = 3;
  printSheet();
  // With the limit lowered to 3 the kept result of 3 minutes equals it, which shows that the
  // comparison is strict.
  for (const Text &x : texts()) EXPECT_EQ(x.text.find("***"), std::string::npos);
  gPlotTextLine2[0] = gPlotTextLine4[0] = 0;
  opts->plotGuideLinesOpt = 0;
  // The count depends on the option as well: the lines are still in the marker, yet none are
  // reported.
  EXPECT_EQ(countPlainGuideLines(), 0);
}

TEST_F(PlotInfo, TheSheetGoesOnAtTheTopOfANewPageWhereItsRowsRunOut) {
  /* Dots straight from marker units; the sheet starts 10 units and 0.5 cm down on a page of
     8 cm: its comments would pass the page less 8 cm and get a page of their own. */
  gPlotPanel.transform = nullptr;
  gPlotPanel.origin = DPoint{0, 0};
  (*(*m.doc)->params)->fabricWidth = 0;
  (*config)->plotLength = 8;
  // The new page takes the number after this one, hence the "B 2" expected below.
  gPlotPageNumber = 1;
  CopyCStringToPascal("Lay face up", gPlotTextLine1);
  printSheet();
  std::vector<std::string> pages;
  for (const std::string &l : gRecorded)
    if (l == "E" || l[0] == 'B') pages.push_back(l);
  ASSERT_GE(pages.size(), 2u);
  // The first record is an end without a begin: the sheet is drawn on a page already open and
  // starts only the pages it adds.
  EXPECT_EQ(pages[0], "E");
  EXPECT_EQ(pages[1], "B 2");
  const double dotsPerCm = 72 / 2.54;
  // Stays at -1 if the comment was not drawn, which cannot match the expected position.
  int32_t commentY = -1;
  for (const Text &x : texts())
    if (x.text == "Lay face up") commentY = x.y;
  /* one row below the page's top margin of 1 cm, the box one row above it */
  EXPECT_EQ(commentY, (int32_t)std::lround(dotsPerCm * (1.0 + 0.5 * 2)));
  gPlotTextLine1[0] = 0;
}

}  // namespace
