/*
 * stencil_shapes.cpp: shape comparison of two stencil outlines (provisional, see
 * stencil_shapes.h).
 */
#include "nestengine/foundation/stencil_shapes.h"

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/pass_number.h"

int32_t compare_stencil_shapes(const ShapeOutline *pFirst, const ShapeOutline *pSecond,
                               int32_t *pFlag, double *pAngle, double *pOverlap,
                               double *pAreaRatio, double *pScaleRatio, double *pScore) {
  NEST_COUNT_CALL();
  (void)pFirst;
  (void)pSecond;
  if (pFlag != nullptr) *pFlag = 0;
  if (pAngle != nullptr) *pAngle = 0.0;
  if (pOverlap != nullptr) *pOverlap = -1e99;
  if (pAreaRatio != nullptr) *pAreaRatio = -1e99;
  if (pScaleRatio != nullptr) *pScaleRatio = -1e99;
  if (pScore != nullptr) *pScore = -1e99;
  append_error_entry("compare_stencil_shapes", dl, nCallCount,
                     "shape comparison not available in this build");
  return 99;
}
