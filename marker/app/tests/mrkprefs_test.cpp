/*
 * mrkprefs_test.cpp: the marker's preferences file. Fixtures of every boundary version are
 * made by a writer of the tests' own (prefsfixture.h: the file's field list written out
 * independently of the program's table); they are read by the program, a current file is
 * written back byte for byte, damaged files change nothing, and older names and folders move
 * to the current name.
 */
#include "marker/app/prefs/mrkprefs.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "marker/app/tests/prefsfixture.h"
#include "marker/app/tests/prefstestutil.h"
#include "output/draw/drawglobals.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/alerts.h"
#include "services/ui/strutils.h"
#include "shell/prefsfile/prefsstore.h"
#include "storage/files/docfiles.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

using prefsfixture::Fix;
using prefsfixture::Config;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector, so a
// comparison with expected bytes fails instead of crashing.
Bytes slurp(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
// The parent folders are made first because an output stream does not create them. Opening
// truncates an earlier file of the same name, and the stream closes on return, so the bytes are on
// disk before the program reads them.
void spit(const fs::path &p, const Bytes &b) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char *>(b.data()), static_cast<long>(b.size()));
}
using prefstest::namesList;
using prefstest::readSource;

// Gives each case an empty data root and factory settings, since the preferences live in globals
// that outlast a case. The process id in the root's name keeps test processes running side by side
// apart.
class MrkPrefs : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The parts are joined into one source for a single useResources call. This has to come before
    // loadFactoryFabricName, which takes its string from the resources.
    std::string source = readSource("alerts.txt") + readSource("strings.txt") +
                         namesList() + readSource("prefsfile.txt");
    useResources(source.c_str());
    SetFrameSize(1024, 768);
    root = fs::path(::testing::TempDir()) / ("mrkprefs_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    // Both folders the program looks in are moved under root; appData() and sysPrefs() spell out
    // the same paths, so they must change together with these two lines.
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    alertLogClear();
    resetMrkPrefsToFactory();
    loadFactoryConfigs();
    loadFactoryFabricName();
  }
  void TearDown() override {
    disposeMrkPrefs();
    // The hook is a global, so one left installed would answer the open dialog in the next case.
    gAskPrefsFileHook = nullptr;
    // Takes back a failure still armed for any operation, which would otherwise strike the file
    // calls of the next case.
    for (int op = 0; op < tbFileOpCount; op++) tbFileFailAfter(op, 0, 0, false);
    fs::remove_all(root);
    resetMrkPrefsToFactory();
    UiTest::TearDown();
  }
  /* The configuration block with its one factory entry, as at start before any file. */
  static void loadFactoryConfigs() {
    // Static because gPlotConfigs keeps pointing here after the function returns. Every call
    // shares this one block, hence the clearing below before the factory entry is filled in. It
    // has room for the maximum count, so a file with several configurations can be read into it.
    static MrkPlotConfigRec room[kMrkMaxPlotConfigs];
    gPlotConfigs = reinterpret_cast<PlotDeviceRec *>(room);
    memset(room, 0, sizeof room);
    gPlotConfigCount = 1;
    gPlotConfigDefault = 0;
    MrkPlotConfigRec &c = room[0];
    c.outputValueA = 90;
    c.outputValueB = 50;
    c.outputFlagA = c.outputFlagB = 1;
    c.outputScale = 1;
    c.deviceType = 7;
    c.outputValueC = 20;
    c.outputValueD = 0.1;
    c.outputLongA = 2;
    c.outputLongB = 1;
    // A Pascal string: the length byte 3 and three letters, four bytes in all.
    memcpy(c.outputExtension, "\3PLT", 4);
    c.outputFlagD = 1;
    // The escape is octal: \16 is 14, the length of "Default Device", so 15 bytes are copied with
    // the length byte.
    memcpy(c.configName, "\16Default Device", 15);
  }
  /* The fabric name the program takes from its resources at start, before any file (reading
     a file sets it too, so a case that writes without reading would otherwise write the name
     an earlier case left, or none). */
  static void loadFactoryFabricName() {
    Str255 text;
    GetIndString(text, kMrkPrefsNameList, kMrkFabricNameEntry);
    char *name = newCStrFromPStr(text);
    ASSERT_NE(name, nullptr);
    // The old name is released only once the new one exists. If the conversion fails, the
    // assertion above leaves this function with the old pointer still in place.
    if (gDefaultFabricName) DisposePtr(gDefaultFabricName);
    gDefaultFabricName = name;
  }
  fs::path appData() const { return root / "data" / "vestamo"; }
  fs::path sysPrefs() const { return root / "config" / "Vestamo"; }
  fs::path current() const { return appData() / "Vestamo Marker Preferences"; }

  /* Reads bytes as the current file at start; the error entries shown. */
  std::vector<short> start(const Bytes &file) {
    spit(current(), file);
    return startAsIs();
  }
  // Runs the start-up load on whatever files are there. The log is cleared first, so the result
  // belongs to this load alone. Alerts of other kinds are passed over: an empty result means no
  // error entry, not that nothing was asked.
  std::vector<short> startAsIs() {
    alertLogClear();
    loadMrkPrefs();
    std::vector<short> errs;
    for (long i = 0; i < alertLogCount(); i++) {
      AlertLogRec r;
      if (alertLogGet(i, &r) && r.kind == kAlertLogError) errs.push_back(r.entry);
    }
    return errs;
  }
  fs::path root;
};

/* Every boundary version: the fields it decides. */
TEST_F(MrkPrefs, EveryBoundaryVersionReadsItsOwnFieldsAndTakesTheSettingsForTheRest) {
  // The lambdas capture nothing, so they convert to plain function pointers; a tweak reaches only
  // the fixture and a check only the globals.
  struct Case {
    int version;
    void (*tweak)(Fix &);
    void (*check)(void);
  };
  /* Settings differing from every value the fixtures write: what a field the version lacks
     must keep. */
  auto seed = [] {
    gScrollWithoutPause = 7;
    gGeneralFlagB = 9;
    gCutFileFlag2 = 5;
    gCutFileFlag14 = 6;
    gCutFileValue1 = 77.0;
    gPlotOutputLongA = 33;
    gParamValue6 = 66.0;
    gPlotFlagX = 4;
  };
  // The versions stand on the two sides of changes in the format, and each check pairs a value
  // read from the file with a seeded value that must survive. cutFileFlag2, for instance, stays 5
  // in version 12 and is read as 1 in version 13.
  const Case cases[] = {
      {1,
       [](Fix &f) {
         f.num["units"] = 2;
         f.num["in.outputValueA"] = 11;
         f.num["in.deviceType"] = 8;
         f.num["paramChoice"] = 2;
       },
       [] {
         EXPECT_EQ(gUnits, 2);
         // A stored 2 is read as 3 in files before 51, as the row for 50 shows too; version 51
         // keeps the 2. The 1 in version 23 comes through unchanged.
         EXPECT_EQ(gParamChoice, 3);
         EXPECT_EQ(gScrollWithoutPause, 7);  /* since 7 */
         EXPECT_EQ(gPlotConfigCount, 1);
         EXPECT_DOUBLE_EQ(mrkPlotConfigs()[0].outputValueA, 11);
         EXPECT_EQ(gPlotOutputLongA, 33);   /* inline longs only from 5 on */
         EXPECT_EQ(gPlotDeviceType, 8);     /* raised to 9 before 5, lowered again before 46 */
       }},
      {5,
       [](Fix &f) {
         f.num["in.outputLongA"] = 4;
         f.num["labelFont"] = 12;
       },
       [] {
         EXPECT_EQ(gPlotOutputLongA, 4);
         EXPECT_EQ(gLabelFont, 12);
       }},
      {10,
       [](Fix &f) {
         f.num["scrollWithoutPause"] = 1;
         f.num["paramValue6"] = 2.5;
       },
       [] {
         EXPECT_EQ(gGeneralFlagB, 9);       /* since 11: the setting */
         EXPECT_EQ(gScrollWithoutPause, 1); /* the value read */
         EXPECT_DOUBLE_EQ(gParamValue6, 2.5);
       }},
      {12,
       [](Fix &f) {
         f.num["cutFileFlag1"] = 1;
         f.num["in.outputFlagA"] = 0;
       },
       [] {
         EXPECT_EQ(gCutFileFlag1, 1);
         EXPECT_EQ(gCutFileFlag2, 5);
         EXPECT_EQ(gCutFileFlag14, 6);
         EXPECT_DOUBLE_EQ(gCutFileValue1, 77.0);
         EXPECT_EQ(gPlotOutputFlagA, 0);
       }},
      {13, [](Fix &f) { f.num["cutFileFlag2"] = 1; f.num["cutFileValue1"] = 3.5; },
       [] {
         EXPECT_EQ(gCutFileFlag2, 1);
         EXPECT_DOUBLE_EQ(gCutFileValue1, 3.5);
         EXPECT_EQ(gCutFileFlag14, 6);
       }},
      {23, [](Fix &f) { f.num["units"] = 2; f.num["paramChoice"] = 1; f.num["plotValueE"] = 0.25; },
       [] {
         EXPECT_EQ(gUnits, 2);
         EXPECT_EQ(gParamChoice, 1);
         EXPECT_DOUBLE_EQ(gPlotValueE, 0.25);
       }},
      {39,
       [](Fix &f) {
         f.num["in.outputValueB"] = 44;
         f.num["in.scaleFirst"] = 9;
         f.num["in.outputScale"] = 2;
         f.str["in.outputExtension"] = "HPG";
         f.str["in.outputFolder"] = "/plots";
         f.num["in.deviceType"] = 6;
       },
       [] {
         // The inline fields of a version without a configuration list become one configuration,
         // which gets the factory name and index 0.
         ASSERT_EQ(gPlotConfigCount, 1);
         EXPECT_EQ(gPlotConfigDefault, 0);
         const MrkPlotConfigRec &c = mrkPlotConfigs()[0];
         EXPECT_EQ(std::string(reinterpret_cast<const char *>(c.configName) + 1, c.configName[0]),
                   "Default Device");
         EXPECT_DOUBLE_EQ(c.outputValueB, 44);
         EXPECT_DOUBLE_EQ(c.outputScale, 2);  /* the second of the two */
         // A stored 6 becomes 5, as in every row here from 39 to 45 that sets it; from 46 on the 6
         // is kept.
         EXPECT_EQ(c.deviceType, 5);
         EXPECT_EQ(std::string(reinterpret_cast<const char *>(gPlotOutputExtension) + 1, 3), "HPG");
         // The length byte of the Pascal string: "/plots" has six characters.
         EXPECT_EQ(gPlotOutputFolder[0], 6);
       }},
      {40,
       [](Fix &f) {
         f.configs[0].flagD = 0;  /* not in the file before 42 */
         f.configs[0].deviceType = 6;
       },
       [] {
         // The fixture's 0 never reaches the file in this version, so the flag comes out as 1; the
         // row for 42 writes the same 0 and reads it back.
         EXPECT_EQ(gPlotOutputFlagD, 1);
         EXPECT_EQ(gPlotDeviceType, 5);
       }},
      {42, [](Fix &f) { f.configs[0].flagD = 0; }, [] { EXPECT_EQ(gPlotOutputFlagD, 0); }},
      {45,
       [](Fix &f) {
         f.configs.resize(2);
         f.configs[1].deviceType = 6;
         f.configs[1].name = "Cutter";
         f.index = 1;
         f.num["dbServerPort"] = 5432;
       },
       [] {
         EXPECT_EQ(gPlotConfigCount, 2);
         EXPECT_EQ(gPlotConfigDefault, 1);
         // The plot globals follow the configuration the index names: this 5 is the second entry's
         // 6, lowered.
         EXPECT_EQ(gPlotDeviceType, 5);
         EXPECT_EQ(gDbServerPort, 5432);
         // Still the seeded value, since this field is read from 46 on.
         EXPECT_EQ(gPlotFlagX, 4);
       }},
      {46, [](Fix &f) { f.configs[0].deviceType = 6; f.num["plotFlagX"] = 0; },
       [] {
         EXPECT_EQ(gPlotDeviceType, 6);
         EXPECT_EQ(gPlotFlagX, 0);
       }},
      {50, [](Fix &f) { f.num["paramChoice"] = 2; f.num["cutFileFlag11"] = 1; },
       [] {
         EXPECT_EQ(gParamChoice, 3);
         EXPECT_EQ(gCutFileFlag11, 1);
       }},
      {51, [](Fix &f) { f.num["paramChoice"] = 2; f.str["defaultFabricName"] = "Denim"; },
       [] {
         EXPECT_EQ(gParamChoice, 2);
         EXPECT_STREQ(gDefaultFabricName, "Denim");
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version));
    // The order matters: seeding before the reset would lose the seeds, and the version is set
    // before the tweak so that bytes() lays out the file for that version.
    resetMrkPrefsToFactory();
    seed();
    Fix f;
    f.version = c.version;
    c.tweak(f);
    EXPECT_TRUE(start(f.bytes()).empty());
    c.check();
  }
}

// First half: read, save, compare bytes. Second half: the file written from factory settings must
// equal an untouched fixture, which ties the program's defaults and field order to the
// independently written list.
TEST_F(MrkPrefs, ACurrentFileWrittenBackIsByteIdenticalAndEqualsTheFactoryFixture) {
  Fix f;
  f.configs.resize(3);
  f.configs[2].name = "Plotter 2";
  f.configs[2].folder = "/tmp/out";
  f.index = 2;
  f.num["paramValue1"] = 1234.5;
  f.str["plotTextLine3"] = "line three";
  // Even the reserved field has to survive the round trip, so it gets a value that would be missed
  // if it were dropped.
  f.num["reserved"] = 9;
  const Bytes in = f.bytes();
  EXPECT_TRUE(start(in).empty());
  // Without this the comparison below could pass on the input file itself, with nothing written.
  fs::remove(current());
  // The save works from the current preferences record, so one is made from the globals just read
  // and installed first, then disposed after the save.
  setMrkPrefsH(newMrkPrefs());
  savePrefsFile();
  disposeMrkPrefs();
  EXPECT_EQ(slurp(current()), in);

  resetMrkPrefsToFactory();
  loadFactoryConfigs();
  fs::remove(current());
  // Octal \32 is 26, the number of characters in the name.
  createMrkPrefsFile(reinterpret_cast<ConstStringPtr>("\32Vestamo Marker Preferences"), 0, 0);
  EXPECT_FALSE(fs::exists(current()));  /* no folder: nothing */
  // The key is queued before the load, because the alert comes up inside it and takes its answer
  // from the event queue.
  uitest::postKey(13, 0x24);            /* alert 510, first button: the factory settings */
  EXPECT_TRUE(startAsIs().empty());
  EXPECT_EQ(slurp(current()), Fix{}.bytes());
}

// Each file breaks one thing: the version, the configuration count, the index or the length. Every
// one must give a single error entry, leave the settings at factory values and stay untouched on
// disk.
TEST_F(MrkPrefs, DamagedFilesChangeNothingAndStayAsTheyWere) {
  std::vector<Bytes> bad;
  // The neighbours of the accepted range: the rows above read versions 1 to 51.
  for (int v : {0, 52, -1}) {
    Fix f;
    f.version = v;
    bad.push_back(f.bytes());
  }
  for (int32_t count : {0, 101, -5}) {
    Fix f;
    f.count = count;
    bad.push_back(f.bytes());
  }
  // The fixture has one configuration here, so 0 is the only valid index and both neighbours are
  // refused.
  for (int32_t index : {-1, 1}) {
    Fix f;
    f.index = index;
    bad.push_back(f.bytes());
  }
  {
    Fix f;
    // These differ from the factory values 900 and 1, so a reader that applied fields before
    // finding the end missing would show up in the checks below.
    f.num["paramValue1"] = 1;
    f.num["units"] = 2;
    const Bytes whole = f.bytes();
    // Every proper prefix, from the empty file to one byte short. The full length is left out
    // because that file is good. An existing file of zero bytes therefore counts as damaged, not
    // as absent.
    for (size_t n = 0; n < whole.size(); n++) bad.push_back(Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
  }
  for (size_t i = 0; i < bad.size(); i++) {
    SCOPED_TRACE("file " + std::to_string(i) + " of " + std::to_string(bad[i].size()) + " bytes");
    resetMrkPrefsToFactory();
    loadFactoryConfigs();
    std::vector<short> errs = start(bad[i]);
    // Asserted, not just expected, since the next line reads the first element.
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_EQ(errs[0], kMrkDamagedPrefsMsg);
    EXPECT_EQ(gUnits, 1);
    EXPECT_DOUBLE_EQ(gParamValue1, 900.0);
    EXPECT_EQ(gPlotConfigCount, 1);
    EXPECT_EQ(slurp(current()), bad[i]);
  }
}

// An old file is read from its old place and written anew under the current name in the current
// version, as the first byte shows. The original stays where it was, so the move is really a copy.
TEST_F(MrkPrefs, OlderNamesAndFoldersMoveToTheCurrentName) {
  Fix f;
  f.version = 45;
  f.num["units"] = 2;
  const Bytes old = f.bytes();
  /* Name 10 in the system preferences folder only. */
  spit(sysPrefs() / "Marker Preferences", old);
  EXPECT_TRUE(startAsIs().empty());
  EXPECT_EQ(gUnits, 2);
  ASSERT_TRUE(fs::exists(current()));
  EXPECT_EQ(slurp(current())[0], kMrkPrefsVersion);
  EXPECT_TRUE(fs::exists(sysPrefs() / "Marker Preferences"));

  /* Name 11 counts in the application-data folder only. */
  fs::remove_all(root);
  resetMrkPrefsToFactory();
  spit(sysPrefs() / "Marker Prefs", old);
  // The name is not looked for in this folder, so the start finds no file and asks; Return takes
  // the factory settings, and units stays 1.
  uitest::postKey(13, 0x24);
  EXPECT_TRUE(startAsIs().empty());
  EXPECT_EQ(gUnits, 1);
  // The answer above has just created a current file, which has to go before the older name can be
  // tried.
  fs::remove(current());
  spit(appData() / "Marker Prefs", old);
  EXPECT_TRUE(startAsIs().empty());
  EXPECT_EQ(gUnits, 2);
  EXPECT_TRUE(fs::exists(current()));
}

TEST_F(MrkPrefs, LocatingAFileThroughTheOpenDialogReadsAndMovesIt) {
  Fix f;
  f.num["units"] = 2;
  spit(root / "elsewhere" / "picked", f.bytes());
  // Static so that the hook, a lambda without captures, can reach it.
  static fs::path picked;
  picked = root / "elsewhere";
  // Plays the user's part in the open dialog: it fills in name, volume and folder and returns 1
  // for a choice, 0 for a cancel. The seven bytes are the length 6 and "picked".
  gAskPrefsFileHook = [](StringPtr name, short *vol, long *dirID) -> int {
    memcpy(name, "\6picked", 7);
    int16_t v = 0;
    int32_t d = 0;
    // The folder path becomes a volume and directory pair. The locals are needed because the
    // hook's pointers have other integer types than this call takes.
    if (PathToDirID(picked.c_str(), &v, &d) != noErr) return 0;
    *vol = v;
    *dirID = d;
    return 1;
  };
  uitest::postKey(27, 0x35);  /* Escape: the second button, locate */
  EXPECT_TRUE(startAsIs().empty());
  EXPECT_EQ(gUnits, 2);
  EXPECT_EQ(slurp(current()), f.bytes());

  /* A cancelled dialog: nil, nothing written. */
  fs::remove(current());
  resetMrkPrefsToFactory();
  gAskPrefsFileHook = [](StringPtr, short *, long *) -> int { return 0; };
  uitest::postKey(27, 0x35);
  EXPECT_TRUE(startAsIs().empty());
  EXPECT_FALSE(fs::exists(current()));
}

// Fails the first, second and third call of each of five operations, fifteen runs in all. After
// each run the folder holds either nothing or the one complete file, so a half-written or
// temporary file would be caught.
TEST_F(MrkPrefs, AWriteFailedAtAnyStepLeavesNoFile) {
  int ops[] = {tbFileOpCreate, tbFileOpOpen, tbFileOpWrite, tbFileOpClose, tbFileOpFlush};
  short vol;
  long dir;
  fs::create_directories(appData());
  findPrefsFolder(&vol, &dir, kPrefsFolderUser);
  Str255 name;
  memcpy(name, "\32Vestamo Marker Preferences", 27);
  for (int op : ops) {
    for (long nth = 1; nth <= 3; nth++) {
      SCOPED_TRACE("op " + std::to_string(op) + " call " + std::to_string(nth));
      fs::remove(current());
      tbFileFailAfter(op, nth, -36, false);
      // Raised and lowered around the call alone, so later alerts are not silenced.
      gQuietAlerts++;
      createMrkPrefsFile(name, vol, dir);
      gQuietAlerts--;
      // Disarmed at once, because an operation called fewer than nth times leaves its failure
      // waiting.
      tbFileFailAfter(op, 0, 0, false);
      // The file may exist when the nth call was never reached or its failure did not spoil the
      // result; then it must be whole.
      if (fs::exists(current())) {
        EXPECT_EQ(slurp(current()), Fix{}.bytes());
      }
      for (const auto &e : fs::directory_iterator(appData()))
        EXPECT_EQ(e.path(), current()) << "left behind";
    }
  }
}

}  // namespace

#include "marker/app/prefs/mrkprefsdlg.h"
#include "shell/prefsdialogs/prefsdialogs.h"

namespace {

int gRenumbered = 0, gFontsRedone = 0;

/* A confirmed page that turns letter numbering on. */
void lettersPage(void) {
  (*mrkPrefsH())->letterNumbers = 1;
  // This flag is what makes the page count as confirmed; the edit of the record alone does not.
  gPrefsChanged = 1;
}
// Makes the same edit but leaves gPrefsChanged alone, so the dialog must throw the edit away.
void cancelledPage(void) { (*mrkPrefsH())->letterNumbers = 1; }

TEST_F(MrkPrefs, AConfirmedPageWritesTheFileAppliesAndRenumbersACancelledOneNothing) {
  fs::create_directories(appData());
  gMrkPrefsRenumberHook = [] { gRenumbered++; };
  gMrkPrefsFontsChangedHook = [] { gFontsRedone++; };
  gRenumbered = gFontsRedone = 0;
  // A page's slot in the table lies two past its page number.
  gMrkPrefsPages[kMrkPrefsPageGeneral + 2] = cancelledPage;
  doMrkPrefsDialog(kMrkPrefsPageGeneral);
  EXPECT_EQ(gLetterNumbers, 0);
  EXPECT_FALSE(fs::exists(current()));
  gMrkPrefsPages[kMrkPrefsPageGeneral + 2] = lettersPage;
  gMrkPrefsPages[kMrkPrefsPageFonts + 2] = lettersPage;
  doMrkPrefsDialog(kMrkPrefsPageGeneral);
  EXPECT_EQ(gLetterNumbers, 1);
  EXPECT_EQ(gRenumbered, 1);
  EXPECT_TRUE(fs::exists(current()));
  // Put back so that the fonts page changes the numbering again. It still must not renumber: only
  // the fonts hook runs for that page.
  gLetterNumbers = 0;
  doMrkPrefsDialog(kMrkPrefsPageFonts);
  EXPECT_EQ(gRenumbered, 1);
  EXPECT_EQ(gFontsRedone, 1);
  EXPECT_EQ(mrkPrefsH(), nullptr);
  // Compared as a difference, so counts from earlier cases do not matter.
  long missing = gMrkPrefsMissingPages;
  doMrkPrefsDialog(kMrkPrefsPagePlot);  /* not installed: nothing */
  EXPECT_EQ(gMrkPrefsMissingPages, missing + 1);
  // The page table and hooks are globals and TearDown does not reset them, so the case clears them
  // itself.
  for (auto &p : gMrkPrefsPages) p = nullptr;
  gMrkPrefsRenumberHook = nullptr;
  gMrkPrefsFontsChangedHook = nullptr;
}

}  // namespace
