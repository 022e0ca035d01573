/*
 * ringhits.cpp: lines against rings (see ringhits.h).
 */
#include "patmodel/ringhits.h"

#include <math.h>

#include "geometry/edge.h"
#include "geometry/intersect.h"
#include "geometry/lines.h"
#include "geometry/splinegeom.h"
#include "geometry/vertex.h"

namespace {
// Capacity of both pts and edges in lineBoundIntsct. The walk ends once it is reached, so
// crossings on later edges are never compared.
constexpr long kMaxRingHits = 100;
}

int lineBoundIntsct(DPoint p0, DPoint p1, VertexRec *ring, double mode, double tolSq, DPoint *hit,
                    EdgeRec **edge, VertexRec **vertex) {
  double a, b, c;
  if (ring == nullptr || !normLineFromPts(p0, p1, &a, &b, &c)) return 0;
  DPoint pts[kMaxRingHits];
  EdgeRec *edges[kMaxRingHits];
  long n = 0;
  VertexRec *v = ring;
  do {
    EdgeRec *e = v->outEdge;
    if (e == nullptr) break;
    if (e->curveType == kCurveSpline && e->spline) {
      // splineLineHits adds its crossings to pts and advances n, so the entries from before
      // onwards belong to this spline. They get e in edges, because one index must mean the same
      // crossing in both arrays.
      long before = n;
      if (lineCrossesCtrlPoly(e->spline, a, b, c)) splineLineHits(e->spline, a, b, c, pts, kMaxRingHits, &n);
      for (long i = before; i < n; i++) edges[i] = e;
    } else {
      DPoint s = v->pos, t = v->next->pos;
      double ex = t.x - s.x, ey = t.y - s.y, el = hypot(ex, ey);
      /* (b, -a) is the line's unit direction. */
      bool parallel = mode > 0.0 && el > 0.0 && fabs((ex * b - ey * a) / el) >= mode;
      double x, y;
      if (!parallel && intsctLineEqSeg(a, b, c, s, t, &x, &y) == 1) {
        pts[n] = makeDPt(x, y);
        edges[n++] = e;
      }
    }
    v = v->next;
  } while (v != ring && n < kMaxRingHits);
  if (n == 0) return 0;
  // A lone crossing keeps index 0 and skips the ahead test below, so it may lie behind p0.
  long pick = 0;
  if (n > 1) {
    // t is 0 at p0 and 1 at p1, measured on y when the x span is too small to divide by. With p0
    // (0, 0) and p1 (10, 0), crossings at x = -5, 20 and 30 give -0.5, 2 and 3, so the one at 20
    // wins.
    bool byY = fabs(p0.x - p1.x) < 0.0001;
    double span = byY ? p1.y - p0.y : p1.x - p0.x;
    double best = INFINITY;
    pick = -1;
    for (long i = 0; i < n; i++) {
      double t = ((byY ? pts[i].y - p0.y : pts[i].x - p0.x)) / span;
      bool ahead = t > 0.0 || (mode == kLineHitAtStart && fabs(t) < 0.0001);
      if (ahead && t < best) {
        best = t;
        pick = i;
      }
    }
    if (pick < 0) return 0;
  }
  *hit = pts[pick];
  *edge = edges[pick];
  if (isNearDPt(*hit, (*edge)->start->pos, tolSq)) *vertex = (*edge)->start;
  else if (isNearDPt(*hit, (*edge)->end->pos, tolSq)) *vertex = (*edge)->end;
  return 1;
}
