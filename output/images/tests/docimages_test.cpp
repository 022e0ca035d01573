// docimages_test.cpp: a document file's images loaded by their stored names from the
// document's folder; names that are not plain or lead out of it, and missing files, stay
// placeholders with a message (a missing file quietly) and are written back unchanged.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "output/images/imagewrap.h"
#include "patmodel/current.h"
#include "patmodel/imageobj.h"
#include "patmodel/patdoc.h"
#include "patmodel/tests/docfixture.h"
#include "platform/imagelib/imagelib.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"
#include "storage/patfile/patdocfile.h"

namespace {

namespace fs = std::filesystem;

// Each test works in a temporary folder named after the process id, so parallel runs do not share
// files. Documents are saved there and read back through the real file layer, with vol and dirID
// naming the folder for it.
class DocImages : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    dir = fs::temp_directory_path() / ("vestamo-docimages-" + std::to_string(getpid()));
    fs::create_directories(dir);
    PathToDirID(dir.c_str(), &vol, &dirID);
    // Reading a document reaches the picture loader only through this hook; TearDown clears it
    // again so that other tests do not inherit it.
    gLoadImagePictureHook = loadDocImagePicture;
    gQuietAlerts = 1;
  }
  void TearDown() override {
    gLoadImagePictureHook = nullptr;
    gQuietAlerts = 0;
    fs::remove_all(dir);
    DocTest::TearDown();
  }
  // Only the name and bounds are set, no picture, so a picture found after reopening must have
  // come from the loader. The document's list takes the image over.
  ImageObjRec *addImage(const char *name, double x) {
    ImageObjRec *img = newImageObj();
    EXPECT_NE(img, nullptr);
    setImageObjName(&img->fileName, name);
    img->bounds = DRect{x, 10, x + 20, 30};
    addImageObjToDoc(gCurPatDoc, img);
    return img;
  }
  // Writes whichever document is current, since writePatDoc is given only the file reference. The
  // file is closed before its bytes are read back, because it was opened with write buffering.
  std::vector<uint8_t> save(const char *file) {
    Str255 name;
    CopyCStringToPascal(file, name);
    EXPECT_EQ(createDocFile(1, name, vol, dirID), 1);
    short ref = 0;
    EXPECT_EQ(openDocFile(name, vol, dirID, &ref, kOpenReadWrite, kBufWrite), 1);
    EXPECT_EQ(writePatDoc(ref), 1);
    closeDocFile(ref, vol);
    std::ifstream in(dir / file, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
  }
  PatDoc **open(const char *file) {
    Str255 name;
    CopyCStringToPascal(file, name);
    PatDoc **doc = newPatDoc();
    // The file's name and folder are set before reading, as the loader derives the image folder
    // from the document's own path.
    setFileInfoFolderFlags(&(*doc)->fileInfo, name, vol, dirID);
    short ref = 0;
    EXPECT_EQ(openDocFile(name, vol, dirID, &ref, kOpenRead, kBufNone), 1);
    // readPatDoc fills the current document, so the new one is current only during the read. The
    // caller must dispose of the returned document.
    PatDoc **was = gCurPatDoc;
    gCurPatDoc = doc;
    EXPECT_EQ(readPatDoc(ref), 1);
    gCurPatDoc = was;
    closeDocFile(ref, vol);
    return doc;
  }
  fs::path dir;
  int16_t vol = 0;
  int32_t dirID = 0;
};

TEST_F(DocImages, LoadsPlainNamesAndKeepsTheRestAsPlaceholders) {
  fs::copy_file(fs::path(VESTAMO_SOURCE_DIR) / "platform/imagelib/tests/data/rgb3x2.png", dir / "in.png");
  // A real file is placed one level up, so that "../x.jpg" fails because of its form and not
  // because nothing is there. It lies outside the test folder, so TearDown does not remove it and
  // the test does so at its end.
  fs::copy_file(dir / "in.png", dir.parent_path() / "x.jpg", fs::copy_options::overwrite_existing);
  const std::string absolute = (dir / "in.png").string();
  // One name is plain and present, three are not plain, and the last is plain but has no file. The
  // absolute path even points at the image that loads under its plain name.
  const char *names[] = {"in.png", "../x.jpg", "a/b.jpg", absolute.c_str(), "missing.png"};
  double x = 0;
  // Left edges run 30, 60 and so on to 150; at 20 wide, the images do not overlap.
  for (const char *n : names) addImage(n, x += 30);
  const std::vector<uint8_t> first = save("DOC.PAT");
  // Cleared after saving, so the count below covers the reading alone.
  alertLogClear();
  PatDoc **doc = open("DOC.PAT");
  int loaded = 0, missing = 0;
  for (ImageObjRec *i = (*(*doc)->objLists)->images; i; i = i->next) {
    SCOPED_TRACE(i->fileName);
    if (std::string(i->fileName) == "in.png") {
      EXPECT_FALSE(i->flags & kImageMissing);
      ASSERT_NE(i->image, nullptr);
      // A width of 3 shows that the file's picture was really decoded, not merely that some handle
      // came back.
      EXPECT_EQ(myImageLib::imageDataOf(i->image)->width, 3u);
      loaded++;
    } else {
      EXPECT_TRUE(i->flags & kImageMissing);
      EXPECT_EQ(i->image, nullptr);
      missing++;
    }
  }
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(missing, 4);
  EXPECT_EQ(alertLogCount(), 3) << "one message per refused name; a missing file is quiet";
  /* written back, the document is the same file */
  PatDoc **orig = gCurPatDoc;
  // save works on the current document, so the reopened one takes that place while it is written.
  gCurPatDoc = doc;
  const std::vector<uint8_t> second = save("AGAIN.PAT");
  gCurPatDoc = orig;
  // Equal bytes show that the four placeholders kept their stored names, refused ones included.
  EXPECT_EQ(first, second);
  disposePatDoc(doc);
  fs::remove(dir.parent_path() / "x.jpg");
}

/* A file read into a new document without a name (importing it as a saved state) finds its
   images beside the file read, not beside the program. */
TEST_F(DocImages, FileReadIntoAnUnnamedDocumentLoadsItsImages) {
  fs::copy_file(fs::path(VESTAMO_SOURCE_DIR) / "platform/imagelib/tests/data/rgb3x2.png", dir / "in.png");
  addImage("in.png", 30);
  save("STATE.PAT");
  PatDoc **doc = newPatDoc();
  ASSERT_NE(doc, nullptr);
  // This precondition gives the test its point: the document has no path of its own, so the image
  // can be found only through the folder passed to readPatDocFile.
  ASSERT_TRUE(docHasNoFile(doc));
  Str255 name;
  CopyCStringToPascal("STATE.PAT", name);
  uint32_t modTime = 0;
  ASSERT_EQ(readPatDocFile(doc, name, vol, dirID, &modTime), 1);
  ImageObjRec *img = (*(*doc)->objLists)->images;
  ASSERT_NE(img, nullptr);
  EXPECT_FALSE(img->flags & kImageMissing);
  ASSERT_NE(img->image, nullptr);
  EXPECT_EQ(myImageLib::imageDataOf(img->image)->width, 3u);
  disposePatDoc(doc);
}

}  // namespace
