/*
 * box_reference.cpp: the reference point of a wanted bounding box.
 */
#include "nestengine/hodographs/box_reference.h"

#include <math.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tolerances.h"

/* Angles this close to a quarter turn are taken as that quarter turn. */
#define QUARTER_SNAP 1e-5

// Computes where an entry's reference point must lie for its turned and flipped box to touch
// wanted edges. The angle is snapped first, so rounding noise near a quarter turn doesn't matter
// and nearly a full turn becomes 0; the box extremes at that angle then give the shift.
static double snapped_angle(double angle) {
  if (angle <= 0.0) return 0.0;
  static const double aQuarter[] = {0.0, NEST_HALF_PI, NEST_PI, 1.5 * NEST_PI, NEST_TWO_PI};
  for (double q : aQuarter)
    if (fabs(angle - q) < QUARTER_SNAP) return q == NEST_TWO_PI ? 0.0 : q;
  return angle;
}

int32_t ref_point_for_box(const PlacementRec *p, int32_t e, int32_t flip, double angle,
                          double x_left, double x_right, double y_bottom, double y_top,
                          double *pPosition) {
  NEST_COUNT_CALL();
  if (!p || !p->stencil || !pPosition || e < 1 || e > p->count) return 9;
  int32_t k = p->stencil[e];
  if (k < 1 || k > stencil_count) return 9;
  const StencilRec *s = &stencil_table[k];
  double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
  bestimme_extremwerte_einer_flip_dreh_schabl(k, flip, snapped_angle(angle), EXTREMES_REQUEST,
                                              nullptr, &xmin, &xmax, &ymin, &ymax, nullptr,
                                              nullptr);
  // The shift that moves the box edge is added to the reference point: with ref_x 5, xmin 2 and
  // x_left 10 the result is 13. The right edge counts only when x_left is no limit.
  pPosition[0] = x_left < NEST_NO_LIMIT ? s->ref_x + (x_left - xmin) : s->ref_x + (x_right - xmax);
  pPosition[1] =
      y_bottom < NEST_NO_LIMIT ? s->ref_y + (y_bottom - ymin) : s->ref_y + (y_top - ymax);
  return 0;
}
