/*
 * convex_decomposition_test.cpp: convex pieces and the vertices a point sees.
 *
 * Every decomposition is checked the same way: each piece is convex and clockwise, the piece
 * areas add up to the input's, the Clipper union of the pieces is the input, no two pieces
 * overlap (Clipper again), and every piece vertex is the input vertex its index map names, with
 * the cut marks exactly on the edges that are not input edges. The inputs are shapes that are
 * not star-shaped: combs, spirals, random simple polygons and the outlines of the ESICUP
 * strip-packing instances. Visibility is checked against a brute-force test that samples the
 * segment to each vertex.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "clipper_oracle.h"
#include "hg_test_shapes.h"
#include "hg_test_support.h"
#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/tests/strip_packing_outlines.h"
#include "nestengine/hodographs/convex_decomposition.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

int32_t decode(int32_t v) { return v < 0 ? -1 - v : v; }

void free_pieces(double **aaPieces, double **aaAngles, int32_t **aaMaps, int32_t *aCounts,
                 int32_t nPieces) {
  for (int32_t i = 0; i < nPieces; i++) {
    ne_free(aaPieces[i]);
    if (aaAngles) ne_free(aaAngles[i]);
    if (aaMaps) ne_free(aaMaps[i]);
  }
  ne_free(aaPieces);
  ne_free(aaAngles);
  ne_free(aaMaps);
  ne_free(aCounts);
}

/* Decomposes the polygon and checks the pieces; the number of pieces (-1: failed). */
int32_t check_decomposition(const Points &polygon, const std::string &what) {
  SCOPED_TRACE(what);
  int32_t n = point_count(polygon);
  double **aaPieces = nullptr, **aaAngles = nullptr;
  int32_t *aCounts = nullptr, **aaMaps = nullptr, nPieces = 0;
  std::vector<double> angles(n);
  inner_angles(polygon.data(), n, angles.data(), nullptr);
  int32_t rc = decompose_concave_to_convex(polygon.data(), n, angles.data(), &aaPieces, &nPieces,
                                           &aCounts, &aaAngles, &aaMaps);
  EXPECT_EQ(rc, 0);
  if (rc != 0) return -1;
  double area = signed_area(polygon), sum = 0.0;
  ClipperLib::Paths pieces;
  for (int32_t i = 0; i < nPieces; i++) {
    int32_t m = aCounts[i];
    const double *a = aaPieces[i];
    EXPECT_GE(m, 3) << "piece " << i;
    double pieceArea = signed_area(points_of(a, m));
    EXPECT_GT(pieceArea, 0.0) << "piece " << i << " runs clockwise";
    sum += pieceArea;
    for (int32_t k = 0; k < m; k++) {
      const double *p0 = a + 2 * ((k + m - 1) % m), *p1 = a + 2 * k, *p2 = a + 2 * ((k + 1) % m);
      double turn = (p1[0] - p0[0]) * (p2[1] - p1[1]) - (p1[1] - p0[1]) * (p2[0] - p1[0]);
      EXPECT_LE(turn, 1e-9 * (1.0 + area)) << "piece " << i << " is convex at " << k;
      EXPECT_NEAR(aaAngles[i][k], vertex_angle_of_coords(p0[0], p0[1], p1[0], p1[1], p2[0], p2[1], 1, 6), 1e-9);
      int32_t v = decode(aaMaps[i][k]), w = decode(aaMaps[i][(k + 1) % m]);
      if (v < 0 || v >= n || w < 0 || w >= n) {
        ADD_FAILURE() << "index map out of range";
        continue;
      }
      EXPECT_EQ(a[2 * k], polygon[2 * v]);
      EXPECT_EQ(a[2 * k + 1], polygon[2 * v + 1]);
      bool bInputEdge = w == (v + 1) % n;
      EXPECT_EQ(aaMaps[i][k] < 0, !bInputEdge) << "piece " << i << " edge " << k;
    }
    pieces.push_back(clipper_path(a, m));
  }
  EXPECT_NEAR(sum, area, 1e-9 * area);
  ClipperLib::Paths input = {clipper_path(polygon.data(), n)};
  EXPECT_LE(clipper_paths_area(clipper_op(ClipperLib::ctXor, clipper_op(ClipperLib::ctUnion, pieces, {}), input)),
            1e-6 * area);
  for (int32_t i = 0; i < nPieces; i++) {
    for (int32_t j = i + 1; j < nPieces; j++) {
      EXPECT_LE(clipper_paths_area(clipper_op(ClipperLib::ctIntersection, {pieces[i]}, {pieces[j]})),
                1e-6 * area)
          << "pieces " << i << " and " << j;
    }
  }
  free_pieces(aaPieces, aaAngles, aaMaps, aCounts, nPieces);
  return nPieces;
}

/* Brute force: the segment from P to vertex j runs inside (boundary included), by sampling. */
bool brute_visible(const Points &poly, double px, double py, int32_t j) {
  int32_t n = point_count(poly);
  double qx = poly[2 * j], qy = poly[2 * j + 1];
  for (int s = 1; s < 400; s++) {
    double t = s / 400.0, x = px + t * (qx - px), y = py + t * (qy - py);
    if (point_in_polygon(x, y, poly.data(), n, 7, nullptr) == 0) return false;
  }
  /* A thin spike can slip between samples; a proper crossing cannot. */
  for (int32_t i = 0; i < n; i++) {
    double p[2] = {px, py};
    if (segments_cross(p, &poly[2 * j], &poly[2 * i], &poly[2 * ((i + 1) % n)])) {
      const double *a = &poly[2 * i], *b = &poly[2 * ((i + 1) % n)];
      auto far = [&](const double *c) {
        return fabs((qx - px) * (c[1] - py) - (qy - py) * (c[0] - px)) > 1e-6;
      };
      if (far(a) && far(b)) return false;
    }
  }
  return true;
}

/* The flags of every vertex seen from (px, py) against the brute force; 0 when it agrees. */
int32_t visibility_mismatches(const Points &poly, double px, double py) {
  int32_t n = point_count(poly);
  int32_t *aFlags = nullptr, *aVisible = nullptr, nVisible = 0;
  double *aVisiblePts = nullptr;
  EXPECT_EQ(polygon_visible_segments(poly.data(), n, px, py, nullptr, nullptr, nullptr, &aFlags,
                                     &aVisiblePts, &aVisible, &nVisible),
            0);
  if (!aFlags) return n;
  int32_t wrong = 0, flagged = 0;
  for (int32_t j = 0; j < n; j++) {
    bool bSame = fabs(poly[2 * j] - px) < 1e-12 && fabs(poly[2 * j + 1] - py) < 1e-12;
    wrong += (aFlags[j] != 0) != (bSame || brute_visible(poly, px, py, j));
    flagged += aFlags[j];
  }
  EXPECT_EQ(flagged, nVisible);
  for (int32_t k = 0; k < nVisible; k++) {
    EXPECT_EQ(aFlags[aVisible[k]], 1);
    EXPECT_EQ(aVisiblePts[2 * k], poly[2 * aVisible[k]]);
    /* In boundary order: the indices rise, wrapping once. */
    if (k >= 1) {
      EXPECT_GT((aVisible[k] - aVisible[0] + n) % n, (aVisible[k - 1] - aVisible[0] + n) % n);
    }
  }
  ne_free(aFlags);
  ne_free(aVisible);
  ne_free(aVisiblePts);
  return wrong;
}

const Points kUShape = {0, 0, 0, 10, 3, 10, 3, 3, 7, 3, 7, 10, 10, 10, 10, 0};

/* ------------------------------------------------------------------------------------------ */

TEST(ConvexDecomposition, TableOfShapes) {
  struct Case {
    const char *what;
    Points polygon;
    int32_t pieces;  /* -1: not fixed */
  } cases[] = {
      {"convex square", {0, 0, 0, 1, 1, 1, 1, 0}, 1},
      {"L with one reflex vertex", {0, 0, 0, 4, 2, 4, 2, 2, 4, 2, 4, 0}, 2},
      /* The diagonal between the two pinches removes both reflex angles and is preferred to
         the first vertex the upper pinch sees, which would leave three pieces. */
      {"pinched rectangle", {0, 0, 0, 4, 2, 3, 4, 4, 4, 0, 2, 1}, 2},
      /* The pinch sees no vertex in its window, only the bottom edge: three pieces around
         the window. */
      {"pinch over a bare edge", {0, 0, 0, 10, 4, 10, 5, 6, 6, 10, 10, 10, 10, 0}, 3},
      /* A box with an octagon cut out along a slit from the box's left side: the slit's ends
         appear twice, and a cut from below the slit must go to the lower copy. */
      {"box with a slit-in octagon hole",
       {0, 0, 0, 6.1833899894033415, 2, 6.1833899894033415, 3.3244304316806996,
        3.8101619974660785, 5.3494362626194345, 2, 7.5054098208717797, 3.5927597783896035,
        9.7159844491909695, 5.3262205679038779, 8.8007583417317967, 8.1914108042135449,
        6.0536612353242667, 8.3392239641691948, 3.8635167500219367, 8.1449323549849026, 2,
        6.1833899894033415, 0, 6.1833899894033415, 0, 10.339223964169195, 11.715984449190969,
        10.339223964169195, 11.715984449190969, 0},
       -1},
      {"U-shape", kUShape, -1},
      {"comb of 15 teeth", comb(15), -1},
      {"spiral", spiral(), -1},
  };
  for (const Case &c : cases) {
    int32_t got = check_decomposition(c.polygon, c.what);
    if (c.pieces >= 0) {
      EXPECT_EQ(got, c.pieces) << c.what;
    }
  }
}

TEST(ConvexDecomposition, ConvexPolygonComesBackUnchanged) {
  Points hexagon;
  for (int i = 0; i < 6; i++) hexagon.insert(hexagon.end(), {cos(-i * M_PI / 3), sin(-i * M_PI / 3)});
  double **aaPieces = nullptr;
  int32_t *aCounts = nullptr, **aaMaps = nullptr, nPieces = 0;
  ASSERT_EQ(decompose_concave_to_convex(hexagon.data(), 6, nullptr, &aaPieces, &nPieces, &aCounts,
                                        nullptr, &aaMaps),
            0);
  ASSERT_EQ(nPieces, 1);
  expect_same_points(points_of(aaPieces[0], aCounts[0]), hexagon, 0.0);
  for (int32_t k = 0; k < 6; k++) EXPECT_EQ(aaMaps[0][k], k);
  free_pieces(aaPieces, nullptr, aaMaps, aCounts, nPieces);
}

TEST(ConvexDecomposition, RandomSimplePolygons) {
  std::mt19937 rng(30);
  std::uniform_int_distribution<int> size(6, 30);
  for (int trial = 0; trial < 150; trial++) {
    Points p = random_simple_polygon(rng, size(rng));
    check_decomposition(p, "random polygon " + std::to_string(trial));
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(ConvexDecomposition, StripPackingOutlines) {
#ifdef VESTAMO_HAVE_STRIP_PACKING
  std::vector<std::vector<double>> outlines = polyfix::load_strip_packing_outlines();
  if (outlines.empty()) GTEST_SKIP() << "no strip-packing instances";
  for (size_t i = 0; i < outlines.size(); i++) {
    check_decomposition(outlines[i], "outline " + std::to_string(i));
    if (::testing::Test::HasFailure()) break;
  }
#else
  GTEST_SKIP() << "nlohmann-json is not installed";
#endif
}

/* A reflex angle the outline does not have: no vertex lies on one side of the window, so the
   three-piece cut finds no target and the call stops with nothing handed out. */
TEST(ConvexDecomposition, AnglesThatDoNotFitTheOutlineStopTheCut) {
  Points square = {0, 0, 0, 1, 1, 1, 1, 0};
  double angles[4] = {4.0, M_PI / 2, M_PI / 2, M_PI / 2};
  double **aaPieces = nullptr;
  int32_t *aCounts = nullptr, nPieces = -1;
  EXPECT_EQ(decompose_concave_to_convex(square.data(), 4, angles, &aaPieces, &nPieces, &aCounts,
                                        nullptr, nullptr),
            99);
  EXPECT_EQ(last_error_text(), "Sicherheitsabbruch da target-Var -1");
  EXPECT_EQ(last_error_name(), "decompose_concave_to_convex");
  EXPECT_EQ(nPieces, 0);
  EXPECT_TRUE(!aaPieces && !aCounts);
}

TEST(ConvexDecomposition, FailuresHandNothingOut) {
  Points p = comb(6);
  sweepAllocationFailures(ne_alloc_fail_after, ne_alloc_fault_fired, [&](AllocationSweep &sweep) {
    double **aaPieces = nullptr, **aaAngles = nullptr;
    int32_t *aCounts = nullptr, **aaMaps = nullptr, nPieces = -1;
    int32_t rc = sweep.run([&] {
      return decompose_concave_to_convex(p.data(), point_count(p), nullptr, &aaPieces, &nPieces,
                                         &aCounts, &aaAngles, &aaMaps);
    });
    bool bFired = sweep.fired();
    if (!bFired) {
      EXPECT_EQ(rc, 0);
      free_pieces(aaPieces, aaAngles, aaMaps, aCounts, nPieces);
      return;
    }
    EXPECT_EQ(rc, 99);
    EXPECT_EQ(nPieces, 0);
    EXPECT_TRUE(!aaPieces && !aCounts && !aaAngles && !aaMaps);
  });
}

/* ------------------------------------------------------------------------------------------ */

TEST(PolygonVisibility, FlagsAgreeWithBruteForce) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> size(5, 25);
  std::vector<Points> shapes = {kUShape, comb(5), spiral()};
  for (int i = 0; i < 40; i++) shapes.push_back(random_simple_polygon(rng, size(rng)));
  for (size_t s = 0; s < shapes.size(); s++) {
    const Points &p = shapes[s];
    for (int32_t v = 0; v < point_count(p); v++) {
      EXPECT_EQ(visibility_mismatches(p, p[2 * v], p[2 * v + 1]), 0) << "shape " << s << " vertex " << v;
    }
  }
  /* Points inside. */
  EXPECT_EQ(visibility_mismatches(kUShape, 1.5, 8.0), 0);
  EXPECT_EQ(visibility_mismatches(comb(5), 4.5, 1.0), 0);
}

TEST(PolygonVisibility, BoundaryRunsEndWhereTheSightLineLeaves) {
  /* From inside the left arm of the U the notch hides the right arm: one run, from the point
     where the sight line past the notch corner (3, 3) meets the bottom, round to that corner. */
  double **aaChains = nullptr;
  int32_t *aLengths = nullptr, nChains = 0;
  ASSERT_EQ(polygon_visible_segments(kUShape.data(), 8, 1.5, 8.0, &aaChains, &aLengths, &nChains,
                                     nullptr, nullptr, nullptr, nullptr),
            0);
  ASSERT_EQ(nChains, 1);
  expect_same_points(points_of(aaChains[0], aLengths[0]), {3.9, 0, 0, 0, 0, 10, 3, 10, 3, 3}, 1e-12);
  ne_free(aaChains[0]);
  ne_free(aaChains);
  ne_free(aLengths);
  /* A convex outline seen from inside is one run of all its vertices. */
  Points square = {0, 0, 0, 2, 2, 2, 2, 0};
  ASSERT_EQ(polygon_visible_segments(square.data(), 4, 1.0, 1.0, &aaChains, &aLengths, &nChains,
                                     nullptr, nullptr, nullptr, nullptr),
            0);
  ASSERT_EQ(nChains, 1);
  expect_same_cycle(points_of(aaChains[0], aLengths[0]), square, 1e-12);
  ne_free(aaChains[0]);
  ne_free(aaChains);
  ne_free(aLengths);
}

TEST(PolygonVisibility, PointOutsideTheHeightIsAnError) {
  int32_t *aFlags = nullptr;
  int32_t nVisible = 7;
  EXPECT_EQ(polygon_visible_segments(kUShape.data(), 8, 5.0, 11.0, nullptr, nullptr, nullptr,
                                     &aFlags, nullptr, nullptr, &nVisible),
            99);
  EXPECT_EQ(last_error_text(), "(PROBLEM) Keine Startloesung gefunden.");
  EXPECT_EQ(last_error_name(), "polygon_visible_segments");
  EXPECT_EQ(aFlags, nullptr);
  EXPECT_EQ(nVisible, 0);
  EXPECT_EQ(polygon_visible_segments(kUShape.data(), 0, 5.0, 5.0, nullptr, nullptr, nullptr,
                                     &aFlags, nullptr, nullptr, &nVisible),
            99);
}

TEST(PolygonVisibility, FailedAllocationsHandNothingOut) {
  Points p = comb(4);
  sweepAllocationFailures(ne_alloc_fail_after, ne_alloc_fault_fired, [&](AllocationSweep &sweep) {
    double **aaChains = nullptr, *aPts = nullptr;
    int32_t *aLengths = nullptr, nChains = -1, *aFlags = nullptr, *aVisible = nullptr, nVisible = -1;
    int32_t rc = sweep.run([&] {
      return polygon_visible_segments(p.data(), point_count(p), 4.5, 1.0, &aaChains, &aLengths,
                                      &nChains, &aFlags, &aPts, &aVisible, &nVisible);
    });
    bool bFired = sweep.fired();
    if (!bFired) {
      ASSERT_EQ(rc, 0);
      for (int32_t i = 0; i < nChains; i++) ne_free(aaChains[i]);
      ne_free(aaChains);
      ne_free(aLengths);
      ne_free(aFlags);
      ne_free(aPts);
      ne_free(aVisible);
      return;
    }
    EXPECT_EQ(rc, 99);
    EXPECT_TRUE(!aaChains && !aLengths && !aFlags && !aPts && !aVisible);
    EXPECT_EQ(nChains, 0);
    EXPECT_EQ(nVisible, 0);
  });
}

}  // namespace
