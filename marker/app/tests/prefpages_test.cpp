/*
 * prefpages_test.cpp: the marker's preference pages on their own templates: what each page
 * shows of the record, what it stores back and what it refuses, the file-name checks, the plot
 * page's configurations and units, and a confirmed general page writing the file.
 */
#include "marker/app/prefs/prefpages.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/prefs/mrkprefsdlg.h"
#include "marker/app/prefs/plotpage.h"
#include "marker/app/tests/prefstestutil.h"
#include "platform/display/headless.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/dialogitems.h"
#include "services/ui/messages.h"
#include "services/ui/popupitems.h"
#include "services/ui/strutils.h"
#include "shell/prefsdialogs/prefsdialogs.h"

namespace {

namespace fs = std::filesystem;

using prefstest::namesList;
using prefstest::readSource;
const auto text = prefstest::itemText;
const auto type = prefstest::setText;

/* A click as the dialog manager sees it: the check box turned over, then the page's step. */
void clickCheck(DialogPtr d, short item, void (*step)(DialogPtr, short)) {
  // The value changes before the step runs, so a handler such as cutFilePageClick reads the new
  // state and can clear the boxes that exclude it.
  setCtlItemValue(d, item, GetDialogItemValue(d, item) ? 0 : 1);
  step(d, item);
}

// Gives a test its own resources, a factory record and a private preferences folder. The page
// tests then follow one path: set the record through r(), open a dialog, load it, change its
// items, store it, and compare the record again.
class PrefPages : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    disposeMrkPrefs();
    std::string source = readSource("alerts.txt") + readSource("strings.txt") + namesList() +
                         readSource("prefsfile.txt") + readSource("prefpages.txt");
    useResources(source.c_str());
    SetFrameSize(1024, 768);
    // The process id keeps test programs running side by side apart. Tests in one process share
    // the path, so the tree is removed before it is built again.
    root = fs::path(::testing::TempDir()) / ("prefpages_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data" / "vestamo");
    // The last argument overwrites an inherited value, which keeps the preferences of whoever runs
    // the tests out of reach.
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    // Static because gPlotConfigs still points here after SetUp has returned; a local array would
    // leave it dangling.
    static MrkPlotConfigRec room[kMrkMaxPlotConfigs];
    gPlotConfigs = reinterpret_cast<PlotDeviceRec *>(room);
    resetMrkPrefsToFactory();
    setMrkPrefsH(newMrkPrefs());
    ASSERT_NE(mrkPrefsH(), nullptr);
    // The beep counter runs on through the whole process, so its value now is the zero point for
    // beeped().
    beeps = tbSoundBeepCount();
    clearMessageLog();
    // GetMenuHandle finds menus in the menu list alone, so they have to be inserted; hierMenu
    // lists them without giving them a title in the menu bar.
    for (short id : {413, 414, 424, 425, 426})
      if (MenuHandle m = GetMenu(id)) InsertMenu(m, hierMenu);
  }
  // Undoes the state that would outlast a test: dialog, menus, record, waiting events, folder and
  // factory globals. A test that disposes its own dialog must set the member back to null, or it
  // would be disposed twice here.
  void TearDown() override {
    if (dialog) DisposeDialog(dialog);
    for (short id : {413, 414, 424, 425, 426})
      if (MenuHandle m = GetMenuHandle(id)) DisposeMenu(m);
    disposeMrkPrefs();
    FlushEvents(everyEvent, 0);
    fs::remove_all(root);
    resetMrkPrefsToFactory();
    UiTest::TearDown();
  }
  // The member takes ownership and TearDown disposes it, so a second open needs the first dialog
  // disposed beforehand. A null dialog is reported with EXPECT because gtest's ASSERT macros can't
  // be used in a function that returns a value.
  DialogPtr open(short id) {
    dialog = GetNewDialog(id, nullptr, reinterpret_cast<WindowPtr>(-1));
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }
  // Follows the handle afresh at each call, so a test does not keep a pointer into a record that
  // has since been replaced.
  MrkPrefsRec *r() { return *mrkPrefsH(); }
  long beeped() const { return tbSoundBeepCount() - beeps; }
  fs::path prefsFile() const { return root / "data" / "vestamo" / "Vestamo Marker Preferences"; }

  fs::path root;
  DialogPtr dialog = nullptr;
  long beeps = 0;
};

// Rejection covers separators, a colon, control characters, dot names and device names. Device
// names match in either case and with an ending or trailing space ("con.txt", "AUX "), but as the
// whole name: "CONSOLE" and "COM10" pass. The empty name passes too, so a page that needs a name
// must check for that itself.
TEST(PrefPageNames, OnlyPlainFileNamesPass) {
  struct Case {
    const char *name;
    bool ok;
  } cases[] = {{"PLT", true},   {"cut-file_2", true}, {"", true},      {"../X", false},
               {"a/b", false},  {"a\\b", false},      {"C:x", false},  {"..", false},
               {".", false},    {"CON", false},       {"con.txt", false}, {"COM1", false},
               {"LPT9", false}, {"COM10", true},      {"CONSOLE", true}, {"a\tb", false},
               {"x..y", false}, {"AUX ", false}};
  for (const Case &c : cases) {
    Str255 p;
    cStrToPStr(c.name, p);
    EXPECT_EQ(isPlainFileName(p) != 0, c.ok) << c.name;
  }
}

TEST_F(PrefPages, AConfirmedGeneralPageWritesTheFileEvenWhenNothingChanged) {
  disposeMrkPrefs();  /* the page runner makes its own record */
  installMrkPrefsPages();
  ASSERT_FALSE(fs::exists(prefsFile()));
  // The dialog call returns only when the dialog is over, so the key that ends it must already be
  // queued: Return here, Escape in the second run.
  uitest::postKey('\r', 0x24);
  doMrkPrefsDialog(kMrkPrefsPageGeneral);
  EXPECT_TRUE(fs::exists(prefsFile()));
  // The file from the confirmed run has to go, or the check after the cancelled run could not tell
  // whether anything was written.
  fs::remove(prefsFile());
  /* Cancelled: nothing written. */
  uitest::postKey(0x1B, 0x35);
  doMrkPrefsDialog(kMrkPrefsPageGeneral);
  EXPECT_FALSE(fs::exists(prefsFile()));
  // The page table and hooks are process-wide and TearDown does not touch them, so they are
  // cleared here for the tests that follow.
  for (auto &p : gMrkPrefsPages) p = nullptr;
  gMrkPrefsFontsChangedHook = nullptr;
  gMrkPrefsRenumberHook = nullptr;
}

TEST_F(PrefPages, TheGeneralPageShowsMinutesAndKeepsThePlotTextsAsTyped) {
  open(kGeneralPageId);
  // The record holds seconds and the page shows minutes: 600 / 60 gives "10.0", and the typed 2.5
  // comes back as 2.5 * 60 = 150.
  r()->autoSaveSeconds = 600;
  loadGeneralPage(dialog);
  EXPECT_EQ(text(dialog, 14), "10.0");
  EXPECT_EQ(GetDialogItemValue(dialog, 13), 1);
  type(dialog, 14, "2.5");
  type(dialog, 24, "Cut \"A\"; <1>");
  // Setting a value directly runs no click step, so both radio buttons of the pair are set by
  // hand; item 12 on and 13 off stores units 2.
  setCtlItemValue(dialog, 12, 1);
  setCtlItemValue(dialog, 13, 0);
  ASSERT_EQ(storeGeneralPage(dialog), 1);
  EXPECT_EQ(r()->autoSaveSeconds, 150);
  EXPECT_EQ(r()->units, 2);
  // A Pascal string keeps its length in byte 0 and its text from byte 1, with no terminator to
  // rely on.
  EXPECT_EQ(std::string(reinterpret_cast<char *>(r()->plotTextLine1) + 1, r()->plotTextLine1[0]),
            "Cut \"A\"; <1>");
  EXPECT_EQ(gPrefsChanged, 1);
}

TEST_F(PrefPages, TheUnitsPageConvertsOnlyTheConvertedLengths) {
  for (int16_t units : {1, 2}) {
    SCOPED_TRACE(units);
    r()->units = units;
    r()->paramValue1 = 900;
    r()->paramValue2 = 20000;
    open(kUnitsPageId);
    loadUnitsPage(dialog);
    // paramValue1 is held in tenths of a centimetre: 900 / 10 = 90.0 cm, or 900 / 25.4 = 35.4 in.
    // Going back, a typed 10 becomes 100 or 254. Item 21 reads 20.0 under both units, since 20000
    // is just divided by 1000.
    EXPECT_EQ(text(dialog, 15), units == 1 ? "90.0" : "35.4");
    EXPECT_EQ(text(dialog, 21), "20.0");
    EXPECT_EQ(text(dialog, 16), units == 1 ? "cm" : "in");
    EXPECT_FALSE(IsDialogItemVisible(dialog, 36));
    type(dialog, 15, "10");
    setPopupIndex(dialog, 33, 2);
    ASSERT_EQ(storeUnitsPage(dialog), 1);
    // Compared with a tolerance because 2.54 has no exact binary form, so the product may be off
    // in its last digits.
    EXPECT_NEAR(r()->paramValue1, units == 1 ? 100 : 254, 1e-9);
    EXPECT_EQ(r()->paramValue2, 20000);
    EXPECT_EQ(r()->paramPopupIndex, 2);
    DisposeDialog(dialog);
    // Cleared so that the next pass can open its own dialog and TearDown does not dispose this one
    // again.
    dialog = nullptr;
  }
}

TEST_F(PrefPages, TheFontsPageRefusesSizesOutOfRangeAndItsResetStoresNothing) {
  open(kFontsPageId);
  loadFontsPage(dialog);
  EXPECT_EQ(text(dialog, 9), std::to_string(r()->labelSizeSmall));
  // One value beyond either end of the range. A refusal returns 0, leaves the record alone and
  // beeps once, which makes the two beeps counted below.
  for (const char *bad : {"5", "129"}) {
    type(dialog, 9, bad);
    const int32_t before = r()->labelSizeSmall;
    EXPECT_EQ(storeFontsPage(dialog), 0) << bad;
    EXPECT_EQ(r()->labelSizeSmall, before);
  }
  EXPECT_EQ(beeped(), 2);
  r()->paneSize = 150;
  // The reset writes to the dialog's fields and not to the record: item 15 shows 40 while paneSize
  // stays 150 until the store. It also replaces the refused 129 left in item 9, without which the
  // store would fail again.
  resetFontsPage(dialog);
  EXPECT_EQ(text(dialog, 15), "40");
  EXPECT_EQ(r()->paneSize, 150);
  EXPECT_FALSE(fs::exists(prefsFile()));
  ASSERT_EQ(storeFontsPage(dialog), 1);
  EXPECT_EQ(r()->paneSize, 40);
  EXPECT_EQ(r()->labelSizeSmall, 10);
}

TEST_F(PrefPages, TheFontPopUpsShowAndReturnTheFont) {
  open(kFontsPageId);
  fillFontPopup(dialog, 7, 20);
  ASSERT_GT(GetDialogItemMaximum(dialog, 7), 1);
  EXPECT_EQ(getFontPopup(dialog, 7), 20);
  MenuHandle m = GetDialogItemPopupMenu(dialog, 7);
  // findFontMenuItem counts from 0 and the control's value from 1, hence the subtraction; -1 is
  // left free to mean that no entry matches.
  EXPECT_EQ(findFontMenuItem(m, 20), GetDialogItemValue(dialog, 7) - 1);
  EXPECT_EQ(findFontMenuItem(m, 9999), -1);
  selectFontPopup(dialog, 7, 9999);  /* a font no entry stands for: the first entry */
  EXPECT_EQ(GetDialogItemValue(dialog, 7), 1);
  EXPECT_EQ(getFontPopup(dialog, 5), -1);  /* no pop-up */
}

TEST_F(PrefPages, TheCutFilePageSwitchesItsBoxesAndRefusesPathsAsExtension) {
  open(kCutFilePageId);
  loadCutFilePage(dialog);
  EXPECT_EQ(text(dialog, 66), "ICT");
  setCtlItemValue(dialog, 14, 1);
  setCtlItemValue(dialog, 15, 1);
  // Item 19 and the pair 14 and 15 exclude each other in both directions: turning 19 on clears the
  // pair, and turning 15 on afterwards clears 19.
  clickCheck(dialog, 19, cutFilePageClick);
  EXPECT_EQ(GetDialogItemValue(dialog, 19), 1);
  EXPECT_EQ(GetDialogItemValue(dialog, 14), 0);
  EXPECT_EQ(GetDialogItemValue(dialog, 15), 0);
  clickCheck(dialog, 15, cutFilePageClick);
  EXPECT_EQ(GetDialogItemValue(dialog, 19), 0);
  /* No folder: the folder box does not turn on. */
  clickCheck(dialog, 53, cutFilePageClick);
  EXPECT_EQ(GetDialogItemValue(dialog, 53), 0);
  for (const char *bad : {"../X", "a/b", "CON"}) {
    type(dialog, 66, bad);
    // Emptied in each pass so that the message checked below comes from this refusal and not from
    // the one before.
    clearMessageLog();
    EXPECT_EQ(storeCutFilePage(dialog), 0) << bad;
    EXPECT_EQ(gLastMessage, kMsgBadFileNameText);
    // Byte 0 is the length, so 3 means the extension loaded as "ICT" was not cut short or replaced
    // by the bad text.
    EXPECT_EQ(r()->cutFileExtension[0], 3);
    EXPECT_EQ(r()->cutFileFlag15, 0);
  }
  type(dialog, 66, "CUT");
  type(dialog, 25, "2.5");
  ASSERT_EQ(storeCutFilePage(dialog), 1);
  // Compares length and letters in one go. The octal escape ends at C, which is no octal digit, so
  // the literal begins with the byte 3 followed by CUT.
  EXPECT_EQ(memcmp(r()->cutFileExtension, "\3CUT", 4), 0);
  EXPECT_EQ(r()->cutFileValue1, 2.5);
  EXPECT_EQ(r()->cutFileFlag4, 1);  /* item 15 */
  type(dialog, 25, "x");
  EXPECT_EQ(storeCutFilePage(dialog), 0);
}

// The endings .bmp and .jpg are taken off in either case, while .png stays part of the name. A
// name that is nothing but an ending becomes empty, and the store still succeeds.
TEST_F(PrefPages, ThePicturePageHandsOnTheNameWithoutItsPictureEnding) {
  struct Case {
    const char *typed, *handed;
  } cases[] = {{"marker.bmp", "marker"}, {"MARKER.JPG", "MARKER"}, {"m.png", "m.png"},
               {".bmp", ""}};
  r()->pictureUseFile = 1;
  r()->pictureColor2 = 77;  /* not offered: the first button */
  open(kPicturePageId);
  loadPicturePage(dialog);
  EXPECT_EQ(GetDialogItemValue(dialog, 29), 1);
  // A group's buttons have consecutive item numbers, so the first item plus the colour's index
  // gives the button; the text group starts at 35.
  EXPECT_EQ(GetDialogItemValue(dialog, 35 + pictureColorIndex(10)), 1);
  for (const Case &c : cases) {
    type(dialog, 49, c.typed);
    // Set back in each pass, because a 1 left by the previous store would hide one that failed to
    // set it.
    gPicturePageConfirmed = 0;
    ASSERT_EQ(storePicturePage(dialog), 1) << c.typed;
    EXPECT_EQ(std::string(reinterpret_cast<char *>(gPictureName) + 1, gPictureName[0]), c.handed);
    EXPECT_EQ(gPicturePageConfirmed, 1);
  }
  // The record began with 77, which has no button. Loading turned on the first button of the
  // group, item 29, and storing wrote that button's colour, 0.
  EXPECT_EQ(r()->pictureColor2, 0);
  /* Choosing in one colour group keeps the others. */
  setCtlItemValue(dialog, 23 + 2, 1);
  picturePageClick(dialog, 25);
  EXPECT_EQ(GetDialogItemValue(dialog, 25), 1);
  EXPECT_EQ(GetDialogItemValue(dialog, 29), 1);
  type(dialog, 49, "../up");
  EXPECT_EQ(storePicturePage(dialog), 0);
  // The bad name is removed first, so that the zero in the size field is the one reason left for a
  // refusal.
  type(dialog, 49, "");
  type(dialog, 44, "0");
  EXPECT_EQ(storePicturePage(dialog), 0);
}

// Each colour group of the picture page is one row beside its label, and the picture kind's
// pair stands right under its own: the four labels stood in one column and their groups
// further down and across the page, so no row could be told to its colour.
TEST_F(PrefPages, ThePicturePagesGroupsStandBesideTheirLabels) {
  open(kPicturePageId);
  ASSERT_NE(dialog, nullptr);
  auto box = [&](short item) {
    short kind = 0;
    Handle h = nullptr;
    Rect r;
    GetDialogItem(dialog, item, &kind, &h, &r);
    return r;
  };
  const struct Row {
    short label, first;
    const char *name;
  } rows[] = {{5, 29, "Pieces:"}, {6, 17, "Piece fill:"}, {7, 23, "Background:"}, {8, 35, "Texts:"}};
  // StringWidth measures with the font of the current port, so port, font and size are set before
  // any text is compared with its item.
  SetPortWindowPort(dialog);
  TextFont(0);
  TextSize(12);
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(text(dialog, row.label), row.name);
    const Rect l = box(row.label);
    // Moves along the row: it starts at the label's right edge and then takes that of the button
    // just checked, so each gap is measured from the nearest neighbour.
    short right = l.right;
    for (short b = 0; b < 6; b++) {
      const Rect r = box((short)(row.first + b));
      // This and the next check together say that the two vertical spans overlap; the tops need
      // not be equal.
      EXPECT_LT(r.top, l.bottom) << "button " << b << " on the label's line";
      EXPECT_GT(r.bottom, l.top) << "button " << b << " on the label's line";
      EXPECT_GE(r.left, right) << "button " << b << " right of the label and the button before";
      EXPECT_LE(r.left - right, 8) << "button " << b << " close to what stands before it";
      Str255 t;
      GetDialogItemText(dialog, (short)(row.first + b), t);
      // 18 pixels of the button's width do not count as room for text, so a button 80 wide may
      // carry at most 62 pixels of it.
      EXPECT_LE(StringWidth(t), r.right - r.left - 18) << "button " << b << " shows its text whole";
      right = r.right;
    }
  }
  const Rect pic = box(41), colour = box(42), bw = box(43);
  EXPECT_EQ(colour.left, pic.left);
  EXPECT_GE(colour.top, pic.bottom);
  EXPECT_LE(colour.top - pic.bottom, 8);
  EXPECT_GE(bw.top, colour.bottom);
  EXPECT_LE(bw.top - colour.bottom, 8);
  /* The size and the four margins: each field on its label's line, right after it. */
  const struct Field {
    short label, field;
  } fields[] = {{56, 44}, {57, 61}, {58, 62}, {59, 63}, {60, 64}};
  for (const Field &f : fields) {
    const Rect l = box(f.label), e = box(f.field);
    EXPECT_LT(e.top, l.bottom) << "field " << f.field;
    EXPECT_GT(e.bottom, l.top) << "field " << f.field;
    EXPECT_GE(e.left, l.right) << "field " << f.field;
    EXPECT_LE(e.left - l.right, 8) << "field " << f.field;
    Str255 t;
    GetDialogItemText(dialog, f.label, t);
    EXPECT_LE(StringWidth(t), l.right - l.left) << "label " << f.label << " shows its text whole";
  }
}

// Adds two configurations, A in use and B beside it, and opens the plot page without loading it,
// so a test can still change the record before loadPlotPage reads it.
class PlotPage : public PrefPages {
 protected:
  void SetUp() override {
    PrefPages::SetUp();
    MrkPrefsRec *p = r();
    p->configCount = 2;
    p->configIndex = 0;
    memset(&p->configs[0], 0, sizeof p->configs[0] * 2);
    // Two bytes are the whole Pascal string, length 1 and one letter; the rest of the field is
    // already zero.
    memcpy(p->configs[0].configName, "\1A", 2);
    memcpy(p->configs[1].configName, "\1B", 2);
    // 2.54 cm is exactly one inch, which makes the converted texts easy to check.
    p->configs[0].outputValueA = 2.54;
    p->configs[1].outputValueA = 10;
    p->configs[0].deviceType = 7;
    p->configs[1].deviceType = 23;
    p->configs[0].outputScale = p->configs[1].outputScale = 1;
    open(kPlotPageId);
  }
  void TearDown() override {
    disposePopupItems();
    PrefPages::TearDown();
  }
};

TEST_F(PlotPage, DeviceTypesAndPositionsAreEachOthersInverse) {
  // Each type must have a position, and that position must lead back to the type. 0 is the answer
  // for a value outside the table, so it can't count as a position.
  for (short t = 1; t <= kDeviceCount; t++) {
    const short p = devicePositionOfType(t);
    ASSERT_GE(p, 1);
    EXPECT_EQ(deviceTypeOfPosition(p), t);
  }
  EXPECT_EQ(devicePositionOfType(23), 2);
  EXPECT_EQ(deviceTypeOfPosition(12), 25);
  EXPECT_EQ(devicePositionOfType(0), 0);
  EXPECT_EQ(deviceTypeOfPosition(33), 0);
}

TEST_F(PlotPage, InInchesALengthShowsConvertedAndStaysWhenConfirmed) {
  r()->plotUnitsMetric = 0;
  r()->plotValueB = 2.54;
  loadPlotPage(dialog);
  // The same 2.54 cm reads "1.0" in item 27 and "1.000" in item 13, as the two fields show
  // different numbers of decimals.
  EXPECT_EQ(text(dialog, 27), "1.0");
  EXPECT_EQ(text(dialog, 13), "1.000");
  EXPECT_EQ(text(dialog, 116), "in");
  ASSERT_EQ(storePlotPage(dialog), 1);
  // Exact equality on purpose: confirming the page without typing must not shift a length by even
  // a rounding error.
  EXPECT_EQ(r()->plotValueB, 2.54);
  EXPECT_EQ(r()->configs[0].outputValueA, 2.54);
  EXPECT_EQ(r()->configs[0].deviceType, 7);
}

TEST_F(PlotPage, ItemSeventySevenTakesATenthToThreeCentimetres) {
  loadPlotPage(dialog);
  struct Case {
    const char *typed;
    bool ok;
  } cases[] = {{"0.1", true}, {"3", true}, {"0.05", false}, {"3.5", false}};
  for (const Case &c : cases) {
    type(dialog, 77, c.typed);
    // Put back before each store, so a refusal shows as an untouched 0.5 and not as what the last
    // accepted case left. Both limits, 0.1 and 3, are themselves accepted.
    r()->plotValueE = 0.5;
    EXPECT_EQ(storePlotPage(dialog), c.ok ? 1 : 0) << c.typed;
    if (c.ok) EXPECT_EQ(r()->plotValueE, atof(c.typed));
    else EXPECT_EQ(r()->plotValueE, 0.5);
  }
}

TEST_F(PlotPage, TheUnitRadioConvertsWhatIsShownSoOkStoresWhatTheUserSees) {
  r()->plotValueA = 2.54;
  loadPlotPage(dialog);
  EXPECT_EQ(text(dialog, 17), "2.5");
  // False selects inches. The fields are converted at once, but the record is checked for the new
  // unit only after the store.
  switchPlotUnit(dialog, false);
  EXPECT_EQ(text(dialog, 17), "1.0");
  EXPECT_EQ(text(dialog, 13), "1.000");
  EXPECT_EQ(text(dialog, 116), "in");
  ASSERT_EQ(storePlotPage(dialog), 1);
  // The field had shown 2.5 for 2.54 cm. The store must give back the full 2.54, so the rounding
  // on screen is not allowed to reach the record.
  EXPECT_EQ(r()->plotValueA, 2.54);
  EXPECT_EQ(r()->plotUnitsMetric, 0);
  /* A length typed after the switch is read in inches. */
  type(dialog, 17, "2");
  ASSERT_EQ(storePlotPage(dialog), 1);
  EXPECT_NEAR(r()->plotValueA, 5.08, 1e-12);
}

TEST_F(PlotPage, DeletingRefusesTheSelectedAndTheOnlyConfiguration) {
  loadPlotPage(dialog);
  deletePlotConfig(dialog);  /* the one in use */
  EXPECT_EQ(gPlotPage.count, 2);
  EXPECT_EQ(beeped(), 1);
  // Menu entries count from 1 and gPlotPage.shown from 0. Choosing an entry shows that
  // configuration but does not put it in use, so B can be deleted while A stays selected.
  choosePlotConfig(dialog, 2);
  EXPECT_EQ(gPlotPage.shown, 1);
  EXPECT_EQ(text(dialog, 13), "10.000");
  deletePlotConfig(dialog);
  EXPECT_EQ(gPlotPage.count, 1);
  EXPECT_EQ(gPlotPage.selected, 0);
  EXPECT_EQ(gPlotPage.shown, 0);
  // A is now both the one in use and the last one left, so the deletion is refused with the second
  // beep.
  deletePlotConfig(dialog);
  EXPECT_EQ(gPlotPage.count, 1);
  EXPECT_EQ(beeped(), 2);
  ASSERT_EQ(storePlotPage(dialog), 1);
  EXPECT_EQ(r()->configCount, 1);
  EXPECT_EQ(r()->configIndex, 0);
  /* "Use This One" on the second of two moves the check mark and the stored index. */
  r()->configCount = 2;
  loadPlotPage(dialog);
  choosePlotConfig(dialog, 2);
  // The commands follow the configurations, so their numbers move with the count: with two, entry
  // 4 is the new configuration and entry 5 puts the shown one in use.
  choosePlotConfig(dialog, (short)(gPlotPage.count + 3));
  EXPECT_EQ(gPlotPage.selected, 1);
  ASSERT_EQ(storePlotPage(dialog), 1);
  EXPECT_EQ(r()->configIndex, 1);
}

TEST_F(PlotPage, ANewConfigurationNeedsANameAndRoomForIt) {
  loadPlotPage(dialog);
  const short newEntry = (short)(gPlotPage.count + 2);
  uitest::postKey('\r', 0x24);  /* the name prompt confirmed empty */
  choosePlotConfig(dialog, newEntry);
  EXPECT_EQ(gPlotPage.count, 2);
  // The count alone is pushed to the limit and no slots are filled, as the test is about the check
  // for room. The new entry's number moves along to the limit plus 2.
  gPlotPage.count = kMrkMaxPlotConfigs;
  // Taken here so that the result does not depend on whether the empty name beeped.
  const long before = beeped();
  choosePlotConfig(dialog, (short)(kMrkMaxPlotConfigs + 2));
  EXPECT_EQ(gPlotPage.count, kMrkMaxPlotConfigs);
  EXPECT_EQ(beeped(), before + 1);
}

}  // namespace
