/*
 * imagelib.h: the image library: raster images read from PNG and JPEG files, linked to the
 * folder of a document, copied, drawn into the current toolbox port and disposed.
 *
 * The programs call it through the static members of myImageLib::Functions (the library's
 * interface), the wrappers of output/images/imagewrap.h. An image is an opaque handle; the
 * kind that comes with it says which format it was read from (kImageKindPng, kImageKindJpeg).
 *
 * Every input file is hostile: a damaged, truncated or oversized image is refused (nil) with a
 * text kept for lastImageError and, while messaging is on, written to standard error; no error
 * inside libpng or libjpeg ever ends the program (both report through an error manager that
 * jumps back to the call).
 *
 * Stored names: an image linked to a document is copied into the document's folder under a
 * plain file name (no folder separator, not "." or "..", not starting with a dot), which the
 * document stores; reading by stored name accepts only such a name and only a file that, with
 * every link resolved, lies in the document's folder.
 *
 * Main thread only.
 */
#ifndef VESTAMO_PLATFORM_IMAGELIB_IMAGELIB_H
#define VESTAMO_PLATFORM_IMAGELIB_IMAGELIB_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/toolbox/drawing.h"

namespace myImageLib {

enum { kImageKindNone = 0, kImageKindPng = 1, kImageKindJpeg = 2 };

/* The largest image read: more pixels than this are refused before any are decoded. */
constexpr uint64_t kMaxImagePixels = 64ull * 1024 * 1024;
constexpr uint32_t kMaxImageSide = 32768;
/* The resolution given to an image whose file names none. */
constexpr double kDefaultImageDpi = 72.0;

/* A decoded image: rows top first, 3 bytes (red, green, blue) per pixel. */
struct ImageData {
  uint32_t width = 0, height = 0;
  double dpi = kDefaultImageDpi;
  int kind = kImageKindNone;
  std::vector<uint8_t> rgb;
};

class Functions {
 public:
  static uint32_t myimage_start();
  static int myimage_end(uint32_t started);
  /* Reads the image file imagePath, copies it into the folder of the document docPath (a
     file path) and writes the plain name of the copy into storedName (size bytes, always
     terminated); height, width, resolution and kind through the out pointers. The handle, or
     nil with nothing copied. An image that already lies in that folder is not copied again; a
     different file of the same name there is kept, and the copy gets a numbered name. */
  static void *myimage_readImageAndLink(const char *imagePath, const char *docPath,
                                        char *storedName, size_t size, unsigned *height,
                                        unsigned *width, double *dpi, int *kind);
  /* Reads the image stored under storedName beside the document docPath (see above). */
  static void *myimage_readImageInPatFolder(const char *docPath, const char *storedName,
                                            unsigned *height, unsigned *width, double *dpi,
                                            int *kind);
  static void *myimage_copyImage(void *image, int *newKind);  /* nil when memory is short */
  /* Draws the image into port (the current port when nil), scaled to width x height pixels
     with its top-left at (left, top) in the port's coordinates, turned by angle degrees
     (clockwise on screen) about the centre of that rectangle. 1 when drawn, 0 for a nil
     handle, an empty size or nothing to draw. */
  static int myimage_drawImageInDC(void *image, GrafPtr port, double left, double top, int width,
                                   int height, double angle);
  static void myimage_disposeImage(void *image, int kind);   /* nil is allowed */
  /* Turns the messages on standard error on (nonzero) or off; returns the former switch. */
  static int myimage_SetMessaging(int on);
};

/* Decodes PNG or JPEG bytes (told apart by their signature); false with lastImageError set
   when they are neither or are damaged. */
bool decodeImage(const uint8_t *bytes, size_t size, ImageData *out);
/* The reason the last call that failed gave. */
const std::string &lastImageError();
/* 1 when the last stored image that could not be read was simply not there (a plain name of
   a file missing from the document's folder), rather than refused or damaged. */
bool lastImageWasMissing();
/* The pixels of a handle (nil for nil). */
const ImageData *imageDataOf(const void *image);
/* A new handle over data (for the programs' own pictures and tests); nil when memory is short. */
void *newImageFromData(ImageData data);
/* 1 when name is a plain file name as described above. */
bool isPlainImageName(const char *name);
/* The file of storedName in the folder of docPath, when it is a plain name and the file, links
   resolved, lies in that folder; empty otherwise (lastImageError says why). */
std::string resolveStoredImage(const char *docPath, const char *storedName);

}  // namespace myImageLib

#endif
