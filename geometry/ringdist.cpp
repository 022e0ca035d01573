/*
 * ringdist.cpp: provisional edge measures and walks along rings (see ringdist.h).
 */
#include "geometry/ringdist.h"

#include <math.h>

#include "geometry/bound.h"
#include "geometry/lines.h"
#include "geometry/spline.h"
#include "geometry/tolerances.h"
#include "patmodel/proprules.h"
#include "platform/toolbox/memory.h"
#include "shell/ui/memfail.h"

// Dereferences the spline and its point block unchecked, so an edge must pass hasPolyline before
// it comes here.
static const DPoint *polylineOf(const EdgeRec *edge, long *n) {
  *n = splinePtCount(edge->spline);
  return (const DPoint *)*edge->spline->pts;
}

// A spline edge with no points, or fewer than two, fails this test and is measured as the straight
// line between its ends.
static bool hasPolyline(const EdgeRec *edge) {
  return edge->curveType == kCurveSpline && edge->spline != nullptr &&
         edge->spline->pts != nullptr && splinePtCount(edge->spline) >= 2;
}

double edgeLength(const EdgeRec *edge) {
  if (!hasPolyline(edge)) return sqrt(distSqDPt(edge->start->pos, edge->end->pos)) / kModelUnitsPerCm;
  long n;
  const DPoint *p = polylineOf(edge, &n);
  double sum = 0;
  for (long i = 0; i + 1 < n; i++) sum += sqrt(distSqDPt(p[i], p[i + 1]));
  return sum / kModelUnitsPerCm;
}

// Equal vertices give 0, not the full circumference; when last is on another ring, the result is
// the length of the whole ring of first.
double boundLengthBetween(const VertexRec *first, const VertexRec *last) {
  double sum = 0;
  for (const VertexRec *v = first; v != last;) {
    sum += edgeLength(v->outEdge);
    v = v->next;
    if (v == first) break;  /* last is not on the ring */
  }
  return sum;
}

int ptAtLengthOnEdge(const EdgeRec *edge, double t, double *x, double *y) {
  if (t < 0 || t > 1) return 0;
  if (!hasPolyline(edge)) return lerpDPtInSeg(edge->start->pos, edge->end->pos, t, x, y);
  long n;
  const DPoint *p = polylineOf(edge, &n);
  double target = t * edgeLength(edge), sum = 0;
  for (long i = 0; i + 1 < n; i++) {
    double seg = sqrt(distSqDPt(p[i], p[i + 1])) / kModelUnitsPerCm;
    // With segments of 2 and 3 cm and t = 0.6, the target is 3, so the second segment is cut at (3
    // - 2) / 3. A segment of zero length cannot pass the strict test, which keeps the division
    // sound.
    if (sum + seg > target) return lerpDPtInSeg(p[i], p[i + 1], (target - sum) / seg, x, y);
    sum += seg;
  }
  *x = p[n - 1].x;
  *y = p[n - 1].y;
  // Reached when no segment passes the target, as for t = 1, where the answer is exactly the last
  // point.
  return 1;
}

EdgeRec *ptAtDistFromVertex(VertexRec *v, double dist, int forward, DPoint *pt) {
  /* Never closer than half a model unit, so a vertex inserted there is a real one. */
  double want = fmax(fabs(dist), 0.5 / kModelUnitsPerCm);
  EdgeRec *e = forward ? v->outEdge : v->inEdge, *stop = e;
  double sum = 0;
  do {
    double len = edgeLength(e);
    // The tolerance makes a distance that ends on a vertex belong to the edge just walked, not the
    // following one, and lets a walk of exactly one round still succeed.
    if (want - kGeomTol < sum + len) {
      double t = len > 0 ? (want - sum) / len : 0;
      // t runs from the edge's start, but a backward walk enters at its end: 1 cm back along a 4
      // cm edge is t = 0.75.
      if (!forward) t = 1 - t;
      if (t < kGeomTol) *pt = e->start->pos;
      else if (t > 1 - kGeomTol) *pt = e->end->pos;
      else if (!ptAtLengthOnEdge(e, t, &pt->x, &pt->y)) return nullptr;
      return e;
    }
    sum += len;
    e = forward ? e->next : e->prev;
  } while (e != stop);
  return nullptr;
}

VertexRec *splitEdgeAtPt(DPoint pt, EdgeRec *edge, int32_t kind) {
  if (edge->curveType == kCurveSpline) return nullptr;  /* needs the spline split */
  EdgeRec *e1 = newEdge(), *e2 = newEdge();
  VertexRec *v = newVertex(pt, kind);
  // All three records must exist before any neighbour is relinked, so a failure here leaves the
  // ring intact.
  if (allocFailed(e1) || allocFailed(e2) || allocFailed(v)) {
    disposeEdge(e1);
    disposeEdge(e2);
    disposeVertex(v);
    return nullptr;
  }
  VertexRec *a = edge->start, *b = edge->end;
  v->owner = e1->owner = e2->owner = edge->owner;
  e1->prev = edge->prev;
  e2->next = edge->next;
  joinByEdge(a, v, e1);
  joinByEdge(v, b, e2);
  e1->next = e2;
  e2->prev = e1;
  // From here the ring bypasses edge, whose own fields stay readable for the copying below and
  // until the caller frees it.
  edge->prev->next = e1;
  edge->next->prev = e2;
  v->flags = (uint16_t)((v->flags | kVFlagSel1) & ~kVFlagHidden);
  edge->flags |= kEFlagHidden;
  if (edge->flags & kEFlagSplitLine) {
    v->flags |= kVFlagSplitLine;
    e1->flags |= kEFlagSplitLine;
    e2->flags |= kEFlagSplitLine;
  }
  e1->seamWidth = e2->seamWidth = edge->seamWidth;
  e1->ringSeamWidth = e2->ringSeamWidth = edge->ringSeamWidth;
  if (edge->edgeFlags & kEdgeSplitMark) {
    e1->edgeFlags |= kEdgeSplitMark;
    e2->edgeFlags |= kEdgeSplitMark;
  }
  return v;
}

VertexRec *splitBoundAtDist(VertexRec *v, int32_t kind, DPoint offset, double dist, int forward,
                            int snap, int32_t curveKind, double curveParam) {
  DPoint pt;
  EdgeRec *e = ptAtDistFromVertex(v, dist, forward, &pt);
  if (e == nullptr) return nullptr;
  VertexRec *r = nullptr;
  if (snap) {
    if (isNearDPt(e->start->pos, pt, 0.25)) r = e->start;
    else if (isNearDPt(e->end->pos, pt, 0.25)) r = e->end;
  }
  // A reused end vertex means no split, so e stays in the ring and must not be freed.
  if (r != nullptr) {
    if (r->kind != kVertexCurve && kind == kVertexCurve) {
      DPoint *dir = (DPoint *)NewPtrClear((Size)sizeof(DPoint));
      if (allocFailed(dir)) return nullptr;
      // The direction point is allocated before the kind changes, so running out of memory leaves
      // the vertex as it was.
      r->dirPoint = dir;
      r->kind = kVertexCurve;
    }
  } else {
    r = splitEdgeAtPt(pt, e, kind);
    if (r == nullptr) return nullptr;
    disposeEdge(e);
  }
  // This also applies to a reused vertex that already was a curve point: its direction and curve
  // settings are overwritten.
  if (kind == kVertexCurve && r->dirPoint != nullptr) {
    *r->dirPoint = makeDPt(r->pos.x + offset.x, r->pos.y + offset.y);
    r->curveKind = curveKind;
    r->curveParam = curveParam;
  }
  return r;
}

void setDirPointDist(VertexRec *v, double d) {
  if (v->dirPoint == nullptr) return;
  // Measured before the direction point moves, because the rule update needs the difference: going
  // from 3 to 5 passes 2.
  double old = sqrt(distSqDPt(v->pos, *v->dirPoint));
  double a, b, c;
  /* The line from the position to the direction point runs along (b, -a). */
  if (!normLineFromPts(v->pos, *v->dirPoint, &a, &b, &c)) return;
  ptAlongLineEq(v->pos, a, b, d, &v->dirPoint->x, &v->dirPoint->y);
  /* The graded direction points keep their own lengths changed by the same amount. */
  if (v->dirGRule != nullptr) keepDirGRuleOnDistChange(v, d - old);
}
