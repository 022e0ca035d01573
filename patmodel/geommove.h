/*
 * geommove.h: moving the spline data of edges with their vertices.
 *
 * PROVISIONAL, partly: the spline moves that translating a pattern needs are here with their
 * behaviour; moving single vertices with their grade rules, scaling rings and the per-node
 * spline grade-rule arrays come with the geometry-moving module of grading.
 *
 * Owns these routines; the spline record is in geometry/spline.h.
 */
#ifndef VESTAMO_PATMODEL_GEOMMOVE_H
#define VESTAMO_PATMODEL_GEOMMOVE_H

struct EdgeRec;
struct VertexRec;

/* Adds (dx, dy) to the nodes, control points and evaluated points of the edge's spline;
   knots stay and nothing is evaluated anew. */
void offsetSpline(EdgeRec *edge, double dx, double dy);
void moveSplineEdge(EdgeRec *edge, double dx, double dy);   /* straight edges: nothing */
void moveRingSplines(VertexRec *ring, double dx, double dy); /* every edge once; nil: nothing */

#endif
