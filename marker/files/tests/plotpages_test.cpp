/*
 * plotpages_test.cpp: the page writer of marker plots through a recording driver: the page
 * range and its progress, the passes of the device groups, the run's failures (each must end
 * with 0 and leave nothing open), per-page files written by the real plot-file driver, and the
 * trailer moved to a page of its own; the printer's annotation slot.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "plotfixture.h"
#include "marker/model/plotnotches.h"
#include "output/plot/printerdrv.h"
#include "patmodel/annot.h"
#include "output/plot/pagelayout.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/osdialogs.h"
#include "services/util/program.h"
#include "storage/commands/filedialogs.h"

using namespace plottest;

namespace {

namespace fs = std::filesystem;

class PlotPages : public MarkerPlotTest {};

TEST_F(PlotPages, ARangeOfSixPagesWritesOnlyItsPagesAndTheProgressCountsThem) {
  /* 1500 units on pages of 50 cm (250 units): six pages in one row. */
  gFirstPlotPage = 3;
  gLastPlotPage = 4;
  ASSERT_EQ(writeMarkerPages(DPoint{0, 0}, extent(1500), 0), 1);
  EXPECT_EQ(logged("begin"), (std::vector<std::string>{"begin 3", "begin 4"}));
  EXPECT_EQ(logged("end"), (std::vector<std::string>{"end 3", "end 4"}));
  EXPECT_EQ(logged("close"), (std::vector<std::string>{"close 4"}));
  EXPECT_EQ(gProgressTotal, 2);
  EXPECT_EQ(gProgressDone, 2);
  EXPECT_FALSE(gProgressOpen);
  /* The page numbers written are those of the pages in the marker. */
  std::vector<std::string> texts = logged("T ");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].substr(texts[0].rfind(' ') + 1), "3");
  EXPECT_EQ(texts[1].substr(texts[1].rfind(' ') + 1), "4");
}

/* A piece stand-in that leaves notch scratch data, as notched outlines do. */
void pieceWithNotches(PatInstance **, int, int) { gNotchShapesBuilt = 1; }

TEST_F(PlotPages, EveryWayOutOfARunEndsWithItsResultAndLeavesNothingOpen) {
  piece(10, 10, 50, 40);
  gPlotPieceProc = pieceWithNotches;
  struct Case {
    const char *what;
    int failOpenAt, failBeginAt;
    uint8_t perPage, trailer;
    double length;
    int result;
    std::vector<std::string> opensAndPages;  /* the log's open, begin and close entries */
  };
  const Case cases[] = {
      {"the first open fails", 1, 0, 0, 0, 750, 0, {"open"}},
      {"a begin-page fails", 0, 2, 0, 0, 750, 0,
       {"open", "begin 1", "begin 2", "close 2"}},
      {"a per-page file cannot be opened", 3, 0, 1, 0, 750, 0,
       {"open", "begin 1", "close 1", "open+", "begin 2", "close 2", "open+"}},
      {"the trailer of a four-page plot takes page 5 and a file of its own", 0, 0, 1, 1, 1000, 1,
       {"open", "begin 1", "close 1", "open+", "begin 2", "close 2", "open+", "begin 3",
        "close 3", "open+", "begin 4", "close 4", "open+", "begin 5", "close 5"}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    gLog.clear();
    gOpenCalls = gBeginCalls = 0;
    gFailOpenAt = k.failOpenAt;
    gFailBeginAt = k.failBeginAt;
    gOneFilePerPage = k.perPage;
    opts()->infoBlockAfter = k.trailer;
    gNotchShapesBuilt = 0;
    EXPECT_EQ(writeMarkerPages(DPoint{0, 0}, extent(k.length), 0), k.result);
    std::vector<std::string> seen;
    for (const std::string &s : gLog)
      if (s.rfind("open", 0) == 0 || s.rfind("begin", 0) == 0 || s.rfind("close", 0) == 0)
        seen.push_back(s);
    EXPECT_EQ(seen, k.opensAndPages);
    EXPECT_FALSE(gProgressOpen);
    EXPECT_EQ(gPlotting, 0);
    EXPECT_EQ(gMrkPlotState, kPlotStateIdle);
    EXPECT_EQ(gNotchShapesBuilt, 0) << "the notch scratch data is released";
  }
}

TEST_F(PlotPages, TheTrailerFollowsTheMarkerOnItsLastPageWhenThereIsRoom) {
  opts()->infoBlockAfter = 1;
  /* 100 units on a page of 250: the block of 101.25 units fits behind the marker. */
  ASSERT_EQ(writeMarkerPages(DPoint{0, 0}, extent(100), 0), 1);
  EXPECT_EQ(logged("begin"), (std::vector<std::string>{"begin 1"}));
  EXPECT_EQ(gTrailerOnNewPage, 0);
  EXPECT_GE(logged("T ").size(), 4u) << "the page number and the block's lines 1, 2 and 5";
}

TEST_F(PlotPages, EachDeviceGroupGetsItsPiecePasses) {
  PatInstance **a = piece(10, 10, 50, 40);
  PatInstance **b = piece(100, 10, 50, 40);
  const std::string A = std::to_string((*a)->id), B = std::to_string((*b)->id);
  struct Case {
    int16_t output;
    uint8_t device;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {kOutputFile, 12, {"piece " + A + " 3 1", "piece " + A + " 2 3", "piece " + B + " 3 1",
                         "piece " + B + " 2 3"}},
      {kOutputFile, 14, {"piece " + A + " 3 1", "piece " + B + " 3 1", "piece " + A + " 2 3",
                         "piece " + B + " 2 3"}},
      {kOutputFile, 4, {"piece " + A + " 3 1", "piece " + B + " 3 1", "piece " + A + " 2 3",
                        "piece " + B + " 2 3"}},
      {kOutputFile, 7, {"piece " + A + " 1 1", "piece " + B + " 1 1"}},
      {kOutputPrinter, 14, {"piece " + A + " 1 1", "piece " + B + " 1 1"}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(std::to_string(k.output) + "/" + std::to_string(k.device));
    gLog.clear();
    gOutputKind = k.output;
    (*config)->deviceType = k.device;
    ASSERT_EQ(writeMarkerPages(DPoint{0, 0}, extent(200), 0), 1);
    EXPECT_EQ(logged("piece"), k.pieces);
    /* The two-tool devices get no decorations on a plot file: no page number. */
    bool twoTool = k.output == kOutputFile && k.device != 7;
    EXPECT_EQ(logged("T ").empty(), twoTool);
  }
}

TEST_F(PlotPages, OnlyThePiecesMeetingAPageAreVisitedOnIt) {
  PatInstance **a = piece(10, 10, 50, 40);    /* page 1 */
  PatInstance **b = piece(240, 10, 30, 40);   /* across pages 1 and 2 */
  PatInstance **c = piece(300, 10, 50, 40);   /* page 2 */
  ASSERT_EQ(writeMarkerPages(DPoint{0, 0}, extent(400), 0), 1);
  auto id = [](PatInstance **p) { return "piece " + std::to_string((*p)->id) + " 1 1"; };
  std::vector<std::string> seen;
  for (const std::string &s : gLog)
    if (s.rfind("piece", 0) == 0 || s.rfind("begin", 0) == 0) seen.push_back(s);
  EXPECT_EQ(seen, (std::vector<std::string>{"begin 1", id(a), id(b), "begin 2", id(b), id(c)}));
}

TEST_F(PlotPages, InformationBeforeTheMarkerShiftsTheFirstPageByTheBand) {
  opts()->infoBlockBefore = 1;
  ASSERT_EQ(writeMarkerPages(DPoint{0, 0}, extent(100), 0), 1);
  /* 5 cm and the block of 8 + 2 lines of 10.125 units. */
  EXPECT_DOUBLE_EQ(gBandOffset.x, 25.0 + 10 * 10.125);
  EXPECT_DOUBLE_EQ(gPlotPanelShift.x, gBandOffset.x);
  EXPECT_GE(logged("T ").size(), 4u) << "the page number and the block's lines 1, 2 and 5";
}

/* ---- Per-page files through the real plot-file driver ---- */

fs::path gFolder;
/* The user names the plot file SHIRT.PLT in the scratch folder. */
int answerInFolder(short, ConstStringPtr, FileReplyRec *reply, Boolean) {
  return pathToFileReply((gFolder / "SHIRT.PLT").c_str(), reply);
}

TEST_F(PlotPages, OneFilePerPageWritesNumberedFilesAndTheTrailerPageGetsItsOwn) {
  struct Case {
    double length;
    uint8_t trailer, countDown;
    std::vector<std::string> files;  /* in the order they were written */
  };
  const Case cases[] = {
      {750, 0, 0, {"SHIRT.PLT", "1-SHIRT.PLT", "2-SHIRT.PLT"}},
      {750, 0, 1, {"SHIRT.PLT", "2-SHIRT.PLT", "1-SHIRT.PLT"}},
      {1000, 1, 0, {"SHIRT.PLT", "1-SHIRT.PLT", "2-SHIRT.PLT", "3-SHIRT.PLT", "4-SHIRT.PLT"}},
  };
  const ProgramKind savedProgram = gProgram;
  gProgram = kProgramMarker;
  installMarkerPlotHooks();
  gMrkInstallDriver = installPlotDriver;
  gFileDialogProc = answerInFolder;
  for (const Case &k : cases) {
    gFolder = fs::temp_directory_path() /
              ("vestamo-mrkplot-" + std::to_string(getpid()) + "-" + std::to_string(k.length));
    fs::remove_all(gFolder);
    fs::create_directories(gFolder);
    opts()->infoBlockAfter = k.trailer;
    gOneFilePerPage = 1;
    gPlotFilesCountDown = k.countDown;
    EXPECT_EQ(writeMarkerPages(DPoint{0, 0}, extent(k.length), 0), 1);
    /* The page number each file holds ("LB" and the number) tells the order. */
    std::vector<std::pair<std::string, std::string>> byPage;
    for (auto &e : fs::directory_iterator(gFolder)) {
      std::ifstream in(e.path(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), {});
      size_t at = bytes.find("LB");
      if (at != std::string::npos) at = bytes.find_first_not_of(' ', at + 2);
      std::string number = at == std::string::npos
                               ? ""
                               : bytes.substr(at, bytes.find_first_not_of("0123456789", at) - at);
      /* The trailer's page of its own carries no page number: it comes last. */
      if (number.empty()) number = "99";
      byPage.push_back({number.size() < 2 ? "0" + number : number, e.path().filename()});
    }
    std::sort(byPage.begin(), byPage.end());
    std::vector<std::string> files;
    for (auto &p : byPage) files.push_back(p.second);
    EXPECT_EQ(files, k.files);
    /* Every file holds one page: one page end each. */
    for (const std::string &f : files) EXPECT_GT(fs::file_size(gFolder / f), 0u) << f;
    fs::remove_all(gFolder);
  }
  gFileDialogProc = runFileDialog;
  gProgram = savedProgram;
}

/* The printer writes a piece's text annotations only while the marker plots the internal lines
   of pieces, the pass that carries them; plot files keep their family's slot. */
TEST_F(PlotPages, ThePrinterWritesAnnotationsOnlyWithTheInternalLines) {
  const ProgramKind savedProgram = gProgram;
  gProgram = kProgramMarker;
  gMarkerPrinterAnnotSlot = printAnnotTextIfOn;  /* as installMarkerPlotCommands does */
  gOutputKind = kOutputPrinter;
  installPlotDriver();
  EXPECT_EQ(gPlotAnnotText, printAnnotTextIfOn);
  installRecorder();
  AnnotRec annot = {};
  char text[] = "FRONT";
  annot.text = text;
  annot.textLen = 5;
  annot.style.size = 12;
  annot.hScale = annot.vScale = 1;
  annot.rotCos = 1;
  SetRect(&annot.textRect, 20, 20, 60, 30);
  (*config)->strokeText = 1;  /* stroked: each line starts with a move of the recorder */
  const PlotTransformProc savedTransform = gPlotTransform;
  gPlotTransform = printerTransform2;
  gDevPerModel = DPoint{300 / 2.54 / 5, 300 / 2.54 / 5};
  gPrinterDPI = 300;
  for (uint8_t on : {1, 0}) {
    opts()->plotInternalRingsOpt = on;
    gLog.clear();
    gPageInked = 0;
    printAnnotTextIfOn(&annot, 0, 0, DPoint{0, 0}, 10, 6);
    EXPECT_EQ(logged("M ").empty(), !on) << (int)on;
    EXPECT_EQ(gPageInked, on) << (int)on;
  }
  gOutputKind = kOutputFile;
  installPlotDriver();
  EXPECT_NE(gPlotAnnotText, printAnnotTextIfOn);
  gMarkerPrinterAnnotSlot = nullptr;
  gPlotTransform = savedTransform;
  gProgram = savedProgram;
}

}  // namespace
