/*
 * splinegeom.cpp: polyline questions and curve crossings of spline edges.
 *
 * The crossing searches recurse on halves made by splitting at the middle of the domain; each
 * level frees its halves before it returns, but for the line crossings of a spline hit tree,
 * which keeps the halves for the next question. Leaves the line and polyline primitives to lines,
 * intersect and polyline, splitting to splinesplit, projection to ptinversion.
 */
#include "geometry/splinegeom.h"

#include <math.h>

#include <algorithm>

#include "geometry/bspline.h"
#include "geometry/edge.h"
#include "geometry/intersect.h"
#include "geometry/lines.h"
#include "geometry/polyline.h"
#include "geometry/ptinversion.h"
#include "geometry/splinesplit.h"
#include "geometry/tolerances.h"
#include "patmodel/patview.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

/* Squared window pixels within which a click is on an edge. */
static const double kEdgeHitPixelsSq = 36.0;

static const DPoint *ptsOf(const SplineRec *rec) { return (const DPoint *)*rec->pts; }
static const DPoint *ctrlOf(const SplineRec *rec) { return (const DPoint *)*rec->ctrlPts; }

/* ---------------------------------------------------------------- the polyline */

int nearPolylineSegment(DPoint pt, const EdgeRec *edge, double tolSq, long *index) {
  const SplineRec *rec = edge->spline;
  long n = splinePtCount(rec);
  const DPoint *p = ptsOf(rec);
  for (long j = 1; j < n; j++) {
    if (distSqPtToSegment(pt, p[j - 1], p[j]) < tolSq) {
      *index = j - 1;
      return 1;
    }
  }
  return 0;
}

int isNearSegmentAtZoom(DPoint pt, const EdgeRec *edge, long *index) {
  double zoom;
  if (!getCurDocZoom(&zoom) || zoom <= 0) return 0;
  return nearPolylineSegment(pt, edge, kEdgeHitPixelsSq / (zoom * zoom), index);
}

/* The nearest segment, the first on ties. */
static long nearestSegment(DPoint pt, const SplineRec *rec) {
  long n = splinePtCount(rec), best = 0;
  const DPoint *p = ptsOf(rec);
  double bestSq = INFINITY;
  for (long j = 0; j + 1 < n; j++) {
    double dSq = distSqPtToSegment(pt, p[j], p[j + 1]);
    if (dSq < bestSq) {
      bestSq = dSq;
      best = j;
    }
  }
  return best;
}

int projectPtOnPolyline(DPoint pt, const SplineRec *rec, double *x, double *y, double *param) {
  long j = nearestSegment(pt, rec);
  const DPoint *p = ptsOf(rec);
  double f = 0;
  if (splinePtCount(rec) < 2) {
    *x = p[0].x;
    *y = p[0].y;
    *param = 0;
    return 1;
  }
  if (!projectPtOnLine(pt, p[j], p[j + 1], x, y, &f)) f = 0;
  if (f < 0) f = 0;
  if (f > 1) f = 0.9999;
  *param = (double)j + f;
  return 1;
}

int splinePerpLineAt(DPoint pt, const EdgeRec *edge, double *a, double *b, double *c, int mode) {
  DPoint off;
  if (!getPatPendingOffset(edge->owner, &off)) return 0;
  const SplineRec *rec = edge->spline;
  long j = nearestSegment(makeDPt(pt.x - off.x, pt.y - off.y), rec);
  const DPoint *p = ptsOf(rec);
  DPoint p0 = makeDPt(p[j].x + off.x, p[j].y + off.y);
  DPoint p1 = makeDPt(p[j + 1].x + off.x, p[j + 1].y + off.y);
  if (mode == 1) return perpLineEqAtPt(pt, p0, p1, a, b, c);
  return parallelLineEqAtPt(pt, p0, p1, a, b, c);
}

static const unsigned char kBadWhichSeg[] = "\x23" "splineLineIntsct: invalid whichseg ";
static_assert(sizeof kBadWhichSeg == 0x23 + 2, "length byte of kBadWhichSeg");

int splineLineIntsct(const EdgeRec *edge, long whichseg, double a, double b, double c, double *x,
                     double *y) {
  const SplineRec *rec = edge->spline;
  if (whichseg < 0 || whichseg > splinePtCount(rec) - 2) {
    internalMessage(kBadWhichSeg);
    return 0;
  }
  DPoint off;
  if (!getPatPendingOffset(edge->owner, &off)) return 0;
  const DPoint *p = ptsOf(rec);
  DPoint p0 = makeDPt(p[whichseg].x + off.x, p[whichseg].y + off.y);
  DPoint p1 = makeDPt(p[whichseg + 1].x + off.x, p[whichseg + 1].y + off.y);
  double a2, b2, c2;
  if (!normLineFromPts(p0, p1, &a2, &b2, &c2)) return 0;
  return intsctLineEqs(a2, b2, c2, a, b, c, x, y);
}

int findLineCrossSegment(const EdgeRec *edge, double a, double b, double c, int fromStart,
                         long *index) {
  const SplineRec *rec = edge->spline;
  if (!lineCrossesCtrlPoly(rec, a, b, c)) return 0;
  long n = splinePtCount(rec);
  const DPoint *p = ptsOf(rec);
  for (long s = 0; s + 1 < n; s++) {
    long j = fromStart ? s : n - 2 - s;  /* segment j runs from point j to point j + 1 */
    double v0 = a * p[j].x + b * p[j].y + c, v1 = a * p[j + 1].x + b * p[j + 1].y + c;
    if ((v0 >= 0 && v1 <= 0) || (v0 <= 0 && v1 >= 0)) {
      *index = j;
      return 1;
    }
  }
  return 0;
}

/* ---------------------------------------------------------------- the control polygon */

int lineCrossesCtrlPoly(const SplineRec *rec, double a, double b, double c) {
  const DPoint *q = ctrlOf(rec);
  double v0 = a * q[0].x + b * q[0].y + c;
  if (fabs(v0) < kGeomTol) return 1;
  for (long i = 1; i <= rec->count; i++) {
    double v = a * q[i].x + b * q[i].y + c;
    if ((v0 < 0 && v > 0) || (v0 > 0 && v < 0)) return 1;
  }
  return 0;
}

int ctrlPolyFlat(long n, const DPoint *ctrl) {
  for (long i = 0; i + 2 < n; i++)
    if (!ptOnLineTol(ctrl[i], ctrl[i + 1], ctrl[i + 2], kCtrlPolyFlatTol)) return 0;
  return 1;
}

static int recFlat(const SplineRec *rec) { return ctrlPolyFlat(rec->count + 1, ctrlOf(rec)); }

/* ---------------------------------------------------------------- crossings with a line */

/* A piece of a spline in the line crossing search, with its halves once they were made. A
   search that is asked many times of one spline (a ray for every sample along an offset) keeps
   the pieces, so each is split once rather than once a question. */
struct SplineHitNode {
  SplineRec rec;          /* the piece; the root's is the caller's record and not owned */
  int split;              /* 0: not halved yet; 1: the halves are in half; -1: halving failed */
  SplineHitNode *half;    /* two nodes */
};

struct SplineHitTree {
  SplineHitNode root;
};

/* The two halves of the node's piece, made on first use; nil when it cannot be halved. */
static SplineHitNode *halvesOf(SplineHitNode *node) {
  if (node->split == 0) {
    node->split = -1;
    SplineHitNode *half = (SplineHitNode *)NewPtrClear((Size)(2 * sizeof(SplineHitNode)));
    if (allocFailed(half)) return nullptr;
    if (!splitSplineMid(&node->rec, &half[0].rec, &half[1].rec)) {
      DisposePtr((Ptr)half);
      return nullptr;
    }
    node->half = half;
    node->split = 1;
  }
  return node->split == 1 ? node->half : nullptr;
}

/* Frees the halves below the node (not the node's own piece). */
static void freeHalves(SplineHitNode *node) {
  if (node->split != 1) return;
  for (int k = 0; k < 2; k++) {
    freeHalves(&node->half[k]);
    freeSplineArrays(&node->half[k].rec);
  }
  DisposePtr((Ptr)node->half);
  node->half = nullptr;
  node->split = 0;
}

static int lineHitsIn(SplineHitNode *node, double a, double b, double c, DPoint *out, long capacity,
                      long *count) {
  if (*count >= capacity) return 1;
  const SplineRec *rec = &node->rec;
  Handle h = NewHandle(0);
  if (allocFailed(h)) return 0;
  long nHits = 0;
  Handle got = intsctLineEqPolyline(a, b, c, rec->count + 1, rec->ctrlPts, 1, h, &nHits);
  if (got == nullptr) {
    DisposeHandle(h);
    return 0;
  }
  int result = 1;
  if (nHits == 0) {
    result = 0;
  } else if (recFlat(rec)) {
    const DPoint *hits = (const DPoint *)*h;
    for (long j = 0; j < nHits && *count < capacity; j++) out[(*count)++] = hits[j];
  } else if (SplineHitNode *half = halvesOf(node)) {
    long before = *count;
    lineHitsIn(&half[0], a, b, c, out, capacity, count);
    if (*count - before < nHits) lineHitsIn(&half[1], a, b, c, out, capacity, count);
  }
  DisposeHandle(h);
  return result;
}

int splineLineHits(const SplineRec *rec, double a, double b, double c, DPoint *out,
                   long capacity, long *count) {
  SplineHitNode root{*rec, 0, nullptr};
  int result = lineHitsIn(&root, a, b, c, out, capacity, count);
  freeHalves(&root);
  return result;
}

SplineHitTree *newSplineHitTree(const SplineRec *rec) {
  SplineHitTree *tree = (SplineHitTree *)NewPtrClear((Size)sizeof(SplineHitTree));
  if (allocFailed(tree)) return nullptr;
  tree->root.rec = *rec;
  return tree;
}

void disposeSplineHitTree(SplineHitTree *tree) {
  if (tree == nullptr) return;
  freeHalves(&tree->root);
  DisposePtr((Ptr)tree);
}

int splineLineHit(const SplineRec *rec, double a, double b, double c, int fromStart, DPoint *pt) {
  DPoint hit;
  if (!firstIntsctLineEqPolyline(a, b, c, rec->count + 1, rec->ctrlPts, 1, fromStart, &hit.x,
                                 &hit.y))
    return 0;
  if (recFlat(rec)) {
    *pt = hit;
    return 1;
  }
  SplineRec first, second;
  if (!splitSplineMid(rec, &first, &second)) {
    /* A piece that would be empty means the domain is too short to halve: the polygon's
       crossing is as close as the curve gets. */
    if (first.count == 0 || second.count == 0) {
      *pt = hit;
      return 1;
    }
    return 0;
  }
  const SplineRec *near = fromStart ? &first : &second, *far = fromStart ? &second : &first;
  int found = splineLineHit(near, a, b, c, fromStart, pt) || splineLineHit(far, a, b, c, fromStart, pt);
  freeSplineArrays(&first);
  freeSplineArrays(&second);
  return found;
}

int splineSegmentHit(const SplineRec *rec, DPoint p, DPoint q, int rayFlag, int fromStart,
                     DPoint *pt) {
  /* For a ray the second point is the line direction (a, b) whose own direction (b, -a) runs
     from p through q. */
  DPoint second = rayFlag ? makeDPt(-(q.y - p.y), q.x - p.x) : q;
  DPoint hit;
  long seg;
  if (!intsctSegPolyline(p, second, rayFlag, rec->count + 1, rec->ctrlPts, 0, 1, &hit.x, &hit.y,
                         &seg))
    return 0;
  if (recFlat(rec)) {
    *pt = hit;
    return 1;
  }
  SplineRec first, second2;
  if (!splitSplineMid(rec, &first, &second2)) {
    if (first.count == 0 || second2.count == 0) {
      *pt = hit;
      return 1;
    }
    return 0;
  }
  bool secondFirst = seg >= rec->count / 2;
  const SplineRec *one = secondFirst ? &second2 : &first, *two = secondFirst ? &first : &second2;
  int found = splineSegmentHit(one, p, q, rayFlag, fromStart, pt) ||
              splineSegmentHit(two, p, q, rayFlag, fromStart, pt);
  freeSplineArrays(&first);
  freeSplineArrays(&second2);
  return found;
}

/* One crossing with its distance along the ray. */
struct RayHitRec {
  DPoint pt;  /* the crossing */
  double s;   /* distance from the origin along (b, -a) */
};

static int rayHitsIn(SplineHitNode *root, DPoint origin, double a, double b, double c, DPoint *out,
                     long capacity, long *count) {
  *count = 0;
  if (capacity < 1) return 1;
  RayHitRec *hits = (RayHitRec *)NewPtr((Size)capacity * (Size)sizeof(RayHitRec));
  DPoint *all = (DPoint *)NewPtr((Size)capacity * (Size)sizeof(DPoint));
  if (allocFailed(hits) || allocFailed(all)) {
    DisposePtr((Ptr)hits);
    DisposePtr((Ptr)all);
    return 1;
  }
  long nAll = 0, nKept = 0;
  lineHitsIn(root, a, b, c, all, capacity, &nAll);
  for (long j = 0; j < nAll; j++) {
    double s = fabs(a) < kGeomTol ? (all[j].x - origin.x) / b : (origin.y - all[j].y) / a;
    if (s >= 0) hits[nKept++] = {all[j], s};
  }
  std::sort(hits, hits + nKept, [](const RayHitRec &p, const RayHitRec &q) { return p.s < q.s; });
  for (long j = 0; j < nKept; j++) out[j] = hits[j].pt;
  *count = nKept;
  DisposePtr((Ptr)hits);
  DisposePtr((Ptr)all);
  return 1;
}

int splineRayHits(const SplineRec *rec, DPoint origin, double a, double b, double c, DPoint *out,
                  long capacity, long *count) {
  SplineHitNode root{*rec, 0, nullptr};
  int result = rayHitsIn(&root, origin, a, b, c, out, capacity, count);
  freeHalves(&root);
  return result;
}

int splineTreeRayHits(SplineHitTree *tree, DPoint origin, double a, double b, double c, DPoint *out,
                      long capacity, long *count) {
  return rayHitsIn(&tree->root, origin, a, b, c, out, capacity, count);
}

/* ---------------------------------------------------------------- crossings of two splines */

int splineSplineHits(const SplineRec *recA, const SplineRec *recB, DPoint *out, long capacity,
                     long *count) {
  if (*count >= capacity) return 1;
  long nA = recA->count + 1, nB = recB->count + 1;
  const DPoint *ca = ctrlOf(recA), *cb = ctrlOf(recB);
  double x, y;
  long i, j;
  if (!firstIntsctPolylines(nA, ca, 0, nB, cb, 0, &x, &y, &i, &j)) return 1;
  long nHits = 0;
  DPoint *hits = intsctPolylines(nA, ca, 1, nB, cb, 1, &nHits);
  if (hits == nullptr) return 1;
  bool flatA = recFlat(recA), flatB = recFlat(recB);
  if (flatA && flatB) {
    for (long h = 0; h < nHits && *count < capacity; h++) out[(*count)++] = hits[h];
    DisposePtr((Ptr)hits);
    return 1;
  }
  DisposePtr((Ptr)hits);
  SplineRec a1, a2, b1, b2;
  if (!flatA && !splitSplineMid(recA, &a1, &a2)) return 1;
  if (!flatB && !splitSplineMid(recB, &b1, &b2)) {
    if (!flatA) {
      freeSplineArrays(&a1);
      freeSplineArrays(&a2);
    }
    return 1;
  }
  if (flatB) {
    splineSplineHits(&a1, recB, out, capacity, count);
    splineSplineHits(&a2, recB, out, capacity, count);
  } else if (flatA) {
    splineSplineHits(recA, &b1, out, capacity, count);
    splineSplineHits(recA, &b2, out, capacity, count);
  } else {
    splineSplineHits(&a1, &b1, out, capacity, count);
    splineSplineHits(&a1, &b2, out, capacity, count);
    splineSplineHits(&a2, &b1, out, capacity, count);
    splineSplineHits(&a2, &b2, out, capacity, count);
  }
  if (!flatA) {
    freeSplineArrays(&a1);
    freeSplineArrays(&a2);
  }
  if (!flatB) {
    freeSplineArrays(&b1);
    freeSplineArrays(&b2);
  }
  return 1;
}

int nearestSplinePt(const SplineRec *rec, DPoint pt, double eps1, double eps2, double *t,
                    DPoint *curvePt, long *interval) {
  const double *knots = (const double *)*rec->knots;
  if (!projectPtOnSpline(kSplineOrder, rec->count, ctrlOf(rec), knots, pt, eps1, eps2, t,
                         curvePt))
    return 0;
  findInterval(kSplineOrder, rec->count, *t, knots, interval);
  return 1;
}
