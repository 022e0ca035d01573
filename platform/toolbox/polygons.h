/*
 * polygons.h: polygons of the toolbox layer.
 *
 * A polygon is a list of 16-bit vertices held by a handle: between OpenPoly and ClosePoly the pen
 * is hidden and the MoveTo/LineTo calls of the current port give the vertices. Painting fills it
 * with the even-odd rule, closing it implicitly (a pixel is inside when its centre is); framing
 * draws the lines between successive vertices with the pen, closing only when the last vertex is
 * the first.
 *
 * This file owns the polygon record and its calls; the line and span drawing belongs to shapes.
 */
#ifndef VESTAMO_TOOLBOX_POLYGONS_H
#define VESTAMO_TOOLBOX_POLYGONS_H

#include "platform/toolbox/drawing.h"

#ifdef __cplusplus
extern "C" {
#endif

struct MacPolygon {
  unsigned short polySize; /* bytes of the record: 10 + 4 x the number of points (low 16 bits) */
  Rect polyBBox;           /* bounding box of the points */
  Point polyPoints[1];     /* the vertices; the handle's size gives how many */
};

PolyHandle OpenPoly(void);           /* nil and memFullErr when short of memory */
void ClosePoly(void);
void KillPoly(PolyHandle poly);      /* nil is allowed */
long tbPolyPointCount(PolyHandle poly);
void OffsetPoly(PolyHandle poly, short dh, short dv);  /* clamps at +-32767 */
void GetPolyBounds(PolyHandle poly, Rect *bounds);

void FramePoly(PolyHandle poly);
void PaintPoly(PolyHandle poly);
void ErasePoly(PolyHandle poly);
void InvertPoly(PolyHandle poly);
void FillPoly(PolyHandle poly, const Pattern *pat);

#ifdef __cplusplus
}
#endif

#endif
