/*
 * edgemirror.h: mirroring one node or one spline edge about an arbitrary line.
 *
 * A line close to an axis is mirrored directly; any other by turning it onto an axis,
 * flipping and turning back, so that grade rules follow through the same three steps.
 *
 * Owns mirrorNodeAboutLine and mirrorEdgeAboutLine; the flips and turns they are made of are
 * in nodexform.h, runs of outlines and whole patterns in patmodel/patxform.h.
 */
#ifndef VESTAMO_GEOMETRY_EDGEMIRROR_H
#define VESTAMO_GEOMETRY_EDGEMIRROR_H

struct EdgeRec;
struct VertexRec;

/* Mirrors a node (position, direction point, grade rules) about a*x + b*y + d = 0, (a, b) a
   unit normal. */
void mirrorNodeAboutLine(VertexRec *node, double a, double b, double d);

/* Mirrors a spline edge about a*x + b*y + d = 0 ((a, b) a unit normal); a line close to an
   axis is mirrored directly, any other by turning it onto the y axis, flipping x and turning
   back. Straight edges are left alone. 1, or 0 when the spline could not be refreshed. */
int mirrorEdgeAboutLine(EdgeRec *edge, double a, double b, double d);

#endif
