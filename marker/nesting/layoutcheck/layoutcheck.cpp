/*
 * layoutcheck.cpp: the independent layout check over Clipper (layoutcheck.h).
 */
#include "marker/nesting/layoutcheck/layoutcheck.h"

#include <math.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include <polyclipping/clipper.hpp>

namespace {

/* Clipper works on integers: a millionth of the unit keeps the rounding of a shared edge far
   below the overlap tolerance. */
const double kGrid = 1e6;
/* Clipper takes integers up to about 4.6e18: coordinates beyond this (or not numbers at all)
   are findings of their own and never reach it. */
const double kMaxCoord = 1e12;

// Coordinates are rounded to the nearest grid point, so 1.5 becomes 1500000. Callers must have
// excluded values beyond kMaxCoord before.
ClipperLib::Path toPath(const std::vector<double> &p) {
  ClipperLib::Path out;
  for (size_t k = 0; k + 1 < p.size(); k += 2)
    out.push_back(ClipperLib::IntPoint((ClipperLib::cInt)llround(p[k] * kGrid),
                                       (ClipperLib::cInt)llround(p[k + 1] * kGrid)));
  return out;
}

// The sign of Clipper's area follows the direction of the outline, hence the absolute value; an
// area carries the grid factor twice.
double pathArea(const ClipperLib::Path &p) { return fabs(ClipperLib::Area(p)) / (kGrid * kGrid); }

// Starts inverted, so the first vertex sets all four sides.
struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
};

}  // namespace

std::vector<double> placedLayoutPolygon(const LayoutInput &in, int32_t i) {
  std::vector<double> out;
  if (i < 0 || i >= in.count || !in.placed[i] || in.vertexCounts[i] < 1) return out;
  const double *p = in.polygons[i];
  const double x0 = p[0], y0 = p[1];
  const double a = in.rotation[i] * M_PI / 180.0, c = cos(a), s = sin(a);
  const int32_t flip = in.flip ? in.flip[i] : 0;
  for (int32_t k = 0; k < in.vertexCounts[i]; k++) {
    double x = p[2 * k], y = p[2 * k + 1];
    // Both mirror lines pass through vertex 0, so that vertex stays put and the turn below can use
    // it as its centre.
    if (flip == 1) y = 2.0 * y0 - y;
    if (flip == 2) x = 2.0 * x0 - x;
    const double dx = x - x0, dy = y - y0;
    // Vertex 0 at (2, 3), a point at (5, 3), a turn of 90 degrees and a translation of (10, 0)
    // give (12, 6).
    out.push_back(x0 + dx * c - dy * s + in.x[i]);
    out.push_back(y0 + dx * s + dy * c + in.y[i]);
  }
  return out;
}

LayoutReport checkLayout(const LayoutInput &in) {
  LayoutReport r;
  const double tol = 1e-6;
  std::vector<ClipperLib::Path> paths((size_t)in.count);
  std::vector<Box> boxes((size_t)in.count);
  std::vector<double> areas((size_t)in.count, 0.0);
  for (int32_t i = 0; i < in.count; i++) {
    const std::vector<double> p = placedLayoutPolygon(in, i);
    if (p.empty()) continue;
    // The size of p stands for no bad coordinate found.
    size_t iBad = p.size();
    for (size_t k = 0; k < p.size() && iBad == p.size(); k++)
      if (!std::isfinite(p[k]) || fabs(p[k]) > kMaxCoord) iBad = k;
    if (iBad < p.size()) {
      r.outside++;
      std::ostringstream line;
      line << "polygon " << i << " vertex " << iBad / 2 << " lies beyond the range of the check";
      r.findings.push_back(line.str());
      // The path stays empty, which also keeps this polygon out of the pair test.
      continue;
    }
    Box &b = boxes[(size_t)i];
    for (size_t k = 0; k + 1 < p.size(); k += 2) {
      b.x0 = std::min(b.x0, p[k]), b.x1 = std::max(b.x1, p[k]);
      b.y0 = std::min(b.y0, p[k + 1]), b.y1 = std::max(b.y1, p[k + 1]);
      // Each vertex outside counts by itself, so one polygon may add several findings.
      if (p[k + 1] < -tol || p[k + 1] > in.width + tol) {
        r.outside++;
        std::ostringstream line;
        line << "polygon " << i << " vertex " << k / 2 << " at y " << p[k + 1]
             << " lies outside the width " << in.width;
        r.findings.push_back(line.str());
      }
    }
    paths[(size_t)i] = toPath(p);
    areas[(size_t)i] = pathArea(paths[(size_t)i]);
  }
  for (int32_t i = 0; i < in.count; i++) {
    if (paths[(size_t)i].empty()) continue;
    for (int32_t j = i + 1; j < in.count; j++) {
      if (paths[(size_t)j].empty()) continue;
      const Box &a = boxes[(size_t)i], &b = boxes[(size_t)j];
      // Boxes that only touch cannot enclose a common area, which spares most distant pairs the
      // clipping.
      if (a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0) continue;
      ClipperLib::Clipper c;
      c.AddPath(paths[(size_t)i], ClipperLib::ptSubject, true);
      c.AddPath(paths[(size_t)j], ClipperLib::ptClip, true);
      ClipperLib::Paths common;
      // The non-zero rule fills an outline the same way whichever direction it runs.
      c.Execute(ClipperLib::ctIntersection, common, ClipperLib::pftNonZero,
                ClipperLib::pftNonZero);
      double area = 0.0;
      // Areas are summed with their signs, so that holes are subtracted; the absolute value is
      // taken only of the total.
      for (const ClipperLib::Path &p : common) area += ClipperLib::Area(p);
      area = fabs(area) / (kGrid * kGrid);
      const double smaller = std::min(areas[(size_t)i], areas[(size_t)j]);
      // The limit scales with the smaller polygon: for an area of 400 an overlap up to 0.0004 is
      // tolerated.
      if (area > 1e-6 * smaller) {
        r.overlaps++;
        std::ostringstream line;
        line << "polygons " << i << " and " << j << " overlap by " << area;
        r.findings.push_back(line.str());
      }
    }
  }
  return r;
}
