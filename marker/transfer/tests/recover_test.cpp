/*
 * recover_test.cpp: the pieces of a marker written out as a pattern file: what the file holds
 * (the pieces without the generated partners, numbered 2, 3, ... with the counter behind them,
 * their stored cut lines), each piece's own garment's size list, a marker left byte for byte as
 * it was, and failures at every allocation and write that leave an existing file and the marker
 * unchanged.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "geometry/vertex.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkfabrics.h"
#include "marker/files/tests/mrkfixture.h"
#include "marker/files/tests/shirtfixture.h"
#include "marker/model/refresh.h"
#include "marker/transfer/recover.h"
#include "marker/transfer/transfer.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/files.h"
#include "services/ui/osdialogs.h"
#include "services/util/program.h"
#include "storage/commands/filedialogs.h"
#include "storage/patfile/patdocfile.h"
#include "storage/patfile/patrecord.h"

namespace fs = std::filesystem;

namespace {

// The file dialog is replaced through a plain function pointer, which cannot reach the fixture.
// The folder to answer with and the number of calls are therefore kept in globals that SetUp fills
// for each test.
int16_t gAnswerVol = 0;
int32_t gAnswerDir = 0;
int gAsked = 0;
int answerRecovered(short, ConstStringPtr, FileReplyRec *reply, Boolean) {
  gAsked++;
  reply->good = 1;
  reply->vol = gAnswerVol;
  reply->dirID = gAnswerDir;
  CopyCStringToPascal("RECOVERED.PAT", reply->name);
  return 1;
}
// Counts the call and leaves the reply untouched; the result 0 stands for Cancel.
int cancelDialog(short, ConstStringPtr, FileReplyRec *, Boolean) {
  gAsked++;
  return 0;
}

std::vector<DPoint> ringPoints(const VertexRec *ring) {
  std::vector<DPoint> pts;
  const VertexRec *v = ring;
  // The ring is closed, so the walk ends when it is back at its start; a null next ends it too.
  // The first point is read before any test, so ring must not be null.
  do {
    pts.push_back(v->pos);
    v = v->next;
  } while (v && v != ring);
  return pts;
}

class Recover : public MrkFileTest {
 protected:
  /* A first pattern file read makes the blocks the reader keeps for the program. */
  static void SetUpTestSuite() {
    MrkFileTest::SetUpTestSuite();
    // The process id keeps the folders of test programs that run at the same time apart.
    const fs::path warm = fs::temp_directory_path() / ("vestamo-recover-warm-" + std::to_string(getpid()));
    fs::create_directories(warm);
    writeShirtFiles(warm);
    int16_t v = 0;
    int32_t d = 0;
    ASSERT_EQ(PathToDirID(warm.c_str(), &v, &d), noErr);
    PatDoc **doc = newPatDoc();
    Str255 n;
    CopyCStringToPascal("SHIRT.PAT", n);
    uint32_t when = 0;
    EXPECT_EQ(readPatDocFile(doc, n, v, d, &when), 1);
    disposePatDoc(doc);
    fs::remove_all(warm);
    alertLogClear();
  }
  void SetUp() override {
    MrkFileTest::SetUp();
    savedProgram = gProgram;
    dir = fs::temp_directory_path() / ("vestamo-recover-" + std::to_string(getpid()));
    fs::remove_all(dir);
    // The recovered file goes to a folder of its own, away from the shirt files it is made from.
    // Both folders are created before PathToDirID is asked for their numbers.
    fs::create_directories(dir / "out");
    ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
    ASSERT_EQ(PathToDirID((dir / "out").c_str(), &gAnswerVol, &gAnswerDir), noErr);
    savedDialog = gFileDialogProc;
    gFileDialogProc = answerRecovered;
    gAsked = 0;
    installMarkerTransfer();
    writeShirtFiles(dir);
  }
  void TearDown() override {
    gFileDialogProc = savedDialog;
    gProgram = savedProgram;
    DisposePtr(gFabricDefault);
    // Cleared so that the next test does not find a block that has been freed.
    gFabricDefault = nullptr;
    fs::remove_all(dir);
    MrkFileTest::TearDown();
  }
  MGarmentRec **add() {
    Str255 n;
    CopyCStringToPascal("SHIRT.GAR", n);
    return addGarmentFile(n, vol, dirID, 0);
  }
  /* The command as marker runs it. */
  long recover() {
    // The program kind is switched for this one call and put back before the result is checked, so
    // reading the file back runs under the kind the test started with.
    gProgram = kProgramMarker;
    const long r = recoverPatterns();
    gProgram = savedProgram;
    return r;
  }
  fs::path out() const { return dir / "out" / "RECOVERED.PAT"; }
  /* The written file read into a document of its own; the caller disposes it. */
  PatDoc **readBack() {
    PatDoc **doc = newPatDoc();
    Str255 n;
    CopyCStringToPascal("RECOVERED.PAT", n);
    uint32_t when = 0;
    // A failed read is recorded and the document is returned all the same, so the caller has
    // something to dispose in either case.
    EXPECT_EQ(readPatDocFile(doc, n, gAnswerVol, gAnswerDir, &when), 1);
    return doc;
  }

  fs::path dir;
  int16_t vol = 0;
  int32_t dirID = 0;
  ProgramKind savedProgram = kProgramDesign;
  FileDialogProcPtr savedDialog = nullptr;
};

TEST_F(Recover, FileHoldsThePiecesRenumberedAndTheMarkerIsUnchanged) {
  MGarmentRec **g = add();
  ASSERT_NE(g, nullptr);
  // The file numbers its pieces anew, and that must not reach the pieces of the open marker. The
  // marker's bytes are compared as a whole, and its id counter is compared as well.
  const Bytes before = writeMarkerBytes();
  const int32_t counter = (*(*g)->patDoc)->nextPatId;
  ASSERT_EQ(recover(), 1);
  EXPECT_EQ(gAsked, 1);
  EXPECT_EQ(gMrkPatExport, 0);
  EXPECT_EQ(writeMarkerBytes(), before) << "the marker is as it was";
  EXPECT_EQ((*(*g)->patDoc)->nextPatId, counter);

  PatDoc **doc = readBack();
  std::vector<std::string> names;
  std::vector<int32_t> ids;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    names.emplace_back((*p)->name);
    ids.push_back((*p)->id);
  }
  /* The generated partners stay out; the pieces keep the marker's order. */
  EXPECT_EQ(names.size(), 6u);
  for (const char *want : {"FRONT", "BACK", "SLEEVE", "COLLAR", "CUFF", "POCKET"})
    EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want;
  // Sorting makes this a check of which ids are used, not of which piece has which. Six pieces
  // from 2 on take 2 to 7, so the counter behind them is 8.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ((*doc)->nextPatId, 8);
  /* A piece without flag 16 keeps its stored cut line. */
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    // The ids differ between file and marker, so a piece finds its source by name.
    PatRec **src = nullptr;
    for (int32_t i = 0; i < (*g)->pieceCount; i++)
      if (strcmp((*(*g)->piecePats[i])->name, (*p)->name) == 0) src = (*g)->piecePats[i];
    ASSERT_NE(src, nullptr);
    ASSERT_EQ((*p)->cutLine != nullptr, (*src)->cutLine != nullptr) << (*p)->name;
    if (!(*src)->cutLine) continue;
    const auto a = ringPoints((*p)->cutLine), b = ringPoints((*src)->cutLine);
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); k++) {
      EXPECT_NEAR(a[k].x, b[k].x, 1e-9);
      EXPECT_NEAR(a[k].y, b[k].y, 1e-9);
    }
  }
  disposePatDoc(doc);
}

TEST_F(Recover, NothingWithoutPiecesOrWhenCancelled) {
  // Runs before a garment is added: the command must give up before it opens the file dialog.
  EXPECT_EQ(recover(), 0);
  EXPECT_EQ(gAsked, 0) << "no dialog for a marker without pieces";
  ASSERT_NE(add(), nullptr);
  gFileDialogProc = cancelDialog;
  EXPECT_EQ(recover(), 0);
  EXPECT_EQ(gAsked, 1);
  EXPECT_FALSE(fs::exists(out()));
}

TEST_F(Recover, EachPieceTakesItsOwnGarmentsSizes) {
  MGarmentRec **shirt = add();
  ASSERT_NE(shirt, nullptr);
  ShirtOptions o;
  // Three sizes against the shirt's four. Going from one garment to the other and back shows that
  // each call replaces the whole size list, its count included.
  o.sizes = {"34", "36", "38"};
  o.garFile = "TROUSER.GAR";
  o.patFile = "TROUSER.PAT";
  writeShirtFiles(dir, o);
  Str255 n;
  CopyCStringToPascal("TROUSER.GAR", n);
  MGarmentRec **trouser = addGarmentFile(n, vol, dirID, 0);
  ASSERT_NE(trouser, nullptr);
  installPatGarmentSizes((*trouser)->piecePats[0]);
  ASSERT_EQ(gSizeCount, 3);
  EXPECT_STREQ(gSizeNames[2], "38");
  installPatGarmentSizes((*shirt)->piecePats[0]);
  ASSERT_EQ(gSizeCount, 4);
  EXPECT_STREQ(gSizeNames[3], "XL");
  PatRec **stray = (PatRec **)NewHandleClear((Size)sizeof(PatRec));
  installPatGarmentSizes(stray);
  EXPECT_EQ(gSizeCount, 0) << "a piece of no garment gets an empty size list";
  DisposeHandle((Handle)stray);
}

TEST_F(Recover, FailuresLeaveTheFileAndTheMarkerAsTheyWere) {
  ASSERT_NE(add(), nullptr);
  const Bytes before = writeMarkerBytes();
  const std::vector<unsigned char> old = {'o', 'l', 'd'};
  writeBytes(out(), old);
  bool failedSome = false, wroteOnce = false;
  // Each pass lets the nth allocation fail, one later than the pass before, until recover succeeds
  // for the first time. The bound of 5000 ends the test if it never does.
  for (long nth = 1; nth < 5000 && !wroteOnce; nth++) {
    gMemFailed = 0;
    gQuietAlerts = 1;
    tbMemFailAfter(nth, 0);
    const long r = recover();
    // Switched off before the comparisons, so that their own allocations cannot fail.
    tbMemFailAfter(0, 0);
    gQuietAlerts = 0;
    EXPECT_EQ(writeMarkerBytes(), before) << nth;
    EXPECT_EQ(gMrkPatExport, 0);
    if (r == 0) {
      failedSome = true;
      EXPECT_EQ(readBytes(out()), old) << "failure at allocation " << nth;
    } else {
      wroteOnce = true;
    }
  }
  gMemFailed = 0;
  EXPECT_TRUE(failedSome);
  EXPECT_TRUE(wroteOnce);
  // The run that succeeded must have replaced the old contents.
  EXPECT_NE(readBytes(out()), old);
}

TEST(RecoverCurve, StaleCurvePointAsksForANewCutLine) {
  VertexRec *a = newVertex(DPoint{0, 0}, kVertexCorner);
  VertexRec *b = newVertex(DPoint{1, 0}, kVertexCorner);
  // The two vertices form a closed ring, and only the second one is changed, so the function has
  // to look beyond the vertex it is given. The curve kind alone does not ask for a new line; the
  // curve with its stale flag does.
  a->next = b;
  b->next = a;
  EXPECT_FALSE(needsCutLineRebuild(a));
  b->kind = kVertexCurve;
  EXPECT_FALSE(needsCutLineRebuild(a));
  b->flags |= kVFlagDirStale;
  EXPECT_TRUE(needsCutLineRebuild(a));
  EXPECT_FALSE(needsCutLineRebuild(nullptr));
  b->kind = kVertexCorner;
  disposeVertex(a);
  disposeVertex(b);
}

}  // namespace
