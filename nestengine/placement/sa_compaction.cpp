/*
 * sa_compaction.cpp: the annealing compaction (provisional, see sa_compaction.h).
 */
#include "nestengine/placement/sa_compaction.h"

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/pass_number.h"

int32_t sa_compaction_main(PlacementRec *pPlaz, double *pLength, double *pLength2,
                           int32_t steps, int32_t mode) {
  NEST_COUNT_CALL();
  (void)pPlaz;
  (void)pLength;
  (void)pLength2;
  (void)steps;
  (void)mode;
  append_error_entry("sa_compaction_main", dl, nCallCount, "annealing compaction not available");
  return 0;
}
