/*
 * splineoffset.cpp: the offset of a spline edge (see splineoffset.h).
 */
#include "geometry/splineoffset.h"

#include <math.h>
#include <string.h>

#include "geometry/bspline.h"
#include "geometry/edge.h"
#include "geometry/intersect.h"
#include "geometry/seamwidth.h"
#include "geometry/spline.h"
#include "geometry/splinegeom.h"
#include "geometry/splineedit.h"
#include "geometry/splinejoin.h"
#include "geometry/tolerances.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {

constexpr double kNearStraightCos = 0.8438539587;  /* cos 32.45 degrees */
constexpr double kTurnSin = 0.2079116908;          /* sin 12 degrees */
constexpr double kBandSlack = 0.5;                  /* the offset may miss the true one by this */
constexpr double kNodeNearSq = 0.25;
constexpr long kMaxRayHits = 100;
constexpr long kMaxOffsetSamples = 500;  /* five metres of edge at a sample per centimetre */
constexpr long kMaxNodeLoops = 100;
constexpr double kMinDerivSq = 0.0001;

/* The source's span coefficients of the current pass, read by every sample test. */
const DPoint *sCoeffs = nullptr;

DPoint *nodesOf(const SplineRec *r) { return (DPoint *)*r->nodes; }
DPoint *ctrlOf(const SplineRec *r) { return (DPoint *)*r->ctrlPts; }
double *knotsOf(const SplineRec *r) { return (double *)*r->knots; }
long nodeCount(const SplineRec *r) { return r->count - 1; }

void freeWorking(SplineRec *r) {
  freeSplineArrays(r);
  initSpline(r, 0);
}

/* A new record (initialised into out) through the given nodes on the given knots (count m
   nodes; knots nil: centripetal knots from the nodes). 1, or 0 with out owning nothing. */
int buildSplineThrough(long m, const DPoint *nodes, const double *knots, int32_t resolution,
                       SplineRec *out) {
  initSpline(out, (int32_t)(m + 1));
  out->resolution = resolution;
  if (m < 2 || !allocSplineArraysPts(out, 0)) {
    initSpline(out, 0);
    return 0;
  }
  memcpy(nodesOf(out), nodes, (size_t)m * sizeof(DPoint));
  if (knots) memcpy(knotsOf(out), knots, (size_t)(m + 6) * sizeof(double));
  if (!fitSplineCtrl(out, knots == nullptr)) {
    freeWorking(out);
    return 0;
  }
  return 1;
}

/* The clamped knot vector of the kept nodes of rec, node j keeping its own knot j + 3,
   shifted so that it starts at 0. keep[j] says whether node j stays; m2 nodes stay. */
void keptKnots(const SplineRec *rec, const bool *keep, long m2, double *out) {
  const double *k = knotsOf(rec);
  long m = nodeCount(rec), i = 3;
  for (long j = 0; j < m; j++)
    if (keep[j]) out[i++] = k[j + 3];
  double t0 = out[3];
  for (long j = 3; j < m2 + 3; j++) out[j] -= t0;
  for (long j = 0; j < 3; j++) out[j] = out[3];
  for (long j = m2 + 3; j < m2 + 6; j++) out[j] = out[m2 + 2];
}

/* rec := rec without the nodes whose keep is false, each taking its knot along, the control
   points solved again on the remaining knots. At least two nodes must stay (else nothing
   changes, 1). 0 on failure with rec unchanged. */
int dropSplineNodes(SplineRec *rec, const bool *keep) {
  long m = nodeCount(rec), m2 = 0;
  for (long j = 0; j < m; j++) m2 += keep[j] ? 1 : 0;
  if (m2 == m || m2 < 2) return 1;
  DPoint *nodes = (DPoint *)NewPtr((Size)m2 * (Size)sizeof(DPoint));
  double *knots = (double *)NewPtr((Size)(m2 + 6) * (Size)sizeof(double));
  int ok = 0;
  if (!allocFailed(nodes) && !allocFailed(knots)) {
    long i = 0;
    for (long j = 0; j < m; j++)
      if (keep[j]) nodes[i++] = nodesOf(rec)[j];
    keptKnots(rec, keep, m2, knots);
    SplineRec out;
    ok = buildSplineThrough(m2, nodes, knots, rec->resolution, &out);
    if (ok) {
      freeSplineArrays(rec);
      moveSpline(&out, rec);
    }
  }
  DisposePtr((Ptr)nodes);
  DisposePtr((Ptr)knots);
  return ok;
}

/* The unit direction of the edge where it leaves (atStart) or reaches its start or end vertex,
   from its polyline for a spline, else from its two vertices; 0 when it has no length. */
int edgeDirAt(const EdgeRec *e, int atStart, DPoint *u) {
  DPoint a = e->start->pos, b = e->end->pos;
  if (e->curveType == kCurveSpline && e->spline && e->spline->pts) {
    long n = splinePtCount(e->spline);
    const DPoint *p = (const DPoint *)*e->spline->pts;
    if (n >= 2) {
      if (atStart) {
        a = p[0];
        b = p[1];
      } else {
        a = p[n - 2];
        b = p[n - 1];
      }
    }
  }
  double dx = b.x - a.x, dy = b.y - a.y, len = sqrt(dx * dx + dy * dy);
  if (len < kGeomTol) return 0;
  *u = makeDPt(dx / len, dy / len);
  return 1;
}

/* The extension at the vertex between edge `in` and edge `out` of the sew ring: L along the
   tangent of the working spline's end, or 0 when that end is not to be extended. dNear is the
   neighbour's offset (the distance whose line the spline must reach). */
double endExtension(const EdgeRec *in, const EdgeRec *out, double d, double dNear) {
  DPoint ui, uo;
  if (!in || !out || !edgeDirAt(in, 0, &ui) || !edgeDirAt(out, 1, &uo)) return 0.0;
  double c = -(ui.x * uo.x + ui.y * uo.y);  /* -1 for a straight continuation */
  double s = ui.x * uo.y - ui.y * uo.x;
  if (s > 1.0) s = 1.0;
  if (s < -1.0) s = -1.0;
  if (c <= -kNearStraightCos || c >= kNearStraightCos) return 0.0;
  bool toward = d >= 0 ? s >= kTurnSin : s <= -kTurnSin;
  if (!toward) return 0.0;
  return 2.0 * fabs(dNear / s);
}

double offsetOr(const EdgeRec *e, double d) {
  double x = e ? getEdgeSeamOffset(e) : 0.0;
  return fabs(x) < kSeamWidthTol ? d : x;
}

/* The unit tangent at parameter t of the source (coefficients loaded) and its point. */
int sourceFrame(const SplineRec *src, double t, DPoint *p, DPoint *u) {
  evalSpanPt(kSplineOrder, src->count, knotsOf(src), sCoeffs, t, p);
  DPoint dv;
  evalSpanDeriv(kSplineOrder, src->count, knotsOf(src), sCoeffs, t, &dv);
  double l2 = dv.x * dv.x + dv.y * dv.y;
  if (l2 < kMinDerivSq) return 0;
  double l = sqrt(l2);
  *u = makeDPt(dv.x / l, dv.y / l);
  return 1;
}

int allocParams(long cap, double **params, long **spans) {
  *params = nullptr;
  *spans = nullptr;
  if (cap < 1) return 1;
  *params = (double *)NewPtr((Size)cap * (Size)sizeof(double));
  *spans = (long *)NewPtr((Size)cap * (Size)sizeof(long));
  if (allocFailed(*params) || allocFailed(*spans)) {
    DisposePtr((Ptr)*params);
    DisposePtr((Ptr)*spans);
    *params = nullptr;
    *spans = nullptr;
    return 0;
  }
  return 1;
}

void freeParams(double *params, long *spans) {
  DisposePtr((Ptr)params);
  DisposePtr((Ptr)spans);
}

/* Removes nodes closer than 0.5 to the node kept before them, keeping at least two. */
int dropNearOffsetNodes(SplineRec *rec) {
  long m = nodeCount(rec);
  bool *keep = (bool *)NewPtr((Size)m * (Size)sizeof(bool));
  if (allocFailed(keep)) return 0;
  const DPoint *nodes = nodesOf(rec);
  long kept = 0, last = 0;
  for (long j = 0; j < m; j++) {
    keep[j] = j == 0 || distSqDPt(nodes[j], nodes[last]) >= kNodeNearSq;
    if (keep[j]) {
      last = j;
      kept++;
    }
  }
  /* The end node stays: it joins the corner. A near node before it gives way instead. */
  if (m >= 2 && !keep[m - 1]) {
    keep[m - 1] = true;
    if (last != 0) keep[last] = false;
    else kept++;
  }
  int ok = kept >= 2 ? dropSplineNodes(rec, keep) : 1;
  DisposePtr((Ptr)keep);
  return ok;
}

/* The unit tangent at node k in the direction of increasing parameter. The tangent line of a
   node runs along the curve except at an end whose control points are doubled, where it is
   taken from the inner control points; its direction is set by the control polygon. */
int forwardTangentAt(const SplineRec *rec, long k, DPoint *u) {
  double a, b, c;
  if (!splineTangentNode(rec, k, &a, &b, &c)) return 0;
  const DPoint *ctrl = ctrlOf(rec);
  long n = rec->count;
  /* Node k lies by control point k + 1; the polygon from k to k + 2 runs forward past it. */
  DPoint from = ctrl[k], to = ctrl[k + 2 <= n ? k + 2 : n];
  double fx = to.x - from.x, fy = to.y - from.y;
  *u = makeDPt(b, -a);
  if (u->x * fx + u->y * fy < 0) *u = makeDPt(-b, a);
  return 1;
}

}  // namespace

/* ---------------------------------------------------------------- node moves */

void offsetSplineNode(SplineRec *rec, double d, long k) {
  DPoint u;
  if (!forwardTangentAt(rec, k, &u)) return;
  DPoint *nodes = nodesOf(rec);
  nodes[k].x += d * u.y;
  nodes[k].y -= d * u.x;
}

int offsetSplineNodes(const SplineRec *src, double d, SplineRec *target) {
  initSpline(target, 0);
  if (!copySpline(src, target)) return 0;
  /* The tangents come from the control points, which stay the source's until the refit. */
  for (long k = 0; k < nodeCount(target); k++) offsetSplineNode(target, d, k);
  if (!fitSplineCtrl(target, 1)) {
    freeWorking(target);
    return 0;
  }
  return 1;
}

/* ---------------------------------------------------------------- sample tests */

bool segmentsAgree(DPoint s0, DPoint s1, DPoint o0, DPoint o1) {
  return (s1.x - s0.x) * (o1.x - o0.x) + (s1.y - s0.y) * (o1.y - o0.y) >= 0.0;
}

/* offsetNeedsNode with the crossings of the offset asked of its hit tree. */
static int offsetNeedsNodeIn(const SplineRec *src, const SplineRec *off, SplineHitTree *offHits, double d,
                             double t, DPoint *out) {
  DPoint p, u;
  if (!sourceFrame(src, t, &p, &u)) return 0;
  DPoint n = makeDPt(u.y, -u.x);
  DPoint r = d > 0 ? n : makeDPt(-n.x, -n.y);
  /* The line through p along r, written so that its own direction (b, -a) is r. */
  double a = -r.y, b = r.x, c = -(a * p.x + b * p.y);
  DPoint hits[kMaxRayHits];
  long count = 0;
  splineTreeRayHits(offHits, p, a, b, c, hits, kMaxRayHits, &count);
  double lo = (fabs(d) - kBandSlack) * (fabs(d) - kBandSlack);
  double hi = (fabs(d) + kBandSlack) * (fabs(d) + kBandSlack);
  bool wanted = count == 0;
  if (!wanted) {
    double d0 = distSqDPt(p, hits[0]);
    wanted = d0 < lo || d0 > hi;
  }
  if (wanted && count >= 2) {
    double d1 = distSqDPt(p, hits[1]);
    if (d1 >= lo && d1 <= hi) wanted = false;
  }
  if (!wanted) return 0;
  DPoint q = makeDPt(p.x + d * n.x, p.y + d * n.y);
  const DPoint *nodes = nodesOf(off);
  for (long j = 0; j < nodeCount(off); j++)
    if (distSqDPt(nodes[j], q) < kNodeNearSq) return 0;
  *out = q;
  return 1;
}

int offsetNeedsNode(const SplineRec *src, const SplineRec *off, double d, double t, DPoint *out) {
  SplineHitTree *offHits = newSplineHitTree(off);
  if (offHits == nullptr) return 0;
  int result = offsetNeedsNodeIn(src, off, offHits, d, t, out);
  disposeSplineHitTree(offHits);
  return result;
}

/* Every sample asks where its ray crosses the whole offset: the offset's pieces are split once,
   in a hit tree the samples share, instead of once a sample. */
static long findParamsInSpans(const SplineRec *src, double d, const SplineRec *off, SplineHitTree *offHits,
                              double **params, long **spans) {
  long n = src->count;
  if (!allocParams(n - 2, params, spans)) return -1;
  const double *k = knotsOf(src);
  long found = 0;
  for (long s = 3; s <= n; s++) {
    double a = k[s], b = k[s + 1];
    if (b - a < kGeomTol) continue;
    const double cands[3] = {(a + b) / 2.0, (2.0 * a + b) / 3.0, (a + 2.0 * b) / 3.0};
    for (double t : cands) {
      DPoint q;
      if (offsetNeedsNodeIn(src, off, offHits, d, t, &q)) {
        (*params)[found] = t;
        (*spans)[found] = s;
        found++;
        break;
      }
    }
  }
  return found;
}

typedef long (*ParamFinder)(const SplineRec *src, double d, const SplineRec *off, SplineHitTree *offHits,
                            double **params, long **spans);

/* One pass of a finder with the offset's crossing tree made for it: the pass's samples share
   the tree's halves. -1 when the tree cannot be made. */
static long withOffsetHitTree(ParamFinder finder, const SplineRec *src, double d, const SplineRec *off,
                              double **params, long **spans) {
  SplineHitTree *offHits = newSplineHitTree(off);
  if (offHits == nullptr) return -1;
  long found = finder(src, d, off, offHits, params, spans);
  disposeSplineHitTree(offHits);
  return found;
}

long findOffsetParamsInSpans(const SplineRec *src, double d, const SplineRec *off,
                             double **params, long **spans) {
  return withOffsetHitTree(findParamsInSpans, src, d, off, params, spans);
}

static long findParamsByLength(const SplineRec *src, double d, const SplineRec *off, SplineHitTree *offHits,
                               double **params, long **spans) {
  long n = src->count;
  const double *k = knotsOf(src);
  const DPoint *ctrl = ctrlOf(src);
  double t0 = k[3], t1 = k[n + 1], range = t1 - t0, len = 0.0;
  for (long i = 0; i < n; i++) len += sqrt(distSqDPt(ctrl[i], ctrl[i + 1]));
  double lp = len / (double)kModelUnitsPerCm;
  /* A sample a centimetre along the control polygon, up to a bound: each sample casts a ray
     across the whole offset, so an absurdly long edge (a damaged file's) would take minutes. */
  if (lp > (double)kMaxOffsetSamples) lp = (double)kMaxOffsetSamples;
  long samples = (long)lp + 1;
  if (samples <= 2) return findParamsInSpans(src, d, off, offHits, params, spans);
  if (!allocParams(samples, params, spans)) return -1;
  double step = range / lp, t = t0;
  long found = 0;
  for (long i = 1; i <= samples - 2; i++) {
    t += step;
    if (t >= t1) break;
    long span = 0;
    findInterval(kSplineOrder, n, t, k, &span);
    if (fabs(k[span] - t) < kGeomTol) continue;
    DPoint q;
    if (offsetNeedsNodeIn(src, off, offHits, d, t, &q)) {
      (*params)[found] = t;
      (*spans)[found] = span;
      found++;
    }
  }
  return found;
}

long findOffsetParamsByLength(const SplineRec *src, double d, const SplineRec *off,
                              double **params, long **spans) {
  return withOffsetHitTree(findParamsByLength, src, d, off, params, spans);
}

long findOffsetNodeParams(const SplineRec *src, double d, const SplineRec *off, double **params,
                          long **spans) {
  return findOffsetParamsByLength(src, d, off, params, spans);
}

/* ---------------------------------------------------------------- passes */

int refineSplineOffsetPass(const SplineRec *src, double d, SplineRec *off, SplineRec *refined) {
  initSpline(refined, 0);
  if (!offsetSplineNodes(src, d, off)) return 0;
  Handle coeffs = splineSpanCoeffs(src);
  if (coeffs == nullptr) {
    freeWorking(off);
    return 0;
  }
  sCoeffs = (const DPoint *)*coeffs;
  /* The ray crossings report a lack of memory only through the shared flag. */
  int memBefore = gMemFailed;
  gMemFailed = 0;
  double *params = nullptr;
  long *spans = nullptr;
  long m = findOffsetNodeParams(src, d, off, &params, &spans);
  bool failed = m < 0 || gMemFailed;
  gMemFailed = gMemFailed || memBefore;
  sCoeffs = nullptr;
  DisposeHandle(coeffs);
  int result = 1;
  if (failed) {
    result = 0;
  } else if (m > 0) {
    result = insertSplineNodes(src, m, params, spans, refined) ? 2 : 0;
    if (result) refined->resolution = src->resolution;
  }
  freeParams(params, spans);
  if (result == 0) {
    freeWorking(off);
    initSpline(refined, 0);
  }
  return result;
}

bool trimReversedOffsetNodes(const SplineRec *src, SplineRec *off, int *changed) {
  long m = nodeCount(src);
  if (m != nodeCount(off) || m < 2) return false;
  const DPoint *s = nodesOf(src), *o = nodesOf(off);
  long segs = m - 1, lead = 0, trail = 0;
  while (lead < segs && !segmentsAgree(s[lead], s[lead + 1], o[lead], o[lead + 1])) lead++;
  if (lead == segs) return false;  /* the whole offset runs backwards: nothing is dropped */
  while (trail < segs - lead - 1 &&
         !segmentsAgree(s[segs - 1 - trail], s[segs - trail], o[segs - 1 - trail], o[segs - trail]))
    trail++;
  /* Reversed segments strictly between the two runs. */
  long inner = 0, innerAt = -1;
  for (long i = lead; i < segs - trail; i++)
    if (!segmentsAgree(s[i], s[i + 1], o[i], o[i + 1])) {
      inner++;
      innerAt = i;
    }
  if (lead == 0 && trail == 0 && inner != 1) return inner > 0;
  bool *keep = (bool *)NewPtr((Size)m * (Size)sizeof(bool));
  if (allocFailed(keep)) return inner > 0;
  for (long j = 0; j < m; j++) keep[j] = j >= lead && j <= m - 1 - trail;
  if (inner == 1) keep[innerAt] = false;
  long kept = 0;
  for (long j = 0; j < m; j++) kept += keep[j] ? 1 : 0;
  if (kept >= 2 && kept < m && dropSplineNodes(off, keep)) *changed = 1;
  DisposePtr((Ptr)keep);
  return inner > 0;
}

int removeSplineNodeLoops(SplineRec *rec) {
  long m = nodeCount(rec);
  if (m < 4) return 0;
  struct Loop {
    long i, j;
    DPoint at;
  };
  Loop loops[kMaxNodeLoops];
  long nLoops = 0;
  DPoint *nodes = nodesOf(rec);
  for (long i = 0; i <= m - 2 && nLoops < kMaxNodeLoops;) {
    long hit = -1;
    DPoint at{};
    for (long j = m - 2; j >= i + 2; j--) {
      double x, y;
      if (intsctSegSeg(nodes[i], nodes[i + 1], nodes[j], nodes[j + 1], &x, &y)) {
        hit = j;
        at = makeDPt(x, y);
        break;
      }
    }
    if (hit < 0) {
      i++;
    } else {
      loops[nLoops++] = {i, hit, at};
      i = hit;
    }
  }
  if (nLoops == 0) return 0;
  DPoint *pts = (DPoint *)NewPtr((Size)m * (Size)sizeof(DPoint));
  if (allocFailed(pts)) return 0;
  memcpy(pts, nodes, (size_t)m * sizeof(DPoint));
  long count = m, shift = 0;
  for (long l = 0; l < nLoops; l++) {
    long i = loops[l].i - shift, j = loops[l].j - shift, k = j - i - 1;
    if (k > 0) {
      memmove(&pts[i + 2], &pts[j + 1], (size_t)(count - j - 1) * sizeof(DPoint));
      count -= k;
      shift += k;
    }
    pts[i + 1] = loops[l].at;
  }
  SplineRec out;
  int ok = buildSplineThrough(count, pts, nullptr, rec->resolution, &out);
  DisposePtr((Ptr)pts);
  if (!ok) return 0;
  freeSplineArrays(rec);
  moveSpline(&out, rec);
  return 1;
}

/* ---------------------------------------------------------------- the edge offset */

int extendSplineEdgeEnds(EdgeRec *sewEdge, EdgeRec *workEdge) {
  if (workEdge->curveType != kCurveSpline || workEdge->spline == nullptr) return 1;
  double d = getEdgeSeamOffset(workEdge);
  double dPrev = offsetOr(workEdge->prev, d), dNext = offsetOr(workEdge->next, d);
  DPoint u;
  double l = endExtension(sewEdge->prev, sewEdge, d, dPrev);
  if (l > 0.0 && forwardTangentAt(workEdge->spline, 0, &u)) {
    DPoint first = nodesOf(workEdge->spline)[0];
    extendSplineEnd(workEdge, makeDPt(first.x - l * u.x, first.y - l * u.y), 1);
  }
  long last = nodeCount(workEdge->spline) - 1;
  l = endExtension(sewEdge, sewEdge->next, d, dNext);
  if (l > 0.0 && forwardTangentAt(workEdge->spline, last, &u)) {
    DPoint end = nodesOf(workEdge->spline)[last];
    extendSplineEnd(workEdge, makeDPt(end.x + l * u.x, end.y + l * u.y), 0);
  }
  return 1;
}

static uint8_t sLoopFlag;

int refineSplineOffset(EdgeRec *workEdge, double d, int *passes) {
  sLoopFlag = 0;
  SplineRec *edgeRec = workEdge->spline;
  /* The edge's own record stays untouched until the result is complete: it is the backup. */
  SplineRec src;
  initSpline(&src, 0);
  if (!copySpline(edgeRec, &src)) return 0;
  src.resolution = edgeRec->resolution;
  SplineRec off, refined;
  initSpline(&off, 0);
  int pass = 0;
  for (;;) {
    pass++;
    int r = refineSplineOffsetPass(&src, d, &off, &refined);
    if (r == 0) {
      freeWorking(&src);
      if (passes) *passes = pass;
      return 0;
    }
    if (r == 1 || pass == kMaxOffsetPasses) {
      if (r == 2) freeWorking(&refined);
      break;
    }
    freeWorking(&src);
    moveSpline(&refined, &src);
    freeWorking(&off);
  }
  if (passes) *passes = pass;
  int changed = 0;
  bool reversedInside = trimReversedOffsetNodes(&src, &off, &changed);
  freeWorking(&src);
  int ok = dropNearOffsetNodes(&off);
  if (ok && reversedInside) sLoopFlag = removeSplineNodeLoops(&off) ? 0 : 1;
  if (ok) ok = flattenSplineTol(&off, 1.5, 0.5);
  if (!ok) {
    freeWorking(&off);
    return 0;
  }
  /* The working ring is a copy made without spline grade rules, so none is left to free. */
  freeSplineArrays(edgeRec);
  moveSpline(&off, edgeRec);
  workEdge->curveType = kCurveSpline;
  return 1;
}

int offsetSplineEdgePasses(EdgeRec *sewEdge, EdgeRec *workEdge, double d, uint8_t *loop,
                           int *passes) {
  if (loop) *loop = 0;
  if (passes) *passes = 0;
  if (workEdge->curveType != kCurveSpline || workEdge->spline == nullptr) return 1;
  extendSplineEdgeEnds(sewEdge, workEdge);
  if (!refineSplineOffset(workEdge, d, passes)) return 0;
  if (loop) *loop = sLoopFlag;
  return 1;
}

int offsetSplineEdge(EdgeRec *sewEdge, EdgeRec *workEdge, double d, uint8_t *loop) {
  return offsetSplineEdgePasses(sewEdge, workEdge, d, loop, nullptr);
}

/* ---------------------------------------------------------------- loop flags over a ring */

bool retryFlaggedSplineLoops(VertexRec *first) {
  bool all = true;
  if (first == nullptr) return all;
  VertexRec *v = first;
  do {
    EdgeRec *e = v->outEdge;
    if (e && e->curveType == kCurveSpline && e->spline && (e->flags & kEFlagSplitLine)) {
      if (removeSplineNodeLoops(e->spline)) {
        e->flags &= (uint16_t)~kEFlagSplitLine;
        flattenSplineStd(e->spline);
      } else {
        all = false;
      }
    }
    v = v->next;
  } while (v && v != first);
  return all;
}

bool clearSplineLoopFlags(VertexRec *first) {
  bool any = false;
  if (first == nullptr) return any;
  VertexRec *v = first;
  do {
    EdgeRec *e = v->outEdge;
    if (e && e->curveType == kCurveSpline && (e->flags & kEFlagSplitLine)) {
      e->flags &= (uint16_t)~kEFlagSplitLine;
      any = true;
    }
    v = v->next;
  } while (v && v != first);
  return any;
}
