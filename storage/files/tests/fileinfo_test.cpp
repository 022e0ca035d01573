/*
 * fileinfo_test.cpp: comparing locations, window titles and name rules.
 */
#include "storage/files/fileinfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/sysenv.h"
#include "services/util/environment.h"
#include "services/prefs/displayflags.h"
#include "storage/files/filenames.h"

namespace {

// Every record gets the same dirID, so any difference the comparisons find must come from the
// folder text or the name.
FileInfo infoOf(const char *folder, const char *name, uint8_t flags = 0) {
  FileInfo info{};
  CopyCStringToPascal(folder, info.folderPath);
  CopyCStringToPascal(name, info.name);
  info.dirID = 7;
  info.locFlags = flags;
  return info;
}

// Turns a Pascal string, length byte first, into a std::string that gtest can compare and print.
std::string text(ConstStringPtr s) { return std::string(reinterpret_cast<const char *>(s) + 1, s[0]); }

TEST(FileGlobals, TheExchangeFlagNeedsTheCapabilityQueryAndAsksNothingWithoutIt) {
  unsigned char had = gHasGestalt;
  gHasGestalt = 0;
  // Set beforehand, so the 0 checked below can only come from initFileGlobals clearing it.
  gCanExchangeFiles = 1;
  long queries = tbGestaltQueries();
  initFileGlobals();
  EXPECT_EQ(gCanExchangeFiles, 0);
  EXPECT_EQ(tbGestaltQueries(), queries) << "no query without the capability query";
  short vol = 0;
  int32_t dir = 0;
  // The application's volume and directory must be the current default ones, whether or not the
  // capability query exists.
  GetDefaultVolDir(&vol, &dir);
  EXPECT_EQ(gAppVolume, vol);
  EXPECT_EQ(gAppDirID, dir);
  gHasGestalt = 1;
  initFileGlobals();
  EXPECT_EQ(gCanExchangeFiles, 1) << "the layer exchanges files and finds folders";
  // One run with the capability query present asks exactly two questions; the run without it asked
  // none, so the count taken at the start still serves as the base.
  EXPECT_EQ(tbGestaltQueries(), queries + 2);
  gHasGestalt = had;
}

TEST(FileInfoRec, EqualComparesTheExtensionWithoutCaseAndTheRestExactly) {
  EXPECT_TRUE(equalFileInfo(infoOf("/d:", "a.PAT"), infoOf("/d:", "a.pat")));
  // Only the extension ignores case: "A" and "a" before the dot are different files, while ".PAT"
  // and ".pat" above are the same.
  EXPECT_FALSE(equalFileInfo(infoOf("/d:", "A.PAT"), infoOf("/d:", "a.PAT")));
  EXPECT_FALSE(equalFileInfo(infoOf("/d:", "a.PAT"), infoOf("/e:", "a.PAT")));
  EXPECT_FALSE(equalFileInfo(infoOf("/d:", "ab.PAT"), infoOf("/d:", "a.PAT")));
}

TEST(FileInfoRec, EqualSeesTwoSpellingsOfOneFolder) {
  namespace fs = std::filesystem;
  // The process id in the folder name keeps test runs going on at the same time out of each
  // other's files.
  fs::path dir = fs::temp_directory_path() / ("vestamo-fileinfo-" + std::to_string(getpid()));
  fs::create_directories(dir / "real");
  fs::create_directory_symlink(dir / "real", dir / "link");
  std::string a = dir.string() + "/real", b = dir.string() + "/link";
  for (std::string *s : {&a, &b}) {
    // Rewrites a disk path in the record's form. Starting at index 1 keeps the leading slash, so
    // "/tmp/x/real" becomes "/tmp:x:real" and the closing colon is added after the loop.
    for (size_t i = 1; i < s->size(); i++) if ((*s)[i] == '/') (*s)[i] = ':';
    *s += ':';
  }
  // The folder texts differ, so they can only match if the comparison looks at the folder on disk,
  // which "link" and "real" share.
  EXPECT_TRUE(equalFileInfo(infoOf(a.c_str(), "a.PAT"), infoOf(b.c_str(), "a.PAT")));
  fs::remove_all(dir);
}

TEST(FileInfoRec, SameFileOnDiskSeesALinkToTheFile) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("vestamo-samefile-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // An empty file is enough, since the comparison concerns which file a name leads to and not what
  // it holds.
  FILE *f = fopen((dir / "a.PAT").c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  f = fopen((dir / "c.PAT").c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  fs::create_symlink(dir / "a.PAT", dir / "b.PAT");
  std::string folder = dir.string();
  for (size_t i = 1; i < folder.size(); i++) if (folder[i] == '/') folder[i] = ':';
  folder += ':';
  FileInfo a = infoOf(folder.c_str(), "a.PAT"), b = infoOf(folder.c_str(), "b.PAT");
  // equalFileInfo goes by the names and sees two files; sameFileOnDisk follows the link from b.PAT
  // to a.PAT and sees one.
  EXPECT_FALSE(equalFileInfo(a, b));
  EXPECT_TRUE(sameFileOnDisk(a, b)) << "a link names the same file";
  EXPECT_TRUE(sameFileOnDisk(a, a));
  EXPECT_FALSE(sameFileOnDisk(a, infoOf(folder.c_str(), "c.PAT"))) << "another file";
  EXPECT_FALSE(sameFileOnDisk(a, infoOf(folder.c_str(), "missing.PAT")));
  fs::remove_all(dir);
}

TEST(FileInfoRec, WindowTitlesShortenDeepPaths) {
  struct TitleCase {
    const char *folder;
    const char *name;
    uint8_t flags;
    const char *title;
  };
  // Up to two folders are shown whole; with three, the middle one becomes "...". A
  // garment-relative record shows its bare name and an application-relative one its name in angle
  // brackets.
  const std::vector<TitleCase> cases = {
      {"/Data:Shirts:Summer:", "BLOUSE.PAT", 0, "/Data/.../Summer/BLOUSE.PAT"},
      {"/Data:", "BLOUSE.PAT", 0, "/Data/BLOUSE.PAT"},
      {"/Data:Shirts:", "BLOUSE.PAT", 0, "/Data/Shirts/BLOUSE.PAT"},
      {":sub:BLOUSE.PAT", "BLOUSE.PAT", kGarmentRelative, "BLOUSE.PAT"},
      {":BLOUSE.PAT", "BLOUSE.PAT", kAppRelative, "<BLOUSE.PAT>"},
      /* Names on disk are UTF-8; the title is the program's (Mac) text the window draws. */
      {"/Daten:M\xC3\xBC:", "Hemd-M\xC3\xBC\xC3\x9Fig.PAT", 0, "/Daten/M\x9F/Hemd-M\x9F\xA7ig.PAT"},
      {":Hemd-M\xC3\xBC\xC3\x9Fig.PAT", "Hemd-M\xC3\xBC\xC3\x9Fig.PAT", kGarmentRelative, "Hemd-M\x9F\xA7ig.PAT"},
  };
  for (const TitleCase &c : cases) {
    Str255 out;
    docWindowTitle(infoOf(c.folder, c.name, c.flags), out);
    EXPECT_EQ(text(out), c.title) << c.folder;
  }
}

// A document saved in the garment's folder (or below it) is marked garment-relative and is
// found again in its own folder.
TEST(FileInfoRec, AGarmentRelativeRecordResolvesToItsFolder) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("vestamo-garrel-" + std::to_string(getpid()));
  // Clears what an earlier run with the same process id may have left, so the test starts from an
  // empty folder.
  fs::remove_all(dir);
  fs::create_directories(dir / "sub");
  int16_t vol = 0, subVol = 0;
  int32_t dirID = 0, subDir = 0;
  ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
  ASSERT_EQ(PathToDirID((dir / "sub").c_str(), &subVol, &subDir), noErr);
  gCurGarment = newDefaultGarment();
  ASSERT_NE(gCurGarment, nullptr);
  Str255 name;
  CopyCStringToPascal("shirt.GAR", name);
  // The garment-relative flag is judged against the current garment's own location, so the garment
  // needs a folder before any document is placed.
  setFileInfo(&(*gCurGarment)->fileInfo, name, vol, dirID);
  struct {
    int32_t dir;
    int16_t vol;
  } cases[] = {{dirID, vol}, {subDir, subVol}};
  // The first case is the garment's own folder, the second a folder below it; both must be marked
  // relative and resolve to their own directory, not just to the garment's.
  for (const auto &c : cases) {
    FileInfo info{};
    CopyCStringToPascal("coat.PAT", name);
    setFileInfoFolderFlags(&info, name, c.vol, c.dir);
    EXPECT_TRUE(info.locFlags & kGarmentRelative);
    Str255 outName;
    short outVol = 0;
    long outDir = 0;
    resolveFileInfoDir(info, outName, &outVol, &outDir);
    EXPECT_EQ(outDir, c.dir);
    EXPECT_EQ(text(outName), "coat.PAT");
  }
  disposeGarment(gCurGarment);
  // The handle is dead after disposal, and the global must not keep pointing at it for later
  // tests.
  gCurGarment = nullptr;
  fs::remove_all(dir);
}

TEST(FileNames, ExtensionsAndValidNames) {
  Str255 s;
  CopyCStringToPascal(".PAT", s);
  // A name that is nothing but the extension has no stem, so hasFileExtension says no, yet
  // isPatFileName still takes it as a pattern name.
  EXPECT_FALSE(hasFileExtension(s, ".PAT"));
  EXPECT_TRUE(isPatFileName(nullptr, s));
  CopyCStringToPascal("a.gar", s);
  EXPECT_TRUE(isGarFileName(nullptr, s) && hasFileExtension(s, ".GAR"));
  EXPECT_TRUE(isNativeExtension("dxf"));
  EXPECT_FALSE(isNativeExtension("TXT"));
  EXPECT_TRUE(isValidFileName(s));
  // The colon separates folders in these paths, so it cannot be part of a file name.
  CopyCStringToPascal("a:b", s);
  EXPECT_FALSE(isValidFileName(s));
  CopyCStringToPascal("SKIRT.pat", s);
  // The old extension is replaced, not added to, and its lower case does not matter.
  makePlotFileName(s, "HPG");
  EXPECT_EQ(text(s), "SKIRT.HPG");
}

}  // namespace
