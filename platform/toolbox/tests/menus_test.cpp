// Menu manager: menus from templates, choosing by mouse (bar and submenu) and by command key,
// item state, AppendMenu's metacharacters, pop-ups, and damaged templates.
#include "platform/toolbox/menus.h"

#include "platform/toolbox/tests/uiTestSupport.h"
#include "platform/toolbox/uiReadInt.h"

namespace {

using uitest::pt;

const char *kMenus = R"(
'MENU' 128 { title "File" item "New Pattern" key "N" item "Open..." key "O" item "-"
             item "Export" submenu 200 item "Close" key "W" disabled }
'MENU' 129 { title "Edit" item "Undo" key "Z" item "Copy" key "C" }
'MENU' 200 { title "Export" item "DXF..." item "Plot File..." key "P" }
'MENU' 300 { hex "012C 00 04 5465 7374 0005" }
)";

class Menus : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    useResources(kMenus);
    InitMenus();
    file_ = GetMenu(128);
    edit_ = GetMenu(129);
    export_ = GetMenu(200);
    ASSERT_TRUE(file_ && edit_ && export_);
    InsertMenu(file_, 0);
    InsertMenu(edit_, 0);
    InsertMenu(export_, hierMenu);
  }
  void TearDown() override {
    for (MenuHandle m : {file_, edit_, export_}) DisposeMenu(m);
    UiTest::TearDown();
  }
  /* Presses at the title of menu id, moves to each point and releases at the last. */
  long select(short menuID, std::vector<Point> aPath) {
    Rect t;
    GetMenuTitleRect(menuID, &t);
    Point start = pt(t.top + 5, t.left + 5);
    uitest::postDown(start);
    for (size_t i = 0; i + 1 < aPath.size(); i++) uitest::postMove(aPath[i]);
    uitest::postUp(aPath.back());
    return MenuSelect(uitest::takeDown().where);
  }
  Point itemPoint(MenuHandle m, short item) {
    Rect r;
    GetMenuItemRect(m, item, &r);
    return pt(r.top + 4, r.left + 10);
  }
  MenuHandle file_ = nullptr, edit_ = nullptr, export_ = nullptr;
};

TEST_F(Menus, MouseChoosesTheItemReleasedOn) {
  EXPECT_EQ(select(128, {itemPoint(file_, 2)}), (128L << 16) | 2);
  EXPECT_EQ(GetHilitedMenu(), 128);
  HiliteMenu(0);
  // Sliding across to Edit and releasing on its second item.
  EXPECT_EQ(select(128, {itemPoint(file_, 1), pt(5, 60), itemPoint(edit_, 2)}), (129L << 16) | 2);
  // Disabled item, separator, outside: nothing, and no title left highlighted.
  EXPECT_EQ(select(128, {itemPoint(file_, 5)}), 0);
  EXPECT_EQ(select(128, {itemPoint(file_, 3)}), 0);
  EXPECT_EQ(select(128, {pt(600, 600)}), 0);
  EXPECT_EQ(GetHilitedMenu(), 0);
  DisableItem(file_, 0);
  EXPECT_EQ(select(128, {itemPoint(file_, 1)}), 0);
}

TEST_F(Menus, SubmenuOpensBesideItsItem) {
  Rect r;
  GetMenuItemRect(file_, 4, &r);
  Point onExport = pt(r.top + 4, r.left + 10);
  // The submenu's first item stands level with "Export", its second below it.
  Point onPlot = pt(r.top + 18 + 4, r.right + 10);
  EXPECT_EQ(select(128, {onExport, onPlot}), (200L << 16) | 2);
  EXPECT_EQ(GetHilitedMenu(), 128);
  EXPECT_EQ(select(128, {onExport}), 0);  // the item with a submenu is no choice itself
}

TEST_F(Menus, CommandKeysFindEnabledItemsOnly) {
  struct Case { char c; long expect; } aCase[] = {
      {'n', (128L << 16) | 1}, {'O', (128L << 16) | 2}, {'c', (129L << 16) | 2},
      {'p', (200L << 16) | 2}, {'w', 0}, {'q', 0},
  };
  for (const Case &c : aCase) EXPECT_EQ(MenuKey(c.c), c.expect) << c.c;
  DisableItem(edit_, 0);
  EXPECT_EQ(MenuKey('c'), 0);
}

TEST_F(Menus, ItemStateAndAppendedItems) {
  EXPECT_EQ(GetMenuEnableFlags(file_), 0x17u);  // the menu, items 1, 2 and 4
  CheckItem(file_, 1, 1);
  short mark;
  GetItemMark(file_, 1, &mark);
  EXPECT_EQ(mark, checkMark);
  AppendMenu(edit_, reinterpret_cast<ConstStringPtr>("\x17Paste/V;(Clear;Grid!\x12;-"));
  ASSERT_EQ(CountMItems(edit_), 6);
  Str255 text;
  GetMenuItemText(edit_, 3, text);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(text + 1), text[0]), "Paste");
  short cmd;
  GetItemCmd(edit_, 3, &cmd);
  EXPECT_EQ(cmd, 'V');
  EXPECT_FALSE(IsMenuItemEnabled(edit_, 4));
  GetItemMark(edit_, 5, &mark);
  EXPECT_EQ(mark, checkMark);
  EXPECT_FALSE(IsMenuItemEnabled(edit_, 6));
  InsertMenuItem(edit_, reinterpret_cast<ConstStringPtr>("\x04Redo"), 1);
  DeleteMenuItem(edit_, 7);
  EXPECT_EQ(CountMItems(edit_), 6);
  GetMenuItemText(edit_, 2, text);
  EXPECT_EQ(text[0], 4);
  DeleteMenuItem(edit_, 99);  // out of range: nothing
  EXPECT_EQ(CountMItems(edit_), 6);
}

TEST_F(Menus, PopUpOpensWithTheCurrentItemUnderThePointer) {
  MenuHandle sizes = NewMenu(400, reinterpret_cast<ConstStringPtr>("\x05Sizes"));
  AppendMenu(sizes, reinterpret_cast<ConstStringPtr>("\x0b" "36;38;40;42"));
  InsertMenu(sizes, hierMenu);
  // Pressed where item 3 opens; released one item lower.
  headlessPostEvent(mouseDown, 0, pt(300, 200), 0);
  uitest::postUp(pt(300 + 18, 205));
  uitest::takeDown();
  EXPECT_EQ(PopUpMenuSelect(sizes, 300, 200, 3), (400L << 16) | 4);
  headlessPostEvent(mouseDown, 0, pt(300, 200), 0);
  uitest::postUp(pt(300, 205));
  uitest::takeDown();
  EXPECT_EQ(PopUpMenuSelect(sizes, 300, 200, 3), (400L << 16) | 3);
  DisposeMenu(sizes);
}

TEST_F(Menus, DamagedTemplateIsRefused) {
  EXPECT_EQ(GetMenu(300), nullptr);  // claims 5 items, has none
  EXPECT_EQ(ResError(), mapReadErr);
  EXPECT_NE(std::string(tbTemplateError()).find("'MENU' 300"), std::string::npos);
}

} // namespace
