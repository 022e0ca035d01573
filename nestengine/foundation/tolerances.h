/*
 * tolerances.h: every tolerance and sentinel value of the engine's polygon library, in one place.
 *
 * The engine works on plain double points in the length unit of the nesting request. Most
 * routines take a precision exponent k and compare against 10^-k (nest_tolerance); the routines
 * that take no exponent use the fixed values below, each named with the routines that use it.
 * The values are those the engine has always used: its callers (hodographs, placement, the
 * legality tests) were tuned against them, so they are part of the routines' contract and must
 * not be "improved" one by one.
 *
 * This header owns the constants and the table lookup; the routines that compare against them
 * live in their own files.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_TOLERANCES_H
#define VESTAMO_NESTENGINE_FOUNDATION_TOLERANCES_H

#include <stdint.h>

/* Sentinels: 1e99 (and -1e99) stand for "infinite" or "no value" (start values of minimum and
   maximum searches, a line function without a finite value); a limit of 1e98 or more means
   "no limit", which leaves room for arithmetic on the sentinel before it is tested. */
#define NEST_INFINITY 1e99
#define NEST_NO_LIMIT 1e98

#define NEST_PI 3.14159265358979323846
#define NEST_TWO_PI (2.0 * NEST_PI)
#define NEST_HALF_PI (0.5 * NEST_PI)

/* Fixed tolerances of the routines without a precision exponent. */
#define NEST_TOL_COORD 1e-6        /* equal coordinates in the point sort comparators, foot
                                      "outside" test, vertex coincidence in the point-polygon
                                      distance, vertical segments in point_on_segment, "about"
                                      in the rotation interval lists and arc angles */
#define NEST_TOL_LINE_DELTA 1e-9   /* line_y_at_x / line_x_at_y: steeper than this is vertical
                                      (horizontal) and has no finite value */
#define NEST_TOL_LINE_LENGTH 1e-12 /* wo_liegt_p_bzgl_p1p2_auf_g: shortest usable line, and its
                                      margin along x */
#define NEST_ZERO_LENGTH 1e-20     /* segment_intersection: a length of exactly 0 becomes this,
                                      so the parallel test divides by a tiny number, never by 0 */

/* Inside tests, relations, self-intersection, hull, clipping and free intervals. */
#define NEST_TOL_SPIKE 1e-9         /* inner_angles: the two ends of a spike coincide; clipping:
                                       a crossing lies on an edge end or on the last entry */
#define NEST_TOL_TOUCH 1e-3         /* polygons_intersect: contact boxes and contact points;
                                       polygon_relation: box comparisons */
#define NEST_TOL_WEDGE 1e-4         /* ray and wedge classification at a contact, radians */
#define NEST_TOL_RAY_ZERO 1e-9      /* ray_between_rays: the other edge runs along the next
                                       edge */
#define NEST_BOX_MARGIN 0.1         /* edge prefilters of polygons_intersect and
                                       polygon_self_intersection; y window of the inner point */
#define NEST_REPAIR_MARGIN 0.01     /* repair_self_intersections: edge prefilter */
#define NEST_REPAIR_STEP 0.01       /* repair_self_intersections: a touching vertex moves this
                                       far along its edge */
#define NEST_CLIP_MARGIN 0.01       /* clip_segment_by_polygon: edge prefilter in segment mode */
#define NEST_TOL_HULL_TURN 1e-3     /* convex_hull: a candidate angle this close below 2pi is 0 */
#define NEST_TOL_CIRCLE 1e-7        /* enclosing circle: slack in squared distance */
#define NEST_TOL_ANGLE_ZERO 1e-12   /* segment_gap_along_direction: a horizontal segment */
#define NEST_FREE_NUDGE 0.001       /* free intervals: a limit is confirmed this far inside its
                                       interval */
#define NEST_INNER_SCAN 0.49523500912014184  /* bestimme_inneren_punkt: scan height as a share of
                                       the height; an odd value, so that the line rarely runs
                                       through a vertex */

/* Polygon set operations. */
#define NEST_SETOP_ANGLE_SNAP 7       /* walk angles within 10^-7 of 2pi count as 0 (exponent) */
#define NEST_SETOP_ANGLE_EQUAL 1e-9   /* two walk angles closer than this are one direction */
#define NEST_SETOP_AREA_SLACK 0.1     /* plausibility of a result: absolute area slack */
#define NEST_SETOP_UNION_FACTOR 1.00005 /* plausibility of a union: relative slack of its sum */
#define NEST_SETOP_RETRY_SHIFT 0.01   /* each repair moves B this far away from A */

/* Outline cleaning (clean_polygon). */
#define NEST_CLEAN_COINCIDENT 1e-3     /* neighbours closer than this in x and in y are one */
#define NEST_CLEAN_AREA_FLOOR 0.1      /* corner pass: triangles from this area on are never
                                          looked at; also the area bound of a hairline notch */
#define NEST_CLEAN_FULL_TURN 1e-12     /* a spike or notch angle this close to 2pi or 0 */
#define NEST_CLEAN_HAIRLINE 1e-3       /* a notch angle this close to 2pi is a hairline */
#define NEST_CLEAN_NULL_ANGLE 1e-15    /* a predecessor angle below this never keeps a corner */
#define NEST_CLEAN_BOWTIE_MERGE 0.005  /* a bow tie's crossing merges with neighbours this close */
#define NEST_CLEAN_BOWTIE_ANGLE 1e-3   /* ... and goes when its angle is this close to 0 or 2pi */
#define NEST_CLEAN_STRAIGHT 1e-9       /* a vertex this close to pi (radians) is straight */
#define NEST_CLEAN_STRAIGHT_DEG 1e-4   /* ... and on the convex side this close in degrees */

/* Vertex reduction (vbt). */
#define NEST_VBT_SPIKE 1e-6           /* a vertex angle below this is a spike tip */
#define NEST_VBT_SUM_SLACK 0.01       /* corner extension: margin of the angle-sum conditions */
#define NEST_VBT_EXTENSION_RATIO 0.51 /* corner extension: new edge parts over old edges */
#define NEST_VBT_SLIDE_INSET 0.001    /* corner slide: X this far inside the box of C-D */
#define NEST_VBT_CROSS_MARGIN 0.1     /* crossing tests: box prefilter margin */
#define NEST_VBT_ANGLE_SNAP 1e-4      /* a recomputed angle this close below 2pi is 0 */
#define NEST_VBT_ANGLE_SNAP_FINE 1e-12 /* an updated angle this close to 2pi is 0 */

/* 10^-k for k = 0 to 20. */
extern const double tolerance_table[21];

/* 10^-k: from the table for k in 0..20, computed for any other k, so that an unusual exponent
   from a caller never reads outside the table. */
double nest_tolerance(int32_t k);

#endif
