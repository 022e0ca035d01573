/*
 * splineedit.cpp: node insertion by knot insertion and node deletion by refitting.
 *
 * Every operation builds the new arrays in a record of its own and only then releases the
 * edge's old ones, so a failure leaves the edge as it was. Leaves the knot algorithms to
 * bspline.cpp and point inversion to splinegeom.cpp.
 */
#include "geometry/splineedit.h"

#include <math.h>
#include <string.h>

#include "geometry/bspline.h"
#include "geometry/edge.h"
#include "geometry/splinegeom.h"
#include "geometry/tolerances.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "geometry/realarrays.h"

static const int K = kSplineOrder;

int nearestSplineParam(const SplineRec *rec, DPoint pt, double *t, long *interval) {
  DPoint cp;
  long i;
  /* The projection allocates; without it there is no interval to index the knots with. */
  if (!nearestSplinePt(rec, pt, kProjectDistSq, kProjectCos, t, &cp, &i)) return 0;
  const double *knots = (const double *)*rec->knots;
  const DPoint *nodes = (const DPoint *)*rec->nodes;
  if (fabs(*t - knots[i]) < kSplitKnotSnap) *t = knots[i];
  else if (fabs(*t - knots[i + 1]) < kSplitKnotSnap) *t = knots[i + 1];
  else if (distSqDPt(cp, nodes[i - 3]) < kAtNodeSq) *t = knots[i];
  else if (distSqDPt(cp, nodes[i - 2]) < kAtNodeSq) *t = knots[i + 1];
  *interval = i;
  return 1;
}

int splineNodeNear(const SplineRec *rec, DPoint pt, double tol) {
  const DPoint *nodes = (const DPoint *)*rec->nodes;
  for (long j = 0; j <= rec->count - 2; j++)
    if (distSqDPt(nodes[j], pt) < tol) return 1;
  return 0;
}

int insertSplineNode(const SplineRec *rec, double t, long i, SplineRec *out) {
  long n = rec->count;
  initSpline(out, (int32_t)(n + 1));
  out->resolution = rec->resolution;
  if (!allocSplineArrays(out)) return 0;
  const double *knots = (const double *)*rec->knots;
  double *nk = (double *)*out->knots;
  insertKnotRun(K, n, knots, t, i, 1, nk);
  if (!osloRefine(K, n, (const DPoint *)*rec->ctrlPts, knots, 1, nk, (DPoint *)*out->ctrlPts)) {
    freeSplineArrays(out);
    return 0;
  }
  DPoint pt;
  evalSplinePt(K, n + 1, (const DPoint *)*out->ctrlPts, nk, t, &pt);
  insertNodeAfter(K, n, (const DPoint *)*rec->nodes, pt, i, (DPoint *)*out->nodes);
  return 1;
}

int insertSplineNodes(const SplineRec *rec, long m, const double *params, const long *intervals,
                      SplineRec *out) {
  if (m < 1) return 1;
  long n = rec->count;
  initSpline(out, (int32_t)(n + m));
  out->resolution = rec->resolution;
  long *found = (long *)NewPtr((Size)m * (Size)sizeof(long));
  long *after = (long *)NewPtr((Size)m * (Size)sizeof(long));
  DPoint *pts = (DPoint *)NewPtr((Size)m * (Size)sizeof(DPoint));
  int ok = !allocFailed(found) && !allocFailed(after) && !allocFailed(pts) && allocSplineArrays(out);
  const double *knots = (const double *)*rec->knots;
  if (ok) {
    for (long s = 0; s < m; s++) {
      if (intervals != nullptr) found[s] = intervals[s];
      else findInterval(K, n, params[s], knots, &found[s]);
    }
    double *nk = (double *)*out->knots;
    insertDoublesAt(knots, n + 5, m, params, found, nk);
    ok = osloRefine(K, n, (const DPoint *)*rec->ctrlPts, knots, m, nk, (DPoint *)*out->ctrlPts);
  }
  Handle coeffs = ok ? splineSpanCoeffs(out) : nullptr;
  if (coeffs != nullptr) {
    const double *nk = (const double *)*out->knots;
    for (long s = 0; s < m; s++) {
      evalSpanPt(K, n + m, nk, (const DPoint *)*coeffs, params[s], &pts[s]);
      after[s] = found[s] - 3;  /* a parameter of interval i lies between nodes i-3 and i-2 */
    }
    insertDPointsAt((const DPoint *)*rec->nodes, n - 1, m, pts, after, (DPoint *)*out->nodes);
    DisposeHandle(coeffs);
  } else if (ok) {
    ok = 0;
  }
  if (!ok) freeSplineArrays(out);
  DisposePtr((Ptr)found);
  DisposePtr((Ptr)after);
  DisposePtr((Ptr)pts);
  return ok;
}

int insertSplineNodeNear(DPoint pt, EdgeRec *edge, long *interval) {
  SplineRec *rec = edge->spline;
  double t;
  long i;
  if (!nearestSplineParam(rec, pt, &t, &i)) return 0;
  const DPoint *nodes = (const DPoint *)*rec->nodes;
  if (distSqDPt(pt, nodes[i - 3]) < kAtNodeSq || distSqDPt(pt, nodes[i - 2]) < kAtNodeSq) return 0;
  SplineRec out;
  if (!insertSplineNode(rec, t, i, &out)) return 0;
  freeSplineArrays(rec);
  moveSpline(&out, rec);
  flattenSplineStd(rec);
  *interval = i;  /* the new node is node i - 2 */
  return 1;
}

int deleteSplineNode(EdgeRec *edge, long index) {
  if (edge->curveType != kCurveSpline) return 1;
  SplineRec *rec = edge->spline;
  long nNodes = rec->count - 1;
  /* Two nodes are one span: without one of them there is no curve left to fit. */
  if (nNodes <= 2 || index < 0 || index >= nNodes) return 0;
  SplineRec tmp;
  initSpline(&tmp, rec->count - 1);
  tmp.resolution = rec->resolution;
  tmp.nodes = NewHandle((Size)((nNodes - 1) * (long)sizeof(DPoint)));
  if (allocFailed(tmp.nodes)) return 0;
  const DPoint *nodes = (const DPoint *)*rec->nodes;
  DPoint *tn = (DPoint *)*tmp.nodes;
  for (long j = 0, o = 0; j < nNodes; j++)
    if (j != index) tn[o++] = nodes[j];
  if (!fitSpline(&tmp, 1)) {
    freeSplineArrays(&tmp);
    return 0;
  }
  freeSplineArrays(rec);
  moveSpline(&tmp, rec);
  return 1;
}
