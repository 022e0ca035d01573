/*
 * viewmap.h: conversions between model coordinates and window pixels.
 *
 * window = model x zoom, model = window / zoom, with the zoom read at every call: in design the
 * zoom of gCurPatDoc, in marker the marker's view scale (gMarkerViewScale, pixels per model unit,
 * which the marker document's scale computation stores), so that one routine serves both.
 * Identity rule: where an operation says so, a zoom within 0.0001 of 1 returns the input
 * unchanged. Whole numbers are made half away from zero (nint, geometry/dpoint.h); every
 * conversion to an integer saturates to the target's range, since an out-of-range double is
 * undefined behaviour.
 *
 * Owns these conversions and gMarkerViewScale; design's zoom itself is DocStateRec.zoom
 * (patdoc.h), the marker's is kept in its state record as well (marker/model).
 */
#ifndef VESTAMO_PATMODEL_VIEWMAP_H
#define VESTAMO_PATMODEL_VIEWMAP_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

/* The marker's current view scale in pixels per model unit; 1 until a marker sets it. */
extern double gMarkerViewScale;

/* ---- Window to model ---- */
/* The window point with the origin added (the marker pane's origin, 0 in design), then divided
   by the zoom. */
void viewPtToModel(Point pt, DPoint *out, short originH = 0, short originV = 0);
void viewToModelDPt(double x, double y, DPoint *out);
void viewToModelXY(double x, double y, double *outX, double *outY);
void viewPtToModelPt(Point pt, Point *out);
void viewRectToModel(Rect *r);

/* ---- Model to window ---- */
void modelToViewPt(DPoint p, Point *out);                   /* clamped to +-32767 */
void modelToViewLongPt(DPoint p, LongPt *out, double zoom); /* given zoom; saturated */
void modelPtToView(Point pt, Point *out);
void modelIntsToViewPt(int32_t h, int32_t v, Point *out);
void modelToViewXY(double x, double y, double *outX, double *outY);
void modelToViewXYOut(double x, double y, double *outX, double *outY);
void modelToViewInts(double x, double y, int32_t *outX, int32_t *outY); /* saturated */
void modelLineEqToView(double a, double b, double c, double *outA, double *outB, double *outC);
void modelRectToView(Rect *r);
void modelDRectToView(DRect r, Rect *out);

/* ---- Many points at one zoom ----
   The zoom read once, for the loops that convert every vertex of a ring: viewXformPt(&x, p)
   gives what modelToViewPt(p) gives, bit for bit, while the document and its zoom stay. */
struct ViewXform {
  double scale;  /* the zoom, or exactly 1 where the identity rule applies */
};
ViewXform curViewXform(void);
inline Point viewXformPt(const ViewXform *x, DPoint p) {
  Point q;
  q.h = platformCoord(p.x * x->scale);  /* times an exact 1 changes no value */
  q.v = platformCoord(p.y * x->scale);
  return q;
}

/* ---- Other ---- */
void calcPtDistance(DPoint p, DPoint q, double *out);

#endif
