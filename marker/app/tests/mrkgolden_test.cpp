// Golden images of a whole marker pane, base layer and overlay, at two zoom levels: fabric with
// lanes, a centre band, bands and repeats, pieces in their size colours (one with an inner
// outline, one selected, one of a set-aside garment), guide lines with their positions, and
// the direction marks. A failing scene is written next to the test binary as a PNG to look at.
#include <stdio.h>

#include "mrkdrawtest.h"

namespace {

MrkFabricDivisions gSceneDiv;
void sceneDivisions(MrkDoc **, MrkFabricDivisions *out) { *out = gSceneDiv; }

class MrkGolden : public MrkDrawTest {
 protected:
  void build() {
    gSceneDiv = {};
    gSceneDiv.laneCount = 3;
    gSceneDiv.laneBounds[0] = 10;
    gSceneDiv.laneBounds[1] = 20;
    gSceneDiv.laneHalfGap = 0.4;
    gSceneDiv.centreBandWidth = 40;
    gSceneDiv.centreLine = 150;
    gSceneDiv.bandCount = 2;
    gSceneDiv.bandCentres[0] = 4;
    gSceneDiv.bandWidths[0] = 1;
    gSceneDiv.bandCentres[1] = 26;
    gSceneDiv.bandWidths[1] = 1;
    gSceneDiv.hRepeatOn = gSceneDiv.vRepeatOn = 1;
    gSceneDiv.hRepeat = 120;
    gSceneDiv.hOffset = 6;
    gSceneDiv.hSub[0] = 30;
    gSceneDiv.hSub[1] = 120;
    gSceneDiv.vRepeat = 100;
    gMrkDrawHooks.fabricDivisions = sceneDivisions;
    options() = kMrkShowFilled | kMrkShowRepeats | kMrkShowGuidePos | kMrkShowDirections |
                kMrkShowNumbers;
    PatInstance **a = piece(20, 20, 60, 40);
    addInner(a, 4);
    (*a)->bundle = 0;
    PatInstance **b = piece(100, 60, 50, 50);
    (*b)->flags |= kInstSelected;
    (*b)->bundle = 1;
    piece(170, 30, 40, 70);
    GuideLineRec **g = (GuideLineRec **)NewHandleClear((Size)sizeof(GuideLineRec));
    (*g)->position = 260;
    (*doc())->guides = g;
  }
  uint64_t render(double scale, const char *name) {
    setScale(scale);
    clear();
    drawMarkerBase();
    drawMarkerOverlay();
    char path[512];
    snprintf(path, sizeof path, "mrkgolden_%s.png", name);
    const uint64_t h = rasterHash();
    if (getenv("VESTAMO_WRITE_GOLDEN")) dump(path);
    return h;
  }
};

TEST_F(MrkGolden, ThePaneAtTwoZoomLevels) {
  build();
  const uint64_t full = render(1.0, "scale1");
  const uint64_t half = render(0.5, "scale05");
  /* Set VESTAMO_WRITE_GOLDEN to write the two scenes as PNGs when these change. */
  EXPECT_EQ(full, 0xa56349470cecc90dull) << std::hex << full;
  EXPECT_EQ(half, 0xa99b1561f74e772aull) << std::hex << half;
}

}  // namespace
