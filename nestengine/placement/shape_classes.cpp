/*
 * shape_classes.cpp: the shape library, the comparison of one outline with it, and the
 * classification of the stencil set.
 */
#include "nestengine/placement/shape_classes.h"

#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tolerances.h"

// Holds the result of the last classify_stencil_set, which resets it before doing anything else.
int32_t g_product_class = PRODUCT_CLASS_NONE;

/* The smallest step between the angles tried: an eighth turn. */
#define SHAPE_ANGLE_STEP 0.7853981633974483

/* Uniform sets: the largest area below this many times the smallest ... */
#define CUSHION_AREA_SPREAD 2.5
#define BRIEF_AREA_SPREAD 2.0
/* ... and the largest extent across the width below this many times the smallest. */
#define EXTENT_SPREAD 1.5

// Points are x, y pairs running clockwise with y upward. The library entry stores vertex indices,
// the area and an inner point for this table, so a changed point means updating those as well.
static const double aCushion[2 * SHAPE_REFERENCE_VERTICES] = {
    3.713,   -4.028, 2.404,   -3.627, 1.173,  -3.476, -0.406,  -3.509, -3.178, -3.839,
    -4.758,  -4.063, -5.664,  -4.268, -6.687, -4.56,  -8.468,  -5.198, -10.201, -5.998,
    -10.412, -5.837, -9.546,  -0.854, -8.482, 0.113,  -6.865,  5.409,  -4.517, 4.348,
    -3.713,  4.028,  -2.408,  3.628,  -1.287, 3.493,  0.409,   3.509,  2.133,  3.652,
    5.067,   4.128,  5.849,   4.311,  6.894,  4.63,   8.569,   5.245,  10.201, 5.998,
    10.412,  5.837,  9.546,   0.802,  8.482,  -0.115, 6.864,   -5.409, 4.517,  -4.347};
static const double aBriefs[2 * SHAPE_REFERENCE_VERTICES] = {
    -13.975, 4.663,  -15.486, 6.141,   -17.963, 7.989,   -16.095, 11.622, -13.279, 10.706,
    -11.011, 10.073, -8.874,  9.569,   -6.075,  9.056,   -3.555,  8.713,  -0.907,  8.488,
    0.981,   8.464,  4.007,   8.768,   6.466,   9.124,   9.087,   9.617,  12.677,  10.533,
    16.093,  11.628, 17.963,  7.995,   15.764,  6.373,   14.249,  4.968,  13.636,  4.251,
    11.986,  1.973,  11.128,  0.62,    9.968,   -1.433,  7.66,    -6.05,  5.232,   -11.585,
    -5.225,  -11.587, -7.329, -6.758,  -9.754,  -1.824,  -11.724, 1.562,  -13.362, 3.91};
static const double aHelmet[2 * SHAPE_REFERENCE_VERTICES] = {
    0.18,    10.827, 11.401,  9.456,  16.565,  9.701,  18.608,  10.181, 21.854,  11.606,
    23.453,  9.891,  21.504,  8.652,  19.669,  6.977,  18.971,  5.701,  17.311,  -0.702,
    15.868,  -4.073, 14.401,  -6.319, 12.754,  -7.937, 9.606,   -9.587, 9.108,   -10.233,
    8.195,   -9.99,  3.277,   -11.108, -0.303, -11.616, -4.405, -11.223, -8.182,  -8.99,
    -11.553, -5.0,   -13.539, -1.771, -16.497, 5.184,  -18.182, 7.192,  -20.461, 8.45,
    -23.129, 9.024,  -23.344, 11.403, -18.428, 10.899, -13.618, 10.921, -6.756,  11.199};

static ShapeClassRec aLibrary[SHAPE_CLASS_COUNT];
static int32_t nComparisons = 0;

int32_t shape_comparison_count(void) { return nComparisons; }
// Serves as both the fill count and the sign that the library is built; a second build would
// otherwise write past the end of aLibrary.
static int32_t nLibrary = 0;

int32_t build_shape_library(void) {
  NEST_COUNT_CALL();
  if (nLibrary > 0) return 0;
  // The position in this table is the class number that match_shape_class returns, and
  // classify_stencil_set tests the counts of 0, 1 and 2 directly, so the order must not change on
  // its own. The four indices name the vertices with the smallest x, largest x, largest y and
  // smallest y.
  static const ShapeClassRec aClasses[SHAPE_CLASS_COUNT] = {
      {"Kissen", aCushion, SHAPE_REFERENCE_VERTICES, {10, 25, 24, 9}, 150.467, 0.004, 0.0},
      {"Unterhose", aBriefs, SHAPE_REFERENCE_VERTICES, {2, 16, 15, 25}, 461.933, -0.019, 0.021},
      {"Helm (Unterhose)", aHelmet, SHAPE_REFERENCE_VERTICES, {26, 5, 4, 17}, 668.326, 1.601,
       -0.005}};
  for (const ShapeClassRec &c : aClasses) aLibrary[nLibrary++] = c;
  return 0;
}

// The array is static and stays the library's, so callers must not free it. pCount may be null.
const ShapeClassRec *shape_library(int32_t *pCount) {
  build_shape_library();
  if (pCount) *pCount = nLibrary;
  return aLibrary;
}

int32_t shape_similarity_matches(double similarity) {
  return similarity > SHAPE_SIMILARITY_MATCH ? 1 : 0;
}

/* The similarity of the outline aCopy (n points, turned already; stretched and moved here in
   place) with reference r: the common area over the larger area; -1e99 when the copy has no
   extent or the common area cannot be found. */
static double fitted_similarity(double *aCopy, int32_t n, const ShapeClassRec *r) {
  // These indices are found once and stay valid below, because positive scaling and shifting do
  // not change which vertex is outermost.
  int32_t aExt[4];
  polygon_extreme_vertices(aCopy, n, aExt);
  const double *R = r->pts;
  const int32_t *E = r->extremes;
  double wCopy = aCopy[2 * aExt[EXTREME_MAX_X]] - aCopy[2 * aExt[EXTREME_MIN_X]];
  double hCopy = aCopy[2 * aExt[EXTREME_MAX_Y] + 1] - aCopy[2 * aExt[EXTREME_MIN_Y] + 1];
  // Written as negated comparisons so that a NaN extent is refused along with a zero one, before
  // the divisions.
  if (!(wCopy > 0.0) || !(hCopy > 0.0)) return -NEST_INFINITY;
  // Width and height are fitted separately, so neither size nor proportion counts against an
  // outline. Against the first reference, 20.824 wide and 11.996 high, a copy of 10.412 by 23.992
  // gets sx = 2 and sy = 0.5.
  double sx = (R[2 * E[EXTREME_MAX_X]] - R[2 * E[EXTREME_MIN_X]]) / wCopy;
  double sy = (R[2 * E[EXTREME_MAX_Y] + 1] - R[2 * E[EXTREME_MIN_Y] + 1]) / hCopy;
  for (int32_t i = 0; i < n; i++) {
    aCopy[2 * i] *= sx;
    aCopy[2 * i + 1] *= sy;
  }
  // With the extents already equal, aligning the left and lower ends makes the two bounding boxes
  // coincide.
  translate_polygon(aCopy, n, R[2 * E[EXTREME_MIN_X]] - aCopy[2 * aExt[EXTREME_MIN_X]],
                    R[2 * E[EXTREME_MIN_Y] + 1] - aCopy[2 * aExt[EXTREME_MIN_Y] + 1]);
  double areaCopy = 0.0;
  polygon_signed_area(aCopy, n, &areaCopy);
  if (!(areaCopy > 0.0)) return -NEST_INFINITY;
  double common = 0.0;
  double aInner[2] = {r->inner_x, r->inner_y};
  if (polygon_overlap_area(R, r->area, r->vertex_count, aInner, aCopy, areaCopy, n, nullptr, 0,
                           &common, nullptr) != 0)
    return -NEST_INFINITY;
  // Dividing by the larger area penalises a copy that covers the reference and sticks out as well
  // as one that leaves part of it bare: a common area of 144 with areas 150.467 and 160 gives 0.9.
  return common / (r->area > areaCopy ? r->area : areaCopy);
}

// Returns 0 on a match, 1 when nothing is similar enough and 99 when the angles or the copy could
// not be had. Without a match only *pClass is written, as SHAPE_CLASS_NONE; the angle and
// similarity keep the caller's values.
int32_t match_shape_class(const double *aPts, int32_t n, double area,
                          const IntervalList *pRotations, int32_t *pClass, double *pBestAngle,
                          double *pBestSimilarity) {
  NEST_COUNT_CALL();
  (void)area;  /* the fitted copy is measured anew */
  build_shape_library();
  // Starts above the -NEST_INFINITY of a failed comparison, so such a comparison can never become
  // the best.
  double best = -1.0, bestAngle = 0.0;
  int32_t bestClass = SHAPE_CLASS_NONE;
  double *aAngles = nullptr;
  int32_t nAngles = 0;
  double *aCopy = nullptr;
  int32_t bShort = 0;
  if (aPts && n >= 3 && pRotations) {
    if (intervals_expand(pRotations, SHAPE_ANGLE_STEP, 0, &aAngles, &nAngles) == 0)
      aCopy = (double *)ne_malloc((size_t)n * 2 * sizeof(double));
    bShort = !aCopy;
  }
  int32_t bStop = 0;
  for (int32_t c = 0; aCopy && c < nLibrary && !bStop; c++) {
    for (int32_t i = 0; i < nAngles && !bStop; i++) {
      // Each trial needs a fresh copy, since the fitting stretches and moves the points in place.
      memcpy(aCopy, aPts, (size_t)n * 2 * sizeof(double));
      // The choice of pivot has no effect on the result, because the fitting shifts the copy onto
      // the reference afterwards.
      rotate_polygon_about(aCopy, n, aPts[0], aPts[1], aAngles[i], 1);
      double s = fitted_similarity(aCopy, n, &aLibrary[c]);
      nest_count_call(&nComparisons);
      // Being strict, this keeps the earlier class and angle on a tie.
      if (s > best) {
        best = s;
        bestAngle = aAngles[i];
        bestClass = c;
      }
      // Ends both loops, so later classes are not compared even if they would fit better.
      if (s > SHAPE_SIMILARITY_STOP) bStop = 1;
    }
  }
  ne_free(aCopy);
  ne_free(aAngles);
  if (bShort || !shape_similarity_matches(best)) {
    if (pClass) *pClass = SHAPE_CLASS_NONE;
    return bShort ? 99 : 1;
  }
  if (pClass) *pClass = bestClass;
  if (pBestAngle) *pBestAngle = bestAngle;
  if (pBestSimilarity) *pBestSimilarity = best;
  return 0;
}

int32_t classify_stencil_set(void) {
  NEST_COUNT_CALL();
  g_product_class = PRODUCT_CLASS_NONE;
  double minArea = NEST_INFINITY, maxArea = 0.0, minExtent = NEST_INFINITY, maxExtent = 0.0;
  int32_t aClassCount[SHAPE_CLASS_COUNT] = {0, 0, 0};
  int32_t bShort = 0;
  for (int32_t k = 1; k <= stencil_count; k++) {
    StencilRec *p = &stencil_table[k];
    // Only group heads are compared and measured; the other members copy the head's class. That
    // copy is from this pass only if the head has the lower number.
    if (stencil_group_head(k) == k) {
      p->shape_class = SHAPE_CLASS_NONE;
      const StencilOutlineRec *o =
          p->outline_counts[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER] > 0
              ? p->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0]
              : nullptr;
      if (o && o->pts &&
          match_shape_class(o->pts, o->count, o->area, &p->rot_intervals, &p->shape_class,
                            nullptr, nullptr) == 99)
        bShort = 1;
      if (p->area < minArea) minArea = p->area;
      if (p->area > maxArea) maxArea = p->area;
      // A head without extents counts as 0, which brings minExtent to 0 and thereby rules out both
      // uniform classes below.
      double extent = p->ext_ymax ? p->ext_ymax[0] - p->ext_ymin[0] : 0.0;
      if (extent < minExtent) minExtent = extent;
      if (extent > maxExtent) maxExtent = extent;
    } else {
      int32_t head = stencil_group_head(k);
      p->shape_class = head >= 1 && head <= stencil_count ? stencil_table[head].shape_class
                                                          : SHAPE_CLASS_NONE;
    }
    if (p->shape_class >= 0 && p->shape_class < SHAPE_CLASS_COUNT)
      aClassCount[p->shape_class]++;
  }
  // The product class stays at none here, although the classes found so far remain in the
  // stencils.
  if (bShort) return 99;
  if (stencil_count < 1) return 0;
  // The first two classes need every stencil in the one class and a narrow spread: areas of 100
  // and 240 pass the cushion bound of 250 but not the brief bound of 200. The last needs only more
  // than a quarter, in integer division, so 10 stencils need 3 and 3 stencils need 1.
  if (maxArea < CUSHION_AREA_SPREAD * minArea && maxExtent < EXTENT_SPREAD * minExtent &&
      aClassCount[0] == stencil_count)
    g_product_class = PRODUCT_CLASS_CUSHIONS;
  else if (maxArea < BRIEF_AREA_SPREAD * minArea && maxExtent < EXTENT_SPREAD * minExtent &&
           aClassCount[1] == stencil_count)
    g_product_class = PRODUCT_CLASS_BRIEFS;
  else if (aClassCount[2] > stencil_count / 4)
    g_product_class = PRODUCT_CLASS_HELMETS;
  return 0;
}
