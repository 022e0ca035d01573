// The status strip and the marker statistics: the empty marker's figures, imperial lengths,
// set-aside garments and pieces beyond the order in the counts, the guarded efficiency
// divisor (an end line or a fabric width at 0), and texts that follow a wider figure.
#include <gtest/gtest.h>

#include <string>

#include "marker/model/guidelines.h"
#include "marker/model/mgarment.h"
#include "services/prefs/newdocprefs.h"
#include "toolsfixture.h"

namespace {

// Adds two ways to look at the strip: stats() returns the calculated figures without drawing, and
// draw() leaves the texts and their positions in gStatusTrace. Piece entries made by hand are
// linked into the fixture's document for one test only.
class StatusStrip : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    ownPieces = (*doc)->pieces;
  }
  // The document gets its own list back first, so it never points at an entry that has been
  // disposed of when the base class tears it down.
  void TearDown() override {
    (*doc)->pieces = ownPieces;
    for (Handle h : entries) DisposeHandle(h);
    for (Handle h : garments) DisposeHandle(h);
    ToolsTest::TearDown();
  }
  /* A piece entry of total pieces of which remaining are not placed, of a garment that is set
     aside or not. */
  void addEntry(int32_t total, int32_t remaining, bool setAside) {
    // Cleared handles leave every field not set here at zero. The new entry goes to the head of
    // the list, so the last one added is the document's first.
    MGarmentRec **g = (MGarmentRec **)NewHandleClear((Size)sizeof(MGarmentRec));
    (*g)->flags = setAside ? kGarmentSetAside : 0;
    MPieceRec **e = (MPieceRec **)NewHandleClear((Size)sizeof(MPieceRec));
    (*e)->garment = g;
    (*e)->total = total;
    (*e)->remaining = remaining;
    (*e)->next = (*doc)->pieces;
    (*doc)->pieces = e;
    entries.push_back((Handle)e);
    garments.push_back((Handle)g);
  }
  struct Stats {
    double length, efficiency;
    int32_t placed, total;
    Boolean overlap, matching;
  };
  static Stats stats() {
    Stats s{};
    calcMarkerStats(&s.length, &s.efficiency, &s.placed, &s.total, &s.overlap, &s.matching);
    return s;
  }
  // Drawing goes to the current port, so the window's port is set each time.
  void draw() {
    SetPortWindowPort(window);
    drawStatusStrip();
  }
  std::vector<Handle> entries, garments;
  MPieceRec **ownPieces = nullptr;
};

TEST_F(StatusStrip, AnEmptyMarkerShowsNoLengthFullEfficiencyAndNoIndicators) {
  // Both bits are set, so the two false results below come from the marker being empty and not
  // from its options.
  options()->flags = kMrkOptOverlap | kMrkOptMatchBroken;
  const Stats s = stats();
  EXPECT_EQ(s.length, 0.0);
  EXPECT_EQ(s.efficiency, 100.0);
  EXPECT_FALSE(s.overlap);
  EXPECT_FALSE(s.matching);
  draw();
  EXPECT_STREQ(gStatusTrace.length, "  0.00");
  EXPECT_STREQ(gStatusTrace.efficiency, "100.00");
  EXPECT_STREQ(gStatusTrace.lengthUnit, "cm");
}

TEST_F(StatusStrip, LengthsAndWidthsFollowTheDocumentsUnits) {
  // A length unit is 0.2 cm: 609.6 * 0.2 = 121.92 cm, which is 4 ft. The width counts in tenths of
  // a centimetre. Imperial units show the length in feet but the width in inches.
  options()->markerLength = 609.6;
  (*(*doc)->params)->usedArea = 1000;
  (*(*doc)->params)->fabricWidth = 1524;  /* 152.4 cm, 60 in */
  draw();
  EXPECT_STREQ(gStatusTrace.length, "121.92");
  EXPECT_STREQ(gStatusTrace.width, "152.40");
  EXPECT_STREQ(gStatusTrace.widthUnit, "cm");
  (*(*doc)->patDoc)->units = kUnitsImperial;
  EXPECT_NEAR(stats().length, 4.0, 1e-12);
  draw();
  EXPECT_STREQ(gStatusTrace.length, "  4.00");
  EXPECT_STREQ(gStatusTrace.lengthUnit, "ft");
  EXPECT_STREQ(gStatusTrace.width, " 60.00");
  EXPECT_STREQ(gStatusTrace.widthUnit, "in");
}

TEST_F(StatusStrip, CountsLeaveSetAsideGarmentsOutAndShowPiecesBeyondTheOrder) {
  addEntry(4, 1, false);   /* 3 of 4 placed */
  addEntry(6, 0, true);    /* set aside: counts neither way */
  addEntry(2, -1, false);  /* one beyond the order */
  // Placed is total less remaining: 4 - 1 = 3 and 2 - (-1) = 3 make 6, against 4 + 2 = 6 ordered.
  // The extra piece hides the missing one in the sums.
  int32_t placed = 0, total = 0;
  countMarkerPieces(&placed, &total);
  EXPECT_EQ(placed, 6);
  EXPECT_EQ(total, 6);
  (*(*doc)->pieces)->remaining = -2;
  // The head entry, added last, now has 2 - (-2) = 4 placed, so the sum is 3 + 4 = 7 of 6 and is
  // not cut to the order.
  countMarkerPieces(&placed, &total);
  EXPECT_GT(placed, total);
  draw();
  EXPECT_STREQ(gStatusTrace.counts, "7/6");
}

TEST_F(StatusStrip, TheEndLineSetsTheLengthWhenItIsOn) {
  options()->markerLength = 500;
  (*(*doc)->params)->fabricWidth = 1000;
  const double open = stats().length;
  ASSERT_GT(open, 0);
  ASSERT_EQ(setEndLine(1), 1);
  // Asserted, because the next line dereferences the end line.
  ASSERT_NE(findEndLine(), nullptr);
  (*findEndLine())->position = 300;
  // Comparing with the open length keeps the unit factor out of the check: 300 of 500 is 60% of
  // it.
  EXPECT_DOUBLE_EQ(stats().length, open * 300 / 500) << "the end line's position";
  setEndLine(0);
  EXPECT_DOUBLE_EQ(stats().length, open) << "the marker's length again";
}

TEST_F(StatusStrip, EfficiencyGuardsTheDivisorItUses) {
  // The marker's length and the used length are separate, so a row can have a marker of 100 with a
  // used length of 0. The plain row gives 1000 * 10000 / (200 * 1000) = 50; a zero divisor gives
  // 100.
  struct Case {
    const char *what;
    double markerLength, usedLength, area, fabricWidth, want;
  } cases[] = {
      {"plain", 100, 100, 1000, 1000, 1000.0 * 10000 / (200.0 * 1000)},
      {"end line at 0", 100, 0, 1000, 1000, 100.0},
      {"fabric width 0", 100, 100, 1000, 0, 100.0},
      {"empty marker", 0, 0, 0, 1000, 100.0},
  };
  // Static, because a lambda that becomes a plain function pointer cannot capture locals.
  static double sUsed, sArea;
  gMrkStatusHooks.getUsedLength = [](MrkDoc **, double *u, double *a) {
    *u = sUsed;
    *a = sArea;
  };
  for (const Case &c : cases) {
    options()->markerLength = c.markerLength;
    sUsed = c.usedLength;
    sArea = c.area;
    (*(*doc)->params)->fabricWidth = c.fabricWidth;
    EXPECT_DOUBLE_EQ(stats().efficiency, c.want) << c.what;
    // The row with a marker length of 0 is checked through stats() alone.
    if (c.markerLength != 0) {
      EXPECT_DOUBLE_EQ(calcMarkerEfficiency(doc), c.want) << c.what;
    }
  }
  EXPECT_DOUBLE_EQ(calcMarkerEfficiency(nullptr), 100.0);
}

TEST_F(StatusStrip, AWiderFigurePushesTheFollowingTextsRight) {
  options()->markerLength = 50;
  (*(*doc)->params)->usedArea = 10;
  draw();
  // A copy, since the next draw overwrites gStatusTrace.
  const StatusStripTrace narrow = gStatusTrace;
  // The length text grows from the six characters of " 10.00" to the eight of "10000.00".
  options()->markerLength = 50000;  /* 10000.00 cm */
  (*(*doc)->params)->usedArea = 1000;
  draw();
  EXPECT_STREQ(gStatusTrace.length, "10000.00");
  EXPECT_GT(gStatusTrace.afterLength, narrow.afterLength);
  // The width text itself is unchanged, so it moves by exactly what the length text gained.
  EXPECT_EQ(gStatusTrace.afterWidth - narrow.afterWidth, gStatusTrace.afterLength - narrow.afterLength);
  EXPECT_GT(gStatusTrace.afterCounts, narrow.afterCounts);
}

TEST_F(StatusStrip, TheOffsetsAreTheParametersShrinkValuesShownWhileTheirBitIsSet) {
  options()->markerLength = 50;
  (*(*doc)->params)->offsetX = 0;
  (*(*doc)->params)->offsetY = 0;
  draw();
  const StatusStripTrace hidden = gStatusTrace;
  options()->flags |= offsetFlag;
  draw();
  const StatusStripTrace shown = gStatusTrace;
  EXPECT_GT(shown.afterEfficiency, hidden.afterEfficiency) << "the two offsets come before the efficiency";
  (*(*doc)->params)->offsetY = 1234.5;  /* "1234.5%" is wider than "0.0%" */
  draw();
  EXPECT_GT(gStatusTrace.afterEfficiency, shown.afterEfficiency);
  // The new baseline already includes the wide Y offset, so the next increase can only come from
  // X.
  const StatusStripTrace wideY = gStatusTrace;
  (*(*doc)->params)->offsetX = 1234.5;
  draw();
  EXPECT_GT(gStatusTrace.afterEfficiency, wideY.afterEfficiency);
  options()->flags &= ~(uint32_t)offsetFlag;
}

TEST_F(StatusStrip, FormatsWithSixPlacesAndTwoDecimals) {
  // A Str255 holds its length in byte 0 and its text from byte 1. Six places is a minimum: 3.14 is
  // padded with two spaces, while 123456.79 keeps all nine characters.
  Str255 s;
  formatStatValue(3.14159, s);
  EXPECT_EQ(std::string((const char *)s + 1, s[0]), "  3.14");
  formatStatValue(123456.789, s);
  EXPECT_EQ(std::string((const char *)s + 1, s[0]), "123456.79");
}

TEST_F(StatusStrip, TheOverlapIndicatorIsPaintedOnlyWhileSet) {
  // An empty marker shows no indicators, so the length must not be 0 here.
  options()->markerLength = 100;
  SetPortWindowPort(window);
  const Rect strip = statusStripRect();
  Rect box = gStatusLayout.overlapBox;
  // The layout's box is relative to the strip, so it is moved by the strip's top left corner
  // before its centre is taken.
  OffsetRect(&box, strip.left, strip.top);
  const Point centre = {(short)((box.top + box.bottom) / 2), (short)((box.left + box.right) / 2)};
  auto centrePixel = [&]() {
    // The bitmap's bounds need not start at 0, so they are subtracted from the point. The mask
    // removes the flag bits from rowBytes, and 0xFFFFFF drops the pixel's top byte so that only
    // colour is compared.
    const BitMap *bm = GetPortBitMapForCopyBits(GetWindowPort(window));
    const uint8_t *row = (const uint8_t *)bm->baseAddr +
                         (size_t)(bm->rowBytes & rowBytesMask) * (centre.v - bm->bounds.top);
    return ((const uint32_t *)row)[centre.h - bm->bounds.left] & 0xFFFFFF;
  };
  draw();
  const uint32_t off = centrePixel();
  options()->flags |= kMrkOptOverlap;
  draw();
  EXPECT_NE(centrePixel(), off);
}

TEST_F(StatusStrip, InvalidationReachesTheWindowFromEveryHook) {
  // The shell's hook takes a window, while the other two use the variant that finds the current
  // one.
  ASSERT_EQ(gMrkShellHooks.invalStatusStrip, invalStatusStrip);
  ASSERT_EQ(gOverlapHooks.invalStatusStrip, invalCurrentStatusStrip);
  ASSERT_EQ(gRefreshHooks.invalStatusStrip, invalCurrentStatusStrip);
  invalStatusStrip(nullptr);  /* no window: nothing */
  invalCurrentStatusStrip();
  // The two calls return nothing to compare; getting here without a crash is the result.
  SUCCEED();
}

} // namespace
