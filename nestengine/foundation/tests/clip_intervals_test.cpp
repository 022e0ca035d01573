// Segment clipping, directional gaps and free intervals along a direction.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <random>
#include <vector>

#include "nestengine/foundation/free_intervals.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/segment_clip.h"
#include "poly_fixtures.h"

namespace {

using polyfix::count;
using polyfix::rect;

// The pieces of one clip, as vectors of four doubles per piece.
struct Clip {
  std::vector<double> in, out;
};

Clip clip(const std::vector<double> &poly, std::vector<double> seg, int32_t mode) {
  double *pIn = nullptr, *pOut = nullptr;
  int32_t nIn = -1, nOut = -1;
  EXPECT_EQ(clip_segment_by_polygon(poly.data(), count(poly), seg.data(), mode, &pIn, &nIn, &pOut,
                                    &nOut),
            0);
  Clip c;
  if (nIn > 0) c.in.assign(pIn, pIn + 4 * nIn);
  if (nOut > 0) c.out.assign(pOut, pOut + 4 * nOut);
  EXPECT_EQ(nIn == 0, pIn == nullptr);
  EXPECT_EQ(nOut == 0, pOut == nullptr);
  free(pIn);
  free(pOut);
  return c;
}

void expect_pieces(const std::vector<double> &got, const std::vector<double> &want,
                   const char *zWhat) {
  ASSERT_EQ(got.size(), want.size()) << zWhat;
  for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], want[i], 1e-9) << zWhat << " " << i;
}

TEST(EngineClipSegment, PieceTables) {
  std::vector<double> sq = rect(0, 0, 10, 10);
  // The lowest corner of a diamond only touches the line y = 0; as vertex 1 and as vertex 0
  // (which edge 0 meets before the closing edge enters it) it must count the same: twice.
  std::vector<double> diamond1 = {10, 5, 5, 0, 0, 5, 5, 10};
  std::vector<double> diamond0 = {5, 0, 0, 5, 5, 10, 10, 5};
  // A tip at vertex 0 touching y = 0, and a lobe further right that crosses it at x 6 and 8.
  std::vector<double> lobe = {2, 0, 0, 4, 0, 10, 10, 10, 10, 4, 8, 4, 8, -5, 6, -5, 6, 4, 4, 4};
  struct Case {
    const char *zName;
    const std::vector<double> *pPoly;
    std::vector<double> seg;
    int32_t mode;
    std::vector<double> in, out;
  } cases[] = {
      {"across a square", &sq, {-5, 5, 15, 5}, CLIP_SEGMENT, {0, 5, 10, 5}, {-5, 5, 0, 5, 10, 5, 15, 5}},
      {"inside a square", &sq, {2, 5, 8, 5}, CLIP_SEGMENT, {2, 5, 8, 5}, {}},
      {"outside a square", &sq, {12, 5, 18, 5}, CLIP_SEGMENT, {}, {12, 5, 18, 5}},
      {"backwards across", &sq, {15, 5, -5, 5}, CLIP_SEGMENT, {10, 5, 0, 5}, {15, 5, 10, 5, 0, 5, -5, 5}},
      {"the line through a square", &sq, {2, 5, 8, 5}, CLIP_LINE, {0, 5, 10, 5}, {0, 5, 0, 5, 10, 5, 10, 5}},
      {"vertical through a square", &sq, {5, -1, 5, 11}, CLIP_SEGMENT, {5, 0, 5, 10}, {5, -1, 5, 0, 5, 10, 5, 11}},
      {"touching corner, vertex 1", &diamond1, {-5, 0, 15, 0}, CLIP_SEGMENT, {5, 0, 5, 0}, {-5, 0, 5, 0, 5, 0, 15, 0}},
      {"touching corner, vertex 0", &diamond0, {-5, 0, 15, 0}, CLIP_SEGMENT, {5, 0, 5, 0}, {-5, 0, 5, 0, 5, 0, 15, 0}},
      {"touching corner, line mode, vertex 0", &diamond0, {-5, 0, 15, 0}, CLIP_LINE, {5, 0, 5, 0}, {5, 0, 5, 0, 5, 0, 5, 0}},
      {"touch at vertex 0, then a crossing lobe", &lobe, {-1, 0, 11, 0}, CLIP_SEGMENT,
       {2, 0, 2, 0, 6, 0, 8, 0}, {-1, 0, 2, 0, 2, 0, 6, 0, 8, 0, 11, 0}},
      // The top edge lies on the line: its end vertex joins the crossings.
      {"along an edge", &sq, {-5, 10, 15, 10}, CLIP_LINE, {0, 10, 10, 10}, {0, 10, 0, 10, 10, 10, 10, 10}},
      // Q1 on the outline: a piece takes the side of its inner points, not the side of Q1.
      {"from the outline inwards", &sq, {0, 5, 5, 5}, CLIP_SEGMENT, {0, 5, 5, 5}, {}},
      {"from the outline outwards", &sq, {10, 5, 15, 5}, CLIP_SEGMENT, {}, {10, 5, 15, 5}},
      {"from a corner out along a side's line", &sq, {10, 10, 10, 20}, CLIP_SEGMENT,
       {10, 10, 10, 10}, {10, 10, 10, 20}},
      {"from the outline across", &sq, {0, 5, 15, 5}, CLIP_SEGMENT, {0, 5, 10, 5}, {10, 5, 15, 5}},
  };
  for (const Case &c : cases) {
    Clip got = clip(*c.pPoly, c.seg, c.mode);
    expect_pieces(got.in, c.in, c.zName);
    expect_pieces(got.out, c.out, c.zName);
  }
}

// Independent even-odd test of a point against an outline.
bool inside_by_parity(const std::vector<double> &p, double x, double y) {
  bool bIn = false;
  for (int i = 0, n = count(p); i < n; i++) {
    const double *a = &p[2 * i], *b = &p[2 * ((i + 1) % n)];
    if ((a[1] > y) != (b[1] > y) && x < a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1])) bIn = !bIn;
  }
  return bIn;
}

// Scan lines through the vertices of random outlines (touching or crossing there, vertex 0
// included): every piece of positive length lies on the side it is filed under.
TEST(EngineClipSegment, ScanLinesThroughVerticesKeepTheAlternation) {
  std::mt19937 rng(26);
  int nPieces = 0;
  for (int t = 0; t < 150; t++) {
    std::vector<double> poly = polyfix::random_star(rng, 0, 0, 30, 100, 4, 12);
    for (int v = 0; v < count(poly); v++) {
      double y = poly[2 * v + 1];
      bool bFlat = false;  // an edge lying on the line makes its own rules
      for (int i = 0; i < count(poly); i++)
        bFlat = bFlat || (poly[2 * i + 1] == y && poly[2 * ((i + 1) % count(poly)) + 1] == y);
      if (bFlat) continue;
      Clip c = clip(poly, {-200, y, 200, y}, CLIP_SEGMENT);
      for (int kind = 0; kind < 2; kind++) {
        const std::vector<double> &pieces = kind == 0 ? c.in : c.out;
        for (size_t k = 0; k < pieces.size(); k += 4) {
          if (fabs(pieces[k + 2] - pieces[k]) < 1e-6) continue;
          double mx = (pieces[k] + pieces[k + 2]) / 2;
          EXPECT_EQ(inside_by_parity(poly, mx, y), kind == 0)
              << "outline " << t << " vertex " << v << " piece at x " << mx;
          nPieces++;
        }
      }
    }
  }
  EXPECT_GT(nPieces, 1000);
}

TEST(EngineSegmentGap, DirectionsAndSlopes) {
  double gap, pt[2];
  const double a[] = {0, 0, 0, 1}, b[] = {5, -1, 5, 2};
  segment_gap_along_direction(a, b, 0.0, 0, &gap, pt);
  EXPECT_DOUBLE_EQ(gap, 5.0);
  EXPECT_DOUBLE_EQ(pt[0], 5.0);
  EXPECT_NEAR(pt[1], 0.0, 1e-12);
  segment_gap_along_direction(a, b, 0.0, 2, &gap, pt);
  EXPECT_DOUBLE_EQ(gap, 5.0);
  // Moving up towards a horizontal segment above.
  const double c[] = {0, 0, 2, 0}, d[] = {-1, 3, 3, 3};
  segment_gap_along_direction(c, d, M_PI / 2, 0, &gap, pt);
  EXPECT_NEAR(gap, 3.0, 1e-12);
  EXPECT_NEAR(pt[1], 3.0, 1e-12);
  // A slanted B: x = 10 + y.
  const double e[] = {0, 0, 0, 4}, f[] = {10, 0, 14, 4};
  segment_gap_along_direction(e, f, 0.0, 0, &gap, pt);
  EXPECT_DOUBLE_EQ(gap, 10.0);
  segment_gap_along_direction(e, f, 0.0, 2, &gap, pt);
  EXPECT_DOUBLE_EQ(gap, 14.0);
  // Not level with each other: the start values stay.
  const double far[] = {5, 10, 5, 12};
  segment_gap_along_direction(a, far, 0.0, 0, &gap, pt);
  EXPECT_EQ(gap, 1e99);
  EXPECT_EQ(pt[0], 1e99);
  segment_gap_along_direction(a, far, 0.0, 2, &gap, pt);
  EXPECT_EQ(gap, -1e99);
}

struct Intervals {
  std::vector<double> iv, contacts;
};

Intervals free_along(const std::vector<double> &m, const std::vector<double> &s, int32_t openS,
                     double dir, int32_t mode) {
  double *pIv = nullptr, *pC = nullptr;
  int32_t n = -1;
  EXPECT_EQ(free_intervals_along_direction(m.data(), count(m), nullptr, s.data(), count(s), openS,
                                           dir, mode, &pIv, &pC, &n),
            0);
  Intervals r;
  if (n > 0) {
    r.iv.assign(pIv, pIv + 2 * n);
    r.contacts.assign(pC, pC + 4 * n);
  }
  free(pIv);
  free(pC);
  return r;
}

TEST(EngineFreeIntervals, ObstacleContainerAndOpenChain) {
  std::vector<double> m = rect(0, 3, 2, 5);
  // A convex obstacle ahead: free before touching it and after passing it.
  Intervals r = free_along(m, rect(10, 0, 20, 10), 0, 0.0, FREE_OUTSIDE);
  ASSERT_EQ(r.iv.size(), 4u);
  EXPECT_EQ(r.iv[0], -1e99);
  EXPECT_NEAR(r.iv[1], 8.0, 1e-9);
  EXPECT_NEAR(r.iv[2], 20.0, 1e-9);
  EXPECT_EQ(r.iv[3], 1e99);
  EXPECT_EQ(r.contacts[0], 0.0);      // the sentinel's point
  EXPECT_NEAR(r.contacts[2], 10.0, 1e-9);  // the upper limit touches the obstacle's left side
  EXPECT_NEAR(r.contacts[4], 20.0, 1e-9);
  // The same along -x from the far side, and diagonally.
  r = free_along(rect(30, 3, 32, 5), rect(10, 0, 20, 10), 0, M_PI, FREE_OUTSIDE);
  ASSERT_EQ(r.iv.size(), 4u);
  EXPECT_NEAR(r.iv[1], 10.0, 1e-9);
  EXPECT_NEAR(r.iv[2], 22.0, 1e-9);

  // Inside a container: one interval between the walls.
  r = free_along(rect(2, 3, 4, 5), rect(0, 0, 20, 10), 0, 0.0, FREE_INSIDE);
  ASSERT_EQ(r.iv.size(), 2u);
  EXPECT_NEAR(r.iv[0], -2.0, 1e-9);
  EXPECT_NEAR(r.iv[1], 16.0, 1e-9);

  // Moving up through an obstacle whose closing edge is its floor: closed, the floor stops M
  // at 3; as an open chain only the far side limits it.
  std::vector<double> below = rect(12, -5, 14, -3), s = rect(10, 0, 20, 10);
  Intervals closed = free_along(below, s, 0, M_PI / 2, FREE_OUTSIDE);
  ASSERT_EQ(closed.iv.size(), 4u);
  EXPECT_NEAR(closed.iv[1], 3.0, 1e-9);
  EXPECT_NEAR(closed.iv[2], 15.0, 1e-9);
  Intervals open = free_along(below, s, 1, M_PI / 2, FREE_OUTSIDE);
  ASSERT_EQ(open.iv.size(), 2u);
  EXPECT_NEAR(open.iv[0], 15.0, 1e-9);
  EXPECT_EQ(open.iv[1], 1e99);
}

TEST(EngineFreeIntervals, IntersectAndPairLists) {
  const double a[] = {0, 5, 8, 10}, b[] = {5, 9};
  const double ca[] = {0, 0, 5, 0, 8, 0, 10, 0}, cb[] = {5, 1, 9, 1};
  double *pIv = nullptr, *pC = nullptr;
  int32_t n = -1;
  ASSERT_EQ(intersect_interval_lists(a, ca, 2, b, cb, 1, &pIv, &pC, &n), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(pIv[0], 5.0);  // the lists only touch at 5: a zero-length interval
  EXPECT_EQ(pIv[1], 5.0);
  EXPECT_EQ(pIv[2], 8.0);
  EXPECT_EQ(pIv[3], 9.0);
  EXPECT_EQ(pC[4 + 1], 0.0);  // 8 from A's contact
  EXPECT_EQ(pC[4 + 3], 1.0);  // 9 from B's contact
  free(pIv);
  free(pC);
  ASSERT_EQ(intersect_interval_lists(a, ca, 2, b, cb, 0, &pIv, &pC, &n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(pIv, nullptr);
  EXPECT_EQ(pC, nullptr);

  const int32_t kinds[] = {LIMIT_LOWER, LIMIT_UPPER, LIMIT_UPPER, LIMIT_LOWER, LIMIT_LOWER,
                           LIMIT_UPPER};
  int32_t *pPairs = nullptr, nPairs = -1;
  ASSERT_EQ(pair_interval_limits(nullptr, kinds, 6, &pPairs, &nPairs), 0);
  ASSERT_EQ(nPairs, 4);
  EXPECT_EQ(pPairs[0], 0);
  EXPECT_EQ(pPairs[1], 1);
  EXPECT_EQ(pPairs[2], 4);
  EXPECT_EQ(pPairs[3], 5);
  free(pPairs);
  ASSERT_EQ(pair_interval_limits(nullptr, kinds + 1, 2, &pPairs, &nPairs), 0);
  EXPECT_EQ(nPairs, 0);
  EXPECT_EQ(pPairs, nullptr);
}

}  // namespace
