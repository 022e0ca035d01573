/*
 * hodograph_oracle.h: running the hodograph of two polygons and judging it independently.
 *
 * A hodograph set is read into Regions (polygon 0 the outer boundary, the others free holes).
 * It is judged two ways, both through Clipper alone:
 *   - membership: B moved so that r lies at p overlaps A (Clipper intersection area above 0)
 *     exactly when p lies inside the outer boundary and in no free region; points closer than
 *     delta to a boundary are not sampled;
 *   - the Minkowski oracle: A (+) M with M = r - B is (boundary of A (+) boundary of M) united
 *     with A + m0 and M + a0 (for connected A and M every other point of the sum has all of
 *     x - M inside A, or all of x - A inside M), and the edge sums are Clipper's MinkowskiSum of
 *     the two closed outlines; the hodograph must match it by symmetric-difference area.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_TESTS_HODOGRAPH_ORACLE_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_TESTS_HODOGRAPH_ORACLE_H

#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <random>
#include <string>
#include <vector>

#include "clipper_oracle.h"
#include "hg_test_support.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/hodographs/hodograph.h"

/* The result of one hodograph call, copied out of the engine's arrays. */
struct HodoResult {
  int32_t rc = -1;
  std::vector<Points> polys;  /* polygon 0 the outer boundary (in an inner fit: a free region) */
  std::vector<double> areas;
  std::vector<std::vector<double>> angles;
};

inline void free_hodograph_set(double **aaPolys, int32_t *aCounts, double **aaAngles,
                               double *aAreas, int32_t n) {
  for (int32_t i = 0; i < n; i++) {
    ne_free(aaPolys[i]);
    if (aaAngles) ne_free(aaAngles[i]);
  }
  ne_free(aaPolys);
  ne_free(aCounts);
  ne_free(aaAngles);
  ne_free(aAreas);
}

/* two_polygons_hodograph with no flags, decompositions or areas given. */
inline HodoResult run_hodograph(const Points &a, const Points &b, const double *pRef,
                                int32_t method, bool bExtras = false,
                                const StarDecomposition *pStarsA = nullptr,
                                const StarDecomposition *pStarsB = nullptr) {
  double **aaPolys = nullptr, **aaAngles = nullptr, *aAreas = nullptr;
  int32_t *aCounts = nullptr, n = 0;
  HodoResult r;
  r.rc = two_polygons_hodograph(a.data(), point_count(a), 0, 0, nullptr, nullptr, pStarsA, 0.0,
                                b.data(), point_count(b), 0, 0, nullptr, nullptr, pStarsB, 0.0,
                                pRef, &aaPolys, &aCounts, bExtras ? &aaAngles : nullptr,
                                bExtras ? &aAreas : nullptr, &n, method);
  for (int32_t i = 0; i < n; i++) {
    r.polys.push_back(points_of(aaPolys[i], aCounts[i]));
    if (bExtras) {
      r.areas.push_back(aAreas[i]);
      r.angles.push_back(std::vector<double>(aaAngles[i], aaAngles[i] + aCounts[i]));
    }
  }
  free_hodograph_set(aaPolys, aCounts, aaAngles, aAreas, n);
  return r;
}

/* Entries of the error list since `from` whose text starts with the given text. */
inline int count_error_entries(int32_t from, const std::string &text) {
  int found = 0;
  for (int32_t i = from; i < error_list.count; i++)
    if (std::string(error_list.entries[i]->text).rfind(text, 0) == 0) found++;
  return found;
}

inline ClipperLib::Paths paths_of(const std::vector<Points> &polys) {
  ClipperLib::Paths out;
  for (const Points &p : polys) out.push_back(clipper_path(p.data(), point_count(p)));
  return out;
}

/* The point set of a hodograph set: polygon 0 minus the others (free holes). */
inline ClipperLib::Paths hodograph_region(const std::vector<Points> &polys) {
  if (polys.empty()) return {};
  std::vector<Points> holes(polys.begin() + 1, polys.end());
  if (holes.empty()) return clipper_op(ClipperLib::ctUnion, paths_of({polys[0]}), {});
  return clipper_op(ClipperLib::ctDifference, paths_of({polys[0]}), paths_of(holes));
}

inline double symmetric_difference_area(const ClipperLib::Paths &a, const ClipperLib::Paths &b) {
  return clipper_paths_area(clipper_op(ClipperLib::ctXor, a, b));
}

inline Points translated(const Points &p, double dx, double dy) {
  Points q = p;
  for (size_t i = 0; i < q.size(); i += 2) {
    q[i] += dx;
    q[i + 1] += dy;
  }
  return q;
}

/* A (+) (r - B) by Clipper alone (see the file comment). */
inline ClipperLib::Paths minkowski_oracle(const Points &a, const Points &b, const double *pRef) {
  double rx = pRef ? pRef[0] : 0.0, ry = pRef ? pRef[1] : 0.0;
  Points m;
  for (size_t i = 0; i < b.size(); i += 2) m.insert(m.end(), {rx - b[i], ry - b[i + 1]});
  ClipperLib::Paths edges;
  ClipperLib::MinkowskiSum(clipper_path(m.data(), point_count(m)),
                           clipper_path(a.data(), point_count(a)), edges, true);
  /* The edge sums come back as outer contours and holes of Clipper's own orientation; the two
     copies are engine outlines, negative for Clipper, and are turned. */
  ClipperLib::Paths all = edges;
  all.push_back(clipper_path(translated(a, m[0], m[1]).data(), point_count(a)));
  all.push_back(clipper_path(translated(m, a[0], a[1]).data(), point_count(m)));
  for (size_t k = edges.size(); k < all.size(); k++)
    if (!ClipperLib::Orientation(all[k])) ClipperLib::ReversePath(all[k]);
  return clipper_op(ClipperLib::ctUnion, all, {});
}

/* Smallest distance from (px, py) to an edge of any polygon of the set. */
inline double distance_to_boundaries(double px, double py, const std::vector<Points> &polys) {
  double best = 1e300;
  for (const Points &p : polys) {
    int32_t n = point_count(p);
    for (int32_t i = 0; i < n; i++) {
      int32_t j = (i + 1) % n;
      double ax = p[2 * i], ay = p[2 * i + 1], bx = p[2 * j], by = p[2 * j + 1];
      double ex = bx - ax, ey = by - ay, len2 = ex * ex + ey * ey;
      double t = len2 > 0 ? ((px - ax) * ex + (py - ay) * ey) / len2 : 0.0;
      t = t < 0 ? 0 : (t > 1 ? 1 : t);
      double dx = ax + t * ex - px, dy = ay + t * ey - py;
      best = fmin(best, sqrt(dx * dx + dy * dy));
    }
  }
  return best;
}

inline bool inside_polygon(double px, double py, const Points &p) {
  return point_in_polygon(px, py, p.data(), point_count(p), NEST_NO_BOUNDARY, nullptr) != 0;
}

/* The size of a pair: the larger of the two bounding-box diagonals. */
inline double pair_size(const Points &a, const Points &b) {
  auto diag = [](const Points &p) {
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (size_t i = 0; i < p.size(); i += 2) {
      x0 = fmin(x0, p[i]);
      x1 = fmax(x1, p[i]);
      y0 = fmin(y0, p[i + 1]);
      y1 = fmax(y1, p[i + 1]);
    }
    return hypot(x1 - x0, y1 - y0);
  };
  return fmax(diag(a), diag(b));
}

/* Area of A (given as Clipper paths, holes included) in common with B moved by (dx, dy). */
inline double overlap_area(const ClipperLib::Paths &a, const Points &b, double dx, double dy) {
  Points moved = translated(b, dx, dy);
  return clipper_paths_area(clipper_op(ClipperLib::ctIntersection, a,
                                       paths_of({moved})));
}

/* Membership check of the forbidden set `forbidden(p)` against Clipper for the solid aSolid:
   samples positions in the box of the polygons, skips those within delta of a boundary and
   expects overlap exactly where forbidden. Returns the number of positions judged. */
template <typename Forbidden>
int check_membership(const ClipperLib::Paths &solid, const Points &b, const double *pRef,
                     const std::vector<Points> &boundaries, Forbidden forbidden, double delta,
                     std::mt19937 &rng, int samples, const std::string &what) {
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (const Points &p : boundaries)
    for (size_t i = 0; i < p.size(); i += 2) {
      x0 = fmin(x0, p[i]);
      x1 = fmax(x1, p[i]);
      y0 = fmin(y0, p[i + 1]);
      y1 = fmax(y1, p[i + 1]);
    }
  double mx = 0.1 * (x1 - x0), my = 0.1 * (y1 - y0);
  std::uniform_real_distribution<double> ux(x0 - mx, x1 + mx), uy(y0 - my, y1 + my);
  double rx = pRef ? pRef[0] : 0.0, ry = pRef ? pRef[1] : 0.0;
  int judged = 0, wrong = 0;
  for (int s = 0; s < samples && wrong < 3; s++) {
    double px = ux(rng), py = uy(rng);
    if (distance_to_boundaries(px, py, boundaries) < delta) continue;
    judged++;
    bool bForbidden = forbidden(px, py);
    double area = overlap_area(solid, b, px - rx, py - ry);
    if (bForbidden != (area > 0.0)) {
      wrong++;
      ADD_FAILURE() << what << ": at p = (" << px << ", " << py << ") the hodograph says "
                    << (bForbidden ? "overlap" : "free") << ", the overlap area is " << area;
    }
  }
  return judged;
}

/* The warning of the bounding-box fallback, which no judged pair may see. */
const char *const kWarning = "Hodograph calculation failed";

inline double region_area(const HodoResult &h) { return clipper_paths_area(hodograph_region(h.polys)); }

/* The full judgement of one pair by one method. Returns the result for comparisons. */
inline HodoResult check_pair(const Points &a, const Points &b, const double *pRef, int32_t method,
                             std::mt19937 &rng, const std::string &what, int samples = 60,
                             const StarDecomposition *pStarsA = nullptr,
                             const StarDecomposition *pStarsB = nullptr) {
  SCOPED_TRACE(what + " method " + std::to_string(method));
  int32_t from = error_list.count;
  HodoResult h = run_hodograph(a, b, pRef, method, false, pStarsA, pStarsB);
  EXPECT_EQ(h.rc, 0);
  EXPECT_EQ(count_error_entries(from, kWarning), 0);
  if (method == 1) {
    EXPECT_EQ(count_error_entries(from, "Interner Fehler"), 0) << "the convolution method failed";
  }
  if (h.polys.empty()) {
    ADD_FAILURE() << "no hodograph";
    return h;
  }
  for (const Points &p : h.polys) EXPECT_GT(signed_area(p), 0.0) << "runs clockwise";
  ClipperLib::Paths oracle = minkowski_oracle(a, b, pRef);
  double area = clipper_paths_area(oracle);
  EXPECT_LE(symmetric_difference_area(hodograph_region(h.polys), oracle), 1e-6 * area + 1e-6);
  double delta = 1e-3 * pair_size(a, b);
  ClipperLib::Paths solidA = paths_of({a});
  int judged = check_membership(
      solidA, b, pRef, h.polys,
      [&](double px, double py) {
        if (!inside_polygon(px, py, h.polys[0])) return false;
        for (size_t k = 1; k < h.polys.size(); k++)
          if (inside_polygon(px, py, h.polys[k])) return false;
        return true;
      },
      delta, rng, samples, what);
  EXPECT_GT(judged, samples / 2) << "positions judged";
  return h;
}

/* Both methods on one pair, and their agreement. */
inline void check_pair_both(const Points &a, const Points &b, const double *pRef,
                            std::mt19937 &rng, const std::string &what, int samples = 60,
                            const StarDecomposition *pStarsA = nullptr,
                            const StarDecomposition *pStarsB = nullptr) {
  HodoResult h1 = check_pair(a, b, pRef, 1, rng, what, samples, pStarsA, pStarsB);
  HodoResult h2 = check_pair(a, b, pRef, 2, rng, what, samples);
  double area = fmax(region_area(h1), region_area(h2));
  EXPECT_LE(symmetric_difference_area(hodograph_region(h1.polys), hodograph_region(h2.polys)),
            1e-6 * area + 1e-6)
      << what << ": the two methods differ";
}

#endif
