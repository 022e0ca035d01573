/*
 * clipper_oracle.h: Clipper as the independent oracle of the hodograph tests.
 *
 * Clipper works on integers, so coordinates are scaled by kClipperScale (1e6) on the way in
 * and areas scaled back on the way out. Fill rule non-zero throughout.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_TESTS_CLIPPER_ORACLE_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_TESTS_CLIPPER_ORACLE_H

#include <math.h>
#include <stdint.h>

#include <polyclipping/clipper.hpp>

const double kClipperScale = 1e6;

inline ClipperLib::Path clipper_path(const double *aPts, int32_t n) {
  ClipperLib::Path path;
  for (int32_t i = 0; i < n; i++)
    path.push_back(ClipperLib::IntPoint((ClipperLib::cInt)llround(aPts[2 * i] * kClipperScale),
                                        (ClipperLib::cInt)llround(aPts[2 * i + 1] * kClipperScale)));
  return path;
}

/* The area the paths cover, holes (opposite orientation) subtracted. */
inline double clipper_paths_area(const ClipperLib::Paths &paths) {
  double a = 0.0;
  for (const ClipperLib::Path &p : paths) a += ClipperLib::Area(p);
  return fabs(a) / (kClipperScale * kClipperScale);
}

/* a <type> b; with b empty, the union of a. */
inline ClipperLib::Paths clipper_op(ClipperLib::ClipType type, const ClipperLib::Paths &a,
                                    const ClipperLib::Paths &b) {
  ClipperLib::Clipper c;
  c.AddPaths(a, ClipperLib::ptSubject, true);
  if (!b.empty()) c.AddPaths(b, ClipperLib::ptClip, true);
  ClipperLib::Paths out;
  c.Execute(type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return out;
}

#endif
