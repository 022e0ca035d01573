// The fabric area and the guide lines: lanes, centre band and bands, repeat lines with their
// sub-offsets cut at the pane's right edge, fold edges, the end line, guide lines in their
// colours with position texts and a length-marker box; and a golden scene at two zoom levels.
#include <string>

#include "mrkdrawtest.h"
#include "services/prefs/newdocprefs.h"
#include "services/util/numbertext.h"

namespace {

MrkFabricDivisions gDiv;
void testDivisions(MrkDoc **, MrkFabricDivisions *out) { *out = gDiv; }
double gMarkerAt = 0;
int testLengthMarker(GuideLineRec **, MrkDoc **, double *pos) {
  *pos = gMarkerAt;
  return 1;
}
double twoCm(MrkDoc **) { return 2.0; }

class FabricDraw : public MrkDrawTest {
 protected:
  void SetUp() override {
    MrkDrawTest::SetUp();
    gDiv = {};
    gMrkDrawHooks.fabricDivisions = testDivisions;
  }
  void draw() {
    testOrigin();
    drawFabricArea();
    SetOrigin(0, 0);
  }
  GuideLineRec **guide(double pos, uint8_t flags) {
    GuideLineRec **g = (GuideLineRec **)NewHandleClear((Size)sizeof(GuideLineRec));
    (*g)->position = pos;
    (*g)->flags = flags;
    (*g)->next = (*doc())->guides;
    (*doc())->guides = g;
    return g;
  }
  /* Whether column h shows ink (not white, not the fabric's erase) on row v. */
  bool line(int h, int v, int32_t entry = kMrkBlack) const { return shows(h, v, entry); }
};

TEST_F(FabricDraw, ThreeLanesWithGapsAndTheLastEndingAtTheFabricWidth) {
  gDiv.laneCount = 3;
  gDiv.laneBounds[0] = 10;
  gDiv.laneBounds[1] = 20;
  gDiv.laneBounds[2] = 99;  /* the last lane ends at the fabric width whatever it says */
  gDiv.laneHalfGap = 0.4;
  draw();
  struct Row { int v; int32_t entry; } rows[] = {
      {10, kMrkPaleGrey2}, {47, kMrkPaleGrey2}, {49, kMrkPaleGrey1}, {51, kMrkPaleGrey1},
      {53, kMrkWhite},     {97, kMrkWhite},     {99, kMrkPaleGrey1}, {103, kMrkPaleGrey2},
      {149, kMrkPaleGrey2}};
  for (const Row &r : rows) EXPECT_TRUE(shows(250, r.v, r.entry)) << r.v;
  gDiv.laneCount = 1;
  clear();
  draw();
  EXPECT_TRUE(shows(250, 10, kMrkWhite));
}

TEST_F(FabricDraw, CentreBandOnlyOnOpenFabricAndBandsWithTheirCentreLine) {
  gDiv.centreBandWidth = 100;  /* mm */
  gDiv.centreLine = 150;
  draw();
  EXPECT_TRUE(shows(250, 52, kMrkLightGrey));
  EXPECT_TRUE(shows(250, 98, kMrkLightGrey));
  EXPECT_FALSE(shows(250, 40, kMrkLightGrey));
  clear();
  (*(*doc())->params)->fabricLayout = kFabricFolded;
  draw();
  EXPECT_FALSE(shows(250, 75, kMrkLightGrey));
  clear();
  gDiv.bandCount = 2;
  gDiv.bandCentres[0] = 5;
  gDiv.bandWidths[0] = 2;
  gDiv.bandCentres[1] = 25;
  gDiv.bandWidths[1] = 2;
  draw();
  EXPECT_TRUE(shows(250, 22, kMrkLightGrey));
  EXPECT_TRUE(shows(250, 25, kMrkGreen));
  EXPECT_TRUE(shows(250, 125, kMrkGreen));
  EXPECT_TRUE(shows(250, 128, kMrkLightGrey));
  EXPECT_FALSE(shows(250, 75, kMrkLightGrey));
}

TEST_F(FabricDraw, RepeatLinesWithSubOffsetsStopAtThePaneEdge) {
  options() |= kMrkShowRepeats;
  gDiv.hRepeatOn = 1;
  gDiv.hRepeat = 100;  /* mm: 50 model units, 50 pixels at scale 1 */
  gDiv.hOffset = 10;   /* 5 pixels */
  const double subs[4] = {20, 100, 20, 0};  /* only the first is drawn: the repeat, a repeat of
                                               an earlier one and zero are not */
  for (int j = 0; j < 4; j++) gDiv.hSub[j] = subs[j];
  (*(*doc())->options)->paneRect.right = 300;
  draw();
  for (int x = 5; x < 300; x += 50) {
    EXPECT_TRUE(line(x, 75)) << x;
    EXPECT_TRUE(line(x + 10, 75, kMrkDarkGreen)) << x;
  }
  for (int x = 305; x < 500; x += 50) EXPECT_FALSE(line(x, 75)) << x;
  int colouredOther = 0;
  for (int h = 0; h < 500; h++)
    colouredOther += shows(h, 75, kMrkOrange) || shows(h, 75, kMrkViolet) || shows(h, 75, kMrkRose);
  EXPECT_EQ(colouredOther, 0);
  /* Vertical repeats across the width, up to the fabric width. */
  clear();
  gDiv.hRepeatOn = 0;
  gDiv.vRepeatOn = 1;
  gDiv.vRepeat = 60;  /* 30 pixels */
  draw();
  for (int y = 0; y < 150; y += 30) EXPECT_TRUE(line(250, y)) << y;
  EXPECT_FALSE(line(250, 15));
  /* A repeat far below a pixel stops after a bounded number of lines instead of hanging. */
  clear();
  gDiv.vRepeat = 1e-9;
  draw();
  EXPECT_TRUE(line(250, 0));
  /* A repeat of 0 draws nothing. */
  clear();
  gDiv.vRepeat = 0;
  draw();
  EXPECT_FALSE(line(250, 30));
}

TEST_F(FabricDraw, FoldEdgesForEachModeAndTheEndLine) {
  gTestOriginShift = 10;
  struct Case { int32_t mode; bool top, bottom; } cases[] = {
      {1, true, false}, {2, false, true}, {3, true, true}};
  auto blueOnRows = [&](int v0, int v1) {
    int n = 0;
    for (int v = v0; v <= v1; v++)
      for (int h = 20; h < 400; h++) n += shows(h, v, kMrkBlue);
    return n;
  };
  for (const Case &c : cases) {
    clear();
    (*(*doc())->params)->fabricLayout = c.mode;
    draw();
    EXPECT_EQ(blueOnRows(8, 9) > 100, c.top) << c.mode;
    EXPECT_EQ(blueOnRows(161, 162) > 100, c.bottom) << c.mode;
  }
  /* The end line at the used length, 2 pixels wide, unless the end guide line marks it. */
  EXPECT_TRUE(line(410, 80));
  EXPECT_TRUE(line(411, 80));
  clear();
  options() |= kMrkEndByGuideLine;
  draw();
  EXPECT_FALSE(line(410, 80));
}

TEST_F(FabricDraw, GuideLinesInTheirFourColoursAndTheHiddenOnes) {
  struct Case { double pos; uint8_t flags; int32_t entry; bool drawn; } cases[] = {
      {50, 0, kMrkLightBlue, true},
      {100, kGuideSelected, kMrkYellow, true},
      {150, kGuideEnd, kMrkBlack, true},
      {200, kGuideSplit, kMrkRose, true},
      {250, kGuideHidden, kMrkLightBlue, false},
      {300, (uint8_t)(kGuideHidden | (int)kGuideEnd), kMrkBlack, true}};
  for (const Case &c : cases) {
    GuideLineRec **g = guide(c.pos, c.flags);
    testOrigin();
    drawGuideLine(g, doc());
    EXPECT_EQ(shows((int)c.pos, 75, c.entry), c.drawn) << c.pos;
  }
  /* Lines at a fixed y run across the length. */
  GuideLineRec **g = guide(120, kGuideAlong);
  drawGuideLine(g, doc());
  EXPECT_TRUE(shows(400, 120, kMrkLightBlue));
  EXPECT_FALSE(shows(400, 119, kMrkLightBlue));
}

TEST_F(FabricDraw, PositionTextAndLengthMarkerBoxWithSideRectangles) {
  gTestOriginShift = 20;
  options() |= kMrkShowGuidePos;
  gMrkDrawHooks.getLengthMarkerPos = testLengthMarker;
  gMrkDrawHooks.lengthMarkerSideWidth = twoCm;
  gMarkerAt = 300;
  GuideLineRec **g = guide(350, kGuideSplit);
  testOrigin();
  drawGuideLine(g, doc());
  /* The text right of the line's lower end. */
  int ink = 0;
  for (int v = 150; v < 175; v++)
    for (int h = 373; h < 430; h++) ink += pixel(h, v) != 0xFFFFFF;
  EXPECT_GT(ink, 20);
  /* The marker line and the box from it to the guide line, with its diagonals. */
  EXPECT_TRUE(shows(320, 80, kMrkBlue));
  EXPECT_TRUE(shows(345, 5, kMrkBlue));   /* top edge at 1 - 16 + 20 */
  EXPECT_TRUE(shows(345, 14, kMrkBlue));  /* bottom edge: the row above 1 - 6 + 20 */
  /* Side rectangles 10 pixels wide (2 cm at 5 units a cm) beside the box. */
  EXPECT_TRUE(shows(310, 10, kMrkLightBlue));
  EXPECT_TRUE(shows(379, 10, kMrkLightBlue));
  /* A line at a fixed y gets no box. */
  clear();
  GuideLineRec **along = guide(100, (uint8_t)(kGuideSplit | kGuideAlong));
  testOrigin();
  drawGuideLine(along, doc());
  int blue = 0;
  for (int v = 0; v < kWorldH; v++)
    for (int h = 0; h < kWorldW; h++) blue += shows(h, v, kMrkBlue);
  EXPECT_EQ(blue, 0);
}

TEST_F(FabricDraw, PositionTextsFollowTheMarkersUnits) {
  uint8_t (*saved)(void) = gCurDocUnits;
  gCurDocUnits = currentMarkerUnits;
  (*(*doc())->patDoc)->units = kUnitsMetric;
  unsigned char metric[64], imperial[64];
  inchesToText(260.0 / 5, metric, 52);
  EXPECT_EQ(std::string((const char *)metric + 1, metric[0]), "52.00");
  (*(*doc())->patDoc)->units = kUnitsImperial;
  inchesToText(260.0 / 5, imperial, 52);
  EXPECT_NE(std::string((const char *)imperial + 1, imperial[0]), "52.00");
  gCurDocUnits = saved;
}

}  // namespace
