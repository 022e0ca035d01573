// File manager: specifications and result codes, read/write/mark/EOF rules, directory ids,
// listing by index, rename and move, exchange, Finder info, preferences folder and fault hooks.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "otherprogram.h"
#include "unprivileged.h"

namespace {

namespace fs = std::filesystem;

const OSType kPatt = FOUR_CC('P', 'A', 'T', 'T');  // pattern documents
const OSType kDavu = FOUR_CC('D', 'A', 'V', 'U');  // their creator

/* A fresh folder per test, registered with the file manager, removed afterwards. */
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "vestamo-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root = fs::canonical(tmpl).string();
    ASSERT_EQ(PathToDirID(root.c_str(), &vol, &dir), noErr);
    openBaseline = tbFileOpenCount();
  }
  void TearDown() override {
    for (int op = 0; op < tbFileOpCount; op++) tbFileFailAfter(op, 0, noErr, 0);
    tbFileForceExchangeFallback(0);
    EXPECT_EQ(tbFileOpenCount(), openBaseline) << "a file was left open";
    fs::remove_all(root);
  }

  FSSpec spec(const char *name, int32_t inDir = 0) {
    Str255 p;
    CopyCStringToPascal(name, p);
    FSSpec s;
    OSErr err = FSMakeFSSpec(vol, inDir ? inDir : dir, p, &s);
    EXPECT_TRUE(err == noErr || err == fnfErr) << name << " " << err;
    return s;
  }
  /* Creates a file with the given bytes through the file manager. */
  FSSpec makeFile(const char *name, const std::string &bytes, OSType type = kPatt) {
    FSSpec s = spec(name);
    EXPECT_EQ(FSpCreate(&s, kDavu, type, smSystemScript), noErr);
    int16_t ref = 0;
    EXPECT_EQ(FSpOpenDF(&s, fsRdWrPerm, &ref), noErr);
    long n = static_cast<long>(bytes.size());
    EXPECT_EQ(FSWrite(ref, &n, bytes.data()), noErr);
    EXPECT_EQ(FSClose(ref), noErr);
    return s;
  }
  std::string contents(const std::string &name) {
    std::ifstream in(root + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  /* Whether this file system keeps user attributes: probe by a round trip. */
  bool xattrsWork() {
    FSSpec s = makeFile("probe", "", FOUR_CC('T', 'E', 'S', 'T'));
    FInfo info{};
    FSpGetFInfo(&s, &info);
    FSpDelete(&s);
    return info.fdType == FOUR_CC('T', 'E', 'S', 'T');
  }

  std::string root;     // canonical path of the test folder
  int16_t vol = 0;      // its volume
  int32_t dir = 0;      // its directory id
  long openBaseline = 0;
};

TEST_F(FilesTest, SpecificationsGiveClassicCodes) {
  FSSpec s = spec("BLOUSE.PAT");
  EXPECT_EQ(FSMakeFSSpec(vol, dir, s.name, &s), fnfErr);   // folder known, file not yet
  EXPECT_EQ(FSpCreate(&s, kDavu, kPatt, smSystemScript), noErr);
  EXPECT_EQ(FSMakeFSSpec(vol, dir, s.name, &s), noErr);
  EXPECT_EQ(s.vRefNum, vol);
  EXPECT_EQ(s.parID, dir);
  EXPECT_EQ(FSpCreate(&s, kDavu, kPatt, smSystemScript), dupFNErr);

  int16_t ref = 7;
  FSSpec missing = spec("missing.PAT");
  EXPECT_EQ(FSpOpenDF(&missing, fsRdPerm, &ref), fnfErr);
  EXPECT_EQ(ref, 0);

  struct {
    const char *name;
  } aBad[] = {{""}, {"a/b"}, {"."}, {".."}};
  for (const auto &c : aBad) {
    Str255 p;
    CopyCStringToPascal(c.name, p);
    EXPECT_EQ(FSMakeFSSpec(vol, dir, p, &s), bdNamErr) << c.name;
  }
  EXPECT_EQ(FSMakeFSSpec(vol, 999999, s.name, &s), dirNFErr);
  EXPECT_EQ(FSMakeFSSpec(-300, dir, s.name, &s), nsvErr);

  // A folder removed behind the layer's back is reported missing, not reused.
  int32_t sub = 0;
  Str255 subName;
  CopyCStringToPascal("gone", subName);
  ASSERT_EQ(DirCreate(vol, dir, subName, &sub), noErr);
  fs::remove(root + "/gone");
  EXPECT_EQ(FSMakeFSSpec(vol, sub, s.name, &s), dirNFErr);
  FSSpec inGone = {vol, sub, {1, 'x'}};
  EXPECT_EQ(FSpCreate(&inGone, kDavu, kPatt, smSystemScript), dirNFErr);
}

TEST_F(FilesTest, ReadWriteMarkAndEndOfFileFollowClassicRules) {
  FSSpec s = makeFile("data", "hello world");
  int16_t ref = 0;
  ASSERT_EQ(FSpOpenDF(&s, fsRdWrPerm, &ref), noErr);
  long pos = -1, eof = -1;
  EXPECT_EQ(GetFPos(ref, &pos), noErr);
  EXPECT_EQ(pos, 0);
  char aBuf[64] = {};
  long n = 5;
  EXPECT_EQ(FSRead(ref, &n, aBuf), noErr);
  EXPECT_EQ(std::string(aBuf, 5), "hello");
  n = 100;  // short read: the bytes there are, and eofErr
  EXPECT_EQ(FSRead(ref, &n, aBuf), eofErr);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(std::string(aBuf, 6), " world");
  n = 1;
  EXPECT_EQ(FSRead(ref, &n, aBuf), eofErr);
  EXPECT_EQ(n, 0);

  EXPECT_EQ(SetFPos(ref, fsFromLEOF, -5), noErr);
  GetFPos(ref, &pos);
  EXPECT_EQ(pos, 6);
  EXPECT_EQ(SetFPos(ref, fsFromMark, -6), noErr);
  GetFPos(ref, &pos);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(SetFPos(ref, fsFromStart, -1), posErr);  // mark unchanged
  GetFPos(ref, &pos);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(SetFPos(ref, fsFromStart, 50), eofErr);  // mark goes to the end
  GetFPos(ref, &pos);
  EXPECT_EQ(pos, 11);
  EXPECT_EQ(SetFPos(ref, 9, 0), paramErr);

  // Writing at the mark overwrites and extends.
  SetFPos(ref, fsFromStart, 6);
  n = 7;
  EXPECT_EQ(FSWrite(ref, &n, "WORLD!!"), noErr);
  EXPECT_EQ(n, 7);
  GetEOF(ref, &eof);
  EXPECT_EQ(eof, 13);
  EXPECT_EQ(contents("data"), "hello WORLD!!");

  // Cutting the file below the mark pulls the mark back; growing fills with zeros.
  EXPECT_EQ(SetEOF(ref, 3), noErr);
  GetFPos(ref, &pos);
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(SetEOF(ref, 5), noErr);
  EXPECT_EQ(contents("data"), std::string("hel\0\0", 5));
  EXPECT_EQ(SetEOF(ref, -1), paramErr);
  EXPECT_EQ(FSClose(ref), noErr);

  // Permissions and stale references.
  ASSERT_EQ(FSpOpenDF(&s, fsRdPerm, &ref), noErr);
  n = 1;
  EXPECT_EQ(FSWrite(ref, &n, "x"), wrPermErr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(SetEOF(ref, 0), wrPermErr);
  EXPECT_EQ(FSClose(ref), noErr);
  EXPECT_EQ(FSClose(ref), rfNumErr);
  n = 1;
  EXPECT_EQ(FSRead(ref, &n, aBuf), rfNumErr);
  EXPECT_EQ(GetEOF(0, &eof), rfNumErr);
  EXPECT_EQ(FlushVol(nullptr, vol), noErr);
}

TEST_F(FilesTest, OneWriterAtATimeAndOpenFilesCannotBeDeleted) {
  FSSpec s = makeFile("doc.PAT", "x");
  int16_t writer = 0, reader = 0, second = 0;
  ASSERT_EQ(FSpOpenDF(&s, fsRdWrPerm, &writer), noErr);
  EXPECT_EQ(FSpOpenDF(&s, fsWrPerm, &second), opWrErr);
  EXPECT_EQ(FSpOpenDF(&s, fsRdPerm, &reader), noErr);
  EXPECT_NE(reader, writer);
  EXPECT_EQ(FSpDelete(&s), fBsyErr);
  FSClose(reader);
  FSClose(writer);
  EXPECT_EQ(FSpDelete(&s), noErr);
  EXPECT_FALSE(fs::exists(root + "/doc.PAT"));
  EXPECT_EQ(FSpDelete(&s), fnfErr);

  // A folder is not a file to open.
  int32_t sub = 0;
  Str255 name;
  CopyCStringToPascal("folder", name);
  ASSERT_EQ(DirCreate(vol, dir, name, &sub), noErr);
  FSSpec folder = spec("folder");
  EXPECT_EQ(FSpOpenDF(&folder, fsRdPerm, &reader), fnfErr);
}

// A document another program keeps open to write (another user's copy of this one, on a
// shared folder) opens here to be read, the reference says why it may not write, and the
// file is told as open elsewhere. Once the other lets go it opens for writing again. Opens
// that ask for writing outright (a preferences file read by two programs at once) neither
// stop nor are stopped.
TEST_F(FilesTest, AFileKeptOpenForWritingInAnotherProgramOpensHereToBeRead) {
  FSSpec s = makeFile("doc.PAT", "theirs");
  FSSpec prefs = makeFile("prefs", "p");
  OtherProgram other;
  ASSERT_TRUE(other.start([&] {
    int16_t ref = 0, prefsRef = 0;  // held open until the child ends
    return FSpOpenDF(&s, fsCurPerm, &ref) == noErr && GetFWriteRefusal(ref) == noErr &&
           FSpOpenDF(&prefs, fsRdWrPerm, &prefsRef) == noErr;
  }));
  int16_t ref = 0;
  EXPECT_EQ(FSpCheckNotOpenElsewhere(&s), opWrErr);
  EXPECT_EQ(FSpCheckNotOpenElsewhere(&prefs), noErr);
  ASSERT_EQ(FSpOpenDF(&prefs, fsRdWrPerm, &ref), noErr);
  EXPECT_EQ(FSClose(ref), noErr);
  ASSERT_EQ(FSpOpenDF(&s, fsCurPerm, &ref), noErr);
  EXPECT_EQ(GetFWriteRefusal(ref), opWrErr);
  char aBuf[6] = {};
  long n = 6;
  EXPECT_EQ(FSRead(ref, &n, aBuf), noErr);
  EXPECT_EQ(std::string(aBuf, 6), "theirs");
  n = 1;
  EXPECT_EQ(FSWrite(ref, &n, "x"), wrPermErr);
  EXPECT_EQ(FSClose(ref), noErr);
  int16_t reader = 0;
  ASSERT_EQ(FSpOpenDF(&s, fsRdPerm, &reader), noErr);
  EXPECT_EQ(GetFWriteRefusal(reader), wrPermErr);
  FSClose(reader);
  ASSERT_TRUE(other.finish());

  EXPECT_EQ(FSpCheckNotOpenElsewhere(&s), noErr);
  ASSERT_EQ(FSpOpenDF(&s, fsCurPerm, &ref), noErr);
  EXPECT_EQ(GetFWriteRefusal(ref), noErr);
  // This program's own writer is no other program's.
  EXPECT_EQ(FSpCheckNotOpenElsewhere(&s), noErr);
  EXPECT_EQ(FSClose(ref), noErr);
}

TEST_F(FilesTest, DirectoryIdsAreStableAndMapBack) {
  int16_t v2 = 0;
  int32_t d2 = 0;
  ASSERT_EQ(PathToDirID((root + "/./").c_str(), &v2, &d2), noErr);
  EXPECT_EQ(v2, vol);
  EXPECT_EQ(d2, dir);
  fs::create_directory_symlink(root, root + "/link");
  ASSERT_EQ(PathToDirID((root + "/link").c_str(), &v2, &d2), noErr);
  EXPECT_EQ(d2, dir);  // the same folder by another way is the same id
  char aPath[4096];
  ASSERT_EQ(DirIDToPath(vol, dir, aPath, sizeof aPath), noErr);
  EXPECT_EQ(std::string(aPath), root);
  EXPECT_EQ(DirIDToPath(vol, dir, aPath, 4), paramErr);  // too small: nothing truncated

  Str255 name;
  CopyCStringToPascal("Shirts", name);
  int32_t shirts = 0;
  ASSERT_EQ(DirCreate(vol, dir, name, &shirts), noErr);
  EXPECT_NE(shirts, dir);
  int32_t again = 0;
  EXPECT_EQ(DirCreate(vol, dir, name, &again), dupFNErr);
  EXPECT_EQ(again, 0);
  ASSERT_EQ(PathToDirID((root + "/Shirts").c_str(), &v2, &d2), noErr);
  EXPECT_EQ(d2, shirts);

  // A folder renamed through the layer keeps its id, and so does a folder inside it.
  CopyCStringToPascal("Summer", name);
  int32_t summer = 0;
  ASSERT_EQ(DirCreate(vol, shirts, name, &summer), noErr);
  FSSpec shirtsSpec = spec("Shirts");
  Str255 newName;
  CopyCStringToPascal("Blouses", newName);
  ASSERT_EQ(FSpRename(&shirtsSpec, newName), noErr);
  ASSERT_EQ(DirIDToPath(vol, summer, aPath, sizeof aPath), noErr);
  EXPECT_EQ(std::string(aPath), root + "/Blouses/Summer");

  // The default directory is the current directory at start.
  int16_t defVol = 0;
  int32_t defDir = 0;
  ASSERT_EQ(GetDefaultVolDir(&defVol, &defDir), noErr);
  ASSERT_EQ(DirIDToPath(defVol, defDir, aPath, sizeof aPath), noErr);
  EXPECT_EQ(fs::path(aPath), fs::canonical(fs::current_path()));
  FSSpec viaDefault;
  OSErr err = FSMakeFSSpec(0, 0, name, &viaDefault);
  EXPECT_TRUE(err == noErr || err == fnfErr) << err;
  EXPECT_EQ(viaDefault.parID, defDir);
}

TEST_F(FilesTest, ListingByIndexIsSortedAndMarksFolders) {
  makeFile("b.PAT", "12345");
  makeFile("a.GAR", "1");
  Str255 name;
  CopyCStringToPascal("c", name);
  int32_t sub = 0;
  ASSERT_EQ(DirCreate(vol, dir, name, &sub), noErr);
  struct {
    const char *name;
    bool bFolder;
    long length;
  } aExpected[] = {{"a.GAR", false, 1}, {"b.PAT", false, 5}, {"c", true, 0}};
  for (int i = 0; i < 3; i++) {
    CatInfo info;
    ASSERT_EQ(GetCatInfoByIndex(vol, dir, static_cast<int16_t>(i + 1), &info), noErr) << i;
    char aName[256];
    CopyPascalStringToC(info.name, aName);
    EXPECT_STREQ(aName, aExpected[i].name);
    EXPECT_EQ((info.attributes & kioFlAttribDirMask) != 0, aExpected[i].bFolder);
    EXPECT_EQ(info.dataLength, aExpected[i].length);
    EXPECT_EQ(info.parID, dir);
    if (aExpected[i].bFolder) {
      EXPECT_EQ(info.dirID, sub);
    }
  }
  CatInfo info;
  EXPECT_EQ(GetCatInfoByIndex(vol, dir, 4, &info), fnfErr);
  EXPECT_EQ(GetCatInfoByIndex(vol, dir, 0, &info), paramErr);
  // A change to the folder is seen by the next call even in the middle of a listing.
  fs::remove(root + "/a.GAR");
  ASSERT_EQ(GetCatInfoByIndex(vol, dir, 2, &info), noErr);
  EXPECT_EQ(info.name[1], 'c');
  EXPECT_EQ(GetCatInfoByIndex(vol, sub, 1, &info), fnfErr);  // empty folder
}

TEST_F(FilesTest, RenameAndMoveRefuseToReplace) {
  FSSpec a = makeFile("a.PAT", "A");
  makeFile("b.PAT", "B");
  Str255 newName;
  CopyCStringToPascal("b.PAT", newName);
  EXPECT_EQ(FSpRename(&a, newName), dupFNErr);
  EXPECT_EQ(contents("b.PAT"), "B");
  CopyCStringToPascal("c.PAT", newName);
  ASSERT_EQ(FSpRename(&a, newName), noErr);
  EXPECT_EQ(contents("c.PAT"), "A");
  EXPECT_EQ(FSpRename(&a, newName), fnfErr);  // a.PAT is gone

  Str255 name;
  CopyCStringToPascal("Out", name);
  int32_t out = 0;
  ASSERT_EQ(DirCreate(vol, dir, name, &out), noErr);
  FSSpec c = spec("c.PAT");
  ASSERT_EQ(FSpCatMove(&c, out), noErr);
  EXPECT_TRUE(fs::exists(root + "/Out/c.PAT"));
  FSSpec c2 = makeFile("c.PAT", "again");
  EXPECT_EQ(FSpCatMove(&c2, out), dupFNErr);
  EXPECT_EQ(FSpCatMove(&c2, 999999), dirNFErr);
  EXPECT_EQ(contents("Out/c.PAT"), "A");
}

/* Run once on the atomic path and once on the three-rename path. */
class ExchangeTest : public FilesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ExchangeTest, SwapsContentsAndDatesButKeepsLabelsAndLeavesNoTemporary) {
  tbFileForceExchangeFallback(GetParam() ? 1 : 0);
  FSSpec target = makeFile("BLOUSE.PAT", "old contents", kPatt);
  FSSpec temp = makeFile("1234.tmp", "new contents, longer", FOUR_CC('t', 'r', 's', 'h'));
  ASSERT_EQ(FSpSetModDate(&target, 3000000000u), noErr);
  ASSERT_EQ(FSpSetModDate(&temp, 3100000000u), noErr);
  fs::permissions(root + "/BLOUSE.PAT", fs::perms(0640));

  ASSERT_EQ(FSpExchangeFiles(&temp, &target), noErr);
  EXPECT_EQ(contents("BLOUSE.PAT"), "new contents, longer");
  EXPECT_EQ(contents("1234.tmp"), "old contents");
  CatInfo info;
  ASSERT_EQ(FSpGetCatInfo(&target, &info), noErr);
  EXPECT_EQ(info.modDate, 3100000000u);  // dates travel with the data
  EXPECT_EQ(info.dataLength, 20);
  ASSERT_EQ(FSpGetCatInfo(&temp, &info), noErr);
  EXPECT_EQ(info.modDate, 3000000000u);
  EXPECT_EQ(fs::status(root + "/BLOUSE.PAT").permissions(), fs::perms(0640));
  if (xattrsWork()) {
    FInfo fi;
    ASSERT_EQ(FSpGetFInfo(&target, &fi), noErr);
    EXPECT_EQ(fi.fdType, (kPatt));
    ASSERT_EQ(FSpGetFInfo(&temp, &fi), noErr);
    EXPECT_EQ(fi.fdType, (FOUR_CC('t', 'r', 's', 'h')));
  }
  int nEntries = 0;
  for (const auto &e : fs::directory_iterator(root)) {
    (void)e;
    nEntries++;
  }
  EXPECT_EQ(nEntries, 2);

  FSSpec missing = spec("none");
  EXPECT_EQ(FSpExchangeFiles(&temp, &missing), fnfErr);
  EXPECT_EQ(contents("1234.tmp"), "old contents");
}

INSTANTIATE_TEST_SUITE_P(BothPaths, ExchangeTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Fallback" : "Atomic"; });

TEST_F(FilesTest, FinderInfoAndModificationDateRoundTrip) {
  FSSpec s = makeFile("scrap", "x");
  ASSERT_EQ(FSpSetModDate(&s, 3500000000u), noErr);
  CatInfo cat;
  ASSERT_EQ(FSpGetCatInfo(&s, &cat), noErr);
  EXPECT_EQ(cat.modDate, 3500000000u);

  Str255 name;
  CopyCStringToPascal("folder", name);
  int32_t sub = 0;
  ASSERT_EQ(DirCreate(vol, dir, name, &sub), noErr);
  FSSpec folder = spec("folder");
  FInfo fi{};
  EXPECT_EQ(FSpGetFInfo(&folder, &fi), fnfErr);
  ASSERT_EQ(FSpGetCatInfo(&folder, &cat), noErr);
  EXPECT_EQ(cat.attributes & kioFlAttribDirMask, kioFlAttribDirMask);
  EXPECT_EQ(cat.dirID, sub);

  if (!xattrsWork()) GTEST_SKIP() << "this file system keeps no user attributes";
  ASSERT_EQ(FSpGetFInfo(&s, &fi), noErr);
  EXPECT_EQ(fi.fdType, (kPatt));
  EXPECT_EQ(fi.fdCreator, (kDavu));
  EXPECT_EQ(fi.fdFlags, 0);
  fi.fdType = FOUR_CC('G', 'A', 'R', 'M');
  fi.fdFlags |= kIsInvisible;
  ASSERT_EQ(FSpSetFInfo(&s, &fi), noErr);
  FInfo back{};
  ASSERT_EQ(FSpGetFInfo(&s, &back), noErr);
  EXPECT_EQ(back.fdType, (FOUR_CC('G', 'A', 'R', 'M')));
  EXPECT_EQ(back.fdCreator, (kDavu));
  EXPECT_EQ(back.fdFlags, kIsInvisible);
  ASSERT_EQ(FSpGetCatInfo(&s, &cat), noErr);
  EXPECT_EQ(cat.finderInfo.fdFlags, kIsInvisible);
  EXPECT_EQ(cat.modDate, 3500000000u);  // labelling a file does not change its date
}

TEST_F(FilesTest, InjectedFaultsGiveTheChosenCodeAndTouchNothing) {
  FSSpec s = makeFile("doc.PAT", "");
  int16_t ref = 0;
  ASSERT_EQ(FSpOpenDF(&s, fsRdWrPerm, &ref), noErr);
  tbFileFailAfter(tbFileOpWrite, 2, dskFulErr, 0);
  long n = 3;
  EXPECT_EQ(FSWrite(ref, &n, "abc"), noErr);
  EXPECT_FALSE(tbFileFaultFired());
  n = 3;
  EXPECT_EQ(FSWrite(ref, &n, "def"), dskFulErr);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(tbFileFaultFired());
  long pos = 0;
  GetFPos(ref, &pos);
  EXPECT_EQ(pos, 3);
  n = 3;
  EXPECT_EQ(FSWrite(ref, &n, "ghi"), noErr);  // once only
  EXPECT_EQ(contents("doc.PAT"), "abcghi");

  tbFileFailAfter(tbFileOpRead, 1, ioErr, 1);  // persistent
  SetFPos(ref, fsFromStart, 0);
  char aBuf[8];
  for (int i = 0; i < 2; i++) {
    n = 2;
    EXPECT_EQ(FSRead(ref, &n, aBuf), ioErr);
    EXPECT_EQ(n, 0);
  }
  tbFileFailAfter(tbFileOpRead, 0, noErr, 0);

  tbFileFailAfter(tbFileOpClose, 1, ioErr, 0);
  EXPECT_EQ(FSClose(ref), ioErr);
  EXPECT_EQ(tbFileOpenCount(), openBaseline);  // closed all the same

  tbFileFailAfter(tbFileOpOpen, 1, permErr, 0);
  EXPECT_EQ(FSpOpenDF(&s, fsRdPerm, &ref), permErr);
  EXPECT_EQ(tbFileOpenCount(), openBaseline);

  tbFileFailAfter(tbFileOpCreate, 1, dirFulErr, 0);
  FSSpec t = spec("new.PAT");
  EXPECT_EQ(FSpCreate(&t, kDavu, kPatt, smSystemScript), dirFulErr);
  EXPECT_FALSE(fs::exists(root + "/new.PAT"));
}

TEST_F(FilesTest, PathsAndSpecificationsConvertBothWays) {
  makeFile("shirt.PAT", "x");
  FSSpec s;
  ASSERT_EQ(PathToFSSpec((root + "/shirt.PAT").c_str(), &s), noErr);
  EXPECT_EQ(s.parID, dir);
  char aPath[4096];
  ASSERT_EQ(FSpGetPath(&s, aPath, sizeof aPath), noErr);
  EXPECT_EQ(std::string(aPath), root + "/shirt.PAT");
  EXPECT_EQ(PathToFSSpec((root + "/new.PAT").c_str(), &s), fnfErr);
  EXPECT_EQ(PathToFSSpec((root + "/nowhere/new.PAT").c_str(), &s), dirNFErr);
  EXPECT_EQ(PathToFSSpec((root + "/").c_str(), &s), bdNamErr);
  EXPECT_EQ(PathToDirID((root + "/shirt.PAT").c_str(), &vol, &dir), dirNFErr);  // not a folder
}

/* Sets an environment variable for one test and puts the old value back. */
class EnvGuard {
 public:
  EnvGuard(const char *name, const char *value) : zName(name) {
    const char *old = getenv(name);
    bHad = old != nullptr;
    if (bHad) oldValue = old;
    setenv(name, value, 1);
  }
  ~EnvGuard() {
    if (bHad) setenv(zName, oldValue.c_str(), 1);
    else unsetenv(zName);
  }

 private:
  const char *zName;     // the variable
  bool bHad = false;     // it was set before
  std::string oldValue;  // and to this
};

TEST_F(FilesTest, PreferencesFolderIsFoundButNeverCreated) {
  EnvGuard home("HOME", root.c_str());
  char aPath[4096];
  int16_t v = 1;
  int32_t d = 1;
  {
    EnvGuard config("XDG_CONFIG_HOME", (root + "/cfg").c_str());
    EXPECT_EQ(FindPrefsFolder(aPath, sizeof aPath, &v, &d), fnfErr);
    EXPECT_EQ(std::string(aPath), root + "/cfg/Vestamo");
    EXPECT_EQ(d, 0);
    EXPECT_FALSE(fs::exists(root + "/cfg"));
    fs::create_directories(root + "/cfg/Vestamo");
    EXPECT_EQ(FindPrefsFolder(aPath, sizeof aPath, &v, &d), noErr);
    int16_t v2 = 0;
    int32_t d2 = 0;
    PathToDirID((root + "/cfg/Vestamo").c_str(), &v2, &d2);
    EXPECT_EQ(d, d2);
  }
  EnvGuard relative("XDG_CONFIG_HOME", "relative/ignored");
  EXPECT_EQ(FindPrefsFolder(aPath, sizeof aPath, &v, &d), fnfErr);
  EXPECT_EQ(std::string(aPath), root + "/.config/Vestamo");
}

// The host's refusals, seen by a user whom permissions bind (also where the tests run as root).
TEST_F(FilesTest, HostRefusalsMapToPermissionCodes) {
  FSSpec s = makeFile("locked.PAT", "x");
  FSSpec w = makeFile("open.PAT", "x");
  FSSpec t = spec("new.PAT");
  std::string folder = root;
  auto got = runUnprivileged(folder, [&] {
    std::vector<long> out;
    std::error_code ec;
    fs::permissions(folder + "/locked.PAT", fs::perms(0444), ec);
    int16_t ref = 0;
    out.push_back(FSpOpenDF(&s, fsRdWrPerm, &ref));
    OSErr err = FSpOpenDF(&s, fsCurPerm, &ref);  // falls back to reading
    out.push_back(err);
    long n = 1;
    out.push_back(err == noErr ? FSWrite(ref, &n, "y") : 1);
    if (err == noErr) FSClose(ref);
    for (const FSSpec *f : {&s, &w}) {
      CatInfo cat;
      out.push_back(FSpGetCatInfo(f, &cat) == noErr ? cat.attributes : -1);
    }
    /* A folder that refuses new files is locked too; the folder itself, seen from its
       parent. */
    FSSpec self;
    CatInfo cat;
    out.push_back(PathToFSSpec(folder.c_str(), &self) == noErr && FSpGetCatInfo(&self, &cat) == noErr ? cat.attributes : -1);
    fs::permissions(folder, fs::perms(0555), ec);
    out.push_back(FSpGetCatInfo(&self, &cat) == noErr ? cat.attributes : -1);
    out.push_back(FSpCreate(&t, kDavu, kPatt, smSystemScript));
    fs::permissions(folder, fs::perms(0755), ec);
    return out;
  });
  ASSERT_TRUE(got.has_value()) << "the unprivileged part did not run";
  EXPECT_EQ(*got, (std::vector<long>{permErr, noErr, wrPermErr, kioFlAttribLockedMask, 0, kioFlAttribDirMask,
                                     kioFlAttribDirMask | kioFlAttribLockedMask, wrPermErr}));
}

/* ---- Shared folders: links, temporary files and what others may have put there ---- */

std::string pname(const FSSpec &s) { return std::string(reinterpret_cast<const char *>(s.name) + 1, s.name[0]); }

mode_t modeOf(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

/* A process id that no running process has: a child that has been waited for. */
pid_t deadPid() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  return pid;
}

// An exchange never moves or changes through a link: with the target a link to another file,
// the labels put back afterwards reached that file (a key made readable by everyone).
TEST_F(FilesTest, ExchangeRefusesALinkAndChangesNothingItPointsTo) {
  for (bool fallback : {false, true}) {
    tbFileForceExchangeFallback(fallback ? 1 : 0);
    fs::create_directories(root + "/private");
    std::ofstream(root + "/private/key") << "secret";
    fs::permissions(root + "/private/key", fs::perms(0600));
    fs::remove(root + "/out.MRK");
    fs::create_symlink(root + "/private/key", root + "/out.MRK");
    FSSpec temp = makeFile("new.tmp", "marker bytes", FOUR_CC('t', 'r', 's', 'h'));
    fs::permissions(root + "/new.tmp", fs::perms(0644));
    FSSpec target = spec("out.MRK");
    EXPECT_EQ(FSpExchangeFiles(&temp, &target), paramErr) << fallback;
    EXPECT_EQ(modeOf(root + "/private/key"), mode_t(0600)) << fallback;
    EXPECT_EQ(contents("private/key"), "secret");
    EXPECT_TRUE(fs::is_symlink(root + "/out.MRK"));
    FSpDelete(&temp);
  }
}

// Temporary files are new, private and unpredictable; a planted name never stops one.
TEST_F(FilesTest, TemporaryFilesAreNewPrivateAndOfTheirOwnName) {
  FSSpec doc = makeFile("BLOUSE.PAT", "doc");
  const mode_t mask = umask(0);  /* the widest umask: the file is still private */
  std::vector<std::string> names;
  for (int k = 0; k < 3; k++) {
    FSSpec t;
    int16_t ref = 0;
    ASSERT_EQ(FSpCreateTemp(&doc, kDavu, kPatt, &t, &ref), noErr);
    const std::string n = pname(t);
    EXPECT_EQ(n.rfind(".BLOUSE.PAT." + std::to_string(getpid()) + "-", 0), 0u) << n;
    EXPECT_EQ(n.substr(n.size() - 4), ".tmp");
    EXPECT_EQ(modeOf(root + "/" + n), mode_t(0600)) << n;
    long count = 2;
    EXPECT_EQ(FSWrite(ref, &count, "ok"), noErr);
    EXPECT_EQ(SetFPermissions(ref, 0640), noErr);
    EXPECT_EQ(FSClose(ref), noErr);
    EXPECT_EQ(modeOf(root + "/" + n), mode_t(0640));
    EXPECT_EQ(contents(n), "ok");
    names.push_back(n);
  }
  umask(mask);
  EXPECT_NE(names[0], names[1]);
  EXPECT_NE(names[1], names[2]);
  EXPECT_EQ(contents("BLOUSE.PAT"), "doc");
  // A long name is cut so that the temporary name still fits.
  const std::string longName(250, 'L');
  FSSpec big = spec(longName.c_str());
  FSSpec t;
  int16_t ref = 0;
  ASSERT_EQ(FSpCreateTemp(&big, kDavu, kPatt, &t, &ref), noErr);
  EXPECT_LE(t.name[0], 255);
  EXPECT_EQ(FSClose(ref), noErr);
  EXPECT_EQ(FSpRemoveStaleTemps(&big), 1) << "this process's own, no longer open";
}

// Links at a name a save writes: this user's own are followed to the file they name (in its
// own folder), another user's are refused.
TEST_F(FilesTest, LinksAreFollowedOnlyWhenThisUserMadeThem) {
  fs::create_directories(root + "/elsewhere");
  std::ofstream(root + "/elsewhere/real.PAT") << "x";
  fs::create_symlink("elsewhere/real.PAT", root + "/rel.PAT");
  fs::create_symlink(root + "/rel.PAT", root + "/chain.PAT");
  fs::create_symlink(root + "/elsewhere/new.PAT", root + "/dangling.PAT");
  makeFile("plain.PAT", "p");
  struct Case {
    const char *name;
    OSErr err;
    std::string folder, target;  /* what the resolved spec names */
  };
  const std::vector<Case> cases = {
      {"plain.PAT", noErr, root, "plain.PAT"},
      {"missing.PAT", noErr, root, "missing.PAT"},
      {"rel.PAT", noErr, root + "/elsewhere", "real.PAT"},
      {"chain.PAT", noErr, root + "/elsewhere", "real.PAT"},
      {"dangling.PAT", noErr, root + "/elsewhere", "new.PAT"},
  };
  for (const Case &c : cases) {
    FSSpec in = spec(c.name), out;
    ASSERT_EQ(FSpResolveLink(&in, &out), c.err) << c.name;
    char path[4096];
    ASSERT_EQ(FSpGetPath(&out, path, sizeof path), noErr) << c.name;
    EXPECT_EQ(std::string(path), c.folder + "/" + c.target) << c.name;
  }
  // A link of another user's (only the administrator can make one for the test).
  if (geteuid() == 0) {
    fs::create_symlink(root + "/elsewhere/real.PAT", root + "/theirs.PAT");
    ASSERT_EQ(lchown((root + "/theirs.PAT").c_str(), 4321, 4321), 0);
    FSSpec in = spec("theirs.PAT"), out;
    EXPECT_EQ(FSpResolveLink(&in, &out), fLckdErr);
  }
}

// Stale temporary files: only this user's regular files of that name whose program has ended.
TEST_F(FilesTest, StaleTemporariesOfAFileAreRemovedAndNothingElse) {
  FSSpec doc = makeFile("COAT.PAT", "doc");
  const std::string dead = std::to_string(deadPid());
  const std::string live = std::to_string(getppid());
  struct Plant {
    std::string name;
    bool link;
    bool removed;
  };
  const std::vector<Plant> plants = {
      {".COAT.PAT." + dead + "-0123456789abcdef.tmp", false, true},
      {".COAT.PAT." + live + "-0123456789abcdef.tmp", false, false},   // its program still runs
      {".COAT.PAT." + dead + "-fedcba9876543210.tmp", true, false},    // a link, not a file
      {".COAT.PAT." + dead + "-0123.tmp", false, false},               // not a temporary name
      {".VEST.PAT." + dead + "-0123456789abcdef.tmp", false, false},   // another file's
      {"COAT.PAT." + dead + "-0123456789abcdef.tmp", false, false},
  };
  for (const Plant &p : plants) {
    if (p.link) fs::create_symlink(root + "/COAT.PAT", root + "/" + p.name);
    else std::ofstream(root + "/" + p.name) << "left";
  }
  EXPECT_EQ(FSpRemoveStaleTemps(&doc), 1);
  for (const Plant &p : plants)
    EXPECT_EQ(fs::symlink_status(root + "/" + p.name).type() == fs::file_type::not_found,
              p.removed)
        << p.name;
  // Another user's file of that name stays (only the administrator can make one).
  if (geteuid() == 0) {
    const std::string theirs = root + "/.COAT.PAT." + dead + "-00000000000000aa.tmp";
    std::ofstream(theirs) << "theirs";
    ASSERT_EQ(chown(theirs.c_str(), 4321, 4321), 0);
    EXPECT_EQ(FSpRemoveStaleTemps(&doc), 0);
    EXPECT_TRUE(fs::exists(theirs));
  }
  // One this process holds open stays; closed, it goes.
  FSSpec t;
  int16_t ref = 0;
  ASSERT_EQ(FSpCreateTemp(&doc, kDavu, kPatt, &t, &ref), noErr);
  EXPECT_EQ(FSpRemoveStaleTemps(&doc), 0);
  EXPECT_EQ(FSClose(ref), noErr);
  EXPECT_EQ(FSpRemoveStaleTemps(&doc), 1);
}

// Replacing by rename: one step, never into a folder or over a file held open here.
TEST_F(FilesTest, RenameReplacingTakesTheNameInOneStep) {
  FSSpec a = makeFile("a.tmp", "new");
  FSSpec b = makeFile("b.PAT", "old");
  fs::create_directories(root + "/dir");
  FSSpec d = spec("dir");
  EXPECT_EQ(FSpRenameReplacing(&a, &d), dupFNErr);
  int16_t ref = 0;
  ASSERT_EQ(FSpOpenDF(&b, fsRdPerm, &ref), noErr);
  EXPECT_EQ(FSpRenameReplacing(&a, &b), fBsyErr);
  EXPECT_EQ(FSClose(ref), noErr);
  fs::create_symlink(root + "/b.PAT", root + "/link.PAT");
  FSSpec l = spec("link.PAT");
  EXPECT_EQ(FSpRenameReplacing(&a, &l), noErr);  // the link itself is replaced
  EXPECT_EQ(contents("b.PAT"), "old");
  EXPECT_FALSE(fs::is_symlink(root + "/link.PAT"));
  EXPECT_EQ(contents("link.PAT"), "new");
}

}  // namespace
