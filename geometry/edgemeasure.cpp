/*
 * edgemeasure.cpp: edge and ring lengths, and points along edges (see edgemeasure.h).
 *
 * Spline edges are walked along the points of their flattened polyline; the other curve types
 * are the segment between the edge's two vertices. Leaves projections onto the polyline to
 * splinegeom.
 */
#include "geometry/edgemeasure.h"

#include <math.h>

#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/spline.h"
#include "geometry/splinegeom.h"
#include "geometry/vertex.h"
#include "platform/base/checks.h"
#include "services/ui/alerts.h"
#include "geometry/pickradius.h"

/* A spline edge whose record holds a polyline of at least one point; anything else is
   measured as the segment between its vertices. */
static bool hasPolyline(const EdgeRec *edge) {
  return edge->curveType == kCurveSpline && edge->spline != nullptr &&
         edge->spline->pts != nullptr && splinePtCount(edge->spline) >= 1;
}

static const DPoint *polyPts(const EdgeRec *edge) { return (const DPoint *)*edge->spline->pts; }

static double segLength(DPoint a, DPoint b) { return sqrt(distSqDPt(a, b)); }

/* Sum of the lengths of polyline segments from..to-1 (segment j runs from point j to j+1), in
   model units. */
static double polySegsLength(const DPoint *p, long from, long to) {
  double sum = 0;
  for (long j = from; j < to; j++) sum += segLength(p[j], p[j + 1]);
  return sum;
}

double edgeLength(const EdgeRec *edge) {
  if (NEVER(edge == nullptr)) return 0;
  if (hasPolyline(edge))
    return polySegsLength(polyPts(edge), 0, splinePtCount(edge->spline) - 1) / gPickRadius;
  return segLength(edge->start->pos, edge->end->pos) / gPickRadius;
}

static const unsigned char kLastNotInRing[] = "\x2a" "pathLengthBetween: last vertex not in ring";
static_assert(sizeof kLastNotInRing == 0x2a + 2, "length byte of kLastNotInRing");

double pathLengthBetween(const VertexRec *first, const VertexRec *last) {
  if (first == nullptr || last == nullptr) return 0;
  double sum = 0;
  const VertexRec *v = first;
  while (v != last) {
    if (v->outEdge == nullptr || v->next == nullptr) break;
    sum += edgeLength(v->outEdge);
    v = v->next;
    /* Back at first: last lies on another ring, and the walk would go round for ever. */
    if (v == first) break;
  }
  if (v == last) return sum;
  internalMessage(kLastNotInRing);
  return 0;
}

double boundLengthBetween(const VertexRec *first, const VertexRec *last) {
  return pathLengthBetween(first, last);
}

double lengthToProjection(const EdgeRec *edge, DPoint p, int which) {
  if (NEVER(edge == nullptr)) return 0;
  if (!hasPolyline(edge)) {
    DPoint a = edge->start->pos, b = edge->end->pos, foot;
    double t;
    projectPtOnLine(p, a, b, &foot.x, &foot.y, &t);
    return segLength(which == 1 ? a : b, foot) / gPickRadius;
  }
  const SplineRec *rec = edge->spline;
  const DPoint *pts = polyPts(edge);
  long n = splinePtCount(rec);
  DPoint foot;
  double param;
  projectPtOnPolyline(p, rec, &foot.x, &foot.y, &param);
  long i = (long)param;
  if (n < 2) return 0;
  if (i > n - 2) i = n - 2;
  if (i < 0) i = 0;
  if (which == 1) return (segLength(pts[i], foot) + polySegsLength(pts, 0, i)) / gPickRadius;
  return (segLength(pts[i + 1], foot) + polySegsLength(pts, i + 1, n - 1)) / gPickRadius;
}

int ptAtLengthOnEdge(const EdgeRec *edge, double t, double *x, double *y) {
  if (NEVER(edge == nullptr)) return 0;
  if (t < 0 || t > 1) return 0;
  if (!hasPolyline(edge)) return lerpDPtInSeg(edge->start->pos, edge->end->pos, t, x, y);
  const DPoint *pts = polyPts(edge);
  long n = splinePtCount(edge->spline);
  double target = t * edgeLength(edge), sum = 0;
  for (long j = 0; j + 1 < n; j++) {
    double len = segLength(pts[j], pts[j + 1]) / gPickRadius;
    if (sum + len > target) return lerpDPtInSeg(pts[j], pts[j + 1], (target - sum) / len, x, y);
    sum += len;
  }
  *x = pts[n - 1].x;
  *y = pts[n - 1].y;
  return 1;
}

int edgeMidPt(const EdgeRec *edge, double *x, double *y) {
  if (NEVER(edge == nullptr)) return 0;
  if (edge->curveType == kCurveSpline) return ptAtLengthOnEdge(edge, 0.5, x, y);
  midDPt(edge->start->pos, edge->end->pos, x, y);
  return 1;
}
