/*
 * stencil_shapes.cpp: shape comparison of two stencil outlines (see stencil_shapes.h).
 */
#include "nestengine/foundation/stencil_shapes.h"

#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/polygon_transform.h"

/* The smallest angle step tried (pi/4). */
#define SHAPE_MIN_STEP 0.7853981633974483
/* A score above this ends the search. */
#define SHAPE_GOOD_ENOUGH 0.99
// An inner_x above this limit means no inner point was given. It sits below the 1e99 that marks an
// unset coordinate, so no exact comparison with the marker is needed.
#define NO_VALUE 1e98
/* An extent at most this (rounding of a turned flat outline) is none. */
#define SHAPE_MIN_EXTENT 1e-9

/* The extreme box of a polygon from its extreme-vertex indices: min x, max x, min y, max y. */
static void extreme_box(const double *aPts, const int32_t *aExt, double aBox[4]) {
  // Named indices are used because the box stores min y before max y, while the extremes array is
  // documented with max y first.
  aBox[0] = aPts[2 * aExt[EXTREME_MIN_X]];
  aBox[1] = aPts[2 * aExt[EXTREME_MAX_X]];
  aBox[2] = aPts[2 * aExt[EXTREME_MIN_Y] + 1];
  aBox[3] = aPts[2 * aExt[EXTREME_MAX_Y] + 1];
}

// Symmetric ratio: 2 and 8 give 0.25 in either order. When the larger value is not positive the
// result is 0.0, which also avoids a division by zero.
static double ratio_of(double a, double b) {
  double lo = a < b ? a : b, hi = a < b ? b : a;
  return hi > 0.0 ? lo / hi : 0.0;
}

int32_t compare_stencil_shapes(const ShapeOutline *pFirst, const ShapeOutline *pSecond,
                               int32_t *pFlag, double *pAngle, double *pOverlap,
                               double *pAreaRatio, double *pScaleRatio, double *pScore) {
  NEST_COUNT_CALL();
  // These values are returned unchanged when an outline has fewer than 3 vertices, the second has
  // no rotations, or no angle can be rated.
  double best = -1.0, bestAngle = 0.0, bestOverlap = -1.0, bestArea = -1.0, bestScale = -1.0;
  int32_t rc = 0;
  double *aAngles = nullptr, *aTurned = nullptr;
  int32_t nAngles = 0;
  const int32_t nA = pFirst->count, nB = pSecond->count;
  if (nA >= 3 && nB >= 3 && pSecond->rotations) {
    double areaA = pFirst->area, areaB = pSecond->area;
    if (areaA <= 0.0) polygon_signed_area(pFirst->pts, nA, &areaA);
    if (areaB <= 0.0) polygon_signed_area(pSecond->pts, nB, &areaB);
    double aInner[2] = {pFirst->inner_x, pFirst->inner_y};
    const double *pInner = aInner;
    // If no inner point can be found, the comparison goes on and the overlap routine gets null
    // instead.
    if (aInner[0] > NO_VALUE && bestimme_inneren_punkt(pFirst->pts, nA, aInner) != 0)
      pInner = nullptr;
    int32_t aExtA[4], aExtB[4];
    if (pFirst->extremes) memcpy(aExtA, pFirst->extremes, sizeof aExtA);
    else polygon_extreme_vertices(pFirst->pts, nA, aExtA);
    double aBoxA[4];
    extreme_box(pFirst->pts, aExtA, aBoxA);
    double areaRatio = ratio_of(areaA, areaB);

    // One buffer of nB points serves every angle. If this or the angle list fails, rc becomes 99,
    // the loop is skipped and the common exit still releases both blocks.
    aTurned = (double *)ne_malloc(2 * (size_t)nB * sizeof(double));
    if (!aTurned ||
        intervals_expand(pSecond->rotations, SHAPE_MIN_STEP, 0, &aAngles, &nAngles) != 0)
      rc = 99;
    for (int32_t i = 0; rc == 0 && i < nAngles; i++) {
      double theta = aAngles[i];
      // Each angle starts from the source points again, because the previous pass left the buffer
      // turned and scaled.
      memcpy(aTurned, pSecond->pts, 2 * (size_t)nB * sizeof(double));
      // The choice of pivot does not affect the rating, since the mapping onto the first outline's
      // box cancels any shift.
      rotate_polygon_about(aTurned, nB, pSecond->pts[0], pSecond->pts[1], theta, 1);
      polygon_extreme_vertices(aTurned, nB, aExtB);
      double aBoxB[4];
      extreme_box(aTurned, aExtB, aBoxB);
      /* An outline without extent along an axis cannot be scaled onto the box. */
      if (!(aBoxB[1] - aBoxB[0] > SHAPE_MIN_EXTENT) || !(aBoxB[3] - aBoxB[2] > SHAPE_MIN_EXTENT))
        continue;
      double sx = (aBoxA[1] - aBoxA[0]) / (aBoxB[1] - aBoxB[0]);
      double sy = (aBoxA[3] - aBoxA[2]) / (aBoxB[3] - aBoxB[2]);
      // Example: box A spans x 0 to 4 and box B 1 to 3, so sx = 2 and ox = 0 - 1 * 2 = -2, which
      // maps 1 to 0 and 3 to 4.
      double ox = aBoxA[0] - aBoxB[0] * sx, oy = aBoxA[2] - aBoxB[2] * sy;
      for (int32_t k = 0; k < nB; k++) {
        aTurned[2 * k] = aTurned[2 * k] * sx + ox;
        aTurned[2 * k + 1] = aTurned[2 * k + 1] * sy + oy;
      }
      double areaMapped = 0.0;
      polygon_signed_area(aTurned, nB, &areaMapped);
      double larger = areaMapped > areaA ? areaMapped : areaA;
      // If the overlap stays at -1e99 the score falls far below the starting best of -1.0, so such
      // an angle can never win.
      double common = 0.0, overlap = -1e99;
      if (larger > 0.0 && polygon_overlap_area(pFirst->pts, areaA, nA, pInner, aTurned,
                                               areaMapped, nB, nullptr, 0, &common,
                                               nullptr) == 0)
        overlap = common / larger;
      double scale = ratio_of(sx, sy);
      // Example: overlap 0.9, area ratio 0.8 and scale ratio 1.0 give 0.25 * (1.8 + 0.8 + 1.0) =
      // 0.9.
      double score = 0.25 * (2.0 * overlap + areaRatio + scale);
      if (score > best) {
        best = score;
        bestAngle = theta;
        bestOverlap = overlap;
        bestArea = areaRatio;
        bestScale = scale;
        // Both ratios are at most 1, so stopping here takes an overlap above 0.98.
        if (score > SHAPE_GOOD_ENOUGH) break;
      }
    }
  }
  ne_free(aAngles);
  ne_free(aTurned);
  if (pFlag) *pFlag = 0;
  if (pAngle) *pAngle = bestAngle;
  if (pOverlap) *pOverlap = bestOverlap;
  if (pAreaRatio) *pAreaRatio = bestArea;
  if (pScaleRatio) *pScaleRatio = bestScale;
  if (pScore) *pScore = best;
  return rc;
}
