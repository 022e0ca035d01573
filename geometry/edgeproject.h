/*
 * edgeproject.h: intersections of lines, segments and other edges with an edge, projections of
 * points onto edges, and lines at an edge's ends.
 *
 * Straight edges are the segment between their vertices; spline edges are answered on their
 * flattened polyline or by the spline routines of splinegeom.h. Where a routine says so, an
 * edge is placed at its pattern's pending translation, so that answers follow what is drawn.
 * A polyline parameter is a segment index plus the fraction along it.
 *
 * Owns nothing; lengths along edges are in edgemeasure.h, hit tests in hittest.h.
 */
#ifndef VESTAMO_GEOMETRY_EDGEPROJECT_H
#define VESTAMO_GEOMETRY_EDGEPROJECT_H

#include "geometry/dpoint.h"

struct EdgeRec;
struct VertexRec;
struct ConstrLineRec;

/* ---- Intersections ---- */

/* The line (a, b, c) against the edge at its pending translation: straight edges by
   intsctLineEqSeg (1 one point, 2 the edge lies on the line), spline edges on polyline segment
   seg (1); 0 when there is none or for other curve types. */
int intsctLineWithEdge(const EdgeRec *edge, long seg, double a, double b, double c, double *x,
                       double *y);
int intsctConstrWithEdge(const EdgeRec *edge, long seg, const ConstrLineRec *line, double *x,
                         double *y);
/* The segment p-q (ray clear) or the ray from p along the line direction (q.x, q.y) = (a, b)
   (ray set) against the edge; fromStart chooses, on a spline, the crossing nearest its start
   or its end. 1 with the point, else 0. */
int intsctSegWithEdge(const EdgeRec *edge, DPoint p, DPoint q, int ray, int fromStart, double *x,
                      double *y);
/* Every crossing of the two edges, each at its pattern's pending translation, appended to pts
   (at most capacity points); with collect clear the search stops at the first. x and y get the
   first point; the number of points found. */
long intsctEdges(const EdgeRec *e1, const EdgeRec *e2, double *x, double *y, DPoint *pts,
                 long capacity, int collect);

/* ---- Projections ---- */

/* The foot of p on the edge and its parameter: on a straight edge's infinite line with the
   unclamped fraction t; on a spline its polyline's nearest point, 0 at the start vertex and
   (points - 1) + 0.99 at the end vertex. The result of the line routine (0 for an edge without
   length), else 1. */
int projectPtOnEdge(DPoint p, const EdgeRec *edge, double *x, double *y, double *param);
/* As projectPtOnEdge, a spline only on polyline segment seg (the end vertex gives
   seg + 0.99); 0, reported, for a segment outside the polyline. */
int projectPtOnEdgePoly(DPoint p, const EdgeRec *edge, long seg, double *x, double *y,
                        double *param);
/* The nearest point of the edge: the foot on a straight edge's line (0 without length), the
   point inversion on a spline. */
int nearestPtOnEdge(const EdgeRec *edge, DPoint p, DPoint *out);

/* ---- Lines at edges ---- */

/* The line through p perpendicular (mode 1) or parallel (other modes) to the edge at its
   pending translation, or to a spline's nearest polyline segment; 0 when it cannot be made. */
int edgePerpLineAt(DPoint p, const EdgeRec *edge, double *a, double *b, double *c, int mode);
/* The end point at the edge's start (atStart set) or end, and the point 5 units along the
   edge's direction there into the edge, or with beyond set past the end. Always 1; an edge
   without a direction gives the end point twice. */
int edgeEndDirPoint(const EdgeRec *edge, int atStart, int beyond, double *ex, double *ey,
                    double *px, double *py);
/* Cosine and sine between the lines a0-a1 and b0-b1; 0 when either cannot be made. */
int edgeLinesCosSin(const VertexRec *a0, const VertexRec *a1, const VertexRec *b0,
                    const VertexRec *b1, double *cosA, double *sinA);

#endif
