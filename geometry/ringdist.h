/*
 * ringdist.h: lengths along edges and rings, points at a length, and inserting a vertex at a
 * distance along a ring.
 *
 * PROVISIONAL. These are the edge measures of the hit-testing module and the walks of the
 * ring-editing and curve-point modules, declared here under their own names because graded
 * outlines place relative vertices with them; each body follows its module's rule for straight
 * and spline edges, except that splitting a spline edge waits for the spline-editing module:
 * splitEdgeAtPt refuses a spline edge (nil) instead of splitting it wrongly. The routines move to
 * their modules, and this file goes, when those land.
 *
 * Lengths are in centimetres: model distance divided by kModelUnitsPerCm.
 */
#ifndef VESTAMO_GEOMETRY_RINGDIST_H
#define VESTAMO_GEOMETRY_RINGDIST_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct VertexRec;
struct EdgeRec;

/* Straight: the distance of the ends; spline: the length of its polyline; both / 5. */
double edgeLength(const EdgeRec *edge);
/* The length along the ring from first to last (0 when they are the same vertex). */
double boundLengthBetween(const VertexRec *first, const VertexRec *last);
/* 1 and the point at t times the edge's length from its start; 0 when t < 0 or t > 1. */
int ptAtLengthOnEdge(const EdgeRec *edge, double t, double *x, double *y);
/* The point at dist (cm, at least 0.1) along the ring from v, forward or backward, and the
   edge that holds it; nil when the ring is shorter. */
EdgeRec *ptAtDistFromVertex(VertexRec *v, double dist, int forward, DPoint *pt);
/* A new vertex of the kind at pt that replaces edge by two new edges; the old edge is left out
   of the ring, marked hidden, for the caller to free. nil on failure (nothing changed). */
VertexRec *splitEdgeAtPt(DPoint pt, EdgeRec *edge, int32_t kind);
/* The vertex at dist along the ring from v: an existing end within 0.5 when snapping, else a
   new one; for kind 2 its direction point is its position plus offset. nil on failure. */
VertexRec *splitBoundAtDist(VertexRec *v, int32_t kind, DPoint offset, double dist, int forward,
                            int snap, int32_t curveKind, double curveParam);
/* Keeps v's direction and puts its direction point at distance d (model units) from it; a
   direction-point rule follows the change (keepDirGRuleOnDistChange). */
void setDirPointDist(VertexRec *v, double d);

#endif
