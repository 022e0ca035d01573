/*
 * dialogtest.h: the fixture of the output dialog and printing tests: the preference dialogs'
 * fixture (design's resources, input posted where the dialogs stand) with the plot resources
 * added, a document of three sizes as the current one, and a test emission in the plot run.
 */
#ifndef VESTAMO_OUTPUT_PLOT_TESTS_DIALOGTEST_H
#define VESTAMO_OUTPUT_PLOT_TESTS_DIALOGTEST_H

#include "shell/prefsdialogs/tests/prefsdialogstest.h"

#include <cstring>

#include "output/plot/plotrun.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/plotconfig.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/strutils.h"

class OutputDialogTest : public prefstest::PrefsDialogTest {
 protected:
  static void SetUpTestSuite() {
    PrefsDialogTest::SetUpTestSuite();
    source_ += prefstest::readSource("plot.txt");
  }
  void SetUp() override {
    /* The device list the program starts with, made from the device globals, so that the
       preferences the base fixture puts back afterwards keep them as they were. */
    if (!gPlotConfigs) {
      static PlotDeviceRec room[kMaxPlotDevices];
      gPlotConfigs = room;
      PlotDeviceRec &d = gPlotConfigs[0];
      d.devWidth = gDevPageWidth;
      d.devLength = gDevPageLength;
      d.devUnitScale = 1.0;
      d.devType = gDevType;
      d.devDashLength = gDevRealParam1;
      d.devDashGap = gDevRealParam2;
      d.devPenTool = gDevIntParam1;
      d.devCutTool = gDevIntParam2;
      copyPStr(gDevFileSuffix, d.devFileSuffix);
      gPlotConfigCount = 1;
      gPlotConfigDefault = 0;
    }
    PrefsDialogTest::SetUp();
    doc_ = newPatDoc();
    ASSERT_NE(doc_, nullptr);
    savedDoc_ = gCurPatDoc;
    gCurPatDoc = doc_;
    savedConfig_ = gCurPlotConfig;
    gCurPlotConfig = (*doc_)->plotConfig;
    savedSizes_ = gSizeCount;
    savedBase_ = gBaseSize;
    gSizeCount = 3;
    gBaseSize = 1;
    for (int i = 0; i < 3; i++) std::strcpy(gSizeNames[i], i == 0 ? "S" : i == 1 ? "M" : "L");
    savedEmit_ = gEmitPlotProc;
  }
  void TearDown() override {
    gEmitPlotProc = savedEmit_;
    gCurPlotConfig = savedConfig_;
    gSizeCount = savedSizes_;
    gBaseSize = savedBase_;
    gCurPatDoc = savedDoc_;
    disposePatDoc(doc_);
    PrefsDialogTest::TearDown();
  }
  PlotConfig *cfg() { return *(*doc_)->plotConfig; }

  PatDoc **doc_ = nullptr;
  PatDoc **savedDoc_ = nullptr;
  PlotConfig **savedConfig_ = nullptr;
  int32_t savedSizes_ = 0, savedBase_ = 0;
  EmitPlotProc savedEmit_ = nullptr;
};

#endif
