/*
 * edgemeasure.h: lengths along edges and rings, and points at a fraction of an edge's length.
 *
 * Every length here is in centimetres: the Euclidean length in model units divided by
 * gPickRadius. A spline edge is measured along its flattened polyline, so its length is the one
 * drawn and plotted. Straight edges (curve type 1) and edges of the older type 3 are measured
 * between their end vertices.
 *
 * Owns nothing; projections onto edges are in edgeproject.h, hit tests in hittest.h.
 */
#ifndef VESTAMO_GEOMETRY_EDGEMEASURE_H
#define VESTAMO_GEOMETRY_EDGEMEASURE_H

#include "geometry/dpoint.h"

struct EdgeRec;
struct VertexRec;

/* Length of the edge in centimetres; 0 for a nil edge. */
double edgeLength(const EdgeRec *edge);

/* Length along the ring from first to last: the outgoing edges of first up to, not including,
   last's outgoing edge. 0 when they are the same vertex, and 0 (reported) when last is not
   met before the walk comes round to first again. boundLengthBetween is the same operation. */
double pathLengthBetween(const VertexRec *first, const VertexRec *last);
double boundLengthBetween(const VertexRec *first, const VertexRec *last);

/* Length in centimetres along the edge between its start (which 1) or its end (which 2) and
   the foot of p on the edge. */
double lengthToProjection(const EdgeRec *edge, DPoint p, int which);

/* The point at t times the edge's length from its start; 0 with x and y untouched when t < 0
   or t > 1. A spline gives its last polyline point when no segment reaches the target. */
int ptAtLengthOnEdge(const EdgeRec *edge, double t, double *x, double *y);

/* The point halfway along the edge (the midpoint of the ends for a straight edge). 1, or 0
   for a nil edge. */
int edgeMidPt(const EdgeRec *edge, double *x, double *y);

#endif
