// The help index and the help window: topics numbered from the menus, texts found in a help
// file (with its default, a damaged index and a missing file), the help key by edit mode, the
// window parts and pattern-window areas in help mode, and the dialog filter's keys.
#include "shell/help/help.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "platform/display/display.h"
#include "platform/toolbox/backend.h"
#include "platform/display/headless.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/sound.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogrunner.h"
#include "shell/windows/furniture.h"

namespace {

// Writes small help files byte by byte and checks which topic and text the help code reports for
// them. Each test runs under a fixture that puts the headless display in place and points the help
// globals at a folder of its own. A test then usually writes a file, queues a key to end the help
// window, asks for help and reads the gHelpShown counters and text. The counters run on from test
// to test, so checks compare them with a value taken just before the call.
struct Entry {
  uint16_t topic;
  std::string text;
};

// Only the low 16 bits of v survive: each char conversion keeps one byte, so be32 can pass either
// half.
void be16(std::string &s, uint32_t v) {
  s += char(v >> 8);
  s += char(v);
}
void be32(std::string &s, uint32_t v) {
  be16(s, v >> 16);
  be16(s, v & 0xFFFF);
}

/* A help file of the entries; n overrides the count field. */
std::string helpFile(const std::vector<Entry> &aEntry, long n = -1) {
  std::string index, texts;
  // Texts start right behind the index, so offsets count from the start of the file: with two
  // entries the first text lies at 2 + 20 = 22.
  uint32_t offset = 2 + 10 * static_cast<uint32_t>(aEntry.size());
  // The count field holds the entries less one, so one entry is written as 0. An override changes
  // this field alone, and the index keeps its real length.
  be16(index, n >= 0 ? static_cast<uint32_t>(n) : static_cast<uint32_t>(aEntry.size() - 1));
  for (const auto &e : aEntry) {
    be16(index, e.topic);
    be32(index, offset + static_cast<uint32_t>(texts.size()));
    be32(index, static_cast<uint32_t>(e.text.size()));
    texts += e.text;
  }
  return index + texts;
}

class Help : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The backend found here goes back in at the end of the suite, so later suites do not run on
    // this one's display.
    prev_ = displayBackend();
    displayStart();
    backend_ = displayBackend();
  }
  static void TearDownTestSuite() { installDisplayBackend(prev_); }
  static inline const DisplayBackend *prev_ = nullptr, *backend_ = nullptr;
  void SetUp() override {
    installDisplayBackend(backend_);
    headlessReset();
    dir_ = ::testing::TempDir() + "help_test_" + std::to_string(getpid());
    // The folder must exist before PathToDirID looks it up. From the second test on mkdir finds it
    // already there, which is why its result is ignored.
    mkdir(dir_.c_str(), 0755);
    ASSERT_EQ(PathToDirID(dir_.c_str(), &gHelpVolume, &gHelpDirId), noErr);
    setName("Help.hlp");
    alertLogClear();
    gCurPatDoc = nullptr;
    gCurDialogId = 0;
  }
  void TearDown() override {
    gCurPatDoc = nullptr;
    gCurDialogId = 0;
  }
  static void setName(const char *z) { CopyCStringToPascal(z, gHelpFileName); }
  void write(const std::string &bytes) {
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // the help code opens it. Each write replaces the former contents.
    std::ofstream(dir_ + "/Help.hlp", std::ios::binary) << bytes;
  }
  static void pressKeyLater() {
    // The key goes into the queue at once, so call this before the help call: the test gets no
    // turn while the help window is up.
    headlessPostEvent(keyDown, ' ', Point{0, 0}, 0);
  }
  static std::string lastInternal() {
    AlertLogRec rec;
    long n = alertLogCount();
    // An empty log, a failed read and a newest record of another kind all give the empty string,
    // so a comparison with the expected text fails cleanly.
    if (n == 0 || !alertLogGet(n - 1, &rec) || rec.kind != kAlertLogInternal) return "";
    return std::string(reinterpret_cast<char *>(rec.text + 1), rec.text[0]);
  }
  std::string dir_;
};

TEST_F(Help, TopicsShowTheirTextOrTheDefault) {
  // The x closing each text is the last byte, which is not shown. Topic 11 has no entry and falls
  // back to entry 0.
  write(helpFile({{0, "Default text.x"}, {9, "Scroll bars move the view.x"}, {40000, "High.x"}}));
  struct Case {
    short topic;
    const char *zShown;
  } aCase[] = {
      {9, "Scroll bars move the view."},
      {11, "Default text."},
      {static_cast<short>(40000), "High."},   /* compared as 16-bit numbers */
  };
  for (const auto &c : aCase) {
    long before = gHelpShownCount;
    pressKeyLater();
    showHelpTopic(c.topic, 0, nullptr);
    EXPECT_EQ(gHelpShownCount, before + 1) << c.topic;
    EXPECT_STREQ(gHelpShownText, c.zShown);
    EXPECT_EQ(gHelpMode, 0);
  }
  /* A title goes in front of the text on a line of its own. */
  pressKeyLater();
  static const unsigned char kTitle[] = {4, 'E', 'd', 'i', 't'};
  showHelpTopic(9, 0, kTitle);
  EXPECT_STREQ(gHelpShownText, "Edit\rScroll bars move the view.");
}

TEST_F(Help, DamagedFilesAndTopicZeroShowNoText) {
  /* No default and no entry; a count whose index is longer than the file; an offset past its end. */
  std::string past = helpFile({{5, "Text."}});
  // Byte 7 is the low byte of the only entry's offset, behind the count (2), the topic (2) and
  // three offset bytes. The offset goes from 12 to 200 in a file of 17 bytes.
  past[2 + 2 + 3] = char(200);
  for (const std::string &file : {helpFile({{5, "Text."}}), helpFile({{5, "Text."}}, 5000), past}) {
    write(file);
    long before = gHelpNoTextCount, shown = gHelpShownCount;
    // The file with the bad offset is asked for topic 5, which its index does hold; the other two
    // are asked for 6, which they lack.
    showHelpTopic(file == past ? 5 : 6, 0, nullptr);
    EXPECT_EQ(gHelpNoTextCount, before + 1);
    EXPECT_EQ(gHelpShownCount, shown);
  }
  showHelpTopic(0, 0, nullptr);
  EXPECT_EQ(lastInternal(), "No Help Available");
  /* A missing help file beeps twice and says nothing. */
  setName("Missing.hlp");
  long beeps = tbSoundBeepCount(), alerts = alertLogCount();
  showHelpTopic(5, 0, nullptr);
  EXPECT_EQ(tbSoundBeepCount(), beeps + 2);
  EXPECT_EQ(alertLogCount(), alerts);
  EXPECT_EQ(gHelpMode, 0);
}

TEST_F(Help, HelpKeyAnswersAtOnceInEditModes) {
  EXPECT_TRUE(isHelpKey(0x72, 0, 0));
  EXPECT_TRUE(isHelpKey(0x7A, 0, 0));
  EXPECT_TRUE(isHelpKey(0x2C, '/', cmdKey));
  EXPECT_FALSE(isHelpKey(0x2C, '/', 0));
  PatDoc **doc = reinterpret_cast<PatDoc **>(NewHandleClear(sizeof(PatDoc)));
  DocStateRec **state = reinterpret_cast<DocStateRec **>(NewHandleClear(sizeof(DocStateRec)));
  (*doc)->state = state;
  gCurPatDoc = doc;
  write(helpFile({{0, "Mode.x"}}));
  struct Case {
    int32_t mode;
    bool bHelpMode;
  } aCase[] = {{0, true}, {49, true}, {50, true}, {72, false}};
  for (const auto &c : aCase) {
    (*state)->editMode = c.mode;
    // A case that starts help mode leaves it on, so it is cleared before the next one.
    gHelpMode = 0;
    long shown = gHelpShownCount;
    // Only mode 72 opens the help window. A key queued for the other modes would stay behind and
    // end a later window too early.
    if (!c.bHelpMode) pressKeyLater();
    doHelpKey();
    EXPECT_EQ(gHelpMode != 0, c.bHelpMode) << c.mode;
    EXPECT_EQ(gHelpShownCount, shown + (c.bHelpMode ? 0 : 1)) << c.mode;
    if (!c.bHelpMode) {
      // Topics of edit modes count from mode 41, so mode 72 is 31 past the base.
      EXPECT_EQ(gHelpShownTopic, gHelpModeBase + 72 - 41);
    }
  }
  gHelpMode = 0;
  // The global lets go of the document before its handles are disposed. The state has a handle of
  // its own and needs its own disposal.
  gCurPatDoc = nullptr;
  DisposeHandle(reinterpret_cast<Handle>(state));
  DisposeHandle(reinterpret_cast<Handle>(doc));
}

TEST_F(Help, WindowPartsHaveFixedTopics) {
  write(helpFile({{0, "Part.x"}}));
  struct Case {
    short part, topic;
  } aCase[] = {{inDesk, 5}, {inSysWindow, 6}, {inDrag, 4}, {inGrow, 3},
               {inGoAway, 1}, {inZoomIn, 2}, {inZoomOut, 2}};
  for (const auto &c : aCase) {
    pressKeyLater();
    showWindowPartHelp(c.part);
    EXPECT_EQ(gHelpShownTopic, c.topic) << c.part;
  }
}

TEST_F(Help, IndexFollowsTheMenus) {
  buildHelpIndex();
  EXPECT_EQ(gHelpMenuBase[0], 13);
  // The first menu takes topics 13 to 15: its title and two items.
  EXPECT_EQ(gHelpMenuBase[1], 16);
  for (int i = 2; i < 26; i++) EXPECT_GT(gHelpMenuBase[i], gHelpMenuBase[i - 1]);
  EXPECT_EQ(gHelpTableTopic, gHelpGarmentTopic + 1);
  EXPECT_EQ(gHelpToolBase[6] - gHelpToolBase[5], 37);
  EXPECT_EQ(gHelpToolBase[7] - gHelpToolBase[6], 11);
  EXPECT_EQ(gHelpToolBase[10] - gHelpToolBase[9], 7);
  EXPECT_EQ(gHelpDialogBase, gHelpToolBase[10] + 1);
  EXPECT_EQ(gHelpDragBase, gHelpDialogBase + 64);
  EXPECT_EQ(gHelpToolModeBase, gHelpDragBase + 19 + 41);
  int sum = 0;
  for (short n : gGroupToolCount) sum += n;
  // The group counts must add up to the 37 topics between bases 5 and 6; a tool added to one alone
  // would shift the topics behind it.
  EXPECT_EQ(sum, 37);
  /* The palette's tools: each tool's variants follow the variants of the tools before it. */
  EXPECT_EQ(paletteHelpTopic(5, 0), gHelpToolBase[5]);
  EXPECT_EQ(paletteHelpTopic(5, 2), gHelpToolBase[5] + gGroupToolCount[0] + gGroupToolCount[1]);
  EXPECT_EQ(paletteHelpTopic(3, 0), gHelpToolBase[3]);
  /* Dialogs by template, the paged ones by page. */
  gCurDialogId = 0;
  EXPECT_EQ(dialogHelpTopic(), 0);
  gCurDialogId = 405;
  EXPECT_EQ(dialogHelpTopic(), gHelpDialogBase + 5);
  auto savedPage = gHelpHooks.dialogPage;
  // Page 2 of dialog 412 has its own topic, 60 past the base. With the saved hook back, the topic
  // comes from the template number again: 412 - 400 = 12.
  gHelpHooks.dialogPage = [] { return int32_t(2); };
  gCurDialogId = 412;
  EXPECT_EQ(dialogHelpTopic(), gHelpDialogBase + 60);
  gHelpHooks.dialogPage = savedPage;
  EXPECT_EQ(dialogHelpTopic(), gHelpDialogBase + 12);
}

TEST_F(Help, DialogFilterKeys) {
  write(helpFile({{0, "Dialog.x"}}));
  struct Case {
    short keyCode, ch;
    EventModifiers mods;
    Boolean handled;
    short item;
  } aCase[] = {
      {0x24, '\r', 0, 1, 1}, {0x4C, 3, 0, 1, 1},   {0x35, 27, 0, 1, 2},
      {0x2F, '.', cmdKey, 1, 2}, {0x29, ';', cmdKey, 1, 0}, {0x00, 'a', 0, 0, 0},
  };
  gCurDialogId = 405;
  for (const auto &c : aCase) {
    // The message holds the key code in bits 8 to 15 and the character below it, so Return is
    // 0x240D.
    EventRecord event{keyDown, static_cast<uint32_t>((c.keyCode << 8) | c.ch), 0, {0, 0}, c.mods};
    short item = 0;
    EXPECT_EQ(dialogFilter(nullptr, &event, &item), c.handled) << c.keyCode;
    EXPECT_EQ(item, c.item) << c.keyCode;
  }
  EventRecord other{nullEvent, 0, 0, {0, 0}, 0};
  short item = 0;
  EXPECT_FALSE(dialogFilter(nullptr, &other, &item));
}

/* Dialogs that filter their keys with the plain key filter (and alerts) reach the dialog's
   help with the help key once the index is built; other keys keep their meaning. */
TEST_F(Help, ThePlainDialogKeyFilterShowsTheDialogsHelpOnF1) {
  write(helpFile({{0, "Dialog help.x"}}));
  buildHelpIndex();
  // Folder and name are set again after buildHelpIndex, so that the text comes from this test's
  // file whatever the build left in those globals.
  ASSERT_EQ(PathToDirID(dir_.c_str(), &gHelpVolume, &gHelpDirId), noErr);
  setName("Help.hlp");
  gCurDialogId = 405;
  for (short keyCode : {short(0x7A), short(0x72)}) {
    EventRecord event{keyDown, static_cast<uint32_t>(keyCode << 8), 0, {0, 0}, 0};
    short item = 0;
    long before = gHelpShownCount;
    pressKeyLater();
    EXPECT_TRUE(dialogKeyFilter(nullptr, &event, &item)) << keyCode;
    EXPECT_EQ(item, 0) << "the help key chooses no item";
    EXPECT_EQ(gHelpShownCount, before + 1) << keyCode;
    EXPECT_EQ(gHelpShownTopic, dialogHelpTopic());
    // The text is searched rather than compared whole, since a title line may stand in front of
    // it.
    EXPECT_NE(std::string(gHelpShownText).find("Dialog help."), std::string::npos) << gHelpShownText;
  }
  EventRecord ret{keyDown, static_cast<uint32_t>((0x24 << 8) | '\r'), 0, {0, 0}, 0};
  short item = 0;
  long before = gHelpShownCount;
  EXPECT_TRUE(dialogKeyFilter(nullptr, &ret, &item));
  EXPECT_EQ(item, 1);
  EXPECT_EQ(gHelpShownCount, before);
}

} // namespace
