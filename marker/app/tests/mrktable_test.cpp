// The table control with posted and scripted events: 28 rows at most with a bar of one row a
// step, Tab wrapping over the editable cells, the arrows' start without an edit, Return held by
// a sum that does not add up and Escape after it, a button that acts only when pressed and
// released over it, toggles, fill drags that leave locked cells and refused texts alone, and a
// table that cannot open. Then the garment quantities table: its columns per lane mode, what
// OK writes back (lanes, nesting numbers, quantities below the placed garments, the build
// total) and the refused discard of saved versions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "marker/app/palette/mrkstatus.h"
#include "marker/app/tables/mrktable.h"
#include "marker/app/tables/quantities.h"
#include "marker/model/refresh.h"
#include "palettefixture.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/controls.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

namespace {

using uitest::pt;

void runScript(const std::string &text) {
  static int n = 0;
  const std::string path = ::testing::TempDir() + "table_" + std::to_string(getpid()) + "_" +
                           std::to_string(n++) + ".script";
  std::ofstream(path) << text;
  FlushEvents(everyEvent, 0);
  displayRunScript(path.c_str());
}

std::string at(Point p) { return std::to_string(p.h) + " " + std::to_string(p.v); }

/* A table's column handles and cells, owned by the test. */
struct TableData {
  TableData(int32_t rows, std::vector<uint32_t> flagList, std::vector<std::string> texts)
      : rowCount(rows), colCount((int32_t)flagList.size()) {
    widths = NewHandleClear((Size)(4 * colCount));
    flags = NewHandleClear((Size)(4 * colCount));
    titles = NewHandleClear((Size)(256 * colCount));
    cells = NewHandleClear((Size)(256 * rows * colCount));
    for (int32_t c = 0; c < colCount; c++) {
      ((int32_t *)*widths)[c] = 60;
      ((uint32_t *)*flags)[c] = flagList[(size_t)c];
    }
    for (size_t i = 0; i < texts.size() && i < (size_t)(rows * colCount); i++) set((int32_t)i, texts[i]);
  }
  ~TableData() {
    for (Handle h : {widths, flags, titles, cells, sumFirsts, sumLasts}) if (h) DisposeHandle(h);
  }
  void set(int32_t index, const std::string &t) {
    unsigned char *s = (unsigned char *)*cells + 256 * (size_t)index;
    s[0] = (unsigned char)t.size();
    memcpy(s + 1, t.data(), t.size());
  }
  std::string text(int32_t index) const {
    const unsigned char *s = (const unsigned char *)*cells + 256 * (size_t)index;
    return std::string((const char *)s + 1, s[0]);
  }
  void sumRange(int32_t col, int32_t first, int32_t last) {
    if (!sumFirsts) {
      sumFirsts = NewHandle((Size)(4 * colCount));
      sumLasts = NewHandle((Size)(4 * colCount));
      for (int32_t c = 0; c < colCount; c++) ((int32_t *)*sumFirsts)[c] = ((int32_t *)*sumLasts)[c] = -1;
    }
    ((int32_t *)*sumFirsts)[col] = first;
    ((int32_t *)*sumLasts)[col] = last;
  }
  int open(int32_t visible = 10) {
    return openTableWindow(rowCount, colCount, visible, widths, flags, titles, nullptr, sumFirsts, sumLasts, cells,
                           nullptr, 0, 0, 0, 0);
  }
  void run(int32_t *result, int32_t visible = 10) {
    runTableDialog(rowCount, colCount, visible, 18, widths, flags, titles, nullptr, sumFirsts, sumLasts, cells,
                   nullptr, 0, 0, result, 0, nullptr, 0, nullptr);
  }
  int32_t rowCount, colCount;
  Handle widths, flags, titles, cells, sumFirsts = nullptr, sumLasts = nullptr;
};

EventRecord keyEvent(uint8_t code, uint8_t ch, EventModifiers mods = 0) {
  EventRecord e{};
  e.what = keyDown;
  e.message = (uint32_t)code << 8 | ch;
  e.modifiers = mods;
  return e;
}

const EventRecord kTab = keyEvent(0x30, 9), kRight = keyEvent(0x7C, 0x1D), kLeft = keyEvent(0x7B, 0x1C),
                  kUp = keyEvent(0x7E, 0x1E), kDown = keyEvent(0x7D, 0x1F);

class Table : public PaletteTest {
 protected:
  void TearDown() override {
    if (gTableWindow) closeTableWindow();
    gSkipTableSums = 0;
    tbMemFailAfter(0, 0);
    PaletteTest::TearDown();
  }
  /* The window point of cell (r, c) of the open table, inside it. */
  Point cellPoint(int32_t r, int32_t c) {
    int32_t top = 0;
    focusTableCells(&top);
    Rect cell;
    tableCellRect(r, c, &cell);
    Point p = {(short)(cell.top + 5), (short)(cell.left + 5)};
    LocalToGlobal(&p);
    resetTableFocus();
    GlobalToLocal(&p);
    return p;
  }
  Point globalIn(WindowPtr w, Point local) { return globalOf(w, local); }
  EventRecord takePress() {
    EventRecord e{};
    for (int i = 0; i < 20 && !GetNextEvent(mDownMask, &e); i++) {
    }
    return e;
  }
  /* The centre of the open table's button of the reference value, in global coordinates. */
  Point buttonCentre(long reference) {
    Rect port;
    GetWindowPortBounds(gTableWindow, &port);
    for (short v = 5; v < 50; v += 5)
    for (short h = port.left; h < port.right; h += 2) {
      ControlHandle c = nullptr;
      if (FindControl(Point{v, h}, gTableWindow, &c) && c && GetControlReference(c) == reference) {
        Rect r;
        GetControlBounds(c, &r);
        return globalOf(gTableWindow, Point{(short)((r.top + r.bottom) / 2), (short)((r.left + r.right) / 2)});
      }
    }
    ADD_FAILURE() << "no button " << reference;
    return Point{0, 0};
  }
};

/* ---------------------------------------------------------------- the control */

TEST_F(Table, MoreThan28RowsShow28AndTheBarStepsOneRow) {
  TableData d(40, {kColReadOnly, kColSigned}, {});
  ASSERT_EQ(d.open(32), 1);
  Rect port;
  GetWindowPortBounds(gTableWindow, &port);
  EXPECT_EQ(port.bottom - port.top, 28 * 18 + 70 + 5);
  ScrollInfoRec *info = (*mrkWindowRec(gTableWindow))->scroll;
  ASSERT_NE(info, nullptr);
  ASSERT_NE(info->vBar, nullptr);
  EXPECT_EQ(GetControlMaximum(info->vBar), 40 - 28);
  Rect bar;
  GetControlBounds(info->vBar, &bar);
  const Point arrow = {(short)(bar.bottom - 5), (short)(bar.left + 7)};
  SetPortWindowPort(gTableWindow);
  runScript("press " + at(globalOf(gTableWindow, arrow)) + "\nrelease " + at(globalOf(gTableWindow, arrow)) + "\n");
  EventRecord e = takePress();
  gScrollUnit = 1;
  gScrollArrowStep = 1;
  tableMouseDown(&e, arrow);
  EXPECT_EQ(tableFirstVisibleRow(), 1);
  gScrollArrowStep = 40;
  /* A down arrow from the last visible row brings the next row to the top. */
  closeTableWindow();
  ASSERT_EQ(d.open(32), 1);
  for (int i = 0; i < 28; i++) tableKeyDown(&kDown);
  EXPECT_EQ(gTableModel->currentCell / 2, 28);
  EXPECT_EQ(tableFirstVisibleRow(), 12) << "towards row 28 as far as the bar goes";
  /* A short table is only as tall as its rows. */
  closeTableWindow();
  TableData few(3, {kColSigned}, {});
  ASSERT_EQ(few.open(32), 1);
  GetWindowPortBounds(gTableWindow, &port);
  EXPECT_EQ(port.bottom - port.top, 3 * 18 + 70 + 5);
}

/* Every column shows its title and its cells, the last one beside the scroll bar too, with and
   without a totals line; the buttons stand only where they were laid out. */
TEST_F(Table, EveryColumnShowsItsTitleAndItsCells) {
  for (bool withTotals : {false, true}) {
    TableData d(2, {kColReadOnly, kColReadOnly, kColSigned | kColSummed, kColSigned},
                {"SHIRT", "S", "11", "44", "SHIRT", "M", "22", "88"});
    for (int32_t c = 0; c < 4; c++) {
      unsigned char *t = (unsigned char *)*d.titles + 256 * (size_t)c;
      t[0] = 5;
      memcpy(t + 1, "TITLE", 5);
      ((int32_t *)*d.widths)[c] = 100;
    }
    Handle totals = withTotals ? NewHandleClear(256 * 4) : nullptr;
    ASSERT_EQ(openTableWindow(2, 4, 10, d.widths, d.flags, d.titles, totals, nullptr, nullptr, d.cells, nullptr, 0, 0,
                              0, 0),
              1);
    redrawTable();
    const BitMap *bm = GetPortBitMapForCopyBits(GetWindowPort(gTableWindow));
    auto ink = [&](short left, short top, short right, short bottom) {
      int n = 0;
      for (int v = top; v < bottom; v++)
        for (int h = left; h < right; h++) {
          const uint8_t *row = (const uint8_t *)bm->baseAddr + (size_t)(bm->rowBytes & rowBytesMask) * (v - bm->bounds.top);
          const uint32_t px = ((const uint32_t *)row)[h - bm->bounds.left] & 0xFFFFFF;
          if (((px >> 16) & 0xFF) + ((px >> 8) & 0xFF) + (px & 0xFF) < 3 * 0x60) n++;
        }
      return n;
    };
    const short headerBottom = withTotals ? 90 : 70, titleTop = (short)(headerBottom - 18 - (withTotals ? 20 : 0));
    for (short c = 0; c < 4; c++) {
      const short left = (short)(10 + 100 * c + 3), right = (short)(10 + 100 * c + 40);
      EXPECT_GT(ink(left, titleTop, right, (short)(titleTop + 18)), 5) << "title of column " << c << ", totals " << withTotals;
      for (short r = 0; r < 2; r++) {
        const short top = (short)(headerBottom + 6 + 18 * r + 2);
        if (r * 4 + c == gTableModel->currentCell) continue;
        EXPECT_GT(ink(left, top, right, (short)(top + 14)), 3) << "cell " << r << "," << c << ", totals " << withTotals;
      }
    }
    if (withTotals) {
      EXPECT_GT(ink(10 + 200 + 3, titleTop + 20, 10 + 200 + 40, titleTop + 38), 3) << "the total 33";
    }
    /* Nothing of a button left of OK and Cancel, at the band's left. */
    EXPECT_EQ(ink(2, 5, 150, 45), 0);
    closeTableWindow();
    if (totals) DisposeHandle(totals);
  }
}

TEST_F(Table, TabWrapsOverTheEditableCellsAndTheArrowsStartInRowZero) {
  TableData d(2, {kColReadOnly, kColSigned, kColSigned}, {"a", "1", "---", "b", "2", "3"});
  ASSERT_EQ(d.open(), 1);
  EXPECT_EQ(gTableModel->currentCell, 1) << "the first editable cell";
  std::vector<int32_t> seen;
  for (int i = 0; i < 4; i++) {
    tableKeyDown(&kTab);
    seen.push_back(gTableModel->currentCell);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{4, 5, 1, 4})) << "the locked \"---\" is skipped, the last wraps";
  /* Without an edit only the right arrow acts, from row 0's first editable cell. */
  int32_t top = 0;
  focusTableCells(&top);
  finishTableCellEdit(0);
  resetTableFocus();
  for (const EventRecord *k : {&kLeft, &kUp, &kDown}) {
    tableKeyDown(k);
    EXPECT_EQ(gTableModel->currentCell, kNoTableCell);
  }
  tableKeyDown(&kRight);
  EXPECT_EQ(gTableModel->currentCell, 1);
  tableKeyDown(&kRight);
  EXPECT_EQ(gTableModel->currentCell, 1) << "the locked cell is no stop; the row ends";
  tableKeyDown(&kDown);
  EXPECT_EQ(gTableModel->currentCell, 4);
  closeTableWindow();
  TableData none(2, {kColReadOnly, kColToggle}, {});
  ASSERT_EQ(none.open(), 1);
  tableKeyDown(&kTab);
  EXPECT_EQ(gTableModel->currentCell, kNoTableCell) << "nothing to edit";
}

TEST_F(Table, TypingKeepsToTheColumnsCharactersAndReachesTheCells) {
  TableData d(1, {kColSigned, kColDecimal, kColNumberList, kColUnsigned, 0}, {"", "", "", "", ""});
  ASSERT_EQ(d.open(), 1);
  const std::string typed = "-1.2,x";
  const char *want[] = {"-12", "-1.2", "12,", "12", "-1.2,x"};
  for (int c = 0; c < 5; c++) {
    for (char ch : typed) {
      EventRecord k = keyEvent(0x7F, (uint8_t)ch);
      tableKeyDown(&k);
    }
    tableKeyDown(&kTab);
    EXPECT_EQ(d.text(c), want[c]) << c;
  }
}

TEST_F(Table, ReturnIsHeldByASumThatDoesNotAddUpAndEscapeThenCancels) {
  TableData d(2, {kColSigned | kColSumCheck, kColUnsigned, kColUnsigned}, {"5", "2", "2", "4", "1", "3"});
  d.sumRange(0, 1, 2);
  ASSERT_EQ(d.open(), 1);
  EXPECT_TRUE(isCellSumBad(0, 0) && isCellSumBad(0, 1) && isCellSumBad(0, 2)) << "the row shows bold red";
  EXPECT_FALSE(isCellSumBad(1, 0));
  EXPECT_FALSE(checkTableSums());
  closeTableWindow();
  int32_t result = 0;
  const long beeps = tbSoundBeepCount();
  runScript("key return\nkey escape\n");
  d.run(&result);
  EXPECT_EQ(result, kTableCancel);
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
  EXPECT_EQ(gTableWindow, nullptr);
  EXPECT_EQ(gTableOpen, 0);
  /* Return stops at the beep with the result word already 1: the script's end closes the
     table without another answer. */
  result = 0;
  runScript("key return\n");
  d.run(&result);
  EXPECT_EQ(result, kTableOK);
  gSkipTableSums = 1;
  result = 0;
  runScript("key return\n");
  d.run(&result);
  EXPECT_EQ(result, kTableOK);
}

TEST_F(Table, AButtonActsOnlyWhenPressedAndReleasedOverIt) {
  /* Three columns: a window wide enough for both buttons. */
  TableData d(2, {kColSigned, kColSigned, kColSigned}, {"1", "2"});
  ASSERT_EQ(d.open(), 1);
  const Point ok = buttonCentre(kTableOK), cancel = buttonCentre(kTableCancel);
  closeTableWindow();
  int32_t result = 0;
  runScript("press " + at(ok) + "\nmove " + at(cancel) + "\nrelease " + at(cancel) + "\n");
  d.run(&result);
  EXPECT_EQ(result, 0) << "the table stayed open until the input ended, the result as it was";
  runScript("press " + at(cancel) + "\nrelease " + at(cancel) + "\n");
  d.run(&result);
  EXPECT_EQ(result, kTableCancel);
  runScript("press " + at(ok) + "\nrelease " + at(ok) + "\n");
  d.run(&result);
  EXPECT_EQ(result, kTableOK);
}

TEST_F(Table, TogglesAndFillDragsKeepTheirRules) {
  TableData t(3, {kColToggle}, {"  -", "  X", "abc"});
  ASSERT_EQ(t.open(), 1);
  for (int r = 0; r < 3; r++) toggleTableCell(r, 0);
  EXPECT_EQ(t.text(0), "  -");
  EXPECT_EQ(t.text(1), std::string(15, ' '));
  EXPECT_EQ(t.text(2), "  X");
  closeTableWindow();

  /* A drag upward from row 4 of a number column to row 0: rows 0 to 3 get "7" except the
     locked "---"; the start row stays. A text with letters is not copied into it. */
  TableData d(6, {kColSigned, 0}, {"0", "a", "1", "b", "---", "c", "3", "d", "7", "e", "5", "f"});
  ASSERT_EQ(d.open(), 1);
  SetPortWindowPort(gTableWindow);
  const Point from = cellPoint(4, 0), to = cellPoint(0, 0);
  runScript("press " + at(globalOf(gTableWindow, from)) + "\nmove " + at(globalOf(gTableWindow, to)) + "\nrelease " +
            at(globalOf(gTableWindow, to)) + "\n");
  EventRecord e = takePress();
  tableMouseDown(&e, from);
  EXPECT_EQ(d.text(0), "7");
  EXPECT_EQ(d.text(2), "7");
  EXPECT_EQ(d.text(4), "---") << "locked";
  EXPECT_EQ(d.text(6), "7");
  EXPECT_EQ(d.text(8), "7") << "the start row";
  EXPECT_EQ(d.text(10), "5") << "below the start";
  /* A start text with letters goes into no cell of a number column. */
  d.set(10, "x1");
  const Point last = cellPoint(5, 0), up = cellPoint(3, 0);
  runScript("press " + at(globalOf(gTableWindow, last)) + "\nmove " + at(globalOf(gTableWindow, up)) + "\nrelease " +
            at(globalOf(gTableWindow, up)) + "\n");
  e = takePress();
  tableMouseDown(&e, last);
  EXPECT_EQ(d.text(6), "7");
  EXPECT_EQ(d.text(10), "x1");
  closeTableWindow();
}

TEST_F(Table, ATableThatCannotOpenLeavesTheResultAlone) {
  TableData d(2, {kColSigned}, {"1", "2"});
  int32_t result = 0;
  tbMemFailAfter(1, 1);
  d.run(&result);
  tbMemFailAfter(0, 0);
  gMemFailed = 0;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(gTableWindow, nullptr);
  EXPECT_EQ(gTableOpen, 0);
}

/* ---------------------------------------------------------------- quantities */

class Quantities : public Table {
 protected:
  struct Built {
    Handle widths = NewHandle(0), flags = NewHandle(0), titles = NewHandle(0), totals = NewHandle(0),
           firsts = NewHandle(0), lasts = NewHandle(0), cells = NewHandle(0);
    int32_t cols = 0, rows = 0;
    ~Built() {
      for (Handle h : {widths, flags, titles, totals, firsts, lasts, cells}) DisposeHandle(h);
    }
    uint32_t flag(int c) const { return ((uint32_t *)*flags)[c]; }
    std::string text(int r, int c) const {
      const unsigned char *s = (const unsigned char *)*cells + 256 * (size_t)(r * cols + c);
      return std::string((const char *)s + 1, s[0]);
    }
    void set(int r, int c, const std::string &t) {
      unsigned char *s = (unsigned char *)*cells + 256 * (size_t)(r * cols + c);
      s[0] = (unsigned char)t.size();
      memcpy(s + 1, t.data(), t.size());
    }
  };
  void lanes(int32_t count, uint8_t choice) {
    (*(*doc)->params)->layerCount = count;
    (*(*doc)->params)->laneChoice = choice;
  }
  bool build(Built &b, bool withTotals = false) {
    return buildQuantityTable(b.widths, b.flags, b.titles, withTotals ? b.totals : nullptr, b.firsts, b.lasts,
                              b.cells, &b.cols, &b.rows) == 1;
  }
};

TEST_F(Quantities, TheColumnsFollowTheLaneMode) {
  MGarmentRec **g = addGarment("SHIRT", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
                               {{"FRONT", 100, 60, {0, 1}}});
  (*(*g)->garmentRec)->baseSize = 1;
  Built plain;
  ASSERT_TRUE(build(plain));
  EXPECT_EQ(plain.cols, 4);
  EXPECT_EQ(plain.rows, 12);
  EXPECT_EQ(plain.text(0, 0).substr(0, 5), "SHIRT");
  EXPECT_EQ(plain.text(1, 1), "2 *") << "the base size";
  EXPECT_EQ(plain.text(0, 2), "2");
  EXPECT_EQ(plain.text(0, 3), "1") << "the nesting number";
  EXPECT_EQ(plain.flag(2), kColSummed | kColSigned);

  lanes(3, 1);
  Built perLane;
  ASSERT_TRUE(build(perLane, true));
  EXPECT_EQ(perLane.cols, 7);
  EXPECT_EQ(perLane.flag(2), kColSummed | kColSigned | kColSumCheck);
  EXPECT_EQ(((int32_t *)*perLane.firsts)[2], 3);
  EXPECT_EQ(((int32_t *)*perLane.lasts)[2], 5);
  for (int c = 3; c <= 5; c++) EXPECT_EQ(perLane.flag(c), kColSummed | kColUnsigned);

  lanes(3, 0);
  Built list;
  ASSERT_TRUE(build(list));
  EXPECT_EQ(list.cols, 5);
  EXPECT_EQ(list.flag(3), kColNumberList);
  EXPECT_EQ(list.text(0, 3), "0");
}

TEST_F(Quantities, OKWritesLanesNestingNumbersAndQuantities) {
  MGarmentRec **g = addGarment("SHIRT", {"S", "M", "L"}, {{"FRONT", 100, 60, {0, 1}}, {"BACK", 100, 60, {0, 1}}});
  (*g)->sizeQty[2] = 0;
  (*g)->sizeBytes[0] = (*g)->sizeBytes[1] = 1;
  lanes(3, 0);
  (*g)->layerBits[0] = 1u << 2;
  Built b;
  ASSERT_TRUE(build(b));
  EXPECT_EQ(b.text(0, 3), "2");
  b.set(0, 3, "1,3");
  b.set(1, 3, "0");
  b.set(0, 4, "0");
  b.set(1, 4, "-4");
  b.set(2, 2, "2");  /* L had no outlines built: the build total grows by the 2 pieces */
  ASSERT_EQ(applyQuantityTable(b.cells, b.cols), 1);
  EXPECT_EQ((*g)->layerBits[0], (1u << 1) | (1u << 3));
  EXPECT_EQ((*g)->layerBits[1], 0u);
  EXPECT_EQ((*g)->sizeOnes[0], 1);
  EXPECT_EQ((*g)->sizeOnes[1], 4);
  EXPECT_EQ((*g)->sizeQty[2], 2);
  EXPECT_EQ(gPieceBuildCount, 2);

  /* Lane quantities, and button 208 setting them all to 0 while the table stays open. */
  lanes(3, 1);
  Built q;
  ASSERT_TRUE(build(q, true));
  q.set(0, 3, "1");
  q.set(0, 4, "0");
  q.set(0, 5, "4");
  ASSERT_EQ(applyQuantityTable(q.cells, q.cols), 1);
  EXPECT_EQ((*g)->layerCounts[0][0], 1);
  EXPECT_EQ((*g)->layerCounts[0][2], 4);
  TableData none(1, {kColSigned}, {"1"});
  ASSERT_EQ(none.open(), 1);
  TableModelRec model = *gTableModel;
  model.rowCount = q.rows;
  model.colCount = q.cols;
  model.cells = q.cells;
  EXPECT_EQ(clearLaneQuantities(&model), 0);
  for (int r = 0; r < q.rows; r++)
    for (int c = 3; c <= 5; c++) EXPECT_EQ(q.text(r, c), "0");
}

TEST_F(Quantities, AQuantityBelowThePlacedGarmentsShowsAlert505AndKeepsThePlacedCount) {
  MGarmentRec **g = addGarment("SHIRT", {"S", "M"}, {{"FRONT", 100, 60, {0, 1}}});
  (*g)->sizeQty[1] = 3;
  (*g)->placedGarments[1] = 2;
  Built b;
  ASSERT_TRUE(build(b));
  b.set(1, 2, "1");
  alertLogClear();
  ASSERT_EQ(applyQuantityTable(b.cells, b.cols), 1);
  EXPECT_EQ((*g)->sizeQty[1], 2);
  bool shown = false;
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec r;
    if (alertLogGet(i, &r) && r.kind == kAlertLogOwn && r.entry == kAlertBelowPlaced) {
      shown = true;
      EXPECT_NE(std::string((const char *)r.text + 1, r.text[0]).find("M"), std::string::npos);
    }
  }
  EXPECT_TRUE(shown);
}

TEST_F(Quantities, WithSavedVersionsARefusedDiscardChangesNothing) {
  MGarmentRec **g = addGarment("SHIRT", {"S", "M"}, {{"FRONT", 100, 60, {0, 1}}});
  Built b;
  ASSERT_TRUE(build(b));
  b.set(0, 2, "9");
  (*doc)->versionCount = 1;
  static int asked = 0;
  asked = 0;
  int (*saved)(MrkDoc **) = gConfirmDiscardVersionsHook;
  gConfirmDiscardVersionsHook = [](MrkDoc **) {
    asked++;
    return 0;
  };
  EXPECT_EQ(applyQuantityTable(b.cells, b.cols), 0);
  gConfirmDiscardVersionsHook = saved;
  (*doc)->versionCount = 0;
  EXPECT_EQ(asked, 1);
  EXPECT_EQ((*g)->sizeQty[0], 2);
}


/* A new ordered quantity reaches the piece entries once: after the table and the refresh that
   follows it, each entry holds quantity x pieces per garment, less what is laid, as the
   palette's "open:total" and the status strip's "laid/total" show it. The change was counted
   twice: 3 ordered of a size with 1 before showed 5 open of 3. */
TEST_F(Quantities, TheEntriesFollowANewQuantityOnceAfterTheRefresh) {
  struct Case {
    const char *name;
    int32_t before, per, laid, after;
  } cases[] = {
      {"raised, nothing laid", 1, 1, 0, 3},
      {"raised, two per garment, one laid", 1, 2, 1, 4},
      {"raised, every piece laid", 2, 1, 2, 5},
      {"lowered to what is laid", 4, 1, 2, 2},
      {"lowered, nothing laid", 5, 2, 0, 1},
  };
  /* The refresh names the sizes through the program's size-name buffers. */
  ASSERT_EQ(initSizeTables(), 1);
  /* Each case is a garment of its own in the one marker; the strip counts all of them. */
  int32_t allLaid = 0, allTotal = 0, row = 0;
  for (const Case &c : cases) {
    MGarmentRec **g = addGarment(c.name, {"S"}, {{"FRONT", 100, 60, {0}, c.per}}, c.before);
    MPieceRec **e = (*g)->entries[0][0];
    ASSERT_NE(e, nullptr) << c.name;
    (*g)->sizeBytes[0] = 1;
    (*e)->remaining -= c.laid;
    (*g)->placedGarments[0] = c.laid / c.per;
    Built b;
    ASSERT_TRUE(build(b)) << c.name;
    b.set(row++, 2, std::to_string(c.after).c_str());  /* one row per garment of one size */
    ASSERT_EQ(applyQuantityTable(b.cells, b.cols), 1) << c.name;
    refreshMarkerPieces();
    e = (*g)->entries[0][0];
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ((*e)->total, c.after * c.per) << c.name;
    EXPECT_EQ((*e)->remaining, c.after * c.per - c.laid) << c.name;
    allLaid += c.laid;
    allTotal += c.after * c.per;
    int32_t laid = 0, total = 0;
    countPlacedAndRequired(doc, &laid, &total);
    EXPECT_EQ(laid, allLaid) << c.name;
    EXPECT_EQ(total, allTotal) << c.name;
  }
}

}  // namespace
