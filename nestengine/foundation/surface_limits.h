/*
 * surface_limits.h: the size of the fabric surface of the current request.
 *
 * Request validation sets both values from the request; the geometric routines of the lower
 * layers (the band clip of the union of polygon sets, for one) read them, so they live here
 * rather than with the validation that writes them.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_SURFACE_LIMITS_H
#define VESTAMO_NESTENGINE_FOUNDATION_SURFACE_LIMITS_H

extern double current_surface_width;   /* width of the surface (y extent); 148.0 at load */
extern double max_surface_length;      /* longest surface length (x extent); 20000.0 at load */

#endif
