/*
 * garmentread_test.cpp: adding the patterns of .PAT files written by the document writer to the
 * current garment: names already present skipped, updated, or updated and added (each answer
 * of the garment window's question given through its stand-in), an empty garment taking the
 * sizes of a graded pattern after the size question, unreadable files, and marker's way.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "docfile_fixture.h"
#include "patrecfixture.h"
#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "patmodel/garment.h"
#include "patmodel/garmentadd.h"
#include "patmodel/grule.h"
#include "patmodel/modelhooks.h"
#include "patmodel/patattrs.h"
#include "patmodel/patlinks.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/files.h"
#include "services/ui/questions.h"
#include "services/util/program.h"
#include "storage/patfile/garmentread.h"

namespace fs = std::filesystem;

namespace {

struct PatSpec {
  const char *name;
  bool graded = false;   /* three sizes XS, S, M with base S */
  bool open = false;
  bool linkedCopy = false;
};

/* What the garment window's stand-ins saw, and the answer its question gives. */
int gAnswer = 0;
std::vector<std::string> gAsked, gRows, gMarked;

int askStandIn(const char *name, short *row) {
  *row = 0;
  if (findArticleByName(name, (*gCurGarment)->articles) == nullptr) return 0;
  gAsked.push_back(name);
  return gAnswer;
}
void rowStandIn(short pos, const char *name, int32_t number) {
  gRows.push_back(std::to_string(pos) + " " + name + " " + std::to_string(number));
}
void markerStandIn(PatRec **pat) { gMarked.push_back((*pat)->name); }

std::string articleList() {
  std::string s;
  for (ArticleRec **a = (*gCurGarment)->articles; a; a = (*a)->next) {
    s += (*a)->name;
    s += "@";
    s += std::string((const char *)(*a)->fileInfo.name + 1, (*a)->fileInfo.name[0]);
    s += "#" + std::to_string((*a)->patId) + " ";
  }
  return s;
}

}  // namespace

class GarmentRead : public PatRecordTest {
 protected:
  static void SetUpTestSuite() {
    PatRecordTest::SetUpTestSuite();
    initSizeTables();
  }
  void SetUp() override {
    PatRecordTest::SetUp();
    dir = fs::temp_directory_path() / ("vestamo-garmentread-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
    gCurGarment = newGarment(1);
    ASSERT_NE(gCurGarment, nullptr);
    installGarmentSizes(gCurGarment);
    saved = {gAskDuplicateArticleHook, gAddGarmentListRowHook, gMarkerPatAddedHook};
    gAskDuplicateArticleHook = askStandIn;
    gAddGarmentListRowHook = rowStandIn;
    gMarkerPatAddedHook = markerStandIn;
    gAnswer = 0;
    gAsked.clear();
    gRows.clear();
    gMarked.clear();
    gQuestionAnswer = 0;
    clearQuestionLog();
  }
  void TearDown() override {
    gAskDuplicateArticleHook = saved.ask;
    gAddGarmentListRowHook = saved.row;
    gMarkerPatAddedHook = saved.marker;
    gProgram = kProgramDesign;
    disposeGarment(gCurGarment);
    gCurGarment = nullptr;
    fs::remove_all(dir);
    PatRecordTest::TearDown();
  }

  /* A .PAT file of the patterns written by the document writer from a document of its own;
     the ids the patterns got, in the order given. */
  std::vector<int32_t> writePatFile(const char *fileName, const std::vector<PatSpec> &specs) {
    PatDoc **cur = gCurPatDoc;
    gCurPatDoc = newPatDoc();
    std::vector<int32_t> ids;
    PatRec **parent = nullptr;
    for (const PatSpec &s : specs) {
      std::vector<DPoint> pts = {{0, 0}, {40, 0}, {40, 30}, {0, 30}};
      Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
      memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
      EXPECT_EQ(makePatFromPoints(gCurPatDoc, (long)pts.size(), h, s.open), 1);
      DisposeHandle(h);
      PatRec **p = (*gCurPatDoc)->firstPat;
      EXPECT_EQ(setPatName(p, s.name), 1);
      if (s.graded) {
        GRuleRec **r = newGRule(1, 3);
        const char *names[3] = {"XS", "S", "M"};
        for (int i = 0; i < 3; i++) {
          (*r)->sizeNames[i] = NewPtr(3);
          strcpy((*r)->sizeNames[i], names[i]);
        }
        (*r)->deltas[2] = makeDPt(1, 1);
        (*r)->deltas[0] = makeDPt(-1, -1);
        (*p)->outline->next->gRule = r;
      }
      if (s.linkedCopy && parent) {
        EXPECT_EQ(linkChildPat(p, parent, 0, 0), 1);
      }
      if (!s.linkedCopy) parent = p;
      ids.push_back((*p)->id);
    }
    MemFile f;
    EXPECT_EQ(writePatDoc(f.ref), 1);
    Bytes bytes = f.bytes();
    std::ofstream out(dir / fileName, std::ios::binary);
    out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
    out.close();
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = cur;
    return ids;
  }
  int readFile(const char *fileName) {
    Str255 name;
    CopyCStringToPascal(fileName, name);
    PatDoc **cur = gCurPatDoc;
    int r = readFileForGarment(name, vol, dirID);
    EXPECT_EQ(gCurPatDoc, cur) << "the current document is the same afterwards";
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
    return r;
  }

  fs::path dir;
  int16_t vol = 0;
  int32_t dirID = 0;
  struct {
    int (*ask)(const char *, short *);
    void (*row)(short, const char *, int32_t);
    void (*marker)(PatRec **);
  } saved{};
};

// A first file adds its closed originals in list order (newest first), naming the file; a
// second file with a name already present skips it, updates the articles of that name, or
// updates them and adds it as well, as the question is answered.
TEST_F(GarmentRead, NamesAlreadyPresent) {
  std::vector<int32_t> a = writePatFile("A.PAT", {{"FRONT"}, {"BACK"}, {"FRONT"}});
  std::vector<int32_t> b = writePatFile("B.PAT", {{"FRONT"}, {"SLEEVE"}});
  struct Case {
    int answer;
    int rows;  /* rows added by the second file */
  };
  /* The second FRONT of A updated the first one's id and was added after it. */
  const std::string first = "FRONT@A.PAT#" + std::to_string(a[0]) + " BACK@A.PAT#" +
                            std::to_string(a[1]) + " FRONT@A.PAT#" + std::to_string(a[0]) + " ";
  const std::string fb = "FRONT@B.PAT#" + std::to_string(b[0]);
  const std::string sleeve = "SLEEVE@B.PAT#" + std::to_string(b[1]) + " ";
  /* B's patterns come newest first: SLEEVE is added before FRONT is asked about. */
  const std::vector<Case> cases = {{kDupSkip, 1}, {kDupUpdate, 1}, {kDupUpdateAndAdd, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    disposeArticleList((*gCurGarment)->articles);
    (*gCurGarment)->articles = nullptr;
    (*gCurGarment)->articleCount = 0;
    gRows.clear();
    gAsked.clear();
    /* The first file's second FRONT finds the first one listed: it is added as well. */
    gAnswer = kDupUpdateAndAdd;
    ASSERT_EQ(readFile("A.PAT"), 1);
    EXPECT_EQ(articleList(), first);
    EXPECT_EQ(gRows.size(), 3u);
    gRows.clear();
    gAsked.clear();
    gAnswer = c.answer;
    EXPECT_EQ(readFile("B.PAT"), 1);
    EXPECT_EQ(gAsked, (std::vector<std::string>{"FRONT"}));
    EXPECT_EQ((int)gRows.size(), c.rows);
    std::string want;
    if (c.answer == kDupSkip) want = first + sleeve;
    if (c.answer == kDupUpdate) want = fb + " BACK@A.PAT#" + std::to_string(a[1]) + " " + fb + " " + sleeve;
    if (c.answer == kDupUpdateAndAdd)
      want = fb + " BACK@A.PAT#" + std::to_string(a[1]) + " " + fb + " " + sleeve + fb + " ";
    EXPECT_EQ(articleList(), want);
    EXPECT_EQ((*gCurGarment)->articleCount, (int32_t)gRows.size() + 3);
    for (ArticleRec **r = (*gCurGarment)->articles; r; r = (*r)->next)
      EXPECT_TRUE((*r)->fileInfo.locFlags & kLocResolved);
  }
}

// An empty garment takes a graded pattern's sizes after question 68; declining leaves it
// empty and stops the rest of the file.
TEST_F(GarmentRead, AnEmptyGarmentAdoptsThePatternsSizes) {
  writePatFile("G.PAT", {{"PLAIN"}, {"GRADED", true}});
  for (int yes : {0, 1}) {
    SCOPED_TRACE(yes);
    disposeArticleList((*gCurGarment)->articles);
    (*gCurGarment)->articles = nullptr;
    (*gCurGarment)->articleCount = 0;
    clearQuestionLog();
    gQuestionAnswer = yes;
    EXPECT_EQ(readFile("G.PAT"), yes);
    EXPECT_EQ(gLastQuestion, kAskTakePatSizes);
    EXPECT_EQ(gQuestionCount, 1);
    if (!yes) {
      EXPECT_EQ((*gCurGarment)->articleCount, 0);
      EXPECT_EQ(gStopAddingPats, 1);
      continue;
    }
    /* GRADED, newest, comes first and brings its sizes; PLAIN then fits them. */
    EXPECT_EQ((*gCurGarment)->articleCount, 2);
    ASSERT_EQ((*gCurGarment)->sizeCount, 3);
    EXPECT_EQ((*gCurGarment)->baseSize, 1);
    EXPECT_STREQ((*gCurGarment)->sizeNames[2], "M");
    EXPECT_EQ(gSizeCount, 3);
  }
}

// Linked copies and open outlines are never added; a file of only those adds nothing.
TEST_F(GarmentRead, CopiesAndOpenOutlinesAreLeftOut) {
  writePatFile("C.PAT", {{"MAIN"}, {"COPY", false, false, true}, {"LINE", false, true}});
  EXPECT_EQ(readFile("C.PAT"), 1);
  EXPECT_EQ(articleList().substr(0, 5), "MAIN@");
  EXPECT_EQ((*gCurGarment)->articleCount, 1);
  writePatFile("D.PAT", {{"LINE", false, true}});
  EXPECT_EQ(readFile("D.PAT"), 0);
  EXPECT_EQ((*gCurGarment)->articleCount, 1);
}

// A missing file is told by the file layer, a damaged one by "Couldn't read saved version!";
// neither adds anything.
TEST_F(GarmentRead, UnreadableFilesAddNothing) {
  std::ofstream(dir / "BAD.PAT", std::ios::binary) << "not a pattern document";
  alertLogClear();
  EXPECT_EQ(readFile("BAD.PAT"), 0);
  bool told = false;
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec rec;
    if (alertLogGet(i, &rec) && rec.kind == kAlertLogInternal &&
        std::string((const char *)rec.text + 1, rec.text[0]).find("Couldn't read saved version!") !=
            std::string::npos)
      told = true;
  }
  EXPECT_TRUE(told);
  alertLogClear();
  EXPECT_EQ(readFile("MISSING.PAT"), 0);
  EXPECT_GE(alertLogCount(), 1);
  EXPECT_EQ((*gCurGarment)->articleCount, 0);
}

// marker asks nothing: a name already present is updated and added, and every pattern added
// goes to marker's piece bookkeeping.
TEST_F(GarmentRead, MarkerUpdatesAndAddsWithoutAsking) {
  writePatFile("A.PAT", {{"FRONT"}});
  writePatFile("B.PAT", {{"FRONT"}, {"BACK"}});
  gProgram = kProgramMarker;
  EXPECT_EQ(readFile("A.PAT"), 1);
  EXPECT_EQ(readFile("B.PAT"), 1);
  EXPECT_TRUE(gAsked.empty());
  EXPECT_EQ((*gCurGarment)->articleCount, 3);
  EXPECT_EQ(gMarked, (std::vector<std::string>{"FRONT", "BACK", "FRONT"}));
  for (ArticleRec **r = (*gCurGarment)->articles; r; r = (*r)->next)
    EXPECT_EQ((*r)->fileInfo.name[1], 'B') << (*r)->name;
}
