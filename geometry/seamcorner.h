/*
 * seamcorner.h: the corner of the cut line at one vertex of the working sew ring.
 *
 * PROVISIONAL. Only the natural corner is built: the copy goes to the crossing of the two
 * offset edges (a straight edge offset as a line, a spline edge by the end tangent of its
 * offset spline, whose end is then carried to the corner). The stored corner types, the
 * two-point corners and the fallbacks for edges that meet at a spike come with the corner
 * module; until then every vertex gets the natural corner, and edges within 4 degrees of a
 * straight continuation or reversal meet at the foot of the sew vertex on the incoming offset.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_GEOMETRY_SEAMCORNER_H
#define VESTAMO_GEOMETRY_SEAMCORNER_H

#include "geometry/dpoint.h"

struct VertexRec;
struct SplineRec;

/* The reflection of p in the line a x + b y + c = 0 (unit normal): p - 2 (a, b) e with
   e = a px + b py + c. */
DPoint reflectPtInLine(DPoint p, double a, double b, double c);
/* Reflects every control point, node and polyline point of rec in the line, in place. */
void reflectSplinePtsInLine(SplineRec *rec, double a, double b, double c);

/* Moves v (the copy of the sew vertex p in the offset ring) to its corner; answers v. */
VertexRec *buildSeamCorner(VertexRec *p, VertexRec *v);

#endif
