/*
 * splineoffset.h: the offset of one spline edge by a signed distance, as the cut-line builder
 * needs it: the spline is lengthened at ends where the neighbouring offsets will meet it, then
 * refined until its offset stays within 0.5 of the true offset curve, cleaned of reversed runs
 * and node loops, and installed in the edge.
 *
 * Offset direction: with u the unit tangent in the direction of increasing parameter, the
 * normal is n = (uy, -ux) and a point P moves to P + d n (to the right for d > 0).
 *
 * Not re-entrant: one offset at a time (the source's span coefficients and the loop flag of
 * the current offset are module state).
 *
 * Owns nothing beyond its working records, which it frees or moves into the edge.
 */
#ifndef VESTAMO_GEOMETRY_SPLINEOFFSET_H
#define VESTAMO_GEOMETRY_SPLINEOFFSET_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct EdgeRec;
struct SplineRec;
struct VertexRec;

enum { kMaxOffsetPasses = 6 };

/* Replaces the spline of workEdge (the copy of sewEdge in the working ring) by its offset by d;
   1, or 0 when a pass failed: workEdge then keeps the spline as it was after the end
   extension. loop is 1 when the offset may still contain a loop. passes, when given, receives
   the number of refinement passes run. */
int offsetSplineEdge(EdgeRec *sewEdge, EdgeRec *workEdge, double d, uint8_t *loop);
int offsetSplineEdgePasses(EdgeRec *sewEdge, EdgeRec *workEdge, double d, uint8_t *loop,
                           int *passes);
/* Lengthens workEdge's spline along its end tangents where the corner at that end turns away
   from the offset side by more than 12 degrees and is not within 32.45 degrees of straight or
   of a full reversal. Always 1; a straight edge is left alone. */
int extendSplineEdgeEnds(EdgeRec *sewEdge, EdgeRec *workEdge);
/* The refinement passes, clean-up and installation on workEdge; 1 or 0 (spline unchanged). */
int refineSplineOffset(EdgeRec *workEdge, double d, int *passes);
/* One pass: off becomes src offset by d; where the offset is not good enough the parameters
   are inserted into a copy of src as refined. 0 failure (both own nothing), 1 no node added
   (refined owns nothing), 2 nodes added. off and refined are initialised here. */
int refineSplineOffsetPass(const SplineRec *src, double d, SplineRec *off, SplineRec *refined);
/* target (initialised here) := src with every node moved by d along src's normal there, knots
   and control points recomputed; 1, or 0 with target owning nothing. */
int offsetSplineNodes(const SplineRec *src, double d, SplineRec *target);
/* Moves node k of rec by d along rec's normal at that node; nothing when no tangent forms. */
void offsetSplineNode(SplineRec *rec, double d, long k);
/* Parameters (ascending) where the offset misses the band |d| +- 0.5, with their knot spans,
   in new pointer blocks (nil when none). The count, or -1 on allocation failure. The source's
   span coefficients must be loaded (they are, inside a pass). */
long findOffsetNodeParams(const SplineRec *src, double d, const SplineRec *off, double **params,
                          long **spans);
long findOffsetParamsByLength(const SplineRec *src, double d, const SplineRec *off,
                              double **params, long **spans);
long findOffsetParamsInSpans(const SplineRec *src, double d, const SplineRec *off,
                             double **params, long **spans);
/* 1 with the true offset point when a node should be added at t; else 0. */
int offsetNeedsNode(const SplineRec *src, const SplineRec *off, double d, double t, DPoint *out);
bool segmentsAgree(DPoint s0, DPoint s1, DPoint o0, DPoint o1);
/* Drops the leading and trailing runs of segments that run against the source; true when a
   reversed segment remains between them. changed is set when nodes were dropped. */
bool trimReversedOffsetNodes(const SplineRec *src, SplineRec *off, int *changed);
/* Cuts the loops out of the node polygon; 1 when at least one was cut, else 0. */
int removeSplineNodeLoops(SplineRec *rec);
/* Over a ring: every spline edge flagged as possibly looped is cleaned; true when all were. */
bool retryFlaggedSplineLoops(VertexRec *first);
bool clearSplineLoopFlags(VertexRec *first);  /* clears the flag; true when some edge had it */

#endif
