/*
 * boundcross.h: the crossings of an implicit line with a closed ring of vertices and edges.
 *
 * Straight edges are the segment between their vertices, spline edges their flattened
 * polyline. A crossing at a vertex is found once, on the edge that leaves the vertex, and an
 * edge (or polyline segment) that lies on the line gives its start point once. A gap edge (the
 * closing edge of an open outline) is not part of the outline and gives nothing.
 *
 * Owns nothing; single segments are intersect.h's.
 */
#ifndef VESTAMO_GEOMETRY_BOUNDCROSS_H
#define VESTAMO_GEOMETRY_BOUNDCROSS_H

#include "geometry/dpoint.h"

struct EdgeRec;
struct VertexRec;

/* The most crossings the callers keep. */
enum { kMaxBoundCrossings = 100 };

/* The crossings of a*x + b*y + c = 0 with the ring from first, in ring order from first's
   outgoing edge: the point of each in pts and its edge in edges, at most max of them (further
   ones are not looked for). Positions are the vertices' own (no pending translation). The
   count. */
long intsctLineWithBound(const VertexRec *first, double a, double b, double c, DPoint *pts,
                         EdgeRec **edges, long max);

#endif
