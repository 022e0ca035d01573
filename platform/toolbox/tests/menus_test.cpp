// Menu manager: menus from templates, choosing by mouse (bar and submenu) and by command key,
// item state, AppendMenu's metacharacters, pop-ups, and damaged templates.
#include "platform/toolbox/menus.h"

#include <utility>
#include <vector>

#include "platform/toolbox/menusInt.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "platform/toolbox/uiReadInt.h"

namespace {

struct Screen {
  short width = 0, height = 0;
  std::vector<uint32_t> aPixel;
  uint32_t at(int v, int h) const { return aPixel[static_cast<size_t>(v) * width + h] & 0xFFFFFF; }
  /* Pixels inside r (global, less a 2-pixel border for the menu's frame) with the colour;
     grey stands for every mid grey, which is what dimmed text is drawn with. */
  long count(const Rect &r, uint32_t colour) const {
    long n = 0;
    for (int v = r.top + 2; v < r.bottom - 2; v++)
      for (int h = r.left + 2; h < r.right - 2; h++) {
        uint32_t c = at(v, h);
        int red = (int)(c >> 16), green = (int)((c >> 8) & 0xFF), blue = (int)(c & 0xFF);
        if (colour == 0x808080) n += red == green && green == blue && red >= 0x40 && red <= 0xC0;
        else n += c == colour;
      }
    return n;
  }
};

Screen readScreen() {
  Screen s;
  displayPresent();
  uint32_t probe;
  displayReadScreen(&probe, 0, &s.width, &s.height);
  s.aPixel.resize(static_cast<size_t>(s.width) * s.height);
  displayReadScreen(s.aPixel.data(), static_cast<long>(s.aPixel.size()), &s.width, &s.height);
  return s;
}

std::vector<Screen> gaShown;
void keepShown(void) { gaShown.push_back(readScreen()); }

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

/* A click on a title (press and release there) leaves its menu open until the next click:
   what the next click does, with the pointer moved there first. */
TEST_F(Menus, AClickedMenuStaysOpenUntilTheNextClick) {
  Rect fileTitle, editTitle;
  GetMenuTitleRect(128, &fileTitle);
  GetMenuTitleRect(129, &editTitle);
  const Point onFile = pt(fileTitle.top + 5, fileTitle.left + 5);
  const Point onEdit = pt(editTitle.top + 5, editTitle.left + 5);
  enum Step { kClick, kMove, kEscape };
  const struct Case {
    const char *what;
    std::vector<std::pair<Step, Point>> aStep;
    long expect;
  } kaCase[] = {
      {"an item clicked", {{kClick, itemPoint(file_, 2)}}, (128L << 16) | 2},
      {"outside the menus", {{kClick, pt(600, 600)}}, 0},
      {"its own title again", {{kClick, onFile}}, 0},
      {"Escape", {{kEscape, pt(0, 0)}}, 0},
      {"a dimmed item, then an item", {{kClick, itemPoint(file_, 5)}, {kClick, itemPoint(file_, 1)}},
       (128L << 16) | 1},
      /* moving along the bar opens the menu under the pointer; clicking that title closes it */
      {"another title, then its item", {{kMove, onEdit}, {kClick, itemPoint(edit_, 2)}}, (129L << 16) | 2},
      {"another title clicked", {{kMove, onEdit}, {kClick, onEdit}}, 0},
  };
  for (const Case &c : kaCase) {
    uitest::postDown(onFile);
    uitest::postUp(onFile);
    for (const auto &step : c.aStep) {
      if (step.first == kEscape) {
        uitest::postKey(0x1B, 0x35);
        continue;
      }
      uitest::postMove(step.second);
      if (step.first == kMove) continue;
      uitest::postDown(step.second);
      uitest::postUp(step.second);
    }
    EXPECT_EQ(MenuSelect(uitest::takeDown().where), c.expect) << c.what;
    HiliteMenu(0);
    FlushEvents(everyEvent, 0);
  }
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

TEST_F(Menus, OpenMenuIsDrawnWhileTrackedAndTheScreenBelowComesBack) {
  SetFrameSize(640, 480);
  DrawMenuBar();
  Screen before = readScreen();
  gaShown.clear();
  gTbMenuShownHook = keepShown;
  long choice = select(128, {itemPoint(file_, 2), itemPoint(file_, 2)});
  gTbMenuShownHook = nullptr;
  EXPECT_EQ(choice, (128L << 16) | 2);
  ASSERT_FALSE(gaShown.empty());
  const Screen &open = gaShown.back();
  Rect r1, r2, r5;
  GetMenuItemRect(file_, 1, &r1);
  GetMenuItemRect(file_, 2, &r2);
  GetMenuItemRect(file_, 5, &r5);
  const uint32_t kWhite = 0xFFFFFF, kBlack = 0, kGrey = 0x808080;
  // Item 1: black text on white; item 2 under the pointer: inverted; item 5 disabled: grey
  // text, without a pixel of full black.
  EXPECT_GT(open.count(r1, kWhite), open.count(r1, kBlack));
  EXPECT_GT(open.count(r1, kBlack), 20);
  EXPECT_GT(open.count(r2, kBlack), open.count(r2, kWhite));
  EXPECT_GT(open.count(r5, kGrey), 20);
  EXPECT_EQ(open.count(r5, kBlack), 0);
  // The command key column shows "Ctrl+N" at the right of item 1: ink in its right part.
  Rect keys = {r1.top, static_cast<short>(r1.right - tbui::kMenuKeyColumn), r1.bottom, r1.right};
  EXPECT_GT(open.count(keys, kBlack), 10);
  // Once closed, everything below the bar is as it was, pixel for pixel.
  Screen after = readScreen();
  ASSERT_EQ(after.aPixel.size(), before.aPixel.size());
  long differ = 0;
  for (int v = GetMBarHeight(); v < after.height; v++)
    for (int h = 0; h < after.width; h++) differ += after.at(v, h) != before.at(v, h);
  EXPECT_EQ(differ, 0);
  HiliteMenu(0);
}

TEST_F(Menus, DamagedTemplateIsRefused) {
  EXPECT_EQ(GetMenu(300), nullptr);  // claims 5 items, has none
  EXPECT_EQ(ResError(), mapReadErr);
  EXPECT_NE(std::string(tbTemplateError()).find("'MENU' 300"), std::string::npos);
}

} // namespace
