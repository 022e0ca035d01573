/*
 * constraint_data.cpp: the request's global constraint data (provisional, see
 * constraint_data.h).
 */
#include "nestengine/foundation/constraint_data.h"

int32_t grain_partner_mode = 2;

int32_t reset_request_constraint_data(void) {
  grain_partner_mode = 2;
  return 0;
}

/* Nothing fills the lists yet: there is nothing to free. */
int32_t free_request_constraint_lists(void) { return 0; }
int32_t dyn_para_tune_free(void) { return 0; }
int32_t free_constraint_buffers(void) { return 0; }
