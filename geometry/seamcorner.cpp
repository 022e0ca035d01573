/*
 * seamcorner.cpp: the natural corner of the cut line (see seamcorner.h).
 */
#include "geometry/seamcorner.h"

#include <math.h>

#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/seamwidth.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "platform/toolbox/types.h"

namespace {

constexpr double kParallelCos = 0.9975640503;  /* cos 4 degrees */

struct OffsetLine {
  double a, b, c;
};

/* The offset of the edge next to the corner as a line: for a straight edge the sew line moved
   by its offset; for a spline edge the tangent at the corner end of the (already offset)
   spline of the working edge. 0 when no line forms. */
int cornerLine(const VertexRec *p, const EdgeRec *sewEdge, const EdgeRec *workEdge, int incoming,
               OffsetLine *out) {
  if (workEdge->curveType == kCurveSpline && workEdge->spline) {
    if (!splineEndTangent(workEdge->spline, incoming ? 0 : 1, &out->a, &out->b, &out->c)) return 0;
    return 1;
  }
  DPoint from = incoming ? sewEdge->start->pos : p->pos;
  DPoint to = incoming ? p->pos : sewEdge->end->pos;
  if (!normLineFromPts(from, to, &out->a, &out->b, &out->c)) return 0;
  out->c += getEdgeSeamOffset(workEdge);
  return 1;
}

}  // namespace

DPoint reflectPtInLine(DPoint p, double a, double b, double c) {
  double e = a * p.x + b * p.y + c;
  return makeDPt(p.x - 2.0 * a * e, p.y - 2.0 * b * e);
}

void reflectSplinePtsInLine(SplineRec *rec, double a, double b, double c) {
  long nCtrl, nNodes, nKnots, nPts;
  splineSizes(rec, &nCtrl, &nNodes, &nKnots, &nPts);
  auto reflectAll = [&](Handle h, long n) {
    if (h == nullptr) return;
    DPoint *p = (DPoint *)*h;
    for (long i = 0; i < n; i++) p[i] = reflectPtInLine(p[i], a, b, c);
  };
  reflectAll(rec->ctrlPts, nCtrl);
  reflectAll(rec->nodes, nNodes);
  reflectAll(rec->pts, nPts);
}

VertexRec *buildSeamCorner(VertexRec *p, VertexRec *v) {
  OffsetLine l1, l2;
  bool have1 = cornerLine(p, p->inEdge, v->inEdge, 1, &l1);
  bool have2 = cornerLine(p, p->outEdge, v->outEdge, 0, &l2);
  DPoint r = p->pos;
  if (have1 && have2) {
    double cosN = cosBetweenDirs(l1.a, l1.b, l2.a, l2.b);
    double x, y;
    if (fabs(cosN) < kParallelCos && intsctLineEqs(l1.a, l1.b, l1.c, l2.a, l2.b, l2.c, &x, &y)) {
      r = makeDPt(x, y);
    } else if (footOnLineEq(p->pos, l1.a, l1.b, l1.c, &x, &y)) {
      r = makeDPt(x, y);
    }
  } else if (have1 || have2) {
    const OffsetLine &l = have1 ? l1 : l2;
    double x, y;
    if (footOnLineEq(p->pos, l.a, l.b, l.c, &x, &y)) r = makeDPt(x, y);
  }
  v->pos = r;
  /* The spline edges on either side end exactly at the corner. */
  if (v->inEdge->curveType == kCurveSpline) setSplineEnd(v->inEdge, r, 0);
  if (v->outEdge->curveType == kCurveSpline) setSplineEnd(v->outEdge, r, 1);
  return v;
}
