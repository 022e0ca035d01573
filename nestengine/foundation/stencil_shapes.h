/*
 * stencil_shapes.h: how closely the shapes of two stencil outlines resemble each other.
 *
 * The second outline is tried at each of its allowed rotation angles (its ranges expanded with
 * a step of at least pi/4): turned about its first vertex, then scaled per axis onto the first
 * outline's extreme box, and rated by
 *   overlap ratio: the area common to the first outline and the scaled one, over the larger of
 *                  their areas (-1e99 when the common area cannot be computed);
 *   area ratio:    the smaller of the two unscaled areas over the larger;
 *   scale ratio:   the smaller of the two axis factors over the larger;
 *   score:         (2 x overlap ratio + area ratio + scale ratio) / 4.
 * The best score wins (the first of equal ones); a score above 0.99 ends the search at once.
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
  const int32_t *extremes;    /* four vertex indices (min x, max x, max y, min y) or null:
                                 computed */
  double area;                /* 0 or less: computed */
  double inner_x, inner_y;    /* a point inside; inner_x above 1e98: computed */
  int32_t count;
  int32_t flip;               /* the stencil's flip value */
  const IntervalList *rotations; /* read for the second outline: the angles to try */
} ShapeOutline;

/* Rates outline 2 turned and scaled onto outline 1: flag (0), best angle, overlap ratio, area
   ratio, scale ratio and score; every out may be null. Without an angle that could be rated
   the ratios and the score are -1.0 and the angle 0.0. Returns 0, or 99 when memory is short
   (the outs then say what was rated before). */
int32_t compare_stencil_shapes(const ShapeOutline *pFirst, const ShapeOutline *pSecond,
                               int32_t *pFlag, double *pAngle, double *pOverlap,
                               double *pAreaRatio, double *pScaleRatio, double *pScore);

#endif
