/*
 * stencil_analysis.h: the relations between the stencils of a request that the placement
 * relies on: the area order, net areas and fill ratios, normalised rotation ranges, partner
 * names resolved to numbers, groups of stencils of the same shape, pairs of similar shapes and
 * their classes, the kinds of fixed positions, the run's stencil distance, and the lookup of a
 * stencil by name. analyse_stencil_set runs all of it once per request, after the outlines and
 * extremes of every stencil are built.
 *
 * Owns nothing beyond what it writes into the stencil records (stencil_table.h) and the run's
 * distance value. The strip closure is common_strips.h; the containment of stencils in one
 * another containment_pairs.h; the shape comparison and the rotation groups belong to the
 * placement (stencil_shapes.h, simultaneous_rotation.h).
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_STENCIL_ANALYSIS_H
#define VESTAMO_NESTENGINE_FOUNDATION_STENCIL_ANALYSIS_H

#include <stdint.h>

#include "nestengine/foundation/intervals.h"

/* Key of the lookup by name */
typedef struct StencilNameKey {
  const char *name;              /* the name looked for */
  const IntervalList *rotations; /* the rotation list the stencil must have; null never
                                    matches */
} StencilNameKey;

/* One group of stencils whose shape resembles this one's, named by its head (pair_fits, sorted
   by partner) */
typedef struct PairFitEntry {
  int32_t partner;      /* the other stencil */
  int32_t flag;         /* the shape comparison's flag */
  double angle;         /* radians: the partner's turn that fits best */
  double overlap;       /* overlap ratio */
  double area_ratio;    /* smaller over larger area */
  double scale_ratio;   /* smaller over larger axis factor */
  double score;         /* combined rating */
} PairFitEntry;

/* Places of the stencil distances among the run-level geometry values (run_geometry,
   stencil_table.h): the spacings in x and in y, which no request input sets, and the run's
   distance value derived from them. */
enum RunDistanceValue {
  RUN_DISTANCE_X = 1,
  RUN_DISTANCE_Y = 2,
  RUN_DISTANCE_MAX = 3
};
/* A spacing at or above this is open and does not count */
#define RUN_DISTANCE_OPEN 1e20

/* A fixed position's y band must be at least this much higher than the stencil for the
   stencil to fit it at any angle */
#define FIXED_BAND_SLACK 0.001

/* Longest name the lookup compares (stencil names have at most 31 characters) */
#define STENCIL_NAME_KEY_SIZE 128

/* The stencil whose name equals the key's name after trailing blanks and line feeds are cut
   from the key, and whose rotation list equals the key's; 0 for a null or empty name, -1 when
   none matches ("Schablonennamen nicht gefunden" is recorded). */
int32_t bestimme_schabl_nr_aus_name(const StencilNameKey *pKey);

int32_t order_stencils_by_area(void);      /* stencil_order[1..n] by falling area; 0, or 99
                                              when memory is short (order unchanged) */
int32_t merge_rotation_ranges(IntervalList *pList); /* overlapping or touching neighbours
                                              merged, others put in rising order; returns 0 */
int32_t compute_net_areas(void);           /* area minus the KBF holes; returns 0 */
int32_t compute_fill_ratios(void);         /* area over the slot-0 extremes box; returns 0 */
int32_t resolve_relation_partners(void);   /* partner numbers from partner names; returns 0 */
int32_t build_equal_groups(void);          /* equal_members of every stencil; 0, or 99 when
                                              memory is short */

int32_t build_pair_fits(void);             /* pair_fits of every group leader's group; 0, or
                                              99 when memory is short */
int32_t assign_pair_classes(void);         /* pair_class from the first pair fit; returns 0 */
int32_t settle_fixed_position_kinds(void); /* y_fit 1 and the height class of every entry (the
                                              request's kind stays); returns 0 */
int32_t set_run_distance(void);            /* run_geometry[RUN_DISTANCE_MAX]; returns 0 */

/* The whole analysis in order: net areas, rotation ranges, simultaneous-rotation groups, area
   order, fill ratios, relation partners, equal groups, pair fits, pair classes, the strip
   closure, fixed-position kinds, the run's distance. A step that fails for want of memory ends
   it: returns 0, or 99 when memory is short. A partner name that matches no stencil is
   recorded and leaves that partner at -1; the analysis goes on. */
int32_t analyse_stencil_set(void);

#endif
