/*
 * nestsettingsdlg_test.cpp: the automatic-nesting settings dialog run by posted events on the
 * headless display with marker's own resources: what it shows and stores, refused values that
 * keep it open, the defaults saved to the settings file and loaded back, and a resource file
 * without the product menu.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "marker/app/commands/mrkutil.h"
#include "marker/model/alignchoice.h"
#include "marker/model/mrkdoc.h"
#include "marker/nesting/nestprefs.h"
#include "marker/nesting/nestsettingsdlg.h"
#include "platform/toolbox/tbthreads.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/tests/dialogclicks.h"

namespace {

namespace fs = std::filesystem;

/* Clicks wait until the dialog is up: showing it drops the mouse events posted before. */
void (*gClicksAfterShow)(void) = nullptr;
void showThenClick(DialogPtr dialog) {
  showDialogWithDefault(dialog);
  if (gClicksAfterShow) gClicksAfterShow();
}

std::string markerSource(const char *name) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/marker/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class NestSettingsDialog : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    root = fs::path(::testing::TempDir()) / ("nestsettings_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data" / "vestamo");
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    savedNewDoc = gMrkNewDocPrefs;
    gNestDefaults = kNestBuiltInDefaults;
    gServerFolder[0] = 0;
    savedShow = gShowDialogWithDefault;
    gShowDialogWithDefault = showThenClick;
    gClicksAfterShow = nullptr;
    doc = newMarkerDoc();
    saved = gCurMarker;
    gCurMarker = doc;
  }
  void TearDown() override {
    gCurMarker = saved;
    disposeMarkerDoc(doc);
    gShowDialogWithDefault = savedShow;
    gNestDefaults = kNestBuiltInDefaults;
    gServerFolder[0] = 0;
    gMrkNewDocPrefs = savedNewDoc;
    fs::remove_all(root);
    UiTest::TearDown();
  }
  void useMarkerResources(bool withMenu = true) {
    std::string settings = markerSource("nestsettings.txt");
    if (!withMenu) settings = settings.substr(0, settings.find("'MENU' 131"));
    useResources((markerSource("alerts.txt") + markerSource("strings.txt") + settings).c_str());
    SetFrameSize(1024, 768);
  }
  static void key(unsigned char c) { uitest::postKey(c, 0x24); }
  fs::path file() const { return root / "data" / "vestamo" / "Vestamo KV Prefs 10.1"; }

  fs::path root;
  MrkNewDocPrefs savedNewDoc;
  MrkDoc **doc = nullptr, **saved = nullptr;
  void (*savedShow)(DialogPtr) = nullptr;
};

TEST_F(NestSettingsDialog, TheMinimumYieldShowsWholeAndOkStoresIt) {
  useMarkerResources();
  nestMinYield(*doc) = 85.9;
  nestTimeMin(*doc) = 30;
  key('\r');
  nestSettingsCmd();
  EXPECT_DOUBLE_EQ(nestMinYield(*doc), 85.0);
  EXPECT_EQ(nestTimeMin(*doc), 30);
}

TEST_F(NestSettingsDialog, ValuesOutOfRangeOrNotNumbersKeepTheDialogOpen) {
  useMarkerResources();
  struct Case {
    const char *typed;
  } cases[] = {{"x"}, {"0"}, {"-5"}};
  for (const Case &c : cases) {
    nestTimeMin(*doc) = 30;
    // The time limit is selected for typing: the text replaces it, OK is refused, Cancel ends.
    type(c.typed);
    key('\r');
    escape();
    nestSettingsCmd();
    EXPECT_EQ(nestTimeMin(*doc), 30) << c.typed;
    EventRecord e;
    EXPECT_FALSE(GetNextEvent(everyEvent, &e)) << "the dialog took every event";
  }
  type("12");
  key('\r');
  nestSettingsCmd();
  EXPECT_EQ(nestTimeMin(*doc), 12);
}

TEST_F(NestSettingsDialog, LoadingTheDefaultsKeepsTheGapsFractionAndTheFurtherLengths) {
  useMarkerResources();
  gNestDefaults.timeMin = 45;
  gNestDefaults.sectionGap = 0.5;
  gNestDefaults.lengthB = 9.0;
  gNestDefaults.productIndex = 4;
  nestTimeMin(*doc) = 7;
  nestLengthB(*doc) = 3.0;
  gClicksAfterShow = [] {
    click(kDlog, kNestSettingsDialogId, 25);
    uitest::postKey('\r', 0x24);
  };
  nestSettingsCmd();
  EXPECT_EQ(nestTimeMin(*doc), 45);
  EXPECT_DOUBLE_EQ(nestSectionGap(*doc), 0.5);
  EXPECT_EQ(nestProductIndex(*doc), 4);
  EXPECT_DOUBLE_EQ(nestLengthB(*doc), 3.0);
}

TEST_F(NestSettingsDialog, SavingTheDefaultsWritesTheFileAndLeavesTheMarker) {
  useMarkerResources();
  nestTimeMin(*doc) = 7;
  nestProductIndex(*doc) = 2;
  gClicksAfterShow = [] {
    click(kDlog, kNestSettingsDialogId, 3);
    escape();
  };
  nestSettingsCmd();
  EXPECT_EQ(gNestDefaults.timeMin, 7);
  EXPECT_EQ(gNestDefaults.productIndex, 2);
  ASSERT_TRUE(fs::exists(file()));
  EXPECT_EQ(fs::file_size(file()), 55u);
  // A new marker takes the saved defaults.
  MrkDoc **fresh = newMarkerDoc();
  EXPECT_EQ(nestTimeMin(*fresh), 7);
  disposeMarkerDoc(fresh);
  gCurMarker = doc;
  // A second start reads them back.
  gNestDefaults = kNestBuiltInDefaults;
  readNestPrefs();
  EXPECT_EQ(gNestDefaults.timeMin, 7);
}

/* A click switches a check box once: the boxes clicked come back switched, the others as
   they were. */
TEST_F(NestSettingsDialog, AClickedCheckBoxIsSwitchedOnce) {
  useMarkerResources();
  nestSaveWhenDone(*doc) = 0;
  nestSectionMarks(*doc) = 1;
  nestMultiPass(*doc) = 0;
  gClicksAfterShow = [] {
    click(kDlog, kNestSettingsDialogId, 26);  // save when done
    click(kDlog, kNestSettingsDialogId, 27);  // section marks
    uitest::postKey('\r', 0x24);
  };
  nestSettingsCmd();
  EXPECT_EQ(nestSaveWhenDone(*doc), 1);
  EXPECT_EQ(nestSectionMarks(*doc), 0);
  EXPECT_EQ(nestMultiPass(*doc), 0);
}

/* The dialog yields while it waits: a worker that is ready runs before the dialog ends. */
int32_t gWorkerRan = 0;
int32_t markWorkerRan(int32_t) {
  gWorkerRan = 1;
  return 0;
}

TEST_F(NestSettingsDialog, AWorkerRunsWhileTheDialogIsOpen) {
  useMarkerResources();
  gWorkerRan = 0;
  ThreadID worker = kNoThreadID;
  ASSERT_EQ(NewThread(kCooperativeThread, markWorkerRan, 0, 0, 4, nullptr, &worker), noErr);
  key('\r');
  nestSettingsCmd();
  EXPECT_EQ(gWorkerRan, 1);
  ThreadState state;
  EXPECT_EQ(GetThreadState(worker, &state), threadNotFoundErr) << "the worker ended";
}

TEST_F(NestSettingsDialog, WithoutTheProductMenuTheDialogClosesUnchanged) {
  useMarkerResources(false);
  nestTimeMin(*doc) = 30;
  type("12");
  key('\r');
  nestSettingsCmd();
  EXPECT_EQ(nestTimeMin(*doc), 30);
  FlushEvents(everyEvent, 0);
}

}  // namespace
