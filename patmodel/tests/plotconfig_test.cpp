/*
 * plotconfig_test.cpp: a document's plot configuration: its factory values, the size
 * selection and its failures, and applying a device.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "patmodel/plotconfig.h"
#include "patmodel/sizelists.h"
#include "patmodel/tests/docfixture.h"
#include "platform/base/tests/alloc_sweep.h"
#include "platform/toolbox/pstrings.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/messages.h"

namespace {

// Runs each test on the current document's plot configuration, with the global size list replaced
// by three names the fixture owns. SetUp keeps the old count, base and name pointers and TearDown
// puts them back, so a test may change gSizeCount and gBaseSize freely. The tests call
// refreshPlotSizes, initPlotConfig or applyPlotDevice and then read the configuration's fields,
// the globals and the message log.
class PlotConfigTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    clearMessageLog();
    savedCount = gSizeCount;
    savedBase = gBaseSize;
    for (int i = 0; i < 3; i++) {
      savedNames[i] = gSizeNames[i];
      gSizeNames[i] = names[i];
    }
    gSizeCount = 3;
    gBaseSize = 1;
  }
  // The name pointers must go back because they point into this fixture object, which ends with
  // the test.
  void TearDown() override {
    gSizeCount = savedCount;
    gBaseSize = savedBase;
    for (int i = 0; i < 3; i++) gSizeNames[i] = savedNames[i];
    DocTest::TearDown();
  }
  // Gives the handle, not the record: tests dereference it again after each refresh instead of
  // relying on an earlier pointer.
  PlotConfig **config() { return (*gCurPatDoc)->plotConfig; }

  char names[3][4] = {"S", "M", "L"};
  char *savedNames[3] = {};
  int32_t savedCount = 0, savedBase = 0;
};

TEST_F(PlotConfigTest, ANewDocumentStartsFromTheFactoryPlotDefaults) {
  const PlotConfig *c = *config();
  EXPECT_EQ(c->unitsMetric, 1);
  EXPECT_EQ(c->plotWidth, 90.0);
  EXPECT_EQ(c->plotLength, 50.0);
  EXPECT_EQ(c->labelSize, 0.5);
  EXPECT_EQ(c->headerSize, 1.5);
  EXPECT_EQ(c->gapX, 2.0);
  EXPECT_EQ(c->gapY, 2.0);
  EXPECT_EQ(c->markSize, 0.5);
  EXPECT_EQ(c->sizesTogether, 0);
  const uint8_t opts[kPlotOptBytes] = {1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 0, 1};
  // Options are numbered from 1, so option n is compared with opts[n - 1]; 13, one past the last,
  // must give a null pointer.
  for (int n = 1; n <= kPlotOptBytes; n++)
    EXPECT_EQ(*plotOption(const_cast<PlotConfig *>(c), n), opts[n - 1]) << "option " << n;
  EXPECT_EQ(plotOption(const_cast<PlotConfig *>(c), 13), nullptr);
  EXPECT_EQ(c->spareByte, -1);
  EXPECT_EQ(c->choiceA, 1);
  EXPECT_EQ(c->choiceAFlag, 0);
  EXPECT_EQ(c->choiceB, 2);
  EXPECT_EQ(c->distanceB, 0.5);
  EXPECT_EQ(c->choiceC, 2);
  EXPECT_EQ(c->distanceC, 0.5);
  EXPECT_EQ(c->strokeText, 0);
  EXPECT_EQ(c->areaSet, 0);
  EXPECT_EQ(c->areaMin.x, 0.0);
  EXPECT_EQ(c->areaMin.y, 0.0);
  EXPECT_EQ(c->areaMax.x, 1500.0) << "300 cm at 5 model units to the centimetre";
  EXPECT_EQ(c->areaMax.y, 1500.0);
  EXPECT_EQ(c->scaleX, 1.0);
  EXPECT_EQ(c->scaleY, 1.0);
  EXPECT_EQ(c->reserved1, -1.0);
  EXPECT_EQ(c->reserved2, -1.0);
  EXPECT_EQ(c->reserved3, 1);
  EXPECT_EQ(c->reserved4, 1);
  EXPECT_EQ(c->dashAllowed, 1);
  EXPECT_EQ(c->deviceType, 7);
  EXPECT_EQ(c->dashLength, 20.0);
  EXPECT_EQ(c->dashGap, 0.1);
  EXPECT_EQ(c->cutToolNumber, 1);
  EXPECT_EQ(c->penToolNumber, 2);
  EXPECT_EQ(c->sizeCount, 0);
  EXPECT_EQ(c->baseSize, -1);
  EXPECT_EQ(c->sizeSelected, nullptr);
  EXPECT_EQ(c->configName[0], 0);
}

TEST_F(PlotConfigTest, PreferenceDefaultsReachTheNextConfiguration) {
  // The preferences count only while newPatDoc runs. These three are put back before the first
  // assertion, so a failing check cannot leave them changed.
  uint8_t saved7 = gOutCheck7, saved81 = gDevOption81;
  double savedA = gOutLenA;
  gOutCheck7 = 1;    /* the garment-name line, option 9 */
  gDevOption81 = 1;  /* the default device writes stroked text */
  gOutLenA = 0.8;
  gDefUnits = kUnitsImperial;
  PatDoc **imp = newPatDoc();
  gOutCheck7 = saved7;
  gDevOption81 = saved81;
  gOutLenA = savedA;
  ASSERT_NE(imp, nullptr);
  const PlotConfig *c = *(*imp)->plotConfig;
  EXPECT_EQ(c->optLabels[8], 1);
  EXPECT_EQ(c->strokeText, 1);
  EXPECT_EQ(c->labelSize, 0.8);
  /* The imperial page of 118 inches, at 12.7 model units to the inch */
  EXPECT_DOUBLE_EQ(c->areaMax.x, 118 * 12.7);
  EXPECT_DOUBLE_EQ(c->areaMax.y, 118 * 12.7);
  disposePatDoc(imp);
}

TEST_F(PlotConfigTest, TheProgramsOwnConfigurationKeepsItsAreaMax) {
  PlotConfig *def = (PlotConfig *)NewPtrClear(sizeof(PlotConfig));
  def->areaMax = DPoint{7, 9};
  def->areaSet = 1;
  def->areaMin = DPoint{3, 3};
  // With a null first argument the configuration comes through the second. The odd values set
  // beforehand show which fields are rewritten: areaMax stays 7, 9, while areaSet and areaMin
  // return to zero.
  initPlotConfig(nullptr, &def);
  EXPECT_EQ(def->areaMax.x, 7.0);
  EXPECT_EQ(def->areaMax.y, 9.0);
  EXPECT_EQ(def->areaSet, 0);
  EXPECT_EQ(def->areaMin.x, 0.0);
  clearPlotConfigSizes(def);
  DisposePtr((Ptr)def);
}

TEST_F(PlotConfigTest, AChangedSizeListSelectsItsBaseSizeAlone) {
  // A new configuration has size count 0 and base -1, so the list of three with base 1 counts as
  // changed and only index 1 is selected.
  ASSERT_EQ(refreshPlotSizes(config(), 0), 1);
  PlotConfig *c = *config();
  ASSERT_NE(c->sizeSelected, nullptr);
  EXPECT_EQ(c->sizeCount, 3);
  EXPECT_EQ(c->baseSize, 1);
  // Compared as bytes, since the selection holds zeros that would end a string comparison at once.
  EXPECT_EQ(std::memcmp(c->sizeSelected, "\0\1\0", 3), 0);
  ASSERT_NE(c->sizeNames[2], nullptr);
  EXPECT_STREQ(c->sizeNames[2], "L");
  /* The same list keeps what the user chose */
  c->sizeSelected[0] = c->sizeSelected[2] = 1;
  ASSERT_EQ(refreshPlotSizes(config(), 0), 1);
  c = *config();
  EXPECT_EQ(std::memcmp(c->sizeSelected, "\1\1\1", 3), 0);
  /* Another base, then another count: the base alone */
  gBaseSize = 2;
  // Only the base differs here, 1 becoming 2, yet that is enough to drop the 1 1 1 selection for 0
  // 0 1.
  ASSERT_EQ(refreshPlotSizes(config(), 0), 1);
  c = *config();
  EXPECT_EQ(std::memcmp(c->sizeSelected, "\0\0\1", 3), 0);
  c->sizeSelected[0] = 1;
  gSizeCount = 2;
  gBaseSize = 0;
  ASSERT_EQ(refreshPlotSizes(config(), 0), 1);
  c = *config();
  EXPECT_EQ(c->sizeCount, 2);
  EXPECT_EQ(std::memcmp(c->sizeSelected, "\1\0", 2), 0);
  EXPECT_EQ(c->sizeNames[2], nullptr) << "names beyond the list are freed";
  EXPECT_EQ(gMessageCount, 0) << "the dialog's refresh never warns";
}

TEST_F(PlotConfigTest, SeveralSizesWithoutGradedPatternsAreToldAndStillPlot) {
  addPat({{0, 0}, {100, 0}, {100, 100}});
  ASSERT_EQ(refreshPlotSizes(config(), 1), 1);
  EXPECT_EQ(gMessageCount, 0) << "the base size alone needs no warning";
  (*config())->sizeSelected[0] = 1;
  // S and M are now both selected while the only pattern has no grade rule, so message 52 comes,
  // but the result is still 1.
  EXPECT_EQ(refreshPlotSizes(config(), 1), 1) << "the command goes on";
  EXPECT_EQ(gMessageCount, 1);
  EXPECT_EQ(gLastMessage, 52);
  /* A graded visible pattern needs no warning */
  clearMessageLog();
  PatRec **pat = (*gCurPatDoc)->firstPat;
  (*pat)->outline->gRule = threeSizeRule(2, 3);
  EXPECT_EQ(refreshPlotSizes(config(), 1), 1);
  EXPECT_EQ(gMessageCount, 0);
}

TEST_F(PlotConfigTest, AFailedAllocationLeavesNoSelectionAndStopsTheCommand) {
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    // Every run must start without a selection and with count 0; otherwise the list would count as
    // unchanged and the refresh would keep what the previous run built.
    clearPlotConfigSizes(*config());
    (*config())->sizeCount = 0;
    // Cleared before the run so that the check below sees only a failure from this run.
    gMemFailed = 0;
    int ok = sweep.run([&] { return refreshPlotSizes(config(), 1); });
    const PlotConfig *c = *config();
    if (!sweep.fired()) {
      EXPECT_EQ(ok, 1);
      EXPECT_EQ(c->sizeCount, 3);
      return;
    }
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(gMemFailed);
    // A failure may come before or after the selection exists, so two end states are accepted: no
    // selection with count 0, or a selection with count 3. A selection pointer and a count that
    // disagree are not.
    if (!c->sizeSelected) EXPECT_EQ(c->sizeCount, 0) << "no selection, no sizes";
    else EXPECT_EQ(c->sizeCount, 3);
  });
  gMemFailed = 0;
}

TEST_F(PlotConfigTest, ApplyingADeviceSetsItsPartOnly) {
  // Each value checked in the configuration differs from its factory default, such as dash length
  // 5 against 20, so a field that was not copied shows up.
  PlotDeviceRec dev = {};
  dev.devWidth = 160;
  dev.devLength = 300;
  dev.devUnitScale = 1.02;
  dev.devType = 23;
  dev.devDashLength = 5;
  dev.devDashGap = 0.5;
  dev.devPenTool = 4;
  dev.devCutTool = 3;
  CopyCStringToPascal("CUT", dev.devFileSuffix);
  dev.devFilePerPage = 1;
  dev.devStrokeText = 1;
  dev.devDashAllowed = 0;
  CopyCStringToPascal("plots", dev.devOutFolder);
  // applyPlotDevice receives only the device; the configuration it fills is the one gCurPlotConfig
  // points to, so this must be set before the call.
  gCurPlotConfig = config();
  (*config())->labelSize = 0.9;
  applyPlotDevice(&dev);
  gCurPlotConfig = nullptr;
  const PlotConfig *c = *config();
  EXPECT_EQ(c->plotWidth, 160.0);
  EXPECT_EQ(c->plotLength, 300.0);
  EXPECT_EQ(c->deviceType, 23);
  EXPECT_EQ(c->dashLength, 5.0);
  EXPECT_EQ(c->dashGap, 0.5);
  EXPECT_EQ(c->penToolNumber, 4);
  EXPECT_EQ(c->cutToolNumber, 3);
  EXPECT_EQ(c->strokeText, 1);
  EXPECT_EQ(c->dashAllowed, 0);
  EXPECT_EQ(c->labelSize, 0.9) << "the document's own";
  // The unit scale, the file-per-page flag, the file suffix and the output folder land in globals,
  // not in the document's configuration.
  EXPECT_EQ(gPlotUnitScale, 1.02);
  EXPECT_EQ(gOneFilePerPage, 1);
  // Pascal strings start with a length byte, so "CUT" is compared as 4 bytes and "plots" as 6.
  EXPECT_EQ(std::memcmp(gPlotFileSuffix, "\3CUT", 4), 0);
  EXPECT_EQ(std::memcmp(gPlotOutFolder, "\5plots", 6), 0);
  // These globals outlast the test and the fixture's TearDown does not reset them itself, so they
  // are set back here.
  gPlotUnitScale = 1.0;
  gOneFilePerPage = 0;
  CopyCStringToPascal("PLT", gPlotFileSuffix);
  gPlotOutFolder[0] = 0;
}

}  // namespace
