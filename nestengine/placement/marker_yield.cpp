/* marker_yield.cpp: marker yield and the rotations that fit the width. */
#include "nestengine/placement/marker_yield.h"

#include <math.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/polygon_common_area.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/placement/request_validation.h"

// Computes a marker's yield as covered area over used area. placement_yield walks the entries
// once, summing areas and tracking how far each lane reaches, then takes the obstacles off the
// used area before dividing. marker_yield is the short way for lengths and area already known, and
// leaves obstacles out. Finding the rotations that fit the width is separate: it expands the
// stencil's allowed angles and measures the vertical extent at each.
#define NO_LENGTH (-1e99)
#define ONE_DEGREE 0.017453293

/* The used area of a marker of the two lane lengths. */
static double used_area(double length1, double length2, double width) {
  // Lanes of 100 and 80 at width 150 use 15000 when the longer lane counts, 13500 when their mean
  // does.
  if (layer_type == 2)
    return g_length_max_of_layers ? fmax(length1, length2) * width
                                  : (length1 + length2) * 0.5 * width;
  return length1 * width;
}

/* area / used * 100, 0 when there is no used area to speak of. */
static double yield_of(double area, double used) {
  // The test for a positive used area avoids dividing by zero; the one below turns an overflowed
  // or undefined quotient into 0.
  double y = used > 0.0 ? area / used * 100.0 : 0.0;
  return isfinite(y) ? y : 0.0;
}

int32_t marker_yield(double length1, double length2, double area, double width, double *pYield) {
  NEST_COUNT_CALL();
  *pYield = yield_of(area, used_area(length1, length2, width));
  return 0;
}

/* The share of variant part s in the base stencil it replaces: its net area over the summed
   net areas of its variant's parts (summed as a whole number), times the base's net area. */
static double variant_share(int32_t s) {
  const StencilRec *p = &stencil_table[s];
  if (p->variant_group_count < 1 || p->variant_groups[0].member_count < 1) return 0.0;
  // A part finds its base as the first member of its own first group, and group_index tells which
  // of the base's groups lists its sibling parts.
  int32_t base = p->variant_groups[0].members[0];
  int32_t g = p->variant_groups[0].group_index;
  if (base < 1 || base > stencil_count) return 0.0;
  const StencilRec *b = &stencil_table[base];
  if (g < 0 || g >= b->variant_group_count) return 0.0;
  const StencilVariantGroup *grp = &b->variant_groups[g];
  double sum = 0.0;
  for (int32_t m = 0; m < grp->member_count; m++) {
    int32_t part = grp->members[m];
    if (part < 1 || part > stencil_count) continue;
    // The fraction is cut after every addition, not once at the end: parts of 30.6 and 20.7 sum to
    // 50, not 51. With a base of 100 the first part then gets 30.6 / 50 * 100 = 61.2.
    sum = trunc(sum + stencil_table[part].net_area);
  }
  // Also reached when every part is smaller than 1, as each addition is then cut back to 0.
  if (sum == 0.0) return 0.0;
  return p->net_area / sum * b->net_area;
}

/* The area of the obstacles before the marker's end x1. */
static double obstacle_area_before(double x1, double width) {
  double o = 0.0;
  double right = g_surface_box.max_x;
  // The rest of the surface, from the marker's end to the right edge, with y running from 0 to
  // width.
  double aRight[8] = {right, 0.0, x1, 0.0, x1, width, right, width};
  for (int32_t h = 0; h < surface_obstacle_count; h++) {
    const StencilOutlineRec *ob = &surface_obstacles[h].outline;
    if (!ob->pts || ob->count < 3) continue;
    double xmin = 1e99, xmax = -1e99;
    for (int32_t i = 0; i < ob->count; i++) {
      xmin = fmin(xmin, ob->pts[2 * i]);
      xmax = fmax(xmax, ob->pts[2 * i]);
    }
    double area = ob->area;
    // A stored area that is huge or not a number is measured anew; the negated comparison is what
    // catches the latter.
    if (!(fabs(area) < 1e98)) polygon_signed_area(ob->pts, ob->count, &area);
    area = fabs(area);
    if (xmax <= x1 + 1e-6) {
      o += area;
    } else if (xmin <= x1 + 1e-6 && right > x1) {
      /* Only its part before x1 counts: the obstacle less the rest of the surface. */
      double common = 0.0;
      // With x1 at 100, an obstacle of area 200 that has 80 of it beyond x1 counts 120. If the
      // common area cannot be found, it counts nothing.
      if (polygon_common_area(ob->pts, ob->count, aRight, 4, &common) == 0)
        o += fmax(0.0, area - fabs(common));
    }
  }
  return o;
}

int32_t placement_yield(const PlacementRec *pPlaz, const int32_t *aPlaced,
                        const double *aPositions, const int32_t *aFlips, const double *aAngles,
                        int32_t mode, double *pYield) {
  NEST_COUNT_CALL();
  double W = g_surface_box.max_y;
  double A = 0.0, L1 = NO_LENGTH, L2 = NO_LENGTH;
  // The stored outlines show the placement's own poses, so any pose array passed in rules them
  // out. aPlaced alone does not, since it changes no pose.
  int32_t bOwnOutline = !aPositions && !aFlips && !aAngles;
  for (int32_t j = 1; j <= pPlaz->count; j++) {
    int32_t s = pPlaz->stencil[j];
    if (s < 1 || s > stencil_count) continue;
    const StencilRec *p = &stencil_table[s];
    int32_t bPlaced = aPlaced ? aPlaced[j] : pPlaz->placed[j];
    double xmax = NO_LENGTH, ymax = NO_LENGTH;
    if (bPlaced) {
      // A negative vertex index means no stored extremes; the pose is then measured from the
      // stencil.
      if (bOwnOutline && pPlaz->outline && pPlaz->outline[j] && pPlaz->max_x_vertex[j] >= 0) {
        xmax = pPlaz->outline[j][2 * pPlaz->max_x_vertex[j]];
        ymax = pPlaz->outline[j][2 * pPlaz->max_y_vertex[j] + 1];
      } else {
        const double *pos = aPositions ? &aPositions[2 * j] : &pPlaz->position[2 * j];
        int32_t flip = aFlips ? aFlips[j] : pPlaz->flip[j];
        double angle = aAngles ? aAngles[j] : pPlaz->angle[j];
        double offset[2] = {pos[0] - p->ref_x, pos[1] - p->ref_y};
        bestimme_extremwerte_einer_flip_dreh_schabl(s, flip, angle, EXTREMES_REQUEST, offset,
                                                    nullptr, &xmax, nullptr, &ymax, nullptr,
                                                    nullptr);
      }
    }
    // A variant part stands for a share of its base. With YIELD_ALL the bases count whether placed
    // or not, so parts add 0 or the same fabric would count twice.
    double area = p->variant_role == 1 ? p->net_area
                  : mode == YIELD_PLACED ? variant_share(s) : 0.0;
    if (mode == YIELD_ALL || bPlaced) A += area;
    if (!bPlaced) continue;
    // The top edge picks the lane: with W 200, an entry reaching above 100.1 belongs to the
    // second.
    if (layer_type == 2) {
      if (ymax > W * 0.5 + 0.1) L2 = fmax(L2, xmax);
      else L1 = fmax(L1, xmax);
    } else {
      L1 = fmax(L1, xmax);
      L2 = fmax(L2, xmax);
    }
  }
  // Without a placed entry there is no length to divide by, so even YIELD_ALL gives 0 here.
  if (L1 <= NO_LENGTH && L2 <= NO_LENGTH) {
    *pYield = 0.0;  /* nothing placed */
    return 0;
  }
  /* A lane with nothing in it has length 0. */
  if (L1 <= NO_LENGTH) L1 = 0.0;
  if (L2 <= NO_LENGTH) L2 = 0.0;
  // Area 12000 at length 100 and width 150, with obstacles of 500, is 12000 / 14500, or about 82.8
  // percent.
  double U = used_area(L1, L2, W) - obstacle_area_before(L1, W);
  *pYield = yield_of(A, U);
  return 0;
}

// k is used as an index unchecked, so it must be a valid stencil number. The outputs are cleared
// first, so a failing call leaves a null list and count 0.
int32_t fitting_rotation_angles(int32_t k, double width, double **ppAngles, int32_t *pCount) {
  NEST_COUNT_CALL();
  if (ppAngles) *ppAngles = nullptr;
  if (pCount) *pCount = 0;
  int32_t bList = ppAngles != nullptr && pCount != nullptr;
  const StencilRec *p = &stencil_table[k];
  double *aAll = nullptr;
  int32_t nAll = 0;
  if (intervals_expand(&p->rot_intervals, ONE_DEGREE, 0, &aAll, &nAll) != 0) return 1;
  double *aFit = nullptr;
  int32_t nFit = 0, bAny = 0, bShort = 0;
  const StencilOutlineRec *base = p->base_contour;
  double *aCopy = nullptr;
  if (base && base->pts && base->count > 0) {
    aCopy = (double *)ne_malloc((size_t)base->count * 2 * sizeof(double));
    if (!aCopy) bShort = 1;
  }
  for (int32_t i = 0; i < nAll && !bShort; i++) {
    double extent;
    if (!base || !base->pts || base->count < 1) {
      bestimme_extremwerte_einer_flip_dreh_schabl(k, 0, aAll[i], EXTREMES_REQUEST, nullptr,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  &extent);
    } else {
      // Each angle starts again from the unrotated contour, since the rotation changes the copy in
      // place and turns would otherwise add up.
      for (int32_t v = 0; v < 2 * base->count; v++) aCopy[v] = base->pts[v];
      rotate_polygon_about(aCopy, base->count, p->ref_x, p->ref_y, aAll[i], 1);
      double ymin = 1e99, ymax = -1e99;
      for (int32_t v = 0; v < base->count; v++) {
        ymin = fmin(ymin, aCopy[2 * v + 1]);
        ymax = fmax(ymax, aCopy[2 * v + 1]);
      }
      extent = ymax - ymin;
    }
    if (extent > width) continue;
    bAny = 1;
    // Without a list to fill, the first angle that fits settles the answer.
    if (!bList) break;
    double *aGrown = (double *)ne_realloc(aFit, (size_t)(nFit + 1) * sizeof(double));
    // aFit is still valid when growing it fails, so it is kept until the release below.
    if (!aGrown) {
      bShort = 1;
      break;
    }
    aFit = aGrown;
    aFit[nFit++] = aAll[i];
  }
  ne_free(aCopy);
  ne_free(aAll);
  // Angles already found are dropped too, so the caller never takes a partial list for the full
  // one.
  if (bShort) {
    ne_free(aFit);
    return 1;
  }
  if (bList) {
    *ppAngles = aFit;
    *pCount = nFit;
  }
  return bAny ? 0 : 1;
}
