/*
 * join_polygons_by_bridge.cpp: the bridge join (provisional, see the header).
 */
#include "nestengine/foundation/join_polygons_by_bridge.h"

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/placement/pass_number.h"

int32_t join_polygons_by_bridge(double *aPointsA, int32_t reservedA, int32_t nCountA,
                                double *aPointsB, int32_t reservedB, int32_t nCountB,
                                int32_t reservedFlag, double **paOutPoints, double **paOutAngles,
                                int32_t *pnOutCount, double max_distance, int32_t *pJoined) {
  NEST_COUNT_CALL();
  (void)aPointsA, (void)reservedA, (void)nCountA, (void)aPointsB, (void)reservedB,
      (void)nCountB, (void)reservedFlag, (void)max_distance;
  if (paOutPoints) *paOutPoints = nullptr;
  if (paOutAngles) *paOutAngles = nullptr;
  if (pnOutCount) *pnOutCount = 0;
  if (pJoined) *pJoined = 0;
  append_error_entry("join_polygons_by_bridge", dl, nCallCount,
                     "(PROVISIONAL): the bridge join is not built yet.");
  return 99;
}
