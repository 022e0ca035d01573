// Rotated annotation text: one-bit pixel addressing, the bit rotation with its rounding at the
// edges of the source, the picture of a rotated annotation checked against the ink centroid
// of its unrotated text, the flips of an annotation's rotation, and drawing the picture.
#include "annotfixture.h"
#include "docfixture.h"
#include "geometry/lines.h"
#include "patmodel/annot.h"
#include "patmodel/grainline.h"
#include "patmodel/patxform.h"
#include "patmodel/rottext.h"
#include "patmodel/seam.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawtext.h"
#include "services/util/program.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Ink pixels of a one-bit world in its bounds coordinates.
struct Ink {
  std::vector<std::pair<int, int>> px;  // (x, y) in bounds coordinates
  double cx() const { double s = 0; for (auto &p : px) s += p.first + 0.5; return s / px.size(); }
  double cy() const { double s = 0; for (auto &p : px) s += p.second + 0.5; return s / px.size(); }
};

Ink inkOf(GWorldPtr w) {
  PixMapHandle pm = GetGWorldPixMap(w);
  const Rect b = (*pm)->bounds;
  const uint8_t *base = (const uint8_t *)GetPixBaseAddr(pm);
  const int rb = GetPixRowBytes(pm);
  Ink ink;
  for (int y = 0; y < b.bottom - b.top; y++)
    for (int x = 0; x < b.right - b.left; x++)
      if (base[y * rb + x / 8] & (0x80 >> (x % 8))) ink.px.push_back({x + b.left, y + b.top});
  return ink;
}

GWorldPtr newWorld(Rect r) {
  GWorldPtr w = nullptr;
  EXPECT_EQ(NewGWorld(&w, 1, &r, nullptr, nullptr, 0), 0);
  return w;
}

void setInk(GWorldPtr w, int x, int y) {  // bounds coordinates
  PixMapHandle pm = GetGWorldPixMap(w);
  const Rect b = (*pm)->bounds;
  const int rb = GetPixRowBytes(pm);
  setMapBit((uint8_t *)GetPixBaseAddr(pm), rb * 8, rb * (b.bottom - b.top), x - b.left,
            y - b.top);
}

std::string lastMessage() {
  AlertLogRec rec;
  if (alertLogCount() == 0 || !alertLogGet(alertLogCount() - 1, &rec)) return "";
  return std::string((const char *)rec.text + 1, rec.text[0]);
}

TEST(RotTextBits, AddressingTable) {
  uint8_t map[8] = {0};  // 2 rows of 32 bits
  struct Case {
    int x, y, byte;
    uint8_t mask;
  } set[] = {{0, 0, 0, 0x80}, {7, 0, 0, 0x01}, {9, 0, 1, 0x40}, {31, 0, 3, 0x01},
             {0, 1, 4, 0x80}, {13, 1, 5, 0x04}};
  for (const Case &c : set) {
    memset(map, 0, sizeof map);
    setMapBit(map, 32, 8, c.x, c.y);
    for (int i = 0; i < 8; i++) EXPECT_EQ(map[i], i == c.byte ? c.mask : 0) << c.x << "," << c.y;
    EXPECT_EQ(testMapBit(map, 32, 8, c.x, c.y), 1);
    EXPECT_EQ(testMapBit(map, 32, 8, c.x + 1, c.y), 0);
  }
  // Outside the map: reads 0, never written.
  memset(map, 0xFF, sizeof map);
  const int outside[][2] = {{-1, 0}, {0, -1}, {0, 2}, {64, 1}, {-8, 1}};
  for (auto &o : outside) EXPECT_EQ(testMapBit(map, 32, 8, o[0], o[1]), 0) << o[0] << "," << o[1];
  uint8_t guard[10] = {0};
  for (auto &o : outside) setMapBit(guard + 1, 32, 8, o[0], o[1]);
  for (uint8_t b : guard) EXPECT_EQ(b, 0);
}

// A text one pixel high turned by 90 degrees becomes a column one pixel wide, of its length.
TEST(RotTextBits, OnePixelRowBecomesColumn) {
  const Rect src = {20, 10, 36, 31};  // top, left, bottom, right: 21 wide, 16 high
  GWorldPtr s = newWorld(src);
  for (int x = 13; x < 28; x++) setInk(s, x, 28);
  const DPoint centre = {21.0, 28.0};
  for (double sinA : {1.0, -1.0}) {
    Rect rot = src;
    rotateRectBounds(&rot, centre, 0.0, sinA);
    GWorldPtr d = newWorld(rot);
    EXPECT_EQ(rotateTextBits(GetGWorldPixMap(s), GetGWorldPixMap(d), &src, &rot, centre, 0.0,
                             sinA), 1);
    Ink ink = inkOf(d);
    ASSERT_EQ(ink.px.size(), 15u) << sinA;
    int minY = 1 << 20, maxY = -(1 << 20);
    for (auto &p : ink.px) {
      EXPECT_EQ(p.first, ink.px[0].first) << sinA;
      minY = std::min(minY, p.second);
      maxY = std::max(maxY, p.second);
    }
    EXPECT_EQ(maxY - minY, 14) << sinA;  // contiguous
    DisposeGWorld(d);
  }
  DisposeGWorld(s);
}

// Half a pixel past either edge rounds away from zero, to the width or to -1: both clear,
// even where the spare bits of the row and the next row are all ink.
TEST(RotTextBits, EdgeRoundingStaysClear) {
  const Rect r = {0, 0, 2, 4};
  struct Case {
    double cx;
    int expect[4];
  } cases[] = {{1.75, {0, 1, 1, 1}},   // x 0 maps back to 3.5 -> 4 (the width)
               {1.25, {1, 1, 1, 0}}};  // x 3 maps back to -0.5 -> -1
  for (const Case &c : cases) {
    GWorldPtr s = newWorld(r), d = newWorld(r);
    PixMapHandle sp = GetGWorldPixMap(s);
    memset(GetPixBaseAddr(sp), 0xFF, (size_t)GetPixRowBytes(sp) * 2);
    EXPECT_EQ(rotateTextBits(sp, GetGWorldPixMap(d), &r, &r, DPoint{c.cx, 0.5}, -1.0, 0.0), 1);
    const uint8_t *row1 = (const uint8_t *)GetPixBaseAddr(GetGWorldPixMap(d));
    const int rb = GetPixRowBytes(GetGWorldPixMap(d));
    for (int x = 0; x < 4; x++) {
      EXPECT_EQ(testMapBit(row1, rb * 8, rb * 2, x, 0), c.expect[x]) << c.cx << " x " << x;
      EXPECT_EQ(testMapBit(row1, rb * 8, rb * 2, x, 1), c.expect[x]) << c.cx << " x " << x;
    }
    for (int x = 4; x < rb * 8; x++) EXPECT_EQ(testMapBit(row1, rb * 8, rb * 2, x, 0), 0);
    DisposeGWorld(s);
    DisposeGWorld(d);
  }
  // While plot output is generated the same pixels come out.
  gGeneratingPlot = 1;
  GWorldPtr s = newWorld(r), d = newWorld(r);
  setInk(s, 1, 0);
  EXPECT_EQ(rotateTextBits(GetGWorldPixMap(s), GetGWorldPixMap(d), &r, &r, DPoint{2, 0.5}, -1.0,
                           0.0), 1);
  gGeneratingPlot = 0;
  Ink ink = inkOf(d);
  ASSERT_EQ(ink.px.size(), 1u);
  EXPECT_EQ(ink.px[0], std::make_pair(3, 1));
  DisposeGWorld(s);
  DisposeGWorld(d);
}

class RotTextTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    gCurTextStyle = AnnotTextStyle{geneva, 0, 12, {0, 0, 0}};
  }
  AnnotRec *add(const std::string &text, short left, short top) {
    return addTestAnnot(text, left, top);
  }
  // The annotation's text drawn unrotated into a world of its textRect.
  Ink flatInk(const AnnotRec *a) {
    GWorldPtr w = newWorld(a->textRect);
    CGrafPtr port;
    GDHandle dev;
    GetGWorld(&port, &dev);
    SetGWorld((CGrafPtr)w, nullptr);
    renderAnnotText(a, &a->textRect);
    SetGWorld(port, dev);
    Ink ink = inkOf(w);
    DisposeGWorld(w);
    return ink;
  }
};

// The picture holds the text turned about rotCentre: its ink centroid is the unrotated ink
// centroid turned, and quarter turns keep every pixel.
TEST_F(RotTextTest, PictureIsTheTurnedText) {
  AnnotRec *a = add("Hq\rWy", 40, 30);
  const Ink flat = flatInk(a);
  ASSERT_GT(flat.px.size(), 30u);
  const double deg = M_PI / 180.0;
  const double turns[][2] = {{0.0, 1.0}, {-1.0, 0.0}, {0.0, -1.0}, {0.6, 0.8},
                             {std::cos(30 * deg), std::sin(30 * deg)}, {1.0, 0.0}};
  for (auto &t : turns) {
    ASSERT_EQ(rotateAnnot(a, t[0], t[1], 1), 1);
    ASSERT_NE(a->rotPicture, nullptr);
    EXPECT_TRUE(a->flags & kAnnotRotated);
    const Rect b = (*GetGWorldPixMap(a->rotPicture))->bounds;
    EXPECT_EQ(memcmp(&b, &a->rotRect, sizeof b), 0);
    const Ink ink = inkOf(a->rotPicture);
    const bool quarter = std::fabs(t[0] * t[1]) < 1e-9;
    if (quarter)
      EXPECT_EQ(ink.px.size(), flat.px.size()) << t[0] << "," << t[1];
    else
      EXPECT_NEAR((double)ink.px.size(), (double)flat.px.size(), 0.15 * flat.px.size());
    double ex, ey;
    rotateDPtAbout(a->rotCentre, DPoint{flat.cx(), flat.cy()}, t[0], t[1], &ex, &ey);
    // Pixel indices turn about the centre, so a quarter turn may shift by one pixel.
    EXPECT_NEAR(ink.cx(), ex, 1.1) << t[0] << "," << t[1];
    EXPECT_NEAR(ink.cy(), ey, 1.1) << t[0] << "," << t[1];
  }
}

// The flips of a rotated annotation: twice restores the picture exactly, 90 degrees flipped
// across gives 270, 0 degrees flipped along gives 180.
TEST_F(RotTextTest, FlippedRotationsGiveTheirPictures) {
  AnnotRec *a = add("Flip", 40, 30);
  auto pictureAt = [&](double c, double s) {
    EXPECT_EQ(rotateAnnot(a, c, s, 1), 1);
    return inkOf(a->rotPicture).px;
  };
  struct Case {
    int mode;
    double c, s, wantC, wantS;
  } cases[] = {{1, 0.0, 1.0, 0.0, -1.0}, {2, 1.0, 0.0, -1.0, 0.0}, {1, 0.6, 0.8, 0.6, -0.8},
               {2, 0.6, 0.8, -0.6, 0.8}};
  for (const Case &k : cases) {
    const auto before = pictureAt(k.c, k.s);
    double c = k.c, s = k.s;
    flipAnnotRotation(k.mode, &c, &s);
    EXPECT_EQ(c, k.wantC);
    EXPECT_EQ(s, k.wantS);
    EXPECT_EQ(pictureAt(c, s), pictureAt(k.wantC, k.wantS)) << k.mode;
    EXPECT_NE(pictureAt(c, s), before) << k.mode;
    flipAnnotRotation(k.mode, &c, &s);
    EXPECT_EQ(c, k.c);
    EXPECT_EQ(s, k.s);
    EXPECT_EQ(pictureAt(c, s), before) << k.mode;
  }
}

// A world that cannot be made ends the build with its message; the rotation stays as it was.
TEST_F(RotTextTest, FailedPictureKeepsThePreviousRotation) {
  AnnotRec *a = add("abc", 10, 20);
  ASSERT_EQ(rotateAnnot(a, 0.0, 1.0, 0), 1);
  const Ink before = inkOf(a->rotPicture);
  const Rect rr = a->rotRect;
  for (long nth = 1; nth <= 12; nth++) {
    alertLogClear();
    tbMemFailAfter(nth, false);
    const int ok = rotateAnnot(a, -1.0, 0.0, 0);
    const bool fired = tbMemFaultFired();
    tbMemFailAfter(0, false);
    gMemFailed = 0;
    if (!fired) {
      EXPECT_EQ(ok, 1);
      break;
    }
    if (ok == 1) {  // a failure while drawing the text only leaves ink out
      ASSERT_NE(a->rotPicture, nullptr);
      ASSERT_EQ(rotateAnnot(a, 0.0, 1.0, 0), 1);
      continue;
    }
    EXPECT_EQ(lastMessage(), "Not enough memory to rotate text") << nth;
    EXPECT_EQ(a->rotCos, 0.0);
    EXPECT_EQ(a->rotSin, 1.0);
    EXPECT_EQ(memcmp(&a->rotRect, &rr, sizeof rr), 0);
    EXPECT_TRUE(a->flags & kAnnotRotated);
    EXPECT_EQ(inkOf(a->rotPicture).px, before.px);
  }
  alertLogClear();
}

// Drawing copies the ink in or mode where the picture is; a moved annotation draws moved,
// and one without a picture draws nothing after its message.
TEST_F(RotTextTest, DrawsThePictureWhereTheAnnotationIs) {
  AnnotRec *a = add("Draw", 20, 30);
  ASSERT_EQ(rotateAnnot(a, 0.0, 1.0, 0), 1);
  const Rect win = {0, 0, 200, 300};
  GWorldPtr w = newWorld(win);
  CGrafPtr port;
  GDHandle dev;
  GetGWorld(&port, &dev);
  SetGWorld((CGrafPtr)w, nullptr);
  setInk(w, 0, 0);  // or mode keeps what is there
  auto drawn = [&]() {
    PixMapHandle pm = GetGWorldPixMap(w);
    memset(GetPixBaseAddr(pm), 0, (size_t)GetPixRowBytes(pm) * 200);
    setInk(w, 0, 0);
    Rect r = a->rotRect;
    renderAnnot(a, &r, 1.0, 1.0, 0);
    return inkOf(w).px;
  };
  Rect v = a->rotRect;
  modelRectToView(&v);
  const Rect m = a->rotRect;
  const auto pic = inkOf(a->rotPicture).px;
  auto atView = [&](int ox, int oy) {
    std::vector<std::pair<int, int>> want{{0, 0}};
    for (auto &p : pic)
      want.push_back({p.first - m.left + v.left + ox, p.second - m.top + v.top + oy});
    std::sort(want.begin(), want.end(), [](auto &l, auto &r) {
      return l.second != r.second ? l.second < r.second : l.first < r.first;
    });
    return want;
  };
  alertLogClear();
  EXPECT_EQ(drawn(), atView(0, 0));
  offsetAnnot(a, DPoint{7, 5});
  Rect v2 = a->rotRect;
  modelRectToView(&v2);
  EXPECT_EQ(drawn(), atView(v2.left - v.left, v2.top - v.top));
  EXPECT_EQ(alertLogCount(), 0);

  // In marker the picture goes to the caller's rectangle, scaled.
  gProgram = kProgramMarker;
  {
    PixMapHandle pm = GetGWorldPixMap(w);
    memset(GetPixBaseAddr(pm), 0, (size_t)GetPixRowBytes(pm) * 200);
    Rect r = {50, 100, (short)(50 + (m.bottom - m.top)), (short)(100 + (m.right - m.left))};
    renderAnnot(a, &r, 1.0, 1.0, 0);
    auto want = atView(0, 0);
    want.erase(want.begin());
    for (auto &p : want) p = {p.first - v.left + 100, p.second - v.top + 50};
    EXPECT_EQ(inkOf(w).px, want);
    memset(GetPixBaseAddr(pm), 0, (size_t)GetPixRowBytes(pm) * 200);
    Rect twice = {100, 200, (short)((50 + m.bottom - m.top) * 2),
                  (short)((100 + m.right - m.left) * 2)};
    renderAnnot(a, &twice, 0.5, 0.5, 0);  // the whole rectangle scales: the same place and size
    EXPECT_EQ(inkOf(w).px, want);
  }
  gProgram = kProgramDesign;
  EXPECT_EQ(alertLogCount(), 0);

  GWorldPtr pic2 = a->rotPicture;
  a->rotPicture = nullptr;
  EXPECT_EQ(drawn().size(), 1u);
  EXPECT_EQ(lastMessage(), "Can't display rotated text.  GWorld NIL.");
  a->rotPicture = pic2;
  SetGWorld(port, dev);
  DisposeGWorld(w);
  alertLogClear();
}

}  // namespace

// An annotation whose text rectangle is empty (an outline's annotation from a file) has nothing
// to turn: every turn succeeds without a picture and without a message, and a later turn of a
// filled annotation still makes one.
TEST_F(RotTextTest, EmptyTextRectangleTurnsWithoutPicture) {
  const Rect empties[] = {{0, 0, 0, 0}, {20, 10, 20, 50}, {20, 10, 40, 10}, {40, 50, 20, 10}};
  const double turns[][2] = {{0.6, 0.8}, {0.0, 1.0}, {-1.0, 0.0}, {1.0, 0.0}};
  for (const Rect &e : empties) {
    for (auto &turn : turns) {
      for (int32_t force = 0; force <= 1; force++) {
        AnnotRec *a = add("", 10, 20);
        a->textLen = 0;
        a->textRect = e;
        a->rotRect = e;
        alertLogClear();
        EXPECT_EQ(rotateAnnot(a, turn[0], turn[1], force), 1)
            << e.top << "," << e.left << " " << turn[0] << " force " << force;
        EXPECT_EQ(alertLogCount(), 0) << lastMessage();
        EXPECT_EQ(a->rotPicture, nullptr);
        EXPECT_FALSE(a->flags & kAnnotRotated);
        EXPECT_EQ(a->rotCos, turn[0]);
        EXPECT_EQ(a->rotSin, turn[1]);
      }
    }
  }
  AnnotRec *filled = add("abc", 10, 20);
  ASSERT_EQ(rotateAnnot(filled, 0.0, 1.0, 0), 1);
  EXPECT_NE(filled->rotPicture, nullptr);
  alertLogClear();
}
