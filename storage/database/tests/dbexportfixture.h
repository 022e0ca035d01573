// What the export tests share: the program's resources (alerts, prompts and messages) compiled
// and open, a current pattern document with square patterns, a current garment of articles
// naming them, the export's services answered by the test, and a folder of the test's own.
#ifndef VESTAMO_STORAGE_DATABASE_TESTS_DBEXPORTFIXTURE_H
#define VESTAMO_STORAGE_DATABASE_TESTS_DBEXPORTFIXTURE_H

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/bound.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "services/util/ospaths.h"
#include "storage/database/dbexporthooks.h"
#include "storage/database/dbpicture.h"

namespace dbexport {

inline std::string readText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string pText(ConstStringPtr p) { return std::string((const char *)p + 1, p[0]); }

// The texts shown as error entry n (n > 0), or as internal messages (n == 0), since the last
// clear.
inline std::vector<std::string> shown(short n) {
  std::vector<std::string> a;
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec r;
    if (!alertLogGet(i, &r)) continue;
    if ((n == 0 && r.kind == kAlertLogInternal) || (n > 0 && r.kind == kAlertLogError && r.entry == n))
      a.push_back(pText(r.text));
  }
  return a;
}

inline int removeEntry(const char *path, const struct stat *, int, struct FTW *) { return remove(path); }

struct Article {
  const char *name;
  int quantity;
  int flip;
  int flags;
  const char *fabric;
  bool hasPattern;
};

// The patterns the test's lookup finds, by article name.
inline std::map<std::string, PatRec **> &patternsByName() {
  static std::map<std::string, PatRec **> m;
  return m;
}
inline int &picturesMade() {
  static int n = 0;
  return n;
}

inline PatRec **findTestPat(ArticleRec **article, PatDoc ***doc) {
  auto it = patternsByName().find((*article)->name ? (*article)->name : "");
  *doc = it == patternsByName().end() ? nullptr : gCurPatDoc;
  return it == patternsByName().end() ? nullptr : it->second;
}
// A small recorded picture for each pattern, counted.
inline PicHandle captureTestPicture(PatRec **) {
  Rect r = {0, 0, 4, 4};
  PicHandle pic = OpenPicture(&r);
  ClosePicture();
  picturesMade()++;
  return pic;
}
// The "image" of a picture: a few bytes that say which picture it was.
inline Handle testPictureImage(Handle) {
  static int n = 0;
  std::string z = "BM-test-image-" + std::to_string(++n);
  Handle h = NewHandle((Size)z.size());
  memcpy(*h, z.data(), z.size());
  return h;
}
inline Ptr testPictureJpeg(Handle, int32_t *size) {
  static const unsigned char aJpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 'j', 'p', 'e', 'g', 0xFF, 0xD9};
  Ptr p = NewPtr(sizeof aJpeg);
  memcpy(p, aJpeg, sizeof aJpeg);
  *size = sizeof aJpeg;
  return p;
}

class ExportTest : public uitest::UiTest {
 protected:
  static void SetUpTestSuite() {
    RgnHandle r = NewRgn();  // the toolbox's default port, made once for the program
    OpenRgn();
    CloseRgn(r);
    DisposeRgn(r);
  }
  void SetUp() override {
    UiTest::SetUp();
    std::string source = readText(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/alerts.txt") +
                         readText(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/strings.txt");
    useResources(source.c_str());
    SetFrameSize(1024, 768);
    alertLogClear();
    clearMessageLog();
    gQuietAlerts = 0;
    gMemFailed = 0;
    savedHooks = gDbExportHooks;
    savedImage = gDbPictureImage;
    savedJpeg = gDbPictureJPEG;
    gDbExportHooks.findArticlePat = findTestPat;
    gDbExportHooks.capturePatternPicture = captureTestPicture;
    gDbPictureImage = testPictureImage;
    gDbPictureJPEG = testPictureJpeg;
    picturesMade() = 0;
    patternsByName().clear();
    char tmpl[256];
    snprintf(tmpl, sizeof tmpl, "%sdbexport_%d_XXXXXX", ::testing::TempDir().c_str(), (int)getpid());
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
  }
  void TearDown() override {
    if (gCurGarment) disposeGarment(gCurGarment);
    gCurGarment = nullptr;
    if (gCurPatDoc) disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
    patternsByName().clear();
    gDbExportHooks = savedHooks;
    gDbPictureImage = savedImage;
    gDbPictureJPEG = savedJpeg;
    if (!root.empty()) nftw(root.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    UiTest::TearDown();
  }

  // A square pattern of side s named name in the current document.
  PatRec **addSquare(const char *name, double s) {
    PatRec **pat = newPat();
    DPoint aPt[4] = {{0, 0}, {s, 0}, {s, s}, {0, s}};
    Handle h = NewHandle((Size)sizeof aPt);
    memcpy(*h, aPt, sizeof aPt);
    VertexRec *ring = makeBoundFromPts(pat, 4, h);
    DisposeHandle(h);
    EXPECT_EQ(addPatWithBound(gCurPatDoc, pat, ring, 0), 1);
    DisposePtr((*pat)->name);
    (*pat)->name = NewPtr((Size)strlen(name) + 1);
    strcpy((*pat)->name, name);
    patternsByName()[name] = pat;
    return pat;
  }

  // The current garment: file name in the folder (a host path), with the articles.
  void makeGarment(const std::string &fileName, const std::string &hostFolder,
                   const std::vector<Article> &articles, const char *styleName = "") {
    gCurGarment = newGarment(1);
    ASSERT_NE(gCurGarment, nullptr);
    GarmentRec *g = *gCurGarment;
    CopyCStringToPascal(fileName.c_str(), g->fileInfo.name);
    std::string colon = hostFolder + "/";
    CopyCStringToPascal(colon.c_str(), g->fileInfo.folderPath);
    winPathToMacPath(g->fileInfo.folderPath[0], g->fileInfo.folderPath + 1);
    DisposePtr(g->styleName);
    g->styleName = NewPtr((Size)strlen(styleName) + 1);
    strcpy((*gCurGarment)->styleName, styleName);
    double side = 10;
    for (const Article &a : articles) {
      ArticleRec **r = newArticle();
      DisposePtr((*r)->name);
      (*r)->name = NewPtr((Size)strlen(a.name) + 1);
      strcpy((*r)->name, a.name);
      setArticleMaterial(r, a.fabric);
      (*r)->quantity = a.quantity;
      (*r)->value1 = a.flip;
      (*r)->value3 = a.flags;
      GarmentRec *pg = *gCurGarment;
      if (pg->articleCount == 0) pg->articles = r;
      else (*getArticleFromIndex(pg->articleCount - 1, gCurGarment))->next = r;
      pg->articleCount++;
      if (a.hasPattern) addSquare(a.name, side);
      side += 10;
    }
  }

  std::string path(const std::string &name) const { return root + "/" + name; }

  DbExportHooks savedHooks{};
  Handle (*savedImage)(Handle) = nullptr;
  Ptr (*savedJpeg)(Handle, int32_t *) = nullptr;
  std::string root;
};

}  // namespace dbexport

#endif
