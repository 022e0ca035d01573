/*
 * simultaneous_rotation.cpp: groups of copies that turn together (provisional, see
 * simultaneous_rotation.h).
 */
#include "nestengine/foundation/simultaneous_rotation.h"

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/pass_number.h"

int32_t assign_simultaneous_rotation_groups(void) {
  NEST_COUNT_CALL();
  for (int32_t k = 1; k <= stencil_count; k++) {
    const StencilRec *p = &stencil_table[k];
    for (int32_t i = 0; i < p->relation_count; i++) {
      if (p->relations[i].type != RELATION_SIMULTANEOUS_ROTATION) continue;
      append_error_entry("assign_simultaneous_rotation_groups", dl, nCallCount,
                         "simultaneous rotation groups not available in this build");
      return 99;
    }
  }
  return 0;
}
