/*
 * boundcross.cpp: crossings of a line with a ring (see boundcross.h).
 */
#include "geometry/boundcross.h"

#include "geometry/edge.h"
#include "geometry/intersect.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"

namespace {

/* The crossing of the line with the segment p0-p1 that this segment owns: one before its end
   point (the end belongs to the next segment), or its start when the segment lies on the
   line. */
bool segmentCrossing(double a, double b, double c, DPoint p0, DPoint p1, DPoint *at) {
  double x = 0, y = 0, t = 0;
  const int code = intsctLineEqSegT(a, b, c, p0, p1, &x, &y, &t);
  if (code == 2) {
    *at = p0;
    return true;
  }
  if (code != 1 || t >= 1.0) return false;
  *at = makeDPt(x, y);
  return true;
}

}  // namespace

long intsctLineWithBound(const VertexRec *first, double a, double b, double c, DPoint *pts,
                         EdgeRec **edges, long max) {
  if (!first || max <= 0) return 0;
  long n = 0;
  const VertexRec *v = first;
  do {
    EdgeRec *e = v->outEdge;
    if (!e) break;
    if (!(e->edgeFlags & kEdgeGap)) {
      const SplineRec *s = e->curveType == kCurveSpline ? e->spline : nullptr;
      const long np = s && s->pts ? splinePtCount(s) : 0;
      if (np >= 2) {
        const DPoint *poly = (const DPoint *)*s->pts;
        for (long i = 0; i + 1 < np && n < max; i++) {
          DPoint at;
          if (!segmentCrossing(a, b, c, poly[i], poly[i + 1], &at)) continue;
          pts[n] = at;
          edges[n++] = e;
        }
      } else {
        DPoint at;
        if (n < max && segmentCrossing(a, b, c, v->pos, e->end->pos, &at)) {
          pts[n] = at;
          edges[n++] = e;
        }
      }
    }
    v = v->next;
  } while (v && v != first && n < max);
  return n;
}
