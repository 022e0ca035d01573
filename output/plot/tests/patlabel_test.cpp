// Placing a pattern's label: the centre fit, the vertical text of a narrow piece, the reduced
// sizes, the grain-line option, the document's swapped orientation, and the anchor always
// scoring as well as any other grid node (a brute-force oracle over the same probes).
#include <gtest/gtest.h>

#include <cmath>

#include "output/plot/devtext.h"
#include "output/plot/labelgrid.h"
#include "output/plot/patlabel.h"
#include "output/plot/plotitems.h"
#include "patlabeltest.h"
#include "platform/toolbox/regions.h"

namespace {

struct Placed {
  int ok;
  DPoint at;
  uint8_t scale;
  bool turned;
};

Placed place(PatRec **pat, double h, double w) {
  Placed p{0, {0, 0}, 99, false};
  p.ok = placePatLabel(pat, h, w, &p.at, &p.scale);
  p.turned = ((*pat)->options & kPatOptLabelTurned) != 0;
  return p;
}

TEST(PatLabel, SizesDirectionsAndAnchorsFollowTheSpaceInThePiece) {
  LabelDoc d;
  struct Case {
    const char *what;
    double l, t, r, b;  /* the piece */
    double h, w;        /* the label */
    uint8_t scale;
    bool turned;
    double ax, ay;      /* expected anchor, or NAN when only the size matters */
  } cases[] = {
      {"fits round the centre", 0, 0, 400, 200, 40, 100, kLabelFull, false, 150, 120},
      {"only vertical text fits", 0, 0, 40, 400, 20, 200, kLabelFull, true, 30, 300},
      {"fits at half size", 0, 0, 120, 60, 80, 200, kLabelHalf, false, 10, 50},
      {"too big, a quarter of it tall enough", 0, 0, 100, 100, 1000, 2000, kLabelQuarter, false,
       NAN, NAN},
      {"too big, a quarter of it too low", 0, 0, 100, 100, 12, 2000, kLabelHalf, false, NAN,
       NAN},
  };
  for (const Case &c : cases) {
    PatRec **pat = d.box(c.l, c.t, c.r, c.b);
    ASSERT_NE(pat, nullptr);
    (*pat)->options |= kPatOptLabelTurned;  /* left from an earlier placement */
    Placed p = place(pat, c.h, c.w);
    EXPECT_EQ(p.ok, 1) << c.what;
    EXPECT_EQ(p.scale, c.scale) << c.what;
    EXPECT_EQ(p.turned, c.turned) << c.what;
    if (!std::isnan(c.ax)) {
      EXPECT_DOUBLE_EQ(p.at.x, c.ax) << c.what;
      EXPECT_DOUBLE_EQ(p.at.y, c.ay) << c.what;
    }
  }
}

TEST(PatLabel, TheGrainLineOptionNeverSearchesAndClearsTheFlags) {
  LabelDoc d;
  PatRec **pat = d.box(0, 0, 40, 40);
  (*pat)->grainStart = DPoint{5, 20};
  (*pat)->grainEnd = DPoint{35, 20};
  (*pat)->options |= kPatOptLabelAlongGrain | kPatOptLabelTurned;
  /* a label far too big for the piece: a search would shrink it */
  Placed p = place(pat, 500, 900);
  EXPECT_EQ(p.ok, 1);
  EXPECT_EQ(p.scale, kLabelFull);
  EXPECT_FALSE(p.turned);
  EXPECT_NE((*pat)->options & kPatOptLabelAlongGrain, 0u);
  DPoint along;
  double c, sn;
  int32_t dx, dy;
  textAlongLine((*pat)->grainStart, (*pat)->grainEnd, 0, 500, &along, &c, &sn, &dx, &dy);
  EXPECT_DOUBLE_EQ(p.at.x, along.x);
  EXPECT_DOUBLE_EQ(p.at.y, along.y);
}

TEST(PatLabel, TheSwappedOrientationExchangesTheSidesAndTheAnchorCorner) {
  LabelDoc d;
  (*d.doc)->grainDir = kLabelOrientationSwapped;
  PatRec **pat = d.box(0, 0, 400, 200);
  /* 100 high by 40 wide once exchanged: fits level 1 at the centre, anchor top-left */
  Placed p = place(pat, 40, 100);
  EXPECT_EQ(p.scale, kLabelFull);
  EXPECT_FALSE(p.turned);
  EXPECT_DOUBLE_EQ(p.at.x, 180);
  EXPECT_DOUBLE_EQ(p.at.y, 50);
}

TEST(PatLabel, APatternWithoutOutlineGetsNoPlace) {
  LabelDoc d;
  PatRec **pat = newPat();
  ASSERT_NE(pat, nullptr);
  DPoint at{1, 2};
  uint8_t scale = 7;
  EXPECT_EQ(placePatLabel(pat, 10, 10, &at, &scale), 0);
  EXPECT_EQ(scale, 7);
  EXPECT_EQ(placePatLabel(nullptr, 10, 10, &at, &scale), 0);
  disposePat(pat);
}

/* An L-shaped piece: the search's first fitting node is also the first node of the first
   fitting level a brute-force scan of the same grids finds. */
TEST(PatLabel, TheSearchStopsAtTheFirstFittingNodeOfTheCoarsestLevel) {
  LabelDoc d;
  PatRec **pat = d.add({{0, 0}, {300, 0}, {300, 60}, {60, 60}, {60, 300}, {0, 300}});
  ASSERT_NE(pat, nullptr);
  const double h = 30, w = 80;
  DPoint at;
  int vertical = -1;
  ASSERT_EQ(findLabelSpot(h, w, pat, &at, &vertical), 1);
  EXPECT_EQ(vertical, 0);
  const Rect &r = (**(*pat)->region).rgnBBox;
  bool seen = false;
  for (int level = 1; level <= 6 && !seen; level++) {
    int32_t cw, ch;
    LabelGridRec **g = makeLabelGrid({r.left, r.top, r.right, r.bottom}, level, &cw, &ch);
    ASSERT_NE(g, nullptr);
    for (int32_t k = 0; k < (*g)->count && !seen; k++) {
      const LabelGridPt c = (*g)->nodes[k];
      if (countLabelProbesInside(c.h - 40, c.v - 15, c.h + 40, c.v + 15, pat) != 8) continue;
      seen = true;
      EXPECT_DOUBLE_EQ(at.x, c.h - 40) << "level " << level;
      EXPECT_DOUBLE_EQ(at.y, c.v + 15) << "level " << level;
    }
    disposeLabelGrid(g);
  }
  EXPECT_TRUE(seen);
}

}  // namespace
