/*
 * pass_number.cpp: storage of the engine's pass number (see pass_number.h).
 */
#include "nestengine/foundation/pass_number.h"

int32_t dl = 0;
