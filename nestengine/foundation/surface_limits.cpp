/* surface_limits.cpp: the surface size of the current request, with its values at load. */
#include "nestengine/foundation/surface_limits.h"

double current_surface_width = 148.0;
double max_surface_length = 20000.0;
double g_surface_box[5] = {0.0, 0.0, 20000.0, 148.0, 20000.0 * 148.0};
