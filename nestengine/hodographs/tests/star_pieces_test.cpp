/*
 * star_pieces_test.cpp: the kernel, the diagonal test and the star-shaped decomposition.
 *
 * Every decomposition is checked the same way: each piece is clockwise with a non-empty
 * kernel, the piece areas add up to the polygon's area, and the union of the pieces, computed
 * by Clipper as an independent oracle, is the polygon itself (the symmetric difference of the
 * two has no area).
 */
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <polyclipping/clipper.hpp>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "hg_test_support.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/hodographs/star_pieces.h"

namespace {

/* Clipper works on integers: coordinates are scaled by this before they go in. */
const double kClipperScale = 1e6;

ClipperLib::Path clipper_path(const double *aPts, int32_t n) {
  ClipperLib::Path path;
  for (int32_t i = 0; i < n; i++) {
    ClipperLib::cInt x = (ClipperLib::cInt)llround(aPts[2 * i] * kClipperScale);
    ClipperLib::cInt y = (ClipperLib::cInt)llround(aPts[2 * i + 1] * kClipperScale);
    path.push_back(ClipperLib::IntPoint(x, y));
  }
  return path;
}

double clipper_area(const ClipperLib::Paths &paths) {
  double area = 0.0;
  for (const ClipperLib::Path &p : paths) area += ClipperLib::Area(p);
  return fabs(area) / (kClipperScale * kClipperScale);
}

int turn(const double *a, const double *b, const double *c) {
  double v = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

/* The turn a -> b -> c, 0 when its sine is within 1e-9: a kernel may shrink to a point on a
   vertex, a few rounding units beside it. */
int rough_turn(const double *a, const double *b, const double *c) {
  double v = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
  double scale = hypot(b[0] - a[0], b[1] - a[1]) * hypot(c[0] - a[0], c[1] - a[1]);
  return v > 1e-9 * scale ? 1 : (v < -1e-9 * scale ? -1 : 0);
}

/* A kernel is found, and from its middle every vertex of the piece is in sight: the segment
   to it passes through no edge of the piece. */
bool piece_has_kernel(const double *aPts, int32_t n) {
  double *aKernel = nullptr;
  int32_t nKernel = 0, failing = 0;
  polygon_kernel(aPts, n, nullptr, &aKernel, &nKernel, &failing);
  if (!aKernel) return false;
  double c[2] = {0.0, 0.0};
  for (int32_t k = 0; k < nKernel; k++) {
    c[0] += aKernel[2 * k] / nKernel;
    c[1] += aKernel[2 * k + 1] / nKernel;
  }
  ne_free(aKernel);
  for (int32_t v = 0; v < n; v++) {
    const double *pV = &aPts[2 * v];
    for (int32_t e = 0; e < n; e++) {
      if (e == v || (e + 1) % n == v) continue;
      const double *p = &aPts[2 * e], *q = &aPts[2 * ((e + 1) % n)];
      /* An edge at the vertex the kernel shrank to is the kernel's own. */
      if (hypot(p[0] - c[0], p[1] - c[1]) < 1e-9 || hypot(q[0] - c[0], q[1] - c[1]) < 1e-9) {
        continue;
      }
      if (rough_turn(c, pV, p) * rough_turn(c, pV, q) < 0 &&
          rough_turn(p, q, c) * rough_turn(p, q, pV) < 0) {
        return false;
      }
    }
  }
  return true;
}

/* An oracle of its own for the kernel: a box around the clockwise polygon clipped by the right
   half-plane of every edge (Sutherland-Hodgman), each widened by 1e-9 of the polygon's size
   so that a kernel shrunk to a point or a segment on the polygon's lines counts. */
bool kernel_by_half_planes(const double *aPts, int32_t n) {
  int32_t aExtremes[4];
  polygon_extreme_vertices(aPts, n, aExtremes);
  const double xlo = aPts[2 * aExtremes[EXTREME_MIN_X]], xhi = aPts[2 * aExtremes[EXTREME_MAX_X]];
  const double ylo = aPts[2 * aExtremes[EXTREME_MIN_Y] + 1];
  const double yhi = aPts[2 * aExtremes[EXTREME_MAX_Y] + 1];
  const double eps = 1e-9 * fmax(1.0, fmax(xhi - xlo, yhi - ylo));
  Points k = {xlo - 1, ylo - 1, xlo - 1, yhi + 1, xhi + 1, yhi + 1, xhi + 1, ylo - 1};
  for (int32_t e = 0; e < n && !k.empty(); e++) {
    const double *a = &aPts[2 * e], *b = &aPts[2 * ((e + 1) % n)];
    const double dx = b[0] - a[0], dy = b[1] - a[1], len = hypot(dx, dy);
    if (len == 0.0) return false;
    /* Left of a -> b by more than eps is outside. */
    auto outside = [&](const double *q) {
      return (dx * (q[1] - a[1]) - dy * (q[0] - a[0])) / len - eps;
    };
    Points out;
    const int32_t m = point_count(k);
    for (int32_t i = 0; i < m; i++) {
      const double *c = &k[2 * i], *d = &k[2 * ((i + 1) % m)];
      const double sc = outside(c), sd = outside(d);
      if (sc <= 0.0) out.insert(out.end(), {c[0], c[1]});
      if ((sc < 0.0 && sd > 0.0) || (sc > 0.0 && sd < 0.0)) {
        const double t = sc / (sc - sd);
        out.insert(out.end(), {c[0] + t * (d[0] - c[0]), c[1] + t * (d[1] - c[1])});
      }
    }
    k = out;
  }
  return point_count(k) >= 3;
}

/* Decomposes the polygon and checks the pieces; returns the number of pieces (-1: failed). */
int32_t check_decomposition(const Points &polygon, const std::string &zWhat) {
  double **aaPieces = nullptr;
  int32_t *aCounts = nullptr;
  int32_t nPieces = 0;
  int32_t rc = decompose_into_star_pieces(polygon.data(), point_count(polygon), &aaPieces,
                                          &aCounts, &nPieces);
  EXPECT_EQ(rc, 0) << zWhat;
  if (rc != 0) return -1;
  double area = signed_area(polygon), sum = 0.0;
  ClipperLib::Paths pieces;
  for (int32_t i = 0; i < nPieces; i++) {
    Points piece = points_of(aaPieces[i], aCounts[i]);
    EXPECT_GE(aCounts[i], 3) << zWhat << " piece " << i;
    EXPECT_GT(signed_area(piece), 0.0) << zWhat << " piece " << i << " clockwise";
    EXPECT_TRUE(piece_has_kernel(aaPieces[i], aCounts[i])) << zWhat << " piece " << i;
    EXPECT_TRUE(kernel_by_half_planes(aaPieces[i], aCounts[i])) << zWhat << " piece " << i;
    sum += signed_area(piece);
    pieces.push_back(clipper_path(aaPieces[i], aCounts[i]));
    ne_free(aaPieces[i]);
  }
  ne_free(aaPieces);
  ne_free(aCounts);
  EXPECT_NEAR(sum, area, 1e-9 * fabs(area)) << zWhat;

  ClipperLib::Clipper clipper;
  clipper.AddPaths(pieces, ClipperLib::ptSubject, true);
  ClipperLib::Paths unionPaths;
  clipper.Execute(ClipperLib::ctUnion, unionPaths, ClipperLib::pftNonZero,
                  ClipperLib::pftNonZero);
  ClipperLib::Clipper xorClipper;
  xorClipper.AddPaths(unionPaths, ClipperLib::ptSubject, true);
  xorClipper.AddPath(clipper_path(polygon.data(), point_count(polygon)), ClipperLib::ptClip,
                     true);
  ClipperLib::Paths difference;
  xorClipper.Execute(ClipperLib::ctXor, difference, ClipperLib::pftNonZero,
                     ClipperLib::pftNonZero);
  EXPECT_NEAR(clipper_area(unionPaths), area, 1e-6 * area) << zWhat;
  EXPECT_LT(clipper_area(difference), 1e-6 * area) << zWhat;
  return nPieces;
}

/* The outlines of an ESICUP instance file: every "data" array of [x, y] pairs, the closing
   repetition of the first point dropped and the orientation made clockwise. */
std::vector<Points> read_instance_outlines(const std::string &path) {
  std::vector<Points> outlines;
  FILE *pFile = fopen(path.c_str(), "rb");
  if (!pFile) return outlines;
  std::string text;
  char aBuffer[4096];
  size_t nRead;
  while ((nRead = fread(aBuffer, 1, sizeof(aBuffer), pFile)) > 0) text.append(aBuffer, nRead);
  fclose(pFile);
  for (size_t at = text.find("\"data\""); at != std::string::npos;
       at = text.find("\"data\"", at + 1)) {
    size_t i = text.find('[', at);
    int depth = 0;
    Points pts;
    for (; i < text.size(); i++) {
      char c = text[i];
      if (c == '[') depth++;
      if (c == ']' && --depth == 0) break;
      if (c == '-' || (c >= '0' && c <= '9')) {
        char *zEnd = nullptr;
        pts.push_back(strtod(&text[i], &zEnd));
        i = (size_t)(zEnd - text.data()) - 1;
      }
    }
    size_t n = pts.size();
    if (n >= 4 && pts[0] == pts[n - 2] && pts[1] == pts[n - 1]) pts.resize(n - 2);
    if (signed_area(pts) < 0.0) {
      Points reversed;
      for (size_t k = pts.size(); k >= 2; k -= 2) {
        reversed.insert(reversed.end(), {pts[k - 2], pts[k - 1]});
      }
      pts = reversed;
    }
    outlines.push_back(pts);
  }
  return outlines;
}

}  // namespace

TEST(PolygonKernel, NonEmptyForStarShapesEmptyOtherwise) {
  struct Case {
    const char *zWhat;
    Points polygon;
    bool bKernel;
    int32_t failing;  /* checked when there is no kernel */
  } aCases[] = {
      {"convex square: the kernel is the square", {0, 0, 0, 1, 1, 1, 1, 0}, true, -1},
      {"plus sign", {1, 0, 1, 1, 0, 1, 0, 2, 1, 2, 1, 3, 2, 3, 2, 2, 3, 2, 3, 1, 2, 1, 2, 0},
       true, -1},
      {"U-shape", {0, 0, 0, 3, 1, 3, 1, 1, 2, 1, 2, 3, 3, 3, 3, 0}, false, 4},
      {"repeated vertex: that edge's clip fails", {0, 0, 0, 1, 0, 1, 1, 1, 1, 0}, false, 1},
  };
  for (const Case &c : aCases) {
    double *aKernel = nullptr;
    int32_t nKernel = 0, failing = -2;
    int32_t rc = polygon_kernel(c.polygon.data(), point_count(c.polygon), nullptr, &aKernel,
                                &nKernel, &failing);
    EXPECT_EQ(aKernel != nullptr, c.bKernel) << c.zWhat;
    if (c.bKernel) {
      EXPECT_EQ(rc, 0) << c.zWhat;
      EXPECT_EQ(failing, -1) << c.zWhat;
    } else {
      EXPECT_EQ(failing, c.failing) << c.zWhat;
    }
    if (std::string(c.zWhat).rfind("convex", 0) == 0) {
      expect_same_cycle(points_of(aKernel, nKernel), Points{0, 0, 0, 1, 1, 1, 1, 0}, 1e-12);
    }
    ne_free(aKernel);
  }
}

TEST(DiagonalInside, InsideOutsideCrossingAndNeighbours) {
  /* U-shape: 0 (0,0) 1 (0,3) 2 (1,3) 3 (1,1) 4 (2,1) 5 (2,3) 6 (3,3) 7 (3,0) */
  const Points u = {0, 0, 0, 3, 1, 3, 1, 1, 2, 1, 2, 3, 3, 3, 3, 0};
  struct Case {
    int32_t a, b, inside;
  } aCases[] = {
      {0, 3, 1}, {3, 7, 1}, {0, 4, 1},  /* across the base */
      {2, 5, 0},                        /* over the notch, outside */
      {1, 6, 0},                        /* across the notch's mouth through two edges */
      {0, 1, 0}, {7, 0, 0},             /* neighbours */
      {3, 0, 1},                        /* order does not matter */
  };
  for (const Case &c : aCases) {
    EXPECT_EQ(diagonal_inside(u.data(), 8, c.a, c.b), c.inside) << c.a << "-" << c.b;
  }
}

TEST(SplitAtDiagonal, PieceAndRestShareTheDiagonal) {
  const Points hexagon = {0, 2, 1, 4, 3, 4, 4, 2, 3, 0, 1, 0};
  double *aPiece = nullptr, *aRest = nullptr;
  int32_t nPiece = 0, nRest = 0;
  ASSERT_EQ(split_at_diagonal(hexagon.data(), 6, 1, 3, &aPiece, &nPiece, &aRest, &nRest), 0);
  expect_same_points(points_of(aPiece, nPiece), Points{1, 4, 3, 4, 4, 2}, 0.0);
  expect_same_points(points_of(aRest, nRest), Points{4, 2, 3, 0, 1, 0, 0, 2, 1, 4}, 0.0);
  ne_free(aPiece);
  ne_free(aRest);
}

TEST(StarDecomposition, ShapesGiveStarPiecesThatMakeUpThePolygon) {
  struct Case {
    const char *zWhat;
    Points polygon;
    int32_t nPieces;  /* -1: not fixed, only checked */
  } aCases[] = {
      {"convex hexagon", {0, 2, 1, 4, 3, 4, 4, 2, 3, 0, 1, 0}, 1},
      {"plus sign", {1, 0, 1, 1, 0, 1, 0, 2, 1, 2, 1, 3, 2, 3, 2, 2, 3, 2, 3, 1, 2, 1, 2, 0}, 1},
      {"U-shape", {0, 0, 0, 3, 1, 3, 1, 1, 2, 1, 2, 3, 3, 3, 3, 0}, 2},
      {"comb with three teeth",
       {0, 0, 0, 3, 1, 3, 1, 1, 2, 1, 2, 3, 3, 3, 3, 1, 4, 1, 4, 3, 5, 3, 5, 0}, -1},
      {"spiral", {0, 0, 0, 4, 4, 4, 4, 1, 2, 1, 2, 2, 3, 2, 3, 3, 1, 3, 1, 0}, -1},
  };
  for (const Case &c : aCases) {
    int32_t nPieces = check_decomposition(c.polygon, c.zWhat);
    if (c.nPieces >= 0) {
      EXPECT_EQ(nPieces, c.nPieces) << c.zWhat;
    } else {
      EXPECT_GE(nPieces, 2) << c.zWhat;
    }
  }
}

/* Random outlines that are rarely star-shaped: stars whose vertices are turned about the
   centre by an angle growing with their radius (a twist), half of them rounded to a grid, kept
   when still simple and without repeated vertices. */
TEST(StarDecomposition, RandomTwistedStars) {
  std::mt19937 rng(14105);
  std::uniform_real_distribution<double> angle(0.0, 2 * M_PI), radius(1.0, 10.0), twist(0.1, 0.6);
  std::uniform_int_distribution<int32_t> count(6, 30);
  int32_t nDone = 0;
  while (nDone < 2000) {
    std::vector<double> angles(count(rng));
    for (double &a : angles) a = angle(rng);
    std::sort(angles.begin(), angles.end(), std::greater<double>());
    const double k = twist(rng);
    Points p;
    for (double a : angles) {
      double r = radius(rng);
      p.push_back(r * cos(a - k * r));
      p.push_back(r * sin(a - k * r));
    }
    /* Every other outline on a grid of 0.5: collinear edges and vertices on lines. */
    if (nDone % 2) {
      for (double &v : p) v = 0.5 * round(2.0 * v);
    }
    const int32_t n = point_count(p);
    bool bSimple = signed_area(p) > 0.0;
    for (int32_t i = 0; i < n && bSimple; i++) {
      for (int32_t j = i + 2; j < n && bSimple; j++) {
        if (i == 0 && j == n - 1) continue;
        const double *a = &p[2 * i], *b = &p[2 * (i + 1)];
        const double *c = &p[2 * j], *d = &p[2 * ((j + 1) % n)];
        if (turn(a, b, c) * turn(a, b, d) <= 0 && turn(c, d, a) * turn(c, d, b) <= 0) {
          bSimple = false;
        }
      }
    }
    for (int32_t i = 0; i < n && bSimple; i++) {
      for (int32_t j = i + 1; j < n; j++) {
        bSimple = bSimple && (p[2 * i] != p[2 * j] || p[2 * i + 1] != p[2 * j + 1]);
      }
    }
    if (!bSimple) continue;
    nDone++;
    double **aaPieces = nullptr;
    int32_t *aCounts = nullptr;
    int32_t nPieces = 0;
    if (decompose_into_star_pieces(p.data(), n, &aaPieces, &aCounts, &nPieces) != 0) continue;
    for (int32_t i = 0; i < nPieces; i++) {
      EXPECT_TRUE(piece_has_kernel(aaPieces[i], aCounts[i]))
          << "outline " << nDone << " piece " << i;
      EXPECT_TRUE(kernel_by_half_planes(aaPieces[i], aCounts[i]))
          << "outline " << nDone << " piece " << i;
      ne_free(aaPieces[i]);
    }
    ne_free(aaPieces);
    ne_free(aCounts);
    if (HasFailure()) break;
  }
}

/* Random simple polygons (random points untangled by 2-opt moves, every third on a grid of 1,
   so with collinear edges): each decomposition, or a failure with empty outputs. */
TEST(StarDecomposition, RandomSimplePolygons) {
  std::mt19937 rng(93105);
  std::uniform_real_distribution<double> coordinate(0.0, 10.0);
  std::uniform_int_distribution<int32_t> count(5, 25);
  int32_t nDone = 0, nFailed = 0;
  while (nDone < 2000) {
    const int32_t n = count(rng);
    Points p;
    for (int32_t i = 0; i < 2 * n; i++) {
      p.push_back(nDone % 3 == 2 ? round(coordinate(rng)) : coordinate(rng));
    }
    /* Reversing the run between two crossing edges removes the crossing and shortens the
       outline, so the moves end. */
    for (bool bMoved = true; bMoved;) {
      bMoved = false;
      for (int32_t i = 0; i < n && !bMoved; i++) {
        for (int32_t j = i + 2; j < n && !bMoved; j++) {
          const double *a = &p[2 * i], *b = &p[2 * (i + 1)];
          const double *c = &p[2 * j], *d = &p[2 * ((j + 1) % n)];
          if ((j + 1) % n == i) continue;
          if (turn(a, b, c) * turn(a, b, d) < 0 && turn(c, d, a) * turn(c, d, b) < 0) {
            for (int32_t l = i + 1, r = j; l < r; l++, r--) {
              std::swap(p[2 * l], p[2 * r]);
              std::swap(p[2 * l + 1], p[2 * r + 1]);
            }
            bMoved = true;
          }
        }
      }
    }
    if (signed_area(p) < 0.0) {
      for (int32_t l = 0, r = n - 1; l < r; l++, r--) {
        std::swap(p[2 * l], p[2 * r]);
        std::swap(p[2 * l + 1], p[2 * r + 1]);
      }
    }
    /* Kept when simple (touches and collinear overlaps included) without repeated vertices. */
    bool bSimple = signed_area(p) > 0.0;
    for (int32_t i = 0; i < n && bSimple; i++) {
      for (int32_t j = i + 1; j < n && bSimple; j++) {
        bSimple = p[2 * i] != p[2 * j] || p[2 * i + 1] != p[2 * j + 1];
        if (j < i + 2 || (i == 0 && j == n - 1)) continue;
        const double *a = &p[2 * i], *b = &p[2 * (i + 1)];
        const double *c = &p[2 * j], *d = &p[2 * ((j + 1) % n)];
        if (turn(a, b, c) * turn(a, b, d) <= 0 && turn(c, d, a) * turn(c, d, b) <= 0) {
          bSimple = false;
        }
      }
    }
    if (!bSimple) continue;
    nDone++;
    double **aaPieces = nullptr;
    int32_t *aCounts = nullptr;
    int32_t nPieces = 0;
    if (decompose_into_star_pieces(p.data(), n, &aaPieces, &aCounts, &nPieces) != 0) {
      EXPECT_EQ(aaPieces, nullptr);
      EXPECT_EQ(nPieces, 0);
      nFailed++;
      continue;
    }
    double sum = 0.0;
    for (int32_t i = 0; i < nPieces; i++) {
      EXPECT_TRUE(kernel_by_half_planes(aaPieces[i], aCounts[i]))
          << "polygon " << nDone << " piece " << i;
      sum += signed_area(Points(aaPieces[i], aaPieces[i] + 2 * aCounts[i]));
      ne_free(aaPieces[i]);
    }
    ne_free(aaPieces);
    ne_free(aCounts);
    EXPECT_NEAR(sum, signed_area(p), 1e-9 * signed_area(p)) << "polygon " << nDone;
    if (HasFailure()) break;
  }
  printf("[          ] %d of %d decompositions failed with 99\n", nFailed, nDone);
  EXPECT_LT(nFailed, 40);
}

TEST(StarDecomposition, EsicupOutlines) {
  const char *aInstances[] = {"albano", "blaz1", "dagli", "fu", "jakobs1", "jakobs2", "mao",
                              "marques", "shapes0", "shapes1", "shirts", "swim", "trousers"};
  for (const char *zName : aInstances) {
    std::string path = std::string(VESTAMO_SHARED_DIR "/bench/strip-packing/") + zName + ".json";
    std::vector<Points> outlines = read_instance_outlines(path);
    ASSERT_FALSE(outlines.empty()) << path;
    for (size_t k = 0; k < outlines.size(); k++) {
      check_decomposition(outlines[k], std::string(zName) + " item " + std::to_string(k));
    }
  }
}

TEST(StarDecomposition, PolygonsWithoutADecompositionFail) {
  struct Case {
    const char *zWhat;
    Points polygon;
  } aCases[] = {
      {"two vertices", {0, 0, 1, 1}},
      {"counterclockwise", {0, 0, 1, 0, 1, 1, 0, 1}},
      {"figure of eight", {0, 0, 0, 1, 1, 0, 1, 1}},
  };
  for (const Case &c : aCases) {
    double **aaPieces = (double **)&aaPieces;
    int32_t *aCounts = (int32_t *)&aCounts;
    int32_t nPieces = -1;
    EXPECT_EQ(decompose_into_star_pieces(c.polygon.data(), point_count(c.polygon), &aaPieces,
                                         &aCounts, &nPieces),
              99)
        << c.zWhat;
    EXPECT_EQ(aaPieces, nullptr);
    EXPECT_EQ(aCounts, nullptr);
    EXPECT_EQ(nPieces, 0);
  }
}

/* The stencil table's decompositions. Every stencil gets a KBF outline and an equal group; the
   sanitizers catch a shared record that is freed twice or never. The table frees its arrays
   with the engine's allocator, so they are made with it too: the live-block count stays
   true for the tests that run after. */
class StencilStarPieces : public ::testing::Test {
 protected:
  void SetUp() override { reset_engine_globals(0); }
  void TearDown() override { free_all_stencils(); }
  /* Stencils 1 .. n with the given outlines and equal groups (first member and size; every
     group's members are consecutive). */
  static void make_stencils(const std::vector<Points> &outlines, const std::vector<int32_t> &first,
                            const std::vector<int32_t> &size) {
    int32_t n = (int32_t)outlines.size();
    grow_stencil_table(n);
    init_stencil_defaults(1, n);
    stencil_count = n;
    for (int32_t k = 1; k <= n; k++) {
      StencilRec *p = &stencil_table[k];
      const Points &pts = outlines[(size_t)k - 1];
      ASSERT_EQ(stencil_new_outlines(p, STENCIL_KIND_KBF, STENCIL_SLOT_OUTER, 1), 0);
      StencilOutlineRec *pOutline = p->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0];
      pOutline->pts = (double *)ne_malloc(sizeof(double) * pts.size());
      ASSERT_NE(pOutline->pts, nullptr);
      memcpy(pOutline->pts, pts.data(), sizeof(double) * pts.size());
      pOutline->count = point_count(pts);
      int32_t nMembers = size[(size_t)k - 1];
      p->equal_members = (int32_t *)ne_malloc(sizeof(int32_t) * (size_t)nMembers);
      ASSERT_NE(p->equal_members, nullptr);
      for (int32_t j = 0; j < nMembers; j++) p->equal_members[j] = first[(size_t)k - 1] + j;
      p->equal_count = nMembers;
    }
  }
};

const Points kSquare = {0, 0, 0, 1, 1, 1, 1, 0};
const Points kUShape = {0, 0, 0, 3, 1, 3, 1, 1, 2, 1, 2, 3, 3, 3, 3, 0};
const Points kCounterclockwise = {0, 0, 1, 0, 1, 1, 0, 1};

TEST_F(StencilStarPieces, EqualGroupSharesTheFirstMembersRecord) {
  /* Groups {1, 2, 3} (U-shapes), {4} (a square) and {5, 6} (no decomposition). */
  make_stencils({kUShape, kUShape, kUShape, kSquare, kCounterclockwise, kSquare},
                {1, 1, 1, 4, 5, 5}, {3, 3, 3, 1, 2, 2});
  EXPECT_EQ(build_stencil_star_decompositions(), 99);  /* stencil 5 fails */
  StarDecomposition *pU = stencil_table[1].star_decomposition;
  ASSERT_NE(pU, nullptr);
  EXPECT_EQ(pU->count, 2);
  EXPECT_EQ(stencil_table[2].star_decomposition, pU);
  EXPECT_EQ(stencil_table[3].star_decomposition, pU);
  ASSERT_NE(stencil_table[4].star_decomposition, nullptr);
  EXPECT_NE(stencil_table[4].star_decomposition, pU);
  /* Stencil 6 is a square but shares its group leader's missing record. */
  EXPECT_EQ(stencil_table[5].star_decomposition, nullptr);
  EXPECT_EQ(stencil_table[6].star_decomposition, nullptr);
  const int32_t aShaped[] = {0, 0, 0, 0, 1, 0, 0};
  for (int32_t k = 1; k <= 6; k++) EXPECT_EQ(stencil_table[k].star_shaped, aShaped[k]) << k;

  /* A second build releases the first build's records (the leak checker sees the rest). */
  EXPECT_EQ(build_stencil_star_decompositions(), 99);
  ASSERT_NE(stencil_table[1].star_decomposition, nullptr);
  EXPECT_EQ(stencil_table[3].star_decomposition, stencil_table[1].star_decomposition);
}

TEST_F(StencilStarPieces, ReleaseFreesTheSharedRecordOnceInAnyOrder) {
  make_stencils({kUShape, kUShape, kUShape}, {1, 1, 1}, {3, 3, 3});
  ASSERT_EQ(build_stencil_star_decompositions(), 0);
  StarDecomposition *pU = stencil_table[1].star_decomposition;
  /* A member that does not own the record only lets go of it. */
  release_stencil(2);
  EXPECT_EQ(stencil_table[2].star_decomposition, nullptr);
  EXPECT_EQ(stencil_table[1].star_decomposition, pU);
  EXPECT_EQ(stencil_table[3].star_decomposition, pU);
  EXPECT_EQ(pU->count, 2);  /* still readable: ASan reports a freed record */
  /* The owner frees it and clears it in the remaining member. */
  release_stencil(1);
  EXPECT_EQ(stencil_table[1].star_decomposition, nullptr);
  EXPECT_EQ(stencil_table[3].star_decomposition, nullptr);
  /* free_all_stencils in TearDown finds nothing left to free twice. */
}
