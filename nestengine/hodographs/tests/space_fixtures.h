// Fixtures of the solution space tests: region sets as vectors, the calls of the solution
// space and the position routine on them, the engine globals they read (saved and restored),
// and the checks that a position lies on a region's outline.
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_TESTS_SPACE_FIXTURES_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_TESTS_SPACE_FIXTURES_H

#include <gtest/gtest.h>
#include <math.h>

#include <random>
#include <vector>

#include "hg_test_shapes.h"
#include "hg_test_support.h"
#include "placement_fixtures.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/hodographs/solution_space.h"
#include "nestengine/hodographs/space_position.h"

namespace spacefix {

// The surface of most tests: 148 wide, 400 long.
const double kW = 148.0;
const double kL = 400.0;

inline Points box(double x0, double y0, double x1, double y1) {
  return {x0, y0, x0, y1, x1, y1, x1, y0};
}

// Stencil 1 alone: a 6 x 4 rectangle with its reference point at the lower left corner.
inline void one_stencil(int32_t lrRole) {
  free_all_stencils();
  plazfix::table(1);
  plazfix::stencil(1, plazfix::rect(0, 0, 6, 4), 1);
  stencil_table[1].lr_role = lrRole;
}

struct Region {
  Points outer;
  std::vector<Points> holes;
};
typedef std::vector<Region> RegionSet;

// The region inputs as the engine's arrays, pointing into a RegionSet that outlives them.
struct RegionArrays {
  std::vector<const double *> polys;
  std::vector<int32_t> counts;
  std::vector<std::vector<const double *>> holePts;
  std::vector<std::vector<int32_t>> holeCounts;
  std::vector<const double *const *> holeRows;
  std::vector<const int32_t *> holeCountRows;
  std::vector<int32_t> holeNumbers;
  explicit RegionArrays(const RegionSet &set) {
    size_t n = set.size();
    holePts.resize(n);
    holeCounts.resize(n);
    for (const Region &r : set) {
      polys.push_back(r.outer.data());
      counts.push_back(point_count(r.outer));
      holeNumbers.push_back((int32_t)r.holes.size());
    }
    for (size_t i = 0; i < n; i++) {
      for (const Points &h : set[i].holes) {
        holePts[i].push_back(h.data());
        holeCounts[i].push_back(point_count(h));
      }
      holeRows.push_back(holePts[i].data());
      holeCountRows.push_back(holeCounts[i].data());
    }
  }
};

// A solution space as vectors, taken over from the engine's arrays (which are freed).
struct Space {
  int32_t rc = -1;
  RegionSet regions;
  std::vector<int32_t> kinds;
  bool bArrays = false;  // the seven arrays were handed out
};

inline Space build_space(const RegionSet &set, int32_t k, int32_t flip, double angle) {
  RegionArrays in(set);
  double **aaPolys = nullptr, ***aaaHoles = nullptr;
  int32_t *aCounts = nullptr, **aaHoleCounts = nullptr, *aHoleNumbers = nullptr, *aKinds = nullptr;
  int32_t n = -1;
  Space s;
  s.rc = hg_bestimme_loesungsraum(nullptr, &stencil_table[k], k, flip, angle, in.polys.data(),
                                  in.counts.data(), nullptr, nullptr, (int32_t)set.size(),
                                  in.holeRows.data(), in.holeCountRows.data(), nullptr, nullptr,
                                  in.holeNumbers.data(), &aaPolys, &aCounts, &n, &aaaHoles,
                                  &aaHoleCounts, &aHoleNumbers, &aKinds, nullptr, nullptr);
  s.bArrays = aaPolys && aCounts && aaaHoles && aaHoleCounts && aHoleNumbers && aKinds;
  for (int32_t i = 0; i < n; i++) {
    Region r;
    r.outer = points_of(aaPolys[i], aCounts[i]);
    for (int32_t h = 0; h < aHoleNumbers[i]; h++)
      r.holes.push_back(points_of(aaaHoles[i][h], aaHoleCounts[i][h]));
    s.regions.push_back(r);
    s.kinds.push_back(aKinds[i]);
  }
  solution_space_free(aaPolys, aCounts, n, aaaHoles, aaHoleCounts, aHoleNumbers, aKinds);
  return s;
}

// The position routine on a solution space given as vectors.
inline int32_t position_in(const Space &space, int32_t k, double a, double xLimit, int32_t sweep,
                           double *pPos) {
  std::vector<double *> polys;
  std::vector<int32_t> counts, holeNumbers, kinds;
  std::vector<std::vector<double *>> holePts(space.regions.size());
  std::vector<std::vector<int32_t>> holeCounts(space.regions.size());
  std::vector<double *const *> holeRows;
  std::vector<const int32_t *> holeCountRows;
  for (size_t i = 0; i < space.regions.size(); i++) {
    const Region &r = space.regions[i];
    polys.push_back(const_cast<double *>(r.outer.data()));
    counts.push_back(point_count(r.outer));
    holeNumbers.push_back((int32_t)r.holes.size());
    kinds.push_back(SPACE_KIND_AREA);
    for (const Points &h : r.holes) {
      holePts[i].push_back(const_cast<double *>(h.data()));
      holeCounts[i].push_back(point_count(h));
    }
    holeRows.push_back(holePts[i].data());
    holeCountRows.push_back(holeCounts[i].data());
  }
  return hg_bestimme_position_in_loesungsraum(nullptr, a, xLimit, sweep, &stencil_table[k], k,
                                              polys.data(), counts.data(),
                                              (int32_t)polys.size(), holeRows.data(),
                                              holeCountRows.data(), holeNumbers.data(),
                                              kinds.data(), pPos);
}

// Saves the engine globals the routines read and sets a plain surface; restores them after.
struct SurfaceGlobals {
  double width = current_surface_width, length = max_surface_length;
  SurfaceBox box = g_surface_box;
  int32_t layer = layer_type;
  double sx = sol_space_spread_x, sy = sol_space_spread_y, smid = sol_space_spread_mid;
  double l1 = plaz_length_limit_1, l2 = plaz_length_limit_2;
  SurfaceGlobals(double w, double len, int32_t layerType) {
    current_surface_width = w;
    max_surface_length = len;
    g_surface_box.max_x = len;
    g_surface_box.max_y = w;
    layer_type = layerType;
    sol_space_spread_x = sol_space_spread_y = sol_space_spread_mid = 2.16;
    plaz_length_limit_1 = plaz_length_limit_2 = len;
  }
  ~SurfaceGlobals() {
    free_all_stencils();
    current_surface_width = width;
    max_surface_length = length;
    g_surface_box = box;
    layer_type = layer;
    sol_space_spread_x = sx;
    sol_space_spread_y = sy;
    sol_space_spread_mid = smid;
    plaz_length_limit_1 = l1;
    plaz_length_limit_2 = l2;
  }
};

// Distance from a point to a region's outer outline.
inline double outline_distance(const Points &outline, double x, double y) {
  double d = 1e99;
  point_polygon_distance(x, y, outline.data(), point_count(outline), 0, &d, nullptr, nullptr,
                         nullptr);
  return d;
}

// 1 when (x, y) is a vertex of a region's outer polygon (within tol).
inline bool is_region_vertex(const RegionSet &set, double x, double y, double tol) {
  for (const Region &r : set)
    for (size_t i = 0; i + 1 < r.outer.size(); i += 2)
      if (fabs(r.outer[i] - x) <= tol && fabs(r.outer[i + 1] - y) <= tol) return true;
  return false;
}

inline bool is_on_region_outline(const RegionSet &set, double x, double y, double tol) {
  for (const Region &r : set)
    if (outline_distance(r.outer, x, y) <= tol) return true;
  return false;
}

// A clockwise polygon of n vertices around (cx, cy) with radii in [r0, r1].
inline Points random_star(std::mt19937 &rng, double cx, double cy, double r0, double r1, int n) {
  std::uniform_real_distribution<double> radius(r0, r1);
  Points p;
  for (int i = 0; i < n; i++) {
    double t = -2.0 * M_PI * i / n;
    double r = radius(rng);
    p.insert(p.end(), {cx + r * cos(t), cy + r * sin(t)});
  }
  return p;
}

// Random regions: star-shaped outlines (inner radius at least r0) with up to two small square
// holes around their centres, and a few random simple polygons without holes, spread along x.
inline RegionSet random_regions(std::mt19937 &rng, double width) {
  std::uniform_int_distribution<int> count(1, 4), verts(5, 12), holes(0, 2);
  std::uniform_real_distribution<double> cy(0.25 * width, 0.75 * width);
  RegionSet set;
  int n = count(rng);
  for (int i = 0; i < n; i++) {
    Region r;
    double x0 = 40.0 * i + 20.0, y0 = cy(rng);
    if (i % 3 == 2) {
      Points p = random_simple_polygon(rng, verts(rng));
      for (size_t t = 0; t < p.size(); t += 2) {
        p[t] = x0 - 15.0 + 3.0 * p[t];
        p[t + 1] = y0 - 15.0 + 3.0 * p[t + 1];
      }
      r.outer = p;
    } else {
      r.outer = random_star(rng, x0, y0, 8.0, 18.0, verts(rng));
      int nh = holes(rng);
      for (int h = 0; h < nh; h++) {
        double hx = x0 + (h == 0 ? -3.0 : 2.0), hy = y0 - 1.0;
        r.holes.push_back({hx, hy, hx, hy + 2.0, hx + 1.5, hy + 2.0, hx + 1.5, hy});
      }
    }
    set.push_back(r);
  }
  return set;
}

}  // namespace spacefix

#endif
