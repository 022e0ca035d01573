// One placed piece: its colour by state, filled, translucent and outline forms, the grey band
// of an inner outline, notches and marked edges, internal lines, labels, drill marks, the grain
// cross of a set-aside garment and the partner outline of a pair.
#include <math.h>
#include <string.h>

#include "mrkdrawtest.h"
#include "marker/app/shell/mrktools.h"
#include "output/draw/drawglobals.h"
#include "marker/model/outlinebuild.h"
#include "patmodel/garment.h"
#include "patmodel/patlinks.h"
#include "patmodel/sizename.h"
#include "platform/toolbox/memory.h"

namespace {

bool gCross = false;
bool crossShown(PatInstance **) { return gCross; }

class PieceDraw : public MrkDrawTest {
 protected:
  void SetUp() override {
    MrkDrawTest::SetUp();
    gCross = false;
    savedCross = gMrkGrainCrossShown;
    gMrkGrainCrossShown = crossShown;
    gDrawingPicture = 0;
  }
  void TearDown() override {
    gDrawingPicture = 0;
    gDbPictureMode = 0;
    gMrkGrainCrossShown = savedCross;
    MrkDrawTest::TearDown();
  }
  bool (*savedCross)(PatInstance **) = nullptr;
  void drawOne(PatInstance **p) {
    testOrigin();
    drawPatInstance(p, doc(), 1);
  }
  long count(int32_t entry) const {
    long n = 0;
    for (int v = 0; v < kWorldH; v++)
      for (int h = 0; h < kWorldW; h++) n += shows(h, v, entry);
    return n;
  }
  long ink(int h0, int v0, int h1, int v1) const {
    long n = 0;
    for (int v = v0; v <= v1; v++)
      for (int h = h0; h <= h1; h++) n += pixel(h, v) != 0xFFFFFF;
    return n;
  }
  /* Notch entries at the points of the main polygon, tips 5 units towards the centre. */
  void addNotches(PatInstance **p, std::vector<int> at, std::vector<int32_t> kinds) {
    PiecePolyRec *poly = (*(*p)->outline)->main;
    DPoint *pts = polyPoints(poly);
    const double *b = (*(*p)->outline)->box;
    const DPoint c = {(b[0] + b[2]) / 2, (b[1] + b[3]) / 2};
    poly->notchCount = (int32_t)at.size();
    poly->notchTips = NewHandleClear((Size)(at.size() * sizeof(DPoint)));
    poly->notchKinds = (int32_t *)NewPtrClear((Size)(at.size() * sizeof(int32_t)));
    for (size_t j = 0; j < at.size(); j++) {
      const DPoint q = pts[at[j]];
      const double dx = c.x - q.x, dy = c.y - q.y, d = hypot(dx, dy);
      ((DPoint *)*poly->notchTips)[j] = {q.x + 5 * dx / d, q.y + 5 * dy / d};
      poly->notchKinds[j] = kinds[j];
      polyMarks(poly)[at[j]] |= kPolyMarkNotch;
    }
  }
};

TEST_F(PieceDraw, TheColourFollowsStateOptionsAndTool) {
  struct Case {
    bool selected;
    uint32_t opts;
    int32_t tool;
    bool setAside;
    int32_t entry;
    bool frame;  /* look at the outline rather than the inside */
  } cases[] = {
      {false, kMrkShowFilled, 0, false, garmentColorEntry(0), false},
      {false, kMrkShowFilled | kMrkShowPlain, 0, false, kMrkBlack, false},
      {false, kMrkShowFilled, kToolCutOrder, false, kMrkLightGrey, false},
      {false, kMrkShowFilled | kMrkShowTranslucent, 0, true, kMrkGreyCyan, false},
      {true, kMrkShowFilled, 0, false, kMrkYellow, false},
      {true, 0, 0, false, kMrkWhite, true},
      {true, kMrkShowPlain, 0, false, kMrkRed, true},
      {false, 0, 0, false, garmentColorEntry(0), true}};
  PatInstance **p = piece(20, 20);
  for (const Case &c : cases) {
    clear();
    options() = c.opts;
    gTestTool = c.tool;
    (*p)->flags = c.selected ? kInstSelected : 0;
    (*m->garment)->flags = c.setAside ? kGarmentSetAside : 0;
    testOrigin();
    drawFabricArea();
    drawOne(p);
    const int h = c.frame ? 20 : 40, v = 35;
    EXPECT_TRUE(shows(h, v, c.entry)) << c.entry << " sel " << c.selected << " opts " << c.opts;
  }
}

TEST_F(PieceDraw, TranslucentPiecesBlendWithWhatIsBelow) {
  options() = kMrkShowFilled | kMrkShowTranslucent;
  PatInstance **p = piece(20, 20);
  drawOne(p);
  EXPECT_FALSE(shows(40, 35, garmentColorEntry(0)));
  EXPECT_NE(pixel(40, 35), 0xFFFFFFu);
  EXPECT_TRUE(shows(20, 35, kMrkBlack));  /* the frame is opaque */
}

TEST_F(PieceDraw, AnInnerOutlineHasAGreyBandUnlessOnlyTheOuterIsPainted) {
  PatInstance **p = piece(20, 20);
  addInner(p, 8);
  drawOne(p);
  EXPECT_TRUE(shows(23, 35, kMrkLightGrey));           /* between outer and inner */
  EXPECT_TRUE(shows(40, 35, garmentColorEntry(0)));    /* inside the inner outline */
  clear();
  (*m->garment)->pieceFlags[(*(*p)->entry)->pieceIndex] |= 0x2;
  drawOne(p);
  /* Only the outer polygon is painted, in the piece colour: no grey band. */
  EXPECT_TRUE(shows(23, 35, garmentColorEntry(0)));
  EXPECT_TRUE(shows(40, 35, garmentColorEntry(0)));
  EXPECT_TRUE(shows(28, 35, kMrkBlack));  /* the inner outline is still framed */
}

TEST_F(PieceDraw, NotchesAndMarkedEdgesOnlyWhenFilledAndSymbolsNotInPictures) {
  setScale(2.0);
  PatInstance **p = piece(20, 20);
  addNotches(p, {1, 2}, {2, 3});
  polyMarks((*(*p)->outline)->main)[3] |= kPolyMarkEdge;
  drawOne(p);
  const long red = count(kMrkRed), green = count(kMrkGreen);
  EXPECT_GT(red, 20);
  EXPECT_GT(green, 60);
  clear();
  gDrawingPicture = 1;
  drawOne(p);
  EXPECT_EQ(count(kMrkRed), 0);
  EXPECT_GT(count(kMrkGreen), 60);
  clear();
  gDrawingPicture = 0;
  options() = 0;
  drawOne(p);
  EXPECT_EQ(count(kMrkRed), 0);
  EXPECT_EQ(count(kMrkGreen), 0);
}

TEST_F(PieceDraw, InternalLinesWithTheThickRedOne) {
  options() = kMrkShowFilled | kMrkShowInternal;
  PatInstance **p = piece(20, 20, 100, 60);
  auto addLine = [&](double y, uint8_t flags) {
    PiecePolyRec *l = newPiecePoly(1);
    polyPoints(l)[0] = {10, y};
    polyPoints(l)[1] = {90, y};
    pushOutlineLink(&(*(*p)->outline)->innerLinks, l, flags, 0);
  };
  addLine(20, 0);
  addLine(40, 0x04);
  addLine(50, 0x01);  /* the flagged line: drawn only as such */
  drawOne(p);
  EXPECT_TRUE(shows(70, 40, kMrkBlack));
  EXPECT_TRUE(shows(70, 60, kMrkRed));
  EXPECT_TRUE(shows(70, 61, kMrkRed));  /* 2 pixels thick */
  EXPECT_FALSE(shows(70, 70, kMrkBlack));
  /* A set-aside garment has none. */
  clear();
  (*m->garment)->flags |= kGarmentSetAside;
  drawOne(p);
  EXPECT_EQ(count(kMrkRed), 0);
}

TEST_F(PieceDraw, LabelsWithSizeNamesAndNumbers) {
  PatInstance **p = piece(20, 20);
  GarmentRec **g = newDefaultGarment();
  ASSERT_NE(g, nullptr);
  disposeSizeName(&(*g)->sizeNames[0]);
  (*g)->sizeNames[0] = dupSizeName("M", nullptr);
  (*m->garment)->garmentRec = g;
  struct Case { uint32_t opts; int32_t number; int32_t fold; int32_t base, first; const char *text; } cases[] = {
      {kMrkShowSizeNames | kMrkShowNumbers, 2, 0, 1, 0, "M:3"},
      {kMrkShowNumbers, 2, 0, 1, 0, ":3"},
      {kMrkShowSizeNames, 2, 0, 1, 0, "M"},
      {kMrkShowNumbers, 5, 1, 1, 0, ":3"},     /* halved on folded fabric */
      {kMrkShowNumbers, -1, 1, 1, 0, ":-1"},   /* -1 is left as it is */
      /* From the marker's numbering base and the size's first bundle, as the cut labels count. */
      {kMrkShowNumbers, 2, 0, 101, 10, ":113"},
      {kMrkShowNumbers, -1, 0, 101, 10, ":-1"},
  };
  for (const Case &c : cases) {
    options() = c.opts;
    (*p)->bundle = c.number;
    (*(*doc())->params)->fabricLayout = c.fold;
    (*(*doc())->params)->lastWord = c.base;
    (*m->garment)->firstBundle[(*(*p)->entry)->sizeIndex] = c.first;
    char text[64];
    pieceLabelText(p, text, (int)sizeof text);
    EXPECT_STREQ(text, c.text);
  }
  /* Drawn with its left end at the label point; nothing with the cut order tool. */
  options() = kMrkShowFilled | kMrkShowNumbers;
  (*(*doc())->params)->fabricLayout = 0;
  (*(*p)->outline)->labelSpot = {5, 20};
  auto textInk = [&]() {
    long n = 0;
    for (int v = 28; v <= 42; v++)
      for (int h = 25; h <= 58; h++) n += !shows(h, v, garmentColorEntry(0));
    return n;
  };
  drawOne(p);
  EXPECT_GT(textInk(), 10);
  clear();
  gTestTool = kToolCutOrder;
  options() = kMrkShowNumbers | kMrkShowFilled;
  drawOne(p);
  EXPECT_TRUE(shows(40, 35, kMrkLightGrey));
  long n = 0;
  for (int v = 28; v <= 42; v++)
    for (int h = 25; h <= 58; h++) n += !shows(h, v, kMrkLightGrey);
  EXPECT_EQ(n, 0);
}

TEST_F(PieceDraw, DrillMarksOfKindsTwoAndThreeAndTheGrainCross) {
  setScale(2.0);
  options() = kMrkShowDrills;
  PatInstance **p = piece(20, 20, 80, 60);
  PieceOutlineRec **o = (*p)->outline;
  (*o)->innerCount = 2;
  (*o)->innerPoints = NewHandleClear((Size)(2 * sizeof(InnerPointRec)));
  InnerPointRec *pts = (InnerPointRec *)*(*o)->innerPoints;
  pts[0] = {2, {20, 20}, {0, 0}};
  pts[1] = {3, {60, 20}, {0, 0}};
  drawOne(p);
  /* Centres at pixels (80, 80) and (160, 80); r = 5. */
  EXPECT_NE(pixel(80, 80), 0xFFFFFFu);
  EXPECT_NE(pixel(75, 77), 0xFFFFFFu);   /* square's left side */
  EXPECT_EQ(pixel(155, 77), 0xFFFFFFu);  /* no square for kind 3 */
  EXPECT_NE(pixel(157, 77), 0xFFFFFFu);  /* its diagonal */
  EXPECT_EQ(pixel(77, 77), 0xFFFFFFu);
  /* Set aside: no drill marks, but the grain cross. */
  clear();
  (*m->garment)->flags |= kGarmentSetAside;
  gCross = true;
  (*o)->grain[0] = {10, 30};
  (*o)->grain[1] = {70, 30};
  (*o)->grain[2] = {60, 30};
  drawOne(p);
  EXPECT_EQ(pixel(75, 77), 0xFFFFFFu);
  EXPECT_GT(ink(0, 0, kWorldW - 1, kWorldH - 1), 400);
}

TEST_F(PieceDraw, APairDrawsTheOtherSlotOfItsCode) {
  PatInstance **p = piece(20, 20);
  MPieceRec **e = (*p)->entry;
  PieceOutlineRec **own = (*p)->outline, **other = newEmptyPieceOutline();
  orientSlot(e, 9) = own;
  orientSlot(e, 10) = other;
  (*p)->orientation = kOrientPairSecond;
  EXPECT_EQ(pairPartnerOutline(p), other);
  (*p)->outline = other;
  EXPECT_EQ(pairPartnerOutline(p), own);
  (*p)->outline = own;
  (*p)->orientation = kOrientNormal;
  EXPECT_EQ(pairPartnerOutline(p), nullptr);
  orientSlot(e, 9) = orientSlot(e, 10) = nullptr;
  DisposeHandle((Handle)other);
}

}  // namespace
