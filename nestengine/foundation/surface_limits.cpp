/* surface_limits.cpp: the surface size of the current request, with its values at load. */
#include "nestengine/foundation/surface_limits.h"

double current_surface_width = 148.0;
double max_surface_length = SURFACE_LENGTH_AT_LOAD;
double requested_surface_length = 0.0;
SurfaceBox g_surface_box = {0.0, 0.0, 0.0, 0.0, 0.0};
int32_t g_surface_border_count = 0;
