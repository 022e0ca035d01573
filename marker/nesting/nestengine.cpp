/*
 * nestengine.cpp: marker's set-up of the nesting engine (nestengine.h).
 */
#include "marker/nesting/nestengine.h"

#include "nestengine/placement/nesting_api.h"

void installNestEngine(void) { textile_nesting_api_set_mode(1); }
