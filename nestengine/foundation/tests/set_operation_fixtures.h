// Fixtures of the polygon set operation tests and benchmark: random simple outlines, the
// Clipper oracle, and crossing lists for outlines in general position.
#ifndef VESTAMO_NESTENGINE_FOUNDATION_TESTS_SET_OPERATION_FIXTURES_H
#define VESTAMO_NESTENGINE_FOUNDATION_TESTS_SET_OPERATION_FIXTURES_H

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "nestengine/foundation/polygon_intersection_points.h"
#include "nestengine/foundation/polygon_set_operations.h"

namespace setops {

using Outline = std::vector<double>;  // x0, y0, x1, y1, ...

inline int32_t count_of(const Outline &o) { return (int32_t)(o.size() / 2); }

// A random star-shaped outline around (cx, cy), listed clockwise (the engine's positive
// orientation, x right and y up).
inline Outline random_star(std::mt19937 &rng, double cx, double cy, double rmin, double rmax,
                           int32_t n) {
  std::uniform_real_distribution<double> angle(0.0, 2.0 * M_PI);
  std::uniform_real_distribution<double> radius(rmin, rmax);
  std::vector<double> angles(n);
  // Star-shaped around the centre only while no gap between neighbouring angles reaches pi;
  // otherwise a few vertices may run the other way round.
  for (bool bStar = false; !bStar;) {
    for (double &a : angles) a = angle(rng);
    std::sort(angles.begin(), angles.end(), std::greater<double>());
    bStar = angles[n - 1] + 2.0 * M_PI - angles[0] < M_PI;
    for (int32_t i = 1; i < n; i++) bStar = bStar && angles[i - 1] - angles[i] < M_PI;
  }
  Outline o;
  for (double a : angles) {
    double r = radius(rng);
    o.push_back(cx + r * cos(a));
    o.push_back(cy + r * sin(a));
  }
  return o;
}

// Clipper works on integers: coordinates below a few hundred scaled by 1e9 keep the rounding
// of its intersection points far below the 1e-6 relative area tolerance of the tests.
constexpr double kClipperScale = 1e9;

inline ClipperLib::Path to_path(const Outline &o) {
  ClipperLib::Path p;
  for (size_t i = 0; i < o.size(); i += 2) {
    p.push_back(ClipperLib::IntPoint((ClipperLib::cInt)llround(o[i] * kClipperScale),
                                     (ClipperLib::cInt)llround(o[i + 1] * kClipperScale)));
  }
  return p;
}

// The net area (outer outlines minus holes) of A op B by Clipper; op a BooleanOperation.
inline double clipper_area(const Outline &a, const Outline &b, int32_t op) {
  ClipperLib::Clipper c;
  c.AddPath(to_path(a), ClipperLib::ptSubject, true);
  c.AddPath(to_path(b), ClipperLib::ptClip, true);
  ClipperLib::ClipType type = op == BOOLEAN_INTERSECTION ? ClipperLib::ctIntersection
                              : op == BOOLEAN_UNION      ? ClipperLib::ctUnion
                                                         : ClipperLib::ctDifference;
  ClipperLib::Paths out;
  c.Execute(type, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  double area = 0.0;
  for (const ClipperLib::Path &p : out) area += ClipperLib::Area(p);
  return fabs(area) / (kClipperScale * kClipperScale);
}

// The net area of an engine result: a union's outlines after the first are its holes.
// A union hands out its outer outline first and then its holes, except for two outlines that
// do not cross (relation disjoint), which it hands out side by side.
inline double result_area(const double *aAreas, int32_t number, int32_t op, int32_t relation = -1) {
  const bool bHoles = op == BOOLEAN_UNION && relation != POLYGON_RELATION_DISJOINT;
  double area = 0.0;
  for (int32_t j = 0; j < number; j++) area += (bHoles && j > 0) ? -aAreas[j] : aAreas[j];
  return area;
}

// The crossing lists of two outlines in general position (every meeting of the outlines is a
// proper crossing of two edges): enough to drive the walk where no touch or shared stretch
// needs the real search's special cases. Points are inserted along each edge in order.
inline void build_crossings(const Outline &a, const Outline &b, IntersectionData *pData) {
  struct Crossing {
    int32_t iEdgeA, iEdgeB;
    double tA, tB, x, y;
  };
  std::vector<Crossing> found;
  const int32_t nA = count_of(a), nB = count_of(b);
  for (int32_t i = 0; i < nA; i++) {
    const double *p0 = &a[2 * i], *p1 = &a[2 * ((i + 1) % nA)];
    for (int32_t j = 0; j < nB; j++) {
      const double *q0 = &b[2 * j], *q1 = &b[2 * ((j + 1) % nB)];
      double rx = p1[0] - p0[0], ry = p1[1] - p0[1], sx = q1[0] - q0[0], sy = q1[1] - q0[1];
      double d = rx * sy - ry * sx;
      if (d == 0.0) continue;
      double wx = q0[0] - p0[0], wy = q0[1] - p0[1];
      double t = (wx * sy - wy * sx) / d, u = (wx * ry - wy * rx) / d;
      if (t <= 0.0 || t >= 1.0 || u <= 0.0 || u >= 1.0) continue;
      found.push_back({i, j, t, u, p0[0] + t * rx, p0[1] + t * ry});
    }
  }
  const int32_t k = (int32_t)found.size();
  *pData = IntersectionData{};
  pData->k = k;
  pData->nA = nA + k;
  pData->nB = nB + k;
  pData->aA = (double *)malloc(sizeof(double) * 2 * pData->nA);
  pData->aAMap = (int32_t *)malloc(sizeof(int32_t) * pData->nA);
  pData->aB = (double *)malloc(sizeof(double) * 2 * pData->nB);
  pData->aBMap = (int32_t *)malloc(sizeof(int32_t) * pData->nB);
  pData->aX = (double *)malloc(sizeof(double) * 2 * (k + 1));
  pData->aXToA = (int32_t *)malloc(sizeof(int32_t) * (k + 1));
  pData->aXToB = (int32_t *)malloc(sizeof(int32_t) * (k + 1));
  for (int32_t x = 0; x < k; x++) {
    pData->aX[2 * x] = found[x].x;
    pData->aX[2 * x + 1] = found[x].y;
  }
  // One list: the outline's vertices, each edge followed by its crossings in order along it.
  auto fill = [&](const Outline &o, bool bIsA, double *aOut, int32_t *aMap, int32_t *aXToPos) {
    int32_t pos = 0;
    for (int32_t i = 0; i < count_of(o); i++) {
      aOut[2 * pos] = o[2 * i];
      aOut[2 * pos + 1] = o[2 * i + 1];
      aMap[pos++] = -1;
      std::vector<int32_t> onEdge;
      for (int32_t x = 0; x < k; x++) {
        if ((bIsA ? found[x].iEdgeA : found[x].iEdgeB) == i) onEdge.push_back(x);
      }
      std::sort(onEdge.begin(), onEdge.end(), [&](int32_t l, int32_t r) {
        return bIsA ? found[l].tA < found[r].tA : found[l].tB < found[r].tB;
      });
      for (int32_t x : onEdge) {
        aOut[2 * pos] = found[x].x;
        aOut[2 * pos + 1] = found[x].y;
        aXToPos[x] = pos;
        aMap[pos++] = x;
      }
    }
  };
  fill(a, true, pData->aA, pData->aAMap, pData->aXToA);
  fill(b, false, pData->aB, pData->aBMap, pData->aXToB);
}

}  // namespace setops

#endif
