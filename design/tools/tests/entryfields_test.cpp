// The entry fields' keys: typing and committing lengths in both unit systems, the value field's
// count, the key results that end or cancel a drag, field selection during and outside a
// drag, and plain numbers that are never inches.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "design/tools/constraints.h"
#include "design/tools/entryfields.h"
#include "patmodel/patdoc.h"
#include "patmodel/tests/docfixture.h"
#include "patmodel/tracking.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/beeps.h"
#include "services/util/numbertext.h"
#include "services/util/program.h"
#include "shell/views/rulers.h"

namespace {

constexpr short kTab = 48, kLeft = 123, kRight = 124, kUp = 126;

class EntryKeysTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    savedUnits = gCurDocUnits;
    gCurDocUnits = curPatDocUnits;
    resetTrackConstraints();
    gCommittedField = kEntryModeNone;
    gKeysOutsideDrag = 0;
    gSnapCount = 2;
    gSnapPercent = 50;
    gSnapDistance = 0;
    gSnapValueKind = 0;
  }
  void TearDown() override {
    gCurDocUnits = savedUnits;
    resetTrackConstraints();
    gCommittedField = kEntryModeNone;
    gEntryStates[kEntryValue] = 0;
    DocTest::TearDown();
  }
  DocStateRec *st() { return *(*gCurPatDoc)->state; }
  static EventRecord key(char c, short code = 0) {
    EventRecord e = {};
    e.what = keyDown;
    e.message = ((long)code << 8) | (unsigned char)c;
    return e;
  }
  int press(char c, short code = 0) {
    EventRecord e = key(c, code);
    Boolean handled = 0;
    return handleToolKey(&e, &handled);
  }
  int type(const char *text) {
    int r = 0;
    for (const char *p = text; *p; p++) r = press(*p);
    return r;
  }
  int window(char c, short code = 0) {
    EventRecord e = key(c, code);
    return handleWindowToolKey(&e, 0);
  }
  std::string shown(int field) {
    return std::string((const char *)gReadoutTexts[field] + 1, gReadoutTexts[field][0]);
  }
  uint8_t (*savedUnits)(void) = nullptr;
};

TEST_F(EntryKeysTest, LengthsInBothUnitSystems) {
  struct Row {
    uint8_t units;
    const char *typed;
    double cm;
  } rows[] = {{kUnitsImperial, "12'6", 381.0}, {kUnitsMetric, "1'50", 150.0},
              {kUnitsMetric, "12,5", 12.5}, {kUnitsImperial, "1 1/2", 3.81}};
  for (const Row &r : rows) {
    resetTrackConstraints();
    (*gCurPatDoc)->units = r.units;
    EXPECT_EQ(press('\t', kTab), 0);  // Tab during a drag: field 0
    ASSERT_EQ(st()->entryMode, kEntryX);
    type(r.typed);
    EXPECT_EQ(gEntryStates[kEntryX], kEntryStateTyped);
    EXPECT_EQ(press(13, 36), 1) << r.typed;  // Return commits and ends the drag
    EXPECT_NEAR(gEntryValues[kEntryX], r.cm, 1e-9) << r.typed;
    EXPECT_EQ(gEntryStates[kEntryX], kEntryStateCommitted);
    EXPECT_EQ(gCommittedField, kEntryX);
    gCommittedField = kEntryModeNone;
  }
}

TEST_F(EntryKeysTest, TextThatDoesNotParseKeepsTheValue) {
  press('\t', kTab);
  type("4");
  press(13, 36);
  press('\t', kLeft);   // left arrow from X goes to the last field
  press('\t', kRight);  // and right back to X
  ASSERT_EQ(st()->entryMode, kEntryX);
  type("-/'");
  press(13, 36);
  EXPECT_EQ(gEntryValues[kEntryX], 4.0);
}

TEST_F(EntryKeysTest, CountOfTheDivideModeMustBeTwoOrMore) {
  st()->tool = 4;
  ASSERT_EQ(gSnapSwitch.toggleSnapMode(8), 1);
  ASSERT_EQ(st()->readoutMode, 7);
  ASSERT_EQ(st()->entryMode, kEntryValue);
  EXPECT_NE(shown(kEntryValue).find("2.00"), std::string::npos);
  for (const char *bad : {"2.5", "1", "0", "-3"}) {
    clearBeepLog();
    type(bad);
    EXPECT_EQ(press(13, 36), 0) << bad;  // the value field commits and the drag goes on
    EXPECT_EQ(gLastBeepMessage, kBeepBadCount) << bad;
    EXPECT_EQ(gEntryValues[kEntryValue], 2.0) << bad;
    EXPECT_NE(shown(kEntryValue).find("2.00"), std::string::npos) << bad;
  }
  clearBeepLog();
  type("3");
  EXPECT_EQ(press(13, 36), 0);
  EXPECT_EQ(gBeepCount, 0);
  EXPECT_EQ(gSnapCount, 3.0);
  EXPECT_EQ(gEntryStates[kEntryValue], kEntryStateCommitted);
  // Switching the mode off hides the field.
  gSnapSwitch.toggleSnapMode(8);
  EXPECT_EQ(st()->readoutMode, 6);
  EXPECT_EQ(st()->entryMode, kEntryModeNone);
}

TEST_F(EntryKeysTest, KeyResultsOfADrag) {
  // No field current: Backspace, Delete and Escape cancel.
  EXPECT_EQ(press(8, 51), -1);
  EXPECT_EQ(press(127, 117), -1);
  EXPECT_EQ(press(27, 53), -1);
  // Return with nothing typed and no constraint ends with 2.
  EXPECT_EQ(press(13, 36), 2);
  EXPECT_EQ(press(3, 76), 2);
  // Escape in the anchor-distance mode cancels even with a field current.
  press('\t', kTab);
  st()->editMode = 80;
  EXPECT_EQ(press(27, 53), -1);
  EXPECT_EQ(press(13, 36), 1);  // value modes: Return commits and ends
  st()->editMode = 0;
}

TEST_F(EntryKeysTest, EscapeClearsOnlyTheCurrentField) {
  press('\t', kTab);
  type("30");
  press('\t', kTab);  // commits X (DX follows), goes to Y
  DPoint o = {100, 100};
  buildTrackConstraint(&o);
  ASSERT_EQ(st()->entryMode, kEntryY);
  type("10");
  press('\t', kTab);
  buildTrackConstraint(&o);
  ASSERT_EQ(gTrackConstraint.kind, kTrackPoint);
  press('\t', kLeft);  // back from DX to Y
  ASSERT_EQ(st()->entryMode, kEntryY);
  EXPECT_EQ(press(27, 53), 0);  // not a cancel: a field is current
  EXPECT_EQ(gEntryStates[kEntryY], kEntryStateEmpty);
  EXPECT_EQ(gEntryStates[kEntryDY], kEntryStateEmpty);
  EXPECT_EQ(gEntryStates[kEntryX], kEntryStateCommitted);
  EXPECT_EQ(gTrackConstraint.kind, kTrackLine);
  EXPECT_NEAR(gTrackConstraint.d3, -150, 1e-9);
}

TEST_F(EntryKeysTest, FieldSelectionDuringAndOutsideADrag) {
  // During a drag Tab walks every shown field and wraps; the field keys select directly.
  int seen[6];
  for (int i = 0; i < 6; i++) {
    press('\t', kTab);
    seen[i] = st()->entryMode;
  }
  EXPECT_EQ(seen[0], 0);
  EXPECT_EQ(seen[5], 5);
  press('\t', kTab);
  EXPECT_EQ(st()->entryMode, 0);
  press(0, gFieldKeys[kEntryAngle]);
  EXPECT_EQ(st()->entryMode, kEntryAngle);
  // Outside a drag: X -> Y -> X, and with the value field shown X -> Y -> value -> X.
  resetTrackConstraints();
  st()->entryMode = kEntryModeNone;
  int walk[4];
  for (int &w : walk) {
    window('\t', kTab);
    w = st()->entryMode;
  }
  EXPECT_EQ(walk[0], 0);
  EXPECT_EQ(walk[1], 1);
  EXPECT_EQ(walk[2], 0);
  EXPECT_EQ(walk[3], 1);
  window(0, gFieldKeys[kEntryDX]);  // fields 2 to 5 have no key outside a drag
  EXPECT_EQ(st()->entryMode, 1);
  gSnapValueKind = kSnapValuePercent;
  showEntryValue(25, 1);
  ASSERT_EQ(st()->readoutMode, 7);
  st()->entryMode = kEntryX;
  for (int &w : walk) {
    window('\t', kTab);
    w = st()->entryMode;
  }
  EXPECT_EQ(walk[0], 1);
  EXPECT_EQ(walk[1], kEntryValue);
  EXPECT_EQ(walk[2], 0);
  EXPECT_EQ(walk[3], 1);
  showEntryValue(25, 0);
}

TEST_F(EntryKeysTest, PlainNumbersAreNeverInches) {
  (*gCurPatDoc)->units = kUnitsImperial;
  press(0, gFieldKeys[kEntryAngle]);
  type("45");
  press(13, 36);
  EXPECT_EQ(gEntryValues[kEntryAngle], 45.0);
  EXPECT_NE(shown(kEntryAngle).find("45.00"), std::string::npos);
  // Percentage of snap mode 9 in the value field.
  st()->snapMode = 9;
  showSnapValueField(9, 1);
  EXPECT_NE(shown(kEntryValue).find("50.00"), std::string::npos);
  type("25");
  EXPECT_EQ(press(13, 36), 0);
  EXPECT_EQ(gEntryValues[kEntryValue], 25.0);
  EXPECT_EQ(gSnapPercent, 25.0);
  // A length in the same document is one.
  press(0, gFieldKeys[kEntryLength]);
  type("2");
  press(13, 36);
  EXPECT_NEAR(gEntryValues[kEntryLength], 5.08, 1e-9);
  showSnapValueField(9, 0);
  st()->snapMode = 64;
}

TEST_F(EntryKeysTest, SpaceAndArrowsWorkTheSnapMode) {
  st()->snapMode = 7;
  EXPECT_EQ(press(' ', 49), 0);
  EXPECT_EQ(st()->snapMode, 64);
  // Typing a space into a field is text, and snapping stays.
  st()->snapMode = 7;
  press('\t', kTab);
  type("1 ");
  EXPECT_EQ(st()->snapMode, 7);
  EXPECT_EQ(press(0x1E, kUp), 0);  // stepped by the palette's switch, not typed
  EXPECT_EQ(gEntryStates[kEntryX], kEntryStateTyped);
}

TEST_F(EntryKeysTest, ClicksInTheStrip) {
  Rect r;
  auto centre = [&](int field) {
    entryFieldRect(field, &r);
    return Point{(short)((r.top + r.bottom) / 2), (short)((r.left + r.right) / 2)};
  };
  clickEntryField(centre(kEntryDY), 0);  // outside a drag only X, Y and the value react
  EXPECT_EQ(st()->entryMode, kEntryModeNone);
  clickEntryField(centre(kEntryY), 0);
  EXPECT_EQ(st()->entryMode, kEntryY);
  EXPECT_EQ(gEntryTyping, 0);
  clickEntryField(centre(kEntryY), 0);   // again: the caret goes in, typing starts
  EXPECT_EQ(gEntryStates[kEntryY], kEntryStateTyped);
  EXPECT_EQ(gEntryTyping, 1);
  clickEntryField(centre(kEntryDY), 1);  // during a drag every field does
  EXPECT_EQ(st()->entryMode, kEntryDY);
  EXPECT_EQ(gEntryTyping, 0);
}

TEST(EntryFieldChars, DesignAndMarker) {
  const char ok[] = "0123456789-., /'";
  for (const char *p = ok; *p; p++) EXPECT_TRUE(isEntryFieldChar(*p)) << *p;
  for (short c : {(short)8, (short)127, (short)27}) EXPECT_TRUE(isEntryFieldChar(c)) << c;
  for (short c : {(short)'a', (short)'Z', (short)'+', (short)'"', (short)13, (short)9, (short)0x1C}) EXPECT_FALSE(isEntryFieldChar(c)) << c;
  gProgram = kProgramMarker;
  EXPECT_FALSE(isEntryFieldChar('/'));
  EXPECT_FALSE(isEntryFieldChar('\''));
  EXPECT_TRUE(isEntryFieldChar('5'));
  gProgram = kProgramDesign;
}

}  // namespace
