// The menu table built from design's own menu resources: its order, the texts start-up adapts,
// and the fatal path of a missing menu.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/menubar/menubar.h"
#include "services/ui/alerts.h"

namespace {

std::string readSource(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string itemText(short menuId, short item) {
  Str255 text;
  GetMenuItemText(menuOfId(menuId), item, text);
  return std::string(reinterpret_cast<const char *>(text + 1), text[0]);
}

int gFatalQuits = 0;
int recordFatalQuit(void) {
  gFatalQuits++;
  return 0;
}

class MenuBar : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ClearMenuBar();
    alertLogClear();
    gFatalQuits = 0;
    savedQuit_ = gpFatalQuit;
    gpFatalQuit = recordFatalQuit;
  }
  void TearDown() override {
    gpFatalQuit = savedQuit_;
    disposeMenus();
    UiTest::TearDown();
  }
  void load(const std::string &menus) {
    std::string source = menus + readSource("strings.txt") + readSource("alerts.txt");
    useResources(source.c_str());
    setupMenuBar();
  }
  FatalQuitProcPtr savedQuit_ = nullptr;
};

TEST_F(MenuBar, TableHoldsTheMenusInOrderWithTheBarLeftToRight) {
  load(readSource("menus.txt"));
  EXPECT_EQ(gFatalQuits, 0);
  for (int i = 0; i < kMenuCount; i++) {
    ASSERT_NE(gMenus[i], nullptr) << i;
    EXPECT_EQ(GetMenuID(gMenus[i]), kMenuIds[i]) << i;
  }
  EXPECT_EQ(GetMenuID(gMenus[19]), 24);  // the Import submenu
  EXPECT_EQ(GetMenuID(gMenus[20]), 26);
  EXPECT_EQ(GetMenuID(gWindowsMenu), 15);
  EXPECT_EQ(menuIndexOf(21), -1);
  EXPECT_EQ(menuIndexOf(25), -1);
  // The bar holds 1001 to 1011 in that order; the submenus are found but not in the bar.
  Rect prev = {0, 0, 0, 0};
  for (short id = 1001; id <= 1011; id++) {
    Rect r;
    GetMenuTitleRect(id, &r);
    EXPECT_GT(r.right, r.left) << id;
    EXPECT_GE(r.left, prev.right) << id;
    prev = r;
  }
  Rect sub;
  GetMenuTitleRect(24, &sub);
  EXPECT_EQ(sub.right, sub.left);
  EXPECT_EQ(GetMenuHandle(24), gMenus[19]);
}

TEST_F(MenuBar, GradingDisplayItemsShowTheirAltCtrlKeysBehindTheirTexts) {
  load(readSource("menus.txt"));
  EXPECT_EQ(itemText(26, 1), "Base Grade Rules   Alt+Ctrl+0");
  EXPECT_EQ(itemText(26, 2), "First Alternate Set   Alt+Ctrl+1");
  EXPECT_EQ(itemText(26, 3), "Second Alternate Set   Alt+Ctrl+2");
}

TEST_F(MenuBar, StringResourcesReplaceFileItemTextsOnlyWhenPresent) {
  std::string menus = readSource("menus.txt");
  load(menus);
  EXPECT_EQ(itemText(1002, 13), "Print Setup...");
  EXPECT_EQ(itemText(1002, 20), "Exit Vestamo Design");
  // Without 'STR ' 1283 item 20 keeps the menu's own text; 1281 still applies.
  std::string without = std::regex_replace(menus, std::regex("'STR ' 1283[^\n]*\n"), "");
  ASSERT_NE(without, menus);
  CloseResFile(refNum_);
  refNum_ = -1;
  load(without);
  EXPECT_EQ(itemText(1002, 20), "Exit");
  EXPECT_EQ(itemText(1002, 13), "Print Setup...");
}

TEST_F(MenuBar, AMissingMenuTakesTheFatalPathBeforeAnyBarIsBuilt) {
  std::string menus = readSource("menus.txt");
  std::string without = std::regex_replace(menus, std::regex("'MENU' 19 \"Darts\""),
                                           "'MENU' 119 \"Darts\"");
  ASSERT_NE(without, menus);
  load(without);
  EXPECT_GE(gFatalQuits, 1);  // one fatal alert per result code it reports
  ASSERT_GE(alertLogCount(), 1);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(alertLogCount() - 1, &rec));
  EXPECT_EQ(rec.kind, kAlertLogFatal);
  // Nothing went into the bar: no partial menu bar is shown.
  Rect r;
  GetMenuTitleRect(1001, &r);
  EXPECT_EQ(r.right, r.left);
}

// With the bar dimmed only Paste of the Edit menu can still be chosen.
TEST_F(MenuBar, DisableMenuBarLeavesOnlyPaste) {
  load(readSource("menus.txt"));
  gMenusDisabled = 0;
  disableMenuBar();
  EXPECT_EQ(gMenusDisabled, 1);
  for (int i = 0; i < 11; i++) EXPECT_EQ(IsMenuItemEnabled(gMenus[i], 0), i == 2) << kMenuIds[i];
  for (short item = 1; item <= 19 && item <= CountMItems(gMenus[2]); item++)
    EXPECT_EQ(IsMenuItemEnabled(gMenus[2], item), item == 5) << item;
  for (int i = 11; i < kMenuCount; i++) EXPECT_TRUE(IsMenuItemEnabled(gMenus[i], 0));
  enableMenuBar();
}

TEST_F(MenuBar, EnableMenuBarAndDisableAllItemsCoverEveryMenu) {
  load(readSource("menus.txt"));
  disableAllMenuItems();
  for (MenuHandle m : gMenus) {
    EXPECT_TRUE(IsMenuItemEnabled(m, 0)) << GetMenuID(m);  // the menu itself stays enabled
    for (short i = 1; i <= CountMItems(m); i++) EXPECT_FALSE(IsMenuItemEnabled(m, i));
  }
  DisableItem(gMenus[2], 0);
  gMenusDisabled = 1;
  enableMenuBar();
  EXPECT_EQ(gMenusDisabled, 0);
  for (MenuHandle m : gMenus)
    for (short i = 0; i <= CountMItems(m); i++)  // separator lines stay dimmed
      if (i == 0 || itemText(GetMenuID(m), i) != "-") {
        EXPECT_TRUE(IsMenuItemEnabled(m, i));
      }
}

} // namespace
