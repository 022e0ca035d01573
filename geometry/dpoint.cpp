/*
 * dpoint.cpp: DPoint and DRect arithmetic and the integer conversions.
 *
 * Owns the nearest-integer rule and the saturation of every double-to-integer conversion of the
 * kernel. Everything here is allocation-free: these run for every vertex in every drawing pass.
 */
#include "geometry/dpoint.h"

#include <math.h>

#include "geometry/tolerances.h"
#include "platform/base/checks.h"

/* Truncates v towards zero and clamps the result into [lo, hi] (whole bounds). Testing v itself
   gives the same result as testing its truncation, since a v just beyond a whole bound truncates
   onto that bound; and the conversion truncates, so no libm call runs on this path (these run
   for every vertex of every drawing pass). The comparisons are written so that NaN falls through
   to 0. */
static int32_t truncSaturate(double v, double lo, double hi) {
  if (v >= lo && v <= hi) return (int32_t)v;
  if (v < lo) return (int32_t)lo;
  if (v > hi) return (int32_t)hi;
  return 0;  /* NaN */
}

/* Half away from zero: the truncation of v moved half a unit away from zero. */
static double halfAway(double v) { return v > 0 ? v + 0.5 : v - 0.5; }

int32_t nint(double v) { return truncSaturate(halfAway(v), INT32_MIN, INT32_MAX); }

int32_t saturateToInt32(double v) { return truncSaturate(v, INT32_MIN, INT32_MAX); }

short saturateToShort(double v) { return (short)truncSaturate(v, INT16_MIN, INT16_MAX); }

static short nintShort(double v) { return (short)truncSaturate(halfAway(v), INT16_MIN, INT16_MAX); }

DPoint ptToDPt(Point pt) { return makeDPt(pt.h, pt.v); }

void ptToDoubles(Point pt, double *h, double *v) {
  *h = pt.h;
  *v = pt.v;
}

void intsToDPt(int32_t x, int32_t y, DPoint *out) {
  out->x = x;
  out->y = y;
}

void longsToDPt(int32_t x, int32_t y, DPoint *out) { intsToDPt(x, y, out); }

void dPtToPt(DPoint p, Point *out) {
  out->h = platformCoord(p.x);
  out->v = platformCoord(p.y);
}

LongPt dPtToLongPt(DPoint p) {
  LongPt l;
  l.x = nint(p.x);
  l.y = nint(p.y);
  return l;
}

void dPtToInts(DPoint p, int32_t *x, int32_t *y) {
  *x = nint(p.x);
  *y = nint(p.y);
}

void dRectToRect(DRect r, Rect *out) {
  out->top = nintShort(r.y0);
  out->left = nintShort(r.x0);
  out->bottom = nintShort(r.y1);
  out->right = nintShort(r.x1);
}

void extentToWidenedRect(double minX, double minY, double maxX, double maxY, Rect *out) {
  /* The widening is done in double so that it cannot overflow before saturating. */
  out->left = saturateToShort(trunc(minX) - 1);
  out->top = saturateToShort(trunc(minY) - 1);
  out->right = saturateToShort(trunc(maxX) + 1);
  out->bottom = saturateToShort(trunc(maxY) + 1);
}

DPoint makeDPt(double x, double y) {
  DPoint p;
  p.x = x;
  p.y = y;
  return p;
}

void splitDPt(DPoint p, double *x, double *y) {
  *x = p.x;
  *y = p.y;
}

void addDPt(DPoint a, DPoint b, DPoint *sum) {
  sum->x = a.x + b.x;
  sum->y = a.y + b.y;
}

DPoint subDPt(DPoint a, DPoint b, DPoint *diff) {
  diff->x = a.x - b.x;
  diff->y = a.y - b.y;
  return *diff;
}

void scaleDPt(DPoint *p, double fx, double fy) {
  p->x *= fx;
  p->y *= fy;
}

void midDPt(DPoint a, DPoint b, double *x, double *y) { lerpDPt(a, b, 0.5, x, y); }

void lerpDPt(DPoint a, DPoint b, double t, double *x, double *y) {
  *x = a.x + (b.x - a.x) * t;
  *y = a.y + (b.y - a.y) * t;
}

int lerpDPtInSeg(DPoint a, DPoint b, double t, double *x, double *y) {
  testcase(t == 0 || t == 1);
  if (t < 0 || t > 1) return 0;
  lerpDPt(a, b, t, x, y);
  return 1;
}

Boolean equalDPt(DPoint a, DPoint b) { return a.x == b.x && a.y == b.y; }

double distSqDPt(DPoint a, DPoint b) {
  double dx = b.x - a.x;
  double dy = b.y - a.y;
  return dx * dx + dy * dy;
}

Boolean isNearDPt(DPoint a, DPoint b, double tolSq) { return distSqDPt(a, b) < tolSq; }

Boolean ptInDRectTol(double x, double y, const DRect *r, double tol) {
  return r->x0 - tol < x && x < r->x1 + tol && r->y0 - tol < y && y < r->y1 + tol;
}

void ptsExtent(const DPoint *pts, long n, double *minX, double *minY, double *maxX, double *maxY) {
  double x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
  for (long i = 1; i < n; i++) {
    /* A value below the minimum cannot be above the maximum, so that test is skipped. */
    if (pts[i].x < x0) x0 = pts[i].x;
    else if (pts[i].x > x1) x1 = pts[i].x;
    if (pts[i].y < y0) y0 = pts[i].y;
    else if (pts[i].y > y1) y1 = pts[i].y;
  }
  *minX = x0;
  *minY = y0;
  *maxX = x1;
  *maxY = y1;
}
