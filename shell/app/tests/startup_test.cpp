// Start-up's pieces that stand alone: the program's own file paths (refused, not cut, when
// too long), what an open command may open, and how a path given to openFileByPath reaches the
// file commands.
#include "shell/app/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "services/ui/osdialogs.h"
#include "storage/commands/cmdhooks.h"
#include "storage/commands/filedialogs.h"

namespace {

TEST(MakeProgramFilePath, BuildsBesideTheProgramAndRefusesWhatDoesNotFit) {
  std::string longFolder = "/" + std::string(250, 'f') + "/design";
  struct Case {
    std::string module, name;
    int nWant;
    std::string want;
  } aCase[] = {
      {"/opt/vestamo/bin/design", "Vestamo-Design.HLP", 1, "/opt/vestamo/bin/Vestamo-Design.HLP"},
      {"/opt/vestamo/bin/design", "/etc/other.HLP", 1, "/etc/other.HLP"},
      {"/opt/vestamo/bin/design.bin", ".HLP", 1, "/opt/vestamo/bin/design.HLP"},
      {"/opt/v.1/bin/design", ".HLP", 1, "/opt/v.1/bin/design.HLP"},  /* a point in a folder */
      {longFolder, "Vestamo-Design.HLP", 0, ""},
      {"/" + std::string(240, 'f') + "/d", "0123456789012", 1,
       "/" + std::string(240, 'f') + "/0123456789012"},          /* 255 characters fit */
      {"/" + std::string(240, 'f') + "/d", "01234567890123", 0, ""},  /* 256 do not */
  };
  for (const Case &c : aCase) {
    char dest[kPathBytes];
    memset(dest, 'x', sizeof dest);
    EXPECT_EQ(makeProgramFilePathFrom(dest, c.module.c_str(), c.name.c_str()), c.nWant) << c.name;
    EXPECT_EQ(std::string(dest), c.want) << c.module.size() << " " << c.name;
  }
}

struct Files {
  std::string root = ::testing::TempDir() + "openable_" + std::to_string(getpid());
  Files() {
    std::system(("rm -rf '" + root + "'").c_str());
    mkdir(root.c_str(), 0755);
    for (const char *z : {"a.PAT", "b.gar", "c.Pat", "d.txt", "ePAT"}) std::ofstream(root + "/" + z) << "x";
    mkdir((root + "/f.PAT").c_str(), 0755);
    symlink((root + "/a.PAT").c_str(), (root + "/g.PAT").c_str());
  }
  ~Files() { std::system(("rm -rf '" + root + "'").c_str()); }
};

TEST(OpenCommand, OnlyExistingPatternAndGarmentFilesMayBeOpened) {
  Files files;
  struct Case {
    std::string path;
    int nWant;
  } aCase[] = {
      {files.root + "/a.PAT", 1}, {files.root + "/b.gar", 1}, {files.root + "/c.Pat", 1},
      {files.root + "/g.PAT", 1},   /* a link to a pattern file */
      {files.root + "/d.txt", 0},   {files.root + "/ePAT", 0},   {files.root + "/f.PAT", 0},
      {files.root + "/missing.PAT", 0}, {"", 0},
      {"/" + std::string(251, 'x') + ".PAT", 0},  /* 256 bytes */
      {"\"" + files.root + "/a.PAT\"", 1},          /* judged inside its quotes */
      {"\"" + files.root + "/a.PAT", 1},            /* no closing quote: to the end */
      {"\"\"", 0},
  };
  for (const Case &c : aCase) EXPECT_EQ(isOpenablePath(c.path.c_str()), c.nWant) << c.path;
}

TEST(OpenCommand, UnquotingTakesTheTextInsideTheQuotesWhenItFits) {
  struct Case {
    std::string path, want;
    int ok;
  } aCase[] = {{"\"/a b/c.MRK\" tail", "/a b/c.MRK", 1}, {"/x.PAT", "/x.PAT", 1}, {"\"/y", "/y", 1},
               {"", "", 0}, {"\"\"", "", 0}, {std::string(16, 'z'), "", 0}};
  for (const Case &c : aCase) {
    char z[16];
    EXPECT_EQ(unquotePath(c.path.c_str(), z, sizeof z), c.ok) << c.path;
    EXPECT_EQ(std::string(z), c.want) << c.path;
  }
}

/* What reached the file commands: the garment window asked for, or the garment dialog. */
std::string gReached;
int recordGarmentWindow(ConstStringPtr name) {
  gReached += "garment " + std::string((const char *)name + 1, name[0]) + ";";
  return 0;  /* no window: the open goes no further */
}
int recordDialog(short kind, ConstStringPtr, FileReplyRec *, Boolean open) {
  gReached += "dialog " + std::to_string(kind) + (open ? " open;" : " save;");
  return 0;  /* cancelled */
}

TEST(OpenFileByPath, QuotesAndNamesDecideWhatTheFileCommandsGet) {
  Files files;
  DocCmdHooks saved = gDocCmdHooks;
  gDocCmdHooks.newGarmentWindow = recordGarmentWindow;
  gFileDialogProc = recordDialog;
  struct Case {
    std::string path, want;
  } aCase[] = {
      {"\"" + files.root + "/b.gar\" -extra", "garment b.gar;"},
      {"\"" + files.root + "/b.gar", "garment b.gar;"},  /* no closing quote */
      {files.root + "/a.PAT", "dialog 5 open;"},  /* a garment is asked for first */
      {files.root + "/d.txt", ""},
      {"/no/such/folder/x.GAR", ""},
  };
  for (const Case &c : aCase) {
    long before = gOpenByPathCount;
    gReached.clear();
    openFileByPath(c.path.c_str());
    EXPECT_EQ(gReached, c.want) << c.path;
    EXPECT_EQ(gOpenByPathCount, before + 1);
    EXPECT_TRUE(wasOpenedByPath(c.path.c_str()));
  }
  gDocCmdHooks = saved;
  gFileDialogProc = runFileDialog;
}

// The start record's pieces: the command line joins the arguments and leaves out whole the one
// that does not fit; the resource-type procedure brings a 'HEX#' count to host order and leaves
// the character tables as they are.
TEST(StartRecord, CommandLineAndResourceTypes) {
  char *argv[] = {(char *)"design", (char *)"a.PAT", (char *)"/x/b.GAR", (char *)"c.PAT"};
  char line[16];
  joinCmdLine(4, argv, line, sizeof line);
  EXPECT_STREQ(line, "a.PAT /x/b.GAR");  // " c.PAT" would need 21 bytes
  joinCmdLine(1, argv, line, sizeof line);
  EXPECT_STREQ(line, "");
  EXPECT_EQ(getResTypeCallback(), resTypeCallback);
  char hex[] = {0x01, 0x02, 0x7F};
  EXPECT_EQ(resTypeCallback(1, hex, 3), 1);  // 'HEX#'
  uint16_t count;
  memcpy(&count, hex, 2);
  EXPECT_EQ(count, 0x0102);
  EXPECT_EQ(hex[2], 0x7F);
  char map[] = {0x01, 0x02};
  EXPECT_EQ(resTypeCallback(8, map, 2), 1);  // 'MAPC'
  EXPECT_EQ(map[0], 0x01);
  EXPECT_EQ(resTypeCallback(9, map, 2), 0);
}

} // namespace
