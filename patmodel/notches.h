/*
 * notches.h: the shapes of notches and cutting them into outlines.
 *
 * A notch is a curve point of an outline: its position on the outline and its direction point
 * give the notch's direction and depth. curveKind picks the style (0 the document's default, 1
 * slit, 2 V, 3 box) and curveParam is the width of a V or box, in centimetres along the
 * outline. A shape is 2 points (slit: position, direction point), 3 (V: q1, direction point,
 * q2) or 4 (box: q1, q1', q2', q2), q1 and q2 lying half the width before and after the
 * position along the outline and q1', q2' their feet on the line through the direction point
 * across the notch axis.
 *
 * Owns these operations; the defaults live in the document's output settings (plotconfig.h).
 */
#ifndef VESTAMO_PATMODEL_NOTCHES_H
#define VESTAMO_PATMODEL_NOTCHES_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct PatRec;
struct VertexRec;

enum { kNotchDefault = 0, kNotchSlit = 1, kNotchV = 2, kNotchBox = 3 };

/* Half the notch width in centimetres: curveParam / 2 for a V or box, else half the default. */
double notchHalfWidth(const VertexRec *v);
/* The shape's points (p1..p4, as many as the result) and half its width; 0 (no notch), 2, 3
   or 4. useDefault asks for a shape even for style 0; outward says the notch points out of
   its piece, which draws a default slit as a V (or a box with the box default). */
int notchShape(const VertexRec *v, DPoint *p1, DPoint *p2, DPoint *p3, DPoint *p4, double *half,
               int useDefault, int outward);
/* With q1 in *p1 and q2 in *p2, the shape of the style for position pos and direction point
   dir; 2, 3 or 4. */
int notchGeometry(DPoint pos, DPoint dir, int32_t style, DPoint *p1, DPoint *p2, DPoint *p3,
                  DPoint *p4);
/* 1 when v is a curve point of a visible closed pattern whose direction point lies outside the
   outline v lies on (a size's graded copy of the outline is that size's outline); 0 otherwise
   and when the outline's points cannot be gathered. */
int notchPointsOutward(const VertexRec *v);
int ringHasOutwardNotch(const VertexRec *ring);
/* Some curve point of style V or box: the plot's ringHasShapedNotch and ringHasNotchOfType23 in
   one test. */
int ringHasStyledNotch(const VertexRec *ring);
/* A copy of the ring with the V and box notches cut into it (only the outward ones with
   onlyOutward), every vertex run-marked; *done says whether a copy was made. A nil ring, or a
   ring with nothing to cut for onlyOutward, is returned itself; nil when memory is short. The
   pattern's darts and reference point stay on the ring. */
VertexRec *cutNotchesIntoRing(VertexRec *ring, int onlyOutward, int *done);  /* cutNotchShapes */
/* Turns the direction points of the ring's notches that lie outside the ring itself back in
   (a half turn about the notch), so that a notch cut or drawn from the ring points into its
   piece; a ring of an open pattern is left alone. 1 when any changed. */
int turnRingNotchesInward(VertexRec *ring);
/* Turns the outline's direction points that lie outside the pattern's region back in; 1 when
   any changed. */
int turnDirPointsInward(PatRec **pat);

#endif
