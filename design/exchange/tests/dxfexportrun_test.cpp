// The export of a garment through File > Export DXF's road (exportDxfFile after the options):
// block names of repeated patterns, mode 3 without grade rules, a turned pattern written
// unturned and mirrored, the warnings of an empty garment and a missing pattern, and the
// user's document left exactly as it was, also when the n-th allocation fails.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "design/commands/splitpat.h"
#include "design/exchange/dxfexport.h"
#include "design/exchange/dxfexportrun.h"
#include "design/exchange/dxfimport.h"
#include "design/exchange/dxfmessages.h"
#include "design/garments/sizepick.h"
#include "design/exchange/dxfreader.h"
#include "patmodel/annot.h"
#include "patmodel/garment.h"
#include "patmodel/patxform.h"
#include "patmodel/split.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/alerts.h"
#include "services/ui/osdialogs.h"
#include "services/ui/strutils.h"
#include "shell/windows/tests/windowstest.h"
#include "storage/commands/dxfcmds.h"
#include "storage/commands/filedialogs.h"

namespace {

namespace fs = std::filesystem;

// The path that the next save dialog is answered with. exportAs sets it before each export, and
// answerSave reads it.
std::string sAnswerPath;
// Takes the place of the save dialog through gFileDialogProc. It splits sAnswerPath into the
// volume and directory of its folder and a Pascal file name, and answers as if the user had
// confirmed. When the folder can't be resolved it returns 0 and leaves the reply untouched.
int answerSave(short, ConstStringPtr, FileReplyRec *reply, Boolean) {
  const fs::path p(sAnswerPath);
  int16_t v = 0;
  int32_t d = 0;
  if (PathToDirID(p.parent_path().c_str(), &v, &d) != noErr) return 0;
  reply->vol = v;
  reply->dirID = d;
  CopyCStringToPascal(p.filename().c_str(), reply->name);
  reply->good = 1;
  return 1;
}

/* What a document holds that the export must leave alone. */
std::string docSnapshot(PatDoc **doc) {
  // The state is flattened into one string so that a single comparison covers it, and a failed
  // test prints both versions. Numbers are written with the stream's default six significant
  // digits, so equal snapshots mean equality to that precision.
  std::ostringstream s;
  s << "next " << (*doc)->nextPatId << " " << (*doc)->nextAnnotId << ";";
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    s << (*p)->id << ":" << ((*p)->name ? (*p)->name : "") << " " << (int)(*p)->status << "/"
      << (int)(*p)->attrs << "/" << (int)(*p)->seamMode << "/" << (int)(*p)->upkeep << " rot "
      << (*p)->rotCos << "," << (*p)->rotSin << " off " << (*p)->pendingOffset.x << ","
      << (*p)->pendingOffset.y << " [";
    // The outline is a closed ring, so the walk ends when it meets its first vertex again; a null
    // link ends it too. The first vertex is read before any test, so each pattern needs an
    // outline.
    VertexRec *v = (*p)->outline;
    do {
      s << v->pos.x << "," << v->pos.y << " ";
      v = v->next;
    } while (v && v != (*p)->outline);
    s << "];";
  }
  // Annotations are recorded by id and order alone. An annotation that is added, dropped or moved
  // in the list shows up here, but a change of its text does not.
  for (AnnotRec *a = (*(*doc)->objLists)->annots; a; a = a->next) s << "annot " << a->id << ";";
  return s.str();
}

// Gives each test an empty temporary folder, a document in a window, and a garment with the sizes
// S, M and L as the current one. A test adds patterns with named, puts them into the garment with
// article, exports with exportAs and reads the result back with read.
class DxfExportRun : public WindowsTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(initSizeTables(), 1);  // the program's size-name buffers, made once
    WindowsTest::SetUp();
    // The process id in the folder name keeps test programs running at the same time apart.
    // Whatever an earlier process with the same id left there is removed first.
    dir_ = fs::path(::testing::TempDir()) / ("dxfexportrun_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    installDxfExchange();
    savedDialog_ = gFileDialogProc;
    gFileDialogProc = answerSave;
    alertLogClear();
    window_ = openWindow();
    doc_ = gCurPatDoc;
    gCurGarment = newGarment(1);
    ASSERT_NE(gCurGarment, nullptr);
    static const char *kSizes[] = {"S", "M", "L"};
    ASSERT_EQ(setGarmentSizes(3, 1, (char *const *)kSizes, gCurGarment), 1);
    CopyCStringToPascal("SHIRT.GAR", (*gCurGarment)->fileInfo.name);
    // The options are globals that outlive a test, so each one is set here. Tests start in mode 3
    // with a rule table and without a graded nest, and change only what they need.
    gDxfExportMode = 3;
    gDxfRulTable = 1;
    gDxfGradedNest = 0;
    gDxfPerSizeFiles = gDxfCutLineBoundary = gDxfCutLineInternal = 0;
    // With this flag on, the export writes one file for each pattern. It is off here, and the two
    // tests that need it turn it on around their exports.
    gXchCheck14 = 0;
  }
  // Runs even when a test stopped at a failed ASSERT. The allocation fault is disarmed first so
  // that none of the cleanup below runs under it, and the saved dialog procedure is put back for
  // whatever runs next.
  void TearDown() override {
    tbMemFailAfter(0, 0);
    gFileDialogProc = savedDialog_;
    resetDxfHooks();
    disposeGarment(gCurGarment);
    gCurGarment = nullptr;
    gCurPatDoc = nullptr;
    gCurPatWindow = nullptr;
    fs::remove_all(dir_);
    WindowsTest::TearDown();
  }
  // Adds a pattern with these corners and gives it the name. The pattern owns its name, so the old
  // one is disposed before a fresh heap copy takes its place.
  PatRec **named(const std::vector<DPoint> &pts, const char *name) {
    PatRec **p = addPat(pts);
    DisposePtr((*p)->name);
    (*p)->name = newCStrCopy(name);
    return p;
  }
  // Makes the pattern an article of the garment; the count is kept by hand beside addArticle. A
  // failed ASSERT here leaves only this helper, not the test that called it. Calling it twice with
  // one pattern gives two articles.
  void article(PatRec **p) {
    ASSERT_EQ(addArticle(gCurGarment, doc_, p), 1);
    (*gCurGarment)->articleCount++;
  }
  /* Exports into dir/name; the written file's text ("" when none). */
  std::string exportAs(const char *name) {
    sAnswerPath = (dir_ / name).string();
    // The export works on the current document and window, so both are set again before each run.
    gCurPatDoc = doc_;
    gCurPatWindow = window_;
    exportDxfFile();
    // This reads whatever lies at the path now. If the export writes nothing but an older file is
    // there, the old text comes back, which the termination test relies on.
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The caller owns the model and must give it to disposeDxfModel.
  static DxfModel *read(const std::string &text) { return readDXFFile(text.data(), (long)text.size()); }
  // Lists the names in the order of the file. A null model gives an empty list, so a failed read
  // shows up as a mismatch.
  static std::vector<std::string> blockNames(const DxfModel *m) {
    std::vector<std::string> v;
    for (int32_t i = 0; m && i < m->blocks.count; i++) v.push_back(dxfAt<DxfBlock>(m->blocks, i)->name);
    return v;
  }
  std::vector<int32_t> codes() const {
    std::vector<int32_t> v;
    for (long i = 0; i < dxfMessageCodeCount(); i++) v.push_back(dxfMessageCodeAt(i));
    return v;
  }
  fs::path dir_;
  FileDialogProcPtr savedDialog_ = nullptr;
  WindowPtr window_ = nullptr;
  PatDoc **doc_ = nullptr;
};

// The right angle is at the origin and the legs are 10 and 20 model units. A unit is 2 mm, so the
// piece is 20 by 40 mm in a metric file.
const std::vector<DPoint> kTriangle = {{0, 0}, {10, 0}, {0, 20}};
const std::vector<DPoint> kRect = {{100, 100}, {120, 100}, {120, 110}, {100, 110}};

TEST_F(DxfExportRun, RepeatedPatternsRulesOneAndTheDocumentUntouched) {
  PatRec **x = named(kTriangle, "X");
  PatRec **back = named(kRect, "BACK PART");
  article(x);
  article(back);
  article(x);
  const std::string before = docSnapshot(doc_);
  const std::string text = exportAs("SHIRT.DXF");
  ASSERT_FALSE(text.empty()) << "nothing written";
  EXPECT_EQ(docSnapshot(doc_), before);
  DxfModel *m = read(text);
  ASSERT_NE(m, nullptr);
  // Blocks follow the order of the articles, not of the patterns. The blank in BACK PART becomes
  // an underscore, and the second use of X gets the suffix _1 because block names must differ.
  EXPECT_EQ(blockNames(m), (std::vector<std::string>{"X", "BACK_PART", "X_1"}));
  EXPECT_EQ(m->inserts.count, 3);
  // No grade rules: every label is rule 1, and the table holds rule 1 with zero deltas.
  DxfBlock *b = dxfAt<DxfBlock>(m->blocks, 0);
  ASSERT_EQ(b->layers[1]->gradeLabels.count, 3);
  for (int32_t i = 0; i < b->layers[1]->gradeLabels.count; i++)
    EXPECT_STREQ(dxfAt<DxfText>(b->layers[1]->gradeLabels, i)->string, "# 1");
  disposeDxfModel(m);
  std::ifstream rul(dir_ / "SHIRT.RUL");
  std::stringstream r;
  r << rul.rdbuf();
  EXPECT_NE(r.str().find("GRADE RULE TABLE:SHIRT\n"), std::string::npos) << r.str();
  // One pair of deltas for each of the three sizes, all zero.
  EXPECT_NE(r.str().find("SIZE LIST:S M L\nRULE: DELTA 1 0.00, 0.00 0.00, 0.00 0.00, 0.00 \nEND\n"),
            std::string::npos) << r.str();
  EXPECT_EQ(r.str().find("RULE: DELTA 2"), std::string::npos) << "rule 1 stands for every point";
}

TEST_F(DxfExportRun, PieceNamesKeepTheirBlanksInTheirTexts) {
  // The block name is one word; the piece-name text, which an import names the piece by,
  // keeps the name as it was.
  article(named(kRect, "BACK  POCKET"));
  // The carriage return becomes an underscore in the block name and a blank in the piece text. The
  // trailing blank becomes a second underscore before the size, as in FLY_SHIELD__S, but is gone
  // from the piece text read back.
  article(named(kTriangle, "FLY\rSHIELD "));
  article(named(kRect, "BACK  POCKET"));
  struct Case {
    int32_t format;
    std::vector<std::string> blocks, pieces;
  } cases[] = {
      {3, {"BACK__POCKET", "FLY_SHIELD_", "BACK__POCKET_1"}, {"BACK  POCKET", "FLY SHIELD", "BACK  POCKET_1"}},
      {2,
       {"BACK__POCKET_S", "BACK__POCKET_M", "BACK__POCKET_L", "FLY_SHIELD__S", "FLY_SHIELD__M",
        "FLY_SHIELD__L", "BACK__POCKET_1_S", "BACK__POCKET_1_M", "BACK__POCKET_1_L"},
       {"BACK  POCKET", "BACK  POCKET", "BACK  POCKET", "FLY SHIELD", "FLY SHIELD", "FLY SHIELD",
        "BACK  POCKET_1", "BACK  POCKET_1", "BACK  POCKET_1"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.format);
    gDxfExportMode = c.format;
    // Mode 2 writes a block for each size, so three articles in three sizes give nine blocks. The
    // rule table goes with mode 3 only, where one block stands for all sizes.
    gDxfGradedNest = c.format == 2;
    gDxfRulTable = c.format == 3;
    DxfModel *m = read(exportAs("SHIRT.DXF"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(blockNames(m), c.blocks);
    std::vector<std::string> pieces;
    for (int32_t i = 0; i < m->blocks.count; i++) {
      DxfLayerSet *set = dxfAt<DxfBlock>(m->blocks, i)->layers[0];
      for (int32_t k = 0; k < set->texts.count; k++) {
        const std::string t = dxfAt<DxfText>(set->texts, k)->string;
        // The prefix "Piece Name: " is 12 characters long, so the rest is the name alone.
        if (t.rfind("Piece Name: ", 0) == 0) pieces.push_back(t.substr(12));
      }
    }
    EXPECT_EQ(pieces, c.pieces);
    disposeDxfModel(m);
  }
  gDxfGradedNest = 0;
}

TEST_F(DxfExportRun, APieceSplitOffAnArticlesPatternIsWrittenToo) {
  // BACK is the garment's article; Split Pattern cuts it in two along its split line, and the
  // new piece lies beside it in the document, named by the program, in no article.
  PatRec **back = named(kRect, "BACK");
  article(back);
  PatRec **hidden = named(kTriangle, "TWIN");
  (*hidden)->attrs |= kAttrLocked;  /* hidden by the hide command: not written, as in the SVG */
  Handle h = NewHandle((Size)(2 * sizeof(DPoint)));
  DPoint *pts = (DPoint *)*h;
  pts[0] = makeDPt(110, 110);
  pts[1] = makeDPt(110, 100);
  // The split line runs from the middle of the side at y 110 to the middle of the side at y 100.
  // Both parameters are 0.5, which gives x = 110 on each side and agrees with the two points in
  // the handle.
  newPatSplit(2, h, (*back)->outline->next->next->outEdge, (*back)->outline->outEdge, 0.5, 0.5);
  DisposeHandle(h);
  (*back)->seamMode |= kSeamFollows;  /* the pattern may be cut */
  ASSERT_EQ(splitPatAtSplit(back, 0), 1);
  PatRec **part = (*doc_)->firstPat;
  ASSERT_NE(part, back);
  const std::string partName = (*part)->name;
  const std::string text = exportAs("SHIRT.DXF");
  ASSERT_FALSE(text.empty());
  DxfModel *m = read(text);
  ASSERT_NE(m, nullptr);
  // The part that no article names is still written, after the article's pattern. TWIN is in the
  // document too, and its absence from this list is the check on hidden patterns.
  EXPECT_EQ(blockNames(m), (std::vector<std::string>{"BACK", partName})) << "both halves";
  EXPECT_EQ(m->inserts.count, 2);
  disposeDxfModel(m);
}

TEST_F(DxfExportRun, OneFilePerPatternWithItsOwnRuleTable) {
  article(named(kTriangle, "FRONT"));
  article(named(kRect, "BACK"));
  gXchCheck14 = 1;
  exportAs("SHIRT.DXF");
  gXchCheck14 = 0;
  auto text = [&](const char *name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  struct Case {
    const char *dxf, *rul, *block;
  } cases[] = {{"SHIRT.DXF", "SHIRT.RUL", "FRONT"}, {"SHIRT_1.DXF", "SHIRT_1.RUL", "BACK"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dxf);
    const std::string dxf = text(c.dxf);
    DxfModel *m = read(dxf);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(blockNames(m), std::vector<std::string>{c.block});
    disposeDxfModel(m);
    // Taking the last four characters off drops the extension, so the second file has to name its
    // table SHIRT_1 and not SHIRT.
    EXPECT_NE(dxf.find(std::string("GRADE RULE TABLE:") + std::string(c.dxf).substr(0, strlen(c.dxf) - 4) + "\n"),
              std::string::npos);
    const std::string rul = text(c.rul);
    EXPECT_NE(rul.find("RULE: DELTA 1 "), std::string::npos) << rul;
  }
}

TEST_F(DxfExportRun, OneFilePerPatternHoldsItsOwnSizesAlone) {
  article(named(kTriangle, "FRONT"));
  article(named(kRect, "BACK"));
  auto names = [&](const char *file) {
    std::ifstream in(dir_ / file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    DxfModel *m = read(s.str());
    std::vector<std::string> v = blockNames(m);
    disposeDxfModel(m);
    return v;
  };
  struct Case {
    int32_t format;
    uint8_t picks[3];  /* format 1: S, M, L chosen */
    std::vector<std::string> front, back;
  } cases[] = {
      {2, {0, 0, 0}, {"FRONT_S", "FRONT_M", "FRONT_L"}, {"BACK_S", "BACK_M", "BACK_L"}},
      {1, {0, 1, 1}, {"FRONT_M", "FRONT_L"}, {"BACK_M", "BACK_L"}},
      {1, {1, 0, 1}, {"FRONT_S", "FRONT_L"}, {"BACK_S", "BACK_L"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.format);
    // Both files go before each case. Otherwise a case that wrote nothing would read the blocks of
    // the case before it.
    fs::remove(dir_ / "SHIRT.DXF");
    fs::remove(dir_ / "SHIRT_1.DXF");
    gDxfExportMode = c.format;
    gDxfRulTable = 0;
    gDxfGradedNest = c.format == 2;
    static const char *kNames[] = {"S", "M", "L"};
    gSizePickCount = 3;
    gSizePickBase = 1;
    // The names are heap copies held by the global array, so the old entry is disposed before it
    // is replaced. The flags choose the sizes: 0, 1, 1 writes M and L and leaves S out.
    for (int32_t i = 0; i < 3; i++) {
      DisposePtr(gSizePickNames[i]);
      gSizePickNames[i] = newCStrCopy(kNames[i]);
      gSizePickFlags[i] = c.picks[i];
    }
    // Even with this option on, the chosen sizes of a pattern share that pattern's one file, as
    // the expected names show.
    gDxfPerSizeFiles = c.format == 1;
    gXchCheck14 = 1;
    exportAs("SHIRT.DXF");
    gXchCheck14 = 0;
    gDxfPerSizeFiles = 0;
    EXPECT_EQ(names("SHIRT.DXF"), c.front);
    EXPECT_EQ(names("SHIRT_1.DXF"), c.back);
  }
  for (int32_t i = 0; i < 3; i++) {
    DisposePtr(gSizePickNames[i]);
    gSizePickNames[i] = nullptr;
  }
  gSizePickCount = 0;
}

TEST_F(DxfExportRun, FreeAnnotationsLineByLineAndTheCutLineOptions) {
  article(named(kRect, "R"));
  AnnotRec *note = newAnnot();
  ASSERT_NE(note, nullptr);
  // Four bytes hold the two letters, the carriage return that parts the lines, and the closing
  // zero. textLen is 3 because it leaves the zero out.
  note->text = (char *)NewPtr(4);
  memcpy(note->text, "A\rB", 4);
  note->textLen = 3;
  note->textRect = Rect{40, 30, 60, 90};  // top, left, bottom, right
  addAnnotToDoc(doc_, note);
  AnnotRec *hidden = newAnnot();
  ASSERT_NE(hidden, nullptr);
  hidden->flags |= kAnnotHidden;
  addAnnotToDoc(doc_, hidden);
  // The cut-line options on a pattern without seam allowance change nothing about its outline.
  for (uint8_t option : {0, 1}) {
    SCOPED_TRACE(option);
    gDxfCutLineBoundary = option;
    // Exactly one of the two options is on in each pass.
    gDxfCutLineInternal = (uint8_t)!option;
    DxfModel *m = read(exportAs("NOTE.DXF"));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->blocks.count, 1);
    // Four corners and the first one repeated to close the outline.
    EXPECT_EQ(dxfAt<DxfPolyline>(dxfAt<DxfBlock>(m->blocks, 0)->layers[0]->polylines, 0)->vertices.count, 5);
    std::vector<std::string> lines;
    std::vector<double> ys;
    for (int32_t i = 0; i < m->headerTexts.count; i++) {
      DxfText *t = dxfAt<DxfText>(m->headerTexts, i);
      if (t->x == 60) {  // 30 model units, 60 mm
        lines.push_back(t->string);
        ys.push_back(t->y);
      }
    }
    ASSERT_EQ(lines, (std::vector<std::string>{"A", "B"})) << "the hidden one stays out";
    // The first line lies at the top of the rectangle, 40 units or 80 mm. The second lies one line
    // spacing s further down, at (40 + s) * 2 mm.
    const double s = (double)annotLineSpacing(annotLineHeight(note));
    EXPECT_NEAR(ys[0], -80, 1e-9) << "the reader gives y down again";
    EXPECT_NEAR(ys[1], -(40 + s) * 2, 1e-9);
    disposeDxfModel(m);
  }
  gDxfCutLineBoundary = gDxfCutLineInternal = 0;
}

TEST_F(DxfExportRun, ATurnedPatternIsWrittenUnturnedAndMirrored) {
  PatRec **t = named(kTriangle, "T");
  article(t);
  // Turned by 30 degrees as the rotation command does.
  const double c = cos(M_PI / 6), s = sin(M_PI / 6);
  ASSERT_EQ(rotatePat(t, DPoint{5, 10}, c, s), 1);
  addPatFamilyRotation(t, c, s, 1);
  gDxfExportMode = 1;
  gDxfRulTable = 0;
  // Taken after the turn, so the export has to leave the pattern turned. The units set in the loop
  // are not part of the snapshot, which keeps it valid for both passes.
  const std::string before = docSnapshot(doc_);
  for (uint8_t units : {kUnitsImperial, kUnitsMetric}) {
    SCOPED_TRACE(units);
    (*doc_)->units = units;
    const std::string text = exportAs("T.DXF");
    EXPECT_NE(text.find(units == kUnitsMetric ? "Units: Metric" : "Units: English"), std::string::npos);
    DxfModel *m = read(text);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(docSnapshot(doc_), before);
    ASSERT_EQ(m->blocks.count, 1);
    DxfLayerSet *boundary = dxfAt<DxfBlock>(m->blocks, 0)->layers[0];
    ASSERT_EQ(boundary->polylines.count, 1);
    DxfPolyline *pl = dxfAt<DxfPolyline>(boundary->polylines, 0);
    ASSERT_EQ(pl->vertices.count, 4);
    std::vector<DPoint> pts;
    // The fourth vertex repeats the first to close the outline, so the three corners are enough.
    for (int32_t i = 0; i < 3; i++) {
      DxfVertex *v = dxfAt<DxfVertex>(pl->vertices, i);
      pts.push_back({v->x, v->y});
    }
    // The reader turns y back (y down), so the file's points come in as the unturned triangle
    // (2 by 4 cm) mirrored top to bottom: the right angle is at the corner with the largest y,
    // and the legs are 20 and 40 mm, or 2 / 2.54 and 4 / 2.54 inches.
    const double unit = units == kUnitsMetric ? 10.0 : 1.0 / 2.54;
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (DPoint p : pts) {
      minX = fmin(minX, p.x), maxX = fmax(maxX, p.x), minY = fmin(minY, p.y), maxY = fmax(maxY, p.y);
    }
    // The width tells whether the turn was undone. Still turned by 30 degrees, the triangle would
    // reach from -10 to 8.66 units across, about 37 mm instead of 20.
    EXPECT_NEAR(maxX - minX, 2 * unit, 2e-3);
    EXPECT_NEAR(maxY - minY, 4 * unit, 2e-3);
    int atCorner = 0;
    for (DPoint p : pts) atCorner += fabs(p.x - minX) < 2e-3 && fabs(p.y - maxY) < 2e-3;
    EXPECT_EQ(atCorner, 1) << "the right angle ends at the mirrored corner";
    disposeDxfModel(m);
  }
}

TEST_F(DxfExportRun, EmptyGarmentAndMissingPatternsAreWarned) {
  EXPECT_EQ(exportAs("EMPTY.DXF"), "") << "no article: nothing to write";
  EXPECT_FALSE(fs::exists(dir_ / "EMPTY.DXF"));
  EXPECT_EQ(codes(), (std::vector<int32_t>{46}));
  AlertLogRec said;
  ASSERT_EQ(alertLogCount(), 1) << "the user is told why nothing was written";
  ASSERT_TRUE(alertLogGet(0, &said));
  // Alert texts are Pascal strings: the length is in byte 0 and the characters start at byte 1.
  EXPECT_EQ(std::string((const char *)said.text + 1, said.text[0]), "Garment is empty!");
  PatRec **a = named(kRect, "A");
  article(a);
  // An article whose pattern is no longer in its document.
  ArticleRec **gone = newArticle();
  DisposePtr((*gone)->name);
  (*gone)->name = newCStrCopy("GONE");
  (*gone)->fileInfo = (*doc_)->fileInfo;
  (*gone)->patId = 999;
  (*(*gCurGarment)->articles)->next = gone;
  (*gCurGarment)->articleCount++;
  alertLogClear();
  DxfModel *m = read(exportAs("ONE.DXF"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(blockNames(m), (std::vector<std::string>{"A"})) << "the other articles still go out";
  disposeDxfModel(m);
  // Code 46 from the first export is no longer listed, so the codes are those of the latest export
  // alone.
  EXPECT_EQ(codes(), (std::vector<int32_t>{47}));
  std::string shown;
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec rec;
    if (alertLogGet(i, &rec) && rec.kind == kAlertLogInternal)
      shown += std::string((const char *)rec.text + 1, rec.text[0]);
  }
  EXPECT_NE(shown.find("GONE"), std::string::npos) << "shown after the export, naming the article: " << shown;
  // The garment emptied: warning 46.
  disposeArticleList((*gCurGarment)->articles);
  (*gCurGarment)->articles = nullptr;
  (*gCurGarment)->articleCount = 0;
  // Calls the writer through its hook, without the file dialog. The name is a Pascal string of
  // length 1 holding X.
  gDxfHooks.writeDxfGarment(0, (ConstStringPtr) "\x01X", 0, 0);
  EXPECT_EQ(codes(), (std::vector<int32_t>{46}));
}

/* A termination request while the file is written ends the export: the file it would
   replace keeps its old bytes and no temporary file is left beside it. */
TEST_F(DxfExportRun, ATerminationRequestLeavesTheOldFileWhole) {
  article(named(kTriangle, "X"));
  article(named(kRect, "BACK"));
  // The temporary stream is closed at the end of this statement, so the old file is complete on
  // disk before the export starts.
  std::ofstream(dir_ / "SHIRT.DXF", std::ios::binary) << "the old export";
  // The request stays pending through the whole export, until tbTerminationAnswered clears it.
  tbNoteTerminationSignal();
  const std::string text = exportAs("SHIRT.DXF");
  tbTerminationAnswered();
  EXPECT_EQ(text, "the old export");
  std::vector<std::string> left;
  for (const auto &e : fs::directory_iterator(dir_)) left.push_back(e.path().filename().string());
  // The listing must hold the old file alone, so a rule table written beside it would fail the
  // test as well.
  EXPECT_EQ(left, std::vector<std::string>{"SHIRT.DXF"});
  /* Answered, the same export writes the file. */
  EXPECT_NE(exportAs("SHIRT.DXF"), "the old export");
}

TEST_F(DxfExportRun, FailingAllocationsLeaveTheDocumentAsItWas) {
  PatRec **x = named(kTriangle, "X");
  PatRec **r = named(kRect, "R");
  article(x);
  article(r);
  (*r)->pendingOffset = DPoint{30, 40};
  AnnotRec *note = newAnnot();
  ASSERT_NE(note, nullptr);
  addAnnotToDoc(doc_, note);
  const std::string before = docSnapshot(doc_);
  // Each pass makes a later allocation fail, so the export is broken off at one point after
  // another. The sweep ends with the first run that finishes before its fault is reached.
  for (long nth = 1;; nth++) {
    SCOPED_TRACE(nth);
    tbMemFailAfter(nth, 0);
    exportAs("FAIL.DXF");
    const bool fired = tbMemFaultFired();
    tbMemFailAfter(0, 0);
    ASSERT_EQ(docSnapshot(doc_), before);
    // A broken-off export must also put its own globals back, or the next pass would start from
    // stale ones.
    EXPECT_EQ(gExportPatCount, 0);
    EXPECT_EQ(gExportBlockStart, nullptr);
    if (!fired) break;
    // A bound for the case where every run still hits its fault; the test then fails instead of
    // looping forever.
    ASSERT_LT(nth, 5000) << "the sweep does not end";
  }
}

}  // namespace
