/*
 * hg_test_shapes.h: the test shapes of the hodograph tests, clockwise with y up: combs,
 * spirals and random simple polygons that are far from star-shaped.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_TESTS_HG_TEST_SHAPES_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_TESTS_HG_TEST_SHAPES_H

#include <math.h>

#include <algorithm>
#include <random>
#include <utility>

#include "hg_test_support.h"

inline Points reversed_if_ccw(Points p) {
  if (signed_area(p) >= 0.0) return p;
  Points r;
  for (size_t i = p.size(); i >= 2; i -= 2) {
    r.push_back(p[i - 2]);
    r.push_back(p[i - 1]);
  }
  return r;
}

/* Teeth of width 1 and height 5 on a base of height 2, clockwise: 4k vertices. */
inline Points comb(int k) {
  Points p = {0, 0};
  for (int t = 0; t < k; t++) {
    p.insert(p.end(), {2.0 * t, 7.0, 2.0 * t + 1, 7.0});
    if (t < k - 1) p.insert(p.end(), {2.0 * t + 1, 2.0, 2.0 * t + 2, 2.0});
  }
  p.insert(p.end(), {2.0 * k - 1, 0.0});
  return p;
}

/* A band of width 2 along the spiral r = 2 + theta, over one and a half turns. */
inline Points spiral() {
  Points outer, inner;
  for (double t = 0.0; t <= 3.0 * M_PI + 1e-9; t += 0.25) {
    double r = 2.0 + t;
    outer.insert(outer.end(), {(r + 1.0) * cos(t), (r + 1.0) * sin(t)});
    inner.insert(inner.end(), {(r - 1.0) * cos(t), (r - 1.0) * sin(t)});
  }
  Points p = outer;
  for (size_t i = inner.size(); i >= 2; i -= 2) p.insert(p.end(), {inner[i - 2], inner[i - 1]});
  return reversed_if_ccw(p);
}

inline bool segments_cross(const double *a, const double *b, const double *c, const double *d) {
  auto orient = [](const double *p, const double *q, const double *r) {
    double v = (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
  };
  return orient(a, b, c) * orient(a, b, d) < 0 && orient(c, d, a) * orient(c, d, b) < 0;
}

/* A random simple polygon: random points in random order, untangled by 2-opt moves (each
   reversal shortens the outline, so the loop ends). Usually far from star-shaped. */
inline Points random_simple_polygon(std::mt19937 &rng, int n) {
  std::uniform_real_distribution<double> coord(0.0, 10.0);
  Points p;
  for (int i = 0; i < n; i++) p.insert(p.end(), {coord(rng), coord(rng)});
  for (bool bChanged = true; bChanged;) {
    bChanged = false;
    for (int i = 0; i < n && !bChanged; i++) {
      for (int j = i + 2; j < n && !bChanged; j++) {
        if (i == 0 && j == n - 1) continue;
        const double *a = &p[2 * i], *b = &p[2 * (i + 1)], *c = &p[2 * j], *d = &p[2 * ((j + 1) % n)];
        if (!segments_cross(a, b, c, d)) continue;
        std::reverse(reinterpret_cast<std::pair<double, double> *>(&p[2 * (i + 1)]),
                     reinterpret_cast<std::pair<double, double> *>(&p[2 * j]) + 1);
        bChanged = true;
      }
    }
  }
  return reversed_if_ccw(p);
}

#endif
