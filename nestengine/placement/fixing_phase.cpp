/*
 * fixing_phase.cpp: the fixing-phase controller's state.
 */
#include "nestengine/placement/fixing_phase.h"

#include <stddef.h>

int32_t g_fix_request = 0;
int32_t g_fix_phase = FIX_PHASE_FREE;
int32_t g_fix_active = 0;
int32_t g_fix_cut_strip = -1;
double g_strip_width = 0.0;
int32_t g_fixed_count = 0;
FixRememberedEntry *g_fix_remembered = NULL;
int32_t g_fix_remembered_count = 0;
