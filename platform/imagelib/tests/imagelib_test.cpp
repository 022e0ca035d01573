// imagelib_test.cpp: reading PNG and JPEG images, refusing damaged ones, linking images beside
// a document, the stored-name check, and drawing scaled and turned into a world.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/imagelib/imagelib.h"
#include "platform/imagelib/jpegcodec.h"
#include "platform/toolbox/offscreen.h"

namespace {

using myImageLib::Functions;
using myImageLib::ImageData;

// The sample images lie in the source tree, whose root the build passes in as a macro.
const std::string kData = std::string(VESTAMO_SOURCE_DIR) + "/platform/imagelib/tests/data/";

// A file that cannot be opened gives an empty vector, not a failure here.
std::vector<uint8_t> fileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}

// A fresh folder for each object, deleted with its contents when the object goes out of scope, so
// a failed ASSERT, which returns early, still cleans up. mkdtemp writes the final name over the
// X's, which is why the template is a local array and not a literal.
struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/imagelibXXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

class ImageLib : public ::testing::Test {
 protected:
  // Many calls below fail on purpose and would otherwise write their reasons to standard error.
  void SetUp() override { Functions::myimage_SetMessaging(0); }
};

TEST_F(ImageLib, ReadsPngPixelsAndResolution) {
  const std::vector<uint8_t> bytes = fileBytes(kData + "rgb3x2.png");
  ImageData d;
  ASSERT_TRUE(myImageLib::decodeImage(bytes.data(), bytes.size(), &d));
  EXPECT_EQ(d.kind, myImageLib::kImageKindPng);
  EXPECT_EQ(d.width, 3u);
  EXPECT_EQ(d.height, 2u);
  // PNG stores the resolution as whole pixels per metre, so 150 dpi cannot be kept exactly: 5906
  // per metre reads back as about 150.01.
  EXPECT_NEAR(d.dpi, 150.0, 0.05);
  const std::vector<uint8_t> want = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};
  EXPECT_EQ(d.rgb, want);

  /* transparent pixels come out over white */
  const std::vector<uint8_t> alpha = fileBytes(kData + "alpha2x1.png");
  // Decodes into the same d on purpose: it still holds 150 dpi from the first image, so the check
  // on the default shows that the old resolution is replaced.
  ASSERT_TRUE(myImageLib::decodeImage(alpha.data(), alpha.size(), &d));
  EXPECT_EQ(d.rgb, (std::vector<uint8_t>{255, 0, 0, 255, 255, 255}));
  EXPECT_DOUBLE_EQ(d.dpi, myImageLib::kDefaultImageDpi);
}

TEST_F(ImageLib, ReadsJpegMadeByAnotherEncoder) {
  /* made by cjpeg: red left half, blue right half */
  const std::vector<uint8_t> bytes = fileBytes(kData + "halves16x8.jpg");
  ImageData d;
  ASSERT_TRUE(myImageLib::decodeImage(bytes.data(), bytes.size(), &d));
  EXPECT_EQ(d.kind, myImageLib::kImageKindJpeg);
  ASSERT_EQ(d.width, 16u);
  ASSERT_EQ(d.height, 8u);
  // Row 4, columns 2 and 13, well away from the colour edge at column 8. The bounds are loose
  // because JPEG does not keep colours exactly.
  const uint8_t *left = &d.rgb[(4 * 16 + 2) * 3], *right = &d.rgb[(4 * 16 + 13) * 3];
  EXPECT_GT(left[0], 200);
  EXPECT_LT(left[2], 60);
  EXPECT_LT(right[0], 60);
  EXPECT_GT(right[2], 200);
}

TEST_F(ImageLib, RefusesDamagedAndOversizedImagesWithAMessage) {
  const std::vector<uint8_t> jpeg = fileBytes(kData + "halves16x8.jpg");
  const std::vector<uint8_t> png = fileBytes(kData + "rgb3x2.png");
  std::vector<uint8_t> corruptJpeg = jpeg;
  // Spoils the second half but keeps the last two bytes, where a JPEG stream has its end marker,
  // so the damage lies in the data and not in a missing end.
  for (size_t i = corruptJpeg.size() / 2; i < corruptJpeg.size() - 2; ++i) corruptJpeg[i] = 0xFF;
  std::vector<uint8_t> corruptPng = png;
  corruptPng[40] ^= 0x5A;   /* inside the image data: the CRC no longer matches */
  /* a PNG header claiming 100000 x 100000 pixels */
  std::vector<uint8_t> hugePng(png.begin(), png.begin() + 33);
  // Big-endian 0x000186A0 is 65536 + 34304 + 160 = 100000; the width comes first, the height in
  // the next four bytes.
  hugePng[16] = 0x00, hugePng[17] = 0x01, hugePng[18] = 0x86, hugePng[19] = 0xA0;
  hugePng[20] = 0x00, hugePng[21] = 0x01, hugePng[22] = 0x86, hugePng[23] = 0xA0;
  const struct {
    const char *name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"truncated jpeg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + (long)jpeg.size() / 2)},
      {"jpeg header only", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20)},
      {"corrupt jpeg", corruptJpeg},
      {"truncated png", std::vector<uint8_t>(png.begin(), png.begin() + 60)},
      {"corrupt png", corruptPng},
      {"huge png", hugePng},
      {"neither", {'G', 'I', 'F', '8', '9', 'a', 0, 0}},
      {"empty", {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ImageData d;
    EXPECT_FALSE(myImageLib::decodeImage(c.bytes.data(), c.bytes.size(), &d));
    // Matters most for the truncated files, where some rows may be decoded before the damage is
    // met.
    EXPECT_TRUE(d.rgb.empty());
    EXPECT_FALSE(myImageLib::lastImageError().empty());
  }
}

TEST_F(ImageLib, CompressorRefusesEmptyImageAndRoundTrips) {
  std::vector<uint8_t> out;
  std::string why;
  const uint8_t px[3] = {1, 2, 3};
  // A width of 0 makes libjpeg raise an error, so this call exercises the jump out of the
  // compressor.
  EXPECT_FALSE(myImageLib::encodeJpegRgb(px, 0, 1, 3, 80, &out, &why));
  EXPECT_TRUE(out.empty());
  // Looks for a word of encodeJpegRgb's own prefix, so the test does not depend on libjpeg's
  // wording.
  EXPECT_NE(why.find("compressed"), std::string::npos);

  std::vector<uint8_t> rgb(24 * 16 * 3);
  // One flat colour keeps the compression loss small enough for the tolerance of 6 per component.
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200, rgb[i + 1] = 40, rgb[i + 2] = 90;
  ASSERT_TRUE(myImageLib::encodeJpegRgb(rgb.data(), 24, 16, 24 * 3, 80, &out, &why)) << why;
  ImageData d;
  ASSERT_TRUE(myImageLib::decodeImage(out.data(), out.size(), &d));
  // Has to be an ASSERT, as the loop below indexes d.rgb by the size of rgb.
  ASSERT_EQ(d.rgb.size(), rgb.size());
  for (size_t i = 0; i < rgb.size(); ++i) ASSERT_NEAR(d.rgb[i], rgb[i], 6) << i;
}

TEST_F(ImageLib, StoredNamesMustBePlainAndStayInTheFolder) {
  TempDir dir, outside;
  const std::string doc = dir.path + "/coat.PAT";
  std::system(("cp '" + kData + "rgb3x2.png' '" + dir.path + "/in.png'").c_str());
  std::system(("cp '" + kData + "rgb3x2.png' '" + outside.path + "/secret.png'").c_str());
  // A plain name whose target lies outside the folder: the name passes, the resolved place must
  // not. The next link also is one, but stays inside, so links as such are not refused.
  ASSERT_EQ(symlink((outside.path + "/secret.png").c_str(), (dir.path + "/link.png").c_str()), 0);
  ASSERT_EQ(symlink("in.png", (dir.path + "/inner.png").c_str()), 0);
  // Needs a name of its own because the table keeps only the pointer from c_str.
  const std::string absolute = outside.path + "/secret.png";
  const struct {
    const char *name;
    bool ok;
  } cases[] = {
      {"in.png", true},       {"inner.png", true},   {"../x.jpg", false}, {"a/b.jpg", false},
      {absolute.c_str(), false}, {"..", false},      {".", false},        {"", false},
      {"a\\b.jpg", false},    {"link.png", false},   {"missing.png", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    unsigned h = 0, w = 0;
    double dpi = 0;
    int kind = 0;
    void *img = Functions::myimage_readImageInPatFolder(doc.c_str(), c.name, &h, &w, &dpi, &kind);
    EXPECT_EQ(img != nullptr, c.ok) << myImageLib::lastImageError();
    if (img) {
      EXPECT_EQ(w, 3u);
    }
    // Called for refused names too, as disposing nil is allowed.
    Functions::myimage_disposeImage(img, kind);
  }
}

// The steps build on each other: each finds the document's folder as the earlier ones left it, so
// their order matters.
TEST_F(ImageLib, LinkingCopiesBesideTheDocumentOnce) {
  TempDir docDir, srcDir;
  const std::string doc = docDir.path + "/coat.PAT";
  const std::string src = srcDir.path + "/logo.png";
  std::system(("cp '" + kData + "rgb3x2.png' '" + src + "'").c_str());
  char name[64];
  unsigned h = 0, w = 0;
  double dpi = 0;
  int kind = 0;
  void *a = Functions::myimage_readImageAndLink(src.c_str(), doc.c_str(), name, sizeof name, &h,
                                                &w, &dpi, &kind);
  ASSERT_TRUE(a) << myImageLib::lastImageError();
  EXPECT_STREQ(name, "logo.png");
  EXPECT_EQ(h, 2u);
  EXPECT_EQ(w, 3u);
  EXPECT_NEAR(dpi, 150.0, 0.05);
  EXPECT_EQ(fileBytes(docDir.path + "/logo.png"), fileBytes(src));
  /* the same image again takes the same copy */
  void *b = Functions::myimage_readImageAndLink(src.c_str(), doc.c_str(), name, sizeof name, &h,
                                                &w, &dpi, &kind);
  ASSERT_TRUE(b);
  EXPECT_STREQ(name, "logo.png");
  /* another image of that name keeps the one there and gets a numbered name */
  std::system(("cp '" + kData + "alpha2x1.png' '" + src + "'").c_str());
  // The source path is unchanged but its bytes now differ from the linked logo.png, so the name
  // collides while the content does not match.
  void *c = Functions::myimage_readImageAndLink(src.c_str(), doc.c_str(), name, sizeof name, &h,
                                                &w, &dpi, &kind);
  ASSERT_TRUE(c);
  EXPECT_STREQ(name, "logo-2.png");
  EXPECT_EQ(fileBytes(docDir.path + "/logo.png"), fileBytes(kData + "rgb3x2.png"));
  /* a name buffer too small is refused, nothing overruns it */
  char tiny[5] = "xxxx";
  EXPECT_EQ(Functions::myimage_readImageAndLink(src.c_str(), doc.c_str(), tiny, sizeof tiny, &h,
                                                &w, &dpi, &kind),
            nullptr);
  // The buffer began as "xxxx", so a zero here shows that the refusal wrote an empty string
  // instead of leaving the old text.
  EXPECT_EQ(tiny[0], 0);
  /* a damaged image is neither read nor copied */
  writeBytes(srcDir.path + "/bad.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10});
  EXPECT_EQ(Functions::myimage_readImageAndLink((srcDir.path + "/bad.jpg").c_str(), doc.c_str(),
                                                name, sizeof name, &h, &w, &dpi, &kind),
            nullptr);
  // access returns nonzero when the file is not there, which is the wanted result.
  EXPECT_NE(access((docDir.path + "/bad.jpg").c_str(), F_OK), 0);
  /* copies are independent of their source */
  int copyKind = 0;
  void *d = Functions::myimage_copyImage(a, &copyKind);
  ASSERT_TRUE(d);
  EXPECT_EQ(copyKind, myImageLib::kImageKindPng);
  // A separate handle with equal pixels, so the loop below has to dispose d as well as a.
  EXPECT_NE(d, a);
  EXPECT_EQ(myImageLib::imageDataOf(d)->rgb, myImageLib::imageDataOf(a)->rgb);
  for (void *p : {a, b, c, d}) Functions::myimage_disposeImage(p, kind);
}

// Works only for a world 32 bits deep. Rows are stepped by the pixmap's row bytes, which may
// exceed the visible width, and the top byte is masked off because it is not part of the colour.
uint32_t pixelAt(GWorldPtr world, int x, int y) {
  PixMapHandle pm = GetGWorldPixMap(world);
  const auto *row = reinterpret_cast<const uint32_t *>(GetPixBaseAddr(pm) + (long)y * GetPixRowBytes(pm));
  return row[x] & 0x00FFFFFFu;
}

TEST_F(ImageLib, DrawsScaledAndTurnedIntoAPort) {
  ImageData d;
  // The kind is left at none, which is why the handle is disposed with kind 0 at the end.
  d.width = 2, d.height = 1;
  d.rgb = {255, 0, 0, 0, 0, 255};   /* red, blue */
  void *img = myImageLib::newImageFromData(d);
  ASSERT_TRUE(img);
  GWorldPtr world = nullptr;
  Rect r = {0, 0, 40, 40};
  ASSERT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), noErr);
  GrafPtr port = tbWorldPort(world);
  /* 20 x 10 at (10, 15): red on the left half, blue on the right */
  EXPECT_EQ(Functions::myimage_drawImageInDC(img, port, 10, 15, 20, 10, 0.0), 1);
  // Each source pixel becomes a 10 x 10 block: red covers x 10 to 19, blue x 20 to 29, both y 15
  // to 24. The next two samples of background lie one pixel left of the image and two below it.
  EXPECT_EQ(pixelAt(world, 12, 20), 0xFF0000u);
  EXPECT_EQ(pixelAt(world, 27, 20), 0x0000FFu);
  EXPECT_EQ(pixelAt(world, 9, 20), 0xFFFFFFu);
  EXPECT_EQ(pixelAt(world, 20, 26), 0xFFFFFFu);
  /* turned 90 degrees (clockwise on screen) about its centre (20, 20): red above, blue below,
     and nothing drawn where the unturned image was */
  Rect all = {0, 0, 40, 40};
  // EraseRect works on the current port, so the world has to be made current before the first
  // drawing can be wiped.
  SetGWorld(reinterpret_cast<CGrafPtr>(port), nullptr);
  EraseRect(&all);
  EXPECT_EQ(Functions::myimage_drawImageInDC(img, port, 10, 15, 20, 10, 90.0), 1);
  // The turned image covers x 15 to 25 and y 10 to 30. The point (12, 20), 8 left of the centre,
  // moves to 8 above it, (20, 12), and takes its red along.
  EXPECT_EQ(pixelAt(world, 20, 12), 0xFF0000u);
  EXPECT_EQ(pixelAt(world, 20, 27), 0x0000FFu);
  EXPECT_EQ(pixelAt(world, 12, 20), 0xFFFFFFu);
  EXPECT_EQ(pixelAt(world, 28, 20), 0xFFFFFFu);
  /* nothing for nil, an empty size or a place outside the port */
  EXPECT_EQ(Functions::myimage_drawImageInDC(nullptr, port, 0, 0, 5, 5, 0.0), 0);
  EXPECT_EQ(Functions::myimage_drawImageInDC(img, port, 0, 0, 0, 5, 0.0), 0);
  // The port is 40 x 40, so a rectangle at (500, 500) touches no pixel and counts as not drawn.
  EXPECT_EQ(Functions::myimage_drawImageInDC(img, port, 500, 500, 5, 5, 0.0), 0);
  DisposeGWorld(world);
  Functions::myimage_disposeImage(img, 0);
}

}  // namespace
