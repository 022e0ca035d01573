// The Gerber import: the version rule shared by the chooser and the lookup by name, the
// quantity forms, a model's pieces into garment articles with their materials, the export data
// road, and the pieces of one data file.
#include <cstring>
#include <string>
#include <vector>

#include "design/exchange/gerberalerts.h"
#include "design/exchange/gerberchooser.h"
#include "design/exchange/gerberfile.h"
#include "design/exchange/gerberimport.h"
#include "design/exchange/gerberpiece.h"
#include "dxftranslatetest.h"
#include "gerbertest.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/sizelists.h"
#include "services/prefs/prefsglobals.h"

using gerberfix::Bytes;
using gerberfix::CtlEntry;
using gerberfix::DataObject;
using gerberfix::ModelPiece;

namespace {

// Sends the entries through their byte form and the real parser, so the tests work on a catalog as
// it would come from disk. The caller disposes the result.
GerberCatalog *catalogOf(const std::vector<CtlEntry> &entries) {
  Bytes b = gerberfix::catalog(entries);
  return parseGerberCatalog("piece.ctl", b.data(), (long)b.size());
}

}  // namespace

TEST(GerberPickList, OneRowPerNameWithTheVersionTheLookupFinds) {
  struct Case {
    std::vector<std::pair<std::string, uint16_t>> entries;  // name, version key
    std::vector<std::pair<std::string, int32_t>> rows;      // name, entry index
  };
  const Case cases[] = {
      // Several entries with key 0: the last of them.
      {{{"A", 1}, {"A", 0}, {"B", 2}, {"A", 0}, {"B", 3}}, {{"A", 3}, {"B", 4}}},
      // No entry with key 0: the last entry, not the first.
      {{{"C", 5}, {"C", 6}, {"C", 7}}, {{"C", 2}}},
      // One key-0 entry before later versions still wins.
      {{{"D", 0}, {"D", 4}}, {{"D", 0}}},
  };
  // In the first case A stands at 0, 1 and 3 with keys 1, 0 and 0, so entry 3 wins. B stands at 2
  // and 4 without a zero key, so its last entry, 4, wins. The rows keep the order in which the
  // names first appear.
  for (const Case &c : cases) {
    std::vector<CtlEntry> ctl;
    for (auto &e : c.entries) {
      CtlEntry x;
      x.name = e.first;
      x.versionKey = e.second;
      ctl.push_back(x);
    }
    GerberCatalog *cat = catalogOf(ctl);
    ASSERT_NE(cat, nullptr);
    PickList *list = buildPickList(cat);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, (int32_t)c.rows.size());
    for (size_t i = 0; i < c.rows.size(); i++) {
      EXPECT_STREQ(list->items[i].name, c.rows[i].first.c_str());
      EXPECT_EQ(list->items[i].index, c.rows[i].second) << c.rows[i].first;
      // The lookup by name must give the same entry as the row; otherwise a piece picked in the
      // chooser and the same piece named by a model could come from different versions.
      EXPECT_EQ(findCatalogEntry(c.rows[i].first.c_str(), cat), c.rows[i].second);
      EXPECT_EQ(list->items[i].chosen, 0);
    }
    EXPECT_EQ(findCatalogEntry("NOPE", cat), -1);
    disposePickList(list);
    disposeGerberCatalog(cat);
  }
}

TEST(GerberPickList, RowsStopAtTheListDataLimit) {
  // The list lives on the stack and its items belong to the vector, so it is not passed to
  // disposePickList.
  PickList list;
  std::vector<PickItem> items(2000);
  // Twenty letters in each name make every row weigh the 20 bytes counted on below: 1638 * 20 =
  // 32760 fits, 1639 * 20 = 32780 does not.
  for (PickItem &it : items) snprintf(it.name, sizeof it.name, "%s", "ABCDEFGHIJKLMNOPQRST");
  list.count = (int32_t)items.size();
  list.items = items.data();
  // 20 bytes a row: 1638 rows fit in 32767 bytes, the 1639th passes.
  EXPECT_EQ(chooserRowsThatFit(&list), 1638);
  // A short list is limited by its own count and not by the space.
  list.count = 10;
  EXPECT_EQ(chooserRowsThatFit(&list), 10);
}

TEST(GerberQuantities, AcceptedFormsAndRefusals) {
  struct Case {
    int32_t q[4];
    int ok;
    int32_t quantity, second;
    int flag;
  };
  // The accepted forms are all zeros, a first quantity alone, or a first with either a second or a
  // third. Second and third together, a second without a first, and any fourth are refused. A
  // third quantity is stored in the same field as a second and told apart by the flag.
  const Case cases[] = {
      {{0, 0, 0, 0}, 1, 1, 0, 0},  {{3, 0, 0, 0}, 1, 3, 0, 0}, {{2, 1, 0, 0}, 1, 2, 1, 0},
      {{2, 0, 1, 0}, 1, 2, 1, 1},  {{1, 1, 1, 0}, 0, 1, 0, 0}, {{0, 1, 0, 0}, 0, 1, 0, 0},
      {{1, 0, 0, 1}, 0, 1, 0, 0},
  };
  for (const Case &c : cases) {
    ArticleRec **a = newArticle();
    ASSERT_NE(a, nullptr);
    // Remembers what a new article starts with, because a refused form and a zero first quantity
    // both have to leave that value alone.
    const int32_t before = (*a)->quantity;
    EXPECT_EQ(setArticleQuantities(a, c.q[0], c.q[1], c.q[2], c.q[3]), c.ok);
    EXPECT_EQ((*a)->quantity, c.ok && c.q[0] ? c.quantity : before);
    EXPECT_EQ((*a)->quantity2, c.second);
    // Bit 0x02 of value3 marks that quantity2 came from the third number: {2, 1, 0, 0} and {2, 0,
    // 1, 0} both store 1 there, and only the second sets the bit.
    EXPECT_EQ(((*a)->value3 & 0x02) != 0, c.flag != 0);
    disposeArticle(a);
  }
  GerberModelPiece bad = {};
  bad.quantity[0] = bad.quantity[1] = bad.quantity[2] = 1;
  clearGerberWarnings();
  // The refused form 1, 1, 1 is counted as a warning even when there is no article to fill.
  applyModelQuantities(nullptr, &bad);
  EXPECT_EQ(gGerberWarnings.badQuantity, 1);
}

/* A storage area in the test's folder, a garment and a pattern window stand-in (the current
   document), and the import state pointed at the folder. */
class GerberModelTest : public DxfTranslateTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(initSizeTables(), 1);  // the program's size-name buffers, made once
    DxfTranslateTest::SetUp();
    folder.make();
    gCurGarment = newDefaultGarment();
    ASSERT_NE(gCurGarment, nullptr);
    // Warning counters are global and add up, so they start from zero for the exact counts the
    // tests expect.
    clearGerberWarnings();
    gGerberImport.vol = folder.vol;
    gGerberImport.dirID = folder.dirID;
    // Marks the folder as already known, which the size-code step relies on; the piece command
    // asks for one all the same.
    gGerberImport.haveFolder = 1;
    gGerberImport.fromExport = 0;
  }
  void TearDown() override {
    // The garment goes first and its global is cleared, so nothing in the base class's teardown
    // can meet a pointer to a disposed garment.
    disposeGarment(gCurGarment);
    gCurGarment = nullptr;
    gGerberImport = GerberImportState{};
    folder.remove();
    DxfTranslateTest::TearDown();
  }
  // Follows the next links, so the vector has the order of the garment's list and can be compared
  // with lookups by index.
  std::vector<ArticleRec **> articles() const {
    std::vector<ArticleRec **> v;
    for (ArticleRec **a = (*gCurGarment)->articles; a; a = (*a)->next) v.push_back(a);
    return v;
  }
  // Imports graded pieces of three sizes into the current document. A failed ASSERT here leaves
  // only this helper, and the calling test goes on to its own checks.
  void importPieces(const std::vector<std::string> &names) {
    for (const std::string &n : names) {
      Bytes b = gerberfix::piece(gerberfix::gradedPiece(n));
      ASSERT_EQ(importGerberPiece(0, n.c_str(), 1, 2, b.data(), (long)b.size()), 1);
    }
  }
  // The record returned belongs to the caller, who releases it with disposeGerberModelRec.
  GerberModelRec modelOf(const std::vector<ModelPiece> &pieces) {
    Bytes b = gerberfix::model("SHIRT", pieces);
    GerberModelRec rec;
    EXPECT_EQ(readGerberModelRec(0, b.data(), (long)b.size(), &rec), 1);
    return rec;
  }
  GerberFolder folder;
};

TEST_F(GerberModelTest, MissingPieceLeavesNoGapAndMaterialsMakeCopies) {
  importPieces({"FRONT", "SLEEVE"});  // BACK's object is missing
  ModelPiece front{"FRONT"}, back{"BACK"}, sleeve{"SLEEVE"};
  front.materials = "1";
  // The length 3 is given because a string built from a plain literal would end at the zero byte.
  // The literal is split since "\03" would be read as a single octal escape. The model entry then
  // holds the materials 1, nothing and 3, which make two articles.
  sleeve.materials = std::string("1\0" "3", 3);
  // Together with the next line this gives the form 2, 0, 1, 0, so both copies of SLEEVE must
  // carry quantity 2, second quantity 1 and the flag.
  sleeve.q[0] = 2;
  sleeve.q[2] = 1;
  GerberModelRec rec = modelOf({front, back, sleeve});
  setGarmentFromModel(&rec);
  disposeGerberModelRec(&rec);
  // The missing piece is reported by name and the loop goes on to SLEEVE, which stands behind it
  // in the model.
  EXPECT_EQ(gerberLastAlert(), std::string("BACK: ") + kGerberSetGarmentInfo);
  std::vector<ArticleRec **> a = articles();
  // One article for FRONT, none for BACK and two for SLEEVE.
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ((*gCurGarment)->articleCount, 3);
  const char *names[] = {"FRONT", "SLEEVE", "SLEEVE"};
  const char *materials[] = {"1", "1", "3"};
  for (size_t i = 0; i < a.size(); i++) {
    EXPECT_STREQ((*a[i])->name, names[i]);
    EXPECT_STREQ((*a[i])->text2, materials[i]);
    // The index lookup and the list must agree, which they would not if BACK had used up an index.
    EXPECT_EQ(getArticleFromIndex((int32_t)i, gCurGarment), a[i]);
  }
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ((*a[i])->quantity, 2);
    EXPECT_EQ((*a[i])->quantity2, 1);
    EXPECT_NE((*a[i])->value3 & 0x02, 0);
  }
  // The sizes come from the imported pieces, whose fixture has the labels S, M and L.
  EXPECT_EQ((*gCurGarment)->sizeCount, 3);
  EXPECT_EQ(gGerberWarnings.badQuantity, 0);
}

TEST_F(GerberModelTest, ObjectsAreFoundThroughCatalogOrExportData) {
  std::vector<DataObject> pieces = {{"FRONT", gerberfix::piece(gerberfix::squarePiece("FRONT"))}};
  folder.put("piece001.pce", gerberfix::dataFile(pieces));
  std::vector<CtlEntry> ctl = gerberfix::catalogFor(pieces);
  folder.put("piece.ctl", gerberfix::catalog(ctl));
  // Stored only as export data, so the catalog road must miss it and the export road must find it.
  folder.put("SLEEVE.tmp", gerberfix::exportFile(20, "SLEEVE", gerberfix::piece(gerberfix::squarePiece("SLEEVE"))));
  long err = 0;
  GerberCatalog *cat = readGerberCatalog("piece.ctl", folder.vol, folder.dirID, &err);
  ASSERT_NE(cat, nullptr);
  EXPECT_EQ(importGerberObject("FRONT", folder.vol, folder.dirID, cat, kGerberPiece, -1, 0), 1);
  EXPECT_NE(findPatByName("FRONT", gCurPatDoc), nullptr);
  // With a real catalog there is no falling back to the export file in the same folder: the call
  // fails and the object is counted as missing.
  EXPECT_EQ(importGerberObject("SLEEVE", folder.vol, folder.dirID, cat, kGerberPiece, -1, 0), 0);
  EXPECT_EQ(gGerberWarnings.missingObject, 1);
  disposeGerberCatalog(cat);
  // The scan gives the export files in the form of a catalog, so the same import call works on it;
  // the last argument, 1, says that the entries are export data.
  GerberCatalog *exp = scanGerberExportData(kGerberPiece, folder.vol, folder.dirID, &err);
  ASSERT_NE(exp, nullptr);
  EXPECT_EQ(importGerberObject("SLEEVE", folder.vol, folder.dirID, exp, kGerberPiece, -1, 1), 1);
  EXPECT_NE(findPatByName("SLEEVE", gCurPatDoc), nullptr);
  disposeGerberCatalog(exp);
}

/* With the cut-line preference the finishing step builds and shows again the cut lines of
   the seamed pieces (here one dropped after its import), and only theirs; without it the
   patterns stay as they are. */
TEST_F(GerberModelTest, TheCutLinePreferenceShowsTheSeamedPiecesCutLines) {
  // The preference is a global that outlives the test, so it is put back at the end.
  const uint8_t keep = gViewFlag27;
  for (uint8_t on : {0, 1}) {
    gViewFlag27 = on;
    gerberfix::Piece seamed = gerberfix::squarePiece("SEAMED");
    seamed.seamCount = 1;
    gerberfix::Seam all;
    all.span = 5;
    all.widthFlag = 1;
    all.width = 3937;  /* a centimetre */
    seamed.seams = {all};
    std::vector<DataObject> pieces = {{"SEAMED", gerberfix::piece(seamed)},
                                      {"PLAIN", gerberfix::piece(gerberfix::squarePiece("PLAIN"))}};
    Bytes file = gerberfix::dataFile(pieces);
    ASSERT_EQ(importGerberPieceFile(file.data(), (long)file.size()), 1);
    PatRec **s = findPatByName("SEAMED", gCurPatDoc), **plain = findPatByName("PLAIN", gCurPatDoc);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE((*s)->cutLine, nullptr) << "the import built it";
    // Undoes what the import built and marks the seam as stale, so a cut line found afterwards can
    // only come from showImportedCutLines.
    dropCutLineQuiet(s);
    (*s)->status = (uint8_t)(((*s)->status & ~kStatusSeamShown) | kStatusSeamStale);
    showImportedCutLines(gCurPatDoc);
    EXPECT_EQ((*s)->cutLine != nullptr, on != 0) << "preference " << (int)on;
    EXPECT_EQ(((*s)->status & kStatusSeamShown) != 0, on != 0);
    // PLAIN has no seam, so it stays without a cut line under either value of the preference.
    EXPECT_EQ((*plain)->cutLine, nullptr);
    EXPECT_EQ((*plain)->status & kStatusSeamShown, 0);
    // Both patterns are removed before the second pass, so that findPatByName cannot return those
    // of the first.
    for (PatRec **p : {s, plain}) deletePat(p, 1);
  }
  gViewFlag27 = keep;
}

TEST_F(GerberModelTest, PieceFileImportsEveryObjectAndStopsAtAShortOne) {
  std::vector<DataObject> pieces = {{"FRONT", gerberfix::piece(gerberfix::squarePiece("FRONT"))},
                                    {"BACK", gerberfix::piece(gerberfix::gradedPiece("BACK"))}};
  Bytes file = gerberfix::dataFile(pieces);
  EXPECT_EQ(importGerberPieceFile(file.data(), (long)file.size()), 1);
  EXPECT_NE(findPatByName("FRONT", gCurPatDoc), nullptr);
  EXPECT_NE(findPatByName("BACK", gCurPatDoc), nullptr);
  // The directory still gives BACK's full size, so with 40 bytes gone from the end its object
  // reaches past the data. Both names are in the document from the first import, so only the
  // result and the alert are checked.
  Bytes cut(file.begin(), file.end() - 40);
  EXPECT_EQ(importGerberPieceFile(cut.data(), (long)cut.size()), 0);
  EXPECT_FALSE(gerberLastAlert().empty());
}

namespace {
// The hooks are plain function pointers and can't capture the test's variables, so folder, answers
// and counters are kept at file level. Each test sets what it uses before installing them.
short sFolderVol = 0;
long sFolderDir = 0;
int sAsked = 0, sChooserRuns = 0;
int answerFolder(short *vol, long *dirID) {
  sAsked++;
  *vol = sFolderVol;
  *dirID = sFolderDir;
  return 1;
}
// Leaves the outputs alone and answers 0, which the command takes as a cancel.
int cancelFolder(short *, long *) {
  sAsked++;
  return 0;
}
PickList *cancelChooser(const GerberCatalog *, int, int32_t, int) {
  sChooserRuns++;
  // A null list is how the chooser reports a cancel.
  return nullptr;
}
}  // namespace

/* The command's road up to the chooser with the dialogs answered: a cancel at the folder or in
   the chooser ends it with nothing changed, and a folder without the catalog or export data
   gives the named alert. */
TEST_F(GerberModelTest, CancelsAndAMissingCatalogChangeNothing) {
  // The hooks are global as well; both are saved here and restored at the end of the test.
  auto *askWas = gGerberAskFolderHook;
  auto *chooseWas = gChooseCatalogItemsHook;
  sFolderVol = folder.vol;
  sFolderDir = folder.dirID;
  // The counters are shared by the tests of this file, so they are cleared before the first
  // command.
  sAsked = sChooserRuns = 0;
  PatDoc **doc = gCurPatDoc;
  GarmentRec **garment = gCurGarment;
  gGerberAskFolderHook = cancelFolder;
  EXPECT_EQ(importGerberCmd(kGerberPiece), 0);
  EXPECT_EQ(sAsked, 1);
  gGerberAskFolderHook = answerFolder;
  gChooseCatalogItemsHook = cancelChooser;
  // The folder is still empty at this point, so the command has to stop with the alert before it
  // reaches the chooser.
  EXPECT_EQ(importGerberCmd(kGerberPiece), 0);  // no catalog, no export data
  EXPECT_EQ(gerberLastAlert(),
            "piece.ctl:   Piece catalog file could not be found or opened.  Can't import.");
  EXPECT_EQ(sChooserRuns, 0);
  // Filled only now, after the empty-folder check, so the same folder serves both halves of the
  // test.
  gerberfix::writeStorageArea(folder.dir);
  for (int32_t kind : {kGerberPiece, kGerberModel}) {
    alertLogClear();
    EXPECT_EQ(importGerberCmd(kind), 0);
    EXPECT_TRUE(gerberAlerts().empty());
  }
  // One run for pieces and one for models, which shows that both commands got past the catalog and
  // were stopped by the chooser.
  EXPECT_EQ(sChooserRuns, 2);
  // Comparing the handles catches a document or garment that was replaced; the two checks that
  // follow catch one that was filled.
  EXPECT_EQ(gCurPatDoc, doc);
  EXPECT_EQ(gCurGarment, garment);
  EXPECT_EQ((*doc)->firstPat, nullptr);
  EXPECT_EQ((*garment)->articleCount, 0);
  // The size-code step takes the remembered folder without asking.
  const int asked = sAsked;
  EXPECT_EQ(importGerberCmd(kGerberSizeCode), 0);
  EXPECT_EQ(sAsked, asked);
  gGerberAskFolderHook = askWas;
  gChooseCatalogItemsHook = chooseWas;
}

namespace {
std::string sGarmentFile;
long recordGarment(ConstStringPtr name) {
  // The name is a Pascal string: byte 0 holds the length and the characters start at byte 1.
  sGarmentFile.assign((const char *)name + 1, name[0]);
  return 0;  // refused: the import stops before anything is made
}
// Marks the first row as chosen and hands the list over, as if the user had picked it and
// confirmed.
PickList *chooseFirst(const GerberCatalog *cat, int, int32_t, int) {
  PickList *list = buildPickList(cat);
  if (list && list->count) list->items[0].chosen = 1;
  return list;
}
}  // namespace

/* A model's name from the catalog names the garment file only through the file-name
   sanitiser: no folder separators, no leading dots, no control characters. */
TEST_F(GerberModelTest, ModelNameIsSanitisedBeforeItNamesTheGarmentFile) {
  auto *askWas = gGerberAskFolderHook;
  auto *chooseWas = gChooseCatalogItemsHook;
  auto *garmentWas = gGerberNewGarmentHook;
  sFolderVol = folder.vol;
  sFolderDir = folder.dirID;
  gGerberAskFolderHook = answerFolder;
  gChooseCatalogItemsHook = chooseFirst;
  gGerberNewGarmentHook = recordGarment;
  // In the first case each slash becomes a dash, giving "..-..-etc-SH", and the leading dots are
  // dropped. In the second the control character disappears; its literal is split so that the B is
  // not read as part of the hex escape. In the third nothing is left, so the name falls back to
  // MODEL.
  struct Case {
    const char *model, *file;
  } cases[] = {{"../../etc/SH", "-..-etc-SH.GAR"}, {"A\x01" "B", "AB.GAR"}, {"..", "MODEL.GAR"}};
  for (const Case &c : cases) {
    std::vector<DataObject> models = {{c.model, gerberfix::model(c.model, {ModelPiece{"FRONT"}})}};
    // Both files are written again for each case, so the catalog has a single model and
    // chooseFirst must take it.
    folder.put("model001.mod", gerberfix::dataFile(models));
    folder.put("model.ctl", gerberfix::catalog(gerberfix::catalogFor(models)));
    // Cleared so that a command which did not reach the hook can't pass with the name of the case
    // before.
    sGarmentFile.clear();
    // The command answers 1 although the hook refused the garment; the name it recorded is what
    // the test is after.
    EXPECT_EQ(importGerberCmd(kGerberModel), 1);
    EXPECT_EQ(sGarmentFile, c.file) << c.model;
  }
  gGerberAskFolderHook = askWas;
  gChooseCatalogItemsHook = chooseWas;
  gGerberNewGarmentHook = garmentWas;
}
