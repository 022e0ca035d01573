// blend_test.cpp: the solid blend into 32-bit pixels against the blend formula computed by
// division, for every source component, weight and destination component; spans start and end
// at every alignment, and nothing beside a span changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/toolbox/tests/pixels.h"

namespace {

using tbtest::World;

// The blend of one 8-bit component, as the division gives it.
uint32_t refComponent(uint32_t src, uint32_t weight, uint32_t dst) {
  return (src * weight + dst * (255 - weight) + 127) / 255;
}

// Destination components of pixel x in row y: red, green and blue each run through all 256
// values along a row, in different orders; the top byte is set too, and is cleared by a blend.
uint32_t destPixel(int x, int y) {
  uint32_t r = (uint32_t)x, g = (uint32_t)(x * 5 + 1) & 0xFF, b = 255u - (uint32_t)x;
  return ((uint32_t)(x * 13 + y) & 0xFF) << 24 | r << 16 | g << 8 | b;
}

// Source colour and weight of each component for weight step i and row y. Each map is one to
// one, so every component meets every pair of source and weight exactly once.
void sourceAndWeight(int i, int y, uint32_t src[3], uint32_t weight[3]) {
  src[0] = (uint32_t)y;
  src[1] = 255u - (uint32_t)y;
  src[2] = (uint32_t)(y * 3) & 0xFF;
  weight[0] = (uint32_t)i;
  weight[1] = (uint32_t)(i * 7) & 0xFF;
  weight[2] = 255u - (uint32_t)i;
}

TEST(SolidBlend, EveryComponentWeightAndDestinationAsTheDivisionGivesIt) {
  World w(32, Rect{0, 0, 256, 256});
  PixMap &map = w.map();
  const long rowBytes = map.rowBytes & rowBytesMask;
  auto row = [&](int y) { return reinterpret_cast<uint32_t *>(map.baseAddr + (long)y * rowBytes); };
  PenMode(blend);
  long nBad = 0;
  for (int i = 0; i < 256; i++) {
    for (int y = 0; y < 256; y++)
      for (int x = 0; x < 256; x++) row(y)[x] = destPixel(x, y);
    for (int y = 0; y < 256; y++) {
      uint32_t src[3], weight[3];
      sourceAndWeight(i, y, src, weight);
      RGBColor fg = {(uint16_t)(src[0] * 257), (uint16_t)(src[1] * 257), (uint16_t)(src[2] * 257)};
      RGBColor op = {(uint16_t)(weight[0] << 8 | (uint32_t)y), (uint16_t)(weight[1] * 257),
                     (uint16_t)(weight[2] * 257)};  /* the low byte of a weight is not used */
      RGBForeColor(&fg);
      OpColor(&op);
      /* spans from every start and end alignment, so that whole groups of pixels and the
         pixels left over are both blended */
      short left = (short)((i + y) % 4), right = (short)(256 - (i * 7 + y) % 5);
      Rect r = tbtest::rect(left, (short)y, right, (short)(y + 1));
      PaintRect(&r);
      for (int x = 0; x < 256; x++) {
        uint32_t d = destPixel(x, y), want = d;
        if (x >= left && x < right)
          want = refComponent(src[0], weight[0], d >> 16 & 0xFF) << 16 |
                 refComponent(src[1], weight[1], d >> 8 & 0xFF) << 8 |
                 refComponent(src[2], weight[2], d & 0xFF);
        if (row(y)[x] != want && nBad++ < 5)
          ADD_FAILURE() << std::hex << "weight step " << std::dec << i << " row " << y << " x " << x
                        << std::hex << ": pixel " << row(y)[x] << ", expected " << want;
      }
    }
  }
  EXPECT_EQ(nBad, 0);
}

}  // namespace
