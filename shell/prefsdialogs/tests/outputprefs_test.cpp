// The output defaults and device list dialog driven by posted input: lengths in inches, the
// scale in percent, the device type table, and the device list's new, switch and delete.
#include "prefsdialogstest.h"

#include <string.h>

#include "platform/toolbox/pstrings.h"
#include "services/prefs/prefsglobals.h"
#include "shell/prefsdialogs/outputprefs.h"

namespace {

using prefstest::PrefsDialogTest;

class OutputPrefs : public PrefsDialogTest {
 protected:
  void SetUp() override {
    PrefsDialogTest::SetUp();
    gOutMetric = 1;
    gOutLenA = 0.5;
    gOutLenB = 1.5;
    gOutLenC = 2.0;
    gOutLenD = 2.0;
    gOutLenE = 0.5;
    gOutLenF = 0.5;
    gOutLenG = 0.5;
    setDevices({"Plotter", "Cutter"}, 0);
    types_ = GetMenu(kDeviceTypeMenuId);
    ASSERT_NE(types_, nullptr);
  }
  void TearDown() override {
    DisposeMenu(types_);
    PrefsDialogTest::TearDown();
  }
  static void setDevices(const std::vector<const char *> &names, int32_t defaultIndex) {
    for (size_t i = 0; i < names.size(); i++) {
      PlotDeviceRec &d = gPlotConfigs[i];
      memset(&d, 0, sizeof d);
      d.devWidth = 90.0 + 10.0 * (double)i;
      d.devLength = 50.0;
      d.devUnitScale = 1.0;
      d.devType = 7;
      d.devDashLength = 20.0;
      d.devDashGap = 0.1;
      d.devPenTool = 2;
      d.devCutTool = 1;
      CopyCStringToPascal("PLT", d.devFileSuffix);
      CopyCStringToPascal(names[i], d.devName);
    }
    gPlotConfigCount = (int32_t)names.size();
    gPlotConfigDefault = defaultIndex;
  }
  static std::string nameOf(int i) {
    char z[256];
    CopyPascalStringToC(gPlotConfigs[i].devName, z);
    return z;
  }
  /* A menu shaped as the device pop-up's: n names, a separator and the two commands. */
  static MenuHandle deviceMenuLike(int n) {
    MenuHandle m = NewMenu(kDeviceListMenuId, reinterpret_cast<ConstStringPtr>("\x00"));
    for (int i = 0; i < n; i++) AppendMenu(m, reinterpret_cast<ConstStringPtr>("\x01x"));
    AppendMenu(m, reinterpret_cast<ConstStringPtr>("\x01-"));
    AppendMenu(m, reinterpret_cast<ConstStringPtr>("\x03New"));
    AppendMenu(m, reinterpret_cast<ConstStringPtr>("\x07" "Default"));
    return m;
  }
  MenuHandle types_ = nullptr;
};

TEST_F(OutputPrefs, InInchesTheNotchSizeIsConvertedBeforeItsRangeIsChecked) {
  struct Case {
    const char *typed;
    bool taken;
  } aCase[] = {{"1", true}, {"1.2", false}, {"0.03", false}};
  for (const Case &c : aCase) {
    gOutLenE = 0.5;
    gOutMetric = 1;
    std::filesystem::remove(prefsFile());
    long before = tbSoundBeepCount();
    click(kOutputPrefsDialogId, 26);
    retype(kOutputPrefsDialogId, 71, c.typed);
    click(kOutputPrefsDialogId, 1);
    doPrefsDialog(3);
    FlushEvents(everyEvent, 0);
    EXPECT_EQ(saved(), c.taken) << c.typed;
    EXPECT_NEAR(gOutLenE, c.taken ? atof(c.typed) * 2.54 : 0.5, 1e-9) << c.typed;
    EXPECT_EQ(gOutMetric, c.taken ? 0 : 1) << c.typed;
    EXPECT_EQ(tbSoundBeepCount() - before, c.taken ? 0 : 1) << c.typed;
  }
  /* The lengths shown in inches were read in inches too. */
  EXPECT_NEAR(gOutLenA, 0.5 * 2.54, 1e-6);
}

TEST_F(OutputPrefs, ScaleInPercentAndTheTypeTableGiveTheStoredDevice) {
  Pick second = popupPick(kOutputPrefsDialogId, 33, types_, deviceTypeEntry(7), 2);
  retype(kOutputPrefsDialogId, 31, "50");
  choose(second);
  click(kOutputPrefsDialogId, 1);
  doPrefsDialog(3);
  EXPECT_TRUE(saved());
  EXPECT_DOUBLE_EQ(gPlotConfigs[0].devUnitScale, 0.5);
  EXPECT_EQ(gPlotConfigs[0].devType, 23);
  EXPECT_EQ(gDevType, 23);
  /* Every entry of the table maps back to its own entry. */
  for (short e = 1; e <= kDeviceTypeCount; e++) EXPECT_EQ(deviceTypeEntry(kDeviceTypes[e - 1]), e);
  EXPECT_EQ(CountMItems(types_), kDeviceTypeCount);
}

TEST_F(OutputPrefs, DeletingTheOnlyOrTheDefaultDeviceBeepsAndChangesNothing) {
  click(kOutputPrefsDialogId, 87);  /* the default is shown */
  click(kOutputPrefsDialogId, 1);
  long before = tbSoundBeepCount();
  doPrefsDialog(3);
  EXPECT_EQ(tbSoundBeepCount() - before, 1);
  EXPECT_EQ(gPlotConfigCount, 2);

  setDevices({"Plotter"}, 0);
  click(kOutputPrefsDialogId, 87);
  click(kOutputPrefsDialogId, 1);
  before = tbSoundBeepCount();
  doPrefsDialog(3);
  EXPECT_EQ(tbSoundBeepCount() - before, 1);
  EXPECT_EQ(gPlotConfigCount, 1);
  EXPECT_EQ(nameOf(0), "Plotter");
}

TEST_F(OutputPrefs, ANewDeviceTakesTheValuesOnScreenAndTheNameTheDefaultStays) {
  MenuHandle two = deviceMenuLike(2), three = deviceMenuLike(3);
  Pick cutter = popupPick(kOutputPrefsDialogId, 86, two, 1, 2);
  Pick newDevice = popupPick(kOutputPrefsDialogId, 86, two, 2, 4);
  Pick makeDefault = popupPick(kOutputPrefsDialogId, 86, two, 2, 5);
  Pick second = popupPick(kOutputPrefsDialogId, 86, three, 1, 2);
  choose(cutter);
  retype(kOutputPrefsDialogId, 20, "123");
  choose(newDevice);
  type("Spreader");
  ret();
  ret();  /* the name dialog drops the mouse events after it: OK by its key */
  doPrefsDialog(3);
  EXPECT_TRUE(saved());
  ASSERT_EQ(gPlotConfigCount, 3);
  EXPECT_EQ(gPlotConfigDefault, 0);
  EXPECT_EQ(nameOf(2), "Spreader");
  EXPECT_DOUBLE_EQ(gPlotConfigs[2].devWidth, 123.0);
  EXPECT_EQ(nameOf(1), "Cutter");
  EXPECT_DOUBLE_EQ(gPlotConfigs[1].devWidth, 100.0);  /* its unsaved edit went to the new one */

  /* Deleting a device that is not the default: the default is shown again. */
  choose(second);
  click(kOutputPrefsDialogId, 87);
  click(kOutputPrefsDialogId, 1);
  doPrefsDialog(3);
  ASSERT_EQ(gPlotConfigCount, 2);
  EXPECT_EQ(nameOf(1), "Spreader");
  EXPECT_EQ(gPlotConfigDefault, 0);

  /* Make default moves the check mark to the device shown. */
  choose(cutter);
  choose(makeDefault);
  click(kOutputPrefsDialogId, 1);
  doPrefsDialog(3);
  EXPECT_EQ(gPlotConfigDefault, 1);
  DisposeMenu(two);
  DisposeMenu(three);
}

TEST_F(OutputPrefs, ASwitchWithAnUnreadableValueStaysOnTheDevice) {
  MenuHandle two = deviceMenuLike(2);
  Pick cutter = popupPick(kOutputPrefsDialogId, 86, two, 1, 2);
  retype(kOutputPrefsDialogId, 22, "x");
  choose(cutter);
  click(kOutputPrefsDialogId, 2);
  long before = tbSoundBeepCount();
  doPrefsDialog(3);
  EXPECT_EQ(tbSoundBeepCount() - before, 1);
  EXPECT_FALSE(saved());
  DisposeMenu(two);
}

TEST_F(OutputPrefs, AFullListRefusesANewDevice) {
  std::vector<const char *> names(kMaxPlotDevices, "Device");
  setDevices(names, 0);
  MenuHandle full = deviceMenuLike(kMaxPlotDevices);
  choosePopup(kOutputPrefsDialogId, 86, full, 1, kMaxPlotDevices + 2);
  click(kOutputPrefsDialogId, 1);
  long before = tbSoundBeepCount();
  doPrefsDialog(3);
  EXPECT_EQ(tbSoundBeepCount() - before, 1);
  EXPECT_EQ(gPlotConfigCount, kMaxPlotDevices);
  DisposeMenu(full);
}

}  // namespace

namespace {

using prefstest::PrefsDialogTest;

// The three three-way groups stand side by side in items 61 to 69; each keeps its own choice.
TEST_F(PrefsDialogTest, TheThreeWayGroupsKeepTheirOwnChoices) {
  gOutChoiceA = 2;
  gOutChoiceC = 3;
  gOutChoiceB = 1;
  gOutChoiceD = 1;
  click(kOutputPrefsDialogId, 1);
  doPrefsDialog(3);
  EXPECT_EQ(gOutChoiceA, 2);
  EXPECT_EQ(gOutChoiceC, 3);
  EXPECT_EQ(gOutChoiceB, 1);
  EXPECT_EQ(gOutChoiceD, 1);
  /* A click on a label chooses in its group only. */
  click(kOutputPrefsDialogId, 52);  /* the label of 64 */
  click(kOutputPrefsDialogId, 49);  /* the label of 61 */
  click(kOutputPrefsDialogId, 1);
  doPrefsDialog(3);
  EXPECT_EQ(gOutChoiceC, 2);
  EXPECT_EQ(gOutChoiceA, 1);
  EXPECT_EQ(gOutChoiceB, 1);
}

}  // namespace
