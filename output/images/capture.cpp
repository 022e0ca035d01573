/*
 * capture.cpp: pictures to bitmaps, bitmaps to JPEG and BMP (see capture.h).
 */
#include "output/images/capture.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/imagelib/jpegcodec.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/regions.h"

namespace {

// Turns recorded pictures into packed DIBs, and DIBs into JPEG streams or BMP images, all in
// memory. A picture is played into a white 32-bit offscreen world, whose pixels are copied bottom
// row first into a new block that the coders then read. The byte helpers give the header its
// little-endian layout on any host, and readDib checks a header against its block before pixels
// are touched. Nothing is kept between calls; the current port and fore colour change while
// drawing and are put back.
uint32_t getLE32(const uint8_t *p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
uint16_t getLE16(const uint8_t *p) { return (uint16_t)(p[0] | (p[1] << 8)); }
void putLE32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}
void putLE16(uint8_t *p, uint16_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

// Rounds a row up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3
// words, so 12 bytes with 3 of padding.
long strideFor(long width, int bitCount) { return ((bitCount * width + 31) / 32) * 4; }

/* The geometry of a DIB whose header and pixels fit its block; false for any other. */
struct DibInfo {
  int32_t width, height;
  int bitCount;
  long headerSize, stride, pixelOffset;
  uint8_t *pixels;
};

// On false, out may be partly filled, so callers use it only after true.
bool readDib(Ptr dib, DibInfo *out) {
  if (!dib) return false;
  const long blockSize = GetPtrSize(dib);
  if (blockSize < kDibHeaderSize) return false;
  const auto *p = reinterpret_cast<const uint8_t *>(dib);
  const long headerSize = (long)getLE32(p);
  const int32_t width = (int32_t)getLE32(p + 4), height = (int32_t)getLE32(p + 8);
  const int bitCount = getLE16(p + 14);
  // A negative height, which marks a top-down DIB, is refused here, so later code may count on
  // bottom-up rows. A width of 0 passes.
  if (headerSize < kDibHeaderSize || headerSize > blockSize || width < 0 || height <= 0 ||
      width > 65535 || height > 65535 || bitCount == 0 || bitCount > 32)
    return false;
  const uint32_t clrUsed = getLE32(p + 32);
  // Up to 8 bits a colour table lies between header and pixels, and a count of 0 means the full
  // table: 4 bits give 16 entries of 4 bytes, so the pixels start 64 bytes after the header.
  const long colours = bitCount <= 8 ? (clrUsed ? (long)clrUsed : 1L << bitCount) : 0;
  if (colours > 256) return false;
  out->width = width;
  out->height = height;
  out->bitCount = bitCount;
  out->headerSize = headerSize;
  out->stride = strideFor(width, bitCount);
  out->pixelOffset = headerSize + 4 * colours;
  if (out->pixelOffset + out->stride * (long)height > blockSize) return false;
  out->pixels = reinterpret_cast<uint8_t *>(dib) + out->pixelOffset;
  return true;
}

// The row size comes apart from the bit count so that newDIB can pair an unusual count with 32-bit
// rows. Header fields not set here, such as the colours used, stay 0 from NewPtrClear.
Ptr newDibBlock(int32_t width, int32_t height, int bitCount, long pixelBytesPerRow) {
  if (width <= 0 || height <= 0) return nullptr;
  const long size = kDibHeaderSize + pixelBytesPerRow * (long)height;
  Ptr dib = NewPtrClear((Size)size);
  if (!dib) return nullptr;
  auto *p = reinterpret_cast<uint8_t *>(dib);
  putLE32(p, kDibHeaderSize);
  putLE32(p + 4, (uint32_t)width);
  putLE32(p + 8, (uint32_t)height);
  putLE16(p + 12, 1);
  putLE16(p + 14, (uint16_t)bitCount);
  putLE32(p + 16, 0);
  putLE32(p + 20, (uint32_t)(pixelBytesPerRow * height));
  putLE32(p + 24, 2835);   /* 72 dots per inch in pixels per metre */
  putLE32(p + 28, 2835);
  return dib;
}

}  // namespace

Ptr newDIB(int32_t width, int32_t height, int bitCount) {
  const long stride = bitCount == 24 ? strideFor(width, 24) : strideFor(width, 32);
  return newDibBlock(width, height, bitCount, stride);
}

int32_t dibWidth(Ptr dib) {
  DibInfo d;
  return readDib(dib, &d) ? d.width : 0;
}
int32_t dibHeight(Ptr dib) {
  DibInfo d;
  return readDib(dib, &d) ? d.height : 0;
}
int dibBitCount(Ptr dib) {
  DibInfo d;
  return readDib(dib, &d) ? d.bitCount : 0;
}
// The header is checked again on each call. The result points into the DIB's own block and is
// valid only as long as that block.
uint8_t *dibRow(Ptr dib, int32_t r) {
  DibInfo d;
  if (!readDib(dib, &d) || r < 0 || r >= d.height) return nullptr;
  return d.pixels + d.stride * r;
}

Ptr bitmapToDIB(GWorld *bitmap, int compression, void *) {
  if (!bitmap || compression == 3) return nullptr;
  PixMapHandle pm = GetGWorldPixMap(bitmap);
  // The copy loop reads whole 32-bit pixels, so a world of another depth is refused.
  if (!pm || (*pm)->pixelSize != 32) return nullptr;
  const Rect &b = (*pm)->bounds;
  const int32_t width = b.right - b.left, height = b.bottom - b.top;
  Ptr dib = newDibBlock(width, height, 32, 4L * width);
  if (!dib) return nullptr;
  const auto *base = reinterpret_cast<const uint8_t *>(GetPixBaseAddr(pm));
  const long rowBytes = GetPixRowBytes(pm);
  for (int32_t y = 0; y < height; y++) {
    const auto *src = reinterpret_cast<const uint32_t *>(base + rowBytes * y);
    // The world's top row goes to the last stored row: with height 10, y = 0 fills row 9.
    uint8_t *dst = dibRow(dib, height - 1 - y);
    for (int32_t x = 0; x < width; x++) {
      const uint32_t px = src[x];
      dst[4 * x] = (uint8_t)px;
      dst[4 * x + 1] = (uint8_t)(px >> 8);
      dst[4 * x + 2] = (uint8_t)(px >> 16);
      dst[4 * x + 3] = 0;
    }
  }
  return dib;
}

// Paints the clip box, not the whole port; a null port means the current one. PaintRect uses the
// port's pen pattern and mode, so the box turns white only with a normal pen.
int clearDCToWhite(GrafPtr port) {
  GrafPtr saved;
  GetPort(&saved);
  if (port) SetPort(port);
  RgnHandle clip = NewRgn();
  Rect box;
  if (clip) {
    GetClip(clip);
    GetRegionBounds(clip, &box);
    DisposeRgn(clip);
  } else {
    GetPortBounds(port ? port : saved, &box);
  }
  const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
  RGBColor fore;
  // The fore colour belongs to the port, so it is saved after the switch and must be put back
  // before the old port returns.
  GetForeColor(&fore);
  RGBForeColor(&white);
  PaintRect(&box);
  RGBForeColor(&fore);
  SetPort(saved);
  return 1;
}

PicHandle pictToEnhMetafile(PicHandle pic, int) {
  if (!pic) return nullptr;
  Handle copy = reinterpret_cast<Handle>(pic);
  // HandToHand replaces the handle in copy with a duplicate, so the caller still owns pic and must
  // free both.
  if (HandToHand(&copy) != noErr) return nullptr;
  return reinterpret_cast<PicHandle>(copy);
}

Ptr renderMetafileToDIB(PicHandle metafile, int fit, int scale, double sx, double sy) {
  if (!metafile) return nullptr;
  Rect frame;
  QDGetPictureBounds(metafile, &frame);
  if (EmptyRect(&frame)) return nullptr;
  long width = std::labs((long)frame.right - frame.left);
  long height = std::labs((long)frame.bottom - frame.top);
  // With fit, the longer side becomes 550: a 1000 x 500 frame gives 550 x 275, and a 500 x 1000
  // one 275 x 550. Smaller pictures are enlarged in the same way.
  const double aspect = (double)width / (double)height;
  if (fit) {
    if (aspect > 1.0) {
      width = (long)kPictureFitSide;
      height = (long)(kPictureFitSide / aspect);
    } else {
      height = (long)kPictureFitSide;
      width = (long)(kPictureFitSide * aspect);
    }
  }
  // The factors apply to the fitted size when both fit and scale are set.
  if (scale) {
    width = (long)(width * sx);
    height = (long)(height * sy);
  }
  // Truncation can bring a thin side to 0: a 6000 x 10 frame fits to 550 x 0 and gives nil. The
  // upper limit keeps the sides within the short coordinates of a Rect.
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
  Rect r = {0, 0, (short)height, (short)width};
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, &r, nullptr, nullptr, 0) != noErr || !world) return nullptr;
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(reinterpret_cast<CGrafPtr>(tbWorldPort(world)), nullptr);
  clearDCToWhite(tbWorldPort(world));
  DrawPicture(metafile, &r);
  // The old port must be current again before the world is disposed, or the current port would
  // belong to a freed world.
  SetGWorld(savedPort, savedDevice);
  Ptr dib = bitmapToDIB(world, 0, nullptr);
  DisposeGWorld(world);
  return dib;
}

Ptr dibToJPEGMem(Ptr dib, int quality, int32_t *size, int flip, int swap) {
  if (size) *size = 0;
  DibInfo d;
  if (!readDib(dib, &d) || (d.bitCount != 24 && d.bitCount != 32)) return nullptr;
  const int bytesPerPixel = d.bitCount / 8;
  std::vector<uint8_t> rgb;
  try {
    rgb.resize((size_t)d.width * d.height * 3);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  for (int32_t r = 0; r < d.height; r++) {
    // With flip, output row 0 is read from the last stored row, the picture's top: of 3 rows, r =
    // 0 takes row 2.
    const uint8_t *src = d.pixels + d.stride * (flip ? d.height - 1 - r : r);
    uint8_t *dst = rgb.data() + (size_t)r * d.width * 3;
    for (int32_t x = 0; x < d.width; x++) {
      const uint8_t *px = src + (size_t)x * bytesPerPixel;
      dst[3 * x] = swap ? px[2] : px[0];
      dst[3 * x + 1] = px[1];
      dst[3 * x + 2] = swap ? px[0] : px[2];
    }
  }
  std::vector<uint8_t> jpeg;
  std::string why;
  if (!myImageLib::encodeJpegRgb(rgb.data(), (uint32_t)d.width, (uint32_t)d.height,
                                 (size_t)d.width * 3, quality, &jpeg, &why))
    return nullptr;
  // The stream is copied out of the vector into a pointer block, so that the caller can free it
  // with DisposePtr.
  Ptr out = NewPtr((Size)jpeg.size());
  if (!out) return nullptr;
  std::memcpy(out, jpeg.data(), jpeg.size());
  if (size) *size = (int32_t)jpeg.size();
  return out;
}

Ptr dibToBMPFile(Ptr dib, int32_t *size) {
  if (size) *size = 0;
  DibInfo d;
  if (!readDib(dib, &d) || d.bitCount != 32) return nullptr;
  // At 32 bits a row needs no padding, so this equals stride times height and the pixels copy in
  // one piece.
  const long pixelBytes = 4L * d.width * d.height;
  const long fileSize = 14 + d.headerSize + pixelBytes;
  Ptr out = NewPtr((Size)fileSize);
  if (!out) return nullptr;
  auto *p = reinterpret_cast<uint8_t *>(out);
  p[0] = 'B';
  p[1] = 'M';
  putLE32(p + 2, (uint32_t)fileSize);
  putLE16(p + 6, 0);
  putLE16(p + 8, 0);
  putLE32(p + 10, (uint32_t)(14 + d.headerSize));
  std::memcpy(p + 14, dib, (size_t)d.headerSize);
  uint8_t *pixels = p + 14 + d.headerSize;
  std::memcpy(pixels, d.pixels, (size_t)pixelBytes);
  // bitmapToDIB leaves the fourth byte 0, which a reader taking it as alpha would show as
  // transparent.
  for (long i = 3; i < pixelBytes; i += 4) pixels[i] = 255;
  if (size) *size = (int32_t)fileSize;
  return out;
}
