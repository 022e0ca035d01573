// pixels.h: a small offscreen-world fixture for the drawing tests: makes a world, makes it
// current, and reads its pixels back as colours or ink.
#ifndef VESTAMO_TOOLBOX_TESTS_PIXELS_H
#define VESTAMO_TOOLBOX_TESTS_PIXELS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/regions.h"

namespace tbtest {

class World {
 public:
  explicit World(short depth = 32, Rect r = Rect{0, 0, 64, 64}) {
    EXPECT_EQ(NewGWorld(&gw, depth, &r, nullptr, nullptr, 0), noErr);
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(tbWorldPort(gw), nullptr);
  }
  ~World() {
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(gw);
  }
  World(const World &) = delete;
  World &operator=(const World &) = delete;

  GrafPtr port() const { return tbWorldPort(gw); }
  PixMap &map() const { return **GetGWorldPixMap(gw); }
  int width() const { return map().bounds.right - map().bounds.left; }
  int height() const { return map().bounds.bottom - map().bounds.top; }

  // Raw pixel value at map position (x, y), 0-based from the top-left of the map.
  uint32_t raw(int x, int y) const {
    const PixMap &m = map();
    const uint8_t *row = reinterpret_cast<const uint8_t *>(m.baseAddr) + (long)y * (m.rowBytes & rowBytesMask);
    if (m.pixelSize == 32) {
      uint32_t v;
      std::memcpy(&v, row + 4 * x, 4);
      return v;
    }
    if (m.pixelSize == 8) return row[x];
    return (row[x >> 3] >> (7 - (x & 7))) & 1u;
  }
  // Whether the pixel differs from white.
  bool ink(int x, int y) const {
    const PixMap &m = map();
    uint32_t v = raw(x, y);
    return m.pixelSize == 32 ? v != 0x00FFFFFFu : v != 0;
  }
  // Every pixel's raw value, row by row. The rows are read straight from the map: the drawing
  // tests compare thousands of snapshots, and a call per pixel made them most of their time.
  std::vector<uint32_t> snapshot() const {
    const PixMap &m = map();
    const int w = width(), h = height();
    const long rowBytes = m.rowBytes & rowBytesMask;
    std::vector<uint32_t> a((size_t)w * (size_t)h);
    uint32_t *out = a.data();
    for (int y = 0; y < h; y++) {
      const uint8_t *row = reinterpret_cast<const uint8_t *>(m.baseAddr) + (long)y * rowBytes;
      if (m.pixelSize == 32) std::memcpy(out, row, (size_t)w * 4);
      else if (m.pixelSize == 8)
        for (int x = 0; x < w; x++) out[x] = row[x];
      else
        for (int x = 0; x < w; x++) out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1u;
      out += w;
    }
    return a;
  }
  int inkCount() const {
    const uint32_t white = map().pixelSize == 32 ? 0x00FFFFFFu : 0u;
    int n = 0;
    for (uint32_t v : snapshot()) n += v != white;
    return n;
  }

  GWorldPtr gw = nullptr;
 private:
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
};

inline Rect rect(short left, short top, short right, short bottom) { return Rect{top, left, bottom, right}; }
inline Point pt(short h, short v) { return Point{v, h}; }

}  // namespace tbtest

#endif
