// fastdraw_test.cpp: the short-cut rasterisers against the general ones. Random lines, pens,
// clips, transfer modes and depths are drawn once through each path into twin worlds; the
// rasters must be the same to the bit.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "platform/toolbox/drawingInt.h"
#include "platform/toolbox/pictures.h"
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

// LineTo keeps its painter between lines while the port's clip, pixels and pen ink stay the
// same. Lines drawn through LineTo, with the clip, mode, pattern, colours and pen changed and
// other ports drawn into between them, must equal lines drawn by a painter made afresh each
// time.
TEST(FastDrawing, LineToEqualsAFreshPainterWhateverChangesBetweenLines) {
  std::mt19937 rng(1059);
  const short aMode[] = {patCopy, patXor, patOr, patBic, notPatCopy, blend};
  for (short depth : {1, 8, 32}) {
    World wa(depth), wb(depth), other(depth);
    std::uniform_int_distribution<int> coord(-20, 84);
    short mode = patCopy;
    Pattern pat;
    for (auto &row : pat.pat) row = 0xFF;
    RGBColor fg = {0, 0, 0};
    int penW = 1, penH = 1;
    for (int trial = 0; trial < 600; trial++) {
      switch (rng() % 8) {  /* at most one change before each line, often none */
        case 0: randomClip(rng, wa.port(), wb.port()); break;
        case 1: mode = aMode[rng() % 6]; break;
        case 2: for (auto &row : pat.pat) row = (uint8_t)rng(); break;
        case 3: fg = RGBColor{(uint16_t)rng(), (uint16_t)rng(), (uint16_t)rng()}; break;
        case 4: penW = 1 + (int)(rng() % 3), penH = 1 + (int)(rng() % 2); break;
        case 5:  /* another port draws in between */
          SetPort(other.port());
          MoveTo((short)coord(rng), (short)coord(rng));
          LineTo((short)coord(rng), (short)coord(rng));
          break;
        default: break;
      }
      int x0 = coord(rng), y0 = coord(rng);
      int x1 = rng() % 3 == 0 ? x0 : coord(rng), y1 = rng() % 3 == 0 ? y0 : coord(rng);
      for (GrafPtr p : {wa.port(), wb.port()}) {
        p->pnMode = mode;
        p->pnPat = pat;
        p->rgbFgColor = fg;
        p->rgbOpColor = RGBColor{0x8000, 0x4000, 0xC000};
        p->pnSize = Point{(short)penH, (short)penW};
      }
      SetPort(wa.port());
      MoveTo((short)x0, (short)y0);
      LineTo((short)x1, (short)y1);
      tb::SpanPainter pb(wb.port(), tb::penInk(wb.port()));
      tb::spansLine(x0, y0, x1, y1, penW, penH, pb);
      ASSERT_EQ(wa.snapshot(), wb.snapshot())
          << "depth " << depth << " trial " << trial << " line (" << x0 << "," << y0 << ")-(" << x1
          << "," << y1 << ") pen " << penW << "x" << penH << " mode " << mode;
    }
  }
}

// Records the spans a rasteriser emits inside a window, each moved by (dx, dy).
class SpanLog : public tb::SpanSink {
 public:
  SpanLog(tb::SpanWindow w, int dx = 0, int dy = 0) : win(w), nDx(dx), nDy(dy) {}
  void span(int y, int x0, int x1) override { aSpan.push_back({y + nDy, x0 + nDx, x1 + nDx}); }
  tb::SpanWindow window() const override { return win; }
  std::vector<std::array<int, 3>> aSpan;
 private:
  tb::SpanWindow win;
  int nDx, nDy;
};

// Frames of one size are kept as rows relative to their corner, so a frame must cover the same
// pixels wherever it is drawn, whichever sizes were drawn before it, and a window must only
// cut rows off, never change them. Sizes cycle through more than the kept ones, up to frames
// too tall to keep.
TEST(FastDrawing, FramedOvalsAreTheSameWhereverAndWheneverTheyAreDrawn) {
  std::mt19937 rng(61);
  struct Shape { int w, h, ow, oh, pw, ph; };
  std::vector<Shape> aShape;
  for (int i = 0; i < 12; i++) {
    int w = 1 + (int)(rng() % (i < 10 ? 40 : 400)), h = 1 + (int)(rng() % (i < 10 ? 40 : 400));
    int kind = i % 3;   /* rectangle, round rectangle, oval */
    int ow = kind == 0 ? 0 : kind == 1 ? (int)(rng() % 20) : w;
    int oh = kind == 0 ? 0 : kind == 1 ? (int)(rng() % 20) : h;
    aShape.push_back({w, h, ow, oh, 1 + (int)(rng() % 4), 1 + (int)(rng() % 4)});
  }
  aShape.push_back({6, 6, 6, 6, 1, 1});   /* a corner ring */
  aShape.push_back({300, 280, 300, 280, 2, 3});   /* taller than the kept frames */
  // Each shape's spans at the origin, before any other size was drawn.
  std::vector<std::vector<std::array<int, 3>>> aRef;
  for (const Shape &sh : aShape) {
    SpanLog log(tb::kWholePlane);
    tb::spansFrameRRect(tbtest::rect(0, 0, (short)sh.w, (short)sh.h), sh.ow, sh.oh, sh.pw, sh.ph,
                        log);
    aRef.push_back(log.aSpan);
  }
  std::uniform_int_distribution<int> pos(-2000, 2000);
  for (int trial = 0; trial < 600; trial++) {
    size_t k = rng() % aShape.size();
    const Shape &sh = aShape[k];
    int x = pos(rng), y = pos(rng);
    Rect r = tbtest::rect((short)x, (short)y, (short)(x + sh.w), (short)(y + sh.h));
    bool bWindow = rng() % 2;
    int top = y + (int)(rng() % (sh.h + 2)) - 1, bottom = top + (int)(rng() % (sh.h + 2));
    tb::SpanWindow win = bWindow ? tb::SpanWindow{top, -(1 << 30), bottom, 1 << 30} : tb::kWholePlane;
    SpanLog log(win, -x, -y);
    tb::spansFrameRRect(r, sh.ow, sh.oh, sh.pw, sh.ph, log);
    std::vector<std::array<int, 3>> aWant;
    for (const auto &sp : aRef[k])
      if (!bWindow || (sp[0] + y >= top && sp[0] + y < bottom)) aWant.push_back(sp);
    ASSERT_EQ(log.aSpan, aWant) << "trial " << trial << " shape " << k << " at (" << x << ","
                                << y << ")";
  }
}

// A random path like the edges of an outline: mostly steps of a pixel or two (often none, so
// points repeat), now and then a long jump, a few ends far outside the map.
std::vector<Point> randomPath(std::mt19937 &rng) {
  std::vector<Point> aPt;
  int n = 1 + (int)(rng() % 40);
  int x = (int)(rng() % 100) - 18, y = (int)(rng() % 100) - 18;
  for (int i = 0; i < n; i++) {
    switch (rng() % 10) {
      case 0: x = (int)(rng() % 120) - 28; y = (int)(rng() % 120) - 28; break;
      case 1: x = (int)(rng() % 6000) - 3000; break;
      case 2: case 3: break;   /* the same point again */
      default: x += (int)(rng() % 5) - 2; y += (int)(rng() % 5) - 2; break;
    }
    aPt.push_back(tbtest::pt((short)x, (short)y));
  }
  return aPt;
}

// A polyline draws the same pixels as MoveTo to its first point and LineTo to each of the
// rest, whatever the pen, mode (xor and blend too, where drawing a pixel twice is not drawing
// it once), pattern, colours, clip and depth, and leaves the pen at the same place.
TEST(FastDrawing, PolylineEqualsOneLineToPerSegment) {
  std::mt19937 rng(2059);
  const short aMode[] = {patCopy, patXor, patOr,  patBic, notPatCopy,
                         notPatXor, srcCopy, srcXor, blend};
  for (short depth : {1, 8, 32}) {
    World wa(depth), wb(depth);
    for (int trial = 0; trial < 1500; trial++) {
      if (trial % 20 == 0) randomClip(rng, wa.port(), wb.port());
      short mode = aMode[rng() % 9];
      Pattern pat;
      for (auto &row : pat.pat) row = (uint8_t)(rng() % 3 == 0 ? rng() : 0xFF);
      RGBColor fg = {(uint16_t)rng(), (uint16_t)rng(), (uint16_t)rng()};
      if (rng() % 3 == 0) fg = RGBColor{0, 0, 0};
      short penW = (short)(rng() % 4 == 0 ? rng() % 4 : 1), penH = (short)(rng() % 5 == 0 ? 2 : 1);
      bool bHidden = rng() % 30 == 0;
      std::vector<Point> aPt = randomPath(rng);
      for (GrafPtr p : {wa.port(), wb.port()}) {
        p->pnMode = mode;
        p->pnPat = pat;
        p->rgbFgColor = fg;
        p->rgbOpColor = RGBColor{0x8000, 0x4000, 0xC000};
        p->pnSize = Point{penH, penW};
        p->pnVis = bHidden ? -1 : 0;
      }
      SetPort(wa.port());
      tbPolyLine(aPt.data(), (long)aPt.size());
      SetPort(wb.port());
      MoveTo(aPt[0].h, aPt[0].v);
      for (size_t i = 1; i < aPt.size(); i++) LineTo(aPt[i].h, aPt[i].v);
      ASSERT_EQ(wa.snapshot(), wb.snapshot())
          << "depth " << depth << " trial " << trial << " mode " << mode << " pen " << penW << "x"
          << penH << " points " << aPt.size();
      ASSERT_EQ(wa.port()->pnLoc.h, wb.port()->pnLoc.h);
      ASSERT_EQ(wa.port()->pnLoc.v, wb.port()->pnLoc.v);
    }
  }
}

// While a region, polygon or picture records, the polyline reaches it as the MoveTo and
// LineTo calls it stands for: the recordings are the same, line for line.
TEST(FastDrawing, PolylineIsRecordedAsItsLines) {
  std::mt19937 rng(3059);
  World w(32);
  for (int trial = 0; trial < 30; trial++) {
    std::vector<Point> aPt = randomPath(rng), aPt2 = randomPath(rng);
    auto drawBoth = [&](bool bPolyline) {
      for (const std::vector<Point> *p : {&aPt, &aPt2}) {
        if (bPolyline) {
          tbPolyLine(p->data(), (long)p->size());
        } else {
          MoveTo((*p)[0].h, (*p)[0].v);
          for (size_t i = 1; i < p->size(); i++) LineTo((*p)[i].h, (*p)[i].v);
        }
      }
    };
    RgnHandle ra = NewRgn(), rb = NewRgn();
    OpenRgn();
    drawBoth(true);
    CloseRgn(ra);
    OpenRgn();
    drawBoth(false);
    CloseRgn(rb);
    EXPECT_TRUE(EqualRgn(ra, rb)) << "trial " << trial;
    DisposeRgn(ra);
    DisposeRgn(rb);

    PolyHandle pa = OpenPoly();
    drawBoth(true);
    ClosePoly();
    PolyHandle pb = OpenPoly();
    drawBoth(false);
    ClosePoly();
    ASSERT_TRUE(pa && pb);
    ASSERT_EQ(GetHandleSize((Handle)pa), GetHandleSize((Handle)pb));
    EXPECT_EQ(std::memcmp(*pa, *pb, (size_t)GetHandleSize((Handle)pa)), 0) << "trial " << trial;
    KillPoly(pa);
    KillPoly(pb);

    Rect frame = tbtest::rect(0, 0, 64, 64);
    PicHandle qa = OpenPicture(&frame);
    drawBoth(true);
    ClosePicture();
    PicHandle qb = OpenPicture(&frame);
    drawBoth(false);
    ClosePicture();
    ASSERT_TRUE(qa && qb);
    ASSERT_EQ(GetHandleSize((Handle)qa), GetHandleSize((Handle)qb));
    EXPECT_EQ(std::memcmp(*qa, *qb, (size_t)GetHandleSize((Handle)qa)), 0) << "trial " << trial;
    KillPicture(qa);
    KillPicture(qb);
  }
  EXPECT_EQ(w.inkCount(), 0);   /* recording hides the pen */
}

}  // namespace
