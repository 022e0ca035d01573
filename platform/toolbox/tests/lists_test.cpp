// List manager: selection by clicks with Shift and Command as the selection flags allow, drags,
// double clicks, rows and cells, and scrolling through the list's bar.
#include "platform/toolbox/lists.h"

#include <string>
#include <vector>

#include "platform/toolbox/tests/uiTestSupport.h"

namespace {

using uitest::pt;

/* A window at (100, 100) holding a one-column list of ten 17-pixel rows in a view 85 high
   (rows 0 to 4 show), with its bar at the right. */
class Lists : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Rect r{100, 100, 300, 400};
    window_ = NewCWindow(nullptr, &r, nullptr, 1, documentProc, kWindowInFront, 0, 0);
    Rect view{10, 10, 95, 200}, data{0, 0, 10, 1};
    list_ = LNew(&view, &data, Point{17, 0}, 0, window_, 1, 0, 0, 1);
    ASSERT_NE(list_, nullptr);
    for (short i = 0; i < 10; i++) {
      std::string s = "Size " + std::to_string(34 + 2 * i);
      LSetCell(s.data(), static_cast<short>(s.size()), Cell{i, 0}, list_);
    }
  }
  void TearDown() override {
    LDispose(list_);
    UiTest::TearDown();
  }
  static Point rowPoint(int row) { return pt(10 + 17 * row + 8, 50); }
  /* A press and release on a row, as the program's event loop hands it to LClick. */
  Boolean click(int row, EventModifiers mods) {
    Point p = rowPoint(row);
    uitest::postUp(pt(p.v + 100, p.h + 100), mods);
    return LClick(p, mods, list_);
  }
  std::vector<int> selected() {
    std::vector<int> a;
    Cell c{0, 0};
    while (LGetSelect(1, &c, list_)) {
      a.push_back(c.v);
      c.v++;
    }
    return a;
  }
  WindowPtr window_ = nullptr;
  ListHandle list_ = nullptr;
};

TEST_F(Lists, ShiftAndCommandClicksSelectAsTheFlagsSay) {
  struct Step {
    int row;
    EventModifiers mods;
  };
  struct Case {
    const char *zWhat;
    short flags;
    std::vector<Step> aStep;
    std::vector<int> want;
  } aCase[] = {
      {"plain click selects only that row", 0, {{2, 0}, {4, 0}}, {4}},
      {"shift extends from the last click", 0, {{1, 0}, {4, shiftKey}}, {1, 2, 3, 4}},
      {"shift extends upwards too", 0, {{4, 0}, {2, shiftKey}}, {2, 3, 4}},
      {"command adds and removes single rows", 0, {{0, 0}, {3, cmdKey}, {4, cmdKey}, {3, cmdKey}}, {0, 4}},
      {"no-extend: shift acts as command", 0x5C, {{0, 0}, {2, shiftKey}, {4, shiftKey}}, {0, 2, 4}},
      {"no-extend: shift takes a row away again", 0x5C, {{0, 0}, {2, shiftKey}, {0, shiftKey}}, {2}},
      {"only one: modifiers change nothing", lOnlyOne, {{0, 0}, {2, shiftKey}, {4, cmdKey}}, {4}},
      {"no disjoint: command does not keep others", lNoDisjoint, {{1, 0}, {3, cmdKey}}, {3}},
  };
  for (const Case &c : aCase) {
    SetListSelectionFlags(list_, c.flags);
    for (short i = 0; i < 10; i++) LSetSelect(0, Cell{i, 0}, list_);
    for (const Step &s : c.aStep) click(s.row, s.mods);
    EXPECT_EQ(selected(), c.want) << c.zWhat;
  }
}

TEST_F(Lists, DragsSelectWhatTheMousePassesOver) {
  SetListSelectionFlags(list_, 0x5C);
  /* extend-drag: a plain drag from row 1 to row 3 selects the run */
  uitest::postMove(pt(100 + rowPoint(2).v, 150));
  uitest::postMove(pt(100 + rowPoint(3).v, 150));
  uitest::postUp(pt(100 + rowPoint(3).v, 150));
  LClick(rowPoint(1), 0, list_);
  EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3}));
  /* use-sense: a command drag starting on a selected row deselects what it passes */
  uitest::postMove(pt(100 + rowPoint(3).v, 150));
  uitest::postUp(pt(100 + rowPoint(3).v, 150));
  LClick(rowPoint(2), cmdKey, list_);
  EXPECT_EQ(selected(), (std::vector<int>{1}));
}

TEST_F(Lists, SecondClickOnTheSameRowIsADoubleClick) {
  EXPECT_FALSE(click(3, 0));
  EXPECT_TRUE(click(3, 0));
  EXPECT_FALSE(click(4, 0));
  Cell last = LLastClick(list_);
  EXPECT_EQ(last.v, 4);
}

TEST_F(Lists, RowsCellsAndTheScrollBar) {
  char buf[32];
  short n = sizeof buf;
  LGetCell(buf, &n, Cell{3, 0}, list_);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "Size 40");
  n = 4;  /* room for four bytes: cut, not overrun */
  LGetCell(buf, &n, Cell{3, 0}, list_);
  EXPECT_EQ(n, 4);
  n = sizeof buf;
  LGetCell(buf, &n, Cell{10, 0}, list_);
  EXPECT_EQ(n, 0);

  EXPECT_EQ(LAddRow(2, 0, list_), 0);  /* two rows in front */
  Rect data;
  GetListDataBounds(list_, &data);
  EXPECT_EQ(data.bottom, 12);
  n = sizeof buf;
  LGetCell(buf, &n, Cell{2, 0}, list_);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "Size 34");
  LDelRow(2, 0, list_);
  LDelRow(5, 8, list_);  /* past the end: only what is there */
  GetListDataBounds(list_, &data);
  EXPECT_EQ(data.bottom, 8);

  ControlHandle bar = GetListVerticalScrollBar(list_);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetControlMaximum(bar), 3);  /* 8 rows, 5 show */
  /* Holding the down arrow scrolls a row per step, and no further than the last row. */
  Rect rBar;
  GetControlBounds(bar, &rBar);
  Point arrow = pt(rBar.bottom - 4, rBar.left + 8);
  for (int i = 0; i < 6; i++) uitest::postMove(pt(arrow.v + 100, arrow.h + 100));
  uitest::postUp(pt(arrow.v + 100, arrow.h + 100));
  LClick(arrow, 0, list_);
  Rect vis;
  GetListVisibleCells(list_, &vis);
  EXPECT_EQ(vis.top, 3);
  EXPECT_EQ(GetControlValue(bar), 3);
  LSetSelect(1, Cell{0, 0}, list_);
  LAutoScroll(list_);
  GetListVisibleCells(list_, &vis);
  EXPECT_EQ(vis.top, 0);
  LDelRow(0, 0, list_);
  EXPECT_EQ(GetControlMaximum(bar), 0);
  Rect view{10, 10, 95, 200}, bad{0, 0, -1, 1};
  EXPECT_EQ(LNew(&view, &bad, Point{17, 0}, 0, window_, 1, 0, 0, 1), nullptr);
}

} // namespace
