// The label search grid: node order and cell rounding, the scan's scoring, ties and early
// stop, and the anchor corner in both programs, against a rectangle as the piece.
#include <gtest/gtest.h>

#include <vector>

#include "output/plot/labelgrid.h"
#include "services/ui/memfail.h"
#include "services/util/program.h"

namespace {

struct Piece {
  double left, top, right, bottom;
  mutable int calls = 0;
};

bool inside(const Piece &p, double x, double y) {
  return x > p.left && x < p.right && y > p.top && y < p.bottom;
}

/* The eight probe points of the rectangle counted inside the piece. */
int rectProbe(double left, double top, double right, double bottom, const void *piece) {
  const Piece &p = *(const Piece *)piece;
  p.calls++;
  const double mx = (left + right) / 2, my = (top + bottom) / 2;
  const double pts[8][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom},
                            {mx, top},   {mx, bottom}, {left, my},      {right, my}};
  int n = 0;
  for (const auto &q : pts) n += inside(p, q[0], q[1]);
  return n;
}

std::vector<LabelGridPt> nodes(LabelGridRec **g) {
  return std::vector<LabelGridPt>((*g)->nodes, (*g)->nodes + (*g)->count);
}

class LabelGrid : public ::testing::Test {
 protected:
  void TearDown() override {
    gProgram = kProgramDesign;
    gMemFailed = 0;
  }
};

TEST_F(LabelGrid, NodesRunColumnByColumnFromTheFarCornerWithRoundedCells) {
  int32_t cw = 0, ch = 0;
  LabelGridRec **g = makeLabelGrid({0, 0, 100, 60}, 1, &cw, &ch);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(cw, 50);
  EXPECT_EQ(ch, 30);
  ASSERT_EQ((*g)->count, 1);
  EXPECT_EQ((*g)->nodes[0].h, 50);
  EXPECT_EQ((*g)->nodes[0].v, 30);
  disposeLabelGrid(g);

  g = makeLabelGrid({10, 20, 110, 80}, 2, &cw, &ch);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(cw, 25);
  EXPECT_EQ(ch, 15);
  std::vector<LabelGridPt> n = nodes(g);
  ASSERT_EQ(n.size(), 9u);
  const int32_t expect[9][2] = {{85, 65}, {85, 50}, {85, 35}, {60, 65}, {60, 50},
                                {60, 35}, {35, 65}, {35, 50}, {35, 35}};
  for (int i = 0; i < 9; i++) {
    EXPECT_EQ(n[i].h, expect[i][0]) << i;
    EXPECT_EQ(n[i].v, expect[i][1]) << i;
  }
  disposeLabelGrid(g);

  // Halves away from zero, and a box given the other way round has the same cells.
  g = makeLabelGrid({50, 0, 40, 6}, 2, &cw, &ch);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(cw, 3) << "10 / 4 = 2.5";
  EXPECT_EQ(ch, 2) << "6 / 4 = 1.5";
  EXPECT_EQ((*g)->nodes[0].h, 50 + 3 * 3);
  disposeLabelGrid(g);

  // A grid too fine to hold is refused as a shortage, and scanning nothing finds nothing.
  EXPECT_EQ(makeLabelGrid({0, 0, 30000, 30000}, 16, &cw, &ch), nullptr);
  EXPECT_EQ(gMemFailed, 1);
  int best = 0;
  DPoint a = {7, 7};
  Piece p{0, 0, 100, 100};
  EXPECT_EQ(scanLabelCells(nullptr, 10, 10, rectProbe, &p, 0, 0, &best, &a), 0);
  EXPECT_EQ(a.x, 7);
  disposeLabelGrid(nullptr);
}

TEST_F(LabelGrid, TheScanStopsAtTheFirstFitAndPicksTheCornerByDirectionAndOrientation) {
  int32_t cw, ch;
  LabelGridRec **g = makeLabelGrid({0, 0, 100, 100}, 2, &cw, &ch);
  ASSERT_NE(g, nullptr);
  // The piece covers the lower right quarter only: the first node (75, 75) fits a 10 x 20
  // label, so the scan ends there.
  Piece p{50, 50, 100, 100};
  struct Case {
    ProgramKind program;
    int orientation, vertical;
    double x, y;
  };
  const Case cases[] = {
      {kProgramDesign, 0, 0, 65, 80},  {kProgramDesign, 0, 1, 85, 80},
      {kProgramDesign, 2, 0, 65, 70},  {kProgramDesign, 2, 1, 65, 80},
      {kProgramMarker, 2, 0, 65, 80},  {kProgramMarker, 2, 1, 85, 80},
  };
  for (const Case &c : cases) {
    gProgram = c.program;
    int best = 0;
    DPoint a = {0, 0};
    p.calls = 0;
    EXPECT_EQ(scanLabelCells(g, 10, 20, rectProbe, &p, c.orientation, c.vertical, &best, &a), 1);
    EXPECT_EQ(best, 8);
    EXPECT_EQ(p.calls, 1);
    EXPECT_EQ(a.x, c.x) << c.program << c.orientation << c.vertical;
    EXPECT_EQ(a.y, c.y) << c.program << c.orientation << c.vertical;
  }
  gProgram = kProgramDesign;

  // Too large to fit anywhere: every node is scored, the first best one is kept, and a best
  // score carried in is only beaten, never matched.
  int best = 0;
  DPoint a = {0, 0};
  p.calls = 0;
  EXPECT_EQ(scanLabelCells(g, 60, 60, rectProbe, &p, 0, 0, &best, &a), 0);
  EXPECT_EQ(p.calls, 9);
  EXPECT_EQ(best, 1) << "one probe point at most lies inside";
  // The first node's rectangle has none inside; the second's (round (75, 50)) has its bottom
  // midpoint inside, and the later ones with one only tie.
  EXPECT_EQ(a.x, 45);
  EXPECT_EQ(a.y, 80);
  DPoint kept = {1, 2};
  EXPECT_EQ(scanLabelCells(g, 60, 60, rectProbe, &p, 0, 0, &best, &kept), 0);
  EXPECT_EQ(kept.x, 1);
  disposeLabelGrid(g);
}

}  // namespace
