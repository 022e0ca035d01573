/*
 * box_reference.h: where an entry's reference point must lie for its bounding box to start or
 * end at given edges.
 *
 * The placement strategies and the hodograph routines know where they want an entry's box (its
 * left edge at a marker length, its bottom on the middle of the surface, its top on a fold
 * line) and need the position of the entry's reference point that puts it there, at the flip
 * value and angle the entry is tried at.
 *
 * Owns nothing but its call counter.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_BOX_REFERENCE_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_BOX_REFERENCE_H

#include <stdint.h>

#include "nestengine/hodographs/run_placement.h"

/* The reference-point position (pPosition[0], pPosition[1]) at which entry e's bounding box, at
   that flip value and angle, has its left edge at x_left or, when x_left is 1e98 or more, its
   right edge at x_right; and its bottom at y_bottom or, when y_bottom is 1e98 or more, its top
   at y_top. An angle at or below 0.0 counts as 0; angles within 1e-5 of a quarter turn use the
   stencil's stored extremes. Returns 0, or 9 (position unchanged) for an entry outside the
   placement or a stencil outside the table. */
int32_t ref_point_for_box(const PlacementRec *pPlaz, int32_t e, int32_t flip, double angle,
                          double x_left, double x_right, double y_bottom, double y_top,
                          double *pPosition);

#endif
