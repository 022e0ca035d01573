/*
 * clean_polygon.cpp: the outline cleaning (provisional, see the header).
 */
#include "nestengine/foundation/clean_polygon.h"

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/placement/pass_number.h"

int32_t clean_polygon(double *aPoints, double *aAngles, int32_t *pnCount, int32_t options,
                      int32_t mode, double spike_area, double spike_angle, double corner_area) {
  NEST_COUNT_CALL();
  (void)aPoints, (void)aAngles, (void)pnCount, (void)options, (void)mode, (void)spike_area,
      (void)spike_angle, (void)corner_area;
  append_error_entry("clean_polygon", dl, nCallCount,
                     "(PROVISIONAL): the outline cleaning is not built yet.");
  return 99;
}
