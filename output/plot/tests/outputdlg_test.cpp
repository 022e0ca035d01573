/*
 * outputdlg_test.cpp: dialogs 419 and 421 and the plot commands driven by posted input: lengths
 * in inches, the option-click on the output boxes, scales that are refused, page ranges and
 * file names, the scale question, the page length after a plot, and clearing the plot area.
 */
#include "dialogtest.h"

#include <cstring>

#include "output/plot/outputdlg.h"
#include "output/plot/plotcmds.h"
#include "output/plot/plotdriver.h"
#include "output/plot/plotfile.h"
#include "output/plot/pagelayout.h"
#include "output/plot/plotrun.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/plotconfig.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/pstrings.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/alerts.h"
#include "services/ui/questions.h"

namespace {

// Dialog input is posted to the event queue before the command that opens the dialog is called, so
// each test queues its clicks and typing first and then runs the command, which consumes them.
// Plot emission is replaced by a recorder that counts calls and notes the page length in force.
class OutputDialogs : public OutputDialogTest {
 protected:
  void SetUp() override {
    OutputDialogTest::SetUp();
    gEmitPlotProc = recordEmission;
    gEmitted = 0;
    // Device 0 is the one the plot test runs on: its 120 by 80 size is what that test expects to
    // see taken over during a plot.
    PlotDeviceRec &d = gPlotConfigs[0];
    std::memset(&d, 0, sizeof d);
    d.devWidth = 120;
    d.devLength = 80;
    d.devUnitScale = 1;
    d.devType = 7;
    d.devCutTool = 1;
    d.devPenTool = 2;
    CopyCStringToPascal("PLT", d.devFileSuffix);
    CopyCStringToPascal("Plotter", d.devName);
    gPlotConfigCount = 1;
    gPlotConfigDefault = 0;
    gDevUseFolder = 0;
    alertLogClear();
    clearBeepLog();
    clearQuestionLog();
  }
  void TearDown() override {
    // The file name test leaves this switch on, so it is turned off before the next test.
    gUseNamedPlotFile = 0;
    OutputDialogTest::TearDown();
  }
  // Static, so it can be installed as a plain function. It reads the length while the plot command
  // is still running, because the command puts the document's own length back before it returns.
  static int recordEmission(DPoint, DPoint) {
    gEmitted++;
    gEmittedLength = (*gCurPlotConfig)->plotLength;
    return 1;
  }
  static inline int gEmitted = 0;
  static inline double gEmittedLength = 0;
};

constexpr short k419 = kOutputSettingsDialogId;
constexpr short k421 = kPlotDeviceDialogId;

TEST_F(OutputDialogs, ALengthTypedInInchesIsStoredInCentimetres) {
  // The switch to inches is queued before the number, so the 1 is read as an inch and stored as
  // 2.54.
  click(k419, 23);
  retype(k419, 21, "1");
  click(k419, 1);
  EXPECT_EQ(doOutputSettingsCmd(), 1);
  EXPECT_NEAR(cfg()->labelSize, 2.54, 1e-9);
  EXPECT_EQ(cfg()->unitsMetric, 0);
  EXPECT_EQ(gOutputDlgConfirmed, 1);
}

TEST_F(OutputDialogs, OptionClickOnABoxThatIsOnClearsEveryOutputBox) {
  // Everything starts switched on, so a zero afterwards can only come from the option-click.
  for (int n = 1; n <= 11; n++) *plotOption(cfg(), n) = 1;
  *plotOption(cfg(), kOptPageHeader) = 1;
  Point g = global(k419, 9);
  // The events are posted directly because both the press and the release must carry the option
  // key.
  uitest::postDown(g, optionKey);
  uitest::postUp(g, optionKey);
  click(k419, 1);
  EXPECT_EQ(doOutputSettingsCmd(), 1);
  for (int n = 1; n <= 11; n++) EXPECT_EQ(*plotOption(cfg(), n), 0) << "option " << n;
  EXPECT_EQ(*plotOption(cfg(), kOptPageHeader), 1) << "the page header box is not one of them";
}

TEST_F(OutputDialogs, ScalesMustBeAboveZero) {
  struct Case {
    const char *typed;
    bool taken;
    // Percentages are typed but fractions stored: 50 becomes 0.5, while a refused entry leaves the
    // 1 set at the start of the round.
    short beep;
  } cases[] = {{"0", false, kBeepNotPositive}, {"-5", false, kBeepNotPositive}, {"50", true, 0}};
  for (const Case &c : cases) {
    cfg()->scaleX = 1;
    clearBeepLog();
    retype(k419, 27, c.typed);
    click(k419, 1);
    click(k419, 2);  /* a refused value keeps the dialog open: cancel it */
    long r = doOutputSettingsCmd();
    // When the value is taken, the first click closes the dialog and the cancel click stays
    // queued; without the flush it would reach the next round's dialog.
    FlushEvents(everyEvent, 0);
    EXPECT_EQ(r, c.taken ? 1 : 0) << c.typed;
    EXPECT_DOUBLE_EQ(cfg()->scaleX, c.taken ? 0.5 : 1.0) << c.typed;
    EXPECT_EQ(gLastBeepMessage, c.beep) << c.typed;
  }
}

TEST_F(OutputDialogs, PageRangesAndFileNamesAreChecked) {
  // A row gives either a page range or a file name. A reversed range gets a plain beep, page 0 a
  // beep with its own message, and a name with a colon an error alert.
  struct Case {
    const char *first, *last;
    const char *file;      /* nil: the named file stays off */
    int result;
    long beeps;
    short beepMessage;
    bool alert;
  } cases[] = {
      {"3", "2", nullptr, 0, 1, 0, false},
      {"0", "2", nullptr, 0, 1, kBeepPageRange, false},
      {"2", "4", nullptr, 1, 0, 0, false},
      {nullptr, nullptr, "a:b", 0, 0, 0, true},
      {nullptr, nullptr, "front.plt", 1, 0, 0, false},
  };
  for (const Case &c : cases) {
    clearBeepLog();
    alertLogClear();
    if (c.first) {
      retype(k421, 6, c.first);
      retype(k421, 7, c.last);
    }
    if (c.file) {
      click(k421, 12);
      retype(k421, 14, c.file);
    }
    click(k421, 1);
    click(k421, 2);
    // The beep counter is compared before and after the dialog, so only this round's beeps count.
    long before = tbSoundBeepCount();
    int r = runPlotDeviceDialog();
    long sounded = tbSoundBeepCount() - before;
    FlushEvents(everyEvent, 0);
    EXPECT_EQ(r, c.result) << (c.first ? c.first : c.file);
    if (c.first) {
      EXPECT_EQ(sounded, c.beeps) << c.first;
      EXPECT_EQ(gLastBeepMessage, c.beepMessage) << c.first << " (0: a plain beep)";
      if (c.result) {
        EXPECT_EQ(gFirstPage, 2);
        EXPECT_EQ(gLastPage, 4);
      }
    }
    AlertLogRec rec;
    // The record is read only after an entry has been fetched into it; the order of these
    // conditions matters.
    bool alerted = alertLogCount() > 0 && alertLogGet(0, &rec) && rec.kind == kAlertLogError &&
                   rec.entry == kErrPlotFileName;
    EXPECT_EQ(alerted, c.alert) << (c.file ? c.file : c.first);
    if (c.file && c.result) {
      EXPECT_EQ(gUseNamedPlotFile, 1);
      // A Pascal string holds its length in byte 0 and its text from byte 1.
      EXPECT_EQ(std::string((const char *)gPlotFileName + 1, gPlotFileName[0]), c.file);
    }
  }
}

TEST_F(OutputDialogs, AScaleOtherThan100PercentAsksFirst) {
  struct Case {
    double sx, sy;
    // A deviation of 0.00005 still passes as 100 percent, while 0.001 on either axis asks.
    bool asks;
  } cases[] = {{1, 1, false}, {0.999, 1, true}, {1, 0.999, true}, {1.00005, 1, false}};
  for (const Case &c : cases) {
    cfg()->scaleX = c.sx;
    cfg()->scaleY = c.sy;
    clearQuestionLog();
    // With the answer preset to 0, a question makes the check return 0; a scale that needs no
    // question returns 1.
    gQuestionAnswer = 0;
    EXPECT_EQ(checkPlotScale((*doc_)->plotConfig), c.asks ? 0 : 1) << c.sx << " " << c.sy;
    EXPECT_EQ(gLastQuestion, c.asks ? kAskPlotScale : 0);
  }
}

TEST_F(OutputDialogs, APlotKeepsTheDocumentsPageLengthAndTheDevicesWidth) {
  // Both values differ from the device's 80 and 120, so the checks can tell which one survived:
  // the length returns to 37.5, the width stays at the device's 120.
  cfg()->plotLength = 37.5;
  cfg()->plotWidth = 60;
  click(k421, 1);
  EXPECT_EQ(plotCommand(), 1);
  EXPECT_EQ(gEmitted, 1);
  EXPECT_EQ(gEmittedLength, 80) << "the device's length while the plot runs";
  EXPECT_EQ(cfg()->plotLength, 37.5);
  EXPECT_EQ(cfg()->plotWidth, 120);
  EXPECT_EQ(gOutputKind, kOutputFile);
  /* Cancelled: nothing is emitted and the length stays too. */
  click(k421, 2);
  EXPECT_EQ(plotCommand(), 0);
  // Still 1 from the first plot, so the cancelled command never reached the recorder.
  EXPECT_EQ(gEmitted, 1);
  EXPECT_EQ(cfg()->plotLength, 37.5);
}

TEST_F(OutputDialogs, ClearingThePlotAreaGivesTheWholePage) {
  (*doc_)->pageWidth = 300;
  (*doc_)->pageHeight = 300;
  (*doc_)->units = kUnitsMetric;
  cfg()->areaSet = 1;
  cfg()->areaMin = DPoint{10, 20};
  cfg()->areaMax = DPoint{30, 40};
  clearPlotArea();
  EXPECT_EQ(cfg()->areaSet, 0);
  EXPECT_EQ(cfg()->areaMin.x, 0);
  EXPECT_EQ(cfg()->areaMin.y, 0);
  // In metric units the page size is multiplied by 5: 300 gives 1500.
  EXPECT_EQ(cfg()->areaMax.x, 1500);
  EXPECT_EQ(cfg()->areaMax.y, 1500);
  (*doc_)->units = kUnitsImperial;
  (*doc_)->pageWidth = 40;
  // The area is already cleared here, yet the call must work out the limits again: 40 in imperial
  // units gives 508, the factor 12.7 being 5 times 2.54.
  clearPlotArea();
  EXPECT_NEAR(cfg()->areaMax.x, 40 * 12.7, 1e-9);
}

}  // namespace
