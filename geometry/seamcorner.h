/*
 * seamcorner.h: the corner of the cut line at one vertex of the working sew ring.
 *
 * While the cut line is built, each vertex whose incoming or outgoing edge moves is carried to
 * its corner on the cut line; the edges on both sides are already offset (a straight edge as a
 * line, a spline edge by its offset spline). By default the corner is the crossing of the two
 * offset edges; the sew vertex's cornerType (0 to 13) may shape it with a second point instead
 * (a bevel, a square step, a mirrored fold-back, a step along the bisector, a bevel cut back).
 *
 * Names below, for the corner at sew vertex P with its copy V: L1 the line of the incoming sew
 * edge, L2 that of the outgoing one (normals as in lines.h), L1' and L2' the offset lines
 * (c + w1, c + w2, with w1 and w2 the offsets of V's edges, positive to the right). A two-point
 * corner runs along L1' to A, straight to B, then along L2'. Lengths c1 and c2 are the vertex's
 * cornerParam1 and cornerParam2 (stored in centimetres) in model units.
 *
 * The edge that a two-point corner inserts between A and B has no sew edge: it carries the
 * invalid mark (kEFlagNoSewEdge) so that the reversed-edge check pairs the rings correctly.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_GEOMETRY_SEAMCORNER_H
#define VESTAMO_GEOMETRY_SEAMCORNER_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct VertexRec;
struct SplineRec;
struct EdgeRec;

/* An implicit line a x + b y + c = 0 with a unit normal. */
struct SeamLine {
  double a, b, c;
};

/* The lines of one corner (see above) and its sew vertex. */
struct CornerLines {
  SeamLine l1, l1o, l2, l2o;
  double w1, w2;
  DPoint p;
};

/* Moves v (the copy of the sew vertex p in the offset ring) to its corner; answers v (a
   two-point corner has inserted a new vertex before it), or nil when an allocation failed. */
VertexRec *buildSeamCorner(VertexRec *p, VertexRec *v);

/* The stored corner type of p adapted to the widths: one-sided variants when a width is zero,
   types dropped where they cannot apply, c1 and c2 the magnitudes of the corner lengths in
   model units (c1 negated for an offset to the other side). Type 0 while a line-offset mode is active. */
void resolveCornerType(const VertexRec *p, double w1, double w2, int32_t *type, double *c1,
                       double *c2);
/* The corner points for the type on the lines: R the natural corner (the crossing of L1' and
   L2', (0, 0) when they do not cross), A and B the two points; the type may drop to 0 (then
   A = B = R). 1 when L1' and L2' cross. */
int computeCornerPoints(int32_t *type, double c1, double c2, const CornerLines *g, int outward,
                        DPoint *r, DPoint *a, DPoint *b);
/* The default corner across the bisector (or, for a reversal, its perpendicular), adjusting
   spline ends where an edge is a spline. True when the corner needs both A and B (at least
   0.5 apart), false when A alone is the corner. */
bool buildDefaultCorner(const CornerLines *g, EdgeRec *in, EdgeRec *out, bool reversal,
                        DPoint *a, DPoint *b);
bool buildBisectorCorner(const CornerLines *g, EdgeRec *in, EdgeRec *out, bool reversal,
                         DPoint *a, DPoint *b);
/* v moves to b; its incoming edge is split at a (as if straight) by a new corner vertex that
   copies v's grade rules and corner attributes; the new straight edge between them has no sew
   edge. 1, or 0 when the split fails (v stays at b). */
int insertCornerPair(VertexRec *v, DPoint a, DPoint b);

/* The line through pt whose normal is l2's normal turned by the angle from l1's normal to
   l2's (the mirror image of l1 in l2, moved to pt). */
SeamLine mirrorCornerLine(const SeamLine &l1, const SeamLine &l2, DPoint pt);
/* The reflection of p in the line a x + b y + c = 0 (unit normal): p - 2 (a, b) e with
   e = a px + b py + c. */
DPoint reflectPtInLine(DPoint p, double a, double b, double c);
/* Reflects every control point, node and polyline point of rec in the line, in place. */
void reflectSplinePtsInLine(SplineRec *rec, double a, double b, double c);
/* out (initialised here) := spline reversed and reflected in the line; 1, or 0 when the copy
   fails (out owns nothing). */
int reflectSplineInLine(const SplineRec *spline, double a, double b, double c, SplineRec *out);
/* X coincides with T (0.0001 in both coordinates) or lies at or ahead of it along the line's
   direction (b, -a); exchanged swaps the roles of T and X. */
bool isAheadOnLine(DPoint t, DPoint x, double a, double b, int exchanged);

#endif
