// Ports, pens, modes and shapes, checked on the pixels of offscreen worlds.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "pixels.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/polygons.h"
#include "platform/toolbox/regions.h"

using tbtest::pt;
using tbtest::rect;
using tbtest::World;

namespace {

// Draws into small offscreen worlds and judges the result by counting or comparing pixels. A table
// of named drawing calls feeds the two pen mode tests, which run every shape through the same
// check; the other tests work out exact pixels by hand for single calls. Drawing goes to the
// current port, so a world has to exist, and be selected when there are two, before a shape is
// drawn. The fixture compares live memory blocks around each test, so polygons and regions must be
// freed by whoever made them.
struct ShapeCase {
  std::string name;
  std::function<void()> draw;   // draws with the current pen
};

// One of each kind of drawing call, with pens wide enough that their strokes overlap.
std::vector<ShapeCase> shapeCases() {
  // The entries set the pen size where it matters but leave the pen mode alone, because the caller
  // chooses the mode before calling draw.
  return {
      {"thick line", [] { PenSize(3, 2); MoveTo(2, 3); LineTo(50, 40); }},
      {"steep line", [] { PenSize(1, 5); MoveTo(10, 60); LineTo(14, 2); }},
      {"one-point stroke", [] { PenSize(5, 5); MoveTo(30, 30); LineTo(30, 30); }},
      {"frame rect", [] { PenSize(3, 3); Rect r = rect(5, 6, 40, 30); FrameRect(&r); }},
      {"paint rect", [] { Rect r = rect(5, 6, 40, 30); PaintRect(&r); }},
      {"frame round rect", [] { PenSize(3, 3); Rect r = rect(4, 4, 60, 50); FrameRoundRect(&r, 16, 16); }},
      {"frame oval", [] { PenSize(2, 2); Rect r = rect(3, 8, 57, 41); FrameOval(&r); }},
      {"paint oval", [] { Rect r = rect(3, 8, 57, 41); PaintOval(&r); }},
      {"frame arc", [] { PenSize(2, 2); Rect r = rect(3, 3, 60, 60); FrameArc(&r, 30, 200); }},
      {"paint arc backwards", [] { Rect r = rect(3, 3, 60, 60); PaintArc(&r, 10, -100); }},
      {"frame polygon", [] {
         // Between OpenPoly and ClosePoly the lines are recorded, not drawn, so the pen size that
         // counts is the one set before FramePoly.
         PolyHandle p = OpenPoly();
         MoveTo(5, 5); LineTo(50, 10); LineTo(20, 55); LineTo(5, 5);
         ClosePoly();
         PenSize(2, 2);
         FramePoly(p);
         KillPoly(p);
       }},
      {"paint self-crossing polygon", [] {
         // The edges from (5, 5) to (55, 50) and from (55, 5) to (5, 50) cross, giving a bow tie
         // with one triangle at each side.
         PolyHandle p = OpenPoly();
         MoveTo(5, 5); LineTo(55, 50); LineTo(55, 5); LineTo(5, 50);
         ClosePoly();
         PaintPoly(p);
         KillPoly(p);
       }},
      {"frame region", [] {
         RgnHandle a = NewRgn(), b = NewRgn();
         SetRectRgn(a, 5, 5, 40, 40);
         SetRectRgn(b, 20, 20, 60, 60);
         // The result goes into one of its own sources, and the union of the two overlapping
         // squares is not a rectangle, so the frame has to follow inner corners too.
         UnionRgn(a, b, a);
         PenSize(3, 2);
         FrameRgn(a);
         DisposeRgn(a);
         DisposeRgn(b);
       }},
  };
}

// Something other than white under the drawing, so that modes have pixels to work on.
void paintBackdrop() {
  Pattern gray;
  GetQDGlobalsGray(&gray);
  RGBColor c = {0x2000, 0x9000, 0xC000};
  RGBForeColor(&c);
  // Covers columns 0 to 31 at full height; the right half stays white, so shapes that cross the
  // middle meet both kinds of background.
  Rect r = rect(0, 0, 32, 64);
  FillRect(&r, &gray);
  ForeColor(blackColor);
}

class DrawingTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(tbMemLiveBlocks(), baseline) << "a block leaked"; }
  // Set when the fixture is built, before the test body runs. TearDown comes after the body's
  // worlds have been destroyed, so they do not count as leaks.
  long baseline = tbMemLiveBlocks();
};

TEST_F(DrawingTest, XorDrawnTwiceRestoresEveryPixel) {
  for (short depth : {32, 8, 1}) {
    for (const ShapeCase &c : shapeCases()) {
      // A new world for each case, because pen size belongs to the port and would carry over to
      // the next shape.
      World w(depth);
      paintBackdrop();
      auto before = w.snapshot();
      PenMode(patXor);
      c.draw();
      // Without this check a call that draws nothing would pass the comparison below.
      EXPECT_NE(w.snapshot(), before) << c.name << " drew nothing at depth " << depth;
      PenMode(patXor);
      c.draw();
      EXPECT_EQ(w.snapshot(), before) << c.name << " at depth " << depth;
    }
  }
}

TEST_F(DrawingTest, BicClearsExactlyWhatCopySets) {
  for (const ShapeCase &c : shapeCases()) {
    World copied, cleared;
    // Both worlds exist at once, so the target must be named before each drawing.
    SetGWorld(tbWorldPort(copied.gw), nullptr);
    c.draw();
    SetGWorld(tbWorldPort(cleared.gw), nullptr);
    Rect all = rect(0, 0, 64, 64);
    PaintRect(&all);   // all ink
    PenNormal();
    PenMode(patBic);
    c.draw();
    for (int y = 0; y < 64; y++)
      for (int x = 0; x < 64; x++)
        ASSERT_EQ(copied.ink(x, y), !cleared.ink(x, y)) << c.name << " at " << x << "," << y;
  }
}

TEST_F(DrawingTest, ShapesCoverTheirPixels) {
  World w;
  Rect r = rect(10, 20, 30, 25);
  PaintRect(&r);
  // The right and bottom edges are outside: columns 10 to 29 and rows 20 to 24, 100 pixels.
  EXPECT_EQ(w.inkCount(), 20 * 5);
  EXPECT_TRUE(w.ink(10, 20));
  EXPECT_TRUE(w.ink(29, 24));
  EXPECT_FALSE(w.ink(30, 24));
  EXPECT_FALSE(w.ink(29, 25));

  // a frame lies inside the rectangle, as thick as the pen
  EraseRect(&r);
  PenSize(2, 1);
  FrameRect(&r);
  // The sides are 2 wide and the top and bottom 1 high, leaving a hole of 20 - 4 = 16 by 5 - 2 =
  // 3, so 52 pixels of ink.
  EXPECT_EQ(w.inkCount(), 20 * 5 - 16 * 3);
  EXPECT_TRUE(w.ink(11, 22));
  EXPECT_FALSE(w.ink(12, 22));

  // a circle is symmetric and inscribed in its square
  Rect all = rect(0, 0, 64, 64);
  EraseRect(&all);
  Rect sq = rect(10, 10, 31, 31);
  PaintOval(&sq);
  // The whole world's count equals the count in columns and rows 0 to 40, so no ink lies beyond
  // the area scanned below.
  EXPECT_EQ(w.inkCount(), [&] { int n = 0; for (int y = 0; y <= 40; y++) for (int x = 0; x <= 40; x++) n += w.ink(x, y); return n; }());
  for (int y = 0; y <= 40; y++)
    for (int x = 0; x <= 40; x++) {
      bool in = w.ink(x, y);
      if (in) {
        EXPECT_TRUE(x >= 10 && x < 31 && y >= 10 && y < 31);
      }
      // The square spans 10 to 30 with its centre at 20, so x mirrors to 40 - x; swapping x and y
      // tests the diagonal.
      EXPECT_EQ(in, w.ink(40 - x, y)) << x << "," << y;
      EXPECT_EQ(in, w.ink(y, x)) << x << "," << y;
    }
  EXPECT_TRUE(w.ink(20, 10) && w.ink(10, 20) && w.ink(20, 30));
  EXPECT_FALSE(w.ink(10, 10));
}

TEST_F(DrawingTest, ArcsRunClockwiseFromTheTop) {
  World w;
  Rect r = rect(0, 0, 40, 40);
  PaintArc(&r, 0, 90);  // the top-right quarter
  // A quarter disc of radius 20 has an area of about 314, so 250 leaves room for the rounding at
  // its edge.
  EXPECT_GT(w.inkCount(), 250);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++)
      if (w.ink(x, y)) {
        ASSERT_TRUE(x >= 20 && y < 20) << x << "," << y;
      }
  Rect all = rect(0, 0, 64, 64);
  EraseRect(&all);
  PaintArc(&r, 90, -90);  // the same quarter, counter-clockwise from 3 o'clock
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++)
      if (w.ink(x, y)) {
        ASSERT_TRUE(x >= 20 && y < 20) << x << "," << y;
      }
}

TEST_F(DrawingTest, LinesIncludeBothEndsAndHangThePenBelowRight) {
  World w;
  MoveTo(5, 5);
  LineTo(15, 5);
  // Columns 5 to 15 with both ends counted make 11 pixels.
  EXPECT_EQ(w.inkCount(), 11);
  Point p;
  GetPen(&p);
  EXPECT_EQ(p.h, 15);
  Rect all = rect(0, 0, 64, 64);
  EraseRect(&all);
  PenSize(3, 4);
  MoveTo(20, 20);
  Line(0, 0);
  // A line of no length still stamps the pen once, 3 by 4 pixels from (20, 20) to (22, 23).
  EXPECT_EQ(w.inkCount(), 12);
  EXPECT_TRUE(w.ink(22, 23));
  EXPECT_FALSE(w.ink(19, 20));
}

TEST_F(DrawingTest, PatternsColoursAndBlend) {
  World w;
  Pattern gray;
  GetQDGlobalsGray(&gray);
  Rect r = rect(0, 0, 8, 8);
  FillRect(&r, &gray);
  EXPECT_EQ(w.inkCount(), 32);
  EXPECT_NE(w.ink(0, 0), w.ink(1, 0));

  // a blend of black at half weight over white gives mid grey
  RGBColor half = {0x8000, 0x8000, 0x8000};
  OpColor(&half);
  PenMode(blend);
  Rect b = rect(10, 10, 20, 20);
  PaintRect(&b);
  // Half of white's 255 is 127.5, which ends up as 0x7F in each channel.
  EXPECT_EQ(w.raw(15, 15), 0x007F7F7Fu);

  RGBColor red = {0xFFFF, 0, 0};
  RGBForeColor(&red);
  // Puts the mode back to copy; in blend mode the red would mix with the grey already there.
  PenNormal();
  PaintRect(&b);
  EXPECT_EQ(w.raw(15, 15), 0x00FF0000u);
  BackColor(blackColor);
  EraseRect(&b);
  EXPECT_EQ(w.raw(15, 15), 0u);

  PenState saved;
  GetPenState(&saved);
  PenSize(5, 5);
  PenMode(patXor);
  SetPenState(&saved);
  Point size = w.port()->pnSize;
  EXPECT_EQ(size.h, 1);
  EXPECT_EQ(w.port()->pnMode, patCopy);
}

TEST_F(DrawingTest, OriginClipAndGlobalPoints) {
  World w;
  SetOrigin(100, 200);   // local (100, 200) is the map's top-left pixel now
  Rect r = rect(100, 200, 102, 201);
  PaintRect(&r);
  EXPECT_TRUE(w.ink(0, 0) && w.ink(1, 0));
  Point p = pt(110, 205);
  LocalToGlobal(&p);
  // Local minus origin: 110 - 100 = 10 and 205 - 200 = 5.
  EXPECT_EQ(p.h, 10);
  EXPECT_EQ(p.v, 5);
  GlobalToLocal(&p);
  EXPECT_EQ(p.h, 110);

  SetOrigin(0, 0);
  RgnHandle saved = NewRgn();
  // Keeps the original clip so that SetClip can bring it back for the second full paint.
  GetClip(saved);
  Rect big = rect(0, 0, 64, 64);
  EraseRect(&big);
  Rect clip = rect(10, 10, 20, 20);
  ClipRect(&clip);
  PaintRect(&big);
  EXPECT_EQ(w.inkCount(), 100);
  SetClip(saved);
  PaintRect(&big);
  EXPECT_EQ(w.inkCount(), 64 * 64);
  DisposeRgn(saved);
}

TEST_F(DrawingTest, OneBitMapsAreMostSignificantBitFirstWithInkSet) {
  World w(1, rect(0, 0, 20, 3));
  MoveTo(0, 0);
  LineTo(0, 0);
  MoveTo(9, 1);
  LineTo(9, 1);
  const PixMap &m = w.map();
  auto *base = reinterpret_cast<const uint8_t *>(m.baseAddr);
  // The field also holds flag bits, which must be masked off before it is used as a row stride.
  int rowBytes = m.rowBytes & rowBytesMask;
  EXPECT_EQ(base[0], 0x80);
  // Column 9 is the second pixel of the row's second byte, so bit 6, 0x40.
  EXPECT_EQ(base[rowBytes + 1], 0x40);
  EXPECT_EQ(w.inkCount(), 2);
}

TEST_F(DrawingTest, BadInputDrawsNothingAndDoesNotCrash) {
  World w;
  Rect inverted = rect(30, 30, 10, 10), empty = rect(5, 5, 5, 20);
  for (const Rect *r : {&inverted, &empty}) {
    PaintRect(r);
    FrameRect(r);
    PaintOval(r);
    FrameRoundRect(r, 10, 10);
    PaintArc(r, 0, 270);
    InvertRect(r);
  }
  // A pen with no width draws nothing even though its height is 5.
  PenSize(0, 5);
  MoveTo(0, 0);
  LineTo(60, 60);
  Rect r = rect(0, 0, 50, 50);
  FrameRect(&r);
  FrameOval(&r);
  EXPECT_EQ(w.inkCount(), 0);
  PenSize(-3, -3);
  EXPECT_EQ(w.port()->pnSize.h, 0);

  // coordinates at the ends of the 16-bit range: drawing clips, nothing wraps
  PenNormal();
  MoveTo(-32767, -32767);
  LineTo(32767, 32767);
  // The diagonal passes through (0, 0) to (63, 63), one pixel in each of the 64 rows.
  EXPECT_EQ(w.inkCount(), 64);
  Rect huge = rect(-32767, -32767, 32767, 32767);
  FrameOval(&huge);
  PaintRoundRect(&huge, 32767, -5);
  Line(32767, 32767);   // clamps, does not overflow
  Point p;
  GetPen(&p);
  EXPECT_EQ(p.h, 32767);
  Rect off = rect(32000, 32000, 32767, 32767);
  InsetRect(&off, -2000, -2000);
  // A negative inset grows the rectangle; 32767 + 2000 does not fit in 16 bits, so the edge stays
  // at the limit.
  EXPECT_EQ(off.right, 32767);
  // nil arguments are ignored
  PaintRect(nullptr);
  FramePoly(nullptr);
  PaintRgn(nullptr);
}

TEST_F(DrawingTest, RectangleArithmetic) {
  Rect a = rect(0, 0, 10, 10), b = rect(5, 5, 20, 20), s, u;
  EXPECT_TRUE(SectRect(&a, &b, &s));
  EXPECT_TRUE(EqualRect(&s, std::array<Rect, 1>{rect(5, 5, 10, 10)}.data()));
  UnionRect(&a, &b, &u);
  EXPECT_EQ(u.right, 20);
  Rect far = rect(30, 30, 40, 40);
  EXPECT_FALSE(SectRect(&a, &far, &s));
  EXPECT_TRUE(EmptyRect(&s));
  EXPECT_TRUE(PtInRect(pt(0, 0), &a));
  // The right edge is exclusive: h = 10 is already outside a rectangle ending at 10.
  EXPECT_FALSE(PtInRect(pt(10, 5), &a));
}

}  // namespace
