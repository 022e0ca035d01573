// picoutline_test.cpp: pattern outlines as one polygon for pictures: fills and frames by the
// owner's kind, greyed outlines, arcs that add no segment and the white frame around it.
#include "drawtest.h"
#include "geometry/edge.h"
#include "output/draw/edgedraw.h"
#include "output/draw/picoutline.h"
#include "platform/toolbox/polygons.h"
#include "patmodel/patlinks.h"
#include "services/ui/colors.h"

namespace {

class PicOutline : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    // Layered drawing is on for the fill tests; the arc and white frame tests switch it off again,
    // so that lines alone decide their pixels.
    gBufferedDrawing = 1;
  }
  /* The world grey, so that white shows. */
  void fillGrey() {
    const RGBColor grey = {0x8000, 0x8000, 0x8000};
    RGBForeColor(&grey);
    Rect r = {0, 0, kWorldSize, kWorldSize};
    PaintRect(&r);
    // Back to black, so that what a test draws next does not inherit the grey.
    ForeColor(blackColor);
  }
  // Keeps the high byte of each 16-bit channel and packs them as red, green, blue: 0x8000 in all
  // three gives 0x808080, comparable with pixel() masked by kWhite.
  uint32_t rgbOf(RGBColor c) const {
    return ((uint32_t)(c.red >> 8) << 16) | ((uint32_t)(c.green >> 8) << 8) | (c.blue >> 8);
  }
};

TEST_F(PicOutline, FillsOnlyClosedPatternsThatAreNotCopies) {
  const struct {
    const char *name;
    bool open, copy, filled;
  } cases[] = {{"closed", false, false, true}, {"open outline", true, false, false},
               {"linked copy", false, true, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Each pass puts its square in the same place, so a fill left from the pass before would spoil
    // the unfilled cases.
    clear();
    PatRec **pat = squareAt(50, 50, 100);
    (*pat)->colorIndex = 2;
    if (c.open) (*pat)->attrs |= kAttrOpen;
    if (c.copy) (*pat)->attrs |= kAttrLinkedCopy;
    drawPicOutline((*pat)->outline, 0, 0);
    // The centre lies 50 pixels from every side, out of the frame's reach, so its colour depends
    // on the fill alone.
    EXPECT_EQ(pixel(100, 100) & kWhite, c.filled ? rgbOf(gColorTable[2]) : kWhite);
    EXPECT_TRUE(ink(100, 50)) << "framed";
    if (c.copy)
      EXPECT_TRUE(shows(100, 50, gPenColors[kPenCopy]));
    else
      EXPECT_TRUE(shows(100, 50, gPenColors[kPenBlack]));
    (*pat)->attrs &= (uint8_t)~(kAttrOpen | kAttrLinkedCopy);
  }
}

TEST_F(PicOutline, GreyedOutlinesUseColourSixAndTheLightGreyPen) {
  PatRec **pat = squareAt(50, 50, 100);
  drawPicOutline((*pat)->outline, 1, 0);
  EXPECT_EQ(pixel(100, 100) & kWhite, rgbOf(gColorTable[6]));
  // Columns 60 to 139 keep clear of the corners; a solid pen would ink all 80 of them.
  const long on = inkOnRow(50, 60, 139);
  EXPECT_LT(on, 80) << "the light grey pen leaves most of the frame out";
}

TEST_F(PicOutline, AnArcEdgeAddsNoSegment) {
  // With a fill the centre would be inked anyway and would prove nothing about the diagonal.
  gBufferedDrawing = 0;
  PatRec **pat = squareAt(50, 50, 100);
  /* the edge from (150, 50) to (150, 150) becomes an arc: the polygon jumps to (50, 150) */
  getNthNode((*pat)->outline, 1)->outEdge->curveType = kCurveArc;
  drawPicOutline((*pat)->outline, 0, 0);
  EXPECT_FALSE(ink(150, 100)) << "no line along the arc's chord";
  EXPECT_TRUE(ink(100, 100)) << "the jump from (150, 50) to (50, 150) passes the middle";
  EXPECT_TRUE(ink(100, 50));
  EXPECT_TRUE(ink(50, 100));
}

TEST_F(PicOutline, WhiteFrameLiesThreeOutAtTopLeftAndFourAtBottomRight) {
  gBufferedDrawing = 0;
  fillGrey();
  PatRec **pat = squareAt(50, 50, 100);
  drawPicOutline((*pat)->outline, 0, 1);
  Rect box;
  {
    /* the polygon's own bounds, as the frame takes them */
    PolyHandle poly = OpenPoly();
    // Lines between OpenPoly and ClosePoly are recorded, not drawn, so measuring leaves the raster
    // as it is.
    MoveTo(50, 50);
    LineTo(150, 50);
    LineTo(150, 150);
    LineTo(50, 150);
    LineTo(50, 50);
    ClosePoly();
    GetPolyBounds(poly, &box);
    KillPoly(poly);
  }
  // The far sides subtract 1 because a rectangle's right and bottom are exclusive: for a box from
  // 50 to 150 the frame's rectangle runs from 47 to 154, with white at 47 and 153.
  EXPECT_EQ(pixel(100, box.top - 3) & kWhite, kWhite);
  EXPECT_EQ(pixel(box.left - 3, 100) & kWhite, kWhite);
  EXPECT_EQ(pixel(100, box.bottom + 4 - 1) & kWhite, kWhite);
  EXPECT_EQ(pixel(box.right + 4 - 1, 100) & kWhite, kWhite);
  // Top and right are probed just outside the frame (46 and 154), left and bottom just inside it
  // (48 and 152), which pins its place and its one-pixel thickness.
  EXPECT_NE(pixel(100, box.top - 4) & kWhite, kWhite);
  EXPECT_NE(pixel(box.left - 2, 100) & kWhite, kWhite);
  EXPECT_NE(pixel(box.right + 4, 100) & kWhite, kWhite);
  EXPECT_NE(pixel(100, box.bottom + 4 - 2) & kWhite, kWhite);
}

}  // namespace
