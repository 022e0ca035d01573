// Runs a test request's validation alone, without the rest of textile_nesting_api, so a test can
// inspect the stencil table it leaves (free_engine_data releases it). Findings go to the given
// callback. For the placement tests only: the library's own test sees just the C interface.
#ifndef VESTAMO_NESTENGINE_PLACEMENT_TESTS_VALIDATE_DIRECTLY_H
#define VESTAMO_NESTENGINE_PLACEMENT_TESTS_VALIDATE_DIRECTLY_H

#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/placement/request_validation.h"
#include "validation_fixtures.h"

namespace valfix {

inline int32_t validate_directly(Request &r, NestErrorMessageCallback onFinding,
                                 int32_t adaption = 1) {
  r.prepare();
  nest_request = NestRequestState{
      r.aPolys.data(), r.aCounts.data(), r.aRotation.data(), r.aFlips.data(),
      r.aTolerance.data(), r.aGroups.empty() ? nullptr : r.aGroups.data(),
      (int32_t)r.aShapes.size(), r.surface_width, r.surface_pattern, r.x_rapport, r.y_rapport,
      r.layer_type, r.length_option, r.aHoles.empty() ? nullptr : r.aHolePtrs.data(),
      r.aHoles.empty() ? nullptr : r.aHoleCounts.data(), (int32_t)r.aHoles.size(),
      r.product_type, r.product_pieces, r.combi, r.allowed_time, r.termination_yield,
      r.aConstraints.empty() ? nullptr : r.aConstraints.data(), (int32_t)r.aConstraints.size()};
  error_message_callback = onFinding;
  reset_engine_globals(0);
  return validate_request(nullptr, nullptr, r.x_offset, r.y_offset, adaption);
}

}  // namespace valfix

#endif
