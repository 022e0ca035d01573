// capture_test.cpp: recorded pictures into bitmaps, bitmaps into JPEG (decoded by djpeg, an
// independent decoder) and BMP (read back by the test's own reader), and the refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "output/images/capture.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/pictures.h"

namespace {

/* A picture of frame w x h: a red rectangle over its left half. */
PicHandle recordPicture(short w, short h) {
  // Recording needs a current port, so a temporary offscreen world of the picture's size serves as
  // one. Rect fields run top, left, bottom, right, hence h before w.
  GWorldPtr world = nullptr;
  Rect r = {0, 0, h, w};
  if (NewGWorld(&world, 32, &r, nullptr, nullptr, 0) != noErr) return nullptr;
  CGrafPtr port;
  GDHandle dev;
  GetGWorld(&port, &dev);
  SetGWorld(reinterpret_cast<CGrafPtr>(tbWorldPort(world)), nullptr);
  PicHandle pic = OpenPicture(&r);
  const RGBColor red = {0xFFFF, 0, 0};
  RGBForeColor(&red);
  Rect half = {0, 0, h, (short)(w / 2)};
  PaintRect(&half);
  ClosePicture();
  // The former port is made current again before the world is disposed; otherwise the current port
  // would be one that no longer exists. The picture is a separate handle, which the caller kills.
  SetGWorld(port, dev);
  DisposeGWorld(world);
  return pic;
}

struct Rgb {
  int r, g, b;
};

/* Decodes a JPEG with djpeg into its pixels (P6). */
bool djpegDecode(const uint8_t *jpeg, long size, int *w, int *h, std::vector<Rgb> *px) {
  // mkstemp replaces the six X characters in place, so the array must be writable and afterwards
  // holds the real path.
  char in[] = "/tmp/capturejpgXXXXXX";
  const int fd = mkstemp(in);
  if (fd < 0) return false;
  const bool wrote = write(fd, jpeg, (size_t)size) == size;
  close(fd);
  const std::string out = std::string(in) + ".ppm";
  const bool ran = wrote && std::system(("djpeg -pnm -outfile '" + out + "' '" + in + "'").c_str()) == 0;
  unlink(in);
  if (!ran) return false;
  std::ifstream f(out, std::ios::binary);
  std::string magic;
  int maxval = 0;
  f >> magic >> *w >> *h >> maxval;
  // Exactly one whitespace byte separates the maximum value from the pixels. Left unread, it would
  // make the data one byte too long and fail the size check below.
  f.get();
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), {});
  unlink(out.c_str());
  // P6 means three bytes per pixel, so a greyscale result or a truncated file is refused before
  // the loop reads in threes.
  if (magic != "P6" || (long)bytes.size() != 3L * *w * *h) return false;
  px->clear();
  for (size_t i = 0; i < bytes.size(); i += 3) px->push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
  return true;
}

// The top byte is widened to unsigned before the shift, since a value of 128 or more shifted by 24
// would not fit a signed int.
uint32_t le32(const uint8_t *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }

TEST(Capture, FitsPicturesInto550Square) {
  // The longer side becomes 550 and the other is cut to whole pixels: 100 x 400 scales by 1.375,
  // so 137.5 becomes 137, and 300 x 7 gives 12.83, so 12.
  const struct {
    short w, h;
    int32_t wantW, wantH;
  } cases[] = {{200, 100, 550, 275}, {100, 100, 550, 550}, {100, 400, 137, 550}, {300, 7, 550, 12}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    PicHandle pic = recordPicture(c.w, c.h);
    ASSERT_TRUE(pic);
    Ptr dib = renderMetafileToDIB(pic, 1, 0, 1.0, 1.0);
    ASSERT_TRUE(dib);
    EXPECT_EQ(dibWidth(dib), c.wantW);
    EXPECT_EQ(dibHeight(dib), c.wantH);
    EXPECT_EQ(dibBitCount(dib), 32);
    /* bottom row as stored is the picture's last row: red on the left, white on the right */
    const uint8_t *row = dibRow(dib, 0);
    // Pixels are stored blue, green, red: full byte 2 with empty byte 0 is red.
    EXPECT_EQ(row[2], 255);
    EXPECT_EQ(row[0], 0);
    const uint8_t *right = row + 4 * (c.wantW - 1);
    EXPECT_EQ(right[0], 255);
    EXPECT_EQ(right[1], 255);
    DisposePtr(dib);
    /* natural size and scaled */
    dib = renderMetafileToDIB(pic, 0, 1, 2.0, 0.5);
    ASSERT_TRUE(dib);
    EXPECT_EQ(dibWidth(dib), c.w * 2);
    // Halving an odd height drops the fraction: 7 rows become 3.
    EXPECT_EQ(dibHeight(dib), c.h / 2 > 0 ? c.h / 2 : dibHeight(dib));
    DisposePtr(dib);
    KillPicture(pic);
  }
  EXPECT_EQ(renderMetafileToDIB(nullptr, 1, 0, 1, 1), nullptr);
}

TEST(Capture, OddWidthDibCompressesWithoutShearing) {
  /* width 7: 21 bytes of pixels in a 24-byte row */
  const int32_t w = 7, h = 5;
  Ptr dib = newDIB(w, h, 24);
  ASSERT_TRUE(dib);
  // A gentle gradient keeps JPEG loss small and every channel within a byte: red runs 60 to 132,
  // green 40 to 120, blue 120 to 180.
  auto colourAt = [](int x, int y) { return Rgb{x * 12 + 60, y * 20 + 40, 180 - x * 10}; };
  for (int32_t r = 0; r < h; r++) {
    uint8_t *row = dibRow(dib, r);
    const int y = h - 1 - r;   /* bottom-up */
    for (int x = 0; x < w; x++) {
      const Rgb c = colourAt(x, y);
      row[3 * x] = (uint8_t)c.b, row[3 * x + 1] = (uint8_t)c.g, row[3 * x + 2] = (uint8_t)c.r;
    }
  }
  int32_t size = 0;
  Ptr jpeg = dibToJPEGMem(dib, 95, &size, 1, 1);
  ASSERT_TRUE(jpeg);
  ASSERT_EQ(GetPtrSize(jpeg), size);
  int dw = 0, dh = 0;
  std::vector<Rgb> px;
  ASSERT_TRUE(djpegDecode(reinterpret_cast<uint8_t *>(jpeg), size, &dw, &dh, &px));
  ASSERT_EQ(dw, w);
  ASSERT_EQ(dh, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // The tolerance of 24 absorbs compression loss yet still exposes layout errors: rows upside
      // down would put green 120 where 40 belongs, and swapped channels would put 180 for red 60
      // in the first column.
      const Rgb want = colourAt(x, y), got = px[(size_t)y * w + x];
      EXPECT_NEAR(got.r, want.r, 24) << x << "," << y;
      EXPECT_NEAR(got.g, want.g, 24) << x << "," << y;
      EXPECT_NEAR(got.b, want.b, 24) << x << "," << y;
    }
  DisposePtr(jpeg);
  DisposePtr(dib);
}

TEST(Capture, RefusesDibsItCannotCompress) {
  // Starting at 99 shows that a refusal itself sets the size to 0.
  int32_t size = 99;
  Ptr dib16 = newDIB(4, 4, 16);
  ASSERT_TRUE(dib16);
  EXPECT_EQ(dibToJPEGMem(dib16, 80, &size, 1, 1), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(dibToBMPFile(dib16, &size), nullptr);
  DisposePtr(dib16);
  /* width 0 reaches libjpeg, which refuses it: the call comes back with nothing */
  Ptr empty = newDIB(1, 1, 24);
  ASSERT_TRUE(empty);
  // Byte 4 is the low byte of the header's little-endian width, so the width of 1 becomes 0.
  reinterpret_cast<uint8_t *>(empty)[4] = 0;
  EXPECT_EQ(dibToJPEGMem(empty, 80, &size, 1, 1), nullptr);
  DisposePtr(empty);
  /* a header that claims more rows than the block holds */
  Ptr shortDib = newDIB(4, 4, 32);
  ASSERT_TRUE(shortDib);
  // Byte 8 is the low byte of the height: the header now claims 40 rows of 16 bytes, 640 in all,
  // over a block made for 64.
  reinterpret_cast<uint8_t *>(shortDib)[8] = 40;
  EXPECT_EQ(dibToJPEGMem(shortDib, 80, &size, 1, 1), nullptr);
  EXPECT_EQ(dibToBMPFile(shortDib, &size), nullptr);
  DisposePtr(shortDib);
  EXPECT_EQ(dibToJPEGMem(nullptr, 80, &size, 1, 1), nullptr);
  EXPECT_EQ(bitmapToDIB(nullptr, 0, nullptr), nullptr);
}

TEST(Capture, BmpOfA32BitDib) {
  const int32_t w = 3, h = 2;
  Ptr dib = newDIB(w, h, 32);
  ASSERT_TRUE(dib);
  for (int32_t r = 0; r < h; r++) {
    uint8_t *row = dibRow(dib, r);
    // Each byte gets its own value, 0 to 11 in row 0 and 16 to 27 in row 1, so a misplaced byte or
    // swapped row shows up.
    for (int i = 0; i < 4 * w; i++) row[i] = (uint8_t)(r * 16 + i);
  }
  int32_t size = 0;
  Ptr bmp = dibToBMPFile(dib, &size);
  ASSERT_TRUE(bmp);
  const auto *p = reinterpret_cast<const uint8_t *>(bmp);
  // A 14-byte file header, a 40-byte info header and 24 bytes of pixels make 78; the pixels
  // therefore start at 54.
  ASSERT_EQ(size, 14 + 40 + 4 * w * h);
  EXPECT_EQ(p[0], 'B');
  EXPECT_EQ(p[1], 'M');
  EXPECT_EQ(le32(p + 2), (uint32_t)size);
  EXPECT_EQ(le32(p + 6), 0u);
  const uint32_t offset = le32(p + 10);
  EXPECT_EQ(offset, 54u);
  EXPECT_EQ(le32(p + 14), 40u);
  EXPECT_EQ((int32_t)le32(p + 18), w);
  EXPECT_EQ((int32_t)le32(p + 22), h);
  EXPECT_EQ(p[28], 32);
  for (int32_t r = 0; r < h; r++)
    for (int i = 0; i < 4 * w; i++) {
      const uint8_t got = p[offset + r * 4 * w + i];
      // The fourth byte of each pixel is expected as 255 whatever the DIB held; the other three,
      // and the row order, must come through unchanged.
      EXPECT_EQ(got, i % 4 == 3 ? 255 : (uint8_t)(r * 16 + i)) << r << "," << i;
    }
  DisposePtr(bmp);
  DisposePtr(dib);
}

}  // namespace
