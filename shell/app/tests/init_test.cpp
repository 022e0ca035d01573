// Start-up's resource check: what it keeps when the file is open, how the program ends when it
// is not, and the wait for the mouse press that ends it.
#include "shell/app/init.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/display/headless.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/resources.h"
#include "tools/rescomp/rescomp.h"

namespace {

short openResources(const std::vector<rescomp::Resource> &aResource) {
  std::vector<uint8_t> aBytes;
  std::string error;
  EXPECT_TRUE(rescomp::buildResourceFile(aResource, aBytes, error)) << error;
  std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_init_test.rsrc";
  EXPECT_TRUE(rescomp::saveResourceFile(path, aBytes));
  short refNum = -1;
  EXPECT_EQ(OpenResFilePath(path.c_str(), &refNum), noErr);
  return refNum;
}

short openCompiled(const char *zSource) {
  std::vector<rescomp::Resource> aResource;
  std::string error;
  EXPECT_TRUE(rescomp::parseResourceSource(zSource, "test", aResource, error)) << error;
  return openResources(aResource);
}

TEST(CheckResourceFile, KeepsTheFileAndTheRegionCode) {
  struct Case {
    const char *zSource;
    short region;
  } aCase[] = {
      {"'ALRT' 500 { hex \"00\" } 'vers' 1 { version 1 0 0 region 49 short \"1\" long \"1\" }", 49},
      {"'ALRT' 500 { hex \"00\" } 'vers' 1 { version 1 0 0 region -2 short \"1\" long \"1\" }", -2},
      {"'ALRT' 500 { hex \"00\" }", 0}, // no version resource
  };
  for (const Case &c : aCase) {
    short refNum = openCompiled(c.zSource);
    checkResourceFile();
    EXPECT_EQ(gAppResFile, refNum) << c.zSource;
    EXPECT_EQ(gRegionCode, c.region) << c.zSource;
    CloseResFile(refNum);
  }
  // A version resource too short to hold the region code counts as missing.
  rescomp::Resource alert, version;
  alert.type = FOUR_CC('A', 'L', 'R', 'T');
  alert.id = 500;
  version.type = kVersionResType;
  version.id = 1;
  version.aData = {1, 0, 0, 0, 49};
  short refNum = openResources({alert, version});
  checkResourceFile();
  EXPECT_EQ(gRegionCode, 0);
  CloseResFile(refNum);
}

TEST(CheckResourceFile, WithoutTheFatalAlertTheProgramSaysSoAndEnds) {
  /* Other tests of the program leave the display's threads running: the child starts afresh. */
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  short refNum = openCompiled("'STR ' 1 { \"not the program's file\" }");
  EXPECT_EXIT(checkResourceFile(), ::testing::ExitedWithCode(1),
              "^Can't open resource file.\nClick mouse to exit.\n$");
  CloseResFile(refNum);
  EXPECT_EXIT(checkResourceFile(), ::testing::ExitedWithCode(1), "Can't open resource file.");
}

TEST(ResourceFileFailure, WaitsForTheMousePressAndDropsWhatCameBefore) {
  FlushEvents(everyEvent, 0);
  for (EventKind what : {keyDown, mouseUp, mouseDown, keyDown})
    headlessPostEvent(what, 0, Point{0, 0}, 0);
  ::testing::internal::CaptureStderr();
  resourceFileFailure();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Can't open resource file.\nClick mouse to exit.\n");
  EventRecord event;
  ASSERT_TRUE(GetNextEvent(everyEvent, &event));
  EXPECT_EQ(event.what, keyDown) << "the event after the press is left for the program";
  EXPECT_FALSE(GetNextEvent(everyEvent, &event));
  headlessReset();
}

} // namespace
