/*
 * mrkprefs_test.cpp: the marker's preferences file. Fixtures of every boundary version are
 * made here by a writer of the test's own (the file's field list written out independently of
 * the program's table); they are read by the program, a current file is written back byte for
 * byte, damaged files change nothing, and older names and folders move to the current name.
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

#include "marker/app/tests/prefstestutil.h"
#include "output/draw/drawglobals.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/alerts.h"
#include "shell/prefsfile/prefsstore.h"
#include "storage/files/docfiles.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

/* ---- The test's own writer ---- */

/* One field of the file: its name, its encoding, the first version holding it and the first
   version no longer holding it (0: still held). b byte, s 16-bit, l 32-bit, d double, p
   length-prefixed string, n name (length, characters, zero). */
struct Row {
  const char *name;
  char type;
  int since, until;
};

const Row kRows[] = {
    {"units", 's', 1, 0}, {"scrollWithoutPause", 'b', 7, 0}, {"generalFlagB", 'b', 11, 0},
    {"paramValue1", 'd', 1, 0}, {"paramValue2", 'd', 1, 0}, {"paramChoice", 's', 1, 0},
    {"paramValue3", 'd', 1, 0}, {"plotFlagN", 'b', 23, 0}, {"paramValue4", 'd', 23, 0},
    {"plotValueE", 'd', 23, 0}, {"in.outputFlagB", 'b', 23, 40},
    {"warnUngradedGarment", 'b', 23, 0}, {"checkPlacementBeforeOutput", 'b', 23, 0},
    {"warnUnplacedBeforeOutput", 'b', 23, 0}, {"generalFlagD", 'b', 43, 0},
    {"paramPopupIndex", 'b', 23, 0}, {"defaultBuffer", 'd', 24, 0}, {"paramValue5", 'd', 48, 0},
    {"plotFlagO", 'b', 39, 0}, {"plotFlagP", 'b', 41, 0}, {"numberAcrossSizes", 'b', 38, 0},
    {"letterNumbers", 'b', 38, 0}, {"paramValue6", 'd', 10, 0}, {"paramValue7", 'd', 1, 0},
    {"paramValue8", 'd', 1, 0}, {"autoSaveSeconds", 'l', 19, 0}, {"reserved", 'b', 22, 0},
    {"plotUnitsMetric", 'b', 1, 0}, {"in.outputValueA", 'd', 1, 40},
    {"in.outputValueB", 'd', 1, 40}, {"plotValueA", 'd', 1, 0}, {"plotValueB", 'd', 4, 0},
    {"in.scaleFirst", 'd', 1, 40}, {"in.outputScale", 'd', 1, 40},
    {"in.outputValueC", 'd', 1, 40}, {"in.outputValueD", 'd', 1, 40}, {"plotFlagA", 'b', 1, 0},
    {"plotFlagB", 'b', 1, 0}, {"plotFlagC", 'b', 1, 0}, {"plotFlagD", 'b', 1, 0},
    {"plotFlagE", 'b', 1, 0}, {"plotFlagF", 'b', 1, 0}, {"plotFlagG", 'b', 1, 0},
    {"plotFlagH", 'b', 1, 0}, {"plotFlagI", 'b', 1, 0}, {"plotFlagJ", 'b', 1, 0},
    {"plotFlagK", 'b', 1, 0}, {"plotFlagL", 'b', 2, 0}, {"plotFlagM", 'b', 4, 0},
    {"in.deviceType", 'b', 1, 40}, {"plotChoiceA", 'l', 9, 0}, {"plotFlagQ", 'b', 9, 0},
    {"plotChoiceB", 'l', 9, 0}, {"plotValueF", 'd', 9, 0}, {"plotChoiceC", 'l', 9, 0},
    {"plotValueG", 'd', 9, 0}, {"plotFlagR", 'b', 9, 0}, {"in.outputFlagA", 'b', 12, 40},
    {"plotFlagS", 'b', 12, 0}, {"plotFlagT", 'b', 12, 0}, {"plotFlagU", 'b', 16, 0},
    {"in.outputFlagC", 'b', 18, 40}, {"in.outputLongA", 'l', 5, 40},
    {"in.outputLongB", 'l', 5, 40}, {"plotChoiceD", 'l', 5, 0}, {"plotFlagV", 'b', 5, 0},
    {"plotFlagW", 'b', 5, 0}, {"plotFlagX", 'b', 46, 0}, {"plotValueH", 'd', 47, 0},
    {"in.outputExtension", 'p', 33, 40}, {"in.outputFlagE", 'b', 1, 40},
    {"in.outputFolder", 'p', 1, 40}, {"plotTextLine1", 'p', 29, 0},
    {"plotTextLine2", 'p', 29, 0}, {"plotTextLine3", 'p', 29, 0}, {"plotTextLine4", 'p', 29, 0},
    {"dbServerPort", 'l', 45, 0}, {"dbServerAddress", 'p', 45, 0}, {"cutFileFlag1", 'b', 8, 0},
    {"cutFileFlag2", 'b', 13, 0}, {"cutFileFlag3", 'b', 13, 0}, {"cutFileFlag6", 'b', 13, 0},
    {"cutFileFlag7", 'b', 13, 0}, {"cutFileFlag8", 'b', 13, 0}, {"cutFileFlag9", 'b', 13, 0},
    {"cutFileFlag10", 'b', 13, 0}, {"cutFileFlag11", 'b', 50, 0}, {"cutFileFlag12", 'b', 13, 0},
    {"cutFileFlag13", 'b', 13, 0}, {"cutFileFlag14", 'b', 49, 0}, {"cutFileValue1", 'd', 13, 0},
    {"cutFileFlag4", 'b', 15, 0}, {"cutFileFlag5", 'b', 17, 0}, {"cutFileValue2", 'd', 17, 0},
    {"cutFileValue3", 'd', 17, 0}, {"cutFileFlag15", 'b', 21, 0}, {"cutFileValue4", 'd', 21, 0},
    {"cutFileFlag16", 'b', 21, 0}, {"cutFileChoice1", 'b', 36, 0},
    {"cutFileChoice2", 'b', 26, 0}, {"cutFileFlag17", 'b', 27, 0}, {"cutFileValue5", 'd', 27, 0},
    {"cutFileChoice3", 'b', 27, 0}, {"cutFileFlag18", 'b', 28, 0}, {"cutFileFlag19", 'b', 30, 0},
    {"cutFileChoice4", 'b', 32, 0}, {"cutFileUseFolder", 'b', 35, 0},
    {"cutFileFolder", 'p', 35, 0}, {"cutFileExtension", 'p', 49, 0},
    {"cutFileFlag20", 'b', 37, 0}, {"useCostingFolder", 'b', 44, 0},
    {"costingFolder", 'p', 44, 0}, {"pictureColor1", 'l', 31, 0}, {"pictureColor2", 'l', 31, 0},
    {"pictureColor3", 'l', 31, 0}, {"pictureColor4", 'l', 31, 0}, {"pictureFlag", 'b', 31, 0},
    {"pictureSize", 'd', 31, 0}, {"pictureUseFile", 'b', 31, 0}, {"pictureFolder", 'p', 31, 0},
    {"pictureValue1", 'd', 34, 0}, {"pictureValue2", 'd', 34, 0}, {"pictureValue3", 'd', 34, 0},
    {"pictureValue4", 'd', 34, 0}, {"labelFont", 'l', 5, 0}, {"screenFont", 'l', 5, 0},
    {"reportFont", 'l', 5, 0}, {"labelSizeSmall", 'l', 5, 0}, {"labelSizeLarge", 'l', 5, 0},
    {"defaultFabricName", 'n', 1, 0}, {"checkOverlapWhileDragging", 'b', 20, 0},
    {"paletteSize", 'l', 25, 0}, {"paneSize", 'l', 25, 0}, {"configs", 'c', 40, 0},
};

struct Config {
  double a = 90, b = 50;
  int flagA = 1, flagB = 1;
  double scale = 1;
  int deviceType = 7;
  double c = 20, d = 0.1;
  int longA = 2, longB = 1;
  std::string ext = "PLT";
  int flagC = 0, flagD = 1;
  std::string name = "Default Device";
  int flagE = 0;
  std::string folder;
};

/* A file's values by field name; a field not named is written as the factory value. */
struct Fix {
  int version = 51;
  std::map<std::string, double> num;
  std::map<std::string, std::string> str;
  std::vector<Config> configs{Config{}};
  int32_t count = -1, index = 0;  /* count -1: the number of configs */

  Bytes bytes() const {
    Bytes o;
    auto be = [&o](uint64_t v, int n) {
      for (int i = n - 1; i >= 0; i--) o.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto dbl = [&be](double d) {
      uint64_t u;
      memcpy(&u, &d, 8);
      be(u, 8);
    };
    auto pstr = [&o](const std::string &s) {
      o.push_back(static_cast<unsigned char>(s.size()));
      o.insert(o.end(), s.begin(), s.end());
    };
    for (int i = 0; i < 4; i++) o.push_back(static_cast<unsigned char>(version >> (8 * i)));
    for (const Row &r : kRows) {
      if (version < r.since || (r.until && version >= r.until)) continue;
      std::string n = r.name;
      double v = num.count(n) ? num.at(n) : factoryNum(n);
      std::string s = str.count(n) ? str.at(n) : factoryStr(n);
      char t = r.type;
      if (n == "units" && version < 23) t = 'b';
      if (n == "paramChoice" && version < 23) t = 'l';
      switch (t) {
        case 'b': o.push_back(static_cast<unsigned char>(static_cast<int>(v))); break;
        case 's': be(static_cast<uint16_t>(static_cast<int>(v)), 2); break;
        case 'l': be(static_cast<uint32_t>(static_cast<int32_t>(v)), 4); break;
        case 'd': dbl(v); break;
        case 'p': pstr(s); break;
        case 'n':
          pstr(s);
          o.push_back(0);
          break;
        case 'c':
          be(static_cast<uint32_t>(count == -1 ? static_cast<int32_t>(configs.size()) : count), 4);
          be(static_cast<uint32_t>(index), 4);
          for (const Config &c : configs) {
            dbl(c.a);
            dbl(c.b);
            o.push_back(static_cast<unsigned char>(c.flagA));
            o.push_back(static_cast<unsigned char>(c.flagB));
            dbl(c.scale);
            o.push_back(static_cast<unsigned char>(c.deviceType));
            dbl(c.c);
            dbl(c.d);
            be(static_cast<uint32_t>(c.longA), 4);
            be(static_cast<uint32_t>(c.longB), 4);
            pstr(c.ext);
            o.push_back(static_cast<unsigned char>(c.flagC));
            if (version >= 42) o.push_back(static_cast<unsigned char>(c.flagD));
            pstr(c.name);
            o.push_back(static_cast<unsigned char>(c.flagE));
            pstr(c.folder);
          }
          break;
      }
    }
    return o;
  }

  static double factoryNum(const std::string &n) {
    static const std::map<std::string, double> k = {
        {"units", 1}, {"generalFlagB", 1}, {"paramValue1", 900}, {"paramValue2", 20000},
        {"paramValue3", 2}, {"paramValue4", 2}, {"plotValueE", 0.5},
        {"warnUngradedGarment", 1}, {"checkPlacementBeforeOutput", 1},
        {"warnUnplacedBeforeOutput", 1}, {"paramValue5", 50}, {"paramValue6", 1},
        {"paramValue7", 5}, {"paramValue8", 3}, {"autoSaveSeconds", 600},
        {"plotUnitsMetric", 1}, {"plotValueA", 0.5}, {"plotValueB", 1.5}, {"plotFlagA", 1},
        {"plotFlagB", 1}, {"plotFlagC", 1}, {"plotFlagD", 1}, {"plotFlagE", 1},
        {"plotFlagJ", 1}, {"plotFlagL", 1}, {"plotChoiceA", 1}, {"plotChoiceB", 2},
        {"plotValueF", 0.5}, {"plotChoiceC", 2}, {"plotValueG", 0.5}, {"plotFlagR", 1},
        {"plotFlagU", 1}, {"plotChoiceD", 1}, {"plotFlagW", 1}, {"plotFlagX", 1},
        {"dbServerPort", -1}, {"cutFileValue1", 1}, {"cutFileValue2", 1}, {"cutFileValue3", 1},
        {"cutFileValue4", 0.5}, {"cutFileChoice2", 1}, {"cutFileValue5", 5},
        {"cutFileChoice3", 1}, {"cutFileChoice4", 1}, {"pictureColor1", 10},
        {"pictureColor2", 10}, {"pictureColor4", 2}, {"pictureSize", 400},
        {"pictureValue1", 100}, {"pictureValue2", 100}, {"pictureValue3", 100},
        {"pictureValue4", 100}, {"labelFont", 3}, {"screenFont", 4}, {"reportFont", 21},
        {"labelSizeSmall", 10}, {"labelSizeLarge", 12}, {"paletteSize", 80}, {"paneSize", 40},
        {"in.outputFlagB", 1}, {"in.outputValueA", 90}, {"in.outputValueB", 50},
        {"in.scaleFirst", 1}, {"in.outputScale", 1}, {"in.outputValueC", 20},
        {"in.outputValueD", 0.1}, {"in.deviceType", 7}, {"in.outputFlagA", 1},
        {"in.outputLongA", 2}, {"in.outputLongB", 1}};
    auto it = k.find(n);
    return it == k.end() ? 0 : it->second;
  }
  static std::string factoryStr(const std::string &n) {
    if (n == "cutFileExtension") return "ICT";
    if (n == "in.outputExtension") return "PLT";
    if (n == "defaultFabricName") return "Fabric";
    return "";
  }
};

Bytes slurp(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
void spit(const fs::path &p, const Bytes &b) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char *>(b.data()), static_cast<long>(b.size()));
}
using prefstest::namesList;
using prefstest::readSource;

class MrkPrefs : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::string source = readSource("alerts.txt") + readSource("strings.txt") +
                         namesList() + readSource("prefsfile.txt");
    useResources(source.c_str());
    SetFrameSize(1024, 768);
    root = fs::path(::testing::TempDir()) / ("mrkprefs_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    alertLogClear();
    resetMrkPrefsToFactory();
    loadFactoryConfigs();
  }
  void TearDown() override {
    disposeMrkPrefs();
    gAskPrefsFileHook = nullptr;
    for (int op = 0; op < tbFileOpCount; op++) tbFileFailAfter(op, 0, 0, false);
    fs::remove_all(root);
    resetMrkPrefsToFactory();
    UiTest::TearDown();
  }
  /* The configuration block with its one factory entry, as at start before any file. */
  static void loadFactoryConfigs() {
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
    memcpy(c.outputExtension, "\3PLT", 4);
    c.outputFlagD = 1;
    memcpy(c.configName, "\16Default Device", 15);
  }
  fs::path appData() const { return root / "data" / "vestamo"; }
  fs::path sysPrefs() const { return root / "config" / "Vestamo"; }
  fs::path current() const { return appData() / "Vestamo Marker Preferences"; }

  /* Reads bytes as the current file at start; the error entries shown. */
  std::vector<short> start(const Bytes &file) {
    spit(current(), file);
    return startAsIs();
  }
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
         ASSERT_EQ(gPlotConfigCount, 1);
         EXPECT_EQ(gPlotConfigDefault, 0);
         const MrkPlotConfigRec &c = mrkPlotConfigs()[0];
         EXPECT_EQ(std::string(reinterpret_cast<const char *>(c.configName) + 1, c.configName[0]),
                   "Default Device");
         EXPECT_DOUBLE_EQ(c.outputValueB, 44);
         EXPECT_DOUBLE_EQ(c.outputScale, 2);  /* the second of the two */
         EXPECT_EQ(c.deviceType, 5);
         EXPECT_EQ(std::string(reinterpret_cast<const char *>(gPlotOutputExtension) + 1, 3), "HPG");
         EXPECT_EQ(gPlotOutputFolder[0], 6);
       }},
      {40,
       [](Fix &f) {
         f.configs[0].flagD = 0;  /* not in the file before 42 */
         f.configs[0].deviceType = 6;
       },
       [] {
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
         EXPECT_EQ(gPlotDeviceType, 5);
         EXPECT_EQ(gDbServerPort, 5432);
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
    resetMrkPrefsToFactory();
    seed();
    Fix f;
    f.version = c.version;
    c.tweak(f);
    EXPECT_TRUE(start(f.bytes()).empty());
    c.check();
  }
}

TEST_F(MrkPrefs, ACurrentFileWrittenBackIsByteIdenticalAndEqualsTheFactoryFixture) {
  Fix f;
  f.configs.resize(3);
  f.configs[2].name = "Plotter 2";
  f.configs[2].folder = "/tmp/out";
  f.index = 2;
  f.num["paramValue1"] = 1234.5;
  f.str["plotTextLine3"] = "line three";
  f.num["reserved"] = 9;
  const Bytes in = f.bytes();
  EXPECT_TRUE(start(in).empty());
  fs::remove(current());
  setMrkPrefsH(newMrkPrefs());
  savePrefsFile();
  disposeMrkPrefs();
  EXPECT_EQ(slurp(current()), in);

  resetMrkPrefsToFactory();
  loadFactoryConfigs();
  fs::remove(current());
  createMrkPrefsFile(reinterpret_cast<ConstStringPtr>("\32Vestamo Marker Preferences"), 0, 0);
  EXPECT_FALSE(fs::exists(current()));  /* no folder: nothing */
  uitest::postKey(13, 0x24);            /* alert 510, first button: the factory settings */
  EXPECT_TRUE(startAsIs().empty());
  EXPECT_EQ(slurp(current()), Fix{}.bytes());
}

TEST_F(MrkPrefs, DamagedFilesChangeNothingAndStayAsTheyWere) {
  std::vector<Bytes> bad;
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
  for (int32_t index : {-1, 1}) {
    Fix f;
    f.index = index;
    bad.push_back(f.bytes());
  }
  {
    Fix f;
    f.num["paramValue1"] = 1;
    f.num["units"] = 2;
    const Bytes whole = f.bytes();
    for (size_t n = 0; n < whole.size(); n++) bad.push_back(Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
  }
  for (size_t i = 0; i < bad.size(); i++) {
    SCOPED_TRACE("file " + std::to_string(i) + " of " + std::to_string(bad[i].size()) + " bytes");
    resetMrkPrefsToFactory();
    loadFactoryConfigs();
    std::vector<short> errs = start(bad[i]);
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_EQ(errs[0], kMrkDamagedPrefsMsg);
    EXPECT_EQ(gUnits, 1);
    EXPECT_DOUBLE_EQ(gParamValue1, 900.0);
    EXPECT_EQ(gPlotConfigCount, 1);
    EXPECT_EQ(slurp(current()), bad[i]);
  }
}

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
  uitest::postKey(13, 0x24);
  EXPECT_TRUE(startAsIs().empty());
  EXPECT_EQ(gUnits, 1);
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
  static fs::path picked;
  picked = root / "elsewhere";
  gAskPrefsFileHook = [](StringPtr name, short *vol, long *dirID) -> int {
    memcpy(name, "\6picked", 7);
    int16_t v = 0;
    int32_t d = 0;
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
      gQuietAlerts++;
      createMrkPrefsFile(name, vol, dir);
      gQuietAlerts--;
      tbFileFailAfter(op, 0, 0, false);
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
  gPrefsChanged = 1;
}
void cancelledPage(void) { (*mrkPrefsH())->letterNumbers = 1; }

TEST_F(MrkPrefs, AConfirmedPageWritesTheFileAppliesAndRenumbersACancelledOneNothing) {
  fs::create_directories(appData());
  gMrkPrefsRenumberHook = [] { gRenumbered++; };
  gMrkPrefsFontsChangedHook = [] { gFontsRedone++; };
  gRenumbered = gFontsRedone = 0;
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
  gLetterNumbers = 0;
  doMrkPrefsDialog(kMrkPrefsPageFonts);
  EXPECT_EQ(gRenumbered, 1);
  EXPECT_EQ(gFontsRedone, 1);
  EXPECT_EQ(mrkPrefsH(), nullptr);
  long missing = gMrkPrefsMissingPages;
  doMrkPrefsDialog(kMrkPrefsPagePlot);  /* not installed: nothing */
  EXPECT_EQ(gMrkPrefsMissingPages, missing + 1);
  for (auto &p : gMrkPrefsPages) p = nullptr;
  gMrkPrefsRenumberHook = nullptr;
  gMrkPrefsFontsChangedHook = nullptr;
}

}  // namespace
