/*
 * hg_tolerances.h: the fixed tolerances and limits of the hodograph geometry, in one place.
 *
 * The contour walk, the half-plane clip and the star-shaped decomposition compare against the
 * absolute values below. They are the values the placement was tuned against (coordinates in the
 * request's length unit, typically centimetres on a fabric of a few metres), so they are part of
 * the routines' contract. The polygon library's own tolerances are in
 * nestengine/foundation/tolerances.h.
 *
 * Owns the constants only.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_HG_TOLERANCES_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_HG_TOLERANCES_H

/* hg_segment_intersection: sine below which two segments are parallel, the distance at which
   parallel segments still meet, and the length (turned into a parameter tolerance per segment)
   within which a meeting point snaps to a segment end. The contour walk widens its search boxes
   and closes its contour with the same value. */
#define HG_TOL_SEGMENT 1e-10

/* Contour walk: points closer than this in x and y are one contour point, and a contour vertex
   whose angle is within it of 0 or pi is dropped as collinear. */
#define HG_TOL_CONTOUR_POINT 1e-8

/* Contour walk: the walk gives up after this many contour points or steps per input segment,
   so that a segment set that never closes ends in a failure instead of a hang. */
#define HG_CONTOUR_STEP_FACTOR 100

/* Half-plane clip: two crossings within 10^-6 in x and y are one crossing (a line through a
   vertex is reported by both of its edges). */
#define HG_CLIP_DUPLICATE_EXPONENT 6

/* Star-shaped decomposition: the kernel starts from the polygon's bounding box widened by this
   on every side, so that the first clips never run along the box. */
#define HG_KERNEL_BOX_MARGIN 1.0
#define HG_KERNEL_CHECK_RELATIVE 1e-9  /* a kernel lies left of an edge beyond this share of
                                         edge length times polygon size: it is none */

#endif
