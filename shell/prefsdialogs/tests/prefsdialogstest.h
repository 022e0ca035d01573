/*
 * prefsdialogstest.h: the fixture of the preference dialog tests: design's own dialog, menu and
 * string resources, a preferences folder of the test's own, the settings put back after each
 * test, and input posted at the places where the dialogs will stand.
 */
#ifndef VESTAMO_SHELL_PREFSDIALOGS_TESTS_PREFSDIALOGSTEST_H
#define VESTAMO_SHELL_PREFSDIALOGS_TESTS_PREFSDIALOGSTEST_H

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "patmodel/sizelists.h"
#include "platform/display/headless.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "shell/prefsdialogs/prefsdialogs.h"
#include "shell/prefsfile/prefsrec.h"
#include "services/ui/beeps.h"
#include "services/ui/colors.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/messages.h"

namespace prefstest {

namespace fs = std::filesystem;

inline std::string readSource(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline fs::path root() {
  return fs::path(::testing::TempDir()) / ("prefsdialogs_" + std::to_string(getpid()));
}

class PrefsDialogTest : public uitest::UiTest {
 protected:
  static void SetUpTestSuite() {
    fs::remove_all(root());
    fs::create_directories(root() / "data");
    setenv("XDG_DATA_HOME", (root() / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root() / "config").c_str(), 1);
    initSizeTables();
    source_ = readSource("prefs.txt") + readSource("alerts.txt") + readSource("strings.txt") +
              readSource("menus.txt");
  }
  static void TearDownTestSuite() { fs::remove_all(root()); }

  void SetUp() override {
    UiTest::SetUp();
    useResources(source_.c_str());
    SetFrameSize(1024, 768);
    static PlotDeviceRec room[kMaxPlotDevices];
    if (!gPlotConfigs) gPlotConfigs = room;
    initColorTable();
    saved_ = makePrefsRec();
    ASSERT_NE(saved_, nullptr);
    fs::remove(prefsFile());
    clearBeepLog();
    clearMessageLog();
    beeps_ = tbSoundBeepCount();
  }
  void TearDown() override {
    FlushEvents(everyEvent, 0);
    disposePrefsRec();
    setPrefsH(saved_);
    applyPrefsRec();
    disposePrefsRec();
    gConfirmClearUndoHook = keepConfirm_;
    gEditGarmentSizesHook = keepSizes_;
    fs::remove(prefsFile());
    UiTest::TearDown();
  }

  static fs::path prefsFile() { return root() / "data" / "vestamo" / "Vestamo Design Preferences"; }
  bool saved() const { return fs::exists(prefsFile()); }
  long beeps() const { return tbSoundBeepCount() - beeps_; }

  /* The record the dispatcher works on, read back from the file it wrote. */
  std::vector<unsigned char> fileBytes() const {
    std::ifstream in(prefsFile(), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }

  /* Where the dialog will stand: placed by the rule (no test moves a dialog). */
  static Point dialogOrigin(short dialogId) {
    positionDialogRes(FOUR_CC('D', 'L', 'O', 'G'), dialogId);
    Handle h = GetResource(FOUR_CC('D', 'L', 'O', 'G'), dialogId);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(*h);
    return Point{(short)((p[0] << 8) | p[1]), (short)((p[2] << 8) | p[3])};
  }
  /* An item's box in the template, local to the dialog. */
  static Rect itemBox(short ditlId, short item) {
    Handle h = GetResource(FOUR_CC('D', 'I', 'T', 'L'), ditlId);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(*h);
    int n = (p[0] << 8) | p[1];
    size_t at = 2;
    for (int i = 1; i <= n; i++) {
      auto be = [&](size_t k) { return (short)((p[at + k] << 8) | p[at + k + 1]); };
      Rect r = {be(0), be(2), be(4), be(6)};
      unsigned len = p[at + 9];
      if (i == item) return r;
      at += 10 + len;
    }
    return Rect{0, 0, 0, 0};
  }
  static Point global(short dialogId, short item, short dh = -1) {
    Point o = dialogOrigin(dialogId);
    Rect b = itemBox(dialogId, item);
    short h = dh < 0 ? (short)((b.left + b.right) / 2) : (short)(b.right - dh);
    return Point{(short)(o.v + (b.top + b.bottom) / 2), (short)(o.h + h)};
  }
  static void click(short dialogId, short item) {
    Point g = global(dialogId, item);
    uitest::postDown(g);
    uitest::postUp(g);
  }
  static void key(char c, unsigned code) { uitest::postKey((unsigned char)c, code); }
  static void type(const std::string &s) {
    for (char c : s) key(c, 0x7F);
  }
  static void ret() { key(13, 0x24); }
  static void tab() { key(9, 0x30); }
  /* Replaces an edit text's contents: the caret at its end, everything before it deleted. */
  static void retype(short dialogId, short item, const std::string &s) {
    Point g = global(dialogId, item, 3);
    uitest::postDown(g);
    uitest::postUp(g);
    for (int i = 0; i < 24; i++) key(8, 0x33);
    type(s);
  }
  /* Where entry of a pop-up menu shows when the menu opens over the box at topLeft with current
     as its choice: the menu is opened once here to learn it. */
  static Point popupEntry(MenuHandle menu, Point topLeft, short current, short entry) {
    uitest::postUp(topLeft);
    InsertMenu(menu, hierMenu);
    PopUpMenuSelect(menu, topLeft.v, topLeft.h, current);
    Rect r;
    GetMenuItemRect(menu, entry, &r);
    DeleteMenu(GetMenuID(menu));
    FlushEvents(everyEvent, 0);
    return Point{(short)((r.top + r.bottom) / 2), (short)(r.left + 10)};
  }
  /* A choice in the pop-up at item: pressed over the box, released over the entry. Learning
     where the entry shows opens the menu, which takes input: picks are made before anything
     is posted. */
  struct Pick {
    Point in, at;
  };
  static Pick popupPick(short dialogId, short item, MenuHandle likeMenu, short current, short entry) {
    EventRecord e;
    EXPECT_FALSE(EventAvail(everyEvent, &e)) << "a pick is made before the input is posted";
    Point o = dialogOrigin(dialogId);
    Rect b = itemBox(dialogId, item);
    Point topLeft = {(short)(o.v + b.top), (short)(o.h + b.left)};
    return Pick{{(short)(topLeft.v + 6), (short)(topLeft.h + 20)},
                popupEntry(likeMenu, topLeft, current, entry)};
  }
  static void choose(const Pick &p) {
    uitest::postDown(p.in);
    uitest::postMove(p.at);
    uitest::postUp(p.at);
  }
  static void choosePopup(short dialogId, short item, MenuHandle likeMenu, short current, short entry) {
    choose(popupPick(dialogId, item, likeMenu, current, entry));
  }

  PrefsHandle saved_ = nullptr;
  long beeps_ = 0;
  int (*keepConfirm_)(void) = gConfirmClearUndoHook;
  long (*keepSizes_)(int32_t) = gEditGarmentSizesHook;
  static inline std::string source_;
};

}  // namespace prefstest

#endif
