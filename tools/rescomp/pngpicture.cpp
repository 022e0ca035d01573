/*
 * pngpicture.cpp: a PNG image turned into a picture resource (see rescomp.h).
 *
 * The picture holds one copy-bits record of the whole image at depth 32, so that drawing it
 * puts every pixel of the PNG in place; the byte layout is the toolbox's (pictures.cpp).
 * Transparent pixels are laid over white, the colour a picture's background has.
 */
#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "tools/rescomp/rescomp.h"

namespace rescomp {
namespace {

void put16(std::vector<uint8_t> &a, uint32_t v) {
  a.push_back(static_cast<uint8_t>(v >> 8));
  a.push_back(static_cast<uint8_t>(v));
}

constexpr uint32_t kMaxSide = 4095;   /* a 32-bit row of the toolbox holds at most this many */

} // namespace

bool pictureFromPNG(const std::string &path, std::vector<uint8_t> &aOut, std::string &error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = "cannot read the PNG image " + path + ": " + image.message;
    return false;
  }
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    error = "the PNG image " + path + " must be 1 to 4095 pixels each way";
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> aPixel(PNG_IMAGE_SIZE(image));
  png_color white{255, 255, 255};
  if (!png_image_finish_read(&image, &white, aPixel.data(), 0, nullptr)) {
    error = "cannot read the PNG image " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  uint32_t w = image.width, h = image.height;
  std::vector<uint8_t> a;
  put16(a, 0);                        /* size word, set below */
  for (uint32_t v : {0u, 0u, h, w}) put16(a, v);   /* frame: top, left, bottom, right */
  a.insert(a.end(), {'V', 'P', 'I', 'C'});
  put16(a, 1);                        /* format version */
  a.push_back(0x50);                  /* copy-bits */
  put16(a, 0);                        /* mode: copy */
  for (int i = 0; i < 2; i++)
    for (uint32_t v : {0u, 0u, h, w}) put16(a, v);  /* source and destination rectangles */
  a.push_back(32);
  put16(a, w);
  put16(a, h);
  for (int i = 0; i < 4; i++) a.push_back(0);      /* no mask boxes */
  a.insert(a.end(), aPixel.begin(), aPixel.end());
  a.push_back(0xFF);                  /* end */
  a[0] = static_cast<uint8_t>(a.size() >> 8);
  a[1] = static_cast<uint8_t>(a.size());
  aOut = std::move(a);
  return true;
}

} // namespace rescomp
