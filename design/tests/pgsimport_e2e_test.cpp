// The PGS and EXP import in the whole program: from the command line (the model export, a
// PGS piece, a damaged copy, usage errors), and under an event script through Import > EXP
// model with the file, the chooser and the garment's file answered by posted events; the saved
// document and garment are read back.
#include "design/tests/importmenu.h"
#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"

#include <string.h>

#include <filesystem>
#include <set>

#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "storage/files/docfiles.h"
#include "storage/garfile/garfile.h"

namespace {

namespace fs = std::filesystem;

// The path climbs two folders from VESTAMO_RESOURCE_SOURCES, so it resolves only while that macro
// names a folder two levels below the one that holds design/.
std::string fixture(const std::string &name) {
  return std::string(VESTAMO_RESOURCE_SOURCES) + "/../../design/exchange/tests/fixtures/pgs/" + name;
}

// What one command-line run left behind. The initial exitCode of -1 matches none of the codes 0, 1
// and 2 that the tests expect.
struct CliRun {
  int exitCode = -1;
  std::string out, err;
};

// The counter is shared by all tests of the process, so a second run in the same folder gets its
// own stdout file instead of overwriting the first. The name must keep its "stdout" prefix,
// because filesOutsideData leaves such files out by that prefix.
CliRun runImport(const RunFolder &folder, const std::vector<std::string> &args) {
  static int nRun = 0;
  const std::string outPath = folder.path("stdout" + std::to_string(++nRun) + ".txt");
  Started run = start(folder, "", args, "headless", folder.root, {}, outPath);
  CliRun r;
  // The program has to end before its two output files are read, or they could still be
  // incomplete.
  r.exitCode = finish(run);
  r.out = readFile(outPath);
  r.err = readFile(run.errPath);
  return r;
}

/* The files under root, the application-data folder and the run's own output left out. */
std::set<std::string> filesOutsideData(const RunFolder &folder) {
  std::set<std::string> out;
  for (const auto &e : fs::recursive_directory_iterator(folder.root)) {
    const std::string rel = fs::relative(e.path(), folder.root).string();
    // The test is on the start of the relative path: "data" drops the folder with its contents,
    // and also any other entry whose name begins that way.
    if (rel.rfind("data", 0) == 0 || rel.rfind("stdout", 0) == 0 || rel.rfind("stderr", 0) == 0) continue;
    out.insert(rel);
  }
  return out;
}

TEST(PgsImportCommandLine, ModelAndPieceAreSummarised) {
  RunFolder folder("pgs_cli");
  CliRun r = runImport(folder, {"--import", fixture("SHIRT.EXP"), "--kind", "exp", "--print-summary"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"patterns\":3,\"pieces\":[{\"name\":\"FRONT\",\"sizes\":3},{\"name\":\"BACK\",\"sizes\":3},"
            "{\"name\":\"SLEEVE\",\"sizes\":3}],\"garment\":{\"articles\":3,\"sizes\":3,"
            "\"materials\":[\"Article\",\"Article\",\"Article\"],\"quantities\":[1,1,2]}}\n");
  // The names are given as SLEEVE,BACK but the summary lists BACK first: the pieces keep the
  // model's order. Kind pgs also yields no garment part.
  r = runImport(folder, {"--import", fixture("SHIRT.EXP"), "--kind", "pgs", "--choose", "SLEEVE,BACK",
                         "--print-summary"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "{\"patterns\":2,\"pieces\":[{\"name\":\"BACK\",\"sizes\":3},{\"name\":\"SLEEVE\",\"sizes\":3}]}\n");
  // No --kind is passed here. The missing size set is a notice on stderr, not a failure, so the
  // exit code stays 0.
  r = runImport(folder, {"--import", fixture("SHIRT.PGS"), "--print-summary"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "{\"patterns\":1,\"pieces\":[{\"name\":\"FRONT\",\"sizes\":80}]}\n");
  EXPECT_NE(r.err.find("did not have size set information"), std::string::npos) << r.err;

  // A malformed command line, here --choose without a value or an unknown option, exits with 2. A
  // well-formed one that finds nothing to import exits with 1, as the NOSUCH run below shows.
  for (const std::vector<std::string> &bad :
       {std::vector<std::string>{"--import", fixture("SHIRT.EXP"), "--kind", "exp", "--choose"},
        std::vector<std::string>{"--import", fixture("SHIRT.EXP"), "--kind", "pgs", "--bogus"}})
    EXPECT_EQ(runImport(folder, bad).exitCode, 2);
  r = runImport(folder, {"--import", fixture("SHIRT.EXP"), "--kind", "exp", "--choose", "NOSUCH"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("matches --choose"), std::string::npos) << r.err;
}

TEST(PgsImportCommandLine, DamagedCopiesRecoverOrFailWithAMessageAndWriteOnlyTheLog) {
  RunFolder folder("pgs_cli_cut");
  const uintmax_t size = fs::file_size(fixture("SHIRT.EXP"));
  for (uintmax_t cut : {size / 2, size - 100, (uintmax_t)700}) {
    // A full copy is made for each cut, since resize_file would otherwise lengthen the file left
    // by the previous round: going from size / 2 to size - 100 would pad it with zeros.
    fs::copy_file(fixture("SHIRT.EXP"), folder.path("CUT.EXP"), fs::copy_options::overwrite_existing);
    fs::resize_file(folder.path("CUT.EXP"), cut);
    // Taken after the copy is in place, so CUT.EXP belongs to both sets.
    const std::set<std::string> with = filesOutsideData(folder);
    CliRun r = runImport(folder, {"--import", folder.path("CUT.EXP"), "--kind", "exp", "--print-summary"});
    ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << cut << ": " << r.exitCode << r.err;
    // The cut at size - 100 is not below size - 512, so it skips these two message checks.
    if (cut < size - 512) {  // the last sector may be cut short; more breaks the container
      EXPECT_NE(r.err.find("Reading EXP data failed."), std::string::npos) << cut << r.err;
      EXPECT_NE(r.err.find("Attempt to recover patterns?"), std::string::npos) << cut << r.err;
    }
    if (r.exitCode == 0) EXPECT_NE(r.out.find("\"patterns\":"), std::string::npos) << r.out;
    else EXPECT_FALSE(r.err.empty());
    // Names are compared, not contents: this shows a file added or removed by the run.
    EXPECT_EQ(filesOutsideData(folder), with) << cut;
  }
}

TEST(PgsImportE2E, ModelThroughTheImportMenuBecomesAGarmentWithItsQuantities) {
  RunFolder folder("pgsimport");
  fs::copy_file(fixture("SHIRT.EXP"), folder.path("SHIRT.EXP"));
  // The answers are consumed in the order the dialogs appear, so a dialog added or dropped on the
  // way shifts all later ones.
  folder.write("script.txt",
               "click 5 740\nkey n cmd shift\ntext \"start.GAR\"\nkey return\nkey escape\n" + importItem(10) +
                   "text \"SHIRT.EXP\"\nkey return\n" +   // the file
                   "key return\n" +                       // the chooser: SHIRT
                   "text \"shirt.GAR\"\nkey return\n" +   // the new garment
                   menuChoice(kFileLeft, itemMiddle(7)) + "text \"imported.PAT\"\nkey return\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "importPgsExp"), 1) << trace;
  std::string log;
  // The log is looked for at any depth. If there is none, the text stays empty and the count of 0
  // holds.
  for (const auto &e : fs::recursive_directory_iterator(folder.root))
    if (e.path().filename() == "invErrLog.txt") log += readFile(e.path().string());
  EXPECT_EQ(countOf(log, "Seam could not be added!"), 0) << log;

  PatDoc **doc = patfixture::readDocFile(folder.path("imported.PAT"));
  ASSERT_NE(doc, nullptr) << readFile(run.errPath) << trace;
  // A set ignores order and repetition; the order of the pieces is checked on the garment's
  // articles further down.
  std::set<std::string> names;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    names.insert((*p)->name);
    /* A vertical grain line turns a piece by a quarter; with every grain line vertical the
       document's grain mode becomes vertical instead and no rotation is kept. */
    EXPECT_DOUBLE_EQ((*p)->rotCos, 1.0);
    EXPECT_DOUBLE_EQ((*p)->rotSin, 0.0);
  }
  EXPECT_EQ(names, (std::set<std::string>{"FRONT", "BACK", "SLEEVE"}));
  disposePatDoc(doc);

  int16_t vol = 0;
  int32_t dirID = 0;
  ASSERT_EQ(PathToDirID(folder.root.c_str(), &vol, &dirID), noErr);
  Str255 name;
  CopyCStringToPascal("shirt.GAR", name);
  short ref = 0;
  ASSERT_EQ(openDocFile(name, vol, dirID, &ref, kOpenRead, kBufNone), 1) << readFile(run.errPath);
  ASSERT_EQ(initSizeTables(), 1);
  // readGarment takes no garment argument and its result is read from gCurGarment, so a new
  // garment is installed there and the earlier one kept for the end.
  GarmentRec **saved = gCurGarment;
  gCurGarment = newGarment(1);
  int converted = 0;
  // An EXPECT, so that a failed read still reaches the close below.
  EXPECT_EQ(readGarment(ref, &converted), 1);
  closeDocFile(ref, vol);
  ASSERT_EQ((*gCurGarment)->articleCount, 3);
  EXPECT_EQ((*gCurGarment)->sizeCount, 3);
  const char *order[] = {"FRONT", "BACK", "SLEEVE"};
  const int32_t quantities[] = {1, 1, 2};
  int i = 0;
  // The bound on i keeps the index inside the two arrays; a list that is too short was already
  // caught by the articleCount check.
  for (ArticleRec **a = (*gCurGarment)->articles; a && i < 3; a = (*a)->next, i++) {
    EXPECT_STREQ((*a)->name, order[i]);
    EXPECT_EQ((*a)->quantity, quantities[i]);
  }
  // Disposed before the earlier garment is put back, while the global still refers to the one made
  // here.
  disposeGarment(gCurGarment);
  gCurGarment = saved;
}

}  // namespace
