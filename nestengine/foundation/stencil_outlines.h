/*
 * stencil_outlines.h: the outlines the engine derives from a stencil's request outline (kind 0),
 * and the values computed from them.
 *
 *   KBF outline (kind 1)    every arc edge replaced by straight segments that keep the material
 *                           inside: an outward arc (negative bulge on a clockwise outline) by
 *                           tangents around it, an inward one by chords (on a hole the other
 *                           way round; the sides follow the way the outline runs); then cleaned
 *                           and oriented clockwise. One per kind-0 outline, slot by slot.
 *   GP outline (kind 2)     the KBF outline reduced by vbt to about 50 vertices, growing only
 *                           (mode 1), within an area budget of 1 % of the stencil's area; slot 5
 *                           holds one reduced outline per KBF hole (shrunk, so the material
 *                           grows there too).
 *   frame outlines (7, 8)   the equidistant outline at the frame distance of the KBF (kind 7) or
 *                           GP (kind 8) outline, lightly reduced.
 *   extremes                slots 0 to 3 per kind (slot 0 with the outward arcs), 7 the slot-0
 *                           box widened by the frame distance, 8 and 9 the frame outlines.
 *   EQD sets                points at equal steps along the closed KBF outline.
 *   enclosing circle        the smallest circle around the GP outline.
 *
 * Validation builds KBF and GP for every stencil right after kind 0, then the extremes; the
 * placement code builds frames and EQD sets later. The first argument of the builders selects
 * the stencils; 2 (the stencil given) is the only selection the engine uses, and it is not read.
 *
 * Owns nothing but call counters: the outlines belong to the stencil records (stencil.h). The
 * reduction is vertex_reduction.h, the offset equidistant_outline.h, the arcs bulge_arcs.h.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_STENCIL_OUTLINES_H
#define VESTAMO_NESTENGINE_FOUNDATION_STENCIL_OUTLINES_H

#include <stdint.h>

/* KBF outline. */
#define KBF_CHORD_TOLERANCE 0.01     /* largest distance of the segments from an arc */
#define KBF_TWO_VERTEX_ARC_POINTS 3  /* chords of a two-vertex outline's arc: at most 3 points */
#define KBF_CLEAN_SPIKE_AREA 0.1     /* clean_polygon tolerances after the arcs are replaced */
#define KBF_CLEAN_SPIKE_ANGLE 0.017
#define KBF_CLEAN_CORNER_AREA 0.01
#define KBF_STRAIGHT_EXP_CONVEX 6    /* remove_straight_vertices: within 1e-6 of pi below it */
#define KBF_STRAIGHT_EXP_REFLEX 3    /* ... and within 1e-3 above it */
#define KBF_REPAIR_TOLERANCE 0.001   /* the clean-up once more when the outline crosses itself */

/* GP outline. */
#define GP_AREA_BUDGET_SHARE 0.01    /* the reduction may add 1 % of the stencil's area */
#define GP_TARGET_COUNT 50           /* the vertex count aimed at */
#define GP_FLOOR_COUNT 8             /* the budget pass never goes below this */
#define GP_LATE_BUDGET_SHARE 0.2     /* a last pass spends up to 20 % of the budget */
#define GP_NEAR_STRAIGHT_LOW 3.139847  /* pi - 0.1 degrees: a vertex angle in this band is */
#define GP_NEAR_STRAIGHT_HIGH 3.143338 /* nearly straight and is worth a vertex */
#define GP_CLEAN_SPIKE_AREA 10.0     /* the final clean_polygon */
#define GP_CLEAN_SPIKE_ANGLE 0.087266 /* 5 degrees */
#define GP_CLEAN_CORNER_SHARE 0.001  /* corner area: this share of the KBF area, at most 1.0 */
#define GP_HOLE_AREA_SHARE 0.05      /* a hole may lose 5 % of its area ... */
#define GP_HOLE_STEP_SHARE 0.025     /* ... in steps of at most 2.5 % */
#define GP_HOLE_TARGET_COUNT 6

/* Frame outlines: the reduction may add this share of the offset outline's area. */
#define FRAME_KBF_AREA_SHARE 0.001
#define FRAME_GP_AREA_SHARE 0.01

/* Option bits of erzeuge_rahmen_umrisse. */
#define FRAME_FROM_KBF 2             /* bit 1: kind 7 from the KBF outline */
#define FRAME_FROM_GP 4              /* bit 2: kind 8 from the GP outline */

/* The builders; stencil k in 1..stencil_count. All return 0, 9 for a stencil number out of
   range (nothing changed), 99 when memory is short (the slots being built are then empty or
   partly filled, never dangling). */
int32_t erzeuge_kbf_umrisse(int32_t selection, int32_t k);
int32_t erzeuge_gp_umriss(int32_t selection, int32_t k);  /* also the enclosing circle */
int32_t set_enclosing_circles(int32_t selection, int32_t k);

/* Extremes slots 0 to 3 of every stencil; settles the stencil's `area` (the KBF area while it
   is still unset) and copies it into the kind-0 outline. Returns 0. */
int32_t compute_stencil_extremes(void);

/* The frame outlines asked for by options (FRAME_FROM_KBF, FRAME_FROM_GP; the placement code
   passes 6) at the frame distance, half the run's stencil spacing; their extremes into slots 8
   and 9, and slot 7. Returns 0, or 99 when an equidistant outline cannot be formed (that target
   stays one empty outline and nothing after it is built). */
int32_t erzeuge_rahmen_umrisse(int32_t selection, int32_t k, int32_t options);

/* Appends one EQD set of n = trunc(-negated_count) points at the step perimeter / -negated_count
   along the closed KBF outline (source 2 names the KBF outline, the only source there is).
   Returns 0; 9 for a stencil out of range, a source other than 2, fewer than one point or no
   KBF outline (nothing appended); 99 when memory is short (nothing appended). */
int32_t erzeuge_eqd_umrisse(int32_t selection, int32_t k, int32_t source, double negated_count);

#endif
