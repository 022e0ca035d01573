/*
 * proximity_growth.cpp: the proximity accumulators of a run.
 */
#include "nestengine/hodographs/proximity_growth.h"

double proximity_growth_sum = 0.0;
double proximity_growth_max = 0.0;
