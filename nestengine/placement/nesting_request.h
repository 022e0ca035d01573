/*
 * nesting_request.h: the engine's request state, as the rest of the engine reads it.
 *
 * textile_nesting_api copies the caller's scalar arguments and array pointers here at the start
 * of every request (the two rapport offsets are not kept) and sets the three callback slots.
 * The arrays stay the caller's: the engine reads the input arrays and writes only the output
 * arrays, in the steps the interface names. The validated values are the globals layer_type
 * and surface_pattern of fabric_layout.h and those of request_validation.h.
 *
 * Also here: the switches that the small exports leave for the next request, and the run
 * limits that the tuning step of a full request sets.
 *
 * Owns these globals; the public interface and its layouts are nesting_api.h.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_NESTING_REQUEST_H
#define VESTAMO_NESTENGINE_PLACEMENT_NESTING_REQUEST_H

#include <stdint.h>

#include "nestengine/foundation/fabric_layout.h"  /* layer_type, surface_pattern */
#include "nestengine/placement/nesting_api.h"

typedef struct NestRequestState {
  const double *const *polygons;      /* per polygon 2n doubles */
  const int32_t *vertex_counts;
  const double *rotation_steps;       /* degrees */
  const int32_t *flips;
  const double *rotation_tolerances;  /* degrees */
  const int32_t *placement_groups;    /* may be null */
  int32_t polygon_count;
  double surface_width;
  int32_t surface_pattern;            /* 0 none, 1 stripes, 2 checks */
  double x_rapport, y_rapport;
  int32_t layer_type;                 /* 0 open, 1 F, 2 D, 3 T */
  int32_t length_option;
  const double *const *surface_holes;
  const int32_t *surface_hole_counts;
  int32_t surface_hole_count;
  int32_t product_type;
  int32_t product_pieces;
  int32_t marker_combi_type;          /* 0 chain, 1 gear, 2 mix (validated: g_marker_combi) */
  double allowed_time;                /* seconds */
  double termination_yield;           /* percent; not above 0: see the target lengths */
  const NestConstraint *constraints;
  int32_t constraint_count;
} NestRequestState;

extern NestRequestState nest_request;
/* nest_request_number (raised once per request): fabric_layout.h */

/* Callback slots of the current request (null: not set); the second is
   g_cb_intermediate_solution. */
extern NestManualInterrupt manual_interrupt_callback;
extern NestIntermediateSolution intermediate_solution_callback;

/* Switches kept between requests. */
extern int32_t nest_run_mode;              /* 1 runs the placement; initially 1 */
extern int32_t vertex_number_adaption;     /* 1 on; initially 1 */

/* Run limits set by the tuning step of a full request. */
extern double nest_time_limit;             /* seconds */
extern int32_t nest_iteration_limit;
extern double nest_stop_yield;             /* percent */
extern double nest_target_length[2];       /* lanes 1 and 2 */

#endif
