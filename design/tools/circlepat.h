/*
 * circlepat.h: round patterns: a circle as four quarter-circle spline edges, and the copy of
 * one edge's curve onto another.
 *
 * A circle pattern has its vertices at the top, right, bottom and left of the circle (model
 * coordinates, y down), the first one at the top; the first edge is a spline fitted through
 * 11 points of its quarter (every 9 degrees), the other three are copies of it turned into
 * place. The new pattern is the first of the current document.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_DESIGN_TOOLS_CIRCLEPAT_H
#define VESTAMO_DESIGN_TOOLS_CIRCLEPAT_H

#include "geometry/dpoint.h"

struct EdgeRec;

/* The circle about centre through point; 1, or 0 after the alert beep when it could not be
   made (nothing is left behind). */
int makeCircleThroughPt(DPoint centre, DPoint point);
/* 1 when the circle pattern was added to the current document as its first pattern, else 0
   with the document as it was. */
int makeCirclePat(DPoint centre, double radius);
/* dst takes src's curve: a copy of its spline moved to dst's start and turned by the angle
   between the two chords. 1, or 0 when no curve block could be allocated. */
int copyEdgeCurveTo(EdgeRec *dst, const EdgeRec *src);

#endif
