/*
 * bufgeom.h: ring and polygon helpers for the buffered-outline tests: rings from point lists,
 * the independent checks (simplicity, containment, distance, area) and Clipper areas.
 */
#ifndef VESTAMO_MARKER_APP_TESTS_BUFGEOM_H
#define VESTAMO_MARKER_APP_TESTS_BUFGEOM_H

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/bound.h"
#include "geometry/dpoint.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "platform/toolbox/memory.h"

namespace buftest {

using Poly = std::vector<DPoint>;

/* A ring through the points with the distance on every edge. */
inline VertexRec *ringOf(const Poly &p, double dist = 0, PatRec **owner = nullptr) {
  Handle h = NewHandle((Size)(p.size() * sizeof(DPoint)));
  std::copy(p.begin(), p.end(), (DPoint *)*h);
  VertexRec *r = makeBoundFromPts(owner, (long)p.size(), h);
  // The handle only carries the points across; it is gone before the ring is used.
  DisposeHandle(h);
  VertexRec *v = r;
  // The ring is circular with no end mark, so the walk stops on coming back to its start; r must
  // not be nil.
  do {
    v->outEdge->ringSeamWidth = dist;
    v = v->next;
  } while (v != r);
  return r;
}

// Takes vertex positions only, starting at r: a spline edge contributes its two ends and nothing
// of its curve.
inline Poly ptsOf(const VertexRec *r) {
  Poly p;
  const VertexRec *v = r;
  do {
    p.push_back(v->pos);
    v = v->next;
  } while (v != r);
  return p;
}

// Signed by the shoelace sum: a 10 by 10 square gives 100 counter-clockwise and -100 clockwise,
// which the tests use to tell the direction.
inline double area(const Poly &p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); i++) {
    const DPoint &u = p[i], &w = p[(i + 1) % p.size()];
    a += u.x * w.y - w.x * u.y;
  }
  return a / 2;
}

inline double segDist(DPoint p, DPoint a, DPoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
  // An edge of no length would divide by 0, so t stays 0 and the distance is that to a.
  double t = l > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l : 0;
  // Keeps the foot on the segment: from (15, 5) to the edge (0, 0)-(10, 0), t is 1.5, cut to 1,
  // and the distance is 7.07.
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Measures to the boundary, so a point inside has a positive distance too.
inline double distToPoly(DPoint p, const Poly &q) {
  double d = INFINITY;
  for (size_t i = 0; i < q.size(); i++) d = std::min(d, segDist(p, q[i], q[(i + 1) % q.size()]));
  return d;
}

/* Even-odd inside test. */
inline bool inside(DPoint p, const Poly &q) {
  bool in = false;
  for (size_t i = 0, j = q.size() - 1; i < q.size(); j = i++) {
    // One end is compared strictly and the other not, so a vertex at the height of p is not
    // counted twice. A level edge fails this test, which keeps the division below from meeting 0.
    if ((q[i].y > p.y) != (q[j].y > p.y) &&
        p.x < (q[j].x - q[i].x) * (p.y - q[i].y) / (q[j].y - q[i].y) + q[i].x)
      in = !in;
  }
  return in;
}

// Positive when c lies left of the line from a to b: (0, 0), (10, 0), (0, 5) give 50.
inline double orient(DPoint a, DPoint b, DPoint c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

/* Two edges that are not neighbours cross or overlap (beyond a relative tolerance). */
inline bool isSimple(const Poly &p) {
  const size_t n = p.size();
  if (n < 3) return false;
  for (size_t i = 0; i < n; i++) {
    for (size_t j = i + 1; j < n; j++) {
      // Neighbours share a vertex, and so do the last edge and the first.
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;
      const DPoint a = p[i], b = p[(i + 1) % n], c = p[j], d = p[(j + 1) % n];
      // Grows with the coordinates, so rounding on large outlines is not taken for a crossing.
      const double s = 1e-9 * (1 + std::fabs(a.x) + std::fabs(a.y) + std::fabs(c.x) + std::fabs(c.y));
      const double o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
      if (((o1 > s && o2 < -s) || (o1 < -s && o2 > s)) && ((o3 > s && o4 < -s) || (o3 < -s && o4 > s)))
        return false;
    }
  }
  return true;
}

// Clipper works on integers, so coordinates keep six decimals: 2.5 becomes 2500000.
constexpr double kClipScale = 1e6;

inline ClipperLib::Path clipperPath(const Poly &p) {
  ClipperLib::Path path;
  for (const DPoint &q : p)
    path.push_back({(ClipperLib::cInt)std::llround(q.x * kClipScale), (ClipperLib::cInt)std::llround(q.y * kClipScale)});
  return path;
}

/* The area of the polygon's intersection with the box, by Clipper (non-zero filling). */
inline double clipperBoxArea(const Poly &p, double x0, double y0, double x1, double y1) {
  ClipperLib::Clipper c;
  c.AddPath(clipperPath(p), ClipperLib::ptSubject, true);
  c.AddPath(clipperPath({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}), ClipperLib::ptClip, true);
  ClipperLib::Paths out;
  c.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double a = 0;
  // Holes come out with negative area, so the plain sum takes them off.
  for (const auto &q : out) a += ClipperLib::Area(q);
  // Both axes were scaled, hence the square.
  return a / (kClipScale * kClipScale);
}

}  // namespace buftest

#endif
