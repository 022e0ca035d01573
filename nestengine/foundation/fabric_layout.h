/*
 * fabric_layout.h: how the fabric of the current request is laid and patterned.
 *
 * Request validation sets these values from the request (nesting_request.h); the stencil table
 * reads the layer type to tell overlap partners, and the pattern links and the alignment read
 * the repeats, so they live here rather than with the validation that writes them. The request
 * number tells per-request caches of the lower layers that a new request has begun.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_FABRIC_LAYOUT_H
#define VESTAMO_NESTENGINE_FOUNDATION_FABRIC_LAYOUT_H

#include <stdint.h>

/* The run state's g_layer_type and g_pattern_mode. */
extern int32_t layer_type;        /* the validated layer type of the current request */
extern int32_t surface_pattern;   /* the validated surface pattern */
extern double g_rapport_x, g_rapport_y; /* the repeats in force; 0 when not used */
extern double g_rapport_offset_x, g_rapport_offset_y; /* the offsets reduced into [0, repeat):
                                                          the origin of the pattern */
extern int32_t nest_request_number;    /* raised once per request; 0 at load */

#endif
