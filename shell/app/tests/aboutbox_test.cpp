// The about box: its keys, OK closing it, and the help button closing it and asking for the
// about box's own help topic.
#include "shell/app/aboutbox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/toolbox/tests/uiTestSupport.h"
#include "shell/help/help.h"
#include "services/ui/dialogrunner.h"

namespace {

// A file that cannot be opened gives an empty string, with no failure reported here.
std::string readSource(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class AboutBox : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::string source = readSource("alerts.txt") + readSource("strings.txt");
    useResources(source.c_str());
    SetFrameSize(1024, 768);
  }
};

TEST_F(AboutBox, TheFilterTakesReturnEnterEscapeAndCommandPeriod) {
  struct Case {
    short keyCode, ch;
    EventModifiers mods;
    Boolean taken;
    short item;
  } aCase[] = {
      {0x24, '\r', 0, 1, 1},      {0x4C, 3, 0, 1, 1},  {0x35, 27, 0, 1, 2},
      {0x2F, '.', cmdKey, 1, 2},  {0x2F, '.', 0, 0, 0}, {0x00, 'a', 0, 0, 0},
  };
  for (const Case &c : aCase) {
    // The message holds the key code in bits 8 to 15 and the character in the low byte: Return,
    // 0x24 and 13, gives 0x240D.
    EventRecord e{keyDown, static_cast<uint32_t>((c.keyCode << 8) | c.ch), 0, {0, 0}, c.mods};
    // Starting from 0 shows that a key the filter does not take leaves the item untouched.
    short item = 0;
    EXPECT_EQ(aboutFilter(nullptr, &e, &item), c.taken) << c.keyCode;
    EXPECT_EQ(item, c.item) << c.keyCode;
  }
  EventRecord click{mouseDown, 0, 0, {0, 0}, 0};
  short item = 0;
  EXPECT_FALSE(aboutFilter(nullptr, &click, &item));
}

TEST_F(AboutBox, OKClosesItAndTheHelpButtonShowsItsTopic) {
  // The key is queued before the call, since doAboutBox returns only once the box has closed.
  uitest::postKey(13, 0x24);
  long shown = gHelpShownCount;
  doAboutBox();
  EXPECT_EQ(gCurDialogId, 0);
  EXPECT_EQ(FrontWindow(), nullptr) << "the box is gone";
  EXPECT_EQ(gHelpShownCount, shown);
  // dialogHelpTopic has no argument, so the box's id is set just long enough to read the expected
  // topic.
  gCurDialogId = kAboutDialogId;
  const short topic = dialogHelpTopic();
  gCurDialogId = 0;
  // Clearing the topic to -1 keeps an earlier value from passing the last check.
  gHelpShownTopic = -1;
  // Escape gives item 2, the help button.
  uitest::postKey(27, 0x35);
  doAboutBox();
  EXPECT_EQ(gCurDialogId, 0);
  EXPECT_EQ(gHelpShownTopic, topic) << "the about box's own topic";
}

}  // namespace
