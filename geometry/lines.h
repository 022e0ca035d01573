/*
 * lines.h: implicit lines, projections, side tests, angles and rotation of points and lines.
 *
 * An implicit line is three doubles (a, b, c) with a*x + b*y + c = 0. Lines made from points
 * (normLineFromPts, perpLineEqAtPt, parallelLineEqAtPt) are normalised: (a, b) has length 1 and
 * a*x + b*y + c is the signed distance from the line. For a line from P0 to P1, (a, b) is the
 * direction P0->P1 turned a quarter turn counter-clockwise, so the line runs along (b, -a) and
 * points on its left (x right, y up) have a positive distance.
 *
 * The cross product of P against A->B is (Py - Ay)*(Bx - Ax) - (By - Ay)*(Px - Ax), positive
 * when P lies left of the directed line.
 *
 * Nothing here allocates. Owns the line conventions; intersections are in intersect.h.
 */
#ifndef VESTAMO_GEOMETRY_LINES_H
#define VESTAMO_GEOMETRY_LINES_H

#include <math.h>

#include "geometry/dpoint.h"
#include "geometry/tolerances.h"

/* ---- Lines ---- */
/* 0 with the outputs untouched when P0 and P1 are closer than 0.01. */
int normLineFromPts(DPoint p0, DPoint p1, double *a, double *b, double *c);
/* The (a, b) of normLineFromPts and the distance it divides by; inline, as mapping a graded
   curve runs it twice for every control point (and needs no c). */
inline int normLineDirFromPts(DPoint p0, DPoint p1, double *a, double *b, double *len) {
  double dx = p1.x - p0.x, dy = p1.y - p0.y;
  double d2 = dx * dx + dy * dy;
  if (d2 < kLinePtsMinDistSq) return 0;
  *len = sqrt(d2);
  *a = (p0.y - p1.y) / *len;
  *b = dx / *len;
  return 1;
}
/* Through P along (dx, dy), not normalised; its own direction (b, -a) is -(dx, dy). 1. */
int lineEqFromPtDir(DPoint p, double dx, double dy, double *a, double *b, double *c);
int perpLineEqAtPt(DPoint p, DPoint a0, DPoint b0, double *a, double *b, double *c);
int parallelLineEqAtPt(DPoint p, DPoint a0, DPoint b0, double *a, double *b, double *c);
void translateLineEq(double a, double b, double *c, double dx, double dy);
void ptAlongLineEq(DPoint p, double a, double b, double t, double *x, double *y);
int footOnLineEq(DPoint p, double a, double b, double c, double *x, double *y);
/* The line turned about the centre (exact when the centre lies on the line). */
void rotateLineEqAbout(double a, double b, double c, double cx, double cy, double cosA,
                       double sinA, double *a2, double *b2, double *c2);
void reflectPtInLineEq(double x, double y, double a, double b, double c, double *x2, double *y2);
void mirrorRectInLineEq(const Rect *r, double a, double b, double c, Rect *out);
/* (-a*t, -b*t), the offset by t against the normal, and (b, -a), the line's direction. */
void lineNormalOffset(double a, double b, double t, double *ox, double *oy, double *dx,
                      double *dy);
double sqDistToLineEq(double x, double y, double a, double b, double c);
int intsctLineEqs(double a1, double b1, double c1, double a2, double b2, double c2, double *x,
                  double *y);
int cornerBisectorLine(double a1, double b1, double a2, double b2, DPoint p, double *a,
                       double *b, double *c);

/* ---- Points, segments and sides ---- */
double distSqPtToSegment(DPoint p, DPoint a, DPoint b);
/* Foot on the infinite line AB and its parameter; 0 with the foot at A when A and B coincide. */
int projectPtOnLine(DPoint p, DPoint a, DPoint b, double *x, double *y, double *t);
void ptTowardsAtDist(DPoint p, DPoint q, double d, double *x, double *y);
double crossAtPts(DPoint a, DPoint b, DPoint p);
Boolean ptOnLineTol(DPoint a, DPoint b, DPoint p, double tol);
Boolean ptLeftOfLine(DPoint a, DPoint b, DPoint p);
Boolean ptLeftOrOnLine(DPoint a, DPoint b, DPoint p);
Boolean isLeftOrOn(DPoint p, DPoint a, DPoint b);
Boolean isAheadAlongLine(DPoint p, DPoint q, double a, double b);
Boolean ptWithinSegRange(DPoint a, DPoint b, DPoint p);
Boolean isLeftTurnAt(DPoint p, double a, double b, double a2, double b2);

/* ---- Angles and rotation ---- */
double cosBetweenDirs(double ax, double ay, double bx, double by);
double sinBetweenDirs(double ax, double ay, double bx, double by);
/* Cosine of the angle at P between PA and PB; 2.0 (side 1) when either line cannot be made. */
double cosAngleAtPts(DPoint p, DPoint a, DPoint b, int *side);
void cosSinAngleAtPts(DPoint p, DPoint a, DPoint b, double *cosA, double *sinA);
double acosDeg(double c);
void rotateDPtAbout(DPoint centre, DPoint p, double cosA, double sinA, double *x, double *y);
void rotateDPtByAngle(DPoint centre, DPoint p, double radians, double *x, double *y);

#endif
