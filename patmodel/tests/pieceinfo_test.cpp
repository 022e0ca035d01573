/*
 * pieceinfo_test.cpp: the piece information file beside a DXF import: line ends, long lines,
 * short numbers lines, files of more records than the first table holds, every truncated prefix
 * of a file, and the records applied to the garment's articles.
 */
#include "docfixture.h"

#include "articlefixture.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "patmodel/garment.h"
#include "patmodel/modelhooks.h"
#include "patmodel/pieceinfo.h"
#include "patmodel/sizelists.h"
#include "platform/base/tests/alloc_sweep.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/messages.h"

namespace {

struct Piece {
  std::string name;
  std::string numbers;  /* line 4 */
};

/* The numbers line of a piece: quantity q, quantity2 q2, marks a and b, value v. */
std::string numbers(int q, int q2, int a, int b, double v) {
  char line[300];
  snprintf(line, sizeof line, "%d %d 7 %d 0 %d 1.5 %.3f 2.5 0 0 0 0 0 0 16.25 17.5 ", q, q2, a, b, v);
  return line;
}

/* A file of the pieces, with a line before the first record that is skipped. */
std::string infoFile(const std::vector<Piece> &pieces, const std::string &eol) {
  std::string s = "HEADER LINE" + eol;
  for (const Piece &p : pieces) {
    s += "+" + eol + p.name + eol + "line 3" + eol + p.numbers + eol;
    for (int i = 5; i <= 14; i++) s += "line " + std::to_string(i) + eol;
  }
  return s;
}

struct Parsed {
  long count;
  std::vector<PieceInfoRec> recs;  /* names not kept */
  std::vector<std::string> names;
};

Parsed parse(const std::string &text) {
  setPieceInfoText(text.data(), (long)text.size());
  detectLineEnds();
  PieceInfoTable table;
  Parsed out{};
  EXPECT_EQ(newPieceInfoTable(&table), 1);
  out.count = parsePieceInfoRecords(&table);
  EXPECT_EQ(out.count, table.count);
  for (long i = 0; i < table.count; i++) {
    out.recs.push_back(table.records[i]);
    out.names.push_back(table.records[i].name);
  }
  /* Slots past the count are never left half filled. */
  for (long i = table.count; i < table.capacity; i++) {
    EXPECT_EQ(table.records[i].name, nullptr);
    EXPECT_EQ(table.records[i].quantity, 0);
  }
  disposePieceInfoTable(&table);
  setPieceInfoText(nullptr, 0);
  return out;
}

bool sameRecord(const PieceInfoRec &a, const PieceInfoRec &b) {
  return a.quantity == b.quantity && a.quantity2 == b.quantity2 && a.value1Src == b.value1Src &&
         a.markA == b.markA && a.markB == b.markB && a.extraA == b.extraA && a.extraB == b.extraB;
}

std::string pstr(ConstStringPtr p) { return std::string((const char *)p + 1, p[0]); }

}  // namespace

class PieceInfo : public DocTest {
 protected:
  static void SetUpTestSuite() {
    DocTest::SetUpTestSuite();
    initSizeTables();
  }
  void SetUp() override {
    DocTest::SetUp();
    gCurGarment = newGarment(1);
    ASSERT_NE(gCurGarment, nullptr);
    rows.clear();
    savedRowHook = gAddGarmentListRowHook;
    gAddGarmentListRowHook = [](short pos, const char *name, int32_t number) {
      rows.push_back(std::to_string(pos) + " " + name + " " + std::to_string(number));
    };
  }
  void TearDown() override {
    gAddGarmentListRowHook = savedRowHook;
    disposeGarment(gCurGarment);
    gCurGarment = nullptr;
    DocTest::TearDown();
  }
  static ArticleRec **addNamedArticle(const char *name) { return addTestArticle(name); }
  static void setStyle(const char *style) {
    DisposePtr((*gCurGarment)->styleName);
    (*gCurGarment)->styleName = NewPtr((Size)strlen(style) + 1);
    strcpy((*gCurGarment)->styleName, style);
  }
  void (*savedRowHook)(short, const char *, int32_t) = nullptr;
  static std::vector<std::string> rows;
};
std::vector<std::string> PieceInfo::rows;

// The same records come out of a file whatever its line ends, with every field where the
// layout puts it; number 4 counts only by its low byte.
TEST_F(PieceInfo, LineEndsAndFields) {
  std::vector<Piece> pieces = {{"FRONT", numbers(2, 1, 1, 0, 3.9)},
                               {"BACK", numbers(1, 0, 256, 5, -2.7)},
                               {"", numbers(0, 0, 0, 0, 0)}};
  const char *ends[] = {"\r", "\n", "\r\n", "\n\r"};
  const int twoChar[] = {0, 0, 1, 1};
  for (int k = 0; k < 4; k++) {
    SCOPED_TRACE(k);
    std::string text = infoFile(pieces, ends[k]);
    setPieceInfoText(text.data(), (long)text.size());
    detectLineEnds();
    EXPECT_EQ(gTwoCharLineEnds, twoChar[k]);
    EXPECT_EQ(gPieceInfoCursor, text.data()) << "the read position stays";
    Parsed r = parse(text);
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r.names, (std::vector<std::string>{"FRONT", "BACK", ""}));
    EXPECT_EQ(r.recs[0].quantity, 2);
    EXPECT_EQ(r.recs[0].quantity2, 1);
    EXPECT_EQ(r.recs[0].markA, 1);
    EXPECT_EQ(r.recs[0].markB, 0);
    EXPECT_DOUBLE_EQ(r.recs[0].value1Src, 3.9);
    EXPECT_DOUBLE_EQ(r.recs[0].extraA, 16.25);
    EXPECT_DOUBLE_EQ(r.recs[0].extraB, 17.5);
    EXPECT_EQ(r.recs[1].markA, 0) << "256 has a zero low byte";
    EXPECT_EQ(r.recs[1].markB, 5);
  }
}

// A line of 998 characters is read whole; one of 999, or a byte 0xFF, ends the reading: that
// record and every later one are not counted.
TEST_F(PieceInfo, LongLinesAndStopBytes) {
  struct Case {
    std::string line3;
    long count;
  };
  const Case cases[] = {{std::string(998, 'x'), 3},
                        {std::string(999, 'x'), 1},
                        {std::string(5000, 'x'), 1},
                        {"ab\xff" "cd", 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line3.size());
    std::vector<Piece> pieces = {{"A", numbers(1, 0, 0, 0, 0)}, {"B", numbers(2, 0, 0, 0, 0)},
                                 {"C", numbers(3, 0, 0, 0, 0)}};
    std::string text = infoFile(pieces, "\n");
    std::string marker = "+\nB\nline 3\n";
    size_t at = text.find(marker);
    ASSERT_NE(at, std::string::npos);
    text.replace(at + 4, 6, c.line3);
    Parsed r = parse(text);
    EXPECT_EQ(r.count, c.count);
    if (r.count == 3) {
      EXPECT_EQ(r.recs[2].quantity, 3);
    }
  }
}

// A numbers line with fewer than 17 numbers is refused with a message naming its line; the
// record is left out and the following records are read.
TEST_F(PieceInfo, ShortNumbersLineIsRefused) {
  std::vector<Piece> pieces = {{"A", numbers(1, 0, 0, 0, 0)},
                               {"B", "4 4 4 4 4 4 1.0 2.0"},
                               {"C", numbers(3, 0, 0, 0, 0)},
                               {"D", "x"}};
  std::string text = infoFile(pieces, "\r\n");
  alertLogClear();
  Parsed r = parse(text);
  ASSERT_EQ(r.count, 2);
  EXPECT_EQ(r.names, (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(r.recs[1].quantity, 3);
  ASSERT_EQ(countErrorAlerts(kErrShortPieceInfoLine), 1) << "one message for the file";
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(0, &rec));
  /* The header, then 14 lines of A, then B's marker, name, line 3 and numbers: line 19. */
  EXPECT_EQ(pstr(rec.text), "19");
}

// More records than the first table holds: all are read, in order, into a grown table.
TEST_F(PieceInfo, MoreThanAThousandRecords) {
  std::vector<Piece> pieces;
  for (int i = 0; i < 2345; i++) pieces.push_back({"P" + std::to_string(i), numbers(i, i % 7, 0, 0, i)});
  std::string text = infoFile(pieces, "\n");
  setPieceInfoText(text.data(), (long)text.size());
  detectLineEnds();
  PieceInfoTable table;
  ASSERT_EQ(newPieceInfoTable(&table), 1);
  EXPECT_EQ(table.capacity, 1000);
  EXPECT_EQ(parsePieceInfoRecords(&table), 2345);
  EXPECT_GE(table.capacity, 2345);
  for (long i = 0; i < table.count; i++) {
    ASSERT_STREQ(table.records[i].name, ("P" + std::to_string(i)).c_str());
    ASSERT_EQ(table.records[i].quantity, i);
  }
  disposePieceInfoTable(&table);
}

// Every prefix of a file is read as far as it goes: only whole records are counted, each
// exactly as in the whole file; nothing is left half filled or unfreed (the fixture counts
// the blocks).
TEST_F(PieceInfo, EveryTruncatedPrefix) {
  for (const char *eol : {"\r\n", "\r"}) {
    std::vector<Piece> pieces = {{"FRONT", numbers(2, 1, 1, 1, 3.5)},
                                 {"SHORT", "1 2 3"},
                                 {"BACK", numbers(4, 3, 0, 9, 8.25)}};
    std::string whole = infoFile(pieces, eol);
    Parsed full = parse(whole);
    ASSERT_EQ(full.count, 2);
    gQuietAlerts = 1;
    for (size_t n = 0; n <= whole.size(); n++) {
      /* Only the prefix is the text: a copy without the rest behind it. */
      std::vector<char> prefix(whole.begin(), whole.begin() + (long)n);
      Parsed r = parse(std::string(prefix.begin(), prefix.end()));
      ASSERT_LE(r.count, full.count) << n;
      for (long i = 0; i < r.count; i++) {
        ASSERT_EQ(r.names[(size_t)i], full.names[(size_t)i]) << n;
        ASSERT_TRUE(sameRecord(r.recs[(size_t)i], full.recs[(size_t)i])) << n;
      }
    }
    gQuietAlerts = 0;
  }
}

// The parse frees its line buffer and every name when memory runs out anywhere.
TEST_F(PieceInfo, ParsingUnderAllocationFailures) {
  std::vector<Piece> pieces;
  for (int i = 0; i < 1001; i++) pieces.push_back({"P" + std::to_string(i), numbers(i, 0, 0, 0, 0)});
  std::string text = infoFile(pieces, "\n");
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    setPieceInfoText(text.data(), (long)text.size());
    detectLineEnds();
    PieceInfoTable table;
    long count = sweep.run([&]() -> long {
      if (!newPieceInfoTable(&table)) return -1;
      return parsePieceInfoRecords(&table);
    });
    if (!sweep.fired()) {
      EXPECT_EQ(count, 1001);
    }
    if (count >= 0) disposePieceInfoTable(&table);
    gMemFailed = 0;
  });
}

// Records set the counts and marks of the articles of their name; a second record of a name
// adds a copy of the article at the end with its own counts; a name without an article changes
// nothing.
TEST_F(PieceInfo, RecordsUpdateArticles) {
  ArticleRec **front = addNamedArticle("FRONT");
  ArticleRec **back = addNamedArticle("BACK");
  std::vector<Piece> pieces = {{"FRONT", numbers(2, 1, 1, 0, 3.9)},
                               {"BACK", numbers(1, 0, 256, 1, -2.7)},
                               {"SLEEVE", numbers(5, 5, 1, 1, 1)},
                               {"FRONT", numbers(4, 2, 0, 1, 7.2)}};
  std::string text = infoFile(pieces, "\n");
  setPieceInfoText(text.data(), (long)text.size());
  detectLineEnds();
  PieceInfoTable table;
  ASSERT_EQ(newPieceInfoTable(&table), 1);
  long count = parsePieceInfoRecords(&table);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(applyPieceInfoRecords(&table, count, 0, nullptr), 1);
  disposePieceInfoTable(&table);
  EXPECT_EQ((*front)->quantity, 2);
  EXPECT_EQ((*front)->quantity2, 1);
  EXPECT_EQ((*front)->value1, 3);
  EXPECT_EQ((*front)->value3, 0x01 | 0x04);
  EXPECT_EQ((*back)->value1, -2) << "truncated toward zero";
  EXPECT_EQ((*back)->value3, 0x02 | 0x04) << "256 sets no first mark";
  ASSERT_EQ((*gCurGarment)->articleCount, 3);
  ArticleRec **copy = getArticleFromIndex(2, gCurGarment);
  EXPECT_STREQ((*copy)->name, "FRONT");
  EXPECT_EQ((*copy)->quantity, 4);
  EXPECT_EQ((*copy)->value1, 7);
  EXPECT_EQ((*copy)->value3, 0x01 | 0x02 | 0x04) << "the copy keeps the first record's mark";
  EXPECT_EQ(rows, (std::vector<std::string>{"32767 FRONT 3"}));
}

// The text after the style name and one separator of a chosen file's name; none for a name
// no longer than the style and a separator.
TEST_F(PieceInfo, SuffixAfterTheStyleName) {
  setStyle("ABC");
  struct Case {
    const char *file;
    int ok;
    const char *suffix;
  };
  const Case cases[] = {{"ABC_RED", 1, "RED"}, {"ABC", 0, ""}, {"ABC_", 0, ""},
                        {"XYZ-BLUE", 1, "BLUE"}, {"", 0, ""}};
  for (const Case &c : cases) {
    Str255 name, suffix;
    CopyCStringToPascal(c.file, name);
    suffix[0] = 0;
    EXPECT_EQ(suffixAfterStyleName(name, suffix), c.ok) << c.file;
    EXPECT_EQ(pstr(suffix), c.suffix) << c.file;
  }
}

// With a suffix, the article whose counts a record set takes it as its second text: a copy for
// a second colour file keeps its own text and the first article keeps the first colour's.
TEST_F(PieceInfo, SuffixGoesToTheUpdatedArticle) {
  setStyle("ABC");
  ArticleRec **front = addNamedArticle("FRONT");
  for (const char *file : {"ABC_RED", "ABC_BLUE"}) {
    std::string text = infoFile({{"FRONT", numbers(file[4] == 'R' ? 1 : 2, 0, 0, 0, 0)}}, "\n");
    setPieceInfoText(text.data(), (long)text.size());
    detectLineEnds();
    PieceInfoTable table;
    ASSERT_EQ(newPieceInfoTable(&table), 1);
    long count = parsePieceInfoRecords(&table);
    Str255 name, suffix;
    CopyCStringToPascal(file, name);
    ASSERT_EQ(suffixAfterStyleName(name, suffix), 1);
    EXPECT_EQ(applyPieceInfoRecords(&table, count, 1, suffix), 1);
    disposePieceInfoTable(&table);
  }
  ASSERT_EQ((*gCurGarment)->articleCount, 2);
  ArticleRec **copy = getArticleFromIndex(1, gCurGarment);
  EXPECT_STREQ((*front)->text2, "RED");
  EXPECT_EQ((*front)->quantity, 1);
  EXPECT_STREQ((*copy)->text2, "BLUE");
  EXPECT_EQ((*copy)->quantity, 2);
}

// The whole procedure on files: the file beside STYLE1.DXF is STYLE1 in the same folder, read
// without asking and followed by message 88; a DXF name without the extension names the file
// itself; without a file, message 87 comes and cancelling the open dialog changes nothing. A
// name with a path in it is never looked for outside the folder.
TEST_F(PieceInfo, TheFileBesideTheDxf) {
  const std::string dir = ::testing::TempDir() + "pieceinfo_" + std::to_string(getpid());
  const std::string sub = dir + "/sub";
  ASSERT_EQ(system(("mkdir -p '" + sub + "'").c_str()), 0);
  auto write = [](const std::string &path, const std::string &text) {
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  };
  write(dir + "/STYLE1", infoFile({{"FRONT", numbers(3, 1, 0, 0, 0)}}, "\r\n"));
  write(dir + "/PLAIN", infoFile({{"FRONT", numbers(5, 1, 0, 0, 0)}}, "\r"));
  write(sub + "/STYLE2", infoFile({{"FRONT", numbers(9, 9, 0, 0, 0)}}, "\n"));
  int16_t vol;
  int32_t dirID;
  ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
  ArticleRec **front = addNamedArticle("FRONT");
  static std::string importName;
  auto savedName = gImportFileNameHook;
  gImportFileNameHook = [](StringPtr name) { CopyCStringToPascal(importName.c_str(), name); };
  struct Case {
    const char *dxf;
    int quantity;      /* FRONT's quantity afterwards, 0 when unchanged */
    short message;
  };
  const Case cases[] = {{"STYLE1.DXF", 3, kMsgPieceInfoApplied},
                        {"PLAIN", 5, kMsgPieceInfoApplied},
                        {"style1.dxf", 0, kMsgNoPieceInfoFile},
                        {"sub/STYLE2.DXF", 0, kMsgNoPieceInfoFile},
                        {"", 0, kMsgNoPieceInfoFile}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dxf);
    importName = c.dxf;
    (*front)->quantity = 0;
    (*front)->value3 = 0;
    clearMessageLog();
    EXPECT_EQ(readDxfPieceInfo(vol, dirID), 0);
    EXPECT_EQ((*front)->quantity, c.quantity);
    EXPECT_EQ(gLastMessage, c.message);
    EXPECT_EQ(gMessageCount, 1);
    EXPECT_EQ((*gCurGarment)->articleCount, 1);
  }
  gImportFileNameHook = savedName;
  system(("rm -rf '" + dir + "'").c_str());
}
