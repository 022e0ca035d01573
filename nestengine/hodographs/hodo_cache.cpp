/*
 * hodo_cache.cpp: release of the kept hodographs (none are kept yet).
 */
#include "nestengine/hodographs/hodo_cache.h"

int32_t hodo_cache_free(void) { return 0; }
