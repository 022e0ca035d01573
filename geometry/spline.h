/*
 * spline.h: the spline record of a curved edge: its lifecycle, fitting it to its nodes, its
 * polylines, copying and reversing, the tangent at a node and re-shaping an edge's spline.
 *
 * A SplineRec is a cubic B-spline (order 4) through its nodes. Invariants of a fitted record:
 *   1. count >= 3; count - 2 spans, span s running from knots[s+3] to knots[s+4], between node s
 *      and node s+1; the domain is [knots[3], knots[count+1]].
 *   2. The knots are clamped: knots[0..3] equal (0 after a fit), knots[count+1..count+4] equal.
 *   3. ctrlPts[0] = nodes[0], ctrlPts[count] = nodes[count-2]; the polyline runs from ctrlPts[0]
 *      to ctrlPts[count].
 *   4. Under the plain end condition ctrlPts[1] = ctrlPts[0] and ctrlPts[count-1] =
 *      ctrlPts[count] after a fit; the end operations move such a coincident pair together.
 *
 * Owns the record's four arrays (relocatable blocks); an edge owns its record. The array
 * algorithms are in bspline.h, polyline geometry in splinegeom.h, splitting in splinesplit.h.
 */
#ifndef VESTAMO_GEOMETRY_SPLINE_H
#define VESTAMO_GEOMETRY_SPLINE_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct EdgeRec;
struct VertexRec;

struct SplineRec {
  int32_t count;         /* number of nodes plus one; usable from 3 (two nodes, one span) */
  Handle ctrlPts;        /* count + 1 DPoints: the control points */
  Handle knots;          /* count + 5 doubles, non-decreasing */
  Handle nodes;          /* count - 1 DPoints: the points the curve passes through */
  Handle pts;            /* the flattened polyline, splinePtCount DPoints */
  int32_t resolution;    /* polyline points per span of the uniform polyline */
  int32_t fixedPtCount;  /* 0: the polyline has (count - 2) * resolution + 1 points; else its count */
};

/* 0 (the default): the interpolation doubles each end control point; otherwise the Bessel end
   condition. Set only around one spline-run fit that asks for it. */
extern int32_t gSplineBesselEnds;

/* The order of every spline record. */
enum { kSplineOrder = 4 };

/* ---- Record lifecycle ---- */

SplineRec *newSpline(int32_t count);           /* standalone, no arrays; nil on failure */
void initSpline(SplineRec *rec, int32_t count); /* the same on an existing record */
int allocSplineArrays(SplineRec *rec);
/* Allocates knots, ctrlPts, pts and nodes in that order for rec's count; the polyline gets n
   points and fixedPtCount = n, or the uniform count and fixedPtCount = 0 when n is 0. On a
   failure frees the arrays made in this call and returns 0. */
int allocSplineArraysPts(SplineRec *rec, long n);
/* Frees the four arrays that are present and clears them; fixedPtCount becomes 0. */
void freeSplineArrays(SplineRec *rec);
void disposeSpline(SplineRec *rec);            /* arrays and block; nil does nothing */
void moveSpline(SplineRec *src, SplineRec *dst); /* dst takes everything; src owns nothing */
/* dst gets count and resolution of src and its own copies of all four arrays (the polyline
   with src's point count, fixed when src's is fixed and uniform when src's is uniform). 1, or
   0 when an allocation failed (dst then owns no arrays). */
int copySpline(const SplineRec *src, SplineRec *dst);
/* The same spline running the other way, knots mirrored from 0, its polyline and nodes
   those of src in reverse order. 1, or 0 with dst owning no arrays. */
int copySplineReversed(const SplineRec *src, SplineRec *dst);
/* Stores the record into the edge (making its spline block and curve type 4 when it has none);
   the edge then owns the arrays. 0 when the block cannot be made. */
int setEdgeSpline(EdgeRec *edge, const SplineRec *rec);
int refreshSpline(SplineRec *rec);              /* adaptive polyline, then nodes; 1 */
/* As refreshSpline for a record whose arrays are new and not yet evaluated, where keeping the
   old contents is no fallback: 0 when the polyline or the nodes cannot be made. */
int refreshNewSpline(SplineRec *rec);
int refreshEdgeSpline(EdgeRec *edge, SplineRec *rec);
void splineSizes(const SplineRec *rec, long *ctrlCount, long *nodeCount, long *knotCount,
                 long *ptCount);

/* ---- Building and evaluating ---- */

/* A standalone record through the vertices from first forward to last; nil on failure. */
SplineRec *makeSplineFromRun(VertexRec *first, VertexRec *last);
/* fitSplineCtrl, then the standard polyline. 0 when either fails. */
int fitSpline(SplineRec *rec, int newKnots);
/* Control points (and with newKnots a new knot vector) through the nodes. 0 when an allocation
   fails or the interpolation is singular; the record then keeps its control points and knots. */
int fitSplineCtrl(SplineRec *rec, int newKnots);
int flattenSplineStd(SplineRec *rec);
/* Adaptive polyline; 0 with the old polyline kept when it cannot be made. */
int flattenSplineTol(SplineRec *rec, double tolLen, double tolFlat);
/* Uniform polyline of res points per span; resolution is stored before anything can fail. */
int setSplineRes(SplineRec *rec, int32_t res);
int changeSplineRes(SplineRec *rec, int32_t res);
VertexRec *setRingSplineRes(VertexRec *vertex, int32_t res);
/* The standard adaptive polyline (flattenSplineTol with 1.5 and 0.5) on every spline edge of
   the ring; the ring, or nil when one of them failed (the edges before it are re-evaluated
   already). */
VertexRec *adaptRingSplines(VertexRec *ring);
int nodesFromCtrl(SplineRec *rec);
/* New handle of 4 * (count - 2) Taylor coefficients, spans in order; nil on failure. */
Handle splineSpanCoeffs(const SplineRec *rec);
/* Number of points of the flattened polyline. */
long splinePtCount(const SplineRec *rec);

/* ---- Tangent ---- */

/* Unit-normal line tangent at node k (0..count-2), forward along the curve except at the end
   pair fallback; 0 when no line could be made. */
int splineTangentNode(const SplineRec *rec, long k, double *a, double *b, double *c);
int splineEndTangent(const SplineRec *rec, int atStart, double *a, double *b, double *c);

/* ---- Re-shaping an edge's spline (edges that are not splines are left alone: 1) ---- */

int scaleSpline(EdgeRec *edge, double sx, double sy);
int mirrorSplineX(EdgeRec *edge, double c);     /* x := c - x */
int mirrorSplineY(EdgeRec *edge, double c);     /* y := c - y */
int rotateSpline(EdgeRec *edge, DPoint centre, double cosA, double sinA);
int setSplineEnd(EdgeRec *edge, DPoint pt, int atStart);
int setSplineEndPt(EdgeRec *edge, DPoint pt, int atStart);
/* Moves one end by (dx, dy) (which 1: the start) and turns and scales the inner control points
   about the other end so that the curve follows. */
int dragSplineEnd(EdgeRec *edge, double dx, double dy, int which);
int remapSplineToEnds(const EdgeRec *oldEdge, EdgeRec *edge);
/* For an edge of the spline type without a spline yet (a copy made by copyBoundShape): gives
   it oldEdge's spline re-shaped to its own ends, the same as copying the spline and calling
   remapSplineToEnds, without copying the polyline and nodes the re-shaping makes again. 1
   (also when oldEdge has no spline or edge has one already), or 0 when memory is short (the
   edge is left without a spline). */
int remapSplineCopy(const EdgeRec *oldEdge, EdgeRec *edge);
/* What the re-shaped copies of one curve have in common, whatever the ends each is re-shaped
   to: the knot ratios of its spans and the angles its inner control points make with its
   edge, worked out with the first copy and used by the others. A record of zeros is empty;
   freeSplineShare frees what it holds. */
struct SplineShareRec {
  const SplineRec *source;          /* the curve it was made for; nil while empty */
  struct CubicSpanRatios *ratios;   /* its count - 2 spans */
  struct SegmentAnglesRec *angles;  /* its inner control points 1 .. count - 1 */
  int sorted;                       /* knotsSorted's answer for its knots */
};
/* remapSplineCopy for one of several copies of oldEdge's curve, sharing share with the others:
   the same spline to the bit. When share cannot be made the copy is made without it. */
int remapSplineCopyShared(const EdgeRec *oldEdge, EdgeRec *edge, SplineShareRec *share);
void freeSplineShare(SplineShareRec *share);
/* One node more in the middle of every span, shape unchanged. 0 when arrays cannot be made. */
int doubleSplineNodes(EdgeRec *edge);

#endif
