// Pattern rings drawn in the marker program: hidden first vertices draw nothing, vertex marks
// while a region is traced, the work piece's numbered vertices, and the mirror hatch kept
// inside the pattern's region at two display scales.
#include "marker/app/draw/patoutlinedraw.h"
#include "mrkdrawtest.h"
#include "patmodel/pattern.h"
#include "patmodel/ringtrace.h"
#include "platform/toolbox/regions.h"

namespace {

class PatOutlineDraw : public MrkDrawTest {
 protected:
  void SetUp() override {
    MrkDrawTest::SetUp();
    ring = makeRing({{20, 20}, {120, 20}, {120, 100}, {20, 100}});
    testOrigin();
  }
  void TearDown() override {
    disposeBound(ring);
    gRegionTrace = 0;
    MrkDrawTest::TearDown();
  }
  long inkIn(int h0, int v0, int h1, int v1) const {
    long n = 0;
    for (int v = v0; v <= v1; v++)
      for (int h = h0; h <= h1; h++) n += pixel(h, v) != 0xFFFFFF;
    return n;
  }
  long allInk() const { return inkIn(0, 0, kWorldW - 1, kWorldH - 1); }
  void marksShown(bool on) {
    uint8_t &f = (*(*(*doc())->patDoc)->state)->flags;
    f = on ? (uint8_t)(f | kMrkStateVertexMarks) : (uint8_t)(f & ~kMrkStateVertexMarks);
  }
  VertexRec *ring = nullptr;
};

TEST_F(PatOutlineDraw, AHiddenFirstVertexDrawsNothing) {
  drawPatRingOutline(ring);
  EXPECT_GT(inkIn(20, 20, 120, 20), 90);
  clear();
  testOrigin();
  ring->flags |= kVFlagHidden;
  drawPatRingOutline(ring);
  tracePatOutline(ring);
  drawPatOutlineRed(ring);
  EXPECT_EQ(allInk(), 0);
}

TEST_F(PatOutlineDraw, TracingARegionLeavesOutCirclesButNotMarkedPoints) {
  marksShown(true);
  ring->next->kind = kVertexInner;  /* a marked point at (120, 20) */
  gRegionTrace = 1;
  drawPatVertexMarks(ring);
  EXPECT_EQ(inkIn(15, 15, 25, 25), 0);  /* no circle at the corner (20, 20) */
  EXPECT_GT(inkIn(116, 16, 124, 24), 4);
  clear();
  testOrigin();
  gRegionTrace = 0;
  drawPatVertexMarks(ring);
  EXPECT_GT(inkIn(15, 15, 25, 25), 4);
  clear();
  testOrigin();
  marksShown(false);
  drawPatVertexMarks(ring);
  EXPECT_EQ(allInk(), 0);
}

TEST_F(PatOutlineDraw, TheWorkPieceNumbersItsVertices) {
  PolyHandle poly = OpenPoly();
  traceRing(ring);
  ClosePoly();
  drawWorkPiece(ring, poly, nullptr);
  EXPECT_TRUE(shows(70, 60, kMrkGreyCyan));
  /* "3" above and right of (120, 100); "1" above (20, 20). */
  EXPECT_GT(inkIn(118, 82, 132, 95), 3);
  EXPECT_GT(inkIn(18, 2, 32, 15), 3);
  KillPoly(poly);
}

TEST_F(PatOutlineDraw, TheMirrorHatchStaysInsideThePatternRegion) {
  PatRec **pat = (PatRec **)NewHandleClear((Size)sizeof(PatRec));
  (*pat)->outline = ring;
  (*pat)->rotCos = 1;
  /* The right side, from (120, 20) to (120, 100), is the mirror line; the strokes of hatch
     side 1 lean towards smaller x, into the piece, and would leave it at the top and bottom. */
  ring->next->flags2 |= kVFlag2MirrorEnd;
  ring->next->next->flags2 |= kVFlag2MirrorEnd;
  for (double s : {1.0, 2.0}) {
    clear();
    setScale(s);
    testOrigin();
    RgnHandle rgn = NewRgn();
    const double saved = gMarkerViewScale;
    gMarkerViewScale = 1.0;
    OpenRgn();
    traceRing(ring);
    CloseRgn(rgn);
    gMarkerViewScale = saved;
    (*pat)->region = rgn;
    drawPatMirrorHatch(pat);
    const int x = (int)(120 * s);
    EXPECT_EQ(inkIn(x + 1, 0, kWorldW - 1, kWorldH - 1), 0) << s;
    EXPECT_EQ(inkIn(0, (int)(100 * s) + 1, kWorldW - 1, kWorldH - 1), 0) << s;
    EXPECT_GT(inkIn(x - 4, (int)(20 * s), x - 1, (int)(100 * s)), 20) << s;
    (*pat)->region = nullptr;
    DisposeRgn(rgn);
  }
  /* A mirror line shorter than 10 units: the line but no strokes. */
  clear();
  setScale(1.0);
  testOrigin();
  ring->next->next->pos = {120, 28};
  RgnHandle wide = NewRgn();
  SetRectRgn(wide, 0, 0, kWorldW, kWorldH);
  (*pat)->region = wide;  /* at scale 1 the pattern's own region is the clip */
  drawPatMirrorHatch(pat);
  EXPECT_GT(inkIn(120, 20, 120, 28), 6);
  EXPECT_EQ(inkIn(0, 0, 119, kWorldH - 1), 0);
  DisposeRgn(wide);
  DisposeHandle((Handle)pat);
}

}  // namespace
