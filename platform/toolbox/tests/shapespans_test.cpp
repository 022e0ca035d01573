// shapespans_test.cpp: small rectangles, round rectangles, ovals and arcs are drawn from spans
// kept per size and replayed at their place, written straight into 32-bit pixels where the ink
// allows. Here they are drawn once that way and once worked out from their geometry, into twin
// worlds: the rasters must be the same to the bit, whatever was drawn before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "platform/toolbox/drawingInt.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/tests/pixels.h"

namespace {

using tbtest::World;

/* The world's pixels, row by row: quicker than a snapshot, for the thousands compared here. */
std::vector<uint8_t> pixels(const World &w) {
  const PixMap &m = w.map();
  long nRowBytes = m.rowBytes & rowBytesMask, nUsed = ((long)w.width() * m.pixelSize + 7) / 8;
  std::vector<uint8_t> a;
  for (int y = 0; y < w.height(); y++) {
    const uint8_t *row = reinterpret_cast<const uint8_t *>(m.baseAddr) + y * nRowBytes;
    a.insert(a.end(), row, row + nUsed);
  }
  return a;
}

/* Draws the next shape from its geometry alone, then turns the kept spans back on. */
struct Uncached {
  Uncached() { tb::setShapeSpanCache(false); }
  ~Uncached() { tb::setShapeSpanCache(true); }
};

enum Call { frame, paint, erase, invert, fill, nCalls };
enum Kind { kRect, kRRect, kOval, kArc, nKinds };

struct Shape {
  int call, kind;
  Rect r;
  short ow, oh;   /* corner ovals, or start and extent of an arc */
  Pattern fillPat;
};

void drawShape(const Shape &s) {
  const Rect *r = &s.r;
  switch (s.kind) {
    case kRect:
      switch (s.call) {
        case frame: FrameRect(r); break;
        case paint: PaintRect(r); break;
        case erase: EraseRect(r); break;
        case invert: InvertRect(r); break;
        default: FillRect(r, &s.fillPat); break;
      }
      break;
    case kRRect:
      switch (s.call) {
        case frame: FrameRoundRect(r, s.ow, s.oh); break;
        case paint: PaintRoundRect(r, s.ow, s.oh); break;
        case erase: EraseRoundRect(r, s.ow, s.oh); break;
        case invert: InvertRoundRect(r, s.ow, s.oh); break;
        default: FillRoundRect(r, s.ow, s.oh, &s.fillPat); break;
      }
      break;
    case kOval:
      switch (s.call) {
        case frame: FrameOval(r); break;
        case paint: PaintOval(r); break;
        case erase: EraseOval(r); break;
        case invert: InvertOval(r); break;
        default: FillOval(r, &s.fillPat); break;
      }
      break;
    default:
      switch (s.call) {
        case frame: FrameArc(r, s.ow, s.oh); break;
        case paint: PaintArc(r, s.ow, s.oh); break;
        case erase: EraseArc(r, s.ow, s.oh); break;
        case invert: InvertArc(r, s.ow, s.oh); break;
        default: FillArc(r, s.ow, s.oh, &s.fillPat); break;
      }
      break;
  }
}

/* Sizes drawn again and again, as the rings round corners are, and more of them than are kept
   at once; now and then one of any size, up to taller than the kept shapes, or very wide. */
Shape randomShape(std::mt19937 &rng, int worldW, int worldH) {
  static const short aSize[][2] = {{7, 7}, {6, 6}, {9, 9}, {1, 1}, {2, 5}, {13, 11}, {4, 4},
                                   {21, 21}, {3, 8}, {7, 6}, {15, 2}, {11, 17}};
  Shape s;
  s.call = rng() % 10 < 6 ? (int)frame : (int)(rng() % nCalls);
  s.kind = rng() % 10 < 5 ? (int)kOval : (int)(rng() % nKinds);
  short w, h;
  switch (rng() % 12) {
    case 0: w = (short)(1 + rng() % 120); h = (short)(1 + rng() % 120); break;
    case 1: w = (short)(1 + rng() % 60); h = (short)(250 + rng() % 20); break;   /* near the limit */
    case 2: w = (short)(30000 + rng() % 30000); h = (short)(1 + rng() % 12); break;   /* very wide */
    case 3: w = (short)(rng() % 3); h = (short)(rng() % 3); break;   /* empty or a pixel */
    default: {
      const short *p = aSize[rng() % (sizeof aSize / sizeof aSize[0])];
      w = p[0];
      h = p[1];
    }
  }
  int x = (int)(rng() % (unsigned)(worldW + 2 * w + 8)) - w - 4;
  int y = (int)(rng() % (unsigned)(worldH + 2 * h + 8)) - h - 4;
  if (w > 20000) x = -32767 + (int)(rng() % (unsigned)(65534 - w + 1));
  s.r = tbtest::rect((short)x, (short)y, (short)(x + w), (short)(y + h));
  if (s.kind == kArc) {
    s.ow = (short)(rng() % 720) - 360;
    s.oh = (short)(rng() % 800) - 400;
  } else {
    s.ow = (short)(rng() % 4 == 0 ? w : rng() % 12);
    s.oh = (short)(rng() % 4 == 0 ? h : rng() % 12);
  }
  for (auto &row : s.fillPat.pat) row = (uint8_t)rng();
  return s;
}

/* The same random clip for both ports: mostly a rectangle, else two rectangles joined or the
   whole map. */
void randomClip(std::mt19937 &rng, GrafPtr a, GrafPtr b, int worldW, int worldH) {
  std::uniform_int_distribution<int> cx(-10, worldW + 10), cy(-10, worldH + 10);
  auto randomRect = [&]() {
    int x0 = cx(rng), x1 = cx(rng), y0 = cy(rng), y1 = cy(rng);
    return tbtest::rect((short)std::min(x0, x1), (short)std::min(y0, y1), (short)std::max(x0, x1),
                        (short)std::max(y0, y1));
  };
  Rect r1 = randomRect(), r2 = randomRect();
  int nKind = (int)(rng() % 4);
  for (GrafPtr p : {a, b}) {
    SetPort(p);
    RgnHandle rgn = NewRgn(), rgn2 = NewRgn();
    RectRgn(rgn, &r1);
    RectRgn(rgn2, &r2);
    if (nKind == 2) UnionRgn(rgn, rgn2, rgn);
    if (nKind == 3) SetRectRgn(rgn, -100, -100, 30000, 30000);
    SetClip(rgn);
    DisposeRgn(rgn);
    DisposeRgn(rgn2);
  }
}

// Over every depth, transfer mode (xor too), pen size, pattern, colour and clip, with worlds
// of different row strides drawn into in turn, each shape drawn from the kept spans covers the
// same pixels, changed the same way, as the shape worked out afresh. The ports' origins move
// now and then, so that kept spans are replayed at other places in the map.
TEST(ShapeSpans, KeptSpansDrawWhatTheGeometryDraws) {
  std::mt19937 rng(5901);
  const short aMode[] = {patCopy, patCopy, patXor, patXor, patOr, patBic,
                         notPatCopy, notPatXor, srcXor, blend};
  const int aWidth[] = {64, 77, 130};   /* row strides of every kind */
  int nTrials = 0, nDrawn = 0;
  for (short depth : {32, 8, 1}) {
    for (int width : aWidth) {
      const int height = 70;
      World wa(depth, Rect{0, 0, (short)height, (short)width});
      World wb(depth, Rect{0, 0, (short)height, (short)width});
      World other(32, Rect{0, 0, 40, 50});   /* kept spans replayed at another stride between */
      for (int trial = 0; trial < 500; trial++, nTrials++) {
        if (trial % 30 == 0) {
          randomClip(rng, wa.port(), wb.port(), width, height);
          for (GrafPtr p : {wa.port(), wb.port()}) {   /* a fresh start now and then */
            SetPort(p);
            EraseRect(&p->portRect);
          }
        }
        if (trial % 50 == 25) {
          short dh = (short)(rng() % 21) - 10, dv = (short)(rng() % 21) - 10;
          for (GrafPtr p : {wa.port(), wb.port()}) {
            SetPort(p);
            SetOrigin(dh, dv);
          }
          randomClip(rng, wa.port(), wb.port(), width, height);
        }
        short mode = aMode[rng() % (sizeof aMode / sizeof aMode[0])];
        Pattern pat;
        for (auto &row : pat.pat) row = (uint8_t)(rng() % 4 == 0 ? rng() : 0xFF);
        RGBColor fg = {(uint16_t)rng(), (uint16_t)rng(), (uint16_t)rng()};
        if (rng() % 3 == 0) fg = RGBColor{0, 0, 0};
        short penW = (short)(rng() % 4 == 0 ? rng() % 5 : 1);
        short penH = (short)(rng() % 4 == 0 ? rng() % 5 : 1);
        bool bHidden = rng() % 40 == 0;
        Shape s = randomShape(rng, width, height);
        for (GrafPtr p : {wa.port(), wb.port()}) {
          p->pnMode = mode;
          p->pnPat = pat;
          p->rgbFgColor = fg;
          p->rgbBkColor = RGBColor{0xFFFF, 0xE000, 0x2000};
          p->rgbOpColor = RGBColor{0x8000, 0x4000, 0xC000};
          p->pnSize = Point{penH, penW};
          p->pnVis = bHidden ? -1 : 0;
        }
        std::vector<uint8_t> before = pixels(wa);
        SetPort(wa.port());
        drawShape(s);
        {
          Uncached off;
          SetPort(wb.port());
          drawShape(s);
        }
        std::vector<uint8_t> after = pixels(wa);
        ASSERT_EQ(after, pixels(wb))
            << "depth " << depth << " width " << width << " trial " << trial << " call " << s.call
            << " kind " << s.kind << " rect (" << s.r.left << "," << s.r.top << ")-(" << s.r.right
            << "," << s.r.bottom << ") " << s.ow << "," << s.oh << " pen " << penW << "x" << penH
            << " mode " << mode;
        if (after != before) nDrawn++;
        bool bPenMode = s.call == frame || s.call == paint;
        if (s.call == invert ||
            (bPenMode && (mode == patXor || mode == srcXor || mode == notPatXor))) {
          /* each pixel is inverted at most once, so a second drawing takes the shape away */
          SetPort(wa.port());
          drawShape(s);
          ASSERT_EQ(pixels(wa), before) << "trial " << trial << " drawn twice in xor";
          Uncached off;
          SetPort(wb.port());
          drawShape(s);
          ASSERT_EQ(pixels(wb), before) << "trial " << trial << " drawn twice, uncached";
        }
        if (rng() % 8 == 0) {  /* the same sizes into a map of another stride */
          SetPort(other.port());
          PenNormal();
          Shape t = randomShape(rng, 50, 40);
          drawShape(t);
        }
        for (GrafPtr p : {wa.port(), wb.port()}) {
          SetPort(p);
          PenNormal();
        }
      }
    }
  }
  EXPECT_GT(nDrawn, nTrials / 8);   /* the comparisons were not of empty drawings */
}

// While a picture records, the shapes reach it as the calls they are: the recording is the
// same with kept spans as without, and a region or polygon being recorded hides the pen.
TEST(ShapeSpans, RecordingsAreTheSameWithKeptSpans) {
  std::mt19937 rng(5902);
  World w(32);
  std::vector<Shape> aShape;
  for (int i = 0; i < 60; i++) aShape.push_back(randomShape(rng, 64, 64));
  auto record = [&](bool bCached) {
    tb::setShapeSpanCache(bCached);
    Rect frameRect = tbtest::rect(0, 0, 64, 64);
    PicHandle pic = OpenPicture(&frameRect);
    for (const Shape &s : aShape) drawShape(s);
    ClosePicture();
    tb::setShapeSpanCache(true);
    std::vector<uint8_t> a((size_t)GetHandleSize((Handle)pic));
    std::memcpy(a.data(), *pic, a.size());
    KillPicture(pic);
    return a;
  };
  EXPECT_EQ(record(true), record(false));
  RgnHandle rgn = NewRgn();
  OpenRgn();
  for (const Shape &s : aShape) drawShape(s);
  CloseRgn(rgn);
  PolyHandle poly = OpenPoly();
  for (const Shape &s : aShape) drawShape(s);
  ClosePoly();
  KillPoly(poly);
  DisposeRgn(rgn);
  SetPort(w.port());
  EXPECT_EQ(w.inkCount(), 0);   /* recording pictures, regions and polygons drew nothing */
}

// A frame wider than half the coordinate range, only a few rows high, is drawn like any other:
// its top and bottom rows cross the whole map. (Working out its rows relative to its corner
// once overflowed the width, and the frame vanished.)
TEST(ShapeSpans, AFrameWiderThanHalfTheCoordinateRangeIsDrawn) {
  World w(32);
  for (Rect r : {tbtest::rect(-20000, 5, 20000, 15), tbtest::rect(-32000, 20, 32000, 30)}) {
    EraseRect(&w.map().bounds);
    FrameRect(&r);
    for (int x : {0, 31, 63}) {
      EXPECT_TRUE(w.ink(x, r.top)) << "top row at " << x;
      EXPECT_TRUE(w.ink(x, r.bottom - 1)) << "bottom row at " << x;
      EXPECT_FALSE(w.ink(x, r.top + 3)) << "inside at " << x;
    }
  }
}

}  // namespace

// An arc of a framed oval covers only pixels of the framed oval, the whole of it at 360
// degrees. (A range edge crossing a row just past the end of one of the frame's runs once
// stretched the run by a pixel into the oval's inside.)
TEST(ShapeSpans, AFramedArcStaysOnItsOval) {
  std::mt19937 rng(5903);
  World oval(32), arc(32);
  for (int trial = 0; trial < 400; trial++) {
    short w = (short)(1 + rng() % 70), h = (short)(1 + rng() % 90);
    short x = (short)(rng() % 40) - 20, y = (short)(rng() % 40) - 30;
    Rect r = tbtest::rect(x, y, (short)(x + w), (short)(y + h));
    short start = (short)(rng() % 360), extent = trial % 10 == 0 ? 360 : (short)(rng() % 720) - 360;
    short pen = (short)(1 + rng() % 3);
    for (World *pw : {&oval, &arc}) {
      SetPort(pw->port());
      EraseRect(&pw->map().bounds);
      PenSize(pen, pen);
    }
    SetPort(oval.port());
    FrameOval(&r);
    SetPort(arc.port());
    FrameArc(&r, start, extent);
    for (int py = 0; py < 64; py++)
      for (int px = 0; px < 64; px++)
        ASSERT_TRUE(!arc.ink(px, py) || oval.ink(px, py))
            << "trial " << trial << " pixel (" << px << "," << py << ") of arc " << start << ","
            << extent << " in (" << x << "," << y << ") " << w << "x" << h << " pen " << pen;
    if (extent == 360) {
      ASSERT_EQ(arc.snapshot(), oval.snapshot()) << "trial " << trial;
    }
  }
}

// Many ovals framed in one call (the rings round an outline's corners) are the ovals framed one
// by one: the same pixels in every mode, depth, pen and clip, mostly of one size as rings are,
// some of other sizes, empty or too tall to keep; and the same recordings.
TEST(ShapeSpans, OvalsFramedTogetherAreOvalsFramedOneByOne) {
  std::mt19937 rng(5904);
  const short aMode[] = {patCopy, patXor, patOr, patBic, notPatCopy, notPatXor, blend};
  for (short depth : {32, 8, 1}) {
    World wa(depth, Rect{0, 0, 70, 90}), wb(depth, Rect{0, 0, 70, 90});
    for (int trial = 0; trial < 150; trial++) {
      if (trial % 3 == 0) randomClip(rng, wa.port(), wb.port(), 90, 70);
      std::vector<Rect> aRect;
      int n = (int)(rng() % 120);
      for (int i = 0; i < n; i++) {
        short x = (short)(rng() % 110) - 10, y = (short)(rng() % 90) - 10, w = 7, h = 7;
        switch (rng() % 10) {
          case 0: w = (short)(rng() % 30); h = (short)(rng() % 30); break;
          case 1: w = (short)(rng() % 12); h = (short)(260 + rng() % 10); y = (short)-(rng() % 200); break;
          default: break;
        }
        aRect.push_back(tbtest::rect(x, y, (short)(x + w), (short)(y + h)));
      }
      short mode = aMode[rng() % (sizeof aMode / sizeof aMode[0])];
      Pattern pat;
      for (auto &row : pat.pat) row = (uint8_t)(rng() % 4 == 0 ? rng() : 0xFF);
      RGBColor fg = {(uint16_t)rng(), (uint16_t)rng(), (uint16_t)rng()};
      short pen = (short)(rng() % 5 == 0 ? rng() % 4 : 1);
      for (GrafPtr p : {wa.port(), wb.port()}) {
        SetPort(p);
        PenNormal();
        EraseRect(&p->portRect);
        p->pnMode = mode;
        p->pnPat = pat;
        p->rgbFgColor = fg;
        p->rgbOpColor = RGBColor{0x8000, 0x4000, 0xC000};
        p->pnSize = Point{pen, pen};
      }
      SetPort(wa.port());
      tbFrameOvals(aRect.data(), (long)aRect.size());
      SetPort(wb.port());
      {
        Uncached off;
        for (const Rect &r : aRect) FrameOval(&r);
      }
      ASSERT_EQ(pixels(wa), pixels(wb)) << "depth " << depth << " trial " << trial << " mode "
                                        << mode << " pen " << pen << " ovals " << n;
    }
  }
  World w(32);
  std::vector<Rect> aRect;
  for (int i = 0; i < 30; i++) {
    short x = (short)(rng() % 60), y = (short)(rng() % 60);
    aRect.push_back(tbtest::rect(x, y, (short)(x + 7), (short)(y + 7 + i % 3)));
  }
  Rect frameRect = tbtest::rect(0, 0, 64, 64);
  PicHandle qa = OpenPicture(&frameRect);
  tbFrameOvals(aRect.data(), (long)aRect.size());
  ClosePicture();
  PicHandle qb = OpenPicture(&frameRect);
  for (const Rect &r : aRect) FrameOval(&r);
  ClosePicture();
  ASSERT_TRUE(qa && qb);
  ASSERT_EQ(GetHandleSize((Handle)qa), GetHandleSize((Handle)qb));
  EXPECT_EQ(std::memcmp(*qa, *qb, (size_t)GetHandleSize((Handle)qa)), 0);
  KillPicture(qa);
  KillPicture(qb);
  EXPECT_EQ(w.inkCount(), 0);
}
