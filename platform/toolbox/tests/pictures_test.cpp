// Pictures: recording, scaled playback against direct drawing, the serialised form and damaged
// pictures.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>

#include "pixels.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/polygons.h"

using tbtest::rect;
using tbtest::World;

namespace {

// A drawing with every kind of record, at scale k.
void scene(short k, bool withText) {
  RGBColor red = {0xFFFF, 0, 0}, blue = {0, 0, 0xC000};
  PenSize(k, k);
  MoveTo(2 * k, 2 * k);
  LineTo(40 * k, 30 * k);
  RGBForeColor(&red);
  Rect r = rect(5 * k, 20 * k, 25 * k, 35 * k);
  FrameRect(&r);
  Rect o = rect(30 * k, 4 * k, 46 * k, 16 * k);
  PaintOval(&o);
  Pattern gray;
  GetQDGlobalsGray(&gray);
  RGBForeColor(&blue);
  Rect f = rect(10 * k, 4 * k, 18 * k, 12 * k);
  FillRect(&f, &gray);
  PolyHandle p = OpenPoly();
  MoveTo(20 * k, 36 * k);
  LineTo(30 * k, 22 * k);
  LineTo(44 * k, 38 * k);
  ClosePoly();
  PaintPoly(p);
  KillPoly(p);
  RgnHandle rgn = NewRgn();
  SetRectRgn(rgn, 42 * k, 20 * k, 48 * k, 30 * k);
  InvertRgn(rgn);
  DisposeRgn(rgn);
  if (withText) {
    ForeColor(blackColor);
    TextSize(10 * k);
    MoveTo(4 * k, 16 * k);
    DrawString(reinterpret_cast<ConstStringPtr>("\x04" "Yoke"));
  }
}

// Records into whichever port is current, so a World must exist before the call. The frame spans
// 50 x 40 units at scale 1, and the caller disposes of the picture with KillPicture.
PicHandle recordScene(bool withText) {
  Rect frame = rect(0, 0, 50, 40);
  PicHandle pic = OpenPicture(&frame);
  scene(1, withText);
  ClosePicture();
  return pic;
}

// Both worlds must have the same width and height, since an index into a's pixels is used for b as
// well. Raw values are compared, so even a slight difference in shade counts as one pixel.
int differing(const World &a, const World &b) {
  auto sa = a.snapshot(), sb = b.snapshot();
  int n = 0;
  for (size_t i = 0; i < sa.size(); i++) n += sa[i] != sb[i];
  return n;
}

class PictureTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Ends an allocation fault that a test left set, so that it cannot reach the next test. Worlds
    // local to the test body are already gone here, so a count above the baseline is a block that
    // was kept.
    tbMemFailAfter(0, 0);
    EXPECT_EQ(tbMemLiveBlocks(), baseline) << "a block leaked";
  }
  // Counted as the fixture is built, which googletest does anew for each test, before the body
  // makes its first World.
  long baseline = tbMemLiveBlocks();
};

TEST_F(PictureTest, PlayedBackAtTwiceItsFrameItEqualsTheDrawingAtTwiceTheSize) {
  for (bool withText : {false, true}) {
    // A World makes itself current when built, so direct is current after this line and played has
    // to be selected again.
    World played(32, rect(0, 0, 100, 80)), direct(32, rect(0, 0, 100, 80));
    SetGWorld(tbWorldPort(played.gw), nullptr);
    PicHandle pic = recordScene(withText);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(played.inkCount(), 0) << "recording does not draw";
    Rect frame;
    QDGetPictureBounds(pic, &frame);
    EXPECT_TRUE(EqualRect(&frame, std::array<Rect, 1>{rect(0, 0, 50, 40)}.data()));
    Rect twice = rect(0, 0, 100, 80);
    DrawPicture(pic, &twice);
    SetGWorld(tbWorldPort(direct.gw), nullptr);
    scene(2, withText);
    // Keeps two blank worlds from passing as equal.
    EXPECT_GT(direct.inkCount(), 1000);
    if (withText) EXPECT_LT(differing(played, direct), 12) << "text within anti-aliasing";
    else EXPECT_EQ(differing(played, direct), 0);
    KillPicture(pic);
  }
}

TEST_F(PictureTest, PlaybackAtTheFrameRestoresThePortState) {
  World played, direct;
  PicHandle pic = recordScene(true);
  SetGWorld(tbWorldPort(played.gw), nullptr);
  // The scene itself sets pen 1 and text size 10, so finding 7 and 30 after playback shows that
  // the port's own values were put back.
  PenSize(7, 7);
  TextSize(30);
  Rect frame = rect(0, 0, 50, 40), shifted = rect(10, 10, 60, 50);
  DrawPicture(pic, &shifted);
  EXPECT_EQ(played.port()->pnSize.h, 7);
  EXPECT_EQ(played.port()->txSize, 30);
  SetGWorld(tbWorldPort(direct.gw), nullptr);
  // With the origin at -10, -10 the local point 0, 0 lies ten pixels in from the left and top, so
  // the scene lands where shifted places the picture.
  SetOrigin(-10, -10);
  scene(1, true);
  SetOrigin(0, 0);
  EXPECT_EQ(differing(played, direct), 0);
  (void)frame;
  KillPicture(pic);
}

TEST_F(PictureTest, SerialisedPictureDrawsTheSameAndCopyBitsIsRecorded) {
  World img(1, rect(0, 0, 8, 8));
  Rect dot = rect(2, 2, 5, 4);
  PaintRect(&dot);
  World a, b;
  Rect frame = rect(0, 0, 32, 32);
  PicHandle pic = OpenPicture(&frame);
  Rect from = rect(0, 0, 8, 8), to = rect(4, 4, 20, 20);
  CopyBits(reinterpret_cast<const BitMap *>(&img.map()), GetPortBitMapForCopyBits(b.port()), &from, &to,
           srcOr, nullptr);
  ClosePicture();
  DrawPicture(pic, &frame);
  // The dot is 3 x 2 = 6 pixels, and the 8 x 8 source goes to 16 x 16, so each pixel becomes a
  // block of four: 24 in all.
  EXPECT_EQ(b.inkCount(), 3 * 2 * 4);
  // the handle's bytes are the picture: copy them as a file or resource would
  Size n = GetHandleSize(reinterpret_cast<Handle>(pic));
  Handle copy = nullptr;
  ASSERT_EQ(PtrToHand(*pic, &copy, n), noErr);
  SetGWorld(tbWorldPort(a.gw), nullptr);
  DrawPicture(reinterpret_cast<PicHandle>(copy), &frame);
  EXPECT_EQ(differing(a, b), 0);
  const auto *bytes = reinterpret_cast<const uint8_t *>(*copy);
  EXPECT_EQ((bytes[0] << 8) | bytes[1], (int)n) << "size word, big-endian";
  EXPECT_EQ(std::memcmp(bytes + 10, "VPIC", 4), 0);
  DisposeHandle(copy);
  KillPicture(pic);
}

TEST_F(PictureTest, DamagedPicturesDrawWithoutHarm) {
  World w;
  PicHandle pic = recordScene(true);
  Size n = GetHandleSize(reinterpret_cast<Handle>(pic));
  std::vector<uint8_t> good(reinterpret_cast<uint8_t *>(*pic), reinterpret_cast<uint8_t *>(*pic) + n);
  Rect dst = rect(0, 0, 64, 64);
  // every truncation
  for (Size len = 0; len < n; len++) {
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(good.data(), &h, len), noErr);
    DrawPicture(reinterpret_cast<PicHandle>(h), &dst);
    DisposeHandle(h);
  }
  // random damage, with a fixed seed
  std::mt19937 rng(1234);
  for (int round = 0; round < 400; round++) {
    std::vector<uint8_t> bad = good;
    int hits = 1 + (int)(rng() % 4);
    // Offsets start at 16, so the mark at byte 10 stays whole and the damage falls on what follows
    // it.
    for (int i = 0; i < hits; i++) bad[16 + rng() % (bad.size() - 16)] = (uint8_t)rng();
    if (round % 2) bad[16 + rng() % (bad.size() - 16)] = 0x50;   // pixel records with wild sizes
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(bad.data(), &h, (Size)bad.size()), noErr);
    DrawPicture(reinterpret_cast<PicHandle>(h), &dst);
    DisposeHandle(h);
  }
  // a wrong head draws nothing
  std::vector<uint8_t> wrong = good;
  wrong[10] = 'X';
  Handle h = nullptr;
  ASSERT_EQ(PtrToHand(wrong.data(), &h, (Size)wrong.size()), noErr);
  Rect all = rect(0, 0, 64, 64);
  // The damaged pictures may have left ink in w, which would spoil the count of 0 below.
  EraseRect(&all);
  DrawPicture(reinterpret_cast<PicHandle>(h), &dst);
  EXPECT_EQ(w.inkCount(), 0);
  Rect b;
  QDGetPictureBounds(reinterpret_cast<PicHandle>(h), &b);
  EXPECT_TRUE(EmptyRect(&b));
  DisposeHandle(h);
  DrawPicture(nullptr, &dst);
  KillPicture(pic);
}

TEST_F(PictureTest, RefusedAndFailedRecordings) {
  World w;
  Rect empty = rect(5, 5, 5, 5), frame = rect(0, 0, 10, 10);
  EXPECT_EQ(OpenPicture(&empty), nullptr);
  PicHandle pic = OpenPicture(&frame);
  EXPECT_EQ(OpenPicture(&frame), nullptr) << "one recording at a time";
  Rect r = rect(1, 1, 9, 9);
  PaintRect(&r);
  // Set after the drawing call, so that the failure falls on ClosePicture. Its result is not
  // returned but read through QDError.
  tbMemFailAfter(1, 1);
  ClosePicture();   // cannot grow the handle: the picture stays empty
  tbMemFailAfter(0, 0);
  EXPECT_EQ(QDError(), memFullErr);
  DrawPicture(pic, &frame);
  EXPECT_EQ(w.inkCount(), 0);
  KillPicture(pic);
  pic = OpenPicture(&frame);
  KillPicture(pic);   // killed while recording: the recording ends
  PaintRect(&r);
  EXPECT_EQ(w.inkCount(), 64);
}

}  // namespace
