/*
 * patsplines.h: the curve data of an edge in the pattern record: the spline and its per-node
 * grade rules.
 *
 * Spline data (n = SplineRec.count, m = splinePtCount):
 *
 *   FIELD                 SIZE      PRESENT
 *   n                     4         always
 *   resolution            4         always
 *   fixed point count     4         from version 3035 (older: 0, the uniform polyline)
 *   node points           16 x (n - 1)
 *   control points        16 x (n + 1)
 *   polyline              16 x m
 *   knots                 8 x (n + 5)
 *
 * Spline grade rules: a presence byte (0 none, 1 an array); with 1, per each of the n - 3
 * places a flag byte (1 a grade-rule record follows, 0 none).
 *
 * Readers refuse a count that no spline can hold or that needs more bytes than the record has
 * left before anything is allocated; each returns 1 or 0 after the failure was shown.
 */
#ifndef VESTAMO_STORAGE_PATFILE_PATSPLINES_H
#define VESTAMO_STORAGE_PATFILE_PATSPLINES_H

struct EdgeRec;
struct SplineRec;

int writeSplineData(SplineRec *spline, short ref);
/* Reads into a spline without arrays (newEdgeSpline); on failure it owns no arrays. */
int readSplineData(SplineRec *spline, short ref);

/* The presence byte, then per place of edge's spline its flag and rule. */
int writeSplineGRules(EdgeRec *edge, short ref);
/* Reads the rules of a spline edge whose spline is read; rules are made in the sizes of the
   edge's owner. On failure the edge has no array and nothing read is kept. */
int readSplineGRules(EdgeRec *edge, short ref);

/* Reads the curve data of the edge's curve type (its spline for kCurveSpline; any other type
   is unknown and fails). On failure the curve is disposed and the edge becomes straight. */
int readEdgeData(EdgeRec *edge, short ref);

#endif
