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

/* Union of polygon sets: two bounding boxes closer than this count as overlapping, so that
   polygons that only come near each other still go through the exact set operation. */
#define HG_UNION_BOX_GAP 0.01

/* Union of polygon sets, band rules: a hole must lie this far beyond the band's current end
   before that end moves to it. */
#define HG_UNION_BAND_SLACK 0.0001

/* Union of polygon sets, band clip: the clip rectangle reaches this far beyond the surface in y
   (below 0 and above the width), starts at this x on the left for the rightward band and ends
   this far beyond the longest surface on the right for the leftward band. */
#define HG_UNION_CLIP_Y_MARGIN 50.0
#define HG_UNION_CLIP_LEFT_X (-250.0)
#define HG_UNION_CLIP_RIGHT_MARGIN 50.0

/* Union of polygon sets: the pieces left when a hole is cut out of a polygon are cleaned of
   small corners; the corner area is the smaller of this share of the piece's area and the
   absolute limit, and corners sharper than the angle (radians) are spikes. */
#define HG_UNION_CLEAN_AREA_SHARE 0.1
#define HG_UNION_CLEAN_AREA_LIMIT 0.005
#define HG_UNION_CLEAN_ANGLE 0.005

/* Convex decomposition: an inner angle must exceed pi by more than this to count as reflex, so
   that the straight vertices a cut leaves behind (pi up to rounding) are not cut again. */
#define HG_REFLEX_SLACK 1e-9

/* Visibility walk: edges flatter than this in y give no crossing of the start ray; points
   within this in x and y coincide, and a cross product within it puts a point on a sight
   line. */
#define HG_VISIBILITY_FLAT 1e-9

#endif
