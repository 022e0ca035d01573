/*
 * measuretables_test.cpp: the rows of the measurement tables (ungraded, graded, with title
 * rows), the grading decision of the multi-pattern tables and writing an edited table back.
 */
#include <gtest/gtest.h>

#include "patmodel/tests/docfixture.h"

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "design/garments/measuretables.h"
#include "design/garments/patdims.h"
#include "design/garments/tableeditor.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/dims.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/patsizes.h"
#include "patmodel/sizelists.h"
#include "patmodel/sizename.h"
#include "platform/toolbox/memory.h"
#include "patmodel/objkinds.h"
#include "platform/toolbox/scrap.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"

namespace {

char *cname(const char *s) {
  char *p = (char *)NewPtrClear((Size)(strlen(s) + 1));
  memcpy(p, s, strlen(s));
  return p;
}
std::string pstr(ConstStringPtr s) { return std::string((const char *)s + 1, s[0]); }
void setP(StringPtr dst, const char *s) {
  dst[0] = (unsigned char)strlen(s);
  memcpy(dst + 1, s, dst[0]);
}
StringPtr at(Handle h, int i) { return (StringPtr)(*h + i * (Size)sizeof(Str255)); }

class MeasureTables : public DocTest {
 protected:
  static void SetUpTestSuite() {
    DocTest::SetUpTestSuite();
    initSizeTables();
  }
  void SetUp() override {
    DocTest::SetUp();
    ASSERT_EQ(newTableBlocks(&t), 1);
  }
  void TearDown() override {
    disposeTableBlocks(&t);
    DocTest::TearDown();
  }
  /* A 40 x 20 cm rectangle with measurements "W" (top edge, horizontal) and "H" (right edge). */
  PatRec **rect(double x0, const char *name) {
    PatRec **p = addPat({{x0, 0}, {x0 + 200, 0}, {x0 + 200, 100}, {x0, 100}});
    DisposePtr((Ptr)(*p)->name);
    (*p)->name = cname(name);
    VertexRec *v = (*p)->outline;
    EXPECT_NE(addPatDim(cname("H"), v->next, v->next->next, kDimVertical, 0), nullptr);
    EXPECT_NE(addPatDim(cname("W"), v, v->next, kDimHorizontal, 0), nullptr);
    return p;
  }
  /* Grades vertex 1 of p over n sizes named from names (base b): it moves size - b cm right. */
  void grade(PatRec **p, int32_t n, int32_t b, const std::vector<std::string> &names) {
    GRuleRec **r = newGRule(b, n);
    ASSERT_NE(r, nullptr);
    for (int32_t i = 0; i < n; i++) {
      (*r)->sizeNames[i] = dupSizeName(names[i].c_str(), nullptr);
      (*r)->deltas[i] = DPoint{(double)(i - b), 0};
      (*r)->isExplicit[i] = 1;
    }
    disposeGRule((*p)->outline->next->gRule);
    (*p)->outline->next->gRule = r;
    ASSERT_EQ(buildGradedBounds(p), 1);
    ASSERT_EQ(updatePatDimValues(p), 1);
  }
  std::string cell(int r, int c) { return pstr(at(t.cells, r * t.cols + c)); }
  std::string row(int r) { return pstr(at(t.rowTitles, r)); }
  std::string mark(int r) { return pstr(at(t.rowMarks, r)); }
  std::string col(int c) { return pstr(at(t.colTitles, c)); }
  TableBlocks t = {};
};

TEST_F(MeasureTables, UngradedPatternHasOneColumn) {
  PatRec **p = rect(0, "Front");
  ASSERT_EQ(updatePatDimValues(p), 1);
  ASSERT_EQ(appendPatDimRows(p, &t, 0, 1), 1);
  ASSERT_EQ(t.rows, 2);
  ASSERT_EQ(t.cols, 1);
  int32_t count = 0, base = 0;
  char **names = nullptr;
  getPatSizes(p, &count, &base, &names);
  ASSERT_NE(names, nullptr);
  ASSERT_NE(names[base], nullptr);
  EXPECT_EQ(col(0), names[base]);
  EXPECT_EQ(*(int32_t *)*t.colWidths, 80);
  EXPECT_EQ(*(uint8_t *)*t.colFlags, kTableColReadOnly);
  /* Newest first. */
  EXPECT_EQ(row(0), "W");
  EXPECT_EQ(row(1), "H");
  EXPECT_EQ(cell(0, 0), "   40.00");
  EXPECT_EQ(cell(1, 0), "   20.00");
  EXPECT_EQ(mark(0), "+");
  EXPECT_EQ(mark(1), "+");
}

TEST_F(MeasureTables, GradedPatternShowsEverySize) {
  PatRec **p = rect(0, "Front");
  grade(p, 5, 2, {"34", "36", "38", "40", "42"});
  ASSERT_EQ(appendPatDimRows(p, &t, 0, 1), 1);
  ASSERT_EQ(t.cols, 5);
  const char *want[5] = {"   38.00", "   39.00", "   40.00", "   41.00", "   42.00"};
  for (int c = 0; c < 5; c++) {
    EXPECT_EQ(col(c), std::to_string(34 + 2 * c));
    EXPECT_EQ(cell(0, c), want[c]);
    EXPECT_EQ(cell(1, c), "   20.00");
  }
  /* Without grading the one column is the base size with its value. */
  TableBlocks u;
  ASSERT_EQ(newTableBlocks(&u), 1);
  ASSERT_EQ(appendPatDimRows(p, &u, 0, 0), 1);
  EXPECT_EQ(u.cols, 1);
  EXPECT_EQ(pstr(at(u.colTitles, 0)), "38");
  EXPECT_EQ(pstr(at(u.cells, 0)), "   40.00");
  disposeTableBlocks(&u);
}

TEST_F(MeasureTables, TitleRowsAndIndents) {
  PatRec **a = rect(0, "Front");
  PatRec **b = rect(300, "Back");
  ASSERT_EQ(updatePatDimValues(a), 1);
  ASSERT_EQ(updatePatDimValues(b), 1);
  ASSERT_EQ(appendPatDimRows(a, &t, 1, 0), 1);
  ASSERT_EQ(appendPatDimRows(b, &t, 1, 0), 1);
  ASSERT_EQ(t.rows, 6);
  const char *titles[6] = {"Front", "     W", "     H", "Back", "     W", "     H"};
  for (int r = 0; r < 6; r++) {
    EXPECT_EQ(row(r), titles[r]);
    EXPECT_EQ(mark(r), " ");
  }
  EXPECT_EQ(cell(0, 0), " ");
  EXPECT_EQ(cell(3, 0), " ");
  EXPECT_EQ(cell(4, 0), "   40.00");
}

TEST_F(MeasureTables, SizeListsDecideGrading) {
  PatRec **a = rect(0, "A");
  PatRec **b = rect(300, "B");
  int32_t count = 0, base = 0;
  char **names = nullptr;
  int seen = 0;
  getPatSizes(a, &count, &base, &names);
  EXPECT_TRUE(patSizesDiffer(b, count, base, names, &seen));  /* not graded */
  EXPECT_EQ(seen, 0);
  grade(a, 3, 1, {"S", "M", "L"});
  grade(b, 3, 0, {"S", "M", "L"});
  getPatSizes(a, &count, &base, &names);
  EXPECT_FALSE(patSizesDiffer(b, count, base, names, &seen));  /* only the base differs */
  EXPECT_EQ(seen, 1);
  PatRec **c = rect(600, "C");
  grade(c, 3, 1, {"S", "M", "XL"});
  EXPECT_TRUE(patSizesDiffer(c, count, base, names, &seen));
}

TEST_F(MeasureTables, EditsRenameExactlyAndRefuseTakenNames) {
  PatRec **p = rect(0, "Front");
  ASSERT_NE(addPatDim(cname("Hip"), (*p)->outline, (*p)->outline->next->next, 2, 0), nullptr);
  ASSERT_EQ(updatePatDimValues(p), 1);
  ASSERT_EQ(appendPatDimRows(p, &t, 0, 1), 1);  /* Hip, W, H */
  /* Untouched: nothing changes. */
  EXPECT_EQ(applyDimTableEdits(p, t.rowTitles, t.rowMarks), 0);
  alertLogClear();
  setP(at(t.rowTitles, 0), "hip");     /* a case-only change is taken */
  setP(at(t.rowTitles, 1), "H");       /* H is taken by the third row: refused */
  setP(at(t.rowTitles, 2), "Height");
  EXPECT_EQ(applyDimTableEdits(p, t.rowTitles, t.rowMarks), 1);
  DimRec *d = (*p)->dims;
  EXPECT_STREQ(d->label, "hip");
  EXPECT_STREQ(d->next->label, "W");
  EXPECT_STREQ(d->next->next->label, "Height");
  ASSERT_EQ(alertLogCount(), 1);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(0, &rec));
  EXPECT_EQ(rec.entry, kErrDimNameTaken);
  EXPECT_EQ(pstr(rec.text), "H");
}

TEST_F(MeasureTables, MarksDeleteRows) {
  PatRec **p = rect(0, "Front");
  ASSERT_NE(addPatDim(cname("Hip"), (*p)->outline, (*p)->outline->next->next, 2, 0), nullptr);
  ASSERT_EQ(updatePatDimValues(p), 1);
  ASSERT_EQ(appendPatDimRows(p, &t, 0, 1), 1);
  setP(at(t.rowMarks, 1), "-");
  EXPECT_EQ(applyDimTableEdits(p, t.rowTitles, t.rowMarks), 1);
  ASSERT_EQ(countPatDims(p), 2);
  EXPECT_STREQ((*p)->dims->label, "Hip");
  EXPECT_STREQ((*p)->dims->next->label, "H");
  for (int r = 0; r < 3; r++) setP(at(t.rowMarks, r), "-");
  EXPECT_EQ(applyDimTableEdits(p, t.rowTitles, t.rowMarks), 1);
  EXPECT_EQ((*p)->dims, nullptr);
}

/* The selection table takes the visible selected patterns with measurements, all sizes only
   when their size lists agree; it reaches the editor with the rows and columns it built. */
TEST_F(MeasureTables, SelectionTableCollectsAndDecidesGrading) {
  PatRec **a = rect(0, "A");
  PatRec **b = rect(300, "B");
  PatRec **hidden = rect(600, "Hidden");
  PatRec **none = addPat({{900, 0}, {1000, 0}, {1000, 100}});
  grade(a, 3, 1, {"S", "M", "L"});
  grade(b, 3, 0, {"S", "M", "L"});
  for (PatRec **p : {a, b, hidden, none}) selectPat(p, 1);
  (*hidden)->status |= kStatusHidden;
  /* The editor's F5 text tells the rows and columns it was given: a line per row after the
     titles' line, a tab before each column. */
  struct Shown {
    long rows = -1, cols = -1;
  };
  auto show = []() -> Shown {
    ZeroScrap();
    uitest::postKey(0x10, kTableF5KeyCode);
    uitest::postKey(13, 0x24);
    showSelPatsDimTable();
    FlushEvents(everyEvent, 0);
    Handle got = NewHandle(0);
    long offset = 0;
    const long len = GetScrap(got, FOUR_CC('T', 'E', 'X', 'T'), &offset);
    Shown r;
    if (len > 0) {
      std::string text(*got, (size_t)len);
      r.rows = (long)std::count(text.begin(), text.end(), '\r') - 1;
      std::string first = text.substr(0, text.find('\r'));
      r.cols = (long)std::count(first.begin(), first.end(), '\t');
    }
    DisposeHandle(got);
    ZeroScrap();
    return r;
  };
  /* The first copy loads the texts it needs, which stay loaded: not the table's blocks. */
  const long before = tbMemLiveBlocks();
  show();
  live += tbMemLiveBlocks() - before;
  Shown r = show();
  EXPECT_EQ(r.rows, 6);   /* two title rows and four measurements */
  EXPECT_EQ(r.cols, 3);   /* the common sizes */
  /* A differing size name: one column each. */
  grade(b, 3, 0, {"S", "M", "XL"});
  r = show();
  EXPECT_EQ(r.rows, 6);
  EXPECT_EQ(r.cols, 1);
  /* Nothing selected with measurements: no table. */
  for (PatRec **p : {a, b}) deselectPat(p, 1);
  r = show();
  EXPECT_EQ(r.rows, -1);
  /* No garment: the garment table beeps. */
  clearBeepLog();
  showGarmentDimTable();
  EXPECT_EQ(gBeepCount, 1);
}

} // namespace
