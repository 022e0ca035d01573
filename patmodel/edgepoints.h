/*
 * edgepoints.h: points at a fraction of an edge's length or at a distance along it, counted
 * from the end of the edge nearer to a given point.
 *
 * Points and edges are in the pattern's own coordinates (without its pending translation);
 * distances are centimetres, as edgeLength measures them (geometry/edgemeasure.h). The segment
 * index is that of the edge's polyline that the hit test found near the point (0 for a straight
 * edge). Snapping (snap modes 9 and 10), the vertex-insertion tools and corner rounding use
 * them.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_PATMODEL_EDGEPOINTS_H
#define VESTAMO_PATMODEL_EDGEPOINTS_H

#include "geometry/dpoint.h"

struct EdgeRec;

/* The point at fraction t of the edge's length, from its start vertex, or from its end vertex
   when the projection of p onto the edge lies strictly nearer to the end (a tie counts from the
   start). 1, or 0 with x and y untouched when t lies outside 0..1 or the point cannot be
   found. */
int ptAtEdgeFraction(DPoint p, const EdgeRec *edge, long seg, double t, double *x, double *y);

/* The point at distance d along the edge from the end nearer to p (as ptAtEdgeFraction), with
   d / length in fraction and the edge in onEdge. With walk set and d longer than the edge, the
   distance is walked on along the ring instead: forward over the following edges from the start
   vertex when p lies strictly nearer to it, else backward from the end vertex; onEdge is then
   the edge that holds the point and fraction is left alone. 0 when d is not shorter than the
   edge (without walking), when the ring is too short for the walk, or for a nil edge. */
int ptAtEdgeDistance(DPoint p, EdgeRec *edge, long seg, double d, int walk, double *fraction,
                     double *x, double *y, EdgeRec **onEdge);

#endif
