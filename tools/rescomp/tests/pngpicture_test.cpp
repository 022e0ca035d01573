// Pictures from PNG sources: the compiled picture draws every pixel of the image, transparent
// pixels come out white, the file is found beside the source, and a missing or unreadable
// image is an error of its line.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/toolbox/memory.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/resources.h"
#include "tools/rescomp/rescomp.h"

namespace {

/* A 7 x 5 RGBA image: every pixel its own colour, with one transparent pixel at (6, 4). */
uint32_t colourAt(int x, int y) { return (uint32_t(x * 30) << 16) | (uint32_t(y * 50) << 8) | uint32_t(x * y * 7); }

// Writes the 7 x 5 image to path as 8-bit RGBA, rows from top to bottom, with the bytes of
// colourAt in red, green, blue order. The function has to be void, since ASSERT_TRUE returns from
// it on failure.
void writeTestPng(const std::string &path) {
  // libpng's simplified API wants its struct zeroed, with the version set, before use.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 7;
  image.height = 5;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> a;
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 7; x++) {
      uint32_t c = colourAt(x, y);
      // The transparent pixel keeps its colour bytes: colourAt(6, 4) is 180, 200, 168, or
      // 0xB4C8A8. A reader that ignored alpha would draw that instead of white.
      a.insert(a.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(x == 6 && y == 4 ? 0 : 255)});
    }
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, a.data(), 0, nullptr));
}

TEST(PngPicture, DrawsEveryPixelOfTheImage) {
  std::string folder = ::testing::TempDir() + "pngpict_" + std::to_string(getpid());
  std::system(("mkdir -p '" + folder + "'").c_str());
  writeTestPng(folder + "/image.png");
  std::vector<rescomp::Resource> aRes;
  std::string error;
  // No pictures.txt exists on disk. Its name only gives the folder in which image.png is looked
  // up, and the start of error messages.
  ASSERT_TRUE(rescomp::parseResourceSource("'PICT' 6001 { png \"image.png\" }",
                                           folder + "/pictures.txt", aRes, error)) << error;
  ASSERT_EQ(aRes.size(), 1u);
  std::vector<uint8_t> aBytes;
  ASSERT_TRUE(rescomp::buildResourceFile(aRes, aBytes, error)) << error;
  std::string path = folder + "/out.rsrc";
  ASSERT_TRUE(rescomp::saveResourceFile(path, aBytes));
  short refNum = -1;
  ASSERT_EQ(OpenResFilePath(path.c_str(), &refNum), noErr);
  PicHandle pic = reinterpret_cast<PicHandle>(GetResource(FOUR_CC('P', 'I', 'C', 'T'), 6001));
  ASSERT_NE(pic, nullptr);
  Rect frame;
  QDGetPictureBounds(pic, &frame);
  EXPECT_EQ(frame.right - frame.left, 7);
  EXPECT_EQ(frame.bottom - frame.top, 5);

  GWorldPtr world = nullptr;
  // A Rect is top, left, bottom, right, so this is 5 rows of 7. It has the picture's own size, so
  // DrawPicture does not scale and pixels can be compared one to one.
  Rect bounds = {0, 0, 5, 7};
  ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(reinterpret_cast<CGrafPtr>(tbWorldPort(world)), nullptr);
  DrawPicture(pic, &bounds);
  // The saved port comes back before the world is disposed, so the current port does not point
  // into freed memory.
  SetGWorld(savedPort, savedDevice);
  PixMapHandle pm = GetGWorldPixMap(world);
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 7; x++) {
      // Rows are stepped in bytes by the pixmap's own row length, which may exceed 7 * 4 = 28. The
      // mask drops the top byte, which is no part of the colour.
      uint32_t got = reinterpret_cast<uint32_t *>(GetPixBaseAddr(pm) + y * GetPixRowBytes(pm))[x] & 0xFFFFFF;
      EXPECT_EQ(got, x == 6 && y == 4 ? 0xFFFFFFu : colourAt(x, y)) << x << "," << y;
    }
  DisposeGWorld(world);
  CloseResFile(refNum);
  std::system(("rm -rf '" + folder + "'").c_str());
}

TEST(PngPicture, AMissingOrDamagedImageIsAnErrorOfItsLine) {
  std::string folder = ::testing::TempDir() + "pngbad_" + std::to_string(getpid());
  std::system(("mkdir -p '" + folder + "'").c_str());
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the parser opens it.
  std::ofstream(folder + "/bad.png") << "not a png";
  for (const char *zFile : {"missing.png", "bad.png"}) {
    std::vector<rescomp::Resource> aRes;
    std::string error;
    std::string source = "\n'PICT' 1 {\n  png \"" + std::string(zFile) + "\"\n}\n";
    EXPECT_FALSE(rescomp::parseResourceSource(source, folder + "/p.txt", aRes, error));
    EXPECT_NE(error.find(folder + "/p.txt:3:"), std::string::npos) << error;
    EXPECT_NE(error.find(zFile), std::string::npos) << error;
  }
  std::system(("rm -rf '" + folder + "'").c_str());
}

} // namespace
