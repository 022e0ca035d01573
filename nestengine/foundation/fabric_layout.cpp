/* fabric_layout.cpp: the fabric layout of the current request, with its values at load. */
#include "nestengine/foundation/fabric_layout.h"

int32_t layer_type = 0;
int32_t surface_pattern = 0;
double g_rapport_x = 0.0, g_rapport_y = 0.0;
double g_rapport_offset_x = 0.0, g_rapport_offset_y = 0.0;
int32_t nest_request_number = 0;
