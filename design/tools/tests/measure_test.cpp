// The measuring tools through posted clicks in a real window: the tape along one edge and the
// long way round, the same point twice, tool 7 to an inner point, the read-out taking the
// click that closes it; the graded table's pages, kinds and text; and a property test of the
// per-size path lengths against the grade rules.
#include "tooltest.h"

#include <math.h>

#include <random>
#include <sstream>

#include "design/tools/measuretable.h"
#include "design/tools/measuretools.h"
#include "design/tools/tests/gradedfixture.h"
#include "geometry/vertex.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/innerpts.h"
#include "patmodel/ringutil.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/highlevel.h"
#include "platform/toolbox/scrap.h"
#include "services/menubar/menubar.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/dialogitems.h"

namespace {

class MeasureTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    std::vector<uint8_t> bytes;
    std::string error;
    const std::string text = source("measure.txt");
    ASSERT_TRUE(rescomptest::compileResourceTextOnce(text.c_str(), "measure", bytes, error)) << error;
    const std::string path = ::testing::TempDir() + "measure_" + std::to_string(getpid()) + "_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".rsrc";
    ASSERT_TRUE(rescomp::saveResourceFile(path, bytes));
    ASSERT_EQ(OpenResFilePath(path.c_str(), &measureRef), noErr);
  }
  void TearDown() override {
    freeMeasureArrays();
    if (measureRef > 0) CloseResFile(measureRef);
    ToolTest::TearDown();
  }
  PatRec **square() {
    PatRec **p = addPat({{20, 20}, {120, 20}, {120, 120}, {20, 120}});
    makePatRgn(p);
    return p;
  }
  /* A click somewhere empty, which closes the read-out. */
  void closingClick() { click(makeDPt(400, 300)); }
  short measureRef = -1;
};

TEST_F(MeasureTest, TheTapeAlongOneEdgeMeasuresTheStretchOrTheLongWayRound) {
  square();
  struct Case {
    const char *what;
    DPoint first, second;
    double cm;
  } cases[] = {
      {"forward along the edge", {40, 20}, {50, 20}, 2.0},
      {"a later to an earlier point: the rest of the outline", {50, 20}, {40, 20}, 78.0},
      {"the same point twice", {50, 20}, {50, 20}, 0.0},
      {"across two edges", {70, 20}, {120, 70}, 20.0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    gMeasureLength = -1;
    move(k.second);
    click(k.second);
    closingClick();
    EXPECT_EQ(doMTapeTool(k.first), 1);
    EXPECT_NEAR(gMeasureLength, k.cm, 1e-9);
    FlushEvents(everyEvent, 0);
  }
  clearBeepLog();
  EXPECT_EQ(doMTapeTool(makeDPt(70, 70)), 0);
  EXPECT_EQ(gLastBeepMessage, 5);
}

TEST_F(MeasureTest, ToolSevenToAnInnerPointGivesTheStraightDistanceAndTheReadoutTakesItsKey) {
  PatRec **p = square();
  addPatPoint(70, 60, p);
  click(makeDPt(70, 60));
  key(0x00, 'a');  /* closes the read-out */
  EXPECT_EQ(measureDistanceTool(makeDPt(20, 20)), 1);
  EXPECT_NEAR(gMeasureLength, hypot(50, 40) / 5, 1e-9);
  EXPECT_NEAR(gMeasureDX, 10, 1e-9);
  EXPECT_NEAR(gMeasureDY, 8, 1e-9);
  EventRecord e;
  EXPECT_FALSE(GetNextEvent(keyDownMask, &e));  /* the key went to the read-out */
}

TEST_F(MeasureTest, ToolSevenBetweenGradedVerticesShowsTheTableInsteadOfTheReadout) {
  PatRec **p = square();
  ASSERT_EQ(gradePat(p, [](int v, int s) { return makeDPt(v * (s - 2) * 0.5, 0); }), 1);
  click(makeDPt(120, 120));
  returnKey();  /* OK of the table */
  gMeasureLength = -1;
  EXPECT_EQ(measureDistanceTool(makeDPt(20, 20)), 1);
  EXPECT_EQ(gMeasureLength, -1);             /* no read-out */
  EXPECT_EQ(gMeasureArrays[0][0], nullptr);  /* the table's arrays are gone again */
  EXPECT_EQ(state()->pointList, nullptr);    /* and so are its marks */
  EXPECT_EQ(state()->editMode, 0);
}

// A termination request while the table is up: the frame's close ends the table (it has no
// Cancel; its second button turns the page back) instead of turning it for ever, and stays
// queued for the program.
TEST_F(MeasureTest, ATerminationRequestEndsTheGradedTable) {
  PatRec **p = square();
  ASSERT_EQ(gradePat(p, [](int v, int s) { return makeDPt(v * (s - 2) * 0.5, 0); }), 1);
  click(makeDPt(120, 120));
  tbNoteTerminationSignal();
  EXPECT_EQ(measureDistanceTool(makeDPt(20, 20)), 1);
  EXPECT_EQ(state()->editMode, 0);
  EXPECT_FALSE(IsDialog(FrontWindow())) << "the table is gone";
  EventRecord e;
  EXPECT_TRUE(EventAvail(highLevelEventMask, &e) && e.message == (uint32_t)kAECloseFrame) << "the close waits";
  tbTerminationAnswered();
  FlushEvents(everyEvent, 0);
}

TEST_F(MeasureTest, ImperialDocumentsShowInchesWithFractions) {
  (*gCurPatDoc)->units = kUnitsImperial;
  Str255 text;
  inchesToText(2.54 * 1.5, text, 52);
  EXPECT_NE(std::string((const char *)text + 1, text[0]).find("1 1/2"), std::string::npos);
  Str255 unit;
  GetIndString(unit, 1005, 4);
  EXPECT_EQ(std::string((const char *)unit + 1, unit[0]), "in");
}

class MeasureTableTest : public MeasureTest {
 protected:
  /* n sizes named S0, S1, ..., base b, length i + 1 in size i, dx 2i, dy 3i. */
  void sizes(int n, int b) {
    names.clear();
    for (int i = 0; i < n; i++) names.push_back("S" + std::to_string(i));
    zNames.clear();
    for (std::string &s : names) zNames.push_back(s.data());
    gMeasureSizeCount = n;
    gMeasureBaseSize = b;
    gMeasureSizeNames = zNames.data();
    ASSERT_EQ(allocMeasureArrays(), 1);
    for (int i = 0; i < n; i++) {
      gMeasureArrays[0][0][i] = i + 1;
      gMeasureArrays[0][1][i] = 2 * i;
      gMeasureArrays[0][2][i] = 3 * i;
    }
    computeMeasureDiffs();
  }
  std::string itemText(DialogPtr d, short item) {
    Str255 t;
    getItemText(d, item, t);
    return std::string((const char *)t + 1, t[0]);
  }
  std::vector<std::string> names;
  std::vector<char *> zNames;
};

TEST_F(MeasureTableTest, TwentySizesMakeTwoPagesTheSecondWithSixRows) {
  sizes(20, 10);
  EXPECT_EQ(measureLastPage(), 2);
  DialogPtr d = GetNewDialog(kMeasureTableDialogId, nullptr, (WindowPtr)-1);
  ASSERT_NE(d, nullptr);
  setupMeasurePage(d, 2, kMeasureAbsolute);
  for (short r = 0; r < 14; r++) {
    SCOPED_TRACE(r);
    EXPECT_EQ(itemText(d, (short)(8 + r)), r < 6 ? "S" + std::to_string(14 + r) : "");
    EXPECT_EQ(itemText(d, (short)(64 + r)), r < 6 ? "cm" : "");
  }
  /* Item 3 is dimmed on the last page: a click on it is not taken and Return ends. */
  auto hitOf = [&](short item) {
    short kind;
    Handle h;
    Rect box;
    GetDialogItem(d, item, &kind, &h, &box);
    Point g{(short)((box.top + box.bottom) / 2), (short)((box.left + box.right) / 2)};
    LocalToGlobalWindow(d, &g);
    headlessPostEvent(mouseDown, 0, g, 0);
    headlessPostEvent(mouseUp, 0, g, 0);
    returnKey();
    short hit = 0;
    ModalDialog(measureDialogFilter, &hit);
    FlushEvents(everyEvent, 0);
    return hit;
  };
  ShowWindow(d);
  EXPECT_EQ(hitOf(kMeasureItemNext), kMeasureItemOK);
  setupMeasurePage(d, 1, kMeasureAbsolute);
  EXPECT_EQ(itemText(d, 8 + 13), "S13");
  EXPECT_EQ(hitOf(kMeasureItemNext), kMeasureItemNext);
  EXPECT_EQ(hitOf(kMeasureItemPrev), kMeasureItemOK);
  clearMeasureItemProcs(d);
  DisposeDialog(d);
  enableMenuBar();
}

TEST_F(MeasureTableTest, TheKindsShowAbsoluteRelativeAndStepValues) {
  sizes(5, 2);
  /* length i + 1: relative i - 2, step 1 above the base, -1 below it, 0 in the base */
  const double rel[] = {-2, -1, 0, 1, 2}, step[] = {-1, -1, 0, 1, 1};
  for (int i = 0; i < 5; i++) {
    EXPECT_DOUBLE_EQ(gMeasureArrays[1][0][i], rel[i]);
    EXPECT_DOUBLE_EQ(gMeasureArrays[2][0][i], step[i]);
  }
  DialogPtr d = GetNewDialog(kMeasureTableDialogId, nullptr, (WindowPtr)-1);
  ASSERT_NE(d, nullptr);
  setupMeasurePage(d, 1, kMeasureStep);
  Str255 zero;
  inchesToText(0, zero, 52);
  const std::string z((const char *)zero + 1, zero[0]);
  EXPECT_EQ(itemText(d, 22 + 2), z);  /* the base row */
  EXPECT_EQ(itemText(d, 36 + 2), z);
  EXPECT_EQ(itemText(d, 50 + 2), z);
  Str255 three;
  inchesToText(3, three, 52);  /* dy step above the base: 3 */
  EXPECT_EQ(itemText(d, 50 + 3), std::string((const char *)three + 1, three[0]));

  /* F5's text: a title line, the header, then one tab-separated row per size. */
  printMeasureTableKey(d);
  Handle h = NewHandle(0);
  long offset = 0;
  const long n = GetScrap(h, FOUR_CC('T', 'E', 'X', 'T'), &offset);
  ASSERT_GT(n, 0);
  std::string all(*h, (size_t)n);
  DisposeHandle(h);
  for (char &c : all)
    if (c == '\r') c = '\n';
  std::istringstream in(all);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::stringstream ls(line);
    for (std::string c; std::getline(ls, c, '\t');) cells.push_back(c);
    rows.push_back(cells);
  }
  ASSERT_GE(rows.size(), 6u);  /* the title line, when there is a title, then the header */
  const size_t h0 = rows.size() - 6;
  ASSERT_EQ(rows[h0].size(), 4u);
  EXPECT_EQ(rows[h0][1], itemText(d, 5));
  for (int i = 0; i < 5; i++) {
    SCOPED_TRACE(i);
    const std::vector<std::string> &row = rows[h0 + 1 + (size_t)i];
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(row[0], "S" + std::to_string(i));
    EXPECT_NEAR(atof(row[1].c_str()), step[i], 1e-9);
    EXPECT_NEAR(atof(row[3].c_str()), i == 2 ? 0 : 3 * (i > 2 ? 1 : -1), 1e-9);
  }
  clearMeasureItemProcs(d);
  DisposeDialog(d);
  enableMenuBar();
}

TEST_F(MeasureTableTest, PathLengthsInEverySizeFollowTheGradeRules) {
  std::mt19937 rng(121);
  std::uniform_real_distribution<double> shift(-3, 3);
  for (int round = 0; round < 20; round++) {
    SCOPED_TRACE(round);
    /* A star of 5 to 9 points round (200, 200), every vertex graded in 5 sizes, base 2. */
    const int m = 5 + round % 5;
    std::vector<DPoint> pts;
    for (int i = 0; i < m; i++) {
      const double a = 2 * M_PI * i / m, r = i % 2 ? 60 : 100;
      pts.push_back(makeDPt(200 + r * cos(a), 200 + r * sin(a)));
    }
    PatRec **p = addPat(pts);
    std::vector<std::vector<DPoint>> graded(5, pts);
    for (int i = 0; i < m; i++) {
      VertexRec *v = getNthNode((*p)->outline, i);
      GRuleRec **rule = newGRule(2, 5);
      for (int s = 0; s < 5; s++) {
        const DPoint d = s == 2 ? makeDPt(0, 0) : makeDPt(shift(rng), shift(rng));
        (*rule)->deltas[s] = d;
        (*rule)->isExplicit[s] = 1;
        graded[(size_t)s][(size_t)i] = makeDPt(v->pos.x + 5 * d.x, v->pos.y + 5 * d.y);
      }
      v->gRule = rule;
    }
    ASSERT_EQ(buildGradedBounds(p), 1);
    gMeasureSizeCount = 5;
    gMeasureBaseSize = 2;
    ASSERT_EQ(allocMeasureArrays(), 1);
    const int from = round % m, steps = 1 + round % (m - 1);
    VertexRec *a1 = getNthNode((*p)->outline, from), *a2 = getNthNode(a1, steps);
    addGradedPathLengths(a1, a2, 1, 0);
    for (int s = 0; s < 5; s++) {
      double want = 0;
      for (int k = 0; k < steps; k++) {
        const DPoint u = graded[(size_t)s][(size_t)((from + k) % m)];
        const DPoint w = graded[(size_t)s][(size_t)((from + k + 1) % m)];
        want += hypot(w.x - u.x, w.y - u.y) / 5;
      }
      EXPECT_NEAR(gMeasureArrays[0][0][s], want, 1e-9) << "size " << s;
    }
    freeMeasureArrays();
    deletePat(p, 1);
  }
}

}  // namespace
