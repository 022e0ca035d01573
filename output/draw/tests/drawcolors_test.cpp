// Drawing colours, the colour save slot, the blend arithmetic and the mark shapes.
#include <math.h>

#include "drawtest.h"
#include "output/draw/drawmarks.h"
#include "services/ui/colors.h"

namespace {

using Colours = DrawTest;

// Checks the colour tables, the colour setting and restoring calls, the blend arithmetic and the
// mark shapes against the fixture's offscreen raster. Colour tests read the port's foreground
// through fore() or compare computed values, while mark tests look at pixels. Tests that draw
// several shapes call clear() between them, since ink counts cover the whole raster.
RGBColor fore() {
  RGBColor c;
  GetForeColor(&c);
  return c;
}

TEST_F(Colours, StartUpTablesAndDefaults) {
  EXPECT_TRUE(equalRGB(gPenColors[19], RGBColor{6553, 32767, 32767}));
  EXPECT_TRUE(equalRGB(gPenColors[30], RGBColor{22527, 35071, 10752}));
  // Entry i names the pen colour that size colour i must equal, so size colour 0 is pen colour 6.
  const int fromPen[kSizeColorCount] = {6, 14, 9, 20, 11, 10, 4, 16};
  for (int i = 0; i < kSizeColorCount; i++) EXPECT_TRUE(equalRGB(gSizeColors[i], gPenColors[fromPen[i]]));
  EXPECT_TRUE(equalRGB(gFillOpColor, RGBColor{40000, 40000, 40000}));
  EXPECT_TRUE(equalRGB(gGrayDeep, RGBColor{28527, 28527, 28527}));
  EXPECT_TRUE(equalRGB(gPatColor, gColorTable[0]));
  EXPECT_TRUE(equalRGB(gWindowBackColor, gColorTable[6]));
  EXPECT_EQ(gPatColorIndex, 0);
  EXPECT_EQ(gWindowBackColorIndex, 6);
}

TEST_F(Colours, SizeColourIndexWrapsModuloSevenWithZeroTakenAsSeven) {
  // Index 0 comes only from n = 0. Other multiples of seven give 7, as 14 does, and the rest give
  // the remainder: 79 = 77 + 2 gives 2.
  const struct { int n, index; } cases[] = {{0, 0}, {3, 3}, {7, 7}, {8, 1},  {13, 6},
                                            {14, 7}, {15, 1}, {21, 7}, {22, 1}, {79, 2}};
  for (auto c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(sizeColorIndex(c.n), c.index);
    // Black is set first so that the restore at the end of the round has a known colour to return
    // to.
    RGBColor black = {0, 0, 0};
    RGBForeColor(&black);
    setSizePenColor(c.n);
    EXPECT_TRUE(equalRGB(fore(), gSizeColors[c.index]));
    restorePenColor();
    EXPECT_TRUE(equalRGB(fore(), black));
  }
}

TEST_F(Colours, SuppressedOrMonochromeColourRoutinesLeaveTheForegroundAndAlwaysPair) {
  RGBColor start = {100, 200, 300};
  for (int mode = 0; mode < 2; mode++) {
    SCOPED_TRACE(mode);
    // Round 0 suppresses colour changes with colour on; round 1 allows them with colour off.
    // Either condition alone must stop the setters.
    gNoColorChange = mode == 0;
    gColorOn = mode == 1 ? 0 : 1;
    RGBForeColor(&start);
    setPenColor(5);
    EXPECT_TRUE(equalRGB(fore(), start));
    setSizePenColor(2);
    EXPECT_TRUE(equalRGB(fore(), start));
    setPenRGB(RGBColor{1, 2, 3});
    EXPECT_TRUE(equalRGB(fore(), start));
    // The restore tests the same condition as the settings: the foreground comes back.
    restorePenColor();
    EXPECT_TRUE(equalRGB(fore(), start));
  }
  // These are globals, so they are put back for the tests that follow.
  gNoColorChange = 0;
  gColorOn = 1;
}

TEST_F(Colours, UnblendedColourDrawnInBlendStyleShowsTheTarget) {
  RGBColor white = {65535, 65535, 65535};
  EXPECT_TRUE(equalRGB(unblendColor(white, white), white));
  RGBColor grey = {30000, 30000, 30000};
  EXPECT_TRUE(equalRGB(unblendColor(grey, grey), grey));
  // A dark target over a light background needs less than nothing: clamped at 0.
  RGBColor dark = unblendColor(RGBColor{0, 1000, 0}, white);
  // Over white the background alone contributes about 25535, so a red of 0 would need about
  // -41836.
  EXPECT_EQ(dark.red, 0);
  EXPECT_EQ(dark.green, 0);
  // Against the blend formula as an independent oracle, over many targets and backgrounds.
  const double f = 40000.0 / 65535.0;
  // The steps give 16 targets and 9 backgrounds. The counters are wider than 16 bits, so they can
  // pass 65535 and end the loops.
  for (unsigned t = 0; t <= 65535; t += 4099)
    for (unsigned b = 0; b <= 65535; b += 8191) {
      RGBColor target = {(uint16_t)t, (uint16_t)(65535 - t), (uint16_t)(t / 2)};
      RGBColor back = {(uint16_t)b, (uint16_t)b, (uint16_t)(65535 - b)};
      RGBColor u = unblendColor(target, back);
      const uint16_t tc[3] = {target.red, target.green, target.blue};
      const uint16_t bc[3] = {back.red, back.green, back.blue};
      const uint16_t uc[3] = {u.red, u.green, u.blue};
      for (int i = 0; i < 3; i++) {
        double shown = uc[i] * f + bc[i] * (1 - f);
        double want = (tc[i] - bc[i] * (1 - f)) / f;
        // Storing the result in 16 bits shifts it by less than 1, and the blend scales that by f,
        // about 0.61, so a tolerance of 1 is enough. Where the wanted value is out of range, the
        // exact clamp is checked instead.
        if (want >= 0 && want <= 65535) EXPECT_NEAR(shown, tc[i], 1.0);
        else EXPECT_EQ(uc[i], want < 0 ? 0 : 65535);
      }
    }
}

TEST_F(Colours, OldPreferenceColoursMapToTheProgramTable) {
  const struct { RGBColor in; int16_t index; } cases[] = {
      {{65535, 61680, 41120}, 0}, {{34695, 47288, 58339}, 1}, {{65535, 53456, 53456}, 2},
      {{60000, 60000, 60000}, 6}, {{50000, 50000, 50000}, 7}, {{1, 2, 3}, 8}};
  for (auto c : cases) {
    // The call works on a copy because it may rewrite the colour. Index 8 stands for a colour not
    // in the table, which must come back unchanged.
    RGBColor colour = c.in;
    int16_t index = -1;
    mapOldColorToIndex(&colour, &index);
    EXPECT_EQ(index, c.index);
    EXPECT_TRUE(equalRGB(colour, c.index < 8 ? gColorTable[c.index] : c.in));
  }
}

TEST_F(Colours, MarksPutInkWhereTheirShapesSay) {
  Point p = {100, 100};  // v, h
  drawXMark(p);
  EXPECT_TRUE(ink(96, 96));   // on the stroke from (-2,-2) to (-6,-6)
  EXPECT_TRUE(ink(104, 104));
  EXPECT_FALSE(ink(100, 100));  // the centre stays open
  clear();
  drawCircleMark(p);
  EXPECT_TRUE(ink(97, 100));  // left of the 7-pixel circle
  EXPECT_FALSE(ink(100, 100));
  clear();
  drawDiscMark(p);
  EXPECT_TRUE(ink(100, 100));
  EXPECT_TRUE(ink(97, 100));
  clear();
  drawSquareMark(p);
  // The square covers 98 to 102 both ways, 5 x 5 = 25 pixels.
  EXPECT_EQ(inkCount(), 25);
  EXPECT_TRUE(ink(98, 98));
  EXPECT_TRUE(ink(102, 102));
  clear();
  Rect r = {50, 60, 90, 160};  // top, left, bottom, right
  drawBoxHandles(&r);
  // Four corners and four side middles make eight squares; the count holds because on a 100 x 40
  // box none of them overlap.
  EXPECT_EQ(inkCount(), 8 * 25);
  EXPECT_TRUE(ink(110, 50));  // the middle of the top side
}

TEST_F(Colours, EveryMarkDrawnTwiceInExclusiveOrLeavesTheRasterAsBefore) {
  Point p = {120, 140};
  drawDiscMark(Point{100, 100});  // something under the marks
  const std::vector<uint32_t> before = raster();
  void (*marks[])(Point) = {drawXMark,      drawPointXMark, drawSmallXMark, drawHandleSlash,
                            drawCornerMark, drawSquareMark, drawCircleMark, drawDiscMark,
                            drawVMark,      drawTargetMark};
  PenMode(kModeXor);
  for (auto mark : marks) {
    mark(p);
    // Without this check a mark that draws nothing would pass the restore check below.
    EXPECT_NE(raster(), before);
    mark(p);
    EXPECT_EQ(raster(), before);
  }
}

TEST_F(Colours, BoxedLabelErasesItsBoxInTheBoxColourAndRestoresTheBackground) {
  RGBColor box = gPenColors[kPenCentreMark];
  // The length byte is a separate literal because a, b and c are hex digits and would otherwise be
  // read as part of the escape.
  drawBoxedLabel((ConstStringPtr) "\x03" "abc", Point{100, 100}, 0, 1, gPenColors[0], 1, box);
  Rect r;
  labelBoxRect((ConstStringPtr) "\x03" "abc", Point{100, 100}, 0, &r, 1);
  EXPECT_TRUE(shows(r.left, r.top, box));
  // A Rect's right and bottom lie just outside it, so the last pixel inside is one less.
  EXPECT_TRUE(shows(r.right - 1, r.bottom - 1, box));
  RGBColor back;
  GetBackColor(&back);
  EXPECT_TRUE(equalRGB(back, RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
}

}  // namespace
