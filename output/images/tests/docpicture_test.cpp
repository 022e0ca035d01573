// docpicture_test.cpp: the document picture (a folded pattern with both halves, the document
// untouched), the picture block written through the file layer and its JPEG decoded, the
// changed flag, and placed images duplicated and found by their corners.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "geometry/vertex.h"
#include "output/draw/tests/drawtest.h"
#include "output/images/capture.h"
#include "output/images/docpicture.h"
#include "output/images/imagedraw.h"
#include "output/images/imagedup.h"
#include "patmodel/imageobj.h"
#include "patmodel/mirrorline.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/tests/patsnapshot.h"
#include "platform/imagelib/imagelib.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pictures.h"
#include "storage/files/docfiles.h"
#include "storage/garfile/garfile.h"

namespace {

namespace fs = std::filesystem;

class DocPicture : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    dir = fs::temp_directory_path() / ("vestamo-docpicture-" + std::to_string(getpid()));
    fs::create_directories(dir);
    PathToDirID(dir.c_str(), &vol, &dirID);
    myImageLib::Functions::myimage_SetMessaging(0);
  }
  void TearDown() override {
    fs::remove_all(dir);
    gAutosaving = 0;
    DrawTest::TearDown();
  }
  /* The picture block of the current document, written through the file layer. */
  std::vector<uint8_t> writeBlock(int *result) {
    Str255 name;
    CopyCStringToPascal("PIC.PAT", name);
    EXPECT_EQ(createDocFile(1, name, vol, dirID), 1);
    short ref = 0;
    EXPECT_EQ(openDocFile(name, vol, dirID, &ref, kOpenReadWrite, kBufWrite), 1);
    *result = writeDocPicture(gCurPatDoc, ref);
    closeDocFile(ref, vol);
    std::ifstream in(dir / "PIC.PAT", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    fs::remove(dir / "PIC.PAT");
    return bytes;
  }
  fs::path dir;
  int16_t vol = 0;
  int32_t dirID = 0;
};

/* A one-pixel blue picture placed over (x0, y0)-(x1, y1) in the current document. */
ImageObjRec *addBlueImage(double x0, double y0, double x1, double y1) {
  myImageLib::ImageData data;
  data.width = 1, data.height = 1;
  data.rgb = {0, 0, 255};
  ImageObjRec *img = newImageObjFromFile(myImageLib::newImageFromData(data), "b.png", x0, y0, 1, 1, 72, 1);
  if (!img) return nullptr;
  img->bounds.x1 = x1, img->bounds.y1 = y1;
  addImageObjToDoc(gCurPatDoc, img);
  return img;
}

uint32_t be32(const uint8_t *p) {
  return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}

/* Dark pixels of the decoded picture in the column band [x0, x1), rows [35, 285) (inside the
   picture's own border). */
long darkIn(const myImageLib::ImageData &d, uint32_t x0, uint32_t x1) {
  long n = 0;
  for (uint32_t y = 35; y < 285 && y < d.height; y++)
    for (uint32_t x = x0; x < x1 && x < d.width; x++) {
      const uint8_t *p = &d.rgb[(y * d.width + x) * 3];
      n += p[0] + p[1] + p[2] < 3 * 160;
    }
  return n;
}

TEST_F(DocPicture, FoldedPatternPictureShowsBothHalvesAndLeavesTheDocument) {
  /* 100 wide, folded along its right edge (x = 120): the unfolded piece spans 20..220 */
  PatRec **pat = squareAt(20, 20, 100);
  ASSERT_EQ(setMirrorLineEdge(getNthNode((*pat)->outline, 1)->outEdge), 1);
  state()->zoom = 2.5;
  const Snapshot before = snapDoc(gCurPatDoc);
  const int32_t ids[3] = {(*gCurPatDoc)->nextPatId, (*gCurPatDoc)->nextAnnotId, (*gCurPatDoc)->nextImageId};
  gPatPictureChanged = 0;
  int result = 0;
  const std::vector<uint8_t> bytes = writeBlock(&result);
  EXPECT_EQ(result, 1);
  ASSERT_GE(bytes.size(), 4u);
  const uint32_t length = be32(bytes.data());
  ASSERT_EQ(bytes.size(), 4 + length);
  myImageLib::ImageData d;
  ASSERT_TRUE(myImageLib::decodeImage(bytes.data() + 4, length, &d));
  EXPECT_EQ(d.width, 550u);
  /* 200 + 40 wide, 100 + 40 high */
  EXPECT_NEAR(d.height, 550.0 * 140 / 240, 1.0);
  /* outline ink on both sides of the fold (at the middle column) */
  EXPECT_GT(darkIn(d, 60, 265), 50) << "the pattern's own half";
  EXPECT_GT(darkIn(d, 285, 490), 50) << "the mirrored half";
  EXPECT_TRUE(snapDoc(gCurPatDoc) == before);
  EXPECT_EQ(state()->zoom, 2.5);
  EXPECT_EQ((*gCurPatDoc)->nextPatId, ids[0]);
  EXPECT_EQ((*gCurPatDoc)->nextAnnotId, ids[1]);
  EXPECT_EQ((*gCurPatDoc)->nextImageId, ids[2]);
  EXPECT_EQ(gPatPictureChanged, 1);
  /* an autosave writes the block and leaves the flag */
  gPatPictureChanged = 0;
  gAutosaving = 1;
  writeBlock(&result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(gPatPictureChanged, 0);
}

/* The picture block shows a placed image (a logo on the piece), as the window does. */
TEST_F(DocPicture, ThePictureBlockShowsThePlacedImages) {
  squareAt(20, 20, 100);
  ASSERT_NE(addBlueImage(40, 40, 80, 80), nullptr);
  int result = 0;
  const std::vector<uint8_t> bytes = writeBlock(&result);
  ASSERT_EQ(result, 1);
  ASSERT_GE(bytes.size(), 4u);
  myImageLib::ImageData d;
  ASSERT_TRUE(myImageLib::decodeImage(bytes.data() + 4, be32(bytes.data()), &d));
  long blue = 0;
  for (size_t i = 0; i + 2 < d.rgb.size(); i += 3) blue += d.rgb[i + 2] > 180 && d.rgb[i] < 90 && d.rgb[i + 1] < 90;
  /* the image covers 40 of the 140 units across and down: a ninth of the picture or so */
  EXPECT_GT(blue, (long)(d.width * d.height / 20)) << "the logo is in the picture";
}

TEST_F(DocPicture, EmptyDocumentWritesALengthOfZero) {
  int result = 0;
  const std::vector<uint8_t> bytes = writeBlock(&result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(makePatDocPicture(), nullptr);
  Rect r;
  EXPECT_EQ(calcPictureBounds(gCurPatDoc, 0, 0, &r), 0);
}

TEST_F(DocPicture, DuplicateKeepsItsIdAndCopiesThePicture) {
  myImageLib::ImageData data;
  data.width = 2, data.height = 1;
  data.rgb = {1, 2, 3, 4, 5, 6};
  ImageObjRec *img = newImageObjFromFile(myImageLib::newImageFromData(data), "a.png", 0, 0, 1, 2, 72, 1);
  ASSERT_NE(img, nullptr);
  addImageObjToDoc(gCurPatDoc, img);
  const int32_t counter = (*gCurPatDoc)->nextImageId;
  ASSERT_EQ(duplicateImageObj(img), 1);
  ImageObjRec *copy = (*(*gCurPatDoc)->objLists)->images;
  ASSERT_NE(copy, img);
  EXPECT_EQ(copy->id, img->id);
  EXPECT_EQ((*gCurPatDoc)->nextImageId, counter);
  EXPECT_TRUE(isImageSelected(copy, 1));
  ASSERT_NE(copy->image, nullptr);
  EXPECT_NE(copy->image, img->image);
  EXPECT_EQ(myImageLib::imageDataOf(copy->image)->rgb, data.rgb);
}

TEST_F(DocPicture, CornerHitsWithinTheRadius) {
  ImageObjRec *img = newImageObj();
  ASSERT_NE(img, nullptr);
  img->bounds = DRect{10, 10, 30, 20};
  addImageObjToDoc(gCurPatDoc, img);
  DPoint c;
  ASSERT_EQ(findImageCornerAt(makeDPt(30 + 2.4, 20), &c), 1);
  EXPECT_EQ(c.x, 30);
  EXPECT_EQ(c.y, 20);
  EXPECT_EQ(findImageCornerAt(makeDPt(30 + 2.5, 20), &c), 0);
  /* an attached image only while attached objects are shown */
  img->flags |= kImageAttached;
  state()->dispB &= (uint8_t)~kDispBEditCopies;
  EXPECT_EQ(findImageCornerAt(makeDPt(10, 10), &c), 0);
  state()->dispB |= kDispBEditCopies;
  EXPECT_EQ(findImageCornerAt(makeDPt(10, 10), &c), 1);
  img->flags &= (uint16_t)~kImageAttached;
}

TEST_F(DocPicture, DrawsAPlacedImageAtItsPlace) {
  ImageObjRec *img = addBlueImage(40, 50, 60, 60);
  ASSERT_NE(img, nullptr);
  state()->zoom = 2.0;
  drawImageObj(img);
  EXPECT_EQ(pixel(100, 110) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(pixel(79, 110) & 0xFFFFFF, kWhite);
  EXPECT_EQ(pixel(121, 110) & 0xFFFFFF, kWhite);
  /* a background image is dimmed towards grey */
  img->flags |= kImageLocked;
  drawImageObj(img);
  const uint32_t dimmed = pixel(100, 110);
  EXPECT_NE(dimmed & 0xFFFFFF, 0x0000FFu);
  EXPECT_GT((dimmed >> 16) & 0xFF, 0x40u);
}

}  // namespace

