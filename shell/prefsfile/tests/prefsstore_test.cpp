/*
 * prefsstore_test.cpp: finding the preferences file under its older names, moving it to the
 * current name, and writes that fail at each step.
 */
#include "shell/prefsfile/prefsstore.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/resources.h"
#include "services/prefs/newdocprefs.h"
#include "shell/prefsfile/prefsrec.h"
#include "shell/prefsfile/tests/prefsfixture.h"
#include "services/ui/alerts.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "tools/rescomp/rescomp.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// The program asks for these strings by index, so the numbers matter and the texts do not: 5 is
// the current file name, and the older names stand at 12, 15 and 16.
const char kNames[] = R"('STR#' 1003 "names" {
    5  "Current Prefs"
    12 "Old Prefs"
    15 "Older Prefs"
    16 "Oldest Prefs"
    17 "Plotter"
}
)";

// A missing file gives an empty vector and no error, so tests that compare contents also guard
// against empty ones.
Bytes slurp(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
void spit(const fs::path &p, const Bytes &b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char *>(b.data()), static_cast<long>(b.size()));
}

// The tests run on real folders under a temporary root, with the user folder and the older
// fallback folder steered there through the XDG variables.
class PrefsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folders.
    root = fs::path(::testing::TempDir()) / ("prefsstore_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data" / "vestamo");
    fs::create_directories(root / "config" / "Vestamo");
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    // The resource file is built and opened once per process, and later tests reuse the reference.
    // It lies beside root and not inside it, because root is deleted after each test.
    if (!resRef) {
      std::vector<rescomp::Resource> res;
      std::string error;
      ASSERT_TRUE(rescomp::parseResourceSource(kNames, "test", res, error)) << error;
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(rescomp::buildResourceFile(res, bytes, error)) << error;
      std::string path = (fs::path(::testing::TempDir()) /
                          ("prefsstore_" + std::to_string(getpid()) + ".rsrc")).string();
      ASSERT_TRUE(rescomp::saveResourceFile(path, bytes));
      ASSERT_EQ(OpenResFilePath(path.c_str(), &resRef), noErr);
    }
    static PlotDeviceRec room[kMaxPlotDevices];
    gPlotConfigs = room;
    alertLogClear();
    // The known starting point: imperial units seen later can only have come from a file.
    gDefUnits = kUnitsMetric;
  }
  void TearDown() override {
    disposePrefsRec();
    // A count of 0 disarms a planned failure. A test that stops early may leave one armed, and it
    // would then strike in the next test.
    for (int op = 0; op < tbFileOpCount; op++) tbFileFailAfter(op, 0, 0, false);
    fs::remove_all(root);
  }
  fs::path user() const { return root / "data" / "vestamo"; }
  fs::path fallback() const { return root / "config" / "Vestamo"; }

  /* A version-48 file of the current globals with imperial units. */
  Bytes imperialFile() {
    // The file is produced by the program's own writer: the global is switched, a file is written
    // under a name the search does not look for, and its bytes are taken before it is removed. The
    // global then returns to metric, so the file and the globals differ.
    gDefUnits = kUnitsImperial;
    spit(root / "seed", {});
    short vol;
    long dir;
    findPrefsFolder(&vol, &dir, kPrefsFolderUser);
    Str255 seed = {4, 's', 'e', 'e', 'd'};
    writeFreshPrefs(seed, vol, dir);
    gDefUnits = kUnitsMetric;
    Bytes b = slurp(user() / "seed");
    fs::remove(user() / "seed");
    return b;
  }

  fs::path root;
  static short resRef;
};
short PrefsStore::resRef = 0;

TEST_F(PrefsStore, AFileUnderAnOldNameInTheFallbackFolderMovesToTheCurrentName) {
  Bytes file = imperialFile();
  // Guards the comparison below, which would also hold if both files were empty.
  ASSERT_GT(file.size(), 100u);
  EXPECT_EQ(file[0], 48);
  EXPECT_EQ(file[1], 0);
  spit(fallback() / "Old Prefs", file);
  PrefsHandle h = readPrefsFile();
  ASSERT_TRUE(h);
  EXPECT_EQ((*h)->unitSystem, kUnitsImperial);
  EXPECT_TRUE(fs::exists(fallback() / "Old Prefs"));  /* the old file stays */
  // The move is a copy byte for byte into the user folder, so later starts find the file under its
  // current name.
  EXPECT_EQ(slurp(user() / "Current Prefs"), file);
  setPrefsH(h);
}

TEST_F(PrefsStore, ARefusedFileIsReportedOnceAndKeptAsideByTheNextWrite) {
  // Version 49 is one more than this program knows, so the file is refused by its version alone.
  Bytes newer = {49, 0, 1, 2, 3};
  spit(user() / "Current Prefs", newer);
  gQuietAlerts = 0;
  EXPECT_EQ(readPrefsFile(), nullptr);
  ASSERT_EQ(alertLogCount(), 1);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(0, &rec));
  EXPECT_EQ(rec.entry, 42);
  EXPECT_EQ(gDefUnits, kUnitsMetric);
  EXPECT_EQ(slurp(user() / "Current Prefs"), newer);  /* nothing written at start-up */
  // Saving writes the installed record, so one is gathered from the globals first. It is this
  // save, not the read, that sets the refused file aside under a new name.
  setPrefsH(makePrefsRec());
  savePrefs();
  EXPECT_EQ(slurp(user() / "Current Prefs (unreadable)"), newer);
  Bytes now = slurp(user() / "Current Prefs");
  ASSERT_GT(now.size(), 2u);
  EXPECT_EQ(now[0], 48);
}

TEST_F(PrefsStore, AWriteFailedAtAnyStepLeavesTheOldFileIntact) {
  Bytes old = imperialFile();
  spit(user() / "Current Prefs", old);
  int ops[] = {tbFileOpCreate, tbFileOpOpen, tbFileOpWrite, tbFileOpClose, tbFileOpFlush};
  for (int op : ops) {
    // Fails the first, second, third or fourth call of the operation. If a save makes fewer calls
    // than nth, the failure never strikes and the complete new file is the right outcome.
    for (long nth = 1; nth <= 4; nth++) {
      SCOPED_TRACE("op " + std::to_string(op) + " call " + std::to_string(nth));
      setPrefsH(makePrefsRec());
      tbFileFailAfter(op, nth, -36, false);
      savePrefs();
      // Disarmed before anything else runs, so the failure stays within this one save.
      tbFileFailAfter(op, 0, 0, false);
      disposePrefsRec();
      Bytes now = slurp(user() / "Current Prefs");
      /* Either the old file or a complete new one (the globals are metric), never a part. */
      if (now != old) {
        // The two files differ in their units but not in length, so a shorter file would be a
        // partial write.
        ASSERT_EQ(now.size(), old.size());
        EXPECT_EQ(now[0], 48);
        // Put back so that the next round again starts from the old file.
        spit(user() / "Current Prefs", old);
      }
    }
  }
}

/* The settings of a file found at start-up reach what the user makes next: a new garment gets
   the file's sizes and a new document its units and page; the quit writes the same file. */
TEST_F(PrefsStore, TheFileReadAtStartShapesNewGarmentsAndDocumentsAndQuitRewritesIt) {
  prefsfixture::Fix f;
  // With one device left the default has to be 0 as well; a default outside the list would make
  // the reader refuse the file.
  f.devs.resize(1);
  f.devDefault = 0;
  // The file holds the page in centimetres, 299.72, and the new imperial document below must show
  // it as 118 inches.
  f.pageDim1 = f.pageDim2 = 118 * 2.54;
  f.tailVersion = kPrefsTailVersion;  /* what the quit writes again */
  const Bytes file = f.bytes();
  spit(user() / "Current Prefs", file);
  loadDesignPrefsAtStart();
  EXPECT_EQ(alertLogCount(), 0);
  EXPECT_EQ(gDefUnits, kUnitsImperial);
  GarmentRec **garment = newGarment(1);
  ASSERT_NE(garment, nullptr);
  EXPECT_EQ((*garment)->sizeCount, 3);
  EXPECT_EQ((*garment)->baseSize, 1);
  for (int i = 0; i < 3; i++) EXPECT_STREQ((*garment)->sizeNames[i], f.sizes[(size_t)i].c_str());
  disposeGarment(garment);
  PatDoc **doc = newPatDoc();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ((*doc)->units, kUnitsImperial);
  EXPECT_EQ((*doc)->pageWidth, 118);
  EXPECT_EQ((*doc)->pageHeight, 118);
  disposePatDoc(doc);
  // Quit gathers the settings from the globals, so a setting that loading or saving drops shows up
  // as a difference from the original bytes.
  saveDesignPrefsAtQuit();
  Bytes now = slurp(user() / "Current Prefs");
  // Compared as a plain truth value, so that a failure prints the two lengths and not every byte.
  EXPECT_TRUE(now == file) << now.size() << " bytes against " << file.size();
  int refused = 0;
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, now.data(), static_cast<long>(now.size()));
  PrefsHandle back = readPrefsData(ref, &refused);
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)->unitSystem, kUnitsImperial);
  EXPECT_EQ((*back)->pageDim2, 118 * 2.54);
  setPrefsH(back);
}

}  // namespace
