// A termination request during a PGS or a VET import ends it between two pieces: no window,
// no pattern and no block of it is left; once the request is answered the same file imports.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "design/exchange/pgsimport.h"
#include "design/exchange/vetimport.h"
#include "design/exchange/tests/pgsfixture.h"
#include "patmodel/garment.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"
#include "shell/windows/tests/windowstest.h"

namespace {

namespace fs = std::filesystem;

class ImportTermination : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    ASSERT_EQ(initSizeTables(), 1);  // the program's size-name buffers, made once at start
    savedCount = gSizeCount;
    savedBase = gBaseSize;
    for (int i = 0; i < kMaxSizes; i++) savedNames.emplace_back(gSizeNames[i] ? gSizeNames[i] : "");
    dir = fs::temp_directory_path() / ("importterm_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
    savedGarment = gCurGarment;
    gCurGarment = newGarment(0);
    ASSERT_NE(gCurGarment, nullptr);
    alertLogClear();
    live = tbMemLiveBlocks();
  }
  void TearDown() override {
    tbTerminationAnswered();
    while (WindowPtr w = nextPWindow(GetWindowList())) disposePWindow(w);
    disposeGarment(gCurGarment);
    gCurGarment = savedGarment;
    fs::remove_all(dir);
    gSizeCount = savedCount;
    gBaseSize = savedBase;
    for (int i = 0; i < kMaxSizes; i++)
      if (gSizeNames[i]) snprintf(gSizeNames[i], kSizeNameBytes, "%s", savedNames[(size_t)i].c_str());
    WindowsTest::TearDown();
  }
  static long patternWindows() {
    long n = 0;
    for (WindowPtr w = nextPWindow(GetWindowList()); w; w = nextPWindow(GetNextWindow(w))) n++;
    return n;
  }
  static long patterns() {
    long n = 0;
    for (PatRec **p = gCurPatDoc ? (*gCurPatDoc)->firstPat : nullptr; p; p = (*p)->next) n++;
    return n;
  }
  fs::path dir;
  int16_t vol = 0;
  int32_t dirID = 0;
  long live = 0;
  int32_t savedCount = 0, savedBase = 0;
  std::vector<std::string> savedNames;
  GarmentRec **savedGarment = nullptr;
};

TEST_F(ImportTermination, APgsImportEndsAndTheAnsweredOneReadsThePiece) {
  const pgsfix::Bytes bytes = pgsfix::shirtPgs();
  std::ofstream(dir / "SHIRT.PGS", std::ios::binary).write((const char *)bytes.data(), (long)bytes.size());
  Str255 name;
  CopyCStringToPascal("SHIRT.PGS", name);
  /* The first import of a run makes blocks that stay for the next ones: counted after it. */
  ASSERT_EQ(readPgsExpFile(name, vol, dirID, 0), 1);
  while (WindowPtr w = nextPWindow(GetWindowList())) disposePWindow(w);
  live = tbMemLiveBlocks();
  tbNoteTerminationSignal();
  EXPECT_EQ(readPgsExpFile(name, vol, dirID, 0), 0);
  EXPECT_EQ(patternWindows(), 0);
  EXPECT_EQ(tbMemLiveBlocks(), live);
  tbTerminationAnswered();
  ASSERT_EQ(readPgsExpFile(name, vol, dirID, 0), 1);
  EXPECT_EQ(patternWindows(), 1);
  EXPECT_GE(patterns(), 1);
}

TEST_F(ImportTermination, AVetImportEndsAndTheAnsweredOneReadsTheCoat) {
  fs::copy(fs::path(VESTAMO_SOURCE_DIR) / "design/exchange/tests/fixtures/iba/COAT", dir, fs::copy_options::recursive);
  Str255 name;
  CopyCStringToPascal("COAT.VET", name);
  tbNoteTerminationSignal();
  EXPECT_EQ(readVetFile(name, vol, dirID), 0);
  EXPECT_EQ(patternWindows(), 0);
  EXPECT_EQ((*gCurGarment)->articleCount, 0);
  EXPECT_EQ(tbMemLiveBlocks(), live);
  tbTerminationAnswered();
  ASSERT_EQ(readVetFile(name, vol, dirID), 1);
  EXPECT_EQ(patternWindows(), 1);
  EXPECT_GE(patterns(), 3);  // front, back and sleeve, and the front's linked line
  EXPECT_EQ((*gCurGarment)->articleCount, 3);
}

}  // namespace
