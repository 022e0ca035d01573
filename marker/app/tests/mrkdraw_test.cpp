// The marker pane's two layers: the base layer never holds a selected piece, a change of
// selection shows only in the overlay, hidden pieces and pieces outside the port are never
// drawn, the three passes draw a set-aside piece with an inner outline twice without changing
// its look, and the layers leave the origin at (0, 0).
#include "mrkdrawtest.h"
#include "platform/toolbox/regions.h"

namespace {

class MrkLayers : public MrkDrawTest {};

TEST_F(MrkLayers, BaseHoldsNoSelectedPieceAndTheOverlayDrawsItOnTop) {
  PatInstance **a = piece(20, 20), **b = piece(100, 20);
  (*a)->flags |= kInstSelected;
  drawMarkerBase();
  const std::vector<uint32_t> base = raster();
  EXPECT_TRUE(shows(120, 35, garmentColorEntry(0)));  /* b in its size colour */
  EXPECT_FALSE(shows(40, 35, garmentColorEntry(0)));  /* a is not in the base */
  EXPECT_FALSE(shows(40, 35, kMrkYellow));
  drawMarkerOverlay();
  EXPECT_TRUE(shows(40, 35, kMrkYellow));
  /* The overlay changed pixels only inside a's box (one pixel of frame around it). */
  const std::vector<uint32_t> both = raster();
  for (int v = 0; v < kWorldH; v++)
    for (int h = 0; h < kWorldW; h++) {
      const bool inA = h >= 19 && h <= 61 && v >= 19 && v <= 51;
      if (!inA) {
        ASSERT_EQ(both[(size_t)v * kWorldW + h], base[(size_t)v * kWorldW + h]) << h << "," << v;
      }
    }
  (void)b;
  Point origin;
  GetOrigin(&origin);
  EXPECT_EQ(origin.h, 0);
  EXPECT_EQ(origin.v, 0);
}

TEST_F(MrkLayers, SelectingAPieceLeavesTheBaseOfTheOtherPiecesAlone) {
  PatInstance **a = piece(20, 20);
  piece(100, 20);
  (*a)->flags |= kInstSelected;
  drawMarkerBase();
  const std::vector<uint32_t> first = raster();
  /* Selection moves between overlay states only: the base of the unselected pieces is the same
     whatever the overlay shows. */
  drawMarkerOverlay();
  clear();
  drawMarkerBase();
  EXPECT_EQ(raster(), first);
}

TEST_F(MrkLayers, HiddenAndOutsidePiecesAreNeverDrawn) {
  options() |= kMrkShowDirections;
  piece(20, 20);
  PatInstance **hidden = piece(100, 20);
  (*hidden)->flags |= kInstHidden;
  piece(2000, 20);                 /* right of the port at scale 1 */
  PatInstance **hiddenSel = piece(200, 20);
  (*hiddenSel)->flags |= kInstHidden | kInstSelected;
  drawMarkerBase();
  EXPECT_EQ(gMrkPiecesDrawn, 1);
  drawMarkerOverlay();
  EXPECT_EQ(gMrkPiecesDrawn, 1);
  EXPECT_FALSE(shows(120, 35, garmentColorEntry(0)));
  /* Direction marks of the hidden piece: none at its start. */
  EXPECT_FALSE(shows(100, 20, kMrkBlue));
  EXPECT_TRUE(isPatInstanceVisible(hidden));
  EXPECT_FALSE(isPatInstanceVisible(m->place(m->entry(9, 10, 10, 4), 700, 0, 0)));
}

TEST_F(MrkLayers, ASetAsidePieceWithAnInnerOutlineIsDrawnTwiceAndLooksDrawnOnce) {
  PatInstance **p = piece(20, 20);
  addInner(p, 5);
  (*m->garment)->flags |= kGarmentSetAside;
  drawMarkerBase();
  EXPECT_EQ(gMrkPiecesDrawn, 2);
  const std::vector<uint32_t> twice = raster();
  clear();
  testOrigin();
  drawFabricArea();
  drawPatInstance(p, doc(), 1);
  /* The base erases the pane first: compare inside the fabric only. */
  const std::vector<uint32_t> once = raster();
  for (int v = 0; v < 150; v++)
    for (int h = 0; h < 500; h++)
      ASSERT_EQ(twice[(size_t)v * kWorldW + h], once[(size_t)v * kWorldW + h]) << h << "," << v;
  EXPECT_TRUE(shows(40, 35, kMrkGreyCyan));
}

TEST_F(MrkLayers, AnEmptyMarkerShowsThePaneAndTheFabricOnly) {
  drawMarkerBase();
  EXPECT_TRUE(showsRGB(600, 300, gPaneBackColor));
  EXPECT_FALSE(shows(200, 75, kMrkBlack));
  const std::vector<uint32_t> empty = raster();
  drawMarkerOverlay();
  EXPECT_EQ(raster(), empty);
}

TEST_F(MrkLayers, GuideLinesFollowTheirSelectionAndTheShownBit) {
  GuideLineRec **g = (GuideLineRec **)NewHandleClear((Size)sizeof(GuideLineRec));
  (*g)->position = 250;
  (*doc())->guides = g;
  drawMarkerBase();
  EXPECT_TRUE(shows(250, 75, kMrkLightBlue));
  clear();
  (*g)->flags |= kGuideSelected;
  drawMarkerBase();
  EXPECT_FALSE(shows(250, 75, kMrkLightBlue));
  EXPECT_FALSE(shows(250, 75, kMrkYellow));
  drawMarkerOverlay();
  EXPECT_TRUE(shows(250, 75, kMrkYellow));
  clear();
  (*(*(*doc())->patDoc)->state)->flags &= (uint8_t)~kMrkStateGuidesShown;
  drawMarkerBase();
  drawMarkerOverlay();
  EXPECT_FALSE(shows(250, 75, kMrkYellow));
}

TEST_F(MrkLayers, VisibilityAgreesWithRectangleIntersectionAgainstTheVisibleRegion) {
  /* The visible region: two separate rectangles of the port. */
  RgnHandle vis = NewRgn(), a = NewRgn(), b = NewRgn(), kept = NewRgn();
  GetPortVisibleRegion(tbCurrentPort(), kept);
  SetRectRgn(a, 0, 0, 200, 150);
  SetRectRgn(b, 400, 250, 640, 400);
  UnionRgn(a, b, vis);
  SetPortVisibleRegion(tbCurrentPort(), vis);
  const Rect ra = {0, 0, 150, 200}, rb = {250, 400, 400, 640};
  PatInstance **p = piece(0, 0, 10, 10);
  srand(7);
  for (int k = 0; k < 400; k++) {
    const double s = (k % 2) ? 1.0 : 0.5;
    setScale(s);
    const int32_t l = rand() % 1400 - 100, t = rand() % 900 - 100;
    (*p)->left = l;
    (*p)->top = t;
    (*p)->right = l + rand() % 120;
    (*p)->bottom = t + rand() % 120;
    /* Oracle: the piece's pixel box, one wider and higher, meets either rectangle. */
    Rect box = {(short)nint(t * s), (short)nint(l * s), (short)(nint((*p)->bottom * s) + 1),
                (short)(nint((*p)->right * s) + 1)};
    Rect out;
    const bool expected = SectRect(&box, &ra, &out) || SectRect(&box, &rb, &out);
    ASSERT_EQ(isPatInstanceVisible(p), expected) << l << "," << t << " scale " << s;
  }
  SetPortVisibleRegion(tbCurrentPort(), kept);
  DisposeRgn(vis);
  DisposeRgn(a);
  DisposeRgn(b);
  DisposeRgn(kept);
}

TEST_F(MrkLayers, TheDefaultOriginPutsTheFabricAtThePaneCorner) {
  MrkDRect &pane = (*(*doc())->options)->paneRect;
  pane.left = 10;
  pane.top = 5;
  savedHooks.setOriginFromScroll();  /* no scroll bars: their values count as 0 */
  Point o;
  GetOrigin(&o);
  EXPECT_EQ(o.h, -10);
  EXPECT_EQ(o.v, -30);
  SetOrigin(0, 0);
}

}  // namespace
