// fuzz_images.cpp: image file bytes as a document's folder may hold them (PNG or JPEG), decoded
// by the image library and, when they decode, drawn scaled and turned into a 40 x 30 world.
#include "platform/imagelib/imagelib.h"
#include "platform/toolbox/offscreen.h"

int fuzz_images(const uint8_t *data, size_t size) {
  myImageLib::Functions::myimage_SetMessaging(0);
  myImageLib::ImageData decoded;
  if (!myImageLib::decodeImage(data, size, &decoded)) return 0;
  void *image = myImageLib::newImageFromData(std::move(decoded));
  GWorldPtr world = nullptr;
  Rect r = {0, 0, 30, 40};
  if (image && NewGWorld(&world, 32, &r, nullptr, nullptr, 0) == noErr) {
    myImageLib::Functions::myimage_drawImageInDC(image, tbWorldPort(world), 2, 3, 33, 21, 0.0);
    myImageLib::Functions::myimage_drawImageInDC(image, tbWorldPort(world), -5, 4, 50, 20, 33.0);
    DisposeGWorld(world);
  }
  myImageLib::Functions::myimage_disposeImage(image, myImageLib::kImageKindNone);
  return 0;
}
