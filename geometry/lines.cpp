/*
 * lines.cpp: implicit lines, projections, side tests, angles and rotation.
 *
 * The side tests use tolerance bands on the cross product rather than exact predicates: the
 * callers pass the band they need (the seam and hit tests rely on the band's width), and a
 * point within it counts as on the line. Leaves intersections to intersect.cpp.
 */
#include "geometry/lines.h"

#include <math.h>

#include "geometry/tolerances.h"

/* True when the two points agree within the general tolerance in x and in y. */
static bool agreeWithinTol(double x0, double y0, double x1, double y1) {
  // This is a box test with strict limits, so a difference of exactly kGeomTol on either axis
  // already counts as apart.
  return fabs(x0 - x1) < kGeomTol && fabs(y0 - y1) < kGeomTol;
}

// From (0, 2) to (10, 2) this gives a = 0, b = 1 and c = -20 / 10 = -2, so a point at y = 5 has
// distance 3.
int normLineFromPts(DPoint p0, DPoint p1, double *a, double *b, double *c) {
  double len;
  if (!normLineDirFromPts(p0, p1, a, b, &len)) return 0;
  *c = (p1.y * p0.x - p0.y * p1.x) / len;
  return 1;
}

int lineEqFromPtDir(DPoint p, double dx, double dy, double *a, double *b, double *c) {
  *a = dy;
  *b = -dx;
  *c = dx * p.y - dy * p.x;
  return 1;
}

// The result runs along (-la, -lb), which crosses A0->B0 from its left side to its right; c is
// chosen so that P satisfies the equation.
int perpLineEqAtPt(DPoint p, DPoint a0, DPoint b0, double *a, double *b, double *c) {
  double la, lb, lc;
  if (!normLineFromPts(a0, b0, &la, &lb, &lc)) return 0;
  *a = lb;
  *b = -la;
  *c = la * p.y - lb * p.x;
  return 1;
}

int parallelLineEqAtPt(DPoint p, DPoint a0, DPoint b0, double *a, double *b, double *c) {
  double la, lb, lc;
  if (!normLineFromPts(a0, b0, &la, &lb, &lc)) return 0;
  *a = la;
  *b = lb;
  *c = -la * p.x - lb * p.y;
  return 1;
}

void translateLineEq(double a, double b, double *c, double dx, double dy) {
  *c = *c - a * dx - b * dy;
}

void ptAlongLineEq(DPoint p, double a, double b, double t, double *x, double *y) {
  *x = p.x + b * t;
  *y = p.y - a * t;
}

// Intersects the line with its perpendicular through P. The determinant is -(a*a + b*b), so a
// normalised line always has a foot.
int footOnLineEq(DPoint p, double a, double b, double c, double *x, double *y) {
  return intsctLineEqs(a, b, c, b, -a, a * p.y - b * p.x, x, y);
}

void rotateLineEqAbout(double a, double b, double c, double cx, double cy, double cosA,
                       double sinA, double *a2, double *b2, double *c2) {
  *a2 = a * cosA - b * sinA;
  *b2 = a * sinA + b * cosA;
  *c2 = c * cosA - (a * cy - b * cx) * sinA;
}

// Needs a normalised line: the factor b*b - a*a stands for 1 - 2*a*a, which holds only when a*a +
// b*b is 1. For x - 3 = 0 the point x = 5 goes to -5 + 6 = 1 and y is kept.
void reflectPtInLineEq(double x, double y, double a, double b, double c, double *x2, double *y2) {
  double m = b * b - a * a;
  double n = 2 * a * b;
  /* Axis-parallel lines get the exact factors, so mirrored points do not drift. */
  if (fabs(a) < kGeomTol) {
    m = 1;
    n = 0;
  } else if (fabs(b) < kGeomTol) {
    m = -1;
    n = 0;
  }
  *x2 = m * x - n * y - 2 * a * c;
  *y2 = -m * y - n * x - 2 * b * c;
}

// A slanted line turns the rectangle, so the result comes from the extent of its four mirrored
// corners. r is read in full before out is written, so both may be the same rectangle.
void mirrorRectInLineEq(const Rect *r, double a, double b, double c, Rect *out) {
  DPoint corners[4] = {makeDPt(r->left, r->top), makeDPt(r->right, r->top),
                       makeDPt(r->right, r->bottom), makeDPt(r->left, r->bottom)};
  for (DPoint &p : corners) reflectPtInLineEq(p.x, p.y, a, b, c, &p.x, &p.y);
  double x0, y0, x1, y1;
  ptsExtent(corners, 4, &x0, &y0, &x1, &y1);
  extentToWidenedRect(x0, y0, x1, y1, out);
}

void lineNormalOffset(double a, double b, double t, double *ox, double *oy, double *dx,
                      double *dy) {
  *ox = -a * t;
  *oy = -b * t;
  *dx = b;
  *dy = -a;
}

double sqDistToLineEq(double x, double y, double a, double b, double c) {
  double d = a * x + b * y + c;
  return d * d;
}

int intsctLineEqs(double a1, double b1, double c1, double a2, double b2, double c2, double *x,
                  double *y) {
  double det = a1 * b2 - a2 * b1;
  // For normalised lines the determinant is the sine of the angle between them; nearly parallel
  // lines leave x and y untouched.
  if (fabs(det) < kGeomTol) return 0;
  *x = (b1 * c2 - b2 * c1) / det;
  *y = (a2 * c1 - a1 * c2) / det;
  return 1;
}

// One probe goes forward along the first line and one backward along the second, so for unit
// normals q2->q1 follows the sum of the two directions. The perpendicular to that sum at P halves
// the corner.
int cornerBisectorLine(double a1, double b1, double a2, double b2, DPoint p, double *a,
                       double *b, double *c) {
  DPoint q1, q2;
  ptAlongLineEq(p, a1, b1, kProbeStep, &q1.x, &q1.y);
  ptAlongLineEq(p, a2, b2, -kProbeStep, &q2.x, &q2.y);
  // The probes meet when the second line runs straight back along the first, which leaves no
  // direction to be perpendicular to.
  if (agreeWithinTol(q1.x, q1.y, q2.x, q2.y)) return 0;
  perpLineEqAtPt(p, q2, q1, a, b, c);
  return 1;
}

/* Parameter of the foot of P on the line A + t*(B - A); lenSq is |AB|^2, not below kGeomTol. */
static double footParam(DPoint p, DPoint a, DPoint b, double lenSq) {
  return -((a.y - p.y) * (b.y - a.y) + (a.x - p.x) * (b.x - a.x)) / lenSq;
}

double distSqPtToSegment(DPoint p, DPoint a, DPoint b) {
  double lenSq = distSqDPt(a, b);
  if (lenSq < kGeomTol) return distSqDPt(p, a);
  double t = footParam(p, a, b, lenSq);
  // Clamping makes the nearer end the foot. With A (0, 0), B (10, 0) and P (13, 4), t is 1.3,
  // becomes 1, and the result is 9 + 16 = 25.
  if (t < 0) t = 0;
  else if (t > 1) t = 1;
  DPoint foot;
  lerpDPt(a, b, t, &foot.x, &foot.y);
  return distSqDPt(p, foot);
}

// The parameter is not clamped, so the foot may lie beyond A or B; t is not written when 0 is
// returned.
int projectPtOnLine(DPoint p, DPoint a, DPoint b, double *x, double *y, double *t) {
  double lenSq = distSqDPt(a, b);
  if (lenSq < kGeomTol) {
    *x = a.x;
    *y = a.y;
    return 0;
  }
  *t = footParam(p, a, b, lenSq);
  lerpDPt(a, b, *t, x, y);
  return 1;
}

// The distance is measured from Q towards P: P (10, 0), Q (0, 0) and d = 3 give (3, 0).
void ptTowardsAtDist(DPoint p, DPoint q, double d, double *x, double *y) {
  if (agreeWithinTol(p.x, p.y, q.x, q.y)) {
    // Q is a local copy; moving it gives identical points a direction and keeps the division by
    // len from being 0 / 0.
    q.x += kCoincideNudge;
    q.y += kCoincideNudge;
  }
  double dx = p.x - q.x, dy = p.y - q.y;
  double len = sqrt(dx * dx + dy * dy);
  *x = q.x + d * dx / len;
  *y = q.y + d * dy / len;
}

double crossAtPts(DPoint a, DPoint b, DPoint p) {
  return (p.y - a.y) * (b.x - a.x) - (b.y - a.y) * (p.x - a.x);
}

// The cross product is the distance from the line times |AB|, so the band narrows as the segment
// grows: tol 50 on a length of 100 allows less than 0.5 to either side.
Boolean ptOnLineTol(DPoint a, DPoint b, DPoint p, double tol) {
  double cross = crossAtPts(a, b, p);
  return -tol < cross && cross < tol;
}

Boolean ptLeftOfLine(DPoint a, DPoint b, DPoint p) { return crossAtPts(a, b, p) > 0; }

Boolean ptLeftOrOnLine(DPoint a, DPoint b, DPoint p) { return crossAtPts(a, b, p) >= 0; }

Boolean isLeftOrOn(DPoint p, DPoint a, DPoint b) { return ptLeftOrOnLine(a, b, p); }

Boolean isAheadAlongLine(DPoint p, DPoint q, double a, double b) {
  if (agreeWithinTol(p.x, p.y, q.x, q.y)) return 1;
  // The line runs along (b, -a), so x decides unless the line is nearly vertical, where y does.
  if (fabs(b) >= kGeomTol) return (p.x - q.x) / b > 0;
  return (q.y - p.y) / a > 0;
}

/* lo..hi in either order, ends included. */
static bool isBetween(double v, double e0, double e1) {
  return e0 <= e1 ? (e0 <= v && v <= e1) : (e1 <= v && v <= e0);
}

// Compares one coordinate only, so a point far off the line can pass; it limits a point already
// known to be on the line.
Boolean ptWithinSegRange(DPoint a, DPoint b, DPoint p) {
  if (fabs(a.x - b.x) < kGeomTol) return isBetween(p.y, a.y, b.y);  /* nearly vertical */
  return isBetween(p.x, a.x, b.x);
}

// Steps back along the first line and forward along the second. Going straight on puts the cross
// product at 0 and counts as a left turn.
Boolean isLeftTurnAt(DPoint p, double a, double b, double a2, double b2) {
  DPoint r1, r2;
  ptAlongLineEq(p, a, b, -kProbeStep, &r1.x, &r1.y);
  ptAlongLineEq(p, a2, b2, kProbeStep, &r2.x, &r2.y);
  return isLeftOrOn(r1, p, r2);
}

// Rounding can push the product of two unit vectors slightly past 1, where acos would give NaN.
static double clampUnit(double v) { return v < -1 ? -1 : v > 1 ? 1 : v; }

double cosBetweenDirs(double ax, double ay, double bx, double by) {
  return clampUnit(ax * bx + ay * by);
}

double sinBetweenDirs(double ax, double ay, double bx, double by) {
  return clampUnit(ax * by - ay * bx);
}

/* What cosAngleAtPts answers when the angle is undefined; outside -1..1 on purpose. */
static const double kNoAngleCos = 2.0;

double cosAngleAtPts(DPoint p, DPoint a, DPoint b, int *side) {
  *side = 1;
  double a1, b1, c1, a2, b2, c2;
  if (!normLineFromPts(p, a, &a1, &b1, &c1) || !normLineFromPts(p, b, &a2, &b2, &c2))
    return kNoAngleCos;
  *side = a1 * b.x + b1 * b.y + c1 <= 0 ? -1 : 1;
  // Both normals are their directions turned by the same quarter turn, so the angle between them
  // is the angle at P.
  return cosBetweenDirs(a1, b1, a2, b2);
}

// The sine takes its sign from the side of P->A on which B lies: A along +x and B along +y give
// cosine 0 and sine 1.
void cosSinAngleAtPts(DPoint p, DPoint a, DPoint b, double *cosA, double *sinA) {
  int side;
  *cosA = cosAngleAtPts(p, a, b, &side);
  /* An undefined angle (cosine 2.0) gives sine 0, not the NaN of sqrt(1 - 4). */
  double s2 = 1 - *cosA * *cosA;
  *sinA = side * sqrt(s2 > 0 ? s2 : 0);
}

double acosDeg(double c) { return acos(c) * 180.0 / M_PI; }

void rotateDPtAbout(DPoint centre, DPoint p, double cosA, double sinA, double *x, double *y) {
  double dx = p.x - centre.x, dy = p.y - centre.y;
  *x = dx * cosA - dy * sinA + centre.x;
  *y = dy * cosA + dx * sinA + centre.y;
}

void rotateDPtByAngle(DPoint centre, DPoint p, double radians, double *x, double *y) {
  rotateDPtAbout(centre, p, cos(radians), sin(radians), x, y);
}
