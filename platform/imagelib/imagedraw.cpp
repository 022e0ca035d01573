/*
 * imagedraw.cpp: drawing an image scaled and turned into a toolbox port (see imagelib.h).
 *
 * The part of the turned rectangle that lies in the port is sampled (nearest pixel) into a
 * 32-bit world; the world is copied into the port through a mask of the turned rectangle, so
 * the copy is one copy-bits call, which a port that records a picture records too.
 */
#include <cmath>

#include "platform/imagelib/imagelib.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/regions.h"

namespace myImageLib {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Rounds a coordinate to the nearest toolbox short, held within -32000 to 32000 so that the cast
// cannot overflow. The value must be a number, since a NaN passes both tests; the caller refuses
// non-finite input first.
short clampCoord(double v) {
  if (v < -32000.0) return -32000;
  if (v > 32000.0) return 32000;
  return (short)std::lround(v);
}

}  // namespace

// Works backwards from the target: each pixel of the visible box is turned back into the upright
// rectangle and looks up its image pixel. Angle is in degrees, about the rectangle's centre,
// clockwise on screen because y grows downwards. Returns 1 after copying, 0 when nothing was
// drawn.
int Functions::myimage_drawImageInDC(void *image, GrafPtr port, double left, double top,
                                     int width, int height, double angle) {
  const ImageData *img = imageDataOf(image);
  if (!img || img->width == 0 || img->height == 0 || width <= 0 || height <= 0) return 0;
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(angle)) return 0;
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  if (!port) port = savedPort;
  if (!port) return 0;

  const bool turned = std::fabs(angle) >= 0.0001;
  const double rad = angle * kPi / 180.0, c = std::cos(rad), s = std::sin(rad);
  const double cx = left + width / 2.0, cy = top + height / 2.0;
  // Corners run top left, top right, bottom right, bottom left; the mask below is traced in this
  // order.
  double px[4] = {left, left + width, left + width, left};
  double py[4] = {top, top, top + height, top + height};
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (int i = 0; i < 4; ++i) {
    const double dx = px[i] - cx, dy = py[i] - cy;
    if (turned) {
      px[i] = cx + dx * c - dy * s;
      py[i] = cy + dx * s + dy * c;
    }
    minX = std::fmin(minX, px[i]);
    maxX = std::fmax(maxX, px[i]);
    minY = std::fmin(minY, py[i]);
    maxY = std::fmax(maxY, py[i]);
  }
  Rect portRect, box, drawn;
  GetPortBounds(port, &portRect);
  // Rounded outwards, so that pixels only partly covered stay in the box.
  SetRect(&box, clampCoord(std::floor(minX)), clampCoord(std::floor(minY)),
          clampCoord(std::ceil(maxX)), clampCoord(std::ceil(maxY)));
  if (!SectRect(&box, &portRect, &drawn)) return 0;

  GWorldPtr world = nullptr;
  // The world takes drawn as its bounds, so it shares the port's coordinates and the copy can use
  // one rectangle for both.
  if (NewGWorld(&world, 32, &drawn, nullptr, nullptr, 0) != noErr || !world) return 0;
  PixMapHandle pm = GetGWorldPixMap(world);
  auto *base = reinterpret_cast<uint8_t *>(GetPixBaseAddr(pm));
  const long rowBytes = GetPixRowBytes(pm);
  const double sx = (double)img->width / width, sy = (double)img->height / height;
  for (int y = drawn.top; y < drawn.bottom; ++y) {
    auto *row = reinterpret_cast<uint32_t *>(base + (long)(y - drawn.top) * rowBytes);
    for (int x = drawn.left; x < drawn.right; ++x) {
      // Sampling is at pixel centres. With left 10, width 100 and an image 200 wide, x = 10 gives
      // qx = -49.5 and u = 1.0, so column 1.
      double qx = x + 0.5 - cx, qy = y + 0.5 - cy;
      if (turned) {
        // The inverse of the corner rotation above; change both together.
        const double ux = qx * c + qy * s, uy = -qx * s + qy * c;
        qx = ux;
        qy = uy;
      }
      const double u = (qx + width / 2.0) * sx, v = (qy + height / 2.0) * sy;
      // Keeps the index below inside rgb.
      if (u < 0 || v < 0 || u >= img->width || v >= img->height) continue;
      const uint8_t *p = &img->rgb[((size_t)v * img->width + (size_t)u) * 3];
      row[x - drawn.left] = ((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2];
    }
  }

  RgnHandle mask = nullptr;
  if (turned) {
    // The region is recorded with the world as current port, so the destination's own state is not
    // involved.
    SetGWorld(reinterpret_cast<CGrafPtr>(tbWorldPort(world)), nullptr);
    mask = NewRgn();
    if (mask) {
      OpenRgn();
      MoveTo(clampCoord(px[3]), clampCoord(py[3]));
      for (int i = 0; i < 4; ++i) LineTo(clampCoord(px[i]), clampCoord(py[i]));
      CloseRgn(mask);
    }
  }
  SetGWorld(reinterpret_cast<CGrafPtr>(port), nullptr);
  int done = 0;
  // Without its mask a turned image is not copied, as the whole box would land in the port.
  if (!turned || mask) {
    CopyBits(GetPortBitMapForCopyBits(tbWorldPort(world)), GetPortBitMapForCopyBits(port), &drawn,
             &drawn, srcCopy, mask);
    done = 1;
  }
  SetGWorld(savedPort, savedDevice);
  DisposeRgn(mask);
  DisposeGWorld(world);
  return done;
}

}  // namespace myImageLib
