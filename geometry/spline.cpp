/*
 * spline.cpp: spline records: lifecycle, fitting to the nodes, polylines, copies, reversal,
 * the tangent at a node and re-shaping an edge's spline.
 *
 * Every operation that replaces an array builds the new one first and swaps it in only when
 * everything succeeded, so a failure leaves the record as it was. Leaves the array algorithms to
 * bspline.cpp and polyline questions to splinegeom.cpp.
 */
#include "geometry/spline.h"

#include <math.h>
#include <string.h>

#include "geometry/bspline.h"
#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "patmodel/proprules.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

int32_t gSplineBesselEnds = 0;

static const int K = kSplineOrder;

/* ---------------------------------------------------------------- array access */

static DPoint *ctrlOf(const SplineRec *rec) { return (DPoint *)*rec->ctrlPts; }
static double *knotsOf(const SplineRec *rec) { return (double *)*rec->knots; }
static DPoint *nodesOf(const SplineRec *rec) { return (DPoint *)*rec->nodes; }
static DPoint *ptsOf(const SplineRec *rec) { return (DPoint *)*rec->pts; }

/* A new block of n elements of the given size in *h; 0 (and gMemFailed) when it failed. */
static int newArray(Handle *h, long n, Size elemSize) {
  *h = NewHandle(n * elemSize);
  return !allocFailed(*h);
}

static long uniformPtCount(const SplineRec *rec, long res) {
  return (long)(rec->count - 2) * res + 1;
}

/* ---------------------------------------------------------------- lifecycle */

long splinePtCount(const SplineRec *rec) {
  if (rec->fixedPtCount != 0) return rec->fixedPtCount;
  return uniformPtCount(rec, rec->resolution);
}

void initSpline(SplineRec *rec, int32_t count) {
  rec->count = count;
  rec->ctrlPts = rec->knots = rec->nodes = rec->pts = nullptr;
  rec->resolution = kSplineDefaultRes;
  rec->fixedPtCount = 0;
}

SplineRec *newSpline(int32_t count) {
  SplineRec *rec = (SplineRec *)NewPtrClear(sizeof(SplineRec));
  if (allocFailed(rec)) return nullptr;
  initSpline(rec, count);
  return rec;
}

int allocSplineArrays(SplineRec *rec) { return allocSplineArraysPts(rec, 0); }

int allocSplineArraysPts(SplineRec *rec, long n) {
  long nPts = n != 0 ? n : uniformPtCount(rec, rec->resolution);
  rec->knots = rec->ctrlPts = rec->pts = rec->nodes = nullptr;
  rec->fixedPtCount = 0;
  if (!newArray(&rec->knots, rec->count + 5, sizeof(double)) ||
      !newArray(&rec->ctrlPts, rec->count + 1, sizeof(DPoint)) ||
      !newArray(&rec->pts, nPts, sizeof(DPoint)) ||
      !newArray(&rec->nodes, rec->count - 1, sizeof(DPoint))) {
    freeSplineArrays(rec);
    return 0;
  }
  rec->fixedPtCount = (int32_t)n;
  return 1;
}

void freeSplineArrays(SplineRec *rec) {
  DisposeHandle(rec->nodes);
  DisposeHandle(rec->ctrlPts);
  DisposeHandle(rec->knots);
  DisposeHandle(rec->pts);
  rec->nodes = rec->ctrlPts = rec->knots = rec->pts = nullptr;
  rec->fixedPtCount = 0;
}

void disposeSpline(SplineRec *rec) {
  if (rec == nullptr) return;
  freeSplineArrays(rec);
  DisposePtr((Ptr)rec);
}

void moveSpline(SplineRec *src, SplineRec *dst) {
  *dst = *src;
  initSpline(src, 0);
}

static void copyArray(Handle dst, Handle src, long n, Size elemSize) {
  memcpy(*dst, *src, (size_t)(n * elemSize));
}

int copySpline(const SplineRec *src, SplineRec *dst) {
  long nPts = splinePtCount(src);
  dst->count = src->count;
  dst->resolution = src->resolution;
  /* A uniform polyline stays uniform: the copy is stored exactly as its source. */
  if (!allocSplineArraysPts(dst, src->fixedPtCount)) return 0;
  copyArray(dst->nodes, src->nodes, src->count - 1, sizeof(DPoint));
  copyArray(dst->ctrlPts, src->ctrlPts, src->count + 1, sizeof(DPoint));
  copyArray(dst->knots, src->knots, src->count + 5, sizeof(double));
  copyArray(dst->pts, src->pts, nPts, sizeof(DPoint));
  return 1;
}

int copySplineReversed(const SplineRec *src, SplineRec *dst) {
  long n = src->count;
  dst->count = src->count;
  dst->resolution = src->resolution;
  if (!allocSplineArraysPts(dst, src->fixedPtCount)) return 0;
  const DPoint *sc = ctrlOf(src);
  const double *st = knotsOf(src);
  DPoint *dc = ctrlOf(dst);
  double *dt = knotsOf(dst);
  for (long i = 0; i <= n; i++) dc[i] = sc[n - i];
  /* The spacing is mirrored and the new vector starts at 0, so a reversed fitted spline is
     again a fitted spline. */
  dt[0] = 0;
  for (long j = 1; j <= n + 4; j++) dt[j] = dt[j - 1] + (st[n + 5 - j] - st[n + 4 - j]);
  /* The polyline is what the edge is drawn, measured and oriented by: the copy runs the same
     points backwards, and so do its nodes (a uniform polyline stays uniform, a fixed one
     fixed). Evaluating it afresh could give another polyline, and an outline turned round for
     its orientation would then not have the opposite area, nor read back from a file as it
     was written. */
  const long m = splinePtCount(src);
  const DPoint *sp = ptsOf(src), *sn = nodesOf(src);
  DPoint *dp = ptsOf(dst), *dn = nodesOf(dst);
  for (long i = 0; i < m; i++) dp[i] = sp[m - 1 - i];
  for (long i = 0; i < n - 1; i++) dn[i] = sn[n - 2 - i];
  return 1;
}

int setEdgeSpline(EdgeRec *edge, const SplineRec *rec) {
  if (edge->spline == nullptr) {
    edge->spline = newEdgeSpline();
    if (edge->spline == nullptr) return 0;
    edge->curveType = kCurveSpline;
  }
  *edge->spline = *rec;
  return 1;
}

/* The flattening keeps the old polyline when it fails and the nodes stay as they were when
   their coefficients cannot be made; the record is usable either way, hence always 1. */
static int flattenWith(SplineRec *rec, const DPoint *coeffs, int sorted, double tolLen,
                       double tolFlat, DPoint *spanStarts);
static void nodesWithCoeffs(SplineRec *rec, const DPoint *coeffs, int sorted,
                            const DPoint *spanStarts);

/* Spans whose coefficients a refresh keeps on the stack; longer curves take a block. */
static const long kLocalCoeffSpans = 32;

/* The adaptive polyline and the nodes from one block of span coefficients: refreshing is
   what every graded outline does to each of its curves, and the block is the costly part. 0
   when the block or the polyline cannot be made (the polyline and nodes then as they were).
   ratios, when given, are the cubic spans' knot ratios of the record's knots; sorted is
   knotsSorted's answer for them, or -1 when not known. */
static int refreshFromCoeffs(SplineRec *rec, const CubicSpanRatios *ratios, int sorted) {
  DPoint local[4 * kLocalCoeffSpans];
  long spans = rec->count - 2;
  DPoint *coeffs = spans <= kLocalCoeffSpans ? local : nullptr;
  if (coeffs != nullptr && ratios != nullptr) {
    fillCubicCoeffsWith(rec->count, ctrlOf(rec), ratios, coeffs);
  } else if (coeffs != nullptr) {
    if (!fillSplineCoeffs(K, rec->count, ctrlOf(rec), knotsOf(rec), coeffs)) return 0;
  } else {
    coeffs = splineCoeffBlock(K, rec->count, ctrlOf(rec), knotsOf(rec));
    if (coeffs == nullptr) return 0;
  }
  if (sorted < 0) sorted = knotsSorted(K, rec->count, knotsOf(rec));
  /* The inner nodes are the points where the spans start, which the flattening evaluates
     anyway: taken from it when they fit on the stack. */
  DPoint starts[kLocalCoeffSpans];
  DPoint *spanStarts = coeffs == local ? starts : nullptr;
  int ok = flattenWith(rec, coeffs, sorted, kFlattenTolLen, kFlattenTolFlat, spanStarts);
  if (ok) nodesWithCoeffs(rec, coeffs, sorted, spanStarts);
  if (coeffs != local) DisposePtr((Ptr)coeffs);
  return ok;
}

int refreshSpline(SplineRec *rec) {
  if (!refreshFromCoeffs(rec, nullptr, -1)) {
    /* Short of memory: each part on its own, as far as it goes. */
    flattenSplineStd(rec);
    nodesFromCtrl(rec);
  }
  return 1;
}

int refreshNewSpline(SplineRec *rec) { return refreshFromCoeffs(rec, nullptr, -1); }

int refreshEdgeSpline(EdgeRec *edge, SplineRec *rec) {
  refreshSpline(rec);
  return setEdgeSpline(edge, rec);
}

void splineSizes(const SplineRec *rec, long *ctrlCount, long *nodeCount, long *knotCount,
                 long *ptCount) {
  *ctrlCount = rec->count + 1;
  *nodeCount = rec->count - 1;
  *knotCount = rec->count + 5;
  *ptCount = splinePtCount(rec);
}

/* ---------------------------------------------------------------- fitting */

/* Moves every inner node that coincides with an earlier one 0.0001 to the right, so that every
   span of the knot vector is non-empty. The test runs on the moving value, so a node may move
   more than once. The end nodes stay where the edge's vertices are: an end on the node before
   it moves that node to the left instead, and an end on a node further back (a closed run)
   leaves every span non-empty as it is. */
static void separateNodes(SplineRec *rec) {
  DPoint *nodes = nodesOf(rec);
  long last = rec->count - 2;
  for (long i = 1; i <= last; i++)
    for (long j = 0; j < i; j++)
      if (fabs(nodes[i].x - nodes[j].x) < kGeomTol && fabs(nodes[i].y - nodes[j].y) < kGeomTol) {
        if (i < last) nodes[i].x += kGeomTol;
        else if (j == i - 1 && j > 0) nodes[j].x -= kGeomTol;
      }
}

int fitSplineCtrl(SplineRec *rec, int newKnots) {
  separateNodes(rec);
  Handle hCtrl = nullptr, hKnots = nullptr;
  if (!newArray(&hCtrl, rec->count + 1, sizeof(DPoint))) return 0;
  if (newKnots) {
    if (!newArray(&hKnots, rec->count + 5, sizeof(double))) {
      DisposeHandle(hCtrl);
      return 0;
    }
    makeKnots(rec->count, nodesOf(rec), (double *)*hKnots);
  }
  const double *knots = hKnots != nullptr ? (const double *)*hKnots : knotsOf(rec);
  /* A singular system (nodes nearly coincident) fails the fit: the record keeps its control
     points and knots rather than taking a half-reduced solution. */
  if (!interpolateCtrlPts(rec->count, nodesOf(rec), knots, (DPoint *)*hCtrl)) {
    DisposeHandle(hCtrl);
    DisposeHandle(hKnots);
    return 0;
  }
  if (hKnots != nullptr) {
    DisposeHandle(rec->knots);
    rec->knots = hKnots;
  }
  DisposeHandle(rec->ctrlPts);
  rec->ctrlPts = hCtrl;
  return 1;
}

int fitSpline(SplineRec *rec, int newKnots) {
  if (!fitSplineCtrl(rec, newKnots)) return 0;
  return flattenSplineStd(rec);
}

int flattenSplineStd(SplineRec *rec) {
  return flattenSplineTol(rec, kFlattenTolLen, kFlattenTolFlat);
}

/* Points an adaptive polyline is made in on the stack (a graded outline flattens every one
   of its curves again); a longer one moves into a block that doubles when full. The finished
   polyline goes into a new block of its exact size that replaces the record's. Copying it into
   the old block instead saves an allocation, but changes how a document's blocks lie in the
   heap: freeing a document read that way let the C library hand its pages back, and the next
   read took every page again (ten times the page faults, twice the time of the benchmark). */
static const long kFlattenLocalPts = 256;

/* The adaptive polyline from the span coefficients (nil: made here, and sorted found). */
static int flattenWith(SplineRec *rec, const DPoint *coeffs, int sorted, double tolLen,
                       double tolFlat, DPoint *spanStarts) {
  DPoint *made = nullptr;
  if (coeffs == nullptr) {
    coeffs = made = splineCoeffBlock(K, rec->count, ctrlOf(rec), knotsOf(rec));
    if (made == nullptr) return 0;
    sorted = knotsSorted(K, rec->count, knotsOf(rec));
  }
  DPoint local[kFlattenLocalPts];
  DPoint *grown = nullptr;
  long count = 0;
  const DPoint *got = flattenSplineCoeffsInto(K, rec->count, ctrlOf(rec), knotsOf(rec), sorted,
                                              coeffs, local, kFlattenLocalPts, &grown, &count,
                                              tolLen, tolFlat, spanStarts);
  DisposePtr((Ptr)made);
  int ok = got != nullptr && count > 0;
  Size bytes = (Size)count * (Size)sizeof(DPoint);
  Handle h = ok ? NewHandle(bytes) : nullptr;
  ok = ok && !allocFailed(h);
  if (ok) {
    memcpy(*h, got, (size_t)bytes);
    DisposeHandle(rec->pts);
    rec->pts = h;
    rec->fixedPtCount = (int32_t)count;
  }
  DisposePtr((Ptr)grown);
  return ok;
}

int flattenSplineTol(SplineRec *rec, double tolLen, double tolFlat) {
  return flattenWith(rec, nullptr, 0, tolLen, tolFlat, nullptr);
}

int setSplineRes(SplineRec *rec, int32_t res) {
  rec->resolution = res;
  Handle h = NewHandle((Size)uniformPtCount(rec, res) * (Size)sizeof(DPoint));
  if (allocFailed(h)) return 0;
  if (!evalSplineUniform(K, rec->count, ctrlOf(rec), knotsOf(rec), res, (DPoint *)*h)) {
    DisposeHandle(h);
    return 0;
  }
  DisposeHandle(rec->pts);
  rec->pts = h;
  rec->fixedPtCount = 0;
  return 1;
}

static const unsigned char kNegRes[] = "\x24" "neg resolution in changeSplineRes() ";
static_assert(sizeof kNegRes == 0x24 + 2, "length byte of kNegRes");

int changeSplineRes(SplineRec *rec, int32_t res) {
  if (res == rec->resolution) return 1;
  if (res < 1) {
    internalMessage(kNegRes);
    return 0;
  }
  /* The polyline block of the new size is tried first, so that a failure changes nothing. */
  Handle probe = NewHandle((Size)uniformPtCount(rec, res) * (Size)sizeof(DPoint));
  if (allocFailed(probe)) return 0;
  DisposeHandle(probe);
  rec->resolution = res;
  return refreshSpline(rec);
}

VertexRec *setRingSplineRes(VertexRec *vertex, int32_t res) {
  VertexRec *v = vertex;
  do {
    EdgeRec *e = v->outEdge;
    if (e != nullptr && e->curveType == kCurveSpline && e->spline != nullptr &&
        !setSplineRes(e->spline, res))
      return nullptr;
    v = v->next;
  } while (v != nullptr && v != vertex);
  return vertex;
}

VertexRec *adaptRingSplines(VertexRec *ring) {
  VertexRec *v = ring;
  if (v == nullptr) return nullptr;
  do {
    EdgeRec *e = v->outEdge;
    if (e != nullptr && e->curveType == kCurveSpline && e->spline != nullptr &&
        !flattenSplineTol(e->spline, kFlattenTolLen, kFlattenTolFlat))
      return nullptr;
    v = v->next;
  } while (v != nullptr && v != ring);
  return ring;
}

Handle splineSpanCoeffs(const SplineRec *rec) {
  DPoint *block = splineCoeffBlock(K, rec->count, ctrlOf(rec), knotsOf(rec));
  if (block == nullptr) return nullptr;
  Size size = (Size)(4 * (rec->count - 2)) * (Size)sizeof(DPoint);
  Handle h = NewHandle(size);
  if (!allocFailed(h)) memcpy(*h, block, (size_t)size);
  DisposePtr((Ptr)block);
  return h;
}

/* Node j is the curve at knots[j+3]; spanStarts, when given, holds nodes 1 to count-3 as the
   flattening evaluated them (the same evaluation). */
static void nodesWithCoeffs(SplineRec *rec, const DPoint *coeffs, int sorted,
                            const DPoint *spanStarts) {
  const double *knots = knotsOf(rec);
  DPoint *nodes = nodesOf(rec);
  const long last = rec->count - 2;
  if (spanStarts != nullptr && last >= 1) {
    evalSpanPtIn(K, rec->count, knots, coeffs, knots[3], 3, sorted, &nodes[0]);
    memcpy(&nodes[1], spanStarts, (size_t)(last - 1) * sizeof(DPoint));
    evalSpanPtIn(K, rec->count, knots, coeffs, knots[last + 3], last + 3, sorted, &nodes[last]);
    return;
  }
  for (long j = 0; j <= last; j++)
    evalSpanPtIn(K, rec->count, knots, coeffs, knots[j + 3], j + 3, sorted, &nodes[j]);
}

int nodesFromCtrl(SplineRec *rec) {
  Handle coeffs = splineSpanCoeffs(rec);
  if (coeffs == nullptr) return 0;
  nodesWithCoeffs(rec, (const DPoint *)*coeffs, knotsSorted(K, rec->count, knotsOf(rec)),
                  nullptr);
  DisposeHandle(coeffs);
  return 1;
}

SplineRec *makeSplineFromRun(VertexRec *first, VertexRec *last) {
  long n = 2;
  for (VertexRec *v = first->next; v != last; v = v->next) {
    if (v == nullptr || v == first) return nullptr;  /* last is not on first's ring */
    n++;
  }
  SplineRec *rec = newSpline((int32_t)(n + 1));
  if (rec == nullptr) return nullptr;
  if (!newArray(&rec->nodes, n, sizeof(DPoint))) {
    disposeSpline(rec);
    return nullptr;
  }
  DPoint *nodes = nodesOf(rec);
  long j = 0;
  for (VertexRec *v = first;; v = v->next) {
    nodes[j++] = v->pos;
    if (v == last) break;
  }
  /* fitSpline makes new control points and knots; the polyline comes from the flattening. */
  if (!fitSpline(rec, 1)) {
    disposeSpline(rec);
    return nullptr;
  }
  return rec;
}

/* ---------------------------------------------------------------- tangent */

static const unsigned char kBadTangentIndex[] = "\x20" "bad index to splineTangentNode()";
static_assert(sizeof kBadTangentIndex == 0x20 + 2, "length byte of kBadTangentIndex");

int splineTangentNode(const SplineRec *rec, long k, double *a, double *b, double *c) {
  long n = rec->count;
  if (k < 0 || k > n - 2) {
    internalMessage(kBadTangentIndex);
    return 0;
  }
  const DPoint *ctrl = ctrlOf(rec);
  const DPoint *nodes = nodesOf(rec);
  bool startPair = k == 0 && distSqDPt(ctrl[0], ctrl[1]) < kEndPairSq;
  bool endPair = k == n - 2 && distSqDPt(ctrl[n], ctrl[n - 1]) < kEndPairSq;
  int made = 0;
  if (startPair) {
    made = normLineFromPts(ctrl[1], ctrl[2], a, b, c);
  } else if (endPair) {
    made = normLineFromPts(ctrl[n - 1], ctrl[n - 2], a, b, c);
  } else {
    DPoint d;
    if (evalSplineDeriv(K, n, ctrl, knotsOf(rec), knotsOf(rec)[k + 3], 1, &d) &&
        !isNearDPt(d, makeDPt(0, 0), kTinyDerivSq)) {
      DPoint ahead = makeDPt(nodes[k].x + d.x, nodes[k].y + d.y);
      made = normLineFromPts(nodes[k], ahead, a, b, c);
    } else if (k == 0) {
      made = normLineFromPts(ctrl[1], ctrl[2], a, b, c);
    } else if (k == n - 2) {
      made = normLineFromPts(ctrl[n - 1], ctrl[n - 2], a, b, c);
    }
  }
  if (made) return 1;
  return normLineFromPts(nodes[0], nodes[n - 2], a, b, c);
}

int splineEndTangent(const SplineRec *rec, int atStart, double *a, double *b, double *c) {
  *a = *b = *c = 0;
  return splineTangentNode(rec, atStart ? 0 : rec->count - 2, a, b, c);
}

/* ---------------------------------------------------------------- re-shaping an edge's spline */

static SplineRec *edgeSplineOf(EdgeRec *edge) {
  return edge->curveType == kCurveSpline ? edge->spline : nullptr;
}

/* Applies a point map to every control point of the edge's spline and re-evaluates it. */
template <typename MapFn>
static int mapSplineCtrl(EdgeRec *edge, MapFn xMap) {
  SplineRec *rec = edgeSplineOf(edge);
  if (rec == nullptr) return 1;
  DPoint *ctrl = ctrlOf(rec);
  for (long i = 0; i <= rec->count; i++) xMap(&ctrl[i]);
  return refreshSpline(rec);
}

int scaleSpline(EdgeRec *edge, double sx, double sy) {
  return mapSplineCtrl(edge, [&](DPoint *p) { scaleDPt(p, sx, sy); });
}

int mirrorSplineX(EdgeRec *edge, double c) {
  return mapSplineCtrl(edge, [&](DPoint *p) { p->x = c - p->x; });
}

int mirrorSplineY(EdgeRec *edge, double c) {
  return mapSplineCtrl(edge, [&](DPoint *p) { p->y = c - p->y; });
}

int rotateSpline(EdgeRec *edge, DPoint centre, double cosA, double sinA) {
  return mapSplineCtrl(edge, [&](DPoint *p) { rotateDPtAbout(centre, *p, cosA, sinA, &p->x, &p->y); });
}

/* Moves an end control point, and its coincident neighbour with it (the doubled end of the
   plain end condition stays doubled). */
static void moveEndCtrl(SplineRec *rec, DPoint pt, int atStart) {
  DPoint *ctrl = ctrlOf(rec);
  long end = atStart ? 0 : rec->count, inner = atStart ? 1 : rec->count - 1;
  if (isNearDPt(ctrl[end], ctrl[inner], kCoincidentCtrlSq)) ctrl[inner] = pt;
  ctrl[end] = pt;
}

int setSplineEnd(EdgeRec *edge, DPoint pt, int atStart) {
  SplineRec *rec = edgeSplineOf(edge);
  if (rec == nullptr) return 1;
  moveEndCtrl(rec, pt, atStart);
  return refreshSpline(rec);
}

int setSplineEndPt(EdgeRec *edge, DPoint pt, int atStart) {
  SplineRec *rec = edgeSplineOf(edge);
  if (rec == nullptr) return 1;
  moveEndCtrl(rec, pt, atStart);
  nodesOf(rec)[atStart ? 0 : rec->count - 2] = pt;
  ptsOf(rec)[atStart ? 0 : splinePtCount(rec) - 1] = pt;
  return 1;
}

int dragSplineEnd(EdgeRec *edge, double dx, double dy, int which) {
  SplineRec *rec = edgeSplineOf(edge);
  if (rec == nullptr) return 1;
  DPoint *ctrl = ctrlOf(rec);
  DPoint *moving = which == 1 ? &ctrl[0] : &ctrl[rec->count];
  DPoint pivot = which == 1 ? edge->end->pos : edge->start->pos;
  DPoint old = *moving;
  moving->x += dx;
  moving->y += dy;
  double d0 = distSqDPt(pivot, old);
  if (fabs(d0) >= kGeomTol) {
    int side;
    double cosA = cosAngleAtPts(pivot, old, *moving, &side);
    double sinA = side * sqrt(fmax(0.0, 1 - cosA * cosA));
    double f = sqrt(distSqDPt(pivot, *moving) / d0);
    for (long i = 1; i <= rec->count - 1; i++) {
      DPoint p = makeDPt(pivot.x + (ctrl[i].x - pivot.x) * f, pivot.y + (ctrl[i].y - pivot.y) * f);
      rotateDPtAbout(pivot, p, cosA, sinA, &ctrl[i].x, &ctrl[i].y);
    }
  }
  return refreshSpline(rec);
}

int remapSplineToEnds(const EdgeRec *oldEdge, EdgeRec *edge) {
  SplineRec *rec = edgeSplineOf(edge);
  if (rec == nullptr) return 1;
  DPoint p = oldEdge->start->pos, q = oldEdge->end->pos;
  DPoint pg = edge->start->pos, qg = edge->end->pos;
  DPoint *ctrl = ctrlOf(rec);
  /* Each inner point maps on its own and the mapping cannot fail, so it is done in place; the
     segments' lines are the same for every point of the edge. */
  SegmentMapRec map;
  initSegmentMap(&map, p, pg, q, qg);
  for (long i = 1; i <= rec->count - 1; i++) mapPtWithSegment(&map, ctrl[i], &ctrl[i]);
  ctrl[0] = pg;
  ctrl[rec->count] = qg;
  return refreshSpline(rec);
}

/* remapSplineCopy, with share's ratios and angles when share is given and made for src. */
static int remapCopy(const EdgeRec *oldEdge, EdgeRec *edge, const SplineShareRec *share) {
  const SplineRec *src = oldEdge->curveType == kCurveSpline ? oldEdge->spline : nullptr;
  if (src == nullptr || edge->spline != nullptr) return 1;
  if (share != nullptr && share->source != src) share = nullptr;
  SplineRec *rec = newEdgeSpline();
  if (rec == nullptr) return 0;
  rec->count = src->count;
  rec->resolution = src->resolution;
  rec->fixedPtCount = src->fixedPtCount;
  /* The polyline is made by the refresh below; the nodes are written by it too. */
  if (!newArray(&rec->knots, rec->count + 5, sizeof(double)) ||
      !newArray(&rec->ctrlPts, rec->count + 1, sizeof(DPoint)) ||
      !newArray(&rec->nodes, rec->count - 1, sizeof(DPoint))) {
    disposeSpline(rec);
    return 0;
  }
  copyArray(rec->knots, src->knots, src->count + 5, sizeof(double));
  DPoint p = oldEdge->start->pos, q = oldEdge->end->pos;
  DPoint pg = edge->start->pos, qg = edge->end->pos;
  const DPoint *from = ctrlOf(src);
  DPoint *ctrl = ctrlOf(rec);
  SegmentMapRec map;
  initSegmentMap(&map, p, pg, q, qg);
  if (share != nullptr) {
    mapPtsWithAngles(&map, &from[1], share->angles, rec->count - 1, &ctrl[1]);
  } else {
    for (long i = 1; i <= rec->count - 1; i++) mapPtWithSegment(&map, from[i], &ctrl[i]);
  }
  ctrl[0] = pg;
  ctrl[rec->count] = qg;
  if (!refreshFromCoeffs(rec, share != nullptr ? share->ratios : nullptr,
                         share != nullptr ? share->sorted : -1)) {
    /* Short of memory: the copy takes the old polyline and nodes, and the refresh does what
       it can with them, as it does for a spline re-shaped in place. */
    long nPts = splinePtCount(src);
    if (!newArray(&rec->pts, nPts, sizeof(DPoint))) {
      disposeSpline(rec);
      return 0;
    }
    copyArray(rec->pts, src->pts, nPts, sizeof(DPoint));
    copyArray(rec->nodes, src->nodes, src->count - 1, sizeof(DPoint));
    refreshSpline(rec);
  }
  edge->spline = rec;
  return 1;
}

int remapSplineCopy(const EdgeRec *oldEdge, EdgeRec *edge) {
  return remapCopy(oldEdge, edge, nullptr);
}

/* Makes share for oldEdge's curve src: one block for the ratios and the angles. false (and
   share left empty) when the block cannot be had; the copies are then made without it. */
static bool makeSplineShare(const EdgeRec *oldEdge, const SplineRec *src, SplineShareRec *share) {
  long spans = src->count - 2, inner = src->count - 1;
  if (K != 4 || spans < 1) return false;
  size_t bytes = (size_t)spans * sizeof(CubicSpanRatios) + (size_t)inner * sizeof(SegmentAnglesRec);
  char *block = (char *)NewPtr((Size)bytes);
  if (block == nullptr) return false;  /* not a failure of the copy: it is made without */
  share->ratios = (CubicSpanRatios *)block;
  share->angles = (SegmentAnglesRec *)(block + (size_t)spans * sizeof(CubicSpanRatios));
  cubicSplineRatios(src->count, knotsOf(src), share->ratios);
  share->sorted = knotsSorted(K, src->count, knotsOf(src));
  /* The angles need only the source segment of the map; its graded place is the segment. */
  SegmentMapRec map;
  DPoint p = oldEdge->start->pos, q = oldEdge->end->pos;
  initSegmentMap(&map, p, p, q, q);
  const DPoint *from = ctrlOf(src);
  for (long i = 1; i <= inner; i++) segmentAnglesOf(&map, from[i], &share->angles[i - 1]);
  share->source = src;
  return true;
}

int remapSplineCopyShared(const EdgeRec *oldEdge, EdgeRec *edge, SplineShareRec *share) {
  const SplineRec *src = oldEdge->curveType == kCurveSpline ? oldEdge->spline : nullptr;
  if (src != nullptr && edge->spline == nullptr && share->source == nullptr)
    makeSplineShare(oldEdge, src, share);
  return remapCopy(oldEdge, edge, share);
}

void freeSplineShare(SplineShareRec *share) {
  if (share->source != nullptr) DisposePtr((Ptr)share->ratios);
  share->source = nullptr;
  share->ratios = nullptr;
  share->angles = nullptr;
  share->sorted = 0;
}

int doubleSplineNodes(EdgeRec *edge) {
  SplineRec *rec = edgeSplineOf(edge);
  if (rec == nullptr) return 1;
  long n = rec->count, m = n - 2;
  SplineRec tmp;
  initSpline(&tmp, (int32_t)(n + m));
  tmp.resolution = rec->resolution;
  if (!allocSplineArrays(&tmp)) return 0;
  const double *t = knotsOf(rec);
  double *nt = knotsOf(&tmp);
  long o = 0;
  for (long j = 0; j <= 3; j++) nt[o++] = t[j];
  for (long j = 4; j <= n + 1; j++) {
    nt[o++] = (t[j - 1] + t[j]) / 2;
    nt[o++] = t[j];
  }
  for (long j = n + 2; j <= n + 4; j++) nt[o++] = t[j];
  if (!osloRefine(K, n, ctrlOf(rec), t, m, nt, ctrlOf(&tmp))) {
    freeSplineArrays(&tmp);
    return 0;
  }
  freeSplineArrays(rec);
  return refreshEdgeSpline(edge, &tmp);
}
