/*
 * rectclip_test.cpp: the rectangle clipper against a brute-force clip: for triangles through
 * every combination of the nine regions around the rectangle (corner regions reached both
 * ways, so that runs between opposite corners pass on either side), dense samples of the
 * rectangle must lie in the clipped polygon exactly where they lie in the triangle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bufgeom.h"
#include "marker/app/prefs/rectclip.h"

using namespace buftest;

namespace {

/* The rectangle is (0, 0) to (10, 10). Points in each region. */
const Poly kRegionPts = {
    {5, 5},    {2, 8},                  /* inside */
    {-20, 3},  {30, 7},  {4, 25},  {6, -20}, /* left, right, above, below */
    {-5, 30},  {-30, 15},              /* left-above, reached from above and from the left */
    {15, 30},  {40, 15},               /* right-above */
    {-5, -30}, {-30, -5},              /* left-below */
    {15, -30}, {40, -5},               /* right-below */
};

double edgeDist(DPoint p, const Poly &q) { return distToPoly(p, q); }

TEST(RectClip, OutcodesOfTheNineRegions) {
  RectClip c;
  setClipRect(&c, 0, 0, 10, 10);
  struct Case {
    DPoint p;
    int code;
  };
  const Case cases[] = {{{5, 5}, 0},     {{-1, 5}, 4},    {{11, 5}, 1},    {{5, 11}, 2},
                        {{5, -1}, 8},    {{-1, 11}, 262}, {{-1, -1}, 268}, {{11, 11}, 259},
                        {{11, -1}, 265}, {{0, 10}, 0}};
  for (const Case &k : cases) EXPECT_EQ(outcode(&c, k.p), k.code) << k.p.x << "," << k.p.y;
}

TEST(RectClip, SegmentsAreCutAtTheSides) {
  RectClip c;
  setClipRect(&c, 0, 0, 10, 10);
  DPoint a = {-10, 5}, b = {5, 5};
  EXPECT_EQ(clipSegment(&c, &a, &b), kClipVisible | kClipStartMoved);
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(b.x, 5);
  a = {-10, 20}, b = {20, -10}; /* through the rectangle's diagonal corners */
  EXPECT_EQ(clipSegment(&c, &a, &b) & kClipVisible, kClipVisible);
  EXPECT_NEAR(a.x, 0, 1e-12);
  EXPECT_NEAR(a.y, 10, 1e-12);
  EXPECT_NEAR(b.x, 10, 1e-12);
  EXPECT_NEAR(b.y, 0, 1e-12);
  a = {-10, 15}, b = {15, 30};
  EXPECT_EQ(clipSegment(&c, &a, &b), 0);
}

TEST(RectClip, EveryRegionTriangleMatchesTheBruteForceClip) {
  const int n = (int)kRegionPts.size();
  long checked = 0;
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < n; j++) {
      for (int k = 0; k < n; k++) {
        const Poly tri = {kRegionPts[i], kRegionPts[j], kRegionPts[k]};
        if (std::fabs(area(tri)) < 1) continue;
        Poly closed = tri;
        closed.push_back(tri[0]);
        std::vector<DPoint> out(clipCapacity((long)closed.size()));
        RectClip c;
        setClipRect(&c, 0, 0, 10, 10);
        const long m = clipPolygon(&c, closed.data(), (long)closed.size(), out.data());
        Poly clipped(out.begin(), out.begin() + (m > 0 ? m - 1 : 0));
        const double want = clipperBoxArea(tri, 0, 0, 10, 10);
        EXPECT_NEAR(std::fabs(area(clipped)), want, 1e-5) << i << " " << j << " " << k;
        for (int sx = 0; sx < 40; sx++) {
          for (int sy = 0; sy < 40; sy++) {
            const DPoint p = {0.125 + sx * 0.25, 0.125 + sy * 0.25};
            if (edgeDist(p, tri) < 1e-3 || (!clipped.empty() && edgeDist(p, clipped) < 1e-3)) continue;
            const bool want = inside(p, tri), got = !clipped.empty() && inside(p, clipped);
            if (want != got) {
              ADD_FAILURE() << "triangle " << i << " " << j << " " << k << " at " << p.x << "," << p.y;
              sx = sy = 40;
            }
          }
        }
        checked++;
      }
    }
  }
  EXPECT_GT(checked, 1500);
}

TEST(RectClip, SpikesAndRepeatsAlongTheSidesAreDropped) {
  /* Along the top side out to (8, 10) and back, with a repeated point. */
  Poly pts = {{0, 0}, {10, 0}, {10, 10}, {8, 10}, {9, 10}, {9, 10}, {0, 10}, {0, 0}};
  const long m = dropClipSpikes(pts.data(), (long)pts.size());
  ASSERT_EQ(m, 6); /* (9, 10) stays: it lies between its neighbours */
  pts.resize(m);
  EXPECT_EQ(pts.front().x, pts.back().x);
  EXPECT_EQ(pts.front().y, pts.back().y);
  EXPECT_DOUBLE_EQ(area(Poly(pts.begin(), pts.end() - 1)), 100);
}

}  // namespace
