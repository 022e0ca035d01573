/*
 * hodo_cache.h: the hodographs kept for the current request, between pairs of stencils and
 * against the surface obstacles.
 *
 * PROVISIONAL: the cache comes with the hodograph computation of pairs of placed outlines.
 * Until then nothing is ever kept, so there is nothing to free: hodo_cache_free does nothing
 * and returns 0. The run's clean-up already calls it at the place where the cache goes.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_HODO_CACHE_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_HODO_CACHE_H

#include <stdint.h>

int32_t hodo_cache_free(void);  /* frees every kept hodograph; 0 */

#endif
