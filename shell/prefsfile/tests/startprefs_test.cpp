/*
 * startprefs_test.cpp: the start-up settings without a preferences file, alert 508 and its
 * two answers, over the program's own resources on the headless display.
 */
#include "shell/prefsfile/prefsstore.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "patmodel/sizelists.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/startprefs.h"
#include "services/ui/alerts.h"

namespace {

namespace fs = std::filesystem;

std::string readSource(const char *name) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class StartPrefs : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::string source = readSource("alerts.txt") + readSource("strings.txt");
    useResources(source.c_str());
    SetFrameSize(1024, 768);
    root = fs::path(::testing::TempDir()) / ("startprefs_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    alertLogClear();
    /* Earlier tests of this executable applied other devices: the built-in device values. */
    gDevPageWidth = 90.0;
    gDevPageLength = 50.0;
    gDevType = 7;
    gDevRealParam1 = 20.0;
    gDevRealParam2 = 0.1;
    gDevIntParam1 = 2;
    gDevIntParam2 = 1;
    static const unsigned char kPlt[] = {3, 'P', 'L', 'T'};
    memcpy(gDevFileSuffix, kPlt, sizeof kPlt);
    installDesignPrefs();
  }
  void TearDown() override {
    gLoadPrefsAtStartHook = nullptr;
    gSavePrefsAtQuitHook = nullptr;
    fs::remove_all(root);
    UiTest::TearDown();
  }
  fs::path prefsFile() const { return root / "data" / "vestamo" / "Vestamo Design Preferences"; }
  fs::path root;
};

TEST_F(StartPrefs, WithoutAFileContinuingWritesFreshPreferences) {
  uitest::postKey(13, 0x24);  /* Return: item 1, go on without a file */
  loadPrefsAtStart();
  EXPECT_EQ(gDefSizeCount1, 5);
  EXPECT_EQ(gDefBaseSize1, 2);
  EXPECT_STREQ(gDefSizeNames1[2], "M");
  EXPECT_STREQ(gDefSizeNames1[4], "XL");
  for (int i = 5; i < kMaxPrefSizes; i++) ASSERT_STREQ(gDefSizeNames1[i], "");
  EXPECT_EQ(gDefSizeCount2, 1);
  EXPECT_STREQ(gDefSizeNames2[0], "1");
  ASSERT_NE(gPlotConfigs, nullptr);
  EXPECT_EQ(gPlotConfigCount, 1);
  EXPECT_EQ(gPlotConfigs[0].devType, 7);
  EXPECT_EQ(gPlotConfigs[0].devUnitScale, 1.0);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(gPlotConfigs[0].devFileSuffix + 1),
                        gPlotConfigs[0].devFileSuffix[0]),
            "PLT");
  EXPECT_STREQ(gXchText23, "C,H");
  ASSERT_TRUE(fs::exists(prefsFile()));

  /* The next start reads it without asking; quit rewrites it the same. */
  std::ifstream in(prefsFile(), std::ios::binary);
  std::string first((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(first[0], 48);
  loadPrefsAtStart();
  savePrefsAtQuit();
  std::ifstream again(prefsFile(), std::ios::binary);
  std::string second((std::istreambuf_iterator<char>(again)), {});
  EXPECT_EQ(first, second);
}

TEST_F(StartPrefs, ACancelledPickerWritesNothing) {
  uitest::postKey(27, 0x35);  /* Escape: item 2, find the file; the picker is cancelled */
  loadPrefsAtStart();
  EXPECT_FALSE(fs::exists(prefsFile()));
  EXPECT_EQ(gDefSizeCount1, 5);
}

}  // namespace
