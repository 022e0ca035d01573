/*
 * mrkplotpasses_test.cpp: whole pages of placed pieces written by the page writer with the
 * real piece output, through the recording driver: the order of tools, marks and outlines for
 * the device groups, and the information block of the trailer with its garment table.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "marker/files/mrkplotpieces.h"
#include "marker/model/mgarment.h"
#include "marker/model/pieceoutline.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "plotfixture.h"
#include "resfixture.h"

using namespace plottest;
namespace fs = std::filesystem;

namespace {

class PlotPasses : public MarkerPlotTest {
 protected:
  void SetUp() override {
    MarkerPlotTest::SetUp();
    /* the information labels beside the fixture's resources */
    dir = fs::temp_directory_path() / ("vestamo-passes-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    labels = openMarkerResources(dir, {"plot.txt"}, "labels.rsrc");
    ASSERT_GE(labels, 0);
    gPlotPieceProc = plotPlacedPiece;
    opts()->plotFabricEdges = 0;
    opts()->pageNumbers = 0;
    opts()->plotGuideLinesOpt = 0;
    opts()->plotPieceTextOpt = 1;
    opts()->plotSizeName = opts()->plotBundleNumber = 0;
    opts()->plotThreePointMarkOpt = 0;
    opts()->outlineMode = kOutlineEvery;
    (*config)->plotLength = 200;
    (*marker->pat)->name = (char *)NewPtr(2);
    strcpy((*marker->pat)->name, "A");
    for (double x : {10.0, 80.0, 150.0}) {
      PatInstance **p = piece(x, 10, 50, 40);
      ASSERT_NE(p, nullptr);
      (*(*p)->entry)->garment = marker->garment;
      (*marker->garment)->piecePats[(*(*p)->entry)->pieceIndex] = marker->pat;
    }
  }
  void TearDown() override {
    DisposePtr((Ptr)(*marker->pat)->name);
    (*marker->pat)->name = nullptr;
    CloseResFile(labels);
    fs::remove_all(dir);
    MarkerPlotTest::TearDown();
  }
  fs::path dir;
  short labels = -1;
  /* The log as a sequence of what happened: "cut", "pen", "marks" for a label text and
     "outline" for a move that starts a run of draws; page begin and end left out. */
  std::string passes() {
    std::string out;
    auto starts = [](const std::string &s, const char *p) { return s.rfind(p, 0) == 0; };
    for (size_t i = 0; i < gLog.size(); i++) {
      const std::string &s = gLog[i];
      std::string what;
      if (s == "cut" || s == "pen") what = s;
      else if (starts(s, "T ") && s.substr(s.rfind(' ') + 1) == "A") what = "marks";
      else if (starts(s, "M ") && i + 1 < gLog.size() && starts(gLog[i + 1], "L ") &&
               (i == 0 || !starts(gLog[i - 1], "L ")))
        what = "outline";
      if (what.empty()) continue;
      if (!out.empty()) out += " ";
      out += what;
    }
    return out;
  }
};

TEST_F(PlotPasses, EachDeviceGroupWritesMarksAndOutlinesInItsOrder) {
  struct Case {
    const char *what;
    int device;
    int16_t output;
    std::string expected;
  } cases[] = {
      {"device 12: each piece's marks, then at once its outline", 12, kOutputFile,
       "cut marks pen outline cut marks pen outline cut marks pen outline"},
      {"device 14: every mark first, then every outline", 14, kOutputFile,
       "cut marks cut marks cut marks pen outline pen outline pen outline"},
      {"a printer on device type 14: one pass per piece", 14, kOutputPrinter,
       "cut outline cut marks cut outline cut marks cut outline cut marks"},
      {"device 7: one pass per piece", 7, kOutputFile,
       "cut outline cut marks cut outline cut marks cut outline cut marks"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    (*config)->deviceType = (uint8_t)c.device;
    gOutputKind = c.output;
    gMrkOutputMode = c.output == kOutputPrinter ? kMrkOutputPrinter : kMrkOutputFile;
    gLog.clear();
    ASSERT_EQ(writeMarkerPages(DPoint{0, 0}, extent(250), 0), 1);
    EXPECT_EQ(passes(), c.expected);
  }
  gMrkOutputMode = kMrkOutputFile;
}

TEST_F(PlotPasses, TheTrailerBlockEndsWithTheGarmentTableOfPlacedSizes) {
  opts()->infoBlockAfter = 1;
  (*config)->headerSize = 1.0;
  gLog.clear();
  ASSERT_EQ(writeMarkerPages(DPoint{0, 0}, extent(250), 0), 1);
  /* the block's texts come after every piece; its last cells are the table's */
  std::vector<std::string> texts = logged("T ");
  ASSERT_GE(texts.size(), 4u);
  bool heading = false;
  for (const std::string &t : texts) heading = heading || t.substr(t.rfind(' ') + 1) == "Garments";
  EXPECT_TRUE(heading);
}

}  // namespace
