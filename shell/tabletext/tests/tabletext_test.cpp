// The dialog tables as clipboard text, read back by a small TSV reader as a spreadsheet would:
// the header line and its cells, row ends (tab and CR, a tab, a space and CR), one-column
// tables, optional garment columns, growth of the text past 1 KB, a failed growth that puts
// nothing on the clipboard, and the text on the clipboard itself.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "patmodel/grule.h"
#include "patmodel/sizename.h"
#include "platform/display/display.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/scrap.h"
#include "platform/toolbox/windows.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/prefs/newdocprefs.h"
#include "shell/tabletext/tabletext.h"
#include "services/util/numbertext.h"
#include "services/ui/strutils.h"
#include "services/util/tests/pstrtest.h"

namespace {

/* The text's lines (split at CR) and each line's cells (split at tab). A line ending in a tab
   has an empty last cell, as a spreadsheet reads it. */
std::vector<std::vector<std::string>> readTsv(const std::string &text) {
  std::vector<std::vector<std::string>> rows;
  size_t i = 0;
  while (i < text.size()) {
    size_t e = text.find('\r', i);
    EXPECT_NE(e, std::string::npos) << "every line ends in a carriage return";
    // An unterminated tail has failed the check above but is still read as a line; i then passes
    // the end of the text and the loop stops.
    if (e == std::string::npos) e = text.size();
    std::string line = text.substr(i, e - i);
    std::vector<std::string> cells;
    size_t j = 0;
    // Each pass adds the cell up to the next tab, and the last one adds the rest of the line. So
    // "a", tab, tab, "b" gives three cells, and an empty line gives one empty cell.
    for (;;) {
      size_t t = line.find('\t', j);
      cells.push_back(line.substr(j, t == std::string::npos ? std::string::npos : t - j));
      if (t == std::string::npos) break;
      j = t + 1;
    }
    rows.push_back(cells);
    i = e + 1;
  }
  return rows;
}

std::string textOf(Handle h, long n) {
  // The text is taken by its length, and the byte after it is read too, so the block must hold at
  // least n + 1 bytes. The handle stays the caller's to dispose.
  std::string s(*h, (size_t)n);
  EXPECT_EQ((*h)[n], 0) << "zero-terminated";
  return s;
}

class TableText : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    SetFrameSize(1024, 768);
    // buildTableEditorTable reads its corner title from this entry, which the table editor tests
    // expect as "Size".
    useResources("'STR#' 1005 \"Prompts\" {\n    38 \"Size\"\n}\n");
    // Metric units make inchesToText print plain decimals; an imperial document would give inches
    // with fractions.
    gCurDocUnits = [] { return (uint8_t)kUnitsMetric; };
  }
};

TEST_F(TableText, MeasurementTableSharesTheTitleLineAndEndsRowsWithTheRowEnd) {
  // t6 carries a line break to show that the header flattens it instead of splitting the line in
  // two.
  PStr t4("Name"), t5("Length"), t6("Graded\rlength"), t7("Diff"), title("Measures"), end("cm");
  ConstStringPtr titles[4] = {t4.b, t5.b, t6.b, t7.b};
  const char *names[2] = {"front", "back"};
  const double a[2] = {10, 2.5}, b[2] = {11, 3}, c[2] = {1, 0.5};
  long n = 0;
  Handle h = buildMeasureTable(2, names, titles, title.b, end.b, a, b, c, &n);
  ASSERT_NE(h, nullptr);
  auto rows = readTsv(textOf(h, n));
  ASSERT_EQ(rows.size(), 3u);
  // The CR after "Measures" became a space, so it shares a cell with "Name"; the empty fifth cell
  // stands above the "cm" of the rows.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Measures Name", "Length", "Graded length", "Diff", ""}));
  // Values are padded to five characters, hence the leading space in " 1.00".
  EXPECT_EQ(rows[1], (std::vector<std::string>{"front", "10.00", "11.00", " 1.00", "cm"}));
  EXPECT_EQ(rows[2][0], "back");
  EXPECT_EQ(rows[2][1], " 2.50");
  DisposeHandle(h);
}

TEST_F(TableText, GradeRuleRowsByKind) {
  PStr t7("Size"), t8("dx"), t9("dy"), t84("cm");
  ConstStringPtr titles[4] = {t7.b, t8.b, t9.b, t84.b};
  GRuleRec **r = newGRule(0, 2);
  ASSERT_NE(r, nullptr);
  for (int i = 0; i < 2; i++) (*r)->sizeNames[i] = dupSizeName(i ? "40" : "38", nullptr);
  (*r)->deltas[1] = DPoint{1.5, -2};
  (*r)->dists[1] = 4.25;
  long n = 0;
  Handle h = buildGradeRuleTable(r, titles, &n);
  std::string text = textOf(h, n);
  auto rows = readTsv(text);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Size", "dx cm", "dy cm", ""}));
  // Row 0 is the header and row 1 is size 38, so row 2 is size 40, the one given values.
  EXPECT_EQ(rows[2], (std::vector<std::string>{"40", "1.50", "-2.00"}));
  DisposeHandle(h);
  (*r)->kind = kGRuleRelBefore;
  // The same rule under another kind now takes its value from dists; deltas is still filled but
  // must not show.
  h = buildGradeRuleTable(r, titles, &n);
  text = textOf(h, n);
  rows = readTsv(text);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Size", "dx cm"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"40", "4.25", " "}));
  EXPECT_NE(text.find("4.25\t \r"), std::string::npos) << "a tab, a single space, CR";
  DisposeHandle(h);
  disposeGRule(r);
}

TEST_F(TableText, TableEditorWithOneColumnEndsEachLineAfterIt) {
  Str255 rowTitles[2], colTitles[1], cells[2];
  // The literal is split because a hex escape takes every hex digit that follows, so "\x0238"
  // would be read as one escape. The count of 3 is the length byte and two characters.
  memcpy(rowTitles[0], "\x02" "38", 3);
  memcpy(rowTitles[1], "\x02" "40", 3);
  memcpy(colTitles[0], "\x05" "Chest", 6);
  memcpy(cells[0], "\x02" "92", 3);
  memcpy(cells[1], "\x02" "96", 3);
  long n = 0;
  Handle h = buildTableEditorTable(2, 1, rowTitles, colTitles, cells, &n);
  EXPECT_EQ(textOf(h, n), "Size\tChest\r38\t92\r40\t96\r");
  DisposeHandle(h);
}

TEST_F(TableText, GarmentTableWithAndWithoutItsOptionalColumns) {
  PStr text("Summer"), name("Shirt"), folder("Data:Styles:"), yes("Yes"), no("No"), i82("Cut"),
      i93("Note");
  std::vector<PStr> items;
  for (const char *z : {"Article", "Qty", "Pairs", "Text", "Qty 2", "Flip", "Lock"}) items.emplace_back(z);
  GarmentTableTexts x{};
  x.garmentText = text.b;
  x.name = name.b;
  x.folder = folder.b;
  // The pointers are taken once the vector is full, as a further emplace_back could move its
  // strings.
  for (int i = 0; i < 7; i++) x.items[i] = items[(size_t)i].b;
  x.yes = yes.b;
  x.no = no.b;
  x.item82 = i82.b;
  x.item93 = i93.b;
  // The three numbers differ so that the expected 2, 4, t2, 3 shows number3 standing before
  // number2.
  GarmentTableRow row = {"front", 2, 3, 4, "t2", 0x02, "c", "n"};
  struct Case {
    Boolean show82, hide93;
    std::vector<std::string> header, cells;
  } const aCase[] = {
      {1, 0, {"Article", "Qty", "Pairs", "Text", "Qty 2", "Flip", "Lock", "Cut", "Note"},
       {"front", "2", "4", "t2", "3", "Yes", "No", "c", "n"}},
      {0, 1, {"Article", "Qty", "Pairs", "Text", "Qty 2", "Flip", "Lock"},
       {"front", "2", "4", "t2", "3", "Yes", "No"}},
      {1, 1, {"Article", "Qty", "Pairs", "Text", "Qty 2", "Flip", "Lock", "Cut"},
       {"front", "2", "4", "t2", "3", "Yes", "No", "c"}},
  };
  for (const Case &c : aCase) {
    x.show82 = c.show82;
    x.hide93 = c.hide93;
    long n = 0;
    Handle h = buildGarmentTable(&x, 1, &row, &n);
    auto rows = readTsv(textOf(h, n));
    // Garment text, name, folder, header and one article.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0][0], "Summer");
    EXPECT_EQ(rows[1][0], "Shirt");
    EXPECT_EQ(rows[3], c.header);
    EXPECT_EQ(rows[4], c.cells);
    DisposeHandle(h);
  }
}

TEST_F(TableText, TheTextGrowsPastOneKilobyteAndAFailedGrowthCopiesNothing) {
  const long kRows = 200;
  std::vector<Str255> rowTitles(kRows), colTitles(3), cells(kRows * 3);
  for (long r = 0; r < kRows; r++) memcpy(rowTitles[(size_t)r], "\x04" "size", 5);
  for (auto &c : colTitles) memcpy(c, "\x03" "col", 4);
  for (auto &c : cells) memcpy(c, "\x05" "12.50", 6);
  long n = 0;
  Handle h = buildTableEditorTable(kRows, 3, rowTitles.data(), colTitles.data(), cells.data(), &n);
  ASSERT_NE(h, nullptr);
  // The header takes 17 bytes and each row 23, so 200 rows make 17 + 4600 = 4617 bytes, more than
  // four blocks.
  EXPECT_GT(n, 4 * 1024);
  EXPECT_EQ(GetHandleSize(h) % 1024, 0);
  auto rows = readTsv(textOf(h, n));
  EXPECT_EQ(rows.size(), (size_t)kRows + 1);
  EXPECT_EQ(rows.back(), (std::vector<std::string>{"size", "12.50", "12.50", "12.50"}));
  DisposeHandle(h);

  /* On the clipboard, through a text-edit record in the current port. */
  Rect bounds{50, 50, 250, 450};
  WindowPtr w = NewCWindow(nullptr, &bounds, nullptr, true, 0, reinterpret_cast<WindowPtr>(-1), false, 0);
  SetPortWindowPort(w);
  ZeroScrap();
  copyTableEditorTable(2, 3, rowTitles.data(), colTitles.data(), cells.data());
  // GetScrap resizes the handle it is given, so an empty one will do.
  Handle got = NewHandle(0);
  long offset = 0;
  const long len = GetScrap(got, FOUR_CC('T', 'E', 'X', 'T'), &offset);
  EXPECT_GT(len, 0);
  EXPECT_EQ(std::string(*got, (size_t)len), "Size\tcol\tcol\tcol\rsize\t12.50\t12.50\t12.50\rsize\t12.50\t12.50\t12.50\r");
  DisposeHandle(got);

  /* The growth refused: nothing reaches the clipboard. */
  ZeroScrap();
  // The starting block is still granted. The text passes 1024 bytes in the forty-fourth row, and
  // the refused growth makes the builder free its handle and return nil.
  tbMemFailAfter(2, true);  /* the first growth and everything after it */
  copyTableEditorTable(kRows, 3, rowTitles.data(), colTitles.data(), cells.data());
  tbMemFailAfter(0, false);
  // With a nil handle GetScrap only looks the type up; a negative result means that no text is
  // there.
  EXPECT_LT(GetScrap(nullptr, FOUR_CC('T', 'E', 'X', 'T'), &offset), 0);
  DisposeWindow(w);
}

}  // namespace
