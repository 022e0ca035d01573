// The transfer files of the DB folder: their fields, the wait for a former file (on the test
// clock), the hand-over program (a stub that records how it was started) and the fields that
// a transfer file cannot carry.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "dbexportfixture.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/tbtime.h"
#include "platform/winsvc/launcher.h"
#include "storage/database/dbhandover.h"
#include "storage/database/dbpatterndata.h"
#include "storage/database/dbprefs.h"
#include "storage/database/dbtransferfile.h"

namespace {

using dbexport::Article;
using dbexport::readText;
using dbexport::shown;

// Runs the pattern export against a DB folder made for each test and checks the text it builds,
// the files it leaves, the alerts it raises and whether the hand-over program ran. The Transfer
// fixture points the exporter's globals at that folder and puts its own functions in for the scrap
// copy and the poll step, so that copies are counted and waits pass on the test clock. The stub
// runs as a child process and leaves handover-record.txt, so a test must call
// launchWaitForChildren before it relies on that file being there or not.
int gScrapCopies = 0;
int countScrapCopy(GarmentRec **) { return ++gScrapCopies; }

// The poll step of the tests: one second on the test clock a step; the file named in
// gRemoveAfter goes once two seconds have passed.
uint32_t gPollStart = 0;
// Empty when no file is to go.
std::string gRemoveAfter;
void stepTestClock(void) {
  // The clock moves before the test, so the first step after gPollStart gives 1 and the second
  // gives 2, which removes the file.
  tbAdvanceTestClock(1);
  if (!gRemoveAfter.empty() && tbTestClockOffset() - gPollStart >= 2) {
    unlink(gRemoveAfter.c_str());
    // The removal happens once; a new file under the same name then stays, which the test of the
    // five seconds needs.
    gRemoveAfter.clear();
  }
}

// Each test gets its own DB folder, an empty DB root and a settings path without a file, so that
// no hand-over is set until a test asks for one.
class Transfer : public dbexport::ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    dbFolder = path("DB");
    ASSERT_EQ(mkdir(dbFolder.c_str(), 0700), 0);
    CopyCStringToPascal(dbFolder.c_str(), gDbFolderPath);
    // A Pascal string with length byte 0 is empty. Without a root no path is shortened, so field 3
    // is 1 unless a test sets a root.
    gDbRootPath[0] = 0;
    savedSettings = gDbInstallSettingsPath;
    settingsPath = path("install.ini");
    // Points into settingsPath, so that string must not change while the test runs; TearDown puts
    // the old pointer back before the fixture goes.
    gDbInstallSettingsPath = settingsPath.c_str();
    gScrapCopies = 0;
    gDbExportHooks.copyGarmentPatsToScrap = countScrapCopy;
    savedStep = gTransferPollStep;
    gTransferPollStep = stepTestClock;
    gPollStart = tbTestClockOffset();
  }
  void TearDown() override {
    // Comes first because a stub may still be running in the DB folder.
    launchWaitForChildren();
    gTransferPollStep = savedStep;
    gRemoveAfter.clear();
    gDbInstallSettingsPath = savedSettings;
    gDbFolderPath[0] = 0;
    gDbRootPath[0] = 0;
    freeTransferText();
    ExportTest::TearDown();
  }
  // The stub hand-over program copied where only its owner can change it, and set up.
  std::string installStub(mode_t mode = 0700) {
    // The bin folder lies beside the DB folder, as a program inside that one is refused. A second
    // call finds the folder there and goes on.
    std::string bin = path("bin");
    mkdir(bin.c_str(), 0700);
    std::string stub = bin + "/handover";
    // The temporary stream closes at the end of the statement; a program still open for writing
    // could not be started.
    std::ofstream(stub) << readText(std::string(VESTAMO_SOURCE_DIR) +
                                    "/storage/database/tests/handoverstub.sh");
    chmod(stub.c_str(), mode);
    setHandOver(stub);
    return stub;
  }
  // Replaces the whole settings file. The mode is set each time because settings that others may
  // write are refused, whatever program they name.
  void setHandOver(const std::string &program) {
    std::ofstream(settingsPath) << "[Database]\nPatternHandOver=" << program << "\n";
    chmod(settingsPath.c_str(), 0600);
  }
  std::string transferText() const {
    // Takes the length from gTransferLen instead of looking for a closing null; without a text the
    // result is "".
    return gTransferText ? std::string(*gTransferText, (size_t)gTransferLen) : "";
  }
  std::string dbFolder, settingsPath;
  const char *savedSettings = nullptr;
  void (*savedStep)(void) = nullptr;
};

TEST(TransferPaths, StripPrefixTakesOffOnlyAWholeLeadingMatch) {
  struct Case {
    const char *path, *prefix;
    int result;
    const char *left;
  } cases[] = {
      {"/srv/db/styles/a.GAR", "/srv/db/", 0, "styles/a.GAR"},
      {"/srv/db/", "/srv/db/", 0, ""},
      {"/srv/other/a.GAR", "/srv/db/", 1, "/srv/other/a.GAR"},
      {"/srv/d", "/srv/db/", 1, "/srv/d"},              // shorter than the prefix
      {"/srv/db/a.GAR", "", 1, "/srv/db/a.GAR"},        // no root: nothing taken off
  };
  for (const Case &c : cases) {
    Str255 path, prefix;
    CopyCStringToPascal(c.path, path);
    CopyCStringToPascal(c.prefix, prefix);
    // prefix[0] is the length byte, 8 for "/srv/db/". The call returns 0 when it shortened path in
    // place and 1 when it left it alone, so each case works on fresh copies.
    EXPECT_EQ(stripPrefix(path, prefix, prefix[0]), c.result) << c.path << " " << c.prefix;
    EXPECT_EQ(dbexport::pText(path), c.left) << c.path << " " << c.prefix;
  }
}

TEST(TransferPaths, PreferencesFileGivesBothPathsOrSaysItIsDamaged) {
  alertLogClear();
  // Two strings, each after its length byte: 4 and "/db/", 3 and "/r/". The last byte belongs to
  // neither and must not count as damage.
  const unsigned char aGood[] = {4, '/', 'd', 'b', '/', 3, '/', 'r', '/', 0xAA};
  parseDbPreferences(aGood, sizeof aGood);
  EXPECT_EQ(dbexport::pText(gDbFolderPath), "/db/");
  EXPECT_EQ(dbexport::pText(gDbRootPath), "/r/");
  EXPECT_TRUE(gDbFolderSet);
  EXPECT_TRUE(shown(0).empty());
  // The second length says 9 but one byte follows. The alert comes, yet the folder read before it
  // is kept as "/x//".
  const unsigned char aShort[] = {4, '/', 'x', '/', '/', 9, '/'};  // the root is cut off
  parseDbPreferences(aShort, sizeof aShort);
  EXPECT_EQ(shown(0), std::vector<std::string>{" File corrupted. Do set the DB Preferences."});
  EXPECT_EQ(dbexport::pText(gDbFolderPath), "/x//");
  gDbFolderPath[0] = 0;
  gDbRootPath[0] = 0;
  // Length 0 stands for an empty file: the array is the good one, but none of it may be read.
  parseDbPreferences(aGood, 0);
  EXPECT_FALSE(gDbFolderSet);
}

// Field 1 loses ".GAR" in any case; field 2 loses the DB root (and field 3 says so); field 9
// is 0 for a locked article.
TEST_F(Transfer, PatternDataLinesCarryTheGarmentAndEachArticle) {
  const std::string styles = root + "/root/styles";
  ASSERT_EQ(system(("mkdir -p '" + styles + "'").c_str()), 0);
  struct Case {
    const char *file;
    bool underRoot;
    const char *name;
    std::string path;
    const char *relative;
  } cases[] = {
      {"coat.GAR", true, "coat", "styles/coat.GAR", "0"},
      {"Coat.gar", false, "Coat", root + "/root/styles/Coat.gar", "1"},
      {"coat", false, "coat", root + "/root/styles/coat", "1"},
  };
  for (const Case &c : cases) {
    // Only the first case has the file under the root: taking <root>/root/ off
    // <root>/root/styles/coat.GAR leaves styles/coat.GAR and a 0 in field 3. The other two keep
    // the full path and get 1.
    std::string rootPath = c.underRoot ? root + "/root/" : root + "/elsewhere/";
    CopyCStringToPascal(rootPath.c_str(), gDbRootPath);
    // The fourth value decides field 9: 0 and 2 give 1, while 1 gives 0. The sleeve has no
    // material, which must leave field 8 empty and not drop its tab.
    makeGarment(c.file, styles,
                {{"front", 2, 1, 0, "denim", true}, {"back", 1, 0, 1, "lining", true},
                 {"sleeve", 4, 3, 2, "", true}});
    ASSERT_EQ(buildPatternDataText(), 0);
    std::string head = std::string(c.name) + "\t" + c.path + "\t" + c.relative + "\t";
    EXPECT_EQ(transferText(), head + "1\tfront\t2\t1\tdenim\t1\n" +
                                  head + "2\tback\t1\t0\tlining\t0\n" +
                                  head + "3\tsleeve\t4\t3\t\t1\n")
        << c.file;
    // The search text takes the place of the pattern text in gTransferText, so the lines above are
    // checked first.
    ASSERT_EQ(buildSearchText(), 0);
    EXPECT_EQ(transferText(), std::string(c.name) + "\n");
    freeTransferText();
    // The next round makes a new garment, so the old one, the pointer to it and its patterns must
    // go first.
    disposeGarment(gCurGarment);
    gCurGarment = nullptr;
    dbexport::patternsByName().clear();
  }
}

TEST_F(Transfer, ExportWritesBothFilesAndStartsTheHandOverInTheDbFolder) {
  const std::string stub = installStub();
  makeGarment("coat.GAR", root, {{"front", 2, 1, 0, "denim", true}});
  EXPECT_EQ(exportPatternDataFile(), 0);
  launchWaitForChildren();
  EXPECT_EQ(readText(dbFolder + "/PatternData.txt"), "coat\t" + root + "/coat.GAR\t1\t1\tfront\t2\t1\tdenim\t1\n");
  EXPECT_EQ(readText(dbFolder + "/pSearch.txt"), "coat\n");
  // The stub records its own path and then the folder it was started in.
  EXPECT_EQ(readText(dbFolder + "/handover-record.txt"), stub + "\n" + dbFolder + "\n")
      << "the program alone, without parameters, in the DB folder";
  EXPECT_EQ(gScrapCopies, 1);
  EXPECT_TRUE(shown(0).empty());
  // Nothing else is left in the folder: no temporary file of the writes.
  std::string listing;
  for (const char *name : {"PatternData.txt", "pSearch.txt", "handover-record.txt"})
    EXPECT_EQ(access((dbFolder + "/" + name).c_str(), F_OK), 0) << name;
  // ls -A counts hidden names as well. The three expected files were found above, so a count of 3
  // leaves room for nothing else.
  EXPECT_EQ(system(("test $(ls -A '" + dbFolder + "' | wc -l) -eq 3").c_str()), 0);
}

// The program to run is checked before it runs; without one the files stay written and the
// user is told that nothing handed them over.
TEST_F(Transfer, HandOverRunsOnlyAProgramOfTheInstallationOutsideTheDbFolder) {
  struct Case {
    const char *what;
    int setUp;  // 0 none, 1 relative path, 2 inside the DB folder, 3 group-writable, 4 missing,
                // 5 a settings file others may change
    short message;
  } cases[] = {
      {"no program set", 0, kErrHandOverNotSet},
      {"a relative path", 1, kErrHandOverRefused},
      {"a program in the DB folder", 2, kErrHandOverRefused},
      {"a program others may change", 3, kErrHandOverRefused},
      {"a program that is not there", 4, kErrHandOverRefused},
      {"settings others may change", 5, kErrHandOverRefused},
  };
  for (const Case &c : cases) {
    alertLogClear();
    // Each case starts without settings; case 0 stays that way.
    unlink(settingsPath.c_str());
    if (c.setUp == 1) setHandOver("bin/handover");
    if (c.setUp == 2) {
      std::string inside = dbFolder + "/updateStylePatternsfm.vbs";
      std::ofstream(inside) << readText(std::string(VESTAMO_SOURCE_DIR) +
                                        "/storage/database/tests/handoverstub.sh");
      chmod(inside.c_str(), 0700);
      setHandOver(inside);
    }
    if (c.setUp == 3) installStub(0770);
    if (c.setUp == 4) setHandOver(root + "/bin/nothing-here");
    if (c.setUp == 5) {
      installStub();
      // Comes after installStub, which sets the file to 0600. The program itself is in order here,
      // so the refusal can come only from the settings.
      chmod(settingsPath.c_str(), 0666);
    }
    makeGarment("coat.GAR", root, {{"front", 1, 0, 0, "", true}});
    // The result is 1 although the files are written, since nothing took them over.
    EXPECT_EQ(exportPatternDataFile(), 1) << c.what;
    // Without the wait a stub started by mistake could write its record after the check for it.
    launchWaitForChildren();
    EXPECT_EQ(shown(c.message).size(), 1u) << c.what;
    EXPECT_NE(access((dbFolder + "/handover-record.txt").c_str(), F_OK), 0) << c.what;
    EXPECT_EQ(readText(dbFolder + "/pSearch.txt"), "coat\n") << c.what;
    // A PatternData.txt left here would make the next export wait for it to go and stop with
    // another message.
    unlink((dbFolder + "/PatternData.txt").c_str());
    disposeGarment(gCurGarment);
    gCurGarment = nullptr;
    dbexport::patternsByName().clear();
  }
}

TEST_F(Transfer, AFormerFileMayTakeFiveSecondsToGo) {
  installStub();
  makeGarment("coat.GAR", root, {{"front", 2, 1, 0, "denim", true}});
  const std::string former = dbFolder + "/PatternData.txt";
  // Removed two seconds into the command: the export goes on.
  std::ofstream(former) << "former\n";
  gRemoveAfter = former;
  // The two seconds count from here, not from SetUp.
  gPollStart = tbTestClockOffset();
  EXPECT_EQ(exportPatternDataFile(), 0);
  EXPECT_EQ(readText(former).substr(0, 5), "coat\t");
  EXPECT_TRUE(shown(0).empty());
  // The first stub must have finished before its record is removed below, or the record could turn
  // up later and fail the last check.
  launchWaitForChildren();
  // Still there after five seconds: the export stops with its message and writes nothing.
  unlink((dbFolder + "/pSearch.txt").c_str());
  unlink((dbFolder + "/handover-record.txt").c_str());
  std::ofstream(former) << "former\n";
  alertLogClear();
  const uint32_t start = tbTestClockOffset();
  EXPECT_EQ(exportPatternDataFile(), 1);
  // The clock moves in whole seconds, so the five seconds are checked with one to spare on either
  // side.
  EXPECT_GE(tbTestClockOffset() - start, 4u);
  EXPECT_LE(tbTestClockOffset() - start, 6u);
  EXPECT_EQ(shown(0), std::vector<std::string>{"Transfer file exists. It must be deleted."});
  EXPECT_EQ(readText(former), "former\n");
  EXPECT_NE(access((dbFolder + "/pSearch.txt").c_str(), F_OK), 0);
  EXPECT_NE(access((dbFolder + "/handover-record.txt").c_str(), F_OK), 0);
}

TEST_F(Transfer, ATextWithATabOrLineBreakWritesNoFile) {
  installStub();
  // A tab in the name, a line feed in the material and a carriage return at the end of the name.
  const char *bad[][2] = {{"fr\tont", "denim"}, {"front", "den\nim"}, {"front\r", "denim"}};
  for (auto &b : bad) {
    alertLogClear();
    // The bad article comes second, so the test also shows that the good one before it does not
    // reach a file.
    makeGarment("coat.GAR", root, {{"back", 1, 0, 0, "lining", true}, {b[0], 2, 1, 0, b[1], true}});
    EXPECT_EQ(exportPatternDataFile(), 1);
    ASSERT_EQ(shown(kErrTransferFieldUnsafe).size(), 1u);
    // The message must hold the article's name, also when the material is at fault: the second
    // case looks for "front".
    EXPECT_NE(shown(kErrTransferFieldUnsafe)[0].find(b[0]), std::string::npos);
    EXPECT_NE(access((dbFolder + "/PatternData.txt").c_str(), F_OK), 0);
    EXPECT_NE(access((dbFolder + "/pSearch.txt").c_str(), F_OK), 0);
    EXPECT_EQ(gScrapCopies, 0);
    disposeGarment(gCurGarment);
    gCurGarment = nullptr;
    dbexport::patternsByName().clear();
  }
  // One wait covers all three rounds, as none of them may have started the stub.
  launchWaitForChildren();
  EXPECT_NE(access((dbFolder + "/handover-record.txt").c_str(), F_OK), 0);
}

TEST_F(Transfer, ExportStopsWithoutAUsableDbFolder) {
  makeGarment("coat.GAR", root, {{"front", 1, 0, 0, "", true}});
  gDbFolderPath[0] = 0;
  EXPECT_EQ(exportPatternDataFile(), 1);
  EXPECT_EQ(shown(0), std::vector<std::string>{"DB Folder location is not set; See Preferences."});
  CopyCStringToPascal((root + "/no-such-folder").c_str(), gDbFolderPath);
  EXPECT_EQ(exportPatternDataFile(), 1);
  // The alert of the first export is still in the log, but this asks for number 2555 only, so
  // exactly one is expected.
  EXPECT_EQ(shown(2555).size(), 1u);
  // The export must not make the missing folder itself.
  EXPECT_NE(access((root + "/no-such-folder").c_str(), F_OK), 0);
}

}  // namespace
