/*
 * surface_limits.h: the size of the fabric surface of the current request.
 *
 * Request validation sets the width and length from the request, the run preparation the
 * box; the geometric routines of the lower layers (the band clip of the union of polygon sets,
 * the splice-mark checks) read them, so they live here rather than with their writers.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_SURFACE_LIMITS_H
#define VESTAMO_NESTENGINE_FOUNDATION_SURFACE_LIMITS_H

extern double current_surface_width;   /* width of the surface (y extent); 148.0 at load */
extern double max_surface_length;      /* longest surface length (x extent); 20000.0 at load */
/* The surface box of the current run: minimum x, minimum y, maximum x (the length bound),
   maximum y (the width) and its area; the run preparation sets it. (0, 0, 20000, 148) at load. */
extern double g_surface_box[5];

#endif
