/*
 * spline.h: the spline record of a curved edge, with what the ring operations need of it.
 *
 * PROVISIONAL. A SplineRec is a cubic B-spline through its nodes with a flattened polyline
 * (pts). Only the record, the polyline count and the array lifecycle that copying and freeing
 * edges rely on are here; fitting, evaluation and reversal come with the spline module. Until
 * then copySplineReversed reports that it is not available and fails.
 *
 * Owns the record's four arrays (relocatable blocks); the edge owns the record.
 */
#ifndef VESTAMO_GEOMETRY_SPLINE_H
#define VESTAMO_GEOMETRY_SPLINE_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct SplineRec {
  int32_t count;         /* number of nodes plus one; usable from 3 (two nodes, one span) */
  Handle ctrlPts;        /* count + 1 DPoints: the control points */
  Handle knots;          /* count + 5 doubles, non-decreasing */
  Handle nodes;          /* count - 1 DPoints: the points the curve passes through */
  Handle pts;            /* the flattened polyline, splinePtCount DPoints */
  int32_t resolution;    /* polyline points per span of the uniform polyline */
  int32_t fixedPtCount;  /* 0: the polyline has (count - 2) * resolution + 1 points; else its count */
};

/* Number of points of the flattened polyline. */
long splinePtCount(const SplineRec *rec);

/* Allocates knots, ctrlPts, pts and nodes in that order for rec's count; the polyline gets n
   points and fixedPtCount = n, or the uniform count and fixedPtCount = 0 when n is 0. On a
   failure frees the arrays made in this call and returns 0. */
int allocSplineArraysPts(SplineRec *rec, long n);

/* Frees the four arrays that are present and clears them; fixedPtCount becomes 0. */
void freeSplineArrays(SplineRec *rec);

/* dst gets count and resolution of src and its own copies of all four arrays (the polyline
   with a fixed count). 1, or 0 when an allocation failed (dst then owns no arrays). */
int copySpline(const SplineRec *src, SplineRec *dst);

/* The copy running the other way. Not available yet: reports and returns 0. */
int copySplineReversed(const SplineRec *src, SplineRec *dst);

#endif
