/*
 * stencil_shapes.h: how closely the shapes of two stencil outlines resemble each other.
 *
 * PROVISIONAL: the comparison itself (turning, scaling onto the other's box and rating the
 * overlap) comes with the laying-order code. Until then the call records that it is missing
 * and reports failure, and no pair of different stencils counts as a fit.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_STENCIL_SHAPES_H
#define VESTAMO_NESTENGINE_FOUNDATION_STENCIL_SHAPES_H

#include <stdint.h>

#include "nestengine/foundation/intervals.h"

/* One side of the comparison */
typedef struct ShapeOutline {
  const double *pts;          /* count points */
  const int32_t *extremes;    /* four vertex indices or null */
  double area;
  double inner_x, inner_y;    /* a point inside */
  int32_t count;
  int32_t flip;               /* the stencil's flip value */
  const IntervalList *rotations;
} ShapeOutline;

/* Rates outline 2 turned and scaled onto outline 1: flag, best angle, overlap ratio, area
   ratio, scale ratio and score; every out may be null. Returns 0, nonzero on failure (the
   ratios are then -1e99). */
int32_t compare_stencil_shapes(const ShapeOutline *pFirst, const ShapeOutline *pSecond,
                               int32_t *pFlag, double *pAngle, double *pOverlap,
                               double *pAreaRatio, double *pScaleRatio, double *pScore);

#endif
