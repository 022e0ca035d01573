/* fabric_layout.cpp: the fabric layout of the current request, with its values at load. */
#include "nestengine/foundation/fabric_layout.h"

int32_t layer_type = 0;
int32_t surface_pattern = 0;
