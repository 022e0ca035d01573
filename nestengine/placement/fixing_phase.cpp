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

int32_t fixing_phase_control(PlacementRec *pPlaz, int32_t improved, double run_yield,
                             double length, double length2, int32_t unplaced,
                             uint32_t option_mask, double *pOutX) {
  /* Free search until the controller's strategies are in place: nothing is fixed. */
  (void)pPlaz;
  (void)improved;
  (void)run_yield;
  (void)length;
  (void)length2;
  (void)unplaced;
  (void)option_mask;
  if (pOutX != NULL) *pOutX = 1e99;
  return 0;
}
