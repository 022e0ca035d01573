/*
 * intersect.cpp: line, segment, ray and circle intersections and rectangle overlap.
 *
 * Leaves polylines and polygons to polyline.cpp.
 */
#include "geometry/intersect.h"

#include <math.h>

#include "geometry/lines.h"
#include "geometry/tolerances.h"

/* Within the general tolerance of 0 becomes 0, of 1 becomes 1. */
static double snapParam(double t) {
  if (fabs(t) < kGeomTol) return 0;
  if (fabs(t - 1) < kGeomTol) return 1;
  return t;
}

int intsctLineEqSegT(double a, double b, double c, DPoint p0, DPoint p1, double *x, double *y,
                     double *t) {
  double dx = p1.x - p0.x, dy = p1.y - p0.y;
  double den = a * dx + b * dy;
  double num = a * p0.x + b * p0.y + c;
  if (fabs(den) < kGeomTol) {
    if (fabs(num) >= kGeomTol) return 0;
    *x = p0.x;
    *y = p0.y;
    return 2;
  }
  double s = snapParam(-num / den);
  if (s < 0 || s > 1) return 0;
  *x = p0.x + s * dx;
  *y = p0.y + s * dy;
  *t = s;
  return 1;
}

int intsctLineEqSeg(double a, double b, double c, DPoint p0, DPoint p1, double *x, double *y) {
  double t;
  return intsctLineEqSegT(a, b, c, p0, p1, x, y, &t);
}

int intsctSegSeg(DPoint p0, DPoint p1, DPoint q0, DPoint q1, double *x, double *y) {
  double d1x = p1.x - p0.x, d1y = p1.y - p0.y;
  double d2x = q1.x - q0.x, d2y = q1.y - q0.y;
  double det = d2x * d1y - d2y * d1x;
  if (fabs(det) < kGeomTol) return 0;
  double ex = q0.x - p0.x, ey = q0.y - p0.y;
  double s = snapParam((d2x * ey - d2y * ex) / det);  /* along P */
  double t = snapParam((d1x * ey - d1y * ex) / det);  /* along Q */
  if (s < 0 || s > 1 || t < 0 || t > 1) return 0;
  *x = p0.x + s * d1x;
  *y = p0.y + s * d1y;
  return 1;
}

/* Snaps the numerator n of a parameter n / det: near 0 gives 0, near det gives 1 (the latter
   only when toOne), either one marking the result as a meeting at an end. */
static double snapNumerator(double n, double det, bool toOne, int *code) {
  if (fabs(n) < kGeomTol) {
    *code = kIsctAtEnd;
    return 0;
  }
  if (toOne && fabs(n - det) < kGeomTol) {
    *code = kIsctAtEnd;
    return 1;
  }
  return n / det;
}

/* The shared point of two collinear segments, tried in the order C in AB, D in AB, A in CD,
   B in CD; false when they do not overlap. */
static bool collinearSharedPt(DPoint a, DPoint b, DPoint c, DPoint d, DPoint *pt) {
  if (ptWithinSegRange(a, b, c)) *pt = c;
  else if (ptWithinSegRange(a, b, d)) *pt = d;
  else if (ptWithinSegRange(c, d, a)) *pt = a;
  else if (ptWithinSegRange(c, d, b)) *pt = b;
  else return false;
  return true;
}

/* Parameters of the crossing of AB and CD when they are not parallel: sA along AB (snapped to
   0, and to 1 unless AB is a ray), sC along CD (snapped to 0 and 1). */
static int crossParams(DPoint a, DPoint b, DPoint c, DPoint d, bool ray, double *sA,
                       double *sC) {
  double d1x = b.x - a.x, d1y = b.y - a.y;
  double d2x = d.x - c.x, d2y = d.y - c.y;
  double det = d2x * d1y - d2y * d1x;
  double ex = c.x - a.x, ey = c.y - a.y;
  int code = kIsctProper;
  *sA = snapNumerator(d2x * ey - d2y * ex, det, !ray, &code);
  *sC = snapNumerator(d1x * ey - d1y * ex, det, true, &code);
  return code;
}

static bool isParallel(DPoint a, DPoint b, DPoint c, DPoint d) {
  return fabs((d.x - c.x) * (b.y - a.y) - (d.y - c.y) * (b.x - a.x)) < kGeomTol;
}

int intsctSegmentsCode(DPoint a, DPoint b, DPoint c, DPoint d, double *x, double *y) {
  if (isParallel(a, b, c, d)) {
    DPoint pt;
    if (!ptOnLineTol(a, b, c, kGeomTol) || !collinearSharedPt(a, b, c, d, &pt)) return kIsctNone;
    splitDPt(pt, x, y);
    return kIsctOverlap;
  }
  double sA, sC;
  int code = crossParams(a, b, c, d, false, &sA, &sC);
  if (sA < 0 || sA > 1 || sC < 0 || sC > 1) return kIsctNone;
  lerpDPt(a, b, sA, x, y);
  return code;
}

/* The point of a collinear ray AB on the segment CD; false when the ray misses it. */
static bool collinearRayPt(DPoint a, DPoint b, DPoint c, DPoint d, DPoint *pt) {
  if (fabs(d.x - c.x) < kGeomTol && fabs(d.y - c.y) < kGeomTol) {
    *pt = c;  /* CD is a single point on the ray's line */
    return true;
  }
  if (collinearSharedPt(a, b, c, d, pt)) return true;
  if (!ptWithinSegRange(a, c, b)) return false;  /* CD lies behind A */
  *pt = ptWithinSegRange(b, d, c) ? c : d;      /* the nearer end beyond B */
  return true;
}

int intsctRaySegment(DPoint a, DPoint b, DPoint c, DPoint d, double *x, double *y, double *t) {
  if (isParallel(a, b, c, d)) {
    DPoint pt;
    if (!ptOnLineTol(a, b, c, kGeomTol) || !collinearRayPt(a, b, c, d, &pt)) return kIsctNone;
    splitDPt(pt, x, y);
    if (equalDPt(pt, a)) *t = 0;
    else if (equalDPt(pt, b)) *t = 1;
    else if (fabs(b.x - a.x) < kGeomTol) *t = (pt.y - a.y) / (b.y - a.y);
    else *t = (pt.x - a.x) / (b.x - a.x);
    return kIsctOverlap;
  }
  double sA, sC;
  int code = crossParams(a, b, c, d, true, &sA, &sC);
  if (sA < 0 || sC < 0 || sC > 1) return kIsctNone;
  lerpDPt(a, b, sA, x, y);
  *t = sA;
  return code;
}

int rayCrossSegment(DPoint p, DPoint q, DPoint a, DPoint b, double *x, double *y, double *t) {
  double dx = q.x - p.x, dy = q.y - p.y;
  double ex = b.x - a.x, ey = b.y - a.y;
  double fx = a.x - p.x, fy = a.y - p.y;
  double den = ex * dy - ey * dx;
  if (fabs(den) < kGeomTol) return 0;
  *t = (ex * fy - ey * fx) / den;
  double s = (dx * fy - dy * fx) / den;
  if (s < kRaySegMin || s > kRaySegMax) return 0;
  *x = p.x + dx * *t;
  *y = p.y + dy * *t;
  return 1;
}

int intsctLineCircle(DPoint p0, double dx, double dy, DPoint centre, double r2, double *t1,
                     double *t2) {
  double ex = centre.x - p0.x, ey = centre.y - p0.y;
  double h = dx * ey - dy * ex;  /* distance of the centre from the line */
  double p = dx * ex + dy * ey;  /* foot of the centre along the line */
  double disc = r2 - h * h;
  if (disc < -kGeomTol) return 0;
  /* Everything within the band around 0 is a tangent, so the square root below never sees a
     negative value. */
  if (disc < kGeomTol) {
    *t1 = p;
    return 1;
  }
  double root = sqrt(disc);
  *t1 = p - root;
  *t2 = p + root;
  return 2;
}

int intsctCircles(DPoint c1, double r1Sq, DPoint c2, double r2Sq, DPoint pts[2]) {
  double dx = c2.x - c1.x, dy = c2.y - c1.y;
  double dd = dx * dx + dy * dy;
  if (dd < kGeomTol) return 0;  /* concentric: none or infinitely many */
  double disc = 2 * (r1Sq + r2Sq) * dd - dd * dd - (r2Sq - r1Sq) * (r2Sq - r1Sq);
  if (disc < -kGeomTol) return 0;
  double k = 0.5 / dd;
  double m = 0.5 - (r2Sq - r1Sq) * k;
  DPoint q = makeDPt(c1.x + m * dx, c1.y + m * dy);  /* foot on the line of centres */
  if (disc < kGeomTol) {  /* touching; the band keeps sqrt off negative values */
    pts[0] = q;
    return 1;
  }
  double s = sqrt(disc) * k;
  pts[0] = makeDPt(q.x - dy * s, q.y + dx * s);
  pts[1] = makeDPt(q.x + dy * s, q.y - dx * s);
  return 2;
}

Boolean drectWithin(DRect r, DRect s) {
  return s.x0 <= r.x0 && r.x1 <= s.x1 && s.y0 <= r.y0 && r.y1 <= s.y1;
}

/* Does a horizontal side of h cross a vertical side of v? Four segment tests. */
static bool horizontalsCrossVerticals(DRect h, DRect v) {
  double x, y;
  const double hy[2] = {h.y0, h.y1};
  const double vx[2] = {v.x0, v.x1};
  for (double yh : hy)
    for (double xv : vx)
      if (intsctSegSeg(makeDPt(h.x0, yh), makeDPt(h.x1, yh), makeDPt(xv, v.y0), makeDPt(xv, v.y1),
                       &x, &y))
        return true;
  return false;
}

Boolean drectSidesCross(DRect r, DRect s) {
  return horizontalsCrossVerticals(r, s) || horizontalsCrossVerticals(s, r);
}

Boolean drectsOverlap(DRect r, DRect s) {
  return drectWithin(r, s) || drectWithin(s, r) || drectSidesCross(r, s);
}

int intsctCirclesNearPt(DPoint c1, double r1Sq, DPoint c2, double r2Sq, DPoint near, DPoint *out) {
  DPoint pts[2];
  int n = intsctCircles(c1, r1Sq, c2, r2Sq, pts);
  if (n == 0) return 0;
  *out = n == 2 && distSqDPt(pts[1], near) < distSqDPt(pts[0], near) ? pts[1] : pts[0];
  return 1;
}
