// Rulers drawn into a pattern window (label and tick steps, unsigned labels, the strip drawn
// after a scroll), the read-out angles, and the page-size dialog driven by posted clicks.
#include "shell/views/rulers.h"

#include <gtest/gtest.h>

#include <math.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "patmodel/docview.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/resources.h"
#include "tools/rescomp/rescomp.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogrunner.h"
#include "shell/views/zoom.h"
#include "shell/windows/furniture.h"
#include "shell/windows/tests/windowstest.h"

namespace {

// Checks rulers and dialog from outside, through the pixels in the frame buffer and through events
// queued in advance. RulersTest opens a pattern window with rulers on a 1000 by 1000 page; its
// helpers set the scale, redraw, and read the ruler bands back. PageDialogTest adds compiled
// dialog resources to that window. Its clicks and keys must be posted before run(), because
// doPageSizeDialog returns only when the dialog has ended. The plain TEST cases need no window and
// call the calculations directly.
constexpr uint32_t kFrameGrey = 0x616161;

class RulersTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    window_ = openWindow();
    ASSERT_NE(gCurPatDoc, nullptr);
    st()->dispA = (uint8_t)(st()->dispA | kDispARulers);
    setPageSize(gCurPatDoc, 1000, 1000);
    setRulerOffsets();
    layoutPWindow(window_);
  }
  DocStateRec *st() { return *(*gCurPatDoc)->state; }
  // zoom and pixelsPerCm describe the same scale and must be set together: 5 pixels per cm is zoom
  // 1, 10 is zoom 2. The scroll totals are worked out again afterwards because the page's size in
  // pixels has changed.
  void setPixelsPerCm(double ppc) {
    st()->zoom = ppc / 5.0;
    st()->pixelsPerCm = (float)ppc;
    setScrollTotalsFromPage(window_);
  }
  /* The window redrawn whole now, the ruler state brought in step. */
  void redrawWhole() {
    Rect port;
    GetWindowPortBounds(window_, &port);
    InvalWindowRect(window_, &port);
    settle();
  }
  uint32_t pixel(short h, short v) {
    Rect r;
    GetWindowContentRect(window_, &r);
    PixMap *p = *tbGetFramePixMap();
    // The top bits of rowBytes are flags and have to be masked off before it serves as the row
    // length. The frame holds 32-bit pixels, of which the highest byte is dropped so that only the
    // colour is compared.
    long rowBytes = p->rowBytes & rowBytesMask;
    const uint32_t *row = (const uint32_t *)(p->baseAddr + (long)(r.top + v - p->bounds.top) * rowBytes);
    return row[r.left + h - p->bounds.left] & 0xFFFFFF;
  }
  /* Window columns of the horizontal ruler's major lines: full-height grey columns. */
  std::vector<int> majorColumns() {
    std::vector<int> out;
    for (short h = gRulerLeft; h < gPWinRects[0].right; h++) {
      bool full = true;
      // One pixel of another colour in rows 29 to 51 rules the column out, which is how the
      // shorter ticks are kept apart from label lines.
      for (short v = 29; v < 52 && full; v++) full = pixel(h, v) == kFrameGrey;
      if (full) out.push_back(h);
    }
    return out;
  }
  // The horizontal band comes first, row by row, then the vertical one from row 52 down. An index
  // within the first band can be traced: with width w, index 2 * w + 5 is row 30, five columns
  // right of gRulerLeft.
  std::vector<uint32_t> bandPixels() {
    std::vector<uint32_t> out;
    Rect r = gPWinRects[0];
    for (short v = 28; v < 52; v++)
      for (short h = gRulerLeft; h < r.right; h++) out.push_back(pixel(h, v));
    for (short v = 52; v < r.bottom; v++)
      for (short h = gRulerBandLeft; h < gRulerLeft; h++) out.push_back(pixel(h, v));
    return out;
  }
  WindowPtr window_ = nullptr;
};

TEST(RulerSteps, LabelAndTickStepsFollowTheScale) {
  // The expected steps fit a factor of 5 / z rounded up: z = 2 gives 2.5, so 3, and hence label 15
  // and tick 3. For 4.99995 the factor must still be 1, so a value a hair below the base scale may
  // not double the steps.
  struct Case {
    double z;
    int n;
    int32_t label, tick;
  } aCase[] = {
      {5, 5, 5, 1}, {2, 5, 15, 3}, {10, 5, 5, 1}, {4.99995, 5, 5, 1}, {1, 5, 25, 5},
      {12.7, 12, 12, 1}, {2.54, 12, 24, 2},
  };
  for (const Case &c : aCase) {
    int32_t s = 0, m = 0;
    rulerSteps(c.z, c.n, &s, &m);
    EXPECT_EQ(s, c.label) << c.z;
    EXPECT_EQ(m, c.tick) << c.z;
  }
}

TEST_F(RulersTest, MetricMajorLinesStandEveryLabelStep) {
  struct Case {
    double ppc;
    int everyCm;
  } aCase[] = {{5, 5}, {2, 15}, {10, 5}};
  for (const Case &c : aCase) {
    setPixelsPerCm(c.ppc);
    redrawWhole();
    std::vector<int> cols = majorColumns();
    ASSERT_GE(cols.size(), 2u) << c.ppc;
    for (size_t i = 0; i < cols.size(); i++)
      EXPECT_EQ(cols[i], gRulerLeft + (int)lround(c.ppc * c.everyCm * (double)i)) << c.ppc << " #" << i;
  }
}

TEST_F(RulersTest, ImperialRulerIsLabelledEveryTwelveInches) {
  (*gCurPatDoc)->units = kUnitsImperial;
  // The sides are in the document's units, so this page is measured in inches and is set after the
  // change of units.
  setPageSize(gCurPatDoc, 400, 400);
  setPixelsPerCm(5);
  redrawWhole();
  std::vector<int> cols = majorColumns();
  ASSERT_GE(cols.size(), 2u);
  // 5 pixels per cm are 12.7 per inch, so twelve inches take 152.4 pixels, rounded to 152.
  EXPECT_EQ(cols[1] - cols[0], (int)lround(12 * 12.7));
}

TEST_F(RulersTest, NegativeValuesAreLabelledWithoutASign) {
  setPixelsPerCm(5);
  st()->readoutOrigin = makeDPt(10, 0);  /* 0 now stands 10 cm in: -5 and 5 are both shown */
  redrawWhole();
  std::vector<int> cols = majorColumns();
  ASSERT_GE(cols.size(), 3u);
  /* The label left of the line at -5 (cols[0]... the first at 0 cm is -10) equals the one at 5. */
  int minus5 = gRulerLeft + 25, plus5 = gRulerLeft + 75;
  for (short dh = -20; dh < 0; dh++)
    for (short v = 30; v < 42; v++)
      EXPECT_EQ(pixel((short)(minus5 + dh), v), pixel((short)(plus5 + dh), v)) << dh << "," << v;
}

TEST_F(RulersTest, TheStripDrawnAfterAScrollEqualsAFullRedraw) {
  setPixelsPerCm(5);
  redrawWhole();
  ScrollInfoRec *info = scrollInfoOf(window_);
  // Each scroll starts where the one before ended. Both signs are needed because the uncovered
  // strip lies on opposite sides, and the small steps test a strip narrower than a label interval.
  for (int32_t delta : {37, 120, -53, -4}) {
    beginScrollOnBar(info->hBar);
    short before = GetControlValue(info->hBar);
    SetControlValue(info->hBar, (short)(before + delta));
    // The value is read back from the bar, since a control limits what it is given to its own
    // range; the contents must move by what the bar really did.
    scrollContentsBy(window_, before, GetControlValue(info->hBar));
    settle();
    std::vector<uint32_t> scrolled = bandPixels();
    redrawWhole();
    std::vector<uint32_t> whole = bandPixels();
    ASSERT_EQ(scrolled.size(), whole.size());
    size_t nDiff = 0, first = 0;
    for (size_t i = 0; i < whole.size(); i++)
      if (scrolled[i] != whole[i] && nDiff++ == 0) first = i;
    EXPECT_EQ(nDiff, 0u) << delta << " first at " << first << " width " << (gPWinRects[0].right - gRulerLeft);
  }
  for (int32_t delta : {41, -17}) {
    beginScrollOnBar(info->vBar);
    short before = GetControlValue(info->vBar);
    SetControlValue(info->vBar, (short)(before + delta));
    scrollContentsBy(window_, before, GetControlValue(info->vBar));
    settle();
    std::vector<uint32_t> scrolled = bandPixels();
    redrawWhole();
    std::vector<uint32_t> whole = bandPixels();
    size_t nDiff = 0, first = 0;
    for (size_t i = 0; i < whole.size(); i++)
      if (scrolled[i] != whole[i] && nDiff++ == 0) first = i;
    EXPECT_EQ(nDiff, 0u) << "v " << delta << " first at " << first;
  }
}

TEST(ReadoutAngle, StraightDragsAndTheDegenerateOne) {
  // All drags start at (100, 100) and y grows downwards, so ending at y = 50 is upwards and gives
  // 90. The drag to (200, 0) goes 100 right and 100 up, hence 45. A drag of 0.00001 still counts
  // as told and gives 0.
  struct Case {
    DPoint to;
    double angle;
  } aCase[] = {
      {{100, 50}, 90}, {{100, 150}, -90}, {{50, 100}, 180}, {{150, 100}, 0},
      {{100.00001, 100.00001}, 0}, {{200, 0}, 45}, {{0, 200}, -135},
  };
  for (const Case &c : aCase) {
    // A start value outside the range of angles exposes a call that returns true without storing a
    // result.
    double a = 999;
    ASSERT_TRUE(dragAngle(makeDPt(100, 100), c.to, &a));
    EXPECT_NEAR(a, c.angle, 1e-9) << c.to.x << "," << c.to.y;
  }
}

/* ---- The page-size dialog ---- */

std::string readSource(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PageDialogTest : public RulersTest {
 protected:
  void SetUp() override {
    RulersTest::SetUp();
    std::string source = readSource("views.txt") + readSource("alerts.txt") + readSource("strings.txt");
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(rescomp::compileResourceText(source.c_str(), "views", bytes, error)) << error;
    // The process id in the name keeps test runs going on at the same time from overwriting each
    // other's resource file.
    path_ = ::testing::TempDir() + "views_" + std::to_string(getpid()) + ".rsrc";
    ASSERT_TRUE(rescomp::saveResourceFile(path_, bytes));
    ASSERT_EQ(OpenResFilePath(path_.c_str(), &refNum_), noErr);
    (*gCurPatDoc)->units = kUnitsMetric;
    setPageSize(gCurPatDoc, 100, 150);
  }
  void TearDown() override {
    // The file is closed before it is deleted, and both happen before the window of the base
    // fixture goes.
    CloseResFile(refNum_);
    unlink(path_.c_str());
    RulersTest::TearDown();
  }
  /* Input for dialog 413 as it will stand: clicks at its items' places (the template is
     placed by the rule, never moved here), keys into the field that has the focus. */
  void clickItem(short item) {
    // Indexed by item number less one, as top, left, bottom, right within the dialog. Items 3 to 5
    // are placeholders that only keep the later ones in place.
    static const Rect kItems[] = {
        {140, 250, 160, 320}, {140, 170, 160, 240}, {}, {}, {},
        {104, 20, 122, 150}, {104, 160, 122, 290}, {42, 100, 60, 180}, {72, 100, 90, 180}};
    positionDialogRes(FOUR_CC('D', 'L', 'O', 'G'), kPageSizeDialogId);
    Handle h = GetResource(FOUR_CC('D', 'L', 'O', 'G'), kPageSizeDialogId);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(*h);
    // A DLOG resource begins with its rectangle as big-endian 16-bit numbers, top before left. It
    // is read after the positioning, so the click for item 1 lands 150 below and 285 right of the
    // dialog's final corner.
    short top = (short)((p[0] << 8) | p[1]), left = (short)((p[2] << 8) | p[3]);
    const Rect &box = kItems[item - 1];
    Point g = {(short)(top + (box.top + box.bottom) / 2), (short)(left + (box.left + box.right) / 2)};
    headlessPostEvent(mouseDown, 0, g, 0);
    headlessPostEvent(mouseUp, 0, g, 0);
  }
  /* The width field has the focus with its text selected; Tab selects the height's. */
  void typeSides(const std::string &w, const std::string &h) {
    for (char c : w) key(c, 0x7F);
    key(9, 0x30);
    for (char c : h) key(c, 0x7F);
  }
  void key(char c, unsigned code) {
    Point p = {0, 0};
    // The message carries the key code in its second byte and the character in the lowest: Tab is
    // 0x3009.
    headlessPostEvent(keyDown, (code << 8) | (unsigned char)c, p, 0);
    headlessPostEvent(keyUp, (code << 8) | (unsigned char)c, p, 0);
  }
  long run() {
    long r = doPageSizeDialog();
    // Events the dialog did not use are thrown away, or they would reach the next dialog.
    FlushEvents(everyEvent, 0);
    settle();
    return r;
  }
  std::string path_;
  short refNum_ = 0;
};

TEST_F(PageDialogTest, SwitchingUnitsConvertsBothSidesAndBack) {
  clickItem(7);
  clickItem(1);
  EXPECT_EQ(run(), 1);
  EXPECT_EQ((*gCurPatDoc)->units, kUnitsImperial);
  // Sides are kept as whole units, so a round trip can lose a little: 100 cm is 39.37 inches and
  // becomes 39, which is 99.06 cm and comes back as 99. The height goes from 150 to 59 and back to
  // 150.
  EXPECT_EQ((*gCurPatDoc)->pageWidth, 39);
  EXPECT_EQ((*gCurPatDoc)->pageHeight, 59);
  clickItem(6);
  clickItem(1);
  EXPECT_EQ(run(), 1);
  EXPECT_EQ((*gCurPatDoc)->units, kUnitsMetric);
  EXPECT_EQ((*gCurPatDoc)->pageWidth, 99);
  EXPECT_EQ((*gCurPatDoc)->pageHeight, 150);
  /* Unchanged values: nothing to redraw. */
  clickItem(1);
  EXPECT_EQ(run(), 0);
}

TEST_F(PageDialogTest, LargestSidesAndTooSmallOnes) {
  // The limit holds in centimetres whatever the units: 1181 inches are 2999.74 cm and pass, 1182
  // are 3002.28 and do not. Exactly 3000 is still accepted.
  struct Case {
    const char *w, *h;
    bool imperial;
    short message;  /* 0: accepted */
  } aCase[] = {
      {"3000", "3000", false, 0}, {"3001", "20", false, kMsgPageTooLarge},
      {"1182", "1182", true, kMsgPageTooLarge}, {"0", "100", false, kMsgPageSideTooSmall},
      {"1181", "10", true, 0},
  };
  for (const Case &c : aCase) {
    (*gCurPatDoc)->units = kUnitsMetric;
    setPageSize(gCurPatDoc, 100, 150);
    // The units are switched before typing, because the switch converts the numbers already in the
    // fields.
    if (c.imperial) clickItem(7);
    typeSides(c.w, c.h);
    clickItem(1);
    if (c.message) {
      key(13, 0x24);  /* ends the message; the dialog stays open until Cancel */
      clickItem(2);
    }
    // Cleared just before the run, so that a refusal from the previous case cannot be taken for
    // this one's.
    gPageDlgMessage = 0;
    run();
    short seen = gPageDlgMessage;
    EXPECT_EQ(seen, c.message) << c.w << " x " << c.h;
    if (!c.message) {
      EXPECT_EQ((*gCurPatDoc)->pageWidth, atoi(c.w)) << c.w;
    }
  }
}

TEST_F(PageDialogTest, ShrinkingPastAVisiblePatternIsRefusedHiddenOnesDoNotCount) {
  PatRec **pat = addPat({{100, 100}, {400, 100}, {400, 600}, {100, 600}});  /* to 80 x 120 cm */
  // Model coordinates are 5 to the centimetre, so a width of 70 ends at 350 and cuts a pattern
  // that reaches 400. The height stays at 150, which leaves the width as the only cause.
  typeSides("70", "150");
  clickItem(1);
  key(13, 0x24);
  clickItem(2);
  run();
  EXPECT_EQ(gPageDlgMessage, kMsgPageCutsPattern);
  EXPECT_EQ((*gCurPatDoc)->pageWidth, 100);
  (*pat)->status |= kStatusHidden;
  typeSides("70", "150");
  clickItem(1);
  EXPECT_EQ(run(), 1);
  EXPECT_EQ((*gCurPatDoc)->pageWidth, 70);
  /* Growing never looks at the patterns. */
  (*pat)->status &= (uint8_t)~kStatusHidden;
  typeSides("500", "150");
  clickItem(1);
  EXPECT_EQ(run(), 1);
  EXPECT_EQ((*gCurPatDoc)->pageWidth, 500);
}

} // namespace
