// The display preferences dialog driven by posted input: the colour pop-ups and what they store,
// the windows invalidated afterwards, the standard fonts, the display options and page, and the
// file written on every OK.
#include "prefsdialogstest.h"

#include <string.h>

#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "output/draw/drawcolors.h"
#include "output/draw/drawglobals.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/prefsglobals.h"
#include "services/prefs/windowprefs.h"
#include "shell/prefsdialogs/displayprefs.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/tests/settle.h"

namespace {

using prefstest::PrefsDialogTest;

const RGBColor kOwn = {1000, 2000, 3000};

class DisplayPrefs : public PrefsDialogTest {
 protected:
  void SetUp() override {
    PrefsDialogTest::SetUp();
    gDefUnits = kUnitsMetric;
    gLabelFont = 3;
    gScreenFont = 4;
    gLabelSizeSmall = 10;
    gLabelSizeLarge = 12;
    gBufferedDrawing = 1;
    gPatColorIndex = 0;
    gPatColor = gColorTable[0];
    gWindowBackOn = 1;
    gWindowBackColorIndex = 6;
    gWindowBackColor = gColorTable[6];
    pieceMenu_ = GetMenu(kPieceColorMenuId);
    backMenu_ = GetMenu(kBackColorMenuId);
    ASSERT_NE(pieceMenu_, nullptr);
    ASSERT_NE(backMenu_, nullptr);
  }
  void TearDown() override {
    DisposeMenu(pieceMenu_);
    DisposeMenu(backMenu_);
    while (WindowPtr w = nextPWindow(GetWindowList())) disposePWindow(w);
    PrefsDialogTest::TearDown();
  }
  /* A pattern window whose document holds one square pattern, drawn and settled. */
  PatRec **openWindowWithPattern() {
    initDocWindows();
    EXPECT_EQ(newUntitledPWindow(), 1);
    PatRec **pat = newPat();
    const DPoint aPt[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    Handle h = NewHandle((Size)sizeof aPt);
    memcpy(*h, aPt, sizeof aPt);
    VertexRec *ring = makeBoundFromPts(pat, 4, h);
    DisposeHandle(h);
    EXPECT_EQ(addPatWithBound(gCurPatDoc, pat, ring, 0), 1);
    settleWindowEvents();
    (*pat)->upkeep &= (uint8_t)~kUpkeepPolyStale;
    return pat;
  }
  MenuHandle pieceMenu_ = nullptr, backMenu_ = nullptr;
};

TEST_F(DisplayPrefs, NoPieceColourKeepsTheColourAndInvalidatesEveryWindowWithStaleRegions) {
  PatRec **pat = openWindowWithPattern();
  RGBColor before = gPatColor;
  choosePopup(kDisplayPrefsDialogId, 14, pieceMenu_, 2, 1);
  click(kDisplayPrefsDialogId, 1);
  doPrefsDialog(9);
  EXPECT_EQ(gPatColorIndex, -1);
  EXPECT_EQ(gBufferedDrawing, 0);
  EXPECT_TRUE(equalRGB(gPatColor, before));
  EXPECT_TRUE(saved());
  EXPECT_TRUE((*pat)->upkeep & kUpkeepPolyStale);
  EventRecord e;
  EXPECT_TRUE(EventAvail(updateMask, &e));
}

TEST_F(DisplayPrefs, AStandardColourIsStoredByIndexAndAWhiteBackgroundTurnsTheBackgroundOff) {
  choosePopup(kDisplayPrefsDialogId, 14, pieceMenu_, 2, 5);
  click(kDisplayPrefsDialogId, 1);
  doPrefsDialog(9);
  EXPECT_EQ(gPatColorIndex, 3);
  EXPECT_TRUE(equalRGB(gPatColor, gColorTable[3]));
  EXPECT_EQ(gBufferedDrawing, 1);
  /* The user's own colour, white: the chooser is not scripted here, so the choice is made on the
     dialog as the colour pop-up leaves it. */
  setPrefsH(makePrefsRec());
  DialogPtr d = GetNewDialog(kDisplayPrefsDialogId, nullptr, reinterpret_cast<WindowPtr>(-1));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(setupDisplayPrefs(d), 1);
  const RGBColor white = {65535, 65535, 65535};
  setDisplayColorChoice(d, 2, kOwnColorEntry, white);
  EXPECT_EQ(applyDisplayPrefs(d), 1);
  EXPECT_EQ((*prefsH())->backColorOn, 0);
  EXPECT_EQ((*prefsH())->backColorIndex, 8);
  EXPECT_TRUE(equalRGB((*prefsH())->backColor, white));
  /* Another own colour keeps the background on; no background colour is white and off. */
  setDisplayColorChoice(d, 2, kOwnColorEntry, kOwn);
  EXPECT_EQ(applyDisplayPrefs(d), 1);
  EXPECT_EQ((*prefsH())->backColorOn, 1);
  EXPECT_TRUE(equalRGB((*prefsH())->backColor, kOwn));
  setDisplayColorChoice(d, 2, 1, kOwn);
  EXPECT_EQ(applyDisplayPrefs(d), 1);
  EXPECT_EQ((*prefsH())->backColorOn, 0);
  EXPECT_EQ((*prefsH())->backColorIndex, -1);
  EXPECT_TRUE(equalRGB((*prefsH())->backColor, white));
  disposeDisplayPrefs();
  DisposeDialog(d);
  disposePrefsRec();
}

TEST_F(DisplayPrefs, StandardFontsGiveFontThreeAndSizesTenAndTwelveWithoutTouchingColours) {
  gLabelFont = 20;
  gScreenFont = 22;
  gLabelSizeSmall = 14;
  gLabelSizeLarge = 18;
  click(kDisplayPrefsDialogId, 11);
  click(kDisplayPrefsDialogId, 1);
  doPrefsDialog(9);
  EXPECT_EQ(gLabelFont, 3);
  EXPECT_EQ(gScreenFont, 3);
  EXPECT_EQ(gLabelSizeSmall, 10);
  EXPECT_EQ(gLabelSizeLarge, 12);
  EXPECT_EQ(gPatColorIndex, 0);
  EXPECT_EQ(gWindowBackColorIndex, 6);
  EXPECT_EQ(gWindowBackOn, 1);
}

TEST_F(DisplayPrefs, OkWithoutChangesStillSavesOptionsAndPageInTheDocumentUnit) {
  gViewFlag17 = 1;
  gViewFlag21 = 0;
  click(kDisplayPrefsDialogId, 1);
  doPrefsDialog(9);
  EXPECT_TRUE(saved());
  EXPECT_EQ(gPatColorIndex, 0);

  std::filesystem::remove(prefsFile());
  gDefUnits = kUnitsImperial;
  click(kDisplayPrefsDialogId, 17);
  click(kDisplayPrefsDialogId, 21);
  retype(kDisplayPrefsDialogId, 32, "100");
  click(kDisplayPrefsDialogId, 1);
  doPrefsDialog(9);
  EXPECT_TRUE(saved());
  EXPECT_EQ(gViewFlag17, 0);
  EXPECT_EQ(gViewFlag21, 1);
  EXPECT_NEAR(gDefPageDim1, 254.0, 1e-9);

  /* A page side of 0 or a size out of range beeps and stores nothing. */
  std::filesystem::remove(prefsFile());
  clearBeepLog();
  retype(kDisplayPrefsDialogId, 33, "0");
  click(kDisplayPrefsDialogId, 1);
  doPrefsDialog(9);
  EXPECT_FALSE(saved());
  EXPECT_EQ(gLastBeepMessage, kMsgNotPositive);
  long before = tbSoundBeepCount();
  retype(kDisplayPrefsDialogId, 10, "129");
  click(kDisplayPrefsDialogId, 1);
  doPrefsDialog(9);
  EXPECT_FALSE(saved());
  EXPECT_EQ(tbSoundBeepCount() - before, 1);
  EXPECT_EQ(gLabelSizeLarge, 12);
}

}  // namespace

namespace {

// A font that no name of the font menu stands for (the application font of a fresh start) is
// offered as it is, so that OK keeps it.
TEST_F(DisplayPrefs, AFontWithoutANameIsKeptByOk) {
  gLabelFont = applFont;
  gScreenFont = 4;
  click(kDisplayPrefsDialogId, 1);
  doPrefsDialog(9);
  EXPECT_EQ(gLabelFont, applFont);
  EXPECT_EQ(gScreenFont, 4);
}

}  // namespace
