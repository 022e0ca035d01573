// The vertex-pair measurements: numbered pairs with running totals, differences, straight
// pairs, many pairs (the records grow), mirror doubling, the table's rows and cells, and the
// tool through posted clicks.
#include "tooltest.h"

#include <math.h>

#include <string>

#include "design/tools/pairmeasure.h"
#include "geometry/vertex.h"
#include "patmodel/mirrorline.h"
#include "patmodel/ringutil.h"

namespace {

// Measures pairs of pattern vertices and checks the global records, the table built from them and
// the drawing. The first pair of a run starts the records afresh; each later pair appends a record
// of its own and then one for the running total, which refers to its two operands by index. The
// tool does the same from clicks, hands the table to gRunTableEditor and frees the records
// afterwards. The test rectangle is 100 by 50 units, which is 20 by 10 cm.
class PairMeasureTest : public ToolTest {
 protected:
  // The records and the table hook are global and outlive a test. savedEditor took the hook's
  // value when the fixture was built, before a test could replace it.
  void TearDown() override {
    freeMeasureRecords();
    gRunTableEditor = savedEditor;
    ToolTest::TearDown();
  }
  PatRec **rect() { return addPat({{20, 20}, {120, 20}, {120, 70}, {20, 70}}); }
  static std::string name(int32_t i) {
    return std::string((const char *)gMeasureRecs[i]->name + 1, gMeasureRecs[i]->name[0]);
  }
  // The second index of values picks the measure: 0 is the length, 1 the horizontal extent. The
  // value is read at the pattern's base size.
  static double length(int32_t i) { return gMeasureRecs[i]->values[0][0][gMeasureRecs[i]->baseSize]; }
  void (*savedEditor)(MeasureTableData *) = gRunTableEditor;
};

/* What the table window was given. */
std::vector<std::string> gRowTitles;
long gCols = 0;
// Stands in for the table window through gRunTableEditor, so the tool can run to its end without
// anyone to close a window.
void recordTable(MeasureTableData *t) {
  gRowTitles.clear();
  gCols = t->cols;
  for (long r = 0; r < t->rows; r++) {
    const unsigned char *s = ((Str31 *)*t->rowTitles)[r];
    gRowTitles.push_back(std::string((const char *)s + 1, s[0]));
  }
}

TEST_F(PairMeasureTest, PairsAreNumberedAndAddedUpIntoARunningTotal) {
  PatRec **p = rect();
  VertexRec *v[4];
  for (int i = 0; i < 4; i++) v[i] = getNthNode((*p)->outline, i);
  ASSERT_EQ(measureVertexPair(v[0], v[1], 1, kMeasureKindOutline, 0, 0, 1, 1), 1);  /* 20 cm */
  ASSERT_EQ(measureVertexPair(v[1], v[2], 1, kMeasureKindOutline, 0, 0, 0, 1), 1);  /* 10 cm */
  ASSERT_EQ(measureVertexPair(v[0], v[2], 1, kMeasureKindStraight, 0, 0, 0, 1), 1);
  // Three pairs give five records, because the second and third each bring a total as well.
  ASSERT_EQ(gMeasureRecCount, 5);
  const char *names[] = {"1", "2", "1+2", "3", "1+2+3"};
  for (int i = 0; i < 5; i++) EXPECT_EQ(name(i), names[i]);
  EXPECT_DOUBLE_EQ(length(2), 30);
  // The straight distance is the diagonal, hypot(100, 50) / 5, about 22.36 cm, where the outline
  // would give 30. The running total becomes about 52.36.
  EXPECT_NEAR(length(3), hypot(100, 50) / 5, 1e-9);
  EXPECT_NEAR(length(4), 30 + hypot(100, 50) / 5, 1e-9);
  // The last total adds record 2, the total "1+2", and record 3, the pair "3".
  EXPECT_EQ(gMeasureRecs[4]->op1, 2);
  EXPECT_EQ(gMeasureRecs[4]->op2, 3);

  MeasureTableData t;
  ASSERT_EQ(buildMeasureTableData(&t, 1), 1);
  // The intermediate total "1+2" has a record but no row; only the final total is listed, and its
  // row flag is set.
  EXPECT_EQ(t.rows, 4);  /* 1, 2, 3 and 1+2+3 */
  EXPECT_EQ(t.cols, 1);
  const char *rows[] = {"1", "2", "3", "1+2+3"};
  for (int r = 0; r < 4; r++) {
    const unsigned char *s = ((Str31 *)*t.rowTitles)[r];
    EXPECT_EQ(std::string((const char *)s + 1, s[0]), rows[r]);
    EXPECT_EQ(((uint8_t *)*t.rowFlags)[r], r == 3 ? 1 : 0);
  }
  Str255 want;
  inchesToText(30 + hypot(100, 50) / 5, want, 82);
  const unsigned char *cell = ((Str31 *)*t.cells)[3];
  EXPECT_EQ(std::string((const char *)cell + 1, cell[0]), std::string((const char *)want + 1, want[0]));
  disposeMeasureTableData(&t);
}

TEST_F(PairMeasureTest, ADifferenceIsNamedWithAMinus) {
  PatRec **p = rect();
  VertexRec *a = getNthNode((*p)->outline, 0), *b = a->next, *c = b->next;
  measureVertexPair(a, b, 1, kMeasureKindOutline, 0, 0, 1, 1);
  // A third argument of 0 subtracts the pair from the total: 20 - 10 = 10.
  measureVertexPair(b, c, 0, kMeasureKindOutline, 0, 0, 0, 1);
  ASSERT_EQ(gMeasureRecCount, 3);
  EXPECT_EQ(name(2), "1-2");
  EXPECT_DOUBLE_EQ(length(2), 10);
}

TEST_F(PairMeasureTest, TwoHundredPairsKeepEveryRecord) {
  PatRec **p = rect();
  VertexRec *a = getNthNode((*p)->outline, 0);
  for (int i = 0; i < 200; i++) ASSERT_EQ(measureVertexPair(a, a->next, 1, kMeasureKindOutline, 0, 0, i == 0, 1), 1);
  // 200 pairs and 199 totals. Pair n, from the second on, is record 2n - 3, so pair 200 is record
  // 397 and the final total follows it.
  ASSERT_EQ(gMeasureRecCount, 399);
  EXPECT_EQ(name(397), "200");
  EXPECT_DOUBLE_EQ(length(398), 200 * 20.0);
}

TEST_F(PairMeasureTest, AStretchFromTheMirrorLineIsDoubled) {
  PatRec **p = rect();
  /* The right edge (120, 20)-(120, 70) is the fold: a vertical mirror line. */
  ASSERT_EQ(setMirrorLineEdge(getNthNode((*p)->outline, 1)->outEdge), 1);
  VertexRec *top = getNthNode((*p)->outline, 0), *fold = top->next;
  int dl, dx, dy;
  // The stretch runs level from (20, 20) to the fold at x = 120. Its reflection continues it to
  // the other side, so length and horizontal extent double from 20 to 40 cm, but the vertical
  // extent does not.
  ASSERT_EQ(checkMirrorMeasure(top, fold, &dl, &dx, &dy), 1);
  EXPECT_EQ(dl, 1);
  EXPECT_EQ(dx, 1);
  EXPECT_EQ(dy, 0);
  ASSERT_EQ(measureVertexPair(top, fold, 1, kMeasureKindOutline, 0, 0, 1, 1), 1);
  EXPECT_TRUE(gMeasureRecs[0]->mirrored);
  EXPECT_DOUBLE_EQ(length(0), 40);
  EXPECT_DOUBLE_EQ(gMeasureRecs[0]->values[0][1][gMeasureRecs[0]->baseSize], 40);
  ASSERT_EQ(measureVertexPair(top, fold, 1, kMeasureKindOutline, 1, 0, 1, 1), 1);  /* no mirror */
  EXPECT_DOUBLE_EQ(length(0), 20);
}

/* A straight pair from the fold is drawn twice: between its vertices and, mirrored, across the
   fold, where nothing else is drawn; without the mirror only the first. */
TEST_F(PairMeasureTest, AMirroredStraightPairIsDrawnAcrossTheFoldToo) {
  PatRec **p = rect();
  ASSERT_EQ(setMirrorLineEdge(getNthNode((*p)->outline, 1)->outEdge), 1);  /* x = 120 */
  VertexRec *fold = getNthNode((*p)->outline, 1), *corner = getNthNode((*p)->outline, 3);
  // Converts a model point to its pixel: the global position less the window content's corner,
  // then row times width plus column.
  auto pixelAt = [&](DPoint m) {
    Rect content;
    GetWindowContentRect(w, &content);
    const Point g = globalOf(m);
    return pixelsOf(w)[(size_t)(g.v - content.top) * (size_t)(content.right - content.left) +
                       (size_t)(g.h - content.left)];
  };
  // The pair joins (20, 70) and (120, 20), whose midpoint is (70, 45). Mirrored at x = 120 that
  // lands at 240 - 70 = 170.
  const DPoint chord = makeDPt(70, 45), image = makeDPt(170, 45);
  for (int noMirror : {0, 1}) {
    SCOPED_TRACE(noMirror ? "no mirror" : "mirrored");
    // Drawing from the previous pass must be wiped before the reference pixels are read, or the
    // mirrored line would still be there in the pass without the mirror.
    SetPortWindowPort(w);
    SetOrigin(0, 0);
    EraseRect(&gPWinRects[0]);
    const uint32_t chordBefore = pixelAt(chord), imageBefore = pixelAt(image);
    ASSERT_EQ(measureVertexPair(corner, fold, 1, kMeasureKindStraight, noMirror, 0, 1, 1), 1);
    EXPECT_EQ(gMeasureRecs[0]->mirrored, noMirror ? 0 : 1);
    enterView();
    drawMeasureRecords();
    EXPECT_NE(pixelAt(chord), chordBefore);
    if (noMirror) EXPECT_EQ(pixelAt(image), imageBefore);
    else EXPECT_NE(pixelAt(image), imageBefore);
  }
}

TEST_F(PairMeasureTest, TheToolNumbersPairsAndShowsTheTable) {
  rect();
  gRunTableEditor = recordTable;
  gRowTitles.clear();
  const double zoom = state()->zoom;
  // With the start at (20, 20) these make three pairs. The inner vertices are clicked twice, once
  // to end a pair and once to start the next.
  for (DPoint q : {DPoint{120, 20}, DPoint{120, 20}, DPoint{120, 70}, DPoint{120, 70}, DPoint{20, 70}})
    click(q);
  key(0xF1, 'Z');  /* the wheel zooms in while the tool waits for a further pair */
  // A click away from the vertices ends the tool.
  click(makeDPt(300, 300));
  EXPECT_EQ(measureVertexPairsTool(makeDPt(20, 20)), 1);
  const std::vector<std::string> want = {"1", "2", "3", "1+2+3"};
  EXPECT_EQ(gRowTitles, want);
  EXPECT_EQ(gCols, 1);
  EXPECT_GT(state()->zoom, zoom);
  EXPECT_EQ(gMeasureRecCount, 0);  /* freed after the table */
  EXPECT_EQ(state()->editMode, 0);
  clearBeepLog();
  gRowTitles.clear();
  click(makeDPt(300, 300));
  // The first vertex is found but the second click hits none. The tool still returns 1, though
  // without a pair there is no table; a start away from any vertex returns 0 and beeps.
  EXPECT_EQ(measureVertexPairsTool(makeDPt(20, 20)), 1);  /* ends at once: no table */
  EXPECT_TRUE(gRowTitles.empty());
  EXPECT_EQ(measureVertexPairsTool(makeDPt(300, 300)), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepPairNoVertex);
}

}  // namespace
