/*
 * plotmarker_test.cpp: the marker's plot commands around the page writer: the questions that
 * guard the output, what a cancelled dialog does to plot-and-cut, the page size fitted to the
 * marker, the halving retry of plot files that fail verification, device 32's options and the
 * scale of a print fitted to one page.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "plotfixture.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/model/markerhooks.h"
#include "platform/toolbox/windows.h"
#include "output/plot/plotrun.h"
#include "services/ui/alerts.h"

using namespace plottest;

namespace {

// Stands in for the plot-file dialog: a nonzero answer lets the plot go on and 0 cancels it, while
// the count shows whether a command got as far as the dialog.
int gDialogCalls = 0, gDialogAnswer = 1;
int answerDialog(void) {
  ++gDialogCalls;
  return gDialogAnswer;
}

std::vector<double> gVerifiedLengths;
int gPassAtLength = 0;  /* 0: never passes */
// Reads the page length from the current configuration at the moment of the call, so the list
// records the length of each attempt. With gPassAtLength 50, attempts at 200 and 100 fail and the
// one at 50 passes.
int verifyStandIn(int) {
  double length = (*gCurPlotConfig)->plotLength;
  gVerifiedLengths.push_back(length);
  return gPassAtLength != 0 && length <= gPassAtLength;
}

std::vector<std::string> gCommands;
// Takes the place of the command hook and only notes the name, so a test sees which command would
// follow without running it.
long recordCommand(const char *zName, int32_t) {
  gCommands.push_back(zName);
  return 0;
}

class PlotCommands : public MarkerPlotTest {
 protected:
  void SetUp() override {
    MarkerPlotTest::SetUp();
    // These switches and hooks are globals that outlive the test, so TearDown has to put back
    // whatever is replaced here.
    savedUnplaced = gWarnUnplacedBeforeOutput;
    savedPlacement = gCheckPlacementBeforeOutput;
    // With both checks off a plot reaches the dialog without a question; a test that wants one
    // turns it on itself.
    gWarnUnplacedBeforeOutput = gCheckPlacementBeforeOutput = 0;
    gMrkPlotFileDialog = answerDialog;
    gMrkVerifyPlotFile = verifyStandIn;
    gDialogCalls = 0;
    gDialogAnswer = 1;
    gVerifiedLengths.clear();
    gPassAtLength = 0;
    gCommands.clear();
    // Fitting would replace the page size a test sets, so it is off unless the test is about
    // fitting.
    opts()->fitLengthToMarker = 0;
    opts()->fitWidthToFabric = 0;
    (*(*doc)->options)->markerLength = 400;
    alertLogClear();
  }
  void TearDown() override {
    gWarnUnplacedBeforeOutput = savedUnplaced;
    gCheckPlacementBeforeOutput = savedPlacement;
    gMrkPlotFileDialog = runPlotFileDialog;
    gMrkVerifyPlotFile = verifyPlotFile;
    MarkerPlotTest::TearDown();
  }
  // Counts the internal entries whose text matches exactly. The logged text is a Pascal string:
  // its length is in text[0] and its characters start at text + 1.
  long internalMessages(const char *text) {
    long n = 0;
    for (long i = 0; i < alertLogCount(); i++) {
      AlertLogRec r;
      if (alertLogGet(i, &r) && r.kind == kAlertLogInternal &&
          std::string((const char *)r.text + 1, r.text[0]) == text)
        n++;
    }
    return n;
  }
  uint8_t savedUnplaced = 0, savedPlacement = 0;
};

TEST_F(PlotCommands, AFailingPlotFileIsPlottedAgainWithHalvedPagesDownToBelowThreeCm) {
  const char *kMessage = "Plot file did not pass verification. May have problems plotting";
  struct Case {
    uint8_t device;
    int passAt;
    int result;
    std::vector<double> lengths;
    long messages;
  };
  // An odd length rounds its half up: 25 gives 13, then 7, 4 and 2. The length 2 is still tried,
  // and as it is below 3 the run then gives up with result 0 and one message, not one for each
  // attempt.
  const Case cases[] = {
      {16, 0, 0, {200, 100, 50, 25, 13, 7, 4, 2}, 1},
      {21, 50, 1, {200, 100, 50}, 0},
      {7, 0, 1, {}, 0},  /* other devices are not verified */
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(std::to_string(k.device));
    gVerifiedLengths.clear();
    alertLogClear();
    (*config)->deviceType = k.device;
    (*config)->plotLength = 200;
    gPassAtLength = k.passAt;
    EXPECT_EQ(plotMarker(), k.result);
    EXPECT_EQ(gVerifiedLengths, k.lengths);
    EXPECT_EQ(internalMessages(kMessage), k.messages);
    // The halving works on the configuration itself, so the length set before the run must be back
    // whether the plot passed or failed.
    EXPECT_DOUBLE_EQ((*config)->plotLength, 200);
    EXPECT_EQ(gReplotPass, 0);
  }
}

/* What the options say while the pieces are plotted. */
uint8_t gNotchesSeen = 9, gEdgesSeen = 9, gBlockSeen = 9;
// Samples the options from inside the piece pass, because they differ from the stored ones only
// while the plot runs. The starting value 9 is neither on nor off, so a piece pass that never ran
// fails the test too.
void noteOptions(PatInstance **, int, int) {
  gNotchesSeen = gMrkPlotSwitches.plotNotches;
  gEdgesSeen = curPlotOptions()->plotFabricEdges;
  gBlockSeen = curPlotOptions()->infoBlockAfter;
}

TEST_F(PlotCommands, DeviceThirtyTwoFramesItsPagesWithoutNotchesEdgesOrInformation) {
  piece(10, 10, 50, 40);
  (*config)->deviceType = kDevFramedPage;
  // Switched on beforehand, so that a 0 seen during the plot can only come from the device's own
  // override.
  opts()->plotNotches = 1;
  opts()->infoBlockAfter = 1;
  opts()->infoLineBefore = 1;
  gPlotPieceProc = noteOptions;
  ASSERT_EQ(plotMarker(), 1);
  EXPECT_EQ(gNotchesSeen, 0);
  EXPECT_EQ(gEdgesSeen, 0);
  EXPECT_EQ(gBlockSeen, 0);
  EXPECT_TRUE(logged("T ").empty()) << "no page number without fabric edges";
  /* The frame: one closed rectangle of the page. */
  std::vector<Segment> segs = segments();
  // Stops the test here if there are fewer than four sides, since segs[3] is read next.
  ASSERT_GE(segs.size(), 4u);
  EXPECT_EQ(segs[3].x1, segs[0].x0);
  EXPECT_EQ(segs[3].y1, segs[0].y0);
  /* The configuration holds its options as before. */
  EXPECT_EQ(opts()->plotNotches, 1);
  EXPECT_EQ(opts()->plotFabricEdges, 1);
  EXPECT_EQ(opts()->infoBlockAfter, 1);
  EXPECT_EQ(opts()->infoLineBefore, 1);
}

TEST_F(PlotCommands, TheQuestionsBeforeThePlotStopItOnNo) {
  struct Case {
    const char *what;
    double scaleX;
    uint8_t warnUnplaced;
    int answer;
    short question;  /* 0: none asked */
    int dialogCalls;
  };
  // 1.00005 is off by 0.00005, inside the tolerance, so nothing is asked; 0.9 is off by 0.1 and
  // is. An answer of 0 means No and must end the command before the dialog.
  const Case cases[] = {
      {"a scale within 0.0001 of 1", 1.00005, 0, 0, 0, 1},
      {"a scale of 90 %, answered No", 0.9, 0, 0, kAskMarkerPlotScale, 0},
      {"a scale of 90 %, answered Yes", 0.9, 0, 1, kAskMarkerPlotScale, 1},
      {"unplaced pieces, answered No", 1.0, 1, 0, kAskUnplacedPieces, 0},
  };
  // They stay unplaced in all the cases, yet only the last one asks about them, because only there
  // is the warning switched on.
  marker->entry(0, 40, 40, 2);  /* two pieces left to place */
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    gDialogCalls = 0;
    gLog.clear();
    clearQuestionLog();
    (*config)->scaleX = k.scaleX;
    gWarnUnplacedBeforeOutput = k.warnUnplaced;
    gQuestionAnswer = k.answer;
    int plotted = plotMarker();
    EXPECT_EQ(gLastQuestion, k.question);
    EXPECT_EQ(gQuestionCount, k.question ? 1 : 0);
    EXPECT_EQ(gDialogCalls, k.dialogCalls);
    if (!k.dialogCalls) {
      EXPECT_EQ(plotted, 0);
    }
    EXPECT_TRUE(k.dialogCalls || logged("open").empty());
  }
}

TEST_F(PlotCommands, PlotAndCutWritesTheCutFileOnlyAfterAPlotThatWasWritten) {
  auto savedRun = gMrkCmdHooks.run;
  gMrkCmdHooks.run = recordCommand;
  struct Case {
    const char *what;
    int dialog, failOpenAt;
    int result;
    std::vector<std::string> commands;
  };
  const Case cases[] = {
      {"the plot-file dialog cancelled", 0, 0, 0, {}},
      {"the plot file cannot be opened", 1, 1, 0, {}},
      {"the plot written", 1, 0, 1, {"writeCutFile"}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    gCommands.clear();
    // The recorder fails the open whose running count equals gFailOpenAt, so the count restarts
    // for each case.
    gOpenCalls = 0;
    gDialogAnswer = k.dialog;
    gFailOpenAt = k.failOpenAt;
    EXPECT_EQ(plotThenCutMarker(), k.result);
    EXPECT_EQ(gCommands, k.commands);
  }
  gMrkCmdHooks.run = savedRun;
  /* The menu's names reach the commands once installed, the printer's annotations go through
     the marker's slot, and the split lines keep the split marks' margin on both sides. */
  installMarkerPlotCommands();
  gDialogCalls = 0;
  // A cancelled dialog gives 0 without writing anything; the single dialog call is what proves
  // that the name reached the plot command.
  gDialogAnswer = 0;
  EXPECT_EQ(gMrkCmdHooks.run("plotMarkerCmd", 0), 0);
  EXPECT_EQ(gDialogCalls, 1);
  gMrkCmdHooks.run = savedRun;
  EXPECT_EQ(gMarkerPrinterAnnotSlot, printAnnotTextIfOn);
  opts()->splitMarkMargin = 1.5;
  EXPECT_EQ(gMrkShellHooks.sectionSpacing(doc), 1.5);
}

/* The page size the run was opened with. */
double gOpenedWidth = 0, gOpenedLength = 0;
uint8_t gOpenedPerPage = 0;
// Notes the page size at the moment of opening, as the fitted length is gone from the
// configuration once plotMarker returns.
int openAndNote(void) {
  gOpenedWidth = (*gCurPlotConfig)->plotWidth;
  gOpenedLength = (*gCurPlotConfig)->plotLength;
  gOpenedPerPage = gOneFilePerPage;
  return logOpen();
}
void installNotingRecorder(void) {
  installRecorder();
  // Must follow installRecorder, which sets gPlotOpen itself.
  gPlotOpen = openAndNote;
}

TEST_F(PlotCommands, FittedPagesTakeTheFabricWidthAndTheWholeMarkerLength) {
  gMrkInstallDriver = installNotingRecorder;
  opts()->fitLengthToMarker = 1;
  opts()->fitWidthToFabric = 1;
  (*(*doc)->params)->fabricWidth = 1500.0001;
  ASSERT_EQ(plotMarker(), 1);
  // 1500.0001 mm is 150.00001 cm, which lies outside this tolerance, so the stray fraction has to
  // be dropped from the fitted width.
  EXPECT_NEAR(gOpenedWidth, 150.0, 1e-9);
  // Marker units are 5 to the cm: 400 units are 80 cm, and with the 20 cm added the page is 100 cm
  // long.
  EXPECT_NEAR(gOpenedLength, 400 / 5.0 + 20.0, 1e-9);  /* no information: + 20 cm */
  EXPECT_EQ(gOpenedPerPage, 1);
  /* The fitted width stays, the length is taken back. */
  EXPECT_NEAR((*config)->plotWidth, 150.0, 1e-9);
  EXPECT_DOUBLE_EQ((*config)->plotLength, 50);
  /* A page range plots into one file. */
  gFirstPlotPage = 2;
  ASSERT_EQ(plotMarker(), 1);
  EXPECT_EQ(gOpenedPerPage, 0);
}

/* The marker windows of the plot-all run: window to marker. */
std::vector<std::pair<WindowPtr, MrkDoc **>> gWindows;
MrkDoc **markerOfWindow(WindowPtr w) {
  for (auto &p : gWindows)
    if (p.first == w) return p.second;
  return nullptr;
}
std::vector<MrkDoc **> gPlotted;
// Records which marker is current when its dialog would open, and answers OK so that the run
// continues.
int notePlottedMarker(void) {
  gPlotted.push_back(gCurMarker);
  return 1;
}

TEST_F(PlotCommands, PlotAllPlotsEveryMarkerWithVisiblePiecesAndKeepsTheCurrentOne) {
  piece(10, 10, 50, 40);
  MrkDoc **empty = newMarkerDoc();
  MrkDoc **other = newMarkerDoc();
  ASSERT_TRUE(empty && other);
  Rect b{40, 40, 300, 400};
  const unsigned char title[] = {0};
  WindowPtr wEmpty = NewCWindow(nullptr, &b, title, 1, zoomDocProc, kWindowInFront, 1, 0);
  WindowPtr wFixture = NewCWindow(nullptr, &b, title, 1, zoomDocProc, kWindowInFront, 1, 0);
  WindowPtr wOther = NewCWindow(nullptr, &b, title, 1, zoomDocProc, kWindowInFront, 1, 0);
  gWindows = {{wEmpty, empty}, {wFixture, doc}, {wOther, other}};
  auto savedFront = gMrkAppHooks.frontMarker;
  gMrkAppHooks.frontMarker = markerOfWindow;
  gMrkPlotFileDialog = notePlottedMarker;
  gPlotted.clear();
  // The current marker is one that is not plotted, so finding it current afterwards shows that the
  // run restored it.
  gCurMarker = other;
  EXPECT_EQ(plotAllMarkers(), 1);
  /* Front to back: the other marker has no visible piece, nor has the empty one. */
  EXPECT_EQ(gPlotted, (std::vector<MrkDoc **>{doc}));
  EXPECT_EQ(gCurMarker, other);
  // The marker that is current now is disposed of below, so the fixture's own takes its place
  // first.
  gCurMarker = doc;
  gMrkAppHooks.frontMarker = savedFront;
  for (WindowPtr w : {wEmpty, wFixture, wOther}) DisposeWindow(w);
  disposeMarkerDoc(empty);
  disposeMarkerDoc(other);
  gWindows.clear();
}

TEST(FittedPrintScale, TheSmallerOfTheTwoFitsAndNeverAboveOne) {
  struct Case {
    const char *what;
    FittedPrintInputs in;
    double scale;
  };
  // In the first case the length gives 19 * 0.97 / 600, about 0.031, and the width 17.5 * 0.97 /
  // 140, about 0.121, so the smaller one wins. In the third, 6 / 5 is an integer division: six
  // comments make 1 + 1 = 2 lines, and the header comes to 16 cm. In the fourth the header would
  // be 26.5 cm on a 10 cm page and is held to 5.
  const Case cases[] = {
      {"600 cm on 140 cm, 19 x 27 cm, one garment: h 7.5, the length decides",
       {1, false, false, false, 0, 0, 27, 19, 140, 600}, 19 * 0.97 / 600},
      {"a wide fabric: the width decides",
       {1, false, false, false, 0, 0, 27, 19, 400, 100}, (27 - 7.5 - 2) * 0.97 / 400},
      {"versions, comments and guide lines raise the header",
       {2, true, true, true, 6, 1, 40, 19, 140, 50},
       (40 - ((2 * 2 + 9) * 0.5 + 2 + 1.5 + 4 + (6 / 5 + 1) * 0.5 + 2 * 0.5) - 2) * 0.97 / 140},
      {"the header never takes more than the page less 5 cm",
       {20, false, false, false, 0, 0, 10, 19, 50, 100}, (10 - 5 - 2) * 0.97 / 50},
      {"a small marker is printed at full size", {1, false, false, false, 0, 0, 27, 19, 10, 10}, 1.0},
  };
  for (const Case &k : cases) EXPECT_NEAR(fittedPrintScale(k.in), k.scale, 1e-12) << k.what;
}

}  // namespace
