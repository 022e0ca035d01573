// The Gerber import in the whole program, under an event script: File > Import > Gerber models
// with the storage folder, the chooser and the garment's file answered by posted events, the
// document saved; then Import > Gerber alterations gives the patterns their second set. The
// saved garment is read back with its articles, quantities and materials.
#include "design/tests/importmenu.h"
#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"

#include <string.h>

#include <filesystem>

#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/grule.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelists.h"
#include "patmodel/garment.h"
#include "storage/files/docfiles.h"
#include "storage/garfile/garfile.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"

namespace {

std::string shirtArea() {
  return std::string(VESTAMO_RESOURCE_SOURCES) + "/../../design/exchange/tests/fixtures/gerber/SHIRT";
}

struct CliRun {
  int exitCode = -1;
  std::string out, err;
};

CliRun runImport(const RunFolder &folder, const std::vector<std::string> &args) {
  static int nRun = 0;
  const std::string outPath = folder.path("stdout" + std::to_string(++nRun) + ".txt");
  Started run = start(folder, "", args, "headless", "", {}, outPath);
  CliRun r;
  r.exitCode = finish(run);
  r.out = readFile(outPath);
  r.err = readFile(run.errPath);
  return r;
}

TEST(GerberImportCommandLine, ModelPiecesAndGarmentAreSummarised) {
  RunFolder folder("gerber_cli");
  CliRun r = runImport(folder, {"--import", shirtArea(), "--kind", "gerber", "--print-summary"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"patterns\":3,\"pieces\":[{\"name\":\"FRONT\",\"sizes\":4},{\"name\":\"BACK\",\"sizes\":4},"
            "{\"name\":\"SLEEVE\",\"sizes\":4}],\"garment\":{\"articles\":4,\"sizes\":4,"
            "\"materials\":[\"1\",\"1\",\"1\",\"3\"]}}\n");
  r = runImport(folder, {"--import", shirtArea(), "--kind", "gerber", "--pieces", "--choose", "SLEEVE",
                         "--print-summary"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "{\"patterns\":1,\"pieces\":[{\"name\":\"SLEEVE\",\"sizes\":4}]}\n");
  r = runImport(folder, {"--import", shirtArea() + "/piece001.pce", "--print-summary"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\"patterns\":3"), std::string::npos) << r.out;
  EXPECT_EQ(runImport(folder, {"--import", shirtArea(), "--kind", "gerber", "--choose"}).exitCode, 2);
  /* --out saves the imported document; a folder that is not there writes nothing. */
  r = runImport(folder, {"--import", shirtArea(), "--kind", "gerber", "--out", folder.path("SHIRT.PAT")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  PatDoc **saved = patfixture::readDocFile(folder.path("SHIRT.PAT"));
  ASSERT_NE(saved, nullptr);
  int nPats = 0;
  for (PatRec **p = (*saved)->firstPat; p; p = (*p)->next) nPats += ((*p)->attrs & kAttrLinkedCopy) ? 0 : 1;
  EXPECT_EQ(nPats, 3);
  disposePatDoc(saved);
  r = runImport(folder, {"--import", shirtArea(), "--kind", "gerber", "--out", folder.path("gone/SHIRT.PAT")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(folder.path("gone/SHIRT.PAT")));
}

TEST(GerberImportCommandLine, DataFileCutShortExitsWithANamedAlert) {
  RunFolder folder("gerber_cli_cut");
  std::filesystem::copy(shirtArea(), folder.path("SHIRT"), std::filesystem::copy_options::recursive);
  std::filesystem::resize_file(folder.path("SHIRT/piece001.pce"), 900);
  CliRun r = runImport(folder, {"--import", folder.path("SHIRT"), "--kind", "gerber", "--print-summary"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("SLEEVE: Object not in file - piece001.pce"), std::string::npos) << r.err;
}

/* A model imported with --out keeps its garment beside the document, its articles naming the
   document, so that marker can make a marker of it; a run that fails leaves no garment file. */
TEST(GerberImportCommandLine, AModelSavedWithOutKeepsItsGarmentBesideTheDocument) {
  RunFolder folder("gerber_cli_garment");
  CliRun r = runImport(folder, {"--import", shirtArea(), "--kind", "gerber", "--out", folder.path("SHIRT.PAT")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  GarmentRec **garment = patfixture::readGarmentFile(folder.path("SHIRT.GAR"));
  ASSERT_NE(garment, nullptr) << "no SHIRT.GAR";
  EXPECT_EQ((*garment)->articleCount, 4);
  for (ArticleRec **a = (*garment)->articles; a; a = (*a)->next) {
    const unsigned char *f = (*a)->fileInfo.name;
    EXPECT_EQ(std::string((const char *)f + 1, f[0]), "SHIRT.PAT") << (*a)->name;
  }
  disposeGarment(garment);

  std::filesystem::copy(shirtArea(), folder.path("CUT"), std::filesystem::copy_options::recursive);
  std::filesystem::resize_file(folder.path("CUT/piece001.pce"), 900);
  r = runImport(folder, {"--import", folder.path("CUT"), "--kind", "gerber", "--out", folder.path("CUT.PAT")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(folder.path("CUT.GAR"))) << "the failed run's garment is left";
}

TEST(GerberImportE2E, ModelThroughTheImportMenuBecomesAGarmentAndAlterationsFollow) {
  RunFolder folder("gerberimport");
  namespace fs = std::filesystem;
  fs::copy(shirtArea(), folder.path("SHIRT"), fs::copy_options::recursive);
  /* The Import submenu's separator is lower than an item: the middle of row n - 1 as the
     helper counts rows lies on item n behind it. */
  const std::string pickFolder = "text \"SHIRT\"\nkey return\nkey return\n";
  folder.write("script.txt",
               "click 5 740\nkey n cmd shift\ntext \"start.GAR\"\nkey return\nkey escape\n" + importItem(5) + pickFolder +  // the storage folder
                   "key return\n" +                    // the chooser: SHIRT
                   "text \"shirt.GAR\"\nkey return\n" +  // the new garment
                   importItem(7) + pickFolder + "key return\n" +  // the alteration LONGER
                   "key return\n" +                    // its size codes
                   menuChoice(kFileLeft, itemMiddle(7)) + "text \"imported.PAT\"\nkey return\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "importGerberCmd"), 3) << trace;  // models, alterations, size codes

  /* The save dialogs start in the folder chosen last: the storage folder. */
  PatDoc **doc = patfixture::readDocFile(folder.path("SHIRT/imported.PAT"));
  ASSERT_NE(doc, nullptr) << readFile(run.errPath) << trace;
  long n = 0, altered = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    n++;
    VertexRec *first = (*p)->outline, *v = first;
    do altered += v && v->gRuleAlt2 && (*v->gRuleAlt2)->sizeCount == 2;
    while (v && (v = v->next) != first);
  }
  EXPECT_EQ(n, 3);
  EXPECT_EQ(altered, 6);  // points 3 and 4 of each piece in the alteration's two sizes
  disposePatDoc(doc);

  GarmentRec **garment = patfixture::readGarmentFile(folder.path("SHIRT/shirt.GAR"));
  ASSERT_NE(garment, nullptr) << readFile(run.errPath);
  ASSERT_EQ((*garment)->articleCount, 4);
  const char *names[] = {"FRONT", "BACK", "SLEEVE", "SLEEVE"};
  const char *materials[] = {"1", "1", "1", "3"};
  const int32_t quantities[] = {1, 1, 2, 2};
  int i = 0;
  for (ArticleRec **a = (*garment)->articles; a && i < 4; a = (*a)->next, i++) {
    EXPECT_STREQ((*a)->name, names[i]);
    EXPECT_STREQ((*a)->text2, materials[i]);
    EXPECT_EQ((*a)->quantity, quantities[i]);
  }
  disposeGarment(garment);
}

}  // namespace
