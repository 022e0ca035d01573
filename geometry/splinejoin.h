/*
 * splinejoin.h: joining two curves into one spline, and carrying a spline's end to a point.
 *
 * Two splines are joined by laying their knot vectors end to end, which puts a knot of full
 * multiplicity at the joint, and then removing that knot as often as the curve allows: three
 * times where the two meet with continuous second derivatives, so the joined spline has three
 * control points fewer than the two had together. A joint that does not allow it (a gap or a
 * corner) is smoothed by refitting the joined spline through its polyline.
 *
 * Owns nothing; the records made belong to the caller or to the edge they are stored in. Knot
 * removal is in knotremoval.h, the refit in splinesimplify.h.
 */
#ifndef VESTAMO_GEOMETRY_SPLINEJOIN_H
#define VESTAMO_GEOMETRY_SPLINEJOIN_H

#include "geometry/dpoint.h"
#include "geometry/spline.h"

struct EdgeRec;

/* 1 with out (initialised here, resolution of a) the curve a followed by the curve b, nodes
   and polyline refreshed; 0 on allocation failure (out owns nothing). */
int joinSplines(const SplineRec *a, const SplineRec *b, SplineRec *out);

/* Joins the curves of two edges (a straight edge counts as a two-node spline from its start to
   its end vertex) and stores the result into target, which becomes a spline edge; target may
   be one of the two. 1, or 0 with every edge as it was. */
int joinEdgeSplines(EdgeRec *edgeA, EdgeRec *edgeB, EdgeRec *target);

/* Carries the end node (atStart: the first node) to pt: within 0.0001 in x and y nothing
   changes; closer than 1 model unit the node moves and the spline is refitted on its knots;
   farther a straight piece to pt is joined on. 1, or 0 with the spline unchanged. A straight
   edge: 1, nothing done. */
int extendSplineEnd(EdgeRec *edge, DPoint pt, int atStart);

#endif
