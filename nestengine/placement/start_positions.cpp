/*
 * start_positions.cpp: the yield increment of the start positions.
 */
#include "nestengine/placement/start_positions.h"

double g_yield_step = 0.1;
