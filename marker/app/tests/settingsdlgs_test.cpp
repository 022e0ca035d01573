/*
 * settingsdlgs_test.cpp: the marker's settings dialogs on a shown marker window: the marker
 * settings (their replacements, their refusals that store nothing, the questions they ask or
 * not), the width change with the pieces that follow it, the angle and offset questions, the
 * lanes and bands of the width, and the output settings with their ranges, factors and units.
 *
 * The item routines run on the real templates, filled from the marker as the commands fill
 * them; a dialog that would wait for the user headless answers Cancel.
 */
#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "toolsfixture.h"
#include "marker/app/dialogs/lanesdlg.h"
#include "marker/app/dialogs/mrkdialogs.h"
#include "marker/app/dialogs/mrkoutputdlg.h"
#include "marker/app/dialogs/mrkparamdlg.h"
#include "marker/app/dialogs/placeadjust.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkoutput.h"
#include "marker/model/tests/markertest.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/messages.h"
#include "services/ui/questions.h"

namespace {

// Fixture for the dialog tests. A test changes the marker record, opens a dialog filled from it,
// types or clicks, and lets the dialog's own read routine store or refuse. Beeps, messages and
// questions are counted from SetUp on, so a test can also tell how a value was refused.
class SettingsDialogs : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    // The answer is global and outlives a test, so it is saved here and put back in TearDown. With
    // 0, questions are declined unless a test sets another answer.
    savedAnswer = gQuestionAnswer;
    gQuestionAnswer = 0;
    clearQuestionLog();
    clearMessageLog();
    // A width slightly off the round number: it is shown as 150.0 cm, which reads back as 1500 mm,
    // so an untouched dialog depends on the tolerance of the width comparison.
    p()->fabricWidth = 1500.0001;
    (*(*doc)->patDoc)->units = 1;
    // The beep counter is only ever compared with this starting value, so beeps of earlier tests
    // do not count.
    beeps0 = tbSoundBeepCount();
  }
  void TearDown() override {
    // The dialogs opened by a test stay open until here, also those of earlier passes through a
    // loop of cases.
    for (DialogPtr d : dialogs) DisposeDialog(d);
    gQuestionAnswer = savedAnswer;
    ToolsTest::TearDown();
  }
  // Follows the handles afresh at each call, so a test need not hold a pointer into the record
  // across the dialog routines.
  MrkParamRec *p() { return *(*doc)->params; }
  long beeps() const { return tbSoundBeepCount() - beeps0; }
  DialogPtr open(short id) {
    // Works on the template by its resource id, so it comes before the dialog is made from that
    // template.
    positionDialogRes(FOUR_CC('D', 'L', 'O', 'G'), id);
    DialogPtr d = GetNewDialog(id, nullptr, kWindowInFront);
    // The function returns a value, so the fatal ASSERT form cannot be used here; a missing
    // template is reported and the null goes on to the caller.
    EXPECT_NE(d, nullptr);
    dialogs.push_back(d);
    return d;
  }
  static void type(DialogPtr d, short item, const char *text) {
    Str255 s;
    CopyCStringToPascal(text, s);
    setItemText(d, item, s);
  }
  static std::string text(DialogPtr d, short item) {
    Str255 s;
    getItemText(d, item, s);
    // The first byte of a Pascal string is its length; the characters start after it and have no
    // closing zero.
    return std::string((const char *)s + 1, s[0]);
  }
  /* A click on the item as the dialog takes it: a check box flips, a radio button is chosen in
     its run of radio items; then the dialog's own routine. */
  static void click(DialogPtr d, short item, void (*then)(DialogPtr, short)) {
    short kind = 0;
    GetDialogItem(d, item, &kind, nullptr, nullptr);
    // Drops the disable bit of 128, so that a disabled control is still recognised by its kind.
    kind &= 127;
    if (kind == chkCtrl) setCtlItemValue(d, item, isCtlItemOn(d, item) ? 0 : 1);
    if (kind == radCtrl) {
      // The run grows both ways over neighbouring item numbers for as long as they are radio
      // items. It knows nothing of groups: two groups numbered without a gap count as one run, and
      // choosing in one clears the other.
      short lo = item, hi = item, k = 0;
      while (lo > 1 && (GetDialogItem(d, (short)(lo - 1), &k, nullptr, nullptr), (k & 127) == radCtrl)) lo--;
      while (hi < CountDITL(d) && (GetDialogItem(d, (short)(hi + 1), &k, nullptr, nullptr), (k & 127) == radCtrl)) hi++;
      for (short i = lo; i <= hi; i++) setCtlItemValue(d, i, i == item ? 1 : 0);
    }
    // Called for items of any kind and after the control has changed, so the routine sees the new
    // state. A click on a plain label comes down to this call alone.
    then(d, item);
  }
  /* Dialog 402 filled from the marker. */
  DialogPtr settings(short *radio) {
    DialogPtr d = open(kMarkerSettingsDialog);
    // Sets *radio to the item of the fold radio in force, 25 for the unfolded default. The tests
    // pass the same variable on to the selecting and reading routines, which update it.
    initMarkerSettingsItems(d, radio);
    return d;
  }
  /* A placed piece w by h (model units) at (x, y). */
  PatInstance **piece(double x, double y, double w = 40, double h = 40) {
    // A new entry number for each piece, so no two pieces of a test share an entry. One model unit
    // is 2 mm, so the default 40 by 40 measures 8 by 8 cm.
    MPieceRec **e = m->entry(pieces++, w, h, 4);
    return m->place(e, x, y, 0);
  }

  int savedAnswer = 0;
  long beeps0 = 0;
  int32_t pieces = 0;
  std::vector<DialogPtr> dialogs;
};

/* ---------------------------------------------------------------- marker settings (402) */

TEST_F(SettingsDialogs, OutOfRangeOffsetsAndAnglesBeepAndKeepTheOldValue) {
  // The offset limits are exclusive, as 100 and -100 are refused and -99.9 is taken, while the
  // angle limits are inclusive: 90 and -90 are stored and 90.5 is not.
  const struct {
    short item;
    const char *typed;
    // A pointer to a member lets one loop check different fields of the record.
    double MrkParamRec::*field;
    double expected;
    long beeps;
  } cases[] = {
      {30, "100", &MrkParamRec::offsetX, 5.0, 1},  {30, "-100", &MrkParamRec::offsetX, 5.0, 1},
      {30, "-99.9", &MrkParamRec::offsetX, -99.9, 0}, {29, "100", &MrkParamRec::offsetY, 6.0, 1},
      {85, "90", &MrkParamRec::grainAngle, 90.0, 0}, {85, "-90", &MrkParamRec::grainAngle, -90.0, 0},
      {85, "90.5", &MrkParamRec::grainAngle, 7.0, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in item " + std::to_string(c.item));
    // Reset before the dialog is filled, because the dialog takes its texts from the record and a
    // value stored by the previous case would become the old value of this one.
    p()->offsetX = 5.0;
    p()->offsetY = 6.0;
    p()->grainAngle = 7.0;
    short radio = 0;
    DialogPtr d = settings(&radio);
    type(d, c.item, c.typed);
    const long before = beeps();
    MrkSettingsOutcome out;
    // An out-of-range value does not refuse the OK: the routine returns 1, skips that one field
    // and stores the others.
    ASSERT_EQ(readMarkerSettingsItems(d, &radio, &out), 1);
    EXPECT_NEAR(p()->*c.field, c.expected, 1e-9);
    EXPECT_EQ(beeps() - before, c.beeps);
  }
  EXPECT_EQ(gMessageCount, 0);
}

TEST_F(SettingsDialogs, RepeatStepsStayWithinTheirRepeat) {
  short radio = 0;
  DialogPtr d = settings(&radio);
  type(d, 34, "10");   /* 100 mm */
  type(d, 36, "12");   /* above the repeat: the repeat */
  type(d, 37, "5");
  type(d, 35, "-2");   /* a negative start: 0 */
  MrkSettingsOutcome out;
  ASSERT_EQ(readMarkerSettingsItems(d, &radio, &out), 1);
  EXPECT_NEAR(p()->stripeRepeatX, 100.0, 1e-9);
  EXPECT_NEAR(p()->repeatStepsA[0], 100.0, 1e-9);
  EXPECT_NEAR(p()->repeatStepsA[1], 50.0, 1e-9);
  EXPECT_EQ(p()->stripeStartX, 0.0);
  // One beep for the step above the repeat and one for the negative start; the step of 5 cm fits
  // and is silent.
  EXPECT_EQ(beeps(), 2);

  /* A negative repeat is 0, and then every positive step beeps down to it. */
  d = settings(&radio);
  type(d, 40, "-1");
  type(d, 42, "3");
  type(d, 43, "4");
  type(d, 44, "0");
  // The dialog is filled again from the values just stored. These are within range now, so the
  // first group adds no beeps to the count below.
  const long before = beeps();
  ASSERT_EQ(readMarkerSettingsItems(d, &radio, &out), 1);
  EXPECT_EQ(p()->stripeRepeatY, 0.0);
  for (double step : p()->repeatStepsB) EXPECT_EQ(step, 0.0);
  // One beep for the negative repeat and one each for the steps 3 and 4; the step of 0 already
  // equals the repeat.
  EXPECT_EQ(beeps() - before, 3);
}

TEST_F(SettingsDialogs, AWidthThatReadsBackWithinTheToleranceIsNoChange) {
  // The width dialog comes in only when a piece is placed. Without this piece a change wrongly
  // detected would not make the routine return 0.
  piece(10, 10);
  for (double width : {1500.0001, 1500.00005}) {
    SCOPED_TRACE(width);
    p()->fabricWidth = width;
    short radio = 0;
    DialogPtr d = settings(&radio);
    EXPECT_EQ(text(d, 22), "150.0");
    MrkSettingsOutcome out;
    /* A change would run the width dialog, which answers Cancel headless and refuses. */
    ASSERT_EQ(readMarkerSettingsItems(d, &radio, &out), 1);
    EXPECT_EQ(out.widthChanged, 0);
    // Compared exactly: the record must keep its own number and not take on the 1500 that the text
    // stands for.
    EXPECT_EQ(p()->fabricWidth, width);
  }
  /* Inches show the width with two decimals and read it back the same. */
  (*(*doc)->patDoc)->units = 2;
  p()->fabricWidth = 1500.0001;
  short radio = 0;
  DialogPtr d = settings(&radio);
  EXPECT_EQ(text(d, 22), "59.06");
  // 59.06 in is 59.06 x 25.4 = 1500.124 mm, about 0.124 mm from the stored width and so beyond the
  // tolerance that let 0.0001 mm pass.
  type(d, 22, "59.06");
  MrkSettingsOutcome out;
  EXPECT_EQ(readMarkerSettingsItems(d, &radio, &out), 0);  /* 1500.12 mm: a change, cancelled */
  EXPECT_EQ(text(d, 22), "59.06");
  EXPECT_EQ(p()->fabricWidth, 1500.0001);
}

TEST_F(SettingsDialogs, ARefusedOkStoresNothing) {
  appendMGarment(nullptr, doc);  /* a second garment that uses two sizes where the first uses one */
  MGarmentRec **second = (*(*doc)->garments)->next;
  (*(*doc)->garments)->sizeQty[0] = 2;
  (*second)->sizeQty[0] = 2;
  (*second)->sizeQty[1] = 2;
  // Each row breaks a single rule. A message of 0 means that the dialog is refused without any
  // message.
  const struct {
    const char *name;
    short foldRadio;
    const char *angle, *numbering;
    bool across;
    uint8_t direction;
    short message;
  } cases[] = {
      {"angle on folded fabric", 26, "5", "1", false, 0, kMsgAngleOnFold},
      {"numbering base 0", 25, "0", "0", false, 0, 0},
      {"numbering base empty", 25, "0", "", false, 0, 0},
      {"sizes across unequal garments", 25, "0", "1", true, 0, kMsgSizeCounts},
      {"sizes across with flips per size", 25, "0", "1", true, 3, kMsgSizesByDirection},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    p()->napMode = c.direction;
    // A copy of the whole record, so the byte comparison after the refusal catches a store to any
    // field, not just to those typed in this test.
    MrkParamRec before = *p();
    // The record holds only a pointer to the code, and comparing the record would miss new text
    // written to the same place. The characters are therefore kept separately.
    const std::string code = p()->markerCode ? p()->markerCode : "";
    short radio = 0;
    DialogPtr d = settings(&radio);
    /* Everything the dialog edits typed anew. */
    for (const auto &[item, t] : std::vector<std::pair<short, const char *>>{
             {19, "M-1"}, {20, "F-2"}, {22, "140"}, {29, "3"}, {30, "4"}, {31, "12"}, {32, "9"},
             {33, "8"}, {34, "20"}, {36, "5"}, {46, "-1"}, {47, "3"}, {72, "2"}})
      type(d, item, t);
    // The text that breaks the rule is entered along with many valid changes, so a routine that
    // stored values before finishing its checks would be caught.
    type(d, 85, c.angle);
    type(d, 82, c.numbering);
    selectFoldModeRadio(d, c.foldRadio, &radio);
    setCtlItemValue(d, 57, 1);
    setCtlItemValue(d, 83, c.across ? 1 : 0);
    // The last message is global; without clearing it, a case that expects 0 would see the message
    // of the case before.
    clearMessageLog();
    MrkSettingsOutcome out;
    EXPECT_EQ(readMarkerSettingsItems(d, &radio, &out), 0);
    EXPECT_EQ(memcmp(&before, p(), sizeof before), 0);
    EXPECT_EQ(std::string(p()->markerCode ? p()->markerCode : ""), code);
    EXPECT_EQ(gLastMessage, c.message);
    if (c.across) {
      // A refused choice of sizes across is also taken back in the dialog, so that a second OK
      // does not fail on the same check box.
      EXPECT_FALSE(isCtlItemOn(d, 83));
    }
    EXPECT_EQ(gQuestionCount, 0);
  }
}

TEST_F(SettingsDialogs, WithoutVisiblePiecesFoldAndWidthChangeAskNothing) {
  short radio = 0;
  DialogPtr d = settings(&radio);
  EXPECT_EQ(radio, 25);
  selectFoldModeRadio(d, 27, &radio);
  type(d, 22, "140");
  type(d, 19, "CODE 7");
  MrkSettingsOutcome out;
  ASSERT_EQ(readMarkerSettingsItems(d, &radio, &out), 1);
  EXPECT_EQ(gQuestionCount, 0);
  // Radios 25, 26 and 27 correspond to the fold modes 0, 1 and 2, so choosing 27 gives 2.
  EXPECT_EQ(out.newFoldMode, 2);
  EXPECT_EQ(out.widthChanged, 1);
  EXPECT_NEAR(out.oldWidth, 1500.0001, 1e-9);
  // The typed 140 cm is stored with the small excess of 0.0001 mm, the same excess that the
  // fixture's 1500.0001 has over 1500.
  EXPECT_NEAR(p()->fabricWidth, 1400.0001, 1e-9);
  EXPECT_STREQ(p()->markerCode, "CODE 7");
  EXPECT_EQ(p()->fabricLayout, 0);  /* the fold is set by the steps after OK */
}

TEST_F(SettingsDialogs, ADeclinedFoldQuestionPutsTheRadioBack) {
  piece(10, 10);
  short radio = 0;
  DialogPtr d = settings(&radio);
  selectFoldModeRadio(d, 26, &radio);
  MrkSettingsOutcome out;
  // The question is asked because a piece is placed, and the fixture's answer of 0 declines it.
  // The dialog then has to show the old fold again, in the variable as well as in both radio
  // buttons.
  EXPECT_EQ(readMarkerSettingsItems(d, &radio, &out), 0);
  EXPECT_EQ(gLastQuestion, kAskFoldChange);
  EXPECT_EQ(radio, 25);
  EXPECT_TRUE(isCtlItemOn(d, 25));
  EXPECT_FALSE(isCtlItemOn(d, 26));
}

TEST_F(SettingsDialogs, CancelInTheWidthDialogRestoresTheWidthShown) {
  piece(10, 10);
  short radio = 0;
  DialogPtr d = settings(&radio);
  type(d, 22, "140");
  MrkSettingsOutcome out;
  EXPECT_EQ(readMarkerSettingsItems(d, &radio, &out), 0);
  // The text is put back along with the stored width, so the dialog does not go on showing 140 for
  // a marker of 150.
  EXPECT_EQ(text(d, 22), "150.0");
  EXPECT_NEAR(p()->fabricWidth, 1500.0001, 1e-9);
}

TEST_F(SettingsDialogs, TheRepeatGroupsFollowTheirCheckBoxes) {
  // Set before the dialog is filled, since the filling decides from the record which repeat group
  // is shown at first.
  p()->matchX = 1;
  short radio = 0;
  DialogPtr d = settings(&radio);
  EXPECT_TRUE(IsDialogItemVisible(d, 36));
  EXPECT_FALSE(IsDialogItemVisible(d, 42));
  for (short hidden : {23, 24, 75, 76, 77, 78}) EXPECT_FALSE(IsDialogItemVisible(d, hidden));
  // click() flips the check box first and toggleRepeatGroup then reads it, so 57 goes off and
  // hides its group while 59 goes on and shows its own.
  click(d, 57, toggleRepeatGroup);
  click(d, 59, toggleRepeatGroup);
  EXPECT_FALSE(IsDialogItemVisible(d, 36));
  EXPECT_TRUE(IsDialogItemVisible(d, 42));
  EXPECT_TRUE(isCtlItemOn(d, 59));
}

/* ---------------------------------------------------------------- width change (406) */

TEST_F(SettingsDialogs, TheShiftTakesTheSignOfTheChangeAndStaysWithinIt) {
  // Changes are in mm and typed shifts in cm. With a change of 100, "15" means 150 and is cut to
  // 100. With -100, both "3" and "-3" give -30, because the sign typed is ignored.
  const struct {
    double change;
    bool on;
    const char *typed;
    double expected;
  } cases[] = {
      {100, true, "15", 100}, {100, true, "3", 30}, {100, true, "-3", 30},
      {-100, true, "3", -30}, {-100, true, "-3", -30}, {-100, true, "25", -100},
      {100, false, "3", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.change) + " " + c.typed);
    DialogPtr d = open(kWidthChangeDialog);
    initWidthChangeItems(d, c.change);
    // The range is shown by its size alone, so a narrower fabric shows the same text as a wider
    // one.
    EXPECT_EQ(text(d, 5), "(0-10.0)");
    // With the check box off the shift is 0, whatever stands in the field.
    setCtlItemValue(d, 4, c.on ? 1 : 0);
    type(d, 6, c.typed);
    EXPECT_NEAR(widthChangeShift(d, c.change), c.expected, 1e-9);
  }
}

TEST_F(SettingsDialogs, PiecesFollowTheNewWidth) {
  /* The new fabric is 700 units wide (1400 mm); the old one was 750. */
  auto setFabric = [&](double mm) {
    // The marker keeps its width in mm and the fabric rectangle in model units of 2 mm, so both
    // have to be set together: 1400 mm is a height of 700.
    p()->fabricWidth = mm;
    (*(*doc)->options)->fabricRect = {0, 0, 1000, mm / 2};
  };
  struct Case {
    const char *name;
    double oldMm, newMm;
    uint8_t keep;
    double shift;
    double topY, middleY, lowY;  /* expected tops of the three pieces */
  };
  // The shift of -50 mm is 25 units, so 10 becomes -15; without edge keeping a piece may leave the
  // fabric. With it, the low piece ends at 680 + 40 = 720, over the edge at 700, and moves to 660.
  // On the wider fabric it keeps to the new edge, at 750 - 40 = 710.
  const Case cases[] = {
      {"no edge keeping, no shift", 1500, 1400, 0, 0, 10, 300, 680},
      {"no edge keeping, a shift", 1500, 1400, 0, -50, -15, 275, 655},
      {"edge keeping, no shift: only the piece over the edge", 1500, 1400, 1, 0, 10, 300, 660},
      {"edge keeping on a wider fabric: the bottom band", 1400, 1500, 1, 0, 10, 300, 710},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The new width is in force before the pieces are fitted; the old one reaches
    // fitPlacementToWidth only as an argument.
    setFabric(c.newMm);
    PatInstance **top = piece(100, 10), **middle = piece(300, 300), **low = piece(500, 680);
    fitPlacementToWidth(c.oldMm, c.keep, c.shift);
    EXPECT_NEAR((*top)->position.y, c.topY, 1e-9);
    EXPECT_NEAR((*middle)->position.y, c.middleY, 1e-9);
    EXPECT_NEAR((*low)->position.y, c.lowY, 1e-9);
    // The pieces are taken out again, so that the next case works on its own three alone.
    for (PatInstance **pc : {top, middle, low}) removePatInstance(pc, doc, 0);
    purgeHiddenInstances(doc);
  }
}

TEST_F(SettingsDialogs, KeepingInsideTheFabricLaysFoldedAndStrayPiecesAgainstTheEdges) {
  (*(*doc)->options)->fabricRect = {0, 0, 1000, 200};
  PatInstance **below = piece(10, 180), **above = piece(100, -15), **inside = piece(200, 50);
  keepPiecesInsideFabric(doc);
  // The piece from 180 to 220 reaches past the edge at 200 and is laid against it, at 200 - 40 =
  // 160. The one starting at -15 goes to 0, and the one already inside does not move.
  EXPECT_NEAR((*below)->position.y, 160, 1e-9);
  EXPECT_NEAR((*above)->position.y, 0, 1e-9);
  EXPECT_NEAR((*inside)->position.y, 50, 1e-9);
  sumPlacedArea(doc);
  // A piece of 40 by 40 units is 8 by 8 cm, which is 64.
  EXPECT_NEAR(p()->usedArea, 3 * 64.0, 1e-6);  /* cm² */
  (*above)->flags |= kInstSetAside;
  (*inside)->orientation = kOrientFoldFirst;
  sumPlacedArea(doc);
  // The piece set aside no longer counts and the folded one counts half, which leaves 64 for the
  // first piece and 32 for the third.
  EXPECT_NEAR(p()->usedArea, 64.0 + 32.0, 1e-6);
}

/* ---------------------------------------------------------------- angle and offsets */

TEST_F(SettingsDialogs, DecliningTheAngleOrOffsetQuestionPutsTheValuesBack) {
  piece(10, 10);
  const struct {
    int angleChanged, offsetsChanged;
    // When angle and offsets have both changed, the angle question is the one asked, and declining
    // it puts the offsets back as well.
    short question;
  } cases[] = {{1, 1, kAskTurnPatterns}, {0, 1, kAskApplyOffsets}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.question);
    p()->grainAngle = 2.0;
    p()->offsetX = 3.0;
    p()->offsetY = 4.0;
    // The record carries the values from before the change: 1.0 and 1.5 for the offsets, and for
    // the angle either 0.0 or, if it did not change, the current 2.0.
    gMrkAngleOffsetChange = MrkAngleOffsetChange{c.angleChanged ? 0.0 : 2.0, 1.0, 1.5, c.angleChanged, c.offsetsChanged};
    EXPECT_EQ(applyAngleOffsetChange(), 0);
    EXPECT_EQ(gLastQuestion, c.question);
    EXPECT_EQ(p()->grainAngle, c.angleChanged ? 0.0 : 2.0);
    EXPECT_EQ(p()->offsetX, 1.0);
    EXPECT_EQ(p()->offsetY, 1.5);
  }
}

TEST_F(SettingsDialogs, AnAngleChangeTurnsThePatternsOfAMarkerWithoutEntries) {
  /* A marker of its own: one garment with one square pattern and no piece entries. */
  MrkDoc **own = newMarkerDoc();
  ASSERT_NE(own, nullptr);
  PatDoc **pats = newPatDoc();
  appendMGarment(pats, own);
  MGarmentRec **g = (*own)->garments;
  PatDoc **savedPats = gCurPatDoc;
  // newPat() is given no document, so the current one is switched while the pattern is made and
  // put back straight after it has been added.
  gCurPatDoc = pats;
  PatRec **pat = newPat();
  ASSERT_EQ(addPatWithBound(pats, pat, makeRing({{10, 0}, {20, 0}, {20, 10}, {10, 10}}), 0), 1);
  gCurPatDoc = savedPats;
  (*g)->piecePats[0] = pat;
  (*g)->pieceCount = 1;
  MrkDoc **savedDoc = gCurMarker;
  // applyAngleOffsetChange() takes no document either and works on the current marker. It is
  // switched back before this one is disposed of, so gCurMarker is not left pointing at it.
  gCurMarker = own;
  (*(*own)->params)->grainAngle = 90.0;
  gMrkAngleOffsetChange = MrkAngleOffsetChange{0.0, 0.0, 0.0, 1, 0};
  // This test needs the question answered with yes; TearDown restores the saved answer.
  gQuestionAnswer = 1;
  EXPECT_EQ(applyAngleOffsetChange(), 1);
  // The outline began at (10, 0). The change from 0 to 90 degrees is a quarter turn that takes (x,
  // y) to (-y, x), hence (0, 10).
  const DPoint first = (*pat)->outline->pos;
  EXPECT_NEAR(first.x, 0.0, 1e-9);
  EXPECT_NEAR(first.y, 10.0, 1e-9);
  gCurMarker = savedDoc;
  disposeMarkerDoc(own);
}

/* ---------------------------------------------------------------- lanes and bands */

TEST_F(SettingsDialogs, LanePositionsAreStrictlyAscendingWithinTheWidth) {
  // A number of positions gives one lane more, so two positions make three lanes, but no position
  // gives 0. Reading stops at the first empty field: in "10", "20", "", "40" the last value is
  // dropped without a refusal.
  const struct {
    std::vector<const char *> typed;
    int ok;
    int32_t count;
    std::vector<double> stored;
  } cases[] = {
      {{"50"}, 1, 2, {50, 0, 0, 0, 0}},
      {{"50", "100"}, 1, 3, {50, 100, 0, 0, 0}},
      {{"50", "150"}, 1, 3, {50, 150, 0, 0, 0}},  /* the width itself */
      {{"", "60", "70"}, 1, 0, {0, 0, 0, 0, 0}},
      {{"10", "20", "", "40"}, 1, 3, {10, 20, 0, 0, 0}},
      {{"10", "20", "30", "40", "50"}, 1, 6, {10, 20, 30, 40, 50}},
      {{"50", "50"}, 0, 0, {}},
      {{"50", "40"}, 0, 0, {}},
      {{"-5"}, 0, 0, {}},
      {{"50", "150.1"}, 0, 0, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.typed));
    // Filled with a value that no case expects, so that slots left unwritten would show; the
    // unused ones must come out as 0.
    for (int i = 0; i < 5; i++) p()->lanePositions[i] = 9.0;
    p()->laneValue = 1.0;
    p()->layerCount = 7;
    const MrkParamRec before = *p();
    DialogPtr d = open(kWidthLanesDialog);
    initWidthLanesItems(d);
    // Items 4 to 8 are the five positions. Fields beyond the case's list are emptied, because the
    // dialog was filled with the old positions.
    for (short i = 0; i < 5; i++) type(d, (short)(4 + i), i < (short)c.typed.size() ? c.typed[i] : "");
    type(d, 11, "2.5");
    setRadioGroup(d, 14, 2, std::vector<short>{13, 14}.data());
    ASSERT_EQ(applyWidthLanesItems(d), c.ok);
    if (!c.ok) {
      // The check covers the full set: with "50", "150.1" the first position is valid, yet it is
      // not stored either.
      EXPECT_EQ(memcmp(&before, p(), sizeof before), 0);
      continue;
    }
    EXPECT_EQ(p()->layerCount, c.count);
    // Positions are kept in the unit typed here, so "50" is stored as 50, unlike the width, which
    // is stored in mm.
    for (int i = 0; i < 5; i++) EXPECT_EQ(p()->lanePositions[i], c.stored[i]) << i;
    EXPECT_EQ(p()->laneValue, 2.5);
    // The choice is counted from 0, so the second radio button of the pair is stored as 1.
    EXPECT_EQ(p()->laneChoice, 1);
  }
}

TEST_F(SettingsDialogs, BandsKeepTheValuesOfTheirPositionsOnly) {
  // The count is the number of positions, without the one more that lanes have. A value with no
  // position beside it is dropped: "50" with the values "3" and "4" stores only the 3.
  const struct {
    std::vector<const char *> positions, values;
    int ok;
    int32_t count;
    std::vector<double> storedValues;
  } cases[] = {
      {{"50"}, {"3", "4"}, 1, 1, {3, 0, 0, 0, 0}},
      {{"50", "100"}, {"3", "4", "5"}, 1, 2, {3, 4, 0, 0, 0}},
      {{""}, {"3"}, 1, 0, {0, 0, 0, 0, 0}},
      {{"50"}, {"-1"}, 0, 0, {}},
      {{"-5"}, {"1"}, 0, 0, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.positions));
    // The record is not reset between cases, so the case without positions also shows that the
    // values stored by the case before are cleared.
    const MrkParamRec before = *p();
    DialogPtr d = open(kWidthBandsDialog);
    initWidthBandsItems(d);
    for (short i = 0; i < 5; i++) {
      type(d, (short)(4 + i), i < (short)c.positions.size() ? c.positions[i] : "");
      type(d, (short)(11 + i), i < (short)c.values.size() ? c.values[i] : "");
    }
    ASSERT_EQ(applyWidthBandsItems(d), c.ok);
    if (!c.ok) {
      EXPECT_EQ(memcmp(&before, p(), sizeof before), 0);
      continue;
    }
    EXPECT_EQ(p()->bandCount, c.count);
    for (int i = 0; i < 5; i++) EXPECT_EQ(p()->bandValues[i], c.storedValues[i]) << i;
  }
}

TEST_F(SettingsDialogs, CancelledLanesStoreNothing) {
  // Gives the record a position of its own, so that a cancel that cleared the lanes would be
  // noticed.
  p()->lanePositions[0] = 40;
  const MrkParamRec before = *p();
  EXPECT_EQ(doWidthLanesDialog(), 0);  /* headless: Cancel */
  EXPECT_EQ(memcmp(&before, p(), sizeof before), 0);
}

/* ---------------------------------------------------------------- output settings (404) */

/* The marker's files make the plot options behind the record; here they start cleared. */
PlotConfig **recordWithOptions(MrkDoc **d) {
  MrkOutputRec **h = markerOutputRec(d);
  // Options already present are left as they are, so later calls through the hook do not wipe what
  // a test or a dialog has stored there.
  if (!h || plotOptionsOf((PlotConfig **)h)) return (PlotConfig **)h;
  SetHandleSize((Handle)h, (Size)(sizeof(MrkOutputRec) + sizeof(MrkPlotOptions)));
  // Worked out after the handle has grown, since SetHandleSize may move the block and leave an
  // earlier pointer stale.
  MrkPlotOptions *o = (MrkPlotOptions *)(*(Handle)h + sizeof(MrkOutputRec));
  *o = MrkPlotOptions{};
  // Follows the clearing of the options, which would erase it.
  o->magic = kPlotOptionsMagic;
  return (PlotConfig **)h;
}

class OutputSettings : public SettingsDialogs {
 protected:
  void SetUp() override {
    SettingsDialogs::SetUp();
    savedHook = gMrkShellHooks.markerPlotConfig;
    // The dialog code reaches the record through this hook, so it is in place before any dialog is
    // filled.
    gMrkShellHooks.markerPlotConfig = recordWithOptions;
    (*(*doc)->options)->markerLength = 1000;  /* L = 200 cm; W = 150 cm */
    // Makes the options right away, so that o() can be used by the tests without a check for null.
    ASSERT_NE(recordWithOptions(doc), nullptr);
    // Within the range of 0.1 to 3.0 cm, so a dialog left untouched is not refused over item 59.
    r()->plot.markSize = 0.5;
  }
  void TearDown() override {
    gMrkShellHooks.markerPlotConfig = savedHook;
    SettingsDialogs::TearDown();
  }
  MrkOutputRec *r() { return *markerOutputRec(doc); }
  MrkPlotOptions *o() { return plotOptionsOf((PlotConfig **)markerOutputRec(doc)); }
  PlotConfig **(*savedHook)(MrkDoc **) = nullptr;
  DialogPtr filled() {
    DialogPtr d = open(kMarkerOutputDialog);
    EXPECT_EQ(initMarkerOutputItems(d), 1);
    return d;
  }
};

TEST_F(OutputSettings, LengthsAreCheckedInTheUnitShownAgainstTheirRanges) {
  // The range belongs to the length, not to the number typed: 0.05 in is 0.127 cm and passes the
  // lower limit of 0.1 cm, while 0.03 in is 0.076 cm and fails.
  const struct {
    short item;
    const char *typed;
    bool inches;
    int ok;
  } cases[] = {
      {60, "10", false, 1}, {64, "10", false, 1}, {89, "10", false, 1},
      {60, "10.01", false, 0}, {64, "10.01", false, 0}, {89, "10.01", false, 0},
      {59, "0.1", false, 1}, {59, "3.0", false, 1}, {59, "0.09", false, 0}, {59, "3.01", false, 0},
      {59, "0.05", true, 1}, {59, "0.03", true, 0}, {59, "0", false, 0},
      {13, "-1", false, 0}, {29, "abc", false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in item " + std::to_string(c.item));
    const double kept = r()->plot.markSize;
    DialogPtr d = filled();
    // Sets the radio buttons directly. A click would run the dialog's routine, which also converts
    // the lengths already shown.
    if (c.inches) setRadioGroup(d, 15, 2, std::vector<short>{14, 15}.data());
    type(d, c.item, c.typed);
    const long before = beeps();
    EXPECT_EQ(readMarkerOutputItems(d), c.ok);
    EXPECT_EQ(beeps() - before, c.ok ? 0 : 1);
    if (!c.ok) {
      EXPECT_EQ(r()->plot.markSize, kept);
    }
    // Accepted cases store their values. Left alone, the inch case would have the next dialog
    // filled and read in inches.
    r()->outMetric = 1;
    r()->plot.markSize = 0.5;
    r()->plot.distanceC = r()->plot.distanceB = o()->splitMarkMargin = 0.0;
  }
}

TEST_F(OutputSettings, PercentModeStoresNoTargetsAndShowsTheBaseAsAHundred) {
  // Starts in length mode with targets against a marker of 200 by 150 cm, which makes the factors
  // 1 along and 75 / 150 = 0.5 across.
  r()->factorsAsPercent = 0;
  r()->lengthTarget = 200.00005;  /* within the tolerance of the used length */
  r()->widthTarget = 75;
  DialogPtr d = filled();
  EXPECT_TRUE(isCtlItemOn(d, 84));
  click(d, 83, markerOutputItemHit);
  EXPECT_TRUE(isCtlItemOn(d, 83));
  EXPECT_EQ(text(d, 17), "100.0");
  EXPECT_EQ(text(d, 25), "50.0");
  EXPECT_EQ(text(d, 18), "%");
  ASSERT_EQ(readMarkerOutputItems(d), 1);
  EXPECT_EQ(r()->factorsAsPercent, 1);
  // -1 marks a target as not set; in percent mode the factors alone hold the scale.
  EXPECT_EQ(r()->lengthTarget, -1.0);
  EXPECT_EQ(r()->widthTarget, -1.0);
  EXPECT_NEAR(r()->plot.scaleX, 1.0, 1e-12);
  EXPECT_NEAR(r()->plot.scaleY, 0.5, 1e-12);
  EXPECT_EQ(gOutputChanged, 1);

  /* Back to lengths: the lengths the factors stand for. */
  d = filled();
  click(d, 84, markerOutputItemHit);
  // With no targets stored, the lengths are worked out from the factors: 1.0 x 200 and 0.5 x 150.
  EXPECT_EQ(text(d, 17), "200.0");
  EXPECT_EQ(text(d, 25), "75.0");
}

TEST_F(OutputSettings, AnEmptyMarkerKeepsItsFactorsInPercent) {
  (*(*doc)->options)->markerLength = 0;
  DialogPtr d = filled();
  // With a length of 0 no factor can be expressed as a length, so percent mode is where the dialog
  // starts, and the click below is turned back with a beep.
  ASSERT_TRUE(isCtlItemOn(d, 83));
  click(d, 84, markerOutputItemHit);
  EXPECT_TRUE(isCtlItemOn(d, 83));
  EXPECT_EQ(beeps(), 1);
  /* A record left in length mode is not stored with a factor against a length of 0. */
  setRadioGroup(d, 84, 2, std::vector<short>{83, 84}.data());
  type(d, 17, "120");
  EXPECT_EQ(readMarkerOutputItems(d), 0);
  EXPECT_EQ(r()->plot.scaleX, 1.0);
  double factor = 0;
  // The failure is reported by the 0 returned, yet the factor is still written: it goes from 0 to
  // the neutral 1.0.
  EXPECT_EQ(lengthToFactor(120, kFactorAlong, true, &factor), 0);
  EXPECT_EQ(factor, 1.0);
}

TEST_F(OutputSettings, TheUnitRadioConvertsTheLengthsShown) {
  r()->plot.plotWidth = 150.0;
  DialogPtr d = filled();
  EXPECT_EQ(text(d, 13), "150.0");
  click(d, 15, markerOutputItemHit);
  // 150 / 2.54 is 59.055, which one decimal rounds to 59.1.
  EXPECT_EQ(text(d, 13), "59.1");
  EXPECT_EQ(text(d, 90), "in");
  ASSERT_EQ(readMarkerOutputItems(d), 1);
  // The value stored comes from the text shown and is kept in cm: 59.1 x 2.54 = 150.114, not the
  // 150 from before the switch.
  EXPECT_NEAR(r()->plot.plotWidth, 59.1 * 2.54, 1e-9);
  EXPECT_EQ(r()->outMetric, 0);
}

TEST_F(OutputSettings, ModePairsAndLabelRadiosSetTheirFields) {
  DialogPtr d = filled();
  // Hidden for as long as check box 28 is off, which is how the cleared options fill the dialog.
  EXPECT_FALSE(IsDialogItemVisible(d, 74));
  click(d, 28, markerOutputItemHit);  /* on: radio 74 chosen */
  EXPECT_TRUE(IsDialogItemVisible(d, 75));
  click(d, 70, markerOutputItemHit);
  click(d, 73, markerOutputItemHit);
  // The helper clears the other radio buttons of the run, also those of the other two groups, so
  // the three choices read below test as well how the dialog copes with that.
  click(d, 50, markerOutputItemHit);  /* its run of radio items spans three groups */
  click(d, 43, markerOutputItemHit);  /* the label of radio 55 */
  click(d, 8, markerOutputItemHit);
  type(d, 76, "Lot <7> & \"A\"");
  ASSERT_EQ(readMarkerOutputItems(d), 1);
  // The block and the line each stand either before or after, so exactly one flag of each pair is
  // 1.
  EXPECT_EQ(o()->infoBlockAfter, 0);
  EXPECT_EQ(o()->infoLineAfter, 1);
  EXPECT_EQ(o()->infoBlockBefore, 1);
  EXPECT_EQ(o()->infoLineBefore, 0);
  EXPECT_EQ(r()->plot.choiceA, 3);
  EXPECT_EQ(r()->plot.choiceB, 2);
  EXPECT_EQ(r()->plot.choiceC, 1);
  EXPECT_EQ(o()->plotNotches, 1);
  EXPECT_STREQ(o()->freeText, "Lot <7> & \"A\"");  /* stored as typed */
}

TEST_F(OutputSettings, TheCommandPointsTheDriversAtTheRecordOnlyWhileItRuns) {
  PlotConfig **before = gCurPlotConfig;
  EXPECT_EQ(doOutputSettings(), 0);  /* headless: Cancel */
  EXPECT_EQ(gCurPlotConfig, before);
  // PlotConfig is the first member of the record, which is what makes the casts between the two
  // handle types in these tests work.
  EXPECT_EQ(reinterpret_cast<void *>(&r()->plot), reinterpret_cast<void *>(r()));
}

}  // namespace

// The dialogs' texts are shown whole and no field hides a text: every label, check box and
// radio button's text fits its item in the dialog's font, and no edit field overlaps another
// item that shows text (the Marker Information, Output Settings and General preferences
// dialogs cut "Fabric weight (per sq m):", "… beyond their count" and "minutes (0: never)",
// and an Output Settings field stood over "Plot width:").
TEST_F(SettingsDialogs, EveryTextFitsItsItemAndNoFieldCoversAnother) {
  for (short id : {403, 404, 432}) {
    SCOPED_TRACE("dialog " + std::to_string(id));
    DialogPtr d = open(id);
    if (!d) continue;
    // StringWidth measures in the font of the current port, so the dialog's own port has to be
    // current.
    SetPortWindowPort(d);
    struct Item {
      short kind;
      Rect box;
      std::string text;
    };
    std::vector<Item> items;
    for (short n = 1; n <= CountDITL(d); n++) {
      short kind = 0;
      Handle h = nullptr;
      Rect box;
      GetDialogItem(d, n, &kind, &h, &box);
      // Without the disable bit removed, disabled texts would match none of the kinds compared
      // below.
      kind = (short)(kind & ~itemDisable);
      Str255 text = {0};
      if (kind == statText || kind == editText || kind == chkCtrl || kind == radCtrl) GetDialogItemText(d, n, text);
      // Stored before the checks that may skip an item, so that position n - 1 in the list is
      // always item n.
      items.push_back({kind, box, std::string((const char *)text + 1, text[0])});
      // An edit field can hold more text than it shows, so its width is not checked, and items
      // with an empty box have no room to measure.
      if (text[0] == 0 || kind == editText || box.right <= box.left) continue;
      /* A check box or radio button's text starts 18 pixels in, in the controls' font. */
      TextState port;
      // Saved because the control font is set for check boxes and radio buttons; put back after
      // measuring, so the next static text is measured in the dialog's font again.
      GetPortTextState(&port);
      if (kind != statText) {
        TextFont(0);
        TextSize(12);
      }
      // A check box 118 pixels wide leaves 100 for its text, while a static text of that width may
      // use the full 118.
      const short room = (short)(box.right - box.left - (kind == statText ? 0 : 18));
      EXPECT_LE(StringWidth(text), room) << "item " << n << " \"" << items.back().text << "\"";
      SetPortTextState(&port);
    }
    for (size_t a = 0; a < items.size(); a++) {
      if (items[a].kind != editText) continue;
      for (size_t b = 0; b < items.size(); b++) {
        const Item &o = items[b];
        if (b == a || o.box.right <= o.box.left || o.box.bottom <= o.box.top) continue;
        // Static items without text may lie under a field, but another edit field counts even when
        // it is empty.
        if (o.kind != editText && o.text.empty()) continue;
        Rect common;
        // SectRect gives false for boxes that merely touch, so fields may stand edge to edge with
        // their labels.
        EXPECT_FALSE(SectRect(&items[a].box, &o.box, &common))
            << "field " << a + 1 << " covers item " << b + 1 << " \"" << o.text << "\"";
      }
    }
  }
}

// The Output Settings' group frames are drawn once over the items; an item across a frame's
// edge erases that part of the edge when it is shown again (the information radios, shown when
// their check box is ticked, cut the first frame's lower edge).
TEST_F(SettingsDialogs, NoOutputSettingsItemStandsAcrossAGroupFrame) {
  DialogPtr d = open(404);
  ASSERT_NE(d, nullptr);
  // The items that hold the group frames. They are compared with the other items but not with one
  // another.
  const std::vector<short> frames = {80, 66, 67, 68, 69};
  auto boxOf = [&](short n) {
    short kind = 0;
    Handle h = nullptr;
    Rect box;
    GetDialogItem(d, n, &kind, &h, &box);
    return box;
  };
  for (short f : frames) {
    const Rect frame = boxOf(f);
    for (short n = 1; n <= CountDITL(d); n++) {
      if (std::find(frames.begin(), frames.end(), n) != frames.end()) continue;
      const Rect box = boxOf(n);
      Rect common;
      // Items wholly outside the frame are fine, as are items with an empty box; only those that
      // share some area with it go on to the next check.
      if (box.right <= box.left || box.bottom <= box.top || !SectRect(&frame, &box, &common)) continue;
      // An item that overlaps the frame must lie completely within it. Equal edges count as
      // inside, while reaching one pixel past a side fails.
      const bool inside = box.left >= frame.left && box.right <= frame.right && box.top >= frame.top &&
                          box.bottom <= frame.bottom;
      EXPECT_TRUE(inside) << "item " << n << " across frame " << f;
    }
  }
}
