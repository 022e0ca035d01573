/*
 * dpoint.h: double-precision points, vectors and rectangles, and their conversions to the
 * platform's 16-bit point and rectangle and to 32-bit integers.
 *
 * A DPoint is a plain value of two doubles in model units (see units.h), passed and returned by
 * value, also used as a 2-D vector. The platform point and rectangle only appear at the border
 * to drawing and mouse input.
 *
 * Owns DPoint, DRect, LongPt and the nearest-integer rule. Lines and intersections are in
 * lines.h and intersect.h.
 */
#ifndef VESTAMO_GEOMETRY_DPOINT_H
#define VESTAMO_GEOMETRY_DPOINT_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct DPoint {
  double x;  /* horizontal coordinate, grows to the right */
  double y;  /* vertical coordinate */
};

struct DRect {
  double x0;  /* minimum corner; producers keep x0 <= x1 */
  double y0;  /*                               and y0 <= y1 */
  double x1;  /* maximum corner */
  double y1;
};

struct LongPt {  /* integer form of a DPoint, for output in integer device units */
  int32_t x;
  int32_t y;
};

/* ---- Nearest integer and saturation ----
   nint rounds halves away from zero: v > 0 gives trunc(v + 0.5), else trunc(v - 0.5). Every
   conversion to an integer type first saturates to that type's range (NaN gives 0), because a
   double outside the range would be undefined behaviour in C++. */
int32_t nint(double v);
int32_t saturateToInt32(double v);  /* truncates toward zero, saturated */
short saturateToShort(double v);    /* truncates toward zero, saturated */

/* ---- Conversions from the platform ---- */
DPoint ptToDPt(Point pt);                          /* x = h, y = v */
void ptToDoubles(Point pt, double *h, double *v);
void intsToDPt(int32_t x, int32_t y, DPoint *out);
void longsToDPt(int32_t x, int32_t y, DPoint *out); /* the plotter drivers' name for intsToDPt */

/* ---- Conversions to the platform and to integers ---- */
/* dPtToPt keeps platform coordinates within +-32767 (not -32768), so that negating a
   converted coordinate still fits in 16 bits. */
constexpr double kPlatformCoordMax = 32767.0;
void dPtToPt(DPoint p, Point *out);                /* clamped to +-32767 first */
/* One coordinate as dPtToPt makes it: clamped to +-kPlatformCoordMax, then whole half away from
   zero; NaN gives 0. Inline, for the loops that convert every vertex of a ring. */
inline short platformCoord(double v) {
  if (!(v >= -kPlatformCoordMax && v <= kPlatformCoordMax))  /* beyond the range, or NaN */
    v = v > 0 ? kPlatformCoordMax : v < 0 ? -kPlatformCoordMax : 0.0;
  return (short)(int)(v > 0 ? v + 0.5 : v - 0.5);
}
LongPt dPtToLongPt(DPoint p);
void dPtToInts(DPoint p, int32_t *x, int32_t *y);
void dRectToRect(DRect r, Rect *out);
/* The box of an extent widened by one unit: left = trunc(minX) - 1, top = trunc(minY) - 1,
   right = trunc(maxX) + 1, bottom = trunc(maxY) + 1 (truncation toward zero), saturated. */
void extentToWidenedRect(double minX, double minY, double maxX, double maxY, Rect *out);

/* ---- Construction and vector arithmetic ---- */
DPoint makeDPt(double x, double y);
void splitDPt(DPoint p, double *x, double *y);
void addDPt(DPoint a, DPoint b, DPoint *sum);
DPoint subDPt(DPoint a, DPoint b, DPoint *diff);   /* a - b, stored and returned */
void scaleDPt(DPoint *p, double fx, double fy);
void midDPt(DPoint a, DPoint b, double *x, double *y);
void lerpDPt(DPoint a, DPoint b, double t, double *x, double *y);
/* As lerpDPt for 0 <= t <= 1; 0 with the outputs untouched for any other t. */
int lerpDPtInSeg(DPoint a, DPoint b, double t, double *x, double *y);

/* ---- Comparisons and measures ---- */
Boolean equalDPt(DPoint a, DPoint b);              /* exact; -0 equals 0 */
double distSqDPt(DPoint a, DPoint b);
Boolean isNearDPt(DPoint a, DPoint b, double tolSq); /* distSqDPt < tolSq, strictly */
/* x0 - tol < x < x1 + tol and y0 - tol < y < y1 + tol, all strict; tol is a plain distance. */
Boolean ptInDRectTol(double x, double y, const DRect *r, double tol);
/* Extent of n >= 1 points. */
void ptsExtent(const DPoint *pts, long n, double *minX, double *minY, double *maxX, double *maxY);

#endif
