// fastdraw_test.cpp: the short-cut rasterisers against the general ones. Random lines, pens,
// clips, transfer modes and depths are drawn once through each path into twin worlds; the
// rasters must be the same to the bit.
#include <gtest/gtest.h>

#include <random>

#include "platform/toolbox/drawingInt.h"
#include "platform/toolbox/tests/pixels.h"

namespace {

using tbtest::World;

// Gives both worlds the same random clip: a rectangle, or two rectangles joined.
void randomClip(std::mt19937 &rng, GrafPtr a, GrafPtr b) {
  std::uniform_int_distribution<int> c(-10, 74);
  Rect r1 = tbtest::rect((short)c(rng), (short)c(rng), (short)c(rng), (short)c(rng));
  Rect r2 = tbtest::rect((short)c(rng), (short)c(rng), (short)c(rng), (short)c(rng));
  bool bTwo = rng() % 2, bWhole = rng() % 4 == 0;
  for (GrafPtr p : {a, b}) {
    SetPort(p);
    RgnHandle rgn = NewRgn(), rgn2 = NewRgn();
    RectRgn(rgn, &r1);
    RectRgn(rgn2, &r2);
    if (bTwo) UnionRgn(rgn, rgn2, rgn);
    if (bWhole) SetRectRgn(rgn, -100, -100, 200, 200);   /* the whole map */
    SetClip(rgn);
    DisposeRgn(rgn);
    DisposeRgn(rgn2);
  }
}

TEST(FastDrawing, ThinLinesMatchTheGeneralLinePath) {
  std::mt19937 rng(59);
  const short aMode[] = {patCopy, patXor, patOr, patBic, notPatCopy, blend};
  for (short depth : {1, 8, 32}) {
    World wa(depth), wb(depth);
    std::uniform_int_distribution<int> coord(-20, 84), far(-3000, 3000);
    for (int trial = 0; trial < 400; trial++) {
      if (trial % 25 == 0) randomClip(rng, wa.port(), wb.port());
      short mode = aMode[rng() % 6];
      Pattern pat;
      for (auto &row : pat.pat) row = (uint8_t)(trial % 3 == 0 ? rng() : 0xFF);
      RGBColor fg = {(uint16_t)rng(), (uint16_t)rng(), (uint16_t)rng()};
      int penW = 1 + (int)(rng() % 4);
      bool bFar = rng() % 8 == 0;   /* ends far outside the map */
      int x0 = bFar ? far(rng) : coord(rng), y0 = bFar ? far(rng) : coord(rng);
      int x1 = coord(rng), y1 = rng() % 5 == 0 ? y0 : coord(rng);   /* some horizontal */
      if (rng() % 5 == 0) x1 = x0;   /* some vertical or single points */
      for (GrafPtr p : {wa.port(), wb.port()}) {
        p->pnMode = mode;
        p->pnPat = pat;
        p->rgbFgColor = fg;
        p->rgbOpColor = RGBColor{0x8000, 0x4000, 0xC000};
      }
      tb::SpanPainter pa(wa.port(), tb::penInk(wa.port()));
      tb::SpanPainter pb(wb.port(), tb::penInk(wb.port()));
      tb::spansLine(x0, y0, x1, y1, penW, 1, pa);
      tb::spansThinLine(x0, y0, x1, y1, penW, pb);
      ASSERT_EQ(wa.snapshot(), wb.snapshot())
          << "depth " << depth << " trial " << trial << " line (" << x0 << "," << y0 << ")-(" << x1
          << "," << y1 << ") pen " << penW << " mode " << mode;
    }
  }
}

}  // namespace
