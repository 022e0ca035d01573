/*
 * xformcontext.h: the parameters the outline transforms share for one batch: the rotation
 * (centre, angle, cosine and sine) with the shrinkage frame of a fabric that shrinks, the mirror
 * axis, and the busy flag under which mirrors keep the mirrored point order.
 *
 * They are one record for the whole program, set before a batch of transforms and read by every
 * transform of the batch. The nesting driver's merge runs the transforms on its worker thread,
 * always under the platform's global critical region, so one record serves both threads.
 *
 * Owns the record, its setters and the point maps built on it (R a plain turn about the centre,
 * T the shrunk turn that keeps the centre in place, the half turn and the two mirrors).
 */
#ifndef VESTAMO_MARKER_MODEL_XFORMCONTEXT_H
#define VESTAMO_MARKER_MODEL_XFORMCONTEXT_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct OutlineXformContext {
  DPoint centre;             /* of the rotation */
  double angle;              /* radians */
  double cosA, sinA;
  double unshrinkX, unshrinkY;  /* 1 without the shrinkage option */
  double shrinkX, shrinkY;
  DPoint correction;         /* S(R(U(c))) - c: taken off so the shrunk turn keeps c */
  double flipAxis;           /* a: a vertical mirror maps x to a - x, a horizontal one y */
  uint8_t outlineBuildBusy;  /* set while a mirrored partner or a placed piece's turned or
                                flipped outline is made: mirrors keep the mirrored start */
};

/* The program's one record. */
OutlineXformContext *outlineXformContext(void);

/* Stores the rotation; with the current marker's shrinkage option also its unshrink and shrink
   factors and the correction, else factors 1 and no correction. */
void setRotateTransform(double cx, double cy, double angle, double cosA, double sinA);
void setFlipAxis(double a);
void setOutlineBuildBusy(uint8_t busy);
uint8_t outlineBuildBusy(void);

/* The shrinkage option of the current marker is on. */
bool outlineShrinkageOn(void);

/* Point maps over the stored parameters. */
DPoint xformRotatePt(DPoint p);      /* R(p) */
DPoint xformRotateShrunkPt(DPoint p); /* T(p) = S(R(U(p))) - o */
DPoint xformHalfTurnPt(DPoint p);    /* 2c - p */
DPoint xformRotateVector(DPoint v);  /* v turned about the origin */
inline double xformMirror(double v) { return outlineXformContext()->flipAxis - v; }

#endif
