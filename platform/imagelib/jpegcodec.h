/*
 * jpegcodec.h: JPEG compression and decompression over libjpeg, with an error manager that
 * jumps back out of the library (longjmp) on every error and on every corrupt-data warning,
 * so that a damaged stream or a bad compressor input fails the call and never ends the
 * program.
 *
 * Owns the library's JPEG coding; imagelib.h decodes through it, the picture capture
 * (output/images) compresses through it.
 */
#ifndef VESTAMO_PLATFORM_IMAGELIB_JPEGCODEC_H
#define VESTAMO_PLATFORM_IMAGELIB_JPEGCODEC_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace myImageLib {

struct ImageData;

/* Decodes a JPEG stream into out (RGB rows); false with *error set. */
bool decodeJpeg(const uint8_t *bytes, size_t size, ImageData *out, std::string *error);

/* Compresses height rows of width RGB pixels (row r at rgb + r x stride) as a baseline JPEG
   of the given quality (1 to 100), 3 components, RGB colour space, the library's default
   parameters, one scan line per write. False with *error set when libjpeg refuses the input
   (an empty or too large image) or memory is short; out is then empty. */
bool encodeJpegRgb(const uint8_t *rgb, uint32_t width, uint32_t height, size_t stride,
                   int quality, std::vector<uint8_t> *out, std::string *error);

}  // namespace myImageLib

#endif
