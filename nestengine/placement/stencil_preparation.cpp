/*
 * stencil_preparation.cpp: preparation and result transfer (see stencil_preparation.h).
 */
#include "nestengine/placement/stencil_preparation.h"

#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/hodographs/pattern_links.h"
#include "nestengine/placement/nesting_main.h"
#include "nestengine/placement/nesting_request.h"

int32_t prepare_stencils(void) {
  /* On patterned fabric the pattern relations become pattern links; contradicting relations
     fail the request. */
  if (surface_pattern != 0 && prepare_pattern_links() != 0) return 9;
  return 0;
}

int32_t transfer_results(int32_t *pPlaced, double *pX, double *pY, double *pRotation,
                         int32_t *pFlip, double *pLength1, double *pLength2, double *pYield) {
  (void)pX;
  (void)pY;
  (void)pRotation;
  (void)pFlip;
  for (int32_t i = 0; i < nest_request.polygon_count; i++) pPlaced[i] = 0;
  /* Placement record 1 has no entries until stencil insertion exists, so no polygon is
     marked placed and no translation, rotation or flip is written. */
  if (pLength1) *pLength1 = loop_marker_length[0];
  if (pLength2) *pLength2 = layer_type == 2 ? loop_marker_length[1] : 0.0;
  if (pYield) *pYield = loop_yield;
  return 0;
}
