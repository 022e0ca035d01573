/*
 * prefsfields_test.cpp: the field tables of the preference pages: scale and unit conversion
 * both ways, rounding of 32-bit fields, refusals that store nothing, radio groups whose value
 * no button carries, and frames installed without rule items.
 */
#include "marker/app/prefs/prefsfields.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "marker/app/tests/prefstestutil.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/strutils.h"

namespace {

using prefstest::itemText;
using prefstest::setText;

// A plain global because the frame procedure is a bare function pointer and can't carry a test
// object with it.
int gFramesDrawn = 0;
void countFrame(DialogPtr, short) { gFramesDrawn++; }

// Despite the name, fractions are kept: %g merely drops trailing zeros, so 10 gives "10" where a
// one-decimal format gives "10.0", and 2.5 stays "2.5".
void wholeMinutes(double v, StringPtr text) {
  char c[32];
  snprintf(c, sizeof c, "%g", v);
  cStrToPStr(c, text);
}

// Runs the field table on a small dialog built in place. Items are numbered in the order of the
// list: 3 and 4 are the edit fields, 5 and 6 the radio buttons, 7 the check box and 8 the user
// item; the tables in the tests refer to these numbers.
class PrefsFields : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    useResources("'DLOG' 900 { bounds 0 0 300 400 proc 1 items 900 title \"\" }"
                 "'DITL' 900 { button 10 10 30 80 \"OK\"\n button 10 100 30 180 \"Cancel\"\n"
                 " edit 40 20 58 120 \"\"\n edit 70 20 88 120 \"\"\n"
                 " radio 100 20 118 120 \"A\"\n radio 120 20 138 120 \"B\"\n"
                 " check 150 20 168 120 \"C\"\n user 180 20 200 200\n }");
    dialog = GetNewDialog(900, nullptr, reinterpret_cast<WindowPtr>(-1));
    ASSERT_NE(dialog, nullptr);
    // The table is a member without an initialiser, so it is cleared before the entries get their
    // defaults and a test fills in just what it uses.
    clearFieldTable(&t);
    initFieldEntries(t.longEntries, kMaxPrefsNumberFields);
    initFieldEntries(t.realEntries, kMaxPrefsNumberFields);
  }
  void TearDown() override {
    if (dialog) DisposeDialog(dialog);
    UiTest::TearDown();
  }
  // Ties item 3 to the caller's variable. The table keeps the address and a store writes through
  // it, so the variable must live as long as the table is used.
  void oneLong(int32_t *member) {
    t.longCount = 1;
    t.longItems[0] = 3;
    t.longPtrs[0] = member;
  }
  void oneReal(double *member) {
    t.realCount = 1;
    t.realItems[0] = 4;
    t.realPtrs[0] = member;
  }
  DialogPtr dialog = nullptr;
  PrefsFieldTable t;
};

TEST_F(PrefsFields, AScaledWholeNumberShowsAndStoresInItsUnit) {
  int32_t seconds = 600;
  oneLong(&seconds);
  t.longEntries[0].scale = 60;
  // The last argument of loadFieldTable is false, meaning inches; without this flag the minutes
  // would be converted as if they were a length.
  t.longEntries[0].noUnitConversion = 1;
  t.longEntries[0].formatter = wholeMinutes;
  loadFieldTable(dialog, &t, false);
  EXPECT_EQ(itemText(dialog, 3), "10");
  uint8_t changed = 0;
  setText(dialog, 3, "2.5");
  ASSERT_EQ(storeFieldTable(dialog, &t, false, &changed), 1);
  EXPECT_EQ(seconds, 150);
  EXPECT_EQ(changed, 1);
  setText(dialog, 3, "0");
  EXPECT_EQ(storeFieldTable(dialog, &t, false, &changed), 0);
  EXPECT_EQ(seconds, 150);
  // The field still holds the "0" just refused; the flag alone makes the same text acceptable.
  t.longEntries[0].allowZero = 1;
  EXPECT_EQ(storeFieldTable(dialog, &t, false, &changed), 1);
  EXPECT_EQ(seconds, 0);
}

TEST_F(PrefsFields, LengthsConvertToInchesAndRoundAwayFromZero) {
  double length = 2.0;
  oneReal(&length);
  loadFieldTable(dialog, &t, false);
  // The last digit is rounded, not cut off: 2.0 / 2.54 = 0.787 shows as 0.8.
  EXPECT_EQ(itemText(dialog, 4), "0.8");  /* 0.787... in one decimal */
  uint8_t changed = 0;
  setText(dialog, 4, "1");
  ASSERT_EQ(storeFieldTable(dialog, &t, false, &changed), 1);
  EXPECT_DOUBLE_EQ(length, 2.54);

  struct Case {
    const char *text;
    // Halves go away from zero on both sides, -2.5 to -3 and 2.5 to 3, while 7.49 falls to 7 and
    // tiny values of either sign become 0.
    int32_t stored;
  } cases[] = {{"-2.5", -3}, {"2.5", 3}, {"0.00001", 0}, {"-0.00004", 0}, {"7.49", 7}};
  int32_t value = 99;
  oneLong(&value);
  // Takes the length field out of the table, so that the whole number in item 3 is tested alone.
  t.realCount = 0;
  t.longEntries[0].allowNegative = 1;
  t.longEntries[0].allowZero = 1;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    setText(dialog, 3, c.text);
    ASSERT_EQ(storeFieldTable(dialog, &t, true, &changed), 1);
    EXPECT_EQ(value, c.stored);
  }
}

TEST_F(PrefsFields, ARefusedFieldStoresNothingAtAll) {
  int32_t a = 5;
  double b = 1.5;
  oneLong(&a);
  oneReal(&b);
  t.realEntries[0].checkMax = 1;
  t.realEntries[0].maxValue = 10;
  uint8_t check = 0;
  t.checkCount = 1;
  t.checkItems[0] = 7;
  t.checkPtrs[0] = &check;
  loadFieldTable(dialog, &t, true);
  // A valid new number and a ticked box stand beside the bad field. Neither may be stored, so the
  // whole table has to be checked before the first member is written.
  setText(dialog, 3, "8");
  SetDialogItemValue(dialog, 7, 1);
  uint8_t changed = 0;
  for (const char *bad : {"11", "", "-1", "x"}) {
    SCOPED_TRACE(bad);
    setText(dialog, 4, bad);
    EXPECT_EQ(storeFieldTable(dialog, &t, true, &changed), 0);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(check, 0);
    EXPECT_EQ(changed, 0);
  }
}

TEST_F(PrefsFields, ARadioValueNoButtonCarriesShowsNoneAndSurvives) {
  // 7 matches neither button value, so both stay off. A store with no button on must leave the
  // member alone; turning on item 6 then stores its value, 2.
  int16_t choice = 7;
  t.radioGroupCount = 1;
  t.groups[0].buttonCount = 2;
  t.groups[0].buttonItems[0] = 5;
  t.groups[0].buttonItems[1] = 6;
  t.groups[0].buttonValues[0] = 1;
  t.groups[0].buttonValues[1] = 2;
  t.groups[0].valuePtr = &choice;
  loadFieldTable(dialog, &t, true);
  EXPECT_EQ(GetDialogItemValue(dialog, 5), 0);
  EXPECT_EQ(GetDialogItemValue(dialog, 6), 0);
  uint8_t changed = 0;
  ASSERT_EQ(storeFieldTable(dialog, &t, true, &changed), 1);
  EXPECT_EQ(choice, 7);
  EXPECT_EQ(changed, 0);
  SetDialogItemValue(dialog, 6, 1);
  ASSERT_EQ(storeFieldTable(dialog, &t, true, &changed), 1);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(changed, 1);
}

TEST_F(PrefsFields, FramesAreInstalledWithoutRuleItems) {
  t.frameItemProc = countFrame;
  t.frameItemCount = 1;
  t.frameItems[0] = 8;
  installItemFrames(dialog, &t);
  // Reset just before drawing, so that a frame drawn while installing would not be counted.
  gFramesDrawn = 0;
  DrawDialog(dialog);
  EXPECT_EQ(gFramesDrawn, 1);
}

}  // namespace
