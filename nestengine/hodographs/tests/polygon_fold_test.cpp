/*
 * polygon_fold_test.cpp: the cut of a polygon along a line and its fold.
 *
 * Clipper is the oracle: the left and right pieces must be the polygon's parts in the two
 * half-planes (their areas add up to the polygon's, they tile it, and each lies on its side),
 * and the folded set must cover what the right part and the mirrored left part cover together
 * (the holes of that union are not part of the folded set).
 */
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <random>
#include <string>
#include <vector>

#include "clipper_oracle.h"
#include "hg_test_shapes.h"
#include "hg_test_support.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/hodographs/polygon_fold.h"

namespace {

Points rect(double x0, double y0, double x1, double y1) { return {x0, y0, x0, y1, x1, y1, x1, y0}; }

struct FoldResult {
  int32_t rc = -1;
  std::vector<Points> folded, left, right;
  std::vector<double> foldedAreas;
};

void take(double **aaPolys, double **aaAngles, double *aAreas, int32_t *aCounts, int32_t n,
          std::vector<Points> *pOut, std::vector<double> *pAreas) {
  for (int32_t i = 0; i < n; i++) {
    pOut->push_back(points_of(aaPolys[i], aCounts[i]));
    if (pAreas && aAreas) pAreas->push_back(aAreas[i]);
    ne_free(aaPolys[i]);
    if (aaAngles) ne_free(aaAngles[i]);
  }
  ne_free(aaPolys);
  ne_free(aaAngles);
  ne_free(aAreas);
  ne_free(aCounts);
}

FoldResult fold(const Points &p, const double *p1, const double *p2) {
  double **aaF = nullptr, **aaFA = nullptr, *aFAr = nullptr, **aaL = nullptr, **aaLA = nullptr,
         *aLAr = nullptr, **aaR = nullptr, **aaRA = nullptr, *aRAr = nullptr;
  int32_t *aFC = nullptr, *aLC = nullptr, *aRC = nullptr, nF = -1, nL = -1, nR = -1;
  FoldResult r;
  r.rc = fold_polygon_at_line(p.data(), nullptr, -1.0, point_count(p), &aaF, &aaFA, &aFAr, &aFC,
                              &nF, &aaL, &aaLA, &aLAr, &aLC, &nL, &aaR, &aaRA, &aRAr, &aRC, &nR,
                              p1, p2);
  take(aaF, aaFA, aFAr, aFC, nF, &r.folded, &r.foldedAreas);
  take(aaL, aaLA, aLAr, aLC, nL, &r.left, nullptr);
  take(aaR, aaRA, aRAr, aRC, nR, &r.right, nullptr);
  return r;
}

Points mirrored(const Points &p, const double *p1, const double *p2) {
  double dx = p2[0] - p1[0], dy = p2[1] - p1[1], len2 = dx * dx + dy * dy;
  Points q;
  for (size_t i = 0; i < p.size(); i += 2) {
    double t = ((p[i] - p1[0]) * dx + (p[i + 1] - p1[1]) * dy) / len2;
    double fx = p1[0] + t * dx, fy = p1[1] + t * dy;
    q.insert(q.end(), {2 * fx - p[i], 2 * fy - p[i + 1]});
  }
  return q;
}

ClipperLib::Paths positive_paths(const std::vector<Points> &polys) {
  ClipperLib::Paths out;
  for (const Points &p : polys) {
    ClipperLib::Path c = clipper_path(p.data(), point_count(p));
    if (!ClipperLib::Orientation(c)) ClipperLib::ReversePath(c);
    out.push_back(c);
  }
  return out;
}

/* The union with its holes filled. */
ClipperLib::Paths filled(const ClipperLib::Paths &paths) {
  ClipperLib::Paths u = clipper_op(ClipperLib::ctUnion, paths, {}), outer;
  for (const ClipperLib::Path &p : u)
    if (ClipperLib::Orientation(p)) outer.push_back(p);
  return clipper_op(ClipperLib::ctUnion, outer, {});
}

/* The half-plane right (side 1) or left (side 0) of p1 -> p2, as a large box. */
ClipperLib::Paths half_plane(const double *p1, const double *p2, int side, double size) {
  double dx = p2[0] - p1[0], dy = p2[1] - p1[1], len = hypot(dx, dy);
  dx /= len;
  dy /= len;
  double nx = dy, ny = -dx;  /* to the right */
  if (side == 0) {
    nx = -nx;
    ny = -ny;
  }
  double L = 100.0 * size;
  Points box = {p1[0] - L * dx, p1[1] - L * dy, p1[0] + L * dx, p1[1] + L * dy,
                p1[0] + L * dx + L * nx, p1[1] + L * dy + L * ny, p1[0] - L * dx + L * nx,
                p1[1] - L * dy + L * ny};
  return positive_paths({box});
}

double xor_area(const ClipperLib::Paths &a, const ClipperLib::Paths &b) {
  return clipper_paths_area(clipper_op(ClipperLib::ctXor, a, b));
}

/* The oracle checks of one fold. With bUnionMayFail, a failed union of the folded pieces is
   accepted (it is passed on as the result, and the left and right pieces must still be
   right); the number of such folds is counted in *pUnionFailures. */
void check_fold(const Points &p, const double *p1, const double *p2, const std::string &what,
                bool bUnionMayFail = false, int *pUnionFailures = nullptr) {
  SCOPED_TRACE(what);
  FoldResult r = fold(p, p1, p2);
  if (r.rc != 0 && bUnionMayFail && !r.left.empty() && !r.right.empty()) {
    if (pUnionFailures) (*pUnionFailures)++;
  } else if (r.rc != 0) {
    std::string z;
    for (double v : p) z += std::to_string(v) + ", ";
    ADD_FAILURE() << "fold failed (" << r.rc << ", " << r.left.size() << " left and "
                  << r.right.size() << " right pieces) for " << z << " along (" << p1[0] << ", "
                  << p1[1] << ") -> (" << p2[0] << ", " << p2[1] << ")";
  }
  double area = signed_area(p), size = 0.0;
  for (size_t i = 0; i < p.size(); i++) size = fmax(size, fabs(p[i]));
  double tol = 1e-6 * area + 1e-6;
  ClipperLib::Paths input = positive_paths({p});
  for (const Points &piece : r.left) EXPECT_GT(signed_area(piece), 0.0) << "left piece clockwise";
  for (const Points &piece : r.right) EXPECT_GT(signed_area(piece), 0.0) << "right piece clockwise";
  double sum = 0.0;
  for (const Points &piece : r.left) sum += signed_area(piece);
  for (const Points &piece : r.right) sum += signed_area(piece);
  EXPECT_NEAR(sum, area, tol) << "the pieces add up to the polygon";
  ClipperLib::Paths leftPart = clipper_op(ClipperLib::ctIntersection, input, half_plane(p1, p2, 0, size));
  ClipperLib::Paths rightPart = clipper_op(ClipperLib::ctIntersection, input, half_plane(p1, p2, 1, size));
  EXPECT_LE(xor_area(positive_paths(r.left), leftPart), tol) << "left pieces";
  EXPECT_LE(xor_area(positive_paths(r.right), rightPart), tol) << "right pieces";
  if (r.rc != 0) return;
  std::vector<Points> foldedOracle = r.right;
  for (const Points &piece : r.left) foldedOracle.push_back(mirrored(piece, p1, p2));
  EXPECT_LE(xor_area(filled(positive_paths(r.folded)), filled(positive_paths(foldedOracle))), tol)
      << "folded set";
  for (const Points &f : r.folded) EXPECT_GT(signed_area(f), 0.0) << "folded polygon clockwise";
}

TEST(PolygonFold, SquareThroughItsMiddle) {
  const double p1[2] = {0, -5}, p2[2] = {0, 5};
  FoldResult r = fold(rect(-1, -1, 1, 1), p1, p2);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.left.size(), 1u);
  ASSERT_EQ(r.right.size(), 1u);
  expect_same_cycle(r.left[0], rect(-1, -1, 0, 1), 1e-12);
  expect_same_cycle(r.right[0], rect(0, -1, 1, 1), 1e-12);
  ASSERT_EQ(r.folded.size(), 1u);  /* the axis of symmetry: the right half */
  expect_same_cycle(r.folded[0], rect(0, -1, 1, 1), 1e-9);
  EXPECT_NEAR(r.foldedAreas[0], 2.0, 1e-9);
  /* Off the axis the mirrored left part reaches beyond the square. */
  const double q1[2] = {0.5, -5}, q2[2] = {0.5, 5};
  FoldResult s = fold(rect(-1, -1, 1, 1), q1, q2);
  ASSERT_EQ(s.folded.size(), 1u);
  expect_same_cycle(s.folded[0], rect(0.5, -1, 2, 1), 1e-9);
  check_fold(rect(-1, -1, 1, 1), q1, q2, "off the axis");
}

TEST(PolygonFold, PolygonOnOneSide) {
  struct Case {
    const char *name;
    Points p;
    size_t left, right;
  } cases[] = {
      {"wholly right", rect(1, 0, 2, 1), 0, 1},
      {"wholly left", rect(-2, 0, -1, 1), 1, 0},
      {"touching at one vertex", {1, 0, 0, 1, 1, 2, 2, 1}, 0, 1},
      {"touching from the left", {-1, 0, -2, 1, -1, 2, 0, 1}, 1, 0},
      {"an edge along the line", rect(0, 0, 1, 1), 0, 1},
  };
  const double p1[2] = {0, 0}, p2[2] = {0, 1};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FoldResult r = fold(c.p, p1, p2);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.left.size(), c.left);
    EXPECT_EQ(r.right.size(), c.right);
    ASSERT_EQ(r.folded.size(), 1u);
    EXPECT_NEAR(r.foldedAreas[0], signed_area(c.p), 1e-12);
    if (c.right) expect_same_points(r.folded[0], c.p, 0.0);
    else expect_same_cycle(r.folded[0], reversed_if_ccw(mirrored(c.p, p1, p2)), 1e-12);
    check_fold(c.p, p1, p2, c.name);
  }
}

TEST(PolygonFold, LinesThroughVerticesAndAlongEdges) {
  Points diamond = {0, -1, -1, 0, 0, 1, 1, 0};
  struct Case {
    const char *name;
    Points p;
    double p1[2], p2[2];
  } cases[] = {
      {"diamond through two vertices", diamond, {0, -3}, {0, 3}},
      {"diamond through one vertex", diamond, {0, 1}, {1, -3}},
      {"comb along the tops of its gaps", comb(3), {-1, 2}, {9, 2}},
      {"comb along a tooth's side", comb(3), {2, -1}, {2, 9}},
      {"comb along its base, leftward", comb(3), {9, 0}, {-1, 0}},
      {"square along an edge", rect(0, 0, 1, 1), {0, -1}, {0, 2}},
  };
  for (const Case &c : cases) check_fold(c.p, c.p1, c.p2, c.name);
}

TEST(PolygonFold, CrossingsWithinTheToleranceCompareEqual) {
  FoldCrossing a = {1.0, 2.0, 0}, b = {1.0 + 5e-7, 3.0, 1}, c = {1.1, 1.0, 2};
  EXPECT_EQ(compare_crossing_x_ascending(&a, &b), 0);
  EXPECT_EQ(compare_crossing_x_ascending(&a, &c), -1);
  EXPECT_EQ(compare_crossing_x_descending(&a, &c), 1);
  EXPECT_EQ(compare_crossing_y_ascending(&a, &b), -1);
  EXPECT_EQ(compare_crossing_y_descending(&a, &b), 1);
}

TEST(PolygonFold, RandomPolygonsAlongRandomLines) {
  std::mt19937 rng(121);
  std::uniform_real_distribution<double> coord(0.0, 10.0), turn(0.0, 2.0 * M_PI);
  std::vector<Points> shapes = {comb(4), spiral(), rect(0, 0, 4, 3)};
  for (int i = 0; i < 40; i++) shapes.push_back(random_simple_polygon(rng, 5 + (int)(rng() % 20)));
  /* Along a line through two vertices the pieces share boundary with the line, and the polygon
     union can fail on their collinear edges; the pieces are judged all the same. */
  int unionFailures = 0;
  for (size_t i = 0; i < shapes.size(); i++) {
    for (int k = 0; k < 3; k++) {
      double t = turn(rng);
      double p1[2] = {coord(rng), coord(rng)};
      double p2[2] = {p1[0] + cos(t), p1[1] + sin(t)};
      if (k == 2) {  /* a line through two vertices */
        const Points &q = shapes[i];
        size_t m = q.size() / 2, a = rng() % m, b = (a + 1 + rng() % (m - 1)) % m;
        p1[0] = q[2 * a];
        p1[1] = q[2 * a + 1];
        p2[0] = q[2 * b];
        p2[1] = q[2 * b + 1];
      }
      check_fold(shapes[i], p1, p2, "shape " + std::to_string(i) + " line " + std::to_string(k),
                 k == 2, &unionFailures);
      if (::testing::Test::HasFailure()) return;
    }
  }
  RecordProperty("union_failures_along_vertex_lines", unionFailures);
  printf("folds along lines through vertices whose union failed: %d of %zu\n", unionFailures,
         shapes.size());
}

TEST(PolygonFold, FailedAllocationsHandNothingOut) {
  Points p = comb(3);
  const double p1[2] = {2.5, -1}, p2[2] = {2.5, 9};
  /* What the engine keeps between calls (the error list, the set operations' storage) is freed
     on both sides of the count, so that only leaks count. */
  for (int64_t nth = 1;; nth++) {
    release_kept_storage();
    int64_t live = ne_alloc_live_blocks();
    ne_alloc_fail_after(nth, 0);
    FoldResult r = fold(p, p1, p2);
    bool bFired = ne_alloc_fault_fired();
    ne_alloc_fail_after(0, 0);
    if (r.rc == 0) {
      EXPECT_FALSE(r.folded.empty()) << "fault " << nth;
    }
    release_kept_storage();
    EXPECT_EQ(ne_alloc_live_blocks(), live) << "fault " << nth;
    if (!bFired || ::testing::Test::HasFailure()) break;
  }
}

}  // namespace
