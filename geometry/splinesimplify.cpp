/*
 * splinesimplify.cpp: refitting, node thinning and tolerance-bounded simplification of splines.
 *
 * Each operation builds its result in a record of its own and moves it into the caller's record
 * only when everything succeeded, so a failure leaves the spline as it was. Leaves knot removal
 * to knotremoval.cpp, the least-squares fit to splinefit.cpp and interpolation to spline.cpp.
 */
#include "geometry/splinesimplify.h"

#include <string.h>

#include "geometry/edge.h"
#include "geometry/knotremoval.h"
#include "geometry/splinefit.h"
#include "geometry/tolerances.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "geometry/realarrays.h"

/* Knot removal before the refits of a simplification step may move the curve by 0.25 model
   units at its nodes: below what the user sees at zoom 1, so the refits start lighter. */
static const double kSimplifyKnotTolSq = 0.25;

/* A simplification step stops below this many control points less one: a refit with count 4
   (three nodes) is the smallest one tried. */
enum { kSimplifyMinCount = 5 };

static DPoint *ctrlOf(const SplineRec *rec) { return (DPoint *)*rec->ctrlPts; }

/* Gives a record whose count has just changed a node block of its size, its nodes and its
   adaptive polyline. 0 when the polyline or the nodes cannot be made. */
static int settleSpline(SplineRec *rec) {
  SetHandleSize(rec->nodes, (Size)(rec->count - 1) * (Size)sizeof(DPoint));
  return refreshNewSpline(rec);
}

/* ---------------------------------------------------------------- refitting */

int refitSplineFromPts(SplineRec *rec, double tol) {
  long nPts = splinePtCount(rec);
  const DPoint *pts = (const DPoint *)*rec->pts;
  if (nPts < 2) return 0;
  Handle hNodes = NewHandle((Size)nPts * (Size)sizeof(DPoint));
  if (allocFailed(hNodes)) return 0;
  pts = (const DPoint *)*rec->pts;
  DPoint *nodes = (DPoint *)*hNodes;
  long nTaken = 0;
  for (long j = 0; j < nPts; j++)
    if (nTaken == 0 || !isNearDPt(pts[j], nodes[nTaken - 1], tol)) nodes[nTaken++] = pts[j];
  nodes[nTaken - 1] = pts[nPts - 1];
  if (nTaken < 2) {  /* the whole polyline within tol of its start: no span to fit */
    DisposeHandle(hNodes);
    return 0;
  }
  SetHandleSize(hNodes, (Size)nTaken * (Size)sizeof(DPoint));
  SplineRec tmp;
  initSpline(&tmp, (int32_t)(nTaken + 1));
  tmp.resolution = kSplineDefaultRes;
  tmp.nodes = hNodes;
  if (!fitSplineCtrl(&tmp, 1)) {
    freeSplineArrays(&tmp);
    return 0;
  }
  reduceKnotsWithin(&tmp, tol);
  if (!settleSpline(&tmp)) {
    freeSplineArrays(&tmp);
    return 0;
  }
  freeSplineArrays(rec);
  moveSpline(&tmp, rec);
  return 1;
}

/* ---------------------------------------------------------------- thinning nodes */

/* The knot vector of the nodes that stay: their parameters, with the three end knots at each
   side equal to the first and last of them. dropped lists the r dropped node indices. */
static void dropNodeKnots(const double *knots, long nNodes, const long *dropped, long r,
                          double *out) {
  long o = 3, d = 0;
  for (long j = 0; j < nNodes; j++) {
    if (d < r && dropped[d] == j) {
      d++;
      continue;
    }
    out[o++] = knots[j + 3];
  }
  for (int e = 0; e < 3; e++) {
    out[e] = out[3];
    out[o + e] = out[o - 1];
  }
}

bool dropNearNodes(SplineRec *rec, double tol, int newKnots) {
  if (rec->count <= 3) return false;
  long nNodes = rec->count - 1;
  Handle hNodes = NewHandle((Size)nNodes * (Size)sizeof(DPoint));
  long *dropped = (long *)NewPtr((Size)nNodes * (Size)sizeof(long));
  if (allocFailed(hNodes) || allocFailed(dropped)) {
    DisposeHandle(hNodes);
    DisposePtr((Ptr)dropped);
    return false;
  }
  memcpy(*hNodes, *rec->nodes, (size_t)nNodes * sizeof(DPoint));
  long r = removeNearDuplicates((DPoint *)*hNodes, nNodes, tol, dropped);
  const long *gone = dropped;
  if (nNodes - r < 2) {
    /* Only node 0 stayed; node 1 is still in place behind it, so it stays as well. */
    r--;
    gone++;
  }
  SplineRec tmp;
  initSpline(&tmp, (int32_t)(rec->count - r));
  tmp.resolution = rec->resolution;
  tmp.nodes = hNodes;
  bool ok = r > 0;
  if (ok) SetHandleSize(hNodes, (Size)(tmp.count - 1) * (Size)sizeof(DPoint));
  if (ok && !newKnots) {
    tmp.knots = NewHandle((Size)(tmp.count + 5) * (Size)sizeof(double));
    ok = !allocFailed(tmp.knots);
    if (ok) dropNodeKnots((const double *)*rec->knots, nNodes, gone, r, (double *)*tmp.knots);
  }
  ok = ok && fitSplineCtrl(&tmp, newKnots) && flattenSplineStd(&tmp);
  DisposePtr((Ptr)dropped);
  if (!ok) {
    freeSplineArrays(&tmp);
    return false;
  }
  freeSplineArrays(rec);
  moveSpline(&tmp, rec);
  return true;
}

/* ---------------------------------------------------------------- simplifying */

/* The next, smaller control point count to try: one less for small splines, larger strides
   for dense ones (digitised curves can have hundreds of nodes). */
static long nextRefitCount(long m) {
  if (m < 20) return m - 1;
  if (m < 100) return (long)((double)m * 0.85);
  return (long)((double)m * 0.5);
}

int simplifySplineStep(SplineRec *rec, double tol, long *removed) {
  long n0 = rec->count;
  *removed = 0;
  if (rec->count < kSimplifyMinCount) return 0;
  long knotsGone = reduceKnotsWithin(rec, kSimplifyKnotTolSq);
  if (knotsGone > 0) {
    *removed = knotsGone;
    if (!settleSpline(rec)) return 0;
  }
  if (rec->count < kSimplifyMinCount) return 0;
  /* Refits with fewer and fewer control points; only the last one within tol is kept. */
  SplineRec *kept = nullptr;
  long m = rec->count;
  bool lastWithin;
  do {
    m = nextRefitCount(m);
    double dev = 0;
    SplineRec *fit = reduceSpline(rec, kSplineOrder, m, &dev);
    lastWithin = fit != nullptr && dev < tol;
    if (!lastWithin) {
      disposeSpline(fit);
      break;
    }
    disposeSpline(kept);
    kept = fit;
  } while (m > 4);
  /* The refit is a least-squares curve: its ends are put back exactly where the spline's were,
     so the edge still meets its vertices. */
  if (kept != nullptr) {
    ctrlOf(kept)[0] = ctrlOf(rec)[0];
    ctrlOf(kept)[kept->count] = ctrlOf(rec)[rec->count];
    kept->resolution = rec->resolution;
    if (!settleSpline(kept)) {
      disposeSpline(kept);
      kept = nullptr;
      lastWithin = false;
    }
  }
  if (kept == nullptr) return knotsGone > 0;
  freeSplineArrays(rec);
  moveSpline(kept, rec);
  disposeSpline(kept);
  *removed = n0 - rec->count;
  return lastWithin && *removed > 0;
}

int reduceSplineNodes(EdgeRec *edge, double tol) {
  if (edge->curveType != kCurveSpline) return 0;
  SplineRec work;
  initSpline(&work, 0);
  if (!copySpline(edge->spline, &work)) return -1;
  long total = 0, removed;
  int progress;
  do {
    progress = simplifySplineStep(&work, tol, &removed);
    total += removed;  /* a step that ends the loop may still have replaced the spline */
  } while (progress);
  /* Nodes and polyline are made once more, so a step that ran out of memory half way never
     leaves the edge with stale ones. */
  if (total <= 0 || !refreshNewSpline(&work)) {
    freeSplineArrays(&work);
    return 0;
  }
  freeSplineArrays(edge->spline);
  *edge->spline = work;
  return (int)total;
}
