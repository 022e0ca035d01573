// Helpers of the spline tests: fitted records from node lists and an independent evaluator.
#ifndef VESTAMO_GEOMETRY_TESTS_SPLINETEST_H
#define VESTAMO_GEOMETRY_TESTS_SPLINETEST_H

#include <math.h>
#include <string.h>

#include <vector>

#include "geomtest.h"
#include "geometry/edge.h"
#include "geometry/spline.h"

// A record fitted through the nodes with new knots (ASSERTs on failure through the caller).
inline SplineRec *fitNodes(const std::vector<DPoint> &nodes) {
  SplineRec *rec = newSpline((int32_t)nodes.size() + 1);
  if (rec == nullptr) return nullptr;
  rec->nodes = NewHandle((Size)(nodes.size() * sizeof(DPoint)));
  memcpy(*rec->nodes, nodes.data(), nodes.size() * sizeof(DPoint));
  if (!fitSpline(rec, 1)) {
    disposeSpline(rec);
    return nullptr;
  }
  return rec;
}

// A wavy run of n nodes with uneven spacing.
inline std::vector<DPoint> wavyNodes(int n, double scale = 20.0) {
  std::vector<DPoint> v;
  double x = 0;
  for (int i = 0; i < n; i++) {
    v.push_back(makeDPt(x, scale * sin(0.7 * i) + 3.0 * cos(2.1 * i)));
    x += scale * (0.6 + 0.5 * fabs(sin(1.3 * i)));
  }
  return v;
}

// A loose spline edge (no vertices) owning a record fitted through the nodes.
inline EdgeRec *splineEdgeThrough(const std::vector<DPoint> &nodes) {
  EdgeRec *e = newEdge();
  if (e == nullptr) return nullptr;
  e->curveType = kCurveSpline;
  e->spline = fitNodes(nodes);
  return e;
}

// A digitised-looking trace of n points: a smooth outline (a curve with one bulge and a
// gentle counter-bend, like a sleeve cap or a hip line) sampled at uneven steps, with the
// hand's and the tablet's jitter of up to +-amp, the steps varying by up to +-uneven of the
// mean step; the same seed gives the same trace.
inline std::vector<DPoint> digitisedNodes(int n, unsigned seed, double amp = 0.2,
                                          double uneven = 0.4) {
  std::vector<DPoint> v;
  unsigned state = seed * 2654435761u + 12345u;
  auto next = [&state]() {  // uniform in [-1, 1)
    state = state * 1664525u + 1013904223u;
    return (double)(state >> 8) / (double)(1u << 23) - 1.0;
  };
  double x = 0, width = 3.0 * n;
  for (int i = 0; i < n; i++) {
    double s = x / width;
    double y = 40 * sin(M_PI * s) * (1 - 0.3 * s) - 6 * sin(3 * M_PI * s);
    v.push_back(makeDPt(x + amp * next(), y + amp * next()));
    x += 3.0 * (1 - uneven + 2 * uneven * fabs(next()));
  }
  return v;
}

inline const DPoint *ctrlPtsOf(const SplineRec *r) { return (const DPoint *)*r->ctrlPts; }
inline const double *knotsOf(const SplineRec *r) { return (const double *)*r->knots; }
inline const DPoint *nodesOf(const SplineRec *r) { return (const DPoint *)*r->nodes; }
inline const DPoint *polyOf(const SplineRec *r) { return (const DPoint *)*r->pts; }

// The cubic basis by the Cox-de Boor recursion, written apart from the library's triangle.
inline double refBasis(const double *t, long j, int order, double u, long last) {
  if (order == 1) {
    if (t[j] <= u && u < t[j + 1]) return 1;
    // the end of the domain belongs to the last non-empty interval
    return (u == t[last] && t[j] < t[j + 1] && t[j + 1] == t[last]) ? 1 : 0;
  }
  double v = 0;
  if (t[j + order - 1] > t[j])
    v += (u - t[j]) / (t[j + order - 1] - t[j]) * refBasis(t, j, order - 1, u, last);
  if (t[j + order] > t[j + 1])
    v += (t[j + order] - u) / (t[j + order] - t[j + 1]) * refBasis(t, j + 1, order - 1, u, last);
  return v;
}

inline DPoint refEval(const SplineRec *r, double u) {
  DPoint p = makeDPt(0, 0);
  long n = r->count;
  for (long j = 0; j <= n; j++) {
    double N = refBasis(knotsOf(r), j, 4, u, n + 4);
    p.x += N * ctrlPtsOf(r)[j].x;
    p.y += N * ctrlPtsOf(r)[j].y;
  }
  return p;
}

inline double distDPt(DPoint a, DPoint b);

// Distance from p to the curve: the best of 400 samples, refined by ternary search around it.
inline double refDistToCurve(const SplineRec *r, DPoint p) {
  const double *t = knotsOf(r);
  double lo = t[3], hi = t[r->count + 1], step = (hi - lo) / 400, bestU = lo, best = INFINITY;
  for (int s = 0; s <= 400; s++) {
    double u = lo + step * s, d = distSqDPt(p, refEval(r, u));
    if (d < best) {
      best = d;
      bestU = u;
    }
  }
  double a = fmax(lo, bestU - step), b = fmin(hi, bestU + step);
  for (int it = 0; it < 100; it++) {
    double m1 = a + (b - a) / 3, m2 = b - (b - a) / 3;
    if (distSqDPt(p, refEval(r, m1)) < distSqDPt(p, refEval(r, m2))) b = m2;
    else a = m1;
  }
  return sqrt(fmin(best, distSqDPt(p, refEval(r, (a + b) / 2))));
}

inline double distDPt(DPoint a, DPoint b) { return sqrt(distSqDPt(a, b)); }

#endif
