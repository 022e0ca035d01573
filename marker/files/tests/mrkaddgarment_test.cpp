/*
 * mrkaddgarment_test.cpp: adding garment files to a marker: the shirt's pieces, their
 * orientations and mirrored partners against the pattern turned and flipped by the marker's
 * rules; the fabric chooser and the marker's fabric; and the refusals, each leaving no entry.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "mrkfixture.h"
#include "resfixture.h"
#include "shirtfixture.h"
#include "geometry/units.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "patmodel/seamupkeep.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/prefs/piecebuf.h"
#include "marker/app/edit/mrklists.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/files/mrkfabrics.h"
#include "marker/files/mrkfile.h"
#include "marker/files/mrkgarmentcmds.h"
#include "marker/model/guidelines.h"
#include "marker/model/placed.h"
#include "marker/model/refresh.h"
#include "marker/model/versions.h"
#include "storage/files/grulerec.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/resources.h"
#include "services/ui/osdialogs.h"
#include "services/ui/questions.h"
#include "services/util/program.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/fileinfo.h"

namespace fs = std::filesystem;

namespace {

int gDialogs = 0;
int noFileChosen(short, ConstStringPtr, FileReplyRec *, Boolean) {
  gDialogs++;
  return 0;
}

std::vector<std::string> gOffered;
short gChoice = 0;
short answerNameList(short, const Str255 *names, short count, short index, const char *) {
  gOffered.clear();
  for (short i = 0; i < count; i++) gOffered.emplace_back((const char *)names[i] + 1, names[i][0]);
  (void)index;
  return gChoice;
}

std::vector<DPoint> outlinePoints(PatRec **pat) {
  std::vector<DPoint> pts;
  VertexRec *v = (*pat)->outline;
  do {
    pts.push_back(v->pos);
    v = v->next;
  } while (v && v != (*pat)->outline);
  return pts;
}

/* The points moved so that their box starts at the origin. */
std::vector<DPoint> atOrigin(std::vector<DPoint> pts) {
  double x = 1e300, y = 1e300;
  for (const DPoint &p : pts) x = std::min(x, p.x), y = std::min(y, p.y);
  for (DPoint &p : pts) p = DPoint{p.x - x, p.y - y};
  return pts;
}

DPoint turned(DPoint p, double degrees) {
  const double a = degrees / 180 * M_PI;
  return DPoint{p.x * cos(a) - p.y * sin(a), p.x * sin(a) + p.y * cos(a)};
}

/* Every expected point is one of the actual points, within 1e-9 (a flip reverses the order). */
::testing::AssertionResult samePoints(const std::vector<DPoint> &expected,
                                      const std::vector<DPoint> &actual) {
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure() << expected.size() << " points, got " << actual.size();
  for (const DPoint &e : expected) {
    bool found = false;
    for (const DPoint &a : actual) found = found || (fabs(a.x - e.x) < 1e-9 && fabs(a.y - e.y) < 1e-9);
    if (!found) return ::testing::AssertionFailure() << "no point at " << e.x << ", " << e.y;
  }
  return ::testing::AssertionSuccess();
}

/* The piece as the marker takes it: BACK unfolded at its mirror line. */
std::vector<DPoint> piecePoints(const char *name) {
  for (const ShirtPiece &p : shirtPieces())
    if (std::string(p.name) == name) return shirtWholeOutline(p);
  return {};
}

}  // namespace

class AddGarment : public MrkFileTest {
 protected:
  void SetUp() override {
    MrkFileTest::SetUp();
    dir = fs::temp_directory_path() / ("vestamo-addgarment-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "beside");
    ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
    savedDialog = gFileDialogProc;
    gFileDialogProc = noFileChosen;
    savedNameList = gNameListDialog;
    gNameListDialog = answerNameList;
    gDialogs = 0;
    gChoice = 0;
    gOffered.clear();
    gQuestionAnswer = 0;
    clearQuestionLog();
    savedWarn = gWarnNoGradeRules;
  }
  void TearDown() override {
    gFileDialogProc = savedDialog;
    gNameListDialog = savedNameList;
    gWarnNoGradeRules = savedWarn;
    DisposePtr(gFabricDefault);
    gFabricDefault = nullptr;
    fs::remove_all(dir);
    MrkFileTest::TearDown();
  }
  MGarmentRec **add(const char *name = "SHIRT.GAR", int look = 0) {
    Str255 n;
    CopyCStringToPascal(name, n);
    alertLogClear();
    return addGarmentFile(n, vol, dirID, look);
  }
  std::vector<short> errors() { return shownErrors(); }
  const char *markerFabric() { return (*(*gCurMarker)->params)->fabricName; }

  fs::path dir;
  int16_t vol = 0;
  int32_t dirID = 0;
  FileDialogProcPtr savedDialog = nullptr;
  NameListDialogProc savedNameList = nullptr;
  Boolean savedWarn = 1;
};

// The shirt gives eight pieces in article order, FRONT's and SLEEVE's partners behind them
// with their mirror bytes; each piece lies as the pattern turned by the article's rotation and
// the marker's rotation setting, each partner as its piece mirrored (in y, or about the axis
// turned by the article's rotation) and turned by twice the setting. A pattern file whose last
// byte is 2 gives every piece a quarter turn more.
TEST_F(AddGarment, PiecesOrientationsAndPartners) {
  struct Case {
    double markerRotation;
    uint8_t lastByte;
  };
  for (const Case c : {Case{0, 0}, Case{10, 0}, Case{0, 2}}) {
    SCOPED_TRACE(c.markerRotation);
    SCOPED_TRACE((int)c.lastByte);
    freshMarker();
    (*(*gCurMarker)->params)->grainAngle = c.markerRotation;
    ShirtOptions o;
    o.lastByte = c.lastByte;
    writeShirtFiles(dir, o);
    MGarmentRec **g = add();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(errors().empty());
    ASSERT_EQ((*g)->pieceCount, 8);
    const char *names[8] = {"FRONT", "FRONT", "BACK", "SLEEVE", "SLEEVE", "COLLAR", "CUFF", "POCKET"};
    const double rotation[8] = {0, 0, 0, 30, 30, 0, 0, 0};
    const int partner[8] = {0, 1, 0, 0, 1, 0, 0, 0};
    const double quarter = c.lastByte == 2 ? -90 : 0;
    for (int i = 0; i < 8; i++) {
      SCOPED_TRACE(i);
      PatRec **pat = (*g)->piecePats[i];
      ASSERT_NE(pat, nullptr);
      EXPECT_STREQ((*pat)->name, names[i]);
      EXPECT_EQ((*g)->pieceByte2[i], partner[i]);
      EXPECT_EQ(((*pat)->options & kPatOptGeneratedPartner) != 0, partner[i] == 1);
      const double a = rotation[i], r = c.markerRotation;
      std::vector<DPoint> expected;
      for (DPoint p : piecePoints(names[i])) {
        DPoint q = turned(turned(turned(p, quarter), a), r);
        if (partner[i]) {
          /* Mirrored about the axis turned by a (with option 0x02) or in y, then 2r on. */
          q = turned(q, -a);
          q = DPoint{q.x, -q.y};
          q = turned(turned(q, a), 2 * r);
        }
        expected.push_back(q);
      }
      const std::vector<DPoint> actual = outlinePoints(pat);
      if (partner[i])
        EXPECT_TRUE(samePoints(atOrigin(expected), atOrigin(actual)));
      else
        EXPECT_TRUE(samePoints(expected, actual));
    }
    EXPECT_STREQ((*g)->fabricName, "Cotton");
    EXPECT_STREQ((*g)->note, "Cotton");
    EXPECT_STREQ(markerFabric(), "Cotton");
    EXPECT_EQ((*(*gCurMarker)->patDoc)->lastFileByte, c.lastByte);
    EXPECT_EQ(gDialogs, 0);
  }
}

// Every piece of an added garment gets the default buffer (four sides of 5 units per
// centimetre; the generated partners are made after it and keep none), none without one; a one-distance buffer is written as the distance its outline's
// first edge carries, the other sides cleared.
TEST_F(AddGarment, AddedPiecesGetTheDefaultBufferAndTheFileKeepsOneDistanceWithItsEdges) {
  const double savedDefault = gDefaultBuffer;
  writeShirtFiles(dir);
  for (double preference : {0.5, 0.0}) {
    SCOPED_TRACE(preference);
    freshMarker();
    gDefaultBuffer = preference;
    MGarmentRec **g = add();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ((*g)->pieceCount, 8);
    for (int i = 0; i < 8; i++) {
      const double expected = (*g)->pieceByte2[i] ? 0 : preference;
      EXPECT_EQ(((*g)->pieceFlags[i] & kBufBitSides) != 0, expected > 0) << i;
      for (int k = 0; k < 4; k++) EXPECT_DOUBLE_EQ(bufferSides(*g, k)[i], expected * 5) << i;
    }
  }
  gDefaultBuffer = savedDefault;
  MGarmentRec **g = (*gCurMarker)->garments;
  VertexRec *ring = (*(*g)->piecePats[0])->outline;
  ASSERT_NE(ring, nullptr);
  ring->outEdge->ringSeamWidth = 4;
  (*g)->pieceFlags[0] = kBufBitOneDistance;
  (*g)->bufferLeft[0] = 7;
  (*g)->bufferBottom[0] = 3;
  Bytes b = writeMarkerBytes();
  ASSERT_FALSE(b.empty());
  EXPECT_DOUBLE_EQ((*g)->bufferLeft[0], 4);
  EXPECT_DOUBLE_EQ((*g)->bufferBottom[0], 0);
}

// Two fabrics (and a third only on an article of quantity 0) offer three choices with the
// wildcard last; the wildcard makes entry and marker "VariousFabrics". A second garment of
// another fabric asks question 71: No leaves the marker without it, Yes makes the marker
// "VariousFabrics"; taking the garments away again gives the fabric back, the last the default.
TEST_F(AddGarment, FabricChoices) {
  ShirtOptions o;
  o.articles[1].fabric = "Denim";
  o.articles[5].fabric = "Silk";
  o.articles[5].quantity = 0;
  writeShirtFiles(dir, o);
  gChoice = 2;
  MGarmentRec **g = add();
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(gOffered.size(), 3u);
  EXPECT_EQ(gOffered[0], "Cotton");
  EXPECT_EQ(gOffered[1], "Denim");
  EXPECT_STREQ((*g)->fabricName, "VariousFabrics");
  EXPECT_STREQ(markerFabric(), "VariousFabrics");
  Str255 shown, wildcard;
  GetIndString(wildcard, kFabricStrList, kStrWildcardShown);
  fabricDisplayPStr(markerFabric(), shown);
  EXPECT_EQ(std::string((const char *)shown + 1, shown[0]),
            std::string((const char *)wildcard + 1, wildcard[0]));
  fabricDisplayPStr("Denim", shown);
  EXPECT_EQ(std::string((const char *)shown + 1, shown[0]), "Denim");
  EXPECT_EQ((*g)->pieceCount, 7) << "POCKET has quantity 0";

  /* A marker of cotton, then a denim garment. */
  freshMarker();
  gChoice = 0;
  ASSERT_NE(add(), nullptr);
  EXPECT_STREQ(markerFabric(), "Cotton");
  ShirtOptions denim;
  denim.garFile = "DENIM.GAR";
  for (ShirtArticle &a : denim.articles) a.fabric = "Denim";
  writeShirtFiles(dir, denim);
  gQuestionAnswer = 0;
  clearQuestionLog();
  EXPECT_EQ(add("DENIM.GAR"), nullptr);
  EXPECT_EQ(gLastQuestion, kAskVariousFabrics);
  EXPECT_EQ((*gCurMarker)->garmentCount, 1);
  gQuestionAnswer = 1;
  MGarmentRec **d = add("DENIM.GAR");
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(markerFabric(), "VariousFabrics");
  EXPECT_STREQ((*d)->fabricName, "Denim");
  disposeMGarmentReturnNext(d, gCurMarker);
  updateMarkerFabric(gCurMarker);
  EXPECT_STREQ(markerFabric(), "Cotton");
  disposeMGarmentReturnNext((*gCurMarker)->garments, gCurMarker);
  setFabricFromCStr(&gFabricDefault, "Default cloth", 0);
  updateMarkerFabric(gCurMarker);
  EXPECT_STREQ(markerFabric(), "Default cloth");
}

// Every distinct fabric is offered, however many there are.
TEST_F(AddGarment, SixtyFabricsAreAllOffered) {
  ShirtOptions o;
  std::vector<std::string> fabrics;
  o.articles.clear();
  for (int i = 0; i < 60; i++) fabrics.push_back("Fabric " + std::to_string(i));
  for (int i = 0; i < 60; i++) o.articles.push_back({"CUFF", 1, 0, 0, 0, fabrics[(size_t)i].c_str()});
  writeShirtFiles(dir, o);
  gChoice = 59;
  MGarmentRec **g = add();
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(gOffered.size(), 61u);
  EXPECT_EQ(gOffered[59], "Fabric 59");
  EXPECT_STREQ((*g)->fabricName, "Fabric 59");
  EXPECT_EQ((*g)->pieceCount, 1);
}

TEST_F(AddGarment, MatchingIsOneSidedAndExact) {
  EXPECT_TRUE(isFabricMatch("VariousFabrics", "Denim"));
  EXPECT_TRUE(isFabricMatch("VariousFabrics", nullptr));
  EXPECT_FALSE(isFabricMatch("Denim", "VariousFabrics"));
  EXPECT_TRUE(isFabricMatch("Denim", "Denim"));
  EXPECT_FALSE(isFabricMatch("Denim", "denim"));
  EXPECT_TRUE(isFabricMatch(nullptr, ""));
}

// Refusals, each leaving the marker without a new entry, with the message that says why.
TEST_F(AddGarment, Refusals) {
  struct Case {
    const char *what;
    std::function<void()> prepare;
    std::vector<short> errors;
  };
  const fs::path d = dir;
  const std::vector<Case> cases = {
      {"pattern file of version 2999",
       [d] {
         writeShirtFiles(d);
         Bytes b = readBytes(d / "SHIRT.PAT");
         b[0] = 0x0B;
         b[1] = 0xB7;
         writeBytes(d / "SHIRT.PAT", b);
       },
       {kMsgFileTooOld, kMsgPatNotRead}},
      {"article whose pattern id is missing",
       [d] {
         writeShirtFiles(d);
         ShirtOptions only;
         only.onlyPieces = {"FRONT"};
         writeShirtFiles(d, only, true);
       },
       {kMsgPatNotRead}},
      {"a piece graded over other sizes",
       [d] {
         ShirtOptions o;
         o.otherSizesPiece = "COLLAR";
         writeShirtFiles(d, o);
       },
       {kMsgPieceSizesDiffer}},
      {"no article of positive quantity",
       [d] {
         ShirtOptions o;
         for (ShirtArticle &a : o.articles) a.quantity = 0;
         writeShirtFiles(d, o);
       },
       {kMsgNoArticleQty}},
      {"a garment file that cannot be read",
       [d] {
         writeShirtFiles(d);
         Bytes b = readBytes(d / "SHIRT.GAR");
         b.resize(b.size() / 2);
         writeBytes(d / "SHIRT.GAR", b);
       },
       {kMrkErrRead, kMsgGarmentNotRead}},  /* the garment reader's reason, then which file */
      {"a text file as the pattern file",
       [d] {
         writeShirtFiles(d);
         std::ofstream(d / "SHIRT.PAT") << "just some text, not a pattern file\n";
       },
       {kMsgNotPatFile, kMsgPatNotRead}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    freshMarker();
    c.prepare();
    EXPECT_EQ(add(), nullptr);
    EXPECT_EQ((*gCurMarker)->garmentCount, 0);
    EXPECT_EQ((*gCurMarker)->garments, nullptr);
    EXPECT_EQ(errors(), c.errors);
  }
}

// A garment that the marker's folder holds is found there without a dialog when asked; not
// asked, it is looked for with the dialog.
TEST_F(AddGarment, GarmentBesideTheMarker) {
  writeShirtFiles(dir / "beside");
  int16_t bvol = 0;
  int32_t bdir = 0;
  ASSERT_EQ(PathToDirID((dir / "beside").c_str(), &bvol, &bdir), noErr);
  Str255 mname;
  CopyCStringToPascal("X.MRK", mname);
  setFileInfo(&(*(*gCurMarker)->patDoc)->fileInfo, mname, bvol, bdir);
  EXPECT_EQ(add("SHIRT.GAR", 0), nullptr);
  EXPECT_EQ(gDialogs, 1);
  MGarmentRec **g = add("SHIRT.GAR", 1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(gDialogs, 1) << "no dialog";
  EXPECT_EQ((*g)->pieceCount, 8);
}

namespace {
fs::path gChosenDir;
int chooseShirt(short kind, ConstStringPtr, FileReplyRec *reply, Boolean open) {
  gDialogs++;
  EXPECT_EQ(kind, kFileKindGarment);
  EXPECT_TRUE(open);
  int16_t v = 0;
  int32_t d = 0;
  EXPECT_EQ(PathToDirID(gChosenDir.c_str(), &v, &d), noErr);
  reply->good = 1;
  reply->vol = v;
  reply->dirID = d;
  CopyCStringToPascal("SHIRT.GAR", reply->name);
  return 1;
}
}  // namespace

// Add Garment... through the command hook the Marker menu dispatches by, with the file dialog
// answered, adds the shirt; ordered in S to XL and
// saved, the marker reads back with the same garment entry, pieces and piece entries.
TEST_F(AddGarment, MenuCommandThenSavedAndReopened) {
  writeShirtFiles(dir);
  gChosenDir = dir;
  gFileDialogProc = chooseShirt;
  installGarmentCommands();
  const Boolean savedNames = gMarkerGRuleNames;
  gMarkerGRuleNames = 1;
  EXPECT_EQ(gMrkCmdHooks.run("doAddGarment", 0), 1);
  EXPECT_EQ(gDialogs, 1);
  ASSERT_EQ((*gCurMarker)->garmentCount, 1);
  MGarmentRec **g = (*gCurMarker)->garments;
  for (int s = 0; s < 4; s++) (*g)->sizeQty[s] = 1;
  ASSERT_EQ(refreshMarkerPieces(), 1);
  ASSERT_EQ((*gCurMarker)->pieceCount, 32);
  std::vector<std::string> names;
  for (int i = 0; i < (*g)->pieceCount; i++) names.push_back((*(*g)->piecePats[i])->name);

  Str255 file;
  CopyCStringToPascal("SHIRT.MRK", file);
  ASSERT_EQ(createDocFile(kMarkerFileKind, file, vol, dirID), 1);
  ASSERT_EQ(saveMarkerFile(file, vol, dirID), 1);
  freshMarker();
  short ref = 0;
  ASSERT_EQ(openDocFile(file, vol, dirID, &ref, kOpenRead, kBufNone), 1);
  const int read = readMarkerDoc(ref);
  closeDocFile(ref, vol);
  gMarkerGRuleNames = savedNames;
  ASSERT_EQ(read, 1);
  ASSERT_EQ((*gCurMarker)->garmentCount, 1);
  g = (*gCurMarker)->garments;
  ASSERT_EQ((*g)->pieceCount, (int32_t)names.size());
  for (int i = 0; i < (*g)->pieceCount; i++) EXPECT_EQ((*(*g)->piecePats[i])->name, names[(size_t)i]);
  EXPECT_EQ((*g)->pieceByte2[1], 1);
  EXPECT_EQ((*(*g)->garmentRec)->sizeCount, 4);
  EXPECT_EQ((*gCurMarker)->pieceCount, 32);
  EXPECT_STREQ((*g)->note, "Cotton");
  EXPECT_STREQ((*g)->fabricName, "Cotton") << "the reopened entry keeps its fabric";
}

// The size check over six garment sizes: pieces using 5 and 5 sizes pass, 5 and 6 pass with
// note 45, pieces using no size give error 49; generated partners do not count. An entry whose
// fabric no article has gives error 23.
TEST_F(AddGarment, SizeCheckAndNoContributingArticle) {
  GarmentRec **garment = newGarment(1);
  char *six[6] = {(char *)"XS", (char *)"S", (char *)"M", (char *)"L", (char *)"XL", (char *)"XXL"};
  ASSERT_EQ(setGarmentSizes(6, 1, six, garment), 1);
  PatDoc **pats = newPatDoc();
  ASSERT_NE(appendMGarment(pats, gCurMarker), (MGarmentRec **)-1);
  MGarmentRec **g = (*gCurMarker)->garments;
  (*g)->garmentRec = garment;
  PatDoc **saved = gCurPatDoc;
  gCurPatDoc = pats;
  for (int i = 0; i < 3; i++) {
    const std::vector<DPoint> pts = {{0, 0}, {10, 0}, {10, 10}};
    Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
    memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
    ASSERT_EQ(makePatFromPoints(pats, 3, h, 0), 1);
    DisposeHandle(h);
    PatRec **p = (*pats)->firstPat;
    (*g)->piecePats[i] = p;
  }
  gCurPatDoc = saved;
  (*g)->pieceCount = 3;
  (*(*g)->piecePats[2])->options |= kPatOptGeneratedPartner;
  auto offFrom = [&](int piece, int first) {
    for (int s = 0; s < kMaxSizes; s++) (*(*g)->piecePats[piece])->sizeList->sizeFlags[s] = s >= first;
  };
  struct Case {
    int first0, first1;
    int result;
    std::vector<short> errors;
  };
  for (const Case &c : {Case{5, 5, 1, {}}, Case{5, 6, 1, {kMsgNoteSizesUneven}},
                        Case{0, 0, 0, {kMsgNoSizeUsed}}}) {
    SCOPED_TRACE(c.first1);
    offFrom(0, c.first0);
    offFrom(1, c.first1);
    offFrom(2, 3);  /* a partner with another count changes nothing */
    alertLogClear();
    EXPECT_EQ(checkMGarmentSizes(g), c.result);
    std::vector<short> shown;
    for (long i = 0; i < alertLogCount(); i++) {
      AlertLogRec rec;
      if (alertLogGet(i, &rec)) shown.push_back(rec.entry);
    }
    EXPECT_EQ(shown, c.errors);
  }

  /* Articles of cotton only, the entry of silk: nothing contributes. */
  ArticleRec **a = newArticle();
  (*a)->quantity = 1;
  DisposePtr((*a)->text2);
  (*a)->text2 = NewPtr(7);
  strcpy((*a)->text2, "Cotton");
  (*garment)->articles = a;
  (*garment)->articleCount = 1;
  ASSERT_EQ(setEntryFabric(g, "Silk"), 1);
  alertLogClear();
  EXPECT_EQ(loadMGarmentPieces(g), 0);
  EXPECT_EQ(shownErrors(), std::vector<short>{kMsgNoPieceLoaded});
  EXPECT_EQ((*g)->pieceCount, 0);
  for (int i = 0; i < 3; i++) (*g)->piecePats[i] = nullptr;
}

// The placed fixture the whole-program tests open: the shirt in its four sizes, every piece
// laid in columns across the fabric without overlap, a length-marker guide line after the
// last column and two saved versions. VESTAMO_WRITE_FIXTURES writes it anew; the checked-in
// copy reads back with the same pieces, places, lines and versions.
TEST_F(AddGarment, TheCheckedInPlacedFixtureIsTheShirtLaidInColumns) {
  writeShirtFiles(dir);
  /* The pieces made as the marker program makes them: an unfolded piece (BACK) keeps the
     first vertex the half had, so its outlines stand where the program's own, and those of an
     update from the garment, stand. */
  const ProgramKind keptProgram = gProgram;
  gProgram = kProgramMarker;
  MGarmentRec **g = add("SHIRT.GAR", 0);
  if (g) {
    for (int s = 0; s < 4; s++) (*g)->sizeQty[s] = 1;
  }
  const int refreshed = g ? refreshMarkerPieces() : 0;
  gProgram = keptProgram;
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(refreshed, 1);
  MrkDoc **doc = gCurMarker;
  std::vector<MPieceRec **> entries;
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) entries.insert(entries.begin(), e);
  /* Fabric 150 cm wide (the width in mm, the positions in model units). */
  (*(*doc)->params)->fabricWidth = 1500.0001;
  (*(*doc)->params)->halfWidth = 1500.0001 / 2;
  const double width = (*(*doc)->params)->fabricWidth * kModelUnitsPerCm / 10.0;
  double x = 0, y = 0, columnRight = 0;
  std::vector<PatInstance **> pieces;
  for (MPieceRec **e : entries) {
    while ((*e)->remaining > 0) {
      PatInstance **p = newPatInstance(e, 0, 0, kOrientNormal, 1, doc);
      ASSERT_NE(p, nullptr);
      int32_t o = (*p)->orientation;
      takePieceFromStock(e, &o);
      const double w = (*p)->right - (*p)->left, h = (*p)->bottom - (*p)->top;
      if (y + h > width) x = columnRight + 2, y = 0;
      movePatInstance(p, x - (*p)->left, y - (*p)->top);
      updatePatInstanceBox(p);
      columnRight = std::max(columnRight, x + w);
      y += h + 2;
      (*p)->flags &= (uint8_t)~kInstSelected;
      pieces.push_back(p);
    }
  }
  for (MPieceRec **e : entries) EXPECT_EQ((*e)->remaining, 0);
  /* The pieces were made at the origin and moved: the lists are sorted again, as after any
     move in the program, so the file holds list 1 by left side. */
  resortInstanceLists(doc);
  for (MrkListNode **n = (*doc)->listByLeft; n && (*n)->next; n = (*n)->next)
    ASSERT_LE((*(PatInstance **)(*n)->item)->left, (*(PatInstance **)(*(*n)->next)->item)->left);
  GuideLineRec **line = newGuideLine(DPoint{columnRight + 10, 0}, 0);
  ASSERT_NE(line, nullptr);
  (*line)->flags = (uint8_t)(((*line)->flags | kGuideSplit) & ~kGuideSelected);
  addGuideLineCounted(line, doc);
  /* Two saved versions of every piece: as laid, and each piece 10 units further along. */
  (*doc)->versionLimit = 5;
  (*doc)->versionPieceCount = (int32_t)pieces.size();
  (*doc)->versionPieceArray = NewPtrClear((Size)(4 * pieces.size()));
  for (size_t k = 0; k < pieces.size(); k++) ((int32_t *)(*doc)->versionPieceArray)[k] = (*pieces[k])->id;
  for (int n = 0; n < 2; n++) {
    MrkVersionRec *v = addMarkerVersion(doc, 0);
    ASSERT_NE(v, nullptr);
    v->text[0] = 2;
    v->text[1] = 'V';
    v->text[2] = (char)('1' + n);
    for (size_t k = 0; k < pieces.size(); k++) {
      v->pieceInts[k] = (*pieces[k])->id;
      v->pieceX[k] = (*pieces[k])->position.x + 10.0 * n;
      v->pieceY[k] = (*pieces[k])->position.y;
    }
  }
  Bytes b = writeMarkerBytes();
  const std::string path = std::string(VESTAMO_SOURCE_DIR) + "/marker/files/tests/fixtures/placed.MRK";
  if (getenv("VESTAMO_WRITE_FIXTURES"))
    std::ofstream(path, std::ios::binary).write((const char *)b.data(), (std::streamsize)b.size());
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << path;
  Bytes fixture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  /* The checked-in copy holds what the generator writes now, piece for piece. */
  auto placedSection = [](const Bytes &f) {
    auto at = [&f](size_t k) {
      return (size_t)((uint32_t)f[k] << 24 | (uint32_t)f[k + 1] << 16 | (uint32_t)f[k + 2] << 8 | f[k + 3]);
    };
    return f.size() < 37 || at(29) > at(33) || at(33) > f.size() ? Bytes{}
                                                                  : Bytes(f.begin() + (long)at(29), f.begin() + (long)at(33));
  };
  EXPECT_FALSE(placedSection(b).empty());
  EXPECT_EQ(placedSection(fixture), placedSection(b)) << "VESTAMO_WRITE_FIXTURES=1 writes it anew";
  std::vector<std::pair<double, double>> laid;
  for (PatInstance **p : pieces) laid.emplace_back((*p)->position.x, (*p)->position.y);
  freshMarker();
  ASSERT_EQ(readMarkerBytes(fixture), 1);
  doc = gCurMarker;
  EXPECT_EQ((*doc)->garmentCount, 1);
  EXPECT_EQ((*doc)->pieceCount, 32);
  EXPECT_EQ((*doc)->versionCount, 2);
  std::vector<std::pair<double, double>> read;
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    read.emplace_back((*p)->position.x, (*p)->position.y);
  }
  std::sort(laid.begin(), laid.end());
  std::sort(read.begin(), read.end());
  EXPECT_EQ(read, laid);
  int lengthMarkers = 0;
  for (GuideLineRec **g = (*doc)->guides; g; g = (*g)->next) lengthMarkers += ((*g)->flags & kGuideSplit) != 0;
  EXPECT_EQ(lengthMarkers, 1);
}
// A cut line that cannot be built is told with the piece's name after marker's word for a
// piece and one blank, whether the marker's piece building or the shared seam upkeep finds it.
TEST_F(AddGarment, ACutLineThatCannotBeBuiltNamesThePiece) {
  const short resources = openMarkerResources(dir, {"strings.txt"}, "strings.rsrc");
  ASSERT_GE(resources, 0);
  writeShirtFiles(dir);
  const ProgramKind keptProgram = gProgram;
  gProgram = kProgramMarker;
  MGarmentRec **g = add("SHIRT.GAR", 0);
  ASSERT_NE(g, nullptr);
  ArticleRec **back = (*(*g)->garmentRec)->articles;
  while (back && strcmp((*back)->name, "BACK") != 0) back = (*back)->next;
  ASSERT_NE(back, nullptr);
  PatDoc **savedDoc = gCurPatDoc;
  gCurPatDoc = (*g)->patDoc;
  /* A 10 cm square whose cut line, 20 cm in from its outline, holds nothing. */
  const std::vector<DPoint> pts = {{0, 0}, {50, 0}, {50, 50}, {0, 50}};
  Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
  memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
  ASSERT_EQ(makePatFromPoints(gCurPatDoc, (long)pts.size(), h, 0), 1);
  DisposeHandle(h);
  PatRec **pat = (*gCurPatDoc)->firstPat;
  ASSERT_EQ(setPatName(pat, "SLEEVE"), 1);
  VertexRec *v = (*pat)->outline;
  do {
    v->outEdge->seamWidth = v->outEdge->ringSeamWidth = 100;
    v = v->next;
  } while (v != (*pat)->outline);
  (*pat)->upkeep |= kUpkeepHasSeam;
  (*pat)->seamMode |= kSeamExchanged;
  const std::string want = "The cut line of Piece 'SLEEVE' could not be built; ";
  auto message = [&](short entry) {
    AlertLogRec rec;
    EXPECT_EQ(alertLogCount(), 1);
    if (!alertLogGet(0, &rec)) return std::string();
    EXPECT_EQ(rec.entry, entry);
    Str255 text;
    GetIndString(text, 1000, entry);
    std::string s((const char *)text + 1, text[0]);
    const size_t at = s.find("^0");
    if (at != std::string::npos) s.replace(at, 2, std::string((const char *)rec.text + 1, rec.text[0]));
    return s;
  };
  alertLogClear();
  /* Stored after the garment's own pieces, as one piece more. */
  int32_t n = (*g)->pieceCount;
  EXPECT_EQ(addArticlePiece(back, pat, g, &n), 0);
  EXPECT_EQ(message(kMsgPieceCutLine).rfind(want, 0), 0u) << message(kMsgPieceCutLine);
  alertLogClear();
  (*pat)->seamMode &= (uint8_t)~kSeamExchanged;
  reportSeamError(pat, kSeamErrBuild);
  EXPECT_EQ(message(47).rfind(want, 0), 0u) << message(47);
  gCurPatDoc = savedDoc;
  gProgram = keptProgram;
  CloseResFile(resources);
}
