// Shapes that reach far beyond what is visible: the part inside a small world and its clip must
// be exactly the part a large world shows, and arcs must be the pixels of their oval whose
// centres lie in the angular range.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "pixels.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/polygons.h"
#include "platform/toolbox/regions.h"

using tbtest::rect;
using tbtest::World;

namespace {

struct BigCase {
  std::string name;
  std::function<void()> draw;
};

std::vector<BigCase> bigCases() {
  return {
      {"paint arc, a sliver", [] { Rect r = rect(-300, -200, 500, 400); PaintArc(&r, 80, 7); }},
      {"paint arc across the top", [] { Rect r = rect(-300, -200, 500, 400); PaintArc(&r, 300, 150); }},
      {"invert arc backwards", [] { Rect r = rect(-100, -80, 190, 230); InvertArc(&r, 200, -170); }},
      {"frame arc, thick pen", [] { PenSize(9, 13); Rect r = rect(80, -60, 300, 210); FrameArc(&r, 45, 300); }},
      {"fill arc over 360", [] {
         Pattern gray;
         GetQDGlobalsGray(&gray);
         Rect r = rect(-50, -40, 150, 260);
         FillArc(&r, -30, 400, &gray);
       }},
      {"paint oval", [] { Rect r = rect(-200, -10, 260, 150); PaintOval(&r); }},
      {"frame round rect", [] { PenSize(7, 4); Rect r = rect(-40, -30, 100, 200); FrameRoundRect(&r, 90, 60); }},
      {"big pen line", [] { PenSize(70, 50); MoveTo(-60, 200); LineTo(210, -40); }},
      {"big pen steep line", [] { PenSize(40, 90); MoveTo(100, -100); LineTo(70, 239); }},
      {"pen taller than the world", [] { PenSize(3, 200); MoveTo(-10, -150); LineTo(230, 100); }},
      {"paint ragged region", [] {
         RgnHandle rgn = NewRgn(), hole = NewRgn();
         SetRectRgn(rgn, -100, -50, 230, 200);
         SetRectRgn(hole, 80, 100, 95, 130);
         XorRgn(rgn, hole, rgn);
         SetRectRgn(hole, 60, 20, 160, 110);
         DiffRgn(rgn, hole, rgn);
         PaintRgn(rgn);
         DisposeRgn(hole);
         DisposeRgn(rgn);
       }},
      {"frame region, thick pen", [] {
         RgnHandle rgn = NewRgn(), hole = NewRgn();
         SetRectRgn(rgn, -100, -50, 230, 200);
         SetRectRgn(hole, 90, 110, 100, 150);
         DiffRgn(rgn, hole, rgn);
         SetRectRgn(hole, 40, 60, 115, 100);
         DiffRgn(rgn, hole, rgn);
         PenSize(6, 9);
         FrameRgn(rgn);
         DisposeRgn(hole);
         DisposeRgn(rgn);
       }},
      {"polygon", [] {
         PolyHandle p = OpenPoly();
         MoveTo(-100, -50); LineTo(230, 60); LineTo(-20, 230); LineTo(-100, -50);
         ClosePoly();
         PaintPoly(p);
         KillPoly(p);
       }},
  };
}

// A large world shows every case whole; a 48 x 64 world scrolled into its middle, with a clip
// smaller still, must show exactly the same pixels inside the clip and nothing outside.
TEST(ClippedDrawing, ClippedShapesMatchTheWholeDrawing) {
  const int kOx = 70, kOy = 90;             // the small world's view into the large one
  const Rect kClip = rect(kOx + 5, kOy + 3, kOx + 40, kOy + 61);
  World big(32, Rect{0, 0, 240, 240});
  World small(32, Rect{0, 0, 64, 48});
  for (const BigCase &c : bigCases()) {
    SCOPED_TRACE(c.name);
    for (World *w : {&big, &small}) {
      SetGWorld(tbWorldPort(w->gw), nullptr);
      PenNormal();
      SetOrigin(0, 0);
      Rect all = rect(0, 0, 240, 240);
      ClipRect(&all);
      EraseRect(&all);
      if (w == &small) {
        SetOrigin(kOx, kOy);
        ClipRect(&kClip);
      }
      c.draw();
    }
    int nInk = 0;
    for (int y = 0; y < 64; y++)
      for (int x = 0; x < 48; x++) {
        bool bInClip = x + kOx >= kClip.left && x + kOx < kClip.right && y + kOy >= kClip.top &&
                       y + kOy < kClip.bottom;
        uint32_t want = bInClip ? big.raw(x + kOx, y + kOy) : 0x00FFFFFFu;
        ASSERT_EQ(small.raw(x, y), want) << x << "," << y;
        nInk += small.ink(x, y);
      }
    EXPECT_GT(nInk, 0) << "the case shows something in the small world";
  }
  SetGWorld(tbWorldPort(small.gw), nullptr);
  SetOrigin(0, 0);
}

// The arc is the oval's pixels whose centres lie in the range, measured clockwise from the top
// with 45 degrees through the rectangle's corner; tested pixel by pixel here, span by span in
// the rasteriser.
TEST(ClippedDrawing, ArcsAreTheOvalsPixelsInTheirAngularRange) {
  struct ArcCase {
    Rect r;
    short start, extent;
  };
  const ArcCase cases[] = {
      {rect(0, 0, 64, 64), 0, 90},      {rect(3, 5, 61, 44), 10, -100},
      {rect(1, 2, 63, 62), 350, 20},    {rect(0, 0, 64, 31), 90, 180},
      {rect(10, 0, 11, 64), 0, 180},    {rect(2, 2, 62, 62), -45, 1},
      {rect(2, 2, 62, 62), 179, 2},     {rect(5, 9, 58, 50), 270, -359},
      {rect(0, 0, 63, 63), 123, 77},    {rect(7, 3, 40, 61), 720 + 33, 66},
  };
  World w;
  for (const ArcCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.extent));
    Rect all = rect(0, 0, 64, 64);
    EraseRect(&all);
    PaintOval(&c.r);
    std::vector<bool> aOval;
    for (int y = 0; y < 64; y++)
      for (int x = 0; x < 64; x++) aOval.push_back(w.ink(x, y));
    EraseRect(&all);
    PaintArc(&c.r, c.start, c.extent);
    double cx = (c.r.left + c.r.right) / 2.0, cy = (c.r.top + c.r.bottom) / 2.0;
    double ax = std::max(0.5, (c.r.right - c.r.left) / 2.0);
    double by = std::max(0.5, (c.r.bottom - c.r.top) / 2.0);
    int ext = std::clamp<int>(c.extent, -360, 360), start = c.start % 360;
    if (ext < 0) {
      start += ext;
      ext = -ext;
    }
    start = ((start % 360) + 360) % 360;
    for (int y = 0; y < 64; y++)
      for (int x = 0; x < 64; x++) {
        double deg = std::atan2((x + 0.5 - cx) / ax, -(y + 0.5 - cy) / by) * 180.0 / M_PI;
        if (deg < 0) deg += 360.0;
        double rel = deg - start;
        if (rel < 0) rel += 360.0;
        bool want = aOval[(size_t)(y * 64 + x)] && (ext >= 360 || rel < ext);
        ASSERT_EQ(w.ink(x, y), want) << x << "," << y;
      }
  }
}

}  // namespace
