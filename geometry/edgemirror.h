/*
 * edgemirror.h: mirroring one spline edge about an arbitrary line.
 *
 * PROVISIONAL, partly: the edge mirror that fitting an edge's curve between new ends needs is
 * here with its full behaviour; the rest of the mirror family (nodes with their grade rules,
 * runs of outlines, whole patterns) comes with the pattern-transformation module.
 *
 * Owns mirrorEdgeAboutLine; the spline's own mirrors and rotation are in spline.h.
 */
#ifndef VESTAMO_GEOMETRY_EDGEMIRROR_H
#define VESTAMO_GEOMETRY_EDGEMIRROR_H

struct EdgeRec;

/* Mirrors a spline edge about a*x + b*y + d = 0 ((a, b) a unit normal); a line close to an
   axis is mirrored directly, any other by turning it onto the y axis, flipping x and turning
   back. Straight edges are left alone. 1, or 0 when the spline could not be refreshed. */
int mirrorEdgeAboutLine(EdgeRec *edge, double a, double b, double d);

#endif
