/*
 * edgepoints.cpp: points at a fraction or a distance along an edge (see edgepoints.h).
 */
#include "patmodel/edgepoints.h"

#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/edgeproject.h"
#include "geometry/ringedit.h"
#include "geometry/vertex.h"

namespace {

// Left squared, as the callers only compare distances and need no root.
double distSq(DPoint a, DPoint b) {
  double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

}  // namespace

int ptAtEdgeFraction(DPoint p, const EdgeRec *edge, long seg, double t, double *x, double *y) {
  if (!edge || !edge->start || !edge->end) return 0;
  if (t < 0.0 || t > 1.0) return 0;
  double fx = 0, fy = 0, param = 0;
  if (!projectPtOnEdgePoly(p, edge, seg, &fx, &fy, &param)) return 0;
  DPoint foot = makeDPt(fx, fy);
  // The flip turns a fraction counted from the end into one from the start: 0.25 becomes 0.75.
  if (distSq(foot, edge->end->pos) < distSq(foot, edge->start->pos)) t = 1.0 - t;
  return ptAtLengthOnEdge(edge, t, x, y);
}

int ptAtEdgeDistance(DPoint p, EdgeRec *edge, long seg, double d, int walk, double *fraction,
                     double *x, double *y, EdgeRec **onEdge) {
  if (!edge || !edge->start || !edge->end) return 0;
  double len = edgeLength(edge);
  if (walk && len < d) {
    // The walk picks its end by p itself, not by its projection as ptAtEdgeFraction does.
    bool fromStart = distSq(p, edge->start->pos) < distSq(p, edge->end->pos);
    DPoint at;
    EdgeRec *e = ptAtDistFromVertex(fromStart ? edge->start : edge->end, d, fromStart ? 1 : 0, &at);
    if (!e) return 0;
    *x = at.x;
    *y = at.y;
    if (onEdge) *onEdge = e;
    return 1;
  }
  // A d equal to the length fails even with walk set, because the walk needs len < d.
  if (len <= d) return 0;
  double t = d / len;
  if (!ptAtEdgeFraction(p, edge, seg, t, x, y)) return 0;
  // Still counted from the nearer end, since the flip changed only the callee's copy: d 2 on
  // length 8 gives 0.25 either way.
  if (fraction) *fraction = t;
  if (onEdge) *onEdge = edge;
  return 1;
}
