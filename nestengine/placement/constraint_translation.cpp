/*
 * constraint_translation.cpp: the request's constraints checked and translated (see
 * constraint_translation.h).
 */
#include "nestengine/placement/constraint_translation.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/array_growth.h"
#include "nestengine/foundation/clean_polygon.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/engine_strings.h"
#include "nestengine/foundation/polygon_compare.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/placement/request_validation.h"

/* A deviation, offset or boundary coordinate at or beyond this is unbounded. */
#define UNBOUNDED 1e20
/* The gap left between a sheet or boundary and the surface region that a hole closes off. */
#define REMNANT_GAP 0.001
// Used for the hole beyond an irregular boundary; the two holes around a remnant sheet use the
// smaller gap above.
#define BOUNDARY_GAP 0.01
/* The finest angle step of the search for the longest polygon length (one degree). */
#define SPLICE_MIN_STEP 0.017453293
/* Two angles this close (degrees or radians) are equal. */
#define ANGLE_EQUAL 1e-6

static double to_radians(double degrees) { return degrees * (1.0 / 180.0) * NEST_PI; }

/* ---- Checks of indices and counts ---- */

int32_t check_polygon_index(int32_t index, int32_t polygon_count, int32_t type,
                            int32_t constraint_number) {
  // Valid indices are 0 to polygon_count - 1: with 5 polygons 4 passes and 5 is reported. The 1
  // returned here travels up through check_constraint_indices and stops the whole translation.
  if (index >= 0 && index < polygon_count) return 0;
  validation_report(139, 9, "iii", index, constraint_number, type);
  return 1;
}

// Unlike the polygon index, both limits are inclusive, so a member list may name as many members
// as there are polygons.
int32_t check_element_count(int32_t count, int32_t low, int32_t high, int32_t type,
                            int32_t constraint_number) {
  if (count >= low && count <= high) return 0;
  validation_report(140, 9, "iii", count, constraint_number, type);
  return 1;
}

// Reported as free text under number 1, and returned as 1, so that callers can pass the result
// straight on as a failed check.
static int32_t report_missing(int32_t k, int32_t type) {
  char zText[160];
  snprintf(zText, sizeof zText,
           "Constraint %d (type %d): The constraint's data or one of its arrays is missing. "
           "This is not allowed.",
           k, type);
  validation_report(1, 9, "s", zText);
  return 1;
}

/* A member list: its count within 0..n, the array present when the count is above 0, and
   every member a polygon index. */
static int32_t check_members(const int32_t *aMembers, int32_t count, int32_t n, int32_t type,
                             int32_t k) {
  // The count comes first: a negative one is refused here, so the loop below and the translators
  // may rely on it. An empty list passes even with a null array. Duplicates are not looked for.
  if (check_element_count(count, 0, n, type, k)) return 1;
  if (count > 0 && !aMembers) return report_missing(k, type);
  for (int32_t i = 0; i < count; i++)
    if (check_polygon_index(aMembers[i], n, type, k)) return 1;
  return 0;
}

/* A point list of low..NEST_MAX_CONSTRAINT_ELEMENTS points, the array present. */
static int32_t check_points(const double *aPts, int32_t count, int32_t low, int32_t type,
                            int32_t k) {
  if (check_element_count(count, low, NEST_MAX_CONSTRAINT_ELEMENTS, type, k)) return 1;
  if (count > 0 && !aPts) return report_missing(k, type);
  return 0;
}

// Runs on a constraint directly before its translation. The translators cast the data and index
// the tables without range checks of their own, so what they dereference has to be checked here. A
// 1 ends the whole translation, whereas most findings of the translators only skip the one
// constraint.
int32_t check_constraint_indices(const NestConstraint *pConstraint, int32_t k, int32_t n) {
  int32_t type = pConstraint->type;
  const void *pData = pConstraint->data;
  switch (type) {
    // Types listed here but without a case in the second switch, such as SPLICE_MARKS or
    // RANDOM_SEED, only need their data to be present. A type that is not listed passes with its
    // data untouched and is reported by translate_one.
    case SIMULT_ROTATION: case VARIANT: case LEFT_RIGHT: case OVLP_STENCILS: case PATTERN:
    case FOLD: case FIXED_POSITION: case STNCL_BASE_CONTOUR: case COMMON_STRIP:
    case IRREGULAR_SURFACE: case PATTERN_POSITION: case IRREGULAR_PATTERN: case GRAIN_LINE:
    case SPLICE_MARKS: case FIXED_STRIPE_FLIP_ROT_DEP: case DIRECTION_BIAS: case DB_ALGORITHM:
    case POLYGON_PROXIMITY: case REMNANT_SHEET: case REFERENCE_LENGTH: case RANDOM_SEED:
    case STENCIL_MARK: case RESERVED_4007: case OVERLAP_CALLBACK:
      if (!pData) return report_missing(k, type);
      break;
    default:
      return 0;  /* not read */
  }
  switch (type) {
    case SIMULT_ROTATION: {
      const SimultRotationData *p = (const SimultRotationData *)pData;
      return check_members(p->polygons, p->count, n, type, k);
    }
    case VARIANT: {
      const VariantData *p = (const VariantData *)pData;
      if (check_element_count(p->count, 0, n, type, k)) return 1;
      if (check_polygon_index(p->base, n, type, k)) return 1;
      return check_members(p->variants, p->count, n, type, k);
    }
    case LEFT_RIGHT: {
      const LeftRightData *p = (const LeftRightData *)pData;
      return check_polygon_index(p->left, n, type, k) || check_polygon_index(p->right, n, type, k);
    }
    case OVLP_STENCILS: {
      const OvlpStencilsData *p = (const OvlpStencilsData *)pData;
      return check_members(p->polygons, p->count, n, type, k);
    }
    case PATTERN: {
      const PatternData *p = (const PatternData *)pData;
      return check_polygon_index(p->first, n, type, k) ||
             check_polygon_index(p->second, n, type, k);
    }
    case FOLD:
      return check_polygon_index(((const FoldData *)pData)->polygon, n, type, k);
    case FIXED_POSITION:
      return check_polygon_index(((const FixedPositionData *)pData)->polygon, n, type, k);
    case STNCL_BASE_CONTOUR: {
      const StnclBaseContourData *p = (const StnclBaseContourData *)pData;
      /* An index beyond the polygons is the translation's own finding (118). */
      if (p->polygon < 0 && check_polygon_index(p->polygon, n, type, k)) return 1;
      return check_points(p->contour, p->count, 3, type, k);
    }
    case COMMON_STRIP: {
      const CommonStripData *p = (const CommonStripData *)pData;
      if (check_members(p->polygons, p->count, n, type, k)) return 1;
      // The points run parallel to the members, one pair per polygon, so they are needed as soon
      // as there is a member.
      if (p->count > 0 && !p->points) return report_missing(k, type);
      return 0;
    }
    case IRREGULAR_SURFACE: {
      const IrregularSurfaceData *p = (const IrregularSurfaceData *)pData;
      // Two points are the least that works, because the translation compares the first point with
      // the last.
      return check_points(p->points, p->count, 2, type, k);
    }
    case PATTERN_POSITION:
      return check_polygon_index(((const PatternPositionData *)pData)->polygon, n, type, k);
    case IRREGULAR_PATTERN: {
      const IrregularPatternData *p = (const IrregularPatternData *)pData;
      // The order matters: the first check guarantees at least one column before the second
      // divides by that number. The quotient bounds the total number of cross points. With a limit
      // of 1000, for example, 30 columns would allow 33 rows, 990 points in all.
      if (check_element_count(p->column_number, 1, NEST_MAX_CONSTRAINT_ELEMENTS, type, k) ||
          check_element_count(p->row_number, 1, NEST_MAX_CONSTRAINT_ELEMENTS / p->column_number,
                              type, k))
        return 1;
      if (!p->cross_points) return report_missing(k, type);
      for (int32_t c = 0; c < p->column_number; c++)
        if (!p->cross_points[c]) return report_missing(k, type);
      return 0;
    }
    case GRAIN_LINE: {
      const GrainLineData *p = (const GrainLineData *)pData;
      // One point is enough, since the translation adds the closing point itself, but it does read
      // the first and the last point without asking.
      return check_points(p->points, p->count, 1, type, k);
    }
    case FIXED_STRIPE_FLIP_ROT_DEP: {
      const FixedStripeData *p = (const FixedStripeData *)pData;
      if (check_polygon_index(p->polygon, n, type, k)) return 1;
      if (check_element_count(p->count, 0, NEST_MAX_CONSTRAINT_ELEMENTS, type, k)) return 1;
      // The four arrays are parallel, one value per stripe, so all of them must be there once
      // there is a stripe.
      if (p->count > 0 && (!p->ymin || !p->ymax || !p->flip || !p->angle))
        return report_missing(k, type);
      return 0;
    }
    case POLYGON_PROXIMITY: {
      const PolygonProximityData *p = (const PolygonProximityData *)pData;
      return check_members(p->polygons, p->count, n, type, k);
    }
    case REMNANT_SHEET: {
      const RemnantSheetData *p = (const RemnantSheetData *)pData;
      return check_points(p->points, p->count, 3, type, k);
    }
    case STENCIL_MARK: {
      const StencilListData *p = (const StencilListData *)pData;
      return check_members(p->polygons, p->count, n, type, k);
    }
    case OVERLAP_CALLBACK:
      if (!((const OverlapCallbackData *)pData)->callback) return report_missing(k, type);
      return 0;
    default:
      return 0;
  }
}

/* ---- Helpers ---- */

/* A new zero-filled relation at the end of stencil s's list, or null when memory is short. */
static StencilRelation *relation_append(int32_t s) {
  StencilRec *p = &stencil_table[s];
  // Growing may move the list, so a relation pointer obtained earlier for the same stencil must
  // not be used after this call. Callers keep the index instead.
  StencilRelation *aGrown = (StencilRelation *)grow_or_alloc_array(
      p->relations, p->relation_count, p->relation_count + 1, sizeof *aGrown);
  if (!aGrown) return nullptr;
  p->relations = aGrown;
  StencilRelation *pNew = &p->relations[p->relation_count];
  memset(pNew, 0, sizeof *pNew);
  // Each relation owns an allocated name from the start, which relation_set_partner releases when
  // it puts in the real one.
  pNew->partner_name = string_duplicate("");
  if (!pNew->partner_name) return nullptr;
  // Raised last, so that a relation whose name could not be allocated does not count as part of
  // the list.
  p->relation_count++;
  return pNew;
}

/* Fills a relation as made by a constraint: kind, partner, state 0, no group, enabled. */
static int32_t relation_set_partner(StencilRelation *pRel, int32_t kind, int32_t partner) {
  // The new name is copied before the old one is released; if memory is short, the relation keeps
  // a valid name.
  char *zName = string_duplicate(stencil_table[partner].name);
  if (!zName) return 99;
  ne_free(pRel->partner_name);
  pRel->partner_name = zName;
  pRel->type = kind;
  pRel->partner = partner;
  pRel->state = 0;
  pRel->group = -1;
  pRel->offset = 0.0;
  pRel->enabled = 1;
  return 0;
}

static int32_t has_relation_of_kind(int32_t s, int32_t kind) {
  const StencilRec *p = &stencil_table[s];
  for (int32_t i = 0; i < p->relation_count; i++)
    if (p->relations[i].type == kind) return 1;
  return 0;
}

/* A copy of n points (2n doubles), or null. */
static double *copy_points(const double *aPts, int32_t n) {
  double *aCopy = (double *)ne_malloc((size_t)n * 2 * sizeof(double));
  if (aCopy) memcpy(aCopy, aPts, (size_t)n * 2 * sizeof(double));
  return aCopy;
}

/* Rotation range of stencil s fixed at 0, and the polygon's argument marked fixed. */
static int32_t fix_angle(int32_t polygon, double *aRotation) {
  // In the rotation arguments 360 means fixed at 0 degrees. The change is made in the caller's
  // array, so later constraints see the polygon as fixed: a common strip, which accepts only 360,
  // can depend on an earlier pattern constraint.
  aRotation[polygon] = 360.0;
  return intervals_reset(&stencil_table[polygon + 1]) ? 99 : 0;
}

// Values from 0 up to but excluding 360 leave the polygon more than one angle. A negative value is
// a single fixed angle (-90 stands for 90 degrees) and 360 is the fixed angle 0, so neither counts
// as a step.
static int32_t is_rotation_step(double a) { return a >= 0.0 && a < 360.0; }

/* ---- The types ---- */

static int32_t translate_simult_rotation(int32_t k, const SimultRotationData *p) {
  // Without this exit an empty list, which passes the checks, would be read at its first member.
  if (p->count < 1) return 0;
  int32_t first = p->polygons[0] + 1;
  for (int32_t j = 0; j < p->count; j++) {
    int32_t s = p->polygons[j] + 1;
    // The comparison is with the first listed member, which therefore passes against itself.
    if (!intervals_equal(&stencil_table[first], &stencil_table[s])) {
      validation_report(102, 9, "ii", k, p->polygons[j]);
      continue;
    }
    // Relations of kind 512 can come from an earlier constraint or from an earlier turn of this
    // loop when a polygon is listed twice. In both cases the member is reported and gets no second
    // set.
    if (has_relation_of_kind(s, 512)) {
      validation_report(103, 1, "ii", k, p->polygons[j]);
      continue;
    }
    // Each member gets one relation to each other position of the list: three members give two
    // relations each, six in all. A list of one member gives none.
    for (int32_t m = 0; m < p->count; m++) {
      if (m == j) continue;
      StencilRelation *pRel = relation_append(s);
      if (!pRel || relation_set_partner(pRel, 512, p->polygons[m] + 1)) return 99;
    }
  }
  return 0;
}

// Adds a group to stencil s and returns its position in *pPosition. A negative index makes the
// group its own reference, as for the base; otherwise the given number is stored, as for a variant
// that refers to the base's group. The members are copied, so the caller keeps its array.
static int32_t variant_append(int32_t s, const int32_t *aMembers, int32_t count, int32_t index,
                              int32_t *pPosition) {
  StencilRec *p = &stencil_table[s];
  StencilVariantGroup *aGrown = (StencilVariantGroup *)grow_or_alloc_array(
      p->variant_groups, p->variant_group_count, p->variant_group_count + 1, sizeof *aGrown);
  if (!aGrown) return 99;
  p->variant_groups = aGrown;
  StencilVariantGroup *pNew = &p->variant_groups[p->variant_group_count];
  memset(pNew, 0, sizeof *pNew);
  if (count > 0) {
    pNew->members = (int32_t *)ne_malloc((size_t)count * sizeof(int32_t));
    if (!pNew->members) return 99;
    memcpy(pNew->members, aMembers, (size_t)count * sizeof(int32_t));
  }
  pNew->member_count = count;
  *pPosition = p->variant_group_count++;
  // If the base already has one group, the new one sits at position 1 and gets index 1; its
  // variants are then given 1 as well.
  pNew->group_index = index < 0 ? *pPosition : index;
  return 0;
}

static int32_t translate_variant(int32_t k, const VariantData *p) {
  int32_t base = p->base + 1;
  // Room for at least one number, so that an empty list does not ask for zero bytes and a null
  // result can only mean short memory.
  int32_t *aMembers = (int32_t *)ne_malloc((size_t)(p->count > 0 ? p->count : 1) * sizeof(int32_t));
  if (!aMembers) return 99;
  for (int32_t j = 0; j < p->count; j++) aMembers[j] = p->variants[j] + 1;
  stencil_table[base].variant_role = 1;
  int32_t position = 0;
  // The base comes first because its group position is what each variant stores below.
  int32_t rc = variant_append(base, aMembers, p->count, -1, &position);
  ne_free(aMembers);
  if (rc) return rc;
  for (int32_t j = 0; j < p->count; j++) {
    int32_t v = p->variants[j] + 1;
    // A variant may belong to one group only. The test also refuses a polygon listed twice, which
    // got its group in its first turn, and one that is a base itself. Here the translation stops
    // with 1 instead of skipping the constraint.
    if (stencil_table[v].variant_group_count > 0 || v == base) {
      validation_report(104, 9, "iii", k, p->variants[j], p->base);
      return 1;
    }
    stencil_table[v].variant_role = 2;
    int32_t nOwn = 0;
    if (variant_append(v, &base, 1, position, &nOwn)) return 99;
  }
  return 0;
}

/* The copy of polygon i's first outline in the pose that the symmetry test compares. */
static double *left_right_copy(int32_t i, const double *aRotation, int32_t *pN) {
  const StencilOutlineRec *pOutline =
      stencil_table[i + 1].outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0];
  double *aCopy = copy_points(pOutline->pts, pOutline->count);
  if (!aCopy) return nullptr;
  int32_t n = pOutline->count;
  // A negative argument is a fixed angle, so -30 turns the copy by 30 degrees. Turning about the
  // polygon's own first vertex also shifts it, which does no harm: the caller aligns both copies
  // before comparing them.
  if (aRotation[i] < 0.0)
    rotate_polygon_about(aCopy, n, aCopy[0], aCopy[1], to_radians(fabs(aRotation[i])), 1);
  int32_t flip = nest_request.flips[i];
  if (flip == -1) flip_polygon(aCopy, nullptr, n, aCopy[0], aCopy[1], 1);
  if (flip == -2) flip_polygon(aCopy, nullptr, n, aCopy[0], aCopy[1], 2);
  *pN = n;
  return aCopy;
}

static int32_t translate_left_right(int32_t k, const LeftRightData *p, const double *aRotation) {
  double a = aRotation[p->left], b = aRotation[p->right];
  // Both polygons need the same argument, and it must be a fixed angle or 180 or 360. A pair at
  // 180 or at -30 passes; a pair at 90 is reported and the constraint is dropped.
  if (a != b || (a >= 0.0 && a != 180.0 && a != 360.0)) {
    validation_report(105, 1, "iii", k, p->left, p->right);
    return 0;
  }
  int32_t fl = nest_request.flips[p->left], fr = nest_request.flips[p->right];
  // Only these three values can be turned into one definite pose by left_right_copy, so others are
  // refused before it is called.
  if ((fl != 0 && fl != -1 && fl != -2) || (fr != 0 && fr != -1 && fr != -2)) {
    validation_report(152, 1, "iii", k, p->left, p->right);
    return 0;
  }
  int32_t nL = 0, nR = 0;
  double *aL = left_right_copy(p->left, aRotation, &nL);
  double *aR = aL ? left_right_copy(p->right, aRotation, &nR) : nullptr;
  // The right copy is not tried when the left one failed, so this one test covers both.
  if (!aR) {
    ne_free(aL);
    return 99;
  }
  // The mirror line is the x axis. Its height does not matter, because the translation below
  // removes the offset between the two copies.
  const double aAxis1[2] = {0.0, 0.0}, aAxis2[2] = {10.0, 0.0};
  mirror_polygon_about_line(aR, nullptr, nR, nullptr, nullptr, nullptr, aAxis1, aAxis2);
  int32_t iLx = polygon_extreme_vertex(aL, nL, EXTREME_MIN_X);
  int32_t iRx = polygon_extreme_vertex(aR, nR, EXTREME_MIN_X);
  int32_t iLy = polygon_extreme_vertex(aL, nL, EXTREME_MIN_Y);
  int32_t iRy = polygon_extreme_vertex(aR, nR, EXTREME_MIN_Y);
  // Lines up the smallest x and the smallest y separately, which may belong to different vertices.
  // With a left minimum of 3 and a right minimum of -2 the right copy moves by 5.
  translate_polygon(aR, nR, aL[2 * iLx] - aR[2 * iRx], aL[2 * iLy + 1] - aR[2 * iRy + 1]);
  double areaL = stencil_table[p->left + 1].area, areaR = stencil_table[p->right + 1].area;
  int32_t outcome = POLYGONS_EQUAL;
  int32_t nNotSymmetrical = 0;
  if (compare_polygons(aL, nL, aR, nR, 1.0, 0.1, &outcome, nullptr, nullptr, nullptr, &areaL,
                       &areaR) == 0) {
    nNotSymmetrical = outcome != POLYGONS_EQUAL;
  } else {
    // When the comparison itself fails, a coarser test decides: areas of 500.0 and 500.8 with
    // equal vertex counts pass as symmetrical, while areas more than 1 apart or different vertex
    // counts do not.
    double difference = stencil_table[p->left + 1].area - stencil_table[p->right + 1].area;
    nNotSymmetrical = fabs(difference) > 1.0 ||
                      nest_request.vertex_counts[p->left] != nest_request.vertex_counts[p->right];
  }
  ne_free(aL);
  ne_free(aR);
  if (nNotSymmetrical) {
    validation_report(106, 1, "iii", k, p->left, p->right);
    return 0;
  }
  StencilRec *pL = &stencil_table[p->left + 1], *pR = &stencil_table[p->right + 1];
  // Both names are copied before either stencil is changed, so short memory cannot leave the pair
  // linked on one side only. An earlier left-right partner of either stencil is replaced.
  char *zRightName = string_duplicate(pR->name), *zLeftName = string_duplicate(pL->name);
  if (!zRightName || !zLeftName) {
    ne_free(zRightName);
    ne_free(zLeftName);
    return 99;
  }
  ne_free(pL->lr_partner_name);
  ne_free(pR->lr_partner_name);
  pL->lr_partner_name = zRightName;
  pL->lr_partner = p->right + 1;
  pL->lr_role = 1;
  pR->lr_partner_name = zLeftName;
  pR->lr_partner = p->left + 1;
  pR->lr_role = 2;
  pL->lr_always_symmetrical = pR->lr_always_symmetrical = p->always_symmetrical;
  return 0;
}

static int32_t translate_pattern(int32_t k, const PatternData *p, double *aRotation) {
  if (p->direction != 0.0 && p->direction != 90.0) {
    validation_report(107, 5, "id", k, p->direction);
    return 0;
  }
  // If either polygon still has a rotation step, both are fixed at 0. The constraint is then
  // carried out, not dropped; the report only tells of the change.
  if (is_rotation_step(aRotation[p->first]) || is_rotation_step(aRotation[p->second])) {
    validation_report(108, 1, "iii", k, p->first, p->second);
    if (fix_angle(p->first, aRotation) || fix_angle(p->second, aRotation)) return 99;
  }
  // The request's tolerances are tested, but only the stencil records are set to 0; the request
  // stays as it was.
  if (nest_request.rotation_tolerances[p->first] != 0.0 ||
      nest_request.rotation_tolerances[p->second] != 0.0) {
    validation_report(141, 1, "iii", k, p->first, p->second);
    StencilRec *pFirst = &stencil_table[p->first + 1], *pSecond = &stencil_table[p->second + 1];
    pFirst->rot_tolerance = pFirst->rot_tolerance_step = 0.0;
    pSecond->rot_tolerance = pSecond->rot_tolerance_step = 0.0;
  }
  // The stored direction is perpendicular to the requested one and kept below 180: a request of 0
  // gives 90, and 90 gives 180, which becomes 0.
  double d = 90.0 + p->direction;
  while (d >= 180.0) d -= 180.0;
  int32_t first = p->first + 1, second = p->second + 1;
  StencilRelation *pOnFirst = relation_append(first);
  if (!pOnFirst || relation_set_partner(pOnFirst, p->kind, second)) return 99;
  // The index is remembered because the next append may move this list, which happens when first
  // and second are the same polygon. In that case the two relations lie one behind the other in
  // one list.
  int32_t iFirst = stencil_table[first].relation_count - 1;
  StencilRelation *pOnSecond = relation_append(second);
  if (!pOnSecond || relation_set_partner(pOnSecond, p->kind, first)) return 99;
  int32_t iSecond = stencil_table[second].relation_count - 1;
  pOnFirst = &stencil_table[first].relations[iFirst];  /* the list may have moved */
  // The two relations point at each other: the partner names the stencil, and reverse_index names
  // the place in that stencil's list. Both sides must therefore be filled together.
  pOnFirst->reverse_index = iSecond;
  pOnFirst->x = p->first_point[0];
  pOnFirst->y = p->first_point[1];
  pOnFirst->direction = to_radians(d);
  pOnSecond->reverse_index = iFirst;
  pOnSecond->x = p->second_point[0];
  pOnSecond->y = p->second_point[1];
  pOnSecond->direction = to_radians(d);
  return 0;
}

static int32_t translate_pattern_position(int32_t k, const PatternPositionData *p,
                                          double *aRotation) {
  if (is_rotation_step(aRotation[p->polygon])) {
    validation_report(109, 1, "ii", k, p->polygon);
    if (fix_angle(p->polygon, aRotation)) return 99;
  }
  int32_t s = p->polygon + 1;
  if (nest_request.rotation_tolerances[p->polygon] != 0.0) {
    validation_report(142, 1, "ii", k, p->polygon);
    stencil_table[s].rot_tolerance = stencil_table[s].rot_tolerance_step = 0.0;
  }
  for (int32_t axis = 0; axis < 2; axis++) {
    // An axis without a bounded offset gets no relation. Offsets of 5 and 1e20 give a single
    // relation in direction 0. Written as a negation, the test also skips an offset that is not a
    // number.
    if (!(p->offset[axis] < UNBOUNDED)) continue;
    StencilRelation *pRel = relation_append(s);
    if (!pRel || relation_set_partner(pRel, 256, s)) return 99;
    // The polygon is its own partner here, so the relation refers back to itself; after the append
    // it is the last in the list.
    pRel->reverse_index = stencil_table[s].relation_count - 1;
    pRel->x = p->point[0];
    pRel->y = p->point[1];
    pRel->offset = p->offset[axis];
    pRel->direction = axis == 0 ? 0.0 : NEST_HALF_PI;
  }
  return 0;
}

static int32_t translate_common_strip(int32_t k, const CommonStripData *p,
                                      const double *aRotation) {
  if (p->direction < 0 || p->direction > 2) {
    validation_report(110, 9, "ii", k, p->direction);
    return 0;
  }
  if (p->mirror < 0 || p->mirror > 2) {
    validation_report(111, 9, "ii", k, p->mirror);
    return 0;
  }
  if (p->place_on_middle_allowed < 0 || p->place_on_middle_allowed > 1) {
    validation_report(112, 9, "ii", k, p->place_on_middle_allowed);
    return 0;
  }
  // A mirror setting is accepted only together with direction 1. As with the range checks above,
  // the constraint is reported and ignored before anything is changed.
  if (p->mirror != 0 && p->direction != 1) {
    validation_report(113, 9, "iii", k, p->direction, p->mirror);
    return 0;
  }
  /* Members are checked first, so that the strip entries tie the accepted ones only and every
     partner index names an entry that exists. */
  size_t nMembers = (size_t)(p->count > 0 ? p->count : 1);
  // Holds positions in the constraint's list, not polygon numbers, because the same position is
  // needed to find the member's point.
  int32_t *aAccepted = (int32_t *)ne_malloc(nMembers * sizeof(int32_t));
  if (!aAccepted) return 99;
  int32_t nAccepted = 0;
  for (int32_t j = 0; j < p->count; j++) {
    double a = aRotation[p->polygons[j]];
    // Only polygons fixed at 0 degrees can share a strip. Others are reported and left out, and
    // the strip is built from the rest.
    if (a == 360.0) {
      aAccepted[nAccepted++] = j;
    } else {
      validation_report(114, 9, "iid", k, p->polygons[j], a);
    }
  }
  int32_t rc = 0;
  for (int32_t ja = 0; ja < nAccepted && rc == 0; ja++) {
    int32_t j = aAccepted[ja];
    StencilRec *pJ = &stencil_table[p->polygons[j] + 1];
    StencilStrip *pNew = (StencilStrip *)ne_calloc(1, sizeof(StencilStrip));
    int32_t nPartners = nAccepted - 1;
    size_t nRoom = (size_t)(nPartners > 0 ? nPartners : 1);
    if (pNew) {
      pNew->partners = (int32_t *)ne_malloc(nRoom * sizeof(int32_t));
      pNew->partner_rec = (int32_t *)ne_malloc(nRoom * sizeof(int32_t));
      pNew->offsets = (double *)ne_malloc(nRoom * 2 * sizeof(double));
    }
    // The stencil's list is grown only when all parts of the new entry exist, so a failed
    // allocation leaves that list as it was.
    StencilStrip **aGrown = pNew && pNew->partners && pNew->partner_rec && pNew->offsets
                                ? (StencilStrip **)grow_or_alloc_array(pJ->strips, pJ->strip_count,
                                                                       pJ->strip_count + 1,
                                                                       sizeof *aGrown)
                                : nullptr;
    if (!aGrown) {
      if (pNew) {
        ne_free(pNew->partners);
        ne_free(pNew->partner_rec);
        ne_free(pNew->offsets);
      }
      ne_free(pNew);
      rc = 99;
      break;
    }
    pJ->strips = aGrown;
    double pjx = p->points[2 * j], pjy = p->points[2 * j + 1];
    pNew->x = pjx;
    pNew->y = pjy;
    int32_t nOut = 0;
    for (int32_t ma = 0; ma < nAccepted; ma++) {
      if (ma == ja) continue;
      int32_t m = aAccepted[ma];
      const StencilRec *pM = &stencil_table[p->polygons[m] + 1];
      pNew->partners[nOut] = p->polygons[m] + 1;
      // The distance between the two reference points when both strip points coincide. With a
      // reference x of 10 and a point at 4 for this member, and 7 and 5 for the partner, it is 6 -
      // 2 = 4.
      pNew->offsets[2 * nOut] = (pJ->ref_x - pjx) - (pM->ref_x - p->points[2 * m]);
      pNew->offsets[2 * nOut + 1] = (pJ->ref_y - pjy) - (pM->ref_y - p->points[2 * m + 1]);
      /* Members before this one already hold their entry for this strip. */
      pNew->partner_rec[nOut] = ma < ja ? pM->strip_count - 1 : pM->strip_count;
      nOut++;
    }
    pNew->partner_count = nPartners;
    pNew->width_v = p->vertical_strip_width;
    pNew->width_h = p->horizontal_strip_width;
    pNew->dirs = p->direction == 0 ? (STRIP_HORIZONTAL | STRIP_VERTICAL) : p->direction;
    pNew->mirror = p->mirror;
    pNew->middle = p->place_on_middle_allowed;
    pNew->origin = STRIP_FROM_REQUEST;
    pNew->enabled = 1;
    // The stencil now owns the entry. The count rises only here, since partner_rec above is worked
    // out from the counts of the members before and after this one.
    pJ->strips[pJ->strip_count++] = pNew;
  }
  ne_free(aAccepted);
  return rc;
}

static int32_t translate_ovlp_stencils(int32_t k, const OvlpStencilsData *p) {
  for (int32_t j = 0; j < p->count; j++) {
    StencilRec *pS = &stencil_table[p->polygons[j] + 1];
    // A stencil takes its overlap partners from one constraint only. A polygon listed twice is
    // also reported here, because its first turn has already filled the list.
    if (pS->overlap_count > 0) {
      validation_report(115, 1, "ii", k, p->polygons[j]);
      continue;
    }
    // A polygon alone in the list has no partners, and going on would ask for an array of zero
    // size.
    if (p->count < 2) continue;
    pS->overlap_partners = (int32_t *)ne_malloc((size_t)(p->count - 1) * sizeof(int32_t));
    if (!pS->overlap_partners) return 99;
    for (int32_t m = 0; m < p->count; m++)
      if (m != j) pS->overlap_partners[pS->overlap_count++] = p->polygons[m] + 1;
  }
  return 0;
}

static int32_t translate_fold(const FoldData *p) {
  StencilRec *pS = &stencil_table[p->polygon + 1];
  StencilFold *pFold = (StencilFold *)ne_malloc(sizeof(StencilFold));
  if (!pFold) return 99;
  pFold->where = p->where;
  pFold->y = p->y;
  pFold->when = p->when;
  // A stencil holds one fold, so a later constraint for the same polygon replaces the earlier one.
  // The new record is complete before the old one goes.
  ne_free(pS->fold);
  pS->fold = pFold;
  return 0;
}

// Returns a zeroed entry that already counts as part of the list. The pointer holds only until the
// next append to the same stencil, so callers fill it at once.
static StencilFixedPosition *fixed_append(int32_t s) {
  StencilRec *p = &stencil_table[s];
  StencilFixedPosition *aGrown = (StencilFixedPosition *)grow_or_alloc_array(
      p->fixed_positions, p->fixed_position_count, p->fixed_position_count + 1, sizeof *aGrown);
  if (!aGrown) return nullptr;
  p->fixed_positions = aGrown;
  StencilFixedPosition *pNew = &p->fixed_positions[p->fixed_position_count++];
  memset(pNew, 0, sizeof *pNew);
  return pNew;
}

static int32_t translate_fixed_position(int32_t k, const FixedPositionData *p,
                                        double *aRotation) {
  double nx = p->nx, px = p->px, ny = p->ny, py = p->py;
  // Both x deviations must be bounded for a fixed point. If one of them is 1e20 or more, the entry
  // becomes a band, which keeps the polygon's rotation step and leaves negative deviations as they
  // are.
  int32_t bXLimited = nx < UNBOUNDED && px < UNBOUNDED;
  if (is_rotation_step(aRotation[p->polygon]) && bXLimited) {
    validation_report(116, 9, "iid", k, p->polygon, aRotation[p->polygon]);
    if (fix_angle(p->polygon, aRotation)) return 99;
  }
  // For a fixed point the signs are dropped after the report, so a deviation of -5 is used as 5.
  if ((nx < 0.0 || px < 0.0 || ny < 0.0 || py < 0.0) && bXLimited) {
    validation_report(117, 9, "ii", k, p->polygon);
    nx = fabs(nx);
    px = fabs(px);
    ny = fabs(ny);
    py = fabs(py);
  }
  StencilFixedPosition *pNew = fixed_append(p->polygon + 1);
  if (!pNew) return 99;
  pNew->kind = bXLimited ? FIXED_KIND_POINT : FIXED_KIND_BAND;
  pNew->pos_x = p->x;
  pNew->pos_y = p->y;
  pNew->nx = nx;
  pNew->px = px;
  pNew->ny = ny;
  pNew->py = py;
  pNew->flip = abs(nest_request.flips[p->polygon]);
  // The remainder turns the fixed marker 360 into 0, and the absolute value turns a fixed angle
  // given as -90 into 90 degrees, stored as half of pi.
  pNew->angle = to_radians(fmod(fabs(aRotation[p->polygon]), 360.0));
  return 0;
}

static int32_t translate_base_contour(int32_t k, const StnclBaseContourData *p) {
  int32_t n = nest_request.polygon_count;
  // A negative index has already stopped the validation in check_constraint_indices. One that is
  // too large is only reported, and the constraint is skipped.
  if (p->polygon >= n) {
    validation_report(118, 9, "iii", k, p->polygon, n);
    return 0;
  }
  StencilOutlineRec *pOutline = (StencilOutlineRec *)ne_malloc(sizeof(StencilOutlineRec));
  if (!pOutline) return 99;
  // The fields must be set before anything can fail, because the failure path below hands the
  // outline to free_outline.
  init_outline(pOutline);
  pOutline->pts = copy_points(p->contour, p->count);
  pOutline->count = p->count;
  int32_t rc = pOutline->pts ? measure_obstacle_outline(pOutline) : 99;
  if (rc == 0 && compute_inner_angles(pOutline->pts, pOutline->count, &pOutline->inner_angles,
                                      nullptr) == 99)
    rc = 99;
  if (rc) {
    free_outline(pOutline);
    ne_free(pOutline);
    return rc;
  }
  StencilRec *pS = &stencil_table[p->polygon + 1];
  // The former contour is released only once the new one is copied and measured, so a failure
  // leaves the stencil with its old contour.
  if (pS->base_contour) {
    free_outline(pS->base_contour);
    ne_free(pS->base_contour);
  }
  pS->base_contour = pOutline;
  return 0;
}

static int32_t translate_clockwise_sheet(const double *a, int32_t n);

/* Appends the nPts points of aPts (owned) as a surface obstacle, reversed and cleaned; 99 when
   memory is short. */
static int32_t remnant_hole(double *aPts, int32_t nPts) {
  // The callers collect the hole in the opposite direction, following the sheet's own outline, so
  // the order is turned round before it is stored. Cleaning may then remove vertices; it works on
  // nPts, and the reduced count is what gets appended.
  reverse_polygon_order(aPts, nullptr, nullptr, nPts);
  clean_polygon(aPts, nullptr, &nPts, CLEAN_COINCIDENT | CLEAN_CORNERS | CLEAN_CROSSINGS, 1,
                0.01, 0.087266, 0.01);
  int32_t i = surface_obstacle_append(aPts, nPts, 0);
  if (i < 0) return 99;
  return measure_obstacle_outline(&surface_obstacles[i].outline);
}

static int32_t translate_remnant_sheet(const RemnantSheetData *p) {
  int32_t n = p->count;
  /* The sides below are taken going forward from the lowest vertex to the highest along the
     sheet's near end (hole A) and on along its far end (hole B), which holds for an outline
     running clockwise; an outline running the other way is taken reversed, or the sheet
     itself would become the obstacle. */
  double *aSheet = copy_points(p->points, n);
  if (!aSheet) return 99;
  double area = 0.0;
  polygon_signed_area(aSheet, n, &area);
  // By the sign convention used here a negative area marks the direction that has to be reversed.
  // This works on the copy, so the host's points stay unchanged.
  if (area < 0.0) reverse_polygon_order(aSheet, nullptr, nullptr, n);
  int32_t rc = translate_clockwise_sheet(aSheet, n);
  ne_free(aSheet);
  return rc;
}

static int32_t translate_clockwise_sheet(const double *a, int32_t n) {
  int32_t lo = 0, hi = 0;
  double xmin = a[0], xmax = a[0];
  for (int32_t i = 1; i < n; i++) {
    // The strict comparisons keep the first vertex among several at the same height, so a flat
    // lower or upper edge still gives one definite corner.
    if (a[2 * i + 1] < a[2 * lo + 1]) lo = i;
    if (a[2 * i + 1] > a[2 * hi + 1]) hi = i;
    xmin = fmin(xmin, a[2 * i]);
    xmax = fmax(xmax, a[2 * i]);
  }
  double xlo = a[2 * lo], ylo = a[2 * lo + 1], xhi = a[2 * hi], yhi = a[2 * hi + 1];
  double width = nest_request.surface_width;
  /* Hole A: the sheet's side from lo forward to hi, closed off towards smaller x. */
  int32_t nA = (hi - lo + n) % n + 1;
  // Both end vertices are counted, and the four extra places are for the closing points. A square
  // with lo = 0 and hi = 1 has 2 vertices on side A and 4 on side B; the two shared corners appear
  // in both.
  double *aA = (double *)ne_malloc((size_t)(nA + 4) * 2 * sizeof(double));
  if (!aA) return 99;
  int32_t m = 0;
  for (int32_t i = 0; i < nA; i++) {
    aA[m++] = a[2 * ((lo + i) % n)];
    aA[m++] = a[2 * ((lo + i) % n) + 1];
  }
  // From the highest vertex the outline steps just above the sheet, runs left past its smallest x,
  // goes down and returns just below the lowest vertex.
  const double aTailA[8] = {xhi, yhi + REMNANT_GAP, xmin - REMNANT_GAP, yhi + REMNANT_GAP,
                            xmin - REMNANT_GAP, ylo - REMNANT_GAP, xlo, ylo - REMNANT_GAP};
  memcpy(aA + m, aTailA, sizeof aTailA);
  if (remnant_hole(aA, nA + 4)) return 99;
  /* Hole B: the side from hi forward to lo, closed off towards larger x. */
  int32_t nB = (lo - hi + n) % n + 1;
  // Thirteen extra places: two points below the sheet, up to nine on the curve and two above it.
  double *aB = (double *)ne_malloc((size_t)(nB + 13) * 2 * sizeof(double));
  if (!aB) return 99;
  m = 0;
  for (int32_t i = 0; i < nB; i++) {
    aB[m++] = a[2 * ((hi + i) % n)];
    aB[m++] = a[2 * ((hi + i) % n) + 1];
  }
  aB[m++] = xlo;
  aB[m++] = ylo - REMNANT_GAP;
  aB[m++] = xmax + REMNANT_GAP;
  aB[m++] = ylo - REMNANT_GAP;
  int32_t nCurve = 0;
  // Adding 0.1 repeatedly is inexact, so the counter also limits the curve to the nine points that
  // the array has room for. With xmax = 100 and t = 0.5, x is 100.001 + 200 x 0.03125 = 106.251,
  // halfway up the surface width.
  for (double t = 0.1; t <= 0.9 && nCurve < 9; t += 0.1, nCurve++) {
    aB[m++] = xmax + REMNANT_GAP + 2.0 * xmax * pow(t, 5.0);
    aB[m++] = ylo - REMNANT_GAP + t * width;
  }
  aB[m++] = 2.0 * xmax + REMNANT_GAP;
  aB[m++] = yhi + REMNANT_GAP;
  aB[m++] = xhi;
  aB[m++] = yhi + REMNANT_GAP;
  // The count comes from what was really written, two numbers to a point, not from the room
  // reserved.
  return remnant_hole(aB, m / 2);
}

static int32_t translate_irregular_surface(int32_t k, const IrregularSurfaceData *p) {
  int32_t nLayer = nest_request.layer_type;
  // Layer type 2 may have two boundaries, one for each half of the doubled width; other layer
  // types have one. Boundaries beyond that number are reported and ignored.
  int32_t nAllowed = nLayer == 2 ? 2 : 1;
  if (g_irregular_surface_count >= nAllowed) {
    validation_report(119, 9, "iii", k, g_irregular_surface_count, nLayer);
    return 0;
  }
  const double *a = p->points;
  int32_t n = p->count;
  // Both ends of the boundary must run out to unbounded x, so that it is open towards larger x and
  // the closing points below can complete a hole on its other side.
  if (a[0] < UNBOUNDED || a[2 * (n - 1)] < UNBOUNDED) {
    validation_report(120, 9, "i", k);
    return 0;
  }
  double yStart = a[1], yEnd = a[2 * (n - 1) + 1];
  if (!(yEnd > yStart)) {
    validation_report(121, 9, "i", k);
    return 0;
  }
  double width = nest_request.surface_width;
  double yLow = 0.0, yHigh = width;
  // For layer type 2 the starting point selects the half. With a width of 150, a boundary that
  // starts at y = 150 or above must stay between 150 and 300.
  if (nLayer == 2 && yStart >= width) yLow = width, yHigh = 2.0 * width;
  for (int32_t i = 0; i < n; i++) {
    double x = a[2 * i], y = a[2 * i + 1];
    // The negated comparisons also refuse coordinates that are not numbers. All points are tested
    // before anything is stored, so a refused boundary leaves no trace in the tables.
    if (!(x >= 0.0) || !(y >= yLow && y <= yHigh)) {
      validation_report(122, 9, "iidd", k, i, x, y);
      return 0;
    }
  }
  StencilOutlineRec *aGrown = (StencilOutlineRec *)grow_or_alloc_array(
      g_irregular_surfaces, g_irregular_surface_count, g_irregular_surface_count + 1,
      sizeof *aGrown);
  if (!aGrown) return 99;
  g_irregular_surfaces = aGrown;
  StencilOutlineRec *pBoundary = &g_irregular_surfaces[g_irregular_surface_count];
  init_outline(pBoundary);
  // The stored boundary keeps its unbounded ends as given; only the hole built below replaces them
  // by the greatest surface length.
  pBoundary->pts = copy_points(a, n);
  if (!pBoundary->pts) return 99;
  pBoundary->count = n;
  polygon_signed_area(a, n, &pBoundary->area);
  g_irregular_surface_count++;
  /* The surface beyond the boundary becomes a hole. */
  double *aHole = (double *)ne_malloc((size_t)(n + 4) * 2 * sizeof(double));
  if (!aHole) return 99;
  // The points are taken from last to first, so the hole runs from yEnd down to yStart along the
  // boundary and is then closed round the side of small x.
  for (int32_t i = 0; i < n; i++) {
    double x = a[2 * (n - 1 - i)];
    aHole[2 * i] = x >= UNBOUNDED ? max_surface_length : x;
    aHole[2 * i + 1] = a[2 * (n - 1 - i) + 1];
  }
  // Starting just below yStart, these four points go left past x = 0, up, and back to the far end
  // just above yEnd. With the boundary they enclose the strip between the left edge and the
  // boundary.
  const double aTail[8] = {max_surface_length, yStart - BOUNDARY_GAP, -BOUNDARY_GAP,
                           yStart - BOUNDARY_GAP, -BOUNDARY_GAP, yEnd + BOUNDARY_GAP,
                           max_surface_length, yEnd + BOUNDARY_GAP};
  memcpy(aHole + 2 * n, aTail, sizeof aTail);
  int32_t i = surface_obstacle_append(aHole, n + 4, 0);
  if (i < 0) return 99;
  return measure_obstacle_outline(&surface_obstacles[i].outline);
}

static int32_t translate_irregular_pattern(int32_t k, const IrregularPatternData *p) {
  if (nest_request.x_rapport == 0.0 || nest_request.y_rapport == 0.0 ||
      nest_request.surface_pattern != 2) {
    validation_report(123, 9, "i", k);
    return 0;
  }
  // There is room for one irregular pattern, so the first one is kept and a further one is
  // reported.
  if (g_irregular_pattern) {
    validation_report(125, 9, "i", k);
    return 0;
  }
  // Zeroed, so that columns not yet copied stay null if memory runs out halfway, and the column
  // count set below does not cover stray pointers.
  g_irregular_pattern = (double **)ne_calloc((size_t)p->column_number, sizeof(double *));
  if (!g_irregular_pattern) return 99;
  g_irregular_pattern_columns = p->column_number;
  g_irregular_pattern_rows = p->row_number;
  for (int32_t c = 0; c < p->column_number; c++) {
    g_irregular_pattern[c] = copy_points(p->cross_points[c], p->row_number);
    if (!g_irregular_pattern[c]) return 99;
  }
  return 0;
}

static int32_t translate_grain_line(int32_t k, const GrainLineData *p) {
  /* The engine corrects its own copy; the host's record stays as it was. */
  int32_t n = p->count;
  // One point more than given, for the closing point that may be added at the end.
  double *aLine = (double *)ne_malloc((size_t)(n + 1) * 2 * sizeof(double));
  if (!aLine) return 99;
  memcpy(aLine, p->points, (size_t)n * 2 * sizeof(double));
  if (aLine[0] != 0.0) {
    validation_report(126, 5, "id", k, aLine[0]);
    aLine[0] = 0.0;
  }
  for (int32_t i = 1; i < n; i++) {
    // Each x must be greater than the one before, tested after the first has been set to 0. Values
    // 3, 2, 8 therefore become 0, 2, 8 and pass, whereas 0, 5, 5 is refused.
    if (!(aLine[2 * i] > aLine[2 * (i - 1)])) {
      validation_report(127, 9, "iii", k, i, i - 1);
      ne_free(aLine);
      return 0;
    }
  }
  // Carries the last height on without end, so that the line covers any x. Points (0, 1) and (50,
  // 2) get a third one at (1e20, 2).
  if (aLine[2 * (n - 1)] < UNBOUNDED) {
    aLine[2 * n] = UNBOUNDED;
    aLine[2 * n + 1] = aLine[2 * (n - 1) + 1];
    n++;
  }
  // The former line is released only now that the new one is accepted; a refused constraint leaves
  // it in force.
  ne_free(g_grain_line);
  g_grain_line = aLine;
  g_grain_line_count = n;
  grain_partner_mode = p->priority_grain_or_left_right;
  return 0;
}

// A polygon flip of 3 satisfies any stripe, and a stripe flip of 3 needs exactly that. Stripes
// with 1 or 2 also accept the polygon's equal value; other stripe values make no demand.
static int32_t flip_allows(int32_t element_flip, int32_t polygon_flip) {
  switch (element_flip) {
    case 1: return polygon_flip == 1 || polygon_flip == 3;
    case 2: return polygon_flip == 2 || polygon_flip == 3;
    case 3: return polygon_flip == 3;
    default: return 1;
  }
}

static int32_t translate_fixed_stripe(int32_t k, const FixedStripeData *p,
                                      const double *aRotation) {
  char zText[NEST_ERROR_TEXT_SIZE];
  int32_t i = p->polygon;
  for (int32_t e = 0; e < p->count; e++) {
    // The three checking loops all finish before the first entry is appended, so one bad stripe
    // drops the whole constraint without leaving part of it behind.
    if (p->ymin[e] >= p->ymax[e]) {
      snprintf(zText, sizeof zText,
               "Constraint %d (fixed stripe rotation dependency): For polygon %d you have set "
               "ymin[%d]=%.3f>=ymax[%d]=%.3f. This is not allowed. Ignoring constraint.",
               k, i, e, p->ymin[e], e, p->ymax[e]);
      validation_report(1, 9, "s", zText);
      return 0;
    }
  }
  double a = aRotation[i];
  for (int32_t e = 0; e < p->count; e++) {
    // A fixed angle must be met exactly, so with -45 only 45 passes. A step must divide the
    // stripe's angle: with 90, an angle of 270 leaves 0 and passes, while 100 leaves 10 and is
    // refused. An argument of 0 allows any angle.
    int32_t bBad = a < 0.0 ? fabs(p->angle[e] - (-a)) > ANGLE_EQUAL
                           : a > 0.0 && !(fmod(p->angle[e], a) < ANGLE_EQUAL);
    if (bBad) {
      snprintf(zText, sizeof zText,
               "Constraint %d (fixed stripe flip rot dependency): For polygon %d you have set "
               "angle[%d]=%.3f which is not a multiple of the rotation angle/step %.3f of this "
               "polygon. This is not allowed. Ignoring constraint.",
               k, i, e, p->angle[e], a);
      validation_report(1, 9, "s", zText);
      return 0;
    }
  }
  int32_t polygon_flip = nest_request.flips[i];
  for (int32_t e = 0; e < p->count; e++) {
    if (!flip_allows(p->flip[e], polygon_flip)) {
      snprintf(zText, sizeof zText,
               "Constraint %d (fixed stripe flip rot dependency): For polygon %d you have set "
               "flip[%d]=%d which is not compatible with the flip value %d of this polygon. "
               "This is not allowed. Ignoring constraint.",
               k, i, e, p->flip[e], polygon_flip);
      validation_report(1, 9, "s", zText);
      return 0;
    }
  }
  for (int32_t e = 0; e < p->count; e++) {
    StencilFixedPosition *pNew = fixed_append(i + 1);
    if (!pNew) return 99;
    pNew->kind = FIXED_KIND_STRIPE;
    // A stripe limits only y, between its ymin and ymax; in x the piece stays free.
    pNew->nx = pNew->px = UNBOUNDED;
    pNew->ny = p->ymin[e];
    pNew->py = p->ymax[e];
    pNew->flip = p->flip[e];
    pNew->angle = to_radians(p->angle[e]);
  }
  return 0;
}

/* The smallest x extent of stencil s over its allowed angles (its base contour when it has
   one, else its first outline). */
static double smallest_extent(int32_t s) {
  const StencilRec *pS = &stencil_table[s];
  const StencilOutlineRec *pOutline =
      pS->base_contour ? pS->base_contour
                       : (pS->outline_counts[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER] > 0
                              ? pS->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0]
                              : nullptr);
  // A stencil without an outline counts as 0 and so cannot raise the maximum taken by the caller.
  if (!pOutline || pOutline->count < 1) return 0.0;
  double best = NEST_INFINITY;
  const IntervalList *pList = &pS->rot_intervals;
  for (int32_t r = 0; r < pList->count; r++) {
    // The lower limit keeps the loop moving for an interval whose step is 0, and bounds the work
    // to about one sample per degree.
    double step = fmax(pList->step[r], SPLICE_MIN_STEP);
    // The small allowance keeps the upper end from being missed through rounding. An interval with
    // equal ends is sampled once.
    for (double angle = pList->lower[r]; angle <= pList->upper[r] + ANGLE_EQUAL; angle += step) {
      /* The engine turns by 2pi - angle: x becomes x cos(angle) + y sin(angle). */
      double c = cos(angle), sn = sin(angle), lo = NEST_INFINITY, hi = -NEST_INFINITY;
      for (int32_t i = 0; i < pOutline->count; i++) {
        // Only x matters, as the extent is measured along the surface. A rectangle 10 long and 2
        // high has extent 10 at angle 0 and 2 at a quarter turn, so 2 is its smallest.
        double x = pOutline->pts[2 * i] * c + pOutline->pts[2 * i + 1] * sn;
        lo = fmin(lo, x);
        hi = fmax(hi, x);
      }
      best = fmin(best, hi - lo);
    }
  }
  return best >= NEST_INFINITY ? 0.0 : best;
}

static int32_t translate_splice_marks(int32_t k, const SpliceMarksData *p) {
  g_splice_max_length = p->max_splice_length;
  g_splice_max_distance = p->max_splice_distance;
  double longest = 0.0;
  // The extents depend on the rotation intervals as they stand at this moment, including what
  // earlier constraints have fixed.
  for (int32_t s = 1; s <= stencil_count; s++) longest = fmax(longest, smallest_extent(s));
  // The distance is raised to the longest piece in its shortest pose: 30 becomes 42 when that
  // piece needs 42. The limit is corrected and reported, not refused.
  if (g_splice_max_distance < longest) {
    validation_report(143, 5, "idd", k, g_splice_max_distance, longest);
    g_splice_max_distance = longest;
  }
  return 0;
}

static int32_t translate_proximity(const PolygonProximityData *p) {
  g_proximity_on = 1;
  // The global value is the greatest strength over all proximity constraints, while each stencil
  // keeps the strength of the last one that names it.
  g_proximity_max_strength = fmax(g_proximity_max_strength, p->strength);
  size_t nRoom = (size_t)(p->count > 0 ? p->count : 1);
  for (int32_t j = 0; j < p->count; j++) {
    StencilRec *pS = &stencil_table[p->polygons[j] + 1];
    int32_t *aPartners = (int32_t *)ne_malloc(nRoom * sizeof(int32_t));
    double *aBorder = (double *)ne_malloc(nRoom * 2 * sizeof(double));
    double *aMid = (double *)ne_malloc(nRoom * 2 * sizeof(double));
    // The three arrays are obtained before the old ones are released, so this stencil keeps a
    // consistent set when memory is short.
    if (!aPartners || !aBorder || !aMid) {
      ne_free(aPartners);
      ne_free(aBorder);
      ne_free(aMid);
      return 99;
    }
    // The loop has no exception for j, so the polygon itself is among its own partners. The
    // distances are the same for each partner, since the constraint gives one pair of each kind.
    for (int32_t m = 0; m < p->count; m++) {
      aPartners[m] = p->polygons[m] + 1;
      aBorder[2 * m] = p->border_distance[0];
      aBorder[2 * m + 1] = p->border_distance[1];
      aMid[2 * m] = p->mid_distance[0];
      aMid[2 * m + 1] = p->mid_distance[1];
    }
    ne_free(pS->proximity_a);
    ne_free(pS->proximity_b);
    ne_free(pS->proximity_c);
    pS->proximity_a = aPartners;
    pS->proximity_b = aBorder;
    pS->proximity_c = aMid;
    pS->proximity_count = p->count;
    pS->proximity_strength = p->strength;
  }
  return 0;
}

/* One constraint: 0, 1 to stop the validation, 99 when memory is short. */
static int32_t translate_one(int32_t k, const NestConstraint *pC, double *aRotation) {
  // The casts below rely on check_constraint_indices having passed this constraint, which
  // guarantees data for the types that read it.
  const void *pData = pC->data;
  switch (pC->type) {
    case SIMULT_ROTATION: return translate_simult_rotation(k, (const SimultRotationData *)pData);
    case VARIANT: return translate_variant(k, (const VariantData *)pData);
    case LEFT_RIGHT: return translate_left_right(k, (const LeftRightData *)pData, aRotation);
    case PATTERN: return translate_pattern(k, (const PatternData *)pData, aRotation);
    case PATTERN_POSITION:
      return translate_pattern_position(k, (const PatternPositionData *)pData, aRotation);
    case COMMON_STRIP:
      return translate_common_strip(k, (const CommonStripData *)pData, aRotation);
    case OVLP_STENCILS: return translate_ovlp_stencils(k, (const OvlpStencilsData *)pData);
    case FOLD: return translate_fold((const FoldData *)pData);
    case FIXED_POSITION:
      return translate_fixed_position(k, (const FixedPositionData *)pData, aRotation);
    case STNCL_BASE_CONTOUR: return translate_base_contour(k, (const StnclBaseContourData *)pData);
    case REMNANT_SHEET: return translate_remnant_sheet((const RemnantSheetData *)pData);
    case IRREGULAR_SURFACE:
      return translate_irregular_surface(k, (const IrregularSurfaceData *)pData);
    case IRREGULAR_PATTERN:
      return translate_irregular_pattern(k, (const IrregularPatternData *)pData);
    case GRAIN_LINE: return translate_grain_line(k, (const GrainLineData *)pData);
    case FIXED_STRIPE_FLIP_ROT_DEP:
      return translate_fixed_stripe(k, (const FixedStripeData *)pData, aRotation);
    case SPLICE_MARKS: return translate_splice_marks(k, (const SpliceMarksData *)pData);
    case DB_ALGORITHM:
      g_use_db_algorithm = *(const int32_t *)pData;
      return 0;
    case DIRECTION_BIAS: {
      const DirectionBiasData *p = (const DirectionBiasData *)pData;
      // Values out of range switch the bias off without a report. The limits 0 and 100 are
      // allowed, and a percentage that is not a number fails the comparison.
      int32_t bValid = p->mode >= 1 && p->mode <= 2 && p->percent >= 0.0 && p->percent <= 100.0;
      g_direction_bias_mode = bValid ? p->mode : 0;
      g_direction_bias_percent = bValid ? p->percent : 0.0;
      return 0;
    }
    case REFERENCE_LENGTH:
      g_reference_length = *(const double *)pData;
      return 0;
    case RANDOM_SEED: {
      // Widened to 64 bits so that even the smallest 32-bit number can be negated. The seed lies
      // between 0 and 65534: -70000 becomes 70000 and then 4465.
      int64_t value = *(const int32_t *)pData;
      rand_seed((uint32_t)((value < 0 ? -value : value) % 65535));
      return 0;
    }
    // The data was checked, but nothing is translated for these two types.
    case STENCIL_MARK:
    case RESERVED_4007:
      return 0;
    case POLYGON_PROXIMITY: return translate_proximity((const PolygonProximityData *)pData);
    case OVERLAP_CALLBACK:
      g_overlap_callback = ((const OverlapCallbackData *)pData)->callback;
      return 0;
    default:
      // An unknown type is reported and passed over; the constraints after it are still handled.
      validation_report(129, 1, "ii", k, pC->type);
      return 0;
  }
}

// The constraints are taken in the order of the request, each checked and then translated before
// the next is looked at. Order can matter, because a translation may change aRotation and the
// stencils that later ones read. On a non-zero return, the effects of the earlier constraints
// remain in the tables.
int32_t translate_constraints(double *aRotation) {
  int32_t n = nest_request.polygon_count;
  for (int32_t k = 0; k < nest_request.constraint_count; k++) {
    const NestConstraint *pC = &nest_request.constraints[k];
    if (check_constraint_indices(pC, k, n)) return 1;
    int32_t rc = translate_one(k, pC, aRotation);
    if (rc) return rc;
  }
  return 0;
}
