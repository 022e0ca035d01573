/*
 * layoutcheck_test.cpp: the layout check finds a planted overlap of 1e-3 of the smaller area
 * and a vertex 0.01 beyond the width, passes touching rectangles, and rebuilds a polygon by
 * the interface's flip, turn and move about vertex 0.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "marker/nesting/layoutcheck/layoutcheck.h"

namespace {

struct Layout {
  std::vector<std::vector<double>> pts;
  std::vector<const double *> ptrs;
  std::vector<int32_t> counts, placed, flip;
  std::vector<double> x, y, rot;
  void add(std::vector<double> p, double tx, double ty, double r = 0, int32_t f = 0) {
    pts.push_back(std::move(p));
    counts.push_back((int32_t)pts.back().size() / 2);
    placed.push_back(1);
    x.push_back(tx);
    y.push_back(ty);
    rot.push_back(r);
    flip.push_back(f);
  }
  LayoutInput input(double width) {
    ptrs.clear();
    for (auto &p : pts) ptrs.push_back(p.data());
    return LayoutInput{ptrs.data(), counts.data(), (int32_t)pts.size(), placed.data(),
                       x.data(), y.data(), rot.data(), flip.data(), width};
  }
};

std::vector<double> rect(double w, double h) { return {0, 0, w, 0, w, h, 0, h}; }

}  // namespace

TEST(LayoutCheck, TouchingRectanglesPass) {
  Layout l;
  l.add(rect(10, 5), 0, 0);
  l.add(rect(10, 5), 10, 0);
  l.add(rect(20, 5), 0, 5);
  l.add(rect(5, 10), 30, 0, 90);  /* turned about vertex 0: spans x 20..30 */
  LayoutReport r = checkLayout(l.input(10));
  EXPECT_TRUE(r.legal()) << (r.findings.empty() ? "" : r.findings[0]);
}

TEST(LayoutCheck, PlantedOverlapAndVertexBeyondTheWidth) {
  struct Case {
    double dx, dy, width;
    int32_t overlaps, outside;
  };
  /* A 10 x 10 square beside another: moved into it by 0.01 gives 0.1 = 1e-3 of 100. */
  for (const Case c : {Case{-0.01, 0, 10, 1, 0}, Case{0, 0.01, 10, 0, 2},
                       Case{0, 0, 10, 0, 0}, Case{0, 0, 9.99, 0, 4}}) {
    SCOPED_TRACE(c.dx);
    SCOPED_TRACE(c.dy);
    Layout l;
    l.add(rect(10, 10), 0, 0);
    l.add(rect(10, 10), 10 + c.dx, c.dy);
    LayoutReport r = checkLayout(l.input(c.width));
    EXPECT_EQ(r.overlaps, c.overlaps);
    EXPECT_EQ(r.outside, c.outside);
  }
}

TEST(LayoutCheck, FlipTurnAndMoveAboutVertexZero) {
  Layout l;
  /* Vertex 0 at (2, 1): mirrored about the horizontal line through it, turned a quarter. */
  l.add({2, 1, 6, 1, 6, 3}, 10, 20, 90, 1);
  std::vector<double> p = placedLayoutPolygon(l.input(100), 0);
  const std::vector<double> expected = {12, 21, 12, 25, 14, 25};
  ASSERT_EQ(p.size(), expected.size());
  for (size_t k = 0; k < p.size(); k++) EXPECT_NEAR(p[k], expected[k], 1e-9) << k;
  l.placed[0] = 0;
  EXPECT_TRUE(placedLayoutPolygon(l.input(100), 0).empty());
}

/* Coordinates a damaged file can carry (far beyond any fabric, or no numbers at all) are
   findings of their own: the polygon counts as outside and never reaches Clipper, which would
   throw; the other pieces are still checked. */
TEST(LayoutCheck, CoordinatesBeyondTheCheckedRangeAreFindingsNotFaults) {
  const double kBad[] = {1e20, -4e18, 1e300, (double)NAN, (double)INFINITY};
  for (const double bad : kBad) {
    SCOPED_TRACE(bad);
    Layout l;
    l.add(rect(10, 10), 0, 0);
    l.add(rect(10, 10), 5, 0);  /* overlaps the first */
    l.add({0, 0, bad, 0, 10, 10}, 0, 0);
    LayoutReport r{};
    ASSERT_NO_THROW(r = checkLayout(l.input(20)));
    EXPECT_EQ(r.overlaps, 1);
    EXPECT_EQ(r.outside, 1);
    EXPECT_FALSE(r.legal());
  }
}
