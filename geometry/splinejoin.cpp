/*
 * splinejoin.cpp: joining splines through knot removal at the joint, and extending an end.
 *
 * The joined record is made from fresh arrays and only then stored, so a failed join leaves
 * every input as it was. Leaves knot removal to knotremoval.cpp and the smoothing refit to
 * splinesimplify.cpp.
 */
#include "geometry/splinejoin.h"

#include <math.h>
#include <string.h>

#include "geometry/edge.h"
#include "geometry/knotremoval.h"
#include "geometry/splinesimplify.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

static const int K = kSplineOrder;

/* The joint may be smoothed by moving the control structure by 1 model unit (1.0 squared):
   two curves that meet within that are taken as one. */
static const double kJoinKnotTolSq = 1.0;
/* A joint whose knot cannot be removed three times is refitted through an adaptive polyline
   this coarse (chords up to about 1.7 model units, flatness band 1.0) and within this squared
   distance (0.5 model units). */
static const double kJoinFlattenTolLen = 3.0;
static const double kJoinFlattenTolFlat = 1.0;
static const double kJoinRefitTolSq = 0.25;

/* An extension shorter than 1 model unit (1.0 squared) moves the end node; a longer one is a
   straight piece of its own. */
static const double kExtendMoveSq = 1.0;

int joinSplines(const SplineRec *a, const SplineRec *b, SplineRec *out) {
  long n1 = a->count, n2 = b->count;
  initSpline(out, (int32_t)(n1 + n2 + 1));
  out->resolution = a->resolution;
  if (!allocSplineArrays(out)) return 0;
  DPoint *ctrl = (DPoint *)*out->ctrlPts;
  double *knots = (double *)*out->knots;
  memcpy(ctrl, *a->ctrlPts, (size_t)(n1 + 1) * sizeof(DPoint));
  memcpy(ctrl + n1 + 1, *b->ctrlPts, (size_t)(n2 + 1) * sizeof(DPoint));
  const double *ka = (const double *)*a->knots, *kb = (const double *)*b->knots;
  double joint = ka[n1 + 4];
  memcpy(knots, ka, (size_t)(n1 + 1) * sizeof(double));
  for (long j = 0; j <= n2 + 4; j++) knots[n1 + 1 + j] = kb[j] + joint;
  /* The joint now has multiplicity 4 at n1+1..n1+4: the curve may jump there. Each removal
     that keeps within the tolerance makes it one degree smoother. */
  long removed = removeKnot(K, out->count, ctrl, knots, joint, n1 + 4, 4, 3, kJoinKnotTolSq);
  if (removed > 0) {
    out->count -= (int32_t)removed;
    SetHandleSize(out->knots, (Size)(out->count + 5) * (Size)sizeof(double));
    SetHandleSize(out->ctrlPts, (Size)(out->count + 1) * (Size)sizeof(DPoint));
    SetHandleSize(out->nodes, (Size)(out->count - 1) * (Size)sizeof(DPoint));
  }
  bool ok = true;
  if (removed < 3)
    ok = flattenSplineTol(out, kJoinFlattenTolLen, kJoinFlattenTolFlat) &&
         refitSplineFromPts(out, kJoinRefitTolSq);
  if (!ok || !refreshNewSpline(out)) {
    freeSplineArrays(out);
    return 0;
  }
  return 1;
}

/* The edge's own spline, or for a straight edge a new two-node spline from its start to its
   end vertex in *made (the caller disposes it). nil on failure. */
static const SplineRec *edgeCurveAsSpline(EdgeRec *edge, SplineRec **made) {
  *made = nullptr;
  if (edge->curveType == kCurveSpline) return edge->spline;
  *made = makeSplineFromRun(edge->start, edge->end);
  return *made;
}

int joinEdgeSplines(EdgeRec *edgeA, EdgeRec *edgeB, EdgeRec *target) {
  SplineRec *madeA = nullptr, *madeB = nullptr;
  const SplineRec *a = edgeCurveAsSpline(edgeA, &madeA);
  const SplineRec *b = a != nullptr ? edgeCurveAsSpline(edgeB, &madeB) : nullptr;
  SplineRec joined;
  int ok = b != nullptr && joinSplines(a, b, &joined);
  disposeSpline(madeA);
  if (a != nullptr) disposeSpline(madeB);
  if (!ok) return 0;
  /* Ensure the target's spline block before its old arrays go, so nothing can fail after. */
  if (target->curveType != kCurveSpline || target->spline == nullptr) {
    SplineRec *block = newEdgeSpline();
    if (block == nullptr) {
      freeSplineArrays(&joined);
      return 0;
    }
    disposeEdgeCurve(target);
    target->spline = block;
    target->curveType = kCurveSpline;
  } else {
    freeSplineArrays(target->spline);
  }
  *target->spline = joined;
  return 1;
}

/* A new fitted two-node spline from p to q; nil on failure. */
static SplineRec *newSplineBetween(DPoint p, DPoint q) {
  SplineRec *rec = newSpline(3);
  if (rec == nullptr) return nullptr;
  rec->nodes = NewHandle((Size)(2 * sizeof(DPoint)));
  if (allocFailed(rec->nodes)) {
    disposeSpline(rec);
    return nullptr;
  }
  DPoint *nodes = (DPoint *)*rec->nodes;
  nodes[0] = p;
  nodes[1] = q;
  if (!fitSpline(rec, 1)) {
    disposeSpline(rec);
    return nullptr;
  }
  return rec;
}

int extendSplineEnd(EdgeRec *edge, DPoint pt, int atStart) {
  if (edge->curveType != kCurveSpline) return 1;
  SplineRec *rec = edge->spline;
  const DPoint *nodes = (const DPoint *)*rec->nodes;
  long e = atStart ? 0 : rec->count - 2;
  DPoint end = nodes[e];
  if (fabs(end.x - pt.x) < kGeomTol && fabs(end.y - pt.y) < kGeomTol) return 1;
  if (distSqDPt(end, pt) < kExtendMoveSq) {
    /* Refitted in a copy, so that a failed fit or polyline leaves the spline as it was. */
    SplineRec moved;
    initSpline(&moved, 0);
    if (!copySpline(rec, &moved)) return 0;
    ((DPoint *)*moved.nodes)[e] = pt;
    if (!fitSpline(&moved, 0)) {
      freeSplineArrays(&moved);
      return 0;
    }
    freeSplineArrays(rec);
    *rec = moved;
    return 1;
  }
  SplineRec *piece = atStart ? newSplineBetween(pt, end) : newSplineBetween(end, pt);
  if (piece == nullptr) return 0;
  SplineRec joined;
  int ok = atStart ? joinSplines(piece, rec, &joined) : joinSplines(rec, piece, &joined);
  disposeSpline(piece);
  if (!ok) return 0;
  freeSplineArrays(rec);
  *rec = joined;
  return 1;
}
