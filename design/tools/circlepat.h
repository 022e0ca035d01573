/*
 * circlepat.h: round patterns: a circle as four quarter-circle spline edges, and the copy of
 * one edge's curve onto another.
 *
 * A circle pattern has its vertices at the top, right, bottom and left of the circle (model
 * coordinates, y down), the first one at the top; the first edge is a spline fitted through
 * 11 points of its quarter (every 9 degrees), the other three are copies of it turned into
 * place. The new pattern is the first of the current document.
 *
 * An arc is sampled at about ten points a quarter turn (at least three) and one spline is fitted
 * through the samples. Angles are degrees, counted from the start point (cx - r, cy) for the
 * counter-clockwise arc and (cx + r, cy) for the clockwise one.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_DESIGN_TOOLS_CIRCLEPAT_H
#define VESTAMO_DESIGN_TOOLS_CIRCLEPAT_H

#include "geometry/dpoint.h"

struct EdgeRec;
struct PatRec;
struct VertexRec;

/* The circle about centre through point; 1, or 0 after the alert beep when it could not be
   made (nothing is left behind). */
int makeCircleThroughPt(DPoint centre, DPoint point);
/* 1 when the circle pattern was added to the current document as its first pattern, else 0
   with the document as it was. */
int makeCirclePat(DPoint centre, double radius);
/* dst takes src's curve: a copy of its spline moved to dst's start and turned by the angle
   between the two chords. 1, or 0 when no curve block could be allocated. */
int copyEdgeCurveTo(EdgeRec *dst, const EdgeRec *src);

/* The arc from start to end angle (span end - start) as one open spline edge. With an owner
   the result is the arc's vertex ring, copied for the owner, and the document is left as it
   was; nil when it could not be built. */
VertexRec *makeArcCcw(DPoint centre, double radius, double start, double end, PatRec **owner);
/* The same clockwise: the span is end - start when end > start, else 360 - start + end.
   Without an owner the arc stays in the current document as its first pattern, an open one,
   and the result is nil; use makeArcCwPat to tell whether it was made. */
VertexRec *makeArcCw(DPoint centre, double radius, double start, double end, PatRec **owner);
/* makeArcCw without an owner: 1 when the open pattern was added, else 0. */
int makeArcCwPat(DPoint centre, double radius, double start, double end);

#endif
