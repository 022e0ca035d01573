/*
 * intervals.h: interval lists of rotation angles.
 *
 * A stencil's allowed rotation angles are closed ranges of radians, each sampled with a step
 * (0: every angle of the range). A range [0, 2pi] (2pi within 1e-6) is the full turn, where 2pi
 * and 0 are the same angle. The routines compare and set lists, classify a single range into
 * the rotation schemes the placement treats specially, expand a list into the angles to try,
 * and find the range end nearest to an angle.
 *
 * Owns nothing; a list owns its three arrays, and expanded angle arrays go to the caller.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_INTERVALS_H
#define VESTAMO_NESTENGINE_FOUNDATION_INTERVALS_H

#include <stdint.h>

typedef struct IntervalList {
  double *lower;   /* owned; one lower bound per range, radians */
  double *upper;   /* owned; one upper bound per range (both bounds belong to the range) */
  double *step;    /* owned; one step per range; 0 means every angle */
  int32_t count;   /* ranges */
} IntervalList;

/* Rotation schemes of intervals_classify. */
enum RotationScheme {
  ROTATION_NONE = 0,           /* [0, 0], or the full turn in one step */
  ROTATION_QUARTER_TURNS = 1,  /* from 0 in steps of pi/2 (the full turn included) */
  ROTATION_HALF_TURNS = 2,     /* from 0 in steps of pi */
  ROTATION_FIXED_ANGLE = 3,    /* one angle other than 0 */
  ROTATION_FREE_FROM_0 = 4,    /* every angle from 0 to the upper bound (step 0) */
  ROTATION_OTHER = 5           /* anything else, also no range or several */
};

struct StencilRec;

/* Comparing: 1 when the lists have the same count and exactly equal ranges, else 0 */
int32_t intervals_equal(const StencilRec *pA, const StencilRec *pB);
int32_t intervals_equal_list(const StencilRec *pStencil, const IntervalList *pList);

/* Setting: free the stencil's arrays, then one range; return 0, or 99 when memory is short
   (the stencil then has no range). intervals_set_single is set_stencil_rotation, taking the
   stencil record instead of its number. */
int32_t intervals_reset(StencilRec *pStencil);  /* [0, 0] step 0: no rotation */
int32_t intervals_set_single(StencilRec *pStencil, double lower, double upper, double step);

/* The stencil's rotation class (stencil_rotation_class): a RotationScheme. */
int32_t intervals_classify(const StencilRec *pStencil);

/* The discrete angles of the list: each range from its lower bound in its step, the step
   raised to min_step, to a range's span / max_count (max_count >= 1; 0: no limit) and to one
   degree; the full turn leaves out 2pi; more than max_count angles are thinned evenly. A new array goes to
   *ppAngles and its count to *pCount. Returns 0, or 99 when memory is short (then *ppAngles is
   null and *pCount 0). This is enumerate_interval_angles. */
int32_t intervals_expand(const IntervalList *pList, double min_step, int32_t max_count,
                         double **ppAngles, int32_t *pCount);

/* The signed distance (angle - end) from the nearest range end to the angle, 0 inside a
   range; 1e99 for an empty list. The nearest angle (or null) is the end, or the angle itself
   inside a range. Ties keep the earlier end. Returns 0. */
int32_t intervals_nearest(const IntervalList *pList, double angle, double *pDistance,
                          double *pNearest);

#endif
