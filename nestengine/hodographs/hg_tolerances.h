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

/* Solution space, layer type 2: the band limits are drawn as horizontal lines from this x on
   the left to this far beyond the longest surface on the right. */
#define HG_SPACE_BAND_LEFT_X (-500.0)
#define HG_SPACE_BAND_RIGHT_MARGIN 300.0
/* Solution space: a hole belongs to the piece whose outline holds its first vertex within
   this boundary tolerance (exponent); the bottom draw of left/right stencils tests its y
   against the holes with the same tolerance. */
#define HG_SPACE_HOLE_EXPONENT 6

/* Position in the solution space: a range end holding this value marks a range that is no
   longer allowed; a draw over no allowed range returns it. */
#define HG_POS_INVALID (-1000000.23456)
/* Position in the solution space: y of the fallback position at the surface's right end when
   no region is usable. */
#define HG_POS_FALLBACK_Y 50.0
/* Position in the solution space: the extents of a stencil turned to within this of a
   multiple of pi/2 come from its stored extremes. */
#define HG_POS_QUARTER_TURN 1e-5
/* Position in the solution space: a range shorter than this is one point. */
#define HG_POS_POINT_RANGE 1e-6
/* Truncated exponential weights: beyond this exponent the weight is taken as 0 (or the tail
   as infinite), so that exp() neither underflows into rounding noise nor overflows. */
#define HG_POS_EXP_LIMIT 700.0
/* Position in the solution space: the vertical scan line reaches this far below 0 and above
   the width; the snap's clip rectangles and clip line reach this far (as the band clip of the
   union of polygon sets), and the clip rectangles reach these x beyond the surface. */
#define HG_POS_SCAN_MARGIN 500.0
#define HG_POS_SNAP_Y_MARGIN 50.0
#define HG_POS_SNAP_LEFT_X (-100.0)
#define HG_POS_SNAP_RIGHT_MARGIN 100.0
/* Position in the solution space: redraws of a y that falls into a hole end after this many
   tries with "no position", so that holes covering the whole segment cannot hang the search. */
#define HG_POS_HOLE_REDRAWS 1000

/* Cutting at narrow places: the shortest gap must be this much narrower than the best so far;
   a gap's foot must lie this far (radians) inside the angle at its vertex; edges shorter than
   the short-edge length let the angle test look one vertex further. */
#define HG_NECK_SLACK 0.001
#define HG_NECK_ANGLE_SLACK 0.001
#define HG_NECK_SHORT_EDGE 0.1
/* Cutting at narrow places: the pieces are cleaned with all four passes, spikes sharper than
   the angle (radians, 5 degrees) below the spike area and corners below the corner area. */
#define HG_NECK_CLEAN_SPIKE_AREA 10.0
#define HG_NECK_CLEAN_SPIKE_ANGLE 0.087266
#define HG_NECK_CLEAN_CORNER_AREA 1.0

#endif
