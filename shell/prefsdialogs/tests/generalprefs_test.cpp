// The general preferences dialog driven by posted input: the checks and roundings of its
// numbers in both unit systems, the text style and its font pop-up, and what a refusal keeps.
#include "prefsdialogstest.h"

#include <math.h>

#include "patmodel/annot.h"
#include "platform/toolbox/memory.h"
#include "services/ui/strutils.h"
#include "services/prefs/articleprefs.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/prefsglobals.h"
#include "services/prefs/startprefs.h"
#include "shell/prefsdialogs/generalprefs.h"

namespace {

using prefstest::PrefsDialogTest;

// Puts the general preferences at known values before each test, so that a refusal or a cancel
// shows as a value that has not moved from them.
class GeneralPrefs : public PrefsDialogTest {
 protected:
  void SetUp() override {
    // The base goes first: it captures the current settings in saved_, which its TearDown applies
    // again. Setting the globals earlier would make the test values the ones restored.
    PrefsDialogTest::SetUp();
    gDefUnits = kUnitsMetric;
    gDefTextFont = 3;
    gDefTextSize = 12;
    gDefTextStyle = AnnotTextStyle{3, 0, 12, {0, 0, 0}};
    gArrowKeyStep = 1.0;
    gHitTolerance = 1.0;
    gAutosaveInterval = 600;
    // The global owns its string, so the old copy is freed before the pointer is replaced.
    if (gDefArticleText) DisposePtr(gDefArticleText);
    gDefArticleText = newCStrCopy("Article");
  }
};

// Each row types one value and presses OK. Sizes are rounded before the range check: 128.4 becomes
// 128 and is taken, 128.5 becomes 129 and is refused. The interval is typed in minutes and kept in
// seconds, 1.5 giving 90, and a negative one becomes 0. In inches the arrow step is multiplied by
// 25.4, so 3.9 gives 99.06, but the tolerance by 2.54.
TEST_F(GeneralPrefs, NumbersAreRoundedConvertedAndCheckedBeforeAnythingIsStored) {
  struct Case {
    bool imperial;
    short item;
    const char *typed;
    bool taken;
    double *real;     /* the global that takes the value, or nil */
    int32_t *whole;
    double want;
  } aCase[] = {
      {false, 4, "5.5", true, nullptr, &gDefTextSize, 6},
      {false, 4, "128.4", true, nullptr, &gDefTextSize, 128},
      {false, 4, "128.5", false, nullptr, &gDefTextSize, 12},
      {false, 4, "abc", false, nullptr, &gDefTextSize, 12},
      {false, 43, "0.00005", true, nullptr, &gAutosaveInterval, 0},
      {false, 43, "-3", true, nullptr, &gAutosaveInterval, 0},
      {false, 43, "1.5", true, nullptr, &gAutosaveInterval, 90},
      {false, 43, "99999999999", false, nullptr, &gAutosaveInterval, 600},
      {true, 34, "3.9", true, &gArrowKeyStep, nullptr, 99.06},
      {true, 34, "4", false, &gArrowKeyStep, nullptr, 1.0},
      {false, 3, "50", true, &gHitTolerance, nullptr, 50},
      {false, 3, "0.04", false, &gHitTolerance, nullptr, 1.0},
      {true, 3, "19.6", true, &gHitTolerance, nullptr, 19.6 * 2.54},
      {false, 5, "", false, nullptr, &gDefTextSize, 12},
  };
  for (const Case &c : aCase) {
    // SetUp runs once for the whole table, so whatever a taken row stored must be undone here.
    gDefUnits = kUnitsMetric;
    gDefTextSize = 12;
    gAutosaveInterval = 600;
    gArrowKeyStep = 1.0;
    gHitTolerance = 1.0;
    std::filesystem::remove(prefsFile());
    long before = tbSoundBeepCount();
    if (c.imperial) click(kGeneralPrefsDialogId, 7);
    retype(kGeneralPrefsDialogId, c.item, c.typed);
    click(kGeneralPrefsDialogId, 1);
    doPrefsDialog(1);  /* a refusal keeps it open until the input ends, which cancels */
    FlushEvents(everyEvent, 0);
    // Each row sets just one of the two pointers.
    double got = c.real ? *c.real : *c.whole;
    EXPECT_NEAR(got, c.want, 1e-9) << c.item << " " << c.typed;
    EXPECT_EQ(saved(), c.taken) << c.item << " " << c.typed;
    EXPECT_EQ(tbSoundBeepCount() - before, c.taken ? 0 : 1) << c.item << " " << c.typed;
    // A refused number also drops the click on inches made in the same dialog.
    EXPECT_EQ(gDefUnits, c.taken && c.imperial ? kUnitsImperial : kUnitsMetric) << c.typed;
  }
}

TEST_F(GeneralPrefs, TheStyleTakesTheChosenFontTheFaceAndTheSize) {
  MenuHandle fonts = newFontMenu(3);
  ASSERT_NE(fonts, nullptr);
  short times = 0;
  // times stays 0 if no entry stands for font 20, which the assertion below catches.
  for (short i = 1; i <= CountMItems(fonts); i++)
    if (fontOfMenuEntry(fonts, i) == 20) times = i;
  ASSERT_GT(times, 0);
  // This must come before the other input, because measuring the menu flushes the event queue. The
  // current entry is that of font 3, as SetUp stored it.
  choosePopup(kGeneralPrefsDialogId, 27, fonts, fontMenuEntryOf(fonts, 3), times);
  click(kGeneralPrefsDialogId, 30);
  click(kGeneralPrefsDialogId, 32);
  retype(kGeneralPrefsDialogId, 4, "18");
  retype(kGeneralPrefsDialogId, 5, "Sleeve");
  click(kGeneralPrefsDialogId, 1);
  doPrefsDialog(1);
  DisposeMenu(fonts);
  EXPECT_EQ(gDefTextFont, 20);
  EXPECT_EQ(gDefTextStyle.font, 20);
  EXPECT_EQ(gDefTextStyle.size, 18);
  // The face starts at 0 and the two clicks add one bit each, giving 5.
  EXPECT_EQ(gDefTextStyle.face, 1 | 4);
  EXPECT_STREQ(gDefArticleText, "Sleeve");
  EXPECT_TRUE(saved());
}

TEST_F(GeneralPrefs, RadioPairsAndLabelsChooseAndCancelKeepsEverything) {
  gGradingOptionA = 0;
  gNewDocMode = kGrainHorizontal;
  click(kGeneralPrefsDialogId, 59);   /* the label of 58 */
  click(kGeneralPrefsDialogId, 18);
  click(kGeneralPrefsDialogId, 1);
  doPrefsDialog(1);
  EXPECT_EQ(gGradingOptionA, 1);
  EXPECT_EQ(gNewDocMode, kGrainVertical);

  // Without the file of the first OK, saved() can only report a write by the cancelled dialog.
  std::filesystem::remove(prefsFile());
  click(kGeneralPrefsDialogId, 7);
  click(kGeneralPrefsDialogId, 57);
  click(kGeneralPrefsDialogId, 2);
  doPrefsDialog(1);
  EXPECT_EQ(gGradingOptionA, 1);
  EXPECT_EQ(gDefUnits, kUnitsMetric);
  EXPECT_FALSE(saved());
}

}  // namespace
