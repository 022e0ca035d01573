/*
 * polygon_intersection_points.cpp: the intersection search between two outlines.
 *
 * PROVISIONAL (see the header): both routines only record that they are not built yet and
 * fail. The release of the record is final.
 */
#include "nestengine/foundation/polygon_intersection_points.h"

#include <stdlib.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/placement/pass_number.h"

static const char kNotBuilt[] = "(PROVISIONAL): the intersection search is not built yet.";

int32_t polygon_intersection_points(const double *aPointsA, int32_t nCountA,
                                    const double *aPointsB, int32_t nCountB, int32_t options,
                                    double **paA, int32_t **paAMap, int32_t *pnA, double **paB,
                                    int32_t **paBMap, int32_t *pnB, double **paX,
                                    int32_t **paXToA, int32_t **paXToB, int32_t *pk) {
  NEST_COUNT_CALL();
  (void)aPointsA, (void)nCountA, (void)aPointsB, (void)nCountB, (void)options;
  if (paA) *paA = nullptr;
  if (paAMap) *paAMap = nullptr;
  if (pnA) *pnA = 0;
  if (paB) *paB = nullptr;
  if (paBMap) *paBMap = nullptr;
  if (pnB) *pnB = 0;
  if (paX) *paX = nullptr;
  if (paXToA) *paXToA = nullptr;
  if (paXToB) *paXToB = nullptr;
  if (pk) *pk = 0;
  append_error_entry("polygon_intersection_points", dl, nCallCount, kNotBuilt);
  return 99;
}

int32_t intersection_is_touch(const double *aP, int32_t nP, const int32_t *aPMap, int32_t iP,
                              const double *aQ, const int32_t *aQMap, int32_t nQ, int32_t iQ,
                              int32_t side, int32_t *pTouch) {
  NEST_COUNT_CALL();
  (void)aP, (void)nP, (void)aPMap, (void)iP, (void)aQ, (void)aQMap, (void)nQ, (void)iQ,
      (void)side;
  if (pTouch) *pTouch = 0;
  append_error_entry("intersection_is_touch", dl, nCallCount, kNotBuilt);
  return 99;
}

void intersection_data_release(IntersectionData *pData) {
  free(pData->aA);
  free(pData->aAMap);
  free(pData->aB);
  free(pData->aBMap);
  free(pData->aX);
  free(pData->aXToA);
  free(pData->aXToB);
  *pData = IntersectionData{};
}
