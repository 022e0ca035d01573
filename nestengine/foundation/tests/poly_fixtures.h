// Shared fixtures of the polygon tests: outlines in the engine's orientation, seeded random
// outlines on an integer grid, and a view of the newest error-list entry.
#ifndef VESTAMO_NESTENGINE_FOUNDATION_TESTS_POLY_FIXTURES_H
#define VESTAMO_NESTENGINE_FOUNDATION_TESTS_POLY_FIXTURES_H

#include <math.h>
#include <stdint.h>

#include <random>
#include <string>
#include <vector>

#include "nestengine/foundation/error_details.h"

namespace polyfix {

// An axis-parallel rectangle, clockwise with x right and y up (the engine's positive
// orientation), starting at its lower left corner.
inline std::vector<double> rect(double x0, double y0, double x1, double y1) {
  return {x0, y0, x0, y1, x1, y1, x1, y0};
}

inline int32_t count(const std::vector<double> &p) { return (int32_t)(p.size() / 2); }

// A star-shaped outline about (cx, cy) with integer vertices, listed clockwise: its angles fall
// in steps of at least 0.3 rad and its radii are at least 30, so rounding keeps it simple.
inline std::vector<double> random_star(std::mt19937 &rng, double cx, double cy, double rmin,
                                       double rmax, int nmin, int nmax) {
  std::uniform_int_distribution<int> nDist(nmin, nmax);
  std::uniform_real_distribution<double> rDist(rmin, rmax), jitter(0.0, 1.0);
  int n = nDist(rng);
  double step = 2 * M_PI / n;
  std::vector<double> p;
  for (int i = 0; i < n; i++) {
    double a = -(i + 0.2 + 0.6 * jitter(rng)) * step;  // falling angles: clockwise
    double r = rDist(rng);
    p.push_back(round(cx + r * cos(a)));
    p.push_back(round(cy + r * sin(a)));
  }
  return p;
}

// The newest entry of the error list, as "name|text", or "" when the list is empty.
inline std::string last_error() {
  if (error_list.count == 0) return "";
  const NestErrorEntry *e = error_list.entries[error_list.count - 1];
  return std::string(e->function_name) + "|" + e->text;
}

}  // namespace polyfix

#endif
