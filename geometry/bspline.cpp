/*
 * bspline.cpp: B-spline basis, evaluation, Taylor form, polylines, interpolation and Oslo
 * refinement on plain arrays.
 *
 * Design: spans are converted once to Taylor form and then evaluated by Horner's rule or by
 * forward differences, so dense polylines cost no basis evaluation per point. Leaves records to
 * spline.cpp and the array copies to realarrays.
 */
#include "geometry/bspline.h"

#include <math.h>
#include <string.h>

#include "geometry/spline.h"
#include "geometry/tolerances.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "geometry/realarrays.h"

/* ---------------------------------------------------------------- private helpers */

static DPoint *newDPts(long n) {
  DPoint *p = (DPoint *)NewPtr((Size)(n > 0 ? n : 1) * (Size)sizeof(DPoint));
  return allocFailed(p) ? nullptr : p;
}

/* Built in place rather than through makeDPt, which this library cannot inline: these run
   in the innermost loops of evaluation and flattening. */
static inline DPoint dpt(double x, double y) { return DPoint{x, y}; }

static inline DPoint combine(double f, DPoint p, double g, DPoint q) {
  return dpt(f * p.x + g * q.x, f * p.y + g * q.y);
}

/* ---------------------------------------------------------------- knot intervals and basis */

static const unsigned char kFindIntervalFailed[] = "\x14" "findInterval: failed";
static_assert(sizeof kFindIntervalFailed == 0x14 + 2, "length byte of kFindIntervalFailed");

/* The report of an out-of-domain parameter is made once per run: the callers are evaluation,
   tracking and drawing loops, where an alert per call would stop the user's work. */
static bool gFindIntervalReported = false;

int locateParam(int k, long n, double *t, const double *knots, long *i) {
  double lo = knots[k - 1], hi = knots[n + 1];
  if (fabs(*t - hi) < kGeomTol) {  /* the last interval also takes the domain end */
    *i = n;
    return 1;
  }
  if (lo <= *t && *t < hi) {
    long j = k - 1;
    while (j < n && !(*t < knots[j + 1])) j++;
    *i = j;
    return 1;
  }
  if (!gFindIntervalReported) {
    gFindIntervalReported = true;
    internalMessage(kFindIntervalFailed);
  }
  if (*t > hi) {
    *t = hi;
    *i = n;
  } else {  /* before the domain, or NaN */
    *t = lo;
    long j = k - 1;
    while (j < n && !(lo < knots[j + 1])) j++;
    *i = j;
  }
  return 0;
}

int findInterval(int k, long n, double t, const double *knots, long *i) {
  return locateParam(k, n, &t, knots, i);
}

void bsplineBasis(int k, const double *knots, double t, long i, double *N) {
  N[0] = 1;
  for (int r = 2; r <= k; r++) {
    N[r - 1] = 0;
    for (int j = r - 2; j >= 0; j--) {
      long m = i - j;
      double alpha = (t - knots[m]) / (knots[m + r - 1] - knots[m]);
      N[j + 1] += (1 - alpha) * N[j];
      N[j] = alpha * N[j];
    }
  }
}

/* ---------------------------------------------------------------- evaluation on control points */

void evalSplinePt(int k, long n, const DPoint *ctrl, const double *knots, double t, DPoint *pt) {
  long i;
  double N[16];  /* orders above 16 are not used anywhere */
  locateParam(k, n, &t, knots, &i);
  bsplineBasis(k, knots, t, i, N);
  *pt = makeDPt(0, 0);
  for (int j = 0; j < k; j++) {
    pt->x += N[j] * ctrl[i - j].x;
    pt->y += N[j] * ctrl[i - j].y;
  }
}

/* The k control points of span i into g. */
static void gatherInto(int k, const DPoint *ctrl, long i, DPoint *g) {
  for (int j = 0; j < k; j++) g[j] = ctrl[i - j];
}

DPoint *gatherSpanCtrl(int k, const DPoint *ctrl, long i) {
  DPoint *g = newDPts(k);
  if (g == nullptr) return nullptr;
  gatherInto(k, ctrl, i, g);
  return g;
}

/* The span routines below keep their work arrays of k points on the stack up to this order
   (every spline of the programs is cubic, order 4): a flattening runs them for every span of
   every graded outline, and three blocks a span cost more than the arithmetic. */
static const int kStackOrder = 8;

void deBoorPoint(int r, const double *knots, double t, long i, DPoint *g) {
  for (int q = r; q >= 2; q--) {
    for (int j = 0; j <= q - 2; j++) {
      long m = i - j;
      double alpha = (t - knots[m]) / (knots[m + q - 1] - knots[m]);
      g[j] = combine(alpha, g[j], 1 - alpha, g[j + 1]);
    }
  }
}

/* One differencing step, the q-th: k-q+1 points become the k-q of the next derivative. */
static void diffStep(int k, const double *knots, long i, DPoint *g, int q) {
  for (int j = 0; j <= k - q - 1; j++) {
    long m = i - j;
    double f = (double)(k - q) / (knots[m + k - q] - knots[m]);
    g[j] = dpt(f * (g[j].x - g[j + 1].x), f * (g[j].y - g[j + 1].y));
  }
}

void diffCtrlPts(int k, const double *knots, long i, DPoint *g, int d) {
  for (int q = 1; q <= d; q++) diffStep(k, knots, i, g, q);
}

int evalSplineDeriv(int k, long n, const DPoint *ctrl, const double *knots, double t, int d,
                    DPoint *v) {
  long i;
  *v = makeDPt(0, 0);
  if (d >= k) return 1;  /* a polynomial of degree k-1 has no such derivative */
  locateParam(k, n, &t, knots, &i);
  DPoint local[kStackOrder] = {};
  DPoint *g = k <= kStackOrder ? local : newDPts(k);
  if (g == nullptr) return 0;
  gatherInto(k, ctrl, i, g);
  diffCtrlPts(k, knots, i, g, d);
  deBoorPoint(k - d, knots, t, i, g);
  *v = g[0];
  if (g != local) DisposePtr((Ptr)g);
  return 1;
}

/* ---------------------------------------------------------------- Taylor form */

long factorialInt(int d) {
  long f = 1;
  for (int j = 2; j <= d; j++) f *= j;
  return f;
}

/* Inlined into the coefficients of a single span as into the shared ratios, so that neither
   pays for the record between them. */
[[gnu::always_inline]] static inline void spanRatiosAt(const double *knots, long i,
                                                CubicSpanRatios *r) {
  const double t = knots[i];
  /* alpha[q][j] of deBoorPoint's level q (4, 3, 2) at place j. */
  for (int j = 0; j <= 2; j++) r->al4[j] = (t - knots[i - j]) / (knots[i - j + 3] - knots[i - j]);
  for (int j = 0; j <= 1; j++) r->al3[j] = (t - knots[i - j]) / (knots[i - j + 2] - knots[i - j]);
  r->al2 = (t - knots[i]) / (knots[i + 1] - knots[i]);
  /* diffStep's factors (k - q) / (knots[m + k - q] - knots[m]), m = i - j, for q = 1, 2, 3. */
  for (int j = 0; j <= 2; j++) r->d1[j] = 3.0 / (knots[i - j + 3] - knots[i - j]);
  for (int j = 0; j <= 1; j++) r->d2[j] = 2.0 / (knots[i - j + 2] - knots[i - j]);
  r->d3 = 1.0 / (knots[i + 1] - knots[i]);
}

/* One differencing step with its factors worked out: diffStep's operations. */
static inline void diffStepWith(const double *f, int count, DPoint *g) {
  for (int j = 0; j < count; j++)
    g[j] = dpt(f[j] * (g[j].x - g[j + 1].x), f[j] * (g[j].y - g[j + 1].y));
}

/* The cubic case of taylorCoeffsAt, with the same operations in the same order, so the
   coefficients are the same to the bit: the de Boor ratios at knots[i] depend on the level and
   the place only, not on the derivative being reduced, so each is divided out once (by
   cubicSpanRatiosAt) instead of once per derivative, and nothing is copied or called.
   Refreshing a spline runs this for every span of every graded outline. */
[[gnu::always_inline]] static inline void taylorWith(const CubicSpanRatios *r, const DPoint *g,
                                              DPoint *a) {
  const double *al4 = r->al4, *al3 = r->al3, al2 = r->al2;
  DPoint w[4], c[4];
  /* d = 0: the point. */
  for (int j = 0; j < 4; j++) w[j] = c[j] = g[j];
  for (int j = 0; j <= 2; j++) w[j] = combine(al4[j], w[j], 1 - al4[j], w[j + 1]);
  for (int j = 0; j <= 1; j++) w[j] = combine(al3[j], w[j], 1 - al3[j], w[j + 1]);
  w[0] = combine(al2, w[0], 1 - al2, w[1]);
  a[0] = w[0];  /* times 1/0!, exact */
  /* d = 1: differencing step 1, then levels 3 and 2. */
  diffStepWith(r->d1, 3, c);
  for (int j = 0; j < 3; j++) w[j] = c[j];
  for (int j = 0; j <= 1; j++) w[j] = combine(al3[j], w[j], 1 - al3[j], w[j + 1]);
  w[0] = combine(al2, w[0], 1 - al2, w[1]);
  a[1] = w[0];  /* times 1/1!, exact */
  /* d = 2: step 2, then level 2; 1/2! is exact. */
  diffStepWith(r->d2, 2, c);
  w[0] = combine(al2, c[0], 1 - al2, c[1]);
  a[2] = dpt(w[0].x * 0.5, w[0].y * 0.5);
  /* d = 3: step 3, no level left; the factor is 1/3! rounded, as 1.0 / 6 gives it. */
  diffStepWith(&r->d3, 1, c);
  const double f3 = 1.0 / 6.0;
  a[3] = dpt(c[0].x * f3, c[0].y * f3);
}

void cubicSpanRatiosAt(const double *knots, long i, CubicSpanRatios *r) {
  spanRatiosAt(knots, i, r);
}

void cubicTaylorWith(const CubicSpanRatios *r, const DPoint *g, DPoint *a) { taylorWith(r, g, a); }

static void cubicTaylorCoeffs(const double *knots, long i, const DPoint *g, DPoint *a) {
  CubicSpanRatios r;
  spanRatiosAt(knots, i, &r);
  taylorWith(&r, g, a);
}

int taylorCoeffsAt(int k, const double *knots, long i, const DPoint *g, DPoint *a) {
  if (k == 4) {
    cubicTaylorCoeffs(knots, i, g, a);
    return 1;
  }
  DPoint curLocal[kStackOrder], workLocal[kStackOrder];
  bool local = k <= kStackOrder;
  DPoint *cur = local ? curLocal : newDPts(k), *work = local ? workLocal : newDPts(k);
  if (cur == nullptr || work == nullptr) {
    if (!local) {
      DisposePtr((Ptr)cur);
      DisposePtr((Ptr)work);
    }
    return 0;
  }
  memcpy(cur, g, (size_t)k * sizeof(DPoint));
  for (int d = 0; d < k; d++) {
    memcpy(work, cur, (size_t)(k - d) * sizeof(DPoint));
    deBoorPoint(k - d, knots, knots[i], i, work);
    double f = 1.0 / (double)factorialInt(d);
    a[d] = makeDPt(work[0].x * f, work[0].y * f);
    if (d < k - 1) diffStep(k, knots, i, cur, d + 1);
  }
  if (!local) {
    DisposePtr((Ptr)cur);
    DisposePtr((Ptr)work);
  }
  return 1;
}

int spanTaylorCoeffs(int k, long n, const DPoint *ctrl, const double *knots, long i, DPoint *a) {
  (void)n;
  DPoint local[kStackOrder] = {};
  DPoint *g = k <= kStackOrder ? local : newDPts(k);
  if (g == nullptr) return 0;
  gatherInto(k, ctrl, i, g);
  int ok = taylorCoeffsAt(k, knots, i, g, a);
  if (g != local) DisposePtr((Ptr)g);
  return ok;
}

int fillSplineCoeffs(int k, long n, const DPoint *ctrl, const double *knots, DPoint *block) {
  if (k == 4) {  /* the only order in use: straight to the cubic form, nothing to fail */
    for (long i = 3; i <= n; i++) {
      const DPoint g[4] = {ctrl[i], ctrl[i - 1], ctrl[i - 2], ctrl[i - 3]};
      cubicTaylorCoeffs(knots, i, g, &block[4 * (i - 3)]);
    }
    return 1;
  }
  for (long i = 3; i <= n; i++)
    if (!spanTaylorCoeffs(k, n, ctrl, knots, i, &block[4 * (i - 3)])) return 0;
  return 1;
}

void cubicSplineRatios(long n, const double *knots, CubicSpanRatios *ratios) {
  for (long i = 3; i <= n; i++) spanRatiosAt(knots, i, &ratios[i - 3]);
}

void fillCubicCoeffsWith(long n, const DPoint *ctrl, const CubicSpanRatios *ratios,
                         DPoint *block) {
  for (long i = 3; i <= n; i++) {
    const DPoint g[4] = {ctrl[i], ctrl[i - 1], ctrl[i - 2], ctrl[i - 3]};
    taylorWith(&ratios[i - 3], g, &block[4 * (i - 3)]);
  }
}

DPoint *splineCoeffBlock(int k, long n, const DPoint *ctrl, const double *knots) {
  DPoint *block = newDPts(4 * (n - 2));
  if (block == nullptr) return nullptr;
  if (!fillSplineCoeffs(k, n, ctrl, knots, block)) {
    DisposePtr((Ptr)block);
    return nullptr;
  }
  return block;
}

static inline double horner(double a, double b, double c, double d, double h) {
  return ((a * h + b) * h + c) * h + d;
}

double hornerCubic(double a, double b, double c, double d, double h) {
  return horner(a, b, c, d, h);
}

/* The point of interval i at t from its coefficients. */
static inline void spanPtOn(const double *knots, const DPoint *coeffs, long i, double t,
                            DPoint *pt) {
  const DPoint *a = &coeffs[4 * (i - 3)];
  double h = t - knots[i];
  pt->x = horner(a[3].x, a[2].x, a[1].x, a[0].x, h);
  pt->y = horner(a[3].y, a[2].y, a[1].y, a[0].y, h);
}

void evalSpanPt(int k, long n, const double *knots, const DPoint *coeffs, double t, DPoint *pt) {
  long i;
  locateParam(k, n, &t, knots, &i);
  spanPtOn(knots, coeffs, i, t, pt);
}

int knotsSorted(int k, long n, const double *knots) {
  for (long j = 1; j <= n + k; j++)
    if (!(knots[j - 1] <= knots[j])) return 0;
  return 1;
}

/* On sorted knots, t in [knots[hint], knots[hint+1]) makes hint the first interval whose end
   lies beyond t, which is where locateParam's search stops, unless t is taken by the domain
   end's band (the last interval) first: then hint's coefficients give the point without the
   search. */
static inline bool hintHolds(int k, long n, const double *knots, double t, long hint,
                             int sorted) {
  return sorted && hint >= k - 1 && hint <= n && knots[hint] <= t && t < knots[hint + 1] &&
         !(fabs(t - knots[n + 1]) < kGeomTol);
}

void evalSpanPtIn(int k, long n, const double *knots, const DPoint *coeffs, double t, long hint,
                  int sorted, DPoint *pt) {
  if (hintHolds(k, n, knots, t, hint, sorted)) {
    spanPtOn(knots, coeffs, hint, t, pt);
    return;
  }
  evalSpanPt(k, n, knots, coeffs, t, pt);
}

void evalSpanDeriv(int k, long n, const double *knots, const DPoint *coeffs, double t,
                   DPoint *v) {
  long i;
  locateParam(k, n, &t, knots, &i);
  const DPoint *a = &coeffs[4 * (i - 3)];
  double h = t - knots[i];
  v->x = hornerCubic(0, 3 * a[3].x, 2 * a[2].x, a[1].x, h);
  v->y = hornerCubic(0, 3 * a[3].y, 2 * a[2].y, a[1].y, h);
}

void stepSpanPts(const DPoint *a, double h, long r, DPoint *out) {
  double h2 = h * h, h3 = h2 * h;
  DPoint d1 = makeDPt(a[1].x * h + a[2].x * h2 + a[3].x * h3, a[1].y * h + a[2].y * h2 + a[3].y * h3);
  DPoint d3 = makeDPt(6 * a[3].x * h3, 6 * a[3].y * h3);
  DPoint d2 = makeDPt(2 * a[2].x * h2 + d3.x, 2 * a[2].y * h2 + d3.y);
  out[0] = a[0];
  for (long j = 1; j < r; j++) {
    out[j] = makeDPt(out[j - 1].x + d1.x, out[j - 1].y + d1.y);
    d1 = makeDPt(d1.x + d2.x, d1.y + d2.y);
    d2 = makeDPt(d2.x + d3.x, d2.y + d3.y);
  }
}

/* ---------------------------------------------------------------- polylines */

int evalSplineUniform(int k, long n, const DPoint *ctrl, const double *knots, long r,
                      DPoint *out) {
  DPoint a[4];
  double h = 0;
  bool haveSpan = false;
  long q = 0;
  for (long i = 3; i <= n; i++) {
    if (knots[i] == knots[i + 1]) {
      /* An empty interval adds no curve; repeating the last point keeps the count fixed. */
      DPoint prev = q > 0 ? out[q - 1] : ctrl[0];
      for (long j = 0; j < r; j++) out[q + j] = prev;
    } else {
      if (!spanTaylorCoeffs(k, n, ctrl, knots, i, a)) return 0;
      haveSpan = true;
      h = (knots[i + 1] - knots[i]) / (double)r;
      stepSpanPts(a, h, r, &out[q]);
    }
    q += r;
  }
  if (!haveSpan) {
    out[q] = ctrl[n];
    return 1;
  }
  double hEnd = h * (double)r;
  out[q].x = hornerCubic(a[3].x, a[2].x, a[1].x, a[0].x, hEnd);
  out[q].y = hornerCubic(a[3].y, a[2].y, a[1].y, a[0].y, hEnd);
  return 1;
}

/* State of one adaptive flattening. */
struct FlattenRec {
  int k;               /* order */
  long n;              /* spline count */
  const double *knots; /* knot vector */
  const DPoint *coeffs;/* span coefficient block */
  int sorted;          /* the knots never decrease (evalSpanPtIn may skip its search) */
  long interval;       /* the knot interval of the span being flattened */
  DPoint *pts;         /* output polyline: *poly, the caller's block or grown */
  Handle poly;         /* the output handle, grown by doubling; nil when writing into pts */
  DPoint *grown;       /* the pointer block the points moved into, nil while they fit */
  long capacity;       /* points the block holds */
  long count;          /* points written */
  double tolLen;       /* bound on the squared chord length */
  double tolFlat;      /* bound on |(Pm - P0) x (P1 - P0)| */
  /* The span being flattened, for evaluating its points without a call: its coefficients,
     the ends of its interval, and whether the hint test can pass at all (sorted knots, an
     interval of the domain); domainEnd is knots[n+1]. */
  const DPoint *spanA;
  double spanStart, spanEnd, domainEnd;
  bool spanHinted;
  DPoint *starts;      /* nil, or where the start of each span after the first goes */
};

static bool hasNaN(DPoint p) { return isnan(p.x) || isnan(p.y); }

/* Doubles the room of the output; false, with gMemFailed set, when that fails. */
static bool growFlatten(FlattenRec *f) {
  long room = f->capacity > 0 ? f->capacity * 2 : 1;
  if (f->poly != nullptr) {
    SetHandleSize(f->poly, (Size)room * (Size)sizeof(DPoint));
    if (reportResError()) {
      gMemFailed = 1;
      return false;
    }
    f->pts = (DPoint *)*f->poly;
  } else {
    DPoint *bigger = (DPoint *)NewPtr((Size)room * (Size)sizeof(DPoint));
    if (bigger == nullptr) {
      reportResError();
      gMemFailed = 1;
      return false;
    }
    memcpy(bigger, f->pts, (size_t)f->count * sizeof(DPoint));
    DisposePtr((Ptr)f->grown);
    f->pts = f->grown = bigger;
  }
  f->capacity = room;
  return true;
}

/* Does the curve point at u lie in the flatness band of the chord p0-p1? |(P - P0) x (P1 - P0)|
   is the chord length times the distance of P from the chord; a point that cannot be evaluated
   gives no reason to subdivide. *p receives the point. */
[[gnu::always_inline]] static inline bool inChordBand(const FlattenRec *f, double u, DPoint p0,
                                                      DPoint p1, DPoint *p) {
  /* evalSpanPtIn with the span's interval as the hint, the parts of its test that stay the
     same along the span worked out once by flattenSpans: the same point to the bit. */
  if (f->spanHinted && f->spanStart <= u && u < f->spanEnd &&
      !(fabs(u - f->domainEnd) < kGeomTol)) {
    const DPoint *a = f->spanA;
    double h = u - f->spanStart;
    p->x = horner(a[3].x, a[2].x, a[1].x, a[0].x, h);
    p->y = horner(a[3].y, a[2].y, a[1].y, a[0].y, h);
  } else {
    evalSpanPt(f->k, f->n, f->knots, f->coeffs, u, p);
  }
  double cross = (p->x - p0.x) * (p1.y - p0.y) - (p->y - p0.y) * (p1.x - p0.x);
  return hasNaN(*p) || fabs(cross) < f->tolFlat;
}

/* The most points one flattening writes. A drawn piece's curve needs a few hundred; a damaged
   file's curve with far-flung control points and tolerances next to nothing would otherwise
   halve its spans into millions of points (seconds per curve). Past the bound every chord is
   taken as it is. */
#define kMaxFlattenPoints 65536L

static bool subdivideSpan(FlattenRec *f, double u0, DPoint p0, double u1, DPoint p1);

/* One chord of the flattening: p1 is taken when the chord p0-p1 is short or flat enough,
   else its halves are flattened in turn. Inlined into the span walk, where most spans take
   their chord at once, and into the recursion itself. */
[[gnu::always_inline]] static inline bool flattenChord(FlattenRec *f, double u0, DPoint p0,
                                                       double u1, DPoint p1) {
  if (f->count == f->capacity && !growFlatten(f)) return false;
  double dx = p1.x - p0.x, dy = p1.y - p0.y;  /* distSqDPt(p0, p1), inline */
  bool accept = dx * dx + dy * dy <= f->tolLen || f->count >= kMaxFlattenPoints;
  double um = 0;
  DPoint pm = p0;
  if (!accept) {
    um = (u0 + u1) / 2;
    accept = inChordBand(f, um, p0, p1, &pm);
    /* An S bend symmetric about its middle crosses the chord there, so the midpoint alone
       would take the chord for the whole bend; the quarter points lie off it. */
    DPoint pq;
    if (accept && !hasNaN(pm))
      accept = inChordBand(f, (u0 + um) / 2, p0, p1, &pq) &&
               inChordBand(f, (um + u1) / 2, p0, p1, &pq);
    /* A parameter interval that no longer halves cannot get flatter. */
    if (!accept && (um <= u0 || um >= u1)) accept = true;
  }
  if (accept) {
    f->pts[f->count++] = p1;
    return true;
  }
  return subdivideSpan(f, u0, p0, um, pm) && subdivideSpan(f, um, pm, u1, p1);
}

static bool subdivideSpan(FlattenRec *f, double u0, DPoint p0, double u1, DPoint p1) {
  return flattenChord(f, u0, p0, u1, p1);
}

/* The flattening itself, into f's output, which holds room for at least one point. */
static bool flattenSpans(FlattenRec *f, const DPoint *ctrl) {
  const long n = f->n;
  const int k = f->k, sorted = f->sorted;
  const double *knots = f->knots;
  const DPoint *coeffs = f->coeffs;
  DPoint *starts = f->starts;
  f->domainEnd = knots[n + 1];
  f->pts[0] = ctrl[0];
  f->count = 1;
  bool ok = true;
  for (long s = 0; ok && s <= n - 3; s++) {
    double u0 = knots[s + 3], u1 = knots[s + 4];
    DPoint p1;
    if (s == n - 3) {
      p1 = ctrl[n];
    } else {  /* the next span's start, as evalSpanPtIn gives it with that span as the hint */
      if (hintHolds(k, n, knots, u1, s + 4, sorted)) spanPtOn(knots, coeffs, s + 4, u1, &p1);
      else evalSpanPt(k, n, knots, coeffs, u1, &p1);
      if (starts != nullptr) starts[s] = p1;
    }
    if (hasNaN(p1)) continue;
    DPoint p0 = f->pts[f->count - 1];
    f->interval = s + 3;
    f->spanA = &coeffs[4 * s];
    f->spanStart = u0;
    f->spanEnd = u1;
    f->spanHinted = sorted && s + 3 >= k - 1 && s + 3 <= n;
    ok = flattenChord(f, u0, p0, u1, p1);
  }
  return ok;
}

Handle flattenSpline(int k, long n, const DPoint *ctrl, const double *knots, long r, Handle poly,
                     long capacity, long *count, double tolLen, double tolFlat) {
  (void)r;
  *count = 0;
  DPoint *coeffs = splineCoeffBlock(k, n, ctrl, knots);
  if (coeffs == nullptr) return nullptr;
  Handle got = flattenSplineCoeffs(k, n, ctrl, knots, coeffs, poly, capacity, count, tolLen, tolFlat);
  DisposePtr((Ptr)coeffs);
  return got;
}

Handle flattenSplineCoeffs(int k, long n, const DPoint *ctrl, const double *knots,
                           const DPoint *coeffs, Handle poly, long capacity, long *count,
                           double tolLen, double tolFlat) {
  *count = 0;
  if (capacity < 1) {
    SetHandleSize(poly, (Size)sizeof(DPoint));
    if (reportResError()) {
      gMemFailed = 1;
      return nullptr;
    }
  }
  FlattenRec f = {k, n, knots, coeffs, knotsSorted(k, n, knots), 3, (DPoint *)*poly, poly,
                  nullptr, capacity < 1 ? 1 : capacity, 0, tolLen, tolFlat, nullptr, 0, 0, 0,
                  false, nullptr};
  if (!flattenSpans(&f, ctrl)) return nullptr;
  *count = f.count;
  return poly;
}

DPoint *flattenSplineCoeffsInto(int k, long n, const DPoint *ctrl, const double *knots,
                                int sorted, const DPoint *coeffs, DPoint *buf, long capacity,
                                DPoint **grown, long *count, double tolLen, double tolFlat,
                                DPoint *spanStarts) {
  *count = 0;
  *grown = nullptr;
  FlattenRec f = {k, n, knots, coeffs, sorted, 3, buf, nullptr,
                  nullptr, capacity, 0, tolLen, tolFlat, nullptr, 0, 0, 0, false, spanStarts};
  bool ok = capacity >= 1 || growFlatten(&f);
  ok = ok && flattenSpans(&f, ctrl);
  *grown = f.grown;
  if (!ok) return nullptr;
  *count = f.count;
  return f.pts;
}

/* ---------------------------------------------------------------- knots and interpolation */

void makeKnots(long n, const DPoint *nodes, double *knots) {
  for (int i = 0; i <= 3; i++) knots[i] = 0;
  for (long i = 4; i <= n + 1; i++)
    knots[i] = knots[i - 1] + sqrt(sqrt(distSqDPt(nodes[i - 3], nodes[i - 4])));
  for (long i = n + 2; i <= n + 4; i++) knots[i] = knots[n + 1];
}

/* Bessel end point from three nodes x0, x1, x2 at parameters u0, u1, u2, for the end at x0. */
static double besselEnd(double x0, double x1, double x2, double alpha) {
  double beta = 1 - alpha;
  double mid = (x1 - alpha * alpha * x0 - beta * beta * x2) / (2 * alpha * beta);
  return (2 * (alpha * x0 + beta * mid) + x0) / 3;
}

void splineEndCtrlPts(long n, const DPoint *nodes, const double *knots, DPoint *a, DPoint *b) {
  long L = n - 2;
  const DPoint *x = nodes;
  if (gSplineBesselEnds == 0) {
    *a = x[0];
    *b = x[L];
    return;
  }
  if (L == 1) {
    *a = makeDPt((2 * x[0].x + x[1].x) / 3, (2 * x[0].y + x[1].y) / 3);
    *b = makeDPt((2 * x[1].x + x[0].x) / 3, (2 * x[1].y + x[0].y) / 3);
    return;
  }
  const double *u = &knots[3];
  double alpha = (u[2] - u[1]) / (u[2] - u[0]);
  a->x = besselEnd(x[0].x, x[1].x, x[2].x, alpha);
  a->y = besselEnd(x[0].y, x[1].y, x[2].y, alpha);
  /* At the end the roles of alpha and beta swap: B = (2(alpha M + beta xL) + xL) / 3 is the
     start formula with the nodes taken backwards and beta' = alpha. */
  double alphaEnd = (u[L] - u[L - 1]) / (u[L] - u[L - 2]);
  b->x = besselEnd(x[L].x, x[L - 1].x, x[L - 2].x, 1 - alphaEnd);
  b->y = besselEnd(x[L].y, x[L - 1].y, x[L - 2].y, 1 - alphaEnd);
}

/* Row j of the interpolation system (j = 1..L-1), from the knot spacings d[0..L-1]. */
static void interpolationRow(long L, long j, const double *d, double *sub, double *diag,
                             double *super) {
  if (L == 2) {
    double s2 = (d[0] + d[1]) * (d[0] + d[1]);
    *sub = d[1] * d[1] / s2;
    *diag = 2 * d[0] * d[1] / s2;
    *super = d[0] * d[0] / s2;
  } else if (j == 1) {
    double S = d[0] + d[1];
    *sub = d[1] * d[1] / (S * S);
    *diag = (d[1] * d[0] / S + (d[2] + d[1]) * d[0] / (S + d[2])) / S;
    *super = d[0] * d[0] / ((S + d[2]) * S);
  } else if (j == L - 1) {
    double a = d[L - 3], b = d[L - 2], c = d[L - 1], S = b + c;
    *sub = c * c / ((a + S) * S);
    *diag = (b * c / S + (a + b) * c / (a + S)) / S;
    *super = b * b / (S * S);
  } else {
    double a = d[j - 2], b = d[j - 1], c = d[j], e = d[j + 1], S = b + c;
    *sub = c * c / ((S + a) * S);
    *diag = ((a + b) * c / (a + S) + (e + c) * b / (S + e)) / S;
    *super = b * b / ((S + e) * S);
  }
}

int interpolateCtrlPts(long n, const DPoint *nodes, const double *knots, DPoint *ctrl) {
  long L = n - 2, m = n - 1;
  /* One block for the three diagonals and the spacings, one for right-hand sides and solution. */
  double *work = (double *)NewPtrClear((Size)(4 * m + L + 1) * (Size)sizeof(double));
  DPoint *rhs = newDPts(2 * m);
  if (allocFailed(work) || rhs == nullptr) {
    DisposePtr((Ptr)work);
    DisposePtr((Ptr)rhs);
    return 0;
  }
  double *sub = work, *diag = work + m, *super = work + 2 * m, *d = work + 3 * m;
  DPoint *x = rhs + m;
  for (long j = 0; j < L; j++) d[j] = knots[j + 4] - knots[j + 3];
  diag[0] = diag[L] = 1;
  for (long j = 1; j <= L - 1; j++) interpolationRow(L, j, d, &sub[j], &diag[j], &super[j]);
  memcpy(rhs, nodes, (size_t)m * sizeof(DPoint));
  splineEndCtrlPts(n, nodes, knots, &rhs[0], &rhs[L]);
  /* The solution goes to a work array first, so a singular system leaves ctrl untouched. */
  int ok = solveTridiagonal(m, sub, diag, super, rhs, x);
  if (ok) {
    ctrl[0] = nodes[0];
    ctrl[n] = nodes[L];
    memcpy(&ctrl[1], x, (size_t)m * sizeof(DPoint));
  }
  DisposePtr((Ptr)work);
  DisposePtr((Ptr)rhs);
  return ok;
}

static void swapReal(double *p, double *q) {
  double v = *p;
  *p = *q;
  *q = v;
}

int solveTridiagonal(long m, double *a, double *b, double *c, const DPoint *r, DPoint *x) {
  double *e = (double *)NewPtrClear((Size)(m > 0 ? m : 1) * (Size)sizeof(double));
  if (allocFailed(e)) return 0;
  memcpy(x, r, (size_t)m * sizeof(DPoint));
  int ok = 1;
  for (long i = 0; ok && i <= m - 2; i++) {
    if (fabs(b[i]) < fabs(a[i + 1])) {
      swapReal(&a[i + 1], &b[i]);
      swapReal(&c[i], &b[i + 1]);
      e[i] = c[i + 1];
      c[i + 1] = 0;
      DPoint t = x[i];
      x[i] = x[i + 1];
      x[i + 1] = t;
    }
    if (fabs(b[i]) < kGeomTol) {
      ok = 0;
      break;
    }
    double f = a[i + 1] / b[i];
    b[i + 1] -= f * c[i];
    c[i + 1] -= f * e[i];
    x[i + 1] = makeDPt(x[i + 1].x - f * x[i].x, x[i + 1].y - f * x[i].y);
  }
  if (ok && fabs(b[m - 1]) < kGeomTol) ok = 0;
  if (ok) {
    x[m - 1] = makeDPt(x[m - 1].x / b[m - 1], x[m - 1].y / b[m - 1]);
    if (m >= 2)
      x[m - 2] = makeDPt((x[m - 2].x - c[m - 2] * x[m - 1].x) / b[m - 2],
                         (x[m - 2].y - c[m - 2] * x[m - 1].y) / b[m - 2]);
    for (long i = m - 3; i >= 0; i--)
      x[i] = makeDPt((x[i].x - e[i] * x[i + 2].x - c[i] * x[i + 1].x) / b[i],
                     (x[i].y - e[i] * x[i + 2].y - c[i] * x[i + 1].y) / b[i]);
  }
  DisposePtr((Ptr)e);
  return ok;
}

/* ---------------------------------------------------------------- knot insertion */

void insertKnotRun(int k, long n, const double *knots, double t, long i, long m, double *out) {
  insertDoubles(knots, n + k + 1, m, t, i, out);
}

void insertNodeAfter(int k, long n, const DPoint *nodes, DPoint pt, long i, DPoint *out) {
  insertDPoints(nodes, n - 1, 1, pt, i - k + 1, out);
}

/* The old interval mu with knots[mu] <= x < knots[mu+1]; the last non-empty one when x is at
   or beyond the end. */
static long oldKnotSpan(int k, long n, const double *knots, double x) {
  for (long mu = 0; mu <= n + k - 1; mu++)
    if (knots[mu] <= x && x < knots[mu + 1]) return mu;
  return n;
}

static bool sameLocalKnots(int k, const double *knots, const double *newKnots, long j, long mu) {
  for (int q = 1; q <= k - 1; q++)
    if (newKnots[j + q] != knots[mu + q]) return false;
  return true;
}

/* The discrete B-spline values alpha[0..k-1] of new control point j on old interval mu. */
static void osloAlphas(int k, const double *knots, const double *newKnots, long j, long mu,
                       double *alpha) {
  for (int s = 0; s < k; s++) alpha[s] = 0;
  alpha[0] = 1;
  for (int r = 2; r <= k; r++) {
    int q = r - 1;
    long v = q < mu ? q : mu;
    long b = mu - v;
    if (v < q) alpha[v] = alpha[v] * (newKnots[j + q] - knots[b]) / (knots[b + q] - knots[b]);
    else alpha[v] = 0;
    for (long s = v - 1; s >= 0; s--) {
      b += 1;
      double beta = (newKnots[j + q] - knots[b]) / (knots[b + q] - knots[b]);
      alpha[s + 1] += (1 - beta) * alpha[s];
      alpha[s] = beta * alpha[s];
    }
  }
}

int osloRefine(int k, long n, const DPoint *ctrl, const double *knots, long m,
               const double *newKnots, DPoint *outCtrl) {
  double *alpha = (double *)NewPtr((Size)k * (Size)sizeof(double));
  if (allocFailed(alpha)) return 0;
  for (long j = 0; j <= n + m; j++) {
    long mu = oldKnotSpan(k, n, knots, newKnots[j]);
    if (sameLocalKnots(k, knots, newKnots, j, mu)) {
      outCtrl[j] = ctrl[mu];
      continue;
    }
    osloAlphas(k, knots, newKnots, j, mu, alpha);
    DPoint sum = makeDPt(0, 0);
    long top = mu < k - 1 ? mu : k - 1;
    for (long s = 0; s <= top; s++) {
      sum.x += alpha[s] * ctrl[mu - s].x;
      sum.y += alpha[s] * ctrl[mu - s].y;
    }
    outCtrl[j] = sum;
  }
  DisposePtr((Ptr)alpha);
  return 1;
}
