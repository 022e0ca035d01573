/*
 * bspline.h: the B-spline library under the spline records: knot intervals, basis values,
 * evaluation, Taylor form of spans, polylines, knot vectors, interpolation and Oslo refinement.
 *
 * Every routine works on plain arrays for a spline of order k with count n: control points
 * ctrl[0..n], knots[0..n+k]; knot interval i (k-1..n) is [knots[i], knots[i+1]) and the domain
 * is [knots[k-1], knots[n+1]]. On interval i the control points ctrl[i-k+1..i] act. The span
 * coefficient blocks and the interpolation assume the cubic (k = 4): span s is interval s+3 and
 * a coefficient block holds four DPoints a0..a3 per span (a_d = d-th derivative / d!), indexed by
 * interval - 3. Nodes: n-1 points, node j is the curve point at knots[j+3].
 *
 * Working arrays are pointer blocks made and freed inside each routine. Owns no state; the
 * spline record (spline.h) owns the arrays, knot removal and point inversion are in
 * knotremoval.h and ptinversion.h.
 */
#ifndef VESTAMO_GEOMETRY_BSPLINE_H
#define VESTAMO_GEOMETRY_BSPLINE_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

/* ---- Knot intervals and basis ---- */

/* 1 and the interval i of t. A t outside the domain (beyond the 0.0001 band at its end) is
   clamped into it: i is the first or the last interval and the result is 0. The first such
   call is recorded as an internal message; evaluation and drawing loops may call this often, so
   it never raises more than that one report. */
int findInterval(int k, long n, double t, const double *knots, long *i);

/* As findInterval, and t itself is moved into the domain (the evaluators use this so that a
   parameter just outside evaluates the end of the curve, not an extrapolated span). */
int locateParam(int k, long n, double *t, const double *knots, long *i);

/* The k basis values on interval i at t; N[j] belongs to ctrl[i-j]. */
void bsplineBasis(int k, const double *knots, double t, long i, double *N);

/* ---- Evaluation on control points ---- */

void evalSplinePt(int k, long n, const DPoint *ctrl, const double *knots, double t, DPoint *pt);
/* New pointer block of ctrl[i], ctrl[i-1], .., ctrl[i-k+1]; nil (gMemFailed) on failure. */
DPoint *gatherSpanCtrl(int k, const DPoint *ctrl, long i);
/* Reduces r gathered points in place by de Boor's algorithm; g[0] is then the point at t. */
void deBoorPoint(int r, const double *knots, double t, long i, DPoint *g);
/* Replaces the k gathered points by the k-d points of the d-th derivative. */
void diffCtrlPts(int k, const double *knots, long i, DPoint *g, int d);
/* d-th derivative at t; 0 (and a zero vector) when the working block cannot be made. */
int evalSplineDeriv(int k, long n, const DPoint *ctrl, const double *knots, double t, int d,
                    DPoint *v);

/* ---- Taylor form of spans ---- */

/* a[0..k-1] of interval i from the gathered points (left unchanged); 0 on allocation failure. */
int taylorCoeffsAt(int k, const double *knots, long i, const DPoint *g, DPoint *a);
int spanTaylorCoeffs(int k, long n, const DPoint *ctrl, const double *knots, long i, DPoint *a);
/* New pointer block of 4 * (n - 2) coefficients, spans in order; nil on failure (cubic). */
DPoint *splineCoeffBlock(int k, long n, const DPoint *ctrl, const double *knots);
/* The same coefficients into the caller's block of 4 * (n - 2) points; 1, or 0 on allocation
   failure (only orders other than 4 need working blocks). */
int fillSplineCoeffs(int k, long n, const DPoint *ctrl, const double *knots, DPoint *block);
/* What the cubic Taylor coefficients of span i take from the knots alone: the de Boor ratios
   of its levels and the factors of its differencing steps. Curves that share their knots (the
   graded copies of one curve) share these. */
struct CubicSpanRatios {
  double al4[3], al3[2], al2;  /* the ratios at knots[i] of levels 4, 3 and 2, by place */
  double d1[3], d2[2], d3;     /* the factors of differencing steps 1, 2 and 3, by place */
};
void cubicSpanRatiosAt(const double *knots, long i, CubicSpanRatios *r);
/* The coefficients a[0..3] of a span from its ratios and its control points g (ctrl[i] down to
   ctrl[i-3]): what taylorCoeffsAt gives for order 4, to the bit. */
void cubicTaylorWith(const CubicSpanRatios *r, const DPoint *g, DPoint *a);
/* The ratios of spans 3..n into ratios[0..n-3], and the cubic coefficient block (as
   fillSplineCoeffs fills it) from them. */
void cubicSplineRatios(long n, const double *knots, CubicSpanRatios *ratios);
void fillCubicCoeffsWith(long n, const DPoint *ctrl, const CubicSpanRatios *ratios,
                         DPoint *block);
void evalSpanPt(int k, long n, const double *knots, const DPoint *coeffs, double t, DPoint *pt);
void evalSpanDeriv(int k, long n, const double *knots, const DPoint *coeffs, double t,
                   DPoint *v);
/* 1 when knots[0..n+k] never decrease (no NaN among them), else 0. */
int knotsSorted(int k, long n, const double *knots);
/* evalSpanPt for a caller that walks the intervals in order and expects t in interval hint:
   when sorted (knotsSorted's answer for these knots) is 1 and t lies inside that interval, the
   search is skipped. The point is the one evalSpanPt gives, to the bit, for any hint. */
void evalSpanPtIn(int k, long n, const double *knots, const DPoint *coeffs, double t, long hint,
                  int sorted, DPoint *pt);
double hornerCubic(double a, double b, double c, double d, double h);
/* r points of one span from a0..a3 at steps of h by forward differences. */
void stepSpanPts(const DPoint *a, double h, long r, DPoint *out);

/* ---- Polylines ---- */

/* (n-2)*r + 1 points, r per interval 3..n, then the end of the domain; 1, or 0 on allocation
   failure. */
int evalSplineUniform(int k, long n, const DPoint *ctrl, const double *knots, long r,
                      DPoint *out);
/* Adaptive polyline into poly (capacity points, doubled when full): chords with a squared
   length at most tolLen, or whose midpoint and quarter points lie within the flatness band
   tolFlat. Returns poly with *count points, or nil with *count 0 on failure (a failed growth
   is reported). r is not used. */
Handle flattenSpline(int k, long n, const DPoint *ctrl, const double *knots, long r, Handle poly,
                     long capacity, long *count, double tolLen, double tolFlat);
/* The same from the span coefficients of splineCoeffBlock, for a caller that needs them for
   more than the polyline. */
Handle flattenSplineCoeffs(int k, long n, const DPoint *ctrl, const double *knots,
                           const DPoint *coeffs, Handle poly, long capacity, long *count,
                           double tolLen, double tolFlat);
/* flattenSplineCoeffs into the caller's block buf of capacity points, sorted being
   knotsSorted's answer for the knots. When more points are needed they move into a new pointer
   block, doubled as often as needed, which *grown receives (nil while buf suffices) and the
   caller frees with DisposePtr, also after a failure. Returns the block holding the *count
   points, or nil with *count 0 on failure (a failed growth is reported). spanStarts, when not
   nil, receives the n-3 points where the spans after the first start, each what evalSpanPtIn
   gives at knots[s+4] with the hint s+4 (the inner nodes of a fitted spline), as far as the
   flattening got. */
DPoint *flattenSplineCoeffsInto(int k, long n, const DPoint *ctrl, const double *knots,
                                int sorted, const DPoint *coeffs, DPoint *buf, long capacity,
                                DPoint **grown, long *count, double tolLen, double tolFlat,
                                DPoint *spanStarts);

/* ---- Knots and interpolation (cubic) ---- */

/* Clamped centripetal knots[0..n+4] for the n-1 nodes. */
void makeKnots(long n, const DPoint *nodes, double *knots);
/* The n+1 control points through the n-1 nodes on the knots, with the end condition that
   gSplineBesselEnds selects. 1, or 0 when the system is singular (a pivot below 0.0001) or a
   working block cannot be made; ctrl is then left as it was. */
int interpolateCtrlPts(long n, const DPoint *nodes, const double *knots, DPoint *ctrl);
/* The end control points A (for ctrl[1]) and B (for ctrl[n-1]). */
void splineEndCtrlPts(long n, const DPoint *nodes, const double *knots, DPoint *a, DPoint *b);
/* Solves m rows of sub a, diagonal b, super c (all changed) for right-hand sides r into x, with
   partial pivoting. 1, or 0 for a pivot below 0.0001 or a failed working block. */
int solveTridiagonal(long m, double *a, double *b, double *c, const DPoint *r, DPoint *x);

/* ---- Knot insertion ---- */

/* out := knots with t inserted m times after index i (n+k+1+m knots). */
void insertKnotRun(int k, long n, const double *knots, double t, long i, long m, double *out);
/* out := the n-1 nodes with the point inserted after node i-k+1. */
void insertNodeAfter(int k, long n, const DPoint *nodes, DPoint pt, long i, DPoint *out);
/* The n+m+1 control points on the refined knots newKnots (the old knots plus m insertions);
   the curve does not change. 1, or 0 on allocation failure. */
int osloRefine(int k, long n, const DPoint *ctrl, const double *knots, long m,
               const double *newKnots, DPoint *outCtrl);

long factorialInt(int d);

#endif
