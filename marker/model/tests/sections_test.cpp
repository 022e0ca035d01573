// Split lines and the sections of a marker: where the cut before a split lies, the automatic
// placement on a fixture marker, the table and its text, the dialog with its 25 rows, Cancel
// putting the lines back, the clipboard, and the whole command run by posted input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "marker/model/guidelines.h"
#include "marker/model/markerhooks.h"
#include "marker/model/sections.h"
#include "markerdialogtest.h"
#include "platform/base/tests/alloc_sweep.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/scrap.h"
#include "services/prefs/newdocprefs.h"

namespace {

using Rows = std::vector<std::vector<double>>;

// Drives the split line code on a marker 1000 units long and 200 wide, with helpers that lay
// pieces and lines and read the results back as plain vectors. The table is in centimetres and the
// marker in units, 5 to the centimetre, so a split at 340 reads 68 and leaves (1000 - 340) / 5 =
// 132 to the right end. The section length is a global, so it is set to zero before and after each
// test.
class SectionsTest : public MarkerDialogTest {
 protected:
  void SetUp() override {
    MarkerDialogTest::SetUp();
    setMarker(MrkDRect{0, 0, 1000, 200}, 1000);
    gMrkSectionLength = 0.0;
  }
  void TearDown() override {
    gMrkSectionLength = 0.0;
    MarkerDialogTest::TearDown();
  }
  /* A w by h rectangle with its outline box from x to x + w, unselected. */
  PatInstance **piece(int32_t p, double x, double y, double w, double h) {
    PatInstance **i = m_->place(m_->entry(p, w, h, 4), x, y, 0);
    (*i)->flags &= (uint8_t)~kInstSelected;
    return i;
  }
  /* Two rows of pieces and a long one at the end (x ranges):
       y 0..100:   [0, 280]  [290, 370]               [610, 990]
       y 100..200: [0, 320]      [340, 600]           (the same piece) */
  void fixtureMarker() {
    piece(0, 0, 0, 280, 100);
    piece(1, 290, 0, 80, 100);
    piece(2, 0, 100, 320, 100);
    piece(3, 340, 100, 260, 100);
    piece(4, 610, 0, 380, 200);
  }
  // Takes x only. The flags are assigned before the line is added, replacing whatever newGuideLine
  // set, so a split line does not count among the selected guides as the other lines here do.
  GuideLineRec **split(double position) {
    GuideLineRec **g = newGuideLine(DPoint{position, 0}, 0);
    (*g)->flags = kGuideSplit;
    addGuideLineCounted(g, doc());
    return g;
  }
  // With no split lines the pointer is null and n is 0, which makes an empty vector. Otherwise the
  // array belongs to the caller and is released once copied.
  std::vector<double> splits() {
    int32_t n = 0;
    double *p = sortedSplitPositions(&n);
    std::vector<double> out(p, p + n);
    if (p) DisposePtr((Ptr)p);
    return out;
  }
  // The table comes back as one flat array, five doubles to a row, so row i occupies elements 5 *
  // i up to 5 * i + 4. The caller releases it.
  Rows table() {
    int32_t n = 0;
    double *rows = buildSectionTable(doc(), &n);
    Rows out;
    for (int32_t i = 0; i < n; i++) out.emplace_back(rows + 5 * i, rows + 5 * i + 5);
    if (rows) DisposePtr((Ptr)rows);
    return out;
  }
  // The handle's text is read by its length, not up to a terminator. It is dereferenced unchecked,
  // so the allocation sweep calls sectionTableText directly instead.
  static std::string text(int32_t n, const double *rows) {
    long length = 0;
    Handle h = sectionTableText(n, rows, &length);
    std::string s(*h, (size_t)length);
    DisposeHandle(h);
    return s;
  }
  /* The clipboard's text as rows of numbers, after the title line. */
  static Rows scrapTable(std::string *titles) {
    // An empty clipboard or an error gives n of 0 or less, and then an empty string and no rows.
    Handle h = NewHandle(0);
    long offset = 0;
    const long n = GetScrap(h, FOUR_CC('T', 'E', 'X', 'T'), &offset);
    std::string s = n > 0 ? std::string(*h, (size_t)n) : std::string();
    DisposeHandle(h);
    Rows out;
    size_t at = 0;
    for (size_t line = 0; at < s.size(); line++) {
      const size_t end = s.find('\r', at);
      // An unterminated last line is left unread, so at stays short of the end and the check after
      // the loop reports it.
      if (end == std::string::npos) break;
      const std::string l = s.substr(at, end - at);
      at = end + 1;
      if (line == 0) {
        *titles = l;
        continue;
      }
      std::vector<double> row;
      for (const char *p = l.c_str(); *p;) {
        char *next;
        row.push_back(std::strtod(p, &next));
        p = *next == '\t' ? next + 1 : next;
        // Only a tab may follow a number. At anything else the row ends here, which also keeps
        // strtod from being called forever on text it cannot read. A fraction such as 1 1/2 would
        // stop after the 1, so this reads metric tables only.
        if (next == p && *p) break;
      }
      out.push_back(row);
    }
    EXPECT_EQ(at, s.size()) << "every line ends in a carriage return";
    return out;
  }
  static void expectRows(const Rows &got, const Rows &want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++) {
      ASSERT_EQ(got[i].size(), want[i].size()) << i;
      // The tolerance is half of the last printed digit, so rows read back from two-decimal text
      // can be compared with the unrounded table.
      for (size_t c = 0; c < got[i].size(); c++) EXPECT_NEAR(got[i][c], want[i][c], 0.005) << i << "," << c;
    }
  }
  static void type(short item, const std::string &s) { retype(kSectionsDialogId, item, s); }
  // Clicks and typing are queued before the dialog exists and take effect when doSectionsCommand
  // runs it, so a test posts them first, in the order a user would act, ending with the button
  // that closes the dialog.
  static void press(short item) { click(kSectionsDialogId, item); }
};

const char kTitles[] = "Cut at\tSplit at\tOverlap\tRest from split\tRest from cut";

TEST_F(SectionsTest, TheCutBeforeASplitLine) {
  piece(0, 20, 0, 70, 50);    // [20, 90]
  piece(1, 100, 0, 180, 50);  // [100, 280]
  struct Case {
    double at;
    bool cuts;
    double cut;
  } cases[] = {
      {150, true, 100},  // across [100, 280]
      {103, true, 20},   // too near the left side: the piece before it, [20, 90]
      {300, true, 100},  // in the clear: across the nearest piece before it
      {95, true, 20},
      {10, false, 0},    // nothing before it
  };
  for (const Case &c : cases) {
    GuideLineRec **g = split(c.at);
    // The start values differ from the expected results, so the case with no cut shows that 0 is
    // really written to cut.
    double cut = -1;
    bool found = false;
    EXPECT_EQ(splitCutPosition(doc(), g, &cut, &found), c.cuts) << c.at;
    EXPECT_EQ(cut, c.cut) << c.at;
    EXPECT_EQ(found, c.cuts) << c.at;
    EXPECT_EQ((*g)->position, c.at);
    EXPECT_EQ((*doc())->guides, g) << "the probe leaves no line behind";
    (*g)->flags |= kGuideHidden;
    // Hiding the line and purging it empties the list, so each case probes a marker with a single
    // split line.
    purgeDeletedGuideLines(doc());
  }
  double maxRight, minLeft;
  bool r, l;
  EXPECT_TRUE(piecesAcrossX(doc(), 90, &maxRight, &minLeft, &r, &l));
  EXPECT_FALSE(r || l) << "a side is not across";
}

TEST_F(SectionsTest, SplitLinesSettleBesideThePiecesTheyCut) {
  fixtureMarker();
  split(500);  // replaced by the placement
  GuideLineRec **other = newGuideLine(DPoint{0, 50}, 1);
  addGuideLineCounted(other, doc());
  // 60 cm is 300 units. The first line moves from 300 to 340, and the next are counted from where
  // it settled: 340 + 300 = 640, then 940. Another step would give 1240, past the marker's end at
  // 1000.
  autoPlaceSplitLines(doc(), 60.0);
  // 300 moves on to the left side of [340, 600]; 640 and 940 lie in [610, 990] with nothing
  // beyond them.
  EXPECT_EQ(splits(), (std::vector<double>{340, 640, 940}));
  EXPECT_EQ(countSplitLines(doc()), 3);
  EXPECT_TRUE(hasSplitLines(doc()));
  EXPECT_EQ((*(*(*doc())->patDoc)->state)->selectedGuides, 1) << "only the other line";
  EXPECT_EQ((*other)->flags & kGuideSelected, kGuideSelected);
  // First row: the split at 340 crosses [290, 370], so the cut is at 290, or 58 cm. The overlap is
  // 68 - 58 = 10, and the rest is 132 from the split and 142 from the cut. The last two splits
  // cross the same piece, so both have their cut at 610, or 122 cm.
  expectRows(table(), {{58, 68, 10, 132, 142}, {122, 128, 6, 72, 78}, {122, 188, 66, 12, 78}});
  // The section spacing of the output settings is laid between sections, on both sides.
  double (*keep)(MrkDoc **) = gMrkShellHooks.sectionSpacing;
  // A spacing of 10 cm is 50 units, counted twice between lines: 340 + 300 + 100 = 740. The next
  // would be 1140, beyond the marker, so two lines remain. The hook is global and has to be put
  // back.
  gMrkShellHooks.sectionSpacing = [](MrkDoc **) { return 10.0; };
  autoPlaceSplitLines(doc(), 60.0);
  EXPECT_EQ(splits(), (std::vector<double>{340, 740}));
  gMrkShellHooks.sectionSpacing = keep;
  // No section length, no split lines.
  autoPlaceSplitLines(doc(), 0.0);
  EXPECT_FALSE(hasSplitLines(doc()));
  int32_t none = -1;
  EXPECT_EQ(sortedSplitPositions(&none), nullptr);
  EXPECT_EQ(none, 0);
}

TEST_F(SectionsTest, AShortageMidwayLeavesConsistentLinesAndNoTable) {
  fixtureMarker();
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    gMemFailed = 0;
    sweep.run([&] { autoPlaceSplitLines(doc(), 60.0); });
    // A pass that runs short may stop after some of the lines, so only an upper bound holds; the
    // exact positions are required when no failure fired.
    EXPECT_LE(countSplitLines(doc()), 3);
    EXPECT_EQ((*(*(*doc())->patDoc)->state)->selectedGuides, 0);
    if (!sweep.fired()) {
      EXPECT_EQ(splits(), (std::vector<double>{340, 640, 940}));
    }
  });
  // Works on the three lines left by the complete pass of the sweep above. A failed build must
  // give null and a count of 0, never a partly filled table.
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    int32_t n = -1;
    double *rows = sweep.run([&] { return buildSectionTable(doc(), &n); });
    if (sweep.fired()) {
      EXPECT_EQ(rows, nullptr);
      EXPECT_EQ(n, 0);
      return;
    }
    EXPECT_EQ(n, 3);
    DisposePtr((Ptr)rows);
  });
  Str255 titles[kSectionColumns];
  getSectionColumnTitles(titles);  // the list is loaded once, as in the running program
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    const double row[] = {1, 2, 3, 4, 5};
    long length = -1;
    Handle h = sweep.run([&] { return sectionTableText(1, row, &length); });
    if (sweep.fired()) {
      EXPECT_EQ(h, nullptr);
      EXPECT_EQ(length, 0);
      return;
    }
    EXPECT_GT(length, 0);
    DisposeHandle(h);
  });
  // The failure flag is global, so it is cleared before later tests can see it.
  gMemFailed = 0;
}

TEST_F(SectionsTest, TheTableTextIsExact) {
  // Values are padded to five characters, hence the space before 6.00, while 132.00 simply runs
  // wider. Every row, the titles included, ends in a carriage return.
  const double rows[] = {58, 68, 10, 132, 142, 122, 128, 6, 72, 78};
  EXPECT_EQ(text(2, rows), std::string(kTitles) +
                               "\r58.00\t68.00\t10.00\t132.00\t142.00\r122.00\t128.00\t 6.00\t"
                               "72.00\t78.00\r");
  EXPECT_EQ(text(0, rows), std::string(kTitles) + "\r");
  (*(*doc())->patDoc)->units = kUnitsImperial;
  // The input stays in centimetres and is divided by 2.54 for the text: 3.81 gives 1 1/2 and
  // 0.79375 gives 0.3125, or 5/16.
  const double inches[] = {2.54, 3.81, 0.79375, 0.0, 30.48};
  EXPECT_EQ(text(1, inches), std::string(kTitles) + "\r1\t1 1/2\t5/16\t0\t12\r");
}

TEST_F(SectionsTest, TheDialogShowsTwentyFiveRowsAndTheCount) {
  for (int i = 1; i <= 30; i++) split(10.0 * i);
  int32_t n = 0;
  double *rows = buildSectionTable(doc(), &n);
  ASSERT_EQ(n, 30);
  positionDialogRes(FOUR_CC('D', 'L', 'O', 'G'), kSectionsDialogId);
  DialogPtr d = GetNewDialog(kSectionsDialogId, nullptr, kWindowInFront);
  ASSERT_NE(d, nullptr);
  fillSectionsDialog(d, n, rows, 60.0);
  auto item = [&](short i) {
    // Dialog text is a Pascal string: the length is in byte 0 and the characters follow.
    Str255 s;
    GetDialogItemText(d, i, s);
    return std::string((const char *)s + 1, s[0]);
  };
  EXPECT_EQ(item(kSectionFirstTitle), "Cut at");
  EXPECT_EQ(item(kSectionFirstTitle + 4), "Rest from cut");
  EXPECT_EQ(item(kSectionFirstCell + 1), " 2.00") << "row 0: the split at 10";
  // Cells are numbered row by row, five to a row, so row 24 starts 120 items after the first cell
  // and its split column is one further. The count item still shows all 30 rows, not the 25 that
  // fit.
  EXPECT_EQ(item(kSectionFirstCell + 5 * 24 + 1), "50.00") << "row 24: the split at 250";
  EXPECT_EQ(item(kSectionFirstCell + 5 * 24 + 3), "150.00");
  EXPECT_EQ(item(kSectionCountItem), "30");
  EXPECT_EQ(item(kSectionLengthItem), "60.00");
  EXPECT_EQ(item(kSectionUnitItem), "cm");
  // Fewer rows leave the others empty.
  fillSectionsDialog(d, 1, rows, 60.0);
  EXPECT_EQ(item(kSectionFirstCell + 5), "");
  EXPECT_EQ(item(kSectionFirstCell + 5 * 24 + 4), "");
  EXPECT_EQ(item(kSectionCountItem), "1");
  DisposeDialog(d);
  DisposePtr((Ptr)rows);
}

TEST_F(SectionsTest, CancelPutsTheLinesBack) {
  fixtureMarker();
  split(500);
  GuideLineRec **along = newGuideLine(DPoint{0, 50}, 1);
  addGuideLineCounted(along, doc());
  struct Line {
    uint8_t flags;
    double position;
  };
  auto lines = [&]() {
    std::vector<Line> out;
    for (GuideLineRec **g = (*doc())->guides; g; g = (*g)->next) out.push_back({(*g)->flags, (*g)->position});
    return out;
  };
  type(kSectionLengthItem, "60");
  press(kSectionCompute);
  press(2);
  EXPECT_FALSE(doSectionsCommand(doc()));
  // New lines go to the head of the list, so the line along the marker, added last, comes first.
  // Cancel must restore this order as well as the positions.
  std::vector<Line> after = lines();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].flags, kGuideAlong) << "the copy has no selected line";
  EXPECT_EQ(after[0].position, 50.0);
  EXPECT_EQ(after[1].flags, kGuideSplit);
  EXPECT_EQ(after[1].position, 500.0);
  EXPECT_EQ((*(*(*doc())->patDoc)->state)->selectedGuides, 0);
  EXPECT_EQ((*(*(*doc())->patDoc)->state)->flags & kMrkStateDirty, 0);
  EXPECT_EQ(gMrkSectionLength, 0.0) << "Cancel stores nothing";
  // A section length that is not positive beeps and computes nothing.
  type(kSectionLengthItem, "0");
  press(kSectionCompute);
  type(kSectionLengthItem, "-3");
  press(kSectionCompute);
  press(1);
  // Closed with OK, yet the command reports no change, because neither length was accepted. Each
  // refused Compute beeps once, and the line at 500 stays.
  EXPECT_FALSE(doSectionsCommand(doc()));
  EXPECT_EQ(beeps(), 2);
  EXPECT_EQ(splits(), (std::vector<double>{500}));
}

TEST_F(SectionsTest, ComputeCopyAndOkEndToEnd) {
  fixtureMarker();
  // Empties the clipboard first, so the text read later can only come from this run's Copy.
  ZeroScrap();
  type(kSectionLengthItem, "60");
  press(kSectionCompute);
  press(kSectionCopy);
  press(1);
  EXPECT_TRUE(doSectionsCommand(doc()));
  EXPECT_EQ(beeps(), 0);
  EXPECT_EQ(gMrkSectionLength, 60.0);
  EXPECT_NE((*(*(*doc())->patDoc)->state)->flags & kMrkStateDirty, 0);
  std::string titles;
  const Rows pasted = scrapTable(&titles);
  EXPECT_EQ(titles, kTitles);
  expectRows(pasted, table());
  // The split lines lie where the table says.
  std::vector<double> fromTable;
  // Column 1 is the split in centimetres, and times 5 it is back in marker units: 68.00 gives 340.
  // The exact comparison works because these splits fall on whole centimetres, so two decimals
  // lose nothing.
  for (const auto &row : pasted) fromTable.push_back(row[1] * 5);
  EXPECT_EQ(splits(), fromTable);
  EXPECT_EQ(fromTable.size(), 3u);
}

}  // namespace
