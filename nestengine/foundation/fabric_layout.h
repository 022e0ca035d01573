/*
 * fabric_layout.h: how the fabric of the current request is laid and patterned.
 *
 * Request validation sets both values from the request (nesting_request.h); the stencil table
 * reads the layer type to tell overlap partners, so they live here rather than with the
 * validation that writes them.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_FABRIC_LAYOUT_H
#define VESTAMO_NESTENGINE_FOUNDATION_FABRIC_LAYOUT_H

#include <stdint.h>

extern int32_t layer_type;        /* the validated layer type of the current request */
extern int32_t surface_pattern;   /* the validated surface pattern */

#endif
