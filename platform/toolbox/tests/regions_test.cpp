// Regions recorded from outlines and their arithmetic, offscreen worlds, copy-bits and scrolling.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "pixels.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/polygons.h"
#include "platform/toolbox/regions.h"

using tbtest::pt;
using tbtest::rect;
using tbtest::World;

namespace {

class RegionTest : public ::testing::Test {
 protected:
  void TearDown() override {
    tbMemFailAfter(0, 0);
    EXPECT_EQ(tbMemLiveBlocks(), baseline) << "a block leaked";
  }
  long baseline = tbMemLiveBlocks();
};

// The L: a 10 x 10 square less its bottom-right 5 x 5 quarter, traced from corner points.
RgnHandle recordL(short dh = 0, short dv = 0) {
  RgnHandle rgn = NewRgn();
  OpenRgn();
  MoveTo(dh + 0, dv + 0);
  LineTo(dh + 10, dv + 0);
  LineTo(dh + 10, dv + 5);
  LineTo(dh + 5, dv + 5);
  LineTo(dh + 5, dv + 10);
  LineTo(dh + 0, dv + 10);
  LineTo(dh + 0, dv + 0);
  CloseRgn(rgn);
  return rgn;
}

bool insideL(int h, int v) { return (h >= 0 && h < 10 && v >= 0 && v < 5) || (h >= 0 && h < 5 && v >= 0 && v < 10); }

TEST_F(RegionTest, RegionRecordedFromAnLOutlineHoldsExactlyItsInside) {
  World w;
  RgnHandle rgn = recordL();
  EXPECT_EQ(w.inkCount(), 0) << "recording must not draw";
  Rect b;
  GetRegionBounds(rgn, &b);
  EXPECT_TRUE(EqualRect(&b, std::array<Rect, 1>{rect(0, 0, 10, 10)}.data()));
  EXPECT_TRUE(EqualRect(&(**rgn).rgnBBox, &b));
  for (short v = -2; v < 13; v++)
    for (short h = -2; h < 13; h++) EXPECT_EQ(PtInRgn(pt(h, v), rgn), insideL(h, v)) << h << "," << v;
  // painted, it covers the same pixels
  PaintRgn(rgn);
  EXPECT_EQ(w.inkCount(), 75);
  DisposeRgn(rgn);
}

TEST_F(RegionTest, UnionDifferenceXorAndOffsetGiveTheExpectedSets) {
  RgnHandle a = NewRgn(), b = NewRgn(), r = NewRgn();
  SetRectRgn(a, 0, 0, 10, 10);
  SetRectRgn(b, 5, 5, 15, 15);
  struct Case {
    const char *name;
    void (*op)(RgnHandle, RgnHandle, RgnHandle);
    bool (*expect)(int, int);
  } cases[] = {
      {"union", UnionRgn, [](int h, int v) { return (h < 10 && v < 10) || (h >= 5 && v >= 5); }},
      {"sect", SectRgn, [](int h, int v) { return h >= 5 && v >= 5 && h < 10 && v < 10; }},
      {"diff", DiffRgn, [](int h, int v) { return h < 10 && v < 10 && !(h >= 5 && v >= 5); }},
      {"xor", XorRgn, [](int h, int v) {
         bool inA = h < 10 && v < 10, inB = h >= 5 && v >= 5;
         return inA != inB;
       }},
  };
  for (const Case &c : cases) {
    c.op(a, b, r);
    for (short v = 0; v < 16; v++)
      for (short h = 0; h < 16; h++)
        EXPECT_EQ(PtInRgn(pt(h, v), r), c.expect(h, v) && h < 15 && v < 15) << c.name << " " << h << "," << v;
  }
  // offset moves every point; the result may be one of the sources
  UnionRgn(a, b, a);
  OffsetRgn(a, 100, -3);
  EXPECT_TRUE(PtInRgn(pt(100, -3), a));
  EXPECT_FALSE(PtInRgn(pt(0, 0), a));
  EXPECT_TRUE(PtInRgn(pt(114, 11), a));
  EXPECT_EQ((**a).rgnBBox.left, 100);
  EXPECT_EQ((**a).rgnBBox.top, -3);

  Rect touching = rect(113, 10, 120, 20), apart = rect(200, 0, 210, 5);
  EXPECT_TRUE(RectInRgn(&touching, a));
  EXPECT_FALSE(RectInRgn(&apart, a));
  DiffRgn(a, a, a);
  EXPECT_TRUE(EmptyRgn(a));
  Rect e;
  GetRegionBounds(a, &e);
  EXPECT_TRUE(EmptyRect(&e));
  DisposeRgn(a);
  DisposeRgn(b);
  DisposeRgn(r);
}

TEST_F(RegionTest, DegenerateOutlinesAndExtremeCoordinatesAreHandled) {
  World w;
  RgnHandle rgn = NewRgn();
  // nothing traced, a single point, a line back and forth, a zero-area sliver
  OpenRgn();
  CloseRgn(rgn);
  EXPECT_TRUE(EmptyRgn(rgn));
  OpenRgn();
  MoveTo(5, 5);
  LineTo(5, 5);
  CloseRgn(rgn);
  EXPECT_TRUE(EmptyRgn(rgn));
  OpenRgn();
  MoveTo(5, 5);
  LineTo(30, 30);
  LineTo(5, 5);
  CloseRgn(rgn);
  EXPECT_TRUE(EmptyRgn(rgn));
  // a huge outline at the ends of the range
  OpenRgn();
  MoveTo(-32767, -32767);
  LineTo(32767, -32767);
  LineTo(32767, 32767);
  LineTo(-32767, 32767);
  LineTo(-32767, -32767);
  CloseRgn(rgn);
  EXPECT_TRUE(PtInRgn(pt(0, 0), rgn));
  EXPECT_TRUE(PtInRgn(pt(-32767, 32766), rgn));
  OffsetRgn(rgn, 32767, 32767);   // clamps at the edge of the plane
  EXPECT_EQ((**rgn).rgnBBox.right, 32767);
  EXPECT_TRUE(PtInRgn(pt(32766, 32766), rgn));
  InsetRgn(rgn, -5, -5);
  RectRgn(rgn, std::array<Rect, 1>{rect(20, 20, 10, 10)}.data());
  EXPECT_TRUE(EmptyRgn(rgn));
  PtInRgn(pt(0, 0), nullptr);
  DisposeRgn(nullptr);
  CloseRgn(nullptr);
  DisposeRgn(rgn);
  EXPECT_EQ(w.inkCount(), 0);
}

// InsetRgn against a pixel-by-pixel reference on ragged regions: a pixel stays when every
// pixel within dh of it along the row lies in the region (grown: any pixel), then likewise
// within dv along the column. The regions are rectangles joined and cut out (tall and flat
// bands, gaps between them) and outlines traced through random points (slanted edges, a band
// per row); the insets run from single pixels to more than the regions are wide.
TEST_F(RegionTest, InsetMatchesThePixelReference) {
  const int kSize = 96;
  auto inside = [](const std::vector<char> &a, int x, int y) {
    return x >= 0 && y >= 0 && x < kSize && y < kSize && a[y * kSize + x];
  };
  auto pass = [&](const std::vector<char> &a, int d, bool bHorizontal) {
    std::vector<char> out(a.size());
    int n = d < 0 ? -d : d;
    for (int y = 0; y < kSize; y++)
      for (int x = 0; x < kSize; x++) {
        bool all = true, any = false;
        for (int k = -n; k <= n; k++) {
          bool in = bHorizontal ? inside(a, x + k, y) : inside(a, x, y + k);
          all = all && in;
          any = any || in;
        }
        out[y * kSize + x] = d > 0 ? all : d < 0 ? any : inside(a, x, y);
      }
    return out;
  };
  World w;  // the port the traced outlines are recorded in
  std::mt19937 rng(11);
  auto uni = [&rng](int lo, int hi) { return (short)(lo + (int)(rng() % (unsigned)(hi - lo + 1))); };
  const int kMargin = 24;  // room for the largest growth inside the reference's square
  for (int round = 0; round < 120; round++) {
    RgnHandle rgn = NewRgn(), box = NewRgn();
    if (round % 3 == 2) {  // an outline through random points
      OpenRgn();
      MoveTo(uni(kMargin, kSize - kMargin), uni(kMargin, kSize - kMargin));
      for (int i = 0, n = uni(3, 9); i < n; i++) LineTo(uni(kMargin, kSize - kMargin), uni(kMargin, kSize - kMargin));
      CloseRgn(rgn);
    } else {
      for (int i = 0; i < 8; i++) {
        short l = uni(kMargin, kSize - kMargin - 2), t = uni(kMargin, kSize - kMargin - 2);
        short r = std::min<short>(uni(l + 1, l + 30), kSize - kMargin);
        short b = std::min<short>(uni(t + 1, t + (round % 2 ? 4 : 40)), kSize - kMargin);
        SetRectRgn(box, l, t, r, b);
        if (i % 3 == 2) XorRgn(rgn, box, rgn);
        else UnionRgn(rgn, box, rgn);
      }
    }
    std::vector<char> want(kSize * kSize);
    for (int y = 0; y < kSize; y++)
      for (int x = 0; x < kSize; x++) want[y * kSize + x] = PtInRgn(pt((short)x, (short)y), rgn);
    // mostly small insets of either sign, now and then one of a whole margin
    short dh = round % 10 == 9 ? uni(-kMargin, kMargin) : uni(-6, 6);
    short dv = round % 10 == 8 ? uni(-kMargin, kMargin) : uni(-6, 6);
    want = pass(pass(want, dh, true), dv, false);
    InsetRgn(rgn, dh, dv);
    int wrong = 0;
    for (int y = 0; y < kSize; y++)
      for (int x = 0; x < kSize; x++)
        wrong += PtInRgn(pt((short)x, (short)y), rgn) != (bool)want[y * kSize + x];
    EXPECT_EQ(wrong, 0) << "inset by " << dh << ", " << dv << " in round " << round;
    // the result is a region like any other: its bounds are those of its pixels
    Rect bounds;
    GetRegionBounds(rgn, &bounds);
    int top = kSize, bottom = 0;
    for (int y = 0; y < kSize; y++)
      for (int x = 0; x < kSize; x++)
        if (want[y * kSize + x]) top = std::min(top, y), bottom = std::max(bottom, y + 1);
    if (top < bottom) {
      EXPECT_EQ(bounds.top, top) << round;
      EXPECT_EQ(bounds.bottom, bottom) << round;
    } else {
      EXPECT_TRUE(EmptyRgn(rgn)) << round;
    }
    DisposeRgn(box);
    DisposeRgn(rgn);
  }
  EXPECT_EQ(w.inkCount(), 0) << "recording and insetting draw nothing";
}

// A region traced from points tens of thousands of rows apart has a band for nearly every
// row; shrinking it by the largest inset keeps exactly the pixels whose square of 513 x 513
// around them lies in it. Checked on a sample of points against PtInRgn of the original.
TEST_F(RegionTest, InsetOfAHugeTracedRegionKeepsThePixelsDeepInside) {
  World w;
  RgnHandle traced = NewRgn(), inset = NewRgn();
  OpenRgn();
  MoveTo(-20000, -20000);
  LineTo(20000, -15000);
  LineTo(-5000, 20000);
  LineTo(-20000, -20000);
  CloseRgn(traced);
  CopyRgn(traced, inset);
  InsetRgn(inset, 256, 256);
  // inside the triangle: deep inside means every corner and edge midpoint of the square is
  // inside (the triangle is convex)
  auto deep = [&](int h, int v) {
    for (int dv = -256; dv <= 256; dv += 256)
      for (int dh = -256; dh <= 256; dh += 256)
        if (!PtInRgn(pt((short)(h + dh), (short)(v + dv)), traced)) return false;
    return true;
  };
  std::mt19937 rng(5);
  int kept = 0;
  for (int i = 0; i < 4000; i++) {
    int h = (int)(rng() % 40001) - 20000, v = (int)(rng() % 40001) - 20000;
    bool want = deep(h, v);
    kept += want;
    ASSERT_EQ(PtInRgn(pt((short)h, (short)v), inset), want) << h << "," << v;
  }
  EXPECT_GT(kept, 500);
  DisposeRgn(inset);
  DisposeRgn(traced);
}

TEST_F(RegionTest, ClipRegionLimitsDrawing) {
  World w;
  RgnHandle l = recordL(20, 20);
  SetClip(l);
  Rect all = rect(0, 0, 64, 64);
  PaintRect(&all);
  EXPECT_EQ(w.inkCount(), 75);
  for (int v = 0; v < 64; v++)
    for (int h = 0; h < 64; h++) ASSERT_EQ(w.ink(h, v), insideL(h - 20, v - 20));
  // changing the region handed in later does not change the port's clip
  OffsetRgn(l, 5, 5);
  EraseRect(&all);
  PaintRect(&all);
  EXPECT_TRUE(w.ink(20, 20));
  DisposeRgn(l);
}

TEST_F(RegionTest, PolygonsRecordFromLinesAndPaintTheirInside) {
  World w;
  PolyHandle p = OpenPoly();
  MoveTo(10, 10);
  LineTo(30, 10);
  LineTo(30, 20);
  LineTo(10, 20);
  LineTo(10, 10);
  ClosePoly();
  EXPECT_EQ(w.inkCount(), 0);
  EXPECT_EQ(tbPolyPointCount(p), 5);
  Rect b;
  GetPolyBounds(p, &b);
  EXPECT_TRUE(EqualRect(&b, std::array<Rect, 1>{rect(10, 10, 30, 20)}.data()));
  PaintPoly(p);
  EXPECT_EQ(w.inkCount(), 200);
  OffsetPoly(p, 5, 30);
  GetPolyBounds(p, &b);
  EXPECT_EQ(b.top, 40);
  Rect all = rect(0, 0, 64, 64);
  EraseRect(&all);
  FramePoly(p);
  EXPECT_EQ(w.inkCount(), 2 * 21 + 2 * 9);
  KillPoly(p);
}

TEST_F(RegionTest, CopyBitsWithAMaskLeavesPixelsOutsideItAlone) {
  World src, dst;
  SetGWorld(tbWorldPort(src.gw), nullptr);
  RGBColor red = {0xFFFF, 0, 0};
  RGBForeColor(&red);
  Rect all = rect(0, 0, 64, 64);
  PaintRect(&all);
  SetGWorld(tbWorldPort(dst.gw), nullptr);
  Pattern gray;
  GetQDGlobalsGray(&gray);
  FillRect(&all, &gray);
  auto before = dst.snapshot();
  RgnHandle mask = recordL(8, 8);
  CopyBits(GetPortBitMapForCopyBits(src.port()), GetPortBitMapForCopyBits(dst.port()), &all, &all, srcCopy,
           mask);
  for (int v = 0; v < 64; v++)
    for (int h = 0; h < 64; h++) {
      if (insideL(h - 8, v - 8)) ASSERT_EQ(dst.raw(h, v), 0x00FF0000u);
      else ASSERT_EQ(dst.raw(h, v), before[(size_t)(v * 64 + h)]) << h << "," << v;
    }
  DisposeRgn(mask);
}

TEST_F(RegionTest, ScalingAOneBitImageByTwoInOrModeSetsEachPixelsBlock) {
  World bits(1, rect(0, 0, 8, 8));
  MoveTo(1, 1); LineTo(1, 1);
  MoveTo(6, 2); LineTo(7, 2);
  MoveTo(3, 7); LineTo(3, 7);
  World dst(32);
  RGBColor blue = {0, 0, 0xFFFF};
  RGBForeColor(&blue);
  Rect backdrop = rect(0, 0, 4, 64);
  PaintRect(&backdrop);   // or mode must leave this where the source is clear
  Rect from = rect(0, 0, 8, 8), to = rect(10, 20, 26, 36);
  CopyBits(reinterpret_cast<const BitMap *>(&bits.map()), GetPortBitMapForCopyBits(dst.port()), &from, &to, srcOr,
           nullptr);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++)
      for (int k = 0; k < 4; k++) {
        uint32_t px = dst.raw(10 + 2 * x + k % 2, 20 + 2 * y + k / 2);
        EXPECT_EQ(px, bits.ink(x, y) ? 0x000000FFu : 0x00FFFFFFu) << x << "," << y;
      }
  EXPECT_EQ(dst.inkCount(), 4 * 64 + 4 * 4);
  EXPECT_EQ(dst.raw(0, 0), 0x000000FFu);
}

TEST_F(RegionTest, SourceXorCopyTogglesAndRestores) {
  World img, win;
  SetGWorld(tbWorldPort(img.gw), nullptr);
  Rect r = rect(5, 5, 30, 30);
  RGBColor green = {0, 0x8000, 0};
  RGBForeColor(&green);
  PaintOval(&r);
  SetGWorld(tbWorldPort(win.gw), nullptr);
  Pattern gray;
  GetQDGlobalsGray(&gray);
  Rect all = rect(0, 0, 64, 64);
  FillRect(&all, &gray);
  auto before = win.snapshot();
  const BitMap *s = GetPortBitMapForCopyBits(img.port()), *d = GetPortBitMapForCopyBits(win.port());
  CopyBits(s, d, &all, &all, srcXor, nullptr);
  EXPECT_NE(win.snapshot(), before);
  EXPECT_EQ(win.raw(0, 0), before[0]) << "white source pixels leave the destination alone";
  CopyBits(s, d, &all, &all, srcXor, nullptr);
  EXPECT_EQ(win.snapshot(), before);
}

/* The unscaled 32-bit exclusive-or copies whole rows: each pixel is the destination inverted
   by the source's complement, white source pixels leave it alone, and only the clip is
   touched, with the source rectangle elsewhere than the destination. */
TEST_F(RegionTest, SourceXorRowsMatchThePixelRule) {
  World img, win;
  SetGWorld(tbWorldPort(img.gw), nullptr);
  Rect oval = rect(3, 4, 40, 33);
  RGBColor c1 = {0x1234, 0x8000, 0xF0F0};
  RGBForeColor(&c1);
  PaintOval(&oval);
  SetGWorld(tbWorldPort(win.gw), nullptr);
  RGBColor c2 = {0xA000, 0x2000, 0x4000};
  RGBForeColor(&c2);
  Rect box = rect(10, 0, 60, 50);
  PaintRect(&box);
  const std::vector<uint32_t> src = img.snapshot(), before = win.snapshot();
  Rect srcRect = rect(2, 3, 42, 35), dstRect = rect(12, 20, 52, 52);
  Rect clipR = rect(0, 0, 40, 64);
  ClipRect(&clipR);
  CopyBits(GetPortBitMapForCopyBits(img.port()), GetPortBitMapForCopyBits(win.port()), &srcRect,
           &dstRect, srcXor, nullptr);
  long n = 0;
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      uint32_t want = before[(size_t)y * 64 + x];
      const bool inside = x >= dstRect.left && x < dstRect.right && y >= dstRect.top &&
                          y < dstRect.bottom && x < clipR.right;
      if (inside) {
        const uint32_t sp = src[(size_t)(y - dstRect.top + srcRect.top) * 64 + (x - dstRect.left + srcRect.left)] & 0x00FFFFFFu;
        if (sp != 0x00FFFFFFu) want ^= ~sp & 0x00FFFFFFu;
      }
      n += win.raw(x, y) != want;
    }
  EXPECT_EQ(n, 0);
}

TEST_F(RegionTest, UpdatedWorldKeepsItsPixelsAndSaysWhetherItReallocated) {
  World w(32, rect(0, 0, 20, 10));
  Rect r = rect(2, 2, 18, 8);
  PaintOval(&r);
  auto before = w.snapshot();
  Rect moved = rect(100, 50, 120, 60);
  GWorldFlags f = UpdateGWorld(&w.gw, 0, &moved, nullptr, nullptr, 0);
  EXPECT_EQ(f & reallocPix, 0u);
  EXPECT_EQ(w.snapshot(), before);
  Rect larger = rect(100, 50, 140, 80);
  f = UpdateGWorld(&w.gw, 0, &larger, nullptr, nullptr, 0);
  EXPECT_NE(f & reallocPix, 0u);
  ASSERT_EQ(w.width(), 40);
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < 40; x++) {
      if (x < 20 && y < 10) ASSERT_EQ(w.raw(x, y), before[(size_t)(y * 20 + x)]);
      else ASSERT_FALSE(w.ink(x, y));
    }
  EXPECT_TRUE(LockPixels(GetGWorldPixMap(w.gw)));
  // a failed reallocation leaves the world as it was
  tbMemFailAfter(1, 0);
  Rect huge = rect(0, 0, 200, 200);
  EXPECT_EQ(UpdateGWorld(&w.gw, 0, &huge, nullptr, nullptr, 0), (GWorldFlags)gwFlagErr);
  EXPECT_EQ(w.width(), 40);
}

TEST_F(RegionTest, WorldsRefuseBadRequests) {
  GWorldPtr gw = nullptr;
  Rect empty = rect(5, 5, 5, 10), ok = rect(0, 0, 10, 10), wide = rect(0, 0, 5000, 2);
  EXPECT_EQ(NewGWorld(&gw, 32, &empty, nullptr, nullptr, 0), paramErr);
  EXPECT_EQ(NewGWorld(&gw, 7, &ok, nullptr, nullptr, 0), paramErr);
  EXPECT_EQ(NewGWorld(&gw, 32, &wide, nullptr, nullptr, 0), paramErr);
  EXPECT_EQ(gw, nullptr);
  for (long n = 1; n <= 6; n++) {   // every allocation of a world can fail cleanly
    tbMemFailAfter(n, 0);
    OSErr err = NewGWorld(&gw, 8, &ok, nullptr, nullptr, 0);
    bool fired = tbMemFaultFired();
    tbMemFailAfter(0, 0);
    if (!fired) {
      EXPECT_EQ(err, noErr);
      DisposeGWorld(gw);
      break;
    }
    EXPECT_EQ(err, memFullErr);
    EXPECT_EQ(gw, nullptr);
  }
}

TEST_F(RegionTest, ScrollRectMovesPixelsAndReportsTheUncoveredStrip) {
  World w;
  Rect dot = rect(10, 10, 12, 12);
  PaintRect(&dot);
  Rect view = rect(0, 0, 40, 40);
  RgnHandle update = NewRgn();
  ScrollRect(&view, 5, -3, update);
  EXPECT_TRUE(w.ink(15, 7) && w.ink(16, 8));
  EXPECT_FALSE(w.ink(10, 10));
  EXPECT_EQ(w.inkCount(), 4);
  for (short v = 0; v < 40; v++)
    for (short h = 0; h < 40; h++) EXPECT_EQ(PtInRgn(pt(h, v), update), h < 5 || v >= 37) << h << "," << v;
  EXPECT_FALSE(PtInRgn(pt(45, 10), update));
  DisposeRgn(update);
}

}  // namespace
