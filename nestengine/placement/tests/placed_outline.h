// An outline at a pose, computed independently of the engine's transforms, for the tests that
// check engine layouts against Clipper: flip bit 1 mirrors y, bit 2 mirrors x about the
// reference point (the first vertex), then the turn by angle about it, then the move to (x, y).
#ifndef VESTAMO_NESTENGINE_PLACEMENT_TESTS_PLACED_OUTLINE_H
#define VESTAMO_NESTENGINE_PLACEMENT_TESTS_PLACED_OUTLINE_H

#include <math.h>
#include <stdint.h>

#include <vector>

inline std::vector<double> placed(const std::vector<double> &p, double x, double y, double angle,
                                  int32_t flip) {
  std::vector<double> out;
  double c = cos(angle), s = sin(angle);
  for (size_t i = 0; i < p.size(); i += 2) {
    double dx = p[i] - p[0], dy = p[i + 1] - p[1];
    if (flip & 1) dy = -dy;
    if (flip & 2) dx = -dx;
    out.push_back(x + dx * c - dy * s);
    out.push_back(y + dx * s + dy * c);
  }
  return out;
}

#endif
