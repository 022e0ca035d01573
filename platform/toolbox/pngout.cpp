/*
 * pngout.cpp: PNG output of pixel maps through libpng.
 *
 * Owns the file while it is written; libpng reports errors by longjmp, so nothing with a
 * destructor lives across its calls here.
 */
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/toolbox/drawingInt.h"
#include "platform/toolbox/pngout.h"

// Converts a pixel map to 8-bit RGB in memory, then has libpng write it out as a PNG. The map is
// checked and converted before the file is opened, so a map without pixels gives paramErr and
// leaves an existing file at that path alone. The port variant passes its port's map through the
// same path, and a port without a map ends in that same paramErr.
extern "C" OSErr tbWritePixMapPNG(const BitMap *bits, const char *path) {
  tb::Raster ras;
  if (!path || !tb::rasterOf(bits, ras)) return paramErr;
  std::vector<uint8_t> aRow((size_t)ras.width * 3 * (size_t)ras.height);
  for (int y = 0; y < ras.height; y++)
    for (int x = 0; x < ras.width; x++) {
      RGBColor c = tb::pixelToRGB(ras.depth, tb::readPixel(ras, x, y));
      uint8_t *p = &aRow[((size_t)y * (size_t)ras.width + (size_t)x) * 3];
      // Colour channels are 16 bits wide and PNG gets the high byte: 0xFC00 is written as 0xFC.
      p[0] = (uint8_t)(c.red >> 8);
      p[1] = (uint8_t)(c.green >> 8);
      p[2] = (uint8_t)(c.blue >> 8);
    }
  std::vector<png_bytep> aRowPtr((size_t)ras.height);
  for (int y = 0; y < ras.height; y++) aRowPtr[(size_t)y] = &aRow[(size_t)y * (size_t)ras.width * 3];

  FILE *f = std::fopen(path, "wb");
  if (!f) return ioErr;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A libpng error in any later call jumps back here with a nonzero value, so one branch cleans up
  // after both failed set-up and failed writing, and removes the partial file.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::remove(path);
    return ioErr;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, (png_uint_32)ras.width, (png_uint_32)ras.height, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, aRowPtr.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0 ? noErr : ioErr;
}

extern "C" OSErr tbWritePortPNG(GrafPtr port, const char *path) {
  return tbWritePixMapPNG(reinterpret_cast<const BitMap *>(tb::portMap(port)), path);
}
