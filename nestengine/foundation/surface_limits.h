/*
 * surface_limits.h: the size of the fabric surface of the current request.
 *
 * Request validation sets the width and length from the request, the run preparation the
 * box; the geometric routines of the lower layers (the band clip of the union of polygon sets,
 * the splice-mark checks) read them, so they live here rather than with their writers.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_SURFACE_LIMITS_H
#define VESTAMO_NESTENGINE_FOUNDATION_SURFACE_LIMITS_H

#include <stdint.h>

extern double current_surface_width;   /* width of the surface (y extent); 148.0 at load */
extern double max_surface_length;      /* longest surface length (x extent); 20000.0 at load */
/* The length the host gave for its requests (textile_nesting_set_surface_length); 0: none,
   the requests get SURFACE_LENGTH_AT_LOAD. Validation sets max_surface_length from it. */
extern double requested_surface_length;
#define SURFACE_LENGTH_AT_LOAD 20000.0
/* The surface box of the current run; the run preparation sets it, all 0.0 at load. */
typedef struct SurfaceBox {
  double min_x, min_y;     /* 0.0, 0.0 */
  double max_x, max_y;     /* the length bound, g_surface_width */
  double area;             /* length bound x width */
} SurfaceBox;
extern SurfaceBox g_surface_box;
/* The surface records (stencil_table.h) in use as the hodograph routines' surface borders; the
   run preparation writes records 1 and 2 and sets 2. 0 at load. */
extern int32_t g_surface_border_count;

#endif
