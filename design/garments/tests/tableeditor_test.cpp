/*
 * tableeditor_test.cpp: the table editor driven by posted events: its window size and place,
 * the keys that end it and what they report, renames, marks, the buttons, F5's text, and the
 * partial redraw after scrolling against a full one, pixel for pixel.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/scrap.h"
#include "platform/toolbox/sound.h"
#include "dialogclicks.h"
#include "tabletest.h"

namespace {

// Fixture for driving the editor without a user. A test fills the table, posts its clicks and
// keys, and only then starts the editor, which works through the waiting events until one of them
// ends it or they run out. Each test gets a fresh fixture, so the blocks made in SetUp belong to
// that test and are released in TearDown.
class TableEditor : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::string source = readSource("tableeditor.txt") + readSource("strings.txt") +
                         readSource("measure.txt");
    useResources(source.c_str());
    ASSERT_EQ(newTableBlocks(&t), 1);
    // onTable adds this place to window coordinates, so clicks can be posted before the window
    // exists: (108, 140) becomes screen point v 158, h 180.
    gTableWindowPlace = Point{50, 40};
  }
  void TearDown() override {
    disposeTableBlocks(&t);
    /* the pop-ups' menus, loaded with their controls, stay until the program ends */
    for (short id : {(short)kCntlTableKind, (short)2900})
      if (MenuHandle menu = GetMenuHandle(id)) {
        // The menu must leave the menu list before its memory goes, or the list would keep a
        // handle to a disposed menu.
        DeleteMenu(id);
        DisposeMenu(menu);
      }
    UiTest::TearDown();
  }
  /* Runs the editor with titles and marks editable, Cancel and Print. */
  void run(int marks = 1) {
    // Neither value can be left at -1 by an editor that reports its outcome, so a result that was
    // never written fails the comparison.
    result = changed = -1;
    runTableEditor(&t, nullptr, 1, marks, 1, 1, marks, 0, &result, &changed);
  }
  Rect screen() {
    PixMapHandle pm = tbGetFramePixMap();
    return (*pm)->bounds;
  }
  TableBlocks t = {};
  int32_t result = 0, changed = 0;
};

TEST_F(TableEditor, TheWindowFitsTheTableOrTheScreenAtTheRememberedPlace) {
  fillTable(&t, 3, 2);
  gTableWindowPlace = Point{70, 120};
  ASSERT_EQ(openTableWindow(&t, nullptr), 1);
  Rect port;
  GetWindowPortBounds(gTableWindow, &port);
  // Two columns of 80 add 160 to the fixed 205, and three rows of 14 add 42 to the fixed 120,
  // giving 365 by 162.
  EXPECT_EQ(port.right - port.left, 205 + 160);
  EXPECT_EQ(port.bottom - port.top, 120 + 42);
  Point corner = {0, 0};
  LocalToGlobalWindow(gTableWindow, &corner);
  EXPECT_EQ(corner.h, 120);
  EXPECT_EQ(corner.v, 70);
  closeTableWindow();
  EXPECT_EQ(gTableWindowPlace.h, 120) << "the place is kept for the next editor";

  /* taller and wider than the screen */
  fillTable(&t, 400, 60);
  ASSERT_EQ(openTableWindow(&t, nullptr), 1);
  const Rect s = screen();
  // Integer division drops a partly visible row or column, so only whole ones count.
  EXPECT_EQ(tableVisibleRows(), (s.bottom - s.top - 220) / 14);
  EXPECT_EQ(tableVisibleCols(), (s.right - s.left - 285) / 80);
  closeTableWindow();
}

/* What each way out of the editor reports, and what a rename leaves in the row titles. */
TEST_F(TableEditor, KeysAndButtonsEndTheEditorWithTheirResults) {
  struct Case {
    const char *what;
    void (*script)();
    int32_t result, changed;
    const char *row0, *mark0;
  } cases[] = {
      {"Return stores the title being edited",
       [] { clickTable(108, 140); typeKey('x'); typeKey(13, 0x24); }, kTableOK, 1, "Row 0x",
       "+"},
      {"Escape after a rename reports nothing changed",
       [] { clickTable(108, 140); typeKey('x'); typeKey(27, 0x35); }, kTableOK, 0, "Row 0x",
       "+"},
      {"a press on OK released over Print prints",
       [] {
         // Button positions are measured back from the right edge, 365 for two columns: OK is hit
         // at 320, Cancel at 240 and Print at 160.
         uitest::postDown(onTable(25, 365 - 45));
         uitest::postUp(onTable(25, 365 - 205));
       },
       kTablePrint, 0, "Row 0", "+"},
      {"Cancel", [] { clickTable(25, 365 - 125); }, kTableCancel, 0, "Row 0", "+"},
      {"a mark toggled twice is + again and changed",
       [] { clickTable(108, 160); clickTable(108, 160); typeKey(13, 0x24); }, kTableOK, 1,
       "Row 0", "+"},
      {"a mark toggled once", [] { clickTable(108, 160); typeKey(3, 0x4C); }, kTableOK, 1, "Row 0",
       "-"},
      {"a press on a button released elsewhere goes on; input running out cancels",
       [] {
         uitest::postDown(onTable(25, 365 - 45));
         uitest::postUp(onTable(150, 20));
       },
       kTableCancel, 0, "Row 0", "+"},
      {"a click above the first title is not taken",
       [] { clickTable(95, 60); typeKey('x'); typeKey(13, 0x24); }, kTableOK, 0, "Row 0", "+"},
  };
  for (const Case &c : cases) {
    // Refilled for every case, because a rename or a toggled mark stays in the table after the
    // editor closes.
    fillTable(&t, 3, 2);
    c.script();
    run();
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(changed, c.changed) << c.what;
    EXPECT_EQ(cellText(t.rowTitles, 0), c.row0) << c.what;
    EXPECT_EQ(cellText(t.rowMarks, 0), c.mark0) << c.what;
    EXPECT_EQ(gTableWindow, nullptr) << c.what;
  }
}

TEST_F(TableEditor, ClicksOutsideBeepAndReadOnlyTitlesStayPut) {
  fillTable(&t, 3, 2);
  const long beeps = tbSoundBeepCount();
  // Screen point v 450, h 740, well clear of a 365 by 162 window whose corner is at v 50, h 40.
  clickTable(400, 700);   /* beside the window */
  clickTable(108, 60);    /* a title, but titles are not editable here */
  typeKey('x');
  typeKey(13, 0x24);
  result = changed = -1;
  runTableEditor(&t, nullptr, 0, 0, 1, 1, 1, 0, &result, &changed);
  EXPECT_EQ(result, kTableOK);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(cellText(t.rowTitles, 0), "Row 0");
  // A difference of exactly one also shows that the click on the locked title and the typed x make
  // no sound.
  EXPECT_EQ(tbSoundBeepCount() - beeps, 1) << "the click beside the window";
}

TEST_F(TableEditor, F5CopiesTheTableAsTabSeparatedLines) {
  fillTable(&t, 2, 3);
  // Emptied first, so text left by an earlier copy cannot satisfy the check.
  ZeroScrap();
  typeKey(0x10, kTableF5KeyCode);
  typeKey(13, 0x24);
  run();
  EXPECT_EQ(result, kTableOK);
  Handle got = NewHandle(0);
  long offset = 0;
  const long len = GetScrap(got, FOUR_CC('T', 'E', 'X', 'T'), &offset);
  // GetScrap reports failure as a negative length, which the cast to size_t below would turn into
  // a huge one.
  ASSERT_GT(len, 0);
  EXPECT_EQ(std::string(*got, (size_t)len),
            "Size\tCol 0\tCol 1\tCol 2\rRow 0\t0,0\t0,1\t0,2\rRow 1\t1,0\t1,1\t1,2\r");
  DisposeHandle(got);
}

/* The window's pixels, as the screen shows them. */
std::vector<uint32_t> windowPixels() {
  Rect port;
  GetWindowPortBounds(gTableWindow, &port);
  Point o = {0, 0};
  LocalToGlobalWindow(gTableWindow, &o);
  PixMapHandle pm = tbGetFramePixMap();
  const Rect frame = (*pm)->bounds;
  // EXPECT rather than ASSERT, since gtest's fatal checks need a void function. The test below
  // therefore has to stop reads outside the frame itself, by returning no pixels.
  EXPECT_LE(o.v + port.bottom, frame.bottom - frame.top) << "the window lies on the screen";
  EXPECT_LE(o.h + port.right, frame.right - frame.left);
  if (o.v + port.bottom > frame.bottom - frame.top || o.h + port.right > frame.right - frame.left)
    return {};
  const unsigned char *base = (const unsigned char *)GetPixBaseAddr(pm);
  const int rb = GetPixRowBytes(pm);
  std::vector<uint32_t> px;
  for (int v = 0; v < port.bottom; v++)
    for (int h = 0; h < port.right; h++)
      px.push_back(*(const uint32_t *)(base + (o.v + v) * rb + (o.h + h) * 4) & 0xFFFFFF);
  return px;
}

TEST_F(TableEditor, ScrollingDrawsWhatAFullRedrawDraws) {
  fillTable(&t, 90, 30);
  ASSERT_EQ(openTableWindow(&t, nullptr), 1);
  // No event loop runs here, so the buttons, scrolling and first drawing are set up by hand.
  addTableButtons(1, 1, 0);
  setupTableScroll();
  updateTableWindow(gTableWindow);
  const int32_t rows = tableVisibleRows(), cols = tableVisibleCols();
  ASSERT_LT(rows, 90);
  ASSERT_LT(cols, 30);
  // The fixed seed repeats the same walk on every run, so a failure can be reproduced.
  std::mt19937 rng(124);
  for (int i = 0; i < 40; i++) {
    /* steps of one, pages and jumps, both ways */
    const int kind = (int)(rng() % 3);
    const int32_t span = kind == 0 ? 1 : kind == 1 ? rows : 90;
    // Read back each time, so the next step starts from where the last scroll really ended, not
    // from where it was sent.
    int32_t r = tableFirstRow(), c = tableFirstCol();
    // Gives a step from -span to +span: with span 1 the remainders 0, 1, 2 become -1, 0, 1.
    // Columns use the same span, capped at 30.
    if (rng() % 2) r += (int32_t)(rng() % (2 * span + 1)) - span;
    else c += (int32_t)(rng() % (2 * (span < 30 ? span : 30) + 1)) - (span < 30 ? span : 30);
    // Only negative targets are raised to 0; those past the last row or column go to scrollTableTo
    // unchanged.
    scrollTableTo(r < 0 ? 0 : r, c < 0 ? 0 : c);
    // Compares after 8, 16, 24, 32 and 40 scrolls, so drawing errors can pile up over eight
    // partial redraws before they are looked for.
    if (i % 8 != 7) continue;
    std::vector<uint32_t> scrolled = windowPixels();
    Rect port;
    GetWindowPortBounds(gTableWindow, &port);
    // Marks the whole window for redrawing. The scrolled pixels must be copied before this, as the
    // update paints over them.
    InvalWindowRect(gTableWindow, &port);
    updateTableWindow(gTableWindow);
    std::vector<uint32_t> full = windowPixels();
    ASSERT_EQ(scrolled.size(), full.size());
    long differ = 0;
    for (size_t k = 0; k < full.size(); k++) differ += scrolled[k] != full[k];
    EXPECT_EQ(differ, 0) << "after " << i + 1 << " scrolls, at row " << tableFirstRow()
                         << " column " << tableFirstCol();
  }
  closeTableWindow();
}

}  // namespace

namespace {

struct Refills {
  int count = 0, kind = 0, quantity = 0;
  long coloured = 0;
};
// Global because the hooks are handed no pointer to the test; it must be reset before each use.
Refills gRefills;
void recordRefill(TableRec *t, int kind, int quantity) {
  gRefills.count++;
  gRefills.kind = kind;
  gRefills.quantity = quantity;
  // Leaves a visible trace in the first cell, so the test can tell that the tool writes to the
  // caller's own table.
  setCell(t->cells, 0, "refilled");
}
void redRows(long, long, RGBColor *c) {
  gRefills.coloured++;
  *c = RGBColor{0xFFFF, 0, 0};
}

/* Without Print the measuring tool's pop-ups stand left of OK: a choice refills the cells
   through the tool, and every row but the last is drawn in the tool's colour. */
TEST_F(TableEditor, TheMeasuringPopUpsRefillTheCellsAndColourTheRows) {
  fillTable(&t, 3, 4);   /* 205 + 320 wide: OK, then 142 (190 wide), then 143 (150 wide) */
  // The hooks are global too. They are put back right after the run, ahead of the checks, so later
  // tests never see the recorders.
  const TableMeasureHooks kept = gTableMeasureHooks;
  gTableMeasureHooks = TableMeasureHooks{recordRefill, redRows};
  gRefills = Refills{};
  // Taking 290 from 525 passes OK and pop-up 142; 75 more is half of 143's 150, so the click lands
  // in its middle, at 160.
  clickTable(25, 525 - 290 - 75);   /* 143 */
  typeKey(13, 0x24);
  result = changed = -1;
  runTableEditor(&t, nullptr, 0, 0, 0, 0, 0, 1, &result, &changed);
  gTableMeasureHooks = kept;
  EXPECT_EQ(result, kTableOK);
  EXPECT_EQ(gRefills.count, 1);
  EXPECT_EQ(gRefills.kind, 1);
  EXPECT_EQ(gRefills.quantity, 1);
  EXPECT_EQ(cellText(t.cells, 0), "refilled");
  // Shows that the colour hook was called, not how often or for which rows.
  EXPECT_GT(gRefills.coloured, 0);
}

}  // namespace
