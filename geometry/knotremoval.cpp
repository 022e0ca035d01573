/*
 * knotremoval.cpp: knot removal, removal errors and bounded greedy removal.
 *
 * Indices follow the published algorithms with p = k - 1. Leaves evaluation to bspline.cpp.
 */
#include "geometry/knotremoval.h"

#include <math.h>

#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

// Takes knots out of a B-spline in place while holding the estimated error within a tolerance.
// Here n is the last control index, so ctrl runs 0 to n and knots 0 to n + k. reduceKnotsWithin
// passes a record's arrays to reduceSplineKnots, which sets up the test parameters for
// removeKnotsWithin; that loop prices the interior knots, drops the cheapest acceptable one and
// prices again. Pricing and removal share removalSweep.
static DPoint lincomb(double f, DPoint p, double g, DPoint q) {
  return makeDPt(f * p.x + g * q.x, f * p.y + g * q.y);
}

/* Step b of one removal attempt j: fills temp from both ends towards the middle. Returns the
   meeting indices through i, ii, m, mm. */
static void removalSweep(int k, const DPoint *ctrl, const double *knots, double u, long first,
                         long last, long j, DPoint *temp, long *pi, long *pii, long *pm,
                         long *pmm) {
  long off = first - 1;
  temp[0] = ctrl[off];
  temp[last + 1 - off] = ctrl[last + 1];
  long i = first, ii = 1, m = last, mm = last - off;
  // Each side solves for a new point from the neighbour just found. With k = 4, r = 6, s = 1, j =
  // 0 it starts at i = 3, m = 5 and stops at i = m = 4, temp[1] and temp[3] filled.
  while (m - i > j) {
    // The j in the spans skips copies of u given up by earlier attempts, since the knot array is
    // closed up only after the last one.
    double ai = (u - knots[i]) / (knots[i + k + j] - knots[i]);
    double am = (u - knots[m - j]) / (knots[m + k] - knots[m - j]);
    temp[ii] = lincomb(1 / ai, ctrl[i], -(1 - ai) / ai, temp[ii - 1]);
    temp[mm] = lincomb(1 / (1 - am), ctrl[m], -am / (1 - am), temp[mm + 1]);
    i++;
    ii++;
    m--;
    mm--;
  }
  *pi = i;
  *pii = ii;
  *pm = m;
  *pmm = mm;
}

// Tries up to num removals of u, r being its last index and s its multiplicity, and returns how
// many succeeded. A failing attempt writes nothing to ctrl, so earlier ones stand.
long removeKnot(int k, long n, DPoint *ctrl, double *knots, double u, long r, long s, long num,
                double tol) {
  long first = r - k + 1, last = r - s, fout = (2 * r - s - k + 1) / 2;
  DPoint *temp = (DPoint *)NewPtr((Size)(2 * k - 1 + 2 * num) * (Size)sizeof(DPoint));
  if (allocFailed(temp)) return 0;
  long done = 0;
  for (long j = 0; j < num; j++) {
    long off = first - 1, i, ii, m, mm;
    removalSweep(k, ctrl, knots, u, first, last, j, temp, &i, &ii, &m, &mm);
    bool ok;
    // When the sides have crossed, both hold a value for the same new point and must agree;
    // otherwise one old point is left over and must follow from its new neighbours.
    if (m - i < j) {
      ok = isNearDPt(temp[ii - 1], temp[mm + 1], tol);
    } else {
      double ai = (u - knots[i]) / (knots[i + k + j] - knots[i]);
      ok = isNearDPt(ctrl[i], lincomb(ai, temp[ii + j + 1], 1 - ai, temp[ii - 1]), tol);
    }
    if (!ok) break;
    for (i = first, m = last; m - i > j; i++, m--) {
      ctrl[i] = temp[i - off];
      ctrl[m] = temp[m - off];
    }
    first--;
    last++;
    done++;
  }
  DisposePtr((Ptr)temp);
  if (done == 0) return 0;
  for (long x = r + 1; x <= n + k; x++) knots[x - done] = knots[x];
  // Each removal costs one control point, and the dropped run b to a grows alternately around
  // fout: with fout = 5 and done = 3 it is 4 to 6, and ctrl[7] moves to 4.
  long a = fout, b = fout;
  for (long q = 1; q < done; q++) {
    if (q % 2 == 1) a++;
    else b--;
  }
  for (long x = a + 1; x <= n; x++) ctrl[b++] = ctrl[x];
  return done;
}

// Measures the mismatch of a first attempt as a plain distance, leaving ctrl alone; s must be the
// full multiplicity.
double knotRemovalError(int k, long n, const DPoint *ctrl, const double *knots, double u, long r,
                        long s) {
  (void)n;
  long first = r - k + 1, last = r - s, i, ii, m, mm;
  DPoint temp[64];  /* 2k - 1 points; orders up to 32 */
  removalSweep(k, ctrl, knots, u, first, last, 0, temp, &i, &ii, &m, &mm);
  if (m - i < 0) return sqrt(distSqDPt(temp[ii - 1], temp[mm + 1]));
  double ai = (u - knots[i]) / (knots[i + k] - knots[i]);
  return sqrt(distSqDPt(ctrl[i], lincomb(ai, temp[ii + 1], 1 - ai, temp[ii - 1])));
}

int knotRemovalErrors(int k, long n, const DPoint *ctrl, const double *knots, double *Br,
                      long *r1, long *r2, long *distinct) {
  for (long x = 0; x <= n + k; x++) Br[x] = INFINITY;
  *distinct = 0;
  // Narrows to knots strictly between the end values: for k = 4, n = 5 and knots 0 0 0 0 1 2 3 3 3
  // 3, hi stops at 5 and lo at 4.
  long hi = n + k - 1;
  while (hi > 0 && knots[hi] == knots[hi + 1]) hi--;
  if (hi == 0) return 0;
  long lo = 1;
  while (lo <= hi && knots[lo] == knots[lo - 1]) lo++;
  if (lo > hi) return 0;
  *r1 = lo;
  *r2 = hi;
  for (long r = lo; r <= hi;) {
    long last = r;  /* the last index of this value */
    while (last < hi && knots[last + 1] == knots[r]) last++;
    long s = last - r + 1;
    double err = knotRemovalError(k, n, ctrl, knots, knots[last], last, s);
    for (long x = r; x <= last; x++) Br[x] = err;
    (*distinct)++;
    r = last + 1;
  }
  return 1;
}

/* The single basis function of order k that starts at knot m, at u. */
static double oneBasisValue(int k, long nKnotsLast, const double *knots, long m, double u) {
  long p = k - 1;
  // The intervals below are half open, so without this case the last function would give 0 at the
  // final knot.
  if ((m == 0 && u == knots[0]) || (m == nKnotsLast - p - 1 && u == knots[nKnotsLast])) return 1;
  if (u < knots[m] || u >= knots[m + p + 1]) return 0;
  double N[32];
  for (long j = 0; j <= p; j++) N[j] = (u >= knots[m + j] && u < knots[m + j + 1]) ? 1 : 0;
  for (long q = 1; q <= p; q++) {
    double saved = N[0] == 0 ? 0 : ((u - knots[m]) * N[0]) / (knots[m + q] - knots[m]);
    for (long j = 0; j < p - q + 1; j++) {
      double left = knots[m + j + 1], right = knots[m + j + q + 1];
      if (N[j + 1] == 0) {
        N[j] = saved;
        saved = 0;
      } else {
        double temp = N[j + 1] / (right - left);
        N[j] = saved + (right - u) * temp;
        saved = (u - left) * temp;
      }
    }
  }
  return N[0];
}

/* The deviation that removing the knot at r (multiplicity s, error br) adds at u. */
static double removalErrorAt(int k, long n, const double *knots, long r, long s, double br,
                             double u) {
  long p = k - 1;
  // For k = 4, a single knot uses function r - 2 in full; a double one (q = 3) uses the same
  // function scaled by 1 - alpha.
  if ((p + s) % 2 == 0) return oneBasisValue(k, n + k, knots, r - (p + s) / 2, u) * br;
  long q = (p + s + 1) / 2;
  double alpha = (knots[r] - knots[r - q + 1]) / (knots[r - q + k + 1] - knots[r - q + 1]);
  return (1 - alpha) * oneBasisValue(k, n + k, knots, r - q + 1, u) * br;
}

// e carries the error already spent at each u[j] and rises only when a removal is accepted, so tol
// bounds the running sum. The last distinct interior value is kept.
long removeKnotsWithin(int k, long n, DPoint *ctrl, double *knots, const double *u, double *e,
                       long N, double tol) {
  double *Br = (double *)NewPtr((Size)(n + k + 1) * (Size)sizeof(double));
  double *eNew = (double *)NewPtr((Size)(N > 0 ? N : 1) * (Size)sizeof(double));
  if (allocFailed(Br) || allocFailed(eNew)) {
    DisposePtr((Ptr)Br);
    DisposePtr((Ptr)eNew);
    return 0;
  }
  long total = 0, r1, r2, distinct;
  bool go = knotRemovalErrors(k, n, ctrl, knots, Br, &r1, &r2, &distinct) && distinct >= 2;
  while (go) {
    long r = r1;
    for (long x = r1; x <= r2; x++)
      if (Br[x] < Br[r]) r = x;
    if (isinf(Br[r])) break;
    while (r < r2 && knots[r + 1] == knots[r]) r++;
    long s = 1;
    while (r - s >= r1 && knots[r - s] == knots[r]) s++;
    bool within = true;
    for (long j = 1; j <= N - 2; j++) {
      eNew[j] = e[j] + removalErrorAt(k, n, knots, r, s, Br[r], u[j]);
      if (eNew[j] > tol) within = false;
    }
    if (!within) {
      // Rules this value out only until the next removal, which refills Br.
      for (long x = r - s + 1; x <= r; x++) Br[x] = INFINITY;
      continue;
    }
    for (long j = 1; j <= N - 2; j++) e[j] = eNew[j];
    // The error was checked above, so the infinite tolerance lets all s copies go.
    long removed = removeKnot(k, n, ctrl, knots, knots[r], r, s, s, INFINITY);
    if (removed == 0) break;  /* only when its working block cannot be made */
    n -= removed;
    total += removed;
    go = knotRemovalErrors(k, n, ctrl, knots, Br, &r1, &r2, &distinct) && distinct >= 2;
  }
  DisposePtr((Ptr)Br);
  DisposePtr((Ptr)eNew);
  return total;
}

long reduceSplineKnots(int k, long n, DPoint *ctrl, double *knots, const DPoint *nodes,
                       double tol) {
  (void)nodes;
  long N = n - 1;
  double *u = (double *)NewPtr((Size)N * (Size)sizeof(double));
  double *e = (double *)NewPtrClear((Size)N * (Size)sizeof(double));
  if (allocFailed(u) || allocFailed(e)) {
    DisposePtr((Ptr)u);
    DisposePtr((Ptr)e);
    return 0;
  }
  u[0] = 0;
  // Copied because knots shift during removal. For n = 6, u holds 0, knots[4] to knots[6] and
  // knots[10].
  for (long j = 1; j <= n - 3; j++) u[j] = knots[j + 3];
  u[n - 2] = knots[n + 4];
  long removed = removeKnotsWithin(k, n, ctrl, knots, u, e, N, tol);
  DisposePtr((Ptr)u);
  DisposePtr((Ptr)e);
  return removed;
}

long reduceKnotsWithin(SplineRec *rec, double tol) {
  long r = reduceSplineKnots(kSplineOrder, rec->count, (DPoint *)*rec->ctrlPts,
                             (double *)*rec->knots, (const DPoint *)*rec->nodes, tol);
  if (r > 0) {
    // count is the last control index: dropping 2 from 9 leaves 7, hence 12 knots and 8 points.
    rec->count -= (int32_t)r;
    /* Shrinking a block never moves or fails. */
    SetHandleSize(rec->knots, (Size)(rec->count + 5) * (Size)sizeof(double));
    SetHandleSize(rec->ctrlPts, (Size)(rec->count + 1) * (Size)sizeof(DPoint));
  }
  return r;
}
