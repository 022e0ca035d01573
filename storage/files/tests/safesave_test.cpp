/*
 * safesave_test.cpp: saving through a temporary file, the write buffer, and the error table.
 */
#include <gtest/gtest.h>

#include <grp.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>

#include "memfile.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/alerts.h"
#include "storage/files/fileerrors.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"
#include "storage/files/primitives.h"
#include "platform/toolbox/tests/otherprogram.h"
#include "platform/toolbox/tests/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

/* What the writer under test writes, field by field, and whether it ends in success. */
Bytes gNewContents;
int gWriterResult = 1;

int writeTestDoc(short ref) {
  for (unsigned char b : gNewContents) {
    if (!writeFileByte(b, ref)) return 0;
  }
  return gWriterResult;
}

class SafeSave : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vestamo-safesave-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
    CopyCStringToPascal("BLOUSE.PAT", name);
    alertLogClear();
    gWriterResult = 1;
    gCanExchangeFiles = 1;
    openFilesBefore = tbFileOpenCount();
  }
  void TearDown() override {
    for (int op = 0; op < tbFileOpCount; op++) tbFileFailAfter(op, 0, noErr, 0);
    gQuietAlerts = 0;
    EXPECT_EQ(tbFileOpenCount(), openFilesBefore) << "no reference left open";
    fs::remove_all(dir);
  }
  void writeTarget(const std::string &text) { std::ofstream(dir / "BLOUSE.PAT") << text; }
  std::string target() const {
    std::ifstream in(dir / "BLOUSE.PAT");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {})); }
  int save(short *ref, Boolean keepOpen, int bufMode) {
    return saveThroughTempFile(name, vol, dirID, ref, keepOpen, bufMode, writeTestDoc);
  }

  fs::path dir;
  int16_t vol = 0;
  int32_t dirID = 0;
  Str255 name;
  long openFilesBefore = 0;
};

TEST_F(SafeSave, AShorterSaveLeavesExactlyTheNewBytesAndNoTemporaryFile) {
  for (Boolean exchange : {1, 0}) {
    gCanExchangeFiles = exchange;
    writeTarget("the old, longer contents of the document");
    gNewContents = {'n', 'e', 'w'};
    short ref = 0;
    for (int bufMode : {kBufNone, kBufWrite}) {
      EXPECT_EQ(save(&ref, 0, bufMode), 1) << "exchange " << int(exchange);
      EXPECT_EQ(target(), "new");
      EXPECT_EQ(entries(), 1u) << "only the target is left";
    }
    EXPECT_EQ(ref, 0);
  }
  EXPECT_EQ(alertLogCount(), 0);
}

TEST_F(SafeSave, KeepsTheDocumentsFileOpenOnTheNewContents) {
  writeTarget("old");
  short ref = 0;
  ASSERT_EQ(openDocFile(name, vol, dirID, &ref, kOpenReadWrite, kBufNone), 1);
  gNewContents = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(save(&ref, 1, kBufWrite), 1);
  ASSERT_NE(ref, 0);
  char aBack[4];
  long n = 4;
  ASSERT_EQ(SetFPos(ref, fsFromStart, 0), noErr);
  EXPECT_EQ(readDocFile(ref, &n, aBack), 1);
  EXPECT_EQ(std::string(aBack, 4), "abcd");
  EXPECT_EQ(closeDocFile(ref, vol), 1);
}

TEST_F(SafeSave, AFailedOrUnfinishedWriteLeavesTheOldFileIntact) {
  struct FailCase {
    const char *what;
    int op;           /* file operation made to fail, or -1 */
    long nth;
    OSErr code;
    int writerResult;
    int bufMode;
    std::vector<short> shown;  /* error entries shown, -1 for an internal message */
  };
  const std::vector<FailCase> cases = {
      {"write fails half-way", tbFileOpWrite, 3, dskFulErr, 1, kBufNone, {6}},
      {"write fails at once", tbFileOpWrite, 1, ioErr, 1, kBufNone, {9}},
      {"buffered write finds the disk full", tbFileOpWrite, 1, dskFulErr, 1, kBufWrite, {6}},
      {"the writer gives up", -1, 0, noErr, 0, kBufNone, {}},
      {"temporary file not created", tbFileOpCreate, 1, dirFulErr, 1, kBufNone, {9}},
      {"temporary file not closed", tbFileOpClose, 1, ioErr, 1, kBufNone, {-1}},
      {"temporary file not flushed to disk", tbFileOpFlush, 1, ioErr, 1, kBufNone, {9}},
      {"folder not flushed to disk", tbFileOpFlush, 2, ioErr, 1, kBufWrite, {9}},
  };
  for (const FailCase &c : cases) {
    for (Boolean exchange : {1, 0}) {
      gCanExchangeFiles = exchange;
      writeTarget("old contents");
      short ref = 0;
      ASSERT_EQ(openDocFile(name, vol, dirID, &ref, kOpenReadWrite, kBufNone), 1);
      gNewContents = {'1', '2', '3', '4', '5', '6'};
      gWriterResult = c.writerResult;
      alertLogClear();
      if (c.op >= 0) tbFileFailAfter(c.op, c.nth, c.code, 0);
      EXPECT_EQ(save(&ref, 1, c.bufMode), 0) << c.what;
      for (int op = 0; op < tbFileOpCount; op++) tbFileFailAfter(op, 0, noErr, 0);
      EXPECT_EQ(target(), "old contents") << c.what;
      EXPECT_EQ(entries(), 1u) << c.what << ": no temporary file left";
      EXPECT_EQ(shownErrors(), c.shown) << c.what << ": one message, the numbered one";
      if (ref != 0) {
        EXPECT_EQ(closeDocFile(ref, vol), 1) << c.what;
      }
    }
  }
}

// A document the user may not write is refused as opening it to write is, and stays as it was;
// run as a user whom permissions bind, also where the tests run as root.
TEST_F(SafeSave, AReadOnlyDocumentIsRefused) {
  writeTarget("read only");
  fs::permissions(dir / "BLOUSE.PAT", fs::perms(0444));
  gNewContents = {'n', 'e', 'w'};
  auto got = runUnprivileged(dir.string(), [&] {
    std::vector<long> out;
    for (Boolean exchange : {1, 0}) {
      gCanExchangeFiles = exchange;
      alertLogClear();
      short ref = 0;
      out.push_back(save(&ref, 0, kBufNone));
      out.push_back(gLastFileErr);
      for (short e : shownErrors()) out.push_back(e);
    }
    return out;
  });
  ASSERT_TRUE(got.has_value()) << "the unprivileged part did not run";
  EXPECT_EQ(*got, (std::vector<long>{0, permErr, kErrFileLocked, 0, permErr, kErrFileLocked}));
  EXPECT_EQ(target(), "read only");
  EXPECT_EQ(entries(), 1u);
}

// A document kept open that the user may read but not write (another user's shared file, a
// read-only one) opens to be read; its save is refused as locked, the file stays as it was and
// the document keeps its open file. The save paths' own mode still wants writing, and a file
// the user may not read is refused as unreadable.
TEST_F(SafeSave, AReadOnlyDocumentOpensToBeReadAndItsSaveIsRefused) {
  struct Case {
    const char *what;
    unsigned mode;  /* the file's permissions */
    int open;       /* openDocFile's mode */
    long opened;    /* openDocFile's result */
    long shown;     /* the message shown, 0 for none */
  };
  const Case cases[] = {
      {"read-only, kept open", 0444, kOpenReadWrite, 1, 0},
      {"read-only, opened to be written", 0444, kOpenReadWrite3, 0, kErrFileLocked},
      {"unreadable, kept open", 0000, kOpenReadWrite, 0, kErrNoReadAccess},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    writeTarget("shared");
    fs::permissions(dir / "BLOUSE.PAT", fs::perms(c.mode));
    gNewContents = {'n', 'e', 'w'};
    auto got = runUnprivileged(dir.string(), [&] {
      alertLogClear();
      short ref = 0;
      std::vector<long> out = {openDocFile(name, vol, dirID, &ref, c.open, kBufNone)};
      for (short e : shownErrors()) out.push_back(e);
      if (ref == 0) return out;
      char aRead[6] = {};
      out.push_back(readFileBlock(aRead, 6, ref) && memcmp(aRead, "shared", 6) == 0);
      alertLogClear();
      out.push_back(save(&ref, 1, kBufNone));
      for (short e : shownErrors()) out.push_back(e);
      out.push_back(ref != 0 && closeDocFile(ref, vol) == 1);
      return out;
    });
    ASSERT_TRUE(got.has_value()) << "the unprivileged part did not run";
    std::vector<long> want = {c.opened};
    if (c.shown) want.push_back(c.shown);
    if (c.opened == 1) want.insert(want.end(), {1, 0, kErrFileLocked, 1});
    EXPECT_EQ(*got, want);
    EXPECT_EQ(target(), "shared");
    EXPECT_EQ(entries(), 1u);
    fs::permissions(dir / "BLOUSE.PAT", fs::perms(0644));
  }
}

// A file the user may change, in a folder that refuses new files: the save, which writes a new
// file beside its target, is refused, and the message names the folder as the reason, not the
// file.
TEST_F(SafeSave, AFolderThatRefusesNewFilesIsToldAsTheReason) {
  writeTarget("in a closed folder");
  fs::permissions(dir / "BLOUSE.PAT", fs::perms(0666));
  gNewContents = {'n', 'e', 'w'};
  const std::string folder = dir.string();
  auto got = runUnprivileged(folder, [&] {
    std::vector<long> out;
    std::error_code ec;
    fs::permissions(folder, fs::perms(0555), ec);
    for (Boolean exchange : {1, 0}) {
      gCanExchangeFiles = exchange;
      alertLogClear();
      short ref = 0;
      out.push_back(save(&ref, 0, kBufNone));
      for (short e : shownErrors()) out.push_back(e);
    }
    fs::permissions(folder, fs::perms(0755), ec);
    return out;
  });
  fs::permissions(dir, fs::perms(0755));
  ASSERT_TRUE(got.has_value()) << "the unprivileged part did not run";
  EXPECT_EQ(*got, (std::vector<long>{0, kErrNoFolderWrite, 0, kErrNoFolderWrite}));
  EXPECT_EQ(target(), "in a closed folder");
  EXPECT_EQ(entries(), 1u);
}

// Without file exchange the saved file still has the document's type, creator, Finder flags
// and permissions, not the temporary file's.
TEST_F(SafeSave, TheSavedFileKeepsTheDocumentsLabelsAndPermissions) {
  for (Boolean exchange : {1, 0}) {
    gCanExchangeFiles = exchange;
    writeTarget("old");
    FSSpec spec;
    ASSERT_EQ(FSMakeFSSpec(vol, dirID, name, &spec), noErr);
    const FInfo labels = {FOUR_CC('P', 'A', 'T', 'T'), FOUR_CC('D', 'A', 'V', 'U'), kIsInvisible};
    ASSERT_EQ(FSpSetFInfo(&spec, &labels), noErr);
    FInfo kept = {};
    FSpGetFInfo(&spec, &kept);  // all zero where the file system keeps no labels
    fs::permissions(dir / "BLOUSE.PAT", fs::perms(0640));
    gNewContents = {'n', 'e', 'w'};
    short ref = 0;
    ASSERT_EQ(save(&ref, 0, kBufNone), 1) << int(exchange);
    EXPECT_EQ(target(), "new");
    FInfo after = {};
    ASSERT_EQ(FSpGetFInfo(&spec, &after), noErr);
    EXPECT_EQ(after.fdType, kept.fdType) << int(exchange);
    EXPECT_EQ(after.fdCreator, kept.fdCreator) << int(exchange);
    EXPECT_EQ(after.fdFlags, kept.fdFlags) << int(exchange);
    EXPECT_EQ(fs::status(dir / "BLOUSE.PAT").permissions(), fs::perms(0640)) << int(exchange);
  }
  EXPECT_EQ(alertLogCount(), 0);
}

// A file of a shared folder keeps its group and its permissions when saved, so that the others
// of the group can go on changing it: the user's own file with a group not the user's first,
// and another user's group-writable file saved by a member of its group.
TEST_F(SafeSave, ASharedFolderFileKeepsItsGroupAndPermissions) {
  const mode_t mask = umask(022);
  gid_t other = 0;  // a group of this user's other than its first; root may give any
  if (geteuid() == 0) {
    other = 4321;
  } else {
    std::vector<gid_t> groups(static_cast<size_t>(getgroups(0, nullptr)) + 1);
    groups.resize(static_cast<size_t>(getgroups(int(groups.size()), groups.data())));
    for (gid_t g : groups)
      if (g != getegid()) other = g;
  }
  for (Boolean exchange : {1, 0}) {
    if (other == 0) break;
    gCanExchangeFiles = exchange;
    writeTarget("old");
    ASSERT_EQ(chown((dir / "BLOUSE.PAT").c_str(), uid_t(-1), other), 0);
    fs::permissions(dir / "BLOUSE.PAT", fs::perms(0660));
    gNewContents = {'n', 'e', 'w'};
    short ref = 0;
    ASSERT_EQ(save(&ref, 0, kBufNone), 1) << int(exchange);
    struct stat st;
    ASSERT_EQ(stat((dir / "BLOUSE.PAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, other) << int(exchange);
    EXPECT_EQ(st.st_mode & 0777, mode_t(0660)) << int(exchange);
    EXPECT_EQ(target(), "new");
  }
  umask(mask);
  EXPECT_EQ(alertLogCount(), 0);
  if (geteuid() != 0) return;  // only the administrator can make another user's file
  // A folder of the group nogroup that its members may write; the file another user's, 0664.
  const fs::path shared = dir / "shared";
  fs::create_directories(shared);
  fs::create_directories(dir / "home");
  const struct group *gr = getgrnam("nogroup");
  ASSERT_NE(gr, nullptr);
  ASSERT_EQ(chown(shared.c_str(), 0, gr->gr_gid), 0);
  fs::permissions(shared, fs::perms(0775));
  int16_t sharedVol = 0;
  int32_t sharedDir = 0;
  ASSERT_EQ(PathToDirID(shared.c_str(), &sharedVol, &sharedDir), noErr);
  const long g = long(gr->gr_gid);
  for (Boolean exchange : {1, 0}) {
    std::ofstream(shared / "BLOUSE.PAT") << "theirs";
    ASSERT_EQ(chown((shared / "BLOUSE.PAT").c_str(), 4321, gr->gr_gid), 0);
    fs::permissions(shared / "BLOUSE.PAT", fs::perms(0664));
    auto got = runUnprivileged((dir / "home").string(), [&] {
      umask(022);
      gCanExchangeFiles = exchange;
      short ref = 0;
      std::vector<long> out = {
          saveThroughTempFile(name, sharedVol, sharedDir, &ref, 0, kBufNone, writeTestDoc)};
      struct stat st;
      out.push_back(stat((shared / "BLOUSE.PAT").c_str(), &st) == 0 ? long(st.st_mode & 0777) : -1);
      out.push_back(long(st.st_gid));
      return out;
    });
    ASSERT_TRUE(got.has_value()) << "the unprivileged part did not run";
    EXPECT_EQ(*got, (std::vector<long>{1, 0664, g})) << int(exchange);
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), {}), 1) << "no temporary file left";
  }
}

// A document another program has open to work on (another user's copy of this one, on a
// shared folder) is not saved over, so that neither saves over the other's work: opened here
// meanwhile it opens to be read and its Save is refused, and so is saving another document
// under its name, with the program's words for a file another program is using. The refusal
// stays after the other program saved and let go: this copy was read before that save.
TEST_F(SafeSave, ADocumentAnotherProgramHasOpenIsNotSavedOver) {
  writeTarget("theirs");
  OtherProgram other;
  short theirs = 0;  // the other program's document file
  ASSERT_TRUE(other.start(
      [&] { return openDocFile(name, vol, dirID, &theirs, kOpenReadWrite, kBufNone) == 1; },
      [&] {
        gNewContents = {'s', 'a', 'v', 'e', 'd'};
        return save(&theirs, 0, kBufNone) == 1;
      }));
  gNewContents = {'m', 'i', 'n', 'e'};
  for (Boolean exchange : {1, 0}) {
    gCanExchangeFiles = exchange;
    alertLogClear();
    short ref = 0;
    EXPECT_EQ(save(&ref, 0, kBufNone), 0) << int(exchange);
    EXPECT_EQ(shownErrors(), std::vector<short>{kErrFileBusy}) << int(exchange);
    OSErr err = noErr;
    auto write = [](short r, void *) { return writeTestDoc(r); };
    EXPECT_EQ(writeFileThroughTemp(name, vol, dirID, kPatFileKind, kBufNone, write, nullptr, &err),
              0);
    EXPECT_EQ(err, opWrErr);
  }
  alertLogClear();
  short ref = 0;
  ASSERT_EQ(openDocFile(name, vol, dirID, &ref, kOpenReadWrite, kBufNone), 1);
  EXPECT_EQ(save(&ref, 1, kBufNone), 0);
  EXPECT_EQ(shownErrors(), std::vector<short>{kErrFileBusy});
  EXPECT_EQ(target(), "theirs");
  ASSERT_TRUE(other.finish()) << "the other program saved";
  EXPECT_EQ(target(), "saved");
  alertLogClear();
  EXPECT_EQ(save(&ref, 1, kBufNone), 0);
  EXPECT_EQ(shownErrors(), std::vector<short>{kErrFileBusy});
  EXPECT_EQ(target(), "saved");
  ASSERT_NE(ref, 0) << "the document keeps its file";
  EXPECT_EQ(closeDocFile(ref, vol), 1);
  EXPECT_EQ(entries(), 1u) << "no temporary file left";
  // Opened anew, it is this program's to save.
  ASSERT_EQ(openDocFile(name, vol, dirID, &ref, kOpenReadWrite, kBufNone), 1);
  EXPECT_EQ(save(&ref, 0, kBufNone), 1);
  EXPECT_EQ(target(), "mine");
}

// The new contents are in place, but the document's file cannot be opened again: the save
// says so, once, and leaves no reference behind.
TEST_F(SafeSave, AFailedReopenAfterTheSaveIsReported) {
  writeTarget("old");
  short ref = 0;
  ASSERT_EQ(openDocFile(name, vol, dirID, &ref, kOpenReadWrite, kBufNone), 1);
  gNewContents = {'n', 'e', 'w'};
  tbFileFailAfter(tbFileOpOpen, 1, ioErr, 0);  // the reopen (the temporary file is made open)
  EXPECT_EQ(save(&ref, 1, kBufNone), 0);
  EXPECT_EQ(ref, 0);
  EXPECT_EQ(target(), "new");
  EXPECT_EQ(entries(), 1u);
  EXPECT_EQ(shownErrors().size(), 1u);
}

TEST_F(SafeSave, TheTargetMustExist) {
  short ref = 0;
  gNewContents = {'x'};
  EXPECT_EQ(save(&ref, 0, kBufNone), 0);
  EXPECT_EQ(shownErrors(), std::vector<short>{11});
  EXPECT_EQ(entries(), 0u);
}

TEST_F(SafeSave, TemporaryNamesDifferWithinOneSecond) {
  TempDocFile a, b;
  ASSERT_EQ(beginTempDocFile(name, vol, dirID, kTextFileKind, kBufNone, &a), noErr);
  ASSERT_EQ(beginTempDocFile(name, vol, dirID, kTextFileKind, kBufNone, &b), noErr);
  const std::string nameA(reinterpret_cast<char *>(a.temp.name) + 1, a.temp.name[0]);
  const std::string nameB(reinterpret_cast<char *>(b.temp.name) + 1, b.temp.name[0]);
  EXPECT_NE(nameA, nameB);
  EXPECT_EQ(nameA.substr(nameA.size() - 4), ".tmp");
  EXPECT_EQ(endTempDocFile(&a, vol), noErr);
  EXPECT_EQ(endTempDocFile(&b, vol), noErr);
  EXPECT_EQ(entries(), 0u);
}

/* ---- Shared folders ---- */

mode_t modeAt(const fs::path &p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

/* The temporary files in a folder while a writer runs: their names and modes. */
std::vector<std::pair<std::string, mode_t>> gSeenTemps;
fs::path gWatched;
int writeAndLook(short ref) {
  for (const auto &e : fs::directory_iterator(gWatched)) {
    const std::string n = e.path().filename().string();
    if (n.size() > 4 && n.substr(n.size() - 4) == ".tmp") gSeenTemps.emplace_back(n, modeAt(e.path()));
  }
  return writeTestDoc(ref);
}

int writeBytesCtx(short ref, void *) { return writeTestDoc(ref); }

// A save through a link of the user's own writes the file it names, in that file's folder,
// and keeps its permissions; the link stays. Before, the exchange put the new file in the
// link's place and then changed the permissions of what the link named.
TEST_F(SafeSave, ASaveThroughALinkWritesTheLinkedFileAndKeepsItsPermissions) {
  fs::create_directories(dir / "keys");
  for (Boolean exchange : {1, 0}) {
    gCanExchangeFiles = exchange;
    std::ofstream(dir / "keys" / "real.PAT") << "old";
    fs::permissions(dir / "keys" / "real.PAT", fs::perms(0600));
    fs::remove(dir / "BLOUSE.PAT");
    fs::create_symlink(dir / "keys" / "real.PAT", dir / "BLOUSE.PAT");
    gNewContents = {'n', 'e', 'w'};
    short ref = 0;
    ASSERT_EQ(save(&ref, 1, kBufNone), 1) << int(exchange);
    EXPECT_TRUE(fs::is_symlink(dir / "BLOUSE.PAT")) << int(exchange);
    EXPECT_EQ(target(), "new");
    EXPECT_EQ(modeAt(dir / "keys" / "real.PAT"), mode_t(0600)) << int(exchange);
    EXPECT_EQ(entries(), 2u) << "the link and the folder, nothing left beside them";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "keys"), {}), 1);
    ASSERT_NE(ref, 0);
    EXPECT_EQ(closeDocFile(ref, vol), 1);
  }
  EXPECT_EQ(alertLogCount(), 0);
  // A link another user put there is refused, and what it names stays as it was.
  if (geteuid() == 0) {
    ASSERT_EQ(lchown((dir / "BLOUSE.PAT").c_str(), 4321, 4321), 0);
    short ref = 0;
    EXPECT_EQ(save(&ref, 0, kBufNone), 0);
    EXPECT_EQ(shownErrors(), std::vector<short>{kErrFileLocked});
    EXPECT_EQ(target(), "new");
  }
}

// Files planted under the temporary names that the old scheme (seconds plus a counter) would
// take neither stop a save nor have anything written through them.
TEST_F(SafeSave, PlantedTemporaryNamesNeitherStopNorRedirectAWrite) {
  fs::create_directories(dir / "victim");
  std::ofstream(dir / "victim" / "target.txt") << "victim";
  uint32_t secs = 0;
  GetDateTime(&secs);
  for (long n = (long)secs - 2; n < (long)secs + 200; n++) {
    const fs::path p = dir / (std::to_string(n) + ".tmp");
    if (n % 2) std::ofstream(p) << "";  // an empty file or a link: both were in the way
    else fs::create_symlink(dir / "victim" / "target.txt", p);
  }
  writeTarget("old");
  gNewContents = {'n', 'e', 'w'};
  for (Boolean exchange : {1, 0}) {
    gCanExchangeFiles = exchange;
    short ref = 0;
    EXPECT_EQ(save(&ref, 0, kBufWrite), 1) << int(exchange);
    EXPECT_EQ(target(), "new");
  }
  Str255 out;
  CopyCStringToPascal("OUT.TXT", out);
  OSErr err = noErr;
  EXPECT_EQ(writeFileThroughTemp(out, vol, dirID, kTextFileKind, kBufNone, writeBytesCtx, nullptr, &err), 1);
  EXPECT_EQ(err, noErr);
  std::ifstream victim(dir / "victim" / "target.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "victim");
  EXPECT_EQ(entries(), 2u + 1u + 202u) << "the target, OUT.TXT, the folder and the planted names";
  EXPECT_EQ(alertLogCount(), 0);
}

// The temporary file has the document's permissions while it is written (a private document
// is never readable by others on the way), and a new file gets a new file's.
TEST_F(SafeSave, TemporaryFilesCarryTheDocumentsPermissionsWhileWritten) {
  const mode_t mask = umask(022);
  struct Case {
    mode_t doc;       /* 0: no file yet */
    mode_t expected;
  };
  for (const Case &c : {Case{0600, 0600}, Case{0640, 0640}, Case{0, 0644}}) {
    fs::remove(dir / "BLOUSE.PAT");
    if (c.doc) {
      writeTarget("old");
      fs::permissions(dir / "BLOUSE.PAT", fs::perms(c.doc));
    }
    gSeenTemps.clear();
    gWatched = dir;
    gNewContents = {'n'};
    OSErr err = noErr;
    auto run = [](short ref, void *) { return writeAndLook(ref); };
    ASSERT_EQ(writeFileThroughTemp(name, vol, dirID, kPatFileKind, kBufNone, run, nullptr, &err), 1);
    ASSERT_EQ(gSeenTemps.size(), 1u);
    EXPECT_EQ(gSeenTemps[0].second, c.expected) << std::oct << c.doc;
    EXPECT_EQ(modeAt(dir / "BLOUSE.PAT"), c.expected) << std::oct << c.doc;
    if (c.doc) {
      gSeenTemps.clear();
      short ref = 0;
      ASSERT_EQ(saveThroughTempFile(name, vol, dirID, &ref, 0, kBufNone, writeAndLook), 1);
      ASSERT_EQ(gSeenTemps.size(), 1u);
      EXPECT_EQ(gSeenTemps[0].second, c.expected) << std::oct << c.doc;
    }
  }
  umask(mask);
}

// What a killed save left (its temporary file, by name and owner) goes with the next save of
// the document, or when the document is next opened to be worked on.
TEST_F(SafeSave, TheNextSaveOrOpenRemovesTemporariesAKilledSaveLeft) {
  writeTarget("old");
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  const fs::path left = dir / (".BLOUSE.PAT." + std::to_string(pid) + "-00112233445566aa.tmp");
  for (bool bySave : {true, false}) {
    std::ofstream(left) << "half a docu";
    short ref = 0;
    if (bySave) {
      gNewContents = {'n', 'e', 'w'};
      ASSERT_EQ(save(&ref, 0, kBufNone), 1);
    } else {
      ASSERT_EQ(openDocFile(name, vol, dirID, &ref, kOpenReadWrite, kBufNone), 1);
      EXPECT_EQ(closeDocFile(ref, vol), 1);
    }
    EXPECT_FALSE(fs::exists(left)) << (bySave ? "save" : "open");
    EXPECT_EQ(entries(), 1u);
  }
}

TEST(WriteBuffer, AWriteLargerThanTheBufferKeepsTheByteOrder) {
  tbMemSetFreeMem(10000);  /* a buffer of 3,500 bytes */
  MemFile f;
  setupFileBuffers(f.ref, kBufWrite);
  ASSERT_EQ(gWriteBufSize, 3500);
  Bytes big(5000);
  for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<unsigned char>(i * 7);
  Bytes expect;
  long n = 0;
  for (int round = 0; round < 3; round++) {
    unsigned char small[3] = {0xAA, static_cast<unsigned char>(round), 0xBB};
    n = 3;
    ASSERT_EQ(writeDocFile(f.ref, &n, small), 1);
    n = static_cast<long>(big.size());
    ASSERT_EQ(writeDocFile(f.ref, &n, big.data()), 1);
    expect.insert(expect.end(), small, small + 3);
    expect.insert(expect.end(), big.begin(), big.end());
  }
  long pos = 0;
  ASSERT_EQ(getDocFilePos(f.ref, &pos), noErr);
  EXPECT_EQ(pos, static_cast<long>(expect.size()));
  EXPECT_EQ(gWriteTotal, static_cast<long>(expect.size()));
  ASSERT_EQ(closeDocFile(f.ref, 0), 1);
  f.ref = 0;
  EXPECT_EQ(f.bytes(), expect);
  tbMemSetFreeMem(-1);
}

TEST(WriteBuffer, NoBufferWithLittleFreeMemoryAndNoMixingOfFiles) {
  tbMemSetFreeMem(2928);  /* 0.35 x 2928 = 1024.8: not above 1,024 bytes */
  MemFile a, b;
  setupFileBuffers(a.ref, kBufWrite);
  EXPECT_EQ(gWriteBuf, nullptr);
  tbMemSetFreeMem(100000);
  setupFileBuffers(a.ref, kBufWrite);
  ASSERT_NE(gWriteBuf, nullptr);
  long n = 2;
  ASSERT_EQ(writeDocFile(a.ref, &n, "AA"), 1);
  n = 2;
  ASSERT_EQ(writeDocFile(b.ref, &n, "BB"), 1);  /* not a's buffer's file: straight through */
  EXPECT_EQ(b.bytes(), (Bytes{'B', 'B'}));
  setupFileBuffers(b.ref, kBufWrite);  /* a's waiting bytes reach a first */
  EXPECT_EQ(a.bytes(), (Bytes{'A', 'A'}));
  freeFileBuffers();
  tbMemSetFreeMem(-1);
}

TEST(FileErrors, ResultCodesMapToTheirMessages) {
  struct ErrCase {
    long code;
    int op;
    short entry;         /* -1: internal message */
    const char *param;
  };
  const std::vector<ErrCase> cases = {
      {fnfErr, kFileOpOpen, 11, "  (\"BLOUSE.PAT\")"},
      {wrPermErr, kFileOpWrite, 8, ""},   {fLckdErr, kFileOpOpen, 8, ""},
      {permErr, kFileOpOpen, 41, "  (\"BLOUSE.PAT\")"}, {permErr, kFileOpWrite, 8, ""},
      {opWrErr, kFileOpOpen, 40, ""},
      {wPrErr, kFileOpWrite, 7, ""},      {nsvErr, kFileOpRead, 12, ""},
      {dskFulErr, kFileOpWrite, 6, ""},   {ioErr, kFileOpOpen, -1, "The disk could not be read or written (Open File Error -36)."},
      {ioErr, kFileOpWrite, 9, "The disk could not be read or written (Write Error -36)."}, {eofErr, kFileOpRead, 10, "The file ends too soon: it is empty or cut short (Read Error -39)."},
      {ioErr, kFileOpClose, -1, "The disk could not be read or written (Close File Error -36)."},
      {ioErr, kFileOpFlushVol, -1, "The disk could not be read or written (Flush Volume Error -36)."},
  };
  Str255 name;
  CopyCStringToPascal("BLOUSE.PAT", name);
  for (const ErrCase &c : cases) {
    alertLogClear();
    reportFileError(c.code, c.op, name, 0, 0);
    EXPECT_EQ(gLastFileErr, c.code);
    AlertLogRec rec;
    ASSERT_EQ(alertLogCount(), 1) << c.code;
    ASSERT_TRUE(alertLogGet(0, &rec));
    EXPECT_EQ(rec.kind == kAlertLogError ? rec.entry : -1, c.entry) << c.code;
    EXPECT_EQ(std::string(reinterpret_cast<char *>(rec.text) + 1, rec.text[0]), c.param) << c.code;
  }
  /* A name from the file system is UTF-8: the message shows it in the program's set, as the
     window titles do (its bytes read as that set showed "Bluse-M\u221A\u00BA\u221A\u00FCig"). */
  CopyCStringToPascal("Bluse-M\xC3\xBC\xC3\x9Fig.PAT", name);
  for (long code : {fnfErr, permErr}) {
    alertLogClear();
    reportFileError(code, kFileOpOpen, name, 0, 0);
    AlertLogRec rec;
    ASSERT_TRUE(alertLogGet(0, &rec));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(rec.text) + 1, rec.text[0]), "  (\"Bluse-M\x9F\xA7ig.PAT\")")
        << code;
  }
  CopyCStringToPascal("BLOUSE.PAT", name);
  alertLogClear();
  reportFileError(ioErr, kFileOpSilent, name, 0, 0);
  gQuietAlerts = 1;
  reportFileError(fnfErr, kFileOpOpen, name, 0, 0);
  gQuietAlerts = 0;
  EXPECT_EQ(alertLogCount(), 0);
  EXPECT_EQ(gLastFileErr, fnfErr);
}

}  // namespace
