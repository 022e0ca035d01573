/*
 * polywalk.cpp: walking a distance along a piece polygon (see polywalk.h).
 */
#include "marker/model/polywalk.h"

#include <math.h>

namespace {

/* One walk from points[i] in steps of `step` (+1 or -1) until `last`. */
bool walkAlongPoly(const DPoint *points, int32_t i, int32_t last, int32_t step, double d,
                   DPoint *pt, int32_t *end) {
  if (!points || d < 0 || (step > 0 ? i > last : i < last)) return false;
  if (d <= kPolyWalkEndTol) {   /* no distance: the start vertex itself */
    *pt = points[i];
    *end = i;
    return true;
  }
  double left = d;
  for (int32_t v = i; v != last; v += step) {
    const DPoint a = points[v], b = points[v + step];
    const double len = sqrt(distSqDPt(a, b));
    if (left <= len + kPolyWalkEndTol) {
      if (len - left <= kPolyWalkEndTol) {
        *pt = b;   /* ends on the vertex itself */
      } else {
        const double t = left / len;
        *pt = makeDPt(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
      }
      *end = v + step;
      return true;
    }
    left -= len;
  }
  return false;
}

}  // namespace

bool pointForwardAlongPoly(const DPoint *points, int32_t n, int32_t i, double d, DPoint *pt,
                           int32_t *after) {
  if (i < 0) return false;
  return walkAlongPoly(points, i, n, 1, d, pt, after);
}

bool pointBackAlongPoly(const DPoint *points, int32_t i, double d, DPoint *pt, int32_t *before) {
  if (i < 0) return false;
  return walkAlongPoly(points, i, 0, -1, d, pt, before);
}
