/*
 * viewmap.cpp: model and window coordinates (see viewmap.h).
 *
 * Results stored in 16-bit fields keep the low 16 bits of the whole number (the drawing code
 * has always relied on that); modelToViewPt clamps instead, as dPtToPt does.
 */
#include "patmodel/viewmap.h"

#include <math.h>

#include "geometry/tolerances.h"
#include "patmodel/patdoc.h"
#include "services/util/program.h"

double gMarkerViewScale = 1.0;

// In marker an open pattern document has no influence. Otherwise a missing document or state gives
// 1, so callers need no check of their own.
static double curZoom(void) {
  if (gProgram == kProgramMarker) return gMarkerViewScale;
  return (gCurPatDoc && (*gCurPatDoc)->state) ? (*(*gCurPatDoc)->state)->zoom : 1.0;
}

static bool isIdentity(double zoom) { return fabs(zoom - 1.0) < kGeomTol; }

/* The whole number of v kept in 16 bits: the low half of the saturated 32-bit value. */
static short wholeShort(double v) { return (short)(uint16_t)(uint32_t)nint(v); }

// The sum is made in doubles, so it cannot wrap at 16 bits. The origin is in window pixels and is
// added before the division: 10 with origin 30 at scale 2 gives 20.
void viewPtToModel(Point pt, DPoint *out, short originH, short originV) {
  out->x = (double)pt.h + originH;
  out->y = (double)pt.v + originV;
  double z = curZoom();
  if (!isIdentity(z)) {
    out->x /= z;
    out->y /= z;
  }
}

void viewToModelDPt(double x, double y, DPoint *out) { viewToModelXY(x, y, &out->x, &out->y); }

void viewToModelXY(double x, double y, double *outX, double *outY) {
  double z = curZoom();
  *outX = isIdentity(z) ? x : x / z;
  *outY = isIdentity(z) ? y : y / z;
}

// Rounding loses the fraction, so a trip to the model and back may not return the same pixel: at
// zoom 2, 5 becomes 3, which maps to 6.
void viewPtToModelPt(Point pt, Point *out) {
  double z = curZoom();
  if (isIdentity(z)) {
    *out = pt;
    return;
  }
  out->h = wholeShort(pt.h / z);
  out->v = wholeShort(pt.v / z);
}

void viewRectToModel(Rect *r) {
  double z = curZoom();
  if (isIdentity(z)) return;
  r->right = wholeShort(r->right / z + 1);
  r->bottom = wholeShort(r->bottom / z + 1);
  r->left = wholeShort(r->left / z + 1);
  r->top = wholeShort(r->top / z + 1);
}

ViewXform curViewXform(void) {
  double z = curZoom();
  ViewXform x;
  x.scale = isIdentity(z) ? 1.0 : z;
  return x;
}

void modelToViewPt(DPoint p, Point *out) {
  ViewXform x = curViewXform();
  *out = viewXformPt(&x, p);
}

// The caller's zoom is used here, not the current one, but the identity rule still applies.
void modelToViewLongPt(DPoint p, LongPt *out, double zoom) {
  if (!isIdentity(zoom)) {
    p.x *= zoom;
    p.y *= zoom;
  }
  *out = dPtToLongPt(p);
}

void modelPtToView(Point pt, Point *out) {
  double z = curZoom();
  if (isIdentity(z)) {
    *out = pt;
    return;
  }
  out->h = wholeShort(pt.h * z);
  out->v = wholeShort(pt.v * z);
}

// Both paths wrap rather than clamp: 70000 at zoom 1 and 35000 at zoom 2 each give 4464.
void modelIntsToViewPt(int32_t h, int32_t v, Point *out) {
  double z = curZoom();
  if (isIdentity(z)) {
    out->h = (short)(uint16_t)h;
    out->v = (short)(uint16_t)v;
    return;
  }
  out->h = wholeShort(h * z);
  out->v = wholeShort(v * z);
}

void modelToViewXY(double x, double y, double *outX, double *outY) {
  double z = curZoom();
  *outX = isIdentity(z) ? x : x * z;
  *outY = isIdentity(z) ? y : y * z;
}

void modelToViewXYOut(double x, double y, double *outX, double *outY) {
  modelToViewXY(x, y, outX, outY);
}

/* Not under the identity rule, and saturating: nint clamps to the 32-bit range. */
void modelToViewInts(double x, double y, int32_t *outX, int32_t *outY) {
  // Near 1 this can differ from modelToViewXY: at zoom 1.00005, 20000 becomes 20001 here and stays
  // 20000 there.
  double z = curZoom();
  *outX = nint(x * z);
  *outY = nint(y * z);
}

// Putting x / z and y / z into a*x + b*y + c = 0 and multiplying by z changes only c, so a unit
// normal stays unit. At zoom 2, x - 5 = 0 becomes x - 10 = 0.
void modelLineEqToView(double a, double b, double c, double *outA, double *outB, double *outC) {
  double z = curZoom();
  *outA = a;
  *outB = b;
  *outC = isIdentity(z) ? c : c * z;
}

// The 1 is added to all four sides, so the rectangle shifts without growing: at zoom 2, left 10
// and right 20 become 21 and 41. Under the identity rule nothing shifts.
void modelRectToView(Rect *r) {
  double z = curZoom();
  if (isIdentity(z)) return;
  r->right = wholeShort(r->right * z + 1);
  r->bottom = wholeShort(r->bottom * z + 1);
  r->left = wholeShort(r->left * z + 1);
  r->top = wholeShort(r->top * z + 1);
}

// There is no identity shortcut, so the 1 is added at zoom 1 too: an edge at 3.2 becomes 4.
void modelDRectToView(DRect r, Rect *out) {
  double z = curZoom();
  out->right = wholeShort(r.x1 * z + 1);
  out->bottom = wholeShort(r.y1 * z + 1);
  out->left = wholeShort(r.x0 * z + 1);
  out->top = wholeShort(r.y0 * z + 1);
}

void calcPtDistance(DPoint p, DPoint q, double *out) { *out = sqrt(distSqDPt(p, q)); }
